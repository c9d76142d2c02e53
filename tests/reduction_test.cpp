// ctest-labels: unit asan
// Colour reduction of true-colour pictures: pictures of few colours kept
// exactly, median cut, hue grouping and ordering, the nearest-colour map,
// dithering with its error limit, how closely photo-like pictures come back,
// and the fallback through coarser cubes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "core/settings.h"
#include "core/state.h"
#include "palette/reduction.h"
#include "tests/support/fixtures.h"
#include "tests/support/photo.h"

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

// The classic method (the Reduction setting's "classic").
class Reduction_test : public ::testing::Test {
 protected:
  void SetUp() override {
    Reduction_first_depth = 0;
    Settings.Reduction = REDUCTION_CLASSIC;
  }
  void TearDown() override {
    Reduction_first_depth = 0;
    Default_settings(&Settings);
  }
};

// Colour k of a picture of n distinct colours, (0, 127, 0) among them.
Rgb Distinct_color(int k) {
  if (k == 1) return {0, 127, 0};
  uint32_t v = (uint32_t)k * 40503u;  // distinct below 414 colours
  return {(byte)(v >> 16), (byte)(v >> 8), (byte)v};
}

// w x h pixels using `colors` distinct colours, each at least once.
std::vector<byte> Picture_of_colors(int colors, int width, int height) {
  std::vector<byte> rgb;
  for (int i = 0; i < width * height; i++) {
    int k = i < colors ? i : (i * 7919) % colors;
    Rgb c = Distinct_color(k);
    rgb.insert(rgb.end(), {c.R, c.G, c.B});
  }
  return rgb;
}

TEST_F(Reduction_test, AtMost256ColoursAreKeptExactly) {
  const struct {
    int Colors, Width, Height;
  } cases[] = {{1, 10, 5}, {2, 7, 3}, {66, 32, 32}, {256, 40, 30}, {256, 16, 16}};
  for (const auto& c : cases) {
    std::vector<byte> rgb = Picture_of_colors(c.Colors, c.Width, c.Height);
    Reduced r = Reduce(rgb, c.Width, c.Height);
    ASSERT_EQ(r.Result, 0) << c.Colors;
    EXPECT_EQ(Last_reduction_depth, -1) << c.Colors;
    EXPECT_EQ(Boxes(r), c.Colors) << c.Colors;
    EXPECT_EQ(Indexes_to_rgb(r.Indexes, r.Colors), rgb) << c.Colors;
    for (byte k : r.Indexes) EXPECT_LT(k, c.Colors);
  }
  // One more colour takes the median cut, and no longer comes back exactly.
  std::vector<byte> rgb = Picture_of_colors(257, 20, 20);
  Reduced r = Reduce(rgb, 20, 20);
  ASSERT_EQ(r.Result, 0);
  EXPECT_EQ(Last_reduction_depth, 0);
  EXPECT_NE(Indexes_to_rgb(r.Indexes, r.Colors), rgb);
}

TEST_F(Reduction_test, SingleColourKeepsItsExactColour) {
  std::vector<byte> rgb;
  for (int i = 0; i < 50; i++) rgb.insert(rgb.end(), {203, 101, 55});
  Reduced r = Reduce(rgb, 10, 5);
  ASSERT_EQ(r.Result, 0);
  EXPECT_EQ(r.Colors[0].R, 203);
  EXPECT_EQ(r.Colors[0].G, 101);
  EXPECT_EQ(r.Colors[0].B, 55);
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

TEST_F(Reduction_test, GreyRampIsOrderedDarkToLight) {
  // All greys have hue 0: one group, ordered by lightness alone.
  std::vector<byte> rgb;
  for (int g = 0; g < 256; g++) {
    byte v = (byte)((g * 73) & 255);  // every grey once, not in order
    rgb.insert(rgb.end(), {v, v, v});
  }
  Reduced r = Reduce(rgb, 16, 16);
  ASSERT_EQ(r.Result, 0);
  // Lightness is truncated from reals, so two neighbouring greys may share
  // a lightness and keep the order they came in.
  std::set<int> greys;
  for (int i = 0; i < 256; i++) {
    EXPECT_EQ(r.Colors[i].R, r.Colors[i].B);
    EXPECT_LE(abs(r.Colors[i].R - i), 1) << i;
    greys.insert(r.Colors[i].G);
  }
  EXPECT_EQ(greys.size(), 256u);
}

TEST_F(Reduction_test, FewColoursAreOrderedByHueThenLightness) {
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
  std::vector<byte> rgb = Distinct_cells(300);
  Reduced r = Reduce(rgb, 20, 15);
  ASSERT_EQ(r.Result, 0);
  EXPECT_EQ(Last_reduction_depth, 9);
  // Red in 8 steps, green below 32 and blue 0: 8 cells of (3, 3, 2).
  EXPECT_EQ(Boxes(r), 8);
  for (byte k : r.Indexes) EXPECT_LT(k, 8);

  Reduction_first_depth = CUBE_DEPTH_COUNT;  // none at all
  Reduced none = Reduce(rgb, 20, 15);
  EXPECT_EQ(none.Result, 1);
  EXPECT_EQ(none.Indexes, std::vector<byte>(300, 0xEE));
  EXPECT_TRUE(Is_marked(none.Colors[0]));
  // A picture of few colours needs no cube.
  Reduced few = Reduce(Picture_of_colors(3, 2, 2), 2, 2);
  EXPECT_EQ(few.Result, 0);
  EXPECT_EQ(Boxes(few), 3);
}

// ---------------------------------------------------------------- nearest map

TEST(Nearest_map, BlockSearchGivesTheBruteForceMap) {
  struct Case {
    const char* Name;
    Cube_depth Depth;
    int Count;
  };
  const Case cases[] = {
      {"one entry", {6, 6, 5}, 1},      {"two entries", {5, 5, 4}, 2},     {"a few", {6, 6, 5}, 17},
      {"full palette", {6, 6, 5}, 256}, {"coarsest cube", {3, 3, 2}, 256}, {"duplicates", {4, 4, 4}, 200},
      {"clustered", {6, 6, 5}, 256},
  };
  uint32_t state = 1;
  auto next = [&]() {
    state = state * 1103515245u + 12345u;
    return (byte)(state >> 16);
  };
  for (const Case& c : cases) {
    Palette p;
    for (int i = 0; i < 256; i++) p[i] = {next(), next(), next()};
    if (!strcmp(c.Name, "duplicates"))  // equal entries: the lower index wins
      for (int i = 100; i < 200; i++) p[i] = p[i - 100];
    if (!strcmp(c.Name, "clustered"))  // all near one corner, the far cells shared out by ties
      for (int i = 0; i < 256; i++) p[i] = {(byte)(next() & 15), (byte)(next() & 15), (byte)(next() & 7)};
    size_t cells = (size_t)1 << (c.Depth.Red + c.Depth.Green + c.Depth.Blue);
    std::vector<byte> fast(cells, 0xEE), slow(cells, 0xDD);
    Nearest_color_map(fast.data(), c.Depth, p, c.Count);
    Nearest_color_map_reference(slow.data(), c.Depth, p, c.Count);
    EXPECT_EQ(fast, slow) << c.Name;
    for (byte k : fast) ASSERT_LT(k, c.Count) << c.Name;
  }
}

TEST(Nearest_map, CellsGoToTheNearestEntryNotToTheirBox) {
  // The corner (0, 0, 0) is nearer black than the white entry after it.
  Palette p = {};
  p[0] = {0, 0, 0};
  p[1] = {255, 255, 255};
  p[2] = {0, 124, 0};
  Cube_depth depth = {6, 6, 5};
  std::vector<byte> map((size_t)1 << 17);
  Nearest_color_map(map.data(), depth, p, 3);
  auto cell = [](int r, int g, int b) { return (r >> 2) << 11 | (g >> 2) << 5 | b >> 3; };
  EXPECT_EQ(map[cell(0, 0, 0)], 0);
  EXPECT_EQ(map[cell(252, 252, 248)], 1);
  EXPECT_EQ(map[cell(0, 128, 0)], 2);
  EXPECT_EQ(map[cell(40, 100, 40)], 2);
}

// ---------------------------------------------------------------- dithering

TEST(Dithering, ErrorsAreLimitedBeforeTheyAreSpread) {
  // Black and white only: grey 120 is black by 120, but only 16 of that
  // is passed on, 7 to the right, so every pixel stays black; the full
  // error would have made every other pixel white.
  Palette p = {};
  p[1] = {255, 255, 255};
  Cube_depth depth = {6, 6, 5};
  std::vector<byte> map((size_t)1 << 17);
  Nearest_color_map(map.data(), depth, p, 2);
  const int w = 32;
  std::vector<byte> row((size_t)w * 3, 120), out(w, 0xEE);
  Dither_picture(out.data(), row.data(), w, 1, map.data(), depth, p);
  EXPECT_EQ(out, std::vector<byte>(w, 0));
  // Two rows: the second gets 4 below, 3 below-left and 2 below-right of
  // each 16, 129 in all (127 at the first column), and its own errors are
  // limited too: black, white, black, white...
  std::vector<byte> two((size_t)w * 6, 120), out2(2 * w, 0xEE);
  Dither_picture(out2.data(), two.data(), w, 2, map.data(), depth, p);
  for (int x = 0; x < w; x++) {
    EXPECT_EQ(out2[x], 0) << x;
    EXPECT_EQ(out2[w + x], x & 1) << x;
  }
  // Grey 200 is white by 55, limited to 16: the error never adds up to a
  // black pixel, where the full one would give about one in five.
  std::vector<byte> bright((size_t)w * 6, 200), out3(2 * w);
  Dither_picture(out3.data(), bright.data(), w, 2, map.data(), depth, p);
  EXPECT_EQ(out3, std::vector<byte>(2 * w, 1));
}

TEST(Dithering, TablesGiveTheReferenceResult) {
  const int w = 97, h = 61;  // odd sizes, so no row or column pairs up
  std::vector<byte> photo = Photo_like_rgb(w, h, 5);
  std::vector<byte> a = photo, b = photo, out_a(w * h), out_b(w * h), indexes(w * h);
  Palette p;
  ASSERT_EQ(Reduce_true_color(indexes.data(), a.data(), w, h, p), 0);
  for (const Cube_depth& depth : Cube_depths) {
    std::vector<byte> map((size_t)1 << (depth.Red + depth.Green + depth.Blue));
    Nearest_color_map(map.data(), depth, p, 256);
    a = photo;
    b = photo;
    Dither_picture(out_a.data(), a.data(), w, h, map.data(), depth, p);
    Dither_picture_reference(out_b.data(), b.data(), w, h, map.data(), depth, p);
    EXPECT_EQ(out_a, out_b) << depth.Red << depth.Green << depth.Blue;
  }
}

// ---------------------------------------------------------------- quality

TEST_F(Reduction_test, PureGreenBesideAGradientStaysGreen) {
  // 512 gradient colours on the left, pure green and near-white on the
  // right: the dithered error once pushed the green into a far box.
  const int w = 32, h = 32;
  std::vector<byte> rgb;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      if (x < 16) rgb.insert(rgb.end(), {(byte)(x * 16), (byte)(y * 8), (byte)(128 + (x ^ y))});
      else if (y < 16) rgb.insert(rgb.end(), {0, 127, 0});
      else rgb.insert(rgb.end(), {250, 250, 250});
    }
  Reduced r = Reduce(rgb, w, h);
  ASSERT_EQ(r.Result, 0);
  std::vector<byte> out = Indexes_to_rgb(r.Indexes, r.Colors);
  EXPECT_GT(Psnr(rgb, out), 33.0);
  EXPECT_LE(Largest_component_error(rgb, out), 32);
  for (int y = 0; y < 16; y++)
    for (int x = 16; x < w; x++) {
      const byte* q = &out[3 * (y * w + x)];
      EXPECT_LE(q[0] + abs(q[1] - 127) + q[2], 8) << x << "," << y;
    }
}

TEST_F(Reduction_test, PhotoLikePicturesComeBackClosely) {
  for (uint32_t seed = 1; seed <= 3; seed++) {
    const int w = 200, h = 150;
    std::vector<byte> rgb = Photo_like_rgb(w, h, seed);
    Reduced r = Reduce(rgb, w, h);
    ASSERT_EQ(r.Result, 0);
    std::vector<byte> out = Indexes_to_rgb(r.Indexes, r.Colors);
    // Boxes holding their cells gave about 26 dB and errors above 200.
    EXPECT_GT(Psnr(rgb, out), 30.0) << seed;
    EXPECT_LE(Largest_component_error(rgb, out), 63) << seed;
  }
}

}  // namespace
