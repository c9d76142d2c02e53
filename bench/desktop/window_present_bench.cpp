// Presenting in a real window at scale 2 (1280 x 960), beside the yardstick:
// a plain 8-to-32-bit table conversion of the window's pixels.  The whole
// screen's present should cost at most twice that.  Needs an X display
// (bench/window_bench.sh runs it under Xvfb).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "display/screen.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

// Goes into both the settings file and the pixel counts, so the table loop and the whole-screen
// present are both rated in window pixels: 640 * 2 * 480 * 2 = 1,228,800 a pass.
enum { SCALE = 2 };

static void Plain_conversion_of_the_window(benchmark::State& state) {
  const size_t pixels = (size_t)640 * SCALE * 480 * SCALE;
  std::vector<uint8_t> source(pixels);
  std::vector<uint32_t> dest(pixels);
  uint32_t table[256];
  // Repeats the index in three bytes, so entry 0x12 becomes 0x121212.
  for (int i = 0; i < 256; i++) table[i] = (uint32_t)i * 0x010101;
  for (size_t i = 0; i < pixels; i++) source[i] = (uint8_t)(i * 7);
  for (auto _ : state) {
    for (size_t i = 0; i < pixels; i++) dest[i] = table[source[i]];
    benchmark::DoNotOptimize(dest.data());
    // Makes the writes to dest count as observed; otherwise the optimizer could drop the loop
    // being timed.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)pixels);
}
BENCHMARK(Plain_conversion_of_the_window);

static void Window_whole_screen_present(benchmark::State& state) {
  for (auto _ : state) {
    Mark_dirty(0, 0, Screen_width, Screen_height);
    Present();
  }
  // Screen sizes are in unscaled pixels; SCALE counts once for each axis.
  state.SetItemsProcessed(state.iterations() * (int64_t)Screen_width * Screen_height * SCALE * SCALE);
}
BENCHMARK(Window_whole_screen_present);

static void Window_one_row_present(benchmark::State& state) {
  byte c = 3;
  for (auto _ : state) {
    // Switches between 4 and 3, so the pixel differs from the pass before.
    c ^= 7;  // a changed row, or nothing would be uploaded
    Put_screen_pixel(10, 100, c);
    Present();
  }
}
BENCHMARK(Window_one_row_present);

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "window_present_bench: no DISPLAY (bench/window_bench.sh runs it under Xvfb)\n");
    return 2;
  }
  // A writable array, because mkdtemp replaces the X's in place.
  char pattern[] = "/tmp/vemra-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  std::string dir = std::string(pattern) + "/";
  std::error_code ec;
  fs::copy(fs::path(VEMRA_BINARY_DIR) / "Skin", dir + "Skin", fs::copy_options::recursive, ec);
  fs::copy_file(fs::path(VEMRA_BINARY_DIR) / "Vmr2Keyboard.ini", dir + "Vmr2Keyboard.ini", ec);
  // The unnamed stream is destroyed at the semicolon, which flushes and closes the file before
  // Start_program runs.
  std::ofstream(dir + "VMR2.INI") << "[MISCELLANEOUS]\nOpening_message = no\nFullScreen = no\nWindow_scale = " << SCALE
                                  << "\n";
  Set_program_directory(dir);
  // Start_program runs only if the platform came up, and both precede the benchmarks, which draw
  // to the open screen.
  if (!Platform_init(&Sdl_backend) || !Start_program()) {
    std::fprintf(stderr, "window_present_bench: the window could not be opened\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Shuts down in the reverse order of the start.
  Release_program();
  Platform_shutdown();
  fs::remove_all(dir, ec);
  return 0;
}
