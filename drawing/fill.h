// The area tools: flood fill of a 4-connected area within the draw limits and
// replacement of one colour in the whole picture, and the operations of the
// area tools (flood fill, replace colour, spray, gradient spheres and
// ellipses).
#pragma once
#include <cstdint>
#include "core/state.h"

// Bounding box of a found area, inclusive.
struct Fill_box {
  int Left, Top, Right, Bottom;
};

// Marks with 1 in `marks` every pixel of the area around (x, y): the pixels
// of (x, y)'s colour inside the rectangle left..right, top..bottom of
// `pixels` (row stride `width`) connected to it through horizontal and
// vertical neighbours inside the rectangle.  `marks` holds one zeroed byte
// per pixel of the rectangle, row-major.  Linear in the rectangle's size,
// reading it row by row whatever the area's shape.  False (marks
// incomplete) when its working memory cannot be allocated or (x, y) lies
// outside the rectangle.
bool Find_fill_area(const byte* pixels, int width, int left, int top, int right, int bottom, int x, int y, byte* marks,
                    Fill_box* box);

// The same on a picture seen as a torus: the area spreads across the left
// and right and the top and bottom edges.  `marks` holds width x height
// zeroed bytes; the box is the whole picture.
bool Find_wrapped_fill_area(const byte* pixels, int width, int height, int x, int y, byte* marks, Fill_box* box);

// Fills the area under (Paintbrush_x, Paintbrush_y) within the draw limits
// with `color` through the sieve, stencil, mask and colour effect, the
// effects reading the picture as it was before the fill.  Takes the backup;
// the busy cursor shows while the area is computed (the caller hides the
// cursor).  Nothing when the point lies outside the draw limits.
void Flood_fill(byte color);
// Every pixel of the whole picture in the colour under the paintbrush
// position becomes `color`, with no effect, then the picture is redrawn.
// Nothing when the point is outside the picture, the colour is already
// `color`, or the stencil protects it.  The caller takes the backup.
void Replace_color(byte color);

// Registers operations 12, 13, 20, 26, 27 and 30; called once at start-up.
void Register_fill_operations();
// Gives back the paintbrush-preview switch, the cursor shape and the status
// text an unfinished gradient gesture changed; for when another operation is
// selected in the middle of one.
void Abandon_fill_gesture();
