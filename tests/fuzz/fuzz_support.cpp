#include "tests/fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>

#include "core/state.h"
#include "files/format.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "tests/support/harness.h"
#include "display/hooks.h"
#include "platform/hooks.h"

const char* const FUZZ_INPUT_PATH = "fuzz-input";

static void No_box() {}
static void No_error_box(const char*, const char*) {}

static void Stop_program() { Harness_stop(false); }

void Fuzz_start() {
  static bool started = false;
  if (started) return;
  started = true;
  Harness_options options;
  // Room for every honest small picture, not for what a lying header asks.
  // That room never shrinks, so the undo pages would keep up to 64 old
  // pictures of up to 12 MB each: one is enough here.
  options.Available_memory = 12 << 20;
  options.Settings_text = "[MISCELLANEOUS]\nOpening_message = no\nUndo_pages = 1\n";
  Harness_start(options);
  // Most inputs are refused: their error windows would wait for a click,
  // and even their lines on standard error would drown the fuzzer's.
  Upper_hooks.Out_of_memory_box = No_box;
  Platform_hooks.Screen_error_box = nullptr;
  Headless_backend.Error_box = No_error_box;
  std::atexit(Stop_program);
}

void Fuzz_require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::abort();
}

// The first and the last byte: a buffer shorter than its size shows.
static unsigned Touch(const byte* data, int64_t count) { return data[0] + data[count - 1]; }

void Fuzz_check_pages() {
  Fuzz_require(File_error >= 0 && File_error <= 3, "File_error out of range");
  Fuzz_require(Main_page.Pixels && Main_page.Width >= 1 && Main_page.Height >= 1, "no main page");
  volatile unsigned sum = Touch(Main_page.Pixels, (int64_t)Main_page.Width * Main_page.Height);
  Fuzz_require(Brush_width >= 0 && Brush_height >= 0, "negative brush size");
  if (Brush_width > 0 && Brush_height > 0) {
    Fuzz_require(Brush != nullptr, "no brush buffer");
    sum += Touch(Brush, (int64_t)Brush_width * Brush_height);
  }
  (void)sum;
  Headless_error_boxes.clear();
}
