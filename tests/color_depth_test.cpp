// Hardware palettes (bit replication, nearest levels) and the mapping of
// pictures onto a given palette, plain and with error diffusion.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "palette/color_depth.h"
#include "palette/remap.h"

namespace {

TEST(Color_depth, LevelsExpandByBitReplication) {
  for (int level = 0; level < 16; level++) EXPECT_EQ(Expand_level(level, 4), 17 * level);
  EXPECT_EQ(Expand_level(5, 3), 0xB6);  // 101 101 10
  EXPECT_EQ(Expand_level(7, 3), 255);
  EXPECT_EQ(Expand_level(1, 1), 255);
  EXPECT_EQ(Expand_level(0, 1), 0);
  EXPECT_EQ(Expand_level(31, 5), 255);
  EXPECT_EQ(Expand_level(16, 5), 0x84);  // 10000 100
  EXPECT_EQ(Expand_level(63, 6), 255);
  EXPECT_EQ(Expand_level(32, 6), 0x82);  // 100000 10
  for (int bits = 1; bits <= 8; bits++)
    for (int v = 0; v < 256; v++) {
      byte snapped = Snap_component((byte)v, bits);
      // The nearest of all the levels, and snapping again changes nothing.
      int best = 256;
      for (int level = 0; level < (1 << bits); level++) best = std::min(best, std::abs(Expand_level(level, bits) - v));
      ASSERT_EQ(std::abs(snapped - v), best) << bits << " " << v;
      ASSERT_EQ(Snap_component(snapped, bits), snapped);
    }
  Palette p;
  for (int i = 0; i < 256; i++) p[i] = {(byte)i, (byte)(255 - i), 100};
  Snap_palette(p, 10, 20, 4);
  EXPECT_EQ(p[9].R, 9);
  EXPECT_EQ(p[10].R, 17);
  EXPECT_EQ(p[20].R, 17);
  EXPECT_EQ(p[20].B, 102);
}

TEST(Remap, NearestAndDiffusedOntoARange) {
  Palette target;
  memset(target, 0, sizeof target);
  target[3] = {0, 0, 0};
  target[4] = {255, 255, 255};
  target[5] = {255, 0, 0};
  // Only entries 3..4: red goes to black or white, never to 5.
  EXPECT_EQ(Nearest_in_range(target, 3, 4, 250, 10, 10), 3);
  EXPECT_EQ(Nearest_in_range(target, 3, 5, 250, 10, 10), 5);
  // A mid grey: nearest is one colour everywhere, diffusion about half white.
  const int w = 32, h = 32;
  std::vector<byte> grey(w * h * 3, 128), out(w * h);
  ASSERT_TRUE(Remap_rgb(grey.data(), w, h, target, 3, 4, false, out.data()));
  for (byte b : out) ASSERT_EQ(b, out[0]);
  ASSERT_TRUE(Remap_rgb(grey.data(), w, h, target, 3, 4, true, out.data()));
  int white = 0;
  for (byte b : out) {
    ASSERT_TRUE(b == 3 || b == 4);
    white += b == 4;
  }
  EXPECT_NEAR(white, w * h / 2, w * h / 20);
  // Indexed input: colour by colour, or diffused through its colours.
  Palette source;
  memset(source, 128, sizeof source);
  source[1] = {255, 0, 0};
  std::vector<byte> pixels(w * h, 0);
  pixels[0] = 1;
  ASSERT_TRUE(Remap_indexed(pixels.data(), w, h, source, target, 3, 5, false, out.data()));
  EXPECT_EQ(out[0], 5);
  EXPECT_EQ(out[1], out[2]);
  ASSERT_TRUE(Remap_indexed(pixels.data(), w, h, source, target, 3, 4, true, out.data()));
  white = 0;
  for (byte b : out) white += b == 4;
  EXPECT_NEAR(white, w * h / 2, w * h / 20);
}

}  // namespace
