// Gradients: the 16 gradation presets, the pixel routine that turns a
// position along a gradient into a colour of the current preset's range, and
// the gradient-filled sphere, ellipse and rectangle.
#pragma once
#include <cstdint>
#include "core/state.h"

enum Gradation_method { BASIC = 0, DITHERED = 1, EXTRA_DITHERED = 2 };
enum { GRADATION_PRESET_COUNT = 16 };

struct Gradation_preset {
  byte Start;        // first colour of the range (the lower index)
  byte End;          // last colour of the range
  int32_t Inverted;  // 0 or 1: the gradient runs from End to Start
  int32_t Mix;       // 0..255: amount of random mixing
  int32_t Method;    // Gradation_method
};
// All zero at start: range 0..0, so gradients paint colour 0 until edited.
extern Gradation_preset Gradation_presets[GRADATION_PRESET_COUNT];
extern int Current_gradation;  // 0..15

// Derived from the selected preset by Select_gradation.
extern int Gradient_lower_bound, Gradient_upper_bound;  // Start, End
extern int Gradient_range;                              // n = End - Start + 1 (at least 1)
extern int Gradient_random_factor;                      // m = Mix + 1
extern bool Gradient_inverted;
extern int Gradient_method;

// Current_gradation = k (clamped to 0..15) and the derived values from it;
// run again after the selected preset is edited.
void Select_gradation(int k);

// Where Gradient_pixel puts its pixel: Draw_pixel normally (the gradation
// window's preview bar points it at the screen).
typedef void (*Gradient_target_routine)(int x, int y, byte c);
extern Gradient_target_routine Gradient_target;

// Colour of position p along a gradient of total length T (p from 0 to
// about T) with the current preset's method and random mix, put at (x, y)
// through Gradient_target.  Draws one Random() value.
void Gradient_pixel(int64_t p, int64_t T, int x, int y);
// The disc of Fill_circle (same bounds and test), each point's position the
// squared distance from the light point (lx, ly).
void Gradient_sphere(int cx, int cy, int r, int64_t R2, int lx, int ly);
// The same over the ellipse of Fill_ellipse.
void Gradient_ellipse(int cx, int cy, int rx, int ry, int lx, int ly);
// Every point of the rectangle with corners (x1, y1) and (x2, y2), in any
// order, clipped to the draw limits and scanned as Fill_rectangle does,
// coloured by its position along the direction from (ax, ay) to (bx, by):
// the range's first colour up to the line through (ax, ay) at right angles
// to the direction, its last colour from the one through (bx, by) on.  A
// direction of zero length gives the first colour everywhere.
void Gradient_rectangle(int x1, int y1, int x2, int y2, int ax, int ay, int bx, int by);
