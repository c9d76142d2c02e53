// The effect pipeline: the write tests, every colour effect, the shade
// lookups, grid snapping and the switch rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/settings.h"
#include "core/state.h"
#include "display/screen.h"
#include "display/view.h"
#include "drawing/effects.h"
#include "drawing/line.h"
#include "drawing/paintbrush.h"
#include "history/backup.h"
#include "palette/color_match.h"
#include "platform/headless.h"
#include "platform/platform.h"

// Exercises the drawing pipeline on a small real page: a test sets global switches and tables,
// draws through Draw_pixel or Draw_line, then reads the stored bytes back. The fixture resets much
// of that global state before each test and switches the effects off afterwards, because the code
// under test keeps its settings in globals that outlive a test. Expected blend and smooth values
// rely on the start palette, where a colour's index equals its grey level, so 150 means both the
// index and the brightness. Tests that change globals the fixture does not reset put them back
// themselves.
extern int64_t Available_memory_override;
#include "tests/support/view_fixture.h"

namespace {

// Tests address fixed positions up to column 5 and row 5, so the page must stay at least 6 x 6.
const int W = 16, H = 8;

class Effects : public ::testing::Test {
 protected:
  // Owns the bytes that Spare_page.Pixels points at, so it must live as long as that pointer is in
  // use.
  std::vector<byte> spare;

  // Feedback starts on, which makes the picture itself the effect source: a byte written with At
  // is then what the next effect reads. Tests that need the backup as source turn it off
  // themselves. The smooth and shade tables start all zero, and tests fill in only what they need.
  void SetUp() override {
    Settings.FX_feedback = 1;
    Menu_visible = true;
    memset(Excluded_colors, 0, sizeof Excluded_colors);
    ASSERT_TRUE(Start_drawing_page(W, H, 4, true));
    memset(Shade_tables, 0, sizeof Shade_tables);
    Current_shade_table = 0;
    memset(Stencil, 0, sizeof Stencil);
    memset(Mask, 0, sizeof Mask);
    memset(Smooth_matrix, 0, sizeof Smooth_matrix);
    Quick_shade_step = 0;
    Quick_shade_mode = NORMAL;
    Set_transparency_opacity(50);
    Transparency_mode = INTERPOLATE;
    Fore_color = 15;
    Back_color = 0;
    Mouse_buttons = 0;
    Active_shade_lookup = Shade_forward;
  }
  void TearDown() override {
    Effects_all_off();
    // The memory belongs to the vector, which dies with the fixture, so the page must let go of it
    // here.
    Spare_page.Pixels = nullptr;
    Free_backup_lists();
    Available_memory_override = -1;
  }

  // Gives a reference into the row-major pixels, so tests can also write a byte without passing
  // any effect, stencil, mask or sieve. The pointer is read again at each call, so it stays right
  // when the page gets another buffer. The position must lie inside the picture.
  static byte& At(int x, int y) { return Main_page.Pixels[y * Main_page.Width + x]; }
  static void Fill(byte c) { memset(Main_page.Pixels, c, size_t(W) * H); }
  // A spare page of w x h filled with c, left part (columns < split) with left_c.
  void Spare(int w, int h, int split, byte left_c, byte c) {
    // Refilling may move the vector's storage, so the page pointer is set again after every fill.
    spare.assign(size_t(w) * h, c);
    // The second bound on x keeps a split wider than the page from running into the next row.
    for (int y = 0; y < h; y++)
      for (int x = 0; x < split && x < w; x++) spare[size_t(y) * w + x] = left_c;
    Spare_page.Pixels = spare.data();
    Spare_page.Width = w;
    Spare_page.Height = h;
  }
  // Unlike Fill, this draws through the whole pipeline, so the write tests and the colour effect
  // apply to each pixel.
  static void Row(int y, byte c) {
    for (int x = 0; x < W; x++) Draw_pixel(x, y, c);
  }
};

TEST_F(Effects, IdentityStoresAndShows) {
  Fill(3);
  Draw_pixel(2, 1, 77);
  EXPECT_EQ(At(2, 1), 77);
  EXPECT_EQ(Get_screen_pixel(2, 1), 77);
  // The untouched neighbour shows that only the addressed pixel was written.
  EXPECT_EQ(At(3, 1), 3);
}

TEST_F(Effects, SieveLetsEveryOtherColumnThrough) {
  Fill(0);
  memset(Sieve, 0, sizeof Sieve);
  Sieve_width = 2;
  Sieve_height = 1;
  // The sieve is indexed column first, then row. With a 2 x 1 pattern, column x of the picture
  // uses cell x mod 2, so even columns are drawn and odd ones keep 0.
  Sieve[0][0] = 1;
  Sieve[1][0] = 0;
  Switch_sieve(true);
  Row(3, 9);
  for (int x = 0; x < W; x++) EXPECT_EQ(At(x, 3), x % 2 == 0 ? 9 : 0) << x;
}

TEST_F(Effects, SievePresetBitOrderAndInvert) {
  memset(Sieve_presets, 0, sizeof Sieve_presets);
  Sieve_presets[2][0] = 0x8001;  // columns 0 and 15 of row 0
  // A width other than 16 shows that choosing a preset also sets the sieve's size.
  Sieve_width = 3;
  Choose_sieve_preset(2);
  EXPECT_EQ(Sieve_width, 16);
  EXPECT_EQ(Sieve_height, 16);
  EXPECT_EQ(Sieve[0][0], 1);
  EXPECT_EQ(Sieve[15][0], 1);
  EXPECT_EQ(Sieve[1][0], 0);
  EXPECT_EQ(Sieve[0][1], 0);
  Invert_sieve();
  EXPECT_EQ(Sieve[0][0], 0);
  EXPECT_EQ(Sieve[1][0], 1);
  // Row 9 of the preset was all zero, so inverting turns this cell on: the whole 16 x 16 sieve is
  // flipped, not just row 0.
  EXPECT_EQ(Sieve[5][9], 1);
}

// The stencil looks at the colour already under the pixel: 5 is marked and survives, while 6 is
// not marked and becomes 9.
TEST_F(Effects, StencilProtectsMarkedColours) {
  Stencil[5] = true;
  Switch_stencil(true);
  Fill(5);
  Row(0, 9);
  for (int x = 0; x < W; x++) EXPECT_EQ(At(x, 0), 5);
  Fill(6);
  Row(0, 9);
  for (int x = 0; x < W; x++) EXPECT_EQ(At(x, 0), 9);
}

TEST_F(Effects, StencilTestsThePictureNotTheEffectSource) {
  Settings.FX_feedback = 0;
  Fill(6);
  ASSERT_TRUE(Backup_main_page());  // the source now holds 6
  // Written after the backup, so the picture holds 5 here while the effect source still holds 6. A
  // stencil that tested the source would let the 9 through.
  At(4, 0) = 5;
  Stencil[5] = true;
  Switch_stencil(true);
  Row(0, 9);
  EXPECT_EQ(At(4, 0), 5);
  EXPECT_EQ(At(3, 0), 9);
}

TEST_F(Effects, MaskProtectsWhereTheSparePageShowsAMarkedColour) {
  // Columns 0 to 7 of the spare page hold the marked colour 3, the rest hold 4. The mask tests the
  // spare page at the same position, so the left half of the row keeps its 0.
  Spare(W, H, W / 2, 3, 4);
  Mask[3] = true;
  Switch_mask(true);
  Fill(0);
  Row(2, 9);
  for (int x = 0; x < W; x++) EXPECT_EQ(At(x, 2), x < W / 2 ? 0 : 9) << x;
}

TEST_F(Effects, MaskLeavesPositionsBeyondASmallerSparePageFree) {
  Spare(4, 2, 4, 3, 3);  // all marked, but only 4 x 2
  Mask[3] = true;
  Switch_mask(true);
  Fill(0);
  Row(1, 9);
  // Row 1 crosses the spare page's right edge at column 4, and row 5 lies wholly below it.
  Row(5, 9);
  for (int x = 0; x < W; x++) {
    EXPECT_EQ(At(x, 1), x < 4 ? 0 : 9) << x;
    EXPECT_EQ(At(x, 5), 9) << x;
  }
}

// ---------------------------------------------------------------- shade

struct Shade_case {
  const char* Name;
  // The leading cells of the table; the test pads the rest with blanks, so the last listed range
  // ends there.
  std::vector<uint32_t> Entries;
  int Step, Mode;
  // Only the colours worth checking are listed. Forward goes to later cells of the range, backward
  // to earlier ones.
  std::vector<std::pair<int, int>> Forward, Backward;  // colour -> colour
};

TEST_F(Effects, ShadeLookups) {
  const uint32_t B = BLANK, D = DISABLED;
  // A looping step is reduced by the range length: for 20, 21, 22 and step 5 the move is 5 mod 3 =
  // 2, so 21 at index 1 goes to index 3 mod 3 = 0, which is 20. Where a colour stands in two
  // ranges the later one decides: 6 goes forward to 9, though the first range would have kept it
  // at 6.
  const Shade_case cases[] = {
      {"normal saturates", {10, 11, 12, 13}, 1, NORMAL, {{10, 11}, {12, 13}, {13, 13}}, {{10, 10}, {11, 10}, {13, 12}}},
      {"loop wraps", {10, 11, 12, 13}, 1, LOOP, {{13, 10}, {10, 11}}, {{10, 13}, {12, 11}}},
      {"no sat keeps the ends", {10, 11, 12, 13}, 1, NO_SAT, {{13, 13}, {12, 13}}, {{10, 10}, {11, 10}}},
      {"loop step beyond the range", {20, 21, 22}, 5, LOOP, {{20, 22}, {21, 20}, {22, 21}}, {{20, 21}, {22, 20}}},
      {"normal big step", {20, 21, 22}, 5, NORMAL, {{20, 22}}, {{22, 20}}},
      {"blank cells split ranges", {1, 2, B, 3, 4}, 1, NORMAL, {{2, 2}, {3, 4}}, {{3, 3}, {2, 1}}},
      {"disabled cells split ranges", {1, 2, D + 7, 3, 4}, 1, LOOP, {{2, 1}, {4, 3}, {7, 7}}, {{3, 4}}},
      {"last range wins", {5, 6, B, 6, 9}, 1, NORMAL, {{6, 9}, {5, 6}}, {{6, 6}, {9, 6}}},
      {"untouched colours are identity", {10, 11}, 1, NORMAL, {{0, 0}, {200, 200}}, {{0, 0}, {255, 255}}},
  };
  for (const Shade_case& c : cases) {
    Shade_table t;
    memset(&t, 0, sizeof t);
    // Everything past the listed entries is blank.
    for (int i = 0; i < SHADE_TABLE_SIZE; i++)
      t.Entries[i] = i < (int)c.Entries.size() ? c.Entries[i] : (uint32_t)BLANK;
    t.Step = (byte)c.Step;
    t.Mode = (byte)c.Mode;
    // One call fills both lookup directions, and colours outside the ranges must come out as
    // themselves even after the previous case.
    Build_shade_lookups(&t);
    for (auto [from, to] : c.Forward) EXPECT_EQ(Shade_forward[from], to) << c.Name << " forward " << from;
    for (auto [from, to] : c.Backward) EXPECT_EQ(Shade_backward[from], to) << c.Name << " backward " << from;
  }
}

TEST_F(Effects, ShadeBeforeTheShadeWindowIsIdentity) {
  // All-zero tables at start: one range of 512 zeros, which maps 0 to 0.
  Init_effects();
  for (int c = 0; c < 256; c++) {
    EXPECT_EQ(Shade_forward[c], c);
    EXPECT_EQ(Shade_backward[c], c);
  }
  Fill(40);
  Switch_shade(true);
  // The tool colour 15 plays no part: the 40 under the pixel is looked up and comes back as 40.
  Draw_pixel(1, 1, 15);
  EXPECT_EQ(At(1, 1), 40);
}

// With the range 10 to 13 and step 1, the 11 in the picture becomes 12 forward and 10 backward.
// The 200 passed to Draw_pixel must not show up in either result.
TEST_F(Effects, ShadeReadsTheSourceAndIgnoresTheToolColour) {
  Shade_table& t = Shade_tables[0];
  for (int i = 0; i < SHADE_TABLE_SIZE; i++) t.Entries[i] = BLANK;
  for (int i = 0; i < 4; i++) t.Entries[i] = 10 + i;
  t.Step = 1;
  Build_shade_lookups(&t);
  Fill(11);
  Switch_shade(true);
  Active_shade_lookup = Shade_forward;
  Draw_pixel(0, 0, 200);
  // Changing direction only needs the pointer moved, since both lookups are already built.
  Active_shade_lookup = Shade_backward;
  Draw_pixel(1, 0, 200);
  EXPECT_EQ(At(0, 0), 12);
  EXPECT_EQ(At(1, 0), 10);
}

// Two passes of shade over the same pixels in one operation: with feedback
// they accumulate, without it the second pass reads the picture from before.
TEST_F(Effects, FeedbackDecidesWhetherShadeAccumulates) {
  for (int feedback = 0; feedback <= 1; feedback++) {
    Settings.FX_feedback = feedback;
    Shade_table& t = Shade_tables[0];
    for (int i = 0; i < SHADE_TABLE_SIZE; i++) t.Entries[i] = BLANK;
    for (int i = 0; i < 8; i++) t.Entries[i] = 20 + i;
    t.Step = 1;
    Build_shade_lookups(&t);
    Fill(20);
    // Taken after the fill, so the saved picture holds 20 everywhere and serves as the source when
    // feedback is off.
    ASSERT_TRUE(Backup_main_page());
    Switch_shade(true);
    Active_shade_lookup = Shade_forward;
    // The line starts one column left of the picture, and columns 0 to 15 are each expected to be
    // shaded once per pass.
    for (int pass = 0; pass < 2; pass++) Draw_line(-1, 3, W - 1, 3, 0, DRAW_PIXEL);
    // With feedback the passes go 20, 21, 22. Without it both passes read 20 from the backup and
    // write 21.
    for (int x = 0; x < W; x++) EXPECT_EQ(At(x, 3), feedback ? 22 : 21) << "feedback " << feedback;
  }
}

// The backup gives the page a previous picture in a separate buffer. Toggling must move the source
// pointer straight away, because drawing may follow with no other call in between.
TEST_F(Effects, ToggleFeedbackRepointsTheSourceAtOnce) {
  Settings.FX_feedback = 1;
  Fill(1);
  ASSERT_TRUE(Backup_main_page());
  EXPECT_EQ(Effect_source, Main_page.Pixels);
  Toggle_feedback();
  EXPECT_EQ(Settings.FX_feedback, 0);
  EXPECT_EQ(Effect_source, Previous_pixels);
  EXPECT_NE(Effect_source, Main_page.Pixels);
  Toggle_feedback();
  EXPECT_EQ(Effect_source, Main_page.Pixels);
}

// ---------------------------------------------------------------- quick-shade

TEST_F(Effects, QuickShade) {
  // Fore and Back are the two ends of the colour range, in either order. Buttons chooses the
  // direction, and Source is the colour under the pixel.
  struct Case {
    int Fore, Back, Step, Mode, Buttons, Source, Expected;
  } cases[] = {
      {20, 10, 3, NORMAL, 1, 19, 20},  // 19 + 3 saturates at hi
      {20, 10, 3, LOOP, 1, 19, 11},    // 22 - 11
      {20, 10, 3, NO_SAT, 1, 19, 19},
      {20, 10, 3, NORMAL, 1, 9, 9},  // outside the range: never changed
      {20, 10, 3, NORMAL, 1, 21, 21},
      {20, 10, 3, NORMAL, 2, 15, 12},  // right button: towards Back_color
      {20, 10, 3, NORMAL, 2, 11, 10},
      {20, 10, 3, LOOP, 2, 11, 19},    // 8 + 11
      {10, 20, 3, NORMAL, 1, 15, 12},  // left button: towards Fore_color
      {10, 20, 3, NORMAL, 2, 15, 18},
      {20, 10, 3, NORMAL, 0, 15, 18},  // drawn at a release: always upwards
      {10, 20, 3, NORMAL, 0, 15, 18},
      {20, 10, 14, NORMAL, 1, 15, 18},  // the step is taken modulo the range (14 mod 11 = 3)
      {20, 20, 3, NORMAL, 1, 20, 20},   // a range of one colour changes nothing
      {20, 10, 0, NORMAL, 1, 15, 15},   // step 0 at start
  };
  Switch_quick_shade(true);
  // The settings change between draws with no further switch call, so the effect must read
  // colours, step, mode and buttons anew for each pixel.
  for (const Case& c : cases) {
    Fore_color = (byte)c.Fore;
    Back_color = (byte)c.Back;
    Quick_shade_step = (byte)c.Step;
    Quick_shade_mode = (byte)c.Mode;
    Mouse_buttons = c.Buttons;
    At(0, 0) = (byte)c.Source;
    // The tool colour 99 lies outside every range used here, so it would stand out if the effect
    // passed it on.
    Draw_pixel(0, 0, 99);
    EXPECT_EQ(At(0, 0), c.Expected) << c.Fore << "/" << c.Back << " step " << c.Step << " mode " << c.Mode
                                    << " buttons " << c.Buttons << " over " << c.Source;
  }
}

// ---------------------------------------------------------------- transparency

TEST_F(Effects, OpacityTablesAreTruncatedSeparately) {
  for (int p : {0, 33, 50, 67, 100}) {
    Set_transparency_opacity(p);
    // Entry 1 of each table is its bare factor out of 256. Opacity 33 gives 8448 / 100 = 84 and
    // its complement 67 gives 17152 / 100 = 171, which add up to 255, while 50 gives 128 twice and
    // 256.
    uint32_t sum = Opacity_table[1] + Inverse_opacity_table[1];
    EXPECT_TRUE(sum == 255 || sum == 256) << p;
    EXPECT_EQ(Opacity_table[200], 200u * (uint32_t)(p * 256 / 100));
  }
  // Values above 100 are clamped rather than refused.
  Set_transparency_opacity(150);
  EXPECT_EQ(Transparency_opacity, 100);
}

TEST_F(Effects, TransparencyVariants) {
  // Additive keeps the larger value of each channel and subtractive the smaller; only
  // interpolation weighs the two by opacity.
  struct Case {
    int Mode, Opacity, Tool, Under, Expected;
  } cases[] = {
      {INTERPOLATE, 50, 200, 100, 150},  // (128 * 200 + 128 * 100) >> 8
      {INTERPOLATE, 50, 201, 100, 150},  // floor((N + O) / 2)
      {INTERPOLATE, 100, 200, 100, 200}, {INTERPOLATE, 0, 200, 100, 100},
      {INTERPOLATE, 25, 200, 100, 125},  // (200 * 64 + 100 * 192) >> 8
      {ADDITIVE, 50, 200, 100, 200},     {ADDITIVE, 50, 30, 100, 100},
      {SUBTRACTIVE, 50, 200, 100, 100},  {SUBTRACTIVE, 50, 30, 100, 30},
  };
  for (const Case& c : cases) {
    Set_transparency_opacity(c.Opacity);
    Set_transparency_mode(c.Mode);
    Switch_transparency(true);
    At(5, 5) = (byte)c.Under;
    Draw_pixel(5, 5, (byte)c.Tool);
    EXPECT_EQ(At(5, 5), c.Expected) << "mode " << c.Mode << " opacity " << c.Opacity;
  }
}

TEST_F(Effects, TransparencyUsesBestColorAndItsExclusions) {
  Set_transparency_opacity(50);
  Switch_transparency(true);
  // Without its exact match 150, the search has 149 and 151 at equal distance.
  Excluded_colors[150] = true;
  At(0, 0) = 100;
  Draw_pixel(0, 0, 200);
  EXPECT_TRUE(At(0, 0) == 149 || At(0, 0) == 151);
  EXPECT_EQ(At(0, 0), 149);  // ties go to the lowest index
}

// The blend as the palette search finds it, pixel by pixel.
byte Plain_blend(int mode, byte tool, byte under) {
  // Reads the palette, exclusions and opacity tables as they are now and remembers nothing, so it
  // can serve as the reference for the remembered blends.
  const Rgb n = Main_page.Palette[tool], o = Main_page.Palette[under];
  if (mode == ADDITIVE) return Best_color(std::max(n.R, o.R), std::max(n.G, o.G), std::max(n.B, o.B));
  if (mode == SUBTRACTIVE) return Best_color(std::min(n.R, o.R), std::min(n.G, o.G), std::min(n.B, o.B));
  // The two factors add up to at most 256, so a channel sum is at most 255 * 256 and the shift
  // brings it back into a byte.
  return Best_color(byte((Opacity_table[n.R] + Inverse_opacity_table[o.R]) >> 8),
                    byte((Opacity_table[n.G] + Inverse_opacity_table[o.G]) >> 8),
                    byte((Opacity_table[n.B] + Inverse_opacity_table[o.B]) >> 8));
}

TEST_F(Effects, RememberedBlendsFollowPaletteExclusionsOpacityAndVariant) {
  uint32_t seed = 7;
  // A fixed seed makes each run repeat the same colours. The upper 16 bits are used because the
  // low bits of such a generator repeat after short cycles. Braced initialisation evaluates left
  // to right, so the channel order is fixed too.
  auto next = [&seed]() { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (int i = 0; i < 256; i++) Main_page.Palette[i] = Rgb{byte(next()), byte(next()), byte(next())};
  const int modes[] = {INTERPOLATE, ADDITIVE, SUBTRACTIVE};
  // Each pair is drawn twice per round, so the second use reads what the
  // first one remembered; between rounds one thing the blends depend on
  // changes without any call to the effect unit.
  const int rounds = 15;
  for (int round = 0; round < rounds; round++) {
    // Five rounds for each variant, 15 in all.
    const int mode = modes[round / 5];
    Set_transparency_mode(mode);
    Switch_transparency(true);
    for (int k = 0; k < 2 * 600; k++) {
      const int pair = k % 600;
      // The casts wrap at 256: pair 300 gives tool 11100 mod 256 = 92 and under (3300 + 42) mod
      // 256 = 14.
      const byte tool = byte(pair * 37), under = byte(pair * 11 + pair / 7);
      // The page has only 128 pixels, so pair 128 lands on (0, 0) again. That does no harm, as the
      // colour beneath is set just before each draw.
      const int x = pair % W, y = (pair / W) % H;
      At(x, y) = under;
      const byte expected = Plain_blend(mode, tool, under);
      Draw_pixel(x, y, tool);
      ASSERT_EQ(At(x, y), expected) << "round " << round << " tool " << int(tool) << " under " << int(under);
    }
    switch (round % 5) {  // after the fifth the variant changes
      case 0: Main_page.Palette[next() & 255] = Rgb{byte(next()), byte(next()), byte(next())}; break;
      // Excludes a colour the search currently returns as a blend, so an answer remembered from
      // before would now be wrong.
      case 1: Excluded_colors[Plain_blend(mode, 37, 0)] = true; break;
      // Flipping this bit moves the green of a current blend result by 64, which can change which
      // colour is nearest.
      case 2: Main_page.Palette[Plain_blend(mode, 74, 11)].G ^= 0x40; break;
      case 3: Set_transparency_opacity(int(next() % 101)); break;
    }
  }
}

TEST_F(Effects, PaletteChangedBetweenTwoActionsIsNoticedOnTheSameRow) {
  Switch_transparency(true);
  At(0, 0) = At(1, 0) = 100;
  Draw_pixel(0, 0, 200);
  EXPECT_EQ(At(0, 0), 150);
  // The grey 150 moves away; the next step continues the same row.
  Main_page.Palette[150] = Rgb{0, 0, 255};
  // Both pixels lie on row 0, so moving to another row cannot be what reveals the palette change;
  // this call has to make the second draw see it.
  Recheck_blends();
  Draw_pixel(1, 0, 200);
  EXPECT_EQ(At(1, 0), Plain_blend(INTERPOLATE, 200, 100));
  // The second draw blends the same pair, 200 over 100, so a stale remembered blend would give 150
  // again.
  EXPECT_NE(At(1, 0), 150);
}

// ---------------------------------------------------------------- smooth

TEST_F(Effects, SmoothWithAllWeightsZeroChangesNothing) {
  Fill(80);
  At(3, 3) = 10;
  Switch_smooth(true);
  // The matrix is all zero from SetUp, so the sum of weights cannot serve as a divisor and the
  // pixel must keep its 10.
  Draw_pixel(3, 3, 200);
  EXPECT_EQ(At(3, 3), 10);
}

TEST_F(Effects, SmoothAveragesTheWeightedNeighbourhood) {
  // Column by column: weight 7 is column +1, row 0.
  byte m[9] = {0, 0, 0, 0, 1, 0, 0, 1, 0};
  // The index is (column + 1) * 3 + (row + 1), so 7 = 2 * 3 + 1 is the right neighbour and 5 = 1 *
  // 3 + 2 the lower one. If the axes were swapped, the 250 would be averaged in and give 175
  // instead of 150.
  memcpy(Smooth_matrix, m, 9);
  Fill(0);
  At(4, 4) = 100;
  At(5, 4) = 200;
  At(4, 5) = 250;  // row +1: weight 5, which is 0
  Switch_smooth(true);
  Draw_pixel(4, 4, 0);
  EXPECT_EQ(At(4, 4), 150);  // 300 / 2, divisor even
}

TEST_F(Effects, SmoothAtTheCornerLeavesOutsideNeighboursOut) {
  // Weights 1 on every neighbour outside the picture at (0, 0), 1 on the
  // centre, right, lower and lower-right (W = 4, even: no extra 1).
  memset(Smooth_matrix, 1, 9);
  Fill(0);
  At(0, 0) = 100;
  At(1, 0) = 100;
  At(0, 1) = 40;
  At(1, 1) = 40;
  Switch_smooth(true);
  Draw_pixel(0, 0, 0);
  // The divisor counts only the weights of neighbours inside the picture. Dividing by all nine
  // would darken the corner: 280 / 9 is 31.
  EXPECT_EQ(At(0, 0), 70);  // 280 / 4
}

TEST_F(Effects, SmoothOddDivisorAddsOneButNeverWrapsWhite) {
  byte m[9] = {0, 0, 0, 0, 3, 0, 0, 0, 0};
  memcpy(Smooth_matrix, m, 9);
  Fill(0);
  At(3, 3) = 100;
  // The second case is white, where the extra 1 would take a byte from 255 round to 0.
  At(4, 4) = 255;
  Switch_smooth(true);
  Draw_pixel(3, 3, 0);
  EXPECT_EQ(At(3, 3), 101);  // 300 / 3 + 1
  Draw_pixel(4, 4, 0);
  EXPECT_EQ(At(4, 4), 255);  // 765 / 3 + 1 = 256 is kept at 255
}

// ---------------------------------------------------------------- tiling

TEST_F(Effects, TilingRepeatsTheBrushFromTheOffsets) {
  std::vector<byte> brush = {1, 2, 3, 4, 5, 6};  // 3 x 2
  // The fixture does not save the brush, so it is kept here and put back at the end, before the
  // local vector is gone. The checks in between do not stop the test when they fail, so the
  // restore is still reached.
  byte* old_brush = Brush;
  int ow = Brush_width, oh = Brush_height;
  Brush = brush.data();
  Brush_width = 3;
  Brush_height = 2;
  Tiling_offset_x = 1;
  Tiling_offset_y = 1;
  Switch_tiling(true);
  Row(0, 99);
  Row(1, 99);
  // Column (x - 1) mod 3, row (y - 1) mod 2, both non-negative.
  const byte row0[] = {6, 4, 5, 6, 4, 5};
  const byte row1[] = {3, 1, 2, 3, 1, 2};
  for (int x = 0; x < 6; x++) {
    EXPECT_EQ(At(x, 0), row0[x]) << x;
    EXPECT_EQ(At(x, 1), row1[x]) << x;
  }
  // No brush at all (its allocation failed): the tool's colour passes.
  Brush = nullptr;
  Brush_width = Brush_height = 0;
  Draw_pixel(0, 0, 77);
  EXPECT_EQ(At(0, 0), 77);
  // Tiling goes off before the brush and offsets are restored.
  Switch_tiling(false);
  Tiling_offset_x = Tiling_offset_y = 0;
  Brush = old_brush;
  Brush_width = ow;
  Brush_height = oh;
}

// ---------------------------------------------------------------- grid

TEST_F(Effects, SnapToGrid) {
  // Positions go to the nearest grid line counted from the offset, and exactly half a step goes
  // up. With step 8 and offset 2, 5 is 3 past the line and falls to 2, while 6 is 4 past it and
  // rises to 10.
  struct Case {
    int Step, Offset, In, Out;
  } cases[] = {
      {8, 0, 3, 0}, {8, 0, 4, 8},  {8, 0, 11, 8}, {8, 0, 12, 16}, {8, 0, 0, 0},
      {8, 2, 5, 2}, {8, 2, 6, 10}, {5, 0, 2, 0},  {5, 0, 3, 5},   {1, 0, 7, 7},
  };
  Grid_on = true;
  for (const Case& c : cases) {
    Grid_step_x = Grid_step_y = c.Step;
    Grid_offset_x = Grid_offset_y = c.Offset;
    int x = c.In, y = c.In;
    Snap_to_grid(&x, &y);
    EXPECT_EQ(x, c.Out) << "step " << c.Step << " offset " << c.Offset << " at " << c.In;
    EXPECT_EQ(y, c.Out);
  }
  // With the grid off, coordinates must come back unchanged.
  Grid_on = false;
  int x = 3, y = 3;
  Snap_to_grid(&x, &y);
  EXPECT_EQ(x, 3);
  Grid_step_x = Grid_step_y = 8;
  Grid_offset_x = Grid_offset_y = 0;
}

// ---------------------------------------------------------------- switches

TEST_F(Effects, SwitchRules) {
  Switch_shade(true);
  Switch_smear(true);
  EXPECT_FALSE(Shade_on);
  EXPECT_TRUE(Smear_on);
  // Smear is no colour effect of its own: turning it on drops shade, and the plain tool colour is
  // used.
  EXPECT_EQ(Color_effect, Effect_identity);

  Switch_transparency(true);
  EXPECT_TRUE(Smear_on) << "transparency leaves smear on";
  // Smear is switched off and on again to check the opposite order: turning it on must not drop
  // transparency.
  Switch_smear(false);
  Switch_smear(true);
  EXPECT_TRUE(Transparency_on) << "smear keeps transparency";
  EXPECT_EQ(Color_effect, Effect_transparency_interpolate);

  // Smooth excludes both, unlike transparency, which can share with smear.
  Switch_smooth(true);
  EXPECT_FALSE(Transparency_on);
  EXPECT_FALSE(Smear_on);
  EXPECT_EQ(Color_effect, Effect_smooth);

  // From here each colour effect is switched on while another is active, which must drop the old
  // one and repoint Color_effect.
  Switch_quick_shade(true);
  EXPECT_FALSE(Smooth_on);
  EXPECT_EQ(Color_effect, Effect_quick_shade);
  Switch_tiling(true);
  EXPECT_FALSE(Quick_shade_on);
  EXPECT_EQ(Color_effect, Effect_tiling);
  Switch_shade(true);
  EXPECT_FALSE(Tiling_on);
  EXPECT_EQ(Color_effect, Effect_shade);
  Switch_shade(false);
  EXPECT_EQ(Color_effect, Effect_identity);

  // The variant is chosen while transparency is off and must be remembered until the toggle; the
  // later change to additive happens while it is on and must take effect at once.
  Set_transparency_mode(SUBTRACTIVE);
  Toggle_transparency();
  EXPECT_EQ(Color_effect, Effect_transparency_subtractive);
  Set_transparency_mode(ADDITIVE);
  EXPECT_EQ(Color_effect, Effect_transparency_additive);
  Toggle_transparency();
  EXPECT_EQ(Color_effect, Effect_identity);

  Switch_stencil(true);
  Switch_mask(true);
  Switch_sieve(true);
  Switch_grid(true);
  Switch_shade(true);
  EXPECT_TRUE(Stencil_on && Mask_on && Sieve_on && Grid_on) << "independent switches";
  EXPECT_TRUE(Any_drawing_effect_on());
  // Feedback is a setting rather than a drawing effect, so turning everything off must leave it at
  // 1.
  Settings.FX_feedback = 1;
  Effects_all_off();
  EXPECT_FALSE(Shade_on || Stencil_on || Mask_on || Sieve_on || Grid_on || Smear_on);
  EXPECT_FALSE(Any_drawing_effect_on());
  EXPECT_EQ(Color_effect, Effect_identity);
  EXPECT_EQ(Settings.FX_feedback, 1);
}

// The result tells whether the number was handled here. 53 toggles shade, 69 smear and 65
// transparency, with the same exclusions as the direct switches, and 44 inverts the sieve.
TEST_F(Effects, EffectShortcutsToggleAndInvert) {
  EXPECT_TRUE(Run_effect_shortcut(53));
  EXPECT_TRUE(Shade_on);
  EXPECT_TRUE(Run_effect_shortcut(69));
  EXPECT_FALSE(Shade_on);
  EXPECT_TRUE(Smear_on);
  EXPECT_TRUE(Run_effect_shortcut(65));
  EXPECT_TRUE(Transparency_on);
  EXPECT_TRUE(Smear_on);
  // SetUp does not reset the sieve, so the cell is compared with its own earlier value rather than
  // a fixed one.
  byte before = Sieve[3][4];
  EXPECT_TRUE(Run_effect_shortcut(44));
  EXPECT_EQ(Sieve[3][4], before ^ 1);
  EXPECT_FALSE(Run_effect_shortcut(54)) << "menus belong to the windows";
  EXPECT_FALSE(Run_effect_shortcut(10));
}

// An odd divisor adds 1 to the quotient even when the division is exact: 9 / 3 + 1 = 4. Division
// truncates towards zero, so -7 / 3 is -2 and the result -1.
TEST_F(Effects, DivPlusOdd) {
  EXPECT_EQ(Div_plus_odd(9, 3), 4);
  EXPECT_EQ(Div_plus_odd(6, 3), 3);
  EXPECT_EQ(Div_plus_odd(7, 2), 3);
  EXPECT_EQ(Div_plus_odd(-7, 3), -1);
}

}  // namespace
