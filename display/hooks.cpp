/*
 * Holds the hook table's starting contents: do-nothing routines where a slot may be called
 * untested, null where the caller must test first and use its own fallback.
 */
#include "display/hooks.h"

static void Nothing() {}
static void Nothing_preview(int, int, byte) {}
static void Nothing_int_int(int, int) {}
static void Nothing_points(int*, int*) {}

// Filled by position, so entries must follow the record's field order; swapping two of one type,
// such as Reset_main_loop and Out_of_memory_box, still compiles.
Upper_hooks_record Upper_hooks = {
    Nothing_preview,  // Draw_paintbrush_preview
    Nothing_int_int,  // Erase_paintbrush_preview
    nullptr,          // Cursor_rotation_outline
    Nothing_points,   // Snap_to_grid
    nullptr,          // Quit_shortcut_key
    nullptr,          // Load_dropped_file
    Nothing,          // Reset_main_loop
    Nothing,          // Out_of_memory_box
    nullptr,          // Keep_old_file
    nullptr,          // Preview_sink
    nullptr,          // Preview_prepare
    nullptr,          // Palette_preview
    Nothing,          // Window_colors_changed
};
