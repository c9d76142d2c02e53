// Colour reduction of true-colour pictures: median cut, hue grouping and
// ordering, dithering, and the fallback through coarser cubes.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "core/state.h"
#include "palette/reduction.h"
#include "tests/support/fixtures.h"

namespace {

struct Reduced {
  int Result;
  std::vector<byte> Indexes;
  Rgb Colors[256];
};

// Reduces a copy of `rgb` with a palette marked (1, 2, 3) everywhere.
Reduced Reduce(std::vector<byte> rgb, int width, int height) {
  Reduced r;
  for (Rgb& c : r.Colors) c = {1, 2, 3};
  r.Indexes.assign((size_t)width * height, 0xEE);
  r.Result = Reduce_true_color(r.Indexes.data(), rgb.data(), width, height, r.Colors);
  return r;
}

bool Is_marked(const Rgb& c) { return c.R == 1 && c.G == 2 && c.B == 3; }

int Boxes(const Reduced& r) {
  int n = 0;
  while (n < 256 && !Is_marked(r.Colors[n])) n++;
  return n;
}

class Reduction_test : public ::testing::Test {
 protected:
  void SetUp() override { Reduction_first_depth = 0; }
  void TearDown() override { Reduction_first_depth = 0; }
};

TEST_F(Reduction_test, SingleColourGivesOneQuantisedEntry) {
  std::vector<byte> rgb;
  for (int i = 0; i < 50; i++) rgb.insert(rgb.end(), {203, 101, 55});
  Reduced r = Reduce(rgb, 10, 5);
  ASSERT_EQ(r.Result, 0);
  EXPECT_EQ(Last_reduction_depth, 0);
  // Cells of 6, 6 and 5 bits: the mean is the cell's corner.
  EXPECT_EQ(r.Colors[0].R, 200);
  EXPECT_EQ(r.Colors[0].G, 100);
  EXPECT_EQ(r.Colors[0].B, 48);
  EXPECT_EQ(Boxes(r), 1);
  EXPECT_EQ(r.Indexes, std::vector<byte>(50, 0));
}

// 300 colours, each in its own cell of the 6-6-5 cube (blue 0).
std::vector<byte> Distinct_cells(int count) {
  std::vector<byte> rgb;
  for (int i = 0; i < count; i++) rgb.insert(rgb.end(), {(byte)((i % 64) << 2), (byte)((i / 64) << 2), 0});
  return rgb;
}

TEST_F(Reduction_test, ThreeHundredCellsGiveTheFullPalette) {
  Reduced r = Reduce(Distinct_cells(300), 20, 15);
  ASSERT_EQ(r.Result, 0);
  EXPECT_EQ(Boxes(r), 256);
  std::set<int> used(r.Indexes.begin(), r.Indexes.end());
  EXPECT_GT(used.size(), 200u);
}

TEST_F(Reduction_test, ThreeHundredColoursInTwoHundredCells) {
  std::vector<byte> rgb = Distinct_cells(200);
  // 100 more colours that differ only in bits the cube drops.
  for (int i = 0; i < 100; i++) rgb.insert(rgb.end(), {(byte)(((i % 64) << 2) + 1), (byte)(((i / 64) << 2) + 2), 5});
  Reduced r = Reduce(rgb, 30, 10);
  ASSERT_EQ(r.Result, 0);
  EXPECT_EQ(Boxes(r), 200);
  for (int i = 200; i < 256; i++) EXPECT_TRUE(Is_marked(r.Colors[i])) << i;
  for (byte k : r.Indexes) EXPECT_LT(k, 200);
}

TEST_F(Reduction_test, GreyRampEndsAsTwoHueGroupsEachDarkToLight) {
  // Blue has one bit less than red and green, so the mean of a box of greys
  // comes out a little yellow unless its blue lands exactly: two hue groups.
  std::vector<byte> rgb;
  for (int g = 0; g < 256; g++) rgb.insert(rgb.end(), {(byte)g, (byte)g, (byte)g});
  Reduced r = Reduce(rgb, 16, 16);
  ASSERT_EQ(r.Result, 0);
  int n = Boxes(r);
  ASSERT_GT(n, 1);
  auto lightness = [&](int i) { return 30 * r.Colors[i].R + 59 * r.Colors[i].G + 11 * r.Colors[i].B; };
  int runs = 1;
  for (int i = 1; i < n; i++)
    if (lightness(i) < lightness(i - 1)) runs++;
  EXPECT_EQ(runs, 2);
  // The first group is the exact greys, the second the yellowish ones.
  int split = 1;
  while (split < n && lightness(split) >= lightness(split - 1)) split++;
  for (int i = 0; i < split; i++) EXPECT_EQ(r.Colors[i].R, r.Colors[i].B) << i;
  for (int i = split; i < n; i++) {
    EXPECT_EQ(r.Colors[i].R, r.Colors[i].G) << i;
    EXPECT_GT(r.Colors[i].R, r.Colors[i].B) << i;
  }
}

TEST_F(Reduction_test, ExactColoursAreNotDithered) {
  // Colours that are their cells' corners: no error, so no dithering.
  std::vector<byte> f = F_picture(30, 20), rgb;
  const byte colors[4][3] = {{0, 0, 0}, {200, 0, 0}, {0, 160, 0}, {0, 0, 240}};
  for (byte k : f) rgb.insert(rgb.end(), colors[k], colors[k] + 3);
  Reduced r = Reduce(rgb, 30, 20);
  ASSERT_EQ(r.Result, 0);
  ASSERT_EQ(Boxes(r), 4);
  // Ordered by hue, then lightness: black and red (hue 0), green, blue.
  EXPECT_EQ(r.Indexes, f);
  EXPECT_EQ(r.Colors[1].R, 200);
  EXPECT_EQ(r.Colors[2].G, 160);
  EXPECT_EQ(r.Colors[3].B, 240);
}

TEST_F(Reduction_test, DitheringOnlyWritesBoxNumbersAndKeepsTheAverage) {
  // A smooth two-colour gradient reduced to few boxes.
  const int w = 64, h = 48;
  std::vector<byte> rgb;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) rgb.insert(rgb.end(), {(byte)(x * 4), (byte)(y * 5), (byte)((x + y) * 2)});
  Reduced r = Reduce(rgb, w, h);
  ASSERT_EQ(r.Result, 0);
  int n = Boxes(r);
  double sum_in = 0, sum_out = 0;
  for (int i = 0; i < w * h; i++) {
    ASSERT_LT(r.Indexes[i], n);
    sum_in += rgb[3 * i];
    sum_out += r.Colors[r.Indexes[i]].R;
  }
  // Error diffusion keeps the mean level within a few steps.
  EXPECT_NEAR(sum_out / (w * h), sum_in / (w * h), 4.0);
}

TEST_F(Reduction_test, OnePixelAndOneColumnPictures) {
  Reduced one = Reduce({255, 255, 255}, 1, 1);
  ASSERT_EQ(one.Result, 0);
  EXPECT_EQ(one.Indexes[0], 0);
  std::vector<byte> column;
  for (int y = 0; y < 40; y++) column.insert(column.end(), {(byte)(y * 6), 0, (byte)(255 - y * 6)});
  Reduced c = Reduce(column, 1, 40);
  ASSERT_EQ(c.Result, 0);
  for (byte k : c.Indexes) EXPECT_LT(k, Boxes(c));
}

TEST_F(Reduction_test, CoarserCubesWhenTheFinerOnesCannotBeHad) {
  Reduction_first_depth = 9;  // only (3, 3, 2) is left
  std::vector<byte> rgb;
  for (int i = 0; i < 4; i++) rgb.insert(rgb.end(), {203, 101, 55});
  Reduced r = Reduce(rgb, 2, 2);
  ASSERT_EQ(r.Result, 0);
  EXPECT_EQ(Last_reduction_depth, 9);
  EXPECT_EQ(r.Colors[0].R, 192);
  EXPECT_EQ(r.Colors[0].G, 96);
  EXPECT_EQ(r.Colors[0].B, 0);

  Reduction_first_depth = CUBE_DEPTH_COUNT;  // none at all
  Reduced none = Reduce(rgb, 2, 2);
  EXPECT_EQ(none.Result, 1);
  EXPECT_EQ(none.Indexes, std::vector<byte>(4, 0xEE));
  EXPECT_TRUE(Is_marked(none.Colors[0]));
}

}  // namespace
