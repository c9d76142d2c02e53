// Presenting the whole screen, one dirty row, and an idle main-loop turn.
#include <benchmark/benchmark.h>

#include "app/main_loop.h"
#include "display/screen.h"
#include "platform/headless.h"
#include "tests/support/harness.h"

static void Full_screen_present(benchmark::State& state) {
  Harness_start();
  for (auto _ : state) {
    Mark_dirty(0, 0, Screen_width, Screen_height);
    Present();
  }
  state.SetItemsProcessed(state.iterations() * Screen_width * Screen_height);
  Harness_stop(false);
}
BENCHMARK(Full_screen_present);

static void One_row_present(benchmark::State& state) {
  Harness_start();
  for (auto _ : state) {
    Put_screen_pixel(10, 100, 3);
    Present();
  }
  Harness_stop(false);
}
BENCHMARK(One_row_present);

// The work of a turn with nothing to do (the 20 ms sleep is virtual here):
// what an idle program spends per turn, 50 times a second.
static void Idle_main_loop_turn(benchmark::State& state) {
  Harness_start();
  Harness_move(320, 200);
  Harness_turns(2);
  for (auto _ : state) {
    Headless_empty_pumps = 0;
    Main_loop_turn();
  }
  Harness_stop(false);
}
BENCHMARK(Idle_main_loop_turn);

BENCHMARK_MAIN();
