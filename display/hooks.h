// The calls that run against the layers: routines of the layers above that
// the display, and the layers between it and the interface, must reach.
// Each slot is filled by its owner at start-up (Install_*_hooks) and says
// why it exists.  Until filled, a slot does nothing; a slot marked "null"
// stays empty until its owner needs it and is then simply not called.
#pragma once
#include <cstdint>
#include "core/state.h"

struct Upper_hooks_record {
  // The cursor draws the paintbrush preview under it; the paintbrush is
  // drawing/'s.
  void (*Draw_paintbrush_preview)(int x, int y, byte color);
  void (*Erase_paintbrush_preview)(int x, int y);
  // The cursor of a rotation in progress shows the turned brush outline,
  // which the rotation (drawing/) computes; null, or false back: the plain
  // outline.
  bool (*Cursor_rotation_outline)(int px, int py);
  // The view's picture point is snapped to the grid, a drawing effect.
  void (*Snap_to_grid)(int* x, int* y);
  // The window's close request delivers the key of "Quit program", which
  // the shortcut file (gui/) binds; null, or 0 back: none bound.
  int (*Quit_shortcut_key)();
  // A file dropped on the window is loaded by the load command (gui/);
  // null: drops are ignored.
  void (*Load_dropped_file)(const char* path);
  // A window closed: the main loop (app/) forgets what it drew on the
  // status line.
  void (*Reset_main_loop)();
  // A page or a buffer could not be had (history/, drawing/, files/): the
  // "Not enough memory!" window (gui/).
  void (*Out_of_memory_box)();
  // Just before a save replaces an existing file, the save command (gui/)
  // keeps the old one as the backup when the Backup setting asks; false
  // abandons the save.  Null: no backup.
  bool (*Keep_old_file)(const char* target);
  // The file selector's preview (gui/).  While Pixel_sink is Preview_sink a
  // load is a preview: Preview_prepare draws the file's information instead
  // of allocating a page, and a palette file is drawn by Palette_preview.
  // All null outside the selector.
  void (*Preview_sink)(int x, int y, byte color);
  void (*Preview_prepare)(int width, int height, int64_t file_size, int format);
  void (*Palette_preview)();
  // A preview's palette changed the interface colours under the file
  // selector's window: the window (gui/) is renumbered.
  void (*Window_colors_changed)();
};
extern Upper_hooks_record Upper_hooks;
