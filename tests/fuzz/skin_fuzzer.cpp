// The skin loader: any input as "Skin/Default.png" loads into the interface
// graphics, the font and the default palette, or is refused, without
// harm.  The pages are made after the skin at start-up, so each input starts
// from, and leaves, the page as it was.
#include <cstring>

#include "core/state.h"
#include "files/file_io.h"
#include "files/format.h"
#include "files/skin.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fuzz_start();
  static Page before;
  memcpy(&before, &Main_page, sizeof before);
  Memory_input = {data, size};
  Format_filter = 0;
  int error = Load_skin_file(FUZZ_INPUT_PATH);
  Memory_input = {nullptr, 0};
  Fuzz_require(error >= 0 && error <= 3, "the skin load gave no File_error");
  Fuzz_require(Pixel_sink == Picture_sink, "the skin load left its sink in place");
  memcpy(&Main_page, &before, sizeof before);
  Fuzz_check_pages();
  return 0;
}
