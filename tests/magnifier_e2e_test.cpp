// The magnifier from the user's side, through the real main loop: the menu
// button, the placing click, the scroll shortcut and the separator drag.
#include <gtest/gtest.h>

#include "gui/buttons.h"
#include "core/operation.h"
#include "core/state.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "display/view.h"
#include "gui/menu_bar.h"
#include "history/backup.h"
#include "palette/color_match.h"
#include "tests/support/harness.h"
#include "display/status.h"

namespace {

// Bound by the shipped shortcut file to "Scroll Right", "Zoom in" and "Zoom out".

class Magnifier_e2e : public ::testing::Test {
 protected:
  void SetUp() override {
    Harness_start();
    ASSERT_TRUE(New_main_page(1200, 900));
    for (int y = 0; y < Main_page.Height; y++)
      for (int x = 0; x < Main_page.Width; x++)
        Main_page.Pixels[y * Main_page.Width + x] = byte(32 + (x * 3 + y * 5 + (x / 7) * (y / 11)) % 190);
    Hide_cursor();
    Redraw_picture();
    Show_cursor();
  }
  void TearDown() override { Harness_stop(); }

  static void Click(int x, int y) {
    Harness_move(x, y);
    Harness_press(1, x, y);
    Harness_release(1);
    Harness_drain();
  }

  // Every screen pixel of both views shows the picture pixel the layout
  // puts there (the cursor taken off for the comparison).
  static void Expect_views_show_picture() {
    Hide_cursor();
    for (int sy = 0; sy < Menu_top; sy++)
      for (int sx = 0; sx < Split_x; sx++)
        ASSERT_EQ(Harness_screen(sx, sy), Harness_picture(sx + Scroll_x, sy + Scroll_y)) << sx << "," << sy;
    for (int sy = 0; sy < Menu_top; sy++)
      for (int sx = Magnifier_x; sx < Screen_width; sx++) {
        int px = (sx - Magnifier_x) / Zoom_factor + Magnifier_offset_x;
        int py = sy / Zoom_factor + Magnifier_offset_y;
        ASSERT_EQ(Harness_screen(sx, sy), Harness_picture(px, py)) << sx << "," << sy;
      }
    ASSERT_EQ(Harness_screen(Split_x, 10), Menu_black);
    ASSERT_EQ(Harness_screen(Split_x + 2, 10), Menu_light);
    ASSERT_EQ(Harness_screen(Magnifier_x - 1, 10), Menu_black);
    Show_cursor();
  }
};

TEST_F(Magnifier_e2e, PlaceScrollAndDragTheSeparator) {
  ASSERT_EQ(Zoom_factor, 4);
  const Button& b = Button_table[BUTTON_MAGNIFIER];
  Click(b.X + b.Width / 2, Menu_top + b.Y + b.Height / 2);
  ASSERT_EQ(Current_operation, OP_MAGNIFIER) << "a click on the button waits for the placing click";
  ASSERT_FALSE(Magnifier_on);

  Click(300, 200);
  ASSERT_TRUE(Magnifier_on);
  EXPECT_EQ(Current_operation, OP_CONTINUOUS_DRAW) << "back to the tool it interrupted";
  EXPECT_EQ(Split_x, 186);
  EXPECT_EQ(Magnifier_x, 192);
  EXPECT_EQ(Magnifier_offset_x, 300 - 56);
  EXPECT_EQ(Magnifier_offset_y, 200 - 54);
  EXPECT_EQ(Scroll_x, 244 + 56 - 93);  // the normal view centred on the area
  EXPECT_EQ(Scroll_y, 0);
  Expect_views_show_picture();

  Harness_tap(KEY_RIGHT);
  Harness_drain();
  EXPECT_EQ(Magnifier_offset_x, 244 + (112 >> 2));
  EXPECT_EQ(Scroll_x, 272 + 56 - 93);
  Expect_views_show_picture();

  // Drag the separator 100 pixels to the right.
  int grab = Split_x + 3;
  Harness_move(grab, 100);
  Harness_press(1, grab, 100);
  Harness_move(grab + 60, 100);
  Harness_move(grab + 100, 100);
  Harness_release(1);
  Harness_drain();
  EXPECT_FALSE(Cursor_held);
  EXPECT_EQ(Magnifier_x, 292);
  EXPECT_EQ(Split_x, 286);
  EXPECT_EQ(Magnifier_width, 87);
  EXPECT_EQ(Magnifier_offset_x, 272);
  EXPECT_EQ(Scroll_x, 272 + 43 - 143);
  // What reached the display at the next turn: the new separator's bevel.
  Harness_idle(1);
  Harness_turns(1);
  for (int i = 0; i < 6; i++) {
    const Rgb& c = Main_page.Palette[Harness_screen(Split_x + i, 200)];
    EXPECT_EQ(Harness_frame(Split_x + i, 200), uint32_t(c.R << 16 | c.G << 8 | c.B)) << i;
  }
  Expect_views_show_picture();

  // Zooming in keeps the centre of the magnified area and redraws both views.
  int centre = Magnifier_offset_x + (Magnifier_width >> 1);
  Harness_tap(KEY_PAD_PLUS);
  Harness_drain();
  EXPECT_EQ(Zoom_factor, 5);
  EXPECT_EQ(Magnifier_offset_x + (Magnifier_width >> 1), centre);
  Expect_views_show_picture();
  Harness_tap(KEY_PAD_MINUS);
  Harness_tap(KEY_PAD_MINUS);
  Harness_drain();
  EXPECT_EQ(Zoom_factor, 3);
  Expect_views_show_picture();

  // The button's second click switches the magnifier off again.
  Click(b.X + b.Width / 2, Menu_top + b.Y + b.Height / 2);
  EXPECT_FALSE(Magnifier_on);
  EXPECT_EQ(Scroll_x, 0) << "the scroll from before the magnifier";
  EXPECT_EQ(Display_picture_pixel, Display_picture_pixel_normal);
}

TEST_F(Magnifier_e2e, DrawingInTheMagnifiedViewShowsInBoth) {
  const Button& b = Button_table[BUTTON_MAGNIFIER];
  Click(b.X + b.Width / 2, Menu_top + b.Y + b.Height / 2);
  Click(300, 200);
  ASSERT_TRUE(Magnifier_on);
  // One freehand dot in the magnified view lands on the picture point under
  // it and shows in both views.
  int z = Zoom_factor;
  int sx = Magnifier_x + 20 * z + 1, sy = 30 * z + 2;
  Click(sx, sy);
  int px = Magnifier_offset_x + 20, py = Magnifier_offset_y + 30;
  EXPECT_EQ(Harness_picture(px, py), Fore_color);
  Expect_views_show_picture();
}

}  // namespace
