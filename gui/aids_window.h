// The "Drawing aids" window and the keys of the drawing aids (symmetry,
// wrap-around, pixel grid, pixel-perfect freehand, pixel-art brush scaling).
#pragma once

// The window: every aid's switch, the number of turned copies, the
// symmetry centre (placed with a click on the picture, or the middle) and
// the zoom from which the pixel grid shows.  Changes act at once (a gesture
// under way keeps the aids it started with) and are kept in the settings.
void Drawing_aids_window();

// The keys: each switches its aid and says on the status line what it did.
void Left_right_symmetry_key();
void Top_bottom_symmetry_key();
void Wrap_around_key();
void Pixel_grid_key();
void Pixel_perfect_key();
