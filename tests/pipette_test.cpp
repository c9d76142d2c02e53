// The pipette and the picture adjustment, driven through the real main loop:
// colours picked with either button (inside and outside the picture), the
// return to the previous tool, and the cyclic shift of the whole picture.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gui/buttons.h"
#include "display/input.h"
#include "core/operation.h"
#include "core/state.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "display/view.h"
#include "drawing/paintbrush.h"
#include "drawing/pipette.h"
#include "gui/menu_bar.h"
#include "history/backup.h"
#include "platform/platform.h"
#include "tests/support/e2e.h"
#include "tests/support/harness.h"
#include "display/status.h"

namespace {

const int LEFT = 1, RIGHT = 2;

byte Pattern(int x, int y) { return byte(1 + (x * 7 + y * 13) % 250); }

class Pipette_test : public E2e_test {
 protected:
  void SetUp() override {
    Harness_start();
    Fill_pattern();
  }
  void TearDown() override { Harness_stop(); }

  static void Fill_pattern() {
    for (int y = 0; y < Main_page.Height; y++)
      for (int x = 0; x < Main_page.Width; x++) Main_page.Pixels[y * Main_page.Width + x] = Pattern(x, y);
    Hide_cursor();
    Redraw_picture();
    Show_cursor();
  }
  // A small w x h picture holding the pattern (the area beyond it is empty).
  static void Small_picture(int w, int h) {
    Hide_cursor();
    ASSERT_TRUE(New_main_page(w, h));
    Show_cursor();
    Fill_pattern();
  }
  static std::vector<byte> Picture() {
    return std::vector<byte>(Main_page.Pixels, Main_page.Pixels + size_t(Main_page.Width) * Main_page.Height);
  }
  static std::vector<byte> Menu_rows() {
    std::vector<byte> rows;
    for (int y = Menu_top; y < Status_y; y++)
      for (int x = 0; x < Screen_width; x++) rows.push_back(Harness_screen(x, y));
    return rows;
  }
  static void Expect_screen_shows_picture() {
    Move(Screen_width - 10, Screen_height - 4);
    for (int y = 0; y < Menu_top && y < Main_page.Height; y++)
      for (int x = 0; x < Screen_width && x < Main_page.Width; x++)
        ASSERT_EQ(Harness_screen(x, y), Harness_picture(x, y)) << x << "," << y;
  }
};

// ---------------------------------------------------------------- pipette

TEST_F(Pipette_test, LeftClickTakesTheForeColourAndGoesBack) {
  Click_button(BUTTON_LINES, LEFT);
  const std::vector<byte> before = Picture();
  const int backups = Main_backups.Count;
  Click_button(BUTTON_PIPETTE, LEFT);
  ASSERT_EQ(Current_operation, OP_PIPETTE);
  EXPECT_EQ(Paintbrush_shape, POINT);
  Click(LEFT, 40, 41);  // no move first: the colour under the press itself
  EXPECT_EQ(Fore_color, Pattern(40, 41));
  EXPECT_EQ(Current_operation, OP_LINE);
  EXPECT_EQ(Cursor_shape, Cursor_shape_of(OP_LINE));
  EXPECT_EQ(Paintbrush_shape, DISC);
  EXPECT_FALSE(Button_table[BUTTON_PIPETTE].Pressed);
  EXPECT_EQ(Picture(), before);
  EXPECT_EQ(Main_backups.Count, backups);
  Expect_screen_shows_picture();
  // The menu bar shows the colour taken in its colour box.
  EXPECT_EQ(Harness_screen(241, Menu_top + 2), Fore_color);
}

TEST_F(Pipette_test, RightClickTakesTheBackColourAndLeavesTheForeMark) {
  Fore_color = 15;
  Hide_cursor();
  Draw_menu_bar();
  Show_cursor();
  Move(Screen_width - 10, Screen_height - 4);
  const std::vector<byte> menu = Menu_rows();
  Click_button(BUTTON_PIPETTE, LEFT);
  Click(RIGHT, 60, 20);
  EXPECT_EQ(Back_color, Pattern(60, 20));
  EXPECT_EQ(Fore_color, 15);
  EXPECT_EQ(Current_operation, OP_CONTINUOUS_DRAW);
  Move(Screen_width - 10, Screen_height - 4);
  const std::vector<byte> after = Menu_rows();
  // Only the colour box (237..252, first rows of the bar) may differ.
  for (int y = Menu_top; y < Status_y; y++)
    for (int x = 0; x < Screen_width; x++) {
      if (x >= 237 && x < 253 && y < Menu_top + 8) continue;
      size_t i = size_t(y - Menu_top) * Screen_width + x;
      ASSERT_EQ(after[i], menu[i]) << x << "," << y;
    }
  EXPECT_EQ(Harness_screen(237, Menu_top + 1), Pattern(60, 20));
}

TEST_F(Pipette_test, DraggingFollowsTheColour) {
  Click_button(BUTTON_PIPETTE, LEFT);
  Press(LEFT, 5, 5);
  EXPECT_EQ(Fore_color, Pattern(5, 5));
  Move(6, 7);
  EXPECT_EQ(Fore_color, Pattern(6, 7));
  Move(8, 9);
  Release(LEFT);
  EXPECT_EQ(Fore_color, Pattern(8, 9));
  EXPECT_EQ(Current_operation, OP_CONTINUOUS_DRAW);

  Click_button(BUTTON_PIPETTE, LEFT);
  Press(RIGHT, 5, 5);
  Move(9, 9);
  Release(RIGHT);
  EXPECT_EQ(Back_color, Pattern(9, 9));
  EXPECT_EQ(Fore_color, Pattern(8, 9));
}

TEST_F(Pipette_test, OutsideTheSmallPictureIsColourZero) {
  Small_picture(10, 6);
  Fore_color = 15;
  Click_button(BUTTON_PIPETTE, LEFT);
  Move(100, 100);
  Click(LEFT, 100, 100);
  EXPECT_EQ(Fore_color, 0);
  Click_button(BUTTON_PIPETTE, LEFT);
  Click(RIGHT, 3, 4);
  EXPECT_EQ(Back_color, Pattern(3, 4));
}

TEST_F(Pipette_test, ChosenWithoutTheButtonItStillGoesBack) {
  Click_button(BUTTON_LINES, LEFT);
  Move(30, 30);
  Enter_pipette();
  EXPECT_EQ(Pipette_color, -1);
  ASSERT_EQ(Current_operation, OP_PIPETTE);
  Click(LEFT, 30, 30);
  EXPECT_EQ(Fore_color, Pattern(30, 30));
  EXPECT_EQ(Current_operation, OP_LINE);
  EXPECT_EQ(Paintbrush_shape, DISC);
}

// Flood fill and replace colour show a one-pixel paintbrush; the pipette
// taken from them goes back to that, and leaving them gives the kind back.
TEST_F(Pipette_test, BackToTheFillToolsKeepsTheirPoint) {
  for (int mouse : {LEFT, RIGHT}) {
    ASSERT_EQ(Paintbrush_shape, DISC);
    Click_button(BUTTON_FLOODFILL, mouse);
    const int fill_op = Current_operation;
    ASSERT_EQ(Paintbrush_shape, POINT);
    Click_button(BUTTON_PIPETTE, LEFT);
    Move(30, 31);
    Click(LEFT, 30, 31);
    EXPECT_EQ(Fore_color, Pattern(30, 31));
    EXPECT_EQ(Current_operation, fill_op);
    EXPECT_EQ(Paintbrush_shape, POINT) << "operation " << fill_op;
    Click_button(BUTTON_EMPTY_RECTANGLES, LEFT);
    EXPECT_EQ(Paintbrush_shape, DISC) << "operation " << fill_op;
  }
}

// ---------------------------------------------------------------- adjust picture

TEST(Wrapped_shift, NegativeDragsWrapFromTheFarSide) {
  struct Case {
    int D, N, Want;
  };
  const Case cases[] = {{-3, 10, 7}, {10, 10, 0}, {-10, 10, 10}, {-13, 10, 7}, {0, 10, 0}, {23, 10, 3}, {-1, 1, 1}};
  for (const Case& c : cases) EXPECT_EQ(Wrapped_shift(c.D, c.N), c.Want) << c.D << " across " << c.N;
}

TEST_F(Pipette_test, DraggingThreeLeftOnTenColumns) {
  Small_picture(10, 6);
  const std::vector<byte> before = Picture();
  Click_button(BUTTON_ADJUST, LEFT);
  ASSERT_EQ(Current_operation, OP_ADJUST_PICTURE);
  Move(5, 3);
  Press(LEFT, 5, 3);
  EXPECT_TRUE(Cursor_hidden) << "no cursor sprite while shifting";
  Move(2, 3);
  Release(LEFT);
  EXPECT_FALSE(Cursor_hidden);
  for (int y = 0; y < 6; y++)
    for (int x = 0; x < 10; x++) EXPECT_EQ(Harness_picture(x, y), Pattern((x + 3) % 10, y)) << x << "," << y;
  Expect_screen_shows_picture();
  Click_button(BUTTON_UNDO, LEFT);
  EXPECT_EQ(Picture(), before);
}

TEST_F(Pipette_test, DraggingAWholeTurnOrBackChangesNothing) {
  Small_picture(10, 6);
  const std::vector<byte> before = Picture();
  Click_button(BUTTON_ADJUST, LEFT);
  Press(RIGHT, 2, 2);
  Move(12, 8);  // a whole width and a whole height
  EXPECT_EQ(Picture(), before);
  Move(7, 4);
  EXPECT_NE(Picture(), before);
  Move(2, 2);  // back to the press point
  EXPECT_EQ(Picture(), before);
  Move(0, 2);
  Release(RIGHT);
  for (int y = 0; y < 6; y++)
    for (int x = 0; x < 10; x++) ASSERT_EQ(Harness_picture(x, y), Pattern((x + 2) % 10, y)) << x << "," << y;
  Click_button(BUTTON_UNDO, LEFT);
  EXPECT_EQ(Picture(), before);
}

TEST_F(Pipette_test, DraggingTheWholeScreenPicture) {
  const std::vector<byte> before = Picture();
  const int W = Main_page.Width, H = Main_page.Height;
  Click_button(BUTTON_ADJUST, LEFT);
  Press(LEFT, 100, 100);
  Move(150, 90);
  Move(97, 102);  // each move starts again from the picture before the press
  Release(LEFT);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++)
      ASSERT_EQ(Harness_picture(x, y), Pattern((x + 3) % W, (y - 2 + H) % H)) << x << "," << y;
  Expect_screen_shows_picture();
  Click_button(BUTTON_UNDO, LEFT);
  EXPECT_EQ(Picture(), before);
  Expect_screen_shows_picture();
}

// A shortcut that chooses another operation in the middle of the drag gives
// the cursor back.
TEST_F(Pipette_test, AdjustCutShortGivesTheCursorBack) {
  ASSERT_NE(Special_shortcuts[41], 0) << "\"Rotate by any angle\" unbound";
  Click_button(BUTTON_ADJUST, LEFT);
  Move(100, 100);
  Press(LEFT, 100, 100);
  Move(110, 104);
  ASSERT_TRUE(Cursor_hidden);
  Harness_tap(Special_shortcuts[41]);
  Harness_release(LEFT);
  Harness_drain();
  EXPECT_EQ(Current_operation, OP_ROTATE_BRUSH);
  EXPECT_FALSE(Cursor_hidden);
  Release(LEFT);
}

// With no memory for the backup there is no picture to shift from: the
// drag leaves everything as it was.
TEST_F(Pipette_test, AdjustWithoutABackupChangesNothing) {
  Click_button(BUTTON_ADJUST, LEFT);
  while (Main_backups.Count > 1) Discard_current_page();
  Fill_pattern();
  const std::vector<byte> before = Picture();
  Available_memory_override = 0;
  // The drag ends while the error window of the press is up.
  Harness_press(LEFT, 5, 3);
  Harness_move(2, 3);
  Harness_release(LEFT);
  Harness_tap(27);
  Harness_drain();
  Available_memory_override = -1;
  EXPECT_EQ(Picture(), before);
  EXPECT_FALSE(Cursor_hidden);
  EXPECT_EQ(Operation_stack_depth, 0);
}

}  // namespace
