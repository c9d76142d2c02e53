// The operation table and stack.
#include "core/operation.h"

#include <cmath>
#include <cstdio>
#include <cstring>


Operation_entry Operation_table[OPERATION_COUNT][MOUSE_STATE_COUNT][STACK_DEPTH_COUNT];
int Operation_stack[STACK_DEPTH_COUNT];
// Doubles as the index of the top value: 0 means empty, and the first Push fills slot 1.
byte Operation_stack_depth = 0;
int Current_operation = OP_CONTINUOUS_DRAW;
int Previous_operation = OP_CONTINUOUS_DRAW;
bool Started_in_magnifier = false;
int Freehand_mode = OP_CONTINUOUS_DRAW;
int Line_mode = OP_LINE;
int Curve_mode = OP_CURVE_3_POINTS;

const byte Cursor_shape_table[OPERATION_COUNT] = {
    1, 1, 1, 1, 1, 1, 8, 8, 1, 1, 1, 1, 1, 1, 8, 1,  // 0..15
    2, 9, 1, 1, 1, 1, 1, 1, 1, 4, 1, 1, 10, 8, 8, 8, // 16..31
};
static_assert(sizeof(Cursor_shape_table) == OPERATION_COUNT, "one cursor shape per operation");

// A null action is refused, so an entry that was never registered keeps the null Run of static
// zero initialisation. Callers of Current_operation_entry must therefore test Run as well as the
// pointer.
void Register_action(int operation, int mouse_state, int depth, Action action, bool hide_cursor) {
  if (operation < 0 || operation >= OPERATION_COUNT || mouse_state < 0 || mouse_state >= MOUSE_STATE_COUNT ||
      depth < 0 || depth >= STACK_DEPTH_COUNT || !action)
    return;
  Operation_table[operation][mouse_state][depth] = {byte(hide_cursor ? 1 : 0), action};
}

const Operation_entry* Current_operation_entry() {
  // Both buttons give 1 + 2 = 3, which equals MOUSE_STATE_COUNT and so has no entry.
  if (Mouse_buttons < 0 || Mouse_buttons >= MOUSE_STATE_COUNT) return nullptr;
  if (Current_operation < 0 || Current_operation >= OPERATION_COUNT) return nullptr;
  if (Operation_stack_depth >= STACK_DEPTH_COUNT) return nullptr;
  return &Operation_table[Current_operation][Mouse_buttons][Operation_stack_depth];
}

void Push(int value) {
  // At depth 14 the value goes to slot 15; at depth 15 it is dropped, and the next Pop returns the
  // older top.
  if (Operation_stack_depth + 1 >= STACK_DEPTH_COUNT) return;
  Operation_stack[++Operation_stack_depth] = value;
}

int Pop() {
  // A pushed 0 looks the same, so callers that care must check the depth first.
  if (Operation_stack_depth == 0) return 0;
  return Operation_stack[Operation_stack_depth--];
}

bool Is_temporary_operation(int op) {
  return op == OP_BRUSH_GRAB || op == OP_LASSO || op == OP_PIPETTE || op == OP_MAGNIFIER ||
         op == OP_ROTATE_BRUSH || op == OP_STRETCH_BRUSH || op == OP_DISTORT_BRUSH;
}

int Distance(int x1, int y1, int x2, int y2) {
  // Widening before subtracting keeps far-apart coordinates from overflowing int.
  double dx = double(x2) - x1, dy = double(y2) - y1;
  return int(std::lround(std::sqrt(dx * dx + dy * dy)));
}

