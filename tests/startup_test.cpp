// Start-up state, start-up failures, and which ways of ending write the
// configuration files.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "gui/buttons.h"
#include "core/settings.h"
#include "display/input.h"
#include "gui/shortcuts.h"
#include "core/operation.h"
#include "app/startup.h"
#include "core/state.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "display/view.h"
#include "drawing/gradient.h"
#include "gui/menu_bar.h"
#include "palette/color_match.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "tests/support/harness.h"
#include "display/status.h"
#include "display/hooks.h"

namespace fs = std::filesystem;

// Reads the globals right after Harness_start, before the test runs any turn of the loop, so the
// values are what starting alone left behind.
TEST(Startup, FreshStartState) {
  Harness_start();
  EXPECT_EQ(Main_page.Width, 640);
  EXPECT_EQ(Main_page.Height, 480);
  // An ASSERT, because the loop below reads through this pointer and a null one must end the test
  // here.
  ASSERT_NE(Main_page.Pixels, nullptr);
  // An ASSERT again, so the test stops at the first wrong pixel instead of reporting up to 307200
  // of them. The printed index is row-major: 1285 would be x 5, y 2.
  for (int i = 0; i < 640 * 480; i++) ASSERT_EQ(Main_page.Pixels[i], 0) << i;
  EXPECT_STREQ(Main_page.File_name, "Untitled.png");
  EXPECT_STREQ(Spare_page.File_name, "Untitled.png");
  EXPECT_EQ(Main_page.File_format, 13);
  EXPECT_EQ(Spare_page.File_format, 13);
  EXPECT_EQ(std::string(Main_page.Directory), Current_directory());
  EXPECT_STREQ(Main_page.Comment, "");
  EXPECT_EQ(Spare_page.Width, 640);
  EXPECT_EQ(Spare_page.Height, 480);
  EXPECT_EQ(Current_operation, OP_CONTINUOUS_DRAW);
  EXPECT_EQ(Fore_color, 15);
  EXPECT_EQ(Back_color, 0);
  EXPECT_FALSE(Main_modified);
  EXPECT_FALSE(Spare_modified);
  EXPECT_FALSE(Quit_requested);
  EXPECT_EQ(Brush_width, 1);
  EXPECT_EQ(Brush_height, 1);
  EXPECT_EQ(Brush[0], Menu_white);
  EXPECT_EQ(Brush_offset_x, 0);
  EXPECT_EQ(Current_video_mode, VIDEO_MODE_640_480);
  EXPECT_EQ(Screen_width, 640);
  EXPECT_EQ(Screen_height, 480);
  EXPECT_TRUE(Menu_visible);
  // The menu takes the bottom 44 rows, so it begins at 436, and the status line takes the last 8
  // of those, from 472.
  EXPECT_EQ(Menu_top, 480 - 44);
  EXPECT_EQ(Status_y, 472);
  EXPECT_FALSE(Magnifier_on);
  EXPECT_EQ(Zoom_factor, 4);
  EXPECT_FLOAT_EQ(Magnifier_ratio, 0.3f);
  EXPECT_EQ(Scroll_x, 0);
  EXPECT_EQ(Operation_stack_depth, 0);
  EXPECT_FALSE(Cursor_hidden);
  EXPECT_EQ(std::string(Program_directory_path), Harness_program_dir);
  EXPECT_EQ(Headless_window_title, "Untitled.png - Vemra");
  EXPECT_TRUE(Display_ready);
  EXPECT_EQ(Current_gradation, 0);
  EXPECT_NE(Upper_hooks.Load_dropped_file, nullptr);
  // The shipped shortcut file binds the quit command, so closing works.
  EXPECT_NE(Button_table[BUTTON_QUIT].Left_shortcut, NO_SHORTCUT);
  EXPECT_NE(Button_table[BUTTON_QUIT].Left_shortcut, 0);
  Harness_stop(false);
}

TEST(Page_header, BlankHeaderAndWholeCopies) {
  Page page;
  // Filling the page with 0xAB first makes any field that Blank_page leaves alone show up as
  // non-zero. Without it, stack memory that happened to be zero could pass.
  std::memset(&page, 0xAB, sizeof page);
  Blank_page(&page);
  EXPECT_EQ(page.Pixels, nullptr);
  EXPECT_EQ(page.Width, 0);
  EXPECT_EQ(page.Height, 0);
  EXPECT_EQ(page.File_format, 13);
  // The palette is read as raw bytes, so the loop covers every component of every entry without
  // naming them.
  const byte* raw = (const byte*)page.Palette;
  for (size_t i = 0; i < sizeof page.Palette; i++) ASSERT_EQ(raw[i], 0) << i;
  for (char c : page.Comment) EXPECT_EQ(c, 0);
  EXPECT_STREQ(page.Directory, "");
  EXPECT_STREQ(page.File_name, "");

  // A copy carries every field, the comment's last byte and the format too.
  byte pixels[1] = {7};
  // The size set below does not match this one-byte array, which does no harm because no pixel is
  // read in this test.
  page.Pixels = pixels;
  page.Width = 3;
  page.Height = 5;
  page.Palette[255] = {1, 2, 3};
  // Fills the comment to its last byte and leaves no terminating zero, so from here on it must be
  // compared by byte and not as a string.
  std::memset(page.Comment, 'c', COMMENT_SIZE);
  Copy_text(page.Directory, "/pictures/", PATH_SIZE);
  Copy_text(page.File_name, "a.gif", PATH_SIZE);
  page.File_format = 3;
  // The copy is shallow: both pages end up pointing at the same pixels array, and neither owns it.
  Page copy = page;
  EXPECT_EQ(copy.Pixels, pixels);
  EXPECT_EQ(copy.Width, 3);
  EXPECT_EQ(copy.Height, 5);
  EXPECT_EQ(copy.Palette[255].B, 3);
  EXPECT_EQ(copy.Comment[COMMENT_SIZE - 1], 'c');
  EXPECT_STREQ(copy.Directory, "/pictures/");
  EXPECT_STREQ(copy.File_name, "a.gif");
  EXPECT_EQ(copy.File_format, 3);
  // One byte per pixel plus a fixed 1342, which makes 308542 for this size.
  EXPECT_EQ(Page_cost(640, 480), 640 * 480 + 1342);
}

TEST(Startup, FailuresShowTheErrorBoxAndStartupGoesOn) {
  // No skin beside the program, and too little memory for the pages.
  Harness_options options;
  options.Copy_data = false;
  options.Available_memory = 1000;
  Harness_start(options);
  // The skin is missing: its load says why.  The shortcut file is missing
  // too: the shipped one serves, and says so.
  ASSERT_GE(Headless_error_boxes.size(), 2u);
  // Only the first and the last box are pinned; how many come between them is left open.
  EXPECT_EQ(Headless_error_boxes[0], "Error: Cannot load Default.png: cannot read: no such file");
  EXPECT_EQ(Headless_error_boxes.back(),
            "Error: Vmr2Keyboard.ini: no such file or directory; the default shortcuts apply");
  // A non-zero key here shows that the default shortcuts really took hold, beyond the message that
  // says so.
  EXPECT_NE(Shortcut_of("Quit program"), 0);
  EXPECT_TRUE(Display_ready);
  EXPECT_EQ(Current_operation, OP_CONTINUOUS_DRAW);
  Harness_turns(3);  // the loop runs without pages
  Harness_stop(false);
}

// Values of the settings file that were passed over are said once, at
// start, in one box; a directory in the file's place says so.
TEST(Startup, SettingsProblemsAreSaidOnceAtStart) {
  Harness_options options;
  // One line has spaces around its equals sign and the other has none. The single box names only
  // Undo_pages, so the first line was accepted, while 99999 falls back to 64.
  options.Settings_text = "[MISCELLANEOUS]\nOpening_message = no\nUndo_pages=99999\n";
  options.Keys_at_start = {13};  // OK in the box
  Harness_start(options);
  ASSERT_EQ(Headless_error_boxes.size(), 1u);
  EXPECT_EQ(Headless_error_boxes[0], "Error: VMR2.INI: Undo_pages=99999 is out of range 1 to 256; 64 used");
  EXPECT_EQ(Settings.Undo_pages, 64);
  // Three more turns give a repeated box the chance to appear; the count must stay at one.
  Harness_turns(3);
  EXPECT_EQ(Headless_error_boxes.size(), 1u);
  Harness_stop();

  std::string dir = Harness_temporary_directory();
  // The shortcuts and the skin are put in place so that no complaint about them can take the first
  // box, which is the one checked below.
  fs::copy(fs::path(VEMRA_BINARY_DIR) / "Vmr2Keyboard.ini", dir + "Vmr2Keyboard.ini");
  fs::copy(fs::path(VEMRA_BINARY_DIR) / "Skin", dir + "Skin", fs::copy_options::recursive);
  // A directory under the settings file's name: the path exists but cannot be read as a file.
  fs::create_directory(dir + "VMR2.INI");
  Harness_options in_dir;
  in_dir.Directory = dir;
  in_dir.Keys_at_start = {13, 13};  // the box, then the opening message the defaults show
  Harness_start(in_dir);
  ASSERT_GE(Headless_error_boxes.size(), 1u);
  EXPECT_EQ(Headless_error_boxes[0], "Error: VMR2.INI: is a directory; the default settings apply");
  Harness_stop(false);
  // The test made this directory itself, so it removes it, and only once the harness has stopped
  // using it.
  fs::remove_all(dir);
}

// Runs a program in a child process that ends either through the close
// request (the quit command) or through SIGTERM; returns the wait status.
static int Run_child(const std::string& dir, bool terminate) {
  // The ending is tried in a child process, so that a signal or an exit there leaves the test
  // runner alive. fork returns 0 in the child and the child's id in the parent.
  pid_t pid = fork();
  if (pid == 0) {
    Harness_options options;
    options.Directory = dir;
    Harness_start(options);
    Harness_turns(3);
    if (terminate) {
      kill(getpid(), SIGTERM);
      // The signal's default action kills the process before it gets further; waiting here keeps
      // the child from running on into the close request.
      pause();
    }
    Harness_close_request();
    Harness_turns(5);
    // Exit code 5 tells the parent that the close request was handled without setting
    // Quit_requested.
    if (!Quit_requested) std::_Exit(5);
    Harness_quit();
    // _Exit skips exit handlers and static destructors, so the child does not run the test
    // runner's own shutdown.
    std::_Exit(0);
  }
  int status = 0;
  // Waits for the child to end. The status is returned undecoded, because callers need to tell an
  // exit from a death by signal.
  waitpid(pid, &status, 0);
  return status;
}

// Reads the whole file as bytes. A file that cannot be opened gives an empty string, so a vanished
// configuration file differs from the text saved before.
static std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives each test its own program directory holding a shortcut file, a skin and a two-line
// settings file, and keeps the shortcut text for comparing afterwards.
class Ending : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = Harness_temporary_directory();
    fs::copy(fs::path(VEMRA_BINARY_DIR) / "Vmr2Keyboard.ini", dir + "Vmr2Keyboard.ini");
    std::error_code ec;
    // With the error code passed in, a failed skin copy does not throw, whereas a failed copy of
    // the shortcut file above does.
    fs::copy(fs::path(VEMRA_BINARY_DIR) / "Skin", dir + "Skin", fs::copy_options::recursive, ec);
    // This text has no Undo_pages, so finding that name later proves the settings were written.
    std::ofstream(dir + "VMR2.INI") << "[MISCELLANEOUS]\nOpening_message = no\n";
    shortcuts_before = Read(dir + "Vmr2Keyboard.ini");
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string dir;
  std::string shortcuts_before;
};

TEST_F(Ending, QuittingWritesBothConfigurationFiles) {
  fs::remove(dir + "Vmr2Keyboard.ini");
  // A single record of well under 2000 bytes, so a larger file afterwards can only come from the
  // program writing its shortcuts.
  std::ofstream(dir + "Vmr2Keyboard.ini") << "[Quit program]\nShortCut='Q'\nDefaultShortCut='Q'\nDPShortCut='Q'\n";
  int status = Run_child(dir, false);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "the close request did not quit";
  std::string settings = Read(dir + "VMR2.INI");
  EXPECT_NE(settings.find("Undo_pages"), std::string::npos) << settings;
  EXPECT_NE(settings.find("Opening_message"), std::string::npos);
  std::string shortcuts = Read(dir + "Vmr2Keyboard.ini");
  EXPECT_GT(shortcuts.size(), 2000u) << "every record is written back";

  // Started again, the program reads them back.
  Harness_options options;
  // The second start runs in the test process itself on the directory the child left, so the
  // values have made the full trip through the files.
  options.Directory = dir;
  Harness_start(options);
  EXPECT_EQ(Settings.Opening_message, 0);
  EXPECT_EQ(Button_table[BUTTON_QUIT].Left_shortcut, 'Q');
  Harness_stop(false);
}

TEST_F(Ending, SigtermEndsAtOnceAndWritesNeither) {
  std::string settings_before = Read(dir + "VMR2.INI");
  int status = Run_child(dir, true);
  // Death by the signal itself is required; a handler that ended the program with an ordinary exit
  // would fail here.
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_EQ(Read(dir + "VMR2.INI"), settings_before);
  EXPECT_EQ(Read(dir + "Vmr2Keyboard.ini"), shortcuts_before);
}

TEST_F(Ending, PlatformQuitEventWritesNeither) {
  std::string settings_before = Read(dir + "VMR2.INI");
  // Run_child does not fit here, because this child is expected to exit from inside Harness_turns.
  pid_t pid = fork();
  if (pid == 0) {
    Harness_options options;
    options.Directory = dir;
    Harness_start(options);
    Platform_event quit;
    quit.Kind = EVENT_QUIT;
    Headless_push_event(quit);
    Harness_turns(2);
    std::_Exit(9);  // not reached
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  // The loop must have ended the process itself with 0; had it returned, the child would have
  // given 9.
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Read(dir + "VMR2.INI"), settings_before);
  EXPECT_EQ(Read(dir + "Vmr2Keyboard.ini"), shortcuts_before);
}
