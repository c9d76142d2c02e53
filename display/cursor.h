// The program's own mouse cursor, drawn into Screen_buffer.  Most shapes are
// inverted screen bytes (drawing twice erases them); bitmap shapes save and
// restore the pixels under them.  Every routine that draws where the cursor
// may be calls Hide_cursor before and Show_cursor after; shape, mouse
// position, paintbrush position and view change only while it is hidden.
#pragma once
#include "core/state.h"

enum Cursor_shape_kind {
  CURSOR_ARROW = 0,
  CURSOR_TARGET = 1,   // drawing operations (with the paintbrush preview)
  CURSOR_PIPETTE = 2,  // OP_PIPETTE (with the paintbrush preview)
  CURSOR_BUSY = 3,
  CURSOR_ADJUST = 4,      // OP_ADJUST_PICTURE
  CURSOR_SEPARATOR = 5,   // separator drag
  CURSOR_CROSS_HAIR = 8,  // full cross-hair through the picture point
  CURSOR_MAGNIFIER = 9,   // OP_MAGNIFIER's rectangle
  CURSOR_ROTATION = 10,   // OP_ROTATE_BRUSH outline
};

enum Cursor_aspect_kind { CURSOR_ASPECT_SOLID = 1, CURSOR_ASPECT_TRANSP = 2, CURSOR_ASPECT_THIN = 3 };

extern int Cursor_shape;             // the shape asked for (operation, window, command)
extern bool Cursor_hidden;           // the user's show/hide toggle, off at start
extern bool Cursor_held;             // set by modal windows and the separator drag: no zone rule
extern bool Paintbrush_preview_off;  // no paintbrush preview under the cursor

// The 8 cursor bitmaps, 15 x 15, filled from the skin (pixels equal to
// Menu_trans are not drawn).  Until Cursor_bitmaps_loaded is set, bitmap
// shapes fall back to inverted drawings of the same meaning.
enum { CURSOR_BITMAP_COUNT = 8, CURSOR_BITMAP_SIZE = 15 };
extern byte Cursor_bitmaps[CURSOR_BITMAP_COUNT][CURSOR_BITMAP_SIZE][CURSOR_BITMAP_SIZE];  // [k][row][column]
extern bool Cursor_bitmaps_loaded;
extern const int Cursor_hot_spot[CURSOR_BITMAP_COUNT][2];  // x, y

// Draws the cursor for the effective shape at Mouse_x, Mouse_y (and, for the
// shapes that follow the picture point, Paintbrush_x, Paintbrush_y), after
// the paintbrush preview (Draw_paintbrush) for shapes 1 and 2.  A second
// Show_cursor without a Hide_cursor in between does nothing.
void Show_cursor();
// Erases exactly what the last Show_cursor drew (the preview last, with
// Erase_paintbrush_preview).  Does nothing when the cursor is not shown.
void Hide_cursor();
// True between a Show_cursor and the next Hide_cursor.
extern bool Cursor_shown;
// Show_cursor calls that drew the cursor, so far: the work a command does
// between two of them is what the user waits through with no cursor moving.
extern unsigned Cursor_shows;

// The shape Show_cursor would draw now: Cursor_shape, or the arrow in the
// menu zone (unless held or busy).
int Effective_cursor_shape();
// Mouse in the menu zone: over the menu bar, or on the separator.
bool Mouse_in_menu_zone();

// Shape 10 while a rotation is in progress: the brush unit fills
// Upper_hooks.Cursor_rotation_outline with a routine that inverts the turned
// brush outline for the picture point and returns true; it returns false (or
// is null) before the rotation starts, and the cursor then draws the
// pre-rotation outline itself.  Must be self-inverse for the same point and
// rotation state.

// Inverts the line between two picture points wherever it is shown, in the
// normal view and (as cells) in the magnified view.  Self-inverse: drawing
// it twice restores the screen.  Used by the rotation outline.
void Invert_picture_line(int x1, int y1, int x2, int y2);
