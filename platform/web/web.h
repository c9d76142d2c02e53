// The browser's part of the SDL2 backend (web_backend.cpp, in the browser
// build only): what the page does for the window.
#pragma once
#include <cstdint>

// Sleeps, giving the browser its turn: the page's events arrive and the
// canvas is painted only then.
void Web_sleep(uint32_t ms);

// Copies n pixels of 0x00RRGGBB into the canvas's order (RGBA bytes, opaque).
void Web_copy_rgba(uint32_t* to, const uint32_t* from, int n);
// Puts rows first .. first + count - 1 of a width-wide frame of such pixels
// into the page's canvas.
void Web_put_rows(const uint32_t* frame, int width, int first, int count);

// Asks the browser for its full screen, or leaves it.
void Web_show_full_screen(bool full_screen);
// True once after the browser left its full screen by itself (Esc) or
// refused it, so that the program goes back to its window too.
bool Web_full_screen_lost();
