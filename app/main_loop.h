// The main loop: the actions of the special shortcuts and the dispatch of
// keys and clicks to the shortcuts, the menu bar and the operation engine.
#pragma once
#include "display/input.h"

// ---------------------------------------------------------------- special shortcuts

typedef void (*Special_action)();
// Actions of entries 6..71 (entries 0..5 are handled inside Poll_input and
// hold null).
extern Special_action Special_actions[SPECIAL_SHORTCUT_COUNT];
// Runs special shortcut `index`'s action (6..71), then redraws the
// drawing-modes button after the effect entries 53..71.
void Run_special_shortcut(int index);
// Index of the first special shortcut equal to `key`, or -1.
int Find_special_shortcut(int key);

// ---------------------------------------------------------------- main loop
// Resets what the loop remembers across turns (previous button 0, not in
// the menu zone).
void Reset_main_loop();
// One turn of the main loop: poll, key dispatch, menu zone or picture zone.
void Main_loop_turn();
// Turns until Quit_requested.
void Main_loop();
