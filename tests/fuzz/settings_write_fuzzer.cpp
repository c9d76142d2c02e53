// The settings writer: whatever VMR2.INI held, writing a record into it
// and reading the file back gives that record.
#include <cstdio>
#include <cstring>

#include "core/hooks.h"
#include "core/ini.h"
#include "core/settings.h"
#include "tests/fuzz/fuzz_support.h"

static void No_shortcuts() {}
static bool No_shortcut_file() { return true; }

// A record with every value off its default, so each key must really be
// written (the defaults would also come back from a file that lost them).
static Settings_record Written_record() {
  Settings_record r;
  Default_settings(&r);
  r.X_sensitivity = 200;
  r.Y_sensitivity = 7;
  r.X_correction_factor = -12;
  r.Y_correction_factor = 123456;
  r.Cursor_aspect = 3;
  r.Light_color = {1, 2, 3};
  r.Dark_color = {250, 0, 128};
  r.Menu_ratio = -1;
  r.Show_hidden_files = 1;
  r.Show_hidden_directories = 1;
  r.Show_system_directories = 1;
  r.Preview_delay = 999;
  r.Maximize_preview = 1;
  r.Find_file_fast = 2;
  r.Auto_set_resolution = 1;
  r.Set_resolution_according_to = 2;
  r.Clear_palette = 0;
  r.FullScreen = 0;
  r.Draw_limits = 0;
  r.Adjust_brush_pick = 0;
  r.Coordinates = 2;
  r.Backup = 1;
  r.Undo_pages = 5;
  r.Gauges_scrolling_speed_Left = 0;
  r.Gauges_scrolling_speed_Right = 1000;
  r.Auto_save = 0;
  r.Vertices_per_polygon = 65536;
  r.Fast_zoom = 0;
  r.Separate_colors = 0;
  r.FX_feedback = 0;
  r.Safety_colors = 0;
  r.Opening_message = 0;
  r.Clear_with_stencil = 0;
  r.Auto_discontinuous = 1;
  r.Save_screen_size_in_GIF = 1;
  r.Auto_nb_colors_used = 0;
  r.Default_video_mode = 17;
  r.PNG_minimal_depth = 0;
  r.Bits_per_channel = 5;
  snprintf(r.Last_directory, sizeof r.Last_directory, "/home/someone/My pictures/");
  return r;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fuzz_start();
  char path[PATH_SIZE + 32];
  Settings_file_path(path, sizeof path);
  FILE* file = fopen(path, "wb");
  Fuzz_require(file && fwrite(data, 1, size, file) == size && fclose(file) == 0, "cannot write the input file");

  Core_hooks_record hooks = Core_hooks;
  Core_hooks.Load_shortcuts = No_shortcuts;  // the shortcut file has its own target
  Core_hooks.Save_shortcuts = No_shortcut_file;
  static const Settings_record written = Written_record();
  Fuzz_require(Save_settings(&written) == 0, "the settings file was not written");
  Settings_record read;
  Fuzz_require(Load_settings(&read) == 0, "the written settings file is unreadable");
  Core_hooks = hooks;
  Fuzz_require(memcmp(&read, &written, sizeof read) == 0, "the settings read back differ from those written");
  return 0;
}
