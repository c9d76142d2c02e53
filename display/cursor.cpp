// The program's mouse cursor: inverted crosses and outlines, skin bitmaps
// with a saved area, the cross-hair through both views, the magnifier frame
// and the rotation outline.
#include "display/cursor.h"

#include <cstdlib>

#include "core/settings.h"
#include "display/screen.h"
#include "display/view.h"
#include "display/hooks.h"
#include "display/status.h"
#include "display/status.h"

int Cursor_shape = CURSOR_TARGET;
bool Cursor_hidden = false;
bool Cursor_held = false;
bool Paintbrush_preview_off = false;
bool Cursor_shown = false;
unsigned Cursor_shows = 0;
byte Cursor_bitmaps[CURSOR_BITMAP_COUNT][CURSOR_BITMAP_SIZE][CURSOR_BITMAP_SIZE];
bool Cursor_bitmaps_loaded = false;
const int Cursor_hot_spot[CURSOR_BITMAP_COUNT][2] = {{0, 0}, {7, 7}, {7, 7}, {7, 7}, {7, 7}, {7, 3}, {7, 7}, {7, 7}};

// What the last Show_cursor drew, so that Hide_cursor erases exactly that
// even if a caller broke the pairing rule.
static struct {
  int Shape;
  int Mouse_x, Mouse_y;
  int Paintbrush_x, Paintbrush_y;
  bool Preview;  // the paintbrush preview went on first
  int Bitmap;    // -1: no bitmap, else the bitmap drawn at Bitmap_x, Bitmap_y
  int Bitmap_x, Bitmap_y;
  bool Inverted;  // an inverted drawing of Shape went on
  int Aspect;
} Drawn;
static byte Saved_area[CURSOR_BITMAP_SIZE][CURSOR_BITMAP_SIZE];

bool Mouse_in_menu_zone() {
  return Mouse_y >= Menu_top || (Magnifier_on && Split_x <= Mouse_x && Mouse_x < Magnifier_x);
}

int Effective_cursor_shape() {
  int s = Cursor_shape;
  if (Mouse_in_menu_zone() && !Cursor_held && s != CURSOR_BUSY) s = CURSOR_ARROW;
  return s;
}

// ---------------------------------------------------------------- clipped inversions

// Row y from x to x + n - 1, clipped to the screen columns and to rows
// 0 .. bottom - 1.
static void Invert_row(int x, int y, int n, int bottom) {
  if (y < 0 || y >= bottom || y >= Screen_height) return;
  if (x < 0) {
    n += x;
    x = 0;
  }
  if (x + n > Screen_width) n = Screen_width - x;
  if (n > 0) Invert_horizontal_line(x, y, n);
}

// Column x from y to y + n - 1, clipped likewise.
static void Invert_column(int x, int y, int n, int bottom) {
  if (x < 0 || x >= Screen_width) return;
  if (bottom > Screen_height) bottom = Screen_height;
  if (y < 0) {
    n += y;
    y = 0;
  }
  if (y + n > bottom) n = bottom - y;
  if (n > 0) Invert_vertical_line(x, y, n);
}

// ---------------------------------------------------------------- inverted shapes

// Shape 1 "Transp": four arms 4 long, 3 to 6 pixels from the point.
static void Invert_target_cross(int x, int y) {
  Invert_row(x - 6, y, 4, Menu_top);
  Invert_row(x + 3, y, 4, Menu_top);
  Invert_column(x, y - 6, 4, Menu_top);
  Invert_column(x, y + 3, 4, Menu_top);
}

// Shape 2 "Transp": arms 3 long, 3 to 5 away, each ended by a 3-pixel bar
// across it 6 pixels away.
static void Invert_pipette_cross(int x, int y) {
  Invert_row(x - 5, y, 3, Menu_top);
  Invert_row(x + 3, y, 3, Menu_top);
  Invert_column(x, y - 5, 3, Menu_top);
  Invert_column(x, y + 3, 3, Menu_top);
  Invert_column(x - 6, y - 1, 3, Menu_top);
  Invert_column(x + 6, y - 1, 3, Menu_top);
  Invert_row(x - 1, y - 6, 3, Menu_top);
  Invert_row(x - 1, y + 6, 3, Menu_top);
}

// Stand-ins for the skin bitmaps while no skin is loaded; inverted, so they
// erase themselves.  Clipped to the whole screen, like the bitmaps.
static void Invert_fallback(int bitmap, int x, int y) {
  int h = Screen_height;
  switch (bitmap) {
    case 0:  // arrow: a triangle from the hot spot with a short stem
      for (int i = 0; i < 8; i++) Invert_row(x, y + i, i + 1, h);
      for (int i = 8; i < 11; i++) Invert_row(x + 3, y + i, 2, h);
      break;
    case 3:  // busy: an hourglass outline
      Invert_row(x - 5, y - 6, 11, h);
      Invert_row(x - 5, y + 6, 11, h);
      for (int i = 1; i < 6; i++) {
        Invert_row(x - 6 + i, y - 6 + i, 1, h);
        Invert_row(x + 6 - i, y - 6 + i, 1, h);
        Invert_row(x - 6 + i, y + 6 - i, 1, h);
        Invert_row(x + 6 - i, y + 6 - i, 1, h);
      }
      Invert_row(x, y, 1, h);
      break;
    case 4:  // adjust: a long plus with a gap at the centre
      Invert_row(x - 7, y, 6, h);
      Invert_row(x + 2, y, 6, h);
      Invert_column(x, y - 7, 6, h);
      Invert_column(x, y + 2, 6, h);
      break;
    case 5:  // separator drag: a double-headed horizontal arrow
      Invert_row(x - 7, y, 15, h);
      Invert_row(x - 6, y - 1, 2, h);
      Invert_row(x - 6, y + 1, 2, h);
      Invert_row(x + 5, y - 1, 2, h);
      Invert_row(x + 5, y + 1, 2, h);
      Invert_row(x - 5, y - 2, 1, h);
      Invert_row(x - 5, y + 2, 1, h);
      Invert_row(x + 5, y - 2, 1, h);
      Invert_row(x + 5, y + 2, 1, h);
      break;
    case 1:
    case 6: Invert_target_cross(x, y); break;
    case 2:
    case 7: Invert_pipette_cross(x, y); break;
  }
}

// ---------------------------------------------------------------- bitmaps

static void Show_bitmap(int k, int x, int y) {
  int left = x - Cursor_hot_spot[k][0], top = y - Cursor_hot_spot[k][1];
  Drawn.Bitmap = k;
  Drawn.Bitmap_x = left;
  Drawn.Bitmap_y = top;
  for (int row = 0; row < CURSOR_BITMAP_SIZE; row++) {
    int sy = top + row;
    if (sy < 0 || sy >= Screen_height) continue;
    for (int col = 0; col < CURSOR_BITMAP_SIZE; col++) {
      int sx = left + col;
      if (sx < 0 || sx >= Screen_width) continue;
      Saved_area[row][col] = Get_screen_pixel(sx, sy);
      byte c = Cursor_bitmaps[k][row][col];
      if (c != Menu_trans) Put_screen_pixel(sx, sy, c);
    }
  }
  Mark_dirty(left, top, CURSOR_BITMAP_SIZE, CURSOR_BITMAP_SIZE);
}

static void Hide_bitmap() {
  int left = Drawn.Bitmap_x, top = Drawn.Bitmap_y;
  for (int row = 0; row < CURSOR_BITMAP_SIZE; row++) {
    int sy = top + row;
    if (sy < 0 || sy >= Screen_height) continue;
    for (int col = 0; col < CURSOR_BITMAP_SIZE; col++) {
      int sx = left + col;
      if (sx < 0 || sx >= Screen_width) continue;
      Put_screen_pixel(sx, sy, Saved_area[row][col]);
    }
  }
  Mark_dirty(left, top, CURSOR_BITMAP_SIZE, CURSOR_BITMAP_SIZE);
  Drawn.Bitmap = -1;
}

// A bitmap shape: the skin's bitmap, or its inverted stand-in.
static void Toggle_bitmap_shape(int k, int x, int y, bool show) {
  if (show ? Cursor_bitmaps_loaded : Drawn.Bitmap >= 0) {
    if (show) Show_bitmap(k, x, y);
    else Hide_bitmap();
  } else {
    Invert_fallback(k, x, y);
  }
}

// ---------------------------------------------------------------- picture-point shapes

// Inverts picture point (x, y) wherever it is shown: its pixel in the normal
// view and its cell in the magnified view.
static void Invert_picture_point(int x, int y) {
  if (x >= Limit_left && x <= Limit_right && y >= Limit_top && y <= Limit_bottom)
    Invert_row(x - Scroll_x, y - Scroll_y, 1, Menu_top);
  if (Magnifier_on && x >= Zoom_limit_left && x <= Zoom_limit_right && y >= Zoom_limit_top && y <= Zoom_limit_bottom) {
    int z = Zoom_factor;
    int sx = Magnifier_x + (x - Magnifier_offset_x) * z, sy = (y - Magnifier_offset_y) * z;
    for (int i = 0; i < z; i++) Invert_row(sx, sy + i, z, Menu_top);
  }
}

void Invert_picture_line(int x1, int y1, int x2, int y2) {
  int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    Invert_picture_point(x1, y1);
    if (x1 == x2 && y1 == y2) break;
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
}

// Shape 8: the row and column of the picture point across the normal view,
// and their one-cell bands across the magnified view.  The crossing is
// inverted once.
static void Invert_cross_hair(int px, int py) {
  int view_width = Magnifier_on ? Split_x : Screen_width;
  bool row_shown = py >= Limit_top && py <= Limit_bottom;
  bool column_shown = px >= Limit_left && px <= Limit_right;
  int sy = py - Scroll_y, sx = px - Scroll_x;
  if (row_shown) Invert_row(0, sy, view_width, Menu_top);
  if (column_shown) {
    if (row_shown) {
      Invert_column(sx, 0, sy, Menu_top);
      Invert_column(sx, sy + 1, Menu_top - sy - 1, Menu_top);
    } else {
      Invert_column(sx, 0, Menu_top, Menu_top);
    }
  }
  if (!Magnifier_on) return;
  int z = Zoom_factor;
  bool band_row = py >= Zoom_limit_top && py <= Zoom_limit_bottom;
  bool band_column = px >= Zoom_limit_left && px <= Zoom_limit_right;
  int zy = (py - Magnifier_offset_y) * z, zx = Magnifier_x + (px - Magnifier_offset_x) * z;
  if (band_row)
    for (int i = 0; i < z; i++) Invert_row(Magnifier_x, zy + i, Screen_width - Magnifier_x, Menu_top);
  if (band_column)
    for (int i = 0; i < z; i++) {
      if (band_row) {
        Invert_column(zx + i, 0, zy, Menu_top);
        Invert_column(zx + i, zy + z, Menu_top - zy - z, Menu_top);
      } else {
        Invert_column(zx + i, 0, Menu_top, Menu_top);
      }
    }
}

// Where OP_MAGNIFIER's frame (and the area a click would magnify) starts:
// centred on the point, ending at the last visible picture column or row.
static int Magnifier_frame_start(int p, int size, int last_visible) {
  int d = p - (size >> 1);
  if (d + size >= last_visible) d = last_visible - size + 1;
  if (d < 0) d = 0;
  return d;
}

// Shape 9: the frame of the area the magnifier would show, and a small cross.
static void Invert_magnifier_frame(int x, int y) {
  int w = Magnifier_width, h = Magnifier_height;
  int left = Magnifier_frame_start(x, w, Limit_visible_right - Scroll_x);
  int top = Magnifier_frame_start(y, h, Limit_visible_bottom - Scroll_y);
  Invert_row(left, top, w, Menu_top);
  if (h > 1) Invert_row(left, top + h - 1, w, Menu_top);
  if (h > 2) {
    Invert_column(left, top + 1, h - 2, Menu_top);
    if (w > 1) Invert_column(left + w - 1, top + 1, h - 2, Menu_top);
  }
  Invert_row(x - 3, y, 7, Menu_top);
  Invert_column(x, y - 3, 3, Menu_top);
  Invert_column(x, y + 1, 3, Menu_top);
}

// Shape 10 before the rotation starts: the brush rectangle with its right
// column on the point and its rows centred on it, and the line from its
// middle column to the point.
static void Invert_rotation_outline(int px, int py) {
  if (Upper_hooks.Cursor_rotation_outline && Upper_hooks.Cursor_rotation_outline(px, py)) return;
  int w = Brush_width > 0 ? Brush_width : 1, h = Brush_height > 0 ? Brush_height : 1;
  int left = px - w + 1, right = px;
  int top = py - (h >> 1), bottom = top + h - 1;
  Invert_picture_line(left, top, right, top);
  if (bottom != top) Invert_picture_line(left, bottom, right, bottom);
  if (bottom - top >= 2) {
    Invert_picture_line(left, top + 1, left, bottom - 1);
    if (right != left) Invert_picture_line(right, top + 1, right, bottom - 1);
  }
  // The point's row crosses the right column at the point itself (already
  // inverted) and the left column, so the line stops short of both.
  int middle = left + (w >> 1);
  bool on_edge_row = py == top || py == bottom;
  if (!on_edge_row && middle < right) {
    int from = middle == left ? left + 1 : middle;
    if (from <= right - 1) Invert_picture_line(from, py, right - 1, py);
  }
}

// ---------------------------------------------------------------- show and hide

// Draws (show) or erases the shape recorded in Drawn, except the preview.
static void Toggle_shape(bool show) {
  int x = Drawn.Mouse_x, y = Drawn.Mouse_y;
  switch (Drawn.Shape) {
    case CURSOR_ARROW:
    case CURSOR_BUSY: Toggle_bitmap_shape(Drawn.Shape, x, y, show); break;
    case CURSOR_TARGET:
    case CURSOR_PIPETTE: {
      if (!Drawn.Inverted) break;
      bool pipette = Drawn.Shape == CURSOR_PIPETTE;
      if (Drawn.Aspect == CURSOR_ASPECT_TRANSP) {
        if (pipette) Invert_pipette_cross(x, y);
        else Invert_target_cross(x, y);
      } else {
        int k = Drawn.Aspect == CURSOR_ASPECT_THIN ? (pipette ? 7 : 6) : (pipette ? 2 : 1);
        Toggle_bitmap_shape(k, x, y, show);
      }
      break;
    }
    case CURSOR_ADJUST:
    case CURSOR_SEPARATOR:
      if (Drawn.Inverted) Toggle_bitmap_shape(Drawn.Shape, x, y, show);
      break;
    case CURSOR_CROSS_HAIR: Invert_cross_hair(Drawn.Paintbrush_x, Drawn.Paintbrush_y); break;
    case CURSOR_MAGNIFIER: Invert_magnifier_frame(x, y); break;
    case CURSOR_ROTATION: Invert_rotation_outline(Drawn.Paintbrush_x, Drawn.Paintbrush_y); break;
    default: break;
  }
}

void Show_cursor() {
  if (Cursor_shown || !Screen_buffer) return;
  Drawn.Shape = Effective_cursor_shape();
  Drawn.Mouse_x = Mouse_x;
  Drawn.Mouse_y = Mouse_y;
  Drawn.Paintbrush_x = Paintbrush_x;
  Drawn.Paintbrush_y = Paintbrush_y;
  Drawn.Bitmap = -1;
  Drawn.Aspect = Settings.Cursor_aspect;
  if (Drawn.Aspect < CURSOR_ASPECT_SOLID || Drawn.Aspect > CURSOR_ASPECT_THIN) Drawn.Aspect = CURSOR_ASPECT_SOLID;
  bool with_preview = Drawn.Shape == CURSOR_TARGET || Drawn.Shape == CURSOR_PIPETTE;
  Drawn.Preview = with_preview && !Paintbrush_preview_off;
  // Shapes 1, 2, 4 and 5 obey the user's hide toggle; the arrow, the busy
  // cursor and the picture-point shapes always show.
  Drawn.Inverted = !(Cursor_hidden &&
                     (with_preview || Drawn.Shape == CURSOR_ADJUST || Drawn.Shape == CURSOR_SEPARATOR));
  if (Drawn.Preview) Upper_hooks.Draw_paintbrush_preview(Paintbrush_x, Paintbrush_y, Fore_color);
  Toggle_shape(true);
  Cursor_shown = true;
  Cursor_shows++;
}

void Hide_cursor() {
  if (!Cursor_shown) return;
  Cursor_shown = false;
  if (!Screen_buffer) return;
  Toggle_shape(false);
  if (Drawn.Preview) Upper_hooks.Erase_paintbrush_preview(Drawn.Paintbrush_x, Drawn.Paintbrush_y);
}
