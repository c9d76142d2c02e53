// The "Settings" window: edits a copy of the settings record and applies it
// when closed (display mode, interface colours, undo pages).
#pragma once
#include "core/settings.h"

// Menu button 27, left click.  Reload and Save work on the copy; Close (or
// Enter) makes the copy the program's settings, switches the display when
// FullScreen changed, derives the interface colours after a Reload, releases
// the button and resizes the backup lists to Undo_pages.
void Settings_screen();

// Undo page count typed into the two-digit field: 0 becomes 1, above 256
// becomes 256.
int Clamp_undo_pages(int pages);
