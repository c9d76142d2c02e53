/*
 * Turns colour cycling into a list of timed frames. Change_times collects the milliseconds at
 * which the ranges step; Cycle_animation rounds them to hundredths, computes the palette at each,
 * and keeps a frame only if Changed_box finds a pixel that shows the difference. Delays are filled
 * in last, since each depends on the start of the next kept frame.
 */
#include "palette/cycle_animation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "palette/cycling.h"

// Milliseconds at which any active range makes a step, before `total`.
static std::vector<int64_t> Change_times(const Cycle_range ranges[CYCLE_RANGE_COUNT], int64_t total) {
  std::vector<int64_t> times;
  for (int r = 0; r < CYCLE_RANGE_COUNT; r++) {
    const Cycle_range& range = ranges[r];
    if (!Range_turns(range)) continue;
    // Step k comes at the first millisecond where Cycle_steps reaches k.
    const int64_t per = (int64_t)CYCLE_RATE_60_STEPS * 1000, speed = (int64_t)range.Rate * 60;
    for (int64_t k = 1;; k++) {
      // Division rounded up: with per 10 and speed 3, steps 1 and 2 fall at 4 and 7.
      int64_t t = (k * per + speed - 1) / speed;
      if (t >= total) break;
      times.push_back(t);
    }
  }
  std::sort(times.begin(), times.end());
  // Ranges stepping in the same millisecond share one moment; unique needs the sorted order.
  times.erase(std::unique(times.begin(), times.end()), times.end());
  return times;
}

// The rectangle of pixels whose index is marked; false when none is.
static bool Changed_box(const byte* pixels, int width, int height, const bool changed[256], Cycle_frame* f) {
  // Starts as an inside-out box, so right stays -1 when no pixel is marked, and `f` is then left
  // untouched.
  int left = width, right = -1, top = height, bottom = -1;
  for (int y = 0; y < height; y++) {
    const byte* row = pixels + (size_t)y * width;
    int first = -1, last = -1;
    for (int x = 0; x < width; x++)
      if (changed[row[x]]) {
        if (first < 0) first = x;
        last = x;
      }
    if (first < 0) continue;
    left = std::min(left, first);
    right = std::max(right, last);
    top = std::min(top, y);
    bottom = y;
  }
  if (right < 0) return false;
  f->Left = left;
  f->Top = top;
  f->Width = right - left + 1;
  f->Height = bottom - top + 1;
  return true;
}

std::vector<Cycle_frame> Cycle_animation(const byte* pixels, int width, int height, const Palette base,
                                         const Cycle_range ranges[CYCLE_RANGE_COUNT], double seconds) {
  std::vector<Cycle_frame> frames;
  // Written as a negation so that NaN is caught too.
  if (!(seconds > 0)) seconds = 0.01;
  if (seconds > CYCLE_ANIMATION_MOST_SECONDS) seconds = CYCLE_ANIMATION_MOST_SECONDS;
  const int64_t total_ms = (int64_t)std::llround(seconds * 1000);
  const int total_cs = std::max(1, (int)std::llround(seconds * 100));

  Cycle_frame first;
  first.Start = 0;
  Cycled_palette(base, ranges, 0, first.Colors);
  first.Left = first.Top = 0;
  first.Width = width;
  first.Height = height;
  frames.push_back(first);

  for (int64_t t : Change_times(ranges, total_ms)) {
    // Rounds to the nearest hundredth: 14 ms gives 1, 15 ms gives 2. The palette below still uses
    // the exact t.
    int start = (int)((t + 5) / 10);
    if (start - frames.back().Start < 2 || start >= total_cs) continue;
    Cycle_frame f;
    f.Start = start;
    Cycled_palette(base, ranges, (uint32_t)t, f.Colors);
    bool changed[256];
    // Compares with the last kept frame, so changes skipped in between are counted. The pointer
    // goes into `frames` and must not be used after push_back, which may move the elements.
    const Rgb* before = frames.back().Colors;
    for (int i = 0; i < 256; i++) changed[i] = memcmp(&before[i], &f.Colors[i], sizeof(Rgb)) != 0;
    if (!Changed_box(pixels, width, height, changed, &f)) continue;
    frames.push_back(f);
  }
  // Each frame lasts until the next one starts and the last until total_cs, so the delays add up
  // to the whole length.
  for (size_t i = 0; i < frames.size(); i++)
    frames[i].Delay = (i + 1 < frames.size() ? frames[i + 1].Start : total_cs) - frames[i].Start;
  return frames;
}
