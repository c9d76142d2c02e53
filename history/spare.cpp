#include "history/spare.h"

#include <climits>
#include <cstring>

#include "display/screen.h"
#include "display/view.h"
#include "history/backup.h"
#include "palette/color_match.h"

bool Copy_tags[256] = {
#define T8 true, true, true, true, true, true, true, true
#define T64 T8, T8, T8, T8, T8, T8, T8, T8
    T64, T64, T64, T64
#undef T64
#undef T8
};

static void Swap_flags(bool* a, bool* b) {
  bool t = *a;
  *a = *b;
  *b = t;
}

void Exchange_pages() {
  Synchronise_main();
  Synchronise_spare();
  Backup_list t = Main_backups;
  Main_backups = Spare_backups;
  Spare_backups = t;
  // Both pages come from the new entries 0; the view travels separately, so
  // no size-change reset here.
  Main_page = Main_backups.Pages[0];
  Spare_page = Spare_backups.Pages[0];
  Set_window_title(Main_page.File_name);
  Update_derived_pointers();

  Swap_flags(&Main_modified, &Spare_modified);
  Swap_spare_view();
}

// A spare page of the main page's size holding its pixels, with the current
// view parked as the spare view.
static bool Copy_pixels() {
  if (!New_spare_page(Main_page.Width, Main_page.Height)) return false;
  std::memcpy(Spare_page.Pixels, Main_page.Pixels, (size_t)Main_page.Width * Main_page.Height);
  int saved_x = Spare_view.Saved_scroll_x, saved_y = Spare_view.Saved_scroll_y;
  Store_view(&Spare_view);
  Spare_view.Saved_scroll_x = saved_x;
  Spare_view.Saved_scroll_y = saved_y;
  return true;
}

// The cycling ranges animate the palette's entries and the transparent
// index names one, so they go with it.
static void Copy_whole_palette() {
  std::memcpy(Spare_page.Palette, Main_page.Palette, sizeof(Palette));
  std::memcpy(Spare_page.Cycles, Main_page.Cycles, sizeof Spare_page.Cycles);
  Spare_page.Has_transparent = Main_page.Has_transparent;
  Spare_page.Transparent_color = Main_page.Transparent_color;
  Synchronise_spare();
  Spare_modified = true;
}

bool Copy_pixels_and_palette() {
  bool done = Copy_pixels();
  Copy_whole_palette();
  return done;
}

bool Copy_pixels_only() {
  bool done = Copy_pixels();
  Spare_modified = true;
  return done;
}

void Copy_palette_only() { Copy_whole_palette(); }

void Copy_some_colors() {
  for (int i = 0; i < 256; i++)
    if (Copy_tags[i]) Spare_page.Palette[i] = Main_page.Palette[i];
  Synchronise_spare();
}

void Copy_palette_and_remap() {
  Remap_spare_to_main_palette();
  Copy_whole_palette();
}

void Remap_spare_to_main_palette() {
  int64_t n = (int64_t)Spare_page.Width * Spare_page.Height;
  byte* p = Spare_page.Pixels;
  if (!p) return;
  bool used[256] = {};
  for (int64_t i = 0; i < n; i++) used[p[i]] = true;
  byte table[256];
  for (int i = 0; i < 256; i++) {
    table[i] = (byte)i;
    if (!used[i]) continue;
    // With every main colour excluded the pixel keeps its number.
    int best = i;
    int32_t best_distance = INT32_MAX;
    for (int j = 0; j < 256; j++) {
      if (Excluded_colors[j]) continue;
      int32_t d = Color_distance(Main_page.Palette[j], Spare_page.Palette[i]);
      if (d < best_distance) {
        best_distance = d;
        best = j;
        if (d == 0) break;
      }
    }
    table[i] = (byte)best;
  }
  for (int64_t i = 0; i < n; i++) p[i] = table[p[i]];
}
