// The skin: one indexed picture beside the program ("Skin/Default.png"),
// cut while it is decoded into the interface graphics, the paintbrush and
// sieve presets, the 8x8 font and the default palette.  Read once at
// start-up; the tables it fills are never reloaded.
//
// Storage filled here but owned elsewhere: Menu_picture (gui/menu_bar.h),
// Cursor_bitmaps (display/cursor.h), the bitmaps of Paintbrush_presets
// (drawing/paintbrush.h) and Sieve_presets (drawing/effects.h).  Everything
// else the skin fills is declared below.
#pragma once
#include <cstdint>
#include "core/state.h"
#include "gui/menu_bar.h"

// ---------------------------------------------------------------- layout
// Cell sizes of the skin's graphics and the picture's own size.
enum {
  SKIN_WIDTH = 256,
  SKIN_MIN_HEIGHT = 290,  // six font rows: glyphs 192..255 stay blank
  SKIN_HEIGHT = 306,      // eight font rows: all 256 glyphs
  SPRITE_SIZE = 14,       // effect sprites and menu sprites
  EFFECT_SPRITE_COUNT = 9,
  MENU_SPRITE_COUNT = 9,
  DRIVE_ICON_COUNT = 5,
  DRIVE_ICON_SIZE = 7,
  LOGO_WIDTH = 231,
  LOGO_HEIGHT = 56,
  GLYPH_COUNT = 256,
  GLYPH_BYTES = 64,
};

// The rectangles of the skin, tested in this order by Skin_sink.
enum Skin_area_kind {
  SKIN_MENU,            // 254 x 44 at (1, 1): Menu_picture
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

// ---------------------------------------------------------------- graphics
// Byte graphics keep the skin's colour indexes; the skin draws Menu_black
// as 0, Menu_dark as 25, Menu_light as 7, Menu_white as 15 and Menu_trans as
// 1, and Derive_menu_colors recolours them when the interface colours move.
enum { SKIN_BLACK = 0, SKIN_TRANS = 1, SKIN_LIGHT = 7, SKIN_WHITE = 15, SKIN_DARK = 25 };

// The drawing-modes window's icons, row-major 14 x 14 each.  The window has
// ten switches and the skin nine cells: Quick-shade shares the Shade icon
// (Effect_sprite_of_mode maps the window's switches to cells).
enum {
  EFFECT_SPRITE_SHADE = 0,
  EFFECT_SPRITE_TRANSPARENCY = 1,
  EFFECT_SPRITE_SMOOTH = 2,
  EFFECT_SPRITE_SMEAR = 3,
  EFFECT_SPRITE_STENCIL = 4,
  EFFECT_SPRITE_MASK = 5,
  EFFECT_SPRITE_SIEVE = 6,
  EFFECT_SPRITE_GRID = 7,
  EFFECT_SPRITE_TILING = 8,
};
extern byte Effect_sprites[EFFECT_SPRITE_COUNT][SPRITE_SIZE * SPRITE_SIZE];
// Switch order of the drawing-modes window: Shade, Quick-shade,
// Transparency, Smooth, Smear, Stencil, Mask, Sieve, Grid, Tiling.
extern const int Effect_sprite_of_mode[10];

// The menu bar's tool icons, row-major 14 x 14 each, painted at (x + 1,
// y + 1) of buttons 2, 3 and 4 (icon k = freehand mode, curve op - 14, line
// op + 3) and at (1, 2) of button 0 for the user-brush paintbrush kinds.
enum {
  MENU_SPRITE_FREEHAND_CONTINUOUS = 0,
  MENU_SPRITE_FREEHAND_DISCONTINUOUS = 1,
  MENU_SPRITE_FREEHAND_POINTS = 2,
  MENU_SPRITE_USER_BRUSH = 3,  // button 0 with COLOR_BRUSH or MONO_BRUSH
  MENU_SPRITE_CURVE_3 = 4,     // op 18
  MENU_SPRITE_CURVE_4 = 5,     // op 19
  MENU_SPRITE_LINE = 6,        // op 3
  MENU_SPRITE_KNOTTED_LINES = 7,  // op 4
  MENU_SPRITE_CENTRED_LINES = 8,  // op 5
};
extern byte Menu_sprites[MENU_SPRITE_COUNT][SPRITE_SIZE * SPRITE_SIZE];

// The file selector's place icons, row-major 7 x 7, one per drive kind
// (0 removable, 1 unused, 2 fixed, 3 optical, 4 network).
extern byte Drive_icons[DRIVE_ICON_COUNT][DRIVE_ICON_SIZE * DRIVE_ICON_SIZE];

// The 231 x 56 logo of the credits window, row-major; allocated when its
// first pixel arrives, null before and after Release_logo.
extern byte* Logo;
// Frees the logo (start-up, once the opening message was shown or skipped).
void Release_logo();

// ---------------------------------------------------------------- font
// 256 glyphs of 8 x 8, code page 437 order, column by column: the byte for
// column c and row r of glyph g is Font[g * 64 + c * 8 + r]; non-zero is ink.
extern byte Font[GLYPH_COUNT * GLYPH_BYTES];

// ---------------------------------------------------------------- palette
// The skin's palette after a successful load; all black otherwise.  Start-up
// copies it into the main page; the palette editor's "Default" restores it.
extern Palette Default_palette;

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
