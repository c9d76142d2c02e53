// The menu bar and its windows used as a user does, through the real main
// loop: quitting (stay, discard, save over an existing file, the spare
// page's turn), the statistics window, the picture size, hiding the bar,
// picking colours and the hover labels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "gui/buttons.h"
#include "core/settings.h"
#include "display/input.h"
#include "core/operation.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "gui/menu_bar.h"
#include "gui/window.h"
#include "history/backup.h"
#include "platform/headless.h"
#include "tests/support/harness.h"
#include "display/status.h"

namespace {

const int MENU_TOP = 480 - 44;

class Gui_session : public ::testing::Test {
 protected:
  void SetUp() override { Harness_start(); }
  void TearDown() override { Harness_stop(); }
  static void Click(int x, int y, int button = 1) {
    Harness_press(button, x, y);
    Harness_release(button);
  }
  // A stroke on the picture, so that there is something to lose.
  static void Scribble() {
    Harness_press(1, 100, 100);
    Harness_move(120, 110);
    Harness_release(1);
    Harness_drain();
    ASSERT_TRUE(Main_modified);
  }
  static void Click_quit() { Click(220, MENU_TOP + 27); }
  // The quit window is 160 x 84, centred: top-left (240, 198).
  static void Click_stay() { Click(240 + 30, 198 + 25); }
  static void Click_save_and_quit() { Click(240 + 30, 198 + 45); }
  static void Click_discard() { Click(240 + 30, 198 + 65); }
  static std::vector<byte> Status_label() {
    std::vector<byte> row(192 * 8);
    Hide_cursor();
    for (int y = 0; y < 8; y++) Get_screen_line(18, Status_y + y, 192, row.data() + 192 * y);
    Show_cursor();
    return row;
  }
};

TEST_F(Gui_session, StayKeepsTheProgramRunning) {
  Scribble();
  Click_quit();
  Click_stay();
  Harness_drain();
  EXPECT_FALSE(Quit_requested);
  EXPECT_TRUE(Main_modified);
  EXPECT_FALSE(Button_table[BUTTON_QUIT].Pressed);
  EXPECT_FALSE(Window_open);
  EXPECT_TRUE(Menu_visible);
}

TEST_F(Gui_session, DiscardQuitsWithoutSaving) {
  Scribble();
  Click_quit();
  Click_discard();
  Harness_drain();
  EXPECT_TRUE(Quit_requested);
}

TEST_F(Gui_session, WindowCloseRequestAsksLikeTheQuitButton) {
  Scribble();
  Harness_close_request();
  Harness_tap('D');  // "Discard (Quit)" by its shortcut
  Harness_drain();
  EXPECT_TRUE(Quit_requested);
}

TEST_F(Gui_session, UnchangedPictureQuitsAtOnce) {
  Click_quit();
  Harness_drain();
  EXPECT_TRUE(Quit_requested);
}

TEST_F(Gui_session, SaveAndQuitOverwritesAnExistingFileOnlyWhenConfirmed) {
  std::string dir = Harness_temporary_directory();
  Copy_text(Main_page.Directory, dir.c_str(), PATH_SIZE);
  Copy_text(Main_page.File_name, "pic.png", PATH_SIZE);
  Main_page.File_format = 13;
  { std::ofstream(dir + "pic.png") << "old"; }
  Scribble();

  // "Erase old file ?" is 148 wide: top-left (246, 210); No at (78, 37).
  Click_quit();
  Click_save_and_quit();
  Click(246 + 90, 210 + 42);
  Harness_drain();
  EXPECT_FALSE(Quit_requested);
  std::ifstream old(dir + "pic.png");
  std::string text((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "old");

  Click_quit();
  Click_save_and_quit();
  Click(246 + 40, 210 + 42);  // Yes at (29, 37)
  Harness_drain();
  EXPECT_TRUE(Quit_requested);
  EXPECT_FALSE(Main_modified);
  std::ifstream saved(dir + "pic.png", std::ios::binary);
  char signature[8] = {};
  saved.read(signature, 8);
  EXPECT_EQ(std::memcmp(signature, "\x89PNG\r\n\x1a\n", 8), 0);
  std::string command = "rm -rf '" + dir + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST_F(Gui_session, SaveAndQuitKeepsTheOldFileAsBackupWhenAsked) {
  std::string dir = Harness_temporary_directory();
  Copy_text(Main_page.Directory, dir.c_str(), PATH_SIZE);
  Copy_text(Main_page.File_name, "pic.png", PATH_SIZE);
  Main_page.File_format = 13;
  { std::ofstream(dir + "pic.png") << "old"; }
  Settings.Backup = 1;
  Scribble();
  Click_quit();
  Click_save_and_quit();
  Click(246 + 40, 210 + 42);  // Yes
  Harness_drain();
  Settings.Backup = 0;
  EXPECT_TRUE(Quit_requested);
  std::ifstream backup(dir + "pic.bak");
  std::string text((std::istreambuf_iterator<char>(backup)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "old");
  std::string command = "rm -rf '" + dir + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST_F(Gui_session, FailedSaveAndQuitKeepsTheProgramRunning) {
  Copy_text(Main_page.Directory, "/nonexistent-vemra-directory/", PATH_SIZE);
  Copy_text(Main_page.File_name, "pic.png", PATH_SIZE);
  Main_page.File_format = 13;
  Headless_error_boxes.clear();
  Scribble();
  Click_quit();
  Click_save_and_quit();
  Harness_tap(27);  // the error window
  Harness_drain();
  EXPECT_FALSE(Quit_requested);
  EXPECT_TRUE(Main_modified);
  EXPECT_EQ(Headless_error_boxes.size(), 1u);
}

TEST_F(Gui_session, ModifiedSparePageIsAskedAboutAlone) {
  Spare_modified = true;
  Copy_text(Spare_page.File_name, "spare.png", PATH_SIZE);
  Click_quit();
  Click_discard();  // the only window: the spare picture's
  Harness_drain();
  EXPECT_TRUE(Quit_requested);
  EXPECT_STREQ(Main_page.File_name, "spare.png");
}

TEST_F(Gui_session, StatisticsWindowOpensAndCloses) {
  Click(200, MENU_TOP + 24, 2);
  // The window runs inside the button's action; its OK button ends it.
  Click(165 + 150, 153 + 158);
  Harness_drain();
  EXPECT_FALSE(Window_open);
  EXPECT_FALSE(Button_table[BUTTON_HELP].Pressed);
  EXPECT_EQ(Window_width, 310);
  EXPECT_EQ(Window_height, 174);
  EXPECT_TRUE(Menu_visible);
  EXPECT_EQ(Menu_top, MENU_TOP);
}

TEST_F(Gui_session, ScreenSizeWindowChangesThePictureSize) {
  // The window is 299 x 190: top-left (170, 145).
  Click(168, MENU_TOP + 7);
  Click(170 + 65, 145 + 40);  // width field
  for (int i = 0; i < 3; i++) Harness_tap(8);
  Harness_type("320");
  Harness_tap(13);
  Click(170 + 169, 145 + 40);  // height field
  for (int i = 0; i < 3; i++) Harness_tap(8);
  Harness_type("0");
  Harness_tap(13);  // 0 becomes 1
  Harness_tap(13);  // OK
  Harness_drain();
  EXPECT_EQ(Main_page.Width, 320);
  EXPECT_EQ(Main_page.Height, 1);
  EXPECT_EQ(Screen_width, 640);
  EXPECT_FALSE(Button_table[BUTTON_SCREEN_SIZE].Pressed);

  // A right click on the list's first row copies its size; OK commits both
  // the picture size and the mode.
  Click(168, MENU_TOP + 7);
  Click(170 + 100, 145 + 72, 2);
  Harness_tap(13);
  Harness_drain();
  const Video_mode& first = Video_modes[VIDEO_MODE_640_480 - 5];
  EXPECT_EQ(Main_page.Width, first.Width);
  EXPECT_EQ(Main_page.Height, first.Height);
  EXPECT_EQ(Screen_width, first.Width);
  EXPECT_EQ(Screen_height, first.Height);
}

TEST_F(Gui_session, ModeListKeysMoveAndScroll) {
  Click(168, MENU_TOP + 7);
  Harness_tap(34);  // Page Down: to the last shown row, 53 - 5 + 11
  Harness_tap(34);  // again: scrolls by 11 but stops at the last mode
  Harness_tap(13);
  Harness_drain();
  EXPECT_EQ(Current_video_mode, VIDEO_MODE_COUNT - 1);
  EXPECT_EQ(Screen_width, Video_modes[VIDEO_MODE_COUNT - 1].Width);

  Click(168, Screen_height - 44 + 7);
  Harness_tap(36);  // Home
  Harness_tap(40);
  Harness_tap(40);
  Harness_tap(38);  // Down, Down, Up: mode 1
  Harness_tap(13);
  Harness_drain();
  EXPECT_EQ(Current_video_mode, 1);
}

TEST_F(Gui_session, UnsupportedModeIsRefusedButTheSizeStillChanges) {
  Click(168, MENU_TOP + 7);
  // The cursor row (5, mode 53) rated up three times: "Unsupported".
  for (int i = 0; i < 3; i++) Click(170 + 22, 145 + 70 + 8 * 5 + 3);
  Click(170 + 65, 145 + 40);
  Harness_tap(35);  // End: the text stays, no longer selected
  Harness_tap(8);
  Harness_tap(13);  // width 64
  Harness_tap(13);  // OK
  Harness_tap(13);  // the error window's OK
  Harness_drain();
  EXPECT_EQ(Video_modes[VIDEO_MODE_640_480].State & 3, 3);
  EXPECT_EQ(Current_video_mode, VIDEO_MODE_640_480);
  EXPECT_EQ(Main_page.Width, 64);
  ASSERT_EQ(Headless_error_boxes.size(), 1u);
  EXPECT_EQ(Headless_error_boxes[0], "Error: Cannot use this screen size: it is rated unsupported");
}

TEST_F(Gui_session, CancelChangesNothing) {
  Click(168, MENU_TOP + 7);
  Click(170 + 65, 145 + 40);
  Harness_type("9");
  Harness_tap(13);
  Harness_tap(27);  // Cancel
  Harness_drain();
  EXPECT_EQ(Main_page.Width, 640);
  EXPECT_EQ(Current_video_mode, VIDEO_MODE_640_480);
}

TEST_F(Gui_session, HideAndShowTheMenuBar) {
  Click(8, MENU_TOP + 39);
  Harness_drain();
  EXPECT_FALSE(Menu_visible);
  EXPECT_EQ(Menu_top, 480);
  // The bar's rows now show the picture (colour 0).
  EXPECT_EQ(Harness_screen(300, 470), 0);
  Harness_tap('H');
  Harness_drain();
  EXPECT_TRUE(Menu_visible);
  EXPECT_EQ(Menu_top, MENU_TOP);
  EXPECT_EQ(Harness_screen(0, MENU_TOP), Menu_picture[0]);
}

TEST_F(Gui_session, PaletteAreaPicksTheColours) {
  Click(255 + 8 * 4 + 3, MENU_TOP + 2 + 4 * 5 + 1);      // colour 37
  Click(255 + 8 * 12 + 3, MENU_TOP + 2 + 4 * 4 + 1, 2);  // colour 100
  Harness_drain();
  EXPECT_EQ(Fore_color, 37);
  EXPECT_EQ(Back_color, 100);
  EXPECT_EQ(Harness_screen(243, MENU_TOP + 4), 37);  // inside the colour box
  EXPECT_EQ(Harness_screen(238, MENU_TOP + 2), 100);
  // Drawing now uses the new colour.
  Harness_press(1, 50, 50);
  Harness_release(1);
  Harness_drain();
  EXPECT_EQ(Harness_picture(50, 50), 37);
}

TEST_F(Gui_session, LabelShownOnEnteringAndAgainAfterARun) {
  Harness_move(200, MENU_TOP + 24);  // Help / Statistics
  Harness_drain();
  std::vector<byte> label = Status_label();
  Print_status(Button_table[BUTTON_HELP].Label, 0);
  EXPECT_EQ(Status_label(), label);
  Hide_cursor();
  Fill_screen_block(18, Status_y, 150, 8, 99);  // clear of the pointer at x 200
  Show_cursor();
  Harness_move(201, MENU_TOP + 25);  // still the same button: not rewritten
  Harness_drain();
  EXPECT_EQ(Harness_screen(18, Status_y), 99);
  // The help window opens and Escape closes it.
  Harness_press(1, 201, MENU_TOP + 25);
  Harness_release(1);
  Harness_tap(27);
  Harness_idle(2);
  Harness_drain();
  EXPECT_EQ(Status_label(), label);
  Harness_move(400, 200);  // over the picture: the coordinates
  Harness_drain();
  EXPECT_NE(Status_label(), label);
}

}  // namespace
