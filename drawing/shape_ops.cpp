// The rectangle, circle, ellipse, polygon and polyform operations: polled
// state machines whose state is the depth of the operation stack (see the
// stack layouts beside each).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/settings.h"
#include "display/input.h"
#include "core/operation.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "display/view.h"
#include "drawing/effects.h"
#include "drawing/line.h"
#include "drawing/paintbrush.h"
#include "drawing/shapes.h"
#include "history/backup.h"
#include "drawing/engine.h"
#include "display/status.h"
#include "display/hooks.h"

// Status texts; 0x1D and 0x12 are the font's left-right and up-down arrows,
// 0xF1 its plus-minus.
static const char SIZE_ONE[] = "\x1D:   1   \x12:   1";
static const char RADIUS_ZERO[] = "Radius:   0    ";
static const char RELATIVE_ZERO[] = "X:\xF1   0   Y:\xF1   0";
static const char STATUS_SHORT[] = "X:       Y:";
static const char STATUS_BLANK[] = "X:       Y:             ";

// The knotted lines' flag for "the first segment has not stamped its start"
// (drawing/line_ops.cpp); the polygon shares their stack layout.
enum { FIRST_SEGMENT = 128 };

static bool Preview_switched_off;

static byte Press_colour() {
  if (Mouse_buttons == 1) {
    Active_shade_lookup = Shade_forward;
    return Fore_color;
  }
  Active_shade_lookup = Shade_backward;
  return Back_color;
}

// Reads the value pushed n steps ago (0 = the top).
static int& Slot(int n) { return Operation_stack[Operation_stack_depth - n]; }

static bool At_paintbrush(int x, int y) { return x == Paintbrush_x && y == Paintbrush_y; }

static void Reset_status(const char* text) {
  if (Relative_status()) Print_status(text, 0);
  Show_coordinates();
}

// A number in `width` right-aligned characters at a status column; longer
// numbers keep their last digits.
static void Print_status_number(int64_t value, int width, int column) {
  char digits[24], field[24];
  int n = std::snprintf(digits, sizeof digits, "%lld", (long long)value);
  const char* tail = n > width ? digits + (n - width) : digits;
  std::snprintf(field, sizeof field, "%*s", width, tail);
  Print_status(field, column);
}

static void Preview_off() {
  if (Paintbrush_preview_off) return;
  Paintbrush_preview_off = true;
  Preview_switched_off = true;
}

static void Preview_back_on() {
  if (Preview_switched_off) Paintbrush_preview_off = false;
  Preview_switched_off = false;
}

void Abandon_shape_gesture() {
  Restore_rubber_band_shape();
  Preview_back_on();
  Release_vertex_list();
}

// ---------------------------------------------------------------- rectangles
// Stack: colour, x1, y1, x2, y2 (depth 5).  No rubber band: the crosshair
// cursor shows the corner.

static void Rectangle_press() {
  Start_gesture();
  byte colour = Press_colour();
  if (Relative_status()) Print_status(SIZE_ONE, 0);
  Show_cursor();
  Push(colour);
  Push(Paintbrush_x);
  Push(Paintbrush_y);
  Push(Paintbrush_x);
  Push(Paintbrush_y);
}

void Rectangle_drag() {
  if (At_paintbrush(Slot(1), Slot(0))) return;
  if (Relative_status()) {
    Print_status_number(std::abs(int64_t(Paintbrush_x) - Slot(3)) + 1, 4, 2);
    Print_status_number(std::abs(int64_t(Paintbrush_y) - Slot(2)) + 1, 4, 11);
  } else {
    Show_coordinates();
  }
  Slot(1) = Paintbrush_x;
  Slot(0) = Paintbrush_y;
}

static void Rectangle_release(bool filled) {
  Pop();
  Pop();
  int y1 = Pop(), x1 = Pop();
  byte colour = (byte)Pop();
  // The backup waits for the release: a press alone changes nothing.
  Backup_main_page();
  if (filled) Fill_rectangle(x1, y1, Paintbrush_x, Paintbrush_y, colour);
  else Draw_rectangle(x1, y1, Paintbrush_x, Paintbrush_y, colour);
  if (Relative_status()) Print_status(STATUS_SHORT, 0);
  Show_coordinates();
}
static void Empty_rectangle_release() { Rectangle_release(false); }
static void Filled_rectangle_release() { Rectangle_release(true); }

// ---------------------------------------------------------------- circles
// Stack: colour, cx, cy, x, y (depth 5); (x, y) defines the radius.

static void Circle_press() {
  Start_gesture();
  Backup_main_page();
  Set_rubber_band_shape();
  byte colour = Press_colour();
  Push(colour);
  if (Relative_status()) Print_status(RADIUS_ZERO, 0);
  Push(Paintbrush_x);
  Push(Paintbrush_y);
  Push(Paintbrush_x);
  Push(Paintbrush_y);
}

static void Circle_of(int cx, int cy, int x, int y, byte colour, Plotter plotter) {
  int64_t R2 = Squared_distance(cx, cy, x, y);
  Draw_circle(cx, cy, int(Integer_sqrt(R2)), R2, colour, plotter);
}

void Circle_rubber_band() {
  const int y = Slot(0), x = Slot(1), cy = Slot(2), cx = Slot(3);
  const byte colour = (byte)Slot(4);
  if (At_paintbrush(x, y)) return;
  Hide_cursor();
  if (Relative_status()) Print_status_number(Distance(cx, cy, Paintbrush_x, Paintbrush_y), 4, 7);
  else Show_coordinates();
  Circle_of(cx, cy, x, y, colour, ERASE);
  Circle_of(cx, cy, Paintbrush_x, Paintbrush_y, colour, PREVIEW);
  Show_cursor();
  Slot(1) = Paintbrush_x;
  Slot(0) = Paintbrush_y;
}

static void Circle_release(bool filled) {
  int y = Pop(), x = Pop(), cy = Pop(), cx = Pop();
  byte colour = (byte)Pop();
  Circle_of(cx, cy, x, y, colour, ERASE);
  Restore_rubber_band_shape();
  int64_t R2 = Squared_distance(cx, cy, x, y);
  int r = int(Integer_sqrt(R2));
  if (filled) Fill_circle(cx, cy, r, R2, colour);
  else Draw_circle(cx, cy, r, R2, colour, PAINTBRUSH);
  Reset_status(STATUS_SHORT);
}
static void Empty_circle_release() { Circle_release(false); }
static void Filled_circle_release() { Circle_release(true); }

// ---------------------------------------------------------------- ellipses
// Stack: colour, cx, cy, x, y (depth 5); the radii are |x - cx|, |y - cy|.

static void Ellipse_press() {
  Start_gesture();
  Backup_main_page();
  Set_rubber_band_shape();
  byte colour = Press_colour();
  Push(colour);
  if (Relative_status()) Print_status(RELATIVE_ZERO, 0);
  Push(Paintbrush_x);
  Push(Paintbrush_y);
  Push(Paintbrush_x);
  Push(Paintbrush_y);
}

static void Ellipse_of(int cx, int cy, int x, int y, byte colour, Plotter plotter) {
  Draw_ellipse(cx, cy, std::abs(x - cx), std::abs(y - cy), colour, plotter);
}

void Ellipse_rubber_band() {
  const int y = Slot(0), x = Slot(1), cy = Slot(2), cx = Slot(3);
  const byte colour = (byte)Slot(4);
  if (At_paintbrush(x, y)) return;
  Hide_cursor();
  Show_relative_coordinates(cx, cy);
  Ellipse_of(cx, cy, x, y, colour, ERASE);
  Ellipse_of(cx, cy, Paintbrush_x, Paintbrush_y, colour, PREVIEW);
  Show_cursor();
  Slot(1) = Paintbrush_x;
  Slot(0) = Paintbrush_y;
}

static void Ellipse_release(bool filled) {
  int y = Pop(), x = Pop(), cy = Pop(), cx = Pop();
  byte colour = (byte)Pop();
  Ellipse_of(cx, cy, x, y, colour, ERASE);
  Restore_rubber_band_shape();
  if (filled) Fill_ellipse(cx, cy, std::abs(x - cx), std::abs(y - cy), colour);
  else Ellipse_of(cx, cy, x, y, colour, PAINTBRUSH);
  Reset_status(STATUS_BLANK);
}
static void Empty_ellipse_release() { Ellipse_release(false); }
static void Filled_ellipse_release() { Ellipse_release(true); }

// ---------------------------------------------------------------- polygons
// The knotted lines' layout above the first vertex: x0, y0, flags, colour,
// x1, y1, x2, y2 while a segment is dragged (depth 8); x0, y0, flags, flags,
// colour, x1, y1, x2, y2 between segments (depth 9).

// The starting button pressed again between segments: one flags entry goes,
// so that the next release commits a segment from the last end.
static void Drop_flags_entry() {
  int values[6];
  for (int i = 0; i < 6; i++) values[i] = Pop();
  Pop();
  for (int i = 5; i >= 0; i--) Push(values[i]);
}

static bool Starting_button_again() { return Mouse_buttons == (Slot(6) & ~FIRST_SEGMENT); }

static void Polygon_press() {
  Push(Paintbrush_x);
  Push(Paintbrush_y);
  Knotted_lines_press();
}

static void Polygon_click() {
  if (Starting_button_again()) {
    Drop_flags_entry();
    return;
  }
  const int y2 = Slot(0), x2 = Slot(1), y1 = Slot(2), x1 = Slot(3);
  const byte colour = (byte)Slot(4);
  const int y0 = Slot(7), x0 = Slot(8);
  Operation_stack_depth = 0;
  Plotters[ERASE](x1, y1, 0);
  Draw_line(x1, y1, x2, y2, 0, ERASE);
  Restore_rubber_band_shape();
  Draw_line(x1, y1, x0, y0, colour, PAINTBRUSH);
  Show_cursor();
  Wait_buttons_change();
  Reset_status(STATUS_BLANK);
}

// ---------------------------------------------------------------- filled polygons
// Same layout as the polygon; the edges show only as INVERTED lines, the
// vertices go to Vertex_list and the shape is filled at the end.

// No list, no gesture: the press is refused, the user told, and nothing is
// changed (no backup, no feedback on the screen).
static bool Vertex_list_for_press() {
  if (Allocate_vertex_list(Paintbrush_x, Paintbrush_y)) return true;
  Show_cursor();
  Wait_buttons_change();
  Upper_hooks.Out_of_memory_box();
  return false;
}

static void Filled_polygon_press() {
  if (!Vertex_list_for_press()) return;
  const int button = Mouse_buttons;
  Start_gesture();
  Backup_main_page();
  byte colour = Press_colour();
  Preview_off();
  Plotters[INVERTED](Paintbrush_x, Paintbrush_y, 0);
  if (Relative_status()) Print_status(RELATIVE_ZERO, 0);
  Push(Paintbrush_x);
  Push(Paintbrush_y);
  Push(button + FIRST_SEGMENT);
  Push(colour);
  Push(Paintbrush_x);
  Push(Paintbrush_y);
  Push(Paintbrush_x);
  Push(Paintbrush_y);
}

static void Inverted_band(int x1, int y1, int x2, int y2) {
  Draw_line(x1, y1, x2, y2, 0, INVERTED);
  Draw_line(x1, y1, Paintbrush_x, Paintbrush_y, 0, INVERTED);
}

static void Filled_polygon_band() {
  const int y2 = Slot(0), x2 = Slot(1), y1 = Slot(2), x1 = Slot(3);
  if (At_paintbrush(x2, y2)) return;
  Hide_cursor();
  Inverted_band(x1, y1, x2, y2);
  Show_relative_coordinates(x1, y1);
  Show_cursor();
  Slot(1) = Paintbrush_x;
  Slot(0) = Paintbrush_y;
}

static void Filled_polygon_commit() {
  int y2 = Pop(), x2 = Pop(), y1 = Pop(), x1 = Pop();
  byte colour = (byte)Pop();
  int flags = Pop() & ~FIRST_SEGMENT;
  if (Relative_status()) Print_status(RELATIVE_ZERO, 0);
  // The band goes, the segment to the position stays on the screen.
  Inverted_band(x1, y1, x2, y2);
  // A full list keeps its last vertex: the extra positions are only shown.
  if (Add_vertex(Paintbrush_x, Paintbrush_y)) {
    x1 = Paintbrush_x;
    y1 = Paintbrush_y;
  }
  Push(flags);
  Push(flags);
  Push(colour);
  Push(x1);
  Push(y1);
  Push(x1);
  Push(y1);
}

static void Filled_polygon_click() {
  if (Starting_button_again()) {
    Drop_flags_entry();
    return;
  }
  const int y2 = Slot(0), x2 = Slot(1), y1 = Slot(2), x1 = Slot(3);
  const byte colour = (byte)Slot(4);
  Operation_stack_depth = 0;
  Draw_line(x1, y1, x2, y2, 0, INVERTED);
  if (Vertex_list) Draw_line(x1, y1, Vertex_list[0].X, Vertex_list[0].Y, 0, INVERTED);
  Show_cursor();
  Wait_buttons_change();
  Hide_cursor();
  Redraw_picture();  // every inverted edge goes
  Fill_polygon(Vertex_list, Vertex_count, colour, DRAW_PIXEL);
  Release_vertex_list();
  Reset_status(STATUS_BLANK);
  Preview_back_on();
}

// ---------------------------------------------------------------- polyforms
// Stack: x0, y0, colour, xl, yl, xr, yr, button (depth 8): (xl, yl) the last
// point drawn, (xr, yr) the rubber band's end.

struct Polyform {
  int X0, Y0;
  byte Colour;
  int Xl, Yl, Xr, Yr;
  int Button;
};

static Polyform Stacked_polyform() {
  Polyform p;
  p.Button = Slot(0);
  p.Yr = Slot(1);
  p.Xr = Slot(2);
  p.Yl = Slot(3);
  p.Xl = Slot(4);
  p.Colour = (byte)Slot(5);
  p.Y0 = Slot(6);
  p.X0 = Slot(7);
  return p;
}

static void Store_last_point(int x, int y) {
  Slot(4) = x;
  Slot(3) = y;
}
static void Store_band_end(int x, int y) {
  Slot(2) = x;
  Slot(1) = y;
}

static void Push_polyform_start(byte colour, int button) {
  Push(Paintbrush_x);
  Push(Paintbrush_y);
  Push(colour);
  Push(Paintbrush_x);
  Push(Paintbrush_y);
  Push(Paintbrush_x);
  Push(Paintbrush_y);
  Push(button);
}

static void Polyform_press() {
  const int button = Mouse_buttons;
  Start_gesture();
  Backup_main_page();
  byte colour = Press_colour();
  Draw_paintbrush(Paintbrush_x, Paintbrush_y, colour, false);
  Plotters[PREVIEW](Paintbrush_x, Paintbrush_y, colour);
  Push_polyform_start(colour, button);
}

static void Polyform_band() {
  const Polyform p = Stacked_polyform();
  if (At_paintbrush(p.Xr, p.Yr)) return;
  Hide_cursor();
  Show_coordinates();
  Draw_line(p.Xl, p.Yl, p.Xr, p.Yr, 0, ERASE);
  Draw_line(p.Xl, p.Yl, Paintbrush_x, Paintbrush_y, p.Colour, PREVIEW);
  Show_cursor();
  Store_band_end(Paintbrush_x, Paintbrush_y);
}

static void Polyform_click() {
  const Polyform p = Stacked_polyform();
  if (Mouse_buttons != p.Button) {
    Wait_buttons_change();
    Operation_stack_depth = 0;
    Hide_cursor();
    Show_coordinates();
    Draw_line(p.Xl, p.Yl, p.Xr, p.Yr, 0, ERASE);
    Plotters[ERASE](p.Xl, p.Yl, 0);  // the last point's marker pixel
    Draw_line(p.Xl, p.Yl, p.X0, p.Y0, p.Colour, PAINTBRUSH);
    Show_cursor();
    return;
  }
  if (At_paintbrush(p.Xl, p.Yl)) return;
  Hide_cursor();
  Draw_line(p.Xl, p.Yl, p.Xr, p.Yr, 0, ERASE);
  Show_coordinates();
  Draw_line(p.Xl, p.Yl, Paintbrush_x, Paintbrush_y, p.Colour, PAINTBRUSH);
  // Only the newest point keeps its marker pixel; the older one shows the
  // picture again (with effects on, the two may differ).
  Plotters[ERASE](p.Xl, p.Yl, 0);
  Plotters[PREVIEW](Paintbrush_x, Paintbrush_y, p.Colour);
  Show_cursor();
  Store_last_point(Paintbrush_x, Paintbrush_y);
  Store_band_end(Paintbrush_x, Paintbrush_y);
}

// ---------------------------------------------------------------- filled polyforms
// Same layout; the outline is only shown INVERTED and its points collected
// in Vertex_list.

void Polyform_vertex_press(bool backup) {
  if (!Vertex_list_for_press()) return;
  const int button = Mouse_buttons;
  Start_gesture();
  if (backup) Backup_main_page();
  byte colour = Press_colour();
  Preview_off();
  Plotters[INVERTED](Paintbrush_x, Paintbrush_y, 0);
  Push_polyform_start(colour, button);
}

void Polyform_vertex_band() {
  const Polyform p = Stacked_polyform();
  if (At_paintbrush(p.Xr, p.Yr)) return;
  Hide_cursor();
  Show_coordinates();
  Inverted_band(p.Xl, p.Yl, p.Xr, p.Yr);
  Show_cursor();
  Store_band_end(Paintbrush_x, Paintbrush_y);
}

void Polyform_vertex_add() {
  const Polyform p = Stacked_polyform();
  if (At_paintbrush(p.Xl, p.Yl)) return;
  if (!Add_vertex(Paintbrush_x, Paintbrush_y)) {
    Polyform_vertex_band();
    return;
  }
  Hide_cursor();
  Show_coordinates();
  Inverted_band(p.Xl, p.Yl, p.Xr, p.Yr);
  Show_cursor();
  Store_last_point(Paintbrush_x, Paintbrush_y);
  Store_band_end(Paintbrush_x, Paintbrush_y);
}

int Polyform_starting_button() { return Operation_stack_depth >= 1 ? Slot(0) : 0; }

void Polyform_vertex_finish() {
  Redraw_picture();
  Preview_back_on();
}

static void Filled_polyform_click() {
  const Polyform p = Stacked_polyform();
  if (Mouse_buttons == p.Button) {
    Polyform_vertex_add();
    return;
  }
  Wait_buttons_change();
  Operation_stack_depth = 0;
  Hide_cursor();
  Show_coordinates();
  Polyform_vertex_finish();
  Fill_polygon(Vertex_list, Vertex_count, p.Colour, DRAW_PIXEL);
  Release_vertex_list();
  Show_cursor();
}

// ---------------------------------------------------------------- registration

enum { NONE = 0, LEFT = 1, RIGHT = 2 };

void Register_shape_operations() {
  const bool hide = true, show = false;
  Register_abandon_routine(Abandon_shape_gesture);
  struct Shape_steps {
    int Op;
    Action Press, Drag, Release;
  };
  const Shape_steps shapes[] = {
      {OP_EMPTY_RECTANGLE, Rectangle_press, Rectangle_drag, Empty_rectangle_release},
      {OP_FILLED_RECTANGLE, Rectangle_press, Rectangle_drag, Filled_rectangle_release},
      {OP_EMPTY_CIRCLE, Circle_press, Circle_rubber_band, Empty_circle_release},
      {OP_FILLED_CIRCLE, Circle_press, Circle_rubber_band, Filled_circle_release},
      {OP_EMPTY_ELLIPSE, Ellipse_press, Ellipse_rubber_band, Empty_ellipse_release},
      {OP_FILLED_ELLIPSE, Ellipse_press, Ellipse_rubber_band, Filled_ellipse_release},
  };
  for (const Shape_steps& s : shapes) {
    Register_action(s.Op, LEFT, 0, s.Press, hide);
    Register_action(s.Op, RIGHT, 0, s.Press, hide);
    Register_action(s.Op, NONE, 5, s.Release, hide);
    Register_action(s.Op, LEFT, 5, s.Drag, show);
    Register_action(s.Op, RIGHT, 5, s.Drag, show);
  }

  Register_action(OP_POLYGON, LEFT, 0, Polygon_press, hide);
  Register_action(OP_POLYGON, RIGHT, 0, Polygon_press, hide);
  Register_action(OP_POLYGON, NONE, 8, Knotted_lines_commit, hide);
  Register_action(OP_POLYGON, LEFT, 8, Line_rubber_band, show);
  Register_action(OP_POLYGON, RIGHT, 8, Line_rubber_band, show);
  Register_action(OP_POLYGON, NONE, 9, Line_rubber_band, show);
  Register_action(OP_POLYGON, LEFT, 9, Polygon_click, hide);
  Register_action(OP_POLYGON, RIGHT, 9, Polygon_click, hide);

  Register_action(OP_FILLED_POLYGON, LEFT, 0, Filled_polygon_press, hide);
  Register_action(OP_FILLED_POLYGON, RIGHT, 0, Filled_polygon_press, hide);
  Register_action(OP_FILLED_POLYGON, NONE, 8, Filled_polygon_commit, hide);
  Register_action(OP_FILLED_POLYGON, LEFT, 8, Filled_polygon_band, show);
  Register_action(OP_FILLED_POLYGON, RIGHT, 8, Filled_polygon_band, show);
  Register_action(OP_FILLED_POLYGON, NONE, 9, Filled_polygon_band, show);
  Register_action(OP_FILLED_POLYGON, LEFT, 9, Filled_polygon_click, hide);
  Register_action(OP_FILLED_POLYGON, RIGHT, 9, Filled_polygon_click, hide);

  Register_action(OP_POLYFORM, LEFT, 0, Polyform_press, hide);
  Register_action(OP_POLYFORM, RIGHT, 0, Polyform_press, hide);
  Register_action(OP_POLYFORM, NONE, 8, Polyform_band, show);
  Register_action(OP_POLYFORM, LEFT, 8, Polyform_click, show);
  Register_action(OP_POLYFORM, RIGHT, 8, Polyform_click, show);

  Register_action(
      OP_FILLED_POLYFORM, LEFT, 0, [] { Polyform_vertex_press(true); }, hide);
  Register_action(
      OP_FILLED_POLYFORM, RIGHT, 0, [] { Polyform_vertex_press(true); }, hide);
  Register_action(OP_FILLED_POLYFORM, NONE, 8, Polyform_vertex_band, show);
  Register_action(OP_FILLED_POLYFORM, LEFT, 8, Filled_polyform_click, show);
  Register_action(OP_FILLED_POLYFORM, RIGHT, 8, Filled_polyform_click, show);
}
