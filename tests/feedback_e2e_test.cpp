// What the program tells as it goes: unsaved changes marked in the title
// and the status line, what a save wrote, that a true-colour load was
// reduced and to how many colours, the magnifier's factor while it is on.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gui/buttons.h"
#include "core/state.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "display/status.h"
#include "display/view.h"
#include "files/file_selector.h"
#include "files/format.h"
#include "gui/file_commands.h"
#include "gui/menu_bar.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "tests/support/fixtures.h"
#include "tests/support/harness.h"
#include "tests/support/session.h"

namespace {

class Feedback : public ::testing::Test {
 protected:
  void SetUp() override {
    Harness_start();
    Copy_text(Main_page.Directory, Harness_program_dir.c_str(), PATH_SIZE);
    Copy_text(Selector_directory, Harness_program_dir.c_str(), PATH_SIZE);
  }
  void TearDown() override { Harness_stop(); }
  // The status line shows `text` at screen x `x`, in the font and colours.
  static bool Status_shows(int x, const std::string& text) {
    Hide_cursor();
    int w = 8 * (int)text.size();
    std::vector<byte> shown(w * 8), drawn(w * 8);
    for (int r = 0; r < 8; r++) Get_screen_line(x, Status_y + r, w, &shown[r * w]);
    Print_text(x, Status_y, text.c_str(), Menu_black, Menu_light);
    for (int r = 0; r < 8; r++) Get_screen_line(x, Status_y + r, w, &drawn[r * w]);
    Show_cursor();
    return shown == drawn;
  }
  static bool Name_area_shows(const std::string& text) { return Status_shows(640 - 8 * (int)text.size(), text); }
};

TEST_F(Feedback, UnsavedChangesAreMarkedUntilASaveThatSaysWhatItWrote) {
  EXPECT_EQ(Headless_window_title, "Untitled.png - Vemra");
  Harness_press(1, 100, 100);
  Harness_move(140, 120);
  Harness_release(1);
  Harness_drain();
  EXPECT_EQ(Headless_window_title, "*Untitled.png - Vemra");
  EXPECT_TRUE(Name_area_shows("*Untitled.png"));
  Harness_tap(KEY_CTRL | 'S');
  Harness_drain();
  EXPECT_EQ(Headless_window_title, "Untitled.png - Vemra");
  EXPECT_TRUE(Status_shows(18, "Saved Untitled.png, PNG, 640 x 480"));
  // The message stays until the pointer moves.
  Harness_idle(3);
  Harness_drain();
  EXPECT_TRUE(Status_shows(18, "Saved Untitled.png, PNG, 640 x 480"));
  Harness_move(300, 200);
  Harness_drain();
  EXPECT_FALSE(Status_shows(18, "Saved Untitled.png"));
  EXPECT_TRUE(Name_area_shows("Untitled.png"));
}

TEST_F(Feedback, TheMagnifiersFactorShowsWhileItIsOn) {
  Harness_move(300, 200);
  Harness_tap('M');  // the shipped file's "Magnifier mode"
  Harness_drain();
  ASSERT_TRUE(Magnifier_on);
  EXPECT_TRUE(Name_area_shows("x" + std::to_string(Zoom_factor) + " Untitled.png"));
  Harness_tap(KEY_CTRL | KEY_EQUALS);
  Harness_drain();
  EXPECT_TRUE(Name_area_shows("x" + std::to_string(Zoom_factor) + " Untitled.png"));
}

TEST_F(Feedback, ATrueColourLoadSaysItWasReducedAndToHowManyColours) {
  Png_layout png;
  png.Width = 4;
  png.Height = 2;
  png.Color_type = 2;
  png.Samples = {255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 255, 0, 10, 20, 250, 10, 20, 250, 10, 20, 250, 0, 255, 0};
  ASSERT_TRUE(Write_test_png(Harness_program_dir + "rgb.png", png));
  Harness_press(1, Button_table[BUTTON_LOAD].X + 10, Menu_top + Button_table[BUTTON_LOAD].Y + 10);
  Harness_release(1);
  Type_selector_name("rgb.png");
  Harness_drain();
  ASSERT_EQ(Main_page.Width, 4);
  EXPECT_EQ(Reduced_colors, 3);
  EXPECT_TRUE(Status_shows(18, "True colour reduced to 3 colours: rgb.png"));
}

}  // namespace
