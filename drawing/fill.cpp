#include "drawing/fill.h"

#include <cstdlib>

#include "display/cursor.h"
#include "display/screen.h"
#include "display/view.h"
#include "drawing/effects.h"
#include "history/backup.h"

// ---------------------------------------------------------------- the area

struct Seed {
  int X, Y;
};

// A growable work list of seeds; false when it cannot grow.
struct Seed_list {
  Seed* Items;
  size_t Count, Capacity;
};

static bool Push_seed(Seed_list* list, int x, int y) {
  if (list->Count == list->Capacity) {
    size_t capacity = list->Capacity ? list->Capacity * 2 : 1024;
    Seed* items = (Seed*)std::realloc(list->Items, capacity * sizeof(Seed));
    if (!items) return false;
    list->Items = items;
    list->Capacity = capacity;
  }
  list->Items[list->Count++] = {x, y};
  return true;
}

bool Find_fill_area(const byte* pixels, int width, int left, int top, int right, int bottom, int x, int y,
                    byte* marks, Fill_box* box) {
  if (x < left || x > right || y < top || y > bottom) return false;
  const int64_t mark_width = int64_t(right) - left + 1;
  const byte c0 = pixels[int64_t(y) * width + x];
  // A pixel still to take: of the area's colour and not yet marked.
  auto candidate = [&](int px, int py) {
    return pixels[int64_t(py) * width + px] == c0 && !marks[(int64_t(py) - top) * mark_width + (px - left)];
  };
  *box = {x, y, x, y};
  Seed_list list = {nullptr, 0, 0};
  bool ok = Push_seed(&list, x, y);
  // Span by span: each popped seed grows to its whole run in the row, and the
  // first pixel of every candidate run touching it above and below becomes a
  // seed.  Every pixel is marked once and each run is scanned from its two
  // neighbour rows only, so the work stays linear in the area.
  while (ok && list.Count > 0) {
    const Seed s = list.Items[--list.Count];
    if (!candidate(s.X, s.Y)) continue;
    int xl = s.X, xr = s.X;
    while (xl > left && candidate(xl - 1, s.Y)) xl--;
    while (xr < right && candidate(xr + 1, s.Y)) xr++;
    byte* row = marks + (int64_t(s.Y) - top) * mark_width;
    for (int px = xl; px <= xr; px++) row[px - left] = 1;
    if (xl < box->Left) box->Left = xl;
    if (xr > box->Right) box->Right = xr;
    if (s.Y < box->Top) box->Top = s.Y;
    if (s.Y > box->Bottom) box->Bottom = s.Y;
    for (int ny = s.Y - 1; ny <= s.Y + 1 && ok; ny += 2) {
      if (ny < top || ny > bottom) continue;
      bool in_run = false;
      for (int px = xl; px <= xr && ok; px++) {
        bool c = candidate(px, ny);
        if (c && !in_run) ok = Push_seed(&list, px, ny);
        in_run = c;
      }
    }
  }
  std::free(list.Items);
  return ok;
}

// ---------------------------------------------------------------- the tools

void Flood_fill(byte color) {
  const int x = Paintbrush_x, y = Paintbrush_y;
  if (x < Limit_left || x > Limit_visible_right || y < Limit_top || y > Limit_visible_bottom) return;
  const int left = Limit_left, top = Limit_top, right = Limit_visible_right, bottom = Limit_visible_bottom;
  const int64_t mark_width = int64_t(right) - left + 1;
  byte* marks = (byte*)std::calloc(size_t(mark_width * (int64_t(bottom) - top + 1)), 1);
  if (!marks) return;

  const int saved_shape = Cursor_shape;
  Cursor_shape = CURSOR_BUSY;
  Show_cursor();
  Present();
  Backup_main_page();
  Fill_box box;
  bool found = Find_fill_area(Main_page.Pixels, Main_page.Width, left, top, right, bottom, x, y, marks, &box);
  Hide_cursor();
  Cursor_shape = saved_shape;

  if (found) {
    // The effects see the picture as it was before the fill, whatever the
    // feedback setting says: the area is one stroke.
    byte* saved_source = Effect_source;
    if (Previous_pixels) Effect_source = Previous_pixels;
    for (int py = box.Top; py <= box.Bottom; py++) {
      const byte* row = marks + (int64_t(py) - top) * mark_width;
      for (int px = box.Left; px <= box.Right; px++)
        if (row[px - left]) Draw_pixel(px, py, color);
    }
    Effect_source = saved_source;
  }
  std::free(marks);
}

void Replace_color(byte color) {
  const int x = Paintbrush_x, y = Paintbrush_y;
  if (!Main_page.Pixels || x < 0 || y < 0 || x >= Main_page.Width || y >= Main_page.Height) return;
  const byte c0 = Main_page.Pixels[int64_t(y) * Main_page.Width + x];
  if (c0 == color || (Stencil_on && Stencil[c0])) return;
  const int64_t n = int64_t(Main_page.Width) * Main_page.Height;
  byte* p = Main_page.Pixels;
  for (int64_t i = 0; i < n; i++)
    if (p[i] == c0) p[i] = color;
  Redraw_picture();
}
