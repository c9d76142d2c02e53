// The integer line and the cubic Bezier curve that every outline is made of,
// and the plotters through which they put their points.
#pragma once
#include "core/state.h"

enum Plotter {
  PAINTBRUSH,  // Draw_paintbrush, preview off: real drawing
  // The three screen-only plotters work where a view shows the point: the
  // normal view's draw limits or, with the magnifier on, its visible area.
  PREVIEW,        // Display_picture_pixel, screen only
  INVERTED,       // shows 255 - the colour on the screen
  ERASE,          // shows the Main_page pixel again
  DRAW_PIXEL,     // Draw_pixel: real drawing without the paintbrush
  INTO_BRUSH,     // stores into the user brush, relative to its attachment point
  PIXEL_PERFECT,  // Pixel_perfect_stamp: a freehand stroke without L corners
  PLOTTER_COUNT
};

typedef void (*Plot_routine)(int x, int y, byte c);
// Indexed by Plotter.
extern const Plot_routine Plotters[PLOTTER_COUNT];

// Plots every point from (x1, y1) to (x2, y2) except the start point; a
// zero-length line plots nothing.
void Draw_line(int x1, int y1, int x2, int y2, byte c, Plotter plotter);
// Plots P1, then 20 straight segments along the Bezier curve with end points
// P1, P4 and control points P2, P3; the last point is exactly P4.
void Draw_curve(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, byte c, Plotter plotter);

// Nearest integer, halves away from zero (2.5 -> 3, -2.5 -> -3).
int Round_nearest(double v);

// Inverts (INVERTED rule) the run x-3..x+3 on row y, then y-3..y+3 on
// column x, where a view shows them; drawing it twice removes it.
void Draw_marker(int x, int y);

// The control points of a 3-point curve from its ends and the point M it
// passes through at t = 0.5.
void Curve_3_control_points(int x1, int y1, int x4, int y4, int mx, int my, int* x2, int* y2, int* x3, int* y3);
// The initial control points of a 4-point curve: a third of the way in from
// each end (Div_plus_odd), towards the other end.
void Curve_4_control_points(int x1, int y1, int x4, int y4, int* x2, int* y2, int* x3, int* y3);

// ---------------------------------------------------------------- the operations
// Registers operations 0-5, 18 and 19 in the Operation_table; called once at
// start-up.
void Register_line_operations();
// Gives back what an unfinished line or curve gesture changed (the saved
// paintbrush kind, the preview and cursor switches); for when another
// operation is selected in the middle of one; Register_line_operations
// registers it with the operation engine.
void Abandon_line_gesture();

// Steps other shape operations share (they keep their own values below the
// ones these routines use on the top of the operation stack):
// POINT under the cursor while a rubber band shows; the kind it replaced is
// kept once, so a second call before the restore keeps the real kind.
void Set_rubber_band_shape();
void Restore_rubber_band_shape();
// With colour, x1, y1, x2, y2 on the top of the stack: when the paintbrush
// position moved from (x2, y2), shows the offset from (x1, y1), replaces the
// one-pixel PREVIEW band from (x1, y1) and stores the position as (x2, y2).
void Line_rubber_band();
// The knotted lines' press (pushes flags, colour, x, y, x, y) and the
// release that commits a segment (pops those six, pushes flags, flags,
// colour, x, y, x, y).
void Knotted_lines_press();
void Knotted_lines_commit();
