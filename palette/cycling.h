// Colour cycling: the displayed colours of the main page's ranges rotate at
// their rates, timed by the platform clock.  Only the display changes: the
// page's palette, and so drawing and saving, never see the rotation.  Every
// entry of a range turns; while ranges turn, the interface colours are
// taken from the entries outside them, so windows and the menu bar keep
// still (they flicker only when every entry turns).
#pragma once
#include <cstdint>
#include "core/state.h"

// Switched by the cycling shortcut; off at start.
extern bool Cycling_on;
// Milliseconds() when cycling was last switched on: every range counts its
// steps from there.
extern uint32_t Cycling_start;

// A range that cycles something: First < Last.
bool Range_used(const Cycle_range& range);
// Used, active and with a rate: its colours move while cycling runs.
bool Range_turns(const Cycle_range& range);
// Whether any range is used and active.
bool Any_active_range(const Cycle_range ranges[CYCLE_RANGE_COUNT]);
// Number of used ranges (what the savers write).
int Used_range_count(const Cycle_range ranges[CYCLE_RANGE_COUNT]);
// Moves the used ranges to the front in their order and zeroes the rest.
void Compact_ranges(Cycle_range ranges[CYCLE_RANGE_COUNT]);

// Whole steps a range has made `elapsed` milliseconds after the start.
int64_t Cycle_steps(const Cycle_range& range, uint32_t elapsed);
// Steps a second shown for a rate (rounded), and the rate of a number of
// steps a second.
int Rate_to_steps(int rate);
int Steps_to_rate(int steps);

// The palette shown `elapsed` milliseconds after the start: `base` with the
// colours of every used, active range rotated by its steps (forward towards
// higher indexes), the ranges applied in slot order.
void Cycled_palette(const Palette base, const Cycle_range ranges[CYCLE_RANGE_COUNT], uint32_t elapsed, Palette out);

// Whether the display shows exactly these colours.
bool Display_shows(const Palette palette);
// Makes the interface colours of `palette` avoid the entries that `ranges`
// turn while `running` (none otherwise): Menu_avoided and, when that
// changed, Derive_menu_colors.  True when the interface colours changed
// (the caller redraws what shows them).
bool Avoid_turning_entries(const Palette palette, const Cycle_range ranges[CYCLE_RANGE_COUNT], bool running);

// One turn of the main loop: with cycling on and an active range of
// Main_page, uploads the colours of this moment when the display shows
// others, the interface colours kept off the turning entries.  True when
// the interface colours moved (the caller redraws the menu bar).  Does
// nothing at all otherwise, so an idle program costs nothing.
bool Cycle_colors_turn();
// Start-up: cycling off, no entry kept from the interface colours.
void Reset_cycling();
// Switches cycling on (counting from now) or off (the page's own colours go
// back on the display).
void Switch_cycling(bool on);
