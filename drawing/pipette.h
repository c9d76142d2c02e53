// The pipette (operation 16), which takes Fore_color or Back_color from the
// picture, and the picture adjustment (operation 25), which shifts the whole
// picture cyclically under the mouse.
#pragma once
#include "core/state.h"

// The colour under the pointer as last read (0 outside the picture), -1
// right after the pipette is chosen, and the point it was read at.
extern int Pipette_color;
extern int Pipette_x, Pipette_y;

// Reads the Main_page pixel under (Paintbrush_x, Paintbrush_y) into
// Pipette_color (0 outside the picture) and remembers the point.
void Read_pipette_color();

// Choosing the pipette from the menu bar: Pipette_color = -1, operation 16
// selected, the paintbrush kind saved and POINT set; unless the previous
// operation was 13, "X:       Y:       (    )" with the pointer over the
// picture and the bar shown.
void Enter_pipette();
// Leaving it (the button's release): unless the previous operation is 13,
// the status back to "X:       Y:             "; if operation 16 is still
// current, the previous operation again and the saved kind restored (flood
// fill and replace colour keep their POINT).
void Leave_pipette();

// Rebuilds Main_page from Previous_pixels so that the pixel at (x, y) moves
// to ((x + dx) mod width, (y + dy) mod height); 0 <= dx <= width and
// 0 <= dy <= height.  Nothing without a previous picture of the same size.
void Shift_picture(int dx, int dy);
// The shift for a drag of d pixels across a side of n pixels: d mod n, a
// negative d giving n - (-d mod n).
int Wrapped_shift(int d, int n);

// Gives the user's cursor-hidden switch back when a picture adjustment is
// cut short by the choice of another operation; nothing otherwise.
void Abandon_adjust_gesture();

// Registers operations 16 and 25 (and the adjustment's abandon routine);
// once at start-up.
void Register_pipette_operations();
