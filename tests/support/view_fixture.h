// Common start of the view, cursor and operation tests: the headless
// platform, the video mode and zoom tables, the menu bar shown and the
// interface colours at the skin's indexes.
#pragma once

void Start_headless_view();

// Common start of the drawing tests: the headless platform with ample
// memory, the tables, a blank width x height main page with `pages` backup
// pages, a fresh view at 640 x 480, the draw limits and the effects off.
// Settings are left as the caller set them.  With `grey_ramp` the main page's
// palette is entry i = (i, i, i), so that every grey has an exact match, and
// the spare page is blank too.  False when the pages cannot be had.
bool Start_drawing_page(int width, int height, int pages, bool grey_ramp = false);
