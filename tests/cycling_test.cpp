// ctest-labels: unit asan
// Colour cycling and the user's colour series, used as a user does through
// the real main loop: a cycling ILBM made here plays on the presented frames
// at its rate while the page's palette stays, the shortcut starts and stops
// it, ranges survive saving as LBM and PKM, the page jump takes them along,
// the windows edit them; the series shortcuts step and wrap, and the series
// outlives a restart.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gui/buttons.h"
#include "core/settings.h"
#include "core/state.h"
#include "display/cursor.h"
#include "display/input.h"
#include "display/screen.h"
#include "display/status.h"
#include "files/format.h"
#include "gui/file_commands.h"
#include "gui/menu_bar.h"
#include "gui/series_window.h"
#include "gui/window.h"
#include "palette/color_match.h"
#include "palette/cycling.h"
#include "platform/platform.h"
#include "platform/headless.h"
#include "tests/support/fixtures.h"
#include "tests/support/harness.h"
#include "tests/support/interop.h"
#include "platform/hooks.h"

namespace {

const int CYCLING_KEY = KEY_CTRL | 'C';

// Queues a click on a menu-bar button.
void Click_menu_button(int index, int button = 1) { Harness_click_button(index, button); }

// ---------------------------------------------------------------- the rotation itself

TEST(Cycled_palette, RotatesEachWayOverEveryEntry) {
  Palette base;
  for (int i = 0; i < 256; i++) base[i] = Rgb{(byte)i, 0, 0};
  Cycle_range ranges[CYCLE_RANGE_COUNT] = {};
  ranges[0] = Cycle_range{10, 14, CYCLE_RATE_60_STEPS, false, true};  // 60 steps a second
  ranges[1] = Cycle_range{20, 23, CYCLE_RATE_60_STEPS, true, true};
  ranges[2] = Cycle_range{30, 33, CYCLE_RATE_60_STEPS, false, false};  // off
  Palette out;
  // 1 step after 17 ms (1.02 steps).
  Cycled_palette(base, ranges, 17, out);
  // Forward: each colour moves one place up, the last to the first.
  const int forward[] = {14, 10, 11, 12, 13};
  for (int k = 0; k < 5; k++) EXPECT_EQ(out[10 + k].R, forward[k]) << 10 + k;
  // Reverse: one place down.
  EXPECT_EQ(out[20].R, 21);
  EXPECT_EQ(out[21].R, 22);
  EXPECT_EQ(out[22].R, 23);
  EXPECT_EQ(out[23].R, 20);
  for (int i = 30; i <= 33; i++) EXPECT_EQ(out[i].R, i);
  EXPECT_EQ(out[9].R, 9);
  EXPECT_EQ(out[15].R, 15);
  // A whole turn of the forward range (5 places) is the start again.
  Cycled_palette(base, ranges, 5 * 1000 / 60 + 1, out);
  EXPECT_EQ(out[10].R, 10);
}

TEST(Color_series, FileFormAndSteps) {
  Color_series s;
  std::string bad;
  // 300, "x" and the repeat are left out; the entries after them stand.
  Parse_color_series("12, 40,300,12,7,x,9", &s, &bad);
  ASSERT_EQ(s.Count, 4);
  EXPECT_EQ(s.Colors[0], 12);
  EXPECT_EQ(s.Colors[1], 40);
  EXPECT_EQ(s.Colors[2], 7);
  EXPECT_EQ(s.Colors[3], 9);
  EXPECT_EQ(bad, "300, x");
  char text[16];
  Format_color_series(s, text, sizeof text);
  EXPECT_STREQ(text, "12,40,7,9");
  Parse_color_series("12,40,7", &s);
  EXPECT_EQ(Series_neighbour(s, 40, 1), 7);
  EXPECT_EQ(Series_neighbour(s, 7, 1), 12);   // wraps
  EXPECT_EQ(Series_neighbour(s, 12, -1), 7);  // wraps back
  EXPECT_EQ(Series_neighbour(s, 99, 1), 12);  // not in the series: the first
  EXPECT_EQ(Series_neighbour(s, 99, -1), 7);  // or the last
  Color_series empty = {};
  EXPECT_EQ(Series_neighbour(empty, 5, 1), -1);

  EXPECT_EQ(Add_to_series(&s, 0, 99), 1);  // after entry 0
  EXPECT_EQ(Add_to_series(&s, 3, 40), 2);  // already there: found, not added
  ASSERT_EQ(s.Count, 4);
  EXPECT_EQ(Move_in_series(&s, 1, 1), 2);
  EXPECT_EQ(s.Colors[2], 99);
  Remove_from_series(&s, 0);
  Format_color_series(s, text, sizeof text);
  EXPECT_STREQ(text, "40,99,7");
  // All 256 colours fit the value written.
  for (int i = 0; i < 256; i++) s.Colors[i] = (byte)(255 - i);
  s.Count = 256;
  char all[2048];
  Format_color_series(s, all, sizeof all);
  Color_series back;
  Parse_color_series(all, &back);
  ASSERT_EQ(back.Count, 256);
  EXPECT_EQ(memcmp(back.Colors, s.Colors, 256), 0);
}

// ---------------------------------------------------------------- through the program

// A 16 x 2 interleaved ILBM of four planes: pixel x of row 0 has colour x,
// row 1 colour 0; colour i is (16 i, 255 - 16 i, 7) below 12, then 12..15
// are the interface's black, dark, light and white.  `extra` chunks go
// between CMAP and BODY.
std::vector<byte> Cycling_ilbm(const std::vector<byte>& extra) {
  std::vector<byte> body;
  for (int y = 0; y < 2; y++)
    for (int p = 0; p < 4; p++)
      for (int b = 0; b < 2; b++) {
        byte v = 0;
        for (int bit = 0; bit < 8; bit++) {
          int x = 8 * b + bit;
          int color = y == 0 ? x : 0;
          if (color & (1 << p)) v |= (byte)(0x80 >> bit);
        }
        body.push_back(v);
      }
  std::vector<byte> f;
  auto id = [&f](const char* s) { f.insert(f.end(), s, s + 4); };
  id("FORM");
  Put_be32(f, 0);
  id("ILBM");
  id("BMHD");
  Put_be32(f, 20);
  Put_be16(f, 16);
  Put_be16(f, 2);
  Put_be32(f, 0);
  f.push_back(4);  // planes
  f.push_back(0);  // no mask
  f.push_back(0);  // no compression
  f.push_back(0);
  Put_be16(f, 0);
  f.push_back(1);
  f.push_back(1);
  Put_be16(f, 320);
  Put_be16(f, 200);
  id("CMAP");
  Put_be32(f, 48);
  const byte greys[4] = {0, 108, 168, 255};
  for (int i = 0; i < 16; i++) {
    f.push_back(i < 12 ? (byte)(16 * i) : greys[i - 12]);
    f.push_back(i < 12 ? (byte)(255 - 16 * i) : greys[i - 12]);
    f.push_back(i < 12 ? 7 : greys[i - 12]);
  }
  f.insert(f.end(), extra.begin(), extra.end());
  id("BODY");
  Put_be32(f, (uint32_t)body.size());
  f.insert(f.end(), body.begin(), body.end());
  uint32_t form = (uint32_t)f.size() - 8;
  for (int k = 0; k < 4; k++) f[4 + k] = (byte)(form >> (24 - 8 * k));
  return f;
}

std::vector<byte> Crng(int rate, int flags, int low, int high) {
  std::vector<byte> c = {'C', 'R', 'N', 'G'};
  Put_be32(c, 8);
  Put_be16(c, 0);
  Put_be16(c, rate);
  Put_be16(c, flags);
  c.push_back((byte)low);
  c.push_back((byte)high);
  return c;
}

std::vector<byte> Ccrt(int direction, int low, int high, uint32_t seconds, uint32_t microseconds) {
  std::vector<byte> c = {'C', 'C', 'R', 'T'};
  Put_be32(c, 14);
  Put_be16(c, direction & 0xFFFF);
  c.push_back((byte)low);
  c.push_back((byte)high);
  Put_be32(c, seconds);
  Put_be32(c, microseconds);
  Put_be16(c, 0);
  return c;
}

std::vector<byte> Joined(std::vector<std::vector<byte>> parts) {
  std::vector<byte> all;
  for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

bool Same_range(const Cycle_range& a, const Cycle_range& b) {
  return a.First == b.First && a.Last == b.Last && a.Rate == b.Rate && a.Reverse == b.Reverse && a.Active == b.Active;
}

uint32_t Rgb_of(const Rgb& c) { return (uint32_t)c.R << 16 | (uint32_t)c.G << 8 | c.B; }

class Cycling_session : public ::testing::Test {
 protected:
  void SetUp() override {
    Cycling_on = false;
    Harness_start();
    Dir = Harness_temporary_directory();
  }
  void TearDown() override {
    Harness_stop();
    Run_command("rm -rf '" + Dir + "'");
    Cycling_on = false;
  }
  static void Click(int x, int y, int button = 1) {
    Harness_press(button, x, y);
    Harness_release(button);
  }
  void Drop(const std::string& path) {
    ASSERT_TRUE(Harness_run_script("drop " + path + "\nidle 2\n"));
    Harness_drain();
    ASSERT_EQ(File_error, 0) << path;
  }
  void Load_ilbm(const std::vector<byte>& extra) {
    ASSERT_TRUE(Write_file(Dir + "cycle.lbm", Cycling_ilbm(extra)));
    Drop(Dir + "cycle.lbm");
    ASSERT_EQ(Main_page.Width, 16);
  }
  // Idle turns, each 20 ms of the virtual clock; returns the frame's colours
  // of row 0's first 16 pixels after each turn, with the milliseconds since
  // cycling started.
  struct Sample {
    uint32_t Elapsed;
    std::vector<uint32_t> Shown;
  };
  std::vector<Sample> Run_idle(int turns) {
    std::vector<Sample> samples;
    for (int t = 0; t < turns; t++) {
      Harness_idle(1);
      Harness_drain();
      Sample s{Headless_clock - Cycling_start, {}};
      for (int x = 0; x < 16; x++) s.Shown.push_back(Harness_frame(x, 0));
      samples.push_back(s);
    }
    return samples;
  }
  std::string Dir;
};

// The interface colours are none of the entries first..last, and the menu
// bar's buttons on the screen are drawn in them (the skin picture,
// recoloured to them; not the colour box nor the status line).
void Expect_menu_bar_outside(int first, int last) {
  for (byte c : {Menu_black, Menu_dark, Menu_light, Menu_white}) EXPECT_TRUE(c < first || c > last) << (int)c;
  Hide_cursor();
  int differing = 0;
  for (int y = 0; Menu_top + y < Status_y - 1; y++)
    for (int x = 0; x < MENU_PICTURE_WIDTH; x++)
      if (x < 237 || y > 7) differing += Harness_screen(x, Menu_top + y) != Menu_picture[y * MENU_PICTURE_WIDTH + x];
  Show_cursor();
  EXPECT_EQ(differing, 0);
}

// 5 steps a second forward over colours 4..8 and backward over 9..13: the
// frame shows the ranges turned by the steps made so far (a frame is at
// most two turns old, so samples near a step are left out), every entry of
// each range turning, the interface colours 12 and 13 among them; the
// interface colours move out of the ranges while they turn, and the menu
// bar with them; the other colours and the page's palette stay.
TEST_F(Cycling_session, HandMadeIlbmPlaysAtItsRateAndTheShortcutStopsIt) {
  const int rate = 1365;  // 4.999 steps a second: one step every 200 ms
  Load_ilbm(Joined({Crng(rate, 1, 4, 8), Crng(rate, 3, 9, 13)}));
  ASSERT_TRUE(Same_range(Main_page.Cycles[0], Cycle_range{4, 8, rate, false, true}));
  ASSERT_TRUE(Same_range(Main_page.Cycles[1], Cycle_range{9, 13, rate, true, true}));
  ASSERT_EQ(Menu_black, 12);
  ASSERT_EQ(Menu_dark, 13);
  ASSERT_EQ(Menu_light, 14);
  ASSERT_EQ(Menu_white, 15);
  const std::vector<int> forward = {4, 5, 6, 7, 8}, backward = {9, 10, 11, 12, 13};
  Palette page;
  memcpy(page, Main_page.Palette, sizeof page);
  std::vector<byte> pixels = Main_pixels();

  // Nothing runs before the shortcut.
  int uploads = Headless_uploaded_rows;
  Run_idle(5);
  EXPECT_EQ(Headless_uploaded_rows, uploads);

  Harness_tap(CYCLING_KEY);
  Harness_drain();
  ASSERT_TRUE(Cycling_on);
  Expect_menu_bar_outside(4, 13);
  int checked = 0, turned = 0;
  for (const Sample& s : Run_idle(60)) {
    int64_t now = (int64_t)s.Elapsed * rate * 60 / 16384000;
    int64_t before = (int64_t)(s.Elapsed < 40 ? 0 : s.Elapsed - 40) * rate * 60 / 16384000;
    if (now != before) continue;
    checked++;
    turned += now % 5 != 0;
    int from[16];
    for (int x = 0; x < 16; x++) from[x] = x;
    // The colour of place k shows at place k + steps (forward) or k - steps.
    for (int k = 0; k < 5; k++) from[forward[(k + now) % 5]] = forward[k];
    for (int k = 0; k < 5; k++) from[backward[((k - now) % 5 + 5) % 5]] = backward[k];
    for (int x = 0; x < 16; x++)
      ASSERT_EQ(s.Shown[x], Rgb_of(page[from[x]])) << "pixel " << x << " at " << s.Elapsed << " ms";
  }
  EXPECT_GT(checked, 40);
  EXPECT_GT(turned, 30);
  EXPECT_EQ(memcmp(Main_page.Palette, page, sizeof page), 0);
  EXPECT_EQ(Main_pixels(), pixels);

  // Off again: the page's own colours, and no more uploads.
  Harness_tap(CYCLING_KEY);
  Harness_drain();
  EXPECT_FALSE(Cycling_on);
  std::vector<Sample> after = Run_idle(3);
  for (int x = 0; x < 16; x++) EXPECT_EQ(after.back().Shown[x], Rgb_of(page[x])) << x;
  // The interface colours the picture gives when nothing turns.
  EXPECT_EQ(Menu_black, 12);
  EXPECT_EQ(Menu_white, 15);
  uploads = Headless_uploaded_rows;
  Run_idle(20);
  EXPECT_EQ(Headless_uploaded_rows, uploads);
}

// A black-to-white ramp over 0..15 cycling as one range keeps its order on
// the display, every entry moving; only when every entry turns do the
// interface colours turn with them.
TEST_F(Cycling_session, ARampTurnsWholeAndTheInterfaceColoursStandAside) {
  for (int last : {15, 255}) {
    SCOPED_TRACE(last);
    Load_ilbm(Crng(1365, 1, 0, last));  // one step every 200 ms
    for (int i = 0; i < 16; i++) Main_page.Palette[i] = Rgb{(byte)(i * 17), (byte)(i * 17), (byte)(i * 17)};
    Upload_palette(Main_page.Palette);
    Derive_menu_colors(Main_page.Palette);
    const byte usual[4] = {Menu_black, Menu_dark, Menu_light, Menu_white};
    Harness_tap(CYCLING_KEY);
    Harness_drain();
    if (last == 15) {
      Expect_menu_bar_outside(0, 15);
    } else {
      const byte now[4] = {Menu_black, Menu_dark, Menu_light, Menu_white};
      EXPECT_EQ(memcmp(now, usual, 4), 0);
    }
    std::vector<Sample> run = Run_idle(25);
    const Sample& s = run.back();
    int64_t steps = (int64_t)s.Elapsed * 1365 * 60 / 16384000;
    ASSERT_GT(steps % 16, 0);
    const int n = last + 1;
    for (int x = 0; x < 16; x++)
      EXPECT_EQ(s.Shown[x], Rgb_of(Main_page.Palette[((x - steps) % n + n) % n])) << "pixel " << x;
    Harness_tap(CYCLING_KEY);
    Harness_drain();
    Run_idle(2);
    const byte back[4] = {Menu_black, Menu_dark, Menu_light, Menu_white};
    EXPECT_EQ(memcmp(back, usual, 4), 0);
  }
}

// The cycling window's preview turns every entry of the range too, the
// window's colours taken from outside it.
struct Preview_seen {
  bool Looked = false, Outside = false;
  int Steps = -1;
} Preview;
Palette Preview_page;

void Look_at_preview() {
  if (!Preview.Looked) {
    Preview.Looked = true;
    Preview.Outside = true;
    for (byte c : {Menu_black, Menu_dark, Menu_light, Menu_white})
      Preview.Outside = Preview.Outside && (c < 4 || c > 13);
    for (int steps = 1; steps < 10 && Preview.Steps < 0; steps++) {
      bool all = true;
      for (int k = 0; k < 10; k++)
        all = all && Harness_frame(4 + k, 0) == Rgb_of(Preview_page[4 + ((k - steps) % 10 + 10) % 10]);
      if (all) Preview.Steps = steps;
    }
  }
  Harness_tap(KEY_ESC);
}

TEST_F(Cycling_session, ThePreviewTurnsWholeRanges) {
  Load_ilbm(Crng(4096, 1, 4, 13));  // 15 steps a second
  memcpy(Preview_page, Main_page.Palette, sizeof Preview_page);
  const Button& b = Button_table[BUTTON_PALETTE];
  Click(b.X + 4, Menu_top + b.Y + 4, 2);
  Harness_tap('C');
  Harness_tap('P');
  Platform_hooks.Headless_out_of_input = Look_at_preview;
  Harness_drain();
  Platform_hooks.Headless_out_of_input = [] {};
  ASSERT_TRUE(Preview.Looked);
  EXPECT_TRUE(Preview.Outside);
  EXPECT_GT(Preview.Steps, 0);
}

// Cycling waits while a window is open; the palette editor and the cycling
// window show the page's own colours, not the rotated ones left behind.
TEST_F(Cycling_session, WindowsShowThePageColoursWhileCyclingWaits) {
  Load_ilbm(Crng(4096, 1, 4, 8));  // 15 steps a second
  Harness_tap(CYCLING_KEY);
  Harness_drain();
  std::vector<Sample> run = Run_idle(10);
  auto rotated = [](const std::vector<uint32_t>& shown) {
    for (int x = 4; x <= 8; x++)
      if (shown[x] != Rgb_of(Main_page.Palette[x])) return true;
    return false;
  };
  ASSERT_TRUE(rotated(run.back().Shown));
  const Button& b = Button_table[BUTTON_PALETTE];
  char script[256];
  snprintf(script, sizeof script,
           "click left %d %d\nidle 2\nscreenshot %seditor.ppm\nkey Escape\n"
           "click right %d %d\nkey C\nidle 2\nscreenshot %scycling.ppm\nkey Escape\nidle 2\n",
           b.X + 4, Menu_top + b.Y + 4, Dir.c_str(), b.X + 4, Menu_top + b.Y + 4, Dir.c_str());
  ASSERT_TRUE(Harness_run_script(script));
  for (const char* name : {"editor.ppm", "cycling.ppm"}) {
    int w = 0, h = 0;
    std::vector<byte> rgb = Read_ppm(Dir + name, &w, &h);
    ASSERT_EQ(w, 640) << name;
    std::vector<uint32_t> shown;
    for (int x = 0; x < 16; x++) shown.push_back((uint32_t)rgb[3 * x] << 16 | rgb[3 * x + 1] << 8 | rgb[3 * x + 2]);
    EXPECT_FALSE(rotated(shown)) << name;
  }
  // Back in the main loop it turns again.
  bool turns = false;
  for (const Sample& s : Run_idle(10)) turns = turns || rotated(s.Shown);
  EXPECT_TRUE(turns);
}

// Cycling switched on with no active range changes nothing on the display.
TEST_F(Cycling_session, NothingCyclesNothingChanges) {
  Load_ilbm(Joined({Crng(8000, 0, 2, 9)}));  // a range that is switched off
  ASSERT_TRUE(Range_used(Main_page.Cycles[0]));
  ASSERT_FALSE(Main_page.Cycles[0].Active);
  Harness_tap(CYCLING_KEY);
  Harness_drain();
  ASSERT_TRUE(Cycling_on);
  std::vector<Sample> first = Run_idle(2);
  int uploads = Headless_uploaded_rows;
  std::vector<Sample> later = Run_idle(50);
  EXPECT_EQ(Headless_uploaded_rows, uploads);
  EXPECT_EQ(later.back().Shown, first.back().Shown);
  for (int x = 0; x < 16; x++) EXPECT_EQ(later.back().Shown[x], Rgb_of(Main_page.Palette[x]));
}

// CRNG ranges in slot order, empty ones left out; CCRT counts only without
// CRNG, its time between steps becoming the rate.
TEST_F(Cycling_session, RangesLoadFromCrngAndCcrt) {
  Load_ilbm(Joined({Crng(16384, 3, 9, 2), Crng(100, 1, 5, 5), Ccrt(1, 1, 3, 0, 50000), Crng(0, 0, 10, 15)}));
  EXPECT_TRUE(Same_range(Main_page.Cycles[0], Cycle_range{2, 9, 16384, true, true}));
  EXPECT_TRUE(Same_range(Main_page.Cycles[1], Cycle_range{10, 15, 0, false, false}));
  EXPECT_FALSE(Range_used(Main_page.Cycles[2]));

  Load_ilbm(Joined({Ccrt(-1, 1, 3, 0, 50000), Ccrt(0, 4, 8, 1, 0)}));
  // 20 steps a second and one a second.
  EXPECT_TRUE(Same_range(Main_page.Cycles[0], Cycle_range{1, 3, 5461, true, true}));
  EXPECT_TRUE(Same_range(Main_page.Cycles[1], Cycle_range{4, 8, 273, false, false}));

  // A picture without ranges has none, whatever came before.
  Main_page.File_format = FORMAT_PNG;
  ASSERT_EQ(Save_picture_file((Dir + "plain.png").c_str(), true), 0);
  Drop(Dir + "plain.png");
  EXPECT_EQ(Used_range_count(Main_page.Cycles), 0);
}

TEST_F(Cycling_session, SavedAsLbmAndPkmTheRangesComeBack) {
  Load_ilbm(Joined({Crng(1365, 1, 4, 7), Crng(16384, 3, 8, 15)}));
  // A third one set by hand in a later slot, with an empty one before it.
  Main_page.Cycles[3] = Cycle_range{0, 3, 40000, false, true};
  Cycle_range expected[CYCLE_RANGE_COUNT];
  memcpy(expected, Main_page.Cycles, sizeof expected);
  Compact_ranges(expected);
  ASSERT_EQ(Used_range_count(expected), 3);
  std::vector<byte> pixels = Main_pixels();
  for (int format : {FORMAT_LBM, FORMAT_PKM}) {
    SCOPED_TRACE(format);
    memcpy(Main_page.Cycles, expected, sizeof expected);
    Main_page.Cycles[3] = expected[2];
    Main_page.Cycles[2] = Cycle_range{};
    Main_page.File_format = (byte)format;
    std::string path = Dir + (format == FORMAT_LBM ? "saved.lbm" : "saved.pkm");
    ASSERT_EQ(Save_picture_file(path.c_str(), true), 0);
    memset(Main_page.Cycles, 0, sizeof Main_page.Cycles);
    Drop(path);
    for (int i = 0; i < CYCLE_RANGE_COUNT; i++) EXPECT_TRUE(Same_range(Main_page.Cycles[i], expected[i])) << i;
    EXPECT_EQ(Main_pixels(), pixels);
  }
  // A picture without ranges is saved as before: no chunk in either file.
  memset(Main_page.Cycles, 0, sizeof Main_page.Cycles);
  Main_page.File_format = FORMAT_LBM;
  ASSERT_EQ(Save_picture_file((Dir + "none.lbm").c_str(), true), 0);
  std::vector<byte> lbm = Read_file(Dir + "none.lbm");
  ASSERT_GT(lbm.size(), 824u);
  EXPECT_EQ(memcmp(&lbm[816], "BODY", 4), 0);
  Main_page.File_format = FORMAT_PKM;
  ASSERT_EQ(Save_picture_file((Dir + "none.pkm").c_str(), true), 0);
  std::vector<byte> pkm = Read_file(Dir + "none.pkm");
  EXPECT_EQ(pkm[778] | pkm[779] << 8, 9);
}

// Cut short anywhere, or with a chunk length made wrong, a file with ranges
// loads as far as it goes or fails; no range ever names a colour twice.
TEST_F(Cycling_session, DamagedRangeChunksLoadWithoutHarm) {
  Load_ilbm(Joined({Crng(1365, 1, 4, 8), Ccrt(1, 1, 3, 0, 50000), Crng(16384, 3, 9, 13)}));
  std::vector<byte> lbm = Read_file(Dir + "cycle.lbm");
  Main_page.File_format = FORMAT_PKM;
  ASSERT_EQ(Save_picture_file((Dir + "cycle.pkm").c_str(), true), 0);
  std::vector<byte> pkm = Read_file(Dir + "cycle.pkm");
  // Thousands of loads: their failures are recorded, not each shown in a
  // window waiting for OK.
  void (*shown)(const char*, const char*) = Platform_hooks.Screen_error_box;
  Platform_hooks.Screen_error_box = nullptr;
  for (const std::vector<byte>* file : {&lbm, &pkm}) {
    for (size_t cut = 0; cut < file->size(); cut++) {
      for (int variant = 0; variant < 3; variant++) {
        std::vector<byte> damaged(file->begin(), file->begin() + (variant == 0 ? cut : file->size()));
        if (variant > 0) damaged[cut] = (byte)(variant == 1 ? damaged[cut] + 1 : 0xFF);
        std::string path = Dir + "damaged";
        ASSERT_TRUE(Write_file(path, damaged));
        Load_picture_file(path.c_str(), true);
        ASSERT_LE(File_error, 2) << cut;
        for (const Cycle_range& r : Main_page.Cycles) ASSERT_TRUE(r.First < r.Last || (r.First == 0 && r.Last == 0));
      }
    }
  }
  Platform_hooks.Screen_error_box = shown;
}

// The ranges belong to their page: the jump takes them along, and the
// shortcut then runs those of the page shown.
TEST_F(Cycling_session, PageJumpSwapsTheRanges) {
  Load_ilbm(Crng(1365, 1, 4, 7));
  Cycle_range mine = Main_page.Cycles[0];
  Click_menu_button(BUTTON_PAGE);  // to the spare page
  Harness_drain();
  Harness_drain();
  EXPECT_EQ(Used_range_count(Main_page.Cycles), 0);
  EXPECT_TRUE(Same_range(Spare_page.Cycles[0], mine));
  Click_menu_button(BUTTON_PAGE);
  Harness_drain();
  EXPECT_TRUE(Same_range(Main_page.Cycles[0], mine));
  EXPECT_EQ(Used_range_count(Spare_page.Cycles), 0);
}

// The window reached from the palette editor: a drag over the palette gives
// the first range its colours (with a speed of 10 steps a second, on), "+"
// speeds it up, Direction reverses it; OK keeps it in the page.
TEST_F(Cycling_session, CyclingWindowEditsTheRanges) {
  // The window is 310 x 234, centred: top-left (165, 123); its palette at
  // (6, 18), OK at (170, 196).
  const int wx = 165, wy = 123;
  auto cell_x = [](int i) { return wx + 6 + 8 + 10 * (i / 16); };
  auto cell_y = [](int i) { return wy + 18 + 5 + 5 * (i % 16); };
  Click_menu_button(BUTTON_PALETTE);  // palette editor
  Harness_tap('Y');
  Harness_press(1, cell_x(40), cell_y(40));
  Harness_move(cell_x(44), cell_y(44));
  Harness_move(cell_x(47), cell_y(47));
  Harness_release(1);
  Harness_tap(KEY_PAD_PLUS);
  Harness_tap('D');
  Click(wx + 170 + 40, wy + 196 + 7);  // OK
  Harness_drain();
  EXPECT_FALSE(Window_open);
  EXPECT_EQ(Window_width, 310);
  EXPECT_TRUE(Same_range(Main_page.Cycles[0], Cycle_range{40, 47, (uint16_t)Steps_to_rate(11), true, true}));
  EXPECT_TRUE(Main_modified);

  // From the Palettes window: the range switched off, OK.
  Click_menu_button(BUTTON_PALETTE, 2);
  Harness_tap('C');
  Harness_tap('A');
  Harness_tap(KEY_ENTER);
  Harness_drain();
  EXPECT_FALSE(Window_open);
  EXPECT_TRUE(Range_used(Main_page.Cycles[0]));
  EXPECT_FALSE(Main_page.Cycles[0].Active);
  // Cancel leaves the ranges.
  Click_menu_button(BUTTON_PALETTE, 2);
  Harness_tap('C');
  Harness_tap('C');  // clear the range
  Harness_tap(KEY_ESC);
  Harness_drain();
  EXPECT_FALSE(Window_open);
  EXPECT_TRUE(Range_used(Main_page.Cycles[0]));
}

static std::string Animation_path;
static bool Fake_animation_selector() {
  size_t slash = Animation_path.rfind('/');
  Copy_text(Main_page.Directory, Animation_path.substr(0, slash + 1).c_str(), PATH_SIZE);
  Copy_text(Main_page.File_name, Animation_path.substr(slash + 1).c_str(), PATH_SIZE);
  Main_page.File_format = FORMAT_GIF;
  return true;
}

// "Save animation" ends the window as OK does and writes the cycling as a
// looping GIF of the seconds and scale asked; the page keeps its names.
TEST_F(Cycling_session, SaveAnimationWritesTheCyclingAsAGif) {
  for (int i = 0; i < 32; i++) Main_page.Pixels[i] = (byte)(40 + i % 8);
  Main_page.Cycles[0] = Cycle_range{40, 47, (uint16_t)Steps_to_rate(10), false, true};
  Animation_path = Dir + "cycle.gif";
  bool (*kept)() = Choose_animation;
  Choose_animation = Fake_animation_selector;
  std::string name = Main_page.File_name;
  Click_menu_button(BUTTON_PALETTE, 2);
  Harness_tap('C');
  Harness_tap('N');
  // Two seconds at scale 3.
  Click(320 - 100 + 120 + 4, 240 - 42 + 20 + 4);
  Harness_tap(KEY_BACKSPACE);
  Harness_type("2");
  Harness_tap(KEY_ENTER);
  Click(320 - 100 + 120 + 4, 240 - 42 + 38 + 4);
  Harness_tap(KEY_BACKSPACE);
  Harness_type("3");
  Harness_tap(KEY_ENTER);
  Harness_tap(KEY_ENTER);
  Harness_drain();
  Choose_animation = kept;
  EXPECT_FALSE(Window_open);
  EXPECT_EQ(name, Main_page.File_name);
  std::vector<byte> f = Read_file(Animation_path);
  ASSERT_GT(f.size(), 13u);
  EXPECT_EQ(std::string(f.begin(), f.begin() + 6), "GIF89a");
  EXPECT_EQ(f[6] | f[7] << 8, Main_page.Width * 3);
  // Twenty steps in two seconds: twenty images.
  int images = 0;
  for (size_t i = 0; i + 1 < f.size(); i++) images += f[i] == 0 && f[i + 1] == ',';
  EXPECT_GE(images, 19);
  std::string python = Python_with_pil();
  if (!python.empty()) {
    std::string out;
    ASSERT_EQ(Run_command(python +
                              " -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
                              "print(im.n_frames, im.info.get('loop'))\" '" +
                              Animation_path + "' 2>&1",
                          &out),
              0);
    EXPECT_EQ(out, "20 0\n");
  }
}

// Ranges set after a stroke are an undo step of their own: the first undo
// takes them back and leaves the stroke, the second takes the stroke.
TEST_F(Cycling_session, RangeEditIsItsOwnUndoStep) {
  const int wx = 165, wy = 123;
  auto cell_x = [](int i) { return wx + 6 + 8 + 10 * (i / 16); };
  auto cell_y = [](int i) { return wy + 18 + 5 + 5 * (i % 16); };
  Fore_color = 15;
  Click(100, 100);
  Harness_drain();
  ASSERT_EQ(Main_page.Pixels[100 * Main_page.Width + 100], 15);
  Click_menu_button(BUTTON_PALETTE, 2);
  Harness_tap('C');
  Harness_press(1, cell_x(40), cell_y(40));
  Harness_move(cell_x(47), cell_y(47));
  Harness_release(1);
  Harness_tap(KEY_ENTER);
  Harness_drain();
  ASSERT_TRUE(Range_used(Main_page.Cycles[0]));
  auto undo = [](int button) {
    Click_menu_button(BUTTON_UNDO, button);
    Harness_drain();
  };
  undo(1);
  EXPECT_FALSE(Range_used(Main_page.Cycles[0]));
  EXPECT_EQ(Main_page.Pixels[100 * Main_page.Width + 100], 15);
  undo(1);
  EXPECT_NE(Main_page.Pixels[100 * Main_page.Width + 100], 15);
  undo(2);  // redo, twice
  undo(2);
  EXPECT_TRUE(Range_used(Main_page.Cycles[0]));
}

// ---------------------------------------------------------------- the colour series

class Series_session : public ::testing::Test {
 protected:
  void TearDown() override {
    Harness_stop();
    if (!Kept.empty()) Run_command("rm -rf '" + Kept + "'");
  }
  static void Click(int x, int y, int button = 1) {
    Harness_press(button, x, y);
    Harness_release(button);
  }
  std::string Kept;
};

TEST_F(Series_session, ShortcutsStepAndWrapAndTheSeriesOutlivesARestart) {
  Harness_options options;
  options.Keep_directory = true;
  Harness_start(options);
  Kept = Harness_program_dir;
  // The Palettes window's button opens the series window, 302 x 210 at
  // (169, 135), its palette at (6, 18).
  const int wx = 169, wy = 135;
  auto cell_x = [](int i) { return wx + 6 + 8 + 10 * (i / 16); };
  auto cell_y = [](int i) { return wy + 18 + 5 + 5 * (i % 16); };
  Click_menu_button(BUTTON_PALETTE, 2);
  Harness_tap('S');
  for (int c : {30, 50, 70, 90, 110}) Click(cell_x(c), cell_y(c));
  Harness_tap('R');               // the underlined key removes 110
  Harness_tap('E');               // 90 moves before 70
  Click(cell_x(50), cell_y(50));  // selects 50 (already there)
  Harness_tap(KEY_DELETE);        // and Delete removes it
  Harness_tap(KEY_ENTER);
  Harness_drain();
  EXPECT_FALSE(Window_open);
  EXPECT_EQ(Window_width, 302);
  ASSERT_EQ(Settings.User_color_series.Count, 3);
  EXPECT_EQ(Settings.User_color_series.Colors[0], 30);
  EXPECT_EQ(Settings.User_color_series.Colors[1], 90);
  EXPECT_EQ(Settings.User_color_series.Colors[2], 70);

  const int next_fore = KEY_ALT | KEY_CLOSE_BRACKET, previous_fore = KEY_ALT | KEY_OPEN_BRACKET;
  const int next_back = KEY_SHIFT | next_fore, previous_back = KEY_SHIFT | previous_fore;
  struct {
    int Key;
    int Fore, Back;
  } steps[] = {
      {next_fore, 30, 0},                                               // 15 is not in the series: the first
      {next_fore, 90, 0},     {next_fore, 70, 0},  {next_fore, 30, 0},  // wraps
      {previous_fore, 70, 0}, {next_back, 70, 30}, {previous_back, 70, 70}, {previous_back, 70, 90},
  };
  Fore_color = 15;
  Back_color = 0;
  for (const auto& s : steps) {
    Harness_tap(s.Key);
    Harness_drain();
    EXPECT_EQ(Fore_color, s.Fore) << s.Key;
    EXPECT_EQ(Back_color, s.Back) << s.Key;
  }
  EXPECT_TRUE(Headless_error_boxes.empty());
  EXPECT_FALSE(Window_open);  // no message box either

  // A line the program does not know stays where it is.
  FILE* f = fopen((Kept + "VMR2.INI").c_str(), "a");
  ASSERT_NE(f, nullptr);
  fputs("Not_a_setting = kept ; mine\n", f);
  fclose(f);
  Harness_quit();
  std::string ini = Harness_read_file("VMR2.INI");
  EXPECT_NE(ini.find("User_color_series=30,90,70\n"), std::string::npos);
  EXPECT_NE(ini.find("Not_a_setting = kept ; mine\n"), std::string::npos);
  Harness_stop();

  Settings.User_color_series.Count = 0;
  Harness_options again;
  again.Directory = Kept;
  Harness_start(again);
  ASSERT_EQ(Settings.User_color_series.Count, 3);
  Fore_color = 90;
  Harness_tap(next_fore);
  Harness_drain();
  EXPECT_EQ(Fore_color, 70);
}

}  // namespace
