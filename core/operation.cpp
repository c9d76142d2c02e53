// Operation table, stack and selection, and the status-line coordinates.
#include "core/operation.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "display/cursor.h"
#include "display/screen.h"
#include "display/view.h"

Operation_entry Operation_table[OPERATION_COUNT][MOUSE_STATE_COUNT][STACK_DEPTH_COUNT];
int Operation_stack[STACK_DEPTH_COUNT];
byte Operation_stack_depth = 0;
int Current_operation = OP_CONTINUOUS_DRAW;
int Previous_operation = OP_CONTINUOUS_DRAW;
bool Started_in_magnifier = false;
int Freehand_mode = OP_CONTINUOUS_DRAW;
int Line_mode = OP_LINE;
int Curve_mode = OP_CURVE_3_POINTS;
int Shown_color = 0;
int Shown_color_x = -1, Shown_color_y = -1;

const byte Cursor_shape_table[OPERATION_COUNT] = {
    1, 1, 1, 1, 1, 1, 8, 8, 1, 1, 1, 1, 1, 1, 8, 1,  // 0..15
    2, 9, 1, 1, 1, 1, 1, 1, 1, 4, 1, 1, 10, 8, 1, 0, // 16..31
};
static_assert(sizeof(Cursor_shape_table) == OPERATION_COUNT, "one cursor shape per operation");

void Init_operation_table() {
  for (int op = 0; op < OPERATION_COUNT; op++)
    for (int m = 0; m < MOUSE_STATE_COUNT; m++)
      for (int d = 0; d < STACK_DEPTH_COUNT; d++) Operation_table[op][m][d] = {0, Show_coordinates};
}

void Register_action(int operation, int mouse_state, int depth, Action action, bool hide_cursor) {
  if (operation < 0 || operation >= OPERATION_COUNT || mouse_state < 0 || mouse_state >= MOUSE_STATE_COUNT ||
      depth < 0 || depth >= STACK_DEPTH_COUNT || !action)
    return;
  Operation_table[operation][mouse_state][depth] = {byte(hide_cursor ? 1 : 0), action};
}

const Operation_entry* Current_operation_entry() {
  if (Mouse_buttons < 0 || Mouse_buttons >= MOUSE_STATE_COUNT) return nullptr;
  if (Current_operation < 0 || Current_operation >= OPERATION_COUNT) return nullptr;
  if (Operation_stack_depth >= STACK_DEPTH_COUNT) return nullptr;
  return &Operation_table[Current_operation][Mouse_buttons][Operation_stack_depth];
}

void Run_current_operation() {
  const Operation_entry* entry = Current_operation_entry();
  if (!entry || !entry->Run) return;
  if (entry->Hide_cursor) Hide_cursor();
  entry->Run();
  if (entry->Hide_cursor) Show_cursor();
}

void Push(int value) {
  if (Operation_stack_depth + 1 >= STACK_DEPTH_COUNT) return;
  Operation_stack[++Operation_stack_depth] = value;
}

int Pop() {
  if (Operation_stack_depth == 0) return 0;
  return Operation_stack[Operation_stack_depth--];
}

bool Is_temporary_operation(int op) {
  return op == OP_BRUSH_GRAB || op == OP_LASSO || op == OP_PIPETTE || op == OP_MAGNIFIER ||
         op == OP_ROTATE_BRUSH || op == OP_STRETCH_BRUSH;
}

void Select_operation(int op) {
  if (op < 0 || op >= OPERATION_COUNT) return;
  // PENDING(brush transforms): clear the brush-rotation preview flag here
  // once drawing/brush_transform.h declares it.
  if (Is_temporary_operation(op)) {
    Previous_operation = Current_operation;
    Current_operation = op;
  } else {
    Previous_operation = Current_operation = op;
  }
  Cursor_shape = Cursor_shape_table[op];
  Operation_stack_depth = 0;
}

void Start_gesture() {
  Started_in_magnifier = Magnifier_on && Mouse_x >= Magnifier_x;
  // PENDING(effects): set the smear effect's first-stamp flag once
  // drawing/effects.h lands.
}

int Distance(int x1, int y1, int x2, int y2) {
  double dx = double(x2) - x1, dy = double(y2) - y1;
  return int(std::lround(std::sqrt(dx * dx + dy * dy)));
}

void Format_relative(int current, int start, char out[6]) {
  int d = current - start;
  if (d == 0) {
    std::snprintf(out, 6, "%c   0", char(0xF1));
    return;
  }
  int a = d < 0 ? -d : d;
  std::snprintf(out, 6, "%c%4d", d > 0 ? '+' : '-', a % 10000);
}

void Show_coordinates() {
  // PENDING(status line): written once gui/ declares Print_text / Print_status.
}

void Show_relative_coordinates(int x0, int y0) {
  // PENDING(status line): written once gui/ declares Print_status.
}
