// Colour reduction of true-colour pictures: median cut over a histogram of
// quantised colours, then Floyd-Steinberg dithering into palette indexes.
#pragma once
#include <cstdint>
#include "core/state.h"

struct Cube_depth {
  int Red, Green, Blue;  // bits kept per component
};
enum { CUBE_DEPTH_COUNT = 10 };
// Tried in order; each step halves the cube.
extern const Cube_depth Cube_depths[CUBE_DEPTH_COUNT];

// Builds a palette of at most 256 colours for the width x height triplets of
// `rgb` (red first) into `palette` (entries past the number of boxes keep
// their values) and writes the dithered indexes into `destination`.  `rgb`
// is used as the dithering work area and changes.  Returns 0, or 1 when no
// depth could be allocated (nothing written then).
int Reduce_true_color(byte* destination, byte* rgb, int width, int height, Palette palette);

// For tests: the Cube_depths index the last successful reduction used (-1
// before any), and the first index tried (earlier depths are skipped as if
// their cube could not be allocated; 0 normally).
extern int Last_reduction_depth;
extern int Reduction_first_depth;
