/*
 * Gives each slot of the hook table a stub of matching signature, so lower layers can call through
 * it without a null check before its owner fills it.
 */
#include "display/hooks.h"

static void Nothing_int(int) {}
static void Nothing_int_bool(int, bool) {}
static void Nothing_int_int(int, int) {}
static void Nothing() {}
static bool No(const char*) { return false; }
static void Nothing_text(const char*) {}
static void Nothing_preview(int, int, byte) {}
// Leaves both coordinates as they came, so the point stays unsnapped.
static void Nothing_points(int*, int*) {}

// Entries match the record's fields by position; a field appended there without a stub here would
// start null.
Upper_hooks_record Upper_hooks = {
  Nothing_int,       // Release_button
  Nothing_int_bool,  // Draw_button_state
  Nothing_int_int,   // Run_button
  Nothing,           // Draw_menu_bar
  Nothing,           // Palette_cells_changed
  No,                // Confirm_box
  Nothing_text,      // Warning_box
  Nothing,           // Out_of_memory_box
  Nothing,           // Exchange_page_selectors
  Nothing,           // Reset_main_loop
  Nothing_preview,   // Draw_paintbrush_preview
  Nothing_int_int,   // Erase_paintbrush_preview
  Nothing_points,    // Snap_to_grid
};
