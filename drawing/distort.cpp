// Distorting the brush into a quadrilateral (see distort.h).
#include "drawing/distort.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/operation.h"
#include "display/cursor.h"
#include "display/input.h"
#include "display/screen.h"
#include "display/status.h"
#include "display/view.h"
#include "drawing/brush.h"
#include "drawing/engine.h"

int Distort_corners[8];
bool Distort_active = false;

// ---------------------------------------------------------------- the mapping

// (u, v) in [0, 1]^2 whose bilinear image in the quadrilateral a (u = v = 0),
// b (u = 1), c (v = 1), d (both 1) is p; false when p lies outside.
static bool Inverse_bilinear(const double q[8], double px, double py, double* u, double* v) {
  const double ax = q[0], ay = q[1];
  const double ex = q[2] - ax, ey = q[3] - ay;                              // b - a
  const double fx = q[4] - ax, fy = q[5] - ay;                              // c - a
  const double gx = ax - q[2] + q[6] - q[4], gy = ay - q[3] + q[7] - q[5];  // a - b + d - c
  const double hx = px - ax, hy = py - ay;
  auto cross = [](double x1, double y1, double x2, double y2) { return x1 * y2 - y1 * x2; };
  const double k2 = cross(gx, gy, fx, fy);
  const double k1 = cross(ex, ey, fx, fy) + cross(hx, hy, gx, gy);
  const double k0 = cross(hx, hy, ex, ey);
  double roots[2];
  int count = 0;
  if (std::fabs(k2) < 1e-9) {
    if (std::fabs(k1) < 1e-12) return false;
    roots[count++] = -k0 / k1;
  } else {
    double w = k1 * k1 - 4 * k0 * k2;
    if (w < 0) return false;
    w = std::sqrt(w);
    // The form that does not subtract nearly equal numbers.
    const double s = -0.5 * (k1 + (k1 < 0 ? -w : w));
    roots[count++] = s / k2;
    if (s != 0) roots[count++] = k0 / s;
  }
  const double eps = 1e-9;
  for (int i = 0; i < count; i++) {
    const double rv = roots[i];
    if (rv < -eps || rv > 1 + eps) continue;
    const double dx = ex + gx * rv, dy = ey + gy * rv;
    double ru;
    if (std::fabs(dx) >= std::fabs(dy)) {
      if (std::fabs(dx) < 1e-12) continue;
      ru = (hx - fx * rv) / dx;
    } else {
      ru = (hy - fy * rv) / dy;
    }
    if (ru < -eps || ru > 1 + eps) continue;
    *u = ru;
    *v = rv;
    return true;
  }
  return false;
}

void Distort_map(const int corners[8], byte* out, int out_width, int out_height) {
  double q[8];
  for (int i = 0; i < 8; i++) q[i] = corners[i];
  for (int y = 0; y < out_height; y++) {
    byte* row = out + int64_t(y) * out_width;
    for (int x = 0; x < out_width; x++) {
      double u, v;
      if (!Brush || !Inverse_bilinear(q, x + 0.5, y + 0.5, &u, &v)) {
        row[x] = Back_color;
        continue;
      }
      const int sx = std::clamp(int(std::floor(u * Brush_width)), 0, Brush_width - 1);
      const int sy = std::clamp(int(std::floor(v * Brush_height)), 0, Brush_height - 1);
      row[x] = Brush[int64_t(sy) * Brush_width + sx];
    }
  }
}

// The quadrilateral mapped into a buffer of its bounding box (the handles
// are outer corners, so the box spans max - min pixels); false when it has
// no area.
static bool Map_into_box(const int corners[8], std::vector<byte>* pixels, int* left, int* top, int* w, int* h) {
  int right, bottom;
  Corner_span(corners, left, top, &right, &bottom);
  *w = right - *left;
  *h = bottom - *top;
  if (*w < 1 || *h < 1) return false;
  int relative[8];
  for (int i = 0; i < 4; i++) {
    relative[2 * i] = corners[2 * i] - *left;
    relative[2 * i + 1] = corners[2 * i + 1] - *top;
  }
  pixels->assign(size_t(*w) * size_t(*h), Back_color);
  Distort_map(relative, pixels->data(), *w, *h);
  return true;
}

bool Distort_brush(const int corners[8]) {
  if (!Brush) return false;
  std::vector<byte> mapped;
  int left, top, w, h;
  if (!Map_into_box(corners, &mapped, &left, &top, &w, &h)) return false;
  byte* pixels = Allocate_brush(w, h);
  if (!pixels) return false;
  std::memcpy(pixels, mapped.data(), mapped.size());
  return Replace_brush(pixels, w, h);
}

// ---------------------------------------------------------------- the preview

// A 4 x 4 square outline centred on the corner point (x, y) (the top-left
// corner of pixel x, y), inverted; its sides share no pixel, so that each is
// inverted once.
static void Draw_handle(int x, int y) {
  Invert_picture_line(x - 2, y - 2, x + 1, y - 2);
  Invert_picture_line(x - 2, y + 1, x + 1, y + 1);
  Invert_picture_line(x - 2, y - 1, x - 2, y);
  Invert_picture_line(x + 1, y - 1, x + 1, y);
}

// The picture again, the distorted brush's opaque pixels over it and the
// four handles, on the screen only.
static void Show_distortion() {
  Hide_cursor();
  Redraw_picture();
  std::vector<byte> mapped;
  int left, top, w, h;
  if (Map_into_box(Distort_corners, &mapped, &left, &top, &w, &h)) {
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        const byte c = mapped[size_t(y) * w + x];
        if (c != Back_color && Shown_in_a_view(left + x, top + y)) Display_picture_pixel(left + x, top + y, c);
      }
  }
  for (int i = 0; i < 4; i++) Draw_handle(Distort_corners[2 * i], Distort_corners[2 * i + 1]);
  Show_cursor();
}

// ---------------------------------------------------------------- operation 31
// Stack: handle (0..3, or 4 for the whole brush while placing), grab x, grab
// y (the picture point where the drag started), start x, start y (where
// the handle, or the top-left one, was then), state (depth 6).

enum { ALL_HANDLES = 4 };
enum { DISTORT_DRAGGING = 2, DISTORT_KEPT = 3 };
// 0xF1 is the font's plus-minus.
static const char RELATIVE_ZERO[] = "X:\xF1   0   Y:\xF1   0";

// The status line at the start of a drag: its offsets are 0.
static void Show_drag_start() {
  if (!Relative_status()) return;
  Hide_cursor();
  Print_status(RELATIVE_ZERO, 0);
  Show_cursor();
}

static int& Slot(int n) { return Operation_stack[Operation_stack_depth - n]; }

// Back to the tool before, its coordinates on the status line in place of
// the drag's wider signed offsets.
static void Back_to_previous_tool() {
  Distort_active = false;
  Select_operation(Previous_operation);
  Hide_cursor();
  Print_coordinates();
  Show_cursor();
}

static void Leave() {
  Wait_buttons_change();
  Back_to_previous_tool();
}

// Esc leaves the operation with the brush as it was.  A button still held
// is waited for, or the tool returned to would take it for a click.
static bool Escape_leaves() {
  if (Key != KEY_ESC) return false;
  Key = 0;
  if (Mouse_buttons) Wait_buttons_change();
  Back_to_previous_tool();
  return true;
}

static void Distort_idle() {
  if (!Escape_leaves()) Show_coordinates();
}

static void Distort_place() {
  Start_gesture();
  const int left = Paintbrush_x - Brush_offset_x, top = Paintbrush_y - Brush_offset_y;
  const int corners[8] = {
      left, top, left + Brush_width, top, left, top + Brush_height, left + Brush_width, top + Brush_height};
  std::memcpy(Distort_corners, corners, sizeof corners);
  Distort_active = true;
  Push(ALL_HANDLES);
  Push(Paintbrush_x);
  Push(Paintbrush_y);
  Push(left);
  Push(top);
  Push(DISTORT_DRAGGING);
  Show_distortion();
  Show_drag_start();
}

// The handle nearest to the picture point.
static int Nearest_handle(int x, int y) {
  int best = 0;
  int64_t best_d = -1;
  for (int i = 0; i < 4; i++) {
    const int64_t dx = int64_t(Distort_corners[2 * i]) - x, dy = int64_t(Distort_corners[2 * i + 1]) - y;
    const int64_t d = dx * dx + dy * dy;
    if (best_d < 0 || d < best_d) {
      best = i;
      best_d = d;
    }
  }
  return best;
}

static void Distort_drag() {
  if (Escape_leaves()) return;
  if (Slot(0) == DISTORT_KEPT) {
    // A new press takes the handle nearest to it; the handle then follows
    // the pointer's moves without jumping onto it.
    const int handle = Nearest_handle(Paintbrush_x, Paintbrush_y);
    Slot(5) = handle;
    Slot(4) = Paintbrush_x;
    Slot(3) = Paintbrush_y;
    Slot(2) = Distort_corners[2 * handle];
    Slot(1) = Distort_corners[2 * handle + 1];
    Slot(0) = DISTORT_DRAGGING;
    Show_drag_start();
  }
  const int handle = Slot(5);
  const int x = Slot(2) + Paintbrush_x - Slot(4), y = Slot(1) + Paintbrush_y - Slot(3);
  const int first = handle == ALL_HANDLES ? 0 : handle;
  const int dx = x - Distort_corners[2 * first], dy = y - Distort_corners[2 * first + 1];
  if (dx == 0 && dy == 0) return;
  for (int i = 0; i < 4; i++)
    if (handle == ALL_HANDLES || handle == i) {
      Distort_corners[2 * i] += dx;
      Distort_corners[2 * i + 1] += dy;
    }
  Show_distortion();
  // How far the handle (or the placed brush) has moved in this drag.
  Hide_cursor();
  Show_relative_coordinates(Slot(4), Slot(3));
  Show_cursor();
}

static void Distort_wait() {
  Slot(0) = DISTORT_KEPT;
  Escape_leaves();
}

static void Distort_confirm() {
  Operation_stack_depth = 0;
  Distort_active = false;
  Redraw_picture();
  if (Distort_brush(Distort_corners)) {
    Brush_completion();
  } else {
    Leave();
  }
}

static void Distort_abandon() { Distort_active = false; }

enum { NONE = 0, LEFT = 1, RIGHT = 2 };

void Register_distort_operation() {
  const bool hide = true, show = false;
  Register_action(OP_DISTORT_BRUSH, NONE, 0, Distort_idle, show);
  Register_action(OP_DISTORT_BRUSH, LEFT, 0, Distort_place, hide);
  Register_action(OP_DISTORT_BRUSH, RIGHT, 0, Leave, hide);
  Register_action(OP_DISTORT_BRUSH, NONE, 6, Distort_wait, show);
  Register_action(OP_DISTORT_BRUSH, LEFT, 6, Distort_drag, show);
  Register_action(OP_DISTORT_BRUSH, RIGHT, 6, Distort_confirm, hide);
  Register_abandon_routine(Distort_abandon);
}
