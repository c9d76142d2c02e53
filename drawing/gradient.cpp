/*
 * Paints shapes whose colour depends on position. Select_gradation turns a preset into the shared
 * Gradient_ values, which Gradient_pixel reads for each point. The shape routines scan their
 * clipped box and pass a position p and a total T, both in squared units, so only the ratio p / T
 * matters. Gradient_pixel picks the colour and writes it through Gradient_target.
 */
#include "drawing/gradient.h"

#include <cmath>
#include <utility>

#include "display/view.h"
#include "drawing/aids.h"
#include "drawing/effects.h"
#include "drawing/random.h"
#include "drawing/shapes.h"

Gradation_preset Gradation_presets[GRADATION_PRESET_COUNT];
int Current_gradation = 0;

// The derived values of the all-zero preset 0, so that gradients are right
// before the first Select_gradation too.
int Gradient_lower_bound = 0, Gradient_upper_bound = 0;
int Gradient_range = 1;
int Gradient_random_factor = 1;
bool Gradient_inverted = false;
int Gradient_method = BASIC;

Gradient_target_routine Gradient_target = Draw_pixel;

void Select_gradation(int k) {
  if (k < 0) k = 0;
  if (k >= GRADATION_PRESET_COUNT) k = GRADATION_PRESET_COUNT - 1;
  Current_gradation = k;
  const Gradation_preset& g = Gradation_presets[k];
  Gradient_lower_bound = g.Start;
  Gradient_upper_bound = g.End;
  Gradient_range = g.End - g.Start + 1;
  // A range typed backwards still paints its lower colour.
  if (Gradient_range < 1) Gradient_range = 1;
  // The clamp keeps the factor in 1..256; a Mix of -1 would otherwise make Gradient_pixel take a
  // remainder by zero.
  int mix = g.Mix < 0 ? 0 : g.Mix > 255 ? 255 : g.Mix;
  Gradient_random_factor = mix + 1;
  Gradient_inverted = g.Inverted != 0;
  Gradient_method = (g.Method >= BASIC && g.Method <= EXTRA_DITHERED) ? g.Method : BASIC;
}

void Gradient_pixel(int64_t p, int64_t T, int x, int y) {
  if (T <= 0) T = 1;
  const int64_t n = Gradient_range, m = Gradient_random_factor;
  // A random offset of about +-m / 128 of a colour step.
  const int64_t j = (((int64_t)(Random() % m)) * T >> 6) - ((m * T) >> 7);
  // Parity comes from the coordinates alone, so the dither patterns of neighbouring shapes line
  // up.
  const bool even = ((x + y) & 1) == 0;
  int64_t v;
  if (Gradient_method == BASIC) {
    // With n = 4, T = 100, p = 30 and j = 0 this is 120 / 100, colour step 1.
    v = (p * n + j) / T;
  } else {
    int64_t w = p * n + j;
    if (w < 0) w = 0;
    v = w / T;
    if (Gradient_method == DITHERED) {
      // The quarter of the step w falls in: the first mixes in the previous colour on even points,
      // the last the next colour on odd ones. For w = 120, T = 100, q is 0, so even points drop to
      // step 0.
      const int64_t q = (4 * w / T) % 4;
      if (q == 0 && even) v--;
      if (q == 3 && !even) v++;
    } else {
      // Eighths give a softer change: half the points switch in the outer eighths, one in four in
      // the two next to them, none in the middle two.
      const int64_t e = (8 * w / T) % 8;
      const bool x_even = (x & 1) == 0, y_even = (y & 1) == 0;
      if (e == 0 && even) v--;
      else if ((e == 1 || e == 2) && x_even && y_even) v--;
      else if ((e == 5 || e == 6) && x_even && !y_even) v++;
      else if (e == 7 && !even) v++;
    }
  }
  // p = T gives v = n, and dithering can step past either end.
  if (v < 0) v = 0;
  if (v > n - 1) v = n - 1;
  const int colour = Gradient_inverted ? Gradient_upper_bound - int(v) : Gradient_lower_bound + int(v);
  Gradient_target(x, y, byte(colour));
}

static int64_t Square(int64_t v) { return v * v; }

void Gradient_sphere(int cx, int cy, int r, int64_t R2, int lx, int ly) {
  const Drawing_box_record box = Drawing_box_around(cx, cy, r, r);
  const int64_t D2 = Square(int64_t(cx) - lx) + Square(int64_t(cy) - ly);
  // The square of light distance plus radius, the farthest a disc point can be: distance 3, r = 5,
  // R2 = 25 give 9 + 30 + 25 = 64.
  int64_t T = D2 + 2 * int64_t(r) * Integer_sqrt(D2) + R2;
  if (T == 0) T = 1;
  for (int y = box.Top; y <= box.Bottom; y++)
    for (int x = box.Left; x <= box.Right; x++)
      if (Square(int64_t(x) - cx) + Square(int64_t(y) - cy) <= R2)
        Gradient_pixel(Square(int64_t(x) - lx) + Square(int64_t(y) - ly), T, x, y);
}

void Gradient_ellipse(int cx, int cy, int rx, int ry, int lx, int ly) {
  const Drawing_box_record box = Drawing_box_around(cx, cy, rx, ry);
  const int64_t D2 = Square(int64_t(cx) - lx) + Square(int64_t(cy) - ly);
  const int64_t radii = Square(rx) + Square(ry);
  // Here the half-diagonal of the bounding box serves as radius, which no ellipse point exceeds.
  int64_t T = D2 + radii + int64_t(std::floor(2 * std::sqrt(double(radii)) * std::sqrt(double(D2))));
  if (T == 0) T = 1;
  for (int y = box.Top; y <= box.Bottom; y++)
    for (int x = box.Left; x <= box.Right; x++)
      if (Inside_ellipse(int64_t(x) - cx, int64_t(y) - cy, rx, ry))
        Gradient_pixel(Square(int64_t(x) - lx) + Square(int64_t(y) - ly), T, x, y);
}

void Gradient_rectangle(int x1, int y1, int x2, int y2, int ax, int ay, int bx, int by) {
  const Drawing_box_record box = Drawing_box();
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // Clipping needs ordered corners; a rectangle wholly outside ends up with reversed bounds and
  // the loops paint nothing. The axis stays unclipped, so colours don't shift.
  if (x1 < box.Left) x1 = box.Left;
  if (y1 < box.Top) y1 = box.Top;
  if (x2 > box.Right) x2 = box.Right;
  if (y2 > box.Bottom) y2 = box.Bottom;
  // The projection onto the direction, scaled by its length: 0 at (ax, ay),
  // T at (bx, by).
  const int64_t dx = int64_t(bx) - ax, dy = int64_t(by) - ay;
  const int64_t T = dx * dx + dy * dy;
  for (int y = y1; y <= y2; y++)
    for (int x = x1; x <= x2; x++)
      Gradient_pixel(T == 0 ? 0 : (int64_t(x) - ax) * dx + (int64_t(y) - ay) * dy, T, x, y);
}
