/*
 * Turns one pixel drawn by a tool into the pixels that mirrors, turned copies and wrap-around ask
 * for, and lets a one-pixel freehand stroke drop its corner points. The switch functions change
 * Settings, and Latch_drawing_aids copies them into Aids, which the drawing functions read
 * instead, so it has to run before a gesture draws. Pixel_perfect_stamp raises Perfect.Recording
 * around one stamp, during which Draw_aided_pixel saves the old pixels that the next stamp may put
 * back. Refresh_view_aids reads Settings, not Aids, so the guides can change while a gesture keeps
 * its latched aids.
 */
#include "drawing/aids.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/settings.h"
#include "display/screen.h"
#include "display/view.h"
#include "drawing/brush.h"
#include "drawing/effects.h"
#include "drawing/paintbrush.h"

// ---------------------------------------------------------------- switches

void Toggle_left_right_symmetry() {
  Settings.Symmetry_left_right = !Settings.Symmetry_left_right;
  // Only switching the mirror on clears the turned copies; switching it off touches nothing else.
  if (Settings.Symmetry_left_right) Settings.Symmetry_rotation = 0;
}

void Toggle_top_bottom_symmetry() {
  Settings.Symmetry_top_bottom = !Settings.Symmetry_top_bottom;
  if (Settings.Symmetry_top_bottom) Settings.Symmetry_rotation = 0;
}

void Set_symmetry_rotation(int copies) {
  // Anything outside 2..8 means off, so 1 and 9 both store 0. The upper bound matches the eight
  // entries of Aids.Cos and Aids.Sin.
  if (copies < 2 || copies > 8) copies = 0;
  Settings.Symmetry_rotation = copies;
  if (copies) Settings.Symmetry_left_right = Settings.Symmetry_top_bottom = 0;
}

void Toggle_wrap_around() { Settings.Wrap_around = !Settings.Wrap_around; }
void Toggle_pixel_grid() { Settings.Pixel_grid = !Settings.Pixel_grid; }
void Toggle_pixel_perfect() { Settings.Pixel_perfect = !Settings.Pixel_perfect; }

bool Symmetry_on() {
  return Settings.Symmetry_left_right || Settings.Symmetry_top_bottom || Settings.Symmetry_rotation >= 2;
}

// ---------------------------------------------------------------- the centre

bool Symmetry_centre_placed = false;
// Doubled coordinates, meaningful only while Symmetry_centre_placed is true.
static int Placed_x2, Placed_y2;

// A mirror is centre - x in these units: a picture 320 wide has its middle at 319, so pixel 0 goes
// to 319. The placed centre is not forgotten when it falls outside, so it counts again once the
// picture is large enough.
void Symmetry_centre(int* x2, int* y2) {
  // A centre left outside by a smaller picture gives way to the middle.
  if (Symmetry_centre_placed && Placed_x2 / 2 < Main_page.Width && Placed_y2 / 2 < Main_page.Height) {
    *x2 = Placed_x2;
    *y2 = Placed_y2;
  } else {
    *x2 = Main_page.Width - 1;
    *y2 = Main_page.Height - 1;
  }
}

bool Place_symmetry_centre(int x, int y) {
  if (x < 0 || y < 0 || x >= Main_page.Width || y >= Main_page.Height) return false;
  // Doubling gives an even value, so the axis runs through the pixel itself: x = 10 stores 20,
  // pixel 10 stays put and pixel 7 mirrors to 13.
  Placed_x2 = 2 * x;
  Placed_y2 = 2 * y;
  Symmetry_centre_placed = true;
  return true;
}

void Reset_symmetry_centre() { Symmetry_centre_placed = false; }

// ---------------------------------------------------------------- the gesture's aids

Aids_record Aids = {};
bool Aided_pixels = false;

// Pixel-perfect strokes: what the last point's stamp covered, so that it
// can be taken back.
namespace {
// Index is the pixel's offset in Main_page.Pixels, Old the colour it had before the stamp.
struct Covered {
  int64_t Index;
  byte Old;
};
struct Perfect_stroke {
  bool Recording;
  int Points;          // stamped so far, counting only those kept (at most 2 matter)
  int X1, Y1, X2, Y2;  // the point before last and the last one
  std::vector<Covered> Last;
};
Perfect_stroke Perfect = {false, 0, 0, 0, 0, 0, {}};
}  // namespace

// Has to follow each change of the aids or of Perfect.Recording. With a stale flag Draw_pixel
// would skip Draw_aided_pixel, and a pixel-perfect stamp would record nothing to take back.
static void Update_aided() {
  Aided_pixels = Aids.Mirror_x || Aids.Mirror_y || Aids.Rotation || Aids.Wrap || Perfect.Recording;
}

void Latch_drawing_aids() {
  Aids.Mirror_x = Settings.Symmetry_left_right != 0;
  Aids.Mirror_y = Settings.Symmetry_top_bottom != 0;
  // A setting out of range counts as off, which keeps the loop below inside the Cos and Sin
  // tables.
  Aids.Rotation = Settings.Symmetry_rotation >= 2 && Settings.Symmetry_rotation <= 8 ? Settings.Symmetry_rotation : 0;
  Aids.Wrap = Settings.Wrap_around != 0;
  Aids.Pixel_perfect = Settings.Pixel_perfect != 0;
  Symmetry_centre(&Aids.Centre_x2, &Aids.Centre_y2);
  const double pi = 3.14159265358979323846;
  for (int k = 0; k < Aids.Rotation; k++) {
    Aids.Cos[k] = std::cos(2 * pi * k / Aids.Rotation);
    Aids.Sin[k] = std::sin(2 * pi * k / Aids.Rotation);
  }
  // Cleared before Update_aided, which reads it.
  Perfect.Recording = false;
  Update_aided();
}

namespace {
struct Position_list {
  int (*Out)[2];
  int Count;
};
}  // namespace

// Wrapping comes before the search for duplicates because two copies can wrap onto one pixel: in a
// picture 100 wide, x = -1 and x = 99 are both 99.
static void Add_position(Position_list* list, int x, int y) {
  const int w = Main_page.Width, h = Main_page.Height;
  if (Aids.Wrap) {
    x = Wrapped(x, w);
    y = Wrapped(y, h);
  } else if (x < 0 || y < 0 || x >= w || y >= h) {
    return;
  }
  for (int i = 0; i < list->Count; i++)
    if (list->Out[i][0] == x && list->Out[i][1] == y) return;
  if (list->Count < MOST_COPIES) {
    list->Out[list->Count][0] = x;
    list->Out[list->Count][1] = y;
    list->Count++;
  }
}

// Halves go up for negative values too (2.5 gives 3, -2.5 gives -2), so a point on the border of
// two squares belongs to just one of them.
static int Round_half_up(double v) { return int(std::floor(v + 0.5)); }

// The turned copy k of pixel (x, y): every pixel whose centre, turned back,
// lies in (x, y)'s square.  Turned squares tile the plane, so a filled area
// turns without holes and no pixel comes from two sources.
static void Add_turned(Position_list* list, int x, int y, int k) {
  // Works in doubled offsets from the centre. With the centre at (20, 20) and a quarter turn,
  // pixel (13, 10) has u = 6, v = 0 and lands on (10, 13).
  const double c = Aids.Cos[k], s = Aids.Sin[k];
  const int cx2 = Aids.Centre_x2, cy2 = Aids.Centre_y2;
  const double u = 2.0 * x - cx2, v = 2.0 * y - cy2;
  const int tx = Round_half_up((cx2 + u * c - v * s) / 2), ty = Round_half_up((cy2 + u * s + v * c) / 2);
  // Nine candidates are enough: a matching pixel's centre is at most about 0.71 from the turned
  // point, and (tx, ty) is within 0.5 of it on each axis, so they differ by at most 1.
  for (int dy = ty - 1; dy <= ty + 1; dy++)
    for (int dx = tx - 1; dx <= tx + 1; dx++) {
      const double u2 = 2.0 * dx - cx2, v2 = 2.0 * dy - cy2;
      // The sine changes sign here because this turns the candidate back.
      if (Round_half_up((cx2 + u2 * c + v2 * s) / 2) == x && Round_half_up((cy2 - u2 * s + v2 * c) / 2) == y)
        Add_position(list, dx, dy);
    }
}

int Aided_positions(int x, int y, int out[MOST_COPIES][2]) {
  Position_list list = {out, 0};
  // The point itself goes first; Draw_aided_pixel treats entry 0 as the shape's own pixel and
  // tests only the later ones against the shape.
  Add_position(&list, x, y);
  const int cx2 = Aids.Centre_x2, cy2 = Aids.Centre_y2;
  if (Aids.Mirror_x) Add_position(&list, cx2 - x, y);
  if (Aids.Mirror_y) Add_position(&list, x, cy2 - y);
  if (Aids.Mirror_x && Aids.Mirror_y) Add_position(&list, cx2 - x, cy2 - y);
  // Half a turn is exact in integers.
  if (Aids.Rotation == 2) Add_position(&list, cx2 - x, cy2 - y);
  else
    for (int k = 1; k < Aids.Rotation; k++) Add_turned(&list, x, y, k);
  return list.Count;
}

Shape_cover_record Shape_cover = {false, 0, 0, 0, 0, nullptr};

// Whether the mirror copy (dx, dy) of shape pixel (x, y) is drawn: by the
// first of its mirror images (itself first) that the shape covers, so that
// neither the shape nor two of its images draw a pixel twice.
static bool Draws_mirror_copy(int x, int y, int dx, int dy) {
  if (!Shape_cover.On) return true;
  // (dx, dy) is not (x, y): the shape draws it itself.
  if (Covered_by_shape(dx, dy)) return false;
  // From here on the copy's own images are tried in a fixed order, and only the first covered one
  // may draw it. Say both mirrors are on, the centre is (319, 199) and the shape covers (10, 20)
  // and (10, 179): both have (309, 20) as a copy, its left-right image (10, 20) is covered, so
  // (10, 20) draws it and (10, 179) does not.
  const int mx = Aids.Centre_x2 - dx, my = Aids.Centre_y2 - dy;
  if (Aids.Mirror_x && Covered_by_shape(mx, dy)) return mx == x && dy == y;
  if (Aids.Mirror_y && Covered_by_shape(dx, my)) return dx == x && my == y;
  // Only the last image, which must be (x, y), is covered.
  return true;
}

bool Holds_its_mirror_images(int left, int top, int right, int bottom) {
  if (Aids.Wrap || Aids.Rotation || Perfect.Recording) return false;
  // The part of [a, b] mirrored to c2 - b .. c2 - a that lies in 0 .. n - 1.
  auto holds = [](int a, int b, int c2, int n) {
    int lo = c2 - b, hi = c2 - a;
    if (lo < 0) lo = 0;
    if (hi > n - 1) hi = n - 1;
    // An image wholly outside the picture holds trivially. With c2 = 319 and n = 320, the range
    // 100..219 mirrors onto itself and holds, while 0..99 mirrors to 220..319 and does not.
    return lo > hi || (lo >= a && hi <= b);
  };
  if (Aids.Mirror_x && !holds(left, right, Aids.Centre_x2, Main_page.Width)) return false;
  if (Aids.Mirror_y && !holds(top, bottom, Aids.Centre_y2, Main_page.Height)) return false;
  // Testing each axis alone also covers the diagonal image, which is made of the two mirrored
  // ranges.
  return true;
}

// Mirrors alone, the common case, without the general list.
static void Draw_mirrored_pixel(int x, int y, byte c) {
  Write_pixel(x, y, c);
  const int mx = Aids.Centre_x2 - x, my = Aids.Centre_y2 - y;
  // A pixel on the axis is its own image and gets no copy. The unsigned comparison rejects
  // negative values as well, since they become very large.
  const bool copy_x = Aids.Mirror_x && mx != x && unsigned(mx) < unsigned(Main_page.Width);
  const bool copy_y = Aids.Mirror_y && my != y && unsigned(my) < unsigned(Main_page.Height);
  if (copy_x && Draws_mirror_copy(x, y, mx, y)) Write_pixel(mx, y, c);
  if (copy_y && Draws_mirror_copy(x, y, x, my)) Write_pixel(x, my, c);
  // Needs both single copies: if mx equals x the diagonal one is the same as (x, my), and if mx is
  // outside the picture so is the diagonal one.
  if (copy_x && copy_y && Draws_mirror_copy(x, y, mx, my)) Write_pixel(mx, my, c);
}

void Draw_aided_pixel(int x, int y, byte c) {
  if (!Aids.Rotation && !Aids.Wrap && !Perfect.Recording) {
    Draw_mirrored_pixel(x, y, c);
    return;
  }
  int positions[MOST_COPIES][2];
  const int n = Aided_positions(x, y, positions);
  // Wrapped, the shape's own coordinates are not the picture's.
  const bool covers = Shape_cover.On && !Aids.Wrap;
  for (int i = 0; i < n; i++) {
    const int px = positions[i][0], py = positions[i][1];
    if (i > 0 && covers && Covered_by_shape(px, py)) continue;
    if (Perfect.Recording) {
      const int64_t index = int64_t(py) * Main_page.Width + px;
      // Read before Write_pixel changes it, or the new colour would be saved as the old one.
      Perfect.Last.push_back({index, Main_page.Pixels[index]});
    }
    Write_pixel(px, py, c);
  }
}

Drawing_box_record Drawing_box() {
  if (!Aids.Wrap) return {Limit_left, Limit_top, Limit_visible_right, Limit_visible_bottom};
  // With limits 0..99 and a width of 100 this gives -100..199, one picture's size on either side.
  return {Limit_left - Main_page.Width, Limit_top - Main_page.Height, Limit_right + Main_page.Width,
          Limit_bottom + Main_page.Height};
}

Drawing_box_record Drawing_box_around(int cx, int cy, int rx, int ry) {
  const Drawing_box_record box = Drawing_box();
  // An intersection, which comes out empty (Left > Right or Top > Bottom) when the shape lies
  // wholly outside the drawing box.
  return {cx - rx > box.Left ? cx - rx : box.Left, cy - ry > box.Top ? cy - ry : box.Top,
          cx + rx < box.Right ? cx + rx : box.Right, cy + ry < box.Bottom ? cy + ry : box.Bottom};
}

// ---------------------------------------------------------------- pixel-perfect freehand

bool Pixel_perfect_applies() {
  if (!Aids.Pixel_perfect) return false;
  // These two shapes draw with the user brush, so its size counts and not that of the paintbrush.
  if (Paintbrush_shape == COLOR_BRUSH || Paintbrush_shape == MONO_BRUSH) return Brush_width == 1 && Brush_height == 1;
  return Paintbrush_shape != POINT && Paintbrush_width == 1 && Paintbrush_height == 1;
}

void Pixel_perfect_start() {
  // With no points counted, the old coordinates in Perfect are not looked at until two new points
  // have replaced them.
  Perfect.Points = 0;
  Perfect.Last.clear();
}

static void Stamp_kept(int x, int y, byte c) {
  // Forgetting the previous stamp makes it permanent; only the newest one can be taken back.
  Perfect.Last.clear();
  Perfect.Recording = true;
  Update_aided();
  Draw_paintbrush(x, y, c, false);
  Perfect.Recording = false;
  Update_aided();
}

static void Take_back_last() {
  const int w = Main_page.Width;
  // Backwards, so that a pixel covered twice by one stamp ends with its oldest colour: saved as 5
  // and then 7, it gets 7 first and 5 last.
  for (size_t i = Perfect.Last.size(); i-- > 0;) {
    const Covered& k = Perfect.Last[i];
    Main_page.Pixels[k.Index] = k.Old;
    Display_picture_pixel(int(k.Index % w), int(k.Index / w), k.Old);
  }
  Perfect.Last.clear();
}

static bool Side_by_side(int xa, int ya, int xb, int yb) { return std::abs(xa - xb) + std::abs(ya - yb) == 1; }

void Pixel_perfect_stamp(int x, int y, byte c) {
  Perfect_stroke& p = Perfect;
  // After (10, 10) and (11, 10), the point (11, 11) makes (11, 10) a corner, which is taken back.
  // The point before last stays (10, 10), since it is now the neighbour of the new point.
  if (p.Points >= 2 && std::abs(x - p.X1) == 1 && std::abs(y - p.Y1) == 1 && Side_by_side(p.X2, p.Y2, p.X1, p.Y1) &&
      Side_by_side(p.X2, p.Y2, x, y)) {
    Take_back_last();
  } else {
    p.X1 = p.X2;
    p.Y1 = p.Y2;
    if (p.Points < 2) p.Points++;
  }
  p.X2 = x;
  p.Y2 = y;
  Stamp_kept(x, y, c);
}

void Pixel_perfect_end() {
  Perfect.Points = 0;
  Perfect.Last.clear();
}

// ---------------------------------------------------------------- the views

static bool Same(const View_overlay_record& a, const View_overlay_record& b) {
  // A field added to View_overlay_record has to be compared here too, or Refresh_view_aids would
  // not notice its changes.
  return a.Axis_x2 == b.Axis_x2 && a.Axis_y2 == b.Axis_y2 && a.Centre_x2 == b.Centre_x2 && a.Centre_y2 == b.Centre_y2 &&
         a.Grid_zoom == b.Grid_zoom && a.Strong_step_x == b.Strong_step_x && a.Strong_step_y == b.Strong_step_y &&
         a.Strong_offset_x == b.Strong_offset_x && a.Strong_offset_y == b.Strong_offset_y && a.Repeat == b.Repeat;
}

bool Refresh_view_aids() {
  // -1 stands for no guide and 0 for no grid, so whatever is switched off below keeps these
  // values.
  View_overlay_record o = {-1, -1, -1, -1, 0, 0, 0, 0, 0, false};
  int x2, y2;
  Symmetry_centre(&x2, &y2);
  if (Settings.Symmetry_left_right) o.Axis_x2 = x2;
  if (Settings.Symmetry_top_bottom) o.Axis_y2 = y2;
  if (Settings.Symmetry_rotation >= 2 && Settings.Symmetry_rotation <= 8) {
    o.Centre_x2 = x2;
    o.Centre_y2 = y2;
  }
  if (Settings.Pixel_grid) {
    o.Grid_zoom = Settings.Pixel_grid_zoom;
    // The strong lines follow the drawing grid; with it off their steps stay 0 and only the pixel
    // grid's zoom is passed on.
    if (Grid_on) {
      o.Strong_step_x = Grid_step_x;
      o.Strong_step_y = Grid_step_y;
      o.Strong_offset_x = Grid_offset_x;
      o.Strong_offset_y = Grid_offset_y;
    }
  }
  o.Repeat = Settings.Wrap_around != 0;
  // Keeps the call cheap on turns where nothing changed: no hook is selected and no redraw asked
  // for.
  if (Same(o, View_overlay)) return false;
  View_overlay = o;
  Select_display_hook();
  return true;
}
