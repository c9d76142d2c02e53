// GIF decode and encode of a 4096 x 4096 picture (build/compare times them
// beside giflib).  Two pictures: pixel art (flat areas, dithered gradient
// bands, some noise) and pure noise of 256 colours, the encoder's and
// decoder's worst case.
// Files go to /dev/shm when it is there, so that the disk does not dominate.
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
#include "files/formats/gif.h"
#include "history/backup.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "tests/support/bench_pictures.h"
#include "tests/support/fixtures.h"

namespace {

const int SIDE = 4096;

std::vector<byte> Pictures[2];  // 0 pixel art, 1 noise
std::vector<byte> Files[2];     // the pictures as saved by Save_gif
int Current_picture = -1;

void Setup() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  if (!Start_file_bench("bench.gif", FORMAT_GIF, SIDE, SIDE)) abort();
  for (int i = 0; i < 256; i++) Main_page.Palette[i] = {(byte)i, (byte)(i * 3), (byte)(255 - i)};
  Pictures[0] = Pixel_art(SIDE);
  Pictures[1] = Noise_picture(SIDE);
  for (int kind = 0; kind < 2; kind++) {
    memcpy(Main_page.Pixels, Pictures[kind].data(), Pictures[kind].size());
    std::string path = Scratch_path("vemra_gif_bench", "seed.gif");
    Save_gif(path.c_str());
    if (File_error != 0) abort();
    Files[kind] = Read_file(path);
    if (Files[kind].empty()) abort();
    unlink(path.c_str());
  }
  Current_picture = 1;
}

void Use_picture(int kind) {
  if (Main_page.Width != SIDE || Main_page.Height != SIDE) abort();
  if (Current_picture != kind) memcpy(Main_page.Pixels, Pictures[kind].data(), Pictures[kind].size());
  Current_picture = kind;
}

void Vemra_decode(benchmark::State& state) {
  Setup();
  int kind = (int)state.range(0);
  std::vector<byte>& data = Files[kind];
  for (auto _ : state) {
    FILE* f = fmemopen(data.data(), data.size(), "rb");
    Load_gif_file(f, (int64_t)data.size());
    fclose(f);
    if (File_error != 0) state.SkipWithError("decode failed");
  }
  Current_picture = kind;
  if (memcmp(Main_page.Pixels, Pictures[kind].data(), Pictures[kind].size()) != 0) state.SkipWithError("pixels differ");
  state.SetBytesProcessed((int64_t)state.iterations() * SIDE * SIDE);
}

void Vemra_encode(benchmark::State& state) {
  Setup();
  int kind = (int)state.range(0);
  Use_picture(kind);
  std::string path = Scratch_path("vemra_gif_bench", "vemra.gif");
  for (auto _ : state) {
    Save_gif(path.c_str());
    if (File_error != 0) state.SkipWithError("save failed");
  }
  unlink(path.c_str());
  state.SetBytesProcessed((int64_t)state.iterations() * SIDE * SIDE);
}

BENCHMARK(Vemra_decode)->ArgName("noise")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Vemra_encode)->ArgName("noise")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
