// The "Color cycling" window, reached from the palette editor: the 16
// cycling ranges of the main page, each with its colours, speed, direction
// and switch.
#pragma once

// Runs the window to its end.  A range is chosen in the list; dragging over
// the palette sets its colours; the speed is typed (steps a second, 0..60)
// or stepped with "-" and "+".  "Preview" runs the edited ranges on the
// page's colours.  OK keeps the ranges in Main_page (the picture counts as
// modified); Cancel leaves them.  The display shows the page's own colours
// while the preview is off and when the window closes.
void Cycling_window();
