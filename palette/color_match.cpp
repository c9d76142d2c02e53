#include "palette/color_match.h"

byte Menu_black = 0;
byte Menu_dark = 25;
byte Menu_light = 7;
byte Menu_white = 15;
byte Menu_trans = 1;
byte Previous_menu_colors[5] = {0, 25, 7, 15, 1};
Rgb Menu_references[4] = {{0, 0, 0}, {108, 108, 108}, {168, 168, 168}, {255, 255, 255}};
bool Excluded_colors[256];

int32_t Color_distance(Rgb a, Rgb b) {
  int32_t dr = a.R - b.R, dg = a.G - b.G, db = a.B - b.B;
  return 120 * dr * dr + 236 * dg * dg + 44 * db * db;
}

int32_t Luminance(Rgb c) { return 120 * c.R + 236 * c.G + 44 * c.B; }

byte Best_color(byte red, byte green, byte blue) { return red; }
byte Best_color_any(byte red, byte green, byte blue) { return 0; }
void Best_four(byte red, byte green, byte blue, const Palette palette, byte result[4]) {
  for (int i = 0; i < 4; i++) result[i] = (byte)i;
}
void Derive_menu_colors(const Palette palette) {}
void Refresh_window_colors() {}
void Put_safety_colors(const int counts[256]) {}
void Remap_picture(const byte table[256]) {}
