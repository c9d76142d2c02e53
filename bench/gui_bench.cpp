// Drawing the whole menu bar, and opening a window with its gadgets and
// closing it again (which repaints the picture and the bar under it);
// reading and writing the shipped shortcut file.
#include <benchmark/benchmark.h>

#include "gui/buttons.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "core/ini.h"
#include "gui/menu_bar.h"
#include "gui/shortcuts.h"
#include "gui/window.h"
#include "palette/color_match.h"
#include "tests/support/harness.h"
#include "display/status.h"

namespace {

struct Program {
  Program() { Harness_start(); }
  ~Program() { Harness_stop(false); }
};

void BM_Draw_menu_bar(benchmark::State& state) {
  Program program;
  Hide_cursor();
  for (auto _ : state) {
    Draw_menu_bar();
    benchmark::DoNotOptimize(Screen_buffer);
  }
  Show_cursor();
}
BENCHMARK(BM_Draw_menu_bar)->Unit(benchmark::kMicrosecond);

// Every bevel of the bar drawn pressed and released.
void BM_Button_bevels(benchmark::State& state) {
  Program program;
  Hide_cursor();
  for (auto _ : state) {
    for (int i = 0; i < BUTTON_COUNT; i++) Draw_button_state(i, true);
    for (int i = 0; i < BUTTON_COUNT; i++) Draw_button_state(i, false);
  }
  Show_cursor();
}
BENCHMARK(BM_Button_bevels)->Unit(benchmark::kMicrosecond);

// A window the size of the screen size window with a scroller, zones, a
// dozen buttons and a few lines of text, then closed.
void BM_Open_and_close_window(benchmark::State& state) {
  Program program;
  for (auto _ : state) {
    Open_window(299, 190, "Picture & screen sizes");
    Add_button(223, 18, 67, 14, "OK", 0, true, 13);
    Add_button(223, 35, 67, 14, "Cancel", 0, true, 27);
    Add_input_zone(60, 35, 4);
    Add_input_zone(164, 35, 4);
    Add_zone(38, 70, 225, 96);
    Add_scroller(271, 69, 97, 61, 12, 20);
    for (int row = 0; row < 12; row++) {
      Add_button(17, 70 + 8 * row, 13, 7, "", 0, true, 0xFFFF);
      Print_window_text(39, 70 + 8 * row, " 640 480   VESA       1.00 ", Menu_light, Menu_black);
    }
    Close_window();
    benchmark::DoNotOptimize(Screen_buffer);
  }
}
BENCHMARK(BM_Open_and_close_window)->Unit(benchmark::kMicrosecond);

// One line of text across the whole screen.
void BM_Print_text_line(benchmark::State& state) {
  Program program;
  const char* line = "Vemra 2.00 a96.5% The quick brown fox jumps over the lazy dog 0123456789!";
  for (auto _ : state) Print_text(0, 100, line, Menu_black, Menu_light);
}
BENCHMARK(BM_Print_text_line)->Unit(benchmark::kMicrosecond);

}  // namespace

// The shipped shortcut file, read from memory: every record's keys.
void BM_Load_shortcuts(benchmark::State& state) {
  Program program;
  char path[PATH_SIZE + 32];
  Shortcut_file_path(path, sizeof path);
  for (auto _ : state) {
    Ini_memory_input = {path, Shipped_shortcut_file, Shipped_shortcut_file_size};
    Load_shortcuts();
    Ini_memory_input = {nullptr, nullptr, 0};
  }
}
BENCHMARK(BM_Load_shortcuts)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
