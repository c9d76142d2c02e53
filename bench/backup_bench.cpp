// Taking a backup of a large page against a plain copy of the same bytes
// (target: within 1.5 times), and the memory a large picture with many undo
// pages takes against the budget.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/settings.h"
#include "core/state.h"
#include "history/backup.h"
#include "platform/headless.h"
#include "platform/platform.h"

extern int64_t Available_memory_override;

namespace {

const int SIDE = 4096;
const size_t BYTES = (size_t)SIDE * SIDE;

void Start_pages(int undo_pages) {
  Headless_reset();
  Settings.FX_feedback = 0;
  Blank_page(&Main_page);
  Copy_text(Main_page.File_name, "big.png", PATH_SIZE);
  Allocate_backup_lists(undo_pages + 1, SIDE, SIDE);
}

int64_t Held_bytes() {
  int64_t sum = 0;
  for (const Backup_list* list : {&Main_backups, &Spare_backups})
    for (int i = 0; i < list->Count; i++) sum += (int64_t)list->Pages[i].Width * list->Pages[i].Height;
  return sum;
}

void BM_Memcpy4096(benchmark::State& state) {
  std::vector<byte> from(BYTES, 1), to(BYTES, 2);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), BYTES);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)BYTES);
}
BENCHMARK(BM_Memcpy4096)->Unit(benchmark::kMillisecond);

// Steady state: the list is full, so each backup reuses the oldest buffer.
void BM_Backup_main_page4096(benchmark::State& state) {
  Start_pages(2);
  for (int i = 0; i < 3; i++) Backup_main_page();
  for (auto _ : state) {
    Backup_main_page();
    benchmark::DoNotOptimize(Main_page.Pixels);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)BYTES);
  Free_backup_lists();
}
BENCHMARK(BM_Backup_main_page4096)->Unit(benchmark::kMillisecond);

// 64 undo pages of 4096 x 4096 with the machine's own memory: every buffer
// taken was inside the budget when it was taken.
void BM_Undo64_machine_budget(benchmark::State& state) {
  int64_t over = 0, peak = 0;
  for (auto _ : state) {
    Start_pages(64);
    for (int action = 0; action < 70; action++) {
      int64_t before = Held_bytes();
      int64_t room = Budget_available();
      Backup_main_page();
      Main_page.Pixels[0] = (byte)action;
      if (Held_bytes() > before && room < (int64_t)BYTES) over++;
      if (Held_bytes() > peak) peak = Held_bytes();
    }
    Free_backup_lists();
  }
  state.counters["over_budget"] = (double)over;
  state.counters["peak_MiB"] = (double)peak / (1 << 20);
  if (over) state.SkipWithError("a buffer was taken beyond the budget");
}
BENCHMARK(BM_Undo64_machine_budget)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same with a virtual machine of 6 pages: the pages held never pass it.
void BM_Undo64_virtual_budget(benchmark::State& state) {
  const int64_t total = 6 * (int64_t)BYTES + 262144;
  int64_t peak = 0;
  bool over = false;
  for (auto _ : state) {
    Available_memory_override = total;
    Start_pages(64);
    for (int action = 0; action < 70; action++) {
      Available_memory_override = total - Held_bytes();
      Backup_main_page();
      if (Held_bytes() > peak) peak = Held_bytes();
      if (Held_bytes() > total - 262144) over = true;
    }
    Free_backup_lists();
    Available_memory_override = -1;
  }
  state.counters["peak_MiB"] = (double)peak / (1 << 20);
  state.counters["budget_MiB"] = (double)(total - 262144) / (1 << 20);
  if (over) state.SkipWithError("pages held beyond the budget");
}
BENCHMARK(BM_Undo64_virtual_budget)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
