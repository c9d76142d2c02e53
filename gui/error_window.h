// The error window: what failed and why, drawn in the program's own screen
// over whatever is there (also over another window), with OK on Enter and
// Escape.  The platform's Error_box shows it once the screen exists.
#pragma once

// A window titled `title` holding `text` (cut into lines at spaces when it
// is wider than the screen allows), centred; waits for OK, Enter, Escape or
// O, then puts back the pixels and the window state it covered.
void Error_window(const char* text, const char* title);

// The same window with two buttons, `yes` and `no` (their first letters
// underlined and their keys; Enter is `yes`, Escape `no`): true for `yes`.
// It can ask from inside another window.
bool Choice_window(const char* text, const char* title, const char* yes, const char* no);
