// ctest-labels: unit asan
// Control characters in the texts the user is told (file names above all)
// show escaped, in the error window and on standard error alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/convert.h"
#include "core/state.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "display/status.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "platform/printable.h"
#include "tests/support/fixtures.h"
#include "tests/support/harness.h"

namespace {

TEST(Printable_text, ControlCharactersAreEscapedAndTheRestStays) {
  struct Case {
    std::string Text, Shown;
  };
  // Escaping has to follow UTF-8 sequences, not single bytes. C2 9B encodes the control character
  // U+009B, so both its bytes are escaped, yet the 9F in C3 9F and the 82 in E2 82 AC belong to
  // letters and signs and stay. C2 A0 is U+00A0, the first code past that control range.
  const Case cases[] = {
      {"plain name.png", "plain name.png"},
      {"red\x1B[31m.png", "red\\x1B[31m.png"},
      {std::string("a\nb\tc\rd\x7F", 8), "a\\x0Ab\\x09c\\x0Dd\\x7F"},
      {"\xC2\x9B"
       "2J",
       "\\xC2\\x9B2J"},                                                        // the one-character CSI
      {"gr\xC3\xBC\xC3\x9F \xE2\x82\xAC", "gr\xC3\xBC\xC3\x9F \xE2\x82\xAC"},  // letters stay
      {"\xC2\xA0", "\xC2\xA0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Printable_text(c.Text), c.Shown) << c.Shown;
}

TEST(Printable_text, ErrorBoxesShowItEscaped) {
  Headless_reset();
  Platform_init(&Headless_backend);
  Headless_error_boxes.clear();
  testing::internal::CaptureStderr();
  Error_box("Cannot load x\x1B]0;owned\x07.png: no such file", "Error");
  // Ends the capture before the first ASSERT, which would leave the test on failure with standard
  // error still redirected.
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_EQ(Headless_error_boxes.size(), 1u);
  EXPECT_EQ(Headless_error_boxes[0], "Error: Cannot load x\\x1B]0;owned\\x07.png: no such file");
  EXPECT_EQ(err.find('\x1B'), std::string::npos) << err;
  EXPECT_NE(err.find("x\\x1B]0;owned\\x07.png"), std::string::npos) << err;
}

class Printable_convert : public Files_test {};

TEST_F(Printable_convert, ConvertNamesTheInputEscaped) {
  std::string err;
  // The test creates no input file, so the conversion fails with 1 and its message has to name the
  // path, which holds a raw escape byte.
  EXPECT_EQ(Run_convert({Path("in\x1B[31mred.png"), Path("out.png")}, &err), 1);
  EXPECT_EQ(err.find('\x1B'), std::string::npos) << err;
  EXPECT_NE(err.find("in\\x1B[31mred.png"), std::string::npos) << err;
}

// The status line's file name shows them escaped too.
TEST(Printable_text, TheStatusLineShowsAFileNameEscaped) {
  Harness_start();
  Copy_text(Main_page.File_name, "a\x1B[2Jb.png", PATH_SIZE);
  Main_modified = false;
  // A cursor drawn over the status line would end up in the pixels read back.
  Hide_cursor();
  Print_file_name();
  const std::string shown = "a\\x1B[2Jb.png";
  // The name is expected flush with the right edge at 8 pixels a character: 13 characters once
  // escaped, so 104 pixels.
  const int x0 = Screen_width - 8 * (int)shown.size();
  std::vector<byte> drawn, expected;
  // Pass 0 reads what Print_file_name drew. Pass 1 first prints the expected text over the same
  // spot, then reads it again, so the order of the passes matters.
  for (int pass = 0; pass < 2; pass++) {
    if (pass == 1) Print_text(x0, Status_y, shown.c_str(), Menu_black, Menu_light);
    for (int y = Status_y; y < Status_y + 8; y++)
      for (int x = x0; x < Screen_width; x++) (pass ? expected : drawn).push_back(Get_screen_pixel(x, y));
  }
  Show_cursor();
  EXPECT_EQ(drawn, expected);
  Harness_stop();
}

}  // namespace
