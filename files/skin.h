// The skin: one indexed picture beside the program ("Skin/Default.png"),
// cut while it is decoded into the interface graphics, the paintbrush and
// sieve presets, the 8x8 font and the default palette.  Read once at
// start-up; the tables it fills are never reloaded.
//
// Storage filled here but owned elsewhere: the graphics, font and palette of
// display/skin_data.h (the menu image included), Cursor_bitmaps
// (display/cursor.h), the bitmaps of Paintbrush_presets
// (drawing/paintbrush.h) and Sieve_presets (drawing/effects.h).
#pragma once
#include <cstdint>
#include "core/state.h"
#include "display/skin_data.h"

// The rectangles of the skin, tested in this order by Skin_sink.
enum Skin_area_kind {
  SKIN_MENU,            // 254 x 44 at (1, 1): Skin_menu_image
  SKIN_EFFECT_SPRITES,  // 9 of 14 x 14, 16 apart, y 46
  SKIN_CURSORS,         // 8 of 15 x 15, 16 apart, y 61: Cursor_bitmaps
  SKIN_MENU_SPRITES,    // 9 of 14 x 14, 16 apart, y 77
  SKIN_PRESETS,         // 48 of 16 x 16, 12 to a row, 17 apart, y 92
  SKIN_DRIVE_ICONS,     // 5 of 7 x 7, 8 apart, y 160
  SKIN_SIEVES,          // 12 of 16 x 16 bits, 17 apart, y 168
  SKIN_LOGO,            // 231 x 56 at (1, 185)
  SKIN_FONT,            // 256 glyphs of 8 x 8, 32 to a row, no gaps, y 242
  SKIN_AREA_COUNT
};

// One rectangle of cells: cell k has its top-left corner at
// (Left + Step_x * (k mod Columns), Top + Step_y * (k div Columns)).
struct Skin_area {
  int Left, Top;
  int Cell_width, Cell_height;
  int Step_x, Step_y;
  int Columns;
  int Count;
};
extern const Skin_area Skin_areas[SKIN_AREA_COUNT];

// ---------------------------------------------------------------- loading
// Reads Program_directory_path + "Skin/Default.png" through the ordinary
// picture loader with Skin_sink in place, then copies the palette into
// Default_palette and sets Cursor_bitmaps_loaded.  On failure shows
// Error_box "Error" and start-up goes on with whatever the sink received
// (nothing for a missing file); the previous Pixel_sink is restored.
// Call after Init_paintbrush_presets (the skin fills only the bitmaps).
void Load_skin();
// Load_skin from any path (tests, other skins).  Returns File_error.
int Load_skin_file(const char* path);

// The pixel sink of the skin load: stores colour c of skin pixel (x, y) in
// the first rectangle that holds it, ignores pixels outside them.  Sieve rows
// must arrive left to right (the left edge clears the row).
void Skin_sink(int x, int y, byte c);

// Clears every graphic the skin fills (the preset bitmaps included), frees
// the logo and blackens the default palette: the state before a load.
void Clear_skin();
