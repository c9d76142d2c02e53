// ctest-labels: unit asan
// Errors in the program's own screen: a failed load or save shows a window
// with the file name and the reason, centred, over the picture, with OK on
// Enter and Escape; the same line goes to standard error; the screen under
// it comes back.  And the reason texts themselves.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "core/state.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "display/status.h"
#include "files/file_io.h"
#include "files/file_selector.h"
#include "files/format.h"
#include "gui/file_commands.h"
#include "platform/headless.h"
#include "tests/support/fixtures.h"
#include "tests/support/harness.h"
#include "tests/support/session.h"
#include "platform/keys.h"

namespace {

TEST(Failure_reasons, SayWhatWentWrong) {
  struct {
    int Kind, Errno;
    const char* Want;
  } cases[] = {
      {FAILURE_UNKNOWN_FORMAT, 0, "not a picture in any known format"},
      {FAILURE_MEMORY, 0, "too large for the memory"},
      {FAILURE_WRITE, ENOSPC, "cannot write: no space left"},
      {FAILURE_WRITE, EDQUOT, "cannot write: no space left"},
      {FAILURE_WRITE, EACCES, "cannot write: permission denied"},
      {FAILURE_WRITE, EROFS, "cannot write: read-only file system"},
      {FAILURE_WRITE, ENOENT, "cannot write: directory gone"},
      {FAILURE_READ, ENOENT, "cannot read: no such file"},
      {FAILURE_READ, EACCES, "cannot read: permission denied"},
  };
  for (const auto& c : cases) EXPECT_EQ(File_failure_reason(c.Kind, c.Errno), c.Want) << c.Want;
}

class Error_window_session : public ::testing::Test {
 protected:
  void SetUp() override { Dir = Harness_start_in_scratch_directory(); }
  void TearDown() override {
    Harness_stop();
    Run_command("rm -rf '" + Dir + "'");
  }
  std::string Dir;
};

TEST_F(Error_window_session, AnUnknownFileIsNamedWithItsReasonInAWindowOfTheScreen) {
  ASSERT_TRUE(Write_file(Dir + "notes.txt", {'h', 'i'}));
  const std::string line = "Cannot load notes.txt: not a picture in any known format";
  // 56 characters: 476 x 58 pixels, centred.
  const int x = (640 - (8 * 56 + 28)) / 2, y = (480 - 58) / 2;
  int frame = 0, ink = 0, shape = -1;
  When_waiting([&] {
    for (int r = 1; r < 57; r++) frame += Get_screen_pixel(x, y + r) == Menu_black;
    for (int r = 0; r < 8; r++)
      for (int c = 0; c < 8 * 56; c++) ink += Get_screen_pixel(x + 14 + c, y + 20 + r) == Menu_black;
    shape = Cursor_shape;
    Harness_tap(KEY_ESC);
  });
  Type_selector_name("notes.txt");
  Load_picture();
  EXPECT_EQ(Headless_error_boxes, std::vector<std::string>{"Error: " + line});
  EXPECT_EQ(frame, 56);            // the window's left edge
  EXPECT_GT(ink, 200);             // its text
  EXPECT_EQ(shape, CURSOR_ARROW);  // not the busy cursor
  // Escape took it away: the picture shows there again.
  Hide_cursor();
  int differing = 0;
  for (int r = 0; r < 58; r++)
    for (int c = 0; c < 476; c++) differing += Harness_screen(x + c, y + r) != Harness_picture(x + c, y + r);
  EXPECT_EQ(differing, 0);
}

TEST_F(Error_window_session, ADamagedFileSaysWhereItStops) {
  for (int i = 0; i < Main_page.Width * Main_page.Height; i++) Main_page.Pixels[i] = (byte)(i * 7 % 251);
  Main_page.File_format = FORMAT_IMG;
  ASSERT_EQ(Save_picture_file((Dir + "cut.img").c_str(), true), 0);
  std::vector<byte> bytes = Read_file(Dir + "cut.img");
  bytes.resize(bytes.size() / 2);
  ASSERT_TRUE(Write_file(Dir + "cut.img", bytes));
  Main_page.Width = 1;
  Type_selector_name("cut.img");
  Harness_tap(13);  // OK on Enter
  Load_picture();
  ASSERT_EQ(Headless_error_boxes.size(), 1u);
  EXPECT_EQ(Headless_error_boxes[0],
            "Error: cut.img: damaged after byte " + std::to_string(bytes.size()) + "; what came before is shown");
  EXPECT_EQ(Main_page.Width, 640);  // what was there is loaded
}

TEST_F(Error_window_session, ASaveIntoAVanishedDirectorySaysSo) {
  ASSERT_EQ(mkdir((Dir + "gone").c_str(), 0755), 0);
  Copy_text(Main_page.Directory, (Dir + "gone/").c_str(), PATH_SIZE);
  Copy_text(Main_page.File_name, "pic.png", PATH_SIZE);
  Main_page.File_format = FORMAT_PNG;
  Run_command("rmdir '" + Dir + "gone'");
  Harness_tap(27);
  Quick_save();
  EXPECT_EQ(Headless_error_boxes, std::vector<std::string>{"Error: Cannot save pic.png: cannot write: directory gone"});
}

}  // namespace
