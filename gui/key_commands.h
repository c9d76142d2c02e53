// The commands that only a key runs (the special shortcuts): colours,
// scrolling, the cursor, the brush's attachment point and zoom.  The command
// table (gui/commands.cpp) names them, and the effect toggles of
// drawing/effects.h beside them.
#pragma once

// Scrolls the view (the magnified area with the magnifier on) by dx, dy
// steps: normal steps are an eighth of the screen (a quarter of the
// magnified area), faster ones a quarter (a half), slower ones one pixel.
enum { SCROLL_NORMAL, SCROLL_FASTER, SCROLL_SLOWER };
void Scroll_step(int dx, int dy, int speed);

// Fore and back colour one step on, or one back (wrapping); in the user's
// colour series (an empty series changes nothing).
void Next_fore_color();
void Previous_fore_color();
void Next_back_color();
void Previous_back_color();
void Next_user_fore_color();
void Previous_user_fore_color();
void Next_user_back_color();
void Previous_user_back_color();
// Colour cycling on or off.
void Toggle_color_cycling();
// Scroll_step by one step of each speed.
void Scroll_up();
void Scroll_down();
void Scroll_left();
void Scroll_right();
void Faster_scroll_up();
void Faster_scroll_down();
void Faster_scroll_left();
void Faster_scroll_right();
void Slower_scroll_up();
void Slower_scroll_down();
void Slower_scroll_left();
void Slower_scroll_right();
// The user's cursor hide toggle.
void Toggle_cursor_hidden();
// The freehand button, brought back to continuous freehand.
void Continuous_freehand();
// The user brush's attachment point at its centre or a corner.
void Center_attachment();
void Top_left_attachment();
void Top_right_attachment();
void Bottom_left_attachment();
void Bottom_right_attachment();
// One zoom step in or out.
void Zoom_in();
void Zoom_out();
