// The headless backend: a complete backend without a display, for tests and
// scripted runs.  Events come from a queue (or a script), the clock is virtual
// (sleeping advances it at no real cost), presents land in an in-memory frame,
// error boxes are recorded and printed to standard error.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "platform/platform.h"

// Back to a fresh state: empty queue, clock 0, no frame, no recorded boxes,
// desktop 1920 x 1080, real available memory, the application active.
void Headless_reset();

// Queues one event.  Events queued together are delivered in one pump; a
// batch break makes the pump that reaches it stop there, so the next events
// arrive at the next pump (the next turn).
void Headless_push_event(const Platform_event& event);
void Headless_push_batch_break();
int Headless_queued_events();  // events and breaks not yet delivered

// Virtual clock.
extern uint32_t Headless_clock;

// The last presented frame, 0x00RRGGBB, Headless_frame_width wide.
extern std::vector<uint32_t> Headless_frame;
extern int Headless_frame_width, Headless_frame_height;
extern int Headless_flips;          // presents shown so far
extern int Headless_uploaded_rows;  // rows uploaded so far, over all presents
extern bool Headless_display_open;
extern bool Headless_full_screen;
extern std::string Headless_window_title;
extern bool Headless_system_cursor_visible;
extern int Headless_desktop_width, Headless_desktop_height;

// Every Error_box as "title: text", in order.
extern std::vector<std::string> Headless_error_boxes;

// Running out of input: when this many pumps in a row find no event (and no
// script feeds more), the program is waiting for input nobody will give, and
// Platform_hooks.Headless_out_of_input runs.  Reset with Headless_empty_pumps = 0.
extern int Headless_empty_pump_limit;
extern int Headless_empty_pumps;
// Its default: prints a clear message to standard error and exits with
// status 3.
void Headless_default_out_of_input();
