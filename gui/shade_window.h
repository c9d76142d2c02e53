// The shade window: the eight shade tables, edited cell by cell against a
// range of palette colours.
#pragma once
#include <cstdint>
#include "drawing/effects.h"

// Edits the tables; true when OK was chosen.  OK builds the shade lookups
// from the current table and switches Shade on if it was off; Cancel puts
// every table and Current_shade_table back.
bool Shade_window();

// ---------------------------------------------------------------- table editing
// Cells are indexes 0..511 of Entries; a range first..last has first <= last.
// The colours first_color..last_color go in at `cursor`, the following cells
// moving right (cells pushed past 511 are lost); returns the count inserted.
int Shade_insert(uint32_t* cells, int cursor, int first_color, int last_color);
// The same colours written over the cells from `cursor` (cut at 511).
int Shade_overwrite(uint32_t* cells, int cursor, int first_color, int last_color);
// Cells first..last removed, the following ones moving left, BLANK at the end.
void Shade_delete(uint32_t* cells, int first, int last);
// Every cell of first..last becomes BLANK.
void Shade_blank(uint32_t* cells, int first, int last);
// A BLANK cell inserted at `at`, the following cells moving right.
void Shade_insert_blank(uint32_t* cells, int at);
// The order of first..last reversed.
void Shade_reverse(uint32_t* cells, int first, int last);
// first..last exchanged with as many cells at `target` (cut at 511).  When
// the blocks overlap, the cells between slide over and the moved block
// lands whole at the target.  Returns the last cell
// of the moved block.
int Shade_swap(uint32_t* cells, int first, int last, int target);
// DISABLED set or cleared on first..last.
void Shade_disable(uint32_t* cells, int first, int last, bool set);
