// The settings reader: any text as VMR2.INI gives a record whose every
// value lies in its range (impossible values take the defaults).
#include "core/hooks.h"
#include "core/ini.h"
#include "core/settings.h"
#include "tests/fuzz/fuzz_support.h"

// Takes the place of the shortcut loader during the load, so a run depends on the input text
// alone.
static void No_shortcuts() {}

// Both ends count: In(256, 1, 256) is true and In(0, 1, 256) is false.
static bool In(int value, int low, int high) { return value >= low && value <= high; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fuzz_start();
  char path[PATH_SIZE + 32];
  Settings_file_path(path, sizeof path);
  // The size goes along because the fuzzer's bytes need not end in a zero.
  Ini_memory_input = {path, (const char*)data, size};
  // The hooks are global and one process runs many inputs, so the old pointer is kept and put back
  // after the load.
  void (*load_shortcuts)() = Core_hooks.Load_shortcuts;
  Core_hooks.Load_shortcuts = No_shortcuts;  // the shortcut file has its own target
  Settings_record record;
  // Garbled or empty text must still give 0; any other result aborts the run.
  Fuzz_require(Load_settings(&record) == 0, "a readable settings text counts as unreadable");
  Core_hooks.Load_shortcuts = load_shortcuts;
  // Cleared before returning, since path is a local array and data belongs to the caller only for
  // this call.
  Ini_memory_input = {nullptr, nullptr, 0};
  Ini_forget();

  Fuzz_require(In(record.X_sensitivity, 1, 255) && In(record.Y_sensitivity, 1, 255), "sensitivity");
  Fuzz_require(In(record.Cursor_aspect, 1, 3), "Cursor_aspect");
  Fuzz_require(In(record.Find_file_fast, 0, 2), "Find_file_fast");
  Fuzz_require(In(record.Set_resolution_according_to, 1, 2), "Set_resolution_according_to");
  Fuzz_require(In(record.Coordinates, 1, 2), "Coordinates");
  Fuzz_require(In(record.Undo_pages, 1, 256), "Undo_pages");
  // The upper end is a legal value: the settings writer's target stores 65536 and expects it back.
  Fuzz_require(In(record.Vertices_per_polygon, 1, 65536), "Vertices_per_polygon");
  Fuzz_require(In(record.Preview_delay, 0, 1000), "Preview_delay");
  // Pointers to the fields let one loop test them; a new yes/no setting is checked only once it is
  // listed here.
  const int* booleans[] = {&record.Show_hidden_files,
                           &record.Show_hidden_directories,
                           &record.Show_system_directories,
                           &record.Maximize_preview,
                           &record.Auto_set_resolution,
                           &record.Clear_palette,
                           &record.FullScreen,
                           &record.Draw_limits,
                           &record.Adjust_brush_pick,
                           &record.Backup,
                           &record.Auto_save,
                           &record.Fast_zoom,
                           &record.Separate_colors,
                           &record.FX_feedback,
                           &record.Safety_colors,
                           &record.Opening_message,
                           &record.Clear_with_stencil,
                           &record.Auto_discontinuous,
                           &record.Save_screen_size_in_GIF,
                           &record.Auto_nb_colors_used};
  for (const int* b : booleans) Fuzz_require(In(*b, 0, 1), "a boolean setting is neither 0 nor 1");
  return 0;
}
