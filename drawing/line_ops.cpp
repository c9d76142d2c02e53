// The freehand, line and curve operations: polled state machines whose state
// is the depth of the operation stack (see the stack layouts beside each).
#include "core/settings.h"
#include "display/input.h"
#include "core/operation.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "display/view.h"
#include "drawing/aids.h"
#include "drawing/effects.h"
#include "drawing/line.h"
#include "drawing/paintbrush.h"
#include "history/backup.h"
#include "drawing/engine.h"
#include "display/status.h"

// "X:" plus-minus "   0   Y:" plus-minus "   0": the relative status at the
// start of a gesture (0xF1 is the plus-minus glyph).
static const char RELATIVE_ZERO[] = "X:\xF1   0   Y:\xF1   0";
static const char STATUS_BLANK[] = "X:       Y:             ";

// The paintbrush kind to give back once a rubber band is done, and the
// switches a curve changes for its duration.
static bool Shape_saved;
static byte Saved_shape;
static bool Preview_switched_off;
static bool Cursor_hidden_saved;
static bool Saved_cursor_hidden;

static byte Press_colour() {
  if (Mouse_buttons == 1) {
    Active_shade_lookup = Shade_forward;
    return Fore_color;
  }
  Active_shade_lookup = Shade_backward;
  return Back_color;
}

// What every press that starts a drawing gesture does before its first write.
static void Begin_drawing() {
  Start_gesture();
  Backup_main_page();
  Smear_restart = true;
}

// The rubber band shows a single point under the cursor.
void Set_rubber_band_shape() {
  if (!Shape_saved) {
    Saved_shape = Paintbrush_shape;
    Shape_saved = true;
  }
  Paintbrush_shape = POINT;
}

void Restore_rubber_band_shape() {
  if (Shape_saved) Paintbrush_shape = Saved_shape;
  Shape_saved = false;
}

static void Reset_status() {
  if (!Relative_status()) return;
  Print_status(STATUS_BLANK, 0);
  Show_coordinates();
}

static void Stamp(int x, int y, byte colour) { Draw_paintbrush(x, y, colour, false); }

// Reads the value pushed n steps ago (0 = the top).
static int& Slot(int n) { return Operation_stack[Operation_stack_depth - n]; }

static bool Is_line_operation(int op) {
  return (op >= OP_CONTINUOUS_DRAW && op <= OP_CENTERED_LINES) || op == OP_CURVE_3_POINTS || op == OP_CURVE_4_POINTS;
}

void Abandon_line_gesture() {
  // The relative offsets of a band that is gone would stay on the status line.
  if (Is_line_operation(Current_operation) && Operation_stack_depth > 0) Reset_status();
  Restore_rubber_band_shape();
  if (Preview_switched_off) Paintbrush_preview_off = false;
  Preview_switched_off = false;
  if (Cursor_hidden_saved) Cursor_hidden = Saved_cursor_hidden;
  Cursor_hidden_saved = false;
}

// ---------------------------------------------------------------- freehand
// Stack: x, y (depth 2); dot mode: 0 (depth 1).

static void Freehand_press() {
  Begin_drawing();
  byte colour = Press_colour();
  Stamp(Paintbrush_x, Paintbrush_y, colour);
}

// Whether the stroke under way leaves out L corners (decided at its press).
static bool Perfect_stroke = false;

static void Continuous_press() {
  Perfect_stroke = Pixel_perfect_applies();
  if (Perfect_stroke) {
    Begin_drawing();
    byte colour = Press_colour();
    Pixel_perfect_start();
    Pixel_perfect_stamp(Paintbrush_x, Paintbrush_y, colour);
  } else {
    Freehand_press();
  }
  Push(Paintbrush_x);
  Push(Paintbrush_y);
}

static void Continuous_move(byte colour) {
  int y0 = Pop(), x0 = Pop();
  if (x0 != Paintbrush_x || y0 != Paintbrush_y) {
    Hide_cursor();
    Show_coordinates();
    Draw_line(x0, y0, Paintbrush_x, Paintbrush_y, colour, Perfect_stroke ? PIXEL_PERFECT : PAINTBRUSH);
    Show_cursor();
  }
  Push(Paintbrush_x);
  Push(Paintbrush_y);
}
static void Continuous_move_left() { Continuous_move(Fore_color); }
static void Continuous_move_right() { Continuous_move(Back_color); }

static void Stroke_end() {
  if (Perfect_stroke) Pixel_perfect_end();
  Perfect_stroke = false;
  Operation_stack_depth = 0;
}

static void Discontinuous_press() {
  Freehand_press();
  Show_coordinates();
  Push(Paintbrush_x);
  Push(Paintbrush_y);
}

static void Discontinuous_move(byte colour) {
  int y0 = Pop(), x0 = Pop();
  if (x0 != Paintbrush_x || y0 != Paintbrush_y) {
    Hide_cursor();
    Stamp(Paintbrush_x, Paintbrush_y, colour);
    Show_coordinates();
    Show_cursor();
  }
  Push(Paintbrush_x);
  Push(Paintbrush_y);
}
static void Discontinuous_move_left() { Discontinuous_move(Fore_color); }
static void Discontinuous_move_right() { Discontinuous_move(Back_color); }

static void Dot_press() {
  Freehand_press();
  Push(0);
}

static void Dot_release() { Pop(); }

// ---------------------------------------------------------------- rubber band
// Shared by lines, knotted lines and the first step of curves: the top of
// the stack is colour, x1, y1, x2, y2 (x2, y2 the band's end).

void Line_rubber_band() {
  int y2 = Slot(0), x2 = Slot(1);
  if (x2 == Paintbrush_x && y2 == Paintbrush_y) return;
  const int x1 = Slot(3), y1 = Slot(2);
  const byte colour = (byte)Slot(4);
  Hide_cursor();
  Show_relative_coordinates(x1, y1);
  Draw_line(x1, y1, x2, y2, 0, ERASE);
  Plotters[PREVIEW](x1, y1, colour);
  Draw_line(x1, y1, Paintbrush_x, Paintbrush_y, colour, PREVIEW);
  Show_cursor();
  Slot(1) = Paintbrush_x;
  Slot(0) = Paintbrush_y;
}

// Takes the band and its start pixel off the screen.
static void Rubber_band_erase(int x1, int y1, int x2, int y2) {
  Plotters[ERASE](x1, y1, 0);
  Draw_line(x1, y1, x2, y2, 0, ERASE);
}

// ---------------------------------------------------------------- line
// Stack: colour, x1, y1, x2, y2 (depth 5).

static void Line_press() {
  Begin_drawing();
  byte colour = Press_colour();
  Set_rubber_band_shape();
  Plotters[PREVIEW](Paintbrush_x, Paintbrush_y, colour);
  Push(colour);
  if (Relative_status()) Print_status(RELATIVE_ZERO, 0);
  Push(Paintbrush_x);
  Push(Paintbrush_y);
  Push(Paintbrush_x);
  Push(Paintbrush_y);
}

static void Line_release() {
  int y2 = Pop(), x2 = Pop(), y1 = Pop(), x1 = Pop();
  byte colour = (byte)Pop();
  Restore_rubber_band_shape();
  Rubber_band_erase(x1, y1, x2, y2);
  Stamp(x1, y1, colour);
  Draw_line(x1, y1, Paintbrush_x, Paintbrush_y, colour, PAINTBRUSH);
  Reset_status();
}

// ---------------------------------------------------------------- knotted lines
// Dragging a segment: flags, colour, x1, y1, x2, y2 (depth 6); between
// segments: flags, flags, colour, x1, y1, x2, y2 (depth 7).  Flags is the
// starting button, plus 128 until the first segment stamped its start.

enum { FIRST_SEGMENT = 128 };

void Knotted_lines_press() {
  Begin_drawing();
  int button = Mouse_buttons;
  byte colour = Press_colour();
  Set_rubber_band_shape();
  Plotters[PREVIEW](Paintbrush_x, Paintbrush_y, colour);
  if (Relative_status()) Print_status(RELATIVE_ZERO, 0);
  Push(button + FIRST_SEGMENT);
  Push(colour);
  Push(Paintbrush_x);
  Push(Paintbrush_y);
  Push(Paintbrush_x);
  Push(Paintbrush_y);
}

void Knotted_lines_commit() {
  int y2 = Pop(), x2 = Pop(), y1 = Pop(), x1 = Pop();
  byte colour = (byte)Pop();
  int flags = Pop();
  if (Relative_status()) Print_status(RELATIVE_ZERO, 0);
  Rubber_band_erase(x1, y1, x2, y2);
  Restore_rubber_band_shape();
  // Each knot is drawn once: only the first segment stamps its start.
  if (flags & FIRST_SEGMENT) {
    Stamp(x1, y1, colour);
    flags &= ~FIRST_SEGMENT;
  }
  Draw_line(x1, y1, Paintbrush_x, Paintbrush_y, colour, PAINTBRUSH);
  Set_rubber_band_shape();
  Push(flags);
  Push(flags);
  Push(colour);
  Push(Paintbrush_x);
  Push(Paintbrush_y);
  Push(Paintbrush_x);
  Push(Paintbrush_y);
}

static void Knotted_click() {
  const int flags = Slot(6);
  if (Mouse_buttons == (flags & ~FIRST_SEGMENT)) {
    // Drop one flags entry: the next release commits a segment from the
    // last end.
    int values[6];
    for (int i = 0; i < 6; i++) values[i] = Pop();
    Pop();
    for (int i = 5; i >= 0; i--) Push(values[i]);
    return;
  }
  int y2 = Pop(), x2 = Pop(), y1 = Pop(), x1 = Pop();
  Operation_stack_depth = 0;
  Rubber_band_erase(x1, y1, x2, y2);
  Restore_rubber_band_shape();
  Show_cursor();
  Wait_buttons_change();
  Reset_status();
}

// ---------------------------------------------------------------- centred lines
// Placing the centre: button, x, y (depth 3); then button, cx, cy, xa, ya,
// xb, yb (depth 7): (xa, ya) the end of the last line drawn, (xb, yb) the
// rubber band's end.

static byte Button_colour(int button) { return button == 1 ? Fore_color : Back_color; }

static void Centred_press() {
  Begin_drawing();
  int button = Mouse_buttons;
  Press_colour();
  if (Relative_status()) Print_status(RELATIVE_ZERO, 0);
  Push(button);
  Push(Paintbrush_x);
  Push(Paintbrush_y);
}

static void Centred_move_centre() {
  Slot(1) = Paintbrush_x;
  Slot(0) = Paintbrush_y;
}

static void Centred_place() {
  Pop();
  Pop();
  int button = Pop();
  Plotters[PREVIEW](Paintbrush_x, Paintbrush_y, Button_colour(button));
  Set_rubber_band_shape();
  Push(button);
  for (int i = 0; i < 3; i++) {
    Push(Paintbrush_x);
    Push(Paintbrush_y);
  }
}

static void Centred_band() {
  const int cx = Slot(5), cy = Slot(4), xb = Slot(1), yb = Slot(0);
  if (xb == Paintbrush_x && yb == Paintbrush_y) return;
  const byte colour = Button_colour(Slot(6));
  Hide_cursor();
  Show_relative_coordinates(cx, cy);
  Draw_line(cx, cy, xb, yb, 0, ERASE);
  Plotters[PREVIEW](cx, cy, colour);
  Draw_line(cx, cy, Paintbrush_x, Paintbrush_y, colour, PREVIEW);
  Show_cursor();
  Slot(1) = Paintbrush_x;
  Slot(0) = Paintbrush_y;
}

static void Centred_click() {
  const int button = Slot(6), cx = Slot(5), cy = Slot(4), xa = Slot(3), ya = Slot(2), xb = Slot(1), yb = Slot(0);
  const byte colour = Button_colour(button);
  if (Mouse_buttons != button) {
    Operation_stack_depth = 0;
    Hide_cursor();
    Rubber_band_erase(cx, cy, xb, yb);
    Restore_rubber_band_shape();
    Reset_status();
    Show_cursor();
    Wait_buttons_change();
    return;
  }
  const int x = Paintbrush_x, y = Paintbrush_y;
  if (x == xa && y == ya && x == xb && y == yb) return;
  Hide_cursor();
  Rubber_band_erase(cx, cy, xb, yb);
  Restore_rubber_band_shape();
  Smear_restart = true;
  // The centre is stamped again for every line of the fan.
  Stamp(cx, cy, colour);
  Draw_line(cx, cy, x, y, colour, PAINTBRUSH);
  Set_rubber_band_shape();
  Plotters[PREVIEW](cx, cy, colour);
  Draw_line(cx, cy, x, y, colour, PREVIEW);
  Show_cursor();
  Slot(3) = Slot(1) = x;
  Slot(2) = Slot(0) = y;
}

// ---------------------------------------------------------------- curves
// First step: colour, x1, y1, x4, y4 (depth 5).  Three points: colour, P1,
// P2, P3, P4, M (depth 11).  Four points: colour, P1, P2, P3, P4 (depth 9).

struct Curve {
  int X1, Y1, X2, Y2, X3, Y3, X4, Y4;
};

static void Draw_curve_of(const Curve& c, byte colour, Plotter plotter) {
  Draw_curve(c.X1, c.Y1, c.X2, c.Y2, c.X3, c.Y3, c.X4, c.Y4, colour, plotter);
}

static void Curve_press() {
  Begin_drawing();
  byte colour = Press_colour();
  if (!Paintbrush_preview_off) {
    Paintbrush_preview_off = true;
    Preview_switched_off = true;
  }
  Plotters[PREVIEW](Paintbrush_x, Paintbrush_y, colour);
  if (Relative_status()) Print_status(RELATIVE_ZERO, 0);
  Push(colour);
  Push(Paintbrush_x);
  Push(Paintbrush_y);
  Push(Paintbrush_x);
  Push(Paintbrush_y);
}

static void Preview_back_on() {
  if (Preview_switched_off) Paintbrush_preview_off = false;
  Preview_switched_off = false;
}

// Pops the first step's values and takes its rubber band off the screen.
static byte End_points(Curve* c) {
  int y4 = Pop(), x4 = Pop();
  c->Y1 = Pop();
  c->X1 = Pop();
  byte colour = (byte)Pop();
  Rubber_band_erase(c->X1, c->Y1, x4, y4);
  c->X4 = Paintbrush_x;
  c->Y4 = Paintbrush_y;
  return colour;
}

static void Push_curve(byte colour, const Curve& c) {
  Push(colour);
  Push(c.X1);
  Push(c.Y1);
  Push(c.X2);
  Push(c.Y2);
  Push(c.X3);
  Push(c.Y3);
  Push(c.X4);
  Push(c.Y4);
}

// Reads colour and curve with `extra` values above them on the stack.
static byte Stacked_curve(Curve* c, int extra) {
  c->Y4 = Slot(extra + 0);
  c->X4 = Slot(extra + 1);
  c->Y3 = Slot(extra + 2);
  c->X3 = Slot(extra + 3);
  c->Y2 = Slot(extra + 4);
  c->X2 = Slot(extra + 5);
  c->Y1 = Slot(extra + 6);
  c->X1 = Slot(extra + 7);
  return (byte)Slot(extra + 8);
}

static void Store_control_points(const Curve& c, int extra) {
  Slot(extra + 2) = c.Y3;
  Slot(extra + 3) = c.X3;
  Slot(extra + 4) = c.Y2;
  Slot(extra + 5) = c.X2;
}

static void Through_point(Curve* c, int mx, int my) {
  Curve_3_control_points(c->X1, c->Y1, c->X4, c->Y4, mx, my, &c->X2, &c->Y2, &c->X3, &c->Y3);
}

static void Curve3_release() {
  Curve c;
  byte colour = End_points(&c);
  Through_point(&c, Paintbrush_x, Paintbrush_y);
  Draw_curve_of(c, colour, PREVIEW);
  Reset_status();
  Show_coordinates();
  Push_curve(colour, c);
  Push(Paintbrush_x);
  Push(Paintbrush_y);
}

static void Curve3_move() {
  if (Slot(1) == Paintbrush_x && Slot(0) == Paintbrush_y) return;
  Curve c;
  byte colour = Stacked_curve(&c, 2);
  Hide_cursor();
  Draw_curve_of(c, colour, ERASE);
  Through_point(&c, Paintbrush_x, Paintbrush_y);
  Draw_curve_of(c, colour, PREVIEW);
  Show_cursor();
  Store_control_points(c, 2);
  Slot(1) = Paintbrush_x;
  Slot(0) = Paintbrush_y;
}

static void Curve3_finish() {
  Curve c;
  byte colour = Stacked_curve(&c, 2);
  Operation_stack_depth = 0;
  Preview_back_on();
  Draw_curve_of(c, colour, ERASE);
  Through_point(&c, Paintbrush_x, Paintbrush_y);
  Draw_curve_of(c, colour, PAINTBRUSH);
  Wait_buttons_change();
}

static void Markers(const Curve& c) {
  Draw_marker(c.X2, c.Y2);
  Draw_marker(c.X3, c.Y3);
}

static void Curve4_release() {
  Curve c;
  byte colour = End_points(&c);
  Curve_4_control_points(c.X1, c.Y1, c.X4, c.Y4, &c.X2, &c.Y2, &c.X3, &c.Y3);
  Draw_curve_of(c, colour, PREVIEW);
  Markers(c);
  if (!Cursor_hidden_saved) {
    Saved_cursor_hidden = Cursor_hidden;
    Cursor_hidden_saved = true;
  }
  Cursor_hidden = false;
  Reset_status();
  Show_coordinates();
  Push_curve(colour, c);
}

static void Curve4_drag() {
  Curve c;
  byte colour = Stacked_curve(&c, 0);
  const int x = Paintbrush_x, y = Paintbrush_y;
  bool second = !(Distance(c.X2, c.Y2, x, y) < Distance(c.X3, c.Y3, x, y));
  int* px = second ? &c.X3 : &c.X2;
  int* py = second ? &c.Y3 : &c.Y2;
  if (*px == x && *py == y) return;
  Hide_cursor();
  Markers(c);
  Draw_curve_of(c, colour, ERASE);
  *px = x;
  *py = y;
  Draw_curve_of(c, colour, PREVIEW);
  Markers(c);
  Show_cursor();
  Store_control_points(c, 0);
}

static void Curve4_finish() {
  Curve c;
  byte colour = Stacked_curve(&c, 0);
  Operation_stack_depth = 0;
  Markers(c);
  if (Cursor_hidden_saved) Cursor_hidden = Saved_cursor_hidden;
  Cursor_hidden_saved = false;
  Preview_back_on();
  Draw_curve_of(c, colour, ERASE);
  Draw_curve_of(c, colour, PAINTBRUSH);
  Wait_buttons_change();
}

// ---------------------------------------------------------------- registration

enum { NONE = 0, LEFT = 1, RIGHT = 2 };

void Register_line_operations() {
  const bool hide = true, show = false;
  Register_abandon_routine(Abandon_line_gesture);
  for (int op : {OP_CONTINUOUS_DRAW, OP_DISCONTINUOUS_DRAW}) {
    bool continuous = op == OP_CONTINUOUS_DRAW;
    Register_action(op, LEFT, 0, continuous ? Continuous_press : Discontinuous_press, hide);
    Register_action(op, RIGHT, 0, continuous ? Continuous_press : Discontinuous_press, hide);
    Register_action(op, NONE, 2, Stroke_end, show);
    Register_action(op, LEFT, 2, continuous ? Continuous_move_left : Discontinuous_move_left, show);
    Register_action(op, RIGHT, 2, continuous ? Continuous_move_right : Discontinuous_move_right, show);
  }

  Register_action(OP_DOT_DRAW, LEFT, 0, Dot_press, hide);
  Register_action(OP_DOT_DRAW, RIGHT, 0, Dot_press, hide);
  Register_action(OP_DOT_DRAW, NONE, 1, Dot_release, show);

  Register_action(OP_LINE, LEFT, 0, Line_press, hide);
  Register_action(OP_LINE, RIGHT, 0, Line_press, hide);
  Register_action(OP_LINE, NONE, 5, Line_release, hide);
  Register_action(OP_LINE, LEFT, 5, Line_rubber_band, show);
  Register_action(OP_LINE, RIGHT, 5, Line_rubber_band, show);

  Register_action(OP_KNOTTED_LINES, LEFT, 0, Knotted_lines_press, hide);
  Register_action(OP_KNOTTED_LINES, RIGHT, 0, Knotted_lines_press, hide);
  Register_action(OP_KNOTTED_LINES, NONE, 6, Knotted_lines_commit, hide);
  Register_action(OP_KNOTTED_LINES, LEFT, 6, Line_rubber_band, show);
  Register_action(OP_KNOTTED_LINES, RIGHT, 6, Line_rubber_band, show);
  Register_action(OP_KNOTTED_LINES, NONE, 7, Line_rubber_band, show);
  Register_action(OP_KNOTTED_LINES, LEFT, 7, Knotted_click, hide);
  Register_action(OP_KNOTTED_LINES, RIGHT, 7, Knotted_click, hide);

  Register_action(OP_CENTERED_LINES, LEFT, 0, Centred_press, hide);
  Register_action(OP_CENTERED_LINES, RIGHT, 0, Centred_press, hide);
  Register_action(OP_CENTERED_LINES, NONE, 3, Centred_place, hide);
  Register_action(OP_CENTERED_LINES, LEFT, 3, Centred_move_centre, show);
  Register_action(OP_CENTERED_LINES, RIGHT, 3, Centred_move_centre, show);
  Register_action(OP_CENTERED_LINES, NONE, 7, Centred_band, show);
  Register_action(OP_CENTERED_LINES, LEFT, 7, Centred_click, show);
  Register_action(OP_CENTERED_LINES, RIGHT, 7, Centred_click, show);

  for (int op : {OP_CURVE_3_POINTS, OP_CURVE_4_POINTS}) {
    Register_action(op, LEFT, 0, Curve_press, hide);
    Register_action(op, RIGHT, 0, Curve_press, hide);
    Register_action(op, LEFT, 5, Line_rubber_band, show);
    Register_action(op, RIGHT, 5, Line_rubber_band, show);
  }
  Register_action(OP_CURVE_3_POINTS, NONE, 5, Curve3_release, hide);
  Register_action(OP_CURVE_3_POINTS, NONE, 11, Curve3_move, show);
  Register_action(OP_CURVE_3_POINTS, LEFT, 11, Curve3_finish, hide);
  Register_action(OP_CURVE_3_POINTS, RIGHT, 11, Curve3_finish, hide);
  Register_action(OP_CURVE_4_POINTS, NONE, 5, Curve4_release, hide);
  Register_action(OP_CURVE_4_POINTS, LEFT, 9, Curve4_drag, show);
  Register_action(OP_CURVE_4_POINTS, RIGHT, 9, Curve4_finish, hide);
}
