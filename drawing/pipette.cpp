// The pipette and the picture adjustment (see pipette.h).
#include "drawing/pipette.h"

#include <cstring>

#include "core/settings.h"
#include "display/input.h"
#include "core/operation.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "display/view.h"
#include "drawing/paintbrush.h"
#include "history/backup.h"
#include "palette/color_match.h"
#include "drawing/engine.h"
#include "display/status.h"

int Pipette_color = -1;
int Pipette_x = -1, Pipette_y = -1;

static const char STATUS_COLOUR[] = "X:       Y:       (    )";
static const char STATUS_BLANK[] = "X:       Y:             ";
static const char RELATIVE_ZERO[] = "X:\xF1   0   Y:\xF1   0";

void Read_pipette_color() {
  const int x = Paintbrush_x, y = Paintbrush_y;
  int color = 0;
  if (Main_page.Pixels && x >= 0 && y >= 0 && x < Main_page.Width && y < Main_page.Height)
    color = Main_page.Pixels[int64_t(y) * Main_page.Width + x];
  Pipette_color = color;
  Pipette_x = x;
  Pipette_y = y;
}

void Enter_pipette() {
  Pipette_color = -1;
  const int previous = Current_operation;
  Hide_cursor();
  if (Paintbrush_shape != POINT) {
    Shape_to_restore = Paintbrush_shape;
    Paintbrush_shape = POINT;
  }
  Select_operation(OP_PIPETTE);
  if (previous != OP_REPLACE_COLOR && Mouse_y < Menu_top && Menu_visible) Print_status(STATUS_COLOUR, 0);
  Show_cursor();
}

void Leave_pipette() {
  Hide_cursor();
  if (Previous_operation != OP_REPLACE_COLOR && Mouse_y < Menu_top && Menu_visible) Print_status(STATUS_BLANK, 0);
  if (Current_operation == OP_PIPETTE) {
    Select_operation(Previous_operation);
    // Flood fill and replace colour show POINT themselves; the kind waits in
    // Shape_to_restore until they are left.
    const bool picking = Current_operation == OP_FLOOD_FILL || Current_operation == OP_REPLACE_COLOR;
    if (Paintbrush_shape == POINT && !picking) Paintbrush_shape = Shape_to_restore;
  }
  Show_cursor();
}

// ---------------------------------------------------------------- operation 16
// Stack: the button (depth 1).

// The menu bar shows the new colours on its own.
static void Set_fore(int color) { Fore_color = byte(color); }
static void Set_back(int color) { Back_color = byte(color); }

// The colour under the press itself: the one read before may belong to
// where the pointer was a turn earlier (or be the -1 of a fresh choice).
static void Pipette_left_press() {
  Read_pipette_color();
  Set_fore(Pipette_color);
  Push(1);
}

static void Pipette_right_press() {
  Read_pipette_color();
  Set_back(Pipette_color);
  Push(2);
}

static void Pipette_drag(bool fore) {
  const int last_x = Pipette_x, last_y = Pipette_y;
  Read_pipette_color();
  if (Pipette_x == last_x && Pipette_y == last_y) return;
  Hide_cursor();
  if (fore && Fore_color != Pipette_color) Set_fore(Pipette_color);
  if (!fore && Back_color != Pipette_color) Set_back(Pipette_color);
  // The coordinates with the colour number at column 20 and its sample.
  if (Menu_visible) Show_coordinates();
  Show_cursor();
}
static void Pipette_drag_left() { Pipette_drag(true); }
static void Pipette_drag_right() { Pipette_drag(false); }

static void Pipette_release() {
  const int button = Pop();
  if (Pipette_color >= 0) {
    if (button == 1) {
      if (Fore_color != Pipette_color) Set_fore(Pipette_color);
    } else {
      Set_back(Pipette_color);
    }
  }
  // Back to the tool it interrupted; the menu bar then releases its button.
  if (Current_operation == OP_PIPETTE) Leave_pipette();
}

// ---------------------------------------------------------------- operation 25
// Stack: x0, y0, x, y (depth 4).

int Wrapped_shift(int d, int n) {
  if (n <= 0) return 0;
  if (d >= 0) return d % n;
  return n - (-d % n);
}

void Shift_picture(int dx, int dy) {
  const int w = Main_page.Width, h = Main_page.Height;
  const byte* source = Previous_pixels;
  if (!source || !Main_page.Pixels || source == Main_page.Pixels || w <= 0 || h <= 0) return;
  if (Main_backups.Count < 2 || Main_backups.Pages[1].Width != w || Main_backups.Pages[1].Height != h) return;
  dx = Wrapped_shift(dx, w);
  dy = Wrapped_shift(dy, h);
  for (int y = 0; y < h; y++) {
    const byte* from = source + int64_t(y) * w;
    byte* to = Main_page.Pixels + int64_t((y + dy) % h) * w;
    // Row y moves to row y + dy, its columns rotated right by dx.
    std::memcpy(to + dx, from, size_t(w - dx));
    std::memcpy(to, from + (w - dx), size_t(dx));
  }
}

static bool Adjust_saved_hidden = false;
static bool Adjust_hidden_saved = false;

static void Adjust_press() {
  Start_gesture();
  // Every move rebuilds the picture from the state before the press: with
  // no backup that state would be an older one, so the drag is refused.
  if (!Backup_main_page()) return;
  Push(Paintbrush_x);
  Push(Paintbrush_y);
  Push(Paintbrush_x);
  Push(Paintbrush_y);
  Adjust_saved_hidden = Cursor_hidden;
  Adjust_hidden_saved = true;
  Cursor_hidden = true;
  if (Relative_status()) Print_status(RELATIVE_ZERO, 0);
}

static int& Slot(int n) { return Operation_stack[Operation_stack_depth - n]; }

static void Adjust_drag() {
  if (Slot(1) == Paintbrush_x && Slot(0) == Paintbrush_y) return;
  const int x0 = Slot(3), y0 = Slot(2);
  const int dx = Wrapped_shift(Paintbrush_x - x0, Main_page.Width);
  const int dy = Wrapped_shift(Paintbrush_y - y0, Main_page.Height);
  Hide_cursor();
  Show_relative_coordinates(x0, y0);
  Shift_picture(dx, dy);
  Redraw_picture();
  Show_cursor();
  Slot(1) = Paintbrush_x;
  Slot(0) = Paintbrush_y;
}

static void Restore_cursor_hidden() {
  if (Adjust_hidden_saved) Cursor_hidden = Adjust_saved_hidden;
  Adjust_hidden_saved = false;
}

void Abandon_adjust_gesture() { Restore_cursor_hidden(); }

static void Adjust_release() {
  Restore_cursor_hidden();
  Operation_stack_depth -= 4;
  if (Relative_status()) {
    Print_status(STATUS_BLANK, 0);
    Show_coordinates();
  }
}

// ---------------------------------------------------------------- registration

enum { NONE = 0, LEFT = 1, RIGHT = 2 };

void Register_pipette_operations() {
  const bool hide = true, show = false;
  Register_action(OP_PIPETTE, LEFT, 0, Pipette_left_press, hide);
  Register_action(OP_PIPETTE, RIGHT, 0, Pipette_right_press, show);
  Register_action(OP_PIPETTE, NONE, 1, Pipette_release, hide);
  Register_action(OP_PIPETTE, LEFT, 1, Pipette_drag_left, show);
  Register_action(OP_PIPETTE, RIGHT, 1, Pipette_drag_right, show);

  Register_action(OP_ADJUST_PICTURE, LEFT, 0, Adjust_press, hide);
  Register_action(OP_ADJUST_PICTURE, RIGHT, 0, Adjust_press, hide);
  Register_action(OP_ADJUST_PICTURE, NONE, 4, Adjust_release, hide);
  Register_action(OP_ADJUST_PICTURE, LEFT, 4, Adjust_drag, show);
  Register_action(OP_ADJUST_PICTURE, RIGHT, 4, Adjust_drag, show);
  Register_abandon_routine(Abandon_adjust_gesture);
}
