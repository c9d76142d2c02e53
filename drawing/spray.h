// The spray: its settings (edited by the spray window, not saved) and one
// burst of dots around the paintbrush position.
#pragma once
#include "core/state.h"

enum Spray_mode_kind { MONO = 0, MULTI = 1 };
enum { SPRAY_FLOW_MAX = 49 };

extern int Spray_size;       // 1..256, 31 at start: diameter of the spray area
extern int Spray_mode;       // Spray_mode_kind, MONO at start
extern int Spray_mono_flow;  // 1..99, 10 at start: dots per MONO burst
// 0..10, 1 at start.  The pause after each burst, in steps of
// SPRAY_DELAY_STEP_MS milliseconds, so that 10 gives a slow, sparse spray.
extern int Spray_delay;
enum { SPRAY_DELAY_STEP_MS = 10 };
extern int Spray_init;        // 0..49, 0 at start: flow of a newly marked colour
extern byte Spray_flow[256];  // 0..49 each, all 0 at start: MULTI dots per colour

// One burst at (Paintbrush_x, Paintbrush_y), hiding the cursor around it:
// MONO stamps Spray_mono_flow dots in Fore_color (button 1) or Back_color
// (button 2); MULTI visits every colour once from a random one, up or down,
// stamping Spray_flow[k] dots of colour k (Back_color for button 2).  Dots
// fall at random offsets within the disc of radius Spray_size / 2.  Then
// pauses Spray_delay steps.
void Spray_once(int button);

// The spray window's edits of the MULTI table:
// a colour of flow 0 gets Spray_init; a colour goes to 0;
void Spray_mark_color(int k);
void Spray_unmark_color(int k);
// every non-zero flow moves by d (1 or -1), staying within 1..49;
void Spray_add_to_flows(int d);
// every non-zero flow doubles (at most 49); every flow above 1 halves;
void Spray_double_flows();
void Spray_halve_flows();
// all flows 0.
void Spray_clear_flows();
// Every setting at its start value.
void Init_spray();
