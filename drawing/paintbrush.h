// The paintbrush: what freehand, lines, curves, shape outlines and spray
// stamp at each point.  Owns the paintbrush state, shape generation and
// resizing, the 48 presets, the stamp with smear, and its on-screen preview.
#pragma once
#include <cstdint>
#include "core/state.h"
#include "display/skin_data.h"

enum Paintbrush_kind {
  DISC,            // 0
  SQUARE,          // 1
  HORIZONTAL_BAR,  // 2
  VERTICAL_BAR,    // 3
  SLASH,           // 4
  BACKSLASH,       // 5
  RANDOM,          // 6
  CROSS,           // 7
  PLUS,            // 8
  DIAMOND,         // 9
  SIEVE_DISC,      // 10
  SIEVE_SQUARE,    // 11
  MISC,            // 12: a preset bitmap, never regenerated
  POINT,           // 13: a one-pixel marker, no paintbrush
  COLOR_BRUSH,     // 14: the user brush in its own colours
  MONO_BRUSH,      // 15: the user brush as a one-colour silhouette
  PAINTBRUSH_KIND_COUNT
};

enum { PAINTBRUSH_MAX = 127, PAINTBRUSH_PRESET_COUNT = 48, PRESET_CELLS = 16 };

extern byte Paintbrush_shape;  // Paintbrush_kind, DISC at start
// Row-major, row stride PAINTBRUSH_MAX; a non-zero cell paints (kinds 0..12).
extern byte Paintbrush_bitmap[PAINTBRUSH_MAX * PAINTBRUSH_MAX];
extern int Paintbrush_width, Paintbrush_height;       // 1..127; 1, 1 at start
extern int Paintbrush_offset_x, Paintbrush_offset_y;  // attachment point
extern byte Shape_to_restore;                         // kind to return to after a picking tool's POINT

// Colours picked up by smear, by paintbrush-relative position; row stride
// Smear_buffer_width.  Size max(127, Brush_width) x max(127, Brush_height).
extern byte* Smear_buffer;
extern int Smear_buffer_width, Smear_buffer_height;
extern bool Smear_restart;  // the next dab only picks up colours
// Paintbrush-relative columns and rows visible at the previous dab
// (first inclusive, last exclusive).
struct Smear_rectangle {
  int First_column, Last_column, First_row, Last_row;
};
extern Smear_rectangle Smear_area;

// The start-up paintbrush: DISC 1 x 1, one set cell, attachment 0, 0, and a
// 127 x 127 smear buffer; the menu bar's indicator shows it.  Returns false
// when the buffer cannot be had.
bool Init_paintbrush();
// Releases the smear buffer.
void Release_paintbrush();
// Reallocates the smear buffer for the current user brush size; false (and
// the old buffer kept) when memory runs out.
bool Resize_smear_buffer();

struct Paintbrush_preset {
  byte Kind;
  int Width, Height;
  int Offset_x, Offset_y;                   // floor(width / 2), floor(height / 2)
  byte Bitmap[PRESET_CELLS][PRESET_CELLS];  // [row][column], filled by the skin
};
extern Paintbrush_preset Paintbrush_presets[PAINTBRUSH_PRESET_COUNT];

// Sets the kinds, sizes and attachment points of the 48 presets (their
// bitmaps are left to the skin loader).  Call before loading the skin.
void Init_paintbrush_presets();

// ---------------------------------------------------------------- shape and size
// Clamps to 1..127, sets the attachment point to the halves and regenerates
// the bitmap for kinds 0..11 (kind 12 and above: size and attachment only).
void Set_paintbrush_size(int width, int height);
// Sets the kind and redraws the menu bar's indicator; while flood fill,
// replace colour or the pipette is the operation (they show POINT), the kind
// goes to Shape_to_restore instead.
void Set_paintbrush_shape(int kind);
// Regenerates Paintbrush_bitmap for the current kind and size (kinds 0..11).
void Generate_paintbrush();
// One size step down or up for the generated kinds; nothing for kinds 12+.
void Shrink_paintbrush();
void Enlarge_paintbrush();
// DISC at 1 x 1.
void Single_pixel_paintbrush();
// Copies preset k (0..47): kind, size, attachment point and bitmap (with the
// saved-kind rule of Set_paintbrush_shape).
void Choose_paintbrush_preset(int k);
// What the menu bar's paintbrush button shows (14 x 14, row-major): the
// user-brush icon for kinds 14 and 15, else the cells around the attachment
// point, set cells Menu_black on Menu_light.
void Paintbrush_indicator_image(byte out[SPRITE_SIZE * SPRITE_SIZE]);

// ---------------------------------------------------------------- stamping
// Stamps the paintbrush with its attachment point on (x, y), clipped to the
// draw limits.  preview off: through the effect pipeline into Main_page (smear
// for a left-button stroke when Smear_on).  preview on: screen only, and
// nothing while a mouse button is down.  POINT shows one screen pixel at the
// paintbrush position in either case.  Real stamps that go on for long with
// the cursor never shown again show the busy cursor and take the events
// between stamps; after an Escape they do nothing until the cursor shows.
void Draw_paintbrush(int x, int y, byte color, bool preview);
// Redraws from Main_page the screen pixels the preview at (x, y) covered, in
// both views.  Nothing while a mouse button is down.
void Erase_paintbrush_preview(int x, int y);
