// The calls that run against the layers from the platform: routines of the
// layers above (or of a test) that the platform must reach.  Each slot says
// why it exists.  A null slot is not called.
#pragma once

struct Platform_hooks_record {
  // Error_box shows its text in the program's own screen, which the window
  // layer (gui/) draws; null before the screen exists (the backend's own
  // box then).
  void (*Screen_error_box)(const char* text, const char* title);
  // A script's output steps write the screen through the display palette
  // and Main_page, both owned above; false ends the run.
  bool (*Screenshot)(const char* path);
  bool (*Dump_page)(const char* path);
  // The program waits for input that no script step / no queued event will
  // give.  The defaults (Script_default_out_of_input,
  // Headless_default_out_of_input) say so and exit with status 3; a test
  // may look at the screen instead.
  void (*Script_out_of_input)();
  void (*Headless_out_of_input)();
};
extern Platform_hooks_record Platform_hooks;
