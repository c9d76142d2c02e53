// One loader: the format's test (which changes nothing), and when it
// accepts, the load into the picture and then into the brush (as the brush
// command does: the page's size and palette are kept).  FUZZ_FORMAT is the
// format number.
#include <cstring>

#include "core/state.h"
#include "files/file_io.h"
#include "files/format.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fuzz_start();
  const Format_entry* format = Format_of(FUZZ_FORMAT);
  Memory_input = {data, size};
  Format_filter = 0;
  File_error = 1;
  static Page before;
  memcpy(&before, &Main_page, sizeof before);
  format->Test(FUZZ_INPUT_PATH);
  Fuzz_require(memcmp(&before, &Main_page, sizeof before) == 0, "the format's test changed the page");
  Fuzz_require(File_error == 0 || File_error == 1, "the format's test gave neither 0 nor 1");
  if (File_error == 0) {
    Format_filter = FUZZ_FORMAT;
    Pixel_sink = Picture_sink;
    Load_picture_file(FUZZ_INPUT_PATH, true);
    Fuzz_check_pages();

    int width = Main_page.Width, height = Main_page.Height;
    Palette palette;
    memcpy(palette, Main_page.Palette, sizeof palette);
    Pixel_sink = Brush_sink;
    Load_picture_file(FUZZ_INPUT_PATH, false);
    Pixel_sink = Picture_sink;
    Main_page.Width = width;
    Main_page.Height = height;
    memcpy(Main_page.Palette, palette, sizeof palette);
    Fuzz_check_pages();
  }
  Memory_input = {nullptr, 0};
  Format_filter = 0;
  return 0;
}
