// ctest-labels: unit asan
// The palette editor: its colour commands on plain arrays (moves and
// rotations, copies, blends, greys, reversal, zapping, reduction, the gauge
// labels), and the "Palette" and "Palettes" windows used as a user does,
// through the real main loop.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gui/buttons.h"
#include "core/settings.h"
#include "display/skin_data.h"
#include "display/input.h"
#include "core/state.h"
#include "display/screen.h"
#include "gui/file_commands.h"
#include "gui/menu_bar.h"
#include "files/format.h"
#include "gui/palette_editor.h"
#include "gui/window.h"
#include "history/backup.h"
#include "palette/color_match.h"
#include "platform/hooks.h"
#include "tests/support/harness.h"
#include "display/status.h"
#include "gui/page_commands.h"

namespace {

// ---------------------------------------------------------------- commands on arrays

// Colour i is (i, 255 - i, i / 2), so every entry is told apart.
void Numbered(Palette p) {
  for (int i = 0; i < 256; i++) p[i] = Rgb{(byte)i, (byte)(255 - i), (byte)(i / 2)};
}
bool Same(const Rgb& a, const Rgb& b) { return a.R == b.R && a.G == b.G && a.B == b.B; }

struct Move_case {
  const char* Name;
  int First, N, Target;
  std::vector<std::pair<int, int>> Lands;  // {new place, old place}
};

TEST(Palette_commands, MovesExchangeOrRotate) {
  const Move_case cases[] = {
      // The range 10..14 to 12 rotates 10..16: the old 15 and 16 go first.
      {"overlap right", 10, 5, 12, {{12, 10}, {16, 14}, {10, 15}, {11, 16}, {17, 17}, {9, 9}}},
      {"overlap left", 12, 5, 10, {{10, 12}, {14, 16}, {15, 10}, {16, 11}, {17, 17}}},
      {"apart", 0, 2, 5, {{5, 0}, {6, 1}, {0, 5}, {1, 6}, {2, 2}, {7, 7}}},
      {"to the last place", 3, 1, 255, {{255, 3}, {3, 255}}},
  };
  for (const Move_case& c : cases) {
    Palette p, old;
    Numbered(p);
    Numbered(old);
    int counts[256];
    for (int i = 0; i < 256; i++) counts[i] = 1000 + i;
    byte table[256];
    Move_colors(p, counts, table, c.First, c.N, c.Target);
    for (auto [now, was] : c.Lands) {
      EXPECT_TRUE(Same(p[now], old[was])) << c.Name << ": place " << now;
      EXPECT_EQ(counts[now], 1000 + was) << c.Name;
      EXPECT_EQ(table[was], now) << c.Name;
    }
    // A permutation: every place taken once.
    bool taken[256] = {};
    for (int i = 0; i < 256; i++) taken[table[i]] = true;
    for (int i = 0; i < 256; i++) EXPECT_TRUE(taken[i]) << c.Name;
  }
}

TEST(Palette_commands, CopyNearTheEndTakesWhatFits) {
  EXPECT_EQ(Limited_run(5, 254), 2);
  EXPECT_EQ(Limited_run(5, 100), 5);
  Palette p, old;
  Numbered(p);
  Numbered(old);
  Copy_colors(p, old, 10, Limited_run(5, 254), 254);
  EXPECT_TRUE(Same(p[254], old[10]));
  EXPECT_TRUE(Same(p[255], old[11]));
  EXPECT_TRUE(Same(p[253], old[253]));
  // Onto itself, overlapping: the colours as they were before.
  Copy_colors(p, p, 10, 5, 12);
  for (int k = 0; k < 5; k++) EXPECT_TRUE(Same(p[12 + k], old[10 + k]));
}

TEST(Palette_commands, GreyBlendNegative) {
  struct {
    Rgb In;
    byte Grey;
  } greys[] = {{{255, 255, 255}, 255}, {{255, 0, 0}, 76}, {{0, 0, 255}, 28}, {{0, 255, 0}, 150}};
  for (auto g : greys) {
    Palette p = {};
    p[7] = g.In;
    Grey_colors(p, 7, 7);
    EXPECT_TRUE(Same(p[7], Rgb{g.Grey, g.Grey, g.Grey})) << (int)g.In.R << "," << (int)g.In.G << "," << (int)g.In.B;
  }

  Palette p = {};
  p[4] = Rgb{100, 0, 7};
  p[2] = Rgb{1, 2, 3};
  Spread_colors(p, 4, 0);  // either order
  EXPECT_EQ(p[1].R, 25);
  EXPECT_EQ(p[2].R, 50);
  EXPECT_EQ(p[3].R, 75);
  EXPECT_EQ(p[1].B, 1);  // 7 / 4, truncated
  EXPECT_TRUE(Same(p[4], Rgb{100, 0, 7}));
  // A falling run truncates toward zero too.
  Palette q = {};
  q[0] = Rgb{10, 0, 0};
  q[3] = Rgb{0, 0, 0};
  Spread_colors(q, 0, 3);
  EXPECT_EQ(q[1].R, 7);  // 10 + (-10 / 3)
  EXPECT_EQ(q[2].R, 4);

  Palette n;
  Numbered(n);
  Negative_colors(n, 20, 20);
  EXPECT_TRUE(Same(n[20], Rgb{235, 20, 245}));
  EXPECT_TRUE(Same(n[21], Rgb{21, 234, 10}));
}

TEST(Palette_commands, ReverseWithCountsAndTable) {
  Palette p, old;
  Numbered(p);
  Numbered(old);
  int counts[256] = {};
  counts[3] = 30;
  counts[5] = 50;
  byte table[256];
  Reverse_colors(p, old, counts, table, 3, 6);
  EXPECT_TRUE(Same(p[3], old[6]));
  EXPECT_TRUE(Same(p[6], old[3]));
  EXPECT_TRUE(Same(p[4], old[5]));
  EXPECT_EQ(counts[6], 30);
  EXPECT_EQ(counts[4], 50);
  EXPECT_EQ(counts[3], 0);
  EXPECT_EQ(table[3], 6);
  EXPECT_EQ(table[5], 4);
  EXPECT_EQ(table[7], 7);
}

TEST(Palette_commands, ZapGivesUnusedColoursTheSelection) {
  Palette p, old;
  Numbered(p);
  Numbered(old);
  int counts[256] = {};
  counts[9] = 4;
  Zap_unused_colors(p, old, counts, 40, 40);
  EXPECT_TRUE(Same(p[9], old[9]));
  EXPECT_TRUE(Same(p[0], old[40]));
  EXPECT_TRUE(Same(p[255], old[40]));
  // A range repeats through the unused entries.
  Numbered(p);
  Zap_unused_colors(p, old, counts, 40, 42);
  EXPECT_TRUE(Same(p[0], old[40]));
  EXPECT_TRUE(Same(p[1], old[41]));
  EXPECT_TRUE(Same(p[5], old[42]));
}

TEST(Palette_commands, ReduceMergesTheClosestPair) {
  Palette p;
  Numbered(p);
  int counts[256] = {};
  p[3] = Rgb{0, 0, 0};
  counts[3] = 10;
  p[7] = Rgb{10, 0, 0};
  counts[7] = 5;
  p[9] = Rgb{200, 200, 200};
  counts[9] = 1;
  byte table[256];
  std::vector<int> seen;
  static std::vector<int>* heard;
  heard = &seen;
  int k = Reduce_palette(p, counts, 2, table, [](int colors) { heard->push_back(colors); });
  EXPECT_EQ(k, 2);
  EXPECT_EQ(seen, std::vector<int>{2});
  // (0 * 10 + 10 * 5) / 15, plus one for the odd divisor.
  EXPECT_TRUE(Same(p[0], Rgb{4, 1, 1}));  // 0 / 15 + 1 for green and blue
  EXPECT_EQ(counts[0], 15);
  EXPECT_TRUE(Same(p[1], Rgb{200, 200, 200}));
  EXPECT_EQ(counts[1], 1);
  for (int i = 2; i < 256; i++) {
    EXPECT_TRUE(Same(p[i], Rgb{0, 0, 0})) << i;
    EXPECT_EQ(counts[i], 0);
  }
  EXPECT_EQ(table[3], 0);
  EXPECT_EQ(table[7], 0);
  EXPECT_EQ(table[9], 1);
}

TEST(Palette_commands, ReduceTiesGoToTheSmallerCountsThenTheFirstPair) {
  Palette p = {};
  int counts[256] = {};
  // Pairs (0, 1) and (2, 3) are both 10 apart; the second has fewer pixels.
  p[0] = Rgb{0, 0, 0};
  counts[0] = 9;
  p[1] = Rgb{10, 0, 0};
  counts[1] = 9;
  p[2] = Rgb{100, 0, 0};
  counts[2] = 2;
  p[3] = Rgb{110, 0, 0};
  counts[3] = 2;
  byte table[256];
  EXPECT_EQ(Reduce_palette(p, counts, 3, table, nullptr), 3);
  EXPECT_TRUE(Same(p[0], Rgb{0, 0, 0}));
  EXPECT_TRUE(Same(p[1], Rgb{10, 0, 0}));
  EXPECT_TRUE(Same(p[2], Rgb{105, 0, 0}));  // 420 / 4, even divisor
  EXPECT_EQ(table[3], 2);
  // Equal sums: the first pair found.
  Palette q = {};
  int n[256] = {};
  q[0] = Rgb{0, 0, 0};
  n[0] = 1;
  q[1] = Rgb{0, 20, 0};
  n[1] = 1;
  q[2] = Rgb{0, 40, 0};
  n[2] = 1;
  EXPECT_EQ(Reduce_palette(q, n, 2, table, nullptr), 2);
  EXPECT_TRUE(Same(q[0], Rgb{0, 10, 0}));
  EXPECT_TRUE(Same(q[1], Rgb{0, 40, 0}));
  // Nothing to merge: only the compaction.
  Palette r = {};
  int m[256] = {};
  r[50] = Rgb{1, 2, 3};
  m[50] = 7;
  EXPECT_EQ(Reduce_palette(r, m, 256, table, nullptr), 1);
  EXPECT_TRUE(Same(r[0], Rgb{1, 2, 3}));
  EXPECT_EQ(table[50], 0);
}

// Pixels' squared distance to the colour their index now names.
double Reduction_error(const Palette before, const int counts_before[256], const Palette after, const byte table[256]) {
  double sum = 0;
  for (int i = 0; i < 256; i++) {
    if (counts_before[i] <= 0) continue;
    const Rgb& a = before[i];
    const Rgb& b = after[table[i]];
    sum += (double)counts_before[i] *
           ((a.R - b.R) * (a.R - b.R) + (a.G - b.G) * (a.G - b.G) + (a.B - b.B) * (a.B - b.B));
  }
  return sum;
}

TEST(Palette_commands, BestReduceLosesLessThanMergingPairs) {
  uint32_t state = 5;
  auto next = [&]() {
    state = state * 1103515245u + 12345u;
    return state >> 8;
  };
  for (int target : {2, 16, 100}) {
    Palette p;
    int counts[256];
    for (int i = 0; i < 256; i++) {
      p[i] = Rgb{(byte)next(), (byte)next(), (byte)next()};
      counts[i] = i % 5 == 0 ? 0 : (int)(1 + next() % 1000);
    }
    Palette merged, best;
    int merged_counts[256], best_counts[256];
    memcpy(merged, p, sizeof p);
    memcpy(best, p, sizeof p);
    memcpy(merged_counts, counts, sizeof counts);
    memcpy(best_counts, counts, sizeof counts);
    byte merged_table[256], best_table[256];
    std::vector<int> heard;
    static std::vector<int>* told;
    told = &heard;
    EXPECT_EQ(Reduce_palette(merged, merged_counts, target, merged_table, nullptr), target);
    EXPECT_EQ(Reduce_palette_best(best, best_counts, target, best_table, [](int n) { told->push_back(n); }), target);
    EXPECT_EQ(heard, std::vector<int>{target});
    EXPECT_LT(Reduction_error(p, counts, best, best_table), Reduction_error(p, counts, merged, merged_table)) << target;
    // Every pixel is still counted, in the entry its colour went to.
    int64_t total = 0, again[256] = {};
    for (int i = 0; i < 256; i++) {
      total += counts[i];
      if (counts[i] > 0) again[best_table[i]] += counts[i];
    }
    int64_t sum = 0;
    for (int i = 0; i < 256; i++) {
      sum += best_counts[i];
      EXPECT_EQ(again[i], best_counts[i]) << i;
      if (i >= target) { EXPECT_TRUE(Same(best[i], Rgb{0, 0, 0})) << i; }
    }
    EXPECT_EQ(sum, total);
  }
  // Few enough colours already: only the compaction, as with merging.
  Palette r = {};
  int m[256] = {};
  r[50] = Rgb{1, 2, 3};
  m[50] = 7;
  r[60] = Rgb{9, 9, 9};
  m[60] = 1;
  byte table[256];
  EXPECT_EQ(Reduce_palette_best(r, m, 2, table, nullptr), 2);
  EXPECT_TRUE(Same(r[0], Rgb{1, 2, 3}));
  EXPECT_TRUE(Same(r[1], Rgb{9, 9, 9}));
  EXPECT_EQ(table[60], 1);
}

TEST(Palette_commands, GaugeLabels) {
  char text[8];
  Gauge_offset_label(0, text);
  EXPECT_EQ(std::string(text), std::string("\xF1 0"));
  Gauge_offset_label(2, text);
  EXPECT_STREQ(text, "+  2");
  Gauge_offset_label(-255, text);
  EXPECT_STREQ(text, "-255");
  Gauge_offset_label(-17, text);
  EXPECT_STREQ(text, "- 17");
}

// ---------------------------------------------------------------- the windows

const int MENU_TOP = 480 - 44;
// The window is 299 x 205, centred: top-left (170, 137).
const int WX = 170, WY = 137;

class Palette_window : public ::testing::Test {
 protected:
  void SetUp() override {
    Harness_start();
    memcpy(Original, Main_page.Palette, sizeof(Palette));
  }
  void TearDown() override {
    Harness_stop();
    memset(Excluded_colors, 0, sizeof Excluded_colors);
    Reduce_target = 256;
    Reduce_scroller_position = 0;
  }
  static void Click(int x, int y, int button = 1) {
    Harness_press(button, x, y);
    Harness_release(button);
  }
  static void Click_in(int x, int y, int button = 1) { Click(WX + x, WY + y, button); }
  static void Open_editor() { Click(245, MENU_TOP + 12); }
  // Centre of colour i's cell in the grid at (5, 79).
  static int Cell_x(int i) { return WX + 13 + 10 * (i / 16); }
  static int Cell_y(int i) { return WY + 84 + 5 * (i % 16); }
  static void Click_cell(int i, int button = 1) { Click(Cell_x(i), Cell_y(i), button); }
  static void Ok() { Click_in(142, 175); }
  static void Cancel() { Click_in(87, 175); }
  // A picture of three colours: left half `a`, a block of `b`, one pixel `c`.
  static void Three_colour_picture(byte a, byte b, byte c) {
    int64_t n = (int64_t)Main_page.Width * Main_page.Height;
    memset(Main_page.Pixels, a, (size_t)n);
    for (int y = 0; y < 10; y++)
      for (int x = 0; x < 10; x++) Main_page.Pixels[(100 + y) * Main_page.Width + 300 + x] = b;
    Main_page.Pixels[5] = c;
  }
  static std::vector<byte> Main_pixels_now() {
    return std::vector<byte>(Main_page.Pixels, Main_page.Pixels + (size_t)Main_page.Width * Main_page.Height);
  }
  static void Expect_closed() {
    EXPECT_FALSE(Window_open);
    EXPECT_FALSE(Button_table[BUTTON_PALETTE].Pressed);
    EXPECT_TRUE(Menu_visible);
    EXPECT_EQ(Menu_top, MENU_TOP);
    // Picture and bar drawn again where the window stood.
    EXPECT_EQ(Harness_screen(WX + 150, WY + 100), Harness_picture(WX + 150, WY + 100));
    EXPECT_EQ(Harness_screen(0, MENU_TOP), Menu_picture[0]);
  }
  Palette Original;
};

// A window runs inside one turn of the main loop: each test queues its
// whole session, closing included, before running it.

TEST_F(Palette_window, GaugeEditsOneColourAndOkKeepsItWithAnUndoStep) {
  int backups = Main_backups.Count;
  Open_editor();
  Click_cell(40);
  // Red's down arrow three times: the red component falls by three.
  for (int i = 0; i < 3; i++) Click_in(187, 81 + 88 - 5);
  Ok();
  Harness_drain();
  Expect_closed();
  EXPECT_EQ(Window_width, 299);
  EXPECT_EQ(Window_height, 205);
  EXPECT_EQ(Fore_color, 40);
  Rgb c = Original[40];
  int red = c.R >= 3 ? c.R - 3 : 0;
  EXPECT_EQ(Main_page.Palette[40].R, red);
  EXPECT_EQ(Main_page.Palette[40].G, c.G);
  EXPECT_EQ(Palette_32[40] >> 16, (uint32_t)red);
  EXPECT_EQ(Main_backups.Count, backups + 1);
  EXPECT_TRUE(Same(Main_backups.Pages[1].Palette[40], Original[40]));
}

TEST_F(Palette_window, UnchangedOkMakesNoUndoStep) {
  int backups = Main_backups.Count;
  Open_editor();
  Click_cell(40);
  Ok();
  Harness_drain();
  EXPECT_EQ(Main_backups.Count, backups);
  EXPECT_EQ(std::memcmp(Main_page.Palette, Original, sizeof(Palette)), 0);
}

TEST_F(Palette_window, CancelPutsThePagesPaletteBackOnTheDisplay) {
  Open_editor();
  Click_cell(40);
  Click_in(110, 24);  // "Neg"
  Harness_tap(KEY_ESC);
  Harness_drain();
  Expect_closed();
  EXPECT_EQ(Working_palette[40].R, 255 - Original[40].R);
  EXPECT_TRUE(Same(Main_page.Palette[40], Original[40]));
  uint32_t shown = ((uint32_t)Original[40].R << 16) | ((uint32_t)Original[40].G << 8) | Original[40].B;
  EXPECT_EQ(Palette_32[40], shown);
}

TEST_F(Palette_window, RangePlusThriceMinusOnce) {
  Open_editor();
  // Drag from 16 down to 20.
  Harness_press(1, Cell_x(16), Cell_y(16));
  Harness_move(Cell_x(18), Cell_y(18));
  Harness_move(Cell_x(20), Cell_y(20));
  Harness_release(1);
  for (int i = 0; i < 3; i++) Harness_tap(KEY_PAD_PLUS);
  Click_in(272, 170);  // "-"
  Harness_tap(KEY_ENTER);
  Harness_drain();
  Expect_closed();
  EXPECT_EQ(Block_first, 16);
  EXPECT_EQ(Block_last, 20);
  EXPECT_EQ(Fore_color, 16);
  for (int i = 16; i <= 20; i++) {
    EXPECT_EQ(Main_page.Palette[i].R, std::min(255, Original[i].R + 2)) << i;
    EXPECT_EQ(Main_page.Palette[i].G, std::min(255, Original[i].G + 2)) << i;
    EXPECT_EQ(Main_page.Palette[i].B, std::min(255, Original[i].B + 2)) << i;
  }
  EXPECT_TRUE(Same(Main_page.Palette[21], Original[21]));
  EXPECT_TRUE(Same(Main_page.Palette[15], Original[15]));
}

TEST_F(Palette_window, XSwapKeepsThePictureAndCancelUndoesIt) {
  Three_colour_picture(0, 7, 9);
  std::vector<byte> before = Main_pixels_now();
  Open_editor();
  Click_cell(7);
  Click_in(95, 54);  // "X-Swap"
  Click_cell(200);
  Cancel();
  Harness_drain();
  Expect_closed();
  EXPECT_EQ(Main_pixels_now(), before);
  EXPECT_TRUE(Same(Main_page.Palette[200], Original[200]));
  EXPECT_TRUE(Same(Main_page.Palette[7], Original[7]));
  EXPECT_FALSE(Button_table[BUTTON_UNDO].Pressed);

  // The same with OK: every pixel shows the colour it showed before.
  Open_editor();
  Click_cell(7);
  Click_in(95, 54);
  Click_cell(200);
  Ok();
  Harness_drain();
  EXPECT_EQ(Fore_color, 200);
  EXPECT_EQ(Harness_picture(305, 105), 200);
  EXPECT_EQ(Harness_picture(5, 0), 9);
  EXPECT_TRUE(Same(Main_page.Palette[200], Original[7]));
  EXPECT_TRUE(Same(Main_page.Palette[7], Original[200]));
}

TEST_F(Palette_window, XInvertRenumbersTheRange) {
  Three_colour_picture(0, 7, 9);
  Open_editor();
  Harness_press(1, Cell_x(5), Cell_y(5));
  Harness_move(Cell_x(9), Cell_y(9));
  Harness_release(1);
  Harness_tap('V');  // "X-Inv."
  Ok();
  Harness_drain();
  EXPECT_EQ(Harness_picture(305, 105), 7);  // the middle stays
  EXPECT_EQ(Harness_picture(5, 0), 5);
  EXPECT_TRUE(Same(Main_page.Palette[5], Original[9]));
  EXPECT_TRUE(Same(Main_page.Palette[9], Original[5]));
}

TEST_F(Palette_window, PlainSwapLeavesTheCountsWithThePixels) {
  Three_colour_picture(5, 5, 5);
  Open_editor();
  Click_cell(5);
  Click_in(35, 54);  // "Swap"
  Click_cell(200);
  // "Zap unused": the used colour 5 keeps what the swap gave it.
  Harness_tap(KEY_PAD_POINT);
  Ok();
  Harness_drain();
  EXPECT_TRUE(Same(Main_page.Palette[5], Original[200]));
  EXPECT_TRUE(Same(Main_page.Palette[100], Original[5]));
  EXPECT_EQ(Harness_picture(10, 10), 5);
}

TEST_F(Palette_window, ReduceToTwoWithSafetyColours) {
  Settings.Safety_colors = 1;
  Main_page.Palette[20] = Rgb{0, 0, 0};
  Main_page.Palette[21] = Rgb{4, 0, 0};
  Main_page.Palette[22] = Rgb{200, 200, 200};
  Three_colour_picture(20, 22, 21);
  Open_editor();
  Click_in(275, 44);  // the target's zone
  for (int i = 0; i < 3; i++) {
    Harness_tap(KEY_BACKSPACE);
    Harness_tap(KEY_DELETE);
  }
  Harness_type("1");  // brought up to 2
  Harness_tap(KEY_ENTER);
  Click_in(264, 27);  // "Reduce"
  Ok();
  Harness_drain();
  Expect_closed();
  EXPECT_EQ(Reduce_target, 2);
  EXPECT_EQ(Used_count, 2);
  EXPECT_EQ(Harness_picture(0, 0), 0);
  EXPECT_EQ(Harness_picture(5, 0), 0);
  EXPECT_EQ(Harness_picture(305, 105), 1);
  EXPECT_TRUE(Same(Main_page.Palette[1], Rgb{200, 200, 200}));
  // Black had nearly all pixels: the merge stays (nearly) black.
  EXPECT_LE(Main_page.Palette[0].R, 1);
  for (int i = 2; i < 252; i++) EXPECT_TRUE(Same(Main_page.Palette[i], Rgb{0, 0, 0})) << i;
  for (int k = 0; k < 4; k++) EXPECT_TRUE(Same(Main_page.Palette[252 + k], Menu_references[k])) << k;
  // One undo step gives the picture and palette of before.
  Undo_command();
  EXPECT_EQ(Harness_picture(305, 105), 22);
  EXPECT_TRUE(Same(Main_page.Palette[22], Rgb{200, 200, 200}));
}

// While the editor stays open after "Reduce" renumbered the picture, the
// menu bar is still there, in the interface colours derived again.
int Bar_differences = -1;
void Look_at_bar_then_close() {
  if (Bar_differences < 0) {
    Bar_differences = 0;
    for (int y = 0; y < 30; y++)
      for (int x = 0; x < 230; x++)
        Bar_differences += Harness_screen(x, MENU_TOP + y) != Menu_picture[y * MENU_PICTURE_WIDTH + x];
  }
  Harness_tap(KEY_ESC);
}

TEST_F(Palette_window, TheMenuBarStaysAfterReduce) {
  Main_page.Palette[20] = Rgb{0, 0, 0};
  Main_page.Palette[21] = Rgb{4, 0, 0};
  Main_page.Palette[22] = Rgb{200, 200, 200};
  Three_colour_picture(20, 22, 21);
  Open_editor();
  Click_in(275, 44);  // the target's zone
  for (int i = 0; i < 3; i++) {
    Harness_tap(KEY_BACKSPACE);
    Harness_tap(KEY_DELETE);
  }
  Harness_type("2");
  Harness_tap(KEY_ENTER);
  Click_in(264, 27);  // "Reduce"
  Bar_differences = -1;
  Platform_hooks.Headless_out_of_input = Look_at_bar_then_close;
  Harness_drain();
  Platform_hooks.Headless_out_of_input = [] {};
  EXPECT_EQ(Bar_differences, 0);
  Expect_closed();
}

TEST_F(Palette_window, ReduceTargetOutlivesTheWindow) {
  Open_editor();
  Click_in(230, 46);  // the reduce scroller's down arrow: " 64"
  Harness_tap(KEY_ESC);
  Harness_drain();
  EXPECT_EQ(Reduce_target, 64);
  EXPECT_EQ(Reduce_scroller_position, 1);
}

TEST_F(Palette_window, BracketKeysStepTheSelection) {
  Open_editor();
  Click_cell(0);
  Harness_tap(KEY_OPEN_BRACKET);  // wraps to 255
  Harness_tap(KEY_CLOSE_BRACKET);
  Harness_tap(KEY_CLOSE_BRACKET);
  Harness_tap(KEY_CLOSE_BRACKET | KEY_SHIFT);
  Harness_tap('G');  // "Gry" on colour 1
  Harness_tap(KEY_ESC);
  Harness_drain();
  EXPECT_EQ(Fore_color, 1);
  EXPECT_EQ(Back_color, 1);
  byte v = (byte)(Luminance(Original[1]) / 400);
  EXPECT_TRUE(Same(Working_palette[1], Rgb{v, v, v}));
  EXPECT_TRUE(Same(Main_page.Palette[1], Original[1]));
}

TEST_F(Palette_window, UndoExchangesWithTheLastCommand) {
  Open_editor();
  Click_cell(1);
  Harness_tap('G');
  Harness_tap('U');
  Harness_tap('U');  // and back again
  Harness_tap('U');
  Harness_tap(KEY_ENTER);
  Harness_drain();
  EXPECT_TRUE(Same(Main_page.Palette[1], Original[1]));
  byte v = (byte)(Luminance(Original[1]) / 400);
  EXPECT_TRUE(Same(Undo_palette[1], Rgb{v, v, v}));
}

TEST_F(Palette_window, CancelledTargetChangesNothing) {
  Open_editor();
  Click_cell(30);
  Click_in(35, 69);  // "Copy", then a right click instead of a target
  Click_cell(90, 2);
  Click_in(35, 69);  // "Copy" to 90 this time
  Click_cell(90);
  Harness_tap(KEY_ESC);
  Harness_drain();
  EXPECT_EQ(std::memcmp(Undo_palette, Original, sizeof(Palette)), 0);
  EXPECT_TRUE(Same(Working_palette[90], Original[30]));
  EXPECT_EQ(Fore_color, 90);
}

TEST_F(Palette_window, PalettesWindowTagsColoursToExclude) {
  Click(245, MENU_TOP + 12, 2);
  Harness_tap('B');  // "Colors for best match"
  // The tagging window, 176 x 150 at (232, 165), grid at (6, 38): colour 17.
  Click(232 + 6 + 16, 165 + 38 + 3 + 5 + 2);
  Harness_tap(KEY_ENTER);
  Harness_drain();
  EXPECT_FALSE(Window_open);
  EXPECT_EQ(Window_width, 176);
  EXPECT_TRUE(Excluded_colors[17]);
  EXPECT_FALSE(Excluded_colors[16]);
  EXPECT_FALSE(Button_table[BUTTON_PALETTE].Pressed);
}

TEST_F(Palette_window, SpreadToASecondColourAndDefault) {
  Main_page.Palette[60] = Rgb{0, 0, 0};
  Main_page.Palette[64] = Rgb{100, 40, 8};
  Open_editor();
  Click_cell(64);
  Click_in(95, 69);  // "Spread", then the other end
  Click_cell(60);
  Ok();
  Harness_drain();
  EXPECT_TRUE(Same(Main_page.Palette[61], Rgb{25, 10, 2}));
  EXPECT_TRUE(Same(Main_page.Palette[62], Rgb{50, 20, 4}));
  EXPECT_TRUE(Same(Main_page.Palette[63], Rgb{75, 30, 6}));
  EXPECT_EQ(Fore_color, 64);

  Open_editor();
  Harness_tap('F');  // "Default": the skin's palette again
  Ok();
  Harness_drain();
  EXPECT_EQ(std::memcmp(Main_page.Palette, Default_palette, sizeof(Palette)), 0);
}

TEST_F(Palette_window, RightClicksAndPickedColoursSetTheBackColour) {
  Open_editor();
  Click_cell(77, 2);
  Harness_tap(KEY_ESC);
  Harness_drain();
  EXPECT_EQ(Back_color, 77);
  EXPECT_EQ(Fore_color, 15);

  // The grave accent key picks from the screen: the picture's colour 0 with
  // the left button selects it alone.
  Open_editor();
  Harness_tap(KEY_GRAVE);
  Click(20, 20);
  Harness_tap(KEY_ESC);
  Harness_drain();
  EXPECT_EQ(Fore_color, Harness_picture(20, 20));
  EXPECT_EQ(Block_first, Block_last);
}

TEST_F(Palette_window, UsedCountsOnDemandAndBackspacePutsSafetyColours) {
  Settings.Auto_nb_colors_used = 0;
  Three_colour_picture(3, 4, 250);
  Open_editor();
  Harness_tap(KEY_ESC);
  Harness_drain();
  EXPECT_EQ(Used_count, -1);

  Open_editor();
  Harness_tap('D');  // "Used: ???"
  Harness_tap(KEY_ESC);
  Harness_drain();
  EXPECT_EQ(Used_count, 3);
  EXPECT_EQ(Usage_counts[4], 100);

  // Backspace: the four least used entries, the unused top four, get the
  // reference colours.
  Open_editor();
  Harness_tap(KEY_BACKSPACE);
  Ok();
  Harness_drain();
  for (int k = 0; k < 4; k++) EXPECT_TRUE(Same(Main_page.Palette[252 + k], Menu_references[k])) << k;
  EXPECT_EQ(Harness_picture(5, 0), 250);
  EXPECT_EQ(Used_count, 3);
}

// What a renumbering command does, and what Undo after it must give back.
struct Renumbering_case {
  const char* Name;
  void (*Command)();
};

TEST_F(Palette_window, UndoAfterARenumberingGivesThePictureBack) {
  Main_page.Palette[20] = Rgb{0, 0, 0};
  Main_page.Palette[21] = Rgb{4, 0, 0};
  Main_page.Palette[22] = Rgb{200, 200, 200};
  memcpy(Original, Main_page.Palette, sizeof(Palette));
  const Renumbering_case cases[] = {
      {"X-Swap",
       [] {
         Click_cell(22);
         Click_in(95, 54);
         Click_cell(200);
       }},
      {"X-Inv.",
       [] {
         Harness_press(1, Cell_x(18), Cell_y(18));
         Harness_move(Cell_x(23), Cell_y(23));
         Harness_release(1);
         Harness_tap('V');
       }},
      {"Reduce to 2",  // merges 20 and 21: only the page before it can part them again
       [] {
         Click_in(275, 44);
         for (int i = 0; i < 3; i++) {
           Harness_tap(KEY_BACKSPACE);
           Harness_tap(KEY_DELETE);
         }
         Harness_type("2");
         Harness_tap(KEY_ENTER);
         Click_in(264, 27);
       }},
  };
  auto shown = [](const Rgb& c) { return ((uint32_t)c.R << 16) | ((uint32_t)c.G << 8) | c.B; };
  for (const Renumbering_case& c : cases) {
    Three_colour_picture(20, 22, 21);
    std::vector<byte> before = Main_pixels_now();
    Open_editor();
    c.Command();
    Harness_tap('U');
    Ok();
    Harness_drain();
    Expect_closed();
    EXPECT_EQ(Main_pixels_now(), before) << c.Name;
    EXPECT_EQ(memcmp(Main_page.Palette, Original, sizeof(Palette)), 0) << c.Name;
    EXPECT_EQ(Harness_frame(305, 105), shown(Original[22])) << c.Name;
    EXPECT_EQ(Harness_frame(5, 0), shown(Original[21])) << c.Name;
    EXPECT_EQ(Harness_frame(100, 50), shown(Original[20])) << c.Name;

    // Undo twice gives the command's result again.
    Open_editor();
    c.Command();
    Ok();
    Harness_drain();
    std::vector<byte> renumbered = Main_pixels_now();
    Palette palette;
    memcpy(palette, Main_page.Palette, sizeof palette);
    EXPECT_NE(renumbered, before) << c.Name;
    if (c.Command == cases[2].Command) {
      EXPECT_EQ(Used_count, 2);  // the merge did happen
    }
    Undo_command();
    ASSERT_EQ(Main_pixels_now(), before) << c.Name;
    Open_editor();
    c.Command();
    Harness_tap('U');
    Harness_tap('U');
    Ok();
    Harness_drain();
    EXPECT_EQ(Main_pixels_now(), renumbered) << c.Name;
    EXPECT_EQ(memcmp(Main_page.Palette, palette, sizeof(Palette)), 0) << c.Name;
    Undo_command();
    EXPECT_EQ(memcmp(Main_page.Palette, Original, sizeof(Palette)), 0) << c.Name;
  }
}

// ---------------------------------------------------------------- the lower row

// Picture pixels 10..13 in a row, shown as the colours they are.
static void Four_colour_picture() {
  for (int i = 0; i < 4; i++) Main_page.Pixels[i] = (byte)(10 + i);
}

static std::vector<Rgb> Shown_colours(int count) {
  std::vector<Rgb> shown;
  for (int i = 0; i < count; i++) shown.push_back(Main_page.Palette[Main_page.Pixels[i]]);
  return shown;
}

static bool Same_colours(const std::vector<Rgb>& a, const std::vector<Rgb>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (!Same(a[i], b[i])) return false;
  return true;
}

// "Sort" orders the range and renumbers the picture as X-Swap does: it looks
// the same, and one undo gives the old numbering and palette back.
TEST_F(Palette_window, SortOrdersTheRangeAndKeepsThePicture) {
  struct {
    char Choice;
    std::vector<Rgb> Colours;  // entries 10..13 before
    std::vector<int> Order;    // where each lands, from 10
  } cases[] = {
      {'1', {{200, 200, 200}, {50, 50, 50}, {250, 0, 0}, {0, 0, 0}}, {3, 1, 2, 0}},           // lightness
      {'2', {{0, 0, 255}, {255, 0, 0}, {90, 90, 90}, {0, 255, 0}}, {3, 1, 0, 2}},             // hue, grey first
      {'3', {{255, 0, 0}, {100, 100, 100}, {200, 100, 100}, {255, 200, 200}}, {3, 0, 2, 1}},  // saturation
      {'4', {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}}, {3, 2, 1, 0}},                      // reverse
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Choice);
    for (int i = 0; i < 4; i++) Main_page.Palette[10 + i] = c.Colours[i];
    Four_colour_picture();
    std::vector<Rgb> look = Shown_colours(4);
    std::vector<byte> pixels = Main_pixels_now();
    int backups = Main_backups.Count;
    Open_editor();
    Harness_press(1, Cell_x(10), Cell_y(10));
    Harness_move(Cell_x(13), Cell_y(13));
    Harness_release(1);
    Harness_tap('O');
    Harness_tap(c.Choice);
    Ok();
    Harness_drain();
    Expect_closed();
    for (int i = 0; i < 4; i++) EXPECT_TRUE(Same(Main_page.Palette[10 + c.Order[i]], c.Colours[i])) << i;
    EXPECT_TRUE(Same_colours(Shown_colours(4), look));
    EXPECT_EQ(Main_backups.Count, backups + 1);
    Undo_command();
    EXPECT_EQ(Main_pixels_now(), pixels);
    for (int i = 0; i < 4; i++) EXPECT_TRUE(Same(Main_page.Palette[10 + i], c.Colours[i]));
  }
}

// The transparent index: set on the selected colour, given to the page by
// OK as an undo step; cleared by a second press.
TEST_F(Palette_window, TransparentColourIsKeptByThePageAndItsUndo) {
  Open_editor();
  Click_cell(40);
  Harness_tap('T');
  Ok();
  Harness_drain();
  EXPECT_TRUE(Main_page.Has_transparent);
  EXPECT_EQ(Main_page.Transparent_color, 40);
  Open_editor();
  Click_cell(40);
  Harness_tap('T');
  Ok();
  Harness_drain();
  EXPECT_FALSE(Main_page.Has_transparent);
  Undo_command();
  EXPECT_TRUE(Main_page.Has_transparent);
  EXPECT_EQ(Main_page.Transparent_color, 40);
  Undo_command();
  EXPECT_FALSE(Main_page.Has_transparent);
}

// "Bits" chooses the hardware depth: the palette snaps to it, and "+" steps
// one level of it.
TEST_F(Palette_window, BitsPerChannelSnapsThePaletteAndTheSteps) {
  Main_page.Palette[40] = {100, 0, 255};
  Open_editor();
  Harness_tap('B');
  Harness_tap('5');  // 4 bits
  Click_cell(40);
  Click_in(272, 79);  // "+"
  Ok();
  Harness_drain();
  EXPECT_EQ(Settings.Bits_per_channel, 4);
  for (int i = 0; i < 256; i++) {
    EXPECT_EQ(Main_page.Palette[i].R % 17, 0) << i;
    EXPECT_EQ(Main_page.Palette[i].G % 17, 0) << i;
    EXPECT_EQ(Main_page.Palette[i].B % 17, 0) << i;
  }
  // 100 snaps to 102 (6 x 17), and "+" makes it 119.
  EXPECT_EQ(Main_page.Palette[40].R, 119);
  EXPECT_EQ(Main_page.Palette[40].G, 17);
  EXPECT_EQ(Main_page.Palette[40].B, 255);
  Settings.Bits_per_channel = 8;
}

static std::string Palette_to_load;
static bool Fake_palette_selector(bool) {
  size_t slash = Palette_to_load.rfind('/');
  Copy_text(Main_page.Directory, Palette_to_load.substr(0, slash + 1).c_str(), PATH_SIZE);
  Copy_text(Main_page.File_name, Palette_to_load.substr(slash + 1).c_str(), PATH_SIZE);
  Main_page.File_format = FORMAT_GPL;
  return true;
}

// "Load" puts a palette file's colours at 0..N-1 and selects them; "Remap"
// then maps the picture onto them and ends the editor with one undo step;
// "Save" writes the range.
TEST_F(Palette_window, LoadRemapAndSavePaletteFiles) {
  std::string dir = Harness_temporary_directory();
  Palette_to_load = dir + "three.hex";
  FILE* f = fopen(Palette_to_load.c_str(), "w");
  ASSERT_TRUE(f);
  fputs("000000\nff0000\n0000ff\n", f);
  fclose(f);
  bool (*kept)(bool) = Choose_palette;
  Choose_palette = Fake_palette_selector;
  for (int i = 0; i < 4; i++) Main_page.Palette[10 + i] = Rgb{(byte)(200 + i), (byte)(10 * i), 0};
  Main_page.Palette[13] = {10, 0, 240};
  Four_colour_picture();
  int backups = Main_backups.Count;
  Open_editor();
  Harness_tap('L');
  Harness_tap('M');
  Harness_tap('1');  // nearest colour
  Harness_drain();
  Expect_closed();
  EXPECT_TRUE(Same(Main_page.Palette[0], Rgb{0, 0, 0}));
  EXPECT_TRUE(Same(Main_page.Palette[1], Rgb{255, 0, 0}));
  EXPECT_TRUE(Same(Main_page.Palette[2], Rgb{0, 0, 255}));
  EXPECT_EQ(Main_page.Pixels[0], 1);  // reds
  EXPECT_EQ(Main_page.Pixels[2], 1);
  EXPECT_EQ(Main_page.Pixels[3], 2);  // the blue
  EXPECT_EQ(Main_backups.Count, backups + 1);
  Undo_command();
  EXPECT_EQ(Main_page.Pixels[0], 10);
  EXPECT_TRUE(Same(Main_page.Palette[0], Original[0]));

  // Saving the range 1..2 as GPL.
  Palette_to_load = dir + "two.gpl";
  Open_editor();
  Harness_press(1, Cell_x(1), Cell_y(1));
  Harness_move(Cell_x(2), Cell_y(2));
  Harness_release(1);
  Harness_tap('A');
  Cancel();
  Harness_drain();
  Choose_palette = kept;
  f = fopen(Palette_to_load.c_str(), "r");
  ASSERT_TRUE(f);
  char text[512] = {0};
  ASSERT_GT(fread(text, 1, sizeof text - 1, f), 0u);
  fclose(f);
  std::string expected_colours = std::string("GIMP Palette\nName: two\nColumns: 16\n#\n");
  EXPECT_EQ(std::string(text).substr(0, expected_colours.size()), expected_colours);
  char line[64];
  snprintf(line, sizeof line, "%3d %3d %3d\tIndex 0\n", Original[1].R, Original[1].G, Original[1].B);
  EXPECT_NE(std::string(text).find(line), std::string::npos);
  EXPECT_EQ(std::string(text).find("Index 2"), std::string::npos);
}

}  // namespace
