// The user brush: grabbing it from the picture (rectangle and lasso), its
// transforms (flips, turns, stretch, rotation by any angle, outline, nibble,
// recolouring), its attachment points and what every new brush does to the
// paintbrush and the freehand tool.  Back_color is the brush's transparent
// colour throughout.  Every routine replaces the brush in one step: either
// the old brush stays or (after a failed smear buffer) a 1 x 1 brush.
#pragma once
#include <cstdint>
#include "core/state.h"
#include "drawing/shapes.h"

// ---------------------------------------------------------------- replacing the brush
// Installs `pixels` (malloc'd, w x h, taken over) as the brush, attachment
// point at the centre, and reallocates the smear buffer.  When the smear
// buffer cannot follow: the error box, a 1 x 1 brush and a 127 x 127 smear
// buffer; false then.
bool Replace_brush(byte* pixels, int width, int height);
// A w x h buffer for a new brush, or null (the error box shown) when the
// size is impossible or memory is short.
byte* Allocate_brush(int64_t width, int64_t height);

// ---------------------------------------------------------------- making a brush
// Copies the picture rectangle between the corners (clipped to the picture's
// right and bottom) into the brush; with `clear`, fills it with Back_color in
// Main_page and shows it.  Nothing when the left column or top row lies
// outside the picture.  Tiling offsets reset, attachment point centred.
void Grab_brush(int x1, int y1, int x2, int y2, bool clear);
// The polygon of `count` vertices, its outline
// included, becomes the brush; the rest of its bounding box (clipped to the
// draw limits) is Back_color.  With `clear`, the taken pixels become
// Back_color in Main_page (the caller redraws).
void Lasso_grab(const Vertex* vertices, int count, bool clear);

// ---------------------------------------------------------------- transforms
// Mirror left-right / top-bottom; the attachment point stays.
void Flip_brush_horizontally();
void Flip_brush_vertically();
// "90": column x, row y goes to column y, row x; attachment point centred.
void Transpose_brush();
// "180": both flips, then the attachment point to the centre.
void Turn_brush_180();
// The brush resampled (16.16 steps) onto (|x2-x1|+1) x (|y2-y1|+1); mirrored
// on an axis where the second corner is before the first.
void Stretch_brush(int x1, int y1, int x2, int y2);
// Turned by `angle` radians counter-clockwise on the screen, through
// Map_quad; the new size is the span of the turned corners.
void Rotate_brush(float angle);
// The turned corners of the brush for `angle` (relative to the rotation
// centre), in the order of the brush pixels (0,0), (w-1,0), (0,h-1),
// (w-1,h-1): x in corners[0,2,4,6], y in corners[1,3,5,7].
void Rotated_corners(float angle, int corners[8]);
// The smallest and largest x and y of four corners (same order as
// Rotated_corners).
void Corner_span(const int corners[8], int* min_x, int* min_y, int* max_x, int* max_y);
// Rotated_corners shifted so that the smallest x and y are 0, with that
// shift (*min_x, *min_y) and the size the corners span.
void Turned_quad(float angle, int corners[8], int* min_x, int* min_y, int* width, int* height);
// Fills `out` (out_width x out_height) from the brush through the
// quadrilateral of the four turned corners (already shifted so that the
// smallest x and y are 0, same order as Rotated_corners); rows and columns
// outside it get Back_color.
void Map_quad(const int corners[8], byte* out, int out_width, int out_height);
// A one-pixel Fore_color border round the opaque pixels (4-neighbours); the
// brush grows by 2 each way.  No border when Fore_color is Back_color.
void Outline_brush();
// The brush `factor` (2 or 3) times larger: smooth, by the Scale2x or
// Scale3x rule (a pixel's corners take a neighbour's colour where the
// outline runs diagonally; pixels outside the brush repeat its edge), else
// each pixel repeated.  No new colour appears.  Attachment point at the
// centre; the old brush stays when the new one cannot be had.
void Scale_brush(int factor, bool smooth);
// The brush without its outer rows and columns, and every opaque pixel next
// to a transparent one (4-neighbours) made transparent.  Only for brushes of
// at least 3 x 3.
void Nibble_brush();
// Maps each brush colour through Spare_page's palette to the nearest colour
// of Main_page's palette (Best_color); Back_color pixels stay.
void Recolorize_brush();
// The Spare_page palette entries of every colour used in the brush go into
// Main_page's palette, as a backup step.  False (nothing changed) without a
// brush or a backup.  Nothing is uploaded or redrawn.
bool Take_brush_colors();

// ---------------------------------------------------------------- attachment point
void Brush_attachment_center();        // (width / 2, height / 2)
void Brush_attachment_top_left();      // (0, 0)
void Brush_attachment_top_right();     // (width - 1, 0)
void Brush_attachment_bottom_left();   // (0, height - 1)
void Brush_attachment_bottom_right();  // (width - 1, height - 1)
// With Grid_on and Adjust_brush_pick: the attachment point lowered to a
// multiple of the grid steps.
void Adjust_attachment_to_grid();

// After a new brush from grab, lasso, stretch or rotation: waits for the
// mouse buttons to change, selects the freehand tool (discontinuous when
// Auto_discontinuous; the menu bar follows), paintbrush kind COLOR_BRUSH, the
// status line back to the coordinates.
void Brush_completion();

// ---------------------------------------------------------------- special shortcuts
// The shortcut actions of the brush transforms (31-34, 37, 38, 40).  The flips,
// turns, outline and nibble do nothing while a rotation or stretch is under
// way (the flip and nibble keys also type the stretch's characters).
void Flip_horizontally_shortcut();
void Flip_vertically_shortcut();
void Transpose_shortcut();
void Turn_180_shortcut();
void Outline_shortcut();
void Nibble_shortcut();
void Scale2x_shortcut();
void Scale3x_shortcut();
void Double_brush_shortcut();
void Triple_brush_shortcut();
void Recolorize_shortcut();
// True while a rotation (operation 28) or a stretch (29) is under way: its
// no-button step takes the typed keys (the digits / X Y d h n x y).
bool Brush_gesture_takes_typed_keys();

// ---------------------------------------------------------------- operations 14, 15, 28, 29
// Where operation 28 turns the brush (picture coordinates).
extern int Rotation_centre_x, Rotation_centre_y;
// Set while a rotation is in progress (the cursor then shows the turned
// outline); Select_operation clears it.
extern bool Brush_rotation_preview;
// Angle (radians, 0..2 pi) of picture point (x, y) seen from the rotation
// centre, screen y growing downwards; 0 at the centre.
float Rotation_angle_to(int x, int y);
// The cursor's turned outline for picture point (px, py) while a rotation is
// in progress (installed in Upper_hooks.Cursor_rotation_outline); false otherwise.
bool Rotation_cursor_outline(int px, int py);
// Registers operations 14, 15, 28 and 29 and the cursor's rotation outline;
// once at start-up.
void Register_brush_operations();
