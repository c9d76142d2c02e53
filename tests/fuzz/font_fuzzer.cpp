// TrueType and OpenType font loading: the input as a font file, one line
// rendered from it at a size and with the anti-aliasing the first byte
// picks.  A render that succeeds gives a mask of its width times height,
// only 0 and 255 without anti-aliasing.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/text_render.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fuzz_start();
  static std::string path;
  if (path.empty()) {
    char pattern[] = "/tmp/vemra_fuzz_font_XXXXXX";
    int fd = mkstemp(pattern);
    Fuzz_require(fd >= 0, "no scratch file");
    close(fd);
    path = pattern;
    std::atexit([] { unlink(path.c_str()); });
  }
  if (size < 1) return 0;
  FILE* f = fopen(path.c_str(), "wb");
  Fuzz_require(f && fwrite(data + 1, 1, size - 1, f) == size - 1 && fclose(f) == 0, "cannot write the font file");
  const int font_size = 1 + data[0] % 64;
  const bool antialias = data[0] & 64;
  int width = 0, height = 0;
  std::vector<uint8_t> mask;
  if (Render_text_mask(path.c_str(), font_size, "Vemra \xC3\xB1\xE2\x82\xAC?", antialias, &width, &height, &mask)) {
    Fuzz_require(width > 0 && height > 0 && mask.size() == (size_t)width * height, "a mask not of its size");
    if (!antialias)
      for (uint8_t v : mask) Fuzz_require(v == 0 || v == 255, "grey in a mask without anti-aliasing");
  }
  return 0;
}
