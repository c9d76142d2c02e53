// Faults the random-input test found, each as a plain end-to-end test.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "display/cursor.h"
#include "display/screen.h"
#include "display/status.h"
#include "display/view.h"
#include "platform/keys.h"
#include "gui/file_commands.h"
#include "gui/menu_bar.h"
#include "tests/support/harness.h"

namespace {

class Monkey_finding : public ::testing::Test {
 protected:
  void SetUp() override { Harness_start(); }
  void TearDown() override { Harness_stop(); }
};

// A click on the palette that ends off every button (on the status line's
// row) left its colour label there while the pointer moved over nothing:
// the click made the loop forget the button, and "no button" looked like
// the pointer's own place, so nothing cleared the label.
TEST_F(Monkey_finding, ColourLabelGoesWhenAClickEndsOverNothing) {
  const int row = Screen_height - 4;  // the status line: no button there
  for (int button : {1, 2}) {
    Harness_move(300, Menu_top + 4);
    Harness_press(button, 300, Menu_top + 4);
    Harness_move(300, row);
    Harness_release(button);
    Harness_move(120, row);
    Harness_idle(2);
    Harness_drain();
    Hide_cursor();
    int wrong = 0;
    for (int y = 0; y < 8; y++)
      for (int x = 18; x < 18 + 192; x++) wrong += Harness_screen(x, Status_y + y) != Menu_light;
    Show_cursor();
    EXPECT_EQ(wrong, 0) << "button " << button;
  }
}

// A button released while the mouse cursor stood on it (the quick save
// releases Save itself) was drawn under the cursor, which then put back
// what it had covered: pixels of the pressed button stayed.
TEST_F(Monkey_finding, ButtonReleasedUnderTheCursorLooksReleased) {
  // The quick save writes the page's file: into the scratch directory.
  Copy_text(Main_page.Directory, Harness_program_dir.c_str(), PATH_SIZE);
  const Button& save = Button_table[25];
  // On the bevel's diagonal, where pressed and released differ.
  int x = save.X + 9, y = Menu_top + save.Y + save.Height - 1 - 9;
  Harness_press(2, x, y);
  Harness_release(2);
  Harness_move(600, Screen_height - 4);
  Harness_idle(2);
  Harness_drain();
  ASSERT_TRUE(Harness_file_exists("Untitled.png"));
  Hide_cursor();
  std::vector<byte> shown(Screen_buffer, Screen_buffer + Screen_width * Screen_height);
  Redraw_picture();
  Draw_menu_bar();
  int wrong = 0;
  for (int i = 0; i < Screen_width * Screen_height; i++) wrong += shown[i] != Screen_buffer[i];
  Show_cursor();
  EXPECT_EQ(wrong, 0);
}

// Saving the brush over a file: "Erase old file ?" closed and redrew the
// picture while the page had the brush's size for the save, so the screen
// showed a brush-sized picture (and read past the page for a brush larger
// than it) until something else redrew it.
TEST_F(Monkey_finding, BrushSavedOverAFileLeavesThePictureShown) {
  Init_load_save(Harness_program_dir.c_str());
  ASSERT_TRUE(Harness_write_file("Untitled.png", "old"));
  memset(Main_page.Pixels, 9, (size_t)Main_page.Width * Main_page.Height);
  Hide_cursor();
  Redraw_picture();
  Show_cursor();
  Harness_tap(KEY_ENTER);  // the selector's Save, under the brush's name
  Harness_tap('Y');        // erase the old file
  Save_brush();
  EXPECT_NE(Harness_read_file("Untitled.png"), "old");
  Hide_cursor();
  std::vector<byte> shown(Screen_buffer, Screen_buffer + Screen_width * Menu_top);
  Show_cursor();
  EXPECT_EQ(shown, std::vector<byte>(shown.size(), 9));
}

}  // namespace
