// The statistics window, the opening and credits window, the quit window with
// its unsaved-changes rules, and the picture and screen size window.
#pragma once

// Version, memory, free space, picture and screen facts; OK or Enter ends it.
// Releases menu button 29.
void Statistics_window();
// The opening message with the skin's logo; OK, Enter, Esc or O ends it.
void Credits_window();
// True when the program may end: nothing to save, "Discard (Quit)", or a
// "Save & quit" whose save succeeded.  Opens no window when Main_page is
// unmodified.
bool Quit_window();
// Menu button 32 and the window's close request: asks for the main and (when
// modified) the spare picture, sets Quit_requested, releases button 32.
void Quit_command();
// Picture width and height and the video mode list with its ratings.
// Releases menu button 23.
void Screen_size_window();

// Text of a byte count as the statistics window shows it ("%d bytes",
// "%.2f KBytes", "%.2f MBytes", "%.2f GBytes", "* Error *" when negative).
void Format_size(long long bytes, char* out, int size);
// Number of distinct colours in Main_page.
int Count_used_colors();
