#include "drawing/fill.h"

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "display/cursor.h"
#include "display/screen.h"
#include "display/view.h"
#include "drawing/aids.h"
#include "drawing/effects.h"
#include "history/backup.h"

// ---------------------------------------------------------------- the area

// The area is found run by run, in memory order: every maximal run of c0 in
// each row of the rectangle gets a set, joined with the sets of the runs of
// the row above that share a column with it; the area is then the runs in
// the clicked run's set.  Rows are read top to bottom twice, so the work is
// linear in the rectangle's size and the memory is streamed whatever the
// area's shape: a search that follows the area pixel by pixel jumps a whole
// row for every step down a one-pixel column and slows down many times over
// on large pictures.

struct Run {
  int First, Last;  // columns
};

// Union-find over the runs, numbered in reading order.
struct Run_sets {
  uint32_t* Parent;
  size_t Count, Capacity;
};

static bool Add_run(Run_sets* sets) {
  if (sets->Count == sets->Capacity) {
    size_t capacity = sets->Capacity ? sets->Capacity * 2 : 4096;
    if (capacity > size_t(UINT32_MAX)) return false;
    uint32_t* parent = (uint32_t*)std::realloc(sets->Parent, capacity * sizeof(uint32_t));
    if (!parent) return false;
    sets->Parent = parent;
    sets->Capacity = capacity;
  }
  sets->Parent[sets->Count] = uint32_t(sets->Count);
  sets->Count++;
  return true;
}

static uint32_t Find_set(uint32_t* parent, uint32_t i) {
  while (parent[i] != i) {
    parent[i] = parent[parent[i]];  // path halving
    i = parent[i];
  }
  return i;
}

// The earlier run names the joined set.
static void Join_sets(uint32_t* parent, uint32_t a, uint32_t b) {
  a = Find_set(parent, a);
  b = Find_set(parent, b);
  if (a < b) parent[b] = a;
  else if (b < a) parent[a] = b;
}

// The runs of colour c0 in row[left..right], in order; their count.
static int Row_runs(const byte* row, int left, int right, byte c0, Run* runs) {
  int n = 0;
  for (int x = left; x <= right;) {
    if (row[x] != c0) {
      x++;
      continue;
    }
    const int first = x;
    while (x < right && row[x + 1] == c0) x++;
    runs[n++] = {first, x};
    x++;
  }
  return n;
}

bool Find_fill_area(const byte* pixels, int width, int left, int top, int right, int bottom, int x, int y, byte* marks,
                    Fill_box* box) {
  if (x < left || x > right || y < top || y > bottom) return false;
  const int64_t mark_width = int64_t(right) - left + 1;
  const byte c0 = pixels[int64_t(y) * width + x];
  const size_t most_runs = size_t(mark_width / 2 + 1);
  Run* above = (Run*)std::malloc(most_runs * sizeof(Run));
  Run* here = (Run*)std::malloc(most_runs * sizeof(Run));
  Run_sets sets = {nullptr, 0, 0};
  bool ok = above && here;

  // Pass 1: the sets.
  uint32_t clicked = 0;
  int above_count = 0;
  size_t above_first = 0;  // number of the first run of the row above
  for (int row = top; ok && row <= bottom; row++) {
    const int n = Row_runs(pixels + int64_t(row) * width, left, right, c0, here);
    const size_t first = sets.Count;
    int k = 0;  // first run above that may still touch
    for (int i = 0; i < n && ok; i++) {
      ok = Add_run(&sets);
      if (!ok) break;
      const uint32_t id = uint32_t(first + i);
      if (row == y && here[i].First <= x && x <= here[i].Last) clicked = id;
      while (k < above_count && above[k].Last < here[i].First) k++;
      // Every run above that shares a column; the last of them may also
      // touch the next run here, so k stays on it.
      for (int j = k; j < above_count && above[j].First <= here[i].Last; j++)
        Join_sets(sets.Parent, uint32_t(above_first + j), id);
    }
    std::swap(above, here);
    above_count = n;
    above_first = first;
  }

  // Pass 2: the runs of the clicked run's set become marks.
  if (ok) {
    const uint32_t area = Find_set(sets.Parent, clicked);
    *box = {x, y, x, y};
    size_t id = 0;
    for (int row = top; row <= bottom; row++) {
      const int n = Row_runs(pixels + int64_t(row) * width, left, right, c0, here);
      byte* marks_row = marks + (int64_t(row) - top) * mark_width;
      for (int i = 0; i < n; i++, id++) {
        if (id < area || Find_set(sets.Parent, uint32_t(id)) != area) continue;
        std::memset(marks_row + (here[i].First - left), 1, size_t(here[i].Last - here[i].First + 1));
        if (here[i].First < box->Left) box->Left = here[i].First;
        if (here[i].Last > box->Right) box->Right = here[i].Last;
        if (row < box->Top) box->Top = row;
        if (row > box->Bottom) box->Bottom = row;
      }
    }
  }
  std::free(above);
  std::free(here);
  std::free(sets.Parent);
  return ok;
}

// ---------------------------------------------------------------- the tools

// Draws the marked pixels.  The effects see the picture as it was before the
// fill, whatever the feedback setting says: the area is one stroke.
static struct {
  const byte* Marks;
  int Left, Top;
  int64_t Width;
} Filling;

// A symmetric copy that lands in the area is left to the area itself.
static bool In_fill_area(int x, int y) {
  return Filling.Marks[(int64_t(y) - Filling.Top) * Filling.Width + (x - Filling.Left)] != 0;
}

static void Fill_marked(const byte* marks, int left, int top, int64_t mark_width, const Fill_box& box, byte color) {
  byte* saved_source = Effect_source;
  if (Previous_pixels) Effect_source = Previous_pixels;
  Filling = {marks, left, top, mark_width};
  Shape_cover = {true, box.Left, box.Top, box.Right, box.Bottom, In_fill_area};
  for (int py = box.Top; py <= box.Bottom; py++) {
    const byte* row = marks + (int64_t(py) - top) * mark_width;
    for (int px = box.Left; px <= box.Right; px++)
      if (row[px - left]) Draw_pixel(px, py, color);
  }
  Shape_cover.On = false;
  Effect_source = saved_source;
}

static void Wrapped_flood_fill(byte color);

bool Find_wrapped_fill_area(const byte* pixels, int width, int height, int x, int y, byte* marks, Fill_box* box) {
  if (x < 0 || y < 0 || x >= width || y >= height) return false;
  const byte c0 = pixels[int64_t(y) * width + x];
  *box = {0, 0, width - 1, height - 1};
  // Runs still to look at, by one pixel of each; a run is marked whole when
  // it is taken, so every pixel is pushed at most twice (from above and below).
  std::vector<std::pair<int, int>> seeds;
  seeds.push_back({x, y});
  while (!seeds.empty()) {
    const int sx = seeds.back().first, sy = seeds.back().second;
    seeds.pop_back();
    byte* row_marks = marks + int64_t(sy) * width;
    const byte* row = pixels + int64_t(sy) * width;
    if (row_marks[sx] || row[sx] != c0) continue;
    // The run around sx, across the left and right edges; n pixels long.
    int first = sx, n = 1;
    while (n < width && row[Wrapped(first - 1, width)] == c0 && !row_marks[Wrapped(first - 1, width)]) {
      first--;
      n++;
    }
    while (n < width && row[Wrapped(first + n, width)] == c0 && !row_marks[Wrapped(first + n, width)]) n++;
    for (int k = 0; k < n; k++) row_marks[Wrapped(first + k, width)] = 1;
    for (int dy : {-1, 1}) {
      const int ny = Wrapped(sy + dy, height);
      const byte* next = pixels + int64_t(ny) * width;
      const byte* next_marks = marks + int64_t(ny) * width;
      bool in_run = false;
      for (int k = 0; k < n; k++) {
        const int px = Wrapped(first + k, width);
        const bool open = next[px] == c0 && !next_marks[px];
        if (open && !in_run) seeds.push_back({px, ny});
        in_run = open;
      }
    }
  }
  return true;
}

// The busy cursor shows while the area is searched, after the undo copy;
// the cursor shape it replaced is returned for End_busy_fill.
static int Start_busy_fill() {
  const int saved_shape = Cursor_shape;
  Cursor_shape = CURSOR_BUSY;
  Show_cursor();
  Present();
  Backup_main_page();
  return saved_shape;
}

static void End_busy_fill(int saved_shape) {
  Hide_cursor();
  Cursor_shape = saved_shape;
}

void Flood_fill(byte color) {
  if (Aids.Wrap) {
    Wrapped_flood_fill(color);
    return;
  }
  const int x = Paintbrush_x, y = Paintbrush_y;
  if (x < Limit_left || x > Limit_visible_right || y < Limit_top || y > Limit_visible_bottom) return;
  const int left = Limit_left, top = Limit_top, right = Limit_visible_right, bottom = Limit_visible_bottom;
  const int64_t mark_width = int64_t(right) - left + 1;
  byte* marks = (byte*)std::calloc(size_t(mark_width * (int64_t(bottom) - top + 1)), 1);
  if (!marks) return;

  const int saved_shape = Start_busy_fill();
  Fill_box box;
  bool found = Find_fill_area(Main_page.Pixels, Main_page.Width, left, top, right, bottom, x, y, marks, &box);
  End_busy_fill(saved_shape);

  if (found) Fill_marked(marks, left, top, mark_width, box, color);
  std::free(marks);
}

// With wrap-around the area spreads across the picture's edges: the whole
// picture, seen as a torus, wherever the view is.
static void Wrapped_flood_fill(byte color) {
  const int w = Main_page.Width, h = Main_page.Height;
  if (!Main_page.Pixels || w <= 0 || h <= 0) return;
  const int x = Wrapped(Paintbrush_x, w), y = Wrapped(Paintbrush_y, h);
  byte* marks = (byte*)std::calloc(size_t(w) * size_t(h), 1);
  if (!marks) return;
  const int saved_shape = Start_busy_fill();
  Fill_box box;
  bool found = Find_wrapped_fill_area(Main_page.Pixels, w, h, x, y, marks, &box);
  End_busy_fill(saved_shape);
  if (found) Fill_marked(marks, 0, 0, w, box, color);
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
