// ctest-labels: unit asan
// Pixel-art scaling of the brush: Scale2x and Scale3x against the rules as
// their authors state them (each corner's condition written out in full,
// edges repeated), and plain 2x and 3x; no new colour appears.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "core/state.h"
#include "drawing/brush.h"
#include "tests/support/harness.h"

namespace {

// Runs small generated pictures through both a reference model and Scale_brush and expects
// identical pixels. Set_brush copies an Image into the global brush, Scale_brush replaces that
// brush with the scaled one, and the result is compared with what Model builds from the same
// Image. The brush is therefore set anew for each combination of factor and smoothing.
struct Image {
  int W, H;
  std::vector<byte> P;
  // Coordinates outside the image are clamped to the nearest edge, so At(-1, 0) reads pixel (0,
  // 0).
  byte At(int x, int y) const {
    x = x < 0 ? 0 : x >= W ? W - 1 : x;
    y = y < 0 ? 0 : y >= H ? H - 1 : y;
    return P[y * W + x];
  }
};

Image Model(const Image& in, int factor, bool smooth) {
  Image out{in.W * factor, in.H * factor, std::vector<byte>(size_t(in.W) * in.H * factor * factor)};
  for (int y = 0; y < in.H; y++)
    for (int x = 0; x < in.W; x++) {
      const byte A = in.At(x - 1, y - 1), B = in.At(x, y - 1), C = in.At(x + 1, y - 1);
      const byte D = in.At(x - 1, y), E = in.At(x, y), F = in.At(x + 1, y);
      const byte G = in.At(x - 1, y + 1), H = in.At(x, y + 1), I = in.At(x + 1, y + 1);
      byte e[9];
      // Plain scaling keeps this fill, and so does the centre of a smooth 3x block, e[4], which no
      // rule below sets.
      for (byte& v : e) v = E;
      if (smooth && factor == 2) {
        // With D = B = 11 and E = F = H = 10 only the top left corner changes: the block becomes
        // 11, 10, 10, 10.
        e[0] = D == B && B != F && D != H ? D : E;
        e[1] = B == F && B != D && F != H ? F : E;
        e[2] = D == H && D != B && H != F ? D : E;
        e[3] = H == F && D != H && B != F ? F : E;
      } else if (smooth) {
        e[0] = D == B && B != F && D != H ? D : E;
        // A cell between two corners takes the neighbour's colour if one corner's rule holds and E
        // differs from the diagonal at the other end. With the values above, C = 10 leaves it 10
        // and C = 11 makes it 11.
        e[1] = (D == B && B != F && D != H && E != C) || (B == F && B != D && F != H && E != A) ? B : E;
        e[2] = B == F && B != D && F != H ? F : E;
        e[3] = (D == B && B != F && D != H && E != G) || (D == H && D != B && H != F && E != A) ? D : E;
        e[5] = (B == F && B != D && F != H && E != I) || (H == F && D != H && B != F && E != C) ? F : E;
        e[6] = D == H && D != B && H != F ? D : E;
        e[7] = (D == H && D != B && H != F && E != I) || (H == F && D != H && B != F && E != G) ? H : E;
        e[8] = H == F && D != H && B != F ? F : E;
      }
      for (int j = 0; j < factor; j++)
        for (int i = 0; i < factor; i++) out.P[(y * factor + j) * out.W + x * factor + i] = e[j * factor + i];
    }
  return out;
}

class Brush_scale : public ::testing::Test {
 protected:
  void SetUp() override { Harness_start(); }
  void TearDown() override { Harness_stop(); }
  static void Set_brush(const Image& im) {
    byte* b = Allocate_brush(im.W, im.H);
    ASSERT_NE(b, nullptr);
    std::memcpy(b, im.P.data(), im.P.size());
    ASSERT_TRUE(Replace_brush(b, im.W, im.H));
  }
};

TEST_F(Brush_scale, ScaledBrushesFollowTheRules) {
  // Small pictures of two or three colours, where the rules have something
  // to decide, drawn from a fixed sequence.
  unsigned state = 12345;
  // The shift drops the generator's low bits; the lowest one merely alternates, which next() % 2
  // would expose.
  auto next = [&state] { return (state = state * 1103515245u + 12345u) >> 16; };
  int smoothed = 0;
  for (int round = 0; round < 200; round++) {
    const int colours = 2 + int(next() % 2);
    Image im{1 + int(next() % 6), 1 + int(next() % 6), {}};
    for (int i = 0; i < im.W * im.H; i++) im.P.push_back(byte(10 + next() % colours));
    for (int factor : {2, 3})
      for (bool smooth : {true, false}) {
        SCOPED_TRACE(testing::Message() << "round " << round << " factor " << factor << (smooth ? " smooth" : ""));
        Set_brush(im);
        Scale_brush(factor, smooth);
        const Image want = Model(im, factor, smooth);
        // The sizes are asserted first because the vector below reads want.W * want.H bytes from
        // Brush.
        ASSERT_EQ(Brush_width, want.W);
        ASSERT_EQ(Brush_height, want.H);
        EXPECT_EQ(Brush_offset_x, want.W / 2);
        EXPECT_EQ(Brush_offset_y, want.H / 2);
        ASSERT_EQ(std::vector<byte>(Brush, Brush + want.W * want.H), want.P);
        const std::set<byte> before(im.P.begin(), im.P.end()), after(Brush, Brush + want.W * want.H);
        for (byte c : after) EXPECT_TRUE(before.count(c)) << "new colour " << int(c);
        // Only results that differ from plain scaling count, so one-colour pictures cannot make
        // the smooth cases look tested.
        if (smooth && want.P != Model(im, factor, false).P) smoothed++;
      }
  }
  EXPECT_GT(smoothed, 50) << "the rules changed something often enough to be tested";
}

}  // namespace
