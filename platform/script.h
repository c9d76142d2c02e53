// Scripted input: a text file of input steps that feeds the event pump of
// either backend (headless for tests and `--script`, SDL for a real window).
// The language is described in docs/script.md.
#pragma once
#include <string>
#include "platform/platform.h"

// Reads a script; false (with *error set to "line N: reason") when a line
// cannot be understood.  Nothing runs until Script_start.
bool Script_load_file(const char* path, std::string* error);
bool Script_load_text(const std::string& text, std::string* error);
// Starts feeding the loaded script into Platform_next_event.
void Script_start();
void Script_stop();
bool Script_running();
// True once every step has been delivered.
bool Script_finished();

// One pump's worth of events: script steps are taken one per pump; events
// of the backend (window exposure, a real close) pass through first.  When
// the script is exhausted and the program pumps again, it is waiting for
// input nobody will give: Platform_hooks.Script_out_of_input runs.
bool Script_next_event(Platform_event* event);
// Its default: a clear message on standard error and exit status 3.
void Script_default_out_of_input();

// Output steps write through Platform_hooks.Screenshot and Dump_page (the
// platform cannot see the screen or the pages).
