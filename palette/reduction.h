// Colour reduction of true-colour pictures: pictures of at most 256 colours
// exactly, others by the method the Reduction setting names: the better one
// (best_reduction.h), or the classic median cut over a histogram of
// quantised colours, a nearest-colour inverse map and Floyd-Steinberg
// dithering into indexes.  The Dither setting turns the dithering off.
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
// `rgb` (red first) into `palette` (entries past the colours used keep their
// values) and writes the indexes into `destination`.  A picture of at most
// 256 distinct colours gets exactly those colours and no dithering; others
// are dithered, and `rgb` (the work area) changes.  Returns 0, or 1 when no
// depth could be allocated (nothing written then).
int Reduce_true_color(byte* destination, byte* rgb, int width, int height, Palette palette);

// Puts colors[0 .. count-1], with the pixels counts[] of each, in the order
// the reduction gives its palette: hue groups, then by lightness and hue.
void Order_colors(Rgb* colors, const int64_t* counts, int count);

// Fills `map` (2^(Red+Green+Blue) cells, indexed like the colour cube) with,
// for every cell (R, G, B), the entry of palette[0 .. count-1] nearest to
// (R << (8 - Red), G << (8 - Green), B << (8 - Blue)) by squared distance,
// the lowest index winning ties.  Searches blocks of 4 x 4 x 4 cells with
// only the entries that can be nearest for the block.
void Nearest_color_map(byte* map, const Cube_depth& depth, const Palette palette, int count);
// The same map by trying every entry for every cell.
void Nearest_color_map_reference(byte* map, const Cube_depth& depth, const Palette palette, int count);

// Floyd-Steinberg diffusion of the triplets of `rgb` (changed) into
// `destination`, one `map` lookup per pixel; each component's error is
// limited to -16 .. 16 before it is spread.
void Dither_picture(byte* destination, byte* rgb, int width, int height, const byte* map, const Cube_depth& depth,
                    const Palette palette);
// The same, row by row and pixel by pixel in the buffer.
void Dither_picture_reference(byte* destination, byte* rgb, int width, int height, const byte* map,
                              const Cube_depth& depth, const Palette palette);

// For tests: the Cube_depths index the last successful reduction used (-1
// before any, and after a picture stored exactly), and the first index tried
// (earlier depths are skipped as if their cube could not be allocated; 0
// normally).
extern int Last_reduction_depth;
extern int Reduction_first_depth;
