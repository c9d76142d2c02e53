#include "palette/color_depth.h"

#include "core/settings.h"

const Color_depth_preset Color_depth_presets[COLOR_DEPTH_PRESET_COUNT] = {
    {8, "8 bits, 24-bit colour"},         {6, "6 bits, 18-bit VGA"},          {5, "5 bits, 15-bit SNES, GBA"},
    {4, "4 bits, 12-bit Amiga OCS, STE"}, {3, "3 bits, 9-bit Genesis, MSX2"},
};

int Palette_bits() {
  int bits = Settings.Bits_per_channel;
  return bits < 1 ? 1 : bits > 8 ? 8 : bits;
}

int Component_level(byte component, int bits) {
  if (bits >= 8) return component;
  if (bits < 1) bits = 1;
  int top = (1 << bits) - 1;
  // The level whose expansion is nearest: levels are not evenly spaced
  // after replication, so the neighbours of the plain rounding are compared.
  int guess = (component * top + 127) / 255;
  int best = guess, best_distance = 256;
  for (int level = guess - 1; level <= guess + 1; level++) {
    if (level < 0 || level > top) continue;
    int d = Expand_level(level, bits) - component;
    if (d < 0) d = -d;
    if (d < best_distance) {
      best_distance = d;
      best = level;
    }
  }
  return best;
}

byte Expand_level(int level, int bits) {
  if (bits >= 8) return (byte)level;
  if (bits < 1) bits = 1;
  // The level's bits repeated from the top down to fill eight.
  int value = 0;
  for (int filled = 0; filled < 8; filled += bits) value |= level << (8 - bits) >> filled;
  return (byte)(value & 255);
}

byte Snap_component(byte component, int bits) { return Expand_level(Component_level(component, bits), bits); }

void Snap_palette(Palette palette, int first, int last, int bits) {
  if (bits >= 8) return;
  for (int i = first < 0 ? 0 : first; i <= last && i < 256; i++) {
    palette[i].R = Snap_component(palette[i].R, bits);
    palette[i].G = Snap_component(palette[i].G, bits);
    palette[i].B = Snap_component(palette[i].B, bits);
  }
}
