// The browser's part of the SDL2 backend (web_backend.cpp, in the browser
// build only): what the page does for the window.
#pragma once

// Asks the browser for its full screen, or leaves it.
void Web_show_full_screen(bool full_screen);
// True once after the browser left its full screen by itself (Esc) or
// refused it, so that the program goes back to its window too.
bool Web_full_screen_lost();
