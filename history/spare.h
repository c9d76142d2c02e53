// The spare page: jumping between the two pages (histories, views, modified
// flags and file-selector memory travel with them) and the copies from the
// edited page onto the spare page.
#pragma once
#include "core/state.h"

// Colours copied by "Some colors only"; all set at start, kept between uses.
extern bool Copy_tags[256];

// Exchanges the two pages with their histories, views and modified flags
// (the window title follows).  Draws nothing; the file selector's memory
// per page is the caller's to exchange.
void Exchange_pages();

// The copy choices of the "Copy to spare page" window, in its order.
enum Copy_choice {
  COPY_PIXELS_AND_PALETTE = 1,
  COPY_PIXELS_ONLY = 2,
  COPY_PALETTE_ONLY = 3,
  COPY_SOME_COLORS = 4,
  COPY_PALETTE_AND_REMAP = 5,
  COPY_CANCEL = 6,
};

// The copies themselves; they ask nothing.  The pixel copies make a spare
// page of the main page's size, copy its pixels and its view (not the saved
// scroll); false when memory is short, with the spare pixels unchanged.
// Each sets Spare_modified as the window's rules say, even on failure.
bool Copy_pixels_and_palette();  // the palette is copied even on failure
bool Copy_pixels_only();
void Copy_palette_only();
// The colours tagged in Copy_tags; Spare_modified is left alone.
void Copy_some_colors();
// Renumbers the spare picture to the nearest main colours, then copies the
// main palette.
void Copy_palette_and_remap();

// Renumbers every spare pixel to the main-palette colour nearest to its
// spare colour (excluded colours skipped).  No backup is taken.
void Remap_spare_to_main_palette();
