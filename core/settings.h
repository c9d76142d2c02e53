// The settings file "VMR2.INI" in the configuration directory and the Settings
// record it fills.  One table of typed entries drives both reading and
// writing.
#pragma once
#include <string>

#include "core/state.h"

// An ordered list of distinct palette indexes.
enum { COLOR_SERIES_SIZE = 256 };
struct Color_series {
  int Count;
  byte Colors[COLOR_SERIES_SIZE];
};

// How true-colour pictures are reduced to 256 colours, and whether that
// diffuses the error (Floyd-Steinberg) or maps every pixel to its nearest.
enum { REDUCTION_CLASSIC, REDUCTION_BEST };
enum { DITHER_NONE, DITHER_FS };
// The words of those two settings, by value, ending with a null.
extern const char* const Reduction_words[];
extern const char* const Dither_words[];
// The value of `word` among `words` (case ignored); -1 when it is none.
int Setting_word_value(const char* const* words, const char* word);

// Booleans are ints: 0 off, anything else on.  Field names are the file's keys.
struct Settings_record {
  // MOUSE
  int X_sensitivity;  // 1..255, kept for the platform's mouse settings
  int Y_sensitivity;
  int X_correction_factor;  // read and written only
  int Y_correction_factor;
  int Cursor_aspect;  // 1 Solid, 2 Transp, 3 Thin (stored minus 1)
  // MENU
  Rgb Light_color;  // reference of the light interface grey
  Rgb Dark_color;   // reference of the dark interface grey
  int Menu_ratio;   // read and written only
  // FILE_SELECTOR
  int Show_hidden_files;
  int Show_hidden_directories;
  int Show_system_directories;
  int Preview_delay;
  int Maximize_preview;
  int Find_file_fast;              // type-ahead over 0 all entries, 1 files, 2 directories
  char Last_directory[PATH_SIZE];  // where the last load or save was, "" for none
  // LOADING
  int Auto_set_resolution;
  int Set_resolution_according_to;  // 1 screen size stored in the file, 2 picture size
  int Clear_palette;
  int Reduction;  // REDUCTION_BEST or REDUCTION_CLASSIC, written as "best" or "classic"
  int Dither;     // DITHER_FS or DITHER_NONE, written as "fs" or "none"
  // MISCELLANEOUS
  int FullScreen;
  int Draw_limits;
  int Adjust_brush_pick;
  int Coordinates;  // 1 relative, 2 absolute (stored as 2 minus the value)
  int Backup;
  int Undo_pages;  // 1..256
  int Gauges_scrolling_speed_Left;
  int Gauges_scrolling_speed_Right;
  int Auto_save;
  int Vertices_per_polygon;
  int Fast_zoom;
  int Separate_colors;
  int FX_feedback;
  int Safety_colors;
  int Opening_message;
  int Clear_with_stencil;
  int Auto_discontinuous;
  int Save_screen_size_in_GIF;
  int Auto_nb_colors_used;
  int Default_video_mode;  // read and written only
  // The user's colour series, stepped through by the special shortcuts;
  // written as its indexes separated by commas, empty by default.
  Color_series User_color_series;
  int Window_scale;       // the window's whole-number scale: 0 automatic, 1..8
  int PNG_minimal_depth;  // PNG saved at the smallest depth that holds the picture
  int Bits_per_channel;   // 1..8: what palette changes snap to (hardware palettes)
  // DRAWING_AIDS: what the "Drawing aids" window and keys switch.
  int Symmetry_left_right;  // copies mirrored across the vertical axis
  int Symmetry_top_bottom;  // across the horizontal axis
  int Symmetry_rotation;    // 0 off, 2..8 copies turned around the centre
  int Wrap_around;          // pixels land at (x mod width, y mod height)
  int Pixel_grid;           // lines between the magnifier's cells
  int Pixel_grid_zoom;      // the smallest zoom factor that shows them, 2..20
  int Pixel_perfect;        // one-pixel freehand strokes without L corners
  // Fixed reference colours, not in the file.
  Rgb Black_color;  // 0,0,0
  Rgb White_color;  // 255,255,255
};

// The program's settings; holds the defaults until Load_settings runs.
extern Settings_record Settings;

// Where the settings and shortcut files are read and written (ending with
// "/"); empty means Program_directory_path.
extern char Config_directory_path[PATH_SIZE];
// Config_directory_path, or Program_directory_path when it is empty.
const char* Configuration_directory();

// File names in the configuration directory.
extern const char* const SETTINGS_FILE_NAME;  // "VMR2.INI"

// Puts every default into the record.
void Default_settings(Settings_record* record);

// Full path of the settings file: Configuration_directory() + "VMR2.INI".
void Settings_file_path(char* path, int size);

// Reads every key of the settings file into the record (missing keys and
// impossible values take the defaults), then the keyboard shortcuts
// (Load_shortcuts).  Returns 0 on success, also for a missing file; non-zero
// when the file exists but cannot be read (the defaults apply).
int Load_settings(Settings_record* record);

// What the last Load_settings found wrong, to be told once: "" when
// nothing; the reason an existing file could not be read ("VMR2.INI: is a
// directory; the default settings apply"); or the values passed over and
// why, each with what is used instead ("VMR2.INI: Undo_pages=99999 is out
// of range 1 to 256; 64 used", several joined by ". ").
std::string Settings_file_notice();

// The file form of a colour series: decimal indexes separated by commas.
// Parsing leaves out entries that are not a number 0 to 255 (listed in
// *bad, when given, separated by ", ") and repeats, keeping the others;
// formatting stops where `size` ends.
void Parse_color_series(const char* text, Color_series* series, std::string* bad = nullptr);
void Format_color_series(const Color_series& series, char* text, int size);

// Writes every key of the record in table order, writes the file, then the
// keyboard shortcuts (Save_shortcuts) and their file.  Returns 0 on success,
// non-zero when either file could not be written; Write_failure_text then
// says which and why.
int Save_settings(const Settings_record* record);
