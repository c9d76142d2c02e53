// The operation engine's routines that reach the screen and the tools (the
// table and the stack are core/operation.h).
#pragma once
#include "core/operation.h"

// Sets every entry to {0, Show_coordinates}, then registers OP_MAGNIFIER's
// own entries (start-up, before the other units register theirs).
void Init_operation_table();
// Registers OP_MAGNIFIER's click entries (L0*, R0*); Init_operation_table
// already does, repeating it is harmless.
void Register_magnifier_actions();
// Runs the current entry with its hide flag (what the main loop does over
// the picture).  Both buttons held: nothing runs.
void Run_current_operation();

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
// Starts a gesture: Started_in_magnifier from Mouse_x, smear restarts.
void Start_gesture();
// Default action: Paintbrush_x, Paintbrush_y on the status line (and, for
// operations 13 and 16, the colour under it, read into Pipette_color).  Nothing with the menu hidden
// or the cursor held by a window.
void Show_coordinates();
// Offsets from (x0, y0) to the paintbrush as "+nnnn" / "-nnnn" / 0xF1"   0",
// or the absolute coordinates when the Coordinates setting says so.
void Show_relative_coordinates(int x0, int y0);
// The status line shows offsets from the gesture's start (the Coordinates
// setting is "relative") and the bar is shown.
bool Relative_status();
// Formats one relative field (5 characters and a zero byte).
void Format_relative(int current, int start, char out[6]);

// ---------------------------------------------------------------- status line
// "X:       Y:" with the picture point under the pointer, plus the colour
// for the replace-colour and pipette operations.
void Print_coordinates();

// Fills the slots of display/hooks.h that the paintbrush and the grid serve.
void Install_drawing_hooks();
