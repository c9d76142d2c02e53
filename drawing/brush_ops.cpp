// Brush grab (14), lasso (15), rotation by any angle (28) and stretch (29):
// polled state machines over the operation stack (layouts beside each).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/settings.h"
#include "display/input.h"
#include "core/operation.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "display/view.h"
#include "drawing/brush.h"
#include "drawing/effects.h"
#include "drawing/line.h"
#include "drawing/paintbrush.h"
#include "drawing/shapes.h"
#include "history/backup.h"
#include "drawing/engine.h"
#include "display/status.h"
#include "display/hooks.h"

int Rotation_centre_x = 0, Rotation_centre_y = 0;
bool Brush_rotation_preview = false;

// 0x1D and 0x12 are the font's horizontal and vertical double arrows, 0xF1
// the plus-minus and 0xF8 the degree sign.
static const char SIZE_ONE[] = "\x1D:   1   \x12:   1";
static const char ANGLE_ZERO[] = "Angle:   0\xF8    ";

static bool Grid_adjusts() { return Grid_on && Settings.Adjust_brush_pick; }

// Reads the value pushed n steps ago (0 = the top).
static int& Slot(int n) { return Operation_stack[Operation_stack_depth - n]; }

static void Print_number(int value, int width, int column) {
  char text[16];
  std::snprintf(text, sizeof text, "%*d", width, value % 10000);
  Print_status(text, column);
}

static void Show_size(int width, int height) {
  if (!Menu_visible) return;
  if (Relative_status()) {
    Print_number(width, 4, 2);
    Print_number(height, 4, 11);
  } else {
    Show_coordinates();
  }
}

// The far corner one pixel back towards the near one on each axis where they
// differ, after ordering (the grid point itself is the next cell's).
static void Grid_corners(int* x1, int* y1, int* x2, int* y2) {
  if (*x1 > *x2) std::swap(*x1, *x2);
  if (*y1 > *y2) std::swap(*y1, *y2);
  if (*x2 > *x1) (*x2)--;
  if (*y2 > *y1) (*y2)--;
}

// ---------------------------------------------------------------- brush grab
// Stack: clear, x1, y1, x2, y2 (depth 5).

static void Grab_press() {
  Start_gesture();
  int clear = 0;
  if (Mouse_buttons == 2) clear = Backup_main_page() ? 1 : 0;
  Push(clear);
  Push(Paintbrush_x);
  Push(Paintbrush_y);
  Push(Paintbrush_x);
  Push(Paintbrush_y);
  if (Relative_status()) Print_status(SIZE_ONE, 0);
}

static void Grab_drag() {
  if (Slot(1) == Paintbrush_x && Slot(0) == Paintbrush_y) return;
  Slot(1) = Paintbrush_x;
  Slot(0) = Paintbrush_y;
  if (!Menu_visible) return;
  Hide_cursor();
  Show_size(std::abs(Paintbrush_x - Slot(3)) + 1, std::abs(Paintbrush_y - Slot(2)) + 1);
  Show_cursor();
}

static void Grab_release() {
  int y2 = Pop(), x2 = Pop(), y1 = Pop(), x1 = Pop();
  bool clear = Pop() != 0;
  if (Grid_adjusts()) Grid_corners(&x1, &y1, &x2, &y2);
  Grab_brush(x1, y1, x2, y2, clear);
  Adjust_attachment_to_grid();
  Brush_completion();
}

// ---------------------------------------------------------------- lasso
// The filled polyform's press and rubber band, with the backup for the right
// button only.  Stack: x0, y0, colour, last vertex x, y, band end x, y,
// button (depth 8); the vertices wait in Vertex_list.

static void Lasso_press() { Polyform_vertex_press(Mouse_buttons == 2); }

static void Lasso_click() {
  const int button = Polyform_starting_button();
  if (Mouse_buttons == button) {
    Polyform_vertex_add();
    return;
  }
  Wait_buttons_change();
  Operation_stack_depth = 0;
  Hide_cursor();
  Show_coordinates();
  Lasso_grab(Vertex_list, Vertex_count, button == 2);
  Release_vertex_list();
  Polyform_vertex_finish();
  Adjust_attachment_to_grid();
  Show_cursor();
  Brush_completion();
}

// ---------------------------------------------------------------- previews

// The brush stretched onto (x1, y1)-(x2, y2), on the screen only, its
// transparent pixels left out.
static void Draw_stretch_preview(int x1, int y1, int x2, int y2) {
  if (!Brush) return;
  const int64_t nw = std::abs(int64_t(x2) - x1) + 1, nh = std::abs(int64_t(y2) - y1) + 1;
  const int left = x1 < x2 ? x1 : x2, top = y1 < y2 ? y1 : y2;
  const int64_t step_x = int64_t(Brush_width) * 65536 / nw, step_y = int64_t(Brush_height) * 65536 / nh;
  const bool forward_x = x1 < x2, forward_y = y1 < y2;
  int64_t sy = forward_y ? 0 : int64_t(Brush_height) * 65536 - 1;
  for (int64_t j = 0; j < nh; j++, sy += forward_y ? step_y : -step_y) {
    const int64_t y = top + j;
    if (y < Limit_top) continue;
    if (y > Limit_bottom) break;
    const byte* source = Brush + (sy >> 16) * Brush_width;
    int64_t sx = forward_x ? 0 : int64_t(Brush_width) * 65536 - 1;
    for (int64_t i = 0; i < nw; i++, sx += forward_x ? step_x : -step_x) {
      const int64_t x = left + i;
      if (x < Limit_left) continue;
      if (x > Limit_right) break;
      const byte c = source[sx >> 16];
      if (c != Back_color) Display_picture_pixel(int(x), int(y), c);
    }
  }
}

// The brush turned by `angle` about the rotation centre, opaque pixels only.
static void Draw_rotation_preview(float angle) {
  if (!Brush) return;
  int corners[8], min_x, min_y, w, h;
  Turned_quad(angle, corners, &min_x, &min_y, &w, &h);
  std::vector<byte> turned(size_t(w) * size_t(h));
  Map_quad(corners, turned.data(), w, h);
  const int left = Rotation_centre_x + min_x, top = Rotation_centre_y + min_y;
  for (int y = 0; y < h; y++) {
    if (top + y < Limit_top || top + y > Limit_visible_bottom) continue;
    const byte* row = turned.data() + size_t(y) * w;
    for (int x = 0; x < w; x++) {
      if (row[x] == Back_color || !In_normal_view(left + x, top + y)) continue;
      Display_picture_pixel(left + x, top + y, row[x]);
    }
  }
}

// ---------------------------------------------------------------- stretch
// Stack: x1, y1, corner x, corner y, x, y, state (depth 7).  State 1 after
// the press, 2 while dragging, 3 once released (the rectangle is kept).

enum { STRETCH_PRESSED = 1, STRETCH_DRAGGING = 2, STRETCH_KEPT = 3 };

static void Stretch_press() {
  Start_gesture();
  for (int i = 0; i < 3; i++) {
    Push(Paintbrush_x);
    Push(Paintbrush_y);
  }
  Push(STRETCH_PRESSED);
  if (Relative_status()) Print_status(SIZE_ONE, 0);
}

static void Return_to_previous() {
  Wait_buttons_change();
  Brush_rotation_preview = false;
  Select_operation(Previous_operation);
}

// Shows the rectangle from the fixed corner to (cx, cy) with the brush
// stretched onto it.
static void Stretch_show(int cx, int cy, int shown_w, int shown_h) {
  Hide_cursor();
  Show_size(shown_w, shown_h);
  Redraw_picture();
  Draw_stretch_preview(Slot(6), Slot(5), cx, cy);
  Show_cursor();
  Slot(4) = cx;
  Slot(3) = cy;
}

static void Stretch_drag() {
  if (Slot(2) == Paintbrush_x && Slot(1) == Paintbrush_y && Slot(0) == STRETCH_DRAGGING) return;
  const int x1 = Slot(6), y1 = Slot(5);
  int x = Paintbrush_x, y = Paintbrush_y;
  int w = std::abs(x - x1) + 1, h = std::abs(y - y1) + 1;
  if (Grid_adjusts()) {
    // The grid point itself belongs to the next cell.
    if (w > 1) w--;
    if (h > 1) h--;
    if (x != x1) x += x < x1 ? 1 : -1;
    if (y != y1) y += y < y1 ? 1 : -1;
  }
  Stretch_show(x, y, w, h);
  Slot(2) = Paintbrush_x;
  Slot(1) = Paintbrush_y;
  Slot(0) = STRETCH_DRAGGING;
}

// The typed keys place the corner at a size made from the brush's own: X
// half width, Y half height, d double, h half, n the brush's size, x double
// width, y double height.  The corner keeps its side of the fixed corner.
static bool Stretch_size_for_key(int key, int* w, int* h) {
  const int bw = Brush_width, bh = Brush_height;
  const int half_w = bw > 1 ? bw / 2 : 1, half_h = bh > 1 ? bh / 2 : 1;
  switch (key) {
    case 'X':
      *w = half_w;
      *h = bh;
      return true;
    case 'Y':
      *w = bw;
      *h = half_h;
      return true;
    case 'd':
      *w = 2 * bw;
      *h = 2 * bh;
      return true;
    case 'h':
      *w = half_w;
      *h = half_h;
      return true;
    case 'n':
      *w = bw;
      *h = bh;
      return true;
    case 'x':
      *w = 2 * bw;
      *h = bh;
      return true;
    case 'y':
      *w = bw;
      *h = 2 * bh;
      return true;
    default: return false;
  }
}

static void Stretch_wait() {
  Slot(0) = STRETCH_KEPT;
  for (int key = Take_typed_char(); key; key = Take_typed_char()) {
    int w, h;
    if (!Stretch_size_for_key(key, &w, &h)) continue;
    const int x1 = Slot(6), y1 = Slot(5);
    const int sx = Slot(4) < x1 ? -1 : 1, sy = Slot(3) < y1 ? -1 : 1;
    Stretch_show(x1 + sx * (w - 1), y1 + sy * (h - 1), w, h);
  }
}

static void Stretch_finish() {
  const int x1 = Slot(6), y1 = Slot(5), cx = Slot(4), cy = Slot(3);
  Operation_stack_depth = 0;
  Redraw_picture();
  Stretch_brush(x1, y1, cx, cy);
  Brush_completion();
}

// ---------------------------------------------------------------- rotation
// Stack: x, y (the point whose angle the status shows), x, y (the position
// the rotation takes its angle from), state (depth 5); states as for the
// stretch.

float Rotation_angle_to(int x, int y) {
  const float dx = float(x - Rotation_centre_x), dy = float(y - Rotation_centre_y);
  if (dx == 0 && dy == 0) return 0;
  float a = std::acos(dx / std::sqrt(dx * dx + dy * dy));
  if (dy > 0) a = 6.2831855f - a;
  return a;
}

static void Show_angle(int x, int y) {
  if (!Menu_visible) return;
  if (Relative_status()) {
    int degrees = int(std::lround(Rotation_angle_to(x, y) * 180.0 / 3.14159265358979)) % 360;
    Print_number(degrees, 3, 7);
  } else {
    Show_coordinates();
  }
}

static void Rotate_press() {
  Start_gesture();
  Rotation_centre_x = Paintbrush_x - (Brush_width - Brush_width / 2);
  Rotation_centre_y = Paintbrush_y;
  Brush_rotation_preview = true;
  for (int i = 0; i < 2; i++) {
    Push(Paintbrush_x);
    Push(Paintbrush_y);
  }
  Push(STRETCH_PRESSED);
  if (Relative_status()) Print_status(ANGLE_ZERO, 0);
}

// Turns the preview towards picture point (x, y) and keeps it as the
// rotation's position.
static void Rotate_show(int x, int y) {
  Hide_cursor();
  Show_angle(x, y);
  Redraw_picture();
  Draw_rotation_preview(Rotation_angle_to(x, y));
  Show_cursor();
  Slot(2) = x;
  Slot(1) = y;
}

static void Rotate_drag() {
  if (Slot(2) == Paintbrush_x && Slot(1) == Paintbrush_y && Slot(0) == STRETCH_DRAGGING) return;
  Rotate_show(Paintbrush_x, Paintbrush_y);
  Slot(4) = Paintbrush_x;
  Slot(3) = Paintbrush_y;
  Slot(0) = STRETCH_DRAGGING;
}

// The typed digits turn to fixed angles, laid out as on the keypad around
// 5: 6 is 0 degrees, 9 45, 8 90, 7 135, 4 180, 1 225, 2 270, 3 315.
static bool Direction_for_key(int key, int* dx, int* dy) {
  static const int steps[10][2] = {{0, 0}, {-1, 1}, {0, 1},   {1, 1},  {-1, 0},
                                   {0, 0}, {1, 0},  {-1, -1}, {0, -1}, {1, -1}};
  if (key < '1' || key > '9' || key == '5') return false;
  *dx = steps[key - '0'][0];
  *dy = steps[key - '0'][1];
  return true;
}

static void Rotate_wait() {
  Slot(0) = STRETCH_KEPT;
  if (Slot(4) != Paintbrush_x || Slot(3) != Paintbrush_y) {
    Slot(4) = Paintbrush_x;
    Slot(3) = Paintbrush_y;
    Hide_cursor();
    Show_angle(Paintbrush_x, Paintbrush_y);
    Show_cursor();
  }
  for (int key = Take_typed_char(); key; key = Take_typed_char()) {
    int dx, dy;
    if (Direction_for_key(key, &dx, &dy)) Rotate_show(Rotation_centre_x + dx, Rotation_centre_y + dy);
  }
}

static void Rotate_finish() {
  const float angle = Rotation_angle_to(Slot(2), Slot(1));
  Operation_stack_depth = 0;
  Brush_rotation_preview = false;
  Redraw_picture();
  Rotate_brush(angle);
  Brush_completion();
}

bool Brush_gesture_takes_typed_keys() {
  return (Current_operation == OP_STRETCH_BRUSH && Operation_stack_depth == 7) ||
         (Current_operation == OP_ROTATE_BRUSH && Operation_stack_depth == 5);
}

// ---------------------------------------------------------------- the cursor's outline

static void Outline_points(std::vector<std::pair<int, int>>& points, int x1, int y1, int x2, int y2) {
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    points.push_back({x1, y1});
    if (x1 == x2 && y1 == y2) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
}

bool Rotation_cursor_outline(int px, int py) {
  if (!Brush_rotation_preview || Current_operation != OP_ROTATE_BRUSH || Operation_stack_depth != 5) return false;
  int c[8];
  Rotated_corners(Rotation_angle_to(px, py), c);
  for (int i = 0; i < 4; i++) {
    c[2 * i] += Rotation_centre_x;
    c[2 * i + 1] += Rotation_centre_y;
  }
  // Each point once, so that the corners the edges share show too.
  std::vector<std::pair<int, int>> points;
  Outline_points(points, c[0], c[1], c[2], c[3]);
  Outline_points(points, c[2], c[3], c[6], c[7]);
  Outline_points(points, c[6], c[7], c[4], c[5]);
  Outline_points(points, c[4], c[5], c[0], c[1]);
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  for (auto [x, y] : points) Invert_picture_line(x, y, x, y);
  return true;
}

// ---------------------------------------------------------------- registration

enum { NONE = 0, LEFT = 1, RIGHT = 2 };

void Register_brush_operations() {
  const bool hide = true, show = false;
  Register_action(OP_BRUSH_GRAB, LEFT, 0, Grab_press, hide);
  Register_action(OP_BRUSH_GRAB, RIGHT, 0, Grab_press, hide);
  Register_action(OP_BRUSH_GRAB, NONE, 5, Grab_release, hide);
  Register_action(OP_BRUSH_GRAB, LEFT, 5, Grab_drag, show);
  Register_action(OP_BRUSH_GRAB, RIGHT, 5, Grab_drag, show);

  Register_action(OP_LASSO, LEFT, 0, Lasso_press, hide);
  Register_action(OP_LASSO, RIGHT, 0, Lasso_press, hide);
  Register_action(OP_LASSO, NONE, 8, Polyform_vertex_band, show);
  Register_action(OP_LASSO, LEFT, 8, Lasso_click, show);
  Register_action(OP_LASSO, RIGHT, 8, Lasso_click, show);

  Register_action(OP_ROTATE_BRUSH, LEFT, 0, Rotate_press, hide);
  Register_action(OP_ROTATE_BRUSH, RIGHT, 0, Return_to_previous, hide);
  Register_action(OP_ROTATE_BRUSH, NONE, 5, Rotate_wait, show);
  Register_action(OP_ROTATE_BRUSH, LEFT, 5, Rotate_drag, show);
  Register_action(OP_ROTATE_BRUSH, RIGHT, 5, Rotate_finish, hide);

  Register_action(OP_STRETCH_BRUSH, LEFT, 0, Stretch_press, hide);
  Register_action(OP_STRETCH_BRUSH, RIGHT, 0, Return_to_previous, hide);
  Register_action(OP_STRETCH_BRUSH, NONE, 7, Stretch_wait, show);
  Register_action(OP_STRETCH_BRUSH, LEFT, 7, Stretch_drag, show);
  Register_action(OP_STRETCH_BRUSH, RIGHT, 7, Stretch_finish, hide);

  Upper_hooks.Cursor_rotation_outline = Rotation_cursor_outline;
}
