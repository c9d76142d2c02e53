// Common start of the view, cursor and operation tests: the headless
// platform, the video mode and zoom tables, the menu bar shown and the
// interface colours at the skin's indexes.
#pragma once

void Start_headless_view();
