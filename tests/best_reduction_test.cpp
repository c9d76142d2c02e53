// ctest-labels: unit asan
// The better reduction: pictures of few colours kept exactly, a quality
// floor on made pictures (above the classic method's), the exact nearest
// colour of the mapping onto any palette, with and without dithering, and
// the two settings that choose.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "core/settings.h"
#include "core/state.h"
#include "palette/best_reduction.h"
#include "palette/reduction.h"
#include "tests/support/photo.h"

namespace {

class Best_reduction : public ::testing::Test {
 protected:
  void SetUp() override { Default_settings(&Settings); }
  void TearDown() override { Default_settings(&Settings); }
};

struct Result {
  int Status;
  std::vector<byte> Indexes;
  Palette Colors;
  std::vector<byte> Shown() const { return Indexes_to_rgb(Indexes, Colors); }
};

Result Reduce(std::vector<byte> rgb, int width, int height, int method, int dither) {
  Settings.Reduction = method;
  Settings.Dither = dither;
  Result r;
  for (Rgb& c : r.Colors) c = {1, 2, 3};
  r.Indexes.assign((size_t)width * height, 0xEE);
  r.Status = Reduce_true_color(r.Indexes.data(), rgb.data(), width, height, r.Colors);
  return r;
}

uint32_t Next(uint32_t* state) {
  *state = *state * 1103515245u + 12345u;
  return *state >> 8;
}

// A smooth two-dimensional gradient of some thousands of colours, where
// banding and grain show most.
std::vector<byte> Gradient(int width, int height) {
  std::vector<byte> rgb;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++)
      rgb.insert(rgb.end(),
                 {(byte)(x * 255 / (width - 1)), (byte)(y * 255 / (height - 1)), (byte)(128 + (x - y) * 60 / width)});
  return rgb;
}

TEST_F(Best_reduction, AtMost256ColoursComeBackExactly) {
  for (int colors : {1, 2, 66, 256}) {
    std::vector<byte> rgb;
    uint32_t state = (uint32_t)colors;
    std::vector<Rgb> set;
    for (int k = 0; k < colors; k++) set.push_back({(byte)Next(&state), (byte)Next(&state), (byte)(k & 255)});
    for (int i = 0; i < 40 * 30; i++) {
      const Rgb& c = set[i < colors ? i : Next(&state) % colors];
      rgb.insert(rgb.end(), {c.R, c.G, c.B});
    }
    for (int dither : {DITHER_FS, DITHER_NONE}) {
      Result r = Reduce(rgb, 40, 30, REDUCTION_BEST, dither);
      ASSERT_EQ(r.Status, 0);
      EXPECT_EQ(r.Shown(), rgb) << colors << " colours, dither " << dither;
      for (byte k : r.Indexes) ASSERT_LT(k, colors);
    }
  }
}

TEST_F(Best_reduction, MadePicturesReachAQualityFloorAboveTheClassicMethod) {
  struct Case {
    const char* Name;
    std::vector<byte> Rgb;
    int Width, Height;
    double Psnr_dithered, Psnr_plain, Ssim_dithered;  // the floors, about 0.5 dB and 0.01 below what it gives
  };
  const Case cases[] = {
      {"photo-like", Photo_like_rgb(160, 120, 1), 160, 120, 35.8, 36.7, 0.89},
      {"photo-like, other seed", Photo_like_rgb(160, 120, 3), 160, 120, 35.8, 36.7, 0.89},
      {"gradient", Gradient(128, 96), 128, 96, 34.3, 35.9, 0.80},
  };
  for (const Case& c : cases) {
    Result classic = Reduce(c.Rgb, c.Width, c.Height, REDUCTION_CLASSIC, DITHER_FS);
    Result best = Reduce(c.Rgb, c.Width, c.Height, REDUCTION_BEST, DITHER_FS);
    Result plain = Reduce(c.Rgb, c.Width, c.Height, REDUCTION_BEST, DITHER_NONE);
    ASSERT_EQ(best.Status, 0);
    ASSERT_EQ(plain.Status, 0);
    double p_classic = Psnr(c.Rgb, classic.Shown()), p_best = Psnr(c.Rgb, best.Shown());
    double p_plain = Psnr(c.Rgb, plain.Shown());
    double s_classic = Ssim(c.Rgb, classic.Shown(), c.Width, c.Height);
    double s_best = Ssim(c.Rgb, best.Shown(), c.Width, c.Height);
    EXPECT_GE(p_best, c.Psnr_dithered) << c.Name;
    EXPECT_GE(p_plain, c.Psnr_plain) << c.Name;
    EXPECT_GE(s_best, c.Ssim_dithered) << c.Name;
    EXPECT_GT(p_best, p_classic + 1.5) << c.Name;
    EXPECT_GT(s_best, s_classic) << c.Name;
    for (byte k : best.Indexes)
      ASSERT_NE(best.Colors[k].R + best.Colors[k].G * 256 + best.Colors[k].B * 65536, 1 + 2 * 256 + 3 * 65536)
          << c.Name << ": an entry it did not set";
  }
}

// The nearest entry by trying all, the lowest index among equals.
byte Nearest_by_trying(const Rgb* palette, int count, const byte* c) {
  int best = 0, best_distance = 1 << 30;
  for (int j = 0; j < count; j++) {
    int dr = c[0] - palette[j].R, dg = c[1] - palette[j].G, db = c[2] - palette[j].B;
    int d = dr * dr + dg * dg + db * db;
    if (d < best_distance) {
      best = j;
      best_distance = d;
    }
  }
  return (byte)best;
}

TEST(Remap_true_color, PlainMappingTakesTheExactNearestEntry) {
  const int w = 67, h = 45;
  std::vector<byte> rgb = Photo_like_rgb(w, h, 4);
  uint32_t state = 9;
  struct Case {
    const char* Name;
    int Count;
  } cases[] = {{"one entry", 1}, {"a few", 5}, {"full", 256}, {"duplicates", 256}, {"clustered", 200}};
  for (const Case& c : cases) {
    Rgb palette[256];
    for (int j = 0; j < 256; j++) palette[j] = {(byte)Next(&state), (byte)Next(&state), (byte)Next(&state)};
    if (std::string(c.Name) == "duplicates")
      for (int j = 128; j < 256; j++) palette[j] = palette[j - 128];
    if (std::string(c.Name) == "clustered")
      for (int j = 0; j < 256; j++)
        palette[j] = {(byte)(100 + Next(&state) % 9), (byte)(Next(&state) % 9), (byte)(Next(&state) % 9)};
    std::vector<byte> out((size_t)w * h, 0xEE), before = rgb;
    ASSERT_TRUE(Remap_true_color(out.data(), rgb.data(), w, h, palette, c.Count, false));
    EXPECT_EQ(rgb, before);
    for (int i = 0; i < w * h; i++)
      ASSERT_EQ(out[i], Nearest_by_trying(palette, c.Count, &rgb[3 * i])) << c.Name << " pixel " << i;
  }
}

TEST(Remap_true_color, DitheringMixesTwoEntriesIntoTheColourBetween) {
  // Grey 96 between black and white: the mix averages near 96 over the
  // picture, within the share of the error that is not passed on, and the
  // source is left as it was.
  const int w = 64, h = 48;
  std::vector<byte> rgb((size_t)w * h * 3, 96), before = rgb, out((size_t)w * h, 0xEE);
  Rgb palette[2] = {{0, 0, 0}, {255, 255, 255}};
  ASSERT_TRUE(Remap_true_color(out.data(), rgb.data(), w, h, palette, 2, true));
  EXPECT_EQ(rgb, before);
  int white = 0;
  for (byte k : out) {
    ASSERT_LT(k, 2);
    white += k;
  }
  double mean = 255.0 * white / (w * h);
  EXPECT_GT(mean, 60);
  EXPECT_LT(mean, 110);
  // Without dithering, all black.
  ASSERT_TRUE(Remap_true_color(out.data(), rgb.data(), w, h, palette, 2, false));
  EXPECT_EQ(out, std::vector<byte>(out.size(), 0));
}

TEST_F(Best_reduction, ClassicMethodWithoutDitherMapsEachPixelThroughItsCell) {
  // Two colours far apart and a third at the middle of their line, on
  // the classic path: without dithering no pixel takes another's colour.
  std::vector<byte> rgb;
  for (int i = 0; i < 300; i++) rgb.insert(rgb.end(), {(byte)(i % 3 * 100), (byte)(i % 3 * 100), (byte)(i * 7 % 256)});
  Result r = Reduce(rgb, 30, 10, REDUCTION_CLASSIC, DITHER_NONE);
  ASSERT_EQ(r.Status, 0);
  std::vector<byte> shown = r.Shown();
  EXPECT_GE(Last_reduction_depth, 0);
  for (size_t i = 0; i < rgb.size(); i += 3) EXPECT_LE(abs(shown[i] - rgb[i]), 8) << i / 3;
  Result dithered = Reduce(rgb, 30, 10, REDUCTION_CLASSIC, DITHER_FS);
  EXPECT_NE(dithered.Indexes, r.Indexes);
}

}  // namespace
