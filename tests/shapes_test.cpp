// Rectangle, circle and ellipse outlines and fills, the polygon fill and the
// vertex list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "core/settings.h"
#include "core/state.h"
#include "display/screen.h"
#include "display/view.h"
#include "drawing/effects.h"
#include "drawing/line.h"
#include "drawing/paintbrush.h"
#include "drawing/shapes.h"
#include "history/backup.h"
#include "platform/headless.h"
#include "platform/platform.h"

// Circle and ellipse outlines are drawn in preview mode and the recorded sequence of plots is
// compared with slow reference scans, while fills and rectangles are checked by reading the
// picture's pixels back. For the recording, the fixture replaces the global function pointer
// Display_picture_pixel with Record, which notes each point and passes it on, and puts the real
// one back afterwards. Plotted is shared by the whole process, so a test clears it before every
// further outline it compares. The vertex list is checked through its globals.
extern int64_t Available_memory_override;
#include "tests/support/view_fixture.h"

namespace {

typedef std::vector<std::pair<int, int>> Points;

Points Plotted;
// Holds the display routine that Record replaces, so that recorded points still reach the screen.
void (*Real_display)(int, int, byte);
void Record(int x, int y, byte c) {
  Plotted.push_back({x, y});
  Real_display(x, y, c);
}

// Screen-only plots go to Plotted, in order; the picture starts all colour 0.
class Shapes : public ::testing::Test {
 protected:
  static const int W = 700, H = 500;  // larger than the view: the limits cut it at 639, 435
  // The recording hook goes in last, after the page exists and has been drawn, and Plotted is
  // cleared after that, so a test begins with no points from the setup or from the test before.
  void SetUp() override {
    Default_settings(&Settings);
    ASSERT_TRUE(Start_drawing_page(W, H, 2));
    Init_paintbrush();
    std::memset(Main_page.Pixels, 0, size_t(W) * H);
    Redraw_picture();
    Real_display = Display_picture_pixel;
    Display_picture_pixel = Record;
    Plotted.clear();
  }
  void TearDown() override {
    Display_picture_pixel = Real_display;
    Release_vertex_list();
    Release_paintbrush();
    Free_backup_lists();
    Available_memory_override = -1;
  }
  static byte Pixel(int x, int y) { return Main_page.Pixels[size_t(y) * W + x]; }
  // Counts over the whole picture, including the part outside the view, so pixels written in the
  // wrong place are counted too.
  static int Count_colour(byte c) { return int(std::count(Main_page.Pixels, Main_page.Pixels + size_t(W) * H, c)); }
  // Works on a copy, which leaves the drawing order in Plotted intact.
  static Points Sorted(Points p) {
    std::sort(p.begin(), p.end());
    return p;
  }
};

// The quarter scan as the plain loop it describes; the shape routines find
// the first point of each row directly and must plot the same sequence.
Points Reference_circle(int cx, int cy, int r, int64_t R2) {
  Points p;
  auto inside = [&](int64_t dx, int64_t dy) { return dx * dx + dy * dy <= R2; };
  for (int y = cy - r; y < cy; y++) {
    // -1 means that no point was found in this row. It cannot be mistaken for a column, since the
    // centres and radii used here keep x well above 0.
    int x0 = -1;
    for (int x = cx - r; x < cx; x++)
      if (inside(x - cx, y - cy)) {
        x0 = x;
        break;
      }
    // A row may have no point left of the axis: with R2 = 1 the row above the centre has only dx =
    // -1, and 1 + 1 is more than 1.
    if (x0 < 0) continue;
    // One point of the upper left quarter is mirrored into the other three. The order of the four
    // differs from the one used further along the row, and it matters because whole sequences are
    // compared.
    p.insert(p.end(), {{x0, y}, {2 * cx - x0, y}, {2 * cx - x0, 2 * cy - y}, {x0, 2 * cy - y}});
    for (int x = x0 + 1; x < cx; x++) {
      // Once the pixel above is inside as well, this one belongs to the interior, and so do the
      // rest of the row up to the axis.
      if (inside(x - cx, y - 1 - cy)) break;
      p.insert(p.end(), {{x, y}, {2 * cx - x, y}, {x, 2 * cy - y}, {2 * cx - x, 2 * cy - y}});
    }
  }
  // The scan stops short of both axes, so their four end points are added here. For radius 0 all
  // four are the centre.
  p.insert(p.end(), {{cx, cy - r}, {cx - r, cy}, {cx + r, cy}, {cx, cy + r}});
  return p;
}

Points Reference_ellipse(int cx, int cy, int rx, int ry) {
  Points p;
  // The rule for being inside is not written out again here, so the comparison tests the scan and
  // its order, not that formula.
  auto inside = [&](int64_t dx, int64_t dy) { return Inside_ellipse(dx, dy, rx, ry); };
  for (int y = cy - ry; y < cy; y++) {
    int x0 = -1;
    for (int x = cx - rx; x < cx; x++)
      if (inside(x - cx, y - cy)) {
        x0 = x;
        break;
      }
    if (x0 < 0) continue;
    p.insert(p.end(), {{x0, y}, {2 * cx - x0, y}, {x0, 2 * cy - y}, {2 * cx - x0, 2 * cy - y}});
    for (int x = x0 + 1; x < cx; x++) {
      if (inside(x - cx, y - 1 - cy)) break;
      p.insert(p.end(), {{x, y}, {2 * cx - x, y}, {x, 2 * cy - y}, {2 * cx - x, 2 * cy - y}});
    }
  }
  // Fills the axis column where its left neighbour is outside. Without this a very narrow ellipse
  // would have gaps: with rx = 0 the quarter scan finds nothing and the whole column comes from
  // here. The next loop does the same for the axis row of a flat ellipse.
  for (int y = cy - ry + 1; y <= cy + ry - 1; y++)
    if (!inside(-1, y - cy)) p.push_back({cx, y});
  for (int x = cx - rx + 1; x <= cx + rx - 1; x++)
    if (!inside(x - cx, -1)) p.push_back({x, cy});
  p.insert(p.end(), {{cx, cy - ry}, {cx - rx, cy}, {cx + rx, cy}, {cx, cy + ry}});
  return p;
}

TEST_F(Shapes, CircleOutlines) {
  Draw_circle(100, 100, 0, 0, 1, PREVIEW);
  EXPECT_EQ(Plotted, Points(4, {100, 100})) << "R2 = 0: the centre four times";

  Plotted.clear();
  Draw_circle(100, 100, 1, 2, 1, PREVIEW);
  // The expected points are listed by hand in no drawing order, so both sides are sorted.
  EXPECT_EQ(Sorted(Plotted),
            Sorted({{99, 99}, {101, 99}, {101, 101}, {99, 101}, {100, 99}, {99, 100}, {101, 100}, {100, 101}}))
      << "R2 = 2: a 3 x 3 ring without its centre";

  for (int64_t R2 : {1, 3, 4, 5, 8, 9, 10, 50, 99, 100, 101, 1000, 5000}) {
    Plotted.clear();
    // The radius is the whole part of the root, so R2 = 99 scans with 9, while 100 and 101 both
    // scan with 10.
    int r = int(Integer_sqrt(R2));
    Draw_circle(200, 200, r, R2, 1, PREVIEW);
    EXPECT_EQ(Plotted, Reference_circle(200, 200, r, R2)) << "R2 = " << R2;
  }
}

TEST_F(Shapes, EllipseOutlines) {
  Draw_ellipse(100, 100, 0, 3, 1, PREVIEW);
  Points column;
  for (int y = 97; y <= 103; y++) column.push_back({100, y});
  Points got = Sorted(Plotted);
  // With rx = 0 the centre is plotted as left end, right end and part of the column. The list must
  // already be sorted, as unique removes only neighbouring repeats.
  got.erase(std::unique(got.begin(), got.end()), got.end());
  EXPECT_EQ(got, column) << "rx = 0: the centre column";

  const int radii[][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {5, 2}, {2, 5}, {10, 10}, {40, 3}, {3, 40}, {90, 60}};
  for (auto& r : radii) {
    Plotted.clear();
    Draw_ellipse(200, 200, r[0], r[1], 1, PREVIEW);
    EXPECT_EQ(Plotted, Reference_ellipse(200, 200, r[0], r[1])) << r[0] << " x " << r[1];
  }
}

TEST_F(Shapes, FilledCircleAndEllipse) {
  Fill_circle(50, 50, 2, 4, 7);
  // Five points in the middle row, three in each row next to it and one at the top and bottom: 5 +
  // 6 + 2 = 13.
  EXPECT_EQ(Count_colour(7), 13) << "every point with dx^2 + dy^2 <= 4";
  Fill_ellipse(150, 50, 3, 0, 8);
  for (int x = 147; x <= 153; x++) EXPECT_EQ(Pixel(x, 50), 8) << x;
  EXPECT_EQ(Count_colour(8), 7) << "ry = 0: one row";
  // The clip keeps both fills inside the visible part of the picture.
  Fill_circle(638, 434, 5, 25, 9);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++)
      if (Pixel(x, y) == 9) { ASSERT_TRUE(x <= Limit_visible_right && y <= Limit_visible_bottom) << x << "," << y; }
  // The limits are inclusive: the last visible corner lies one step right of and below the centre
  // and must be filled.
  EXPECT_EQ(Pixel(639, 435), 9);
}

TEST_F(Shapes, RectangleFillStopsAtTheLastVisibleColumnAndRow) {
  ASSERT_EQ(Limit_visible_right, 639);
  ASSERT_EQ(Limit_visible_bottom, 435);
  // Without the limits this would cover x 630 to 690 and y 430 to 499; 10 columns and 6 rows
  // remain.
  Fill_rectangle(690, 430, 630, 499, 4);  // corners in any order
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      bool inside = x >= 630 && x <= 639 && y >= 430 && y <= 435;
      ASSERT_EQ(Pixel(x, y), inside ? 4 : 0) << x << "," << y;
    }
}

// With shade and feedback on, every stamp moves a pixel one colour further,
// so the pixels show how often each was stamped.
TEST_F(Shapes, RectangleOutlineStampsInOrder) {
  // Entries 0 to 15 form one run of colours with a step of 1, so a first stamp on colour 0 gives 1
  // and a second gives 2. The lookups are built only after the entries and the step are set.
  Shade_table& t = Shade_tables[0];
  for (int i = 0; i < SHADE_TABLE_SIZE; i++) t.Entries[i] = BLANK;
  for (int i = 0; i < 16; i++) t.Entries[i] = i;
  t.Step = 1;
  Build_shade_lookups(&t);
  Settings.FX_feedback = 1;
  Update_derived_pointers();
  Switch_shade(true);
  Active_shade_lookup = Shade_forward;
  Draw_rectangle(10, 10, 10, 10, 1);
  EXPECT_EQ(Pixel(10, 10), 2) << "a rectangle at one point stamps it twice";
  Draw_rectangle(24, 20, 20, 22, 1);
  for (int y = 19; y <= 23; y++)
    for (int x = 19; x <= 25; x++) {
      // Top and bottom rows are full, the middle row has only its two ends. A value of 1 at the
      // corners proves that no side stamps them again.
      bool edge = (y == 20 || y == 22) ? (x >= 20 && x <= 24) : (y == 21 && (x == 20 || x == 24));
      EXPECT_EQ(Pixel(x, y), edge ? 1 : 0) << x << "," << y;
    }
  Draw_rectangle(30, 30, 30, 33, 1);  // one column: each middle row stamps left and right
  EXPECT_EQ(Pixel(30, 30), 1);
  EXPECT_EQ(Pixel(30, 31), 2);
  EXPECT_EQ(Pixel(30, 33), 1);
}

TEST_F(Shapes, PolygonFill) {
  struct Case {
    const char* Name;
    std::vector<Vertex> Vertices;
    // The lowest row of a polygon is not filled: the triangle reaches y = 4 but its rows end at 3,
    // and a polygon lying in one row fills nothing. In the shallow edge case the slope crosses row
    // 21 at x = 4.5, and the fill starts at 5.
    std::vector<std::vector<int>> Rows;  // {y, first x, last x}
  };
  const Case cases[] = {
      {"triangle", {{0, 0}, {4, 0}, {0, 4}}, {{0, 0, 4}, {1, 0, 3}, {2, 0, 2}, {3, 0, 1}}},
      {"square", {{10, 10}, {14, 10}, {14, 14}, {10, 14}}, {{10, 10, 14}, {11, 10, 14}, {12, 10, 14}, {13, 10, 14}}},
      {"flat shallow edge", {{0, 20}, {9, 20}, {9, 22}}, {{20, 0, 9}, {21, 5, 9}}},
      {"two vertices", {{3, 30}, {3, 33}}, {{30, 3, 3}, {31, 3, 3}, {32, 3, 3}}},
      {"one row", {{0, 40}, {9, 40}, {5, 40}}, {}},
  };
  for (const Case& c : cases) {
    // Each case is compared with an otherwise empty picture, so the previous shape must be wiped
    // first.
    std::memset(Main_page.Pixels, 0, size_t(W) * H);
    ASSERT_TRUE(Fill_polygon(c.Vertices.data(), int(c.Vertices.size()), 5, DRAW_PIXEL));
    std::vector<byte> expected(size_t(W) * H, 0);
    for (auto& r : c.Rows)
      for (int x = r[1]; x <= r[2]; x++) expected[size_t(r[0]) * W + x] = 5;
    // Limits the report to five pixels a case, so that one misplaced shape does not flood the
    // output.
    int wrong = 0;
    for (int y = 0; y < 60; y++)
      for (int x = 0; x < 60; x++)
        if (Pixel(x, y) != expected[size_t(y) * W + x] && wrong++ < 5)
          ADD_FAILURE() << c.Name << ": " << x << "," << y << " is " << int(Pixel(x, y));
  }
}

// A polygon that reaches beyond the picture writes only the part inside the
// draw limits.
TEST_F(Shapes, PolygonFillIsClippedToTheDrawLimits) {
  // The polygon surrounds the whole picture, so every unfilled pixel is the work of the limits and
  // not of the shape.
  const Vertex v[] = {{-50, -20}, {900, -20}, {900, 700}, {-50, 700}};
  ASSERT_TRUE(Fill_polygon(v, 4, 3, DRAW_PIXEL));
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      bool visible = x <= Limit_visible_right && y <= Limit_visible_bottom;
      ASSERT_EQ(Pixel(x, y), visible ? 3 : 0) << x << "," << y;
    }
}

// A concave shape against a plain point-in-polygon test: every pixel centre
// well inside must be filled, and nothing more than a pixel away from it.
TEST_F(Shapes, ConcavePolygonCoversItsInside) {
  // The vertex at 50,40 cuts a notch from below, so lower rows have two separate spans: row 65 is
  // inside from about 10 to 30 and from 70 to 90.
  const std::vector<Vertex> v = {{10, 10}, {90, 10}, {90, 90}, {50, 40}, {10, 90}};
  ASSERT_TRUE(Fill_polygon(v.data(), int(v.size()), 6, DRAW_PIXEL));
  auto inside = [&](double px, double py) {
    bool in = false;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
      // Counts the edges crossed to the right of the point; an odd number means inside. An edge
      // counts only if its ends lie on different sides of the row, which also keeps horizontal
      // edges out of the division.
      if ((v[i].Y > py) != (v[j].Y > py) &&
          px < double(v[j].X - v[i].X) * (py - v[i].Y) / double(v[j].Y - v[i].Y) + v[i].X)
        in = !in;
    }
    return in;
  };
  for (int y = 0; y < 100; y++)
    for (int x = 0; x < 100; x++) {
      // The pixel and four points 0.9 away from it must all be inside. Pixels closer to an edge
      // may be filled or not, so rounding at the border is left open.
      if (inside(x, y) && inside(x + 0.9, y) && inside(x - 0.9, y) && inside(x, y + 0.9) && inside(x, y - 0.9)) {
        ASSERT_EQ(Pixel(x, y), 6) << x << "," << y;
      }
      bool near = false;
      // Samples seven offsets each way, from -1.2 to 1.2; the bound of 1.3 keeps the last one
      // despite rounding in the sums.
      for (double ox = -1.2; ox < 1.3; ox += 0.4)
        for (double oy = -1.2; oy < 1.3; oy += 0.4) near = near || inside(x + ox, y + oy);
      if (!near) { ASSERT_EQ(Pixel(x, y), 0) << x << "," << y; }
    }
}

TEST_F(Shapes, VertexListHoldsVerticesPerPolygon) {
  // Has to be set before the list is allocated. The vertex given to the allocation counts towards
  // the three, so two more fit.
  Settings.Vertices_per_polygon = 3;
  ASSERT_TRUE(Allocate_vertex_list(1, 2));
  EXPECT_EQ(Vertex_count, 1);
  EXPECT_TRUE(Add_vertex(3, 4));
  EXPECT_TRUE(Add_vertex(5, 6));
  EXPECT_FALSE(Add_vertex(7, 8)) << "the fourth vertex is shown but not stored";
  EXPECT_EQ(Vertex_count, 3);
  EXPECT_EQ(Vertex_list[2].X, 5);
  Release_vertex_list();
  EXPECT_EQ(Vertex_list, nullptr);
  // After the release a vertex is refused, not written through the null list.
  EXPECT_FALSE(Add_vertex(1, 1));
}

}  // namespace
