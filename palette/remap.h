// Pictures mapped onto a given palette: indexed pictures colour by colour
// to the nearest entry, true colour (or indexed, when asked) with
// Floyd-Steinberg error diffusion.  Only entries first..last of the target
// are chosen, by the program's colour distance (Color_distance), the
// lowest index winning ties.
#pragma once
#include <cstdint>
#include "core/state.h"
#include "palette/color_match.h"  // Nearest_in_range

// table[i] = the entry of target[first..last] nearest to source[i], for all 256.
void Nearest_table(const Palette source, const Palette target, int first, int last, byte table[256]);

// The width x height triplets of `rgb` (red first; changed: the work area)
// diffused onto target[first..last] into `destination`: 7/16 of a pixel's
// error to the right, 3/16, 5/16 and 1/16 to the row below, left to right
// on every row.  Without `dither`, each pixel takes its nearest entry.
// False when the work memory cannot be had (nothing written).
bool Remap_rgb(const byte* rgb, int width, int height, const Palette target, int first, int last, bool dither,
               byte* destination);

// An indexed picture (indexes into `source`) onto target[first..last], into
// `destination` (may be `pixels`): nearest entry per colour, or diffused
// through the colours the pixels show.  False without memory.
bool Remap_indexed(const byte* pixels, int width, int height, const Palette source, const Palette target, int first,
                   int last, bool dither, byte* destination);
