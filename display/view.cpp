// Picture view and magnifier: layout, limits, coordinates, scrolling, zoom
// and the full redraw of both views.
#include "display/view.h"

#include <cmath>
#include <vector>

#include "core/settings.h"
#include "display/input.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "display/hooks.h"
#include "display/status.h"

// Keeps the layout of the normal and magnified views in shared globals and paints the picture and
// its overlays from them. Data flows one way: ratio, zoom and screen size give the layout, the
// layout and offsets give the scroll position, and Compute_limits turns these into the limits that
// the pixel hooks clip to. A change therefore has to run those steps in that order before it
// redraws. Single pixels go through the Display_picture_pixel hook, which Select_display_hook
// picks from Magnifier_on and View_overlay, while Redraw_picture paints whole blocks and then lays
// the overlays on top.
const int Zoom_factor_table[ZOOM_FACTOR_COUNT] = {2, 3, 4, 5, 6, 8, 10, 12, 14, 16, 18, 20};
// All zero until Build_zoom_multiples has run; before that, the magnifier hook would put the cells
// it looks up here at the view's top-left corner.
int Zoom_multiples[ZOOM_FACTOR_COUNT][ZOOM_MULTIPLE_COUNT];
// Row 2 belongs to factor 4, the starting Zoom_factor. The two must change together, because the
// magnifier hook takes cell positions from this row but cell sizes from Zoom_factor.
const int* Current_zoom_multiples = Zoom_multiples[2];

int Scroll_x = 0, Scroll_y = 0;
bool Magnifier_on = false;
int Zoom_factor = 4;
float Magnifier_ratio = 0.3f;
int Split_x = 0, Magnifier_x = 0;
int Magnifier_width = 0, Magnifier_height = 0;
int Magnifier_offset_x = 0, Magnifier_offset_y = 0;
int Saved_scroll_x = 0, Saved_scroll_y = 0;

int Limit_top, Limit_bottom, Limit_left, Limit_right;
int Limit_visible_bottom, Limit_visible_right;
int Zoom_limit_top, Zoom_limit_bottom, Zoom_limit_left, Zoom_limit_right;
int Zoom_limit_visible_bottom, Zoom_limit_visible_right;

// The same values as Default_view, in the field order of View_state; a new field shifts or extends
// both lists.
View_state Spare_view = {0, 0, false, 4, 0.3f, 0, 0, 0, 0, 0, 0, 0, 0};

enum { SEPARATOR_WIDTH = 6 };

static int Min(int a, int b) { return a < b ? a : b; }

// Lowered to `high` when beyond, then raised to 0: a view position that
// shows as much of the picture as fits.
static int Clamp_position(int v, int high) {
  // The order of the two tests matters when the picture is smaller than the view. A width of 100
  // in a view of 320 gives a high of -220; v drops to -220 and is then raised to 0, so the picture
  // sits at the left edge.
  if (v > high) v = high;
  if (v < 0) v = 0;
  return v;
}

// ---------------------------------------------------------------- zoom tables

void Build_zoom_multiples() {
  for (int i = 0; i < ZOOM_FACTOR_COUNT; i++)
    for (int k = 0; k < ZOOM_MULTIPLE_COUNT; k++) Zoom_multiples[i][k] = k * Zoom_factor_table[i];
  // A factor outside the table falls back to the row for 4, but Zoom_factor itself is left
  // unchanged here; Load_view is the one that corrects it.
  int index = Zoom_index();
  Current_zoom_multiples = Zoom_multiples[index < 0 ? 2 : index];
}

int Zoom_index() {
  for (int i = 0; i < ZOOM_FACTOR_COUNT; i++)
    if (Zoom_factor_table[i] == Zoom_factor) return i;
  return -1;
}

// ---------------------------------------------------------------- view records

void Default_view(View_state* view) { *view = {0, 0, false, 4, 0.3f, 0, 0, 0, 0, 0, 0, 0, 0}; }

// Has to copy every field of View_state, and Load_view has to mirror it; a field missing from
// either would leak from one page's view into the other's at a swap.
void Store_view(View_state* view) {
  view->Scroll_x = Scroll_x;
  view->Scroll_y = Scroll_y;
  view->Magnifier_on = Magnifier_on;
  view->Zoom_factor = Zoom_factor;
  view->Magnifier_ratio = Magnifier_ratio;
  view->Split_x = Split_x;
  view->Magnifier_x = Magnifier_x;
  view->Magnifier_width = Magnifier_width;
  view->Magnifier_height = Magnifier_height;
  view->Magnifier_offset_x = Magnifier_offset_x;
  view->Magnifier_offset_y = Magnifier_offset_y;
  view->Saved_scroll_x = Saved_scroll_x;
  view->Saved_scroll_y = Saved_scroll_y;
}

void Load_view(const View_state* view) {
  Scroll_x = view->Scroll_x;
  Scroll_y = view->Scroll_y;
  Magnifier_on = view->Magnifier_on;
  Zoom_factor = view->Zoom_factor;
  Magnifier_ratio = view->Magnifier_ratio;
  Split_x = view->Split_x;
  Magnifier_x = view->Magnifier_x;
  Magnifier_width = view->Magnifier_width;
  Magnifier_height = view->Magnifier_height;
  Magnifier_offset_x = view->Magnifier_offset_x;
  Magnifier_offset_y = view->Magnifier_offset_y;
  Saved_scroll_x = view->Saved_scroll_x;
  Saved_scroll_y = view->Saved_scroll_y;
  // A record may hold a factor that is not in the table. It becomes 4, so that the factor and the
  // multiples row agree.
  int index = Zoom_index();
  if (index < 0) {
    Zoom_factor = 4;
    index = 2;
  }
  Current_zoom_multiples = Zoom_multiples[index];
  // Comes after Magnifier_on is loaded, since the choice of hook depends on it.
  Select_display_hook();
}

// Main_page must already be the incoming page, because the layout, the clamps and the limits below
// all read its size.
void Swap_spare_view() {
  View_state current;
  Store_view(&current);
  // The incoming view is copied out before Spare_view is overwritten with the outgoing one.
  View_state incoming = Spare_view;
  Spare_view = current;
  Load_view(&incoming);
  // The parked layout may date from another screen size or Menu_top, so it is worked out again
  // rather than taken from the record. With the magnifier on, the scroll position then follows
  // from the offsets and needs no clamp of its own.
  Compute_magnifier_layout();
  if (Magnifier_on) Center_view_on_magnifier();
  else {
    Scroll_x = Clamp_position(Scroll_x, Main_page.Width - Screen_width);
    Scroll_y = Clamp_position(Scroll_y, Main_page.Height - Menu_top);
  }
  Compute_limits();
  Screen_to_picture();
}

// ---------------------------------------------------------------- layout

// Layout steps 1 to 5; leaves the offsets alone.
static void Layout_steps() {
  // Example with a width of 320, zoom 4 and ratio 0.3: n is 96, q is (2 + 320 - 96) / 4 = 56
  // cells, Magnifier_x is 320 - 4 * 56 = 96, and Split_x is 90.
  int w = Screen_width, z = Zoom_factor;
  double share = double(w) * double(Magnifier_ratio);
  // Ratios beyond 0..1 (a separator dragged off the screen) give the same
  // layout as the nearest end; clamping keeps the loops below short.
  if (!(share >= 0)) share = 0;
  if (share > w) share = w;
  int n = int(std::lround(share));
  // Adding half a factor rounds to the nearest whole number of cells. The magnified view then ends
  // exactly at the screen's right edge, and the loops below keep it so by moving in steps of z.
  int q = ((z >> 1) + w - n) / z;
  Magnifier_x = w - z * q;
  Split_x = Magnifier_x - SEPARATOR_WIDTH;
  // The normal view is at least as wide as the magnified area in picture pixels.
  while ((z + 1) * Split_x < w - SEPARATOR_WIDTH) {
    Magnifier_x += z;
    Split_x += z;
  }
  // The magnified view is wider than three cells.
  while (Magnifier_x >= w - 3 * z) {
    Magnifier_x -= z;
    Split_x -= z;
  }
  // Divides without remainder, since w - Magnifier_x is a multiple of z.
  Magnifier_width = (w - Magnifier_x) / z;
  // Rounded up, so the last row of cells may be cut by Menu_top: 156 lines at zoom 10 give 16
  // rows, the last showing 6 lines. Whatever draws a cell has to clip its height.
  Magnifier_height = (Menu_top + z - 1) / z;
}

void Compute_magnifier_layout() {
  Layout_steps();
  if (Magnifier_on) {
    // The area may have grown (narrower separator position, hidden menu
    // bar): keep it inside the picture so the zoomed view never reads
    // beyond the picture's edges.
    if (Magnifier_offset_x != 0)
      Magnifier_offset_x = Clamp_position(Magnifier_offset_x, Main_page.Width - Magnifier_width);
    // An offset of 0 can be skipped because Clamp_position returns 0 for it whatever the limit.
    if (Magnifier_offset_y != 0)
      Magnifier_offset_y = Clamp_position(Magnifier_offset_y, Main_page.Height - Magnifier_height);
  }
}

// Needs the layout and offsets to be final. With offset 100, width 56 and Split_x 90, Scroll_x
// becomes 100 + 28 - 45 = 83, so both views are centred on column 128 unless the picture's edge
// prevents it.
void Center_view_on_magnifier() {
  if (Split_x >= Main_page.Width) Scroll_x = 0;
  else
    Scroll_x = Clamp_position(Magnifier_offset_x + (Magnifier_width >> 1) - (Split_x >> 1), Main_page.Width - Split_x);
  if (Menu_top >= Main_page.Height) Scroll_y = 0;
  else
    Scroll_y = Clamp_position(Magnifier_offset_y + (Magnifier_height >> 1) - (Menu_top >> 1),
                              Main_page.Height - Menu_top);
}

// Must follow every change of scroll, offset, layout or page size. The plain limits span the whole
// view, even beyond the picture, so that edge dots and repeats can be drawn there; the visible
// ones stop at the last picture pixel. A 200 wide picture in a 320 wide view at scroll 0 gives
// Limit_right 319 and Limit_visible_right 199.
void Compute_limits() {
  int view_width = Magnifier_on ? Split_x : Screen_width;
  Limit_top = Scroll_y;
  Limit_left = Scroll_x;
  Limit_bottom = Scroll_y + Menu_top - 1;
  Limit_right = Scroll_x + view_width - 1;
  Limit_visible_bottom = Min(Limit_bottom, Main_page.Height - 1);
  Limit_visible_right = Min(Limit_right, Main_page.Width - 1);

  Zoom_limit_top = Magnifier_offset_y;
  Zoom_limit_left = Magnifier_offset_x;
  Zoom_limit_bottom = Magnifier_offset_y + Magnifier_height - 1;
  Zoom_limit_right = Magnifier_offset_x + Magnifier_width - 1;
  Zoom_limit_visible_bottom = Min(Zoom_limit_bottom, Main_page.Height - 1);
  Zoom_limit_visible_right = Min(Zoom_limit_right, Main_page.Width - 1);
}

// The separator's columns count as part of the normal view. The result is not clipped to the
// picture, so callers can get a point beyond its edges.
void Screen_point_to_picture(int x, int y, int* px, int* py) {
  if (Magnifier_on && x >= Magnifier_x) {
    *px = (x - Magnifier_x) / Zoom_factor + Magnifier_offset_x;
    *py = y / Zoom_factor + Magnifier_offset_y;
  } else {
    *px = x + Scroll_x;
    *py = y + Scroll_y;
  }
}

void Screen_to_picture() {
  Screen_point_to_picture(Mouse_x, Mouse_y, &Paintbrush_x, &Paintbrush_y);
  Upper_hooks.Snap_to_grid(&Paintbrush_x, &Paintbrush_y);
}

// ---------------------------------------------------------------- display hook

void Display_picture_pixel_normal(int x, int y, byte c) {
  if (x < Limit_left || x > Limit_right || y < Limit_top || y > Limit_bottom) return;
  int sx = x - Scroll_x, sy = y - Scroll_y;
  // The limits change only in Compute_limits, while Scroll_x and Scroll_y are assigned earlier.
  // Testing the screen position as well keeps the write inside the view area between those two
  // moments.
  if (sx < 0 || sx >= Screen_width || sy < 0 || sy >= Menu_top) return;
  Put_screen_pixel(sx, sy, c);
}

void Display_picture_pixel_magnifier(int x, int y, byte c) {
  // A picture point can be visible in both views at once, so the normal one is drawn first and the
  // cell test follows on its own.
  Display_picture_pixel_normal(x, y, c);
  if (y < Zoom_limit_top || y > Zoom_limit_bottom || x < Zoom_limit_left || x > Zoom_limit_right) return;
  // The area is at most 512 cells each way on every screen of the mode
  // table; the multiplication covers anything larger.
  int kx = x - Magnifier_offset_x, ky = y - Magnifier_offset_y;
  int sx = Magnifier_x + (kx < ZOOM_MULTIPLE_COUNT ? Current_zoom_multiples[kx] : kx * Zoom_factor);
  int sy = ky < ZOOM_MULTIPLE_COUNT ? Current_zoom_multiples[ky] : ky * Zoom_factor;
  // Cuts the last row of cells at the menu bar, since Magnifier_height is rounded up.
  int h = Min(Zoom_factor, Menu_top - sy);
  int w = Min(Zoom_factor, Screen_width - sx);
  if (h > 0 && w > 0) Fill_screen_block(sx, sy, w, h, c);
}

// The variant without overlays. Display_picture_pixel_overlay calls it first, which lets the
// magnifier and overlay choices vary independently.
static void (*Plain_display_hook)(int x, int y, byte c) = Display_picture_pixel_normal;

// Has to run again after Magnifier_on changes and after View_overlay turns its first overlay on or
// its last one off; otherwise pixels keep going through the old variant.
void Select_display_hook() {
  Plain_display_hook = Magnifier_on ? Display_picture_pixel_magnifier : Display_picture_pixel_normal;
  Display_picture_pixel = Overlay_on() ? Display_picture_pixel_overlay : Plain_display_hook;
}

// ---------------------------------------------------------------- overlays

View_overlay_record View_overlay = {-1, -1, -1, -1, 0, 0, 0, 0, 0, false};

bool Overlay_on() {
  const View_overlay_record& o = View_overlay;
  // Guides test for >= 0 because 0 is a real position, the first column or row; only negative
  // values mean none. Centre_x2 alone decides for the cross.
  return o.Axis_x2 >= 0 || o.Axis_y2 >= 0 || o.Centre_x2 >= 0 || o.Grid_zoom > 0 || o.Repeat;
}

bool Pixel_grid_shown() { return Magnifier_on && View_overlay.Grid_zoom > 0 && Zoom_factor >= View_overlay.Grid_zoom; }

// Guides are dashed in both interface extremes so they show on any colour.
static byte Guide_colour(int along) { return (along >> 1) & 1 ? Menu_black : Menu_white; }

static bool On_strong_line(int p, int step, int offset) {
  // Also keeps a step of 0 out of the division. Points before the offset work too: with step 8,
  // offset 11 and p 3, the remainder of -8 is 0, so the line shows.
  if (step <= 0) return false;
  int d = (p - offset) % step;
  return d == 0;
}

// The column or row a guide at doubled coordinate a2 is shown on: the
// pixel on it, or the one after the axis when it runs between two.
static int Guide_pixel(int a2) { return (a2 + 1) >> 1; }

static bool Near_centre(int x, int y) {
  const View_overlay_record& o = View_overlay;
  if (o.Centre_x2 < 0) return false;
  int dx = x - Guide_pixel(o.Centre_x2), dy = y - Guide_pixel(o.Centre_y2);
  // A plus sign with arms two pixels long. Draw_overlays walks the same -2 to 2 range; if the two
  // differ, drawing on the picture erases parts of the cross that are not put back.
  return (dx == 0 && dy >= -2 && dy <= 2) || (dy == 0 && dx >= -2 && dx <= 2);
}

// Over the normal view's pixel of picture point (x, y).
static void Overlay_normal(int x, int y) {
  if (x < Limit_left || x > Limit_right || y < Limit_top || y > Limit_bottom) return;
  // Guides stop at the picture's edge even where the view extends beyond it.
  if (x >= Main_page.Width || y >= Main_page.Height) return;
  int sx = x - Scroll_x, sy = y - Scroll_y;
  if (sx < 0 || sx >= (Magnifier_on ? Split_x : Screen_width) || sy < 0 || sy >= Menu_top) return;
  const View_overlay_record& o = View_overlay;
  // Where guides meet, the cross wins over the vertical guide and that over the horizontal one.
  // The result depends on the point alone, so a redrawn pixel matches what Draw_overlays put
  // there.
  if (Near_centre(x, y)) Put_screen_pixel(sx, sy, (x + y) & 1 ? Menu_black : Menu_white);
  else if (o.Axis_x2 >= 0 && x == Guide_pixel(o.Axis_x2)) Put_screen_pixel(sx, sy, Guide_colour(sy));
  else if (o.Axis_y2 >= 0 && y == Guide_pixel(o.Axis_y2)) Put_screen_pixel(sx, sy, Guide_colour(sx));
}

// Over the magnified cell of picture point (x, y): the pixel grid on the
// cell's left column and top row, then the guides.
static void Overlay_zoom(int x, int y) {
  // Uses the visible limits, so cells beyond the picture get neither grid nor guides.
  if (!Magnifier_on || y < Zoom_limit_top || y > Zoom_limit_visible_bottom || x < Zoom_limit_left ||
      x > Zoom_limit_visible_right)
    return;
  const int z = Zoom_factor;
  const int sx = Magnifier_x + (x - Magnifier_offset_x) * z, sy = (y - Magnifier_offset_y) * z;
  const int w = Min(z, Screen_width - sx), h = Min(z, Menu_top - sy);
  if (w <= 0 || h <= 0) return;
  const View_overlay_record& o = View_overlay;
  if (Pixel_grid_shown()) {
    bool strong_x = On_strong_line(x, o.Strong_step_x, o.Strong_offset_x);
    bool strong_y = On_strong_line(y, o.Strong_step_y, o.Strong_offset_y);
    Fill_screen_block(sx, sy, 1, h, strong_x ? Menu_black : Menu_dark);
    Fill_screen_block(sx, sy, w, 1, strong_y ? Menu_black : Menu_dark);
  }
  if (o.Axis_x2 >= 0 && x == Guide_pixel(o.Axis_x2)) {
    // An odd value lies between two columns: Axis_x2 = 7 selects pixel 4 and uses its left edge,
    // the border with pixel 3. An even value such as 8 also selects pixel 4 but runs through the
    // middle of its cell.
    int gx = sx + ((o.Axis_x2 & 1) ? 0 : z / 2);
    if (gx < sx + w)
      for (int k = 0; k < h; k++) Put_screen_pixel(gx, sy + k, Guide_colour(sy + k));
  }
  if (o.Axis_y2 >= 0 && y == Guide_pixel(o.Axis_y2)) {
    int gy = sy + ((o.Axis_y2 & 1) ? 0 : z / 2);
    // In a bottom row cut by the menu bar, the middle of the cell can fall below the part shown;
    // the guide is then left out.
    if (gy < sy + h)
      for (int k = 0; k < w; k++) Put_screen_pixel(sx + k, gy, Guide_colour(sx + k));
  }
  if (o.Centre_x2 >= 0 && x == Guide_pixel(o.Centre_x2) && y == Guide_pixel(o.Centre_y2)) {
    int cx = sx + ((o.Centre_x2 & 1) ? 0 : z / 2), cy = sy + ((o.Centre_y2 & 1) ? 0 : z / 2);
    // The arms reach z screen pixels each way, out of this cell and into its neighbours, so each
    // pixel is clipped to the magnified view instead of to w and h.
    for (int k = -z; k <= z; k++) {
      if (cx + k >= Magnifier_x && cx + k < Screen_width && cy < Menu_top)
        Put_screen_pixel(cx + k, cy, Guide_colour(k + z));
      if (cy + k >= 0 && cy + k < Menu_top && cx < Screen_width) Put_screen_pixel(cx, cy + k, Guide_colour(k + z));
    }
  }
}

// The repeats of picture pixel (x, y) around the picture in the normal view.
static bool Repeating() {
  if (!View_overlay.Repeat || !Main_page.Pixels) return false;
  int view_width = Magnifier_on ? Split_x : Screen_width;
  return Main_page.Width < view_width || Main_page.Height < Menu_top;
}

// Draw_repeats writes the same checker pattern by screen position. Both must agree, or a repeat
// restored by Show_repeat_of would stand out from its surroundings.
static void Show_repeat(int sx, int sy, byte c) { Put_screen_pixel(sx, sy, (sx + sy) & 1 ? c : 0); }

bool In_repeat(int x, int y) {
  if (!Repeating()) return false;
  if (x < Limit_left || x > Limit_right || y < Limit_top || y > Limit_bottom) return false;
  return x >= Main_page.Width || y >= Main_page.Height;
}

void Show_repeat_of(int x, int y) {
  if (!In_repeat(x, y)) return;
  const int pw = Main_page.Width, ph = Main_page.Height;
  // The remainder maps a point back into the picture: in a picture 100 wide, x = 250 shows column
  // 50. The 64-bit product keeps the index of a large picture from overflowing.
  Show_repeat(x - Scroll_x, y - Scroll_y, Main_page.Pixels[(int64_t)(y % ph) * pw + x % pw]);
}

// The magnified view repeats the picture too where it is larger.
static bool Repeating_zoom() {
  if (!View_overlay.Repeat || !Main_page.Pixels || !Magnifier_on) return false;
  return Main_page.Width < Magnifier_offset_x + Magnifier_width ||
         Main_page.Height < Magnifier_offset_y + Magnifier_height;
}

// The magnified cell of picture point (px, py), beyond the picture, showing
// the picture's pixel c dimmed.
static void Show_repeat_cell(int px, int py, byte c) {
  const int z = Zoom_factor;
  const int sx = Magnifier_x + (px - Magnifier_offset_x) * z, sy = (py - Magnifier_offset_y) * z;
  for (int j = 0; j < z && sy + j < Menu_top; j++)
    for (int i = 0; i < z && sx + i < Screen_width; i++) Show_repeat(sx + i, sy + j, c);
}

// A pixel drawn on the picture shows on its repeats at the end of the turn
// (Draw_stale_repeats): a small picture has thousands of repeats on screen,
// too many to follow pixel by pixel.
static bool Repeats_stale = false;

static void Overlay_repeats(int x, int y) {
  // Draw_picture_limits sends its dots through the same hook at x = Width or y = Height. Without
  // this test those dots would mark the repeats stale again after every redraw.
  if (x < 0 || y < 0 || x >= Main_page.Width || y >= Main_page.Height) return;
  if (Repeating() || Repeating_zoom()) Repeats_stale = true;
}

// Callers must have checked Main_page.Pixels; the width and height are used as divisors and must
// not be 0.
static void Draw_repeats() {
  const int pw = Main_page.Width, ph = Main_page.Height;
  if (Repeating()) {
    const int view_width = Magnifier_on ? Split_x : Screen_width;
    std::vector<byte> row((size_t)(view_width > 0 ? view_width : 0));
    for (int sy = 0; sy < Menu_top && view_width > 0; sy++) {
      const int py = sy + Scroll_y;
      const byte* source = Main_page.Pixels + (int64_t)(py % ph) * pw;
      // Rows of the picture itself begin with its own pixels, left alone.
      const int first = py < ph ? (pw - Scroll_x > 0 ? pw - Scroll_x : 0) : 0;
      // The picture itself fills this row, which happens when only its height is smaller than the
      // view.
      if (first >= view_width) continue;
      // Source column for the first repeated pixel. With a width of 100 and scroll 0, a row beside
      // the picture starts at screen column 100 with source column 0; from there px wraps by
      // comparison instead of by a division for each pixel.
      int px = (first + Scroll_x) % pw;
      for (int sx = first; sx < view_width; sx++) {
        row[(size_t)sx] = (sx + sy) & 1 ? source[px] : 0;
        if (++px == pw) px = 0;
      }
      Put_screen_line(first, sy, view_width - first, &row[(size_t)first]);
    }
  }
  if (Repeating_zoom()) {
    for (int py = Magnifier_offset_y; py < Magnifier_offset_y + Magnifier_height; py++)
      for (int px = Magnifier_offset_x; px < Magnifier_offset_x + Magnifier_width; px++)
        if (px >= pw || py >= ph) Show_repeat_cell(px, py, Main_page.Pixels[(int64_t)(py % ph) * pw + px % pw]);
  }
  // A full drawing covers whatever was waiting, so Draw_stale_repeats has nothing left to do.
  Repeats_stale = false;
}

bool Repeats_waiting() { return Repeats_stale; }

bool Draw_stale_repeats() {
  if (!Repeats_stale) return false;
  // Cleared before the tests below, so a request that can no longer be met is dropped rather than
  // staying pending.
  Repeats_stale = false;
  if (!Main_page.Pixels || !Screen_buffer || !View_overlay.Repeat) return false;
  Draw_repeats();
  // The picture limits run along the edges the repeats meet.
  if (Settings.Draw_limits) Draw_picture_limits();
  return true;
}

void Display_picture_pixel_overlay(int x, int y, byte c) {
  Plain_display_hook(x, y, c);
  const View_overlay_record& o = View_overlay;
  // One mark is enough until the repeats are drawn, so later pixels skip the call.
  if (o.Repeat && !Repeats_stale) Overlay_repeats(x, y);
  // Most pixels are on no guide: a few comparisons.
  const bool guide = (o.Axis_x2 >= 0 && x == Guide_pixel(o.Axis_x2)) ||
                     (o.Axis_y2 >= 0 && y == Guide_pixel(o.Axis_y2)) || Near_centre(x, y);
  if (guide) Overlay_normal(x, y);
  // With a grid set, each pixel drawn covers its whole cell, including the grid lines on it, so
  // they are drawn again. Overlay_zoom itself checks whether the zoom is high enough.
  if (guide || (o.Grid_zoom > 0 && Magnifier_on)) Overlay_zoom(x, y);
}

void Draw_overlays() {
  if (!Overlay_on() || !Main_page.Pixels || !Screen_buffer) return;
  const View_overlay_record& o = View_overlay;
  if (Repeating() || Repeating_zoom()) Draw_repeats();
  // The normal view: only the guides' own pixels.
  if (o.Axis_x2 >= 0)
    for (int y = Limit_top; y <= Limit_visible_bottom; y++) Overlay_normal(Guide_pixel(o.Axis_x2), y);
  if (o.Axis_y2 >= 0)
    for (int x = Limit_left; x <= Limit_visible_right; x++) Overlay_normal(x, Guide_pixel(o.Axis_y2));
  if (o.Centre_x2 >= 0)
    for (int d = -2; d <= 2; d++) {
      Overlay_normal(Guide_pixel(o.Centre_x2) + d, Guide_pixel(o.Centre_y2));
      Overlay_normal(Guide_pixel(o.Centre_x2), Guide_pixel(o.Centre_y2) + d);
    }
  // Visits every visible cell, since the grid touches each of them, not just those on a guide.
  if (Magnifier_on)
    for (int y = Zoom_limit_top; y <= Zoom_limit_visible_bottom; y++)
      for (int x = Zoom_limit_left; x <= Zoom_limit_visible_right; x++) Overlay_zoom(x, y);
}

// ---------------------------------------------------------------- redraw

void Draw_separator() {
  // Relies on m being s + SEPARATOR_WIDTH: the fills use offsets from both ends and meet only at
  // that width. From left to right the columns are black, white, two light, dark and black.
  int h = Menu_top, s = Split_x, m = Magnifier_x;
  if (h <= 0) return;
  Fill_screen_block(s, 0, 1, h, Menu_black);
  Fill_screen_block(m - 1, 0, 1, h, Menu_black);
  Fill_screen_block(s + 1, 0, 3, 1, Menu_white);
  // For one or two lines the middle part would have a height of zero or less.
  if (h > 2) {
    Fill_screen_block(s + 1, 1, 1, h - 2, Menu_white);
    Fill_screen_block(s + 2, 1, 2, h - 2, Menu_light);
    Fill_screen_block(m - 2, 1, 1, h - 2, Menu_dark);
  }
  if (h > 1) {
    Fill_screen_block(s + 2, h - 1, 3, 1, Menu_dark);
    Put_screen_pixel(s + 1, h - 1, Menu_light);
  }
  Put_screen_pixel(m - 2, 0, Menu_light);
}

void Draw_picture_limits() {
  int pw = Main_page.Width, ph = Main_page.Height;
  int view_width = Magnifier_on ? Split_x : Screen_width;
  if (pw < view_width) {
    // One row further when the bottom edge is in view, to include the corner. For a height of 100,
    // Limit_visible_bottom is 99 and the column runs to row 100, which the row of dots below does
    // not cover at x = pw.
    int last = Limit_visible_bottom + (ph < Menu_top ? 1 : 0);
    for (int y = Limit_top; y <= last; y++) Display_picture_pixel(pw, y, ((y + ph) & 1) ? Menu_white : Menu_black);
  }
  if (ph < Menu_top) {
    for (int x = Limit_left; x <= Limit_visible_right; x++)
      Display_picture_pixel(x, ph, ((x + ph) & 1) ? Menu_white : Menu_black);
  }
}

void Redraw_picture() {
  if (!Screen_buffer || Menu_top <= 0) return;
  int pw = Main_page.Width, ph = Main_page.Height;
  int view_width = Magnifier_on ? Split_x : Screen_width;
  // The picture part actually shown; equals min(picture, view) whenever the
  // scroll position is inside the picture, as it always should be.
  int w = Main_page.Pixels ? Min(pw - Scroll_x, view_width) : 0;
  int h = Main_page.Pixels ? Min(ph - Scroll_y, Menu_top) : 0;
  if (w < 0) w = 0;
  if (h < 0) h = 0;
  if (w > 0 && h > 0) Display_picture_block(w, h, pw);
  // This strip takes the full height and the next one only the width w, so they do not overlap.
  // When nothing of the picture shows, w is 0 and this fill clears the whole view.
  if (w < view_width) Fill_screen_block(w, 0, view_width - w, Menu_top, 0);
  if (h < Menu_top && w > 0) Fill_screen_block(0, h, w, Menu_top - h, 0);

  if (Magnifier_on) {
    int z = Zoom_factor;
    Draw_separator();
    int rows_left = ph - Magnifier_offset_y;
    int mw = Main_page.Pixels ? Min(pw - Magnifier_offset_x, Magnifier_width) : 0;
    // mh counts screen lines while mw counts picture pixels. With 30 picture rows left at zoom 4,
    // mh is 120, and the lines from there down to Menu_top are cleared below.
    int mh = rows_left < Magnifier_height ? rows_left * z : Menu_top;
    if (mw < 0) mw = 0;
    if (mh < 0 || !Main_page.Pixels) mh = 0;
    if (mh > Menu_top) mh = Menu_top;
    if (mw > 0 && mh > 0) Display_zoomed_picture(mw, mh, pw, Line_buffer);
    int right = Magnifier_x + mw * z;
    if (right < Screen_width) Fill_screen_block(right, 0, Screen_width - right, Menu_top, 0);
    if (mh < Menu_top && mw > 0) Fill_screen_block(Magnifier_x, mh, mw * z, Menu_top - mh, 0);
  }
  // Overlays go over the finished picture, and the limits come last because the repeats would
  // cover their dots.
  Draw_overlays();
  if (Settings.Draw_limits) Draw_picture_limits();
}

// ---------------------------------------------------------------- scrolling and zoom

void Scroll_view(int dx, int dy) {
  int x = Clamp_position(Scroll_x + dx, Main_page.Width - Screen_width);
  int y = Clamp_position(Scroll_y + dy, Main_page.Height - Menu_top);
  // At the picture's edge nothing moves, so the cursor is not hidden and no redraw takes place.
  if (x == Scroll_x && y == Scroll_y) return;
  Hide_cursor();
  Scroll_x = x;
  Scroll_y = y;
  Compute_limits();
  Screen_to_picture();
  Redraw_picture();
  Show_cursor();
}

void Scroll_magnifier(int dx, int dy) {
  int x = Clamp_position(Magnifier_offset_x + dx, Main_page.Width - Magnifier_width);
  int y = Clamp_position(Magnifier_offset_y + dy, Main_page.Height - Magnifier_height);
  if (x == Magnifier_offset_x && y == Magnifier_offset_y) return;
  Hide_cursor();
  Magnifier_offset_x = x;
  Magnifier_offset_y = y;
  // The normal view follows the magnified area, so its scroll position must be set before the
  // limits are computed.
  Center_view_on_magnifier();
  Compute_limits();
  Screen_to_picture();
  Redraw_picture();
  Show_cursor();
}

void Set_zoom(int index) {
  if (index < 0 || index >= ZOOM_FACTOR_COUNT) return;
  // Layout_steps overwrites the size, so the old one is kept to find the centre. Going from zoom 4
  // to 8 with offset 40 and widths 56 and 28, the centre is 68 and the new offset 68 - 14 = 54.
  int old_width = Magnifier_width, old_height = Magnifier_height;
  int old_x = Magnifier_offset_x, old_y = Magnifier_offset_y;
  Zoom_factor = Zoom_factor_table[index];
  Current_zoom_multiples = Zoom_multiples[index];
  Layout_steps();
  if (Magnifier_on) {
    Magnifier_offset_x = Clamp_position(old_x + (old_width >> 1) - (Magnifier_width >> 1),
                                        Main_page.Width - Magnifier_width);
    Magnifier_offset_y = Clamp_position(old_y + (old_height >> 1) - (Magnifier_height >> 1),
                                        Main_page.Height - Magnifier_height);
    Center_view_on_magnifier();
  }
  Select_display_hook();
  Compute_limits();
  Screen_to_picture();
}

void Zoom_step(int d) {
  int index = Zoom_index();
  if (index < 0) return;
  index += d;
  if (index < 0 || index >= ZOOM_FACTOR_COUNT) return;
  Hide_cursor();
  Set_zoom(index);
  if (Magnifier_on) Redraw_picture();
  Show_cursor();
}

// ---------------------------------------------------------------- magnifier on and off

void Magnifier_on_at(int x, int y) {
  // Relies on a current layout, which is kept up even with the magnifier off. Saved_scroll_x and
  // Saved_scroll_y must already hold the normal scroll, because centring overwrites Scroll_x and
  // Scroll_y and Magnifier_off returns to the saved pair.
  Magnifier_on = true;
  Select_display_hook();
  // The limits still describe the full-width normal view here, as Compute_limits runs only further
  // down. With last_x 319, width 56 and x 310, d starts at 282 and is pulled back to 264, so the
  // area ends at column 319.
  int last_x = Limit_visible_right - Scroll_x;
  int d = x - (Magnifier_width >> 1);
  if (d + Magnifier_width >= last_x) d = last_x - Magnifier_width + 1;
  Magnifier_offset_x = Scroll_x + d;
  // A picture smaller than the magnified area gives a negative start.
  if (Magnifier_offset_x < 0) Magnifier_offset_x = 0;
  int last_y = Limit_visible_bottom - Scroll_y;
  d = y - (Magnifier_height >> 1);
  if (d + Magnifier_height >= last_y) d = last_y - Magnifier_height + 1;
  Magnifier_offset_y = Scroll_y + d;
  if (Magnifier_offset_y < 0) Magnifier_offset_y = 0;
  Center_view_on_magnifier();
  Compute_limits();
  Redraw_picture();
  Screen_to_picture();
}

void Magnifier_off() {
  Magnifier_on = false;
  // Clamped again, since the page size, screen or menu bar may have changed after the position was
  // saved.
  Scroll_x = Clamp_position(Saved_scroll_x, Main_page.Width - Screen_width);
  Scroll_y = Clamp_position(Saved_scroll_y, Main_page.Height - Menu_top);
  Select_display_hook();
  Compute_limits();
  Redraw_picture();
  Screen_to_picture();
}

void Reset_view() {
  Magnifier_on = false;
  Scroll_x = Scroll_y = 0;
  Select_display_hook();
  // With the magnifier already off, this leaves the magnifier offsets as they were.
  Compute_magnifier_layout();
  Compute_limits();
  Screen_to_picture();
}

void View_after_mode_change() {
  Plain_display_hook = Display_picture_pixel_normal;
  Display_picture_pixel = Overlay_on() ? Display_picture_pixel_overlay : Display_picture_pixel_normal;
  Scroll_x = Scroll_y = 0;
  // Layout_steps is called directly because the offsets are clamped here even with the magnifier
  // off, which Compute_magnifier_layout would skip.
  Layout_steps();
  Magnifier_offset_x = Clamp_position(Magnifier_offset_x, Main_page.Width - Magnifier_width);
  Magnifier_offset_y = Clamp_position(Magnifier_offset_y, Main_page.Height - Magnifier_height);
  Compute_limits();
  Screen_to_picture();
}

// ---------------------------------------------------------------- separator drag

static void Invert_separator_edges(int magnifier_x) {
  int split = magnifier_x - SEPARATOR_WIDTH;
  Invert_vertical_line(split, 0, Menu_top);
  Invert_vertical_line(magnifier_x - 1, 0, Menu_top);
}

void Drag_separator() {
  int x0 = Mouse_x, m0 = Magnifier_x;
  int saved_shape = Cursor_shape;
  Hide_cursor();
  Cursor_shape = CURSOR_SEPARATOR;
  Cursor_held = true;
  int shown_at = Magnifier_x;
  Invert_separator_edges(shown_at);
  Show_cursor();
  while (Mouse_buttons != 0) {
    // Adds the pointer's travel to the starting position, so the separator does not jump to the
    // pointer. Grabbed at 93 with Magnifier_x 96 and moved to 125, it gives 128 / 320 = 0.4.
    Magnifier_ratio = float(m0 + Mouse_x - x0) / float(Screen_width);
    Layout_steps();
    // The layout snaps to whole cells, so small movements often leave the position unchanged and
    // need no drawing.
    if (Magnifier_x != shown_at) {
      Hide_cursor();
      Invert_separator_edges(shown_at);
      shown_at = Magnifier_x;
      Invert_separator_edges(shown_at);
      Show_cursor();
    }
    // Refreshes the pointer and button state; without it the loop would not see the release.
    Poll_input();
  }
  Hide_cursor();
  Invert_separator_edges(shown_at);
  Cursor_shape = saved_shape;
  Cursor_held = false;
  // During the drag only the layout changed; the offsets are fitted to the new area here, before
  // centring and limits use them.
  Compute_magnifier_layout();
  Center_view_on_magnifier();
  Compute_limits();
  Redraw_picture();
  Screen_to_picture();
  Show_cursor();
}
