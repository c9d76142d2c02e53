// The commands that load and save pictures and brushes for the user: the
// Load and Save buttons, the brush load and save, a file dropped on the
// window, the backup file an overwritten file leaves, and the video mode
// that suits a loaded picture.
#pragma once
#include <string>
#include "core/state.h"
#include "files/file_selector.h"

// The brush's file context, exchanged with the page's for the duration of
// Load_brush and Save_brush.
struct Brush_file_record {
  char Directory[PATH_SIZE];
  char File_name[PATH_SIZE];
  byte File_format;
  char Comment[COMMENT_SIZE];
  Selector_memory Selector;  // selector directory, filter and list position
};
extern Brush_file_record Brush_file;
// The palette editor's palette files: the same kind of context, exchanged
// with the page's while Choose_palette_file runs.
extern Brush_file_record Palette_file;

// Start-up: places, both pages' selector memory and Brush_file in
// `directory` (ending with "/"), and dropped files routed to Open_dropped_file.
void Init_load_save(const char* directory);
// After the settings are read: the selectors start in the folder of the
// last load or save (the setting Last_directory), when it is still one.
void Start_in_last_directory();

// The file selector the commands ask (Run_file_selector).  A slot: a test
// of random input must not let it reach files outside its own directory.
extern bool (*Choose_file)(bool save_mode, bool brush);
// The selector the palette editor asks (Run_palette_selector); a slot for
// the same reason.
extern bool (*Choose_palette)(bool save_mode);
// Asks for a palette file to load, or a name and palette format to save
// (with "Erase old file ?" when it exists); true with the full path and, when
// saving, the format.  The page's own names are left as they were.
bool Choose_palette_file(bool save_mode, std::string* path, int* format);
// The cycling window's animations: their own context like Palette_file's,
// and the selector asked (Run_animation_selector), a slot as well.
extern Brush_file_record Animation_file;
extern bool (*Choose_animation)();
// Asks for the name of a GIF animation to write (with "Erase old file ?");
// true with the full path.
bool Choose_animation_file(std::string* path);

// Load button, left click: asks the selector for a file and loads it as the
// picture (after "Discard unsaved changes?" when modified).
void Load_picture();
// Load button, right click: loads Directory + File_name again.
void Reload_picture();
// Save button, left click: asks the selector for a name and format and saves.
void Save_picture();
// Save button, right click: saves under the page's own name and format.
void Quick_save();
// Quick_save without the button: "Erase old file ?" when the file exists,
// then the save with the backup rule in force.  True when the file was
// written; false for No or a failed save (the old file stays as it was).
bool Save_in_place();
// The brush from a file (attachment point in its middle) / into a file.
void Load_brush();
void Save_brush();
// A file dropped on the window, loaded as Reload_picture would load it; the
// page takes its name and directory.  Ignored while a window is open.
void Open_dropped_file(const char* path);

// The backup name of `path`: up to the first "." of its last component (a
// leading "." does not count), then "BAK" in the case of the letters before
// it ("." and "BAK" appended when there is no "."); into `out`.
void Backup_file_name(const char* path, char* out, int size);
// Keeps the file at `path` as its backup file, replacing an older one; the
// file itself is untouched.  Nothing for the backup file itself.  False
// when the backup could not be made.  Installed as Upper_hooks.Keep_old_file while a
// command saves with the setting Backup on.
bool Make_backup_file(const char* path);

// Row of Video_modes that suits the file last loaded (File_screen_width and
// File_screen_height, which it updates, or the picture's size).
int Best_video_mode();
// After a picture load: magnifier off, video mode or scroll reset, menu
// colours, redraw; Main_modified becomes false.
void View_after_load();
