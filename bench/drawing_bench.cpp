// The effect pipeline and the paintbrush at volume: a 4096 x 4096 area filled
// through Draw_pixel with no effect, with shade and with transparency, and a
// 1000-segment freehand stroke with a 16 x 16 disc paintbrush, and the
// whole-picture filled rectangle with and without both mirrors (and a
// quarter of it, whose copies all land outside it).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/settings.h"
#include "core/state.h"
#include "display/screen.h"
#include "display/view.h"
#include "drawing/aids.h"
#include "drawing/effects.h"
#include "drawing/shapes.h"
#include "drawing/line.h"
#include "drawing/paintbrush.h"
#include "palette/color_match.h"
#include "platform/headless.h"
#include "platform/platform.h"

namespace {

const int SIZE = 4096;
std::vector<byte> Pixels;

void Start() {
  Headless_reset();
  Platform_init(&Headless_backend);
  Build_video_modes();
  Build_zoom_multiples();
  Menu_visible = true;
  Settings.FX_feedback = 1;
  Pixels.assign(size_t(SIZE) * SIZE, 0);
  for (size_t i = 0; i < Pixels.size(); i++) Pixels[i] = byte(i * 7 + i / 4099);
  Main_page.Pixels = Pixels.data();
  Main_page.Width = SIZE;
  Main_page.Height = SIZE;
  // A palette where nearby indexes are nearby colours, as in a real picture.
  for (int i = 0; i < 256; i++) Main_page.Palette[i] = Rgb{byte(i), byte(255 - i), byte((i * 3) & 255)};
  Set_video_mode(VIDEO_MODE_640_480);
  Reset_view();
  Init_effects();
  Init_paintbrush();
  Active_shade_lookup = Shade_forward;
}

void Fill() {
  for (int y = 0; y < SIZE; y++)
    for (int x = 0; x < SIZE; x++) Draw_pixel(x, y, byte(x));
}

void BM_Fill_no_effect(benchmark::State& state) {
  Start();
  for (auto _ : state) {
    Fill();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(SIZE) * SIZE);
}
BENCHMARK(BM_Fill_no_effect)->Unit(benchmark::kMillisecond);

void BM_Fill_shade(benchmark::State& state) {
  Start();
  Shade_table& t = Shade_tables[0];
  for (int i = 0; i < SHADE_TABLE_SIZE; i++) t.Entries[i] = i < 256 ? i : BLANK;
  t.Step = 3;
  Build_shade_lookups(&t);
  Switch_shade(true);
  for (auto _ : state) {
    Fill();
    benchmark::ClobberMemory();
  }
  Switch_shade(false);
  state.SetItemsProcessed(state.iterations() * int64_t(SIZE) * SIZE);
}
BENCHMARK(BM_Fill_shade)->Unit(benchmark::kMillisecond);

// Each fill starts with no blend known yet (the opacity is set again), as
// the first fill after the transparency window does; state.range(0) is the
// variant.
void BM_Fill_transparency(benchmark::State& state) {
  Start();
  Set_transparency_mode(int(state.range(0)));
  Switch_transparency(true);
  for (auto _ : state) {
    Set_transparency_opacity(50);
    Fill();
    benchmark::ClobberMemory();
  }
  Switch_transparency(false);
  state.SetItemsProcessed(state.iterations() * int64_t(SIZE) * SIZE);
}
BENCHMARK(BM_Fill_transparency)->Arg(INTERPOLATE)->Arg(ADDITIVE)->Arg(SUBTRACTIVE)->Unit(benchmark::kMillisecond);

void BM_Freehand_stroke_disc_16(benchmark::State& state) {
  Start();
  Paintbrush_shape = DISC;
  Set_paintbrush_size(16, 16);
  for (auto _ : state) {
    // A zig-zag of 1000 segments inside the visible view, as a continuous
    // stroke draws it: a stamp at the press, then a line per move.
    int x = 20, y = 20;
    Draw_paintbrush(x, y, 15, false);
    for (int i = 0; i < 1000; i++) {
      int nx = 20 + (i * 37) % 600, ny = 20 + (i * 53) % 400;
      Draw_line(x, y, nx, ny, 15, PAINTBRUSH);
      x = nx;
      y = ny;
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Freehand_stroke_disc_16)->Unit(benchmark::kMillisecond);

}  // namespace

// Both mirrors on or off, with the guides' display hook run as in the program.
void Set_symmetry(int on) {
  Settings.Symmetry_left_right = Settings.Symmetry_top_bottom = on;
  Latch_drawing_aids();
  Refresh_view_aids();
}

// The draw limits over the whole picture, as a view that large would.
void Start_symmetry(int on) {
  Start();
  Limit_left = Limit_top = 0;
  Limit_right = Limit_visible_right = SIZE - 1;
  Limit_bottom = Limit_visible_bottom = SIZE - 1;
  Set_symmetry(on);
}

// A filled rectangle over the whole 4096 x 4096 picture, plain (0) and with
// left-right and top-bottom symmetry (1): each pixel and its three mirror
// images.  The draw limits cover the whole picture, as a view that large
// would.
void BM_Filled_rectangle_symmetry(benchmark::State& state) {
  Start_symmetry(int(state.range(0)));
  int c = 0;
  for (auto _ : state) {
    Fill_rectangle(0, 0, SIZE - 1, SIZE - 1, byte(++c));
    benchmark::ClobberMemory();
  }
  Set_symmetry(0);
  state.SetItemsProcessed(state.iterations() * int64_t(SIZE) * SIZE);
}
BENCHMARK(BM_Filled_rectangle_symmetry)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The left half only (0), and with both mirrors (1): every copy lands
// outside the rectangle, so four times the pixels are drawn.
void BM_Half_rectangle_symmetry(benchmark::State& state) {
  Start_symmetry(int(state.range(0)));
  int c = 0;
  for (auto _ : state) {
    Fill_rectangle(0, 0, SIZE / 2 - 1, SIZE / 2 - 1, byte(++c));
    benchmark::ClobberMemory();
  }
  Set_symmetry(0);
  state.SetItemsProcessed(state.iterations() * int64_t(SIZE / 2) * (SIZE / 2));
}
BENCHMARK(BM_Half_rectangle_symmetry)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
