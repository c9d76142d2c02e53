// Colour cycling (see cycling.h).
#include "palette/cycling.h"

#include <cstring>

#include "display/screen.h"
#include "display/status.h"
#include "palette/color_match.h"
#include "platform/platform.h"

bool Cycling_on = false;
uint32_t Cycling_start = 0;

bool Range_used(const Cycle_range& range) { return range.First < range.Last; }

bool Range_turns(const Cycle_range& range) { return Range_used(range) && range.Active && range.Rate > 0; }

bool Any_active_range(const Cycle_range ranges[CYCLE_RANGE_COUNT]) {
  for (int i = 0; i < CYCLE_RANGE_COUNT; i++)
    if (Range_turns(ranges[i])) return true;
  return false;
}

int Used_range_count(const Cycle_range ranges[CYCLE_RANGE_COUNT]) {
  int n = 0;
  for (int i = 0; i < CYCLE_RANGE_COUNT; i++) n += Range_used(ranges[i]);
  return n;
}

void Compact_ranges(Cycle_range ranges[CYCLE_RANGE_COUNT]) {
  Cycle_range kept[CYCLE_RANGE_COUNT];
  // Zeroed slots have First equal to Last, so Range_used reports the tail as unused.
  std::memset(kept, 0, sizeof kept);
  int n = 0;
  for (int i = 0; i < CYCLE_RANGE_COUNT; i++)
    if (Range_used(ranges[i])) kept[n++] = ranges[i];
  std::memcpy(ranges, kept, sizeof kept);
}

int64_t Cycle_steps(const Cycle_range& range, uint32_t elapsed) {
  // Widening elapsed first keeps the product from wrapping at 32 bits. A Rate equal to
  // CYCLE_RATE_60_STEPS gives 60 steps a second: 500 ms make 500 * 60 / 1000 = 30 steps.
  return (int64_t)elapsed * range.Rate * 60 / ((int64_t)CYCLE_RATE_60_STEPS * 1000);
}

int Rate_to_steps(int rate) { return (rate * 60 + CYCLE_RATE_60_STEPS / 2) / CYCLE_RATE_60_STEPS; }

int Steps_to_rate(int steps) {
  // The 30 is half the divisor, so the division rounds to the nearest rate; the result is then
  // held to 0 .. 65535.
  int rate = (steps * CYCLE_RATE_60_STEPS + 30) / 60;
  return rate < 0 ? 0 : rate > 65535 ? 65535 : rate;
}

void Cycled_palette(const Palette base, const Cycle_range ranges[CYCLE_RANGE_COUNT], uint32_t elapsed, Palette out) {
  std::memcpy(out, base, sizeof(Palette));
  for (int r = 0; r < CYCLE_RANGE_COUNT; r++) {
    const Cycle_range& range = ranges[r];
    // Rate needs no test here: a rate of 0 makes 0 steps, and the offset of 0 skips the range
    // below.
    if (!Range_used(range) || !range.Active) continue;
    const int first = range.First, n = range.Last - range.First + 1;
    // Full turns drop out: 8 entries after 19 steps are offset by 3. In reverse that becomes 8 - 3
    // = 5 forward, which lands on the same entries as 3 back.
    int offset = (int)(Cycle_steps(range, elapsed) % n);
    if (offset == 0) continue;
    if (range.Reverse) offset = n - offset;
    Rgb was[256];
    // The colours come from out, not base, so a range that overlaps an earlier slot moves what
    // that slot already moved. The copy is needed because the loop overwrites its own source.
    std::memcpy(was, out + first, n * sizeof(Rgb));
    for (int k = 0; k < n; k++) out[first + (k + offset) % n] = was[k];
  }
}

bool Display_shows(const Palette palette) {
  for (int i = 0; i < 256; i++) {
    const Rgb& c = palette[i];
    if (Palette_32[i] != ((uint32_t)c.R << 16 | (uint32_t)c.G << 8 | c.B)) return false;
  }
  return true;
}

// Whether any entry is in Menu_avoided now.
static bool Avoiding = false;

bool Avoid_turning_entries(const Palette palette, const Cycle_range ranges[CYCLE_RANGE_COUNT], bool running) {
  bool turning[256] = {};
  if (running)
    for (int r = 0; r < CYCLE_RANGE_COUNT; r++) {
      const Cycle_range& range = ranges[r];
      if (Range_turns(range))
        for (int i = range.First; i <= range.Last; i++) turning[i] = true;
    }
  // The main loop comes here on its turns, so the interface colours are derived again only when
  // the set of turning entries differs.
  if (std::memcmp(turning, Menu_avoided, sizeof turning) == 0) return false;
  std::memcpy(Menu_avoided, turning, sizeof turning);
  Avoiding = false;
  for (bool t : turning) Avoiding = Avoiding || t;
  Derive_menu_colors(palette);
  const byte now[4] = {Menu_black, Menu_dark, Menu_light, Menu_white};
  return std::memcmp(now, Previous_menu_colors, 4) != 0;
}

bool Cycle_colors_turn() {
  // Avoiding keeps this going for one more turn after cycling stops: the call below then empties
  // Menu_avoided and clears Avoiding.
  if (!Cycling_on && !Avoiding) return false;
  const bool moved = Avoid_turning_entries(Main_page.Palette, Main_page.Cycles, Cycling_on);
  if (!Cycling_on || !Any_active_range(Main_page.Cycles)) return moved;
  Palette shown;
  Cycled_palette(Main_page.Palette, Main_page.Cycles, Milliseconds() - Cycling_start, shown);
  // Turns that fall between two steps produce the colours already shown and skip the upload.
  if (!Display_shows(shown)) Upload_palette(shown);
  return moved;
}

void Reset_cycling() {
  Cycling_on = false;
  std::memset(Menu_avoided, 0, sizeof Menu_avoided);
  Avoiding = false;
}

void Switch_cycling(bool on) {
  Cycling_on = on;
  // The main loop's Cycle_colors_turn, at the end of this turn, shows the
  // colours and moves the interface colours.
  if (on) {
    Cycling_start = Milliseconds();
  } else if (!Display_shows(Main_page.Palette)) {
    // Cycle_colors_turn uploads nothing once Cycling_on is false, so the unrotated colours have to
    // go back here.
    Upload_palette(Main_page.Palette);
  }
}
