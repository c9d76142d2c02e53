// Common start of the view, cursor and operation tests: the headless
// platform, the video mode and zoom tables, the menu bar shown and the
// interface colours at the skin's indexes.
#pragma once

void Start_headless_view();

// Common start of the drawing tests: the headless platform with ample
// memory, the tables, a blank width x height main page with `pages` backup
// pages, a fresh view at 640 x 480, the draw limits and the effects off.
// Settings are left as the caller set them.  False when the pages cannot
// be had.
bool Start_drawing_page(int width, int height, int pages);
