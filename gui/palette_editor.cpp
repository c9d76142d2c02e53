// The palette editor window and the colour commands it runs on its working
// palette, and the "Palettes" window.
#include "gui/palette_editor.h"
#include "gui/buttons.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings.h"
#include "display/skin_data.h"
#include "display/input.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "gui/cycling_window.h"
#include "gui/effect_windows.h"
#include "gui/file_commands.h"
#include "files/format.h"
#include "palette/color_depth.h"
#include "palette/remap.h"
#include "gui/menu_bar.h"
#include "gui/series_window.h"
#include "gui/text_input.h"
#include "gui/window.h"
#include "history/backup.h"
#include "palette/best_reduction.h"
#include "palette/color_match.h"
#include "palette/cycling.h"
#include "display/status.h"

// Edits a 256-colour palette in a working copy, together with the choice of transparent index, and
// hands both to the page when the editor ends with anything but Cancel. The colour commands at the
// top work on arrays passed to them; those that move or merge entries also fill a table from each
// old index to its new one, which the window code sends through the picture so that pixels follow
// their colours. The event loop turns gadgets and keys into commands; a typical one saves the undo
// copy, changes the working palette, uploads it and then refreshes gauges, marks and preview.
// Renumbering touches the page's pixels at once, so a page backup comes first and Cancel runs the
// page's undo to get them back.
Palette Working_palette;
// The state before the last command. Undo exchanges it with the working palette, so a second Undo
// brings the command back. Copy, Zap and Invert also read their source colours from it just after
// saving it.
Palette Undo_palette;
// The colours that a range's gauge offsets are added to. It changes only when a selection or
// command ends, not while a gauge moves.
Palette Gauge_base;
// Both ends belong to the block and first <= last; equal ends mean a single colour, which the
// gauges treat as an absolute value instead of an offset.
int Block_first, Block_last;
// The end of the block that stays put while the mouse drags the other one.
int Block_anchor;
int Usage_counts[256];
// -1 until the page has been counted; while it is -1, Usage_counts holds nothing to rely on.
int Used_count = -1;
int Reduce_target = 256;
// Outlives the window, so that the scroller comes back where it was left.
int Reduce_scroller_position = 0;
// The transparent index being edited, -1 for none.
int Working_transparent = -1;

// ---------------------------------------------------------------- colour commands

static byte& Component(Rgb& c, int k) { return k == 0 ? c.R : k == 1 ? c.G : c.B; }
static byte Component_of(const Rgb& c, int k) { return k == 0 ? c.R : k == 1 ? c.G : c.B; }
static byte Limited(int64_t v) { return (byte)(v < 0 ? 0 : v > 255 ? 255 : v); }

// Returns how many of the 256 indices occur at least once. A page without pixels gives all counts
// 0 and the result 0.
int Count_usage(int counts[256]) {
  for (int i = 0; i < 256; i++) counts[i] = 0;
  const byte* p = Main_page.Pixels;
  // Widened before the multiplication, so that a large page does not overflow int.
  int64_t n = (int64_t)Main_page.Width * Main_page.Height;
  if (p)
    for (int64_t i = 0; i < n; i++) counts[p[i]]++;
  int used = 0;
  for (int i = 0; i < 256; i++) used += counts[i] != 0;
  return used;
}

// Cuts a run so that it ends at entry 255 at the latest: 20 colours placed at 250 become 6.
int Limited_run(int size, int target) { return target + size > 256 ? 256 - target : size; }

// Moves a block of n entries to target as a permutation, so no colour is lost. A target clear of
// the block exchanges the two blocks; an overlapping one slides the entries stepped over to the
// other side. For first 10, n 3, target 11, entries 10 to 12 go to 11 to 13 and entry 13 goes to
// 10. counts may be null.
void Move_colors(Palette palette, int counts[256], byte table[256], int first, int n, int target) {
  // The identity comes first, so that a refused move still leaves a table the caller can apply
  // without effect.
  for (int i = 0; i < 256; i++) table[i] = (byte)i;
  if (n <= 0 || first == target || first < 0 || target < 0 || first + n > 256 || target + n > 256) return;
  // from[i]: the old place of the colour that lands at i.
  int from[256];
  for (int i = 0; i < 256; i++) from[i] = i;
  // The blocks do not overlap: a plain exchange.
  if (target >= first + n || target + n <= first) {
    for (int k = 0; k < n; k++) {
      from[target + k] = first + k;
      from[first + k] = target + k;
    }
  } else if (target > first) {
    for (int k = 0; k < n; k++) from[target + k] = first + k;
    // Moving up: the target - first colours just after the block close up at its old start.
    for (int k = 0; k < target - first; k++) from[first + k] = first + n + k;
  } else {
    for (int k = 0; k < n; k++) from[target + k] = first + k;
    // Moving down: the colours from target up to the block land just behind it. With first 10, n
    // 3, target 8, old entries 8 and 9 go to 11 and 12.
    for (int k = 0; k < first - target; k++) from[target + n + k] = target + k;
  }
  // The loop below overwrites entries it still has to read, hence the snapshots.
  Palette old;
  memcpy(old, palette, sizeof old);
  int old_counts[256];
  if (counts) memcpy(old_counts, counts, sizeof old_counts);
  for (int i = 0; i < 256; i++) {
    palette[i] = old[from[i]];
    if (counts) counts[i] = old_counts[from[i]];
    // table is the inverse of from: it is indexed by the old place and gives the new one, as the
    // picture remap needs.
    table[from[i]] = (byte)i;
  }
}

// Overwrites the entries at target and leaves pixels and counts alone. The run is cut at entry 255
// on the target side and then on the source side.
void Copy_colors(Palette palette, const Palette source, int first, int n, int target) {
  if (first < 0 || target < 0 || target > 255) return;
  n = Limited_run(n, target);
  if (first + n > 256) n = 256 - first;
  // The source may be the palette itself: copy through a snapshot.
  Palette from;
  memcpy(from, source, sizeof from);
  for (int k = 0; k < n; k++) palette[target + k] = from[first + k];
}

// Fills the entries strictly between lo and hi with a straight ramp and keeps both ends. The
// division truncates toward zero: from 10 down to 0 over four steps the middle values are 8, 5 and
// 3.
void Spread_colors(Palette palette, int lo, int hi) {
  if (lo > hi) {
    int t = lo;
    lo = hi;
    hi = t;
  }
  // With fewer than two steps nothing lies between the ends, and this also keeps the divisor hi -
  // lo from being zero.
  if (lo < 0 || hi > 255 || hi - lo < 2) return;
  const Rgb a = palette[lo], b = palette[hi];
  for (int i = lo + 1; i < hi; i++)
    for (int k = 0; k < 3; k++) {
      int ca = Component_of(a, k), cb = Component_of(b, k);
      Component(palette[i], k) = Limited(ca + ((cb - ca) * (i - lo)) / (hi - lo));
    }
}

// Each colour becomes the grey of its own luminance, scaled down and limited to a byte.
void Grey_colors(Palette palette, int first, int last) {
  for (int i = first; i <= last && i < 256; i++) {
    if (i < 0) continue;
    byte v = Limited(Luminance(palette[i]) / 400);
    palette[i] = Rgb{v, v, v};
  }
}

// Complements each component, so applying it twice gives the first colours back.
void Negative_colors(Palette palette, int first, int last) {
  for (int i = first; i <= last && i < 256; i++) {
    if (i < 0) continue;
    palette[i] = Rgb{(byte)(255 - palette[i].R), (byte)(255 - palette[i].G), (byte)(255 - palette[i].B)};
  }
}

// Mirrors the block first..last taken from source into palette; the rest is copied as it stands.
// source may be palette itself and counts may be null.
void Reverse_colors(Palette palette, const Palette source, int counts[256], byte table[256], int first, int last) {
  for (int i = 0; i < 256; i++) table[i] = (byte)i;
  if (first < 0 || last > 255 || first >= last) {
    // Even for a block too short to reverse the result must equal the source. The pointer test
    // avoids a memcpy of an array onto itself.
    if (palette != source) memcpy(palette, source, sizeof(Palette));
    return;
  }
  Palette from;
  memcpy(from, source, sizeof from);
  int old_counts[256];
  if (counts) memcpy(old_counts, counts, sizeof old_counts);
  memcpy(palette, from, sizeof from);
  for (int i = first; i <= last; i++) {
    // Mirrored places add up to first + last: in a block 4..7, old 7 lands at 4 and old 5 at 6.
    int j = first + last - i;
    palette[i] = from[j];
    if (counts) counts[i] = old_counts[j];
    table[j] = (byte)i;
  }
}

// Overwrites the entries no pixel uses, anywhere in the palette, with the block's colours in
// rotation. With the block 16..19, unused entry 5 takes colour 16 + 5 % 4 = 17.
void Zap_unused_colors(Palette palette, const Palette source, const int counts[256], int first, int last) {
  if (first < 0 || last > 255 || first > last) return;
  // Unused entries inside the block are overwritten too, so the pattern must come from a snapshot.
  Palette from;
  memcpy(from, source, sizeof from);
  int size = last - first + 1;
  for (int i = 0; i < 256; i++)
    if (counts[i] == 0) palette[i] = from[first + i % size];
}

// Works from base rather than from the current value, so limiting does not pile up: 250 with
// offset 10 shows 255, and back at offset 0 it is 250 again.
void Offset_colors(Palette palette, const Palette base, int first, int last, int component, int offset) {
  for (int c = first; c <= last && c < 256; c++)
    if (c >= 0) Component(palette[c], component) = Limited(Component_of(base[c], component) + offset);
}

// Adds one to the quotient whenever the divisor is odd, whatever the remainder: 10 / 4 gives 2 and
// 9 / 3 gives 4.
static int64_t Div_plus_odd_64(int64_t a, int64_t b) { return a / b + (b % 2 != 0 ? 1 : 0); }

// The used colours to the front in index order, with their counts; the
// others black with count 0; table[] gets each old index's new place.
static int Compact_used_colors(Palette palette, int counts[256], byte table[256]) {
  Palette old;
  memcpy(old, palette, sizeof old);
  int old_counts[256];
  memcpy(old_counts, counts, sizeof old_counts);
  int k = 0;
  // With only 3, 7 and 9 in use, they move to 0, 1 and 2, and table[7] becomes 1.
  for (int i = 0; i < 256; i++) {
    if (old_counts[i] > 0) {
      palette[k] = old[i];
      counts[k] = old_counts[i];
      table[i] = (byte)k;
      k++;
    } else {
      // No pixel uses it: any place will do.
      table[i] = 0;
    }
  }
  for (int i = k; i < 256; i++) {
    palette[i] = Rgb{0, 0, 0};
    counts[i] = 0;
  }
  return k;
}

// Reduces by clustering: the used colours are packed to the front, grouped into at most the wanted
// number of clusters, and each cluster's centre becomes one entry. Returns the number of colours
// left, which may be below target.
int Reduce_palette_best(Palette palette, int counts[256], int target, byte table[256], void (*progress)(int colors)) {
  if (target < 1) target = 1;
  int k = Compact_used_colors(palette, counts, table);
  // Few enough already, yet the packing has moved entries, so the caller must still apply table.
  if (k <= target) return k;
  Rgb centres[256];
  int cluster_of[256];
  int clusters = Cluster_colors(palette, counts, k, target, centres, cluster_of);
  // The new colours keep the order of the first old colour of each.
  int place_of[256], placed = 0;
  for (int c = 0; c < clusters; c++) place_of[c] = -1;
  // Places are handed out as clusters are first met, so a cluster that no colour belongs to takes
  // no place in the result.
  for (int i = 0; i < k; i++)
    if (place_of[cluster_of[i]] < 0) place_of[cluster_of[i]] = placed++;
  int new_counts[256] = {};
  Palette reduced;
  for (int i = 0; i < 256; i++) reduced[i] = Rgb{0, 0, 0};
  for (int i = 0; i < k; i++) {
    int place = place_of[cluster_of[i]];
    reduced[place] = centres[cluster_of[i]];
    // Added in 64 bits and capped at the largest int, so that huge pictures cannot make a count
    // negative.
    int64_t sum = (int64_t)new_counts[place] + counts[i];
    new_counts[place] = sum > 0x7FFFFFFF ? 0x7FFFFFFF : (int)sum;
  }
  // Chains the two renumberings. If old index 9 was packed to 2, and colour 2 belongs to a cluster
  // placed at 1, table[9] becomes 1.
  for (int t = 0; t < 256; t++) table[t] = (byte)place_of[cluster_of[table[t] < k ? table[t] : 0]];
  memcpy(palette, reduced, sizeof reduced);
  memcpy(counts, new_counts, sizeof new_counts);
  if (progress) progress(placed);
  return placed;
}

// Reduces by merging the closest pair again and again until target colours are left. progress,
// when given, hears the new number after each merge. As above, table must be applied even when
// nothing was merged.
int Reduce_palette(Palette palette, int counts[256], int target, byte table[256], void (*progress)(int colors)) {
  if (target < 1) target = 1;
  int k = Compact_used_colors(palette, counts, table);

  while (k > target) {
    int best_i = 0, best_j = 1;
    int best_distance = 0x7FFFFFFF;
    int64_t best_sum = INT64_MAX;
    for (int i = 0; i < k; i++)
      for (int j = i + 1; j < k; j++) {
        // Distance is the sum of the three component differences. Because i < j, the merged colour
        // keeps the lower place.
        int d = abs(palette[i].R - palette[j].R) + abs(palette[i].G - palette[j].G) + abs(palette[i].B - palette[j].B);
        if (d > best_distance) continue;
        int64_t sum = (int64_t)counts[i] + counts[j];
        // Among equally close pairs the one with the fewest pixels goes first, so that the merge
        // disturbs less of the picture.
        if (d < best_distance || sum < best_sum) {
          best_distance = d;
          best_sum = sum;
          best_i = i;
          best_j = j;
        }
      }
    int i = best_i, j = best_j;
    int64_t ni = counts[i], nj = counts[j];
    // The merged colour is the mean weighted by pixel counts: 3 pixels of 100 and 1 pixel of 60
    // give 360 / 4 = 90.
    for (int c = 0; c < 3; c++) {
      int64_t total = ni + nj;
      int64_t v = total > 0
                      ? Div_plus_odd_64(Component_of(palette[i], c) * ni + Component_of(palette[j], c) * nj, total)
                      : Component_of(palette[i], c);
      // The limit is needed: with an odd total the division adds one, so two components of 255
      // would come out as 256.
      Component(palette[i], c) = Limited(v);
    }
    int64_t merged = ni + nj;
    counts[i] = merged > 0x7FFFFFFF ? 0x7FFFFFFF : (int)merged;
    // Old indices that led to j now lead to i, and those above j drop by one to match the shift
    // below. For i 1 and j 4, a 4 becomes 1 and a 6 becomes 5.
    for (int t = 0; t < 256; t++) {
      if (table[t] == j) table[t] = (byte)i;
      else if (table[t] > j) table[t]--;
    }
    // Closes the gap at j, so that the colours left stay contiguous from 0 for the next round.
    for (int m = j; m < k - 1; m++) {
      palette[m] = palette[m + 1];
      counts[m] = counts[m + 1];
    }
    palette[k - 1] = Rgb{0, 0, 0};
    counts[k - 1] = 0;
    k--;
    if (progress) progress(k);
  }
  return k;
}

// Hue in degrees (0 red, 120 green, 240 blue), -1 for a grey; saturation 0..1.
static double Hue_of(const Rgb& c) {
  int mx = std::max(c.R, std::max(c.G, c.B)), mn = std::min(c.R, std::min(c.G, c.B));
  // Grey has no hue; -1 puts it ahead of all real hues when sorting, and the early return avoids
  // dividing by zero.
  if (mx == mn) return -1;
  double d = mx - mn, h;
  // Each branch gives sixths of the circle counted from its strongest component.
  if (mx == c.R) h = (c.G - c.B) / d;
  else if (mx == c.G) h = 2 + (c.B - c.R) / d;
  else h = 4 + (c.R - c.G) / d;
  h *= 60;
  // Only the red branch can be negative: (255, 0, 128) gives about -30, which wraps to about 330.
  return h < 0 ? h + 360 : h;
}

static double Saturation_of(const Rgb& c) {
  int mx = std::max(c.R, std::max(c.G, c.B)), mn = std::min(c.R, std::min(c.G, c.B));
  // Black would divide by zero, so it counts as unsaturated.
  return mx == 0 ? 0 : (double)(mx - mn) / mx;
}

// Sorts only the block and carries the counts along; table is the identity outside it and for a
// refused range. A key that is none of reverse, lightness or hue sorts by saturation. counts may
// be null.
void Sort_colors(Palette palette, int counts[256], byte table[256], int first, int last, int key) {
  for (int i = 0; i < 256; i++) table[i] = (byte)i;
  if (first < 0 || last > 255 || first >= last) return;
  std::vector<int> order;
  for (int i = first; i <= last; i++) order.push_back(i);
  auto light = [&](int i) { return Luminance(palette[i]); };
  if (key == SORT_REVERSE) {
    std::reverse(order.begin(), order.end());
  } else if (key == SORT_LIGHTNESS) {
    // A stable sort leaves colours of equal lightness in index order, so that the same block sorts
    // the same way each time.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return light(a) < light(b); });
  } else {
    auto value = [&](int i) { return key == SORT_HUE ? Hue_of(palette[i]) : Saturation_of(palette[i]); };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      double va = value(a), vb = value(b);
      // Ties go from dark to light, which also orders the greys, since they share hue -1.
      return va != vb ? va < vb : light(a) < light(b);
    });
  }
  // Taken only now because the comparisons above read the palette itself, which must not change
  // while they run.
  Palette old;
  memcpy(old, palette, sizeof old);
  int old_counts[256];
  if (counts) memcpy(old_counts, counts, sizeof old_counts);
  for (int k = 0; k < (int)order.size(); k++) {
    int from = order[k], to = first + k;
    palette[to] = old[from];
    if (counts) counts[to] = old_counts[from];
    table[from] = (byte)to;
  }
}

// out needs room for 5 chars. The sign stands first and the number is right-aligned in three
// cells, so 12 reads "+ 12"; the remainder by 1000 keeps it to three digits.
void Gauge_offset_label(int offset, char* out) {
  if (offset == 0) snprintf(out, 5, "%c 0", 241);
  else snprintf(out, 5, "%c%3d", offset > 0 ? '+' : '-', abs(offset) % 1000);
}

// ---------------------------------------------------------------- the window

// Gadget numbers, in the order they are added.
enum {
  // These must match the order of the Add_ calls in Draw_editor, because the event loop compares
  // them with the numbers the window gives back. A gadget added in the middle shifts the ones
  // after it.
  G_PALETTE = 1,
  // Red, green and blue must stay consecutive: clicked - G_RED is used as the component number.
  G_RED,
  G_GREEN,
  G_BLUE,
  G_DEFAULT,
  G_GREY,
  G_SWAP,
  G_X_SWAP,
  G_COPY,
  G_SPREAD,
  G_REDUCE,
  G_UNDO,
  G_CANCEL,
  G_OK,
  G_USED,
  G_ZAP,
  G_REDUCE_SCROLLER,
  G_PLUS,
  G_MINUS,
  G_NEGATIVE,
  G_INVERT,
  G_X_INVERT,
  G_REDUCE_ZONE,
  G_CYCLING,
  G_LOAD,
  G_SAVE,
  G_REMAP,
  G_SORT,
  G_TRANSPARENT,
  G_BITS,
};

// The window: 299 x 188 as it always was, and below that a row of file,
// remap, order, transparency and depth buttons.
enum { EDITOR_WIDTH = 299, EDITOR_HEIGHT = 205, LOWER_ROW_Y = 186 };

// This and the scroller pointers below are set afresh by each Draw_editor. The window closes and
// opens again during some commands, so don't keep copies of them.
static Window_palette* Editor_grid;
static Window_scroller* Gauges[3];
static Window_scroller* Reduce_scroller;
// True once this editing has made its page backup. It guards against a second one and tells Cancel
// that there are pixels to give back.
static bool Picture_backed_up;
// Set when colours change; the event loop then recomputes the menu colours, redraws and clears it.
static bool Palette_changed;

static const int Gauge_x[3] = {182, 209, 236};
// Padded to three characters because the same strings are printed over the old target and read
// with atoi.
static const char* const Reduce_steps[7] = {"128", " 64", " 32", " 16", "  8", "  4", "  2"};

static bool Single() { return Block_first == Block_last; }

static const char* const Bits_labels[8] = {"8 bits, 24-bit colour",
                                           "7 bits",
                                           "6 bits, 18-bit VGA",
                                           "5 bits, 15-bit SNES, GBA",
                                           "4 bits, 12-bit Amiga OCS, STE",
                                           "3 bits, 9-bit Genesis, MSX2",
                                           "2 bits",
                                           "1 bit"};

// The lower row: x and width of each button, in gadget order from G_LOAD.
static const int Lower_x[6] = {6, 44, 82, 128, 166, 220};
static const int Lower_w[6] = {37, 37, 45, 37, 53, 53};

static void Show_transparent_label() {
  char label[16];
  if (Working_transparent < 0) snprintf(label, sizeof label, "T:none");
  else snprintf(label, sizeof label, "T:%3d", Working_transparent);
  Draw_button(Lower_x[4], LOWER_ROW_Y, Lower_w[4], 14, label, 1, true);
}

static void Show_bits_label() {
  char label[8];
  snprintf(label, sizeof label, "Bits:%d", Palette_bits());
  Draw_button(Lower_x[5], LOWER_ROW_Y, Lower_w[5], 14, label, 1, true);
}

// sizeof(Palette) is the whole array; sizeof of either parameter would be just a pointer's size.
static void Keep_palette(Palette dest, const Palette source) { memcpy(dest, source, sizeof(Palette)); }

// Uses of the window's state on the screen; the callers hide the cursor.

// Ink only, so that a label's blank cells leave its neighbour alone.
static void Print_ink(int x, int y, const char* text) {
  for (int i = 0; text[i]; i++) {
    // The cast keeps codes above 127 from becoming negative indices into Font, where a glyph takes
    // 64 bytes, column by column.
    byte g = (byte)text[i];
    for (int c = 0; c < 8; c++)
      for (int r = 0; r < 8; r++)
        if (Font[g * 64 + c * 8 + r]) Window_pixel(x + 8 * i + c, y + r, Menu_black);
  }
}

static void Show_gauge_values() {
  char text[8];
  // Print_ink draws no background, so the old numbers must be wiped first.
  Window_block(176, 172, 86, 8, Menu_light);
  for (int k = 0; k < 3; k++) {
    if (Single()) {
      snprintf(text, sizeof text, "%3d", Component_of(Working_palette[Block_first], k));
      Print_window_text(180 + 27 * k, 172, text, Menu_black, Menu_light);
      continue;
    }
    // Four cells are wider than the gap between gauges: the sign moves up
    // to the first digit, so that it never meets the label on its left.
    Gauge_offset_label(255 - Gauges[k]->Position, text);
    if (text[0] == '+' || text[0] == '-') {
      // Finds the first digit and puts the sign right before it: "+ 12" becomes " +12" and "+  5"
      // becomes "  +5". With three digits the sign stays where it is.
      int first = 1;
      while (text[first] == ' ') first++;
      text[first - 1] = text[0];
      if (first > 1) text[0] = ' ';
    }
    Print_ink(176 + 27 * k, 172, text);
  }
}

// Positions for the selection: single from the working palette, a range at
// the middle (no offset).
static void Set_gauges() {
  for (int k = 0; k < 3; k++) {
    Window_scroller* s = Gauges[k];
    s->Visible = 1;
    if (Single()) {
      s->Count = 256;
      // The top of the gauge is position 0 and stands for the highest value: a component of 200
      // sits at position 55.
      s->Position = 255 - Component_of(Working_palette[Block_first], k);
    } else {
      // 511 positions cover offsets from +255 at the top to -255 at the bottom, with 0 at position
      // 255.
      s->Count = 511;
      s->Position = 255;
    }
    Compute_scroller_cursor(s);
    Draw_scroller_cursor(s);
  }
  Show_gauge_values();
}

static void Show_color_number() {
  char text[16];
  if (Single()) snprintf(text, sizeof text, "%3d    ", Block_first);
  else snprintf(text, sizeof text, "%3d%c%3d", Block_first, 26, Block_last);
  Print_window_text(237, 58, text, Menu_black, Menu_light);
}

static void Draw_preview() {
  Window_block(260, 89, 24, 72, Back_color);
  int size = Block_last - Block_first + 1;
  // Spreads the block over 64 lines: two colours get 32 lines each, while of 128 colours every
  // second one is shown.
  for (int i = 0; i < 64; i++) Window_block(264, 93 + i, 16, 1, (byte)(Block_first + i * size / 64));
}

static void Show_selection() {
  Palette_marks(Editor_grid, Block_first, Block_last);
  Show_color_number();
  Set_gauges();
  Draw_preview();
}

static void Show_used_number(int count) {
  char text[8];
  snprintf(text, sizeof text, "%3d", count % 1000);
  Print_window_text(186, 23, text, Menu_black, Menu_light);
}

// Counts the page unless that was done already. When it does count, it leaves the cursor hidden
// and in its former shape, ready for the caller to go on drawing.
static void Count_if_needed() {
  if (Used_count != -1) return;
  int shape = Cursor_shape;
  Cursor_shape = CURSOR_BUSY;
  // Hiding and showing draws the busy shape, and Present puts it on the screen before the count,
  // which can take a while on a large page.
  Hide_cursor();
  Show_cursor();
  Present();
  Used_count = Count_usage(Usage_counts);
  Hide_cursor();
  Cursor_shape = shape;
  Show_used_number(Used_count);
}

// The renumbering commands map every index of the page as it was before
// editing to one index now, so the picture is always that page through one
// table: Undo exchanges tables along with the palettes and draws the page
// again through the table it gets, even after "Reduce" merged colours.
static byte Numbering[256];
// Together with Undo_palette and Undo_transparent this forms one undo state; the three are saved
// together and exchanged together.
static byte Undo_numbering[256];
static int Undo_transparent = -1;

static void Remember_for_undo() {
  // Must run before a command changes anything, but after the steps that may still refuse it, or a
  // refused command would cost the user the previous undo.
  Keep_palette(Undo_palette, Working_palette);
  memcpy(Undo_numbering, Numbering, sizeof Numbering);
  Undo_transparent = Working_transparent;
}

// A renumbering takes the transparent colour along to its new place.
static void Follow_transparent(const byte table[256]) {
  if (Working_transparent >= 0) Working_transparent = table[Working_transparent];
}

// After a renumbering: the table read off the picture against the page
// before editing (the backup every renumbering makes first).
static void Follow_numbering() {
  const byte* was = Previous_pixels;
  const byte* now = Main_page.Pixels;
  // Without a separate earlier page there is nothing to compare, and the table stays as it was.
  if (!Picture_backed_up || !was || !now || was == now) return;
  int64_t n = (int64_t)Main_page.Width * Main_page.Height;
  // Pixels that shared an index still share one after a renumbering, so repeated writes agree.
  // Indices that no pixel had keep their old entry.
  for (int64_t i = 0; i < n; i++) Numbering[was[i]] = now[i];
}

// The picture renumbered through `table` and shown again, the transparent
// colour (and the numbering table, when asked) following it.
static void Renumber_picture(const byte table[256], bool numbering) {
  // The pixels must change first, since Follow_numbering reads the new indices off the page.
  Remap_picture(table);
  Redraw_picture_under_window();
  if (numbering) Follow_numbering();
  Follow_transparent(table);
}

// A fresh single colour: the undo copy and the gauges' base start here.
static void Select_single(int color) {
  // Selecting a new single colour replaces the undo state, so gauge changes made from here are
  // undone back to this point.
  Fore_color = (byte)color;
  Block_first = Block_last = Block_anchor = color;
  Remember_for_undo();
  Keep_palette(Gauge_base, Working_palette);
  Show_selection();
}

static void Select_range(int a, int b) {
  // The ends may come in either order, as a drag can go both ways from the anchor. Unlike a single
  // selection, this leaves the undo copy alone.
  Block_first = a < b ? a : b;
  Block_last = a < b ? b : a;
  Keep_palette(Gauge_base, Working_palette);
  Show_selection();
}

// Every palette change ends on colours the chosen hardware shows.
static void Snap_working_palette() {
  int bits = Palette_bits();
  if (bits >= 8) return;
  Palette was;
  // Compares before and after, so that the palette is uploaded again only when snapping moved a
  // colour.
  Keep_palette(was, Working_palette);
  Snap_palette(Working_palette, 0, 255, bits);
  if (memcmp(was, Working_palette, sizeof was) != 0) Upload_palette(Working_palette);
}

// After a command: the gauges, marks and preview follow the new state.
static void After_command() {
  // Snapping comes first, so that the gauges' base and positions are taken from the colours really
  // kept.
  Snap_working_palette();
  Keep_palette(Gauge_base, Working_palette);
  Show_selection();
  Palette_changed = true;
}

// The page backup of the renumbering commands, once per editing; false
// (nothing to be done) when there is no memory for it, so that Cancel can
// always give the picture back.
static bool Back_up_picture() {
  // A second backup would replace the page from before editing with a renumbered one, and both
  // Numbering and Cancel count on the former.
  if (Picture_backed_up) return true;
  if (!Backup_main_page()) return false;
  Picture_backed_up = true;
  return true;
}

// "Undo": the palettes, and the numbering when they differ.
static void Undo_last_command() {
  // Exchanged rather than copied, like the palettes and tables below, so that Undo can itself be
  // undone.
  std::swap(Undo_transparent, Working_transparent);
  Show_transparent_label();
  Palette swap;
  Keep_palette(swap, Undo_palette);
  Keep_palette(Undo_palette, Working_palette);
  Keep_palette(Working_palette, swap);
  // Commands that change colours alone leave the tables equal, and then the pixels need no work.
  if (memcmp(Numbering, Undo_numbering, sizeof Numbering) != 0 && Picture_backed_up && Previous_pixels) {
    byte table[256];
    memcpy(table, Undo_numbering, sizeof table);
    memcpy(Undo_numbering, Numbering, sizeof table);
    memcpy(Numbering, table, sizeof table);
    // Starts again from the page before editing: colours merged by "Reduce" share one index now
    // and could not be told apart from the current pixels.
    memcpy(Main_page.Pixels, Previous_pixels, (size_t)Main_page.Width * Main_page.Height);
    Remap_picture(Numbering);
    Redraw_picture_under_window();
    // The pixels changed, so counts taken before are stale; a page not counted yet stays that way.
    if (Used_count != -1) {
      Used_count = Count_usage(Usage_counts);
      Show_used_number(Used_count);
    }
  }
  Upload_palette(Working_palette);
  After_command();
}

// Put_safety_colors works on Main_page's palette: lend it the working one.
static void Safety_colors_on_working() {
  Palette page;
  Keep_palette(page, Main_page.Palette);
  Keep_palette(Main_page.Palette, Working_palette);
  Put_safety_colors(Usage_counts);
  Redraw_picture_under_window();
  // The result is fetched before the page's own palette goes back. That palette must survive, as
  // Cancel shows it again and OK compares against it.
  Keep_palette(Working_palette, Main_page.Palette);
  Keep_palette(Main_page.Palette, page);
}

static void Send_range(int first, int last) {
  for (int c = first; c <= last; c++)
    Set_palette_entry(c, Working_palette[c].R, Working_palette[c].G, Working_palette[c].B);
}

// One gauge's position applied to the working palette (no label).
static void Apply_gauge(int k) {
  // For a single colour this is the component itself, 0 to 255; for a range it is an offset from
  // -255 to 255.
  int offset = 255 - Gauges[k]->Position;
  if (Single()) {
    Component(Working_palette[Block_first], k) = Limited(offset);
  } else {
    Offset_colors(Working_palette, Gauge_base, Block_first, Block_last, k, offset);
  }
  // Snapped at once, so that the display shows during the move what the chosen depth can hold. No
  // undo copy is taken here: a gauge is undone back to the last selection or command.
  Snap_palette(Working_palette, Block_first, Block_last, Palette_bits());
  Send_range(Block_first, Block_last);
  Palette_changed = true;
}

// With fewer bits per channel a step is one level of the hardware.
static void Step_gauges(bool up) {
  int bits = Palette_bits();
  for (int k = 0; k < 3; k++) {
    Window_scroller* s = Gauges[k];
    // Up means a smaller position. A gauge at its end is skipped while the others still move.
    if (up ? s->Position <= 0 : s->Position >= s->Count - 1) continue;
    int step = 1;
    if (bits < 8 && Single()) {
      // A single colour goes to the neighbouring hardware level, and the step is the distance to
      // it in component units. It is zero when the end level is already reached.
      int level = Component_level(Component_of(Working_palette[Block_first], k), bits) + (up ? 1 : -1);
      int top = (1 << bits) - 1;
      level = level < 0 ? 0 : level > top ? top : level;
      step = abs(Expand_level(level, bits) - Component_of(Working_palette[Block_first], k));
      if (step == 0) continue;
    } else if (bits < 8) {
      // A range has no single level to start from, so it moves by the width of one level: 8 for 5
      // bits, 16 for 4 bits.
      step = 256 >> bits;
    }
    s->Position += up ? -step : step;
    if (s->Position < 0) s->Position = 0;
    if (s->Position > s->Count - 1) s->Position = s->Count - 1;
    Draw_scroller_cursor(s);
    Apply_gauge(k);
  }
  Show_gauge_values();
}

// "Swap" and "X-Swap".
static void Swap_command(bool renumber) {
  // Waits for the click that names the new first entry; a negative answer or the block's own start
  // drops the command.
  int target = Wait_palette_click(Editor_grid);
  Hide_cursor();
  if (target < 0 || target == Block_first) return;
  int n = Limited_run(Block_last - Block_first + 1, target);
  // Done before the undo copy, so that a failed backup leaves the state untouched.
  if (renumber && !Back_up_picture()) return;
  Remember_for_undo();
  byte table[256];
  // Without renumbering the pixels stay, and so do their counts.
  Move_colors(Working_palette, renumber ? Usage_counts : nullptr, table, Block_first, n, target);
  if (renumber) Renumber_picture(table, true);
  Upload_palette(Working_palette);
  // The selection travels with the moved colours, at the length left after cutting at 255.
  Block_first = Block_anchor = target;
  Block_last = target + n - 1;
  Fore_color = (byte)target;
  After_command();
}

static void Copy_command() {
  int target = Wait_palette_click(Editor_grid);
  Hide_cursor();
  if (target < 0 || target == Block_first) return;
  int n = Limited_run(Block_last - Block_first + 1, target);
  Remember_for_undo();
  // Undo_palette was saved just above, so it equals the working palette here and serves as the
  // source.
  Copy_colors(Working_palette, Undo_palette, Block_first, n, target);
  Upload_palette(Working_palette);
  Block_first = Block_anchor = target;
  Block_last = target + n - 1 > 255 ? 255 : target + n - 1;
  Fore_color = (byte)target;
  After_command();
}

static void Spread_command() {
  // A range is spread between its own ends; a single colour waits for a click on the other end,
  // which may lie on either side.
  int lo = Block_first, hi = Block_last;
  if (Single()) {
    int other = Wait_palette_click(Editor_grid);
    Hide_cursor();
    if (other < 0) return;
    lo = other < Block_first ? other : Block_first;
    hi = other < Block_first ? Block_first : other;
  }
  Remember_for_undo();
  Spread_colors(Working_palette, lo, hi);
  // lo and hi rather than the block, because with a single colour the ramp reaches beyond the
  // selection.
  Send_range(lo, hi);
  After_command();
}

static void Show_reduce_progress(int colors) { Show_used_number(colors); }

// Backs up, saves the undo state and counts, in that order, before merging colours by the method
// chosen in the settings.
static void Reduce_command() {
  if (!Back_up_picture()) return;
  Remember_for_undo();
  // The reduction packs and weighs colours by these counts, so they must be valid before it runs.
  Count_if_needed();
  byte table[256];
  int k = (Settings.Reduction == REDUCTION_BEST ? Reduce_palette_best : Reduce_palette)(Working_palette, Usage_counts,
                                                                                        Reduce_target, table,
                                                                                        Show_reduce_progress);
  // The numbering is not read off yet, because the safety colours below may still change the page;
  // Follow_numbering does it once after both.
  Renumber_picture(table, false);
  Used_count = k;
  Show_used_number(k);
  if (Settings.Safety_colors && k < 4) Safety_colors_on_working();
  Follow_numbering();
  Upload_palette(Working_palette);
  After_command();
}

static void Zap_command() {
  // Needed first: with uncounted figures, entries in use could pass for unused ones and be
  // overwritten.
  Count_if_needed();
  Remember_for_undo();
  Zap_unused_colors(Working_palette, Undo_palette, Usage_counts, Block_first, Block_last);
  if (Settings.Safety_colors && Used_count < 4 && Single()) Safety_colors_on_working();
  Upload_palette(Working_palette);
  After_command();
}

static void Invert_command(bool renumber) {
  if (renumber && !Back_up_picture()) return;
  Remember_for_undo();
  byte table[256];
  // Without renumbering the picture takes on the reversed colours. With it the pixels follow and
  // the picture looks the same, only with other indices; the counts move along in that case alone.
  Reverse_colors(Working_palette, Undo_palette, renumber ? Usage_counts : nullptr, table, Block_first, Block_last);
  if (renumber) Renumber_picture(table, true);
  Upload_palette(Working_palette);
  After_command();
}

static void Safety_key() {
  if (!Back_up_picture()) return;
  Count_if_needed();
  Remember_for_undo();
  // The numbering and the counts are both read off the page again below, after the safety colours
  // have had their turn with it.
  Safety_colors_on_working();
  Follow_numbering();
  Upload_palette(Working_palette);
  Used_count = Count_usage(Usage_counts);
  Show_used_number(Used_count);
  After_command();
}

static void Show_reduce_target() {
  char text[8];
  snprintf(text, sizeof text, "%3d", Reduce_target % 1000);
  Window_block(265, 41, 24, 8, Menu_light);
  Print_window_text(265, 41, text, Menu_black, Menu_light);
}

static void Edit_reduce_target() {
  char text[8];
  snprintf(text, sizeof text, "%d", Reduce_target);
  if (Read_line(265, 41, text, 3, 3, NUMBER)) {
    // Text without a number gives 0, which the next line raises to 2, the smallest target.
    int value = atoi(text);
    Reduce_target = value < 2 ? 2 : value > 256 ? 256 : value;
  }
  Hide_cursor();
  Show_reduce_target();
}

// ---------------------------------------------------------------- the lower row
// The file selector and the small choice windows need the screen: the
// editor's window closes for them and opens again as it was.
static void Draw_editor();

static void Close_for_a_moment() {
  Hide_cursor();
  Close_window();
}

static void Open_again() {
  // The other windows may have left different colours on the display, so the working ones go back
  // before anything is drawn.
  Upload_palette(Working_palette);
  Derive_menu_colors(Working_palette);
  Draw_editor();
  if (Used_count != -1) Show_used_number(Used_count);
  Hide_cursor();
}

// A window of one button per choice and "Cancel"; the choice's number, -1 for Cancel.
static int Choose_one(const char* title, const char* const labels[], int count) {
  int width = 8 * (int)strlen(title) + 40;
  for (int i = 0; i < count; i++) width = std::max(width, 8 * (int)strlen(labels[i]) + 28);
  Open_window(width, 20 + 17 * count + 22, title);
  // The choices answer to the digit keys from '1' in order, which suits at most nine of them.
  for (int i = 0; i < count; i++) Add_button(10, 20 + 17 * i, width - 20, 14, labels[i], 0, true, '1' + i);
  Add_button((width - 60) / 2, 20 + 17 * count + 3, 60, 14, "Cancel", 0, true, KEY_ESC);
  Show_cursor();
  int clicked = Wait_gadget();
  Close_window();
  // Cancel is added last and so gets the number count + 1; with four choices, 5 becomes -1.
  return clicked <= count ? clicked - 1 : -1;
}

// The range when one is selected, else the whole palette.
static void Chosen_entries(int* first, int* last) {
  *first = Single() ? 0 : Block_first;
  *last = Single() ? 255 : Block_last;
}

// The selector and its previews work in the working colours: the page's
// own wait in `page` until the caller puts them back.
static bool Choose_in_working_colors(bool save, Palette page, std::string* path, int* format) {
  // Leaves the editor closed and the page's palette replaced, whatever the user chose. The caller
  // must restore the palette from `page` and call Open_again in both cases.
  Close_for_a_moment();
  Keep_palette(page, Main_page.Palette);
  Keep_palette(Main_page.Palette, Working_palette);
  *format = 0;
  return Choose_palette_file(save, path, format);
}

static void Load_command() {
  Palette page;
  std::string path;
  int format;
  bool chosen = Choose_in_working_colors(false, page, &path, &format);
  Keep_palette(Main_page.Palette, page);
  Rgb colors[256];
  int count = 0, transparent = -1;
  bool more = false;
  bool read = chosen && Read_palette_file(path.c_str(), colors, &count, &transparent, &more);
  if (read && more) Warning_box("More than 256 colours: the first 256 were taken");
  Open_again();
  // Checked after the editor is open again, so that a cancelled or failed load returns to it with
  // the colours unchanged.
  if (!read || count < 1) return;
  Remember_for_undo();
  // Only the entries read are replaced; a file of 16 colours leaves 16 to 255 as they were.
  memcpy(Working_palette, colors, (size_t)count * sizeof(Rgb));
  if (transparent >= 0) Working_transparent = transparent;
  Upload_palette(Working_palette);
  // The colours loaded are the range, ready for "Remap" or "Save".
  Block_anchor = Block_first = 0;
  Block_last = count - 1;
  Fore_color = 0;
  After_command();
  Show_transparent_label();
}

static void Save_command() {
  Palette page;
  std::string path;
  int format;
  if (Choose_in_working_colors(true, page, &path, &format)) {
    // A range is saved as the file's first colours.
    int first, last;
    Chosen_entries(&first, &last);
    // 0 stands for no range, with the whole palette saved, and is also the value put back after
    // saving.
    int count = Single() ? 0 : last - first + 1;
    // Brings the block to the front of the page's palette; for a block starting at 16 this copies
    // 240 entries.
    memmove(Main_page.Palette, Working_palette + first, (size_t)(256 - first) * sizeof(Rgb));
    int t = Working_transparent - first;
    // The index becomes relative to the block and is dropped when outside it. For the block
    // 16..31, a transparent 20 is saved as 4, while 40 gives 24 and so none.
    if (Working_transparent < 0 || t < 0 || (count && t >= count)) t = -1;
    // The save goes through the page itself, so the format and transparency it borrows are kept
    // here and put back afterwards.
    byte kept_format = Main_page.File_format;
    bool kept_has = Main_page.Has_transparent;
    byte kept_index = Main_page.Transparent_color;
    Main_page.File_format = (byte)format;
    Main_page.Has_transparent = t >= 0;
    Main_page.Transparent_color = (byte)(t >= 0 ? t : 0);
    Palette_entries_wanted = count;
    Save_picture_file(path.c_str(), true);
    Palette_entries_wanted = 0;
    Main_page.File_format = kept_format;
    Main_page.Has_transparent = kept_has;
    Main_page.Transparent_color = kept_index;
  }
  // Outside the if, because the palette was lent even when the selector was cancelled.
  Keep_palette(Main_page.Palette, page);
  Open_again();
}

static void Sort_command() {
  static const char* const labels[SORT_KEY_COUNT] = {"Lightness", "Hue", "Saturation", "Reverse"};
  // One colour has no order, so the command needs a range.
  if (Single()) return;
  Close_for_a_moment();
  int key = Choose_one("Sort", labels, SORT_KEY_COUNT);
  Open_again();
  // The backup waits until a key is chosen, so that leaving the menu costs none.
  if (key < 0 || !Back_up_picture()) return;
  Remember_for_undo();
  byte table[256];
  Sort_colors(Working_palette, Usage_counts, table, Block_first, Block_last, key);
  Renumber_picture(table, true);
  Upload_palette(Working_palette);
  After_command();
  // The transparent colour may have moved with its entry, and After_command does not redraw this
  // label.
  Show_transparent_label();
}

static void Bits_command() {
  Close_for_a_moment();
  int choice = Choose_one("Bits per channel", Bits_labels, 8);
  Open_again();
  if (choice < 0) return;
  // The labels run from 8 bits down to 1, so choice 0 gives 8 and choice 7 gives 1. The depth is a
  // setting and not part of the undo state.
  Settings.Bits_per_channel = 8 - choice;
  Remember_for_undo();
  After_command();
  Show_bits_label();
}

static void Transparent_command() {
  // Works as a toggle: naming the transparent colour again removes it. With a range selected, its
  // first entry counts.
  Working_transparent = Working_transparent == Block_first ? -1 : Block_first;
  Show_transparent_label();
}

// 0: no remap; else how "Remap" maps the picture when the editor closes.
enum { REMAP_NONE, REMAP_NEAREST, REMAP_DITHER };

// Only records how to remap; the event loop leaves the editor on any choice but Cancel, and the
// mapping is done on the way out.
static int Remap_choice() {
  static const char* const labels[2] = {"Nearest colour", "Dither"};
  Close_for_a_moment();
  int choice = Choose_one("Remap", labels, 2);
  Open_again();
  return choice < 0 ? REMAP_NONE : choice == 0 ? REMAP_NEAREST : REMAP_DITHER;
}

// The picture as it looked when the editor opened (before any renumbering)
// mapped onto the working palette's chosen entries.
static void Remap_picture_onto_working(bool dither) {
  if (!Picture_backed_up && Backup_main_page()) Picture_backed_up = true;
  // The backup still has the indices that belong to the page's own palette. If no backup could be
  // made, the page itself is read and written in place.
  const byte* source = Picture_backed_up && Previous_pixels ? Previous_pixels : Main_page.Pixels;
  int first, last;
  Chosen_entries(&first, &last);
  // Main_page.Palette must still hold the colours from before editing, since the source pixels are
  // looked up in it. This therefore has to run before the working palette is stored in the page.
  if (!Remap_indexed(source, Main_page.Width, Main_page.Height, Main_page.Palette, Working_palette, first, last, dither,
                     Main_page.Pixels))
    Out_of_memory_box();
}

// d is 1 or -1 and gives the direction. The strokes are 11, 9, 5 and 1 pixels high, all centred on
// row y + 5.
static void Draw_wedge(int x, int y, int d, byte c) {
  Window_block(x, y, 1, 11, c);
  Window_block(x + d, y + 1, 1, 9, c);
  Window_block(x + 3 * d, y + 3, 1, 5, c);
  Window_pixel(x + 5 * d, y + 5, c);
}

// Builds the whole window from the current state, so it serves both the first opening and each
// return from another window. The gadget order must match the G_ numbers.
static void Draw_editor() {
  Open_window(EDITOR_WIDTH, EDITOR_HEIGHT, "Palette");
  Double_frame(173, 67, 121, 116);
  Double_frame(128, 16, 91, 39);
  Double_frame(221, 16, 73, 39);
  Sunken_frame(259, 88, 26, 74);

  Editor_grid = Add_palette(5, 79);  // 1
  for (int k = 0; k < 3; k++)        // 2, 3, 4
    Gauges[k] = Add_scroller(Gauge_x[k], 81, 88, 256, 1, 255 - Component_of(Working_palette[Block_first], k));
  Add_button(6, 17, 59, 14, "Default", 3, true, 'F');                           // 5
  Add_button(66, 17, 29, 14, "Gry", 1, true, 'G');                              // 6
  Add_button(6, 47, 59, 14, "Swap", 1, true, 'S');                              // 7
  Add_button(66, 47, 59, 14, "X-Swap", 1, true, 'X');                           // 8
  Add_button(6, 62, 59, 14, "Copy", 1, true, 'C');                              // 9
  Add_button(66, 62, 59, 14, "Spread", 4, true, 'E');                           // 10
  Add_button(239, 20, 51, 14, "Reduce", 1, true, 'R');                          // 11
  Add_button(6, 168, 35, 14, "Undo", 1, true, 'U');                             // 12
  Add_button(62, 168, 51, 14, "Cancel", 0, true, KEY_ESC);                      // 13
  Add_button(117, 168, 51, 14, "OK", 0, true, KEY_ENTER);                       // 14
  Add_button(132, 20, 83, 14, "Used: ???", 4, true, 'D');                       // 15
  Add_button(132, 37, 83, 14, "Zap unused", 0, true, KEY_PAD_POINT);            // 16
  Reduce_scroller = Add_scroller(225, 20, 31, 7, 1, Reduce_scroller_position);  // 17
  Add_button(266, 74, 12, 11, "+", 0, true, KEY_PAD_PLUS);                      // 18
  Add_button(266, 165, 12, 11, "-", 0, true, KEY_PAD_MINUS);                    // 19
  Add_button(96, 17, 29, 14, "Neg", 1, true, 'N');                              // 20
  Add_button(6, 32, 59, 14, "Invert", 1, true, 'I');                            // 21
  Add_button(66, 32, 59, 14, "X-Inv.", 5, true, 'V');                           // 22
  Add_input_zone(263, 39, 3);                                                   // 23
  // In the gap beside "Undo": the editor ends as with OK and the colour
  // cycling window opens on the palette kept.
  Add_button(42, 168, 19, 14, "\x1D", 0, true, 'Y');                            // 24
  Add_button(Lower_x[0], LOWER_ROW_Y, Lower_w[0], 14, "Load", 1, true, 'L');    // 25
  Add_button(Lower_x[1], LOWER_ROW_Y, Lower_w[1], 14, "Save", 2, true, 'A');    // 26
  Add_button(Lower_x[2], LOWER_ROW_Y, Lower_w[2], 14, "Remap", 3, true, 'M');   // 27
  Add_button(Lower_x[3], LOWER_ROW_Y, Lower_w[3], 14, "Sort", 2, true, 'O');    // 28
  Add_button(Lower_x[4], LOWER_ROW_Y, Lower_w[4], 14, "T:none", 1, true, 'T');  // 29
  Add_button(Lower_x[5], LOWER_ROW_Y, Lower_w[5], 14, "Bits:8", 1, true, 'B');  // 30
  Show_transparent_label();
  Show_bits_label();

  Print_window_text(184, 71, "R", Menu_dark, Menu_light);
  Print_window_text(211, 71, "G", Menu_dark, Menu_light);
  Print_window_text(238, 71, "B", Menu_dark, Menu_light);
  Print_window_text(129, 58, "Color number:", Menu_dark, Menu_light);
  Print_window_text(241, 41, "to", Menu_dark, Menu_light);
  // Three marks per gauge; the spacing of 27 is that of Gauge_x, so the two must change together.
  for (int x = 179; x <= 233; x += 27)
    for (int y = 109; y <= 141; y += 16) Window_block(x, y, 17, 1, Menu_dark);
  Draw_wedge(263, 74, -1, Menu_white);
  Draw_wedge(280, 74, 1, Menu_white);
  Draw_wedge(263, 165, -1, Menu_dark);
  Draw_wedge(280, 165, 1, Menu_dark);
  Show_reduce_target();
  // Comes last because it draws into the grid and moves the scrollers created above.
  Show_selection();
}

// The colour under the pointer for the grid (1) or outside the window (-1).
static int Color_under_pointer(int clicked) {
  // The result can be negative, and the event loop then ignores the click.
  if (clicked == G_PALETTE) return Palette_cell_under_pointer(Editor_grid);
  // The pointer must be off the screen first, or its own pixel would be read instead of the colour
  // beneath.
  Hide_cursor();
  return Get_screen_pixel(Mouse_x, Mouse_y);
}

static void Run_key() {
  if (Key == KEY_OPEN_BRACKET || Key == KEY_CLOSE_BRACKET) {
    // Adding 255 and masking is a step back that wraps: from 0 it goes to 255. With a range
    // selected these keys do nothing.
    if (Single()) Select_single((Fore_color + (Key == KEY_OPEN_BRACKET ? 255 : 1)) & 255);
  } else if (Key == (KEY_OPEN_BRACKET | KEY_SHIFT) || Key == (KEY_CLOSE_BRACKET | KEY_SHIFT)) {
    Back_color = (byte)(Back_color + ((Key & 0xFF) == KEY_OPEN_BRACKET ? 255 : 1));
    Draw_preview();
  } else if (Key == KEY_BACKSPACE) {
    Safety_key();
  } else if (Key == KEY_GRAVE || Key == KEY_COMMA) {
    int button = 0;
    int color = Pick_screen_color(&button);
    Hide_cursor();
    if (button == 1) {
      // Selecting the same colour again would replace the undo state for nothing, so it is
      // skipped.
      if (!(Single() && Block_first == color)) Select_single(color);
    } else if (button) {
      Back_color = (byte)color;
      Draw_preview();
    }
  }
}

void Palette_editor() {
  // The working, undo and gauge copies start equal; the page's palette itself stays as it is until
  // the editor ends.
  Keep_palette(Working_palette, Main_page.Palette);
  Keep_palette(Undo_palette, Main_page.Palette);
  Keep_palette(Gauge_base, Main_page.Palette);
  // Colour cycling may have left the display on rotated colours.
  if (!Display_shows(Working_palette)) Upload_palette(Working_palette);
  Block_first = Block_last = Block_anchor = Fore_color;
  Used_count = -1;
  Picture_backed_up = false;
  // No renumbering yet: each index maps to itself.
  for (int i = 0; i < 256; i++) Numbering[i] = Undo_numbering[i] = (byte)i;
  Palette_changed = false;
  Working_transparent = Undo_transparent = Main_page.Has_transparent ? Main_page.Transparent_color : -1;
  int remap = REMAP_NONE;

  Draw_editor();
  if (Settings.Auto_nb_colors_used) Count_if_needed();
  Show_cursor();

  // The previous mouse state lets the loop tell a fresh press from a drag and ignore a button held
  // still.
  int last_x = Mouse_x, last_y = Mouse_y, last_buttons = Mouse_buttons;
  int last_color = -1;
  int clicked;
  for (;;) {
    clicked = Window_event();
    if (clicked == G_CANCEL || clicked == G_OK || clicked == G_CYCLING) break;
    // Cancel in the small window gives REMAP_NONE, and the editor goes on as before.
    if (clicked == G_REMAP && (remap = Remap_choice()) != REMAP_NONE) break;
    bool moved = Mouse_x != last_x || Mouse_y != last_y || Mouse_buttons != last_buttons;
    switch (clicked) {
      case -1:
      case G_PALETTE: {
        if (!moved || !Mouse_buttons) break;
        int color = Color_under_pointer(clicked);
        if (color < 0) break;
        Hide_cursor();
        if (Mouse_buttons == 1) {
          // A fresh press starts a single selection and sets the anchor; while the button stays
          // down, each new colour extends the range from that anchor.
          if (!(last_buttons & 1)) {
            if (!(Single() && Block_first == color)) Select_single(color);
          } else if (color != last_color) {
            Select_range(Block_anchor, color);
          }
          last_color = color;
        } else {
          Back_color = (byte)color;
          Draw_preview();
        }
        break;
      }
      case G_RED:
      case G_GREEN:
      case G_BLUE:
        Hide_cursor();
        Apply_gauge(clicked - G_RED);
        Show_gauge_values();
        break;
      case G_DEFAULT:
        Hide_cursor();
        Remember_for_undo();
        Keep_palette(Working_palette, Default_palette);
        Upload_palette(Working_palette);
        After_command();
        break;
      case G_GREY:
        Hide_cursor();
        Remember_for_undo();
        Grey_colors(Working_palette, Block_first, Block_last);
        Send_range(Block_first, Block_last);
        After_command();
        break;
      case G_SWAP: Swap_command(false); break;
      case G_X_SWAP: Swap_command(true); break;
      case G_COPY: Copy_command(); break;
      case G_SPREAD: Spread_command(); break;
      case G_REDUCE:
        Hide_cursor();
        Reduce_command();
        break;
      case G_UNDO:
        Hide_cursor();
        Undo_last_command();
        break;
      case G_USED:
        Hide_cursor();
        Count_if_needed();
        break;
      case G_ZAP:
        Hide_cursor();
        Zap_command();
        break;
      case G_REDUCE_SCROLLER: {
        Hide_cursor();
        int p = Reduce_scroller->Position;
        // The position indexes the seven steps, so it is held to 0..6 first.
        if (p < 0) p = 0;
        if (p > 6) p = 6;
        Reduce_scroller_position = p;
        Reduce_target = atoi(Reduce_steps[p]);
        Print_window_text(265, 41, Reduce_steps[p], Menu_black, Menu_light);
        break;
      }
      case G_PLUS:
        Hide_cursor();
        Step_gauges(true);
        break;
      case G_MINUS:
        Hide_cursor();
        Step_gauges(false);
        break;
      case G_NEGATIVE:
        Hide_cursor();
        Remember_for_undo();
        Negative_colors(Working_palette, Block_first, Block_last);
        Send_range(Block_first, Block_last);
        After_command();
        break;
      case G_INVERT:
        Hide_cursor();
        Invert_command(false);
        break;
      case G_X_INVERT:
        Hide_cursor();
        Invert_command(true);
        break;
      case G_REDUCE_ZONE: Edit_reduce_target(); break;
      case G_LOAD: Load_command(); break;
      case G_SAVE: Save_command(); break;
      case G_SORT:
        Hide_cursor();
        Sort_command();
        break;
      case G_TRANSPARENT:
        Hide_cursor();
        Transparent_command();
        break;
      case G_BITS: Bits_command(); break;
      case 0:
        if (Key && !Mouse_buttons) Run_key();
        break;
    }
    // The window is drawn in palette colours itself, so its menu colours are chosen anew from the
    // working palette before it is refreshed. The grid position must match the one in Draw_editor.
    if (Palette_changed) {
      Hide_cursor();
      Derive_menu_colors(Working_palette);
      Refresh_window_colors();
      Draw_palette(5, 79);
      Draw_preview();
      Palette_changed = false;
    }
    Show_cursor();
    last_x = Mouse_x;
    last_y = Mouse_y;
    last_buttons = Mouse_buttons;
  }

  // Leaving for the cycling window or for a remap keeps the changes just as OK does.
  bool ok = clicked == G_OK || clicked == G_CYCLING || remap != REMAP_NONE;
  Hide_cursor();
  if (ok) {
    int page_transparent = Main_page.Has_transparent ? Main_page.Transparent_color : -1;
    // Before the palette is stored below, as the mapping still needs the page's old colours.
    if (remap != REMAP_NONE) Remap_picture_onto_working(remap == REMAP_DITHER);
    // The change gets its own undo step unless a renumbering made one.
    if (!Picture_backed_up &&
        (memcmp(Working_palette, Main_page.Palette, sizeof(Palette)) != 0 || page_transparent != Working_transparent))
      Backup_main_page();
    Keep_palette(Main_page.Palette, Working_palette);
    Main_page.Has_transparent = Working_transparent >= 0;
    // Without a transparent colour the index is stored as 0 and the flag above tells the two cases
    // apart.
    Main_page.Transparent_color = (byte)(Working_transparent >= 0 ? Working_transparent : 0);
  }
  // Cancel leaves the display on the page's own palette again.
  Upload_palette(Main_page.Palette);
  Derive_menu_colors(Main_page.Palette);
  Close_window();
  Release_button(BUTTON_PALETTE);
  Show_fore_color();
  Draw_menu_bar();
  Show_cursor();
  // The renumbered picture goes back through the page's undo.
  if (!ok && Picture_backed_up) Run_button(BUTTON_UNDO, 1);
  if (clicked == G_CYCLING) {
    Cycling_window();
    Show_cursor();
  }
}

// ---------------------------------------------------------------- palettes window

void Palettes_window() {
  // The numbers tested below follow the order of adding, not the position: "Cancel" is 3 although
  // it stands lowest, and "Color cycling" is 4.
  Open_window(200, 97, "Palettes");
  Add_button(10, 20, 180, 14, "Colors for best match", 12, true, 'B');  // 1
  Add_button(10, 37, 180, 14, "User's color series", 14, true, 'S');    // 2
  Add_button(60, 77, 80, 14, "Cancel", 0, true, KEY_ESC);               // 3
  Add_button(10, 54, 180, 14, "Color cycling", 7, true, 'C');           // 4
  Show_cursor();
  int clicked = Wait_gadget();
  // The window closes and the menu button is released before the chosen one opens, so the two
  // don't overlap.
  Close_window();
  Hide_cursor();
  Release_button(BUTTON_PALETTE);
  Show_cursor();
  if (clicked == 1) {
    Tag_window("Tag colors to exclude", Excluded_colors, nullptr, true);
    Show_cursor();
  } else if (clicked == 2) {
    Color_series_window();
    Show_cursor();
  } else if (clicked == 4) {
    Cycling_window();
    Show_cursor();
  }
}
