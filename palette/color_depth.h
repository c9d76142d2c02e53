// Hardware palettes: components limited to N bits per channel (1 to 8), as
// the consoles and computers that have N-bit DACs show them.  N bits expand
// to 8 by bit replication (4 bits: multiples of 17), so white stays 255.
#pragma once
#include "core/state.h"

struct Color_depth_preset {
  int Bits;
  const char* Label;  // what it serves
};
enum { COLOR_DEPTH_PRESET_COUNT = 5 };
extern const Color_depth_preset Color_depth_presets[COLOR_DEPTH_PRESET_COUNT];

// The setting "bits per channel", limited to 1..8.
int Palette_bits();

// The N-bit level nearest to `component`, and that level expanded to 8 bits.
int Component_level(byte component, int bits);
byte Expand_level(int level, int bits);
// Component_level then Expand_level: the nearest colour the hardware shows.
byte Snap_component(byte component, int bits);
// Every component of entries first..last snapped; 8 bits changes nothing.
void Snap_palette(Palette palette, int first, int last, int bits);
