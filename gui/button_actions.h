// The routines of the menu-bar buttons' commands that do more than select
// an operation.  The command table (gui/commands.cpp) names them; each
// releases its own button when its work is done, as command buttons do.
#pragma once

// Flood fill / replace colour, with a one-pixel paintbrush until the tool
// is left.
void Fill_left();
void Fill_right();
// Left: the mode last chosen; right: the next mode, its icon on the button.
void Freehand_left();
void Freehand_right();
void Curve_left();
void Curve_right();
void Line_left();
void Line_right();
// Brush grab and lasso; a second click on the current one releases it.
void Grab_left();
void Lasso_left();
// The user brush becomes the paintbrush again; both grab buttons released.
void Restore_brush();
// Pipette (a second click releases it) / exchange fore and back colours.
void Pipette_left();
void Pipette_right();
// The paintbrush becomes the user brush in one colour.
void Paintbrush_right();
// Magnifier off, video mode 320 x 200, everything redrawn.
void Safe_resolution();
// Exchanges the main and the spare page.
void Page_left();
// Backup, then the picture cleared to colour 0 / to Back_color.
void Clear_left();
void Clear_right();
// Undo, redo and kill the current page, the magnifier button in step.
void Undo_left();
void Undo_right();
void Kill_action();
// The palette area one column / one page left or right.
void Palette_left_column();
void Palette_left_page();
void Palette_right_column();
void Palette_right_page();
// Fore / back colour from the palette cell under the pointer.
void Colors_left();
void Colors_right();
