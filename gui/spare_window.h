// The "Copy to spare page" window (button 24, right click).
#pragma once

// Runs the window, then the chosen copy with its confirmation and
// out-of-memory boxes; releases button 24 at the end.
void Copy_to_spare_page();

// The part after the window: carries out choice 1..6 (Copy_choice) as the
// window would, boxes included.
void Run_copy_choice(int choice);
