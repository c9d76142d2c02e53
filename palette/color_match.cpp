/*
 * Searches palettes by weighted squared distance, and builds on that search to pick the interface
 * colours and plant reference colours in a palette. Single lookups return one index, while
 * Nearest_four ranks four so that Derive_menu_colors can fall back when two roles want the same
 * entry. Recolouring, of skin graphics or of the picture, goes through a 256-entry index table
 * applied once to each byte. Menu_references is shared by the interface choice and the safety
 * colours, and Main_page's palette is what the single lookups without a palette argument read.
 */
#include "palette/color_match.h"

#include <climits>
#include <cstring>
#include <vector>

#include "core/settings.h"
#include "display/skin_data.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "display/view.h"
#include "display/status.h"

byte Previous_menu_colors[5] = {0, 25, 7, 15, 1};
Rgb Menu_references[4] = {{0, 0, 0}, {108, 108, 108}, {168, 168, 168}, {255, 255, 255}};
bool Excluded_colors[256];

// The weights sum to 400, so the largest result, black against white, is 400 * 255 * 255 =
// 26,010,000 and fits 32 bits.
int32_t Color_distance(Rgb a, Rgb b) {
  int32_t dr = a.R - b.R, dg = a.G - b.G, db = a.B - b.B;
  return 120 * dr * dr + 236 * dg * dg + 44 * db * db;
}

int32_t Luminance(Rgb c) { return 120 * c.R + 236 * c.G + 44 * c.B; }

byte Best_color(byte red, byte green, byte blue) {
  Rgb wanted = {red, green, blue};
  int best = red;  // stands when every colour is excluded
  int32_t best_distance = INT32_MAX;
  for (int i = 0; i < 256; i++) {
    if (Excluded_colors[i]) continue;
    int32_t d = Color_distance(Main_page.Palette[i], wanted);
    // No distance is below 0, so the first exact match ends the search.
    if (d == 0) return (byte)i;
    if (d < best_distance) {
      best_distance = d;
      best = i;
    }
  }
  return (byte)best;
}

// The limits are clamped to 0..255 first. If the range is then empty, nothing is compared and
// `first` comes back.
byte Nearest_in_range(const Palette target, int first, int last, byte red, byte green, byte blue) {
  if (first < 0) first = 0;
  if (last > 255) last = 255;
  const Rgb c = {red, green, blue};
  int best = first;
  int32_t best_distance = INT32_MAX;
  for (int i = first; i <= last; i++) {
    int32_t d = Color_distance(c, target[i]);
    if (d < best_distance) {
      best_distance = d;
      best = i;
      if (d == 0) break;
    }
  }
  return (byte)best;
}

byte Best_color_any(byte red, byte green, byte blue) {
  return Nearest_in_range(Main_page.Palette, 0, 255, red, green, blue);
}

bool Menu_avoided[256];

// The four nearest entries, nearest first; entries marked in `last` (when
// given) rank after all the others.
static void Nearest_four(Rgb wanted, const Palette palette, const bool* last, byte result[4]) {
  // Added to a marked entry's distance, this ranks it behind every unmarked one, yet marked
  // entries keep their order among themselves and still fill slots when fewer than four others
  // exist.
  const int64_t behind = (int64_t)1 << 40;  // more than any colour distance
  int index[4] = {0, 0, 0, 0};
  int64_t distance[4] = {INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX};
  for (int i = 0; i < 256; i++) {
    // The sum is 64-bit because `behind` would not fit the 32-bit distance.
    int64_t d = Color_distance(palette[i], wanted) + (last && last[i] ? behind : 0);
    int k = 0;
    while (k < 4 && distance[k] <= d) k++;
    if (k == 4) continue;
    // Shifts the worse entries down one slot, dropping the fourth, to make room at k. Each index
    // is inserted at most once, so the four results are distinct.
    for (int j = 3; j > k; j--) {
      index[j] = index[j - 1];
      distance[j] = distance[j - 1];
    }
    index[k] = i;
    distance[k] = d;
  }
  for (int k = 0; k < 4; k++) result[k] = (byte)index[k];
}

void Best_four(byte red, byte green, byte blue, const Palette palette, byte result[4]) {
  Nearest_four(Rgb{red, green, blue}, palette, nullptr, result);
}

// ---------------------------------------------------------------- interface colours

static void Best_four_of(const Rgb& reference, const Palette palette, byte result[4]) {
  Nearest_four(reference, palette, Menu_avoided, result);
}

// The skin graphics drawn in interface colours, as (bytes, count) blocks.
struct Skin_block {
  byte* Bytes;
  int Count;
};

// Images of the layers above drawn in the interface colours.
static std::vector<Skin_block> Interface_images;

// Keeps the pointer, not a copy, so the bytes must stay valid and writable for later derivations.
// A second entry for the same image would send its pixels through the table twice in one pass.
void Register_interface_image(byte* bytes, int count) {
  for (const Skin_block& block : Interface_images)
    if (block.Bytes == bytes) return;
  Interface_images.push_back({bytes, count});
}

// Built anew for each recolouring, so images registered since the last one are included.
static std::vector<Skin_block> Skin_blocks() {
  std::vector<Skin_block> blocks;
  blocks.push_back({Skin_menu_image, (int)sizeof Skin_menu_image});
  blocks.push_back({&Cursor_bitmaps[0][0][0], (int)sizeof Cursor_bitmaps});
  blocks.push_back({&Effect_sprites[0][0], (int)sizeof Effect_sprites});
  blocks.push_back({&Menu_sprites[0][0], (int)sizeof Menu_sprites});
  blocks.push_back({&Drive_icons[0][0], (int)sizeof Drive_icons});
  blocks.insert(blocks.end(), Interface_images.begin(), Interface_images.end());
  return blocks;
}

// Roles are filled in the order black, white, light, dark, each avoiding those already taken, so
// the five indexes end up distinct even when the palette has few different colours.
void Derive_menu_colors(const Palette palette) {
  byte previous[5] = {Menu_black, Menu_dark, Menu_light, Menu_white, Menu_trans};
  std::memcpy(Previous_menu_colors, previous, 5);

  byte candidates[4];
  Best_four_of(Menu_references[REF_BLACK], palette, candidates);
  byte black = candidates[0];

  Best_four_of(Menu_references[REF_WHITE], palette, candidates);
  byte white = candidates[0] != black ? candidates[0] : candidates[1];

  Best_four_of(Menu_references[REF_LIGHT], palette, candidates);
  // The four candidates are distinct, so if black and white hold the first two, the third is free.
  // With 256 identical entries and none avoided, black is 0, white 1, light 2 and dark 3.
  byte light = candidates[2];
  for (int k = 0; k < 2; k++) {
    if (candidates[k] != black && candidates[k] != white) {
      light = candidates[k];
      break;
    }
  }

  Best_four_of(Menu_references[REF_DARK], palette, candidates);
  byte dark = candidates[3];
  for (int k = 0; k < 3; k++) {
    if (candidates[k] != black && candidates[k] != white && candidates[k] != light) {
      dark = candidates[k];
      break;
    }
  }

  // The nearest matches can come out in reverse brightness, so they are swapped to keep light at
  // least as bright as dark.
  if (Luminance(palette[light]) < Luminance(palette[dark])) {
    byte t = light;
    light = dark;
    dark = t;
  }

  // Takes the lowest index not used by the other four, which is therefore at most 4; its colour
  // does not matter here.
  int trans = 0;
  while (trans == black || trans == dark || trans == light || trans == white) trans++;

  Menu_black = black;
  Menu_dark = dark;
  Menu_light = light;
  Menu_white = white;
  Menu_trans = (byte)trans;
  byte now[5] = {Menu_black, Menu_dark, Menu_light, Menu_white, Menu_trans};
  if (std::memcmp(previous, now, 5) == 0) return;

  // Tested in this order: light, black, dark, white, trans.
  const int order[5] = {2, 0, 1, 3, 4};
  // One table handles all five changes together: if light goes from 7 to 8 while dark goes from 8
  // to 7, they exchange cleanly, where successive replacements would merge them.
  byte table[256];
  for (int i = 0; i < 256; i++) {
    table[i] = (byte)i;
    for (int k = 0; k < 5; k++) {
      if (i == previous[order[k]]) {
        table[i] = now[order[k]];
        break;
      }
    }
  }
  for (const Skin_block& block : Skin_blocks())
    for (int i = 0; i < block.Count; i++) block.Bytes[i] = table[block.Bytes[i]];
}

// ---------------------------------------------------------------- safety colours

void Put_safety_colors(const int counts[256]) {
  // The starting entries are distinct, and the scan skips all four current choices, so they stay
  // distinct. Only a strictly smaller count replaces one, so with equal counts 252 to 255 remain.
  int chosen[4] = {255, 254, 253, 252};
  for (int slot = 0; slot < 4; slot++) {
    for (int i = 255; i >= 0; i--) {
      if (i == chosen[0] || i == chosen[1] || i == chosen[2] || i == chosen[3]) continue;
      if (counts[i] < counts[chosen[slot]]) chosen[slot] = i;
    }
  }
  // Sorted ascending so that black, dark, light and white land at rising indexes.
  for (int a = 0; a < 4; a++)
    for (int b = a + 1; b < 4; b++)
      if (chosen[b] < chosen[a]) {
        int t = chosen[a];
        chosen[a] = chosen[b];
        chosen[b] = t;
      }
  Rgb former[4];
  for (int k = 0; k < 4; k++) {
    former[k] = Main_page.Palette[chosen[k]];
    Main_page.Palette[chosen[k]] = Menu_references[k];
  }
  byte table[256];
  for (int i = 0; i < 256; i++) table[i] = (byte)i;
  // Runs after all four entries are overwritten, so a former colour is matched against the final
  // palette and may land on a reference colour.
  for (int k = 0; k < 4; k++) table[chosen[k]] = Best_color_any(former[k].R, former[k].G, former[k].B);
  Remap_picture(table);
}

// Does nothing when the page has no pixels.
void Remap_picture(const byte table[256]) {
  int64_t n = (int64_t)Main_page.Width * Main_page.Height;
  byte* p = Main_page.Pixels;
  if (p)
    for (int64_t i = 0; i < n; i++) p[i] = table[p[i]];
}
