/*
 * Redraws pictures in another palette, using only its entries first .. last. Remap_indexed without
 * dithering needs one search for each of the 256 source colours and then a table lookup per pixel.
 * With dithering it expands the pixels to triplets and hands them to Remap_rgb, which finds
 * colours through a cache and spreads the errors. Both return false when working memory runs out,
 * before destination is touched.
 */
#include "palette/remap.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "palette/color_match.h"

void Nearest_table(const Palette source, const Palette target, int first, int last, byte table[256]) {
  for (int i = 0; i < 256; i++) table[i] = Nearest_in_range(target, first, last, source[i].R, source[i].G, source[i].B);
}

// Remembers the answers for the colours met, so that a picture's many
// repeats cost one search each.
struct Nearest_cache {
  // The key holds the colour alone, so a cache is good for a single target and range; Remap_rgb
  // makes a new one per call.
  enum { BITS = 16, SIZE = 1 << BITS };
  std::vector<uint32_t> Keys;  // colour + 1, 0 for empty
  std::vector<byte> Values;
  bool Ready() const { return Keys.size() == SIZE; }
};

static byte Cached_nearest(Nearest_cache* cache, const Palette target, int first, int last, int r, int g, int b) {
  uint32_t key = (uint32_t)r << 16 | (uint32_t)g << 8 | (uint32_t)b;
  uint32_t slot = (key * 2654435761u) >> (32 - Nearest_cache::BITS);
  if (cache->Keys[slot] == key + 1) return cache->Values[slot];
  byte v = Nearest_in_range(target, first, last, (byte)r, (byte)g, (byte)b);
  // A different colour in the same slot is replaced, which costs another search later but cannot
  // give a wrong answer.
  cache->Keys[slot] = key + 1;
  cache->Values[slot] = v;
  return v;
}

static int Clamp(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

bool Remap_rgb(const byte* rgb, int width, int height, const Palette target, int first, int last, bool dither,
               byte* destination) {
  if (width < 1 || height < 1) return true;
  Nearest_cache cache;
  // Two rows of errors, with a cell of margin on either side.
  std::vector<int> errors;
  try {
    cache.Keys.assign(Nearest_cache::SIZE, 0);
    cache.Values.assign(Nearest_cache::SIZE, 0);
    if (dither) errors.assign((size_t)(width + 2) * 3 * 2, 0);
  } catch (...) { return false; }
  // Pixel x owns cell x + 1, so shares sent past the left or right edge land in the margins
  // without a test.
  int* current = dither ? errors.data() : nullptr;
  int* next = dither ? errors.data() + (size_t)(width + 2) * 3 : nullptr;
  for (int y = 0; y < height; y++) {
    const byte* row = rgb + (size_t)y * width * 3;
    byte* out = destination + (size_t)y * width;
    for (int x = 0; x < width; x++) {
      int c[3];
      for (int k = 0; k < 3; k++) {
        // Errors are kept in sixteenths.
        c[k] = row[3 * x + k];
        // An accumulated 40 sixteenths adds 40 / 16 = 2. The error below is measured from this
        // clamped value.
        if (dither) c[k] = Clamp(c[k] + current[3 * (x + 1) + k] / 16);
      }
      byte index = Cached_nearest(&cache, target, first, last, c[0], c[1], c[2]);
      out[x] = index;
      if (!dither) continue;
      const byte chosen[3] = {target[index].R, target[index].G, target[index].B};
      for (int k = 0; k < 3; k++) {
        // The weights 7, 3, 5 and 1 make up 16 sixteenths, so the full error is handed on and is
        // divided only when a pixel uses it.
        int e = c[k] - chosen[k];
        current[3 * (x + 2) + k] += e * 7;
        next[3 * x + k] += e * 3;
        next[3 * (x + 1) + k] += e * 5;
        next[3 * (x + 2) + k] += e;
      }
    }
    if (dither) {
      int* t = current;
      current = next;
      next = t;
      // After the swap this row still holds the errors just used, which must not reach the row
      // after next.
      memset(next, 0, sizeof(int) * (size_t)(width + 2) * 3);
    }
  }
  return true;
}

bool Remap_indexed(const byte* pixels, int width, int height, const Palette source, const Palette target, int first,
                   int last, bool dither, byte* destination) {
  size_t count = (size_t)width * height;
  if (width < 1 || height < 1) return true;
  if (!dither) {
    byte table[256];
    Nearest_table(source, target, first, last, table);
    for (size_t i = 0; i < count; i++) destination[i] = table[pixels[i]];
    return true;
  }
  std::vector<byte> rgb;
  try {
    rgb.resize(count * 3);
  } catch (...) { return false; }
  for (size_t i = 0; i < count; i++) {
    const Rgb& c = source[pixels[i]];
    rgb[3 * i] = c.R;
    rgb[3 * i + 1] = c.G;
    rgb[3 * i + 2] = c.B;
  }
  return Remap_rgb(rgb.data(), width, height, target, first, last, true, destination);
}
