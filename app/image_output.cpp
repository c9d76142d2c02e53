/*
 * Writes RGB or indexed pixels as PPM or PNG, chosen by the path's ending. A null path or an empty
 * size is refused before any file is opened. Indexed pixels are expanded through their palette for
 * PPM, but go to the PNG writer unchanged.
 */
#include "app/image_output.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/file_output.h"
#include "files/formats/png.h"

static bool Ends_with_ppm(const char* path) {
  // The length test keeps path + n - 4 inside the string. Mixed case such as ".Ppm" does not match
  // and gives PNG.
  size_t n = std::strlen(path);
  return n >= 4 && (std::strcmp(path + n - 4, ".ppm") == 0 || std::strcmp(path + n - 4, ".PPM") == 0);
}

static bool Write_ppm(const char* path, int width, int height, const unsigned char* rgb) {
  FILE* file = Begin_replacement(path);
  if (!file) return false;
  size_t bytes = (size_t)width * height * 3;
  // A short write makes ok false, which End_replacement is told.
  bool ok = std::fprintf(file, "P6\n%d %d\n255\n", width, height) > 0 && std::fwrite(rgb, 1, bytes, file) == bytes;
  return End_replacement(file, ok, nullptr);
}

bool Write_rgb_image(const char* path, int width, int height, const unsigned char* rgb) {
  if (!path || width <= 0 || height <= 0) return false;
  if (Ends_with_ppm(path)) return Write_ppm(path, width, height, rgb);
  return Write_png_image(path, width, height, rgb, nullptr);
}

bool Write_indexed_image(const char* path, int width, int height, const byte* pixels, const Rgb* palette) {
  if (!path || width <= 0 || height <= 0) return false;
  if (Ends_with_ppm(path)) {
    std::vector<unsigned char> rgb((size_t)width * height * 3);
    for (size_t i = 0; i < (size_t)width * height; i++) {
      // A pixel can be any byte, so the palette needs all 256 entries.
      const Rgb& c = palette[pixels[i]];
      rgb[i * 3] = c.R;
      rgb[i * 3 + 1] = c.G;
      rgb[i * 3 + 2] = c.B;
    }
    return Write_ppm(path, width, height, rgb.data());
  }
  return Write_png_image(path, width, height, pixels, palette);
}
