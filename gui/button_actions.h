// The routines of the menu-bar buttons' commands that do more than select
// an operation.  The command table (gui/commands.cpp) names them.
#pragma once

void Fill_left();
void Fill_right();
void Freehand_left();
void Freehand_right();
void Curve_left();
void Curve_right();
void Line_left();
void Line_right();
void Grab_left();
void Lasso_left();
void Restore_brush();
void Pipette_left();
void Pipette_right();
void Paintbrush_right();
void Safe_resolution();
void Page_left();
void Clear_left();
void Clear_right();
void Undo_left();
void Undo_right();
void Kill_action();
void Palette_left_column();
void Palette_left_page();
void Palette_right_column();
void Palette_right_page();
void Colors_left();
void Colors_right();
