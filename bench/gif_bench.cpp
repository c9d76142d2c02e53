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
#include <sys/stat.h>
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

namespace {

const int SIDE = 4096;

std::string Scratch_path(const char* name) {
  struct stat st;
  std::string dir = stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "";
  if (dir.empty()) {
    const char* tmp = getenv("TMPDIR");
    dir = tmp && *tmp ? tmp : "/tmp";
  }
  return dir + "/vemra_gif_bench_" + std::to_string(getpid()) + "_" + name;
}

std::vector<byte> Pictures[2];       // 0 pixel art, 1 noise
std::vector<byte> Files[2];          // the pictures as saved by Save_gif
int Current_picture = -1;

void Setup() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  Platform_init(&Headless_backend);
  Headless_reset();
  Default_settings(&Settings);
  Blank_page(&Main_page);
  Blank_page(&Spare_page);
  Copy_text(Main_page.File_name, "bench.gif", PATH_SIZE);
  Main_page.File_format = FORMAT_GIF;
  Spare_page = Main_page;
  Screen_width = 640;
  Screen_height = 480;
  if (!Allocate_backup_lists(2, SIDE, SIDE)) abort();
  for (int i = 0; i < 256; i++) Main_page.Palette[i] = {(byte)i, (byte)(i * 3), (byte)(255 - i)};
  uint32_t state = 7;
  for (int kind = 0; kind < 2; kind++) {
    std::vector<byte>& p = Pictures[kind];
    p.resize((size_t)SIDE * SIDE);
    for (int y = 0; y < SIDE; y++)
      for (int x = 0; x < SIDE; x++) {
        byte c;
        state = state * 1103515245 + 12345;
        if (kind == 1 || y >= SIDE * 3 / 4)
          c = (byte)(state >> 24);
        else if (y < SIDE / 2)
          c = (byte)((x / 64 + y / 64) % 16);
        else
          c = (byte)(32 + ((x + ((x ^ y) & 3)) >> 4) % 64);
        p[(size_t)y * SIDE + x] = c;
      }
    memcpy(Main_page.Pixels, p.data(), p.size());
    std::string path = Scratch_path("seed.gif");
    Save_gif(path.c_str());
    if (File_error != 0) abort();
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) abort();
    fseek(f, 0, SEEK_END);
    Files[kind].resize((size_t)ftell(f));
    fseek(f, 0, SEEK_SET);
    if (fread(Files[kind].data(), 1, Files[kind].size(), f) != Files[kind].size()) abort();
    fclose(f);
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
  std::string path = Scratch_path("vemra.gif");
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
