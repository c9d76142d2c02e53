// The operation engine: every drawing tool is a polled state machine whose
// state is the depth of a small integer stack.  The main loop calls
// Operation_table[Current_operation][Mouse_buttons][Operation_stack_depth]
// on every turn the mouse is over the picture.
#pragma once
#include "core/state.h"

enum Operation_number {
  OP_CONTINUOUS_DRAW = 0,
  OP_DISCONTINUOUS_DRAW = 1,
  OP_DOT_DRAW = 2,
  OP_LINE = 3,
  OP_KNOTTED_LINES = 4,
  OP_CENTERED_LINES = 5,
  OP_EMPTY_RECTANGLE = 6,
  OP_FILLED_RECTANGLE = 7,
  OP_EMPTY_CIRCLE = 8,
  OP_FILLED_CIRCLE = 9,
  OP_EMPTY_ELLIPSE = 10,
  OP_FILLED_ELLIPSE = 11,
  OP_FLOOD_FILL = 12,
  OP_REPLACE_COLOR = 13,
  OP_BRUSH_GRAB = 14,
  OP_LASSO = 15,
  OP_PIPETTE = 16,
  OP_MAGNIFIER = 17,
  OP_CURVE_3_POINTS = 18,
  OP_CURVE_4_POINTS = 19,
  OP_SPRAY = 20,
  OP_POLYGON = 21,
  OP_POLYFORM = 22,
  OP_FILLED_POLYGON = 23,
  OP_FILLED_POLYFORM = 24,
  OP_ADJUST_PICTURE = 25,
  OP_GRADIENT_SPHERE = 26,
  OP_GRADIENT_ELLIPSE = 27,
  OP_ROTATE_BRUSH = 28,
  OP_STRETCH_BRUSH = 29,
  OP_GRADIENT_RECTANGLE = 30,
  OP_DISTORT_BRUSH = 31,
  // A new operation is appended here, with its row in Operation_kinds.
  OPERATION_COUNT
};

enum {
  MOUSE_STATE_COUNT = 3,   // 0 no button, 1 left, 2 right
  STACK_DEPTH_COUNT = 16,  // slot 0 never used: at most 15 values
};

typedef void (*Action)();

struct Operation_entry {
  byte Hide_cursor;  // hide the cursor around the call
  Action Run;
};

extern Operation_entry Operation_table[OPERATION_COUNT][MOUSE_STATE_COUNT][STACK_DEPTH_COUNT];

extern int Operation_stack[STACK_DEPTH_COUNT];
extern byte Operation_stack_depth;

extern int Current_operation;   // 0 .. OPERATION_COUNT - 1
extern int Previous_operation;  // where a temporary operation returns to
extern bool Started_in_magnifier;

// Freehand, line and curve modes: the operation a left click on their
// buttons selects (0..2, 3..5, 18..19); 0, 3 and 18 at start.
extern int Freehand_mode;
extern int Line_mode;
extern int Curve_mode;

// Stores one entry.  Out-of-range indexes are ignored.
void Register_action(int operation, int mouse_state, int depth, Action action, bool hide_cursor);
// Entry the main loop runs now; null while both buttons are held (that
// turn runs nothing).
const Operation_entry* Current_operation_entry();
// Push onto / pop from the operation stack.  Push on a full stack and Pop
// on an empty one are ignored (Pop returns 0).
void Push(int value);
int Pop();

// What the engine itself needs of each operation.
struct Operation_kind {
  byte Cursor_shape;  // display/cursor.h shapes
  bool Temporary;     // returns to Previous_operation when it ends
};
extern const Operation_kind Operation_kinds[OPERATION_COUNT];

// The operation's Temporary flag (false out of range): brush grab, lasso,
// pipette, magnifier, rotate, stretch and distort brush.
bool Is_temporary_operation(int op);

// Euclidean distance rounded to nearest, halves away from zero.
int Distance(int x1, int y1, int x2, int y2);
// Cursor shape of an operation (the arrow out of range).
byte Cursor_shape_of(int op);
