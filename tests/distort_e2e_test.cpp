// ctest-labels: unit asan
// Distorting the brush from the user's side: the shortcut selects the tool, a
// click places the brush, its corner handles are dragged, the right button
// confirms and Esc leaves; the brush and the screen are checked pixel by
// pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "gui/buttons.h"
#include "core/operation.h"
#include "core/settings.h"
#include "core/state.h"
#include "display/cursor.h"
#include "display/input.h"
#include "display/screen.h"
#include "display/status.h"
#include "display/view.h"
#include "drawing/brush.h"
#include "drawing/distort.h"
#include "drawing/paintbrush.h"
#include "gui/menu_bar.h"
#include "platform/keys.h"
#include "tests/support/e2e.h"
#include "tests/support/harness.h"

namespace {

const int LEFT = 1, RIGHT = 2;
typedef std::vector<std::vector<int>> Rows;

byte Pattern(int x, int y) { return byte(1 + (x * 7 + y * 13) % 250); }

class Distort_tool : public E2e_test {
 protected:
  std::vector<byte> Start_picture;

  void SetUp() override {
    Harness_start();
    // Shortcut 36 has no key in the shipped file; the test gives it one.
    Special_shortcuts[SPECIAL_DISTORT] = KEY_SHIFT | 'W';
    Back_color = 0;
    for (int y = 0; y < Main_page.Height; y++)
      for (int x = 0; x < Main_page.Width; x++) Main_page.Pixels[y * Main_page.Width + x] = Pattern(x, y);
    Start_picture.assign(Main_page.Pixels, Main_page.Pixels + size_t(Main_page.Width) * Main_page.Height);
    Hide_cursor();
    Redraw_picture();
    Show_cursor();
  }
  void TearDown() override { Harness_stop(); }

  static Rows Brush_rows() {
    Rows rows(size_t(Brush_height), std::vector<int>(size_t(Brush_width), 0));
    for (int y = 0; y < Brush_height; y++)
      for (int x = 0; x < Brush_width; x++) rows[y][x] = Brush[y * Brush_width + x];
    return rows;
  }
  static void Select_distort() {
    ASSERT_NE(Special_shortcuts[SPECIAL_DISTORT], 0) << "special shortcut 36 unbound";
    Harness_tap(Special_shortcuts[SPECIAL_DISTORT]);
    Harness_drain();
    ASSERT_EQ(Current_operation, OP_DISTORT_BRUSH);
    EXPECT_EQ(Cursor_shape, Cursor_shape_of(OP_DISTORT_BRUSH));
  }
  // Places the brush with its attachment point on (x, y).
  static void Place(int x, int y) {
    Move(x, y);
    Press(LEFT, x, y);
    Release(LEFT);
  }
  static void Drag(int x1, int y1, int x2, int y2) {
    Move(x1, y1);
    Press(LEFT, x1, y1);
    Move((x1 + x2) / 2, (y1 + y2) / 2);
    Move(x2, y2);
    Release(LEFT);
  }
  static std::vector<int> Corners() { return std::vector<int>(Distort_corners, Distort_corners + 8); }
};

TEST_F(Distort_tool, UnmovedCornersKeepTheBrush) {
  Grab_brush(10, 10, 21, 19, false);  // 12 x 10, attachment point 6, 5
  const Rows original = Brush_rows();
  Select_distort();
  Place(100, 100);
  EXPECT_TRUE(Distort_active);
  EXPECT_EQ(Corners(), (std::vector<int>{94, 95, 106, 95, 94, 105, 106, 105}));
  // The preview shows the brush where it was placed (away from the handles).
  Hide_cursor();
  for (int y = 3; y < 7; y++)
    for (int x = 3; x < 9; x++) EXPECT_EQ(Harness_screen(94 + x, 95 + y), original[y][x]) << x << "," << y;
  Show_cursor();
  Click(RIGHT, 100, 100);
  EXPECT_EQ(Brush_rows(), original);
  EXPECT_FALSE(Distort_active);
  EXPECT_EQ(Current_operation, OP_CONTINUOUS_DRAW) << "the brush is the paintbrush, as after a grab";
  EXPECT_EQ(Paintbrush_shape, COLOR_BRUSH);
  Expect_picture(Start_picture);
  Expect_screen_shows_picture();
}

// Dragging the right-hand handles twice as far from the left ones doubles
// every column; dragging only one makes a trapezoid.
TEST_F(Distort_tool, MovedCornersGiveTheirShape) {
  Grab_brush(10, 10, 13, 13, false);  // 4 x 4, attachment point 2, 2
  const Rows original = Brush_rows();
  Select_distort();
  Place(100, 100);
  ASSERT_EQ(Corners(), (std::vector<int>{98, 98, 102, 98, 98, 102, 102, 102}));
  Drag(101, 97, 105, 97);  // the top-right handle, moved by the drag, not onto the pointer
  Drag(102, 102, 106, 102);
  EXPECT_EQ(Corners(), (std::vector<int>{98, 98, 106, 98, 98, 102, 106, 102}));
  Click(RIGHT, 200, 200);
  Rows doubled(4, std::vector<int>(8, 0));
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 8; x++) doubled[y][x] = original[y][x / 2];
  EXPECT_EQ(Brush_rows(), doubled);
  Expect_screen_shows_picture();

  Grab_brush(10, 10, 13, 13, false);
  Select_distort();
  Place(100, 100);
  Drag(102, 98, 106, 98);
  Click(RIGHT, 200, 200);
  ASSERT_EQ(Brush_width, 8);
  ASSERT_EQ(Brush_height, 4);
  const Rows r = Brush_rows();
  for (int y = 0; y < 4; y++) {
    int opaque = 0;
    for (int x = 0; x < 8; x++) opaque += r[y][x] != Back_color;
    EXPECT_EQ(opaque, 8 - y) << "row " << y << ": the right edge slants in";
    EXPECT_EQ(r[y][0], original[y][0]) << "the left edge stays";
    for (int x = 0; x < 8 - y; x++) EXPECT_NE(r[y][x], Back_color) << x << "," << y << " inside";
  }
  Expect_picture(Start_picture);
}

// With relative coordinates the status line shows how far the handle moved.
TEST_F(Distort_tool, StatusLineShowsTheHandlesMove) {
  Settings.Coordinates = 1;
  Grab_brush(10, 10, 21, 19, false);
  Select_distort();
  Place(100, 100);
  Move(106, 105);
  Press(LEFT, 106, 105);
  Move(110, 137);
  EXPECT_TRUE(Status_shows("X:+   4   Y:+  32", 0));
  Release(LEFT);
  // Confirmed, the signed offsets give way to the coordinates: nothing of
  // them stays after the shorter text.
  Click(RIGHT, 200, 200);
  EXPECT_TRUE(Status_shows("X: 200   Y: 200         ", 0));
}

// The press that places the brush can drag it whole before its handles are
// used.
TEST_F(Distort_tool, PlacingDragMovesTheWholeBrush) {
  Grab_brush(10, 10, 21, 19, false);  // 12 x 10, attachment point 6, 5
  const Rows original = Brush_rows();
  Select_distort();
  Move(100, 100);
  Press(LEFT, 100, 100);
  Move(110, 105);
  Move(120, 110);
  Release(LEFT);
  EXPECT_EQ(Corners(), (std::vector<int>{114, 105, 126, 105, 114, 115, 126, 115}));
  Hide_cursor();
  EXPECT_EQ(Harness_screen(119, 109), original[4][5]);
  Show_cursor();
  Click(RIGHT, 200, 200);
  EXPECT_EQ(Brush_rows(), original);
}

// Esc, at any step, leaves the tool with the brush and the picture as they
// were and nothing of the preview on the screen; so does a right click
// before the brush is placed.
TEST_F(Distort_tool, EscapeAndRightClickLeave) {
  Settings.Coordinates = 1;
  Grab_brush(10, 10, 13, 13, false);
  const Rows original = Brush_rows();
  Click_button(BUTTON_LINES, LEFT);
  struct Case {
    const char* Name;
    int Placed, Dragging;
  };
  const Case cases[] = {{"before placing", 0, 0}, {"placed", 1, 0}, {"while dragging", 1, 1}};
  for (const Case& c : cases) {
    Select_distort();
    Move(150, 150);
    if (c.Placed) Place(100, 100);
    if (c.Dragging) {
      Move(102, 98);
      Press(LEFT, 102, 98);
      Move(120, 90);
    }
    Harness_tap(KEY_ESC);
    if (c.Dragging) Harness_release(LEFT);  // the tool left does not take it for a click
    Harness_drain();
    EXPECT_EQ(Current_operation, OP_LINE) << c.Name;
    EXPECT_EQ(Operation_stack_depth, 0) << c.Name;
    EXPECT_FALSE(Distort_active) << c.Name;
    EXPECT_EQ(Brush_rows(), original) << c.Name;
    // The line tool's coordinates, with nothing left of the offsets.
    const char* shown = c.Dragging ? "X: 120   Y:  90         "
                        : c.Placed ? "X: 100   Y: 100         "
                                   : "X: 150   Y: 150         ";
    EXPECT_TRUE(Status_shows(shown, 0)) << c.Name;
    Expect_screen_shows_picture();
  }
  Select_distort();
  Click(RIGHT, 100, 100);
  EXPECT_EQ(Current_operation, OP_LINE);
  EXPECT_EQ(Brush_rows(), original);
  Expect_picture(Start_picture);
}

// A shortcut that chooses another tool mid-distortion leaves no preview.
TEST_F(Distort_tool, CutShortByAnotherTool) {
  Grab_brush(10, 10, 21, 19, false);
  Select_distort();
  Place(100, 100);
  Drag(106, 105, 130, 120);
  Harness_tap(Special_shortcuts[SPECIAL_STRETCH]);
  Harness_drain();
  EXPECT_EQ(Current_operation, OP_STRETCH_BRUSH);
  EXPECT_FALSE(Distort_active);
  EXPECT_EQ(Brush_width, 12);
  Expect_screen_shows_picture();
}

// ---------------------------------------------------------------- the mapping alone

TEST(Distort_map, IdentityMirrorAndEmptyQuadrilateral) {
  byte pixels[6] = {1, 2, 3, 4, 5, 6};
  byte* kept = Brush;
  const int kw = Brush_width, kh = Brush_height;
  Brush = pixels;
  Brush_width = 3;
  Brush_height = 2;
  Back_color = 0;
  struct Case {
    const char* Name;
    int Corners[8];
    int W, H;
    std::vector<byte> Expected;
  };
  const Case cases[] = {
      {"identity", {0, 0, 3, 0, 0, 2, 3, 2}, 3, 2, {1, 2, 3, 4, 5, 6}},
      {"left and right exchanged", {3, 0, 0, 0, 3, 2, 0, 2}, 3, 2, {3, 2, 1, 6, 5, 4}},
      {"top and bottom exchanged", {0, 2, 3, 2, 0, 0, 3, 0}, 3, 2, {4, 5, 6, 1, 2, 3}},
      {"twice as high", {0, 0, 3, 0, 0, 4, 3, 4}, 3, 4, {1, 2, 3, 1, 2, 3, 4, 5, 6, 4, 5, 6}},
      {"a triangle (two corners on one point)",
       {0, 0, 4, 0, 0, 4, 0, 4},
       4,
       4,
       {1, 2, 3, 3, 1, 2, 3, 0, 5, 6, 0, 0, 6, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    std::vector<byte> out(size_t(c.W) * c.H, 99);
    Distort_map(c.Corners, out.data(), c.W, c.H);
    EXPECT_EQ(out, c.Expected) << c.Name;
  }
  const int flat[8] = {0, 0, 3, 0, 0, 0, 3, 0};
  EXPECT_FALSE(Distort_brush(flat)) << "no area: the brush stays";
  EXPECT_EQ(Brush, pixels);
  Brush = kept;
  Brush_width = kw;
  Brush_height = kh;
}

}  // namespace
