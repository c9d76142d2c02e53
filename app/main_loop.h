// The main loop: the dispatch of keys and clicks to the special shortcuts
// (their commands are in gui/commands.h), the menu bar and the operation
// engine.
#pragma once
#include "display/input.h"

// ---------------------------------------------------------------- special shortcuts

// Runs special shortcut `index`'s command (6 and up; 0..5 act inside
// Poll_input), the cursor hidden meanwhile.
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
