// Writes the program's pixel icon at one size as a PNG with transparency:
//   icon_png SIZE OUT.png
// tools/make_media.sh makes the packaged 16 and 32 pixel icons with it, so
// they are the window's icon exactly.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/icon.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: icon_png SIZE OUT.png\n");
    return 2;
  }
  int size = std::atoi(argv[1]);
  std::vector<uint32_t> argb;
  if (!Icon_pixels(size, &argb)) {
    std::fprintf(stderr, "icon_png: no icon of %s pixels\n", argv[1]);
    return 1;
  }
  std::vector<png_byte> rgba(argb.size() * 4);
  for (size_t i = 0; i < argb.size(); i++) {
    rgba[i * 4] = (argb[i] >> 16) & 255;
    rgba[i * 4 + 1] = (argb[i] >> 8) & 255;
    rgba[i * 4 + 2] = argb[i] & 255;
    rgba[i * 4 + 3] = argb[i] >> 24;
  }
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  image.width = size;
  image.height = size;
  image.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&image, argv[2], 0, rgba.data(), 0, nullptr)) {
    std::fprintf(stderr, "icon_png: cannot write %s: %s\n", argv[2], image.message);
    return 1;
  }
  return 0;
}
