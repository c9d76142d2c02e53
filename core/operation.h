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
  OP_USED_COUNT = 30,  // 30 and 31 keep their default entries
};

enum {
  OPERATION_COUNT = 32,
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

extern int Current_operation;   // 0..29
extern int Previous_operation;  // where a temporary operation returns to
extern bool Started_in_magnifier;

// Freehand, line and curve modes: the operation a left click on their
// buttons selects (0..2, 3..5, 18..19); 0, 3 and 18 at start.
extern int Freehand_mode;
extern int Line_mode;
extern int Curve_mode;

// Cursor shape of each operation (display/cursor.h shapes).
extern const byte Cursor_shape_table[OPERATION_COUNT];

// Sets every entry to {0, Show_coordinates}, then registers OP_MAGNIFIER's
// own entries (start-up, before the other units register theirs).
void Init_operation_table();
// Registers OP_MAGNIFIER's click entries (L0*, R0*); Init_operation_table
// already does, repeating it is harmless.
void Register_magnifier_actions();
// Stores one entry.  Out-of-range indexes are ignored.
void Register_action(int operation, int mouse_state, int depth, Action action, bool hide_cursor);
// Entry the main loop runs now; null while both buttons are held (that
// turn runs nothing).
const Operation_entry* Current_operation_entry();
// Runs the current entry with its hide flag (what the main loop does over
// the picture).  Both buttons held: nothing runs.
void Run_current_operation();

// Push onto / pop from the operation stack.  Push on a full stack and Pop
// on an empty one are ignored (Pop returns 0).
void Push(int value);
int Pop();

// Selects op (temporary operations 14, 15, 16, 17, 28, 29 remember the
// current one in Previous_operation), sets its cursor shape and empties the
// stack.  Clears the brush-rotation preview flag.  In the middle of a gesture
// (stack not empty) it first runs every abandon routine and then redraws the
// picture, so no rubber band or marker stays on screen; the cursor is hidden
// meanwhile and shown again only if it was shown.
void Select_operation(int op);

// A routine that gives back what an unfinished gesture of its unit changed
// (saved paintbrush kind, preview and cursor switches, status text), run by
// Select_operation when another operation is selected mid-gesture.  It must
// do nothing when no gesture of its unit is under way.  Registering the same
// routine again keeps one entry; Init_operation_table starts the list anew.
void Register_abandon_routine(Action routine);
// Runs every registered abandon routine (Select_operation does, mid-gesture).
void Abandon_gesture();
// Ends the gesture in progress, if any, as if it had never been started
// (abandon routines, stack emptied, screen redrawn) and keeps the tool.
// Used before a command that replaces the picture, the page or the screen.
void Cut_gesture_short();
bool Is_temporary_operation(int op);

// Starts a gesture: Started_in_magnifier from Mouse_x, smear restarts.
void Start_gesture();
// Euclidean distance rounded to nearest, halves away from zero.
int Distance(int x1, int y1, int x2, int y2);
// Default action: Paintbrush_x, Paintbrush_y on the status line (and, for
// operations 13 and 16, the colour under it, read into Pipette_color).  Nothing with the menu hidden
// or the cursor held by a window.
void Show_coordinates();
// Offsets from (x0, y0) to the paintbrush as "+nnnn" / "-nnnn" / 0xF1"   0",
// or the absolute coordinates when the Coordinates setting says so.
void Show_relative_coordinates(int x0, int y0);
// Formats one relative field (5 characters and a zero byte).
void Format_relative(int current, int start, char out[6]);

// ---------------------------------------------------------------- OP_MAGNIFIER
// Left action of the magnifier button: with the magnifier on or
// OP_MAGNIFIER selected it releases the button; otherwise it saves the
// scroll, computes the layout and either switches on around the mouse at
// once (Fast_zoom, mouse above the menu bar, Ignore_fast_zoom_once clear) or
// selects OP_MAGNIFIER so that a click places the magnified area.
void Magnifier_button_press();
// Release action of the magnifier button: magnifier off when it is on,
// else back to Previous_operation when OP_MAGNIFIER is selected.
void Magnifier_button_release();
// Set by the zoom-factor window before pressing the button: the next press
// ignores Fast_zoom (and clears the flag).
extern bool Ignore_fast_zoom_once;
