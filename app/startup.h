// Start-up and shut-down: the fixed order in which every table and state
// is set up before the main loop and released after it.
#pragma once

// Every start-up step in order; a failing step shows the "Error" box and
// start-up goes on with the next one.  The platform backend must be
// initialised and the window created first.
void Initialise();
// Writes the settings and shortcut files (an "Error" box saying where and
// why when that fails), then releases everything after Main_loop.
void Shut_down();
// Shut_down without writing the configuration files (steps 1 to 4).
void Release_program();

// Pictures named on the command line (null or "" for none), taken by the
// next Start_program: the first is opened on the main page, the second on
// the spare page, after the opening message, as a dropped file is.
void Set_start_files(const char* main_file, const char* spare_file);

// Everything before the main loop, once the backend is chosen: the window,
// Initialise, the opening message, the start files.  False when no window
// can be made.
bool Start_program();
// Start_program, Main_loop, Shut_down.  Returns the exit status.
int Run_program();

// Fills every slot through which a lower layer calls a higher one
// (display/hooks.h).  Initialise does it first; tests that skip start-up
// get it from their support library.
void Install_hooks();

// Points the script output steps (screenshot, page dump, close request) at
// the program's state.
void Install_script_hooks();

// Writes Main_page as an indexed PNG (or a PPM through its palette for a
// ".ppm" name).
bool Dump_main_page(const char* path);
