// Rotating a 512 x 512 brush by an odd angle, and the same brush's stretch
// to twice its size: the transforms a user waits for with the mouse up.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "core/state.h"
#include "drawing/brush.h"
#include "drawing/paintbrush.h"
#include "platform/headless.h"
#include "platform/platform.h"

namespace {

const int SIZE = 512;

void Fresh_brush() {
  byte* p = (byte*)std::malloc(size_t(SIZE) * SIZE);
  for (int i = 0; i < SIZE * SIZE; i++) p[i] = byte(1 + (i * 7 + i / 509) % 250);
  Replace_brush(p, SIZE, SIZE);
}

void Start() {
  Headless_reset();
  Platform_init(&Headless_backend);
  Back_color = 0;
  Init_paintbrush();
}

void BM_Rotate_brush_512(benchmark::State& state) {
  Start();
  for (auto _ : state) {
    state.PauseTiming();
    Fresh_brush();
    state.ResumeTiming();
    Rotate_brush(0.6f);
    benchmark::DoNotOptimize(Brush[0]);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(SIZE) * SIZE);
}
BENCHMARK(BM_Rotate_brush_512)->Unit(benchmark::kMillisecond);

void BM_Stretch_brush_512_double(benchmark::State& state) {
  Start();
  for (auto _ : state) {
    state.PauseTiming();
    Fresh_brush();
    state.ResumeTiming();
    Stretch_brush(0, 0, 2 * SIZE - 1, 2 * SIZE - 1);
    benchmark::DoNotOptimize(Brush[0]);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(SIZE) * SIZE);
}
BENCHMARK(BM_Stretch_brush_512_double)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
