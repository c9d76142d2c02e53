#include "display/hooks.h"

static void Nothing_int_int(int, int) {}
static void Nothing() {}
static void Nothing_preview(int, int, byte) {}
static void Nothing_points(int*, int*) {}

Upper_hooks_record Upper_hooks = {
  Nothing,           // Palette_cells_changed
  Nothing,           // Out_of_memory_box
  Nothing,           // Reset_main_loop
  Nothing_preview,   // Draw_paintbrush_preview
  Nothing_int_int,   // Erase_paintbrush_preview
  Nothing_points,    // Snap_to_grid
};
