// The area tools at volume: finding the flood-fill area of a 4096 x 4096
// maze of one-pixel corridors (one serpentine corridor, the worst case for a
// fill that sweeps row by row) and of an open area, at three sizes to show
// the work stays linear; and filling a 2000-vertex polygon.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "config/settings.h"
#include "core/state.h"
#include "display/screen.h"
#include "display/view.h"
#include "drawing/effects.h"
#include "drawing/fill.h"
#include "drawing/line.h"
#include "drawing/shapes.h"
#include "platform/headless.h"
#include "platform/platform.h"

namespace {

std::vector<byte> Pixels;
std::vector<byte> Marks;

// Even rows are corridor; odd rows are wall with one gap, alternately at the
// right and the left end, so the corridor runs back and forth through all.
void Maze(int size) {
  Pixels.assign(size_t(size) * size, 0);
  for (int y = 1; y < size; y += 2) {
    byte* row = &Pixels[size_t(y) * size];
    std::memset(row, 1, size_t(size));
    row[(y / 2) % 2 == 0 ? size - 1 : 0] = 0;
  }
}

void Find(benchmark::State& state, bool maze) {
  const int size = int(state.range(0));
  if (maze)
    Maze(size);
  else
    Pixels.assign(size_t(size) * size, 0);
  Marks.assign(size_t(size) * size, 0);
  int64_t area = 0;
  for (auto _ : state) {
    std::memset(Marks.data(), 0, Marks.size());
    Fill_box box;
    bool ok = Find_fill_area(Pixels.data(), size, 0, 0, size - 1, size - 1, size / 2, 0, Marks.data(), &box);
    benchmark::DoNotOptimize(ok);
    if (!ok) state.SkipWithError("no memory for the work list");
    area = 0;
    for (byte m : Marks) area += m;
  }
  state.SetItemsProcessed(state.iterations() * int64_t(size) * size);
  state.SetComplexityN(int64_t(size) * size);
  state.counters["area"] = double(area);
}

void BM_Flood_fill_area_maze(benchmark::State& state) { Find(state, true); }
BENCHMARK(BM_Flood_fill_area_maze)->Arg(1024)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_Flood_fill_area_open(benchmark::State& state) { Find(state, false); }
BENCHMARK(BM_Flood_fill_area_open)->Arg(1024)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// A star of 2000 vertices around the centre of a 4096 x 4096 picture: many
// long, crossing edges on every scan line.
void BM_Fill_polygon_2000_vertices(benchmark::State& state) {
  const int size = 4096;
  Headless_reset();
  Platform_init(&Headless_backend);
  Build_video_modes();
  Build_zoom_multiples();
  Settings.FX_feedback = 1;
  Pixels.assign(size_t(size) * size, 0);
  Blank_page(&Main_page);
  Main_page.Pixels = Pixels.data();
  Main_page.Width = Main_page.Height = size;
  Set_video_mode(VIDEO_MODE_640_480);
  Reset_view();
  Init_effects();
  // The whole picture counts as visible, so every run is written.
  Limit_left = Limit_top = 0;
  Limit_right = Limit_visible_right = size - 1;
  Limit_bottom = Limit_visible_bottom = size - 1;
  std::vector<Vertex> v(2000);
  for (int i = 0; i < 2000; i++) {
    double a = i * 2 * M_PI / 2000, r = (i % 2) ? 2000 : 700 + (i * 37) % 600;
    v[i] = {int(2048 + r * std::cos(a)), int(2048 + r * std::sin(a))};
  }
  int round = 0;
  for (auto _ : state) {
    bool ok = Fill_polygon(v.data(), int(v.size()), byte(1 + round++ % 255), DRAW_PIXEL);
    benchmark::DoNotOptimize(ok);
    benchmark::ClobberMemory();
  }
  int64_t filled = 0;
  for (byte p : Pixels) filled += p != 0;
  state.counters["pixels"] = double(filled);
  Main_page.Pixels = nullptr;
}
BENCHMARK(BM_Fill_polygon_2000_vertices)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
