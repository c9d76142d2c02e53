// Distorting the brush (operation 31, OP_DISTORT_BRUSH): its four corners
// become handles on the picture; dragging them and confirming with the
// right button maps the brush into the new quadrilateral.
#pragma once
#include "core/state.h"

// The handles, picture coordinates, in the order top-left, top-right,
// bottom-left, bottom-right (x in [0, 2, 4, 6], y in [1, 3, 5, 7]).  A handle
// is the outer corner of the brush's corner pixel: the brush placed with its
// top-left pixel on (x, y) has its handles at (x, y), (x + w, y), (x, y + h),
// (x + w, y + h).
extern int Distort_corners[8];
// Set from the placing click until the distortion is confirmed or left.
extern bool Distort_active;

// Fills `out` (out_width x out_height) from the brush: each pixel whose centre
// lies inside the quadrilateral of `corners` (same order as Distort_corners,
// relative to out's top-left) takes the brush pixel nearest to where the
// inverse of the bilinear map sends its centre; the others get Back_color.
void Distort_map(const int corners[8], byte* out, int out_width, int out_height);
// Replaces the brush by its image in the quadrilateral (the size of its
// bounding box, attachment point at the centre).  False, with the brush
// kept, when the quadrilateral encloses no area or memory is short.
bool Distort_brush(const int corners[8]);

// Registers operation 31 (placing click, handle drags, right-button
// confirmation, Esc or a right click before placing to leave) and its
// abandon routine; once at start-up.
void Register_distort_operation();
