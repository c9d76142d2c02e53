// Colour cycling as an animation: the moments at which the cycled colours
// of a picture change, merged to what a GIF's delays in hundredths of a
// second can hold, with the colours at each moment and the part of the
// picture whose colours change.
#pragma once
#include <cstdint>
#include <vector>
#include "core/state.h"

struct Cycle_frame {
  int Start;       // hundredths of a second from the start
  int Delay;       // hundredths of a second it stays
  Palette Colors;  // the cycled palette shown
  // The rectangle of pixels whose colour differs from the frame before
  // (the whole picture for the first frame).
  int Left, Top, Width, Height;
};

enum { CYCLE_ANIMATION_MOST_SECONDS = 600 };

// The frames of `seconds` (0 < seconds <= CYCLE_ANIMATION_MOST_SECONDS) of
// the picture's active ranges.  A frame starts at every change, its start
// rounded to the nearest hundredth, unless that is less than two
// hundredths after the frame before (players hold no shorter delay): the
// change then shows with the next frame.  A change that no pixel shows
// makes no frame.  A picture without active ranges gives one frame.
std::vector<Cycle_frame> Cycle_animation(const byte* pixels, int width, int height, const Palette base,
                                         const Cycle_range ranges[CYCLE_RANGE_COUNT], double seconds);
