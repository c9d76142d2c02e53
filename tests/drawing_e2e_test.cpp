// Freehand, lines and curves from the user's side: scripted mouse input
// through the real main loop, the picture checked pixel by pixel, rubber
// bands checked gone from the screen, and each drawing taken back by one undo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "gui/buttons.h"
#include "core/operation.h"
#include "core/state.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "display/view.h"
#include "drawing/effects.h"
#include "drawing/line.h"
#include "drawing/paintbrush.h"
#include "gui/menu_bar.h"
#include "history/backup.h"
#include "tests/support/e2e.h"
#include "tests/support/harness.h"
#include "display/status.h"

namespace {

typedef E2e_points Points;

const int LEFT = 1, RIGHT = 2;

class Drawing_e2e : public E2e_test {
 protected:
  void SetUp() override {
    Harness_start();
    ASSERT_EQ(Current_operation, OP_CONTINUOUS_DRAW);
    Back_color = 9;  // so that right-button drawing shows on the black picture
  }
  void TearDown() override { Harness_stop(); }

  static Points Line_points(int x1, int y1, int x2, int y2) {
    Collect c;
    Plotters[INTO_BRUSH](x1, y1, 1);
    Draw_line(x1, y1, x2, y2, 1, INTO_BRUSH);
    return c.Result();
  }
  static Points Curve_points(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    Collect c;
    Draw_curve(x1, y1, x2, y2, x3, y3, x4, y4, 1, INTO_BRUSH);
    return c.Result();
  }
  static void Add(Points* to, const Points& more) { to->insert(more.begin(), more.end()); }

  // The picture holds `colour` exactly at the points and 0 everywhere else.
  static void Expect_picture(const std::vector<std::pair<Points, byte>>& parts) {
    std::vector<byte> expected(size_t(Main_page.Width) * Main_page.Height, 0);
    for (const auto& [points, colour] : parts)
      for (auto [x, y] : points) expected[size_t(y) * Main_page.Width + x] = colour;
    E2e_test::Expect_picture(expected);
  }
  static void Expect_one_undo_clears() {
    Click_button(BUTTON_UNDO, LEFT);
    for (int y = 0; y < Main_page.Height; y++)
      for (int x = 0; x < Main_page.Width; x++) ASSERT_EQ(Harness_picture(x, y), 0) << x << "," << y;
    Expect_screen_shows_picture();
  }
};

TEST_F(Drawing_e2e, ContinuousFreehandStroke) {
  Move(10, 10);
  Press(LEFT, 10, 10);
  Move(20, 10);
  Move(20, 15);
  Move(25, 20);
  Move(25, 20);
  Release(LEFT);
  Points p = Line_points(10, 10, 20, 10);
  Add(&p, Line_points(20, 10, 20, 15));
  Add(&p, Line_points(20, 15, 25, 20));
  Move(100, 100);
  Press(RIGHT, 100, 100);  // a right-button stroke in Back_color
  Move(100, 110);
  Release(RIGHT);
  Expect_picture({{p, Fore_color}, {Line_points(100, 100, 100, 110), Back_color}});
  Expect_screen_shows_picture();
  Click_button(BUTTON_UNDO, LEFT);
  Expect_picture({{p, Fore_color}});
  Expect_one_undo_clears();
}

TEST_F(Drawing_e2e, ContinuousStrokeThatNeverMovesStampsOnce) {
  Set_paintbrush_size(3, 3);  // a disc: shade would show a second stamp
  Move(50, 50);
  Press(LEFT, 50, 50);
  Harness_idle(3);
  Harness_turns(3);
  Release(LEFT);
  Expect_picture({{{{50, 49}, {49, 50}, {50, 50}, {51, 50}, {50, 51}}, Fore_color}});
  Expect_one_undo_clears();
}

TEST_F(Drawing_e2e, DiscontinuousFreehandStroke) {
  Click_button(BUTTON_FREEHAND, RIGHT);
  ASSERT_EQ(Current_operation, OP_DISCONTINUOUS_DRAW);
  Move(10, 10);
  Press(LEFT, 10, 10);
  Move(20, 10);
  Move(30, 12);
  Release(LEFT);
  Expect_picture({{{{10, 10}, {20, 10}, {30, 12}}, Fore_color}});
  Expect_screen_shows_picture();
  Expect_one_undo_clears();
}

TEST_F(Drawing_e2e, Dots) {
  Click_button(BUTTON_FREEHAND, RIGHT);
  Click_button(BUTTON_FREEHAND, RIGHT);
  ASSERT_EQ(Current_operation, OP_DOT_DRAW);
  Move(5, 5);
  Press(LEFT, 5, 5);
  Move(15, 5);  // held and moved: still one dot
  Release(LEFT);
  Click(RIGHT, 40, 7);
  Expect_picture({{{{5, 5}}, Fore_color}, {{{40, 7}}, Back_color}});
  Expect_screen_shows_picture();
  Click_button(BUTTON_UNDO, LEFT);
  Expect_picture({{{{5, 5}}, Fore_color}});
  Expect_one_undo_clears();
}

TEST_F(Drawing_e2e, LineWithBothButtons) {
  Click_button(BUTTON_LINES, LEFT);
  ASSERT_EQ(Current_operation, OP_LINE);
  Move(10, 10);
  Press(LEFT, 10, 10);
  Move(60, 40);  // the rubber band wanders, then settles
  Move(35, 2);
  Move(40, 12);
  EXPECT_EQ(Paintbrush_shape, POINT) << "a point under the cursor while the band shows";
  Release(LEFT);
  EXPECT_EQ(Paintbrush_shape, DISC);
  Expect_picture({{Line_points(10, 10, 40, 12), Fore_color}});
  Expect_screen_shows_picture();

  Move(50, 50);
  Press(RIGHT, 50, 50);
  Move(70, 90);
  Move(60, 70);
  Release(RIGHT);
  Move(80, 80);
  Press(LEFT, 80, 80);
  Release(LEFT);  // a line to the same point stamps once
  Expect_picture(
      {{Line_points(10, 10, 40, 12), Fore_color}, {Line_points(50, 50, 60, 70), Back_color}, {{{80, 80}}, Fore_color}});
  Expect_screen_shows_picture();
  Click_button(BUTTON_UNDO, LEFT);
  Click_button(BUTTON_UNDO, LEFT);
  Expect_picture({{Line_points(10, 10, 40, 12), Fore_color}});
  Expect_one_undo_clears();
}

TEST_F(Drawing_e2e, KnottedLines) {
  Click_button(BUTTON_LINES, RIGHT);
  ASSERT_EQ(Current_operation, OP_KNOTTED_LINES);
  Move(10, 100);
  Press(LEFT, 10, 100);
  Move(30, 100);
  Release(LEFT);  // first segment
  Move(40, 140);  // the band follows with no button held
  Move(30, 120);
  Press(LEFT, 30, 120);
  Release(LEFT);  // second segment, from the last knot
  Move(55, 130);
  Move(50, 120);
  Click(RIGHT, 50, 120);  // the other button ends the chain without the last band
  EXPECT_EQ(Operation_stack_depth, 0);
  Points p = Line_points(10, 100, 30, 100);
  Add(&p, Line_points(30, 100, 30, 120));
  Expect_picture({{p, Fore_color}});
  Expect_screen_shows_picture();
  EXPECT_EQ(Paintbrush_shape, DISC);
  Expect_one_undo_clears();

  // Started with the right button: Back_color, and the left button ends it.
  Move(200, 200);
  Press(RIGHT, 200, 200);
  Move(220, 210);
  Release(RIGHT);
  Click(LEFT, 240, 240);
  Expect_picture({{Line_points(200, 200, 220, 210), Back_color}});
  Expect_screen_shows_picture();
  Expect_one_undo_clears();
}

TEST_F(Drawing_e2e, CentredLinesWithBothButtons) {
  Click_button(BUTTON_LINES, RIGHT);
  Click_button(BUTTON_LINES, RIGHT);
  ASSERT_EQ(Current_operation, OP_CENTERED_LINES);
  Move(100, 100);
  Press(LEFT, 100, 100);
  Move(105, 100);  // the centre follows while the button is held
  Release(LEFT);
  Move(130, 90);
  Move(125, 100);  // rubber band
  Press(LEFT, 125, 100);
  Move(125, 110);  // held: a fan of lines
  Release(LEFT);
  Move(80, 130);
  Click(RIGHT, 80, 130);  // the other button finishes
  EXPECT_EQ(Operation_stack_depth, 0);
  Points p = Line_points(105, 100, 125, 100);
  Add(&p, Line_points(105, 100, 125, 110));
  Expect_picture({{p, Fore_color}});
  Expect_screen_shows_picture();
  Expect_one_undo_clears();

  Move(300, 300);
  Press(RIGHT, 300, 300);
  Release(RIGHT);
  Move(320, 310);
  Click(RIGHT, 320, 310);
  Move(280, 330);
  Click(RIGHT, 280, 330);
  Click(LEFT, 10, 10);
  Points q = Line_points(300, 300, 320, 310);
  Add(&q, Line_points(300, 300, 280, 330));
  Expect_picture({{q, Back_color}});
  Expect_screen_shows_picture();
  Expect_one_undo_clears();
}

TEST_F(Drawing_e2e, ThreePointCurve) {
  Click_button(BUTTON_SPLINES, LEFT);
  ASSERT_EQ(Current_operation, OP_CURVE_3_POINTS);
  Move(200, 200);
  Press(LEFT, 200, 200);
  Move(230, 190);
  Move(240, 200);
  Release(LEFT);  // the end point
  Move(210, 230);
  Move(220, 215);          // the point the curve passes through
  Click(RIGHT, 220, 215);  // either button draws, in the colour of the press
  EXPECT_EQ(Operation_stack_depth, 0);
  EXPECT_FALSE(Paintbrush_preview_off);
  int x2, y2, x3, y3;
  Curve_3_control_points(200, 200, 240, 200, 220, 215, &x2, &y2, &x3, &y3);
  Points p = Curve_points(200, 200, x2, y2, x3, y3, 240, 200);
  EXPECT_TRUE(p.count({220, 215}));
  Expect_picture({{p, Fore_color}});
  Expect_screen_shows_picture();
  Expect_one_undo_clears();
}

TEST_F(Drawing_e2e, FourPointCurve) {
  Click_button(BUTTON_SPLINES, RIGHT);
  ASSERT_EQ(Current_operation, OP_CURVE_4_POINTS);
  Move(300, 200);
  Press(RIGHT, 300, 200);
  Move(330, 230);
  Release(RIGHT);
  int x2, y2, x3, y3;
  Curve_4_control_points(300, 200, 330, 230, &x2, &y2, &x3, &y3);
  ASSERT_EQ(x2, 311);
  ASSERT_EQ(y3, 219);
  // Drag the nearer control point (P2) away, then finish with the right button.
  Move(305, 190);
  Press(LEFT, 305, 190);
  Move(300, 180);
  Release(LEFT);
  Move(400, 300);
  Click(RIGHT, 400, 300);
  EXPECT_EQ(Operation_stack_depth, 0);
  EXPECT_FALSE(Cursor_hidden);
  Expect_picture({{Curve_points(300, 200, 300, 180, x3, y3, 330, 230), Back_color}});
  Expect_screen_shows_picture();
  Expect_one_undo_clears();
}

// The page jump's key in the middle of a curve redraws the screen: the curve
// ends there, instead of its next step putting back markers that the redraw
// took away (they stayed on the screen but not in the picture).
TEST_F(Drawing_e2e, PageJumpKeyMidCurveLeavesNoMarkers) {
  Click_button(BUTTON_SPLINES, RIGHT);
  ASSERT_EQ(Current_operation, OP_CURVE_4_POINTS);
  Move(300, 200);
  Press(RIGHT, 300, 200);
  Move(330, 230);
  Release(RIGHT);
  ASSERT_GT(Operation_stack_depth, 0);
  for (int i = 0; i < 2; i++) {
    Harness_tap(9);  // Tab: "Jump to spare page"
    Harness_drain();
  }
  EXPECT_EQ(Operation_stack_depth, 0);
  EXPECT_EQ(Current_operation, OP_CURVE_4_POINTS);
  Move(305, 190);
  Click(LEFT, 305, 190);
  Move(400, 300);
  Click(RIGHT, 400, 300);
  Expect_screen_shows_picture();
}

TEST_F(Drawing_e2e, ShadeStrokeDoesNotShadeSharedPointsTwice) {
  Shade_table& t = Shade_tables[0];
  for (int i = 0; i < SHADE_TABLE_SIZE; i++) t.Entries[i] = BLANK;
  for (int i = 0; i < 8; i++) t.Entries[i] = i;
  t.Step = 1;
  Build_shade_lookups(&t);
  Switch_shade(true);
  Move(10, 10);
  Press(LEFT, 10, 10);
  Move(20, 10);
  Move(30, 10);
  Release(LEFT);
  Switch_shade(false);
  // Every point of the stroke shaded exactly once, the knots included.
  Expect_picture({{Line_points(10, 10, 30, 10), 1}});
  Expect_one_undo_clears();
}

// Shade switched on by its key before the shade window was ever confirmed
// leaves the colours as they are instead of painting colour 0.
TEST_F(Drawing_e2e, ShadeKeyBeforeTheShadeWindowChangesNothing) {
  const int F5 = 116;  // "Shade mode" in the shipped shortcut file
  memset(Main_page.Pixels, 5, size_t(Main_page.Width) * Main_page.Height);
  Hide_cursor();
  Redraw_picture();
  Show_cursor();
  Harness_tap(F5);
  Harness_drain();
  ASSERT_TRUE(Shade_on);
  Move(10, 10);
  Press(LEFT, 10, 10);
  Move(40, 20);
  Release(LEFT);
  for (int y = 0; y < Main_page.Height; y++)
    for (int x = 0; x < Main_page.Width; x++) ASSERT_EQ(Harness_picture(x, y), 5) << x << "," << y;
  Harness_tap(F5);
  Harness_drain();
  EXPECT_FALSE(Shade_on);
}

// A shortcut that chooses another tool in the middle of a gesture: the
// gesture is dropped with its rubber band, markers and switches.
TEST_F(Drawing_e2e, ToolChosenByShortcutMidGestureLeavesNothingBehind) {
  struct Case {
    const char* Name;
    int Button, Button_side;  // the tool's menu button and the click choosing it
    int Expected_operation;
    bool Start_hidden;  // the user's cursor toggle before the gesture
    void (*Gesture)();  // leaves the gesture waiting with no button held
  } cases[] = {
      {"knotted lines", BUTTON_LINES, RIGHT, OP_KNOTTED_LINES, false,
       [] {
         Move(10, 100);
         Press(LEFT, 10, 100);
         Move(30, 100);
         Release(LEFT);
         Move(60, 140);
       }},
      {"centred lines", BUTTON_LINES, RIGHT, OP_CENTERED_LINES, false,
       [] {
         Click(LEFT, 100, 100);
         Move(140, 120);
       }},
      {"3-point curve", BUTTON_SPLINES, LEFT, OP_CURVE_3_POINTS, false,
       [] {
         Move(200, 200);
         Press(LEFT, 200, 200);
         Move(260, 200);
         Release(LEFT);
         Move(230, 240);
       }},
      {"4-point curve", BUTTON_SPLINES, RIGHT, OP_CURVE_4_POINTS, true,
       [] {
         Move(300, 200);
         Press(LEFT, 300, 200);
         Move(360, 260);
         Release(LEFT);
         Move(320, 300);
       }},
      {"polygon", BUTTON_POLYLINES, LEFT, OP_POLYGON, false,
       [] {
         Move(50, 300);
         Click(LEFT, 50, 300);
         Move(150, 320);
         Click(LEFT, 150, 320);
         Move(120, 380);
       }},
  };
  const int freehand_key = Button_table[BUTTON_FREEHAND].Left_shortcut;
  ASSERT_NE(freehand_key, NO_SHORTCUT);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    while (Current_operation != c.Expected_operation) Click_button(c.Button, c.Button_side);
    Cursor_hidden = c.Start_hidden;
    c.Gesture();
    ASSERT_GT(Operation_stack_depth, 0);
    std::vector<byte> before(Main_page.Pixels, Main_page.Pixels + size_t(Main_page.Width) * Main_page.Height);
    Harness_tap(freehand_key);
    Harness_drain();
    EXPECT_EQ(Current_operation, OP_CONTINUOUS_DRAW);
    EXPECT_EQ(Operation_stack_depth, 0);
    EXPECT_EQ(int(Paintbrush_shape), int(DISC)) << "the kind the rubber band replaced";
    EXPECT_FALSE(Paintbrush_preview_off);
    EXPECT_EQ(Cursor_hidden, c.Start_hidden);
    Cursor_hidden = false;
    EXPECT_TRUE(std::equal(before.begin(), before.end(), Main_page.Pixels)) << "nothing more drawn";
    Expect_screen_shows_picture();
  }
}

// A tool key pressed while a line is dragged: the button waits for the
// mouse button's release, and the line is dropped without a trace.
TEST_F(Drawing_e2e, ToolChosenWhileALineIsDraggedDropsIt) {
  Click_button(BUTTON_LINES, LEFT);
  Move(10, 10);
  Press(LEFT, 10, 10);
  Move(200, 120);
  ASSERT_EQ(Paintbrush_shape, POINT);
  Harness_tap(Button_table[BUTTON_FREEHAND].Left_shortcut);
  Harness_release(LEFT);
  Harness_drain();
  EXPECT_EQ(Current_operation, OP_CONTINUOUS_DRAW);
  EXPECT_EQ(Operation_stack_depth, 0);
  EXPECT_EQ(int(Paintbrush_shape), int(DISC));
  Expect_picture({});
  Expect_screen_shows_picture();
}

}  // namespace
