// The windows that set the drawing effects: the drawing-modes window with
// its ten switches, quick-shade, transparency, smooth, tiling, sieve, grid,
// and the colour-tagging window of the stencil, the mask and the colour
// lists.  The shade window has its own unit (gui/shade_window.h).
#pragma once
#include "core/state.h"

// Menu button 19: the ten switches, "All off" and "Feedback:"; a right click
// (or Shift with the key) on a switch opens that effect's window instead.
// Leaves button 19 pressed exactly while a drawing effect is on.
void Drawing_modes_window();

// Each works on the live parameters with a copy for Cancel; OK keeps them
// and switches the effect on (with the exclusion rules of the switches).
void Quick_shade_window();
void Transparency_window();
void Smooth_window();
void Tiling_window();
void Sieve_window();
void Grid_window();

// Tags colours in `flags` (256 of them) on a palette grid, by clicks on the
// grid or on the screen outside the window.  OK sets *switch_flag (when not
// null); Cancel (only offered with `with_cancel`) puts the flags back.
void Tag_window(const char* title, bool flags[256], bool* switch_flag, bool with_cancel);

// Button 19 pressed when any drawing effect is on, released otherwise.
void Drawing_modes_button_in_step();

// The special shortcuts that open these windows ("Exclude colors menu" and
// the effect menus); each leaves button 19 in step.
void Exclude_colors_menu();
void Shade_menu();
void Quick_shade_menu();
void Stencil_menu();
void Mask_menu();
void Grid_menu();
void Sieve_menu();
void Transparency_menu();
void Smooth_menu();
void Tiling_menu();

// ---------------------------------------------------------------- sieve editing
// Fill value of the sieve window's new rows and columns and of "Clear".
extern byte Sieve_fill_value;  // 0 at start
// Rotates the rows (dy = -1 up, +1 down) or columns (dx) of the sieve by one
// within Sieve_width x Sieve_height.
void Scroll_sieve(int dx, int dy);
// Size change by one step: shrinking stops at 1, growing at 16 and fills the
// new row or column with Sieve_fill_value.
void Resize_sieve(int dwidth, int dheight);
// Width and height from the brush (at most 16 each); a cell is set where the
// brush pixel is not Back_color.
void Sieve_from_brush();
// The brush becomes the sieve: Fore_color where set, Back_color where clear,
// attachment point at the centre.  False when memory is short (the brush is
// then unchanged, or one pixel when its smear buffer could not follow).
bool Sieve_to_brush();

// ---------------------------------------------------------------- grid limits
// Steps 1..80; offsets 0..79 and below their step.
void Clamp_grid_values(int* step_x, int* step_y, int* offset_x, int* offset_y);
