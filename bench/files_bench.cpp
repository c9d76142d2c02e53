// Load and save of a 4096 x 4096 picture in PKM and PNG, and the colour
// reduction of a 1920 x 1080 true-colour picture.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/settings.h"
#include "display/screen.h"
#include "files/file_io.h"
#include "files/format.h"
#include "files/formats/pkm.h"
#include "files/formats/png.h"
#include "history/backup.h"
#include "palette/reduction.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "tests/support/bench_pictures.h"

namespace {

// Times saving and loading one large indexed picture in two file formats, then reducing a
// generated RGB picture to a palette. The save and load cases share Main_page, which is filled on
// first use and then reused, and they reach the format code through the global Pixel_source and
// Pixel_sink hooks. The reduction case keeps its own buffers and does not touch the page.
const int SIDE = 4096;

std::string Scratch_path(const char* name) {
  // An unset or empty TMPDIR falls back to /tmp; the process id keeps two simultaneous runs from
  // overwriting each other's files.
  const char* tmp = getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/vemra_bench_" + std::to_string(getpid()) + "_" + name;
}

// Pixel art of a sort: flat areas with long runs, bands of a dithered
// gradient and some noise, so neither format gets only its best case.
void Setup_picture() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  if (!Start_file_bench("bench.png", FORMAT_PNG, SIDE, SIDE)) abort();
  uint32_t state = 7;
  for (int y = 0; y < SIDE; y++)
    for (int x = 0; x < SIDE; x++) {
      byte c;
      // The top half is 64 x 64 squares of one colour: x = 130, y = 70 gives 2 + 1 = 3.
      if (y < SIDE / 2) c = (byte)((x / 64 + y / 64) % 16);
      else if (y < SIDE * 3 / 4) c = (byte)(32 + ((x + ((x ^ y) & 3)) >> 4) % 64);
      else {
        state = state * 1103515245 + 12345;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods.
        c = (byte)(state >> 24);
      }
      Main_page.Pixels[(size_t)y * SIDE + x] = c;
    }
  for (int i = 0; i < 256; i++) Main_page.Palette[i] = {(byte)i, (byte)(i * 3), (byte)(255 - i)};
}

void Bench_save(benchmark::State& state, void (*save)(const char*), const char* name) {
  Setup_picture();
  std::string path = Scratch_path(name);
  Pixel_source = Picture_source;
  for (auto _ : state) {
    save(path.c_str());
    if (File_error) state.SkipWithError("save failed");
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)SIDE * SIDE);
  unlink(path.c_str());
}

void Bench_load(benchmark::State& state, void (*save)(const char*), const char* name) {
  Setup_picture();
  std::string path = Scratch_path(name);
  Pixel_source = Picture_source;
  // The file is written once, before the loop, so that only loading is timed.
  save(path.c_str());
  Pixel_sink = Picture_sink;
  for (auto _ : state) {
    // Each load makes a new page; two backup entries keep memory flat.
    if (Load_picture_file(path.c_str(), true) != 0) state.SkipWithError("load failed");
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)SIDE * SIDE);
  unlink(path.c_str());
}

void BM_Save_pkm_4096(benchmark::State& state) { Bench_save(state, Save_pkm, "save.pkm"); }
void BM_Load_pkm_4096(benchmark::State& state) { Bench_load(state, Save_pkm, "load.pkm"); }
void BM_Save_png_4096(benchmark::State& state) { Bench_save(state, Save_png, "save.png"); }
void BM_Load_png_4096(benchmark::State& state) { Bench_load(state, Save_png, "load.png"); }
BENCHMARK(BM_Save_pkm_4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load_pkm_4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save_png_4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load_png_4096)->Unit(benchmark::kMillisecond);

// A photograph-like 1920 x 1080 picture: smooth gradients plus grain.
void BM_Reduce_1920x1080(benchmark::State& state) {
  const int w = 1920, h = 1080;
  std::vector<byte> source((size_t)w * h * 3), work(source.size()), indexes((size_t)w * h);
  uint32_t seed = 1;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      seed = seed * 1103515245 + 12345;
      // The top four bits give 0 to 15, so the grain runs from -8 to 7 and the sums below need
      // clamping.
      int grain = (int)(seed >> 28) - 8;
      byte* p = &source[((size_t)y * w + x) * 3];
      p[0] = (byte)std::min(255, std::max(0, x * 255 / w + grain));
      p[1] = (byte)std::min(255, std::max(0, y * 255 / h + grain));
      // The XOR flips high bits in stripes 120 pixels wide, which puts hard edges into the smooth
      // gradient.
      p[2] = (byte)std::min(255, std::max(0, (((x + y) * 255 / (w + h)) ^ (x / 120 * 16)) + grain));
    }
  Palette palette;
  for (auto _ : state) {
    state.PauseTiming();
    // The reduction gets a writable buffer, so each iteration starts from a fresh copy, made with
    // the clock stopped.
    work = source;
    state.ResumeTiming();
    if (Reduce_true_color(indexes.data(), work.data(), w, h, palette) != 0) state.SkipWithError("reduction failed");
    benchmark::DoNotOptimize(indexes.data());
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)w * h);
}
BENCHMARK(BM_Reduce_1920x1080)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
