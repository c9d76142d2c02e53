// Gradation presets, the gradient pixel with its three methods, and the
// gradient sphere and ellipse.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "core/settings.h"
#include "display/view.h"
#include "drawing/effects.h"
#include "drawing/gradient.h"
#include "drawing/random.h"
#include "drawing/shapes.h"

namespace {

// Runs the gradient code with its output diverted: Gradient_target points at Record, so drawn
// pixels land in the map Put, keyed by coordinates, and no page is touched. A test first chooses a
// preset, then either asks Colour for single pixels or draws a whole shape and compares the map
// with points and colours worked out independently. Put is shared by all the tests, so the fixture
// empties it before each one.
std::map<std::pair<int, int>, int> Put;
void Record(int x, int y, byte c) { Put[{x, y}] = c; }

class Gradient : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(Gradation_presets, 0, sizeof Gradation_presets);
    Gradient_target = Record;
    Put.clear();
    Limit_left = Limit_top = 0;
    Limit_right = Limit_visible_right = 999;
    Limit_bottom = Limit_visible_bottom = 999;
  }
  // The presets are cleared before slot 0 is selected, so the range left for the next test comes
  // from a zeroed preset.
  void TearDown() override {
    Gradient_target = Draw_pixel;
    std::memset(Gradation_presets, 0, sizeof Gradation_presets);
    Select_gradation(0);
  }
  static void Preset(int start, int end, int inverted, int mix, int method) {
    Gradation_presets[3] = {byte(start), byte(end), inverted, mix, method};
    Select_gradation(3);
  }
  // Draws one pixel at position p out of T and reads it back through Record. A point that was not
  // drawn would read as 0.
  static int Colour(int64_t p, int64_t T, int x = 0, int y = 0) {
    Gradient_pixel(p, T, x, y);
    return Put[{x, y}];
  }
};

TEST_F(Gradient, StartsOnColourZero) {
  Select_gradation(0);
  EXPECT_EQ(Gradient_range, 1);
  EXPECT_EQ(Gradient_random_factor, 1);
  for (int p : {0, 50, 100}) EXPECT_EQ(Colour(p, 100), 0);
}

TEST_F(Gradient, BasicRunsThroughTheRangeInFourSteps) {
  Preset(10, 13, 0, 0, BASIC);
  EXPECT_EQ(Gradient_range, 4);
  // With T = 100 the offset T >> 7 is 0, so steps fall exactly at 25, 50 and 75; p = 100 would
  // give step 4 and is held at 3.
  for (int p = 0; p <= 100; p++) EXPECT_EQ(Colour(p, 100), 10 + (p < 25 ? 0 : p < 50 ? 1 : p < 75 ? 2 : 3)) << p;
  Preset(10, 13, 1, 0, BASIC);
  for (int p = 0; p <= 100; p++) EXPECT_EQ(Colour(p, 100), 13 - (p < 25 ? 0 : p < 50 ? 1 : p < 75 ? 2 : 3)) << p;
}

TEST_F(Gradient, DitheringDependsOnThePixel) {
  // w / 100 is the basic step; q is the quarter and e the eighth of a step that the remainder
  // falls in. For p = 41, w = 164: step 1, remainder 64, e = 64 * 8 / 100 = 5.
  struct Case {
    int Method;
    int P, X, Y, Want;
  };
  // n = 4, T = 100, no mix: w = 4p.
  const Case cases[] = {
      {DITHERED, 25, 0, 0, 20},                                         // q = 0, x + y even: one step down
      {DITHERED, 25, 1, 0, 21},                                         // odd: unchanged
      {DITHERED, 24, 1, 0, 21},                                         // q = 3, odd: one step up
      {DITHERED, 24, 0, 0, 20},        {DITHERED, 0, 0, 0, 20},         // never below the range
      {EXTRA_DITHERED, 25, 0, 0, 20},                                   // e = 0, even
      {EXTRA_DITHERED, 30, 0, 0, 20},                                   // e = 1, x and y even
      {EXTRA_DITHERED, 30, 1, 0, 21},  {EXTRA_DITHERED, 35, 2, 2, 21},  // e = 3: unchanged
      {EXTRA_DITHERED, 41, 0, 1, 22},                                   // e = 5, x even, y odd
      {EXTRA_DITHERED, 41, 0, 0, 21},  {EXTRA_DITHERED, 49, 1, 0, 22},  // e = 7, odd
      {EXTRA_DITHERED, 100, 1, 0, 23},                                  // never above it
  };
  for (const Case& c : cases) {
    Preset(20, 23, 0, 0, c.Method);
    EXPECT_EQ(Colour(c.P, 100, c.X, c.Y), c.Want)
        << "method " << c.Method << " p " << c.P << " at " << c.X << "," << c.Y;
  }
}

TEST_F(Gradient, MixDrawsOneRandomValueAndStaysInTheRange) {
  Preset(40, 47, 0, 255, BASIC);
  Random_state = 1;
  for (int p = 0; p <= 1000; p++) {
    int c = Colour(p, 1000, p, 0);
    ASSERT_GE(c, 40);
    ASSERT_LE(c, 47);
  }
  // Replaying 1001 draws from the same seed must end in the same state, which proves one draw per
  // pixel.
  uint32_t after = Random_state;
  Random_state = 1;
  for (int i = 0; i <= 1000; i++) Random();
  EXPECT_EQ(after, Random_state);
}

TEST_F(Gradient, SphereBrightensAwayFromTheLightPoint) {
  Preset(100, 115, 0, 0, BASIC);
  const int cx = 50, cy = 50, R2 = 400;
  Gradient_sphere(cx, cy, 20, R2, cx, cy);  // light at the centre: T = R2
  int points = 0;
  for (auto& [xy, c] : Put) {
    int64_t d2 = Squared_distance(cx, cy, xy.first, xy.second);
    ASSERT_LE(d2, R2);
    // Here j = -(400 >> 7) = -3, which delays each step slightly: d2 = 25 gives 397 / 400 = 0, and
    // d2 = 26 gives 413 / 400 = 1.
    int64_t j = -((int64_t(1) * R2) >> 7);
    int64_t v = (d2 * 16 + j) / R2;
    if (v < 0) v = 0;
    if (v > 15) v = 15;
    ASSERT_EQ(c, 100 + v) << xy.first << "," << xy.second;
    points++;
  }
  // Drawn points are distinct and already known to lie in the circle, so equal counts mean no
  // holes.
  int inside = 0;
  for (int y = 30; y <= 70; y++)
    for (int x = 30; x <= 70; x++) inside += Squared_distance(cx, cy, x, y) <= R2;
  EXPECT_EQ(points, inside);
  EXPECT_EQ((Put[{50, 50}]), 100);
}

TEST_F(Gradient, EllipseCoversTheFilledEllipse) {
  Preset(0, 255, 0, 0, BASIC);
  Gradient_ellipse(100, 100, 30, 10, 80, 95);
  int inside = 0;
  for (int y = 90; y <= 110; y++)
    for (int x = 70; x <= 130; x++) inside += Inside_ellipse(x - 100, y - 100, 30, 10);
  // The size is taken before the lookups below, since operator[] adds any point it does not find.
  EXPECT_EQ(int(Put.size()), inside);
  // The light point is darkest, the far end brightest.
  EXPECT_LT((Put[{80, 95}]), (Put[{125, 100}]));
}

}  // namespace
