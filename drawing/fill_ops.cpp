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

// Status texts; 0xF1 is the font's plus-minus.
static const char RADIUS_ZERO[] = "Radius:   0    ";
static const char RELATIVE_ZERO[] = "X:\xF1   0   Y:\xF1   0";
static const char LIGHT_POINT[] = "X:        Y:";
static const char STATUS_BLANK[] = "X:       Y:             ";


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

void Abandon_fill_gesture() { Restore_preview_switch(); }

static void Gradient_press(const char* relative_text) {
  const int button = Mouse_buttons;
  Start_gesture();
  Backup_main_page();
  byte colour;
  if (button == LEFT) {
    Active_shade_lookup = Shade_forward;
    colour = Fore_color;
  } else {
    Active_shade_lookup = Shade_backward;
    colour = Back_color;
  }
  if (!Preview_switch_saved) {
    Saved_preview_off = Paintbrush_preview_off;
    Preview_switch_saved = true;
  }
  Paintbrush_preview_off = true;
  Plotters[PREVIEW](Paintbrush_x, Paintbrush_y, colour);
  if (Relative_status()) Print_status(relative_text, 0);
  Push(button);
  Push(colour);
  Push(Paintbrush_x);
  Push(Paintbrush_y);
  Push(Paintbrush_x);
  Push(Paintbrush_y);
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
    Cursor_shape = Cursor_shape_table[Current_operation];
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
  Cursor_shape = Cursor_shape_table[Current_operation];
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

// ---------------------------------------------------------------- registration

void Register_fill_operations() {
  const bool hide = true, show = false;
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
}
