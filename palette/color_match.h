// Nearest-colour search in the current palette, the colours it must avoid,
// and the five interface colours chosen from every new palette.
#pragma once
#include <cstdint>
#include "core/state.h"
#include "display/status.h"

// Interface colours (palette indexes of Main_page's palette).
extern byte Menu_black;  // 0 until the first derivation
extern byte Menu_dark;   // 25
extern byte Menu_light;  // 7
extern byte Menu_white;  // 15
extern byte Menu_trans;  // 1
// The five as they were before the last derivation, in the order black,
// dark, light, white, trans.
extern byte Previous_menu_colors[5];

// Reference colours black, dark, light, white; dark and light are copied from
// the settings at startup.
enum { REF_BLACK, REF_DARK, REF_LIGHT, REF_WHITE };
extern Rgb Menu_references[4];

// Colours Best_color never returns; all false at start, not saved.
extern bool Excluded_colors[256];
// Entries the interface colours are chosen from last: those colour cycling
// turns on the display, so that windows and the menu bar keep still.
extern bool Menu_avoided[256];

// 120 dR^2 + 236 dG^2 + 44 dB^2.
int32_t Color_distance(Rgb a, Rgb b);
// 120 R + 236 G + 44 B.
int32_t Luminance(Rgb c);

// Nearest entry of Main_page's palette, skipping excluded colours; the first
// exact match wins, ties go to the lowest index.  With every colour excluded
// it returns `red` (do not rely on it).
byte Best_color(byte red, byte green, byte blue);
// The same over all 256 entries.
byte Best_color_any(byte red, byte green, byte blue);
// Nearest of target[first..last] to (red, green, blue), the lowest index
// winning ties.
byte Nearest_in_range(const Palette target, int first, int last, byte red, byte green, byte blue);
// The four nearest entries of `palette`, nearest first, equal distances in
// index order.
void Best_four(byte red, byte green, byte blue, const Palette palette, byte result[4]);

// Chooses the interface colours for `palette` (entries of Menu_avoided only
// when too few others are left) and, when they changed, recolours the skin
// graphics stored in them.  Draws nothing.
void Derive_menu_colors(const Palette palette);
// An image of a layer above (the menu bar's) drawn in the interface colours:
// every Derive_menu_colors renumbers it with the skin's graphics.  The same
// image again is kept once.
void Register_interface_image(byte* bytes, int count);

// Gives four rarely used entries (by `counts`, pixels per index) the
// reference colours and renumbers the picture's pixels of those entries to
// their nearest remaining colour.  Nothing is redrawn.
void Put_safety_colors(const int counts[256]);
// Every pixel of Main_page goes through `table`.  Nothing is redrawn.
void Remap_picture(const byte table[256]);
