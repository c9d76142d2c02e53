// The better reduction of true-colour pictures to 256 colours: a palette
// that splits a histogram of the picture's colours where that lowers the
// squared error most, refined by rounds of k-means, and a mapping onto any
// palette by the exact nearest colour, with serpentine error diffusion that
// spreads most, not all, of each error.
#pragma once
#include <cstdint>
#include "core/state.h"

// Chooses at most 256 colours for the `pixels` triplets of `rgb` (red
// first) into colors[0 ..], with how many pixels fell to each in counts;
// returns how many, 0 when memory ran out.
int Best_palette(const byte* rgb, int64_t pixels, Rgb colors[256], int64_t counts[256]);

// The same choice for `count` colours of a palette, each used weights[i]
// times, into at most `target` colours: centres[0 ..] and for each colour
// the centre it joins; returns how many centres.
int Cluster_colors(const Rgb* colors, const int* weights, int count, int target, Rgb* centres, int* cluster_of);

// Writes for every triplet of `rgb` (width x height, not changed) the index
// of palette[0 .. count-1] nearest to it by squared distance (the lowest
// index among equals), after the diffused error of its neighbours when
// `dither` is set.  False, with nothing written, when memory ran out.
bool Remap_true_color(byte* destination, const byte* rgb, int width, int height, const Rgb* palette, int count,
                      bool dither);

// Best_palette, ordered as the classic reduction orders its palette, into
// palette[0 .. n-1] (the other entries keep their values), then
// Remap_true_color.  0, or 1 when memory ran out (nothing written then).
int Reduce_best(byte* destination, const byte* rgb, int width, int height, Palette palette, bool dither);
