// Rectangles, circles, ellipses, polygons, polyforms, flood fill, replace
// colour, spray and gradients from the user's side: scripted mouse input
// through the real main loop, the picture checked pixel by pixel, every
// rubber band, marker and preview checked gone from the screen, and each
// drawing taken back by one undo.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "gui/buttons.h"
#include "core/settings.h"
#include "core/operation.h"
#include "core/state.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "display/view.h"
#include "drawing/effects.h"
#include "drawing/gradient.h"
#include "drawing/line.h"
#include "drawing/paintbrush.h"
#include "drawing/random.h"
#include "drawing/shapes.h"
#include "drawing/spray.h"
#include "gui/menu_bar.h"
#include "gui/window.h"
#include "history/backup.h"
#include "platform/keys.h"
#include "tests/support/e2e.h"
#include "tests/support/harness.h"
#include "display/status.h"

namespace {

typedef E2e_points Points;
typedef std::vector<byte> Picture;

const int LEFT = 1, RIGHT = 2;

class Tools_e2e : public E2e_test {
 protected:
  void SetUp() override {
    Harness_start();
    Back_color = 9;  // so that right-button drawing shows on the black picture
    Fore_color = 15;
  }
  void TearDown() override { Harness_stop(); }

  // Onto the point first, as a user's mouse gets there.
  static void Click(int button, int x, int y) {
    Harness_move(x, y);
    E2e_test::Click(button, x, y);
  }
  static void Drag(int button, int x1, int y1, int x2, int y2) {
    Move(x1, y1);
    Press(button, x1, y1);
    Move((x1 + x2) / 2 + 7, (y1 + y2) / 2 - 5);  // the band wanders first
    Move(x2, y2);
    Release(button);
  }

  static Points Line_points(int x1, int y1, int x2, int y2) {
    Collect c;
    Draw_line(x1, y1, x2, y2, 1, INTO_BRUSH);
    return c.Result();
  }
  static Points Circle_points(int cx, int cy, int64_t R2) {
    Collect c;
    Draw_circle(cx, cy, int(Integer_sqrt(R2)), R2, 1, INTO_BRUSH);
    return c.Result();
  }
  static Points Ellipse_points(int cx, int cy, int rx, int ry) {
    Collect c;
    Draw_ellipse(cx, cy, rx, ry, 1, INTO_BRUSH);
    return c.Result();
  }
  static Points Disc(int cx, int cy, int64_t R2) {
    Points p;
    int r = int(Integer_sqrt(R2));
    for (int y = cy - r; y <= cy + r; y++)
      for (int x = cx - r; x <= cx + r; x++)
        if (Squared_distance(cx, cy, x, y) <= R2 && y <= Limit_visible_bottom) p.insert({x, y});
    return p;
  }
  static Points Rectangle_outline(int x1, int y1, int x2, int y2) {
    Points p;
    for (int x = x1; x <= x2; x++) p.insert({{x, y1}, {x, y2}});
    for (int y = y1; y <= y2; y++) p.insert({{x1, y}, {x2, y}});
    return p;
  }
  static Points Block(int x1, int y1, int x2, int y2) {
    Points p;
    for (int y = y1; y <= y2; y++)
      for (int x = x1; x <= x2; x++) p.insert({x, y});
    return p;
  }
  // The triangle (x, y), (x + 40, y), (x, y + 40) as the polygon fill gives
  // it: row y + k from x to x + 40 - k, the bottom vertex's row left out.
  static Points Triangle(int x, int y) {
    Points p;
    for (int k = 0; k < 40; k++)
      for (int i = x; i <= x + 40 - k; i++) p.insert({i, y + k});
    return p;
  }
  static void Add(Points* to, const Points& more) { to->insert(more.begin(), more.end()); }

  static Picture Current() {
    return Picture(Main_page.Pixels, Main_page.Pixels + size_t(Main_page.Width) * Main_page.Height);
  }
  static Picture Blank() { return Picture(size_t(Main_page.Width) * Main_page.Height, 0); }
  static void Paint(Picture* p, const Points& points, byte colour) {
    for (auto [x, y] : points) (*p)[size_t(y) * Main_page.Width + x] = colour;
  }
  static void Set_picture(const Picture& p) {
    std::memcpy(Main_page.Pixels, p.data(), p.size());
    Hide_cursor();
    Redraw_picture();
    Show_cursor();
  }
  using E2e_test::Expect_picture;
  static void Expect_picture(const std::vector<std::pair<Points, byte>>& parts) {
    Picture p = Blank();
    for (const auto& [points, colour] : parts) Paint(&p, points, colour);
    Expect_picture(p);
  }
  static void Expect_one_undo_restores(const Picture& before) {
    Click_button(BUTTON_UNDO, LEFT);
    Expect_picture(before);
    Expect_screen_shows_picture();
  }
  static void Expect_one_undo_clears() { Expect_one_undo_restores(Blank()); }
};

TEST_F(Tools_e2e, StatusTextsWhileDragging) {
  ASSERT_EQ(Settings.Coordinates, 1) << "relative coordinates at start";
  // Each gesture presses at (x0, y0), moves to (x1, y1) and releases, after
  // choosing its tool (none: the tool before goes on to its next step).
  const int SAME_TOOL = -1;
  const char* const SIZE_ONE = "\x1D:   1   \x12:   1";
  const char* const SIZE_21_6 = "\x1D:  21   \x12:   6";
  const char* const OFFSETS_ZERO = "X:\xF1   0   Y:\xF1   0";
  struct Gesture {
    int Tool, Side, X0, Y0, X1, Y1;
    const char *Pressed, *Moved, *Released;  // Released: nullptr, not looked at
  };
  const Gesture gestures[] = {
      {BUTTON_EMPTY_RECTANGLES, LEFT, 10, 10, 30, 15, SIZE_ONE, SIZE_21_6, "X:"},
      {BUTTON_EMPTY_CIRCLES, LEFT, 100, 100, 130, 140, "Radius:   0    ", "Radius:  50", nullptr},
      {BUTTON_EMPTY_CIRCLES, RIGHT, 200, 100, 190, 130, OFFSETS_ZERO, "X:-  10   Y:+  30",
       "X: 190   Y: 130            "},
      // The gradient rectangle: the rectangle's size, then the direction's
      // offsets.
      {BUTTON_GRAD_RECTANGLES, LEFT, 10, 10, 30, 15, SIZE_ONE, SIZE_21_6, "X:  30   Y:  15"},
      {SAME_TOOL, 0, 12, 12, 25, 9, OFFSETS_ZERO, "X:+  13   Y:-   3", "X:  25   Y:   9            "},
  };
  for (const Gesture& g : gestures) {
    SCOPED_TRACE(g.Moved);
    if (g.Tool != SAME_TOOL) Click_button(g.Tool, g.Side);
    Move(g.X0, g.Y0);
    Press(LEFT, g.X0, g.Y0);
    EXPECT_TRUE(Status_shows(g.Pressed, 0));
    Move(g.X1, g.Y1);
    EXPECT_TRUE(Status_shows(g.Moved, 0));
    Release(LEFT);
    if (g.Released) { EXPECT_TRUE(Status_shows(g.Released, 0)); }
  }

  // Left half done, its numbers go.
  Drag(LEFT, 10, 10, 30, 15);
  Move(12, 12);
  Press(LEFT, 12, 12);
  Move(25, 9);
  Harness_tap(KEY_ESC);
  Release(LEFT);
  EXPECT_TRUE(Status_shows("X:  25   Y:   9            ", 0));
}

TEST_F(Tools_e2e, EmptyRectangles) {
  Click_button(BUTTON_EMPTY_RECTANGLES, LEFT);
  ASSERT_EQ(Current_operation, OP_EMPTY_RECTANGLE);
  EXPECT_EQ(Cursor_shape, CURSOR_CROSS_HAIR);
  Drag(LEFT, 30, 20, 10, 40);
  Expect_picture({{Rectangle_outline(10, 20, 30, 40), Fore_color}});
  Expect_screen_shows_picture();
  Expect_one_undo_clears();

  Drag(RIGHT, 100, 100, 130, 100);  // one row high
  Expect_picture({{Rectangle_outline(100, 100, 130, 100), Back_color}});
  Expect_screen_shows_picture();
  Expect_one_undo_clears();
}

TEST_F(Tools_e2e, FilledRectangles) {
  Click_button(BUTTON_FILLED_RECTANGLES, RIGHT);
  ASSERT_EQ(Current_operation, OP_FILLED_RECTANGLE);
  Drag(LEFT, 10, 10, 50, 30);
  Expect_picture({{Block(10, 10, 50, 30), Fore_color}});
  Expect_one_undo_clears();

  // Dragged into the menu bar: the mouse stays in the picture view, whose
  // last row is the last one filled.
  Drag(RIGHT, 600, 400, 639, 470);
  Expect_picture({{Block(600, 400, 639, Menu_top - 1), Back_color}});
  Expect_screen_shows_picture();
  Expect_one_undo_clears();
}

TEST_F(Tools_e2e, Circles) {
  Click_button(BUTTON_EMPTY_CIRCLES, LEFT);
  ASSERT_EQ(Current_operation, OP_EMPTY_CIRCLE);
  Move(200, 200);
  Press(LEFT, 200, 200);
  Move(240, 230);  // a large preview first
  EXPECT_EQ(Paintbrush_shape, POINT);
  Move(212, 205);
  Release(LEFT);
  EXPECT_EQ(Paintbrush_shape, DISC);
  Expect_picture({{Circle_points(200, 200, 12 * 12 + 5 * 5), Fore_color}});
  Expect_screen_shows_picture();
  Expect_one_undo_clears();

  Click_button(BUTTON_FILLED_CIRCLES, LEFT);
  ASSERT_EQ(Current_operation, OP_FILLED_CIRCLE);
  Drag(RIGHT, 300, 430, 310, 435);  // reaches past the last visible row
  Expect_picture({{Disc(300, 430, 125), Back_color}});
  Expect_screen_shows_picture();
  Expect_one_undo_clears();
}

TEST_F(Tools_e2e, Ellipses) {
  Click_button(BUTTON_EMPTY_CIRCLES, RIGHT);
  ASSERT_EQ(Current_operation, OP_EMPTY_ELLIPSE);
  Drag(RIGHT, 200, 200, 230, 190);
  Expect_picture({{Ellipse_points(200, 200, 30, 10), Back_color}});
  Expect_screen_shows_picture();
  Expect_one_undo_clears();

  Click_button(BUTTON_FILLED_CIRCLES, RIGHT);
  ASSERT_EQ(Current_operation, OP_FILLED_ELLIPSE);
  Drag(LEFT, 100, 100, 95, 120);
  Points p;
  for (int y = 80; y <= 120; y++)
    for (int x = 95; x <= 105; x++)
      if (Inside_ellipse(x - 100, y - 100, 5, 20)) p.insert({x, y});
  Expect_picture({{p, Fore_color}});
  Expect_screen_shows_picture();
  Expect_one_undo_clears();
}

TEST_F(Tools_e2e, Polygons) {
  Click_button(BUTTON_POLYLINES, LEFT);
  ASSERT_EQ(Current_operation, OP_POLYGON);
  Move(100, 100);
  Press(LEFT, 100, 100);
  Move(160, 90);
  Move(150, 100);
  Release(LEFT);   // first side
  Move(170, 170);  // the band follows with no button held
  Move(150, 150);
  Click(LEFT, 150, 150);  // second side
  Move(120, 160);
  Click(RIGHT, 120, 160);  // the other button closes, back to the first vertex
  EXPECT_EQ(Operation_stack_depth, 0);
  EXPECT_EQ(Paintbrush_shape, DISC);
  Points p = {{100, 100}};
  Add(&p, Line_points(100, 100, 150, 100));
  Add(&p, Line_points(150, 100, 150, 150));
  Add(&p, Line_points(150, 150, 100, 100));
  Expect_picture({{p, Fore_color}});
  Expect_screen_shows_picture();
  Expect_one_undo_clears();

  Move(300, 300);
  Press(RIGHT, 300, 300);
  Move(340, 310);
  Release(RIGHT);
  Click(LEFT, 10, 10);
  Points q = {{300, 300}};
  Add(&q, Line_points(300, 300, 340, 310));
  Add(&q, Line_points(340, 310, 300, 300));
  Expect_picture({{q, Back_color}});
  Expect_screen_shows_picture();
  Expect_one_undo_clears();
}

TEST_F(Tools_e2e, FilledPolygons) {
  Click_button(BUTTON_POLYFILL, LEFT);
  ASSERT_EQ(Current_operation, OP_FILLED_POLYGON);
  Move(100, 100);
  Press(LEFT, 100, 100);
  EXPECT_TRUE(Paintbrush_preview_off);
  Move(170, 60);
  Move(140, 100);
  Release(LEFT);
  Move(90, 150);
  Move(100, 140);
  Click(LEFT, 100, 140);
  Move(130, 130);  // a band that is never committed
  Click(RIGHT, 130, 130);
  EXPECT_EQ(Operation_stack_depth, 0);
  EXPECT_FALSE(Paintbrush_preview_off);
  EXPECT_EQ(Vertex_list, nullptr);
  Expect_picture({{Triangle(100, 100), Fore_color}});
  Expect_screen_shows_picture();
  Expect_one_undo_clears();

  Move(300, 200);
  Press(RIGHT, 300, 200);
  Move(340, 200);
  Release(RIGHT);
  Move(300, 240);
  Click(RIGHT, 300, 240);
  Click(LEFT, 300, 240);
  Expect_picture({{Triangle(300, 200), Back_color}});
  Expect_screen_shows_picture();
  Expect_one_undo_clears();
}

TEST_F(Tools_e2e, Polyforms) {
  Click_button(BUTTON_POLYLINES, RIGHT);
  ASSERT_EQ(Current_operation, OP_POLYFORM);
  Move(200, 200);
  Press(LEFT, 200, 200);
  Move(210, 205);  // held: freehand
  Move(220, 200);
  Release(LEFT);
  Move(260, 260);  // the band
  Move(230, 230);
  Click(LEFT, 230, 230);  // pressed again elsewhere: a straight side
  Move(250, 220);
  Click(RIGHT, 250, 220);  // closes to the first point
  EXPECT_EQ(Operation_stack_depth, 0);
  Points p = {{200, 200}};
  Add(&p, Line_points(200, 200, 210, 205));
  Add(&p, Line_points(210, 205, 220, 200));
  Add(&p, Line_points(220, 200, 230, 230));
  Add(&p, Line_points(230, 230, 200, 200));
  Expect_picture({{p, Fore_color}});
  Expect_screen_shows_picture();
  Expect_one_undo_clears();

  Move(400, 100);
  Press(RIGHT, 400, 100);
  Move(420, 120);
  Release(RIGHT);
  Click(LEFT, 400, 150);
  Points q = {{400, 100}};
  Add(&q, Line_points(400, 100, 420, 120));
  Add(&q, Line_points(420, 120, 400, 100));
  Expect_picture({{q, Back_color}});
  Expect_screen_shows_picture();
  Expect_one_undo_clears();
}

// With shade on, the marker pixel of each polyform point would show the raw
// colour over the shaded stroke; the screen still ends up as the picture.
TEST_F(Tools_e2e, PolyformWithShadeLeavesNoMarkerPixels) {
  Shade_table& t = Shade_tables[0];
  for (int i = 0; i < SHADE_TABLE_SIZE; i++) t.Entries[i] = BLANK;
  for (int i = 0; i < 16; i++) t.Entries[i] = i;
  t.Step = 1;
  Build_shade_lookups(&t);
  Switch_shade(true);
  Click_button(BUTTON_POLYLINES, RIGHT);
  Move(200, 200);
  Press(LEFT, 200, 200);
  Move(230, 200);
  Move(230, 230);
  Release(LEFT);
  Click(RIGHT, 230, 230);
  Switch_shade(false);
  Expect_screen_shows_picture();
}

TEST_F(Tools_e2e, FilledPolyforms) {
  Click_button(BUTTON_POLYFILL, RIGHT);
  ASSERT_EQ(Current_operation, OP_FILLED_POLYFORM);
  Move(300, 100);
  Press(LEFT, 300, 100);
  Move(340, 100);
  Move(300, 140);
  Release(LEFT);
  Move(250, 120);  // the band, not a vertex
  Click(RIGHT, 250, 120);
  EXPECT_EQ(Operation_stack_depth, 0);
  EXPECT_FALSE(Paintbrush_preview_off);
  Expect_picture({{Triangle(300, 100), Fore_color}});
  Expect_screen_shows_picture();
  Expect_one_undo_clears();

  Move(100, 300);
  Press(RIGHT, 100, 300);
  Move(140, 300);
  Release(RIGHT);
  Click(RIGHT, 100, 340);  // the starting button adds a vertex
  Click(LEFT, 100, 340);
  Expect_picture({{Triangle(100, 300), Back_color}});
  Expect_screen_shows_picture();
  Expect_one_undo_clears();
}

TEST_F(Tools_e2e, FilledPolyformKeepsTheFirstVerticesPerPolygon) {
  Settings.Vertices_per_polygon = 3;
  Click_button(BUTTON_POLYFILL, RIGHT);
  Move(300, 100);
  Press(LEFT, 300, 100);
  Move(340, 100);
  Move(300, 140);
  Move(250, 200);  // shown, not stored
  Release(LEFT);
  Click(RIGHT, 250, 200);
  Expect_picture({{Triangle(300, 100), Fore_color}});
  Expect_screen_shows_picture();
}

void* No_memory(size_t) { return nullptr; }

// Without memory for the vertex list the filled polygon, the filled polyform
// and the lasso refuse the press: the out-of-memory box, no gesture, no
// backup, nothing left on the screen, the paintbrush preview as it was.
TEST_F(Tools_e2e, PressIsRefusedWithoutAVertexList) {
  struct Case {
    int Button, Mouse, Op;
  };
  const Case cases[] = {{BUTTON_POLYFILL, LEFT, OP_FILLED_POLYGON},
                        {BUTTON_POLYFILL, RIGHT, OP_FILLED_POLYFORM},
                        {BUTTON_LASSO, LEFT, OP_LASSO}};
  for (const Case& c : cases)
    for (int press : {LEFT, RIGHT}) {
      SCOPED_TRACE(::testing::Message() << "operation " << c.Op << ", button " << press);
      // Something to take back, so that a stray backup would show at the undo.
      Click_button(BUTTON_FILLED_RECTANGLES, LEFT);
      Drag(LEFT, 20, 20, 30, 30);
      Click_button(c.Button, c.Mouse);
      ASSERT_EQ(Current_operation, c.Op);
      Vertex_list_allocate = No_memory;
      Move(200, 200);
      Harness_press(press, 200, 200);
      Harness_release(press);
      Harness_tap(13);  // the box's OK
      Harness_drain();
      Vertex_list_allocate = std::malloc;
      EXPECT_EQ(Operation_stack_depth, 0);
      EXPECT_EQ(Vertex_list, nullptr);
      EXPECT_FALSE(Paintbrush_preview_off);
      EXPECT_FALSE(Window_open) << "the box is closed";
      Expect_screen_shows_picture();
      Move(300, 300);
      Move(320, 330);
      Expect_screen_shows_picture();
      Expect_one_undo_clears();
      // With memory back the same press starts the gesture.
      if (c.Op == OP_LASSO) Click_button(c.Button, c.Mouse);
      Move(200, 200);
      Press(press, 200, 200);
      EXPECT_EQ(Operation_stack_depth, 8);
      EXPECT_NE(Vertex_list, nullptr);
      Release(press);
      Click(press == LEFT ? RIGHT : LEFT, 200, 200);
      EXPECT_EQ(Operation_stack_depth, 0);
    }
}

TEST_F(Tools_e2e, FloodFill) {
  // Two areas of colour 0 split by a wall of 4; the lower one runs on below
  // the visible rows.
  Picture start = Blank();
  Paint(&start, Block(0, 200, 639, 200), 4);
  Set_picture(start);
  Click_button(BUTTON_FLOODFILL, LEFT);
  ASSERT_EQ(Current_operation, OP_FLOOD_FILL);
  EXPECT_EQ(Paintbrush_shape, POINT);
  Click(LEFT, 50, 50);
  Picture want = start;
  Paint(&want, Block(0, 0, 639, 199), Fore_color);
  Expect_picture(want);
  Expect_screen_shows_picture();
  EXPECT_EQ(Cursor_shape, Cursor_shape_of(OP_FLOOD_FILL));

  Click(RIGHT, 50, 300);
  Picture want2 = want;
  Paint(&want2, Block(0, 201, 639, Menu_top - 1), Back_color);
  Expect_picture(want2);
  Expect_screen_shows_picture();
  Expect_one_undo_restores(want);
  Expect_one_undo_restores(start);

  Click_button(BUTTON_EMPTY_RECTANGLES, LEFT);
  EXPECT_EQ(Paintbrush_shape, DISC) << "leaving the fill gives the paintbrush back";
}

TEST_F(Tools_e2e, ReplaceColour) {
  Picture start = Blank();
  Paint(&start, Block(10, 10, 20, 20), 5);
  Paint(&start, Block(600, 450, 639, 479), 5);  // below the visible rows
  Paint(&start, Block(30, 30, 40, 40), 6);
  Set_picture(start);
  Click_button(BUTTON_FLOODFILL, RIGHT);
  ASSERT_EQ(Current_operation, OP_REPLACE_COLOR);
  Click(LEFT, 15, 15);
  Picture want = start;
  Paint(&want, Block(10, 10, 20, 20), Fore_color);
  Paint(&want, Block(600, 450, 639, 479), Fore_color);
  Expect_picture(want);
  Expect_screen_shows_picture();
  Expect_one_undo_restores(start);

  Click(RIGHT, 35, 35);
  Picture want2 = start;
  Paint(&want2, Block(30, 30, 40, 40), Back_color);
  Expect_picture(want2);
  Expect_one_undo_restores(start);
}

TEST_F(Tools_e2e, SprayOfOnePixel) {
  Click_button(BUTTON_SPRAY, LEFT);
  ASSERT_EQ(Current_operation, OP_SPRAY);
  Spray_size = 1;
  Move(100, 100);
  Press(LEFT, 100, 100);
  Harness_idle(3);
  Harness_turns(3);  // bursts while held, moving or not
  Move(110, 100);
  Release(LEFT);
  Expect_picture({{{{100, 100}, {110, 100}}, Fore_color}});
  Expect_screen_shows_picture();
  Expect_one_undo_clears();

  Move(200, 50);
  Press(RIGHT, 200, 50);
  Release(RIGHT);
  Expect_picture({{{{200, 50}}, Back_color}});
  Expect_one_undo_clears();
}

// A wide spray checked dot by dot: the bursts are replayed from the
// generator's state before the press.
TEST_F(Tools_e2e, SprayBurstsFollowTheGenerator) {
  Click_button(BUTTON_SPRAY, LEFT);
  Spray_size = 21;
  Spray_mono_flow = 15;
  const uint32_t seed = Random_state;
  Move(300, 200);
  Press(RIGHT, 300, 200);
  Harness_idle(4);
  Harness_turns(4);
  Release(RIGHT);
  // How many bursts ran: each draws two values per dot.
  uint32_t state = seed;
  int bursts = 0;
  for (; bursts < 100 && state != Random_state; bursts++)
    for (int i = 0; i < 2 * Spray_mono_flow; i++) state = state * 214013u + 2531011u;
  ASSERT_EQ(state, Random_state);
  ASSERT_GE(bursts, 5);
  Random_state = seed;
  Points dots;
  for (int b = 0; b < bursts; b++)
    for (int i = 0; i < Spray_mono_flow; i++) {
      int dx = Random() % 21 - 10, dy = Random() % 21 - 10;
      if (dx * dx + dy * dy <= 100) dots.insert({300 + dx, 200 + dy});
    }
  Expect_picture({{dots, Back_color}});
  Expect_screen_shows_picture();
  Expect_one_undo_clears();
}

// With the magnifier on, what a shape showed in either view while it was
// dragged is gone afterwards: the screen is what a full redraw gives.
TEST_F(Tools_e2e, PreviewsLeaveBothViewsClean) {
  Hide_cursor();
  Saved_scroll_x = Scroll_x;
  Saved_scroll_y = Scroll_y;
  Compute_magnifier_layout();
  Magnifier_on_at(150, 150);
  Show_cursor();
  ASSERT_TRUE(Magnifier_on);
  auto expect_clean = [] {
    Move(Screen_width - 10, Screen_height - 4);
    std::vector<byte> shown;
    for (int y = 0; y < Menu_top; y++)
      for (int x = 0; x < Screen_width; x++) shown.push_back(Harness_screen(x, y));
    Hide_cursor();
    Redraw_picture();
    Show_cursor();
    size_t i = 0;
    for (int y = 0; y < Menu_top; y++)
      for (int x = 0; x < Screen_width; x++, i++) ASSERT_EQ(shown[i], Harness_screen(x, y)) << x << "," << y;
  };
  const int mx = Magnifier_x + 40, my = 60;  // inside the magnified view
  struct Gesture {
    int Button, Mouse;
  };
  const Gesture tools[] = {{BUTTON_EMPTY_CIRCLES, LEFT},  {BUTTON_EMPTY_CIRCLES, RIGHT},
                           {BUTTON_POLYFILL, LEFT},       {BUTTON_POLYFILL, RIGHT},
                           {BUTTON_POLYLINES, LEFT},      {BUTTON_POLYLINES, RIGHT},
                           {BUTTON_GRAD_SPHERES, LEFT},   {BUTTON_FILLED_RECTANGLES, LEFT},
                           {BUTTON_GRAD_RECTANGLES, LEFT}};
  for (const Gesture& g : tools) {
    for (int x0 : {130, mx}) {
      const int y0 = x0 == mx ? my : 140;
      Click_button(g.Button, g.Mouse);
      Move(x0, y0);
      Press(LEFT, x0, y0);
      Move(x0 + 25, y0 + 5);
      Move(x0 + 12, y0 + 3);
      Release(LEFT);
      Move(x0 + 3, y0 + 30);
      Move(x0 + 5, y0 + 20);
      Click(LEFT, x0 + 5, y0 + 20);
      Move(x0 + 9, y0 + 24);
      Click(RIGHT, x0 + 9, y0 + 24);
      if (Operation_stack_depth != 0) Click(RIGHT, x0 + 9, y0 + 24);
      EXPECT_EQ(Operation_stack_depth, 0) << "button " << g.Button;
      expect_clean();
    }
  }
  int drawn = 0;
  for (int y = 0; y < Main_page.Height; y++)
    for (int x = 0; x < Main_page.Width; x++) drawn += Harness_picture(x, y) != 0;
  EXPECT_GT(drawn, 100);
}

// Colour of a BASIC gradient with no mix (what Gradient_pixel gives).
static byte Basic_gradient(int64_t p, int64_t T, int start, int n) {
  int64_t v = (p * n - (T >> 7)) / T;
  if (v < 0) v = 0;
  if (v > n - 1) v = n - 1;
  return byte(start + v);
}

TEST_F(Tools_e2e, GradientSpheres) {
  Gradation_presets[0] = {16, 31, 0, 0, BASIC};
  Select_gradation(0);
  Click_button(BUTTON_GRAD_SPHERES, LEFT);
  ASSERT_EQ(Current_operation, OP_GRADIENT_SPHERE);
  Drag(LEFT, 200, 200, 220, 200);
  EXPECT_EQ(Operation_stack_depth, 8) << "waiting for the light point";
  EXPECT_EQ(Cursor_shape, CURSOR_CROSS_HAIR);
  Move(190, 190);
  Move(195, 195);
  Click(LEFT, 195, 195);
  EXPECT_EQ(Operation_stack_depth, 0);
  EXPECT_FALSE(Paintbrush_preview_off);
  EXPECT_EQ(Cursor_shape, Cursor_shape_of(OP_GRADIENT_SPHERE));
  const int64_t R2 = 400, D2 = 50, T = D2 + 2 * 20 * 7 + R2;
  Picture want = Blank();
  for (auto [x, y] : Disc(200, 200, R2))
    want[size_t(y) * Main_page.Width + x] = Basic_gradient(Squared_distance(195, 195, x, y), T, 16, 16);
  Expect_picture(want);
  Expect_screen_shows_picture();
  Expect_one_undo_clears();

  // The right button fills the shape plainly at once.
  Drag(RIGHT, 400, 200, 420, 210);
  EXPECT_EQ(Operation_stack_depth, 0);
  Expect_picture({{Disc(400, 200, 500), Back_color}});
  Expect_screen_shows_picture();
  Expect_one_undo_clears();

  // The other button at the light point abandons the shape.
  Drag(LEFT, 300, 300, 310, 300);
  Click(RIGHT, 305, 305);
  EXPECT_EQ(Operation_stack_depth, 0);
  Expect_picture(Blank());
  Expect_screen_shows_picture();
}

TEST_F(Tools_e2e, GradientEllipses) {
  Gradation_presets[0] = {40, 47, 1, 0, BASIC};  // inverted
  Select_gradation(0);
  Click_button(BUTTON_GRAD_SPHERES, RIGHT);
  ASSERT_EQ(Current_operation, OP_GRADIENT_ELLIPSE);
  Drag(LEFT, 300, 200, 330, 190);
  Click(LEFT, 310, 200);
  const int64_t D2 = 100, radii = 900 + 100;
  const int64_t T = D2 + radii + int64_t(std::floor(2 * std::sqrt(double(radii)) * std::sqrt(double(D2))));
  Picture want = Blank();
  for (int y = 190; y <= 210; y++)
    for (int x = 270; x <= 330; x++)
      if (Inside_ellipse(x - 300, y - 200, 30, 10))
        want[size_t(y) * Main_page.Width + x] = byte(87 - Basic_gradient(Squared_distance(310, 200, x, y), T, 40, 8));
  Expect_picture(want);
  Expect_screen_shows_picture();
  Expect_one_undo_clears();

  Drag(RIGHT, 100, 100, 90, 120);
  Points p;
  for (int y = 80; y <= 120; y++)
    for (int x = 90; x <= 110; x++)
      if (Inside_ellipse(x - 100, y - 100, 10, 20)) p.insert({x, y});
  Expect_picture({{p, Back_color}});
  Expect_screen_shows_picture();
  Expect_one_undo_clears();
}

}  // namespace
