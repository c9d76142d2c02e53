// Colour cycling (see cycling.h).
#include "palette/cycling.h"

#include <cstring>

#include "display/screen.h"
#include "display/status.h"
#include "platform/platform.h"

bool Cycling_on = false;
uint32_t Cycling_start = 0;

bool Range_used(const Cycle_range& range) { return range.First < range.Last; }

bool Any_active_range(const Cycle_range ranges[CYCLE_RANGE_COUNT])
{
  for (int i = 0; i < CYCLE_RANGE_COUNT; i++)
    if (Range_used(ranges[i]) && ranges[i].Active && ranges[i].Rate > 0) return true;
  return false;
}

int Used_range_count(const Cycle_range ranges[CYCLE_RANGE_COUNT])
{
  int n = 0;
  for (int i = 0; i < CYCLE_RANGE_COUNT; i++) n += Range_used(ranges[i]);
  return n;
}

void Compact_ranges(Cycle_range ranges[CYCLE_RANGE_COUNT])
{
  // Built in a zeroed copy, so the slots left over have First equal to Last and count as unused.
  Cycle_range kept[CYCLE_RANGE_COUNT];
  std::memset(kept, 0, sizeof kept);
  int n = 0;
  for (int i = 0; i < CYCLE_RANGE_COUNT; i++)
    if (Range_used(ranges[i])) kept[n++] = ranges[i];
  std::memcpy(ranges, kept, sizeof kept);
}

int64_t Cycle_steps(const Cycle_range& range, uint32_t elapsed)
{
  // Multiplies in 64 bits before dividing and starts from the total time, so rounding never adds
  // up. At a rate of CYCLE_RATE_60_STEPS, 500 ms give 30 steps.
  return (int64_t)elapsed * range.Rate * 60 / ((int64_t)CYCLE_RATE_60_STEPS * 1000);
}

int Rate_to_steps(int rate) { return (rate * 60 + CYCLE_RATE_60_STEPS / 2) / CYCLE_RATE_60_STEPS; }

int Steps_to_rate(int steps)
{
  // Adding 30, half the divisor, rounds to the nearest rate for steps of zero or more.
  int rate = (steps * CYCLE_RATE_60_STEPS + 30) / 60;
  return rate < 0 ? 0 : rate > 65535 ? 65535 : rate;
}

void Cycled_palette(const Palette base, const Cycle_range ranges[CYCLE_RANGE_COUNT], uint32_t elapsed,
                    const bool fixed[256], Palette out)
{
  std::memcpy(out, base, sizeof(Palette));
  for (int r = 0; r < CYCLE_RANGE_COUNT; r++) {
    const Cycle_range& range = ranges[r];
    if (!Range_used(range) || !range.Active) continue;
    // Lists the indexes that take part. The rotation runs over positions in this list, which is
    // how colours jump over fixed entries.
    int places[256], n = 0;
    for (int i = range.First; i <= range.Last; i++)
      if (!fixed[i]) places[n++] = i;
    if (n < 2) continue;
    int offset = (int)(Cycle_steps(range, elapsed) % n);
    if (offset == 0) continue;
    // Going back by offset equals going forward by the rest: 2 of 5 becomes 3.
    if (range.Reverse) offset = n - offset;
    Rgb was[256];
    // Reads from out, not base, so a range overlapping an earlier slot rotates what that slot
    // produced. The copy is needed because the writes below overwrite colours still to be moved.
    for (int k = 0; k < n; k++) was[k] = out[places[k]];
    for (int k = 0; k < n; k++) out[places[(k + offset) % n]] = was[k];
  }
}

bool Display_shows(const Palette palette)
{
  for (int i = 0; i < 256; i++) {
    const Rgb& c = palette[i];
    // Palette_32 entries are compared as red, green and blue packed from bit 23 down, with the top
    // byte zero.
    if (Palette_32[i] != ((uint32_t)c.R << 16 | (uint32_t)c.G << 8 | c.B)) return false;
  }
  return true;
}

// The interface colours as Derive_menu_colors chose them for this palette.
void Interface_entries(bool fixed[256])
{
  std::memset(fixed, 0, 256 * sizeof(bool));
  fixed[Menu_black] = fixed[Menu_dark] = fixed[Menu_light] = fixed[Menu_white] = true;
}

void Cycle_colors_turn()
{
  if (!Cycling_on || !Any_active_range(Main_page.Cycles)) return;
  bool fixed[256];
  Interface_entries(fixed);
  Palette shown;
  // The unsigned subtraction stays right when the millisecond counter wraps. Rotation starts from
  // the page's own palette each time, not from the colours last shown.
  Cycled_palette(Main_page.Palette, Main_page.Cycles, Milliseconds() - Cycling_start, fixed, shown);
  if (!Display_shows(shown)) Upload_palette(shown);
}

void Switch_cycling(bool on)
{
  Cycling_on = on;
  if (on) {
    // Set before the first turn, which measures its elapsed time from here.
    Cycling_start = Milliseconds();
    Cycle_colors_turn();
  } else if (!Display_shows(Main_page.Palette)) {
    Upload_palette(Main_page.Palette);
  }
}
