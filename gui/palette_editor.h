// The palette editor: a working copy of Main_page's palette shown live on
// the display, single colours and ranges, RGB gauges, the commands that
// reorder, blend, grey, reduce and renumber colours, and the small
// "Palettes" window of the button's right click.
#pragma once
#include <cstdint>
#include "core/state.h"

// ---------------------------------------------------------------- editor state
extern Palette Working_palette;  // the palette being edited, on the display
extern Palette Undo_palette;     // before the last command or new single selection
extern Palette Gauge_base;       // what the range gauges add their offsets to
// Selected colours, Block_first <= Block_last; equal for a single colour.
extern int Block_first, Block_last;
extern int Block_anchor;  // where the current selection drag began
// Pixels of Main_page per colour, and how many colours have any; -1 until
// counted.  Renumbering commands permute or merge the counts with the pixels.
extern int Usage_counts[256];
extern int Used_count;
// Target of "Reduce" (2..256) and its scroller's position (0..6); both stay
// from one opening to the next.
extern int Reduce_target;
extern int Reduce_scroller_position;

// ---------------------------------------------------------------- windows
// Menu button 33, left click: runs the "Palette" window to its end, OK
// keeping the working palette (with an undo step), Cancel restoring the
// page's palette and, after renumbering commands, the picture.  "Undo"
// exchanges the palette and the picture's numbering with those before the
// last command.
void Palette_editor();
// Menu button 33, right click: the "Palettes" window; "Colors for best
// match" goes on to tag the colours the nearest-colour search avoids.
void Palettes_window();

// ---------------------------------------------------------------- colour commands
// They work on the arrays given; none draws.

// Fills counts with Main_page's pixels per colour; returns how many are used.
int Count_usage(int counts[256]);

// Moves the n colours from `first` to `target` (n already limited so that
// target + n <= 256).  Runs that do not meet are exchanged; overlapping runs
// rotate the span they cover, the passed-over colours keeping their order on
// the other side.  counts (may be null) follow the colours; table[old] = new
// place of every index.
void Move_colors(Palette palette, int counts[256], byte table[256], int first, int n, int target);
// Number of colours "Swap" and "Copy" take from a range of `size` to `target`.
int Limited_run(int size, int target);

// Writes the n colours of `source` from `first` on into `palette` from
// `target` on (n limited to 256 - target).
void Copy_colors(Palette palette, const Palette source, int first, int n, int target);

// Every colour strictly between lo and hi becomes the linear blend of the
// two ends (truncated toward zero).
void Spread_colors(Palette palette, int lo, int hi);

// R = G = B = luminance / 400 for every colour of first..last.
void Grey_colors(Palette palette, int first, int last);
// Each component c becomes 255 - c.
void Negative_colors(Palette palette, int first, int last);
// first..last of `palette` take the colours of `source` in reverse order;
// counts (may be null) are reversed alike; table[old] = new place.
void Reverse_colors(Palette palette, const Palette source, int counts[256], byte table[256], int first, int last);

// Every unused colour (count 0) takes the colour of `source` at
// first + (its index mod the range's size).
void Zap_unused_colors(Palette palette, const Palette source, const int counts[256], int first, int last);

// Adds `offset` to component (0 red, 1 green, 2 blue) of every colour of
// first..last as it is in `base`, limited to 0..255.
void Offset_colors(Palette palette, const Palette base, int first, int last, int component, int offset);

// Merges colours until at most `target` are left: the used colours move to
// the front, then the closest pair (|dR| + |dG| + |dB|, then the smaller
// count sum, then the first found) becomes their count-weighted average
// while more than `target` remain.  table[old] = new index of every colour;
// `progress` (may be null) hears each new count.  Returns the colours left.
int Reduce_palette(Palette palette, int counts[256], int target, byte table[256], void (*progress)(int colors));
// The same with the better reduction's choice (the Reduction setting's
// "best"): the used colours, weighted by their pixels, become at most
// `target` colours that lose the least, in the order of the first colour
// each takes in; progress is told once.
int Reduce_palette_best(Palette palette, int counts[256], int target, byte table[256], void (*progress)(int colors));

// Orders of "Sort".
enum Sort_key { SORT_LIGHTNESS, SORT_HUE, SORT_SATURATION, SORT_REVERSE, SORT_KEY_COUNT };
// first..last of `palette` put in the order of `key` (a stable sort:
// lightness dark to light by the luminance; hue from red round to magenta,
// greys first, then by lightness; saturation grey to vivid, then by
// lightness; reverse: the range backwards).  counts (may be null) follow
// the colours; table[old] = new place of every index.
void Sort_colors(Palette palette, int counts[256], byte table[256], int first, int last, int key);

// The page's transparent index while the editor runs (-1 for none); OK
// gives it to the page.
extern int Working_transparent;

// Text of a range gauge's label for an offset: glyph 241 (plus-minus), a
// space and "0" when none, else "+" or "-" and the size in three
// right-aligned characters.  `out` holds at least 5 bytes.
void Gauge_offset_label(int offset, char* out);
