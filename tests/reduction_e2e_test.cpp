// True-colour pictures dropped on the running program: a picture of few
// colours shows them exactly, a photo-like one closely, on the page and on
// the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings.h"
#include "core/state.h"
#include "palette/reduction.h"
#include "tests/support/fixtures.h"
#include "tests/support/harness.h"
#include "tests/support/photo.h"

namespace {

class Reduction_session : public ::testing::Test {
 protected:
  void SetUp() override { Harness_start(); }
  void TearDown() override { Harness_stop(); }
  // `rgb` (w x h) as an RGB PNG dropped on the window; the page then, as RGB.
  static std::vector<byte> Drop_rgb_png(const std::vector<byte>& rgb, int width, int height) {
    Png_layout png;
    png.Width = width;
    png.Height = height;
    png.Color_type = 2;
    png.Samples.assign(rgb.begin(), rgb.end());
    std::string path = Harness_program_dir + "dropped.png";
    EXPECT_TRUE(Write_test_png(path, png));
    std::string error;
    EXPECT_TRUE(Harness_run_script("drop " + path + "\nidle 2\n", &error)) << error;
    EXPECT_EQ(Main_page.Width, width);
    EXPECT_EQ(Main_page.Height, height);
    return Indexes_to_rgb(Main_pixels(), Main_page.Palette);
  }
  // The presented frame shows the page through its palette.
  static void Expect_shown(int width, int height) {
    for (int y = 0; y < height; y += 7)
      for (int x = 0; x < width; x += 5) {
        const Rgb& c = Main_page.Palette[Main_page.Pixels[y * width + x]];
        ASSERT_EQ(Harness_frame(x, y), ((uint32_t)c.R << 16) | ((uint32_t)c.G << 8) | c.B) << x << "," << y;
      }
  }
};

TEST_F(Reduction_session, FewColoursLoadExactly) {
  // 66 colours, pure green among them, which a far box once turned light blue.
  const int w = 32, h = 32;
  std::vector<byte> rgb;
  for (int i = 0; i < w * h; i++) {
    int k = i % 66;
    if (k == 0) rgb.insert(rgb.end(), {0, 127, 0});
    else rgb.insert(rgb.end(), {(byte)(k * 37), (byte)(255 - k * 3), (byte)(k * 91)});
  }
  EXPECT_EQ(Drop_rgb_png(rgb, w, h), rgb);
  Expect_shown(w, h);
}

TEST_F(Reduction_session, PhotoLikePictureLoadsClosely) {
  const int w = 200, h = 150;
  std::vector<byte> rgb = Photo_like_rgb(w, h, 2);
  std::vector<byte> shown = Drop_rgb_png(rgb, w, h);
  EXPECT_GT(Psnr(rgb, shown), 30.0);
  EXPECT_LE(Largest_component_error(rgb, shown), 63);
  Expect_shown(w, h);
}

TEST_F(Reduction_session, TheSettingsChooseTheMethodAndTheDithering) {
  const int w = 160, h = 120;
  std::vector<byte> rgb = Photo_like_rgb(w, h, 4);
  struct Case {
    int Reduction, Dither;
  } cases[] = {{REDUCTION_BEST, DITHER_FS},
               {REDUCTION_BEST, DITHER_NONE},
               {REDUCTION_CLASSIC, DITHER_FS},
               {REDUCTION_CLASSIC, DITHER_NONE}};
  std::vector<std::vector<byte>> shown;
  for (const Case& c : cases) {
    Settings.Reduction = c.Reduction;
    Settings.Dither = c.Dither;
    shown.push_back(Drop_rgb_png(rgb, w, h));
    Expect_shown(w, h);
    // The classic method goes through its colour cube, the better one not.
    EXPECT_EQ(Last_reduction_depth >= 0, c.Reduction == REDUCTION_CLASSIC);
  }
  Default_settings(&Settings);
  EXPECT_GT(Psnr(rgb, shown[0]), Psnr(rgb, shown[2]) + 2);
  EXPECT_GT(Psnr(rgb, shown[1]), Psnr(rgb, shown[3]) + 2);
  for (size_t i = 0; i < shown.size(); i++)
    for (size_t j = i + 1; j < shown.size(); j++) EXPECT_NE(shown[i], shown[j]) << i << " " << j;
}

}  // namespace
