// Gradient rectangles from the user's side: the rectangle and then the
// direction dragged through the real main loop, the picture checked pixel by
// pixel against the gradation preset, the outline and the direction's band
// checked gone from the screen, undo, the drawing effects, and every way of
// leaving the gesture half done.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "gui/buttons.h"
#include "core/operation.h"
#include "core/state.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "display/status.h"
#include "display/view.h"
#include "drawing/effects.h"
#include "drawing/gradient.h"
#include "gui/menu_bar.h"
#include "history/backup.h"
#include "platform/keys.h"
#include "tests/support/e2e.h"
#include "tests/support/harness.h"

namespace {

typedef std::vector<byte> Picture;

const int LEFT = 1, RIGHT = 2;
const byte FORE = 15, BACK = 9;
const int FIRST = 16, LAST = 31;  // the preset's range

class Gradient_rect_e2e : public E2e_test {
 protected:
  void SetUp() override {
    Harness_start();
    Fore_color = FORE;
    Back_color = BACK;
    Gradation_presets[0] = {byte(FIRST), byte(LAST), 0, 0, BASIC};
    Select_gradation(0);
    Click_button(BUTTON_GRAD_RECTANGLES, LEFT);
  }
  void TearDown() override { Harness_stop(); }

  // Onto the start first, as a user's mouse gets there; the band wanders on
  // the way.
  static void Drag(int button, int x1, int y1, int x2, int y2) {
    Move(x1, y1);
    Press(button, x1, y1);
    Move((x1 + x2) / 2 + 7, (y1 + y2) / 2 - 5);
    Move(x2, y2);
    Release(button);
  }

  static Picture Current() {
    return Picture(Main_page.Pixels, Main_page.Pixels + size_t(Main_page.Width) * Main_page.Height);
  }
  static Picture Blank() { return Picture(size_t(Main_page.Width) * Main_page.Height, 0); }
  static byte& At(Picture& p, int x, int y) { return p[size_t(y) * Main_page.Width + x]; }
  static void Set_picture(const Picture& p) {
    std::memcpy(Main_page.Pixels, p.data(), p.size());
    Hide_cursor();
    Redraw_picture();
    Show_cursor();
  }
  static void Undo() { Click_button(BUTTON_UNDO, LEFT); }

  // The screen shows colour c at picture point (x, y) (the view is at the
  // picture's origin, unmagnified).
  static bool Screen_shows(int x, int y, byte c) { return Harness_screen(x, y) == c; }
};

// Colour of a BASIC gradient with no mix: its random offset is -T / 128.
byte Basic(int64_t p, int64_t T) {
  int64_t v = (p * (LAST - FIRST + 1) - (T >> 7)) / T;
  return byte(FIRST + std::clamp<int64_t>(v, 0, LAST - FIRST));
}

TEST_F(Gradient_rect_e2e, ButtonAndShortcutSelectTheTool) {
  EXPECT_EQ(Current_operation, OP_GRADIENT_RECTANGLE);
  EXPECT_EQ(Cursor_shape, CURSOR_CROSS_HAIR);
  EXPECT_TRUE(Button_table[BUTTON_GRAD_RECTANGLES].Pressed) << "a tool's button stays down";
  Click_button(BUTTON_FILLED_RECTANGLES, LEFT);
  EXPECT_FALSE(Button_table[BUTTON_GRAD_RECTANGLES].Pressed) << "released by the next tool";
  Click_button(BUTTON_GRAD_RECTANGLES, RIGHT);
  EXPECT_EQ(Current_operation, OP_GRADIENT_RECTANGLE);

  Click_button(BUTTON_FILLED_RECTANGLES, LEFT);
  Move(300, 200);
  Harness_tap(KEY_SHIFT | KEY_CTRL | 'G');  // "Rectangle with gradation"
  Harness_drain();
  EXPECT_EQ(Current_operation, OP_GRADIENT_RECTANGLE);
}

// Each case: the rectangle, the direction dragged, and the picture point
// where the ramp begins and the step along which colours never fall.
struct Ramp_case {
  const char* Name;
  int X1, Y1, X2, Y2;  // corners as dragged
  int Ax, Ay, Bx, By;  // direction
  int Step_x, Step_y;  // one step along the ramp
  bool Whole_range;    // the direction lies within the rectangle
};

TEST_F(Gradient_rect_e2e, DirectionsGiveRampsOfTheRange) {
  const Ramp_case cases[] = {
      {"left to right", 100, 100, 163, 130, 100, 115, 163, 115, 1, 0, true},
      {"bottom to top, corners dragged backwards", 240, 200, 200, 140, 220, 200, 220, 140, 0, -1, true},
      {"right to left, beyond the rectangle", 300, 50, 340, 60, 350, 55, 290, 55, -1, 0, false},
  };
  for (const Ramp_case& c : cases) {
    SCOPED_TRACE(c.Name);
    const Picture before = Current();
    Drag(LEFT, c.X1, c.Y1, c.X2, c.Y2);
    ASSERT_EQ(Operation_stack_depth, 7) << "waiting for the direction";
    Move(Screen_width - 10, Screen_height - 4);  // the cross-hair off the outline
    EXPECT_TRUE(Screen_shows(c.X1, c.Y1, FORE) && Screen_shows(c.X2, c.Y2, FORE) && Screen_shows(c.X1, c.Y2, FORE))
        << "the outline shows the rectangle kept";
    EXPECT_EQ(Harness_picture(c.X1, c.Y1), before[size_t(c.Y1) * Main_page.Width + c.X1]) << "the picture is untouched";
    Drag(LEFT, c.Ax, c.Ay, c.Bx, c.By);
    EXPECT_EQ(Operation_stack_depth, 0);

    const int left = std::min(c.X1, c.X2), right = std::max(c.X1, c.X2);
    const int top = std::min(c.Y1, c.Y2), bottom = std::max(c.Y1, c.Y2);
    const int64_t dx = c.Bx - c.Ax, dy = c.By - c.Ay, T = dx * dx + dy * dy;
    Picture want = before;
    std::set<int> seen;
    for (int y = top; y <= bottom; y++)
      for (int x = left; x <= right; x++) {
        At(want, x, y) = Basic((x - c.Ax) * dx + (y - c.Ay) * dy, T);
        seen.insert(At(want, x, y));
      }
    if (c.Whole_range) { EXPECT_EQ(seen.size(), size_t(LAST - FIRST + 1)) << "the whole range, each colour"; }
    Expect_picture(want);
    // Monotonic along the direction, the same across it.
    for (int y = top; y <= bottom; y++)
      for (int x = left; x <= right; x++) {
        const int nx = x + c.Step_x, ny = y + c.Step_y;
        if (nx >= left && nx <= right && ny >= top && ny <= bottom) {
          EXPECT_LE(Harness_picture(x, y), Harness_picture(nx, ny)) << x << "," << y;
        }
        const int sx = x + c.Step_y, sy = y + c.Step_x;  // across
        if (sx >= left && sx <= right && sy >= top && sy <= bottom) {
          EXPECT_EQ(Harness_picture(x, y), Harness_picture(sx, sy)) << x << "," << y;
        }
      }
    Expect_screen_shows_picture();
    Undo();
    Expect_picture(before);
    Expect_screen_shows_picture();
  }
}

TEST_F(Gradient_rect_e2e, InvertedDitheredPresetWithMix) {
  Gradation_presets[0] = {byte(FIRST), byte(LAST), 1, 40, DITHERED};
  Select_gradation(0);
  Drag(LEFT, 50, 50, 177, 81);
  Drag(LEFT, 50, 60, 177, 60);
  // Column averages fall from the last colour to the first; the dither and
  // the mix make neighbours differ but never by more than a few steps.
  double previous = 1e9;
  bool mixed_column = false;
  for (int x = 50; x <= 177; x += 8) {
    double sum = 0;
    std::set<int> column;
    for (int y = 50; y <= 81; y++) {
      const int c = Harness_picture(x, y);
      ASSERT_GE(c, FIRST);
      ASSERT_LE(c, LAST);
      sum += c;
      column.insert(c);
    }
    const double mean = sum / 32;
    EXPECT_LE(mean, previous + 0.5) << "column " << x;
    previous = mean;
    mixed_column |= column.size() > 1;
  }
  EXPECT_TRUE(mixed_column);
  EXPECT_EQ(Harness_picture(50, 70), LAST) << "inverted: the last colour at the start";
  EXPECT_EQ(Harness_picture(177, 70), FIRST);
  EXPECT_EQ(Harness_picture(49, 70), 0);
  EXPECT_EQ(Harness_picture(178, 70), 0);
}

TEST_F(Gradient_rect_e2e, EffectsApply) {
  // The stencil keeps colour 5; the sieve is off, so every other pixel
  // takes the gradient.
  Picture start = Blank();
  for (int y = 100; y <= 120; y++) At(start, 110, y) = 5;
  Set_picture(start);
  Stencil[5] = true;
  Switch_stencil(true);
  Drag(LEFT, 100, 100, 131, 120);
  Drag(LEFT, 100, 110, 131, 110);
  Picture want = start;
  for (int y = 100; y <= 120; y++)
    for (int x = 100; x <= 131; x++)
      if (x != 110) At(want, x, y) = Basic((x - 100) * 31, 31 * 31);
  Expect_picture(want);
  Expect_screen_shows_picture();
  Undo();
  Expect_picture(start);
}

TEST_F(Gradient_rect_e2e, RightButtonFillsPlainlyAtOnce) {
  Drag(RIGHT, 200, 200, 180, 215);
  EXPECT_EQ(Operation_stack_depth, 0);
  Picture want = Blank();
  for (int y = 200; y <= 215; y++)
    for (int x = 180; x <= 200; x++) At(want, x, y) = BACK;
  Expect_picture(want);
  Expect_screen_shows_picture();
  Undo();
  Expect_picture(Blank());
}

TEST_F(Gradient_rect_e2e, ClickWithoutDirectionKeepsWaiting) {
  Drag(LEFT, 100, 100, 140, 120);
  Move(120, 110);
  Click(LEFT, 120, 110);
  EXPECT_EQ(Operation_stack_depth, 7) << "still waiting for a direction";
  Move(Screen_width - 10, Screen_height - 4);
  Expect_picture(Blank());
  EXPECT_TRUE(Screen_shows(120, 110, 0)) << "the click's point taken off";
  EXPECT_TRUE(Screen_shows(100, 110, FORE)) << "the outline stays";
  Drag(LEFT, 100, 110, 140, 110);
  EXPECT_EQ(Harness_picture(140, 100), LAST);
}

// Ways of leaving the gesture half done; none may change the picture, leave
// anything on the screen, or add an undo step, and the tool stays usable.
TEST_F(Gradient_rect_e2e, AbandonedGesturesLeaveNothing) {
  struct Way {
    const char* Name;
    void (*Leave)();
  };
  const Way ways[] = {
      {"Escape while waiting for the direction",
       [] {
         Drag(LEFT, 100, 100, 140, 120);
         Harness_tap(KEY_ESC);
         Harness_drain();
       }},
      {"Escape while dragging the rectangle",
       [] {
         Move(100, 100);
         Press(LEFT, 100, 100);
         Move(130, 125);
         Harness_tap(KEY_ESC);
         Release(LEFT);  // the button still held must not start another
       }},
      {"Escape while dragging the direction",
       [] {
         Drag(LEFT, 100, 100, 140, 120);
         Move(100, 110);
         Press(LEFT, 100, 110);
         Move(150, 130);
         Harness_tap(KEY_ESC);
         Release(LEFT);
       }},
      {"the other button at the direction",
       [] {
         Drag(LEFT, 100, 100, 140, 120);
         Move(110, 110);
         Click(RIGHT, 110, 110);
       }},
      {"another tool while waiting",
       [] {
         // The mouse cannot reach the menu bar mid-gesture: keys choose.
         Drag(LEFT, 100, 100, 140, 120);
         Harness_tap(KEY_SHIFT | 'R');  // "Filled rectangle"
         Harness_drain();
         EXPECT_EQ(Current_operation, OP_FILLED_RECTANGLE);
         Harness_tap(KEY_SHIFT | KEY_CTRL | 'G');
         Harness_drain();
       }},
      {"another tool by its key while dragging the direction",
       [] {
         Drag(LEFT, 100, 100, 140, 120);
         Move(100, 110);
         Press(LEFT, 100, 110);
         Move(150, 130);
         Harness_tap(KEY_SHIFT | KEY_CTRL | 'G');
         Release(LEFT);
       }},
  };
  // One drawing first, so that a stray backup would show as an undo that
  // takes it away.
  Drag(LEFT, 300, 300, 310, 310);
  Drag(LEFT, 300, 300, 310, 300);
  const Picture drawn = Current();
  for (const Way& w : ways) {
    SCOPED_TRACE(w.Name);
    w.Leave();
    EXPECT_EQ(Operation_stack_depth, 0);
    EXPECT_EQ(Current_operation, OP_GRADIENT_RECTANGLE);
    EXPECT_EQ(Cursor_shape, CURSOR_CROSS_HAIR);
    Expect_picture(drawn);
    Expect_screen_shows_picture();
  }
  Undo();
  Expect_picture(Blank());
  // And the tool still works.
  Drag(LEFT, 10, 10, 41, 20);
  Drag(LEFT, 10, 15, 41, 15);
  EXPECT_EQ(Harness_picture(10, 10), FIRST);
  EXPECT_EQ(Harness_picture(41, 20), LAST);
}

TEST_F(Gradient_rect_e2e, DirectionBandKeepsTheOutline) {
  Drag(LEFT, 100, 100, 140, 120);
  Move(120, 110);
  Press(LEFT, 120, 110);
  Move(160, 112);  // the band over the right side
  Move(300, 300);  // and away over the bottom side, the cross-hair far off
  for (int x = 100; x <= 140; x++) { EXPECT_TRUE(Screen_shows(x, 100, FORE) && Screen_shows(x, 120, FORE)) << x; }
  for (int y = 100; y <= 120; y++) { EXPECT_TRUE(Screen_shows(100, y, FORE) && Screen_shows(140, y, FORE)) << y; }
  Release(LEFT);
  EXPECT_EQ(Operation_stack_depth, 0);
  Expect_screen_shows_picture();
}

}  // namespace
