// The area tools at volume: finding the flood-fill area of a 4096 x 4096
// maze of one-pixel corridors (one serpentine corridor, in rows and in
// columns) and of an open area, at three sizes to show the work stays
// linear; the whole flood fill of those pictures; and filling a 2000-vertex
// polygon.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/settings.h"
#include "core/state.h"
#include "display/screen.h"
#include "display/view.h"
#include "drawing/effects.h"
#include "drawing/fill.h"
#include "drawing/line.h"
#include "drawing/shapes.h"
#include "history/backup.h"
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

// The same turned a quarter: the corridors are columns, so every run a
// row-by-row fill meets is one pixel long.
void Column_maze(int size) {
  Pixels.assign(size_t(size) * size, 0);
  for (int x = 1; x < size; x += 2) {
    for (int y = 0; y < size; y++) Pixels[size_t(y) * size + x] = 1;
    Pixels[size_t((x / 2) % 2 == 0 ? size - 1 : 0) * size + x] = 0;
  }
}

enum Area_kind { ROW_MAZE, COLUMN_MAZE, OPEN };

void Find(benchmark::State& state, Area_kind kind) {
  const int size = int(state.range(0));
  if (kind == ROW_MAZE) Maze(size);
  else if (kind == COLUMN_MAZE) Column_maze(size);
  else Pixels.assign(size_t(size) * size, 0);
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

void BM_Flood_fill_area_maze(benchmark::State& state) { Find(state, ROW_MAZE); }
BENCHMARK(BM_Flood_fill_area_maze)
    ->Arg(1024)
    ->Arg(2048)
    ->Arg(4096)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_Flood_fill_area_column_maze(benchmark::State& state) { Find(state, COLUMN_MAZE); }
BENCHMARK(BM_Flood_fill_area_column_maze)
    ->Arg(1024)
    ->Arg(2048)
    ->Arg(4096)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_Flood_fill_area_open(benchmark::State& state) { Find(state, OPEN); }
BENCHMARK(BM_Flood_fill_area_open)
    ->Arg(1024)
    ->Arg(2048)
    ->Arg(4096)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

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

// The whole tool on a 4096 x 4096 picture whose every pixel is visible: the
// backup, the area, and every filled pixel through Draw_pixel and the view.
void Whole_fill(benchmark::State& state, Area_kind kind) {
  const int size = 4096;
  Headless_reset();
  Available_memory_override = int64_t(1) << 33;
  Platform_init(&Headless_backend);
  Build_video_modes();
  Build_zoom_multiples();
  Default_settings(&Settings);
  Blank_page(&Main_page);
  Set_video_mode(VIDEO_MODE_640_480);
  if (!Allocate_backup_lists(2, size, size)) {
    state.SkipWithError("no memory for the pages");
    return;
  }
  Reset_view();
  Init_effects();
  Limit_left = Limit_top = 0;
  Limit_right = Limit_visible_right = size - 1;
  Limit_bottom = Limit_visible_bottom = size - 1;
  if (kind == ROW_MAZE) Maze(size);
  else if (kind == COLUMN_MAZE) Column_maze(size);
  else Pixels.assign(size_t(size) * size, 0);
  Paintbrush_x = size / 2;
  Paintbrush_y = 0;
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(Main_page.Pixels, Pixels.data(), Pixels.size());
    state.ResumeTiming();
    Flood_fill(byte(2 + round++ % 250));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(size) * size);
  Free_backup_lists();
  Available_memory_override = -1;
}
void BM_Flood_fill_4096_maze(benchmark::State& state) { Whole_fill(state, ROW_MAZE); }
BENCHMARK(BM_Flood_fill_4096_maze)->Unit(benchmark::kMillisecond);
void BM_Flood_fill_4096_column_maze(benchmark::State& state) { Whole_fill(state, COLUMN_MAZE); }
BENCHMARK(BM_Flood_fill_4096_column_maze)->Unit(benchmark::kMillisecond);
void BM_Flood_fill_4096_open(benchmark::State& state) { Whole_fill(state, OPEN); }
BENCHMARK(BM_Flood_fill_4096_open)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
