// The skin loader and its pixel sink.
#include "files/skin.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/cursor.h"
#include "drawing/effects.h"
#include "drawing/paintbrush.h"
#include "files/format.h"
#include "platform/platform.h"
#include "display/status.h"

// The rows must stand in the order of Skin_area_kind, because Skin_sink uses the index as the
// kind. A step of 0 means that the area has a single column or row in that direction.
const Skin_area Skin_areas[SKIN_AREA_COUNT] = {
    /* SKIN_MENU */ {1, 1, MENU_PICTURE_WIDTH, MENU_HEIGHT, 0, 0, 1, 1},
    /* SKIN_EFFECT_SPRITES */ {1, 46, SPRITE_SIZE, SPRITE_SIZE, 16, 0, EFFECT_SPRITE_COUNT, EFFECT_SPRITE_COUNT},
    /* SKIN_CURSORS */ {1, 61, CURSOR_BITMAP_SIZE, CURSOR_BITMAP_SIZE, 16, 0, CURSOR_BITMAP_COUNT, CURSOR_BITMAP_COUNT},
    /* SKIN_MENU_SPRITES */ {1, 77, SPRITE_SIZE, SPRITE_SIZE, 16, 0, MENU_SPRITE_COUNT, MENU_SPRITE_COUNT},
    /* SKIN_PRESETS */ {1, 92, PRESET_CELLS, PRESET_CELLS, 17, 17, 12, PAINTBRUSH_PRESET_COUNT},
    /* SKIN_DRIVE_ICONS */ {1, 160, DRIVE_ICON_SIZE, DRIVE_ICON_SIZE, 8, 0, DRIVE_ICON_COUNT, DRIVE_ICON_COUNT},
    /* SKIN_SIEVES */ {1, 168, SIEVE_SIZE, SIEVE_SIZE, 17, 0, SIEVE_PRESET_COUNT, SIEVE_PRESET_COUNT},
    /* SKIN_LOGO */ {1, 185, LOGO_WIDTH, LOGO_HEIGHT, 0, 0, 1, 1},
    /* SKIN_FONT */ {0, 242, 8, 8, 8, 8, 32, GLYPH_COUNT},
};

void Clear_skin() {
  memset(Skin_menu_image, 0, sizeof Skin_menu_image);
  // Raised here and at each load, so the number changes whenever the graphics may have.
  Skin_loads++;
  memset(Cursor_bitmaps, 0, sizeof Cursor_bitmaps);
  memset(Effect_sprites, 0, sizeof Effect_sprites);
  memset(Menu_sprites, 0, sizeof Menu_sprites);
  memset(Drive_icons, 0, sizeof Drive_icons);
  for (Paintbrush_preset& p : Paintbrush_presets) memset(p.Bitmap, 0, sizeof p.Bitmap);
  memset(Sieve_presets, 0, sizeof Sieve_presets);
  memset(Font, 0, sizeof Font);
  memset(Default_palette, 0, sizeof Default_palette);
  Release_logo();
}

// Finds the cell of `area` that holds (x, y): its number and the position
// inside it.  False on a separating line or outside the rectangle.
static bool Cell_at(const Skin_area& area, int x, int y, int* k, int* cx, int* cy) {
  int dx = x - area.Left, dy = y - area.Top;
  if (dx < 0 || dy < 0) return false;
  // A step of 0 would divide by zero; the column is then 0 and the whole distance is tested
  // against the cell size. For the presets, x = 17 gives column 0 with rx 16, a separating line,
  // and x = 18 gives column 1 with rx 0.
  int column = area.Step_x ? dx / area.Step_x : 0;
  int row = area.Step_y ? dy / area.Step_y : 0;
  int rx = dx - column * area.Step_x, ry = dy - row * area.Step_y;
  // Without the column test, a pixel right of the last column would be taken for the first cell of
  // the next row.
  if (rx >= area.Cell_width || ry >= area.Cell_height || column >= area.Columns) return false;
  int cell = row * area.Columns + column;
  if (cell >= area.Count) return false;
  *k = cell;
  *cx = rx;
  *cy = ry;
  return true;
}

void Skin_sink(int x, int y, byte c) {
  for (int a = 0; a < SKIN_AREA_COUNT; a++) {
    int k, cx, cy;
    if (!Cell_at(Skin_areas[a], x, y, &k, &cx, &cy)) continue;
    switch (a) {
      case SKIN_MENU: Skin_menu_image[cy * MENU_PICTURE_WIDTH + cx] = c; break;
      case SKIN_EFFECT_SPRITES: Effect_sprites[k][cy * SPRITE_SIZE + cx] = c; break;
      case SKIN_CURSORS: Cursor_bitmaps[k][cy][cx] = c; break;
      case SKIN_MENU_SPRITES: Menu_sprites[k][cy * SPRITE_SIZE + cx] = c; break;
      // Presets keep only set or clear, so any colour but 0 sets the pixel.
      case SKIN_PRESETS: Paintbrush_presets[k].Bitmap[cy][cx] = c != 0; break;
      case SKIN_DRIVE_ICONS: Drive_icons[k][cy * DRIVE_ICON_SIZE + cx] = c; break;
      case SKIN_SIEVES: {
        // Pixel p is bit 15 - p before the bytes are exchanged, so bit
        // (23 - p) mod 16 after.
        uint16_t& row = Sieve_presets[k][cy];
        if (cx == 0) row = 0;
        // Pixel 0 sets bit 7, pixel 7 bit 0, pixel 8 bit 15 and pixel 15 bit 8.
        if (c) row |= (uint16_t)(1u << ((23 - cx) % 16));
        break;
      }
      case SKIN_LOGO:
        // Allocated at the first logo pixel and zeroed, so pixels that never arrive stay 0. If the
        // allocation fails, the pixel is dropped.
        if (!Logo) Logo = (byte*)calloc(LOGO_WIDTH * LOGO_HEIGHT, 1);
        if (Logo) Logo[cy * LOGO_WIDTH + cx] = c;
        break;
      case SKIN_FONT:
        // Glyphs are stored column by column: pixel (2, 5) goes to offset 2 * 8 + 5 = 21 of its
        // glyph. Colours 0 to 3 store nothing and leave the byte as it was.
        if (c > 3) Font[k * GLYPH_BYTES + cx * 8 + cy] = c;
        break;
    }
    return;
  }
}

int Load_skin_file(const char* path) {
  Pixel_sink_routine previous = Pixel_sink;
  Pixel_sink = Skin_sink;
  // Counted before the outcome is known, since a load that fails midway may already have stored
  // pixels.
  Skin_loads++;
  int error = Load_picture_file(path, true);
  // A failure was told by the load, with its reason.
  if (error == 0) {
    // The load left the skin's colours in Main_page.Palette; they are copied only when it
    // succeeded.
    memcpy(Default_palette, Main_page.Palette, sizeof Default_palette);
    Cursor_bitmaps_loaded = true;
  }
  Pixel_sink = previous;
  return error;
}

void Load_skin() {
  char path[PATH_SIZE + 32];
  // The name appended takes 16 of the 32 extra characters.
  snprintf(path, sizeof path, "%sSkin/Default.png", Program_directory_path);
  Load_skin_file(path);
}
