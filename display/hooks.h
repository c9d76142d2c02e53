// Routines of the layers above that the display and the layers between it
// and the menu bar must call: the menu bar's buttons, the message windows,
// the paintbrush preview the cursor draws, the grid snap of the picture
// point.  Each is a slot that its owner fills at start-up (Install_*_hooks);
// until then it does nothing (a confirmation answers no).
#pragma once
#include "core/state.h"

struct Upper_hooks_record {
  // The palette area changed its number of cells (the bar resizes its
  // colours button).
  void (*Palette_cells_changed)();
  // Message windows (gui/text_input.h).
  void (*Out_of_memory_box)();
  // The main loop forgets what it drew on the status line (a window closed).
  void (*Reset_main_loop)();
  // Paintbrush preview under the cursor (drawing/paintbrush.h).
  void (*Draw_paintbrush_preview)(int x, int y, byte color);
  void (*Erase_paintbrush_preview)(int x, int y);
  // The picture point snapped to the grid (drawing/effects.h).
  void (*Snap_to_grid)(int* x, int* y);
};
extern Upper_hooks_record Upper_hooks;
