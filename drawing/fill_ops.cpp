// The flood fill, replace colour, spray and gradient operations: polled
// state machines whose state is the depth of the operation stack (see the
// stack layouts beside each).
#include <cstdlib>

#include "core/settings.h"
#include "display/input.h"
#include "core/operation.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "display/view.h"
#include "drawing/effects.h"
#include "drawing/fill.h"
#include "drawing/gradient.h"
#include "drawing/line.h"
#include "drawing/paintbrush.h"
#include "drawing/shapes.h"
#include "drawing/spray.h"
#include "history/backup.h"
#include "drawing/engine.h"
#include "display/status.h"
#include "platform/keys.h"

// Status texts; 0xF1 is the font's plus-minus.
static const char RADIUS_ZERO[] = "Radius:   0    ";
static const char RELATIVE_ZERO[] = "X:\xF1   0   Y:\xF1   0";
static const char LIGHT_POINT[] = "X:        Y:";
static const char STATUS_BLANK[] = "X:       Y:             ";
static const char SIZE_ONE[] = "\x1D:   1   \x12:   1";  // left-right and up-down arrows
static const char STATUS_SHORT[] = "X:       Y:";

// Reads the value pushed n steps ago (0 = the top).
static int& Slot(int n) { return Operation_stack[Operation_stack_depth - n]; }

enum { NONE = 0, LEFT = 1, RIGHT = 2 };

// ---------------------------------------------------------------- flood fill, replace colour
// Both finish within their press.

static void Flood_fill_left() {
  Active_shade_lookup = Shade_forward;
  Flood_fill(Fore_color);
  Show_cursor();
  Wait_buttons_change();
}

static void Flood_fill_right() {
  Active_shade_lookup = Shade_backward;
  Flood_fill(Back_color);
  Show_cursor();
  Wait_buttons_change();
}

static void Replace_left() {
  Backup_main_page();
  Replace_color(Fore_color);
  Show_cursor();
  Wait_buttons_change();
}

static void Replace_right() {
  Backup_main_page();
  Replace_color(Back_color);
  Show_cursor();
  Wait_buttons_change();
}

// ---------------------------------------------------------------- spray
// Stack: x, y, button (depth 3).  Bursts on every turn the button is held.

static void Spray_press(int button) {
  Start_gesture();
  Backup_main_page();
  Active_shade_lookup = button == LEFT ? Shade_forward : Shade_backward;
  Spray_once(button);
  Push(Paintbrush_x);
  Push(Paintbrush_y);
  Push(button);
}
static void Spray_press_left() { Spray_press(LEFT); }
static void Spray_press_right() { Spray_press(RIGHT); }

static void Spray_held() {
  int button = Pop(), y = Pop(), x = Pop();
  if (Menu_visible && (x != Paintbrush_x || y != Paintbrush_y)) Show_coordinates();
  Spray_once(button);
  Push(Paintbrush_x);
  Push(Paintbrush_y);
  Push(button);
}

static void Spray_release() { Operation_stack_depth -= 3; }

// ---------------------------------------------------------------- gradient spheres and ellipses
// Stack: button, colour, cx, cy, x, y (depth 6) while the shape is dragged,
// (x, y) defining it; then the light point lx, ly on top (depth 8).

static bool Preview_switch_saved;
static bool Saved_preview_off;

static void Restore_preview_switch() {
  if (Preview_switch_saved) Paintbrush_preview_off = Saved_preview_off;
  Preview_switch_saved = false;
}

void Abandon_fill_gesture() {
  Restore_preview_switch();
  // The rectangle's size or the direction's offsets would stay on the line.
  if (Current_operation == OP_GRADIENT_RECTANGLE && Operation_stack_depth > 0 && Relative_status())
    Print_status(STATUS_BLANK, 0);
}

// The press steps every gradient tool shares: the button's colour and
// lookup, a PREVIEW pixel at the press, the status text when relative, and
// button, colour, x, y, x, y pushed.
static void Push_gradient_start(const char* relative_text) {
  const int button = Mouse_buttons;
  byte colour;
  if (button == LEFT) {
    Active_shade_lookup = Shade_forward;
    colour = Fore_color;
  } else {
    Active_shade_lookup = Shade_backward;
    colour = Back_color;
  }
  Plotters[PREVIEW](Paintbrush_x, Paintbrush_y, colour);
  if (Relative_status()) Print_status(relative_text, 0);
  Push(button);
  Push(colour);
  Push(Paintbrush_x);
  Push(Paintbrush_y);
  Push(Paintbrush_x);
  Push(Paintbrush_y);
}

static void Gradient_press(const char* relative_text) {
  Start_gesture();
  Backup_main_page();
  if (!Preview_switch_saved) {
    Saved_preview_off = Paintbrush_preview_off;
    Preview_switch_saved = true;
  }
  Paintbrush_preview_off = true;
  Push_gradient_start(relative_text);
}
static void Sphere_press() { Gradient_press(RADIUS_ZERO); }
static void Gradient_ellipse_press() { Gradient_press(RELATIVE_ZERO); }

struct Gradient_shape {
  int Button;
  byte Colour;
  int Cx, Cy, X, Y;
};

// The shape's values with `extra` values above them on the stack.
static Gradient_shape Stacked_shape(int extra) {
  Gradient_shape g;
  g.Y = Slot(extra + 0);
  g.X = Slot(extra + 1);
  g.Cy = Slot(extra + 2);
  g.Cx = Slot(extra + 3);
  g.Colour = (byte)Slot(extra + 4);
  g.Button = Slot(extra + 5);
  return g;
}

static void Shape_outline(const Gradient_shape& g, bool sphere, Plotter plotter) {
  if (sphere) {
    int64_t R2 = Squared_distance(g.Cx, g.Cy, g.X, g.Y);
    Draw_circle(g.Cx, g.Cy, int(Integer_sqrt(R2)), R2, g.Colour, plotter);
  } else {
    Draw_ellipse(g.Cx, g.Cy, std::abs(g.X - g.Cx), std::abs(g.Y - g.Cy), g.Colour, plotter);
  }
}

static void Plain_fill(const Gradient_shape& g, bool sphere, byte colour) {
  if (sphere) {
    int64_t R2 = Squared_distance(g.Cx, g.Cy, g.X, g.Y);
    Fill_circle(g.Cx, g.Cy, int(Integer_sqrt(R2)), R2, colour);
  } else {
    Fill_ellipse(g.Cx, g.Cy, std::abs(g.X - g.Cx), std::abs(g.Y - g.Cy), colour);
  }
}

static void Reset_status() {
  if (Relative_status()) Print_status(STATUS_BLANK, 0);
  Show_coordinates();
}

static void Gradient_shape_release(bool sphere) {
  const Gradient_shape g = Stacked_shape(0);
  if (g.Button == RIGHT) {
    // The right button fills the shape plainly at once.
    Operation_stack_depth = 0;
    Shape_outline(g, sphere, ERASE);
    Restore_preview_switch();
    Cursor_shape = Cursor_shape_of(Current_operation);
    Plain_fill(g, sphere, Back_color);
    Reset_status();
    return;
  }
  // The left button keeps the shape and asks for the light point.
  Cursor_shape = CURSOR_CROSS_HAIR;
  Push(Paintbrush_x);
  Push(Paintbrush_y);
  Draw_marker(g.Cx, g.Cy);
  if (Menu_visible) Print_status(Relative_status() ? LIGHT_POINT : STATUS_BLANK, 0);
  Show_relative_coordinates(g.Cx, g.Cy);
}
static void Sphere_release() { Gradient_shape_release(true); }
static void Gradient_ellipse_release() { Gradient_shape_release(false); }

static void Light_point_move() {
  if (Slot(1) == Paintbrush_x && Slot(0) == Paintbrush_y) return;
  const Gradient_shape g = Stacked_shape(2);
  Show_relative_coordinates(g.Cx, g.Cy);
  Slot(1) = Paintbrush_x;
  Slot(0) = Paintbrush_y;
}

static void Light_point_click(bool sphere) {
  const Gradient_shape g = Stacked_shape(2);
  Operation_stack_depth = 0;
  Draw_marker(g.Cx, g.Cy);
  Shape_outline(g, sphere, ERASE);
  Restore_preview_switch();
  Cursor_shape = Cursor_shape_of(Current_operation);
  // Only the button that drew the shape draws the gradient; the other one
  // abandons it.
  if (Mouse_buttons == g.Button) {
    if (sphere) {
      int64_t R2 = Squared_distance(g.Cx, g.Cy, g.X, g.Y);
      Gradient_sphere(g.Cx, g.Cy, int(Integer_sqrt(R2)), R2, Paintbrush_x, Paintbrush_y);
    } else {
      Gradient_ellipse(g.Cx, g.Cy, std::abs(g.X - g.Cx), std::abs(g.Y - g.Cy), Paintbrush_x, Paintbrush_y);
    }
  }
  Show_cursor();
  Wait_buttons_change();
  Reset_status();
}
static void Sphere_light_click() { Light_point_click(true); }
static void Gradient_ellipse_light_click() { Light_point_click(false); }

// ---------------------------------------------------------------- gradient rectangles
// Stack: button, colour, x1, y1, x2, y2 (depth 6) while the rectangle is
// dragged; the colour again once it is kept (depth 7), waiting for the
// direction; then the direction's start and end ax, ay, bx, by (depth 11)
// while that is dragged, so that the line's rubber band finds colour, ax,
// ay, bx, by on the top.  The rectangle shows as a one-pixel PREVIEW outline
// in the button's colour, which is all that colour is used for.

enum { RECTANGLE_DEPTH = 6, WAITING_DEPTH = 7, DIRECTION_DEPTH = 11 };

// The rectangle's values with `extra` values above them on the stack.
struct Gradient_box {
  int Button;
  byte Colour;
  int X1, Y1, X2, Y2;
};
static Gradient_box Stacked_box(int extra) {
  const Gradient_shape g = Stacked_shape(extra);
  return {g.Button, g.Colour, g.Cx, g.Cy, g.X, g.Y};
}

// The outline through `plotter`, each corner once at least (Draw_line leaves
// out its start point, which the previous side has plotted).
static void Box_outline(int x1, int y1, int x2, int y2, byte colour, Plotter plotter) {
  Plotters[plotter](x1, y1, colour);
  Draw_line(x1, y1, x2, y1, colour, plotter);
  Draw_line(x2, y1, x2, y2, colour, plotter);
  Draw_line(x2, y2, x1, y2, colour, plotter);
  Draw_line(x1, y2, x1, y1, colour, plotter);
}
static void Box_outline(const Gradient_box& b, Plotter plotter) {
  Box_outline(b.X1, b.Y1, b.X2, b.Y2, b.Colour, plotter);
}

// Escape ends the gesture as if it had never begun; a button still held
// must not start the next one.
static bool Escaped() {
  if (Key != KEY_ESC) return false;
  Cut_gesture_short();
  if (Mouse_buttons != NONE) Wait_buttons_change();
  Show_coordinates();
  return true;
}

// No backup yet: only a finished gesture changes the picture.
static void Box_press() {
  Start_gesture();
  Push_gradient_start(SIZE_ONE);
}

static void Box_band() {
  if (Escaped()) return;
  const Gradient_box b = Stacked_box(0);
  if (b.X2 == Paintbrush_x && b.Y2 == Paintbrush_y) return;
  Hide_cursor();
  Box_outline(b, ERASE);
  Box_outline(b.X1, b.Y1, Paintbrush_x, Paintbrush_y, b.Colour, PREVIEW);
  Rectangle_drag();
  Show_cursor();
}

static void Box_release() {
  Gradient_box b = Stacked_box(0);
  Box_outline(b, ERASE);
  b.X2 = Paintbrush_x;
  b.Y2 = Paintbrush_y;
  if (b.Button == RIGHT) {
    // As with the gradient shapes, the right button fills plainly at once.
    Operation_stack_depth = 0;
    Backup_main_page();
    Fill_rectangle(b.X1, b.Y1, b.X2, b.Y2, Back_color);
    if (Relative_status()) Print_status(STATUS_SHORT, 0);
    Show_coordinates();
    return;
  }
  Box_outline(b, PREVIEW);
  Slot(1) = b.X2;
  Slot(0) = b.Y2;
  Push(b.Colour);
  if (Relative_status()) Print_status(STATUS_SHORT, 0);
  Show_coordinates();
}

static void Direction_wait() {
  if (!Escaped()) Show_coordinates();
}

static void Direction_press() {
  const Gradient_box b = Stacked_box(1);
  if (Mouse_buttons != b.Button) {
    // The other button drops the rectangle.
    Operation_stack_depth = 0;
    Box_outline(b, ERASE);
    Show_cursor();
    Wait_buttons_change();
    Reset_status();
    return;
  }
  Plotters[PREVIEW](Paintbrush_x, Paintbrush_y, b.Colour);
  if (Relative_status()) Print_status(RELATIVE_ZERO, 0);
  Push(Paintbrush_x);
  Push(Paintbrush_y);
  Push(Paintbrush_x);
  Push(Paintbrush_y);
}

static void Direction_band() {
  if (Escaped()) return;
  if (Slot(1) == Paintbrush_x && Slot(0) == Paintbrush_y) return;
  Line_rubber_band();
  // The line's erasing may have taken pixels of the outline with it.
  Hide_cursor();
  Box_outline(Stacked_box(5), PREVIEW);
  Show_cursor();
}

static void Direction_release() {
  const int by = Slot(0), bx = Slot(1), ay = Slot(2), ax = Slot(3);
  const Gradient_box b = Stacked_box(5);
  Plotters[ERASE](ax, ay, 0);
  Draw_line(ax, ay, bx, by, 0, ERASE);
  if (ax == Paintbrush_x && ay == Paintbrush_y) {
    // No direction yet: the rectangle waits for another drag.
    Operation_stack_depth = WAITING_DEPTH;
    Box_outline(b, PREVIEW);
    Reset_status();
    return;
  }
  Operation_stack_depth = 0;
  Box_outline(b, ERASE);
  Backup_main_page();
  Gradient_rectangle(b.X1, b.Y1, b.X2, b.Y2, ax, ay, Paintbrush_x, Paintbrush_y);
  Reset_status();
}

// ---------------------------------------------------------------- registration

void Register_fill_operations() {
  const bool hide = true, show = false;
  Register_abandon_routine(Abandon_fill_gesture);
  Register_action(OP_FLOOD_FILL, LEFT, 0, Flood_fill_left, hide);
  Register_action(OP_FLOOD_FILL, RIGHT, 0, Flood_fill_right, hide);
  Register_action(OP_REPLACE_COLOR, LEFT, 0, Replace_left, hide);
  Register_action(OP_REPLACE_COLOR, RIGHT, 0, Replace_right, hide);

  // The burst hides the cursor itself.
  Register_action(OP_SPRAY, LEFT, 0, Spray_press_left, show);
  Register_action(OP_SPRAY, RIGHT, 0, Spray_press_right, show);
  Register_action(OP_SPRAY, NONE, 3, Spray_release, show);
  Register_action(OP_SPRAY, LEFT, 3, Spray_held, show);
  Register_action(OP_SPRAY, RIGHT, 3, Spray_held, show);

  struct Gradient_steps {
    int Op;
    Action Press, Band, Release, Click;
  };
  const Gradient_steps gradients[] = {
      {OP_GRADIENT_SPHERE, Sphere_press, Circle_rubber_band, Sphere_release, Sphere_light_click},
      {OP_GRADIENT_ELLIPSE, Gradient_ellipse_press, Ellipse_rubber_band, Gradient_ellipse_release,
       Gradient_ellipse_light_click},
  };
  for (const Gradient_steps& g : gradients) {
    Register_action(g.Op, LEFT, 0, g.Press, hide);
    Register_action(g.Op, RIGHT, 0, g.Press, hide);
    Register_action(g.Op, NONE, 6, g.Release, hide);
    Register_action(g.Op, LEFT, 6, g.Band, show);
    Register_action(g.Op, RIGHT, 6, g.Band, show);
    Register_action(g.Op, NONE, 8, Light_point_move, show);
    Register_action(g.Op, LEFT, 8, g.Click, hide);
    Register_action(g.Op, RIGHT, 8, g.Click, hide);
  }

  const int R = OP_GRADIENT_RECTANGLE;
  Register_action(R, LEFT, 0, Box_press, hide);
  Register_action(R, RIGHT, 0, Box_press, hide);
  Register_action(R, LEFT, RECTANGLE_DEPTH, Box_band, show);
  Register_action(R, RIGHT, RECTANGLE_DEPTH, Box_band, show);
  Register_action(R, NONE, RECTANGLE_DEPTH, Box_release, hide);
  Register_action(R, NONE, WAITING_DEPTH, Direction_wait, show);
  Register_action(R, LEFT, WAITING_DEPTH, Direction_press, hide);
  Register_action(R, RIGHT, WAITING_DEPTH, Direction_press, hide);
  Register_action(R, LEFT, DIRECTION_DEPTH, Direction_band, show);
  Register_action(R, RIGHT, DIRECTION_DEPTH, Direction_band, show);
  Register_action(R, NONE, DIRECTION_DEPTH, Direction_release, hide);
}
