// The user's colour series: the window that edits it (the "Palettes"
// window's "User's color series") and the step the shortcuts take along it.
#pragma once
#include "core/settings.h"

// The colour after (direction 1) or before (-1) `current` in the series,
// wrapping at the ends; a colour not in the series steps to the first (or
// the last) entry.  -1 for an empty series.
int Series_neighbour(const Color_series& series, byte current, int direction);

// Inserts `color` after entry `after` (-1: at the front) unless the series
// holds it already; returns the colour's entry either way.
int Add_to_series(Color_series* series, int after, byte color);
// Removes entry `entry`; nothing for an entry outside the series.
void Remove_from_series(Color_series* series, int entry);
// Exchanges entries `entry` and `entry + direction` when both exist; returns
// where the entry went.
int Move_in_series(Color_series* series, int entry, int direction);

// Runs the "User's color series" window: palette cells (or any colour on
// the screen) clicked are added after the selected entry, entries clicked
// are selected, and the buttons remove and reorder them.  OK keeps the
// series in Settings (written to the settings file at exit).
void Color_series_window();
