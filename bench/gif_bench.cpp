// GIF decode and encode of a 4096 x 4096 picture, beside giflib on the same
// picture and the same file.  giflib is opened at run time (libgif.so.7),
// so the benchmark builds without it; its cases are skipped when it is missing.
// Two pictures: pixel art (flat areas, dithered gradient bands, some noise)
// and pure noise of 256 colours, the encoder's and decoder's worst case.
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

#if __has_include(<gif_lib.h>)
#include <dlfcn.h>
#include <gif_lib.h>
#define HAVE_GIFLIB_HEADER 1
#endif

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

#ifdef HAVE_GIFLIB_HEADER
// giflib's routines, found at run time.
struct Giflib_routines {
  bool Loaded = false;
  decltype(&DGifOpen) Open_read;
  decltype(&DGifSlurp) Slurp;
  decltype(&DGifCloseFile) Close_read;
  decltype(&EGifOpen) Open_write;
  decltype(&EGifPutScreenDesc) Put_screen;
  decltype(&EGifPutImageDesc) Put_image;
  decltype(&EGifPutLine) Put_line;
  decltype(&EGifCloseFile) Close_write;
  decltype(&GifMakeMapObject) Make_map;
  decltype(&GifFreeMapObject) Free_map;
};
Giflib_routines Giflib;

bool Load_giflib() {
  static bool tried = false;
  if (tried) return Giflib.Loaded;
  tried = true;
  void* lib = dlopen("libgif.so.7", RTLD_NOW);
  if (!lib) lib = dlopen("libgif.so", RTLD_NOW);
  if (!lib) return false;
  bool ok = true;
  auto find = [&](auto* slot, const char* name) {
    *slot = reinterpret_cast<std::remove_reference_t<decltype(*slot)>>(dlsym(lib, name));
    ok = ok && *slot;
  };
  find(&Giflib.Open_read, "DGifOpen");
  find(&Giflib.Slurp, "DGifSlurp");
  find(&Giflib.Close_read, "DGifCloseFile");
  find(&Giflib.Open_write, "EGifOpen");
  find(&Giflib.Put_screen, "EGifPutScreenDesc");
  find(&Giflib.Put_image, "EGifPutImageDesc");
  find(&Giflib.Put_line, "EGifPutLine");
  find(&Giflib.Close_write, "EGifCloseFile");
  find(&Giflib.Make_map, "GifMakeMapObject");
  find(&Giflib.Free_map, "GifFreeMapObject");
  Giflib.Loaded = ok;
  return ok;
}

struct Memory_input {
  const byte* Data;
  size_t Size, At;
};

int Read_memory(GifFileType* gif, GifByteType* out, int count) {
  Memory_input* in = (Memory_input*)gif->UserData;
  size_t n = std::min((size_t)count, in->Size - in->At);
  memcpy(out, in->Data + in->At, n);
  in->At += n;
  return (int)n;
}

int Write_to_file(GifFileType* gif, const GifByteType* data, int count) {
  return (int)fwrite(data, 1, (size_t)count, (FILE*)gif->UserData);
}

void Giflib_decode(benchmark::State& state) {
  Setup();
  if (!Load_giflib()) {
    state.SkipWithError("giflib (libgif.so.7) not found");
    return;
  }
  int kind = (int)state.range(0);
  std::vector<byte>& data = Files[kind];
  bool same = true;
  for (auto _ : state) {
    Memory_input in = {data.data(), data.size(), 0};
    int error = 0;
    GifFileType* gif = Giflib.Open_read(&in, Read_memory, &error);
    if (!gif || Giflib.Slurp(gif) != GIF_OK) {
      state.SkipWithError("giflib could not decode");
      break;
    }
    same = gif->ImageCount >= 1 && memcmp(gif->SavedImages[0].RasterBits, Pictures[kind].data(), Pictures[kind].size()) == 0;
    Giflib.Close_read(gif, &error);
  }
  if (!same) state.SkipWithError("giflib decoded other pixels");
  state.SetBytesProcessed((int64_t)state.iterations() * SIDE * SIDE);
}

// The same work as Save_gif: a file with one 256-colour table and one
// image, written through stdio and flushed to the file system.
void Giflib_encode(benchmark::State& state) {
  Setup();
  if (!Load_giflib()) {
    state.SkipWithError("giflib (libgif.so.7) not found");
    return;
  }
  int kind = (int)state.range(0);
  const std::vector<byte>& p = Pictures[kind];
  std::string path = Scratch_path("giflib.gif");
  GifColorType colors[256];
  for (int i = 0; i < 256; i++) colors[i] = {Main_page.Palette[i].R, Main_page.Palette[i].G, Main_page.Palette[i].B};
  for (auto _ : state) {
    FILE* f = fopen(path.c_str(), "wb");
    int error = 0;
    GifFileType* gif = Giflib.Open_write(f, Write_to_file, &error);
    ColorMapObject* map = Giflib.Make_map(256, colors);
    bool ok = gif && map && Giflib.Put_screen(gif, SIDE, SIDE, 8, 0, map) == GIF_OK &&
              Giflib.Put_image(gif, 0, 0, SIDE, SIDE, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < SIDE; y++)
      ok = Giflib.Put_line(gif, const_cast<GifPixelType*>(&p[(size_t)y * SIDE]), SIDE) == GIF_OK;
    if (gif) Giflib.Close_write(gif, &error);
    if (map) Giflib.Free_map(map);
    fflush(f);
    fsync(fileno(f));
    fclose(f);
    if (!ok) {
      state.SkipWithError("giflib could not encode");
      break;
    }
  }
  unlink(path.c_str());
  state.SetBytesProcessed((int64_t)state.iterations() * SIDE * SIDE);
}
#endif

BENCHMARK(Vemra_decode)->ArgName("noise")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
#ifdef HAVE_GIFLIB_HEADER
BENCHMARK(Giflib_decode)->ArgName("noise")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(Vemra_encode)->ArgName("noise")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
#ifdef HAVE_GIFLIB_HEADER
BENCHMARK(Giflib_encode)->ArgName("noise")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
