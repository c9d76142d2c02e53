// The integer line, the Bezier curve, the control points of the curve tools
// and the plotters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "core/settings.h"
#include "core/state.h"
#include "display/screen.h"
#include "display/view.h"
#include "drawing/effects.h"
#include "drawing/line.h"
#include "drawing/paintbrush.h"
#include "history/backup.h"
#include "platform/headless.h"
#include "platform/platform.h"

// Draws lines, curves and markers on a small page and compares the exact points shown, in order,
// with lists worked out by hand or with rules that hold for random input. The fixture swaps the
// display hook for a recorder that notes each point and passes it on, so the screen can be checked
// as well as the list. Tests that look at the screen or the picture take a copy first and compare
// against it afterwards. Settings and pointers are globals shared by the tests, so whatever a test
// replaces has to be put back.
extern int64_t Available_memory_override;
#include "tests/support/view_fixture.h"

namespace {

const int W = 64, H = 48;
// Lines are drawn around this origin so that every point lies inside the
// draw limits and reaches the display hook.
const int O = 20;

typedef std::vector<std::pair<int, int>> Points;

// Global because the display hook is a plain function pointer, which cannot carry a test object
// along. Points are stored with O subtracted, also when a test calls Draw_line directly; such
// tests use only the count.
Points Plotted;
void (*Real_display)(int, int, byte);
void Record(int x, int y, byte c) {
  Plotted.push_back({x - O, y - O});
  Real_display(x, y, c);
}

class Lines : public ::testing::Test {
 protected:
  void SetUp() override {
    Settings.FX_feedback = 1;
    ASSERT_TRUE(Start_drawing_page(W, H, 2));
    // Neighbouring pixels differ, so a misplaced read shows up. Pixel 0 is 0 and pixels 1 to 4 are
    // 7, 14, 21 and 28, values that DrawPixelPlotterWritesThePicture relies on.
    for (int i = 0; i < W * H; i++) Main_page.Pixels[i] = byte(i * 7);
    Redraw_picture();
    // Save the hook before replacing it: Record calls Real_display, and would call itself without
    // end if the order were reversed.
    Real_display = Display_picture_pixel;
    Display_picture_pixel = Record;
    Plotted.clear();
  }
  void TearDown() override {
    Display_picture_pixel = Real_display;
    Free_backup_lists();
    Available_memory_override = -1;
  }
  // With O added, x may run from -20 to 43 and y from -20 to 27 before a point leaves the page and
  // is missing from the result.
  static Points Line(int x1, int y1, int x2, int y2) {
    Plotted.clear();
    Draw_line(x1 + O, y1 + O, x2 + O, y2 + O, 1, PREVIEW);
    return Plotted;
  }
  static Points Curve(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    Plotted.clear();
    Draw_curve(x1 + O, y1 + O, x2 + O, y2 + O, x3 + O, y3 + O, x4 + O, y4 + O, 1, PREVIEW);
    return Plotted;
  }
  // Row by row, so that index y * W + x means the same point here as in Main_page.Pixels.
  static std::vector<byte> Screen_rows() {
    std::vector<byte> s;
    for (int y = 0; y < H; y++)
      for (int x = 0; x < W; x++) s.push_back(Get_screen_pixel(x, y));
    return s;
  }
};

// The start point is never in the list. For 0,0 to -4,2 the error starts at 2, gains 2 a column
// and steps at 4, so the row changes at columns -1 and -3.
TEST_F(Lines, ListedPlots) {
  struct Case {
    int X1, Y1, X2, Y2;
    Points Expected;
  } cases[] = {
      {0, 0, 3, 1, {{1, 0}, {2, 1}, {3, 1}}},  // the error starts at 1, steps at 3
      {0, 0, 1, 3, {{0, 1}, {1, 2}, {1, 3}}},
      {5, 5, 5, 5, {}},        // zero length: nothing
      {5, 5, 6, 5, {{6, 5}}},  // only the end
      {3, 1, 0, 0, {{2, 1}, {1, 0}, {0, 0}}},
      {0, 0, 0, -3, {{0, -1}, {0, -2}, {0, -3}}},
      {0, 0, 2, 2, {{1, 1}, {2, 2}}},
      {0, 0, -4, 2, {{-1, 1}, {-2, 1}, {-3, 2}, {-4, 2}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Line(c.X1, c.Y1, c.X2, c.Y2), c.Expected) << c.X1 << "," << c.Y1 << " to " << c.X2 << "," << c.Y2;
}

TEST_F(Lines, EveryLineIsConnectedAndEndsAtItsEnd) {
  srand(7);
  for (int i = 0; i < 500; i++) {
    int x1 = rand() % 31 - 15, y1 = rand() % 31 - 15, x2 = rand() % 31 - 15, y2 = rand() % 31 - 15;
    Points p = Line(x1, y1, x2, y2);
    // One point for each step along the longer axis, the start not counted.
    int n = std::max(abs(x2 - x1), abs(y2 - y1));
    ASSERT_EQ((int)p.size(), n);
    // A zero-length line plots nothing, and back() on an empty vector is undefined.
    if (!n) continue;
    EXPECT_EQ(p.back(), std::make_pair(x2, y2));
    std::pair<int, int> prev = {x1, y1};
    for (auto q : p) {
      EXPECT_LE(abs(q.first - prev.first), 1);
      EXPECT_LE(abs(q.second - prev.second), 1);
      EXPECT_NE(q, prev);
      prev = q;
    }
  }
}

// Unlike a line, a curve plots its start, so a single point is not empty.
TEST_F(Lines, CurveOfOnePointPlotsItOnce) { EXPECT_EQ(Curve(3, 4, 3, 4, 3, 4, 3, 4), (Points{{3, 4}})); }

TEST_F(Lines, CurveStartsAtP1AndEndsExactlyAtP4) {
  srand(11);
  for (int i = 0; i < 200; i++) {
    int v[8];
    for (int& k : v) k = rand() % 41 - 20;
    Points p = Curve(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p.front(), std::make_pair(v[0], v[1]));
    EXPECT_EQ(p.back(), std::make_pair(v[6], v[7]));
  }
}

// Evenly spaced control points make x advance steadily; a point plotted twice where two pieces
// meet would make the list longer than ten.
TEST_F(Lines, StraightCurveVisitsEveryColumnOnce) {
  Points p = Curve(0, 0, 3, 0, 6, 0, 9, 0);
  Points expected;
  for (int x = 0; x <= 9; x++) expected.push_back({x, 0});
  EXPECT_EQ(p, expected);
}

// Each axis is worked out by itself, and P3 mirrors P2 from the other end. In the last case x
// moves 5 in from both ends, giving 5 and 7, while the equal y values give 6 and 8.
TEST_F(Lines, FourPointControlPoints) {
  struct Case {
    int X1, Y1, X4, Y4, X2, Y2, X3, Y3;
  } cases[] = {
      {0, 0, 9, 6, 4, 3, 5, 3},  // Div_plus_odd(9, 3) = 4, Div_plus_odd(6, 3) = 3
      {9, 6, 0, 0, 5, 3, 4, 3},
      {5, 5, 5, 5, 4, 4, 6, 6},  // equal: P2 back by 1, P3 forward by 1
      {0, 7, 12, 7, 5, 6, 7, 8},
  };
  for (const Case& c : cases) {
    int x2, y2, x3, y3;
    Curve_4_control_points(c.X1, c.Y1, c.X4, c.Y4, &x2, &y2, &x3, &y3);
    EXPECT_EQ(x2, c.X2) << c.X1 << "," << c.Y1 << " " << c.X4 << "," << c.Y4;
    EXPECT_EQ(y2, c.Y2);
    EXPECT_EQ(x3, c.X3);
    EXPECT_EQ(y3, c.Y3);
  }
}

TEST_F(Lines, ThreePointCurvePassesThroughItsMiddlePoint) {
  int x2, y2, x3, y3;
  // M at the midpoint: both control points on the segment.
  Curve_3_control_points(0, 0, 20, 8, 10, 4, &x2, &y2, &x3, &y3);
  EXPECT_EQ(x2, 5);
  EXPECT_EQ(y2, 2);
  EXPECT_EQ(x3, 15);
  EXPECT_EQ(y3, 6);
  // Halfway along, a Bezier curve is at (P1 + 3 P2 + 3 P3 + P4) / 8. Here y is (0 + 36 + 36 + 0) /
  // 8 = 9 and x is (0 + 18 + 54 + 24) / 8 = 12, which is M.
  Curve_3_control_points(0, 0, 24, 0, 12, 9, &x2, &y2, &x3, &y3);
  EXPECT_EQ(x2, 6);
  EXPECT_EQ(y2, 12);
  EXPECT_EQ(x3, 18);
  EXPECT_EQ(y3, 12);
  Points p = Curve(0, 0, x2, y2, x3, y3, 24, 0);
  EXPECT_NE(std::find(p.begin(), p.end(), std::make_pair(12, 9)), p.end());
}

// A plain cast to int would cut -0.5 to 0 and 2.5 to 2.
TEST_F(Lines, RoundNearestRoundsHalvesAwayFromZero) {
  EXPECT_EQ(Round_nearest(2.5), 3);
  EXPECT_EQ(Round_nearest(-2.5), -3);
  EXPECT_EQ(Round_nearest(2.49), 2);
  EXPECT_EQ(Round_nearest(-0.5), -1);
  EXPECT_EQ(Round_nearest(0.4), 0);
}

TEST_F(Lines, PreviewInvertedAndEraseWorkTheScreenOnly) {
  auto picture = std::vector<byte>(Main_page.Pixels, Main_page.Pixels + W * H);
  auto screen = Screen_rows();
  Draw_line(1, 1, 30, 9, 200, PREVIEW);
  EXPECT_EQ(Get_screen_pixel(30, 9), 200);
  // The colour passed is 0, yet the picture's own colours come back.
  Draw_line(1, 1, 30, 9, 0, ERASE);
  EXPECT_EQ(Screen_rows(), screen);
  Draw_line(1, 1, 30, 9, 0, INVERTED);
  EXPECT_EQ(Get_screen_pixel(30, 9), 255 - screen[9 * W + 30]);
  // Inverting twice restores any value, since 255 - (255 - v) = v.
  Draw_line(1, 1, 30, 9, 0, INVERTED);
  EXPECT_EQ(Screen_rows(), screen);
  EXPECT_EQ(std::vector<byte>(Main_page.Pixels, Main_page.Pixels + W * H), picture);
  // Beyond the picture (and so the draw limits) nothing is shown.
  Plotted.clear();
  // The line runs over columns 63 to 69 after its start at 62, and only column 63 exists.
  Draw_line(W - 2, 5, W + 5, 5, 200, PREVIEW);
  EXPECT_EQ(Plotted.size(), 1u);
}

// A point of the magnified area that the normal view does not show still
// gets the screen-only plotters, in its cell, and the marker.
TEST_F(Lines, ScreenPlottersReachPointsShownOnlyMagnified) {
  Magnifier_on = true;
  Display_picture_pixel = Display_picture_pixel_magnifier;
  Scroll_x = Scroll_y = 0;
  Split_x = 30;
  Magnifier_x = 36;
  Magnifier_width = (Screen_width - Magnifier_x) / Zoom_factor;
  Magnifier_height = (Menu_top + Zoom_factor - 1) / Zoom_factor;
  Magnifier_offset_x = 40;
  Magnifier_offset_y = 0;
  Compute_limits();
  Redraw_picture();
  const int z = Zoom_factor;
  // Reads the last pixel of the point's square, so a square filled only in part is noticed. At a
  // zoom of 4, point 45,5 is read at 59,23.
  auto cell = [z](int x, int y) { return Get_screen_pixel(Magnifier_x + (x - 40) * z + z - 1, y * z + z - 1); };
  const byte under = Main_page.Pixels[5 * W + 45];
  // Makes sure that the normal view really leaves this point out; otherwise the checks below would
  // prove nothing about the magnified view.
  ASSERT_GT(45, Limit_right);
  Plotters[PREVIEW](45, 5, 200);
  EXPECT_EQ(cell(45, 5), 200);
  Plotters[ERASE](45, 5, 0);
  EXPECT_EQ(cell(45, 5), under);
  Plotters[INVERTED](45, 5, 0);
  EXPECT_EQ(cell(45, 5), 255 - under);
  Plotters[INVERTED](45, 5, 0);
  EXPECT_EQ(cell(45, 5), under);
  Draw_marker(45, 5);
  // Read two points left of the centre, because the centre itself is inverted twice and looks
  // unchanged.
  EXPECT_EQ(cell(43, 5), 255 - Main_page.Pixels[5 * W + 43]);
  Draw_marker(45, 5);
  EXPECT_EQ(cell(43, 5), Main_page.Pixels[5 * W + 43]);
  // One picture point under the cursor (the rubber band's paintbrush).
  byte kind = Paintbrush_shape;
  Paintbrush_shape = POINT;
  Paintbrush_x = 45;
  Paintbrush_y = 5;
  Mouse_buttons = 0;
  Draw_paintbrush(45, 5, 201, true);
  EXPECT_EQ(cell(45, 5), 201);
  Erase_paintbrush_preview(45, 5);
  EXPECT_EQ(cell(45, 5), under);
  Paintbrush_shape = kind;
  Magnifier_on = false;
}

TEST_F(Lines, DrawPixelPlotterWritesThePicture) {
  Draw_line(0, 0, 4, 0, 9, DRAW_PIXEL);
  EXPECT_NE(Main_page.Pixels[0], 9);
  for (int x = 1; x <= 4; x++) EXPECT_EQ(Main_page.Pixels[x], 9);
}

TEST_F(Lines, IntoBrushStoresRelativeToTheAttachmentPoint) {
  std::vector<byte> brush(3 * 2, 0);
  byte* old = Brush;
  int ow = Brush_width, oh = Brush_height, ox = Brush_offset_x, oy = Brush_offset_y;
  // The vector owns this memory and dies with the test, so Brush must be put back before the end.
  // The check is an EXPECT, which lets the restoring lines run even when it fails.
  Brush = brush.data();
  Brush_width = 3;
  Brush_height = 2;
  Brush_offset_x = 10;
  Brush_offset_y = 20;
  Draw_line(9, 21, 14, 21, 5, INTO_BRUSH);  // columns 0..4 of row 1, only 0..2 exist
  EXPECT_EQ(brush, (std::vector<byte>{0, 0, 0, 5, 5, 5}));
  Brush = old;
  Brush_width = ow;
  Brush_height = oh;
  Brush_offset_x = ox;
  Brush_offset_y = oy;
}

TEST_F(Lines, MarkerInvertsACrossAndComesOffAgain) {
  auto screen = Screen_rows();
  Plotted.clear();
  Draw_marker(10, 10);
  // Two arms of 7 points, from -3 to 3, with the centre counted in both.
  EXPECT_EQ(Plotted.size(), 14u);
  EXPECT_EQ(Get_screen_pixel(10, 10), screen[10 * W + 10]) << "the centre is inverted twice";
  EXPECT_EQ(Get_screen_pixel(7, 10), 255 - screen[10 * W + 7]);
  EXPECT_EQ(Get_screen_pixel(10, 13), 255 - screen[13 * W + 10]);
  EXPECT_EQ(Get_screen_pixel(11, 11), screen[11 * W + 11]);
  Draw_marker(10, 10);
  EXPECT_EQ(Screen_rows(), screen);
  Plotted.clear();
  Draw_marker(0, 0);  // clipped at the limits' corner
  // From the corner each arm keeps only offsets 0 to 3, so 4 + 4 points remain.
  EXPECT_EQ(Plotted.size(), 8u);
  Draw_marker(0, 0);
  EXPECT_EQ(Screen_rows(), screen);
}

}  // namespace
