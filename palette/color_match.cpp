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

int32_t Color_distance(Rgb a, Rgb b)
{
  int32_t dr = a.R - b.R, dg = a.G - b.G, db = a.B - b.B;
  return 120 * dr * dr + 236 * dg * dg + 44 * db * db;
}

int32_t Luminance(Rgb c) { return 120 * c.R + 236 * c.G + 44 * c.B; }

byte Best_color(byte red, byte green, byte blue)
{
  Rgb wanted = {red, green, blue};
  int best = red;  // stands when every colour is excluded
  int32_t best_distance = INT32_MAX;
  for (int i = 0; i < 256; i++) {
    if (Excluded_colors[i]) continue;
    int32_t d = Color_distance(Main_page.Palette[i], wanted);
    if (d == 0) return (byte)i;
    if (d < best_distance) {
      best_distance = d;
      best = i;
    }
  }
  return (byte)best;
}

byte Best_color_any(byte red, byte green, byte blue)
{
  Rgb wanted = {red, green, blue};
  int best = 0;
  int32_t best_distance = INT32_MAX;
  for (int i = 0; i < 256; i++) {
    int32_t d = Color_distance(Main_page.Palette[i], wanted);
    if (d == 0) return (byte)i;
    if (d < best_distance) {
      best_distance = d;
      best = i;
    }
  }
  return (byte)best;
}

bool Menu_avoided[256];

// The four nearest entries, nearest first; entries marked in `last` (when
// given) rank after all the others.
static void Nearest_four(Rgb wanted, const Palette palette, const bool* last, byte result[4])
{
  const int64_t behind = (int64_t)1 << 40;  // more than any colour distance
  int index[4] = {0, 0, 0, 0};
  int64_t distance[4] = {INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX};
  for (int i = 0; i < 256; i++) {
    int64_t d = Color_distance(palette[i], wanted) + (last && last[i] ? behind : 0);
    int k = 0;
    while (k < 4 && distance[k] <= d) k++;
    if (k == 4) continue;
    for (int j = 3; j > k; j--) {
      index[j] = index[j - 1];
      distance[j] = distance[j - 1];
    }
    index[k] = i;
    distance[k] = d;
  }
  for (int k = 0; k < 4; k++) result[k] = (byte)index[k];
}

void Best_four(byte red, byte green, byte blue, const Palette palette, byte result[4])
{
  Nearest_four(Rgb{red, green, blue}, palette, nullptr, result);
}

// ---------------------------------------------------------------- interface colours

static void Best_four_of(const Rgb& reference, const Palette palette, byte result[4])
{
  Nearest_four(reference, palette, Menu_avoided, result);
}

// The skin graphics drawn in interface colours, as (bytes, count) blocks.
struct Skin_block {
  byte* Bytes;
  int Count;
};

static std::vector<Skin_block> Skin_blocks()
{
  std::vector<Skin_block> blocks;
  blocks.push_back({Menu_picture, (int)sizeof Menu_picture});
  blocks.push_back({&Cursor_bitmaps[0][0][0], (int)sizeof Cursor_bitmaps});
  blocks.push_back({&Effect_sprites[0][0], (int)sizeof Effect_sprites});
  blocks.push_back({&Menu_sprites[0][0], (int)sizeof Menu_sprites});
  blocks.push_back({&Drive_icons[0][0], (int)sizeof Drive_icons});
  return blocks;
}

void Derive_menu_colors(const Palette palette)
{
  byte previous[5] = {Menu_black, Menu_dark, Menu_light, Menu_white, Menu_trans};
  std::memcpy(Previous_menu_colors, previous, 5);

  byte candidates[4];
  Best_four_of(Menu_references[REF_BLACK], palette, candidates);
  byte black = candidates[0];

  Best_four_of(Menu_references[REF_WHITE], palette, candidates);
  byte white = candidates[0] != black ? candidates[0] : candidates[1];

  Best_four_of(Menu_references[REF_LIGHT], palette, candidates);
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

  if (Luminance(palette[light]) < Luminance(palette[dark])) {
    byte t = light;
    light = dark;
    dark = t;
  }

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

// Fills the part of a screen rectangle that the open window does not cover.
static void Fill_outside_window(int x, int y, int w, int h, byte c)
{
  int wx = Window_x, wy = Window_y, wr = Window_x + Window_width, wb = Window_y + Window_height;
  int r = x + w, b = y + h;
  if (r <= wx || x >= wr || b <= wy || y >= wb) {
    Fill_screen_block(x, y, w, h, c);
    return;
  }
  if (y < wy) Fill_screen_block(x, y, w, wy - y, c);
  if (b > wb) Fill_screen_block(x, wb, w, b - wb, c);
  int top = y > wy ? y : wy, bottom = b < wb ? b : wb;
  if (x < wx) Fill_screen_block(x, top, wx - x, bottom - top, c);
  if (r > wr) Fill_screen_block(wr, top, r - wr, bottom - top, c);
}

void Refresh_window_colors()
{
  if (!Window_open || !Screen_buffer) return;
  byte now[4] = {Menu_black, Menu_dark, Menu_light, Menu_white};
  if (std::memcmp(Previous_menu_colors, now, 4) == 0) return;
  byte table[256];
  for (int i = 0; i < 256; i++) table[i] = (byte)i;
  for (int k = 0; k < 4; k++) table[Previous_menu_colors[k]] = now[k];

  int bar_top = Saved_menu_top;
  int above = bar_top - Window_y;
  if (above > Window_height) above = Window_height;
  if (above > 0) Remap_screen_block(Window_x, Window_y, Window_width, above, table);
  if (!Saved_menu_visible) return;
  Remap_screen_block(0, bar_top, Screen_width, Screen_height - bar_top, table);

  // That also renumbered the palette cells showing those very colours.
  bool separate = Settings.Separate_colors != 0;
  for (int i = 0; i < Palette_cells; i++) {
    int color = Palette_offset + i;
    if (color > 255) break;
    if (table[color] == color) continue;
    Fill_outside_window(255 + 8 * (i / 8), bar_top + 2 + 4 * (i % 8), separate ? 7 : 8, separate ? 3 : 4, (byte)color);
  }
}

// ---------------------------------------------------------------- safety colours

void Put_safety_colors(const int counts[256])
{
  int chosen[4] = {255, 254, 253, 252};
  for (int slot = 0; slot < 4; slot++) {
    for (int i = 255; i >= 0; i--) {
      if (i == chosen[0] || i == chosen[1] || i == chosen[2] || i == chosen[3]) continue;
      if (counts[i] < counts[chosen[slot]]) chosen[slot] = i;
    }
  }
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
  for (int k = 0; k < 4; k++) table[chosen[k]] = Best_color_any(former[k].R, former[k].G, former[k].B);
  Remap_picture(table);
}

void Remap_picture(const byte table[256])
{
  int64_t n = (int64_t)Main_page.Width * Main_page.Height;
  byte* p = Main_page.Pixels;
  if (p)
    for (int64_t i = 0; i < n; i++) p[i] = table[p[i]];

  if (!Screen_buffer) return;
  // Redraw the views but keep what covers them: the open window and the
  // menu bar are put back as they were.
  int keep_x = 0, keep_y = 0, keep_w = 0, keep_h = 0;
  if (Window_open) {
    keep_x = Window_x;
    keep_y = Window_y;
    keep_w = Window_width;
    keep_h = Window_height;
    if (keep_x < 0) { keep_w += keep_x; keep_x = 0; }
    if (keep_y < 0) { keep_h += keep_y; keep_y = 0; }
    if (keep_x + keep_w > Screen_width) keep_w = Screen_width - keep_x;
    if (keep_y + keep_h > Screen_height) keep_h = Screen_height - keep_y;
    if (keep_w < 0 || keep_h < 0) keep_w = keep_h = 0;
  }
  // While a window is open the bar is still on the screen where it was,
  // though Menu_visible is off.
  const bool bar_shown = Window_open ? Saved_menu_visible : Menu_visible;
  int bar_top = bar_shown ? (Window_open ? Saved_menu_top : Menu_top) : Screen_height;
  if (bar_top > Screen_height) bar_top = Screen_height;
  std::vector<byte> window_bytes((size_t)keep_w * keep_h);
  for (int y = 0; y < keep_h; y++)
    std::memcpy(&window_bytes[(size_t)y * keep_w], Screen_buffer + (size_t)(keep_y + y) * Screen_pitch + keep_x, keep_w);
  std::vector<byte> bar_bytes;
  for (int y = bar_top; y < Screen_height; y++)
    bar_bytes.insert(bar_bytes.end(), Screen_buffer + (size_t)y * Screen_pitch, Screen_buffer + (size_t)y * Screen_pitch + Screen_width);

  Redraw_picture();

  for (int y = 0; y < keep_h; y++)
    std::memcpy(Screen_buffer + (size_t)(keep_y + y) * Screen_pitch + keep_x, &window_bytes[(size_t)y * keep_w], keep_w);
  for (int y = bar_top; y < Screen_height; y++)
    std::memcpy(Screen_buffer + (size_t)y * Screen_pitch, &bar_bytes[(size_t)(y - bar_top) * Screen_width], Screen_width);
}
