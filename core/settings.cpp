#include "core/settings.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "core/file_output.h"
#include "core/hooks.h"
#include "core/ini.h"

const char* const SETTINGS_FILE_NAME = "VMR2.INI";

namespace {

enum Setting_type { SETTING_BOOLEAN, SETTING_INTEGER, SETTING_TRIPLET, SETTING_SERIES };

// How a value is kept in the file.
enum Stored_form {
  STORED_AS_IS,
  STORED_MINUS_ONE,  // file value = value - 1
  STORED_TWO_MINUS,  // file value = 2 - value
};

struct Setting_entry {
  const char* Read_section;   // the name the reader asks for
  const char* Write_section;  // the name the writer writes
  const char* Key;
  byte Type;                  // Setting_type
  byte Form;                  // Stored_form
  int Settings_record::*Field;
  Rgb Settings_record::*Color;
  int Default;                // packed for a triplet
  int Minimum, Maximum;       // a value read outside these takes the default
  Color_series Settings_record::*Series;
};

#define BOOLEAN(rs, ws, key, def) {rs, ws, #key, SETTING_BOOLEAN, STORED_AS_IS, &Settings_record::key, nullptr, def, 0, 1, nullptr}
#define INTEGER(rs, ws, key, form, def, low, high) \
  {rs, ws, #key, SETTING_INTEGER, form, &Settings_record::key, nullptr, def, low, high, nullptr}
#define TRIPLET(rs, ws, key, def) \
  {rs, ws, #key, SETTING_TRIPLET, STORED_AS_IS, nullptr, &Settings_record::key, def, 0, 0xFFFFFF, nullptr}
// Empty by default.
#define SERIES(rs, ws, key) {rs, ws, #key, SETTING_SERIES, STORED_AS_IS, nullptr, nullptr, 0, 0, 0, &Settings_record::key}

// In the order the keys are written.
const Setting_entry Setting_table[] = {
  INTEGER("Mouse", "MOUSE", X_sensitivity, STORED_AS_IS, 3, 1, 255),
  INTEGER("Mouse", "MOUSE", Y_sensitivity, STORED_AS_IS, 3, 1, 255),
  INTEGER("Mouse", "MOUSE", X_correction_factor, STORED_AS_IS, 3, INT_MIN, INT_MAX),
  INTEGER("Mouse", "MOUSE", Y_correction_factor, STORED_AS_IS, 3, INT_MIN, INT_MAX),
  INTEGER("Mouse", "MOUSE", Cursor_aspect, STORED_MINUS_ONE, 1, 1, 3),
  TRIPLET("Menu", "MENU", Light_color, 0xA8A8A8),
  TRIPLET("Menu", "MENU", Dark_color, 0x6C6C6C),
  INTEGER("Menu", "MENU", Menu_ratio, STORED_AS_IS, 1, INT_MIN, INT_MAX),
  BOOLEAN("FILE_SELECTOR", "FILE_SELECTOR", Show_hidden_files, 0),
  BOOLEAN("FILE_SELECTOR", "FILE_SELECTOR", Show_hidden_directories, 0),
  BOOLEAN("FILE_SELECTOR", "FILE_SELECTOR", Show_system_directories, 0),
  INTEGER("FILE_SELECTOR", "FILE_SELECTOR", Preview_delay, STORED_AS_IS, 8, 0, 1000),
  BOOLEAN("FILE_SELECTOR", "FILE_SELECTOR", Maximize_preview, 0),
  INTEGER("FILE_SELECTOR", "FILE_SELECTOR", Find_file_fast, STORED_AS_IS, 0, 0, 2),
  BOOLEAN("LOADING", "LOADING", Auto_set_resolution, 0),
  INTEGER("LOADING", "LOADING", Set_resolution_according_to, STORED_AS_IS, 1, 1, 2),
  BOOLEAN("LOADING", "LOADING", Clear_palette, 1),
  BOOLEAN("MISCELLANEOUS", "MISCELLANEOUS", FullScreen, 0),  // a first start is windowed
  BOOLEAN("MISCELLANEOUS", "MISCELLANEOUS", Draw_limits, 1),
  BOOLEAN("MISCELLANEOUS", "MISCELLANEOUS", Adjust_brush_pick, 1),
  INTEGER("MISCELLANEOUS", "MISCELLANEOUS", Coordinates, STORED_TWO_MINUS, 1, 1, 2),
  BOOLEAN("MISCELLANEOUS", "MISCELLANEOUS", Backup, 0),
  INTEGER("MISCELLANEOUS", "MISCELLANEOUS", Undo_pages, STORED_AS_IS, 64, 1, 256),
  INTEGER("MISCELLANEOUS", "MISCELLANEOUS", Gauges_scrolling_speed_Left, STORED_AS_IS, 10, 0, 1000),
  INTEGER("MISCELLANEOUS", "MISCELLANEOUS", Gauges_scrolling_speed_Right, STORED_AS_IS, 3, 0, 1000),
  BOOLEAN("MISCELLANEOUS", "MISCELLANEOUS", Auto_save, 1),
  INTEGER("MISCELLANEOUS", "MISCELLANEOUS", Vertices_per_polygon, STORED_AS_IS, 1024, 1, 65536),
  BOOLEAN("MISCELLANEOUS", "MISCELLANEOUS", Fast_zoom, 1),
  BOOLEAN("MISCELLANEOUS", "MISCELLANEOUS", Separate_colors, 1),
  BOOLEAN("MISCELLANEOUS", "MISCELLANEOUS", FX_feedback, 1),
  BOOLEAN("MISCELLANEOUS", "MISCELLANEOUS", Safety_colors, 1),
  BOOLEAN("MISCELLANEOUS", "MISCELLANEOUS", Opening_message, 1),
  BOOLEAN("MISCELLANEOUS", "MISCELLANEOUS", Clear_with_stencil, 1),
  BOOLEAN("MISCELLANEOUS", "MISCELLANEOUS", Auto_discontinuous, 0),
  BOOLEAN("MISCELLANEOUS", "MISCELLANEOUS", Save_screen_size_in_GIF, 0),
  BOOLEAN("MISCELLANEOUS", "MISCELLANEOUS", Auto_nb_colors_used, 1),
  INTEGER("MISCELLANEOUS", "MISCELLANEOUS", Default_video_mode, STORED_AS_IS, 0, INT_MIN, INT_MAX),
  SERIES("MISCELLANEOUS", "MISCELLANEOUS", User_color_series),
  INTEGER("MISCELLANEOUS", "MISCELLANEOUS", Window_scale, STORED_AS_IS, 0, 0, 8),
  BOOLEAN("DRAWING_AIDS", "DRAWING_AIDS", Symmetry_left_right, 0),
  BOOLEAN("DRAWING_AIDS", "DRAWING_AIDS", Symmetry_top_bottom, 0),
  INTEGER("DRAWING_AIDS", "DRAWING_AIDS", Symmetry_rotation, STORED_AS_IS, 0, 0, 8),
  BOOLEAN("DRAWING_AIDS", "DRAWING_AIDS", Wrap_around, 0),
  BOOLEAN("DRAWING_AIDS", "DRAWING_AIDS", Pixel_grid, 0),
  INTEGER("DRAWING_AIDS", "DRAWING_AIDS", Pixel_grid_zoom, STORED_AS_IS, 4, 2, 20),
  BOOLEAN("DRAWING_AIDS", "DRAWING_AIDS", Pixel_perfect, 0),
};
enum { SETTING_COUNT = sizeof Setting_table / sizeof Setting_table[0] };
static_assert(SETTING_COUNT == 46, "every key of the settings file has one entry");

#undef BOOLEAN
#undef INTEGER
#undef TRIPLET
#undef SERIES

// Room for 256 indexes of three digits and their commas.
enum { SERIES_TEXT_SIZE = COLOR_SERIES_SIZE * 4 + 1 };

long long To_file(int form, long long value) {
  return form == STORED_MINUS_ONE ? value - 1 : form == STORED_TWO_MINUS ? 2 - value : value;
}
long long From_file(int form, long long stored) {
  return form == STORED_MINUS_ONE ? stored + 1 : form == STORED_TWO_MINUS ? 2 - stored : stored;
}

Rgb Unpack(int packed) {
  return Rgb{byte((packed >> 16) & 255), byte((packed >> 8) & 255), byte(packed & 255)};
}

Settings_record Default_record() {
  Settings_record record;
  Default_settings(&record);
  return record;
}

}  // namespace

void Parse_color_series(const char* text, Color_series* series) {
  series->Count = 0;
  bool seen[256] = {};
  const char* p = text;
  while (*p && series->Count < COLOR_SERIES_SIZE) {
    while (*p == ' ' || *p == ',') p++;
    if (*p < '0' || *p > '9') {
      // Anything else ends the list: what came before it stands.
      break;
    }
    int value = 0;
    while (*p >= '0' && *p <= '9') {
      if (value < 1000) value = value * 10 + (*p - '0');
      p++;
    }
    if (value > 255 || seen[value]) continue;
    seen[value] = true;
    series->Colors[series->Count++] = (byte)value;
  }
}

void Format_color_series(const Color_series& series, char* text, int size) {
  int used = 0;
  if (size > 0) text[0] = 0;
  for (int i = 0; i < series.Count && i < COLOR_SERIES_SIZE; i++) {
    int n = snprintf(text + used, static_cast<size_t>(size - used), i ? ",%d" : "%d", series.Colors[i]);
    if (n < 0 || used + n >= size) break;
    used += n;
  }
}

Settings_record Settings = Default_record();

void Default_settings(Settings_record* record) {
  memset(record, 0, sizeof *record);
  for (const Setting_entry& entry : Setting_table) {
    if (entry.Type == SETTING_TRIPLET)
      record->*entry.Color = Unpack(entry.Default);
    else if (entry.Type == SETTING_SERIES)
      (record->*entry.Series).Count = 0;
    else
      record->*entry.Field = entry.Default;
  }
  record->Black_color = Rgb{0, 0, 0};
  record->White_color = Rgb{255, 255, 255};
}

char Config_directory_path[PATH_SIZE];

const char* Configuration_directory() {
  return Config_directory_path[0] ? Config_directory_path : Program_directory_path;
}

void Settings_file_path(char* path, int size) {
  snprintf(path, static_cast<size_t>(size), "%s%s", Configuration_directory(), SETTINGS_FILE_NAME);
}

int Load_settings(Settings_record* record) {
  char path[PATH_SIZE + 32];
  Settings_file_path(path, sizeof path);
  Default_settings(record);
  Ini_forget();  // take the file as it is on disk now
  int result = Ini_unreadable(path) ? 1 : 0;
  for (const Setting_entry& entry : Setting_table) {
    switch (entry.Type) {
      case SETTING_BOOLEAN:
        record->*entry.Field = Ini_read(entry.Read_section, entry.Key, path, entry.Default != 0) ? 1 : 0;
        break;
      case SETTING_INTEGER: {
        int stored = Ini_read(entry.Read_section, entry.Key, path, static_cast<int>(To_file(entry.Form, entry.Default)));
        long long value = From_file(entry.Form, stored);
        record->*entry.Field =
            value < entry.Minimum || value > entry.Maximum ? entry.Default : static_cast<int>(value);
        break;
      }
      case SETTING_TRIPLET:
        record->*entry.Color = Unpack(Ini_read_triplet(entry.Read_section, entry.Key, path, entry.Default));
        break;
      case SETTING_SERIES: {
        char text[SERIES_TEXT_SIZE];
        Ini_read_long(entry.Read_section, entry.Key, path, text, sizeof text);
        Parse_color_series(text, &(record->*entry.Series));
        break;
      }
    }
  }
  Core_hooks.Load_shortcuts();
  return result;
}

int Save_settings(const Settings_record* record) {
  char path[PATH_SIZE + 32];
  Settings_file_path(path, sizeof path);
  Clear_write_failures();
  for (const Setting_entry& entry : Setting_table) {
    switch (entry.Type) {
      case SETTING_BOOLEAN:
        Ini_write(entry.Write_section, entry.Key, path, record->*entry.Field != 0);
        break;
      case SETTING_INTEGER:
        Ini_write(entry.Write_section, entry.Key, path,
                  static_cast<int>(To_file(entry.Form, record->*entry.Field)));
        break;
      case SETTING_TRIPLET: {
        Rgb c = record->*entry.Color;
        Ini_write_triplet(entry.Write_section, entry.Key, path, Pack_triplet(c.R, c.G, c.B));
        break;
      }
      case SETTING_SERIES: {
        char text[SERIES_TEXT_SIZE];
        Format_color_series(record->*entry.Series, text, sizeof text);
        Ini_write(entry.Write_section, entry.Key, path, static_cast<const char*>(text));
        break;
      }
    }
  }
  bool settings_written = Ini_write();
  bool shortcuts_written = Core_hooks.Save_shortcuts();
  return settings_written && shortcuts_written ? 0 : 1;
}
