#include "drawing/shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "core/settings.h"
#include "display/view.h"
#include "drawing/aids.h"
#include "drawing/effects.h"
#include "drawing/paintbrush.h"

// ---------------------------------------------------------------- rectangles

static void Order(int* a, int* b) {
  if (*a > *b) {
    int t = *a;
    *a = *b;
    *b = t;
  }
}

static void Stamp(int x, int y, byte c) { Draw_paintbrush(x, y, c, false); }

void Draw_rectangle(int x1, int y1, int x2, int y2, byte c) {
  // Sorting swaps the local copies, so any two opposite corners will do. The corners go on
  // unclipped, unlike in Fill_rectangle.
  Order(&x1, &x2);
  Order(&y1, &y2);
  for (int x = x1; x <= x2; x++) Stamp(x, y1, c);
  for (int y = y1 + 1; y < y2; y++) {
    Stamp(x1, y, c);
    Stamp(x2, y, c);
  }
  for (int x = x1; x <= x2; x++) Stamp(x, y2, c);
}

// The circle or ellipse being filled, for the symmetric copies.
static int Filled_cx, Filled_cy, Filled_rx, Filled_ry;
static int64_t Filled_R2;

void Fill_rectangle(int x1, int y1, int x2, int y2, byte c) {
  const Drawing_box_record box = Drawing_box();
  Order(&x1, &x2);
  Order(&y1, &y2);
  if (x2 > box.Right) x2 = box.Right;
  if (y2 > box.Bottom) y2 = box.Bottom;
  // The corners come from the mouse and so lie in the view; the low clip only
  // keeps a stray corner from writing outside the picture.
  if (x1 < box.Left) x1 = box.Left;
  if (y1 < box.Top) y1 = box.Top;
  // A rectangle around the axes holds its own copies.
  const bool aided = Aided_pixels;
  if (aided && Holds_its_mirror_images(x1, y1, x2, y2)) Aided_pixels = false;
  Shape_cover = {true, x1, y1, x2, y2, nullptr};
  for (int y = y1; y <= y2; y++)
    for (int x = x1; x <= x2; x++) Draw_pixel(x, y, c);
  Shape_cover.On = false;
  Aided_pixels = aided;
}

// ---------------------------------------------------------------- circles and ellipses

int64_t Squared_distance(int x1, int y1, int x2, int y2) {
  // Widening before subtracting avoids 32-bit overflow: (0, 0) to (60000, 0) already gives
  // 3600000000.
  int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
  return dx * dx + dy * dy;
}

int64_t Integer_sqrt(int64_t v) {
  if (v <= 0) return 0;
  // The double root can be slightly off for large v, as a double holds 53 significant bits, so the
  // two loops correct it until k * k <= v < (k + 1) * (k + 1).
  int64_t k = int64_t(std::sqrt(double(v)));
  while (k * k > v) k--;
  while ((k + 1) * (k + 1) <= v) k++;
  return k;
}

static inline bool Inside_circle(int64_t dx, int64_t dy, int64_t R2) { return dx * dx + dy * dy <= R2; }

bool Inside_ellipse(int64_t dx, int64_t dy, int rx, int ry) {
  // Half axes of rx + 1 and ry + 1 widen the tips: with rx = 4, ry = 2 the row dy = -2 reaches dx
  // = 3, as 9 * 9 + 4 * 25 = 181 <= 225, where exact axes would leave dx = 0 alone.
  const int64_t a2 = (int64_t(rx) + 1) * (rx + 1), b2 = (int64_t(ry) + 1) * (ry + 1);
  return dx * dx * b2 + dy * dy * a2 <= a2 * b2;
}

void Draw_circle(int cx, int cy, int r, int64_t R2, byte c, Plotter plotter) {
  const Plot_routine plot = Plotters[plotter];
  for (int y = cy - r; y < cy; y++) {
    const int64_t dy = int64_t(y) - cy;
    // The first inside point scanning from cx - r towards the centre is the
    // one farthest out: found directly instead of by the scan, so that a
    // rubber band of a large circle costs its perimeter, not its area.
    int64_t k = Integer_sqrt(R2 - dy * dy);
    if (k > r) k = r;
    // With k = 0 the row holds just the centre column, which is left to the four plots at the end;
    // from k = 1 on the four mirrored points are distinct.
    if (k < 1 || R2 - dy * dy < 0) continue;
    const int x0 = cx - int(k);
    plot(x0, y, c);
    plot(2 * cx - x0, y, c);
    plot(2 * cx - x0, 2 * cy - y, c);
    plot(x0, 2 * cy - y, c);
    for (int x = x0 + 1; x < cx; x++) {
      // dy is negative, so dy - 1 is the row above; once the pixel there is inside, the rest up to
      // the centre is interior. With R2 = 25 the row dy = -4 starts at dx = -3 and also plots -2
      // and -1, while dy = -3 starts at -4 and stops at once because (-3, -4) is inside.
      if (Inside_circle(int64_t(x) - cx, dy - 1, R2)) break;
      plot(x, y, c);
      plot(2 * cx - x, y, c);
      plot(x, 2 * cy - y, c);
      plot(2 * cx - x, 2 * cy - y, c);
    }
  }
  plot(cx, cy - r, c);
  plot(cx - r, cy, c);
  plot(cx + r, cy, c);
  plot(cx, cy + r, c);
}

static bool In_filled_circle(int x, int y) {
  return Inside_circle(int64_t(x) - Filled_cx, int64_t(y) - Filled_cy, Filled_R2);
}
static bool In_filled_ellipse(int x, int y) {
  return Inside_ellipse(int64_t(x) - Filled_cx, int64_t(y) - Filled_cy, Filled_rx, Filled_ry);
}

void Fill_circle(int cx, int cy, int r, int64_t R2, byte c) {
  const Drawing_box_record b = Drawing_box_around(cx, cy, r, r);
  Filled_cx = cx;
  Filled_cy = cy;
  Filled_R2 = R2;
  Shape_cover = {true, b.Left, b.Top, b.Right, b.Bottom, In_filled_circle};
  for (int y = b.Top; y <= b.Bottom; y++)
    for (int x = b.Left; x <= b.Right; x++)
      if (Inside_circle(int64_t(x) - cx, int64_t(y) - cy, R2)) Draw_pixel(x, y, c);
  Shape_cover.On = false;
}

void Draw_ellipse(int cx, int cy, int rx, int ry, byte c, Plotter plotter) {
  const Plot_routine plot = Plotters[plotter];
  const int64_t a2 = (int64_t(rx) + 1) * (rx + 1), b2 = (int64_t(ry) + 1) * (ry + 1);
  for (int y = cy - ry; y < cy; y++) {
    const int64_t dy = int64_t(y) - cy;
    const int64_t room = a2 * b2 - dy * dy * a2;  // what dx * dx * b2 may reach
    if (room < 0) continue;
    // The integer division loses nothing, because dx * dx is whole: for rx = 4, ry = 2, dy = -1
    // the room is 200, 200 / 9 gives 22 and k is 4.
    int64_t k = Integer_sqrt(room / b2);
    if (k > rx) k = rx;
    if (k < 1) continue;
    const int x0 = cx - int(k);
    plot(x0, y, c);
    plot(2 * cx - x0, y, c);
    plot(x0, 2 * cy - y, c);
    plot(2 * cx - x0, 2 * cy - y, c);
    for (int x = x0 + 1; x < cx; x++) {
      if (Inside_ellipse(int64_t(x) - cx, dy - 1, rx, ry)) break;
      plot(x, y, c);
      plot(2 * cx - x, y, c);
      plot(x, 2 * cy - y, c);
      plot(2 * cx - x, 2 * cy - y, c);
    }
  }
  // The tips of flat or tall ellipses would otherwise show gaps.
  for (int y = cy - ry + 1; y <= cy + ry - 1; y++)
    if (!Inside_ellipse(-1, int64_t(y) - cy, rx, ry)) plot(cx, y, c);
  // A centre-row pixel is plotted when its neighbour one row up is outside, as the column loop
  // does with the left neighbour. With rx = 0 the scan finds no k of 1 or more, so the column loop
  // draws the line.
  for (int x = cx - rx + 1; x <= cx + rx - 1; x++)
    if (!Inside_ellipse(int64_t(x) - cx, -1, rx, ry)) plot(x, cy, c);
  plot(cx, cy - ry, c);
  plot(cx - rx, cy, c);
  plot(cx + rx, cy, c);
  plot(cx, cy + ry, c);
}

void Fill_ellipse(int cx, int cy, int rx, int ry, byte c) {
  const Drawing_box_record b = Drawing_box_around(cx, cy, rx, ry);
  Filled_cx = cx;
  Filled_cy = cy;
  Filled_rx = rx;
  Filled_ry = ry;
  Shape_cover = {true, b.Left, b.Top, b.Right, b.Bottom, In_filled_ellipse};
  for (int y = b.Top; y <= b.Bottom; y++)
    for (int x = b.Left; x <= b.Right; x++)
      if (Inside_ellipse(int64_t(x) - cx, int64_t(y) - cy, rx, ry)) Draw_pixel(x, y, c);
  Shape_cover.On = false;
}

// ---------------------------------------------------------------- polygons

struct Polygon_edge {
  int First_line, Last_line;
  int Order;               // creation order: later edges go first among equal first lines
  // X is the left end of the edge's pixels on the current row, X + Width the right end, and Slope
  // the step per row.
  double X, Slope, Width;  // doubles keep xa + 0.4999999 below xa + 0.5
};

// The middle of the run half a row further down, which separates edges leaving one vertex: from x
// = 5, slopes 1 and -1 share X = 5.4999999 but get keys 5.9999999 and 4.9999999.
static inline double Insert_key(const Polygon_edge& e) { return e.X + (e.Width + e.Slope) / 2; }
static inline double Order_key(const Polygon_edge& e) { return e.X + e.Width / 2; }

// The runs of the polygon being filled, row by row from its first line.
static std::vector<std::vector<std::pair<int, int>>> Polygon_runs;
static int Polygon_first_line;
static bool In_filled_polygon(int x, int y) {
  for (const auto& run : Polygon_runs[size_t(y - Polygon_first_line)])
    if (x >= run.first && x <= run.second) return true;
  return false;
}

bool Fill_polygon(const Vertex* vertices, int count, byte c, Plotter plotter) {
  const Drawing_box_record box = Drawing_box();
  if (!vertices || count < 2) return true;
  const Plot_routine plot = Plotters[plotter];
  Polygon_edge* table = (Polygon_edge*)std::malloc(sizeof(Polygon_edge) * size_t(count));
  Polygon_edge** active = (Polygon_edge**)std::malloc(sizeof(Polygon_edge*) * size_t(count));
  if (!table || !active) {
    std::free(table);
    std::free(active);
    return false;
  }

  // The edge table, sorted by first line; an edge goes before those already
  // there with the same first line.
  int edges = 0;
  for (int j = 0; j < count; j++) {
    const Vertex& a0 = vertices[j];
    const Vertex& b0 = vertices[j == 0 ? count - 1 : j - 1];
    if (a0.Y == b0.Y) continue;
    const Vertex& a = a0.Y < b0.Y ? a0 : b0;
    const Vertex& b = a0.Y < b0.Y ? b0 : a0;
    Polygon_edge e;
    e.First_line = a.Y;
    e.Last_line = b.Y - 1;
    e.Slope = double(b.X - a.X) / double(b.Y - a.Y);
    e.X = a.X + 0.4999999;
    if (e.Slope < -1) e.X += e.Slope + 1;
    e.Width = std::fabs(e.Slope) >= 1 ? std::fabs(e.Slope) - 1 : 0;
    e.Order = edges;
    table[edges++] = e;
  }
  std::sort(table, table + edges, [](const Polygon_edge& a, const Polygon_edge& b) {
    return a.First_line != b.First_line ? a.First_line < b.First_line : a.Order > b.Order;
  });
  if (edges == 0) {
    std::free(table);
    std::free(active);
    return true;
  }

  int last = table[0].Last_line;
  for (int i = 1; i < edges; i++)
    if (table[i].Last_line > last) last = table[i].Last_line;

  // With symmetric copies the runs are drawn once all are known, so that a
  // copy landing in the polygon is left to it (see Shape_cover).
  const bool collect = plotter == DRAW_PIXEL && Aided_pixels && !Aids.Wrap;
  Polygon_runs.clear();
  Polygon_first_line = table[0].First_line;
  int next = 0, active_count = 0;
  for (int y = table[0].First_line; y <= last; y++) {
    // a. New edges join the active list in order.
    for (; next < edges && table[next].First_line == y; next++) {
      Polygon_edge* e = &table[next];
      const double key = Insert_key(*e);
      int at = 0;
      while (at < active_count && Insert_key(*active[at]) < key) at++;
      for (int k = active_count; k > at; k--) active[k] = active[k - 1];
      active[at] = e;
      active_count++;
    }
    // b. Runs between pairs of edges.
    if (y >= box.Top && y <= box.Bottom) {
      for (int k = 0; k + 1 < active_count; k += 2) {
        int start = Round_nearest(active[k]->X);
        int end = Round_nearest(active[k + 1]->X + active[k + 1]->Width);
        if (start < box.Left) start = box.Left;
        if (end > box.Right) end = box.Right;
        if (collect) {
          Polygon_runs.resize(size_t(y - Polygon_first_line) + 1);
          if (start <= end) Polygon_runs[size_t(y - Polygon_first_line)].push_back({start, end});
          continue;
        }
        for (int x = start; x <= end; x++) plot(x, y, c);
      }
    }
    // c. Step the edges down a line, keeping the list ordered; drop the ended.
    for (int k = 0; k < active_count;) {
      Polygon_edge* e = active[k];
      if (y < e->Last_line) {
        e->X += e->Slope;
        const double key = Order_key(*e);
        int at = k;
        while (at > 0 && Order_key(*active[at - 1]) > key) {
          active[at] = active[at - 1];
          at--;
        }
        active[at] = e;
        k++;
      } else {
        for (int m = k; m + 1 < active_count; m++) active[m] = active[m + 1];
        active_count--;
      }
    }
  }
  std::free(table);
  std::free(active);
  if (collect) {
    Shape_cover = {true,
                   box.Left,
                   Polygon_first_line,
                   box.Right,
                   Polygon_first_line + int(Polygon_runs.size()) - 1,
                   In_filled_polygon};
    for (size_t r = 0; r < Polygon_runs.size(); r++)
      for (const auto& run : Polygon_runs[r])
        for (int x = run.first; x <= run.second; x++) plot(x, Polygon_first_line + int(r), c);
    Shape_cover.On = false;
  }
  return true;
}

// ---------------------------------------------------------------- vertex list

Vertex* Vertex_list = nullptr;
int Vertex_count = 0;
int Vertex_capacity = 0;
// Release_vertex_list uses std::free, so a replacement must return null or a block that std::free
// accepts.
Vertex_allocator Vertex_list_allocate = std::malloc;

bool Allocate_vertex_list(int x, int y) {
  // Freeing the old list also zeroes the counts, so a failed allocation leaves a capacity of 0.
  Release_vertex_list();
  int capacity = Settings.Vertices_per_polygon;
  if (capacity < 1) capacity = 1;
  Vertex_list = (Vertex*)Vertex_list_allocate(sizeof(Vertex) * size_t(capacity));
  if (!Vertex_list) return false;
  Vertex_capacity = capacity;
  Vertex_list[0] = {x, y};
  Vertex_count = 1;
  return true;
}

bool Add_vertex(int x, int y) {
  if (!Vertex_list || Vertex_count >= Vertex_capacity) return false;
  Vertex_list[Vertex_count++] = {x, y};
  return true;
}

void Release_vertex_list() {
  std::free(Vertex_list);
  Vertex_list = nullptr;
  Vertex_count = Vertex_capacity = 0;
}
