// Flood fill, replace colour, the pseudo-random generator and the spray.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <queue>
#include <vector>

#include "core/settings.h"
#include "core/state.h"
#include "display/screen.h"
#include "display/view.h"
#include "drawing/effects.h"
#include "drawing/fill.h"
#include "drawing/paintbrush.h"
#include "drawing/random.h"
#include "drawing/spray.h"
#include "history/backup.h"
#include "palette/color_match.h"
#include "platform/headless.h"
#include "platform/platform.h"

// Drives the fill, colour replacement and spray code through the program's globals and checks the
// resulting picture memory pixel by pixel. The fixture builds a page of colour 0 before each test;
// a test then sets the brush position, stencil, effect or spray globals and calls one operation,
// so those globals must be set before the call. The connected area search is also tested apart
// from the page, on small arrays, against a simple reference search. Where the random sequence
// matters, the generator's state is set first.
extern int64_t Available_memory_override;
#include "tests/support/view_fixture.h"

namespace {

// A 700 x 500 picture, larger than the 640 x 436 view: the draw limits end at
// column 639 and row 435.
class Fill : public ::testing::Test {
 protected:
  static const int W = 700, H = 500;
  // Defaults come first so that settings changed by an earlier test do not carry over. The pixels
  // are cleared directly in memory, which the display does not notice, hence the redraw at the
  // end.
  void SetUp() override {
    Default_settings(&Settings);
    ASSERT_TRUE(Start_drawing_page(W, H, 3));
    Init_paintbrush();
    Init_spray();
    std::memset(Main_page.Pixels, 0, size_t(W) * H);
    Redraw_picture();
  }
  void TearDown() override {
    Release_paintbrush();
    Free_backup_lists();
    Available_memory_override = -1;
  }
  // Row-major access without a bounds check: x must stay below W and y below H. It returns a
  // reference, so tests both write and read through it.
  static byte& Pixel(int x, int y) { return Main_page.Pixels[size_t(y) * W + x]; }
  // Flood_fill takes only the colour; the start point travels through the brush globals, which
  // must be set before the call.
  static void Fill_at(int x, int y, byte c) {
    Paintbrush_x = x;
    Paintbrush_y = y;
    Flood_fill(c);
  }
  // Returns a copy, so a snapshot taken before an operation is not altered by it.
  static std::vector<byte> Picture() { return std::vector<byte>(Main_page.Pixels, Main_page.Pixels + size_t(W) * H); }
};

TEST_F(Fill, SinglePixelOfItsOwnColour) {
  std::memset(Main_page.Pixels, 1, size_t(W) * H);
  Pixel(10, 10) = 2;
  std::vector<byte> expected = Picture();
  // Only the clicked pixel has colour 2, so the region is that one pixel and the surrounding 1s
  // must stay.
  expected[size_t(10) * W + 10] = 5;
  Fill_at(10, 10, 5);
  EXPECT_EQ(Picture(), expected);
}

TEST_F(Fill, DoesNotLeakThroughADiagonalGap) {
  std::memset(Main_page.Pixels, 4, size_t(W) * H);
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 3; x++) {
      // The squares cover 10..12 and 13..15, so (12,12) and (13,13) touch only diagonally. A fill
      // that stepped diagonally would reach the second square; one that steps along rows and
      // columns stops.
      Pixel(10 + x, 10 + y) = 3;  // two squares touching at one corner
      Pixel(13 + x, 13 + y) = 3;
    }
  Fill_at(11, 11, 7);
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 3; x++) {
      EXPECT_EQ(Pixel(10 + x, 10 + y), 7);
      EXPECT_EQ(Pixel(13 + x, 13 + y), 3);
    }
  EXPECT_EQ(Pixel(13, 12), 4);
}

TEST_F(Fill, StopsAtTheEdgeOfTheVisibleArea) {
  Fill_at(5, 5, 9);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) ASSERT_EQ(Pixel(x, y), (x <= 639 && y <= 435) ? 9 : 0) << x << "," << y;
  // A click outside the limits does nothing.
  std::vector<byte> before = Picture();
  // Column 650 and row 440 are inside the 700 x 500 picture but past the draw limits, so it is the
  // limits that refuse the click, not the picture's edge.
  Fill_at(650, 5, 1);
  Fill_at(5, 440, 1);
  EXPECT_EQ(Picture(), before);
}

TEST_F(Fill, StencilProtectingTheAreaChangesNothing) {
  for (int x = 0; x < W; x++) Pixel(x, 20) = 6;
  // Stencil entries are indexed by the colour to protect. The area is colour 0, so entry 0 blocks
  // the whole fill; clearing that entry while the stencil stays on lets the same click through.
  Stencil[0] = true;
  Switch_stencil(true);
  std::vector<byte> before = Picture();
  Fill_at(5, 5, 9);
  EXPECT_EQ(Picture(), before);
  Stencil[0] = false;
  Fill_at(5, 5, 9);
  EXPECT_EQ(Pixel(5, 5), 9);
  EXPECT_EQ(Pixel(5, 19), 9);
  EXPECT_EQ(Pixel(5, 21), 0) << "the row of 6 walls the area in";
}

// The fill is one stroke for the effects: they read the picture from before
// it even with feedback on.  Smooth from the left neighbour only carries the
// wall's colour one column into the area, not across it.
TEST_F(Fill, EffectsReadThePictureBeforeTheFill) {
  // In a grey ramp, colour number and brightness are equal, so a smoothed result of brightness 5
  // matches back to colour 5 and the expectations can be exact.
  for (int i = 0; i < 256; i++) Main_page.Palette[i] = {byte(i), byte(i), byte(i)};
  std::memset(Excluded_colors, 0, sizeof Excluded_colors);
  for (int y = 0; y < H; y++) Pixel(0, y) = 5;
  std::memset(Smooth_matrix, 0, sizeof Smooth_matrix);
  Smooth_matrix[1] = 2;  // column offset -1, row offset 0 (even: no rounding step)
  Settings.FX_feedback = 1;
  Update_derived_pointers();
  Switch_smooth(true);
  // Column 1 reads the wall's 5 on its left. Column 2 must read the old 0 of column 1; if it read
  // the fresh 5 instead, the 5 would be carried from column to column up to 639.
  Fill_at(300, 5, 3);
  Switch_smooth(false);
  EXPECT_EQ(Pixel(1, 0), 5);
  EXPECT_EQ(Pixel(1, 435), 5);
  EXPECT_EQ(Pixel(2, 0), 0) << "the effect saw its own writes";
  EXPECT_EQ(Pixel(639, 200), 0);
}

// The area of (sx, sy) within the rectangle by a plain breadth-first search,
// compared with Find_fill_area's marks and box.
::testing::AssertionResult Same_as_plain_search(const std::vector<byte>& pixels, int w, int left, int top, int right,
                                                int bottom, int sx, int sy) {
  // Marks cover only the rectangle, while pixels use the full picture width w. With left 3, top 2
  // and right 55, mw is 53: pixel (10,5) of a picture 61 wide is pixels[315] but marks[166]. The
  // start point must lie inside the rectangle.
  const int mw = right - left + 1;
  std::vector<byte> marks(size_t(mw) * (bottom - top + 1), 0);
  Fill_box box;
  if (!Find_fill_area(pixels.data(), w, left, top, right, bottom, sx, sy, marks.data(), &box))
    return ::testing::AssertionFailure() << "no area";
  std::vector<byte> want(marks.size(), 0);
  const byte c0 = pixels[size_t(sy) * w + sx];
  std::queue<std::pair<int, int>> q;
  q.push({sx, sy});
  want[size_t(sy - top) * mw + (sx - left)] = 1;
  Fill_box wbox = {sx, sy, sx, sy};
  while (!q.empty()) {
    auto [x, y] = q.front();
    q.pop();
    wbox = {std::min(wbox.Left, x), std::min(wbox.Top, y), std::max(wbox.Right, x), std::max(wbox.Bottom, y)};
    const int d[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (auto& o : d) {
      int nx = x + o[0], ny = y + o[1];
      if (nx < left || nx > right || ny < top || ny > bottom) continue;
      byte& m = want[size_t(ny - top) * mw + (nx - left)];
      if (m || pixels[size_t(ny) * w + nx] != c0) continue;
      // Marking when queued, not when taken out, keeps a pixel with several neighbours in the area
      // from entering the queue twice.
      m = 1;
      q.push({nx, ny});
    }
  }
  // Marks are compared before the box, so a failure names the first wrong pixel. The index is
  // turned back into picture coordinates: 166 with mw 53 gives column 3 + 7 and row 2 + 3.
  for (size_t i = 0; i < marks.size(); i++)
    if (marks[i] != want[i])
      return ::testing::AssertionFailure()
             << "pixel " << left + int(i % mw) << "," << top + int(i / mw) << (want[i] ? " left out" : " taken in");
  if (box.Left != wbox.Left || box.Top != wbox.Top || box.Right != wbox.Right || box.Bottom != wbox.Bottom)
    return ::testing::AssertionFailure() << "bounding box";
  return ::testing::AssertionSuccess();
}

// Random pictures of two colours against a plain breadth-first search.
TEST_F(Fill, AreaIsExactlyTheConnectedRegion) {
  const int w = 61, h = 47, left = 3, top = 2, right = 55, bottom = 40;
  std::vector<byte> pixels(size_t(w) * h);
  uint32_t seed = 12345;
  for (int round = 0; round < 40; round++) {
    int density = 30 + round;  // percent of walls
    for (byte& p : pixels) {
      // Unsigned arithmetic wraps, so the pictures are the same on every run and a failing round
      // can be repeated. The upper bits are used because the low bits of such a generator repeat
      // quickly.
      seed = seed * 1103515245u + 12345u;
      p = ((seed >> 16) % 100) < uint32_t(density) ? 1 : 0;
    }
    // The start moves with the round and may land on a wall; the region searched is then the
    // connected wall pixels, as the reference takes its colour from the start pixel.
    int sx = left + round % (right - left + 1), sy = top + (round * 7) % (bottom - top + 1);
    EXPECT_TRUE(Same_as_plain_search(pixels, w, left, top, right, bottom, sx, sy)) << "round " << round;
  }
}

// Shapes whose parts meet only far from where they start: serpentine
// corridors in rows and in columns, a spiral, and combs whose teeth join at
// the bottom or at the top.
TEST_F(Fill, WindingAreasAreFoundWhole) {
  const int n = 41;
  auto blank = [&] { return std::vector<byte>(size_t(n) * n, 0); };
  std::vector<std::pair<const char*, std::vector<byte>>> shapes;
  std::vector<byte> rows = blank(), columns = blank(), spiral = blank(), comb_down = blank(), comb_up = blank();
  for (int k = 1; k < n; k += 2) {
    for (int i = 0; i < n; i++) {
      rows[size_t(k) * n + i] = 1;
      columns[size_t(i) * n + k] = 1;
    }
    // The opening alternates between the two ends: wall 1 opens at 40, wall 3 at 0, wall 5 at 40.
    // The corridor must therefore be followed along its full length to get from one side to the
    // other.
    const int gap = (k / 2) % 2 == 0 ? n - 1 : 0;
    rows[size_t(k) * n + gap] = 0;
    columns[size_t(gap) * n + k] = 0;
    for (int i = 0; i < n - 1; i++) {
      comb_down[size_t(i) * n + k] = 1;    // teeth meet in the last row
      comb_up[size_t(i + 1) * n + k] = 1;  // teeth meet in the first row
    }
  }
  // A wall spiralling in, one pixel wide, corridors one pixel wide.
  {
    int x0 = 1, y0 = 1, x1 = n - 2, y1 = n - 2;
    while (x0 <= x1 && y0 <= y1) {
      for (int x = x0; x <= x1; x++) spiral[size_t(y0) * n + x] = 1;
      for (int y = y0; y <= y1; y++) spiral[size_t(y) * n + x1] = 1;
      for (int x = x0; x <= x1; x++) spiral[size_t(y1) * n + x] = 1;
      for (int y = y0 + 2; y <= y1; y++) spiral[size_t(y) * n + x0] = 1;
      x0 += 2;
      y0 += 2;
      x1 -= 2;
      y1 -= 2;
      if (x0 - 1 <= x1) spiral[size_t(y0 - 1) * n + x0 - 1] = 1;
    }
  }
  shapes = {{"rows", rows}, {"columns", columns}, {"spiral", spiral}, {"comb down", comb_down}, {"comb up", comb_up}};
  for (const auto& [name, pixels] : shapes)
    for (int sy : {0, n / 2, n - 1})
      for (int sx : {0, 2, n / 2, n - 1}) {
        EXPECT_TRUE(Same_as_plain_search(pixels, n, 0, 0, n - 1, n - 1, sx, sy)) << name << " from " << sx << "," << sy;
        // The smaller rectangle leaves out row 0, row 40, column 0 and column 40, where the
        // serpentines and combs join up. Their corridors become separate areas, so a search that
        // looked past the rectangle would take in too much. Clamping keeps the start inside: 0
        // becomes column 1 or row 2.
        EXPECT_TRUE(
            Same_as_plain_search(pixels, n, 1, 2, n - 3, n - 2, std::clamp(sx, 1, n - 3), std::clamp(sy, 2, n - 2)))
            << name << " in a smaller rectangle from " << sx << "," << sy;
      }
}

TEST_F(Fill, ReplaceColourChangesTheWholePicture) {
  Pixel(3, 3) = 5;
  Pixel(699, 499) = 5;  // outside the visible area: replaced too
  Pixel(100, 100) = 6;
  // The colour to replace is read from the picture at the brush position, here the 5 at (3,3).
  Paintbrush_x = 3;
  Paintbrush_y = 3;
  Sieve_on = true;  // the sieve does not apply
  std::memset(Sieve, 0, sizeof Sieve);
  Replace_color(8);
  EXPECT_EQ(Pixel(3, 3), 8);
  EXPECT_EQ(Pixel(699, 499), 8);
  EXPECT_EQ(Pixel(100, 100), 6);
  EXPECT_EQ(Pixel(0, 0), 0);
  Sieve_on = false;

  std::vector<byte> before = Picture();
  Replace_color(8);  // already the new colour
  EXPECT_EQ(Picture(), before);
  Stencil[8] = true;
  Switch_stencil(true);
  Replace_color(9);
  EXPECT_EQ(Picture(), before) << "the stencil protects the colour";
  // The stencil is switched off as well, so only the position can stop the call. Column 700 of row
  // 3 would index pixel (0,4), which is 0, and an unchecked read would turn the picture's 0s into
  // 9.
  Paintbrush_x = W;  // outside the picture
  Switch_stencil(false);
  Replace_color(9);
  EXPECT_EQ(Picture(), before);
}

TEST(Random, FirstValues) {
  // The generator keeps its state in a global that spraying may advance, so it is set here. Exact
  // values pin the sequence, and a changed formula fails at once.
  Random_state = 1;
  EXPECT_EQ(Random(), 41);
  EXPECT_EQ(Random(), 18467);
  EXPECT_EQ(Random(), 6334);
}

TEST_F(Fill, MonoSprayOfSizeOneStampsAtThePosition) {
  // At size 1 the only possible offset is 0, so the drops of the burst all land on the same pixel,
  // whatever the flow.
  Spray_size = 1;
  Spray_mono_flow = 20;
  Paintbrush_x = 50;
  Paintbrush_y = 60;
  Active_shade_lookup = Shade_forward;
  Spray_once(1);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) ASSERT_EQ(Pixel(x, y), (x == 50 && y == 60) ? Fore_color : 0) << x << "," << y;
}

TEST_F(Fill, MonoSprayStaysInsideItsDisc) {
  Spray_size = 10;  // even: offsets -5..4
  Spray_mono_flow = 99;
  Paintbrush_x = 100;
  Paintbrush_y = 100;
  Back_color = 3;
  // A fixed state makes the dots repeatable, so the minimum count below does not depend on chance.
  Random_state = 1;
  for (int i = 0; i < 20; i++) Spray_once(2);
  int dots = 0;
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++)
      if (Pixel(x, y)) {
        dots++;
        ASSERT_EQ(Pixel(x, y), 3);
        int dx = x - 100, dy = y - 100;
        // The square of offsets is cut to a disc of radius 5: (-5,0) gives 25 and is allowed,
        // (4,4) gives 32 and is not.
        ASSERT_LE(dx * dx + dy * dy, 25);
        ASSERT_TRUE(dx >= -5 && dx <= 4 && dy >= -5 && dy <= 4);
      }
  // Counts distinct pixels, not drops, since drops may overlap. The disc has 79 positions, and the
  // minimum keeps the checks above from passing on an empty picture.
  EXPECT_GT(dots, 30);
}

TEST_F(Fill, MultiSprayUsesTheFlowOfEachColour) {
  Spray_mode = MULTI;
  Spray_size = 5;
  Spray_flow[5] = 40;
  Spray_flow[200] = 40;
  Paintbrush_x = 100;
  Paintbrush_y = 100;
  Active_shade_lookup = Shade_forward;
  Spray_once(1);
  int fives = 0, others = 0;
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      // Colour 200 is accepted but not required; anything other than 0, 5 or 200 would mean a
      // colour without a flow was sprayed.
      if (Pixel(x, y) == 5) fives++;
      else if (Pixel(x, y) != 0 && Pixel(x, y) != 200) others++;
    }
  EXPECT_GT(fives, 0);
  EXPECT_EQ(others, 0);

  // Dots of 5 and 200 left from the first burst would fail the check for 9, so the picture is
  // cleared.
  std::memset(Main_page.Pixels, 0, size_t(W) * H);
  Back_color = 9;
  Spray_once(2);  // the right button sprays Back_color for every flow
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) ASSERT_TRUE(Pixel(x, y) == 0 || Pixel(x, y) == 9);
}

TEST_F(Fill, SprayPausesAfterEachBurst) {
  Spray_delay = 3;
  uint32_t before = Milliseconds();
  Spray_once(1);
  // The equality is exact, so it relies on a clock that moves by the requested waits and not by
  // running time.
  EXPECT_EQ(Milliseconds() - before, 3u * SPRAY_DELAY_STEP_MS);
  Spray_delay = 0;
  before = Milliseconds();
  Spray_once(1);
  EXPECT_EQ(Milliseconds() - before, 0u);
}

TEST_F(Fill, SprayFlowEdits) {
  Spray_init = 7;
  Spray_mark_color(1);
  Spray_mark_color(2);
  // A nonzero flow means marked, so marking colour 3 again must not reset 49 to the initial 7.
  Spray_flow[3] = 49;
  Spray_mark_color(3);  // a marked colour keeps its flow
  EXPECT_EQ(Spray_flow[1], 7);
  EXPECT_EQ(Spray_flow[3], 49);
  // Flows stop at 49: colour 1 goes from 7 to 8, while colour 3 stays.
  Spray_add_to_flows(1);
  EXPECT_EQ(Spray_flow[1], 8);
  EXPECT_EQ(Spray_flow[3], 49);
  EXPECT_EQ(Spray_flow[0], 0) << "unmarked colours stay unmarked";
  Spray_double_flows();
  EXPECT_EQ(Spray_flow[1], 16);
  EXPECT_EQ(Spray_flow[3], 49);
  // Halving 1 in integers would give 0, which means unmarked, so the result is held at 1. Colour 1
  // goes from 16 to 8.
  Spray_flow[4] = 1;
  Spray_halve_flows();
  EXPECT_EQ(Spray_flow[1], 8);
  EXPECT_EQ(Spray_flow[4], 1);
  Spray_flow[1] = 1;
  Spray_add_to_flows(-1);
  EXPECT_EQ(Spray_flow[1], 1) << "a marked colour keeps at least 1";
  Spray_unmark_color(1);
  EXPECT_EQ(Spray_flow[1], 0);
  Spray_clear_flows();
  EXPECT_EQ(std::count(Spray_flow, Spray_flow + 256, 0), 256);
}

}  // namespace
