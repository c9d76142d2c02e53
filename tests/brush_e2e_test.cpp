// Brush grab, lasso, rotation and stretch from the user's side: scripted
// mouse and keys through the real main loop, the brush and the picture
// checked pixel by pixel, previews checked gone from the screen, and every
// change of the picture taken back by one undo.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gui/buttons.h"
#include "core/settings.h"
#include "display/input.h"
#include "core/operation.h"
#include "core/state.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "display/view.h"
#include "drawing/brush.h"
#include "drawing/effects.h"
#include "drawing/paintbrush.h"
#include "gui/menu_bar.h"
#include "history/backup.h"
#include "tests/support/e2e.h"
#include "tests/support/harness.h"
#include "display/status.h"

namespace {

const int LEFT = 1, RIGHT = 2;
typedef std::vector<std::vector<int>> Rows;

byte Pattern(int x, int y) { return byte(1 + (x * 7 + y * 13) % 250); }

class Brush_e2e : public E2e_test {
 protected:
  std::vector<byte> Start_picture;

  void SetUp() override {
    Harness_start();
    ASSERT_EQ(Current_operation, OP_CONTINUOUS_DRAW);
    Back_color = 0;
    for (int y = 0; y < Main_page.Height; y++)
      for (int x = 0; x < Main_page.Width; x++) Main_page.Pixels[y * Main_page.Width + x] = Pattern(x, y);
    Start_picture = Picture();
    Hide_cursor();
    Redraw_picture();
    Show_cursor();
  }
  void TearDown() override { Harness_stop(); }

  static std::vector<byte> Picture() {
    return std::vector<byte>(Main_page.Pixels, Main_page.Pixels + size_t(Main_page.Width) * Main_page.Height);
  }
  static void Shortcut(int index) {
    ASSERT_NE(Special_shortcuts[index], 0) << "special shortcut " << index << " unbound";
    Harness_tap(Special_shortcuts[index]);
    Harness_drain();
  }
  static Rows Brush_rows() {
    Rows rows(size_t(Brush_height), std::vector<int>(size_t(Brush_width), 0));
    for (int y = 0; y < Brush_height; y++)
      for (int x = 0; x < Brush_width; x++) rows[y][x] = Brush[y * Brush_width + x];
    return rows;
  }
  // The start picture's rectangle, as brush rows.
  static Rows Pattern_rows(int left, int top, int w, int h) {
    Rows rows(size_t(h), std::vector<int>(size_t(w), 0));
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) rows[y][x] = Pattern(left + x, top + y);
    return rows;
  }
  // With the mouse parked over the menu bar, the screen above it shows the
  // picture and nothing else.
  static void Expect_screen_shows_picture() {
    Move(Screen_width - 10, Screen_height - 4);
    int wrong = 0;
    for (int y = 0; y < Menu_top; y++)
      for (int x = 0; x < Screen_width; x++)
        if (Harness_screen(x, y) != Harness_picture(x, y) && wrong++ < 10)
          ADD_FAILURE() << "screen " << x << "," << y << " shows " << int(Harness_screen(x, y));
    EXPECT_EQ(wrong, 0);
  }
  // `picture` with the user brush stamped on (x, y) in its own colours.
  static std::vector<byte> Stamped(std::vector<byte> picture, int x, int y) {
    for (int j = 0; j < Brush_height; j++)
      for (int i = 0; i < Brush_width; i++) {
        int px = x - Brush_offset_x + i, py = y - Brush_offset_y + j;
        byte c = Brush[j * Brush_width + i];
        if (c != Back_color && px >= 0 && py >= 0 && px < Main_page.Width && py < Main_page.Height)
          picture[size_t(py) * Main_page.Width + px] = c;
      }
    return picture;
  }
  void Expect_one_undo_gives_start() {
    Click_button(BUTTON_UNDO, LEFT);
    Expect_picture(Start_picture);
    Expect_screen_shows_picture();
  }
  // Stamps the new brush with a click of the freehand tool, checks it, and
  // takes it back with one undo.
  void Expect_brush_stamps(const std::vector<byte>& before, int x, int y) {
    ASSERT_EQ(Current_operation, OP_CONTINUOUS_DRAW);
    ASSERT_EQ(Paintbrush_shape, COLOR_BRUSH);
    Move(x, y);
    Click(LEFT, x, y);
    Expect_picture(Stamped(before, x, y));
    Expect_screen_shows_picture();
    Click_button(BUTTON_UNDO, LEFT);
    Expect_picture(before);
  }
};

// ---------------------------------------------------------------- brush grab

TEST_F(Brush_e2e, GrabWithTheLeftButtonThenStamp) {
  const int backups = Main_backups.Count;
  Click_button(BUTTON_BRUSH_GRAB, LEFT);
  ASSERT_EQ(Current_operation, OP_BRUSH_GRAB);
  Move(20, 15);
  Press(LEFT, 20, 15);
  Move(40, 30);
  Move(10, 10);  // the far corner may be on any side
  Release(LEFT);
  EXPECT_EQ(Brush_rows(), Pattern_rows(10, 10, 11, 6));
  EXPECT_EQ(Brush_offset_x, 5);
  EXPECT_EQ(Brush_offset_y, 3);
  EXPECT_EQ(Main_backups.Count, backups) << "a left grab leaves the picture alone";
  EXPECT_FALSE(Button_table[BUTTON_BRUSH_GRAB].Pressed);
  Expect_picture(Start_picture);
  Expect_screen_shows_picture();
  Expect_brush_stamps(Start_picture, 100, 100);
}

TEST_F(Brush_e2e, GrabWithTheRightButtonClearsTheRectangle) {
  Back_color = 9;
  Click_button(BUTTON_BRUSH_GRAB, LEFT);
  Move(30, 30);
  Press(RIGHT, 30, 30);
  Move(35, 32);
  Release(RIGHT);
  EXPECT_EQ(Brush_rows(), Pattern_rows(30, 30, 6, 3));
  std::vector<byte> cleared = Start_picture;
  for (int y = 30; y <= 32; y++)
    for (int x = 30; x <= 35; x++) cleared[size_t(y) * Main_page.Width + x] = 9;
  Expect_picture(cleared);
  Expect_screen_shows_picture();
  Expect_brush_stamps(cleared, 200, 150);
  Expect_one_undo_gives_start();
}

TEST_F(Brush_e2e, GrabOnTheGridLeavesOutTheFarGridLine) {
  Switch_grid(true);
  ASSERT_EQ(Grid_step_x, 8);
  ASSERT_TRUE(Settings.Adjust_brush_pick);
  Click_button(BUTTON_BRUSH_GRAB, LEFT);
  Move(1, 1);  // snaps to 0, 0
  Press(LEFT, 1, 1);
  Move(9, 7);  // snaps to 8, 8
  Release(LEFT);
  Switch_grid(false);
  EXPECT_EQ(Brush_rows(), Pattern_rows(0, 0, 8, 8));
  EXPECT_EQ(Brush_offset_x, 0) << "the attachment point lowered to the grid";
  EXPECT_EQ(Brush_offset_y, 0);
}

TEST_F(Brush_e2e, AutoDiscontinuousEndsInDiscontinuousFreehand) {
  Settings.Auto_discontinuous = 1;
  Click_button(BUTTON_BRUSH_GRAB, LEFT);
  Press(LEFT, 5, 5);
  Release(LEFT);
  EXPECT_EQ(Current_operation, OP_DISCONTINUOUS_DRAW);
  EXPECT_EQ(Paintbrush_shape, COLOR_BRUSH);
}

// ---------------------------------------------------------------- lasso

TEST_F(Brush_e2e, LassoWithTheLeftButtonThenStamp) {
  const int backups = Main_backups.Count;
  Click_button(BUTTON_LASSO, LEFT);
  ASSERT_EQ(Current_operation, OP_LASSO);
  Move(50, 50);
  Press(LEFT, 50, 50);
  Release(LEFT);
  Move(58, 52);  // the band wanders
  Move(60, 50);
  Click(LEFT, 60, 50);
  Move(50, 60);
  Click(LEFT, 50, 60);
  Move(70, 70);
  Click(RIGHT, 70, 70);  // the other button grabs
  EXPECT_EQ(Main_backups.Count, backups);
  ASSERT_EQ(Brush_width, 11);
  ASSERT_EQ(Brush_height, 11);
  for (int y = 0; y < 11; y++)
    for (int x = 0; x < 11; x++)
      EXPECT_EQ(Brush[y * 11 + x], x + y <= 10 ? Pattern(50 + x, 50 + y) : 0) << x << "," << y;
  EXPECT_FALSE(Paintbrush_preview_off);
  Expect_picture(Start_picture);
  Expect_screen_shows_picture();
  Expect_brush_stamps(Start_picture, 300, 200);
}

TEST_F(Brush_e2e, LassoWithTheRightButtonClearsWhatItTakes) {
  Back_color = 9;
  Click_button(BUTTON_LASSO, LEFT);
  Move(100, 100);
  Press(RIGHT, 100, 100);
  Move(104, 100);  // held: every position becomes a vertex
  Move(104, 104);
  Move(100, 104);
  Release(RIGHT);
  Click(LEFT, 120, 120);
  ASSERT_EQ(Brush_width, 5);
  ASSERT_EQ(Brush_height, 5);
  EXPECT_EQ(Brush_rows(), Pattern_rows(100, 100, 5, 5));
  std::vector<byte> cleared = Start_picture;
  for (int y = 100; y <= 104; y++)
    for (int x = 100; x <= 104; x++) cleared[size_t(y) * Main_page.Width + x] = 9;
  Expect_picture(cleared);
  Expect_screen_shows_picture();
  Expect_one_undo_gives_start();
}

// A shortcut that chooses another operation in the middle of a lasso or a
// rotation leaves neither the inverted outline nor the preview on the
// screen, and gives the paintbrush preview and the vertex list back.
TEST_F(Brush_e2e, GesturesCutShortByAShortcutLeaveNothingBehind) {
  Click_button(BUTTON_LASSO, LEFT);
  Move(50, 50);
  Press(LEFT, 50, 50);
  Move(90, 60);
  Move(70, 90);
  ASSERT_TRUE(Paintbrush_preview_off);
  ASSERT_NE(Vertex_list, nullptr);
  Harness_release(LEFT);
  Harness_move(40, 95);
  Harness_drain();
  Shortcut(35);
  EXPECT_EQ(Current_operation, OP_STRETCH_BRUSH);
  EXPECT_EQ(Operation_stack_depth, 0);
  EXPECT_EQ(Vertex_list, nullptr);
  EXPECT_FALSE(Paintbrush_preview_off);
  Expect_screen_shows_picture();

  Grab_brush(10, 10, 29, 24, false);
  Shortcut(41);
  ASSERT_EQ(Current_operation, OP_ROTATE_BRUSH);
  Move(200, 200);
  Press(LEFT, 200, 200);
  Move(240, 170);
  Release(LEFT);
  Move(250, 180);
  ASSERT_EQ(Operation_stack_depth, 5);
  Shortcut(35);
  EXPECT_EQ(Current_operation, OP_STRETCH_BRUSH);
  EXPECT_EQ(Brush_width, 20) << "the brush is not turned";
  Expect_screen_shows_picture();
  Expect_picture(Start_picture);
}

// ---------------------------------------------------------------- rotation

// The brush turned a quarter counter-clockwise.
Rows Quarter_turn(const Rows& r) {
  int h = int(r.size()), w = int(r[0].size());
  Rows out(size_t(w), std::vector<int>(size_t(h), 0));
  for (int y = 0; y < w; y++)
    for (int x = 0; x < h; x++) out[y][x] = r[x][w - 1 - y];
  return out;
}

TEST_F(Brush_e2e, RotateByTheMouse) {
  Grab_brush(10, 10, 14, 13, false);
  const Rows original = Brush_rows();
  Shortcut(41);  // "Rotate by any angle"
  ASSERT_EQ(Current_operation, OP_ROTATE_BRUSH);
  Move(300, 200);
  Press(LEFT, 300, 200);
  EXPECT_EQ(Rotation_centre_x, 297);
  EXPECT_EQ(Rotation_centre_y, 200);
  Move(330, 230);
  Move(297, 150);  // straight up: 90 degrees
  // The preview shows the turned brush about the centre: brush pixel (1, 1)
  // sits on the centre itself.
  EXPECT_EQ(Harness_screen(297, 200), Pattern(11, 11));
  Release(LEFT);
  Move(250, 250);  // hovering only shows the angle
  Click(RIGHT, 250, 250);
  EXPECT_EQ(Brush_rows(), Quarter_turn(original));
  EXPECT_EQ(Current_operation, OP_CONTINUOUS_DRAW);
  EXPECT_EQ(Paintbrush_shape, COLOR_BRUSH);
  EXPECT_FALSE(Brush_rotation_preview);
  Expect_picture(Start_picture);
  Expect_screen_shows_picture();
  Expect_brush_stamps(Start_picture, 400, 300);
}

// The turned outline the cursor shows during a rotation comes off exactly.
TEST_F(Brush_e2e, RotationOutlineIsSelfInverse) {
  Grab_brush(10, 10, 29, 19, false);
  Shortcut(41);
  Press(LEFT, 300, 200);
  Move(340, 170);
  auto screen = [] { return std::vector<byte>(Screen_buffer, Screen_buffer + size_t(Screen_pitch) * Screen_height); };
  ASSERT_TRUE(Cursor_shown);
  const std::vector<byte> shown = screen();
  Hide_cursor();
  const std::vector<byte> hidden = screen();
  EXPECT_NE(shown, hidden);
  Show_cursor();
  EXPECT_EQ(screen(), shown);
  Hide_cursor();
  EXPECT_EQ(screen(), hidden);
  Show_cursor();
  Release(LEFT);
  Click(RIGHT, 340, 170);
  Expect_screen_shows_picture();
}

TEST_F(Brush_e2e, RotateByTypedDigits) {
  Grab_brush(10, 10, 14, 13, false);
  const Rows original = Brush_rows();
  Shortcut(41);
  Press(LEFT, 300, 200);
  Release(LEFT);
  Harness_type("8");  // 90 degrees
  Harness_drain();
  Click(RIGHT, 300, 200);
  EXPECT_EQ(Brush_rows(), Quarter_turn(original));
  Expect_screen_shows_picture();

  Shortcut(41);
  Press(LEFT, 300, 200);
  Move(320, 180);
  Release(LEFT);
  Harness_type("4");  // 180 degrees, whatever the drag said
  Harness_drain();
  Click(RIGHT, 300, 200);
  EXPECT_EQ(Brush_rows(), Quarter_turn(Quarter_turn(Quarter_turn(original))));
  Expect_screen_shows_picture();
}

TEST_F(Brush_e2e, RightClickBeforeTurningGoesBack) {
  Click_button(BUTTON_LINES, LEFT);
  Shortcut(41);
  ASSERT_EQ(Current_operation, OP_ROTATE_BRUSH);
  Click(RIGHT, 100, 100);
  EXPECT_EQ(Current_operation, OP_LINE);
  Shortcut(35);
  ASSERT_EQ(Current_operation, OP_STRETCH_BRUSH);
  Click(RIGHT, 100, 100);
  EXPECT_EQ(Current_operation, OP_LINE);
  Expect_picture(Start_picture);
}

// ---------------------------------------------------------------- stretch

TEST_F(Brush_e2e, StretchByTheMouse) {
  Grab_brush(10, 10, 14, 13, false);
  const Rows original = Brush_rows();
  Shortcut(35);  // "Stretch brush"
  ASSERT_EQ(Current_operation, OP_STRETCH_BRUSH);
  Move(100, 100);
  Press(LEFT, 100, 100);
  Move(150, 130);
  Move(109, 103);
  EXPECT_EQ(Harness_screen(101, 100), original[0][0]) << "the preview doubles each column";
  EXPECT_EQ(Harness_screen(102, 100), original[0][1]);
  Release(LEFT);
  Move(200, 200);  // the rectangle stays
  Click(RIGHT, 200, 200);
  Rows doubled(4, std::vector<int>(10, 0));
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 10; x++) doubled[y][x] = original[y][x / 2];
  EXPECT_EQ(Brush_rows(), doubled);
  EXPECT_EQ(Current_operation, OP_CONTINUOUS_DRAW);
  Expect_picture(Start_picture);
  Expect_screen_shows_picture();
  Expect_brush_stamps(Start_picture, 50, 300);
}

// The right press that ends a stretch is not also the start of a stroke
// with the new brush, however long it is held.
TEST_F(Brush_e2e, HeldPressThatEndsAStretchStampsNothing) {
  Grab_brush(10, 10, 14, 13, false);
  Shortcut(35);  // "Stretch brush"
  Move(100, 100);
  Press(LEFT, 100, 100);
  Move(109, 103);
  Release(LEFT);
  Move(200, 200);
  Harness_press(RIGHT, 200, 200);
  Harness_idle(3);
  Harness_move(220, 210);
  Harness_idle(2);
  Harness_release(RIGHT);
  Harness_drain();
  EXPECT_EQ(Current_operation, OP_CONTINUOUS_DRAW);
  Expect_picture(Start_picture);
  Expect_screen_shows_picture();
}

TEST_F(Brush_e2e, StretchLeftOfTheFixedCornerMirrors) {
  Grab_brush(10, 10, 14, 13, false);
  const Rows original = Brush_rows();
  Shortcut(35);
  Press(LEFT, 100, 100);
  Move(96, 103);
  Release(LEFT);
  Click(RIGHT, 200, 200);
  Rows mirrored = original;
  for (auto& row : mirrored) std::reverse(row.begin(), row.end());
  EXPECT_EQ(Brush_rows(), mirrored);
  Expect_screen_shows_picture();
}

TEST_F(Brush_e2e, StretchByTypedKeys) {
  struct Case {
    const char* Keys;
    int W, H;
  };
  const Case cases[] = {{"d", 10, 8}, {"h", 2, 2}, {"x", 10, 4}, {"y", 5, 8}, {"X", 2, 4}, {"Y", 5, 2}, {"dn", 5, 4}};
  for (const Case& c : cases) {
    Grab_brush(10, 10, 14, 13, false);
    Shortcut(35);
    ASSERT_EQ(Current_operation, OP_STRETCH_BRUSH) << c.Keys;
    Press(LEFT, 100, 100);
    Release(LEFT);
    Harness_type(c.Keys);
    Harness_drain();
    Click(RIGHT, 100, 100);
    EXPECT_EQ(Brush_width, c.W) << c.Keys;
    EXPECT_EQ(Brush_height, c.H) << c.Keys;
    Expect_screen_shows_picture();
  }
}

// The key that types a stretch character is also a brush shortcut ("x" is
// the flip key): while the stretch waits for its keys, the brush stays.
TEST_F(Brush_e2e, StretchKeyDoesNotAlsoFlipTheBrush) {
  Grab_brush(10, 10, 14, 13, false);
  const Rows original = Brush_rows();
  Shortcut(35);
  Press(LEFT, 100, 100);
  Release(LEFT);
  Shortcut(31);
  Harness_type("x");
  Harness_drain();
  Click(RIGHT, 100, 100);
  Rows doubled(4, std::vector<int>(10, 0));
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 10; x++) doubled[y][x] = original[y][x / 2];
  EXPECT_EQ(Brush_rows(), doubled);
}

// A real keyboard sends the key and its character together: the key that
// types "d" is also the freehand shortcut, and must not run it meanwhile.
TEST_F(Brush_e2e, TypedStretchKeyDoesNotRunItsShortcut) {
  Grab_brush(10, 10, 14, 13, false);
  Shortcut(35);
  Press(LEFT, 100, 100);
  Release(LEFT);
  Harness_key_typed('D', 'd');
  Harness_drain();
  EXPECT_EQ(Current_operation, OP_STRETCH_BRUSH);
  Click(RIGHT, 100, 100);
  EXPECT_EQ(Brush_width, 10);
  EXPECT_EQ(Brush_height, 8);
}

// ---------------------------------------------------------------- shortcuts

TEST_F(Brush_e2e, TransformShortcuts) {
  struct Case {
    int Index;
    void (*Same)();
  };
  const Case cases[] = {{31, Flip_brush_horizontally}, {32, Flip_brush_vertically}, {33, Transpose_brush},
                        {34, Turn_brush_180},          {37, Outline_brush},         {38, Nibble_brush}};
  for (const Case& c : cases) {
    Grab_brush(10, 10, 14, 13, false);
    Flip_brush_horizontally();  // so that the expected brush is made the same way
    c.Same();
    const Rows expected = Brush_rows();
    Grab_brush(10, 10, 14, 13, false);
    Flip_brush_horizontally();
    Move(200, 200);
    Shortcut(c.Index);
    EXPECT_EQ(Brush_rows(), expected) << "shortcut " << c.Index;
  }
  Expect_picture(Start_picture);
  Expect_screen_shows_picture();
}

TEST_F(Brush_e2e, AttachmentPointShortcuts) {
  Grab_brush(10, 10, 14, 13, false);  // 5 x 4
  struct Case {
    int Index, X, Y;
  };
  const Case cases[] = {{48, 0, 0}, {49, 4, 0}, {50, 0, 3}, {51, 4, 3}, {47, 2, 2}};
  Move(200, 200);
  for (const Case& c : cases) {
    Shortcut(c.Index);
    EXPECT_EQ(Brush_offset_x, c.X) << "shortcut " << c.Index;
    EXPECT_EQ(Brush_offset_y, c.Y) << "shortcut " << c.Index;
  }
  EXPECT_EQ(Brush_width, 5);
  Expect_screen_shows_picture();
}

// Recolorize maps the brush's colours through the spare page's palette;
// "Get colors from brush" asks first and copies the used entries as one
// undo step.
TEST_F(Brush_e2e, ColourShortcuts) {
  const byte c = Pattern(10, 10);
  Grab_brush(10, 10, 10, 10, false);
  for (int i = 0; i < 256; i++) Main_page.Palette[i] = Rgb{byte(i), byte(255 - i), 7};
  for (int i = 0; i < 256; i++) Spare_page.Palette[i] = Main_page.Palette[i];
  Spare_page.Palette[c] = Main_page.Palette[200];
  Move(200, 200);
  Shortcut(40);
  EXPECT_EQ(Brush_rows(), (Rows{{200}}));

  Grab_brush(10, 10, 10, 10, false);
  Spare_page.Palette[c] = Rgb{1, 2, 3};
  const Rgb before = Main_page.Palette[c];
  ASSERT_NE(Special_shortcuts[39], 0);
  Harness_tap(Special_shortcuts[39]);
  Harness_tap('N');
  Harness_drain();
  EXPECT_EQ(Main_page.Palette[c].R, before.R) << "no: nothing changes";
  Harness_tap(Special_shortcuts[39]);
  Harness_tap(13);
  Harness_drain();
  EXPECT_EQ(Main_page.Palette[c].R, 1);
  EXPECT_EQ(Main_page.Palette[c].G, 2);
  EXPECT_EQ(Main_page.Palette[c].B, 3);
  Click_button(BUTTON_UNDO, LEFT);
  EXPECT_EQ(Main_page.Palette[c].R, before.R);
  EXPECT_EQ(Main_page.Palette[c].G, before.G);
  Expect_picture(Start_picture);
}

}  // namespace
