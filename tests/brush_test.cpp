// The user brush: grab and lasso from the picture, every transform, the
// attachment points and the smear buffer that follows the brush's size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/operation.h"
#include "core/state.h"
#include "display/screen.h"
#include "display/view.h"
#include "drawing/brush.h"
#include "drawing/effects.h"
#include "drawing/paintbrush.h"
#include "drawing/shapes.h"
#include "history/backup.h"
#include "palette/color_match.h"
#include "platform/headless.h"
#include "tests/support/harness.h"
#include "gui/page_commands.h"

namespace {

// Calls the brush functions directly on global state and compares the whole brush, as rows of
// numbers, with results written out by hand. A test fills the brush either by grabbing from the
// patterned picture or through Set_brush, runs one operation, and reads the outcome back with
// Brush_rows. The brush, its attachment point, the colours, the palettes and the picture are all
// globals, so the fixture starts the harness and repaints the picture for each test. Where an
// operation opens a window, its key is queued before the call.
typedef std::vector<std::vector<int>> Rows;

class Brush_test : public ::testing::Test {
 protected:
  // The harness starts first, since the picture filled below belongs to it. Back_color 0 is the
  // transparent colour and Fore_color 15 is what Outline_brush draws with.
  void SetUp() override {
    Harness_start();
    Back_color = 0;
    Fore_color = 15;
    // A picture where every pixel tells where it came from, none of them 0.
    for (int y = 0; y < Main_page.Height; y++)
      for (int x = 0; x < Main_page.Width; x++) Main_page.Pixels[y * Main_page.Width + x] = Pattern(x, y);
  }
  void TearDown() override { Harness_stop(); }

  // Values run from 1 to 250, so a 0 in a grabbed brush can only mean a pixel that was not taken.
  // Pattern(5, 5) is 1 + (35 + 65) % 250 = 101.
  static byte Pattern(int x, int y) { return byte(1 + (x * 7 + y * 13) % 250); }

  // The first row gives the width, so there must be at least one row and the others must be as
  // long. The buffer is handed to Replace_brush and not freed here.
  static void Set_brush(const Rows& rows) {
    int h = int(rows.size()), w = int(rows[0].size());
    byte* p = (byte*)std::malloc(size_t(w * h));
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) p[y * w + x] = byte(rows[y][x]);
    ASSERT_TRUE(Replace_brush(p, w, h));
  }
  // The rows carry the brush's size with them, so one comparison checks width, height and pixels.
  // Using int rather than byte makes a failure print numbers instead of characters.
  static Rows Brush_rows() {
    Rows rows(size_t(Brush_height), std::vector<int>(size_t(Brush_width), 0));
    for (int y = 0; y < Brush_height; y++)
      for (int x = 0; x < Brush_width; x++) rows[y][x] = Brush[y * Brush_width + x];
    return rows;
  }
  // An asymmetric 4 x 3 brush: any flip or turn shows.
  static Rows Asymmetric() { return {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}}; }
};

TEST_F(Brush_test, GrabOnePixelAndClearIt) {
  // Both corners belong to the rectangle, so equal corners give a 1 x 1 brush with its attachment
  // point at 1 / 2 = 0.
  Grab_brush(5, 5, 5, 5, false);
  EXPECT_EQ(Brush_rows(), (Rows{{Pattern(5, 5)}}));
  EXPECT_EQ(Brush_offset_x, 0);
  Back_color = 3;
  // The brush must hold the pixel as it was before clearing: 101, not 3. This second grab also
  // shows that the first one left the picture alone.
  Grab_brush(5, 5, 5, 5, true);
  EXPECT_EQ(Brush_rows(), (Rows{{Pattern(5, 5)}}));
  EXPECT_EQ(Main_page.Pixels[5 * Main_page.Width + 5], 3);
  EXPECT_EQ(Main_page.Pixels[5 * Main_page.Width + 6], Pattern(6, 5));
}

TEST_F(Brush_test, GrabOrdersCornersClipsAtThePictureAndCentresTheAttachment) {
  Tiling_offset_x = Tiling_offset_y = 3;
  const int W = Main_page.Width, H = Main_page.Height;
  // The corners come in reversed order and the far one is outside. Clipped to W - 1 and H - 1, the
  // columns W - 3 to W - 1 and rows H - 2 to H - 1 make a 3 x 2 brush.
  Grab_brush(W + 20, H + 5, W - 3, H - 2, false);
  ASSERT_EQ(Brush_width, 3);
  ASSERT_EQ(Brush_height, 2);
  EXPECT_EQ(Brush[0], Pattern(W - 3, H - 2));
  EXPECT_EQ(Brush[5], Pattern(W - 1, H - 1));
  EXPECT_EQ(Brush_offset_x, 1);
  EXPECT_EQ(Brush_offset_y, 1);
  // A grab also resets the tiling offsets, which were set to 3 above so that the change shows.
  EXPECT_EQ(Tiling_offset_x, 0);
  EXPECT_EQ(Tiling_offset_y, 0);
  // A corner outside on the left or top side: nothing happens.
  Grab_brush(W, 0, W + 4, 4, false);
  // The leftmost column asked for, W, is already past the last one, W - 1, so the brush of the
  // first grab stays.
  EXPECT_EQ(Brush_width, 3);
}

TEST_F(Brush_test, SmearBufferFollowsTheBrushSize) {
  Grab_brush(0, 0, 199, 149, false);
  EXPECT_EQ(Smear_buffer_width, 200);
  EXPECT_EQ(Smear_buffer_height, 150);
  // Transposing swaps the brush's sides, and the buffer must follow although the number of pixels
  // is the same.
  Transpose_brush();
  EXPECT_EQ(Smear_buffer_width, 150);
  EXPECT_EQ(Smear_buffer_height, 200);
  Grab_brush(0, 0, 9, 9, false);
  // For a 10 x 10 brush the buffer goes back to PAINTBRUSH_MAX on both sides, not down to 10.
  EXPECT_EQ(Smear_buffer_width, PAINTBRUSH_MAX);
  EXPECT_EQ(Smear_buffer_height, PAINTBRUSH_MAX);
}

TEST_F(Brush_test, TransformsTwiceRestoreTheBrush) {
  struct Case {
    const char* Name;
    void (*Transform)();
  };
  const Case cases[] = {{"flip horizontally", Flip_brush_horizontally},
                        {"flip vertically", Flip_brush_vertically},
                        {"transpose", Transpose_brush},
                        {"180", Turn_brush_180}};
  for (const Case& c : cases) {
    Set_brush(Asymmetric());
    c.Transform();
    // Without this check a transform that did nothing would pass the one after it.
    EXPECT_NE(Brush_rows(), Asymmetric()) << c.Name;
    c.Transform();
    EXPECT_EQ(Brush_rows(), Asymmetric()) << c.Name;
  }
}

TEST_F(Brush_test, FlipsAndTransposeMoveEachPixel) {
  Set_brush(Asymmetric());
  // The point (0, 2) is away from the centre (2, 1) of a 4 x 3 brush, so a flip that centred it
  // again would be noticed.
  Brush_offset_x = 0;
  Brush_offset_y = 2;
  Flip_brush_horizontally();
  EXPECT_EQ(Brush_rows(), (Rows{{4, 3, 2, 1}, {8, 7, 6, 5}, {12, 11, 10, 9}}));
  EXPECT_EQ(Brush_offset_x, 0) << "the flips keep the attachment point";
  Set_brush(Asymmetric());
  Flip_brush_vertically();
  EXPECT_EQ(Brush_rows(), (Rows{{9, 10, 11, 12}, {5, 6, 7, 8}, {1, 2, 3, 4}}));
  Set_brush(Asymmetric());
  // Unlike the flips, transposing centres the attachment point: the new 3 x 4 brush gets 3 / 2 = 1
  // and 4 / 2 = 2 in place of these zeros.
  Brush_offset_x = Brush_offset_y = 0;
  Transpose_brush();
  EXPECT_EQ(Brush_rows(), (Rows{{1, 5, 9}, {2, 6, 10}, {3, 7, 11}, {4, 8, 12}}));
  EXPECT_EQ(Brush_offset_x, 1);
  EXPECT_EQ(Brush_offset_y, 2);
}

TEST_F(Brush_test, Turn180OfThreeByTwo) {
  Set_brush({{1, 2, 3}, {4, 5, 6}});
  // The size stays 3 x 2, yet the half turn moves the point to the centre, which starting from 0
  // makes visible.
  Brush_offset_x = Brush_offset_y = 0;
  Turn_brush_180();
  EXPECT_EQ(Brush_rows(), (Rows{{6, 5, 4}, {3, 2, 1}}));
  EXPECT_EQ(Brush_offset_x, 1);
  EXPECT_EQ(Brush_offset_y, 1);
}

TEST_F(Brush_test, OutlineOfOnePixel) {
  Set_brush({{7}});
  // The brush grows by one pixel on each side, from 1 x 1 to 3 x 3, to make room for the outline.
  Outline_brush();
  EXPECT_EQ(Brush_rows(), (Rows{{0, 15, 0}, {15, 7, 15}, {0, 15, 0}}));
  EXPECT_EQ(Brush_offset_x, 1);
  EXPECT_EQ(Brush_offset_y, 1);
}

TEST_F(Brush_test, OutlineSkipsDiagonalsAndDrawsNothingInTheTransparentColour) {
  Set_brush({{7, 0}, {0, 7}});
  Outline_brush();
  // The old pixels now start at (1, 1). The corner (0, 0) touches a 7 only diagonally and stays 0,
  // while (2, 1) has one directly to its left and becomes 15.
  EXPECT_EQ(Brush_rows(), (Rows{{0, 15, 0, 0}, {15, 7, 15, 0}, {0, 15, 7, 15}, {0, 0, 15, 0}}));
  Set_brush({{7}});
  // The outline colour is now the transparent one: the brush still grows to 3 x 3, but nothing
  // visible surrounds the 7.
  Fore_color = Back_color;
  Outline_brush();
  EXPECT_EQ(Brush_rows(), (Rows{{0, 0, 0}, {0, 7, 0}, {0, 0, 0}}));
}

TEST_F(Brush_test, Nibble) {
  Set_brush({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
  // The outer ring is dropped, so 3 x 3 shrinks to its middle pixel.
  Nibble_brush();
  EXPECT_EQ(Brush_rows(), (Rows{{5}}));
  // An opaque pixel beside a transparent one goes; the others stay.
  Set_brush({{1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 0, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}});
  Nibble_brush();
  // The hole at (3, 2) lands at (2, 1) once the ring is gone. Its neighbours above, below and to
  // the left are emptied as well; the right one went with the ring.
  EXPECT_EQ(Brush_rows(), (Rows{{1, 1, 0}, {1, 0, 0}, {1, 1, 0}}));
  EXPECT_EQ(Brush_offset_x, 1);
  // A width of 2 would leave no column after losing one on each side, so the brush is kept whole.
  Set_brush({{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}});
  Nibble_brush();
  EXPECT_EQ(Brush_width, 2);
  EXPECT_EQ(Brush_height, 5);
}

TEST_F(Brush_test, StretchRepeatsColumns) {
  Set_brush({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}});
  // The corners are inclusive: 10 to 17 is 8 columns and 10 to 13 is 4 rows. Column x shows source
  // column x * 4 / 8, so each one appears twice.
  Stretch_brush(10, 10, 17, 13);
  EXPECT_EQ(Brush_rows(), (Rows{{1, 1, 2, 2, 3, 3, 4, 4},
                                {5, 5, 6, 6, 7, 7, 8, 8},
                                {9, 9, 10, 10, 11, 11, 12, 12},
                                {13, 13, 14, 14, 15, 15, 16, 16}}));
  EXPECT_EQ(Brush_offset_x, 4);
  EXPECT_EQ(Brush_offset_y, 2);
}

TEST_F(Brush_test, StretchBackwardsMirrorsAndEqualRowsCountAsReversed) {
  Set_brush({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}});
  // The x values run backwards, which mirrors the columns. The single row has equal y values and
  // counts as reversed too, so it shows the last source row, 13 to 16, and not the first.
  Stretch_brush(17, 10, 10, 10);
  EXPECT_EQ(Brush_rows(), (Rows{{16, 16, 15, 15, 14, 14, 13, 13}}));
  Set_brush({{1, 2}, {3, 4}});
  // Here x is the equal pair, so the one column comes from the right side, 2 and 4, and the
  // reversed y puts 4 on top.
  Stretch_brush(0, 3, 0, 0);
  EXPECT_EQ(Brush_rows(), (Rows{{4}, {4}, {2}, {2}}));
}

TEST_F(Brush_test, ImpossibleStretchKeepsTheBrushAndSaysSo) {
  Set_brush(Asymmetric());
  Headless_error_boxes.clear();
  Harness_tap(27);  // the error window's Escape
  // This asks for 1048577 pixels each way, about 2 to the power of 40 bytes.
  Stretch_brush(0, 0, 1 << 20, 1 << 20);
  EXPECT_EQ(Brush_rows(), Asymmetric());
  EXPECT_EQ(Headless_error_boxes.size(), 1u);
}

TEST_F(Brush_test, RotateByZeroKeepsTheBrush) {
  // Odd and even sides, a single column and a single pixel each place the rotation centre
  // differently, and none may shift by a pixel at angle 0.
  const Rows shapes[] = {Asymmetric(), {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}}, {{1}, {2}, {3}}, {{42}}};
  for (const Rows& r : shapes) {
    Set_brush(r);
    Rotate_brush(0);
    EXPECT_EQ(Brush_rows(), r);
  }
}

TEST_F(Brush_test, RotateByQuarterAndHalfTurns) {
  Set_brush(Asymmetric());
  // The old right column, 4, 8, 12, becomes the top row. A float cannot hold a quarter turn
  // exactly, so the exact rows also show that tiny errors in sine and cosine move no pixel.
  Rotate_brush(float(M_PI / 2));  // counter-clockwise on the screen
  EXPECT_EQ(Brush_rows(), (Rows{{4, 8, 12}, {3, 7, 11}, {2, 6, 10}, {1, 5, 9}}));
  Set_brush(Asymmetric());
  Rotate_brush(float(M_PI));
  EXPECT_EQ(Brush_rows(), (Rows{{12, 11, 10, 9}, {8, 7, 6, 5}, {4, 3, 2, 1}}));
  Set_brush(Asymmetric());
  Rotate_brush(float(3 * M_PI / 2));
  EXPECT_EQ(Brush_rows(), (Rows{{9, 5, 1}, {10, 6, 2}, {11, 7, 3}, {12, 8, 4}}));
}

TEST_F(Brush_test, RotateByFortyFiveDegreesFillsADiamond) {
  std::vector<int> row(9, 1);
  Set_brush(Rows(9, row));
  Rotate_brush(float(M_PI / 4));
  // The corners (-3,-3), (5,-3), (-3,5), (5,5) about the centre turn to
  // (-4,0), (1,-6), (1,6), (7,0): a diamond 12 wide and 13 high.
  ASSERT_EQ(Brush_width, 12);
  ASSERT_EQ(Brush_height, 13);
  const int w = 12;
  auto at = [&](int x, int y) { return int(Brush[y * w + x]); };
  EXPECT_EQ(at(0, 0), 0);
  EXPECT_EQ(at(11, 0), 0);
  EXPECT_EQ(at(0, 12), 0);
  EXPECT_EQ(at(11, 12), 0);
  // The tip (1, -6) lies at column 1 + 4 = 5 and row -6 + 6 = 0 once the box starts at (0, 0).
  EXPECT_EQ(at(5, 0), 1) << "the top tip";
  EXPECT_EQ(at(0, 6), 1) << "the left tip";
  EXPECT_EQ(at(11, 6), 1) << "the right tip";
  // The source is all 1, so a 0 in this row would be a hole left by the rotation.
  for (int x = 0; x < w; x++) EXPECT_EQ(at(x, 6), 1) << "the middle row is whole, column " << x;
  EXPECT_EQ(Brush_offset_x, 6);
  EXPECT_EQ(Brush_offset_y, 6);
}

TEST_F(Brush_test, RotatedCornersOfTheRotationCentre) {
  Set_brush(Asymmetric());  // X0 = -1, X1 = 2, Y0 = 0, Y1 = 2
  int c[8];
  // The array holds x, y pairs in the order top left, top right, bottom left, bottom right.
  Rotated_corners(0, c);
  EXPECT_EQ(std::vector<int>(c, c + 8), (std::vector<int>{-1, 0, 2, 0, -1, 2, 2, 2}));
  // A quarter turn takes (x, y) to (y, -x), with y growing downwards: (-1, 0) becomes (0, 1) and
  // (2, 2) becomes (2, -2).
  Rotated_corners(float(M_PI / 2), c);
  EXPECT_EQ(std::vector<int>(c, c + 8), (std::vector<int>{0, 1, 0, -2, 2, 1, 2, -2}));
}

TEST_F(Brush_test, AttachmentPoints) {
  Set_brush(Asymmetric());
  struct Case {
    void (*Set)();
    int X, Y;
  };
  // The far sides are the last pixel, 4 - 1 = 3 and 3 - 1 = 2, while the centre is half the size,
  // 4 / 2 = 2 and 3 / 2 = 1.
  const Case cases[] = {{Brush_attachment_top_left, 0, 0},
                        {Brush_attachment_top_right, 3, 0},
                        {Brush_attachment_bottom_left, 0, 2},
                        {Brush_attachment_bottom_right, 3, 2},
                        {Brush_attachment_center, 2, 1}};
  for (const Case& c : cases) {
    c.Set();
    EXPECT_EQ(Brush_offset_x, c.X);
    EXPECT_EQ(Brush_offset_y, c.Y);
  }
}

TEST_F(Brush_test, LassoTakesTheInsideAndTheOutline) {
  const Vertex triangle[] = {{10, 10}, {14, 10}, {10, 14}};
  Lasso_grab(triangle, 3, false);
  ASSERT_EQ(Brush_width, 5);
  ASSERT_EQ(Brush_height, 5);
  for (int y = 0; y < 5; y++)
    for (int x = 0; x < 5; x++) {
      // The slanted side is x + y = 4 within the brush and belongs to it: (2, 2) is taken, while
      // (3, 2) lies outside and gets the transparent 0.
      byte want = x + y <= 4 ? Pattern(10 + x, 10 + y) : 0;
      EXPECT_EQ(Brush[y * 5 + x], want) << x << "," << y;
    }
  EXPECT_EQ(Brush_offset_x, 2);
  EXPECT_EQ(Main_page.Pixels[12 * Main_page.Width + 11], Pattern(11, 12));
}

TEST_F(Brush_test, LassoWithClearEmptiesOnlyWhatItTook) {
  Back_color = 9;
  const Vertex square[] = {{20, 20}, {23, 20}, {23, 23}, {20, 23}};
  Lasso_grab(square, 4, true);
  ASSERT_EQ(Brush_width, 4);
  // The loop goes one pixel beyond the square on each side to catch clearing that spills over. The
  // pattern here runs from 131 to 231, so a 9 can only come from the clearing.
  for (int y = 19; y <= 24; y++)
    for (int x = 19; x <= 24; x++) {
      bool inside = x >= 20 && x <= 23 && y >= 20 && y <= 23;
      EXPECT_EQ(Main_page.Pixels[y * Main_page.Width + x], inside ? 9 : Pattern(x, y)) << x << "," << y;
      if (inside) { EXPECT_EQ(Brush[(y - 20) * 4 + (x - 20)], Pattern(x, y)); }
    }
}

TEST_F(Brush_test, LassoOfOnePointIsThatPixel) {
  const Vertex point[] = {{30, 31}};
  // One vertex encloses no area, so the pixel comes from the outline alone.
  Lasso_grab(point, 1, false);
  EXPECT_EQ(Brush_rows(), (Rows{{Pattern(30, 31)}}));
}

TEST_F(Brush_test, RecolorizeMapsSpareColoursToTheMainPalette) {
  for (int i = 0; i < 256; i++) Main_page.Palette[i] = Rgb{byte(i), 0, 0};
  // Colour 5 has an exact match at main entry 200. Colour 6 has none, and the nearest is entry
  // 201. Entry 0 would match 100, but it is the transparent colour and must stay 0.
  Spare_page.Palette[5] = Rgb{200, 0, 0};
  Spare_page.Palette[6] = Rgb{201, 1, 0};
  Spare_page.Palette[0] = Rgb{100, 0, 0};
  Set_brush({{5, 0, 6}});
  Recolorize_brush();
  EXPECT_EQ(Brush_rows(), (Rows{{200, 0, 201}}));
}

TEST_F(Brush_test, GetBrushColorsCopiesTheUsedEntriesAfterYes) {
  Spare_page.Palette[5] = Rgb{1, 2, 3};
  Spare_page.Palette[6] = Rgb{4, 5, 6};
  const Rgb before6 = Main_page.Palette[6];
  // The brush uses colour 5 only, so entry 6 of the main palette must survive even though the
  // spare page has a different one.
  Set_brush({{5, 5}});
  Harness_tap('N');
  Get_brush_colors();
  EXPECT_NE(Main_page.Palette[5].R, 1) << "no: nothing changes";
  // Counted after the refused attempt, so the one extra backup expected below belongs to the
  // accepted copy.
  const int backups = Main_backups.Count;
  Harness_tap(13);
  Get_brush_colors();
  EXPECT_EQ(Main_page.Palette[5].R, 1);
  EXPECT_EQ(Main_page.Palette[5].B, 3);
  EXPECT_EQ(Main_page.Palette[6].R, before6.R);
  EXPECT_EQ(Main_backups.Count, backups + 1);
  EXPECT_TRUE(Main_modified);
}

}  // namespace
