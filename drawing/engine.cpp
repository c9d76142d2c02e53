// The operation engine's routines that reach the screen and the tools:
// selecting an operation, running the current entry, ending gestures, the
// coordinates on the status line and the magnifier's own operation.
#include "drawing/engine.h"
#include "drawing/aids.h"

#include <cstdio>
#include <cstring>

#include "core/settings.h"
#include "display/cursor.h"
#include "display/hooks.h"
#include "display/input.h"
#include "display/screen.h"
#include "display/status.h"
#include "display/view.h"
#include "drawing/brush.h"
#include "drawing/effects.h"
#include "drawing/paintbrush.h"
#include "drawing/pipette.h"
#include "core/operation.h"

static void Magnifier_click();

enum { ABANDON_ROUTINE_MAX = 16 };
static Action Abandon_routines[ABANDON_ROUTINE_MAX];
static int Abandon_routine_count;

void Init_operation_table() {
  for (int op = 0; op < OPERATION_COUNT; op++)
    for (int m = 0; m < MOUSE_STATE_COUNT; m++)
      for (int d = 0; d < STACK_DEPTH_COUNT; d++) Operation_table[op][m][d] = {0, Show_coordinates};
  Abandon_routine_count = 0;
  Register_magnifier_actions();
}

void Register_abandon_routine(Action routine) {
  if (!routine) return;
  for (int i = 0; i < Abandon_routine_count; i++)
    if (Abandon_routines[i] == routine) return;
  if (Abandon_routine_count < ABANDON_ROUTINE_MAX) Abandon_routines[Abandon_routine_count++] = routine;
}

void Abandon_gesture() {
  for (int i = 0; i < Abandon_routine_count; i++) Abandon_routines[i]();
}

void Register_magnifier_actions() {
  Register_action(OP_MAGNIFIER, 1, 0, Magnifier_click, true);
  Register_action(OP_MAGNIFIER, 2, 0, Magnifier_click, true);
}

void Run_current_operation() {
  const Operation_entry* entry = Current_operation_entry();
  if (!entry || !entry->Run) return;
  // An aid switched during a gesture waits for the next one.
  if (Operation_stack_depth == 0) Latch_drawing_aids();
  Recheck_blends();
  if (entry->Hide_cursor) Hide_cursor();
  entry->Run();
  if (entry->Hide_cursor) Show_cursor();
}

void Select_operation(int op) {
  if (op < 0 || op >= OPERATION_COUNT) return;
  // A gesture cut short leaves its rubber band or markers on screen and its
  // switches changed; the routines restore the switches while the cursor is
  // off (its preview depends on the paintbrush kind), the redraw the screen.
  const bool abandoning = Operation_stack_depth > 0;
  const bool was_shown = Cursor_shown;
  if (abandoning) {
    Hide_cursor();
    Abandon_gesture();
  }
  Brush_rotation_preview = false;
  if (Is_temporary_operation(op)) {
    // Choosing the temporary tool that is already current keeps the way back;
    // otherwise it would return to itself and never end.
    if (op != Current_operation) Previous_operation = Current_operation;
    Current_operation = op;
  } else {
    Previous_operation = Current_operation = op;
  }
  Cursor_shape = Cursor_shape_of(op);
  Operation_stack_depth = 0;
  if (abandoning) {
    // An open window covers the picture; closing it redraws.
    if (!Window_open) Redraw_picture();
    if (was_shown) Show_cursor();
  }
}

void Cut_gesture_short() {
  if (Operation_stack_depth == 0) return;
  const bool was_shown = Cursor_shown;
  Hide_cursor();
  Abandon_gesture();
  Brush_rotation_preview = false;
  Operation_stack_depth = 0;
  if (!Window_open) Redraw_picture();
  if (was_shown) Show_cursor();
}

void Start_gesture() {
  // Magnifier_x is kept up to date with the magnifier off too, so the flag
  // also needs Magnifier_on to mean what it says.
  Started_in_magnifier = Magnifier_on && Mouse_x >= Magnifier_x;
  Smear_restart = true;
}

// The last `width` characters of the number, right-aligned.
static void Format_number(int value, int width, char* out) {
  char digits[16];
  int n = std::snprintf(digits, sizeof digits, "%d", value);
  if (n < 0) n = 0;
  const char* tail = n > width ? digits + (n - width) : digits;
  int length = n > width ? width : n;
  // Right-aligned by hand: the compiler cannot see that the tail fits.
  std::memset(out, ' ', width - length);
  std::memcpy(out + (width - length), tail, length);
  out[width] = 0;
}

void Format_relative(int current, int start, char out[6]) {
  int64_t d = int64_t(current) - start;
  if (d == 0) {
    std::snprintf(out, 6, "%c   0", char(0xF1));
    return;
  }
  out[0] = d > 0 ? '+' : '-';
  Format_number(int(d > 0 ? d % 1000000000 : -d % 1000000000), 4, out + 1);
}

void Show_coordinates() {
  // A held cursor means a window owns the screen: its status line is not
  // ours; a command's message stays until the pointer moves.
  if (!Menu_visible || Cursor_held || Status_message.Held) return;
  char text[8];
  if (Current_operation == OP_REPLACE_COLOR || Current_operation == OP_PIPETTE) {
    Read_pipette_color();
    int color = Pipette_color;
    Format_number(color, 3, text);
    Print_text(178, Status_y, text, Menu_black, Menu_light);
    Print_text(170, Status_y, " ", Menu_black, byte(color));
  }
  Format_number(Paintbrush_x, 4, text);
  Print_text(34, Status_y, text, Menu_black, Menu_light);
  Format_number(Paintbrush_y, 4, text);
  Print_text(106, Status_y, text, Menu_black, Menu_light);
}

bool Relative_status() { return Settings.Coordinates == 1 && Menu_visible; }

void Show_relative_coordinates(int x0, int y0) {
  if (Settings.Coordinates == 2) {
    Show_coordinates();
    return;
  }
  if (!Menu_visible) return;
  char field[6];
  Format_relative(Paintbrush_x, x0, field);
  Print_status(field, 2);
  Format_relative(Paintbrush_y, y0, field);
  Print_status(field, 12);
}

// ---------------------------------------------------------------- OP_MAGNIFIER

// The click of OP_MAGNIFIER: waits for the release, magnifies around the
// clicked point and goes back to the operation it interrupted.
static void Magnifier_click() {
  int x = Mouse_x, y = Mouse_y;
  Wait_buttons_change();
  Magnifier_on_at(x, y);
  Select_operation(Previous_operation);
}

void Print_coordinates() {
  if (!Bar_on_screen()) return;
  if (Current_operation == OP_REPLACE_COLOR || Current_operation == OP_PIPETTE)
    Print_status("X:       Y:       (    )", 0);
  else Print_status("X:       Y:             ", 0);
  Show_coordinates();
}

// ---------------------------------------------------------------- hooks

static void Preview(int x, int y, byte color) { Draw_paintbrush(x, y, color, true); }

void Install_drawing_hooks() {
  Upper_hooks.Draw_paintbrush_preview = Preview;
  Upper_hooks.Erase_paintbrush_preview = Erase_paintbrush_preview;
  Upper_hooks.Snap_to_grid = Snap_to_grid;
}
