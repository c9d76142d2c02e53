// The user brush: grab, lasso, transforms, attachment points and the steps
// that follow a new brush (see brush.h).
#include "drawing/brush.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/settings.h"
#include "core/operation.h"
#include "display/cursor.h"
#include "display/input.h"
#include "display/screen.h"
#include "display/view.h"
#include "drawing/effects.h"
#include "drawing/line.h"
#include "drawing/paintbrush.h"
#include "drawing/shapes.h"
#include "history/backup.h"
#include "palette/color_match.h"
#include "platform/platform.h"
#include "drawing/engine.h"
#include "display/status.h"

// A brush larger than this is refused as impossible (no picture is larger).
static const int64_t BRUSH_MAX_PIXELS = int64_t(1) << 30;

static void Brush_error() { Error_box("Cannot make the brush: too large", "Error"); }

// The last-resort brush: one opaque pixel and the smallest smear buffer.
static void Fall_back_to_single_pixel() {
  // Allocated before the old brush is freed, so that Brush still points to a valid buffer if even
  // this fails.
  byte* one = (byte*)std::malloc(1);
  if (one) {
    one[0] = Fore_color;
    std::free(Brush);
    Brush = one;
    Brush_width = Brush_height = 1;
  } else if (Brush) {
    // No memory at all: the old buffer is kept and only its first pixel is used, which any brush
    // has.
    Brush_width = Brush_height = 1;
  }
  Brush_offset_x = Brush_offset_y = 0;
  // The smear buffer goes with the brush size, so it is resized after the size has changed.
  Resize_smear_buffer();
}

// Returns an uninitialised buffer that the caller owns until it hands it to Replace_brush. It
// reports a failure itself, so callers only need to return on null.
byte* Allocate_brush(int64_t width, int64_t height) {
  // The sizes are 64-bit so that a product such as 70000 x 70000 = 4900000000 is compared with the
  // limit in full, where 32 bits would overflow.
  if (width < 1 || height < 1 || width * height > BRUSH_MAX_PIXELS) {
    Brush_error();
    return nullptr;
  }
  byte* p = (byte*)std::malloc(size_t(width * height));
  if (!p) Brush_error();
  return p;
}

// Takes ownership of pixels, which must come from malloc because the next replacement frees them.
// The old brush is freed first, so a transform has to finish reading Brush before it calls this,
// and must not pass Brush itself. False means that the brush is now the single fallback pixel, not
// the one passed in.
bool Replace_brush(byte* pixels, int width, int height) {
  std::free(Brush);
  Brush = pixels;
  Brush_width = width;
  Brush_height = height;
  // The attachment point returns to the middle with each new brush (width 5 gives 2), so a caller
  // that wants another one sets it afterwards.
  Brush_offset_x = width / 2;
  Brush_offset_y = height / 2;
  if (Resize_smear_buffer()) return true;
  Brush_error();
  Fall_back_to_single_pixel();
  return false;
}

// The row offset is computed in 64 bits. There is no bounds check: Opaque and Edge_clamped are the
// versions for coordinates that may lie outside.
static inline byte Brush_at(int x, int y) { return Brush[int64_t(y) * Brush_width + x]; }

// ---------------------------------------------------------------- grab

void Grab_brush(int x1, int y1, int x2, int y2, bool clear) {
  // The corners may come in any order, and both belong to the brush.
  int left = std::min(x1, x2), right = std::max(x1, x2);
  int top = std::min(y1, y2), bottom = std::max(y1, y2);
  // Only the top-left corner has to lie in the picture; the other side is cut off below. In a
  // picture 320 wide, columns 300..350 give w = 320 - 300 = 20.
  if (!Main_page.Pixels || left < 0 || left >= Main_page.Width || top < 0 || top >= Main_page.Height) return;
  const int w = std::min(Main_page.Width, right + 1) - left;
  const int h = std::min(Main_page.Height, bottom + 1) - top;
  Tiling_offset_x = Tiling_offset_y = 0;
  byte* pixels = Allocate_brush(w, h);
  if (!pixels) {
    Fall_back_to_single_pixel();
    return;
  }
  const int pw = Main_page.Width;
  // The whole block is copied before anything is cleared, or the brush would pick up Back_color.
  for (int y = 0; y < h; y++)
    std::memcpy(pixels + int64_t(y) * w, Main_page.Pixels + int64_t(top + y) * pw + left, size_t(w));
  if (clear) {
    // The picture is cleared over the whole block, but a pixel is shown only where it lies within
    // the visible limits.
    for (int y = top; y < top + h; y++) {
      std::memset(Main_page.Pixels + int64_t(y) * pw + left, Back_color, size_t(w));
      for (int x = left; x < left + w; x++)
        if (x >= Limit_left && x <= Limit_visible_right && y >= Limit_top && y <= Limit_visible_bottom)
          Display_picture_pixel(x, y, Back_color);
    }
  }
  Replace_brush(pixels, w, h);
}

// ---------------------------------------------------------------- lasso

void Lasso_grab(const Vertex* vertices, int count, bool clear) {
  if (!vertices || count < 1 || !Main_page.Pixels) return;
  int left = vertices[0].X, right = vertices[0].X, top = vertices[0].Y, bottom = vertices[0].Y;
  for (int i = 1; i < count; i++) {
    left = std::min(left, vertices[i].X);
    right = std::max(right, vertices[i].X);
    top = std::min(top, vertices[i].Y);
    bottom = std::max(bottom, vertices[i].Y);
  }
  // Cut to the visible part of the drawing limits, so vertices outside them shrink the box instead
  // of making the grab fail.
  left = std::max(left, Limit_left);
  right = std::min(right, Limit_visible_right);
  top = std::max(top, Limit_top);
  bottom = std::min(bottom, Limit_visible_bottom);
  // Also catches a polygon wholly outside the limits, whose box is now turned inside out.
  if (left < 0 || left >= Main_page.Width || top < 0 || top >= Main_page.Height || right < left || bottom < top) return;
  Tiling_offset_x = Tiling_offset_y = 0;
  const int w = right - left + 1, h = bottom - top + 1;
  byte* pixels = Allocate_brush(w, h);
  if (!pixels) {
    Fall_back_to_single_pixel();
    return;
  }
  // What the mark does not reach below keeps Back_color, the transparent colour.
  std::memset(pixels, Back_color, size_t(w) * size_t(h));

  // Mark the inside through INTO_BRUSH, with the new buffer standing in for
  // the brush and its attachment point on the box's top-left corner.
  byte* old = Brush;
  // The brush variables are borrowed for the INTO_BRUSH drawing, so all five are saved here and
  // put back afterwards.
  const int old_w = Brush_width, old_h = Brush_height, old_ox = Brush_offset_x, old_oy = Brush_offset_y;
  Brush = pixels;
  Brush_width = w;
  Brush_height = h;
  Brush_offset_x = left;
  Brush_offset_y = top;
  // Can never equal Back_color, since no whole number is its own complement to 255: 0 gives 255
  // and 127 gives 128.
  const byte mark = byte(255 - Back_color);
  Fill_polygon(vertices, count, mark, INTO_BRUSH);
  // The outline belongs to the brush; a lone point is its own outline.
  Plotters[INTO_BRUSH](vertices[0].X, vertices[0].Y, mark);
  // The modulo joins the last vertex to the first, which closes the outline.
  for (int j = 0; j < count; j++) {
    const Vertex& a = vertices[j];
    const Vertex& b = vertices[(j + 1) % count];
    Draw_line(a.X, a.Y, b.X, b.Y, mark, INTO_BRUSH);
  }
  // Has to come before Replace_brush, which frees whatever Brush points to: left as it is, that
  // would be the new buffer itself.
  Brush = old;
  Brush_width = old_w;
  Brush_height = old_h;
  Brush_offset_x = old_ox;
  Brush_offset_y = old_oy;

  const int pw = Main_page.Width;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      byte* cell = pixels + int64_t(y) * w + x;
      // Each cell is tested once, before the picture's colour replaces the mark, so a picture
      // pixel that happens to have the mark's colour does no harm.
      if (*cell != mark) continue;
      byte* picture = Main_page.Pixels + int64_t(top + y) * pw + (left + x);
      *cell = *picture;
      if (clear) *picture = Back_color;
    }
  Replace_brush(pixels, w, h);
}

// ---------------------------------------------------------------- flips and turns

void Flip_brush_horizontally() {
  if (!Brush) return;
  // Done in place, so the size and the attachment point stay as they were.
  for (int y = 0; y < Brush_height; y++) {
    byte* row = Brush + int64_t(y) * Brush_width;
    std::reverse(row, row + Brush_width);
  }
}

void Flip_brush_vertically() {
  if (!Brush) return;
  // Half the rows are enough, as each swap settles two. With height 5, rows 0 and 4 and rows 1 and
  // 3 change places and row 2 stays.
  for (int y = 0; y < Brush_height / 2; y++) {
    byte* a = Brush + int64_t(y) * Brush_width;
    byte* b = Brush + int64_t(Brush_height - 1 - y) * Brush_width;
    std::swap_ranges(a, a + Brush_width, b);
  }
}

void Transpose_brush() {
  if (!Brush) return;
  const int w = Brush_width, h = Brush_height;
  byte* pixels = Allocate_brush(h, w);
  if (!pixels) return;
  // Pixel (x, y) moves to (y, x) and rows are now h long. A brush 3 wide and 2 high becomes 2 wide
  // and 3 high, and pixel (2, 1) goes to index 2 * 2 + 1 = 5.
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) pixels[int64_t(x) * h + y] = Brush_at(x, y);
  Replace_brush(pixels, h, w);
}

void Turn_brush_180() {
  Flip_brush_horizontally();
  Flip_brush_vertically();
  // The flips work in place and leave the attachment point alone, so it is centred here, as
  // Replace_brush does for the other transforms.
  Brush_attachment_center();
}

// ---------------------------------------------------------------- stretch

void Stretch_brush(int x1, int y1, int x2, int y2) {
  if (!Brush) return;
  // Both corners count, so 10 to 19 is 10 pixels. The difference is taken in 64 bits because two
  // distant int coordinates could overflow.
  const int64_t nw = int64_t(std::abs(int64_t(x2) - x1)) + 1, nh = int64_t(std::abs(int64_t(y2) - y1)) + 1;
  byte* pixels = Allocate_brush(nw, nh);
  if (!pixels) return;
  // 16.16 source positions; an equal or reversed corner mirrors that axis.
  const int64_t step_x = int64_t(Brush_width) * 65536 / nw, step_y = int64_t(Brush_height) * 65536 / nh;
  const bool forward_x = x1 < x2, forward_y = y1 < y2;
  // A mirrored axis starts at the last fraction of the last pixel. A brush 4 high starts at
  // 262143, and with a step of 65536 the rows read are 3, 2, 1, 0. The steps are rounded down, so
  // neither direction leaves the brush.
  int64_t sy = forward_y ? 0 : int64_t(Brush_height) * 65536 - 1;
  for (int64_t y = 0; y < nh; y++, sy += forward_y ? step_y : -step_y) {
    int64_t sx = forward_x ? 0 : int64_t(Brush_width) * 65536 - 1;
    const byte* source = Brush + (sy >> 16) * Brush_width;
    byte* out = pixels + y * nw;
    for (int64_t x = 0; x < nw; x++, sx += forward_x ? step_x : -step_x) out[x] = source[sx >> 16];
  }
  Replace_brush(pixels, int(nw), int(nh));
}

// ---------------------------------------------------------------- rotation

void Rotated_corners(float angle, int corners[8]) {
  const float c = std::cos(angle), s = std::sin(angle);
  // Corner pixels relative to a point near the middle: a width of 4 gives -1..2. Turned_quad later
  // shifts this origin away.
  const int x0 = 1 - Brush_width / 2, x1 = x0 + Brush_width - 1;
  const int y0 = 1 - Brush_height / 2, y1 = y0 + Brush_height - 1;
  const int xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
  // The corners come out as x, y pairs in the order top-left, top-right, bottom-left,
  // bottom-right. With y growing downwards, a quarter turn takes (1, 0) to (0, -1), so positive
  // angles turn anticlockwise on the screen.
  for (int i = 0; i < 4; i++) {
    const float X = float(xs[i]), Y = float(ys[i]);
    corners[2 * i] = Round_nearest(X * c + Y * s);
    corners[2 * i + 1] = Round_nearest(Y * c - X * s);
  }
}

namespace {
// Per row of the new brush: the leftmost and rightmost edge points with
// their source coordinates.
struct Span {
  // False until an edge touches the row; the other fields mean nothing before that.
  bool Seen;
  int Left_x, Right_x;
  float Left_u, Left_v, Right_u, Right_v;
};
}  // namespace

static void Record(std::vector<Span>& spans, int x, int y, float u, float v) {
  // Parts of an edge above or below the new brush are dropped here, which lets Walk_edge go
  // without clipping.
  if (y < 0 || y >= int(spans.size())) return;
  Span& s = spans[size_t(y)];
  if (!s.Seen) {
    s = {true, x, x, u, v, u, v};
    return;
  }
  // Both comparisons are strict, so of several points at the same x the first one recorded keeps
  // its source coordinates.
  if (x < s.Left_x) {
    s.Left_x = x;
    s.Left_u = u;
    s.Left_v = v;
  }
  if (x > s.Right_x) {
    s.Right_x = x;
    s.Right_u = u;
    s.Right_v = v;
  }
}

// One edge walked as Draw_line walks it, both ends included, the source
// coordinates interpolated along the major axis.
static void Walk_edge(std::vector<Span>& spans, int xa, int ya, float ua, float va, int xb, int yb, float ub,
                      float vb) {
  const int dx = std::abs(xb - xa), dy = std::abs(yb - ya);
  const int sx = xb < xa ? -1 : 1, sy = yb < ya ? -1 : 1;
  const int major = std::max(dx, dy);
  // A one-point edge is recorded directly, as the division by major below would be by zero.
  if (major == 0) {
    Record(spans, xa, ya, ua, va);
    return;
  }
  // Starting at half the major length centres the steps. From (0, 0) to (4, 2) the error starts at
  // 2 and the points are (0, 0), (1, 1), (2, 1), (3, 2), (4, 2).
  int x = xa, y = ya, error = major / 2;
  for (int i = 0; i <= major; i++) {
    const float t = float(i) / float(major);
    Record(spans, x, y, ua + t * (ub - ua), va + t * (vb - va));
    if (dx >= dy) {
      x += sx;
      error += dy;
      if (error >= dx) {
        error -= dx;
        y += sy;
      }
    } else {
      y += sy;
      error += dx;
      if (error >= dy) {
        error -= dy;
        x += sx;
      }
    }
  }
}

// Fills the output row by row instead of moving source pixels, so no holes appear. The four edges
// leave in each row its two end points with their places in the brush, and the pixels between them
// are interpolated. The corners come in the order Rotated_corners uses and should already be
// relative to the output.
void Map_quad(const int corners[8], byte* out, int out_width, int out_height) {
  const float u1 = float(Brush_width - 1), v1 = float(Brush_height - 1);
  std::vector<Span> spans(size_t(out_height), Span{false, 0, 0, 0, 0, 0, 0});
  const int* c = corners;
  // Top-left, top-right, bottom-right, bottom-left, and back.
  Walk_edge(spans, c[0], c[1], 0, 0, c[2], c[3], u1, 0);
  // Entries 6 and 7 are the bottom-right corner, stored last, so the walk takes the third and
  // fourth corners in swapped order to go round the outline and not across it.
  Walk_edge(spans, c[2], c[3], u1, 0, c[6], c[7], u1, v1);
  Walk_edge(spans, c[6], c[7], u1, v1, c[4], c[5], 0, v1);
  Walk_edge(spans, c[4], c[5], 0, v1, c[0], c[1], 0, 0);
  for (int y = 0; y < out_height; y++) {
    byte* row = out + int64_t(y) * out_width;
    const Span& s = spans[size_t(y)];
    // No edge crosses this row, so all of it is transparent.
    if (!s.Seen) {
      std::memset(row, Back_color, size_t(out_width));
      continue;
    }
    const int left = s.Left_x, right = s.Right_x;
    const float width = float(right - left + 1);
    for (int x = 0; x < out_width; x++) {
      if (x < left || x > right) {
        row[x] = Back_color;
        continue;
      }
      // Samples at pixel centres: a span of 4 gives t = 0.125, 0.375, 0.625 and 0.875. A span of
      // one pixel has width 1 and t = 0.5, so there is no division by zero.
      const float t = (float(x) + 0.5f - float(left)) / width;
      int u = Round_nearest(s.Left_u + t * (s.Right_u - s.Left_u));
      int v = Round_nearest(s.Left_v + t * (s.Right_v - s.Left_v));
      // Rounding could reach just past the brush, and Brush_at does not check.
      u = std::clamp(u, 0, Brush_width - 1);
      v = std::clamp(v, 0, Brush_height - 1);
      row[x] = Brush_at(u, v);
    }
  }
}

void Corner_span(const int corners[8], int* min_x, int* min_y, int* max_x, int* max_y) {
  *min_x = *max_x = corners[0];
  *min_y = *max_y = corners[1];
  // The results are inclusive, so a size is max - min + 1.
  for (int i = 1; i < 4; i++) {
    *min_x = std::min(*min_x, corners[2 * i]);
    *max_x = std::max(*max_x, corners[2 * i]);
    *min_y = std::min(*min_y, corners[2 * i + 1]);
    *max_y = std::max(*max_y, corners[2 * i + 1]);
  }
}

// The turned corners shifted to start at 0, 0, and the size they span.
void Turned_quad(float angle, int corners[8], int* min_x, int* min_y, int* width, int* height) {
  Rotated_corners(angle, corners);
  int lx, ly, hx, hy;
  Corner_span(corners, &lx, &ly, &hx, &hy);
  // The shift is handed back in min_x and min_y, so a caller can still tell where the quad lay
  // around the turning point.
  for (int i = 0; i < 4; i++) {
    corners[2 * i] -= lx;
    corners[2 * i + 1] -= ly;
  }
  *min_x = lx;
  *min_y = ly;
  *width = hx - lx + 1;
  *height = hy - ly + 1;
}

void Rotate_brush(float angle) {
  if (!Brush) return;
  int corners[8], min_x, min_y, w, h;
  // The new size follows from the turned corners: a 4 x 2 brush turned by a quarter spans x 0..1
  // and y -2..1, which gives 2 x 4.
  Turned_quad(angle, corners, &min_x, &min_y, &w, &h);
  byte* pixels = Allocate_brush(w, h);
  if (!pixels) return;
  Map_quad(corners, pixels, w, h);
  Replace_brush(pixels, w, h);
}

// ---------------------------------------------------------------- outline and nibble

// Opaque in the brush; outside it counts as transparent.
static inline bool Opaque(int x, int y) {
  // The bounds come first, as Brush_at must not be reached with a point outside.
  return x >= 0 && y >= 0 && x < Brush_width && y < Brush_height && Brush_at(x, y) != Back_color;
}

void Outline_brush() {
  if (!Brush) return;
  // One pixel more on each side, so that an outline around pixels at the brush's edge has room.
  const int w = Brush_width + 2, h = Brush_height + 2;
  byte* pixels = Allocate_brush(w, h);
  if (!pixels) return;
  std::memset(pixels, Back_color, size_t(w) * size_t(h));
  for (int y = 0; y < Brush_height; y++)
    std::memcpy(pixels + int64_t(y + 1) * w + 1, Brush + int64_t(y) * Brush_width, size_t(Brush_width));
  // An outline in the transparent colour would not show, so the search is skipped; the brush still
  // gets its border.
  if (Fore_color != Back_color) {
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        const int ox = x - 1, oy = y - 1;
        // Tests the old brush and not the new buffer, or freshly drawn outline pixels would grow
        // an outline of their own. Diagonal neighbours do not count: a single opaque pixel becomes
        // a plus sign in a 3 x 3 brush.
        if (Opaque(ox, oy)) continue;
        if (Opaque(ox - 1, oy) || Opaque(ox + 1, oy) || Opaque(ox, oy - 1) || Opaque(ox, oy + 1))
          pixels[int64_t(y) * w + x] = Fore_color;
      }
  }
  Replace_brush(pixels, w, h);
}

void Nibble_brush() {
  // The outermost rows and columns are dropped, so a smaller brush would have nothing left.
  if (!Brush || Brush_width < 3 || Brush_height < 3) return;
  const int w = Brush_width - 2, h = Brush_height - 2;
  byte* pixels = Allocate_brush(w, h);
  if (!pixels) return;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const int ox = x + 1, oy = y + 1;
      byte c = Brush_at(ox, oy);
      // Judged on the old brush, so a pixel cleared here does not take its neighbours with it. A
      // solid 5 x 5 brush becomes a solid 3 x 3 one, and a hole inside grows by one pixel in each
      // of the four directions.
      if (c != Back_color && (!Opaque(ox - 1, oy) || !Opaque(ox + 1, oy) || !Opaque(ox, oy - 1) || !Opaque(ox, oy + 1)))
        c = Back_color;
      pixels[int64_t(y) * w + x] = c;
    }
  Replace_brush(pixels, w, h);
}

// ---------------------------------------------------------------- colours

static void Used_colours(bool used[256]) {
  std::memset(used, 0, 256 * sizeof(bool));
  const int64_t n = int64_t(Brush_width) * Brush_height;
  for (int64_t i = 0; i < n; i++) used[Brush[i]] = true;
}

void Recolorize_brush() {
  if (!Brush) return;
  bool used[256];
  Used_colours(used);
  byte table[256];
  for (int c = 0; c < 256; c++) {
    table[c] = byte(c);
    // Only colours that occur in the brush are matched, which saves searches. The transparent
    // colour keeps its number, so that transparent pixels stay so.
    if (used[c] && c != Back_color) {
      // The brush's colour numbers are read with the spare page's palette, and Best_color gives
      // the number that replaces them.
      const Rgb& rgb = Spare_page.Palette[c];
      table[c] = Best_color(rgb.R, rgb.G, rgb.B);
    }
  }
  table[Back_color] = Back_color;
  const int64_t n = int64_t(Brush_width) * Brush_height;
  // Each pixel goes through the table once, so replacements do not chain: with 3 to 5 and 5 to 7,
  // a pixel of 3 ends as 5.
  for (int64_t i = 0; i < n; i++) Brush[i] = table[Brush[i]];
}

bool Take_brush_colors() {
  if (!Brush) return false;
  // The backup comes before the palette is touched; if it fails, nothing has changed.
  if (!Backup_main_page()) return false;
  bool used[256];
  Used_colours(used);
  // The counterpart of Recolorize_brush: the brush keeps its numbers and the main palette takes
  // over the spare page's entries for them. Entries the brush does not use stay as they are.
  for (int c = 0; c < 256; c++)
    if (used[c]) Main_page.Palette[c] = Spare_page.Palette[c];
  return true;
}

// ---------------------------------------------------------------- attachment point

static void Attach(int x, int y) {
  Brush_offset_x = x;
  Brush_offset_y = y;
}
void Brush_attachment_center() { Attach(Brush_width / 2, Brush_height / 2); }
void Brush_attachment_top_left() { Attach(0, 0); }
void Brush_attachment_top_right() { Attach(Brush_width - 1, 0); }
void Brush_attachment_bottom_left() { Attach(0, Brush_height - 1); }
void Brush_attachment_bottom_right() { Attach(Brush_width - 1, Brush_height - 1); }

void Adjust_attachment_to_grid() {
  if (!Grid_on || !Settings.Adjust_brush_pick) return;
  // Rounds the offset down to a multiple of the step: 13 with a step of 8 becomes 8. The test for
  // a positive step also avoids a division by zero.
  if (Grid_step_x > 0) Brush_offset_x -= Brush_offset_x % Grid_step_x;
  if (Grid_step_y > 0) Brush_offset_y -= Brush_offset_y % Grid_step_y;
}

// ---------------------------------------------------------------- completion

void Brush_completion() {
  // The click that ended the gesture must not start a stroke.
  Wait_buttons_change();
  // Set before Select_operation below, which reads it.
  if (Settings.Auto_discontinuous) Freehand_mode = OP_DISCONTINUOUS_DRAW;
  // The cursor stays hidden until the operation and the paintbrush shape have both changed, so its
  // preview is not left half old and half new.
  Hide_cursor();
  Select_operation(Freehand_mode);
  Set_paintbrush_shape(COLOR_BRUSH);
  // As wide as the longest text a brush tool leaves there (distort's signed
  // offsets), so that none of it stays behind the coordinates.
  if (Settings.Coordinates == 1 && Menu_visible) Print_status("X:       Y:             ", 0);
  Show_coordinates();
  Show_cursor();
}

// ---------------------------------------------------------------- pixel-art scaling

// The brush pixel at (x, y), the nearest edge pixel outside the brush.
static inline byte Edge_clamped(int x, int y) {
  // Repeating the edge pixel makes a neighbour outside equal to the pixel itself, so the brush's
  // border adds no false contrast.
  x = x < 0 ? 0 : x >= Brush_width ? Brush_width - 1 : x;
  y = y < 0 ? 0 : y >= Brush_height ? Brush_height - 1 : y;
  return Brush_at(x, y);
}

// Scale2x: each pixel E with its neighbours B (up), D (left), F (right) and
// H (down) becomes 2 x 2 pixels, taking a neighbour's colour where two
// neighbours meeting at that corner agree and the other two differ.
static void Scale2x_cell(int x, int y, byte out[9]) {
  const byte B = Edge_clamped(x, y - 1), D = Edge_clamped(x - 1, y), E = Brush_at(x, y);
  const byte F = Edge_clamped(x + 1, y), H = Edge_clamped(x, y + 1);
  // If opposite neighbours agree, the pixel lies on a line or in an even area, and all four parts
  // keep E.
  const bool ok = B != H && D != F;
  // With B and D red, E white and neither F nor H red, only this top-left part turns red, which
  // smooths the step of a diagonal edge.
  out[0] = ok && D == B ? D : E;
  out[1] = ok && B == F ? F : E;
  out[2] = ok && D == H ? D : E;
  out[3] = ok && H == F ? F : E;
}

// Scale3x: the same idea on 3 x 3 pixels, the edge middles also looking at
// the diagonal neighbours A, C, G, I.
static void Scale3x_cell(int x, int y, byte out[9]) {
  const byte A = Edge_clamped(x - 1, y - 1), B = Edge_clamped(x, y - 1), C = Edge_clamped(x + 1, y - 1);
  const byte D = Edge_clamped(x - 1, y), E = Brush_at(x, y), F = Edge_clamped(x + 1, y);
  const byte G = Edge_clamped(x - 1, y + 1), H = Edge_clamped(x, y + 1), I = Edge_clamped(x + 1, y + 1);
  const bool ok = B != H && D != F;
  // The corners follow the Scale2x rule; the results are stored row by row, so out[4] is the
  // middle.
  out[0] = ok && D == B ? D : E;
  // An edge middle changes only if a corner beside it does and E differs from the diagonal
  // neighbour at its other end, so that a corner is not widened into a bar without need.
  out[1] = ok && ((D == B && E != C) || (B == F && E != A)) ? B : E;
  out[2] = ok && B == F ? F : E;
  out[3] = ok && ((D == B && E != G) || (D == H && E != A)) ? D : E;
  out[4] = E;
  out[5] = ok && ((B == F && E != I) || (H == F && E != C)) ? F : E;
  out[6] = ok && D == H ? D : E;
  out[7] = ok && ((D == H && E != I) || (H == F && E != G)) ? H : E;
  out[8] = ok && H == F ? F : E;
}

static void Plain_cell(int x, int y, byte out[9]) {
  // Fills all nine entries, so it serves both factors; Scale_brush reads only the first factor *
  // factor.
  for (int k = 0; k < 9; k++) out[k] = Brush_at(x, y);
}

void Scale_brush(int factor, bool smooth) {
  if (!Brush || (factor != 2 && factor != 3)) return;
  const int64_t nw = int64_t(Brush_width) * factor, nh = int64_t(Brush_height) * factor;
  byte* pixels = Allocate_brush(nw, nh);
  if (!pixels) return;
  // The cell function has to suit the factor, since its output is read back as rows of that
  // length.
  void (*cell)(int, int, byte*) = !smooth ? Plain_cell : factor == 2 ? Scale2x_cell : Scale3x_cell;
  byte out[9];
  for (int y = 0; y < Brush_height; y++)
    for (int x = 0; x < Brush_width; x++) {
      cell(x, y, out);
      // Brush pixel (2, 1) with factor 3 fills columns 6..8 and rows 3..5 of the new brush.
      for (int j = 0; j < factor; j++)
        for (int i = 0; i < factor; i++)
          pixels[(int64_t(y) * factor + j) * nw + int64_t(x) * factor + i] = out[j * factor + i];
    }
  Replace_brush(pixels, int(nw), int(nh));
}

// ---------------------------------------------------------------- shortcuts

// A transform that changes the brush under the cursor's preview: hidden
// around the change so that the preview comes off as it went on.
static void Around_cursor(void (*transform)()) {
  // While a gesture is taking typed keys, the key belongs to it and the brush stays unchanged.
  if (Brush_gesture_takes_typed_keys()) return;
  // Remembered so that a cursor that was already hidden does not appear.
  bool shown = Cursor_shown;
  Hide_cursor();
  transform();
  if (shown) Show_cursor();
}

void Flip_horizontally_shortcut() { Around_cursor(Flip_brush_horizontally); }
void Flip_vertically_shortcut() { Around_cursor(Flip_brush_vertically); }
void Transpose_shortcut() { Around_cursor(Transpose_brush); }
void Turn_180_shortcut() { Around_cursor(Turn_brush_180); }
void Outline_shortcut() { Around_cursor(Outline_brush); }
void Nibble_shortcut() { Around_cursor(Nibble_brush); }
void Scale2x_shortcut() {
  // A lambda without captures converts to the plain function pointer that Around_cursor takes.
  Around_cursor([] { Scale_brush(2, true); });
}
void Scale3x_shortcut() {
  Around_cursor([] { Scale_brush(3, true); });
}
void Double_brush_shortcut() {
  Around_cursor([] { Scale_brush(2, false); });
}
void Triple_brush_shortcut() {
  Around_cursor([] { Scale_brush(3, false); });
}
void Recolorize_shortcut() {
  // Hides the cursor itself and does not go through Around_cursor, so it has no test for a gesture
  // that takes typed keys.
  bool shown = Cursor_shown;
  Hide_cursor();
  Recolorize_brush();
  if (shown) Show_cursor();
}
