// The interface graphics, the font and the default palette that the skin
// picture fills at start-up (the loader is files/skin.h).
#pragma once
#include <cstdint>
#include "core/state.h"
#include "display/status.h"

// The skin's menu image, MENU_PICTURE_WIDTH x MENU_HEIGHT bytes row-major.
// The menu bar starts its own image from it.
extern byte Skin_menu_image[MENU_PICTURE_WIDTH * MENU_HEIGHT];
// Counts the skin loads (and clearings): the bar takes the image anew when
// it changed.
extern int Skin_loads;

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
  MENU_SPRITE_USER_BRUSH = 3,     // button 0 with COLOR_BRUSH or MONO_BRUSH
  MENU_SPRITE_CURVE_3 = 4,        // op 18
  MENU_SPRITE_CURVE_4 = 5,        // op 19
  MENU_SPRITE_LINE = 6,           // op 3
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
