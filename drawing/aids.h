// The drawing aids: symmetric copies, wrap-around drawing and pixel-perfect
// freehand, which decide where the pixels a tool draws land, and what the
// views show of them (guides, repeats, the pixel grid).  The switches are
// settings (core/settings.h, section DRAWING_AIDS); a gesture works with
// the aids that were on when it started.
#pragma once
#include <cstdint>
#include "core/state.h"

// ---------------------------------------------------------------- switches
// Each changes the setting; a gesture under way keeps the aids it started
// with.  The mirrors and the turned copies exclude each other.
void Toggle_left_right_symmetry();
void Toggle_top_bottom_symmetry();
// 0 (or 1) off, 2..8 copies turned around the centre; switches the mirrors
// off when on.
void Set_symmetry_rotation(int copies);
void Toggle_wrap_around();
void Toggle_pixel_grid();
void Toggle_pixel_perfect();
// Mirrors or turned copies are on (the settings, not the gesture's).
bool Symmetry_on();

// ---------------------------------------------------------------- the centre
// The centre of the copies in doubled picture coordinates (an odd value lies
// between two pixels): the one the user placed, else the picture's middle,
// so that with left-right symmetry pixel x mirrors to width - 1 - x.  A
// placed centre that a smaller picture leaves outside counts as the middle.
void Symmetry_centre(int* x2, int* y2);
extern bool Symmetry_centre_placed;
// Places the centre on picture pixel (x, y); false, nothing changed, when
// that point lies outside the picture.
bool Place_symmetry_centre(int x, int y);
// Back to the picture's middle.
void Reset_symmetry_centre();

// ---------------------------------------------------------------- the gesture's aids
enum { MOST_COPIES = 32 };  // 8 turned copies, each on at most 4 pixels
struct Aids_record {
  bool Mirror_x, Mirror_y;  // left-right, top-bottom
  int Rotation;             // 0 off, else the number of turned copies
  bool Wrap;
  bool Pixel_perfect;
  int Centre_x2, Centre_y2;
  double Cos[8], Sin[8];  // of the turns k * 360 / Rotation degrees
};
extern Aids_record Aids;
// True while Draw_pixel must go through Draw_aided_pixel: copies, wrapping,
// or a pixel-perfect stroke that keeps what its last point covered.
extern bool Aided_pixels;
// Takes the switches in force for the next gesture (the engine calls it
// before every action at stack depth 0).
void Latch_drawing_aids();

// Where picture point (x, y) lands with the gesture's aids: itself and its
// copies, each wrapped (wrap-around on) or left out when outside the picture,
// no position twice.  Returns how many; `out` holds x, y pairs.
int Aided_positions(int x, int y, int out[MOST_COPIES][2]);
// Draw_pixel with the aids: the pipeline (tests, colour effect, store,
// show) at every position Aided_positions gives, each with its own tests
// and effect.
void Draw_aided_pixel(int x, int y, byte c);
// Set while a filled shape of one colour is drawn: what the shape itself
// draws, its box and, when not the whole box, a test for a point inside it.
// A mirror copy is drawn only from the first of its images that the shape
// covers (a turned copy only where the shape does not draw), so that every
// pixel is drawn once (an effect such as shade acts once) and a large shape
// costs little more with symmetry than without.
// Mirrors only, and every mirror image of the rectangle (within the
// picture) lies inside it: its copies would all be left to itself.
bool Holds_its_mirror_images(int left, int top, int right, int bottom);
struct Shape_cover_record {
  bool On;
  int Left, Top, Right, Bottom;
  bool (*Inside)(int x, int y);  // null: the whole box
};
extern Shape_cover_record Shape_cover;
inline bool Covered_by_shape(int x, int y) {
  const Shape_cover_record& s = Shape_cover;
  return s.On && x >= s.Left && x <= s.Right && y >= s.Top && y <= s.Bottom && (!s.Inside || s.Inside(x, y));
}

// The rectangle, in picture coordinates, the tools clip what they draw to:
// the draw limits, or with wrap-around the whole view and a picture's size
// around it (what leaves one edge comes back at the other).
struct Drawing_box_record {
  int Left, Top, Right, Bottom;
};
Drawing_box_record Drawing_box();
// The box of cx +- rx, cy +- ry within the drawing box.
Drawing_box_record Drawing_box_around(int cx, int cy, int rx, int ry);
// x mod n, never negative.
inline int Wrapped(int x, int n) {
  int m = x % n;
  return m < 0 ? m + n : m;
}

// ---------------------------------------------------------------- pixel-perfect freehand
// The gesture's paintbrush is one pixel and pixel-perfect is on.
bool Pixel_perfect_applies();
// Starts a stroke whose first point is stamped next.
void Pixel_perfect_start();
// Stamps the stroke's next point (each point 8-connected to the previous
// one).  When the point before last and this one touch diagonally and the
// last one is the corner between them, the last point is taken back first
// (the picture it covered restored) and this point replaces it.
void Pixel_perfect_stamp(int x, int y, byte c);
// The stroke ended: nothing more is kept.
void Pixel_perfect_end();

// ---------------------------------------------------------------- the views
// Puts the guides, the pixel grid and the repeats of the switches in force
// into View_overlay and the matching display hook; true when that changed
// what the views show (the caller then redraws).  The main loop calls it
// every turn.
bool Refresh_view_aids();
