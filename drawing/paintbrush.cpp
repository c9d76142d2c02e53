#include "drawing/paintbrush.h"
#include "drawing/aids.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/operation.h"
#include "display/cursor.h"
#include "display/input.h"
#include "display/screen.h"
#include "display/view.h"
#include "drawing/effects.h"
#include "display/skin_data.h"
#include "drawing/random.h"
#include "palette/color_match.h"
#include "display/status.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/script.h"
#include "display/hooks.h"

byte Paintbrush_shape = DISC;
// Rows are PAINTBRUSH_MAX bytes apart whatever the current width, so cell (c, l) is at l *
// PAINTBRUSH_MAX + c.
byte Paintbrush_bitmap[PAINTBRUSH_MAX * PAINTBRUSH_MAX] = {1};
int Paintbrush_width = 1, Paintbrush_height = 1;
int Paintbrush_offset_x, Paintbrush_offset_y;
byte Shape_to_restore = DISC;
// Owned here: Resize_smear_buffer allocates it and Release_paintbrush frees it. Its row stride is
// Smear_buffer_width, not the paintbrush's width.
byte* Smear_buffer;
int Smear_buffer_width, Smear_buffer_height;
// While set, the next smear just picks colours up and writes nothing to the picture. It has to be
// set at the start of a stroke, or the stroke would begin with the colours left from the last one.
bool Smear_restart;
// The cells the last smear filled, in paintbrush coordinates with exclusive ends.
Smear_rectangle Smear_area;
Paintbrush_preset Paintbrush_presets[PAINTBRUSH_PRESET_COUNT];

// ---------------------------------------------------------------- presets

struct Preset_group {
  byte Kind;
  int Count;
  int Sizes[9][2];  // width, height
};

static const Preset_group Preset_groups[] = {
    {SQUARE, 9, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {7, 7}, {8, 8}, {12, 12}, {16, 16}}},
    {SIEVE_SQUARE, 1, {{16, 16}}},
    {DIAMOND, 2, {{15, 15}, {5, 5}}},
    {DISC, 9, {{3, 3}, {4, 4}, {5, 5}, {6, 6}, {8, 8}, {10, 10}, {12, 12}, {14, 14}, {16, 16}}},
    {SIEVE_DISC, 3, {{15, 15}, {11, 11}, {5, 5}}},
    {HORIZONTAL_BAR, 4, {{2, 1}, {3, 1}, {4, 1}, {8, 1}}},
    {VERTICAL_BAR, 4, {{1, 2}, {1, 3}, {1, 4}, {1, 8}}},
    {CROSS, 2, {{3, 3}, {5, 5}}},
    {PLUS, 2, {{5, 5}, {15, 15}}},
    {SLASH, 3, {{2, 2}, {4, 4}, {8, 8}}},
    {BACKSLASH, 3, {{2, 2}, {4, 4}, {8, 8}}},
    {RANDOM, 3, {{4, 4}, {8, 8}, {13, 13}}},
    {MISC, 3, {{3, 3}, {3, 3}, {7, 7}}},
};

// Numbers the presets in table order, group after group, so moving a row of the table changes
// which preset an index means. The offsets are half the size rounded down: 5 gives 2, 4 gives 2.
void Init_paintbrush_presets() {
  int k = 0;
  for (const Preset_group& group : Preset_groups)
    for (int i = 0; i < group.Count && k < PAINTBRUSH_PRESET_COUNT; i++, k++) {
      Paintbrush_preset& p = Paintbrush_presets[k];
      p.Kind = group.Kind;
      p.Width = group.Sizes[i][0];
      p.Height = group.Sizes[i][1];
      p.Offset_x = p.Width / 2;
      p.Offset_y = p.Height / 2;
    }
}

// ---------------------------------------------------------------- buffers

bool Init_paintbrush() {
  Paintbrush_shape = DISC;
  Paintbrush_width = Paintbrush_height = 1;
  Paintbrush_offset_x = Paintbrush_offset_y = 0;
  memset(Paintbrush_bitmap, 0, sizeof Paintbrush_bitmap);
  Paintbrush_bitmap[0] = 1;
  Smear_restart = false;
  Smear_area = Smear_rectangle{0, 0, 0, 0};
  return Resize_smear_buffer();
}

void Release_paintbrush() {
  free(Smear_buffer);
  Smear_buffer = nullptr;
  Smear_buffer_width = Smear_buffer_height = 0;
}

// Makes the buffer hold the larger of the user brush and the largest paintbrush in each direction.
// The new block is obtained before the old one is freed, so on failure the old buffer and its
// sizes stay valid and false is returned.
bool Resize_smear_buffer() {
  int w = Brush_width > PAINTBRUSH_MAX ? Brush_width : PAINTBRUSH_MAX;
  int h = Brush_height > PAINTBRUSH_MAX ? Brush_height : PAINTBRUSH_MAX;
  if (Smear_buffer && w == Smear_buffer_width && h == Smear_buffer_height) return true;
  byte* buffer = (byte*)calloc((size_t)w * (size_t)h, 1);
  if (!buffer) return false;
  free(Smear_buffer);
  Smear_buffer = buffer;
  Smear_buffer_width = w;
  Smear_buffer_height = h;
  // The picked-up colours belong to the old geometry.
  Smear_restart = true;
  return true;
}

// ---------------------------------------------------------------- shapes

static bool In_disc(int c, int l, int ax, int ay, float threshold) {
  // Squared distance from the centre cell, compared with a squared radius to avoid a square root.
  // In a 3 x 3 disc a corner has d = 1 + 1 = 2, which is not below the threshold of 2.0, so the
  // disc is a plus of five cells.
  int d = (l - ay) * (l - ay) + (c - ax) * (c - ax);
  return (float)d < threshold;
}

// Fills the w x h corner of the bitmap for the current shape and leaves the cells beyond it as
// they were; readers stay within the width and height. Size and shape must be set before the call.
void Generate_paintbrush() {
  const int w = Paintbrush_width, h = Paintbrush_height;
  const int ax = w / 2, ay = h / 2, r = ax;
  // Rounded to single precision before the comparison: for r = 1 it is 2.0.
  const double radius = r + 0.41421357;
  const float threshold = (float)(radius * radius);
  for (int l = 0; l < h; l++) {
    byte* row = Paintbrush_bitmap + l * PAINTBRUSH_MAX;
    for (int c = 0; c < w; c++) {
      switch (Paintbrush_shape) {
        case DISC: row[c] = In_disc(c, l, ax, ay, threshold); break;
        case SQUARE: row[c] = 1; break;
        case HORIZONTAL_BAR:
          // Resize_step holds a horizontal bar at height 1, so row 0 is the whole bar; the
          // vertical bar is held at width 1 likewise.
          if (l == 0) row[c] = 1;
          break;
        case VERTICAL_BAR:
          if (c == 0) row[c] = 1;
          break;
        case SLASH: row[c] = c == w - l - 1; break;
        case BACKSLASH: row[c] = c == l; break;
        case RANDOM:
          // The generator is drawn only for cells inside the disc.
          row[c] = In_disc(c, l, ax, ay, threshold) ? (Random() & 7) == 0 : 0;
          break;
        case CROSS: row[c] = c == l || c == h - l - 1; break;
        case PLUS: row[c] = c == r || l == r; break;
        // Steps across plus steps down from the centre. With w = 5, r is 2: the top row keeps
        // column 2 alone and the middle row keeps all five.
        case DIAMOND: row[c] = abs(c - r) + abs(l - r) <= r; break;
        case SIEVE_DISC: row[c] = In_disc(c, l, ax, ay, threshold) && (c + l) % 2 == 0; break;
        case SIEVE_SQUARE: row[c] = (c + l) % 2 == 0; break;
        default: return;  // kinds 12 and above are never generated
      }
    }
  }
}

// Clamps both sizes to 1..PAINTBRUSH_MAX, so callers may pass a size one step out of range. Kinds
// from MISC up keep their bitmap, since it cannot be computed from a size.
void Set_paintbrush_size(int width, int height) {
  if (width < 1) width = 1;
  if (width > PAINTBRUSH_MAX) width = PAINTBRUSH_MAX;
  if (height < 1) height = 1;
  if (height > PAINTBRUSH_MAX) height = PAINTBRUSH_MAX;
  Paintbrush_width = width;
  Paintbrush_height = height;
  Paintbrush_offset_x = width / 2;
  Paintbrush_offset_y = height / 2;
  if (Paintbrush_shape < MISC) Generate_paintbrush();
}

// The picking tools show POINT; a kind chosen meanwhile waits for their end.
static bool Picking_tool_active() {
  return Current_operation == OP_FLOOD_FILL || Current_operation == OP_REPLACE_COLOR || Current_operation == OP_PIPETTE;
}

void Set_paintbrush_shape(int kind) {
  if (kind < 0 || kind >= PAINTBRUSH_KIND_COUNT) return;
  if (Picking_tool_active()) Shape_to_restore = (byte)kind;
  else Paintbrush_shape = (byte)kind;
}

static void Resize_step(int direction) {
  const int w = Paintbrush_width, h = Paintbrush_height;
  int nw, nh;
  switch (Paintbrush_shape) {
    case DISC:
    case RANDOM:
    case CROSS:
    case PLUS:
    case DIAMOND:
    case SIEVE_DISC: {
      int step = (w % 2 != 0) ? 2 : 1;
      nw = w + direction * step;
      nh = h + direction * step;
      break;
    }
    case HORIZONTAL_BAR:
      nw = w + direction;
      nh = 1;
      break;
    case VERTICAL_BAR:
      nw = 1;
      nh = h + direction;
      break;
    case SQUARE:
    case SLASH:
    case BACKSLASH:
    case SIEVE_SQUARE:
      nw = w + direction;
      nh = h + direction;
      break;
    default: return;  // presets of kind MISC and the user brush keep their size
  }
  Set_paintbrush_size(nw, nh);
}

void Shrink_paintbrush() {
  if (Paintbrush_shape >= MISC) return;
  if (Paintbrush_width == 1 && Paintbrush_height == 1) return;
  Resize_step(-1);
}

void Enlarge_paintbrush() {
  if (Paintbrush_shape >= MISC) return;
  // A bar has one side held at 1, so it passes this test even at full length; the clamp in
  // Set_paintbrush_size is what stops it.
  if (Paintbrush_width == PAINTBRUSH_MAX && Paintbrush_height == PAINTBRUSH_MAX) return;
  Resize_step(+1);
}

void Single_pixel_paintbrush() {
  Set_paintbrush_shape(DISC);
  Set_paintbrush_size(1, 1);
}

void Choose_paintbrush_preset(int k) {
  if (k < 0 || k >= PAINTBRUSH_PRESET_COUNT) return;
  const Paintbrush_preset& p = Paintbrush_presets[k];
  Paintbrush_width = p.Width;
  Paintbrush_height = p.Height;
  Paintbrush_offset_x = p.Offset_x;
  Paintbrush_offset_y = p.Offset_y;
  for (int l = 0; l < p.Height; l++)
    for (int c = 0; c < p.Width; c++) Paintbrush_bitmap[l * PAINTBRUSH_MAX + c] = p.Bitmap[l][c] != 0;
  Set_paintbrush_shape(p.Kind);
}

void Paintbrush_indicator_image(byte out[SPRITE_SIZE * SPRITE_SIZE]) {
  const bool user_brush = Paintbrush_shape == COLOR_BRUSH || Paintbrush_shape == MONO_BRUSH;
  for (int l = 0; l < SPRITE_SIZE; l++)
    for (int c = 0; c < SPRITE_SIZE; c++) {
      byte colour;
      if (user_brush) {
        colour = Menu_sprites[MENU_SPRITE_USER_BRUSH][l * SPRITE_SIZE + c];
      } else {
        int bc = Paintbrush_offset_x - SPRITE_SIZE / 2 + c, bl = Paintbrush_offset_y - SPRITE_SIZE / 2 + l;
        bool set = bc >= 0 && bl >= 0 && bc < Paintbrush_width && bl < Paintbrush_height &&
                   Paintbrush_bitmap[bl * PAINTBRUSH_MAX + bc];
        colour = set ? Menu_black : Menu_light;
      }
      out[l * SPRITE_SIZE + c] = colour;
    }
}

// ---------------------------------------------------------------- stamping

// The part of a w x h paintbrush placed with its top-left at (left, top)
// that falls inside a limit rectangle, in picture coordinates; empty when
// x_end <= x_begin or y_end <= y_begin (ends exclusive).
struct Clip {
  int X_begin, X_end, Y_begin, Y_end;
};

static Clip Clip_to(int left, int top, int w, int h, int limit_left, int limit_top, int limit_right, int limit_bottom) {
  Clip clip;
  clip.X_begin = left > limit_left ? left : limit_left;
  clip.Y_begin = top > limit_top ? top : limit_top;
  clip.X_end = left + w - 1 < limit_right ? left + w : limit_right + 1;
  clip.Y_end = top + h - 1 < limit_bottom ? top + h : limit_bottom + 1;
  return clip;
}

static bool Clip_empty(const Clip& c) { return c.X_end <= c.X_begin || c.Y_end <= c.Y_begin; }
static int64_t Clip_area(const Clip& c) { return (int64_t)(c.X_end - c.X_begin) * (c.Y_end - c.Y_begin); }

static bool In_clip(const Clip& c, int x, int y) {
  return x >= c.X_begin && x < c.X_end && y >= c.Y_begin && y < c.Y_end;
}

static bool Uses_user_brush() { return Paintbrush_shape == COLOR_BRUSH || Paintbrush_shape == MONO_BRUSH; }

// In a user brush the cells of Back_color are transparent, so changing that colour changes the
// brush's outline. The two bitmaps also differ in stride: Brush_width against PAINTBRUSH_MAX.
static inline bool Opaque(int c, int l) {
  if (Uses_user_brush()) return Brush[l * Brush_width + c] != Back_color;
  return Paintbrush_bitmap[l * PAINTBRUSH_MAX + c] != 0;
}

static void Placement(int x, int y, int* left, int* top, int* w, int* h) {
  if (Uses_user_brush()) {
    *left = x - Brush_offset_x;
    *top = y - Brush_offset_y;
    *w = Brush_width;
    *h = Brush_height;
  } else {
    *left = x - Paintbrush_offset_x;
    *top = y - Paintbrush_offset_y;
    *w = Paintbrush_width;
    *h = Paintbrush_height;
  }
}

// Calls show(px, py, cell column, cell row) for every position of the
// paintbrush shown in the normal view or (with the magnifier) the magnified
// view.
template <typename Show>
static void For_each_shown(int x, int y, Show show) {
  int left, top, w, h;
  Placement(x, y, &left, &top, &w, &h);
  Clip normal = Clip_to(left, top, w, h, Limit_left, Limit_top, Limit_visible_right, Limit_visible_bottom);
  // An empty clip, so with the magnifier off it adds nothing to the union and In_clip rejects
  // every position.
  Clip zoom = {0, 0, 0, 0};
  if (Magnifier_on)
    zoom = Clip_to(left, top, w, h, Zoom_limit_left, Zoom_limit_top, Zoom_limit_visible_right,
                   Zoom_limit_visible_bottom);
  if (Clip_empty(normal) && Clip_empty(zoom)) return;
  // The loop runs over the box around both clips. Positions in both views are thus handed over
  // once, and the In_clip tests drop those in the box that neither view shows.
  Clip all = normal;
  if (Clip_empty(normal)) all = zoom;
  else if (!Clip_empty(zoom)) {
    if (zoom.X_begin < all.X_begin) all.X_begin = zoom.X_begin;
    if (zoom.Y_begin < all.Y_begin) all.Y_begin = zoom.Y_begin;
    if (zoom.X_end > all.X_end) all.X_end = zoom.X_end;
    if (zoom.Y_end > all.Y_end) all.Y_end = zoom.Y_end;
  }
  for (int py = all.Y_begin; py < all.Y_end; py++)
    for (int px = all.X_begin; px < all.X_end; px++)
      if (In_clip(normal, px, py) || In_clip(zoom, px, py)) show(px, py, px - left, py - top);
}

static void Draw_preview(int x, int y) {
  const byte shape = Paintbrush_shape;
  For_each_shown(x, y, [shape](int px, int py, int c, int l) {
    if (shape == COLOR_BRUSH) {
      byte b = Brush[l * Brush_width + c];
      if (b != Back_color) Display_picture_pixel(px, py, b);
    } else if (Opaque(c, l)) {
      Display_picture_pixel(px, py, Fore_color);
    }
  });
}

// A stamp with the drawing aids: every pixel through Draw_pixel, which puts
// it and its copies where the aids say.  Wrapped, a paintbrush larger than
// the picture covers some picture pixels with several of its own: only the
// first of them (in reading order) is drawn.
static int64_t Aided_stamp(int left, int top, int w, int h, byte color, bool own_colours) {
  const Drawing_box_record box = Drawing_box();
  Clip v = Clip_to(left, top, w, h, box.Left, box.Top, box.Right, box.Bottom);
  if (Clip_empty(v)) return 0;
  const int pw = Main_page.Width, ph = Main_page.Height;
  std::vector<bool> covered;
  if (Aids.Wrap && (v.X_end - v.X_begin > pw || v.Y_end - v.Y_begin > ph)) covered.assign(size_t(pw) * ph, false);
  for (int py = v.Y_begin; py < v.Y_end; py++) {
    const int l = py - top;
    for (int px = v.X_begin; px < v.X_end; px++) {
      const int c = px - left;
      if (!Opaque(c, l)) continue;
      if (!covered.empty()) {
        const size_t k = size_t(Wrapped(py, ph)) * pw + Wrapped(px, pw);
        if (covered[k]) continue;
        covered[k] = true;
      }
      Draw_pixel(px, py, own_colours ? Brush[l * Brush_width + c] : color);
    }
  }
  return Clip_area(v);
}

// Both return how many positions they went through.
static int64_t Stamp(int x, int y, byte color) {
  int left, top, w, h;
  Placement(x, y, &left, &top, &w, &h);
  const bool left_stroke = Active_shade_lookup == Shade_forward;
  const bool own_colours = Paintbrush_shape == COLOR_BRUSH && left_stroke;
  if (Aided_pixels) return Aided_stamp(left, top, w, h, color, own_colours);
  Clip v = Clip_to(left, top, w, h, Limit_left, Limit_top, Limit_visible_right, Limit_visible_bottom);
  if (Clip_empty(v)) return 0;
  const bool effect = Color_effect != Effect_identity;
  const bool tests = Sieve_on || Stencil_on || Mask_on;
  const int width = Main_page.Width;
  for (int py = v.Y_begin; py < v.Y_end; py++) {
    const int l = py - top;
    byte* row = Main_page.Pixels + (int64_t)py * width;
    for (int px = v.X_begin; px < v.X_end; px++) {
      const int c = px - left;
      if (!Opaque(c, l)) continue;
      if (tests && !Pixel_allowed(px, py)) continue;
      byte out = own_colours ? Brush[l * Brush_width + c] : color;
      if (effect) out = Color_effect(px, py, out);
      row[px] = out;
      Display_picture_pixel(px, py, out);
    }
  }
  return Clip_area(v);
}

static int64_t Smear(int x, int y) {
  int left, top, w, h;
  Placement(x, y, &left, &top, &w, &h);
  Clip v = Clip_to(left, top, w, h, Limit_left, Limit_top, Limit_visible_right, Limit_visible_bottom);
  if (Clip_empty(v)) return 0;
  const int width = Main_page.Width;
  const int stride = Smear_buffer_width;
  if (Smear_restart) {
    for (int py = v.Y_begin; py < v.Y_end; py++)
      for (int px = v.X_begin; px < v.X_end; px++)
        Smear_buffer[(py - top) * stride + (px - left)] = Main_page.Pixels[(int64_t)py * width + px];
    Smear_restart = false;
  } else {
    const Smear_rectangle area = Smear_area;
    const bool effect = Color_effect != Effect_identity;
    for (int py = v.Y_begin; py < v.Y_end; py++) {
      const int l = py - top;
      byte* row = Main_page.Pixels + (int64_t)py * width;
      for (int px = v.X_begin; px < v.X_end; px++) {
        const int c = px - left;
        byte* cell = Smear_buffer + l * stride + c;
        const byte p = row[px];
        if (Opaque(c, l) && c >= area.First_column && c < area.Last_column && l >= area.First_row &&
            l < area.Last_row && Pixel_allowed(px, py)) {
          if (Aided_pixels) {
            Draw_pixel(px, py, *cell);  // its copies smear with the same colour
          } else {
            byte out = *cell;
            if (effect) out = Color_effect(px, py, out);
            row[px] = out;
            Display_picture_pixel(px, py, out);
          }
        }
        *cell = p;
      }
    }
  }
  Smear_area.First_column = v.X_begin - left;
  Smear_area.Last_column = v.X_end - left;
  Smear_area.First_row = v.Y_begin - top;
  Smear_area.Last_row = v.Y_end - top;
  return Clip_area(v);
}

// The smear buffer must hold every cell; a user brush that outgrew it (its
// owner failed to resize it) gets one more try, else it stamps plainly.
static bool Smear_fits() {
  int w = Uses_user_brush() ? Brush_width : Paintbrush_width;
  int h = Uses_user_brush() ? Brush_height : Paintbrush_height;
  if (Smear_buffer && w <= Smear_buffer_width && h <= Smear_buffer_height) return true;
  return Resize_smear_buffer() && w <= Smear_buffer_width && h <= Smear_buffer_height;
}

// ---------------------------------------------------------------- long steps
// A step is the drawing done between two showings of the cursor.  Once it
// has stamped LONG_STEP positions (a fraction of a second's work) it is
// long: the busy cursor shows, the screen is presented as the drawing goes
// on, and between stamps the events are taken; Escape stops the step there.
// The stamps it still asks for then do nothing, so what was drawn stays,
// with the step's undo backup.
enum {
  // About 4.2 million positions: a 256 x 256 user brush covers 65536 per stamp, so a step turns
  // long at its 64th full stamp.
  LONG_STEP = 4 << 20,
  LOOK_EVERY = 1 << 20,     // positions between two looks at the events
  PRESENT_EVERY = 4 << 20,  // and between two presents
};

static struct {
  unsigned Shows;  // Cursor_shows when the step began
  int64_t Positions;
  int64_t Next_look, Next_present;
  bool Stopped;
} Step = {~0u, 0, 0, 0, false};

static bool Step_stopped() {
  // A changed Cursor_shows means the cursor was shown since the last stamp, so a new step starts
  // with its count at zero and an earlier Escape forgotten. The first look and the first present
  // both fall due at LONG_STEP.
  if (Cursor_shows != Step.Shows) Step = {Cursor_shows, 0, LONG_STEP, LONG_STEP, false};
  return Step.Stopped;
}

// What is drawn so far, under the busy cursor, which comes off again at
// once: the stamps go on where it stands.
static void Present_busy() {
  if (Cursor_shown) {
    Present();
    return;
  }
  int shape = Cursor_shape;
  Cursor_shape = CURSOR_BUSY;
  Show_cursor();
  Present();
  Hide_cursor();
  Cursor_shape = shape;
}

// Handles the events that came, without waiting; true (and the key taken)
// when one was Escape.  A script's steps are the input of its own turns:
// they are left to them.
static bool Escape_pressed() {
  if (Script_running()) return false;
  // A file dropped now would replace the picture under the stamps.
  void (*drop)(const char* path) = Upper_hooks.Load_dropped_file;
  Upper_hooks.Load_dropped_file = nullptr;
  Platform_event event;
  while (Platform_next_event(&event)) Handle_event(event);
  Upper_hooks.Load_dropped_file = drop;
  return Take_waiting_press(KEY_ESC);
}

// The next marks are set from the count reached, not from the old mark, so one huge stamp causes
// one present and one look. With small stamps, looks come at about 4, 5 and 6 million positions
// and presents at about 4 and 8 million.
static void After_stamp(int64_t positions) {
  Step.Positions += positions;
  if (Step.Positions >= Step.Next_present) {
    Present_busy();
    Step.Next_present = Step.Positions + PRESENT_EVERY;
  }
  if (Step.Positions >= Step.Next_look) {
    Step.Stopped = Escape_pressed();
    Step.Next_look = Step.Positions + LOOK_EVERY;
  }
  Step.Shows = Cursor_shows;  // the busy cursor does not end the step
}

void Draw_paintbrush(int x, int y, byte color, bool preview) {
  if (preview && Mouse_buttons) return;
  if (Paintbrush_shape == POINT) {
    if (Shown_in_a_view(Paintbrush_x, Paintbrush_y)) Display_picture_pixel(Paintbrush_x, Paintbrush_y, color);
    return;
  }
  if (preview) {
    Draw_preview(x, y);
    return;
  }
  if (Step_stopped()) return;
  if (Smear_on && Active_shade_lookup == Shade_forward && Smear_fits()) After_stamp(Smear(x, y));
  else After_stamp(Stamp(x, y, color));
}

// Repaints the full rectangle from Main_page, which previews leave untouched. It uses the current
// kind, size and offsets, so it must run before any of them change, or parts of the old preview
// stay on the display.
void Erase_paintbrush_preview(int x, int y) {
  if (Mouse_buttons) return;
  if (Paintbrush_shape == POINT) {
    if (Shown_in_a_view(x, y)) Display_picture_pixel(x, y, Main_page.Pixels[(int64_t)y * Main_page.Width + x]);
    return;
  }
  For_each_shown(x, y, [](int px, int py, int, int) {
    Display_picture_pixel(px, py, Main_page.Pixels[(int64_t)py * Main_page.Width + px]);
  });
}
