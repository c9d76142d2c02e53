// ctest-labels: unit asan
// The settings window used through the real main loop: toggles, the display
// mode, the cursor and coordinate choices, the undo page field, the mouse
// scrollers, Reload, Save and what closing applies.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "gui/buttons.h"
#include "core/settings.h"
#include "display/screen.h"
#include "files/file_selector.h"
#include "gui/menu_bar.h"
#include "gui/settings_screen.h"
#include "gui/window.h"
#include "history/backup.h"
#include "palette/color_match.h"
#include "platform/headless.h"
#include "tests/support/harness.h"
#include "display/status.h"

namespace {

const int MENU_TOP = 480 - 44;
// The window is 307 x 201, centred on 640 x 480.
const int WX = 166, WY = 139;

class Settings_screen_session : public ::testing::Test {
 protected:
  void SetUp() override { Harness_start(); }
  void TearDown() override { Harness_stop(); }
  static void Click(int x, int y, int button = 1) {
    Harness_press(button, x, y);
    Harness_release(button);
  }
  static void Open() { Click(186, MENU_TOP + 25); }
  // A point inside a gadget at window position (x, y).
  static void Click_in(int x, int y) { Click(WX + x + 4, WY + y + 4); }
  static void Close() { Harness_tap(13); }
};

TEST_F(Settings_screen_session, TogglesAndChoicesApplyWhenTheWindowCloses) {
  Settings_record before = Settings;
  Open();
  Click_in(167, 28);   // Hidden files
  Click_in(9, 126);    // Backup
  Click_in(9, 81);     // Limits off
  Click_in(117, 96);   // AdjBrushPick off
  Click_in(73, 163);   // Auto-save off
  Click_in(9, 141);    // Cursor: Solid -> Transp
  Click_in(9, 141);    // -> Thin
  Click_in(117, 141);  // Coords: absolute
  Close();
  Harness_drain();
  EXPECT_FALSE(Window_open);
  EXPECT_FALSE(Button_table[BUTTON_SETTINGS].Pressed);
  EXPECT_EQ(Settings.Show_hidden_files, !before.Show_hidden_files);
  EXPECT_EQ(Settings.Backup, !before.Backup);
  EXPECT_EQ(Settings.Draw_limits, !before.Draw_limits);
  EXPECT_EQ(Settings.Adjust_brush_pick, !before.Adjust_brush_pick);
  EXPECT_EQ(Settings.Auto_save, !before.Auto_save);
  EXPECT_EQ(Settings.Cursor_aspect, 3);
  EXPECT_EQ(Settings.Coordinates, 2);
  EXPECT_EQ(Settings.Show_hidden_directories, before.Show_hidden_directories);
  // The picture and the menu bar are back where the window was.
  EXPECT_EQ(Harness_screen(WX + 150, WY + 90), Harness_picture(WX + 150, WY + 90));
  EXPECT_TRUE(Menu_visible);

  Open();
  Click_in(9, 141);  // Thin -> Solid
  Close();
  Harness_drain();
  EXPECT_EQ(Settings.Cursor_aspect, 1);
}

TEST_F(Settings_screen_session, SmallPngIsASwitch) {
  ASSERT_EQ(Settings.PNG_minimal_depth, 1);
  Open();
  Click_in(150, 182);
  Close();
  Harness_drain();
  EXPECT_EQ(Settings.PNG_minimal_depth, 0);
  Open();
  Click_in(150, 182);
  Close();
  Harness_drain();
  EXPECT_EQ(Settings.PNG_minimal_depth, 1);
}

// The window scale cycles Auto, 1 .. 8, Auto; closing hands it to the
// platform, and the window made anew at that scale shows the whole screen.
TEST_F(Settings_screen_session, WindowScaleCyclesAndReachesTheWindow) {
  ASSERT_FALSE(Display_full_screen);
  ASSERT_EQ(Settings.Window_scale, 0);
  Open();
  Click_in(6, 182);
  Click_in(6, 182);
  Close();
  Harness_drain();
  EXPECT_EQ(Settings.Window_scale, 2);
  EXPECT_EQ(Window_scale_choice, 2);
  EXPECT_TRUE(Headless_display_open);
  // The menu bar is in the frame again, not the black of a new display.
  EXPECT_EQ(Harness_frame(3, MENU_TOP + 3), Palette_32[Harness_screen(3, MENU_TOP + 3)]);
  EXPECT_NE(Harness_frame(3, MENU_TOP + 3), 0u);

  Open();
  for (int i = 0; i < 7; i++) Click_in(6, 182);
  Close();
  Harness_drain();
  EXPECT_EQ(Settings.Window_scale, 0);
  EXPECT_EQ(Window_scale_choice, 0);
}

TEST_F(Settings_screen_session, DisplayModeSwitchesOnlyWhenTheSettingChanged) {
  // A first start is windowed: FullScreen is off by default.
  ASSERT_FALSE(Display_full_screen);
  EXPECT_EQ(Settings.FullScreen, 0);
  Open();
  Click_in(17, 28);  // FullScr
  Close();
  Harness_drain();
  EXPECT_EQ(Settings.FullScreen, 1);
  EXPECT_TRUE(Display_full_screen);
  EXPECT_TRUE(Headless_full_screen);

  Open();
  Click_in(91, 28);  // Window
  Close();
  Harness_drain();
  EXPECT_EQ(Settings.FullScreen, 0);
  EXPECT_FALSE(Display_full_screen);

  // Alt+Enter already went full screen; choosing FullScr must not go back.
  Toggle_full_screen();
  ASSERT_TRUE(Display_full_screen);
  Open();
  Click_in(17, 28);
  Close();
  Harness_drain();
  EXPECT_EQ(Settings.FullScreen, 1);
  EXPECT_TRUE(Display_full_screen);

  // Closing without a change leaves the display alone.
  Toggle_full_screen();
  ASSERT_FALSE(Display_full_screen);
  Open();
  Close();
  Harness_drain();
  EXPECT_FALSE(Display_full_screen);
}

TEST_F(Settings_screen_session, UndoPagesFieldResizesTheBackupLists) {
  Open();
  Click_in(140, 50);
  Harness_tap(36);  // Home, then Delete twice: "64" is gone
  Harness_tap(46);
  Harness_tap(46);
  Harness_type("5");
  Harness_tap(13);
  Close();
  Harness_drain();
  EXPECT_EQ(Settings.Undo_pages, 5);
  EXPECT_EQ(Main_backups.Capacity, 6);
  EXPECT_EQ(Spare_backups.Capacity, 6);

  Open();
  Click_in(140, 50);
  Harness_tap(36);
  Harness_tap(46);
  Harness_type("0");
  Harness_tap(13);  // 0 becomes 1
  Close();
  Harness_drain();
  EXPECT_EQ(Settings.Undo_pages, 1);
  EXPECT_EQ(Main_backups.Capacity, 2);
}

TEST_F(Settings_screen_session, EscapeInTheUndoFieldKeepsALongCount) {
  Settings.Undo_pages = 200;  // read from a file; longer than the field
  Open();
  Click_in(140, 50);
  Harness_type("7");
  Harness_tap(27);
  Close();
  Harness_drain();
  EXPECT_EQ(Settings.Undo_pages, 200);
}

TEST_F(Settings_screen_session, ScrollerArrowsSetTheSensitivities) {
  Settings.X_sensitivity = 3;
  Settings.Y_sensitivity = 3;
  Open();
  Click(WX + 265 + 5, WY + 99 + 56 - 5);  // X down arrow
  Click(WX + 265 + 5, WY + 99 + 56 - 5);
  Click(WX + 279 + 5, WY + 99 + 5);  // Y up arrow
  Close();
  Harness_drain();
  EXPECT_EQ(Settings.X_sensitivity, 5);
  EXPECT_EQ(Settings.Y_sensitivity, 2);
}

TEST_F(Settings_screen_session, ListSettingsSendBothFileListsToTheTop) {
  List_first = 12;
  List_line = 4;
  Spare_selector.First = 7;
  Spare_selector.Line = 2;
  Open();
  Click_in(167, 43);  // Hidden dir.
  Close();
  Harness_drain();
  EXPECT_EQ(List_first, 0);
  EXPECT_EQ(List_line, 0);
  EXPECT_EQ(Spare_selector.First, 0);
  EXPECT_EQ(Spare_selector.Line, 0);

  List_first = 12;
  Open();
  Click_in(9, 96);  // Clear pal: not a list setting
  Close();
  Harness_drain();
  EXPECT_EQ(List_first, 12);
}

TEST_F(Settings_screen_session, SaveWritesTheCopyAtOnce) {
  int backup = Settings.Backup;
  Open();
  Click_in(9, 126);    // Backup
  Click_in(183, 163);  // Save
  Close();
  Harness_drain();
  std::string text = Harness_read_file("VMR2.INI");
  EXPECT_NE(text.find(backup ? "Backup=no" : "Backup=yes"), std::string::npos) << text;
  EXPECT_NE(text.find("[MOUSE]"), std::string::npos);
  EXPECT_TRUE(Harness_file_exists("Vmr2Keyboard.ini"));
}

TEST_F(Settings_screen_session, SaveFailureIsReported) {
  // A directory where the settings file should be cannot be replaced.
  std::string path = Harness_program_dir + "VMR2.INI";
  std::remove(path.c_str());
  ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
  Headless_error_boxes.clear();
  Open();
  Click_in(183, 163);
  Harness_tap(27);  // the error window
  Close();
  Harness_drain();
  ASSERT_EQ(Headless_error_boxes.size(), 1u);
  EXPECT_EQ(Headless_error_boxes[0].find("Error: Cannot write " + path + ": "), 0u) << Headless_error_boxes[0];
  rmdir(path.c_str());
}

TEST_F(Settings_screen_session, ReloadTakesTheFileAndTheInterfaceColours) {
  {
    std::string path = Harness_program_dir + "VMR2.INI";
    FILE* f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs(
        "[MENU]\nDark_color = 0,0,168\n[FILE_SELECTOR]\nShow_hidden_files=yes\n[MISCELLANEOUS]\nOpening_message = "
        "no\nBackup = yes\nUndo_pages = 9\n",
        f);
    fclose(f);
  }
  Settings.Backup = 0;
  Settings.Show_hidden_files = 0;
  List_first = 5;
  Open();
  Click_in(6, 163);  // Reload
  Close();
  Harness_drain();
  EXPECT_EQ(Settings.Backup, 1);
  EXPECT_EQ(Settings.Undo_pages, 9);
  EXPECT_EQ(Settings.Show_hidden_files, 1);
  EXPECT_EQ(List_first, 0);  // a list setting changed
  EXPECT_EQ(Main_backups.Capacity, 10);
  EXPECT_EQ(Settings.Dark_color.B, 168);
  EXPECT_EQ(Menu_references[REF_DARK].B, 168);
  EXPECT_EQ(Menu_references[REF_DARK].R, 0);
  // The dark interface grey now matches the blue reference best.
  const Rgb& dark = Main_page.Palette[Menu_dark];
  EXPECT_GT(dark.B, dark.R);
}

TEST(Settings_screen_rules, UndoPagesClamp) {
  const struct { int In, Out; } cases[] = {{0, 1}, {-3, 1}, {1, 1}, {64, 64}, {256, 256}, {257, 256}, {99, 99}};
  for (const auto& c : cases) EXPECT_EQ(Clamp_undo_pages(c.In), c.Out) << c.In;
}

}  // namespace
