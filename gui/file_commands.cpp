// Picture and brush load and save commands (see commands.h).
#include "gui/buttons.h"
#include "gui/file_selector_window.h"
#include "gui/file_commands.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings.h"
#include "display/input.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "display/view.h"
#include "drawing/brush.h"
#include "drawing/effects.h"
#include "drawing/paintbrush.h"
#include "files/file_io.h"
#include "files/format.h"
#include "gui/menu_bar.h"
#include "gui/text_input.h"
#include "gui/window.h"
#include "history/backup.h"
#include "palette/color_match.h"
#include "palette/remap.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "display/status.h"
#include "display/hooks.h"

Brush_file_record Brush_file;
Brush_file_record Palette_file;
Brush_file_record Animation_file;

bool (*Choose_file)(bool save_mode, bool brush) = Run_file_selector;
bool (*Choose_palette)(bool save_mode) = Run_palette_selector;
bool (*Choose_animation)() = Run_animation_selector;

void Start_in_last_directory() {
  std::string last = Settings.Last_directory;
  if (last.empty() || !Is_directory(last) || !Can_access(last.c_str(), ACCESS_SEARCH)) return;
  if (last.back() != '/') last += '/';
  Init_selector_memory(last.c_str());
  for (Brush_file_record* record : {&Brush_file, &Palette_file, &Animation_file})
    Copy_text(record->Selector.Directory, last.c_str(), PATH_SIZE);
}

void Init_load_save(const char* directory) {
  Build_place_list();
  Init_selector_memory(directory);
  Copy_text(Brush_file.Directory, directory, PATH_SIZE);
  Copy_text(Brush_file.File_name, "Untitled.png", PATH_SIZE);
  Brush_file.File_format = FORMAT_PNG;
  Brush_file.Comment[0] = 0;
  Store_selector(&Brush_file.Selector);
  Palette_file = Brush_file;
  Copy_text(Palette_file.File_name, "Untitled.pal", PATH_SIZE);
  Palette_file.File_format = FORMAT_JASC;
  Animation_file = Brush_file;
  Copy_text(Animation_file.File_name, "Untitled.gif", PATH_SIZE);
  Animation_file.File_format = FORMAT_GIF;
  Upper_hooks.Load_dropped_file = Open_dropped_file;
}

// ---------------------------------------------------------------- file contexts

// Directory, File_name and File_format as a command found them.
struct Names {
  char Directory[PATH_SIZE];
  char File_name[PATH_SIZE];
  byte File_format;
  char Comment[COMMENT_SIZE];
};

static void Remember_names(Names* names) {
  Copy_text(names->Directory, Main_page.Directory, PATH_SIZE);
  Copy_text(names->File_name, Main_page.File_name, PATH_SIZE);
  names->File_format = Main_page.File_format;
  Copy_text(names->Comment, Main_page.Comment, COMMENT_SIZE);
}

static void Restore_names(const Names* names) {
  Copy_text(Main_page.Directory, names->Directory, PATH_SIZE);
  Copy_text(Main_page.File_name, names->File_name, PATH_SIZE);
  Main_page.File_format = names->File_format;
  Copy_text(Main_page.Comment, names->Comment, COMMENT_SIZE);
}

static void Swap_text(char* a, char* b, int size) {
  std::vector<char> t(a, a + size);
  memcpy(a, b, size);
  memcpy(b, t.data(), size);
}

// The page's file context against Brush_file's.
static void Exchange_context(Brush_file_record* record);
static void Exchange_brush_context() { Exchange_context(&Brush_file); }

// The page's file context against `record`'s.
static void Exchange_context(Brush_file_record* record) {
  Swap_text(Main_page.Directory, record->Directory, PATH_SIZE);
  Swap_text(Main_page.File_name, record->File_name, PATH_SIZE);
  Swap_text(Main_page.Comment, record->Comment, COMMENT_SIZE);
  byte f = Main_page.File_format;
  Main_page.File_format = record->File_format;
  record->File_format = f;
  Selector_memory current;
  Store_selector(&current);
  Load_selector(&record->Selector);
  record->Selector = current;
}

static bool May_write_file();

// The name chosen in `record`'s context by `choose` (asked before an old
// file is replaced when saving), with the format chosen.
static bool Choose_in_context(Brush_file_record* record, bool (*choose)(bool), bool save_mode, std::string* path,
                              int* format) {
  Exchange_context(record);
  bool chosen = choose(save_mode) && (!save_mode || May_write_file());
  if (chosen) {
    char built[PATH_SIZE * 2];
    Build_file_path(built, sizeof built, true);
    *path = built;
    *format = Main_page.File_format;
  }
  Exchange_context(record);
  return chosen;
}

bool Choose_palette_file(bool save_mode, std::string* path, int* format) {
  return Choose_in_context(&Palette_file, Choose_palette, save_mode, path, format);
}

static bool Choose_animation_to_save(bool) { return Choose_animation(); }

bool Choose_animation_file(std::string* path) {
  int format;
  return Choose_in_context(&Animation_file, Choose_animation_to_save, true, path, &format);
}

static bool Has_picture(int format) {
  const Format_entry* f = Format_of(format);
  return f && f->Has_picture;
}

// The status line's file name and the window title follow the page.
static void Show_names() {
  Hide_cursor();
  Print_file_name();
  Show_cursor();
  Set_window_title(Main_page.File_name);
}

// What a save wrote, or that a true-colour load was reduced, on the status
// line, once the command has redrawn what it redraws.
static char Told[PATH_SIZE + 64];

static void Tell_told() {
  if (!Told[0]) return;
  Hide_cursor();
  Print_status_message(Told);
  Show_cursor();
  Told[0] = 0;
}

static void Tell_saved(int width, int height) {
  const Format_entry* f = Format_of(Main_page.File_format);
  if (f && !f->Has_picture) snprintf(Told, sizeof Told, "Saved %s, %s, the palette", Main_page.File_name, f->Name);
  else snprintf(Told, sizeof Told, "Saved %s, %s, %d x %d", Main_page.File_name, f ? f->Name : "", width, height);
}

static void Tell_reduced() {
  if (!Reduced_colors || File_error == 1) return;
  snprintf(Told, sizeof Told, "True colour reduced to %d colours: %s", Reduced_colors, Main_page.File_name);
}

static int Saved_cursor_shape;
static void Busy_cursor() {
  Saved_cursor_shape = Cursor_shape;
  Hide_cursor();
  Cursor_shape = CURSOR_BUSY;
  Show_cursor();
  Present();
}
static void Normal_cursor() {
  Hide_cursor();
  Cursor_shape = Saved_cursor_shape;
  Show_cursor();
}

// ---------------------------------------------------------------- backup file

void Backup_file_name(const char* path, char* out, int size) {
  std::string p = path;
  size_t slash = p.rfind('/');
  size_t start = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = p.find('.', start + 1);
  std::string stem = dot == std::string::npos ? p : p.substr(0, dot);
  // "BAK" follows the case of the last letter before it, else of the
  // extension it replaces.
  bool lower = true;
  bool found = false;
  for (size_t i = stem.size(); i-- > start;) {
    char c = stem[i];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      lower = c >= 'a';
      found = true;
      break;
    }
  }
  if (!found && dot != std::string::npos) {
    for (size_t i = dot + 1; i < p.size(); i++) {
      char c = p[i];
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
        lower = c >= 'a';
        break;
      }
    }
  }
  std::string name = stem + (lower ? ".bak" : ".BAK");
  Copy_text(out, name.c_str(), size);
}

bool Make_backup_file(const char* path) {
  char backup[PATH_SIZE * 2];
  Backup_file_name(path, backup, sizeof backup);
  if (strcmp(backup, path) == 0) return true;
  // The backup is made under a temporary name and then replaces any older
  // one, so that a failure leaves the older backup as it was.
  std::string name;
  FILE* reserved = Create_temporary_file(Temporary_pattern(backup), &name);
  if (!reserved) {
    File_error = 1;
    return false;
  }
  fclose(reserved);
  Remove_file(name.c_str());
  // A file of several names is rewritten in place, which a second name of it
  // would see: that backup must be a copy.
  File_status status;
  bool single = File_status_of(path, &status) && status.Links == 1;
  bool ok = (single && Make_hard_link(path, name.c_str())) || Copy_to_new_file(path, name.c_str());
  if (ok && !Rename_file(name.c_str(), backup)) ok = false;
  // Also when the two names already were one file and rename left it.
  Remove_file(name.c_str());
  if (!ok) File_error = 1;
  return ok;
}

// Runs a save with the backup rule of the settings in force.
static int Save_with_backup(bool from_picture) {
  Upper_hooks.Keep_old_file = Settings.Backup ? Make_backup_file : nullptr;
  int result = Save_picture_file(nullptr, from_picture);
  Upper_hooks.Keep_old_file = nullptr;
  return result;
}

// ---------------------------------------------------------------- video mode

int Best_video_mode() {
  int w = File_screen_width;
  if (w <= 0 || Settings.Set_resolution_according_to == 2) w = Main_page.Width;
  else if (w < 320) w = 320;
  File_screen_width = w;
  int h = File_screen_height;
  if (h <= 0 || Settings.Set_resolution_according_to == 2) h = Main_page.Height;
  else if (h < 200) h = 200;
  File_screen_height = h;
  if (w > 1280 || h > 1024) {
    w = 1280;
    h = 1024;
  }
  int best = -1;
  for (int i = 0; i < VIDEO_MODE_COUNT; i++) {
    const Video_mode& m = Video_modes[i];
    if (m.State >= 2) continue;
    if (m.Width >= w - 8 && m.Height >= h - 4) return i;
  }
  for (int i = 0; i < VIDEO_MODE_COUNT; i++) {
    const Video_mode& m = Video_modes[i];
    if (m.State >= 2) continue;
    int best_w = best >= 0 ? Video_modes[best].Width : 0, best_h = best >= 0 ? Video_modes[best].Height : 0;
    if (m.Width >= best_w && m.Height >= best_h && m.Width <= w + 8 && m.Height <= h + 4) best = i;
  }
  return best >= 0 ? best : Current_video_mode;
}

void View_after_load() {
  Hide_cursor();
  if (Magnifier_on) {
    Button_table[BUTTON_MAGNIFIER].Pressed = false;
    Draw_button_state(BUTTON_MAGNIFIER, false);
    Magnifier_on = false;
    Select_display_hook();
  }
  int mode = Best_video_mode();
  if (Settings.Auto_set_resolution && mode != Current_video_mode && mode >= 0) {
    Set_video_mode(mode);
    Draw_menu_bar();
  } else {
    Scroll_x = Scroll_y = 0;
    Compute_limits();
    Screen_to_picture();
  }
  Derive_menu_colors(Main_page.Palette);
  Redraw_picture();
  Main_modified = false;
  Show_cursor();
}

// ---------------------------------------------------------------- load commands

void Load_picture() {
  Synchronise_main();
  Names names;
  Remember_names(&names);
  bool cancelled = true;
  if (Choose_file(false, false) && (!Main_modified || Confirm_box("Discard unsaved changes?"))) {
    Busy_cursor();
    if (Has_picture(Main_page.File_format)) Main_page.Comment[0] = 0;
    File_screen_width = File_screen_height = 0;
    Load_picture_file(nullptr, true);
    Normal_cursor();
    if (File_error != 1 && Has_picture(Main_page.File_format)) {
      View_after_load();
      cancelled = false;
    } else if (File_error != 1) {
      Derive_menu_colors(Main_page.Palette);
    }
  }
  Hide_cursor();
  Draw_menu_bar();
  Show_cursor();
  if (cancelled) Restore_names(&names);
  Synchronise_main();
  Show_names();
  Upload_palette(Main_page.Palette);
  if (!cancelled) Tell_reduced();
  Tell_told();
}

// Reload and a dropped file: load `path` (null: the page's own file).
static void Load_again(const char* path) {
  Busy_cursor();
  File_screen_width = File_screen_height = 0;
  Load_picture_file(path, true);
  Normal_cursor();
  if (File_error != 1 && Has_picture(Main_page.File_format)) View_after_load();
  Tell_reduced();
}

void Reload_picture() {
  Synchronise_main();
  if (!Main_modified || Confirm_box("Discard unsaved changes ?")) {
    Names names;
    Remember_names(&names);
    Load_again(nullptr);
    // A palette file keeps the page's own format.
    if (File_error == 1 || !Has_picture(Main_page.File_format)) Main_page.File_format = names.File_format;
    Synchronise_main();
  }
  Hide_cursor();
  Derive_menu_colors(Main_page.Palette);
  Draw_menu_bar();
  Redraw_picture();
  Show_cursor();
  Release_button(BUTTON_LOAD);
  Upload_palette(Main_page.Palette);
  Tell_told();
}

void Open_dropped_file(const char* path) {
  // Loading under an open window would pull the page from under it.
  if (Window_open || File_selector_open || !path || !path[0]) return;
  Synchronise_main();
  if (Main_modified && !Confirm_box("Discard unsaved changes ?")) return;
  Names names;
  Remember_names(&names);
  const char* slash = strrchr(path, '/');
  const char* name = slash ? slash + 1 : path;
  if (!name[0]) return;
  Copy_text(Main_page.File_name, name, PATH_SIZE);
  // The file's own directory, so that a quick save writes it back there.
  if (slash) {
    std::string directory(path, slash + 1);
    if (directory.size() < PATH_SIZE) Copy_text(Main_page.Directory, directory.c_str(), PATH_SIZE);
  }
  if (Has_picture(Main_page.File_format)) Main_page.Comment[0] = 0;
  Load_again(path);
  if (File_error == 1 || !Has_picture(Main_page.File_format)) {
    Restore_names(&names);
  } else if (slash) {
    // A drop or a picture named at start is a load: the next dialog opens
    // where it came from, in this run and the next.
    Copy_text(Selector_directory, Main_page.Directory, PATH_SIZE);
    List_first = List_line = 0;
    Copy_text(Settings.Last_directory, Main_page.Directory, PATH_SIZE);
  }
  Synchronise_main();
  Hide_cursor();
  Derive_menu_colors(Main_page.Palette);
  Draw_menu_bar();
  Show_cursor();
  Show_names();
  Upload_palette(Main_page.Palette);
  Tell_told();
}

// A true-colour brush whose own palette is declined is matched to the
// palette kept, not given indexes into colours that are then thrown away.
static const Rgb* Kept_brush_palette = nullptr;
static int Reduce_onto_kept(byte* destination, byte* rgb, int width, int height, Palette palette) {
  memcpy(palette, Kept_brush_palette, sizeof(Palette));
  return Remap_rgb(rgb, width, height, palette, 0, 255, Settings.Dither == DITHER_FS, destination) ? 0 : 1;
}

void Load_brush() {
  Exchange_brush_context();
  Palette kept;
  memcpy(kept, Main_page.Palette, sizeof(Palette));
  int width = Main_page.Width, height = Main_page.Height;
  Names names;
  Remember_names(&names);
  bool cancelled = true;
  if (Choose_file(false, true)) {
    bool brush_palette = Confirm_box("Use the palette of the brush?");
    Busy_cursor();
    Pixel_sink = Brush_sink;
    int (*reduction)(byte*, byte*, int, int, Palette) = True_color_reduction;
    if (!brush_palette) {
      Kept_brush_palette = kept;
      True_color_reduction = Reduce_onto_kept;
    }
    Load_picture_file(nullptr, false);
    True_color_reduction = reduction;
    int error = File_error;
    if (!brush_palette || error == 1) memcpy(Main_page.Palette, kept, sizeof(Palette));
    if (error == 3) {
      free(Brush);
      Brush = (byte*)malloc(1);
      Brush_width = Brush_height = Brush ? 1 : 0;
      if (Brush) Brush[0] = Fore_color;
    }
    if (error != 1) {
      Resize_smear_buffer();
      Brush_offset_x = Brush_width / 2;
      Brush_offset_y = Brush_height / 2;
      Tiling_offset_x = Tiling_offset_y = 0;
    }
    Main_page.Width = width;
    Main_page.Height = height;
    Pixel_sink = Picture_sink;
    Normal_cursor();
    Derive_menu_colors(Main_page.Palette);
    if (error != 1) {
      Brush_completion();
      cancelled = false;
    }
  }
  Hide_cursor();
  Draw_menu_bar();
  Show_cursor();
  if (cancelled) Restore_names(&names);
  Exchange_brush_context();
  Show_names();
  Upload_palette(Main_page.Palette);
}

// ---------------------------------------------------------------- save commands

// "Erase old file ?" when the file to be written exists; false for No.
static bool May_write_file() {
  char path[PATH_SIZE * 2];
  Build_file_path(path, sizeof path, true);
  // Whatever is there: opening a FIFO to see whether it exists would wait.
  File_status status;
  return !File_status_of(path, &status) || Confirm_box("Erase old file ?");
}

static void Save_command(bool brush) {
  if (brush) Exchange_brush_context();
  Names names;
  Remember_names(&names);
  bool cancelled = true;
  if (Choose_file(true, brush)) {
    // The brush's size is the picture's for the save, and an SC? name takes
    // its letter from that size first.  Not while "Erase old file ?" is
    // open: its window redraws the picture when it closes, which must see
    // the page's own size.
    int width = Main_page.Width, height = Main_page.Height;
    if (brush) {
      Main_page.Width = Brush_width;
      Main_page.Height = Brush_height;
      char path[PATH_SIZE * 2];
      Build_file_path(path, sizeof path, true);
      Main_page.Width = width;
      Main_page.Height = height;
    }
    if (May_write_file()) {
      if (brush) {
        Main_page.Width = Brush_width;
        Main_page.Height = Brush_height;
      }
      Busy_cursor();
      Save_with_backup(!brush);
      Normal_cursor();
      if (File_error == 0) Tell_saved(Main_page.Width, Main_page.Height);
      cancelled = File_error == 1 || !Has_picture(Main_page.File_format);
    }
    Main_page.Width = width;
    Main_page.Height = height;
  }
  if (cancelled) Restore_names(&names);
  if (brush) Exchange_brush_context();
  if (!brush) Synchronise_main();
  Show_names();
  Upload_palette(Main_page.Palette);
  Tell_told();
}

void Save_picture() { Save_command(false); }
void Save_brush() { Save_command(true); }

bool Save_in_place() {
  if (!May_write_file()) return false;
  Busy_cursor();
  Save_with_backup(true);
  Normal_cursor();
  Synchronise_main();
  Show_names();
  if (File_error == 0) Tell_saved(Main_page.Width, Main_page.Height);
  Tell_told();
  return File_error == 0;
}

void Quick_save() {
  Save_in_place();
  Release_button(BUTTON_SAVE);
}
