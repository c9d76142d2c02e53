#include "drawing/line.h"

#include <cmath>
#include <cstdlib>

#include "display/screen.h"
#include "display/view.h"
#include "drawing/aids.h"
#include "drawing/effects.h"
#include "drawing/paintbrush.h"

// ---------------------------------------------------------------- plotters

// Screen-only plotters work wherever the point is shown: a point of the
// magnified area need not lie in the normal view.

// The colour the screen shows for picture point (x, y): its normal-view
// pixel, else the top-left pixel of its magnified cell.
static byte Shown_colour(int x, int y) {
  if (In_normal_view(x, y) || In_repeat(x, y)) return Get_screen_pixel(x - Scroll_x, y - Scroll_y);
  return Get_screen_pixel(Magnifier_x + (x - Magnifier_offset_x) * Zoom_factor, (y - Magnifier_offset_y) * Zoom_factor);
}

static void Plot_paintbrush(int x, int y, byte c) { Draw_paintbrush(x, y, c, false); }

// Wrapped, the view's repeats of the picture show previews too.
static void Preview_at(int x, int y, byte c) {
  if (Shown_in_a_view(x, y) || In_repeat(x, y)) Display_picture_pixel(x, y, c);
}

static void Invert_at(int x, int y, byte) {
  if (!Shown_in_a_view(x, y) && !In_repeat(x, y)) return;
  Display_picture_pixel(x, y, (byte)(255 - Shown_colour(x, y)));
}

static void Erase_at(int x, int y, byte) {
  if (Shown_in_a_view(x, y)) Display_picture_pixel(x, y, Main_page.Pixels[(int64_t)y * Main_page.Width + x]);
  else Show_repeat_of(x, y);
}

// The previews show what the gesture will draw: with symmetry at the point
// and at every copy.  Not with wrap-around: the view's repeats already show
// where a point lands, and a preview pixel shown again by the repeats of a
// copy would not invert back.
static void At_every_copy(void (*show)(int x, int y, byte c), int x, int y, byte c) {
  show(x, y, c);
  if ((!Aids.Mirror_x && !Aids.Mirror_y && !Aids.Rotation) || Aids.Wrap) return;
  int positions[MOST_COPIES][2];
  const int n = Aided_positions(x, y, positions);
  for (int i = 0; i < n; i++)
    if (positions[i][0] != x || positions[i][1] != y) show(positions[i][0], positions[i][1], c);
}

static void Plot_preview(int x, int y, byte c) { At_every_copy(Preview_at, x, y, c); }
static void Plot_inverted(int x, int y, byte c) { At_every_copy(Invert_at, x, y, c); }
static void Plot_erase(int x, int y, byte c) { At_every_copy(Erase_at, x, y, c); }

static void Plot_draw_pixel(int x, int y, byte c) { Draw_pixel(x, y, c); }

static void Plot_into_brush(int x, int y, byte c) {
  int bx = x - Brush_offset_x, by = y - Brush_offset_y;
  if (bx >= 0 && by >= 0 && bx < Brush_width && by < Brush_height) Brush[by * Brush_width + bx] = c;
}

static void Plot_pixel_perfect(int x, int y, byte c) { Pixel_perfect_stamp(x, y, c); }

const Plot_routine Plotters[PLOTTER_COUNT] = {
    Plot_paintbrush,     // PAINTBRUSH
    Plot_preview,        // PREVIEW
    Plot_inverted,       // INVERTED
    Plot_erase,          // ERASE
    Plot_draw_pixel,     // DRAW_PIXEL
    Plot_into_brush,     // INTO_BRUSH
    Plot_pixel_perfect,  // PIXEL_PERFECT
};
static_assert(sizeof Plotters / sizeof Plotters[0] == PLOTTER_COUNT, "one plotter per Plotter value");

// ---------------------------------------------------------------- line and curve

void Draw_line(int x1, int y1, int x2, int y2, byte c, Plotter plotter) {
  const Plot_routine plot = Plotters[plotter];
  const int dx = abs(x2 - x1), dy = abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int x = x1, y = y1;
  // The start point is never plotted: consecutive segments of a stroke share
  // it, and accumulating effects must not see it twice.
  if (dx < dy) {
    int e = dy / 2;
    for (int i = 0; i < dy - 1; i++) {
      e += dx;
      y += sy;
      if (e >= dy) {
        x += sx;
        e -= dy;
      }
      plot(x, y, c);
    }
  } else {
    int e = dx / 2;
    for (int i = 0; i < dx - 1; i++) {
      x += sx;
      e += dy;
      if (e >= dx) {
        y += sy;
        e -= dx;
      }
      plot(x, y, c);
    }
  }
  if (x1 != x2 || y1 != y2) plot(x2, y2, c);
}

static int Round_nearest_long(long double v) { return (int)std::llround(v); }

int Round_nearest(double v) { return (int)std::llround(v); }

void Draw_curve(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, byte c, Plotter plotter) {
  Plotters[plotter](x1, y1, c);
  // Integer coefficients in single precision, powers and sums in extended
  // precision; t itself is single precision (its last value is 1.0000001).
  const float ax = (float)(3 * (x2 - x1)), bx = (float)(3 * (x1 - 2 * x2 + x3)),
              cx = (float)(x4 - x1 + 3 * x2 - 3 * x3);
  const float ay = (float)(3 * (y2 - y1)), by = (float)(3 * (y1 - 2 * y2 + y3)),
              cy = (float)(y4 - y1 + 3 * y2 - 3 * y3);
  float t = 0.0f;
  int px = x1, py = y1;
  for (int i = 0; i < 20; i++) {
    t = t + 0.05f;
    const long double T = t, T2 = T * T, T3 = T2 * T;
    int nx = Round_nearest_long((long double)x1 + ax * T + bx * T2 + cx * T3);
    int ny = Round_nearest_long((long double)y1 + ay * T + by * T2 + cy * T3);
    Draw_line(px, py, nx, ny, c, plotter);
    px = nx;
    py = ny;
  }
}

void Curve_3_control_points(int x1, int y1, int x4, int y4, int mx, int my, int* x2, int* y2, int* x3, int* y3) {
  const int cx0 = (x1 + x4) / 2, cy0 = (y1 + y4) / 2;
  const float cx = (float)cx0 + (float)(mx - cx0) * 2.6666667f;
  const float cy = (float)cy0 + (float)(my - cy0) * 2.6666667f;
  *x2 = Round_nearest(((float)x1 + cx) / 2.0f);
  *y2 = Round_nearest(((float)y1 + cy) / 2.0f);
  *x3 = Round_nearest((cx + (float)x4) / 2.0f);
  *y3 = Round_nearest((cy + (float)y4) / 2.0f);
}

void Curve_4_control_points(int x1, int y1, int x4, int y4, int* x2, int* y2, int* x3, int* y3) {
  const int dx = Div_plus_odd(abs(x4 - x1), 3), dy = Div_plus_odd(abs(y4 - y1), 3);
  // Towards the other end; with equal coordinates P2 goes back, P3 forward.
  *x2 = x1 < x4 ? x1 + dx : x1 - dx;
  *y2 = y1 < y4 ? y1 + dy : y1 - dy;
  *x3 = x4 < x1 ? x4 + dx : (x4 > x1 ? x4 - dx : x4 + dx);
  *y3 = y4 < y1 ? y4 + dy : (y4 > y1 ? y4 - dy : y4 + dy);
}

void Draw_marker(int x, int y) {
  // The INVERTED plotter clips to what either view shows.
  for (int i = x - 3; i <= x + 3; i++) Plotters[INVERTED](i, y, 0);
  for (int j = y - 3; j <= y + 3; j++) Plotters[INVERTED](x, j, 0);
}
