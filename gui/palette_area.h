// The menu bar's palette area (the colour cells, eight to a column, from
// Palette_offset on) with the mark of Fore_color, and the colour box.
#pragma once
#include "core/state.h"

// First colour shown in the palette area, a multiple of 8.
extern int Palette_offset;
// 8 * ((Screen_width - 255) / 8), at most 256.
extern int Palette_cells;

// Recomputes Palette_cells and the colours button's width for the current
// Screen_width, moving Palette_offset so that Fore_color stays shown.
void Update_palette_cells();
// Update_palette_cells when Screen_width or the video mode changed since it
// last ran; every routine here checks first.
void Check_palette_cells();

void Draw_palette_area();
// Draws the mark around Fore_color's cell in `color` (Menu_white shows,
// Menu_black erases).  Nothing if the cell is not shown.
void Mark_fore_color(byte color);
// The same around the cell of colour `cell`.
void Mark_color_cell(int cell, byte color);
void Draw_color_box();
// Scrolls the palette area so that Fore_color is shown (call after any change
// of Fore_color not made in the palette area).
void Show_fore_color();

// Colour number of the palette cell under the pointer (a gap between
// separated cells counts as the cell the status line names there), or -1
// past colour 255.
int Palette_color_under_pointer();

// Moves Palette_offset by `colors` (a multiple of 8) within its limits and
// redraws the area; nothing when the whole palette is shown.
void Scroll_palette(int colors);
// Fore_color with its marks, scrolling and colour box / Back_color with the
// colour box.  They hide and show the cursor.
void Set_fore_color(int color);
void Set_back_color(int color);
