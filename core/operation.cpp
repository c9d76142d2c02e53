// The operation table and stack.
#include "core/operation.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Static storage starts zeroed, so a combination that was never registered keeps a null Run. A
// non-null result of Current_operation_entry therefore does not prove that there is an action to
// call.
Operation_entry Operation_table[OPERATION_COUNT][MOUSE_STATE_COUNT][STACK_DEPTH_COUNT];
int Operation_stack[STACK_DEPTH_COUNT];
// Index of the top value, not of the next free slot; 0 means empty, which is why slot 0 holds
// nothing.
byte Operation_stack_depth = 0;
int Current_operation = OP_CONTINUOUS_DRAW;
int Previous_operation = OP_CONTINUOUS_DRAW;
bool Started_in_magnifier = false;
int Freehand_mode = OP_CONTINUOUS_DRAW;
int Line_mode = OP_LINE;
int Curve_mode = OP_CURVE_3_POINTS;

// One row per operation, in the enum's order.
const Operation_kind Operation_kinds[OPERATION_COUNT] = {
    {1, false},  // OP_CONTINUOUS_DRAW
    {1, false},  // OP_DISCONTINUOUS_DRAW
    {1, false},  // OP_DOT_DRAW
    {1, false},  // OP_LINE
    {1, false},  // OP_KNOTTED_LINES
    {1, false},  // OP_CENTERED_LINES
    {8, false},  // OP_EMPTY_RECTANGLE
    {8, false},  // OP_FILLED_RECTANGLE
    {1, false},  // OP_EMPTY_CIRCLE
    {1, false},  // OP_FILLED_CIRCLE
    {1, false},  // OP_EMPTY_ELLIPSE
    {1, false},  // OP_FILLED_ELLIPSE
    {1, false},  // OP_FLOOD_FILL
    {1, false},  // OP_REPLACE_COLOR
    {8, true},   // OP_BRUSH_GRAB
    {1, true},   // OP_LASSO
    {2, true},   // OP_PIPETTE
    {9, true},   // OP_MAGNIFIER
    {1, false},  // OP_CURVE_3_POINTS
    {1, false},  // OP_CURVE_4_POINTS
    {1, false},  // OP_SPRAY
    {1, false},  // OP_POLYGON
    {1, false},  // OP_POLYFORM
    {1, false},  // OP_FILLED_POLYGON
    {1, false},  // OP_FILLED_POLYFORM
    {4, false},  // OP_ADJUST_PICTURE
    {1, false},  // OP_GRADIENT_SPHERE
    {1, false},  // OP_GRADIENT_ELLIPSE
    {10, true},  // OP_ROTATE_BRUSH
    {8, true},   // OP_STRETCH_BRUSH
    {8, false},  // OP_GRADIENT_RECTANGLE
    {8, true},   // OP_DISTORT_BRUSH
};
static_assert(sizeof Operation_kinds / sizeof Operation_kinds[0] == OPERATION_COUNT, "one row per operation");

byte Cursor_shape_of(int op) { return op >= 0 && op < OPERATION_COUNT ? Operation_kinds[op].Cursor_shape : 1; }

// A second registration for the same three indexes replaces the first. A null action is ignored
// too, so an entry cannot be cleared this way.
void Register_action(int operation, int mouse_state, int depth, Action action, bool hide_cursor) {
  if (operation < 0 || operation >= OPERATION_COUNT || mouse_state < 0 || mouse_state >= MOUSE_STATE_COUNT ||
      depth < 0 || depth >= STACK_DEPTH_COUNT || !action)
    return;
  Operation_table[operation][mouse_state][depth] = {byte(hide_cursor ? 1 : 0), action};
}

// The depth is read afresh on each call, so an action picks its successor by pushing or popping:
// one that runs at depth 0 and pushes two values is followed by the entry for depth 2.
const Operation_entry* Current_operation_entry() {
  if (Mouse_buttons < 0 || Mouse_buttons >= MOUSE_STATE_COUNT) return nullptr;
  if (Current_operation < 0 || Current_operation >= OPERATION_COUNT) return nullptr;
  if (Operation_stack_depth >= STACK_DEPTH_COUNT) return nullptr;
  return &Operation_table[Current_operation][Mouse_buttons][Operation_stack_depth];
}

void Push(int value) {
  // With 16 slots, a push at depth 14 fills slot 15 and one at depth 15 is dropped, leaving the
  // depth, and so the tool's state, unchanged.
  if (Operation_stack_depth + 1 >= STACK_DEPTH_COUNT) return;
  Operation_stack[++Operation_stack_depth] = value;
}

int Pop() {
  // A returned 0 may also be a pushed value; only the depth tells the two apart.
  if (Operation_stack_depth == 0) return 0;
  return Operation_stack[Operation_stack_depth--];
}

bool Is_temporary_operation(int op) { return op >= 0 && op < OPERATION_COUNT && Operation_kinds[op].Temporary; }

int Distance(int x1, int y1, int x2, int y2) {
  // Widening before the subtraction keeps far apart coordinates from overflowing int. From (0,0)
  // to (2,2) the root is 2.83, which gives 3.
  double dx = double(x2) - x1, dy = double(y2) - y1;
  return int(std::lround(std::sqrt(dx * dx + dy * dy)));
}
