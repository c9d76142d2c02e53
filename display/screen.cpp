// The 8-bit screen buffer, its primitives, dirty rows, palette tables,
// presenting and the video modes (see screen.h).
#include "display/screen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/settings.h"
#include "display/input.h"
#include "display/view.h"
#include "platform/platform.h"
#include "platform/script.h"
#include "display/status.h"

// Keeps a screen of 8-bit colour indexes in memory and shows it as 32-bit pixels. The drawing
// functions limit themselves to the screen, write indexes into Screen_buffer and report the
// touched rows to Mark_dirty; Present later converts the marked rows through Palette_32 and passes
// them to the platform. A palette change sets Full_refresh instead, since it alters pixels without
// altering bytes. Set_video_mode allocates the buffer, the row marks and the two shadow copies
// together, and Close_screen releases them. Build_video_modes has to run first, because
// Set_video_mode takes the screen size from its table.
byte* Screen_buffer = nullptr;
int Screen_width = 0, Screen_height = 0;
int Screen_pitch = 0;
bool Menu_visible = true;
int Menu_top = 0;
int Status_y = 0;
byte* Line_buffer = nullptr;
int Line_buffer_size = 0;

Dirty_row* Dirty_rows = nullptr;
bool Full_refresh = false;
int Last_present_rows = 0;
int Last_uploaded_rows = 0;

uint32_t Palette_15[256], Palette_16[256], Palette_32[256];
void (*Display_picture_pixel)(int x, int y, byte c) = nullptr;
int Video_mode_changes = 0;

Video_mode Video_modes[VIDEO_MODE_COUNT];
int Current_video_mode = -1;
bool Display_full_screen = false;
bool Display_ready = false;

// What the display shows: the converted rows, and the screen bytes they came
// from (palette changes always refresh everything, so equal bytes mean
// equal pixels).
static std::vector<uint32_t> Converted;
// Both copies are packed at Screen_width per row, while Screen_buffer advances by Screen_pitch, so
// the same row has its own offset in each.
static std::vector<byte> Shown;

// ---------------------------------------------------------------- change tracking

void Mark_dirty(int x, int y, int w, int h) {
  // Once a full refresh is pending, row marks add nothing. Without a screen there is no array to
  // mark.
  if (Full_refresh || !Dirty_rows) return;
  if (x == 0 && y == 0 && w == Screen_width && h == Screen_height) {
    Full_refresh = true;
    return;
  }
  if (h <= 0) return;
  int first = y < 0 ? 0 : y;
  // Clamping both ends keeps the loop inside the array: y = -3 with h = 5 gives first = 0 and last
  // = 1. A rectangle wholly off the screen ends with first > last and marks nothing.
  int last = y + h - 1 >= Screen_height ? Screen_height - 1 : y + h - 1;
  for (int row = first; row <= last; row++) {
    // Marks ignore x and w and cover the full width, so neighbouring dirty rows carry equal values
    // and Present can join them into one run.
    Dirty_rows[row].First = 0;
    Dirty_rows[row].Length = Screen_width;
  }
}

// Clips a rectangle to the screen; false when nothing is left.
static bool Clip(int* x, int* y, int* w, int* h) {
  // What sticks out on the left or top comes off the size as well: x = -5, w = 20 becomes x = 0, w
  // = 15.
  if (*x < 0) {
    *w += *x;
    *x = 0;
  }
  if (*y < 0) {
    *h += *y;
    *y = 0;
  }
  if (*x + *w > Screen_width) *w = Screen_width - *x;
  if (*y + *h > Screen_height) *h = Screen_height - *y;
  // The size can be negative by now: x = 330, w = 10 on a 320-wide screen leaves w = -10. Testing
  // the buffer here too lets callers index it straight after a true answer.
  return *w > 0 && *h > 0 && Screen_buffer;
}

static inline bool Inside(int x, int y) {
  return x >= 0 && y >= 0 && x < Screen_width && y < Screen_height && Screen_buffer;
}

// ---------------------------------------------------------------- palette

static void Set_tables(int i, byte r, byte g, byte b) {
  // Five bits per channel, with green masked and shifted into bits 5 to 9. For r = 255, g = 128, b
  // = 8 this is 31744 + 512 + 1 = 32257.
  Palette_15[i] = ((uint32_t)(r >> 3) << 10) | ((uint32_t)(g & 0xF8) << 2) | (uint32_t)(b >> 3);
  // Green keeps six bits here, in bits 5 to 10. The same colour gives 63488 + 1024 + 1 = 64513.
  Palette_16[i] = ((uint32_t)(r >> 3) << 11) | ((uint32_t)(g & 0xFC) << 3) | (uint32_t)(b >> 3);
  Palette_32[i] = ((uint32_t)r << 16) | ((uint32_t)g << 8) | (uint32_t)b;
}

// Every display here is a 32-bit one reached through the table, full screen
// included, so any palette change needs a full conversion.
void Upload_palette(const Palette palette) {
  for (int i = 0; i < 256; i++) Set_tables(i, palette[i].R, palette[i].G, palette[i].B);
  Full_refresh = true;
}

void Set_palette_entry(int index, byte r, byte g, byte b) {
  // An index outside the tables is ignored, and no refresh is requested for it.
  if (index < 0 || index > 255) return;
  Set_tables(index, r, g, b);
  // Convert_run compares indexes, not colours, so without this flag the rows using this entry
  // would look unchanged and keep the old colour.
  Full_refresh = true;
}

// ---------------------------------------------------------------- present

// Converts one screen row through the 32-bit table.
static void Convert_row(int row, uint32_t* dest) {
  const byte* src = Screen_buffer + (size_t)row * Screen_pitch;
  int x = 0;
  for (; x + 8 <= Screen_width; x += 8) {
    dest[x] = Palette_32[src[x]];
    dest[x + 1] = Palette_32[src[x + 1]];
    dest[x + 2] = Palette_32[src[x + 2]];
    dest[x + 3] = Palette_32[src[x + 3]];
    dest[x + 4] = Palette_32[src[x + 4]];
    dest[x + 5] = Palette_32[src[x + 5]];
    dest[x + 6] = Palette_32[src[x + 6]];
    dest[x + 7] = Palette_32[src[x + 7]];
  }
  // Takes the last Screen_width % 8 pixels. The widths in the mode table are all multiples of 8,
  // so for those the loop above has already done the whole row.
  for (; x < Screen_width; x++) dest[x] = Palette_32[src[x]];
}

// Converts a run of dirty rows; only the rows whose bytes differ from what
// the display already shows are converted and uploaded (the cursor is
// erased and drawn again every turn, which dirties rows without changing
// them).
static void Convert_run(int first, int count) {
  int upload_start = -1;
  // Goes one step past the run; that extra step leaves `changed` false and so flushes an upload
  // still open at the end. With first = 10 and count = 4, if only rows 11 and 12 differ, row 13
  // closes the upload of 2 rows from 11; if row 13 differs too, the step r = 14 closes it with 3.
  for (int r = first; r <= first + count; r++) {
    bool changed = false;
    if (r < first + count) {
      const byte* now = Screen_buffer + (size_t)r * Screen_pitch;
      byte* shown = &Shown[(size_t)r * Screen_width];
      changed = std::memcmp(now, shown, Screen_width) != 0;
      if (changed) {
        // Shown has to follow every conversion, or the next comparison would be made against bytes
        // the display no longer shows.
        std::memcpy(shown, now, Screen_width);
        Convert_row(r, &Converted[(size_t)r * Screen_width]);
      }
    }
    if (changed && upload_start < 0) upload_start = r;
    if (!changed && upload_start >= 0) {
      // Adjacent changed rows go out in one call. This works because Converted holds its rows back
      // to back, Screen_width pixels apart.
      Platform_upload_rows(upload_start, r - upload_start, &Converted[(size_t)upload_start * Screen_width],
                           Screen_width);
      Last_uploaded_rows += r - upload_start;
      upload_start = -1;
    }
  }
}

void Present() {
  Last_present_rows = 0;
  Last_uploaded_rows = 0;
  // Leaves the marks untouched, so whatever was drawn before the display is ready still goes out
  // at a later Present.
  if (!Display_ready || !Screen_buffer) return;
  if (Full_refresh) {
    // Everything, changed or not: the display may have lost its picture.
    for (int r = 0; r < Screen_height; r++) Convert_row(r, &Converted[(size_t)r * Screen_width]);
    // Brings Shown up to date as well, so that the next partial Present compares with what was
    // really uploaded.
    for (int r = 0; r < Screen_height; r++)
      std::memcpy(&Shown[(size_t)r * Screen_width], Screen_buffer + (size_t)r * Screen_pitch, Screen_width);
    Platform_upload_rows(0, Screen_height, Converted.data(), Screen_width);
    Last_present_rows = Last_uploaded_rows = Screen_height;
  } else {
    int row = 0;
    while (row < Screen_height) {
      if (Dirty_rows[row].Length == 0) {
        row++;
        continue;
      }
      int start = row;
      // Extends the run while the marks equal those of its first row. A clean row has Length 0 and
      // therefore ends it.
      while (row < Screen_height && Dirty_rows[row].Length == Dirty_rows[start].Length &&
             Dirty_rows[row].First == Dirty_rows[start].First)
        row++;
      Convert_run(start, row - start);
      Last_present_rows += row - start;
    }
  }
  if (Last_present_rows == 0) return;
  // Needed after a full refresh too: rows may have been marked before Full_refresh was set, and
  // those marks would otherwise be handled again next time.
  std::memset(Dirty_rows, 0, sizeof(Dirty_row) * Screen_height);
  Full_refresh = false;
  // Rows can be dirty yet identical to Shown; then Last_present_rows is above 0 but there is
  // nothing new to flip.
  if (Last_uploaded_rows > 0) Platform_flip();
}

// ---------------------------------------------------------------- primitives

void Put_screen_pixel(int x, int y, byte c) {
  if (!Inside(x, y)) return;
  Screen_buffer[(size_t)y * Screen_pitch + x] = c;
  Mark_dirty(x, y, 1, 1);
}

byte Get_screen_pixel(int x, int y) {
  // 0 is also a valid colour index, so a caller can't tell an outside point from a pixel of colour
  // 0.
  if (!Inside(x, y)) return 0;
  return Screen_buffer[(size_t)y * Screen_pitch + x];
}

void Fill_screen_block(int x, int y, int w, int h, byte c) {
  if (!Clip(&x, &y, &w, &h)) return;
  for (int row = y; row < y + h; row++) std::memset(Screen_buffer + (size_t)row * Screen_pitch + x, c, w);
  Mark_dirty(x, y, w, h);
}

void Invert_horizontal_line(int x, int y, int n) {
  // A line is a block one pixel thick. The local gives Clip something to adjust, and it can only
  // stay 1 or make Clip answer false.
  int h = 1;
  if (!Clip(&x, &y, &n, &h)) return;
  byte* p = Screen_buffer + (size_t)y * Screen_pitch + x;
  // Inverting twice restores the pixel: 7 becomes 248, then 7 again. A line drawn this way is
  // removed by the same call, provided the pixels under it weren't changed in between.
  for (int i = 0; i < n; i++) p[i] = (byte)(255 - p[i]);
  Mark_dirty(x, y, n, 1);
}

void Invert_vertical_line(int x, int y, int n) {
  int w = 1;
  if (!Clip(&x, &y, &w, &n)) return;
  for (int i = 0; i < n; i++) {
    byte* p = Screen_buffer + (size_t)(y + i) * Screen_pitch + x;
    *p = (byte)(255 - *p);
  }
  Mark_dirty(x, y, 1, n);
}

void Put_screen_line(int x, int y, int n, const byte* bytes) {
  // Must be worked out before Clip sets x to 0. With x = -3 and n = 10, skip is 3 and Clip leaves
  // n = 7, so bytes[3] to bytes[9] land at column 0.
  int skip = x < 0 ? -x : 0;
  int h = 1;
  if (!Clip(&x, &y, &n, &h)) return;
  std::memcpy(Screen_buffer + (size_t)y * Screen_pitch + x, bytes + skip, n);
  Mark_dirty(x, y, n, 1);
}

void Get_screen_line(int x, int y, int n, byte* bytes) {
  // Bytes outside the screen read as 0 so the caller's buffer is always full.
  for (int i = 0; i < n; i++) bytes[i] = Get_screen_pixel(x + i, y);
}

void Remap_screen_block(int x, int y, int w, int h, const byte* table) {
  if (!Clip(&x, &y, &w, &h)) return;
  for (int row = y; row < y + h; row++) {
    byte* p = Screen_buffer + (size_t)row * Screen_pitch + x;
    // The pixel's old value is the index, so the table needs an entry for each of the 256 byte
    // values.
    for (int i = 0; i < w; i++) p[i] = table[p[i]];
  }
  Mark_dirty(x, y, w, h);
}

// The picture pixel at (px, py) when it exists.
static inline bool Picture_pixel(int px, int py, int picture_width, byte* out) {
  // Two widths apply: picture_width is the caller's limit, while Main_page.Width is the real row
  // length and also the stride used below. `out` is written only when the answer is true.
  if (!Main_page.Pixels || px < 0 || py < 0 || px >= picture_width || px >= Main_page.Width || py >= Main_page.Height)
    return false;
  *out = Main_page.Pixels[(size_t)py * Main_page.Width + px];
  return true;
}

void Display_picture_block(int w, int h, int picture_width) {
  int x = 0, y = 0;
  // The block starts at (0, 0), so Clip can only shorten w and h here; dest can then be indexed by
  // `col` alone.
  if (!Clip(&x, &y, &w, &h) || !Main_page.Pixels) return;
  for (int row = 0; row < h; row++) {
    int py = Scroll_y + row;
    byte* dest = Screen_buffer + (size_t)row * Screen_pitch;
    // Rows and columns beyond the picture are skipped, not blanked: the screen keeps its earlier
    // bytes there.
    if (py < 0 || py >= Main_page.Height) continue;
    const byte* src = Main_page.Pixels + (size_t)py * Main_page.Width;
    for (int col = 0; col < w; col++) {
      int px = Scroll_x + col;
      if (px >= 0 && px < Main_page.Width && px < picture_width) dest[col] = src[px];
    }
  }
  Mark_dirty(0, 0, w, h);
}

// The user brush's pixel at (bx, by), or false outside it.
static inline bool Brush_pixel(int bx, int by, int brush_width, byte* out) {
  if (!Brush || bx < 0 || by < 0 || bx >= brush_width || bx >= Brush_width || by >= Brush_height) return false;
  *out = Brush[(size_t)by * Brush_width + bx];
  return true;
}

void Display_brush_color(int x, int y, int bx, int by, int w, int h, byte transparent, int brush_width) {
  for (int row = 0; row < h; row++) {
    int sy = y + row;
    // Rejects a whole row at once. Inside still has to check each column, and also that the buffer
    // exists.
    if (sy < 0 || sy >= Screen_height) continue;
    for (int col = 0; col < w; col++) {
      byte c;
      // Brush_pixel comes first because `c` has no value until it answers true.
      if (Brush_pixel(bx + col, by + row, brush_width, &c) && c != transparent && Inside(x + col, sy))
        Screen_buffer[(size_t)sy * Screen_pitch + x + col] = c;
    }
  }
  Mark_dirty(x, y, w, h);
}

void Display_brush_mono(int x, int y, int bx, int by, int w, int h, byte transparent, byte c, int brush_width) {
  for (int row = 0; row < h; row++) {
    int sy = y + row;
    if (sy < 0 || sy >= Screen_height) continue;
    for (int col = 0; col < w; col++) {
      byte b;
      // The brush acts only as a mask: its own colours are compared with `transparent`, but the
      // pixel written is always `c`.
      if (Brush_pixel(bx + col, by + row, brush_width, &b) && b != transparent && Inside(x + col, sy))
        Screen_buffer[(size_t)sy * Screen_pitch + x + col] = c;
    }
  }
  Mark_dirty(x, y, w, h);
}

void Clear_brush(int x, int y, int w, int h, int picture_width) {
  for (int row = 0; row < h; row++) {
    int sy = y + row;
    if (sy < 0 || sy >= Screen_height) continue;
    for (int col = 0; col < w; col++) {
      byte c;
      // Erases the brush by copying the picture back. Adding the scroll turns screen into picture
      // coordinates: column 10 with Scroll_x = 100 reads picture column 110. Points outside the
      // picture are left alone.
      if (Inside(x + col, sy) && Picture_pixel(x + col + Scroll_x, sy + Scroll_y, picture_width, &c))
        Screen_buffer[(size_t)sy * Screen_pitch + x + col] = c;
    }
  }
  Mark_dirty(x, y, w, h);
}

// Writes `line` (n bytes) to `count` screen rows from (x, y), stopping after
// the row limit.
static void Put_repeated_line(int x, int y, int n, const byte* line, int count, int limit_row) {
  // limit_row is exclusive: the row with that number is no longer written.
  for (int k = 0; k < count && y + k < limit_row; k++) Put_screen_line(x, y + k, n, line);
}

void Display_zoomed_picture(int w, int h, int picture_width, byte* line_buffer) {
  if (!Main_page.Pixels || Zoom_factor <= 0 || !line_buffer) return;
  int width = w * Zoom_factor;
  // Cuts the width to whole zoomed pixels that fit the buffer. With 640 bytes, a factor of 6 and w
  // = 120, 720 is too wide, so width becomes 640 - 4 = 636 and w becomes 106. The caller's
  // line_buffer must hold this many bytes.
  if (width > Line_buffer_size) width = Line_buffer_size - Line_buffer_size % Zoom_factor;
  w = width / Zoom_factor;
  int written = 0;
  // `py` counts picture rows and `written` counts screen rows; h is measured in screen rows.
  for (int py = Magnifier_offset_y; written < h; py++) {
    // Below the picture's last row nothing is drawn, whereas columns outside its width are painted
    // with colour 0 through the default of `c`.
    if (py >= Main_page.Height) break;
    for (int i = 0; i < w; i++) {
      byte c = 0;
      Picture_pixel(Magnifier_offset_x + i, py, picture_width, &c);
      std::memset(line_buffer + i * Zoom_factor, c, Zoom_factor);
    }
    // The last picture row may be cut: for h = 100 and a factor of 6, sixteen rows fill 96 and the
    // next one gets only 4.
    int count = Zoom_factor < h - written ? Zoom_factor : h - written;
    Put_repeated_line(Magnifier_x, written, width, line_buffer, count, h);
    written += count;
  }
}

// One zoomed brush row: each source pixel widened Zoom_factor times; a pixel
// for which `pick` answers false leaves the screen as it is.
template <typename Pick>
static void Zoomed_rows(int x, int y, int w, int h, int rows, Pick pick) {
  if (Zoom_factor <= 0) return;
  int written = 0;
  for (int r = 0; r < h && written < rows; r++) {
    // Source rows stop at h or once `rows` screen rows are covered, whichever comes first. With a
    // factor of 4, h = 5 and rows = 10, the counts are 4, 4 and 2, and the last two source rows
    // aren't used.
    int count = Zoom_factor < rows - written ? Zoom_factor : rows - written;
    for (int k = 0; k < count; k++) {
      int sy = y + written + k;
      // Skipped rows still count towards `written`, so a block starting above the screen keeps its
      // source rows aligned.
      if (sy < 0 || sy >= Screen_height) continue;
      for (int col = 0; col < w; col++) {
        byte c;
        if (!pick(col, r, &c)) continue;
        for (int z = 0; z < Zoom_factor; z++) {
          int sx = x + col * Zoom_factor + z;
          if (Inside(sx, sy)) Screen_buffer[(size_t)sy * Screen_pitch + sx] = c;
        }
      }
    }
    Mark_dirty(x, y + written, w * Zoom_factor, count);
    written += count;
  }
}

void Display_brush_color_zoomed(int x, int y, int bx, int by, int w, int h, byte transparent, int brush_width,
                                int rows) {
  // Capturing by reference is fine because Zoomed_rows calls the function only before it returns
  // and doesn't keep it.
  Zoomed_rows(x, y, w, h, rows, [&](int col, int r, byte* c) {
    return Brush_pixel(bx + col, by + r, brush_width, c) && *c != transparent;
  });
}

void Display_brush_mono_zoomed(int x, int y, int bx, int by, int w, int h, byte transparent, byte color,
                               int brush_width, int rows) {
  Zoomed_rows(x, y, w, h, rows, [&](int col, int r, byte* c) {
    byte b;
    // As in the unzoomed version, the brush pixel only decides whether to draw; the value handed
    // back is `color`.
    if (!Brush_pixel(bx + col, by + r, brush_width, &b) || b == transparent) return false;
    *c = color;
    return true;
  });
}

void Clear_brush_zoomed(int x, int y, int w, int h, int picture_width, int rows) {
  // Has to come before the two divisions below; the same test inside Zoomed_rows would be too
  // late.
  if (Zoom_factor <= 0) return;
  // Turns the screen point into a picture pixel: with offset 50, Magnifier_x = 160, a factor of 8
  // and x = 184, the result is 50 + 24 / 8 = 53. The row needs no such subtraction, since the
  // magnified view starts at screen row 0.
  int px0 = Magnifier_offset_x + (x - Magnifier_x) / Zoom_factor;
  int py0 = Magnifier_offset_y + y / Zoom_factor;
  Zoomed_rows(x, y, w, h, rows,
              [&](int col, int r, byte* c) { return Picture_pixel(px0 + col, py0 + r, picture_width, c); });
}

// ---------------------------------------------------------------- screen images

bool Screen_rgb(std::vector<unsigned char>* out) {
  if (!Screen_buffer) return false;
  std::vector<unsigned char>& rgb = *out;
  // The old contents of `out` are replaced. Rows are packed at Screen_width * 3 bytes, without the
  // pitch.
  rgb.assign((size_t)Screen_width * Screen_height * 3, 0);
  for (int y = 0; y < Screen_height; y++)
    for (int x = 0; x < Screen_width; x++) {
      uint32_t v = Palette_32[Screen_buffer[(size_t)y * Screen_pitch + x]];
      unsigned char* p = &rgb[((size_t)y * Screen_width + x) * 3];
      p[0] = (unsigned char)(v >> 16);
      p[1] = (unsigned char)(v >> 8);
      p[2] = (unsigned char)v;
    }
  return true;
}

// ---------------------------------------------------------------- video modes

void Build_video_modes() {
  static const int heights[15] = {200, 224, 240, 256, 270, 282, 300, 360, 400, 448, 480, 512, 540, 564, 600};
  // Indexed by group and height, like `refresh` below, so a change to `widths` or `heights` must
  // be made in both tables as well.
  static const char* ratios[3][15] = {
      {"0.85", "1.20", "1.00", "1.10", "1.15", "1.20", "1.20", "1.65", "1.70", "2.20", "2.00", "2.20", "2.25", "2.40",
       "2.80"},
      {"0.80", "1.10", "0.90", "1.00", "0.95", "1.10", "1.10", "1.50", "1.60", "2.20", "1.80", "2.00", "1.85", "2.20",
       "2.40"},
      {"0.75", "1.00", "0.85", "0.90", "0.90", "1.00", "1.00", "1.40", "1.50", "1.95", "1.70", "1.80", "1.90", "2.00",
       "2.20"},
  };
  static const int refresh[3][15] = {
      {71, 51, 60, 58, 64, 52, -49, 71, 71, 51, 60, 58, 64, 59, 51},
      {72, 51, 61, 57, 57, 52, -49, 72, 72, 51, 61, 57, 57, 60, 45},
      {68, 49, 58, 55, 54, 50, -46, 68, 67, 49, 58, 55, 54, 57, 43},
  };
  static const int widths[3] = {320, 360, 400};
  int row = 0;
  for (int group = 0; group < 3; group++)
    for (int i = 0; i < 15; i++, row++) {
      Video_mode& m = Video_modes[row];
      m.Width = widths[group];
      m.Height = heights[i];
      m.Kind = (group == 0 && i == 0) ? 0 : 1;
      m.Scale_x = 1;
      m.Scale_y = heights[i] <= 360 ? 1 : 2;
      // Ratio has room for four characters and the terminator, which is exactly the length of
      // these labels.
      Copy_text(m.Ratio, ratios[group][i], sizeof m.Ratio);
      m.Refresh = refresh[group][i];
      m.Mode_number = 0;
      // Clears the user's rating along with the offered mark, so building the table again loses
      // any rating stored in it.
      m.State = 0;
    }
  static const int heights_640[13] = {224, 240, 256, 270, 300, 350, 400, 448, 480, 512, 540, 564, 600};
  static const char* ratios_640[13] = {"0.60", "0.50", "0.55", "0.60", "0.60", "0.75", "0.85",
                                       "1.20", "1.00", "1.10", "1.15", "1.25", "1.45"};
  // `row` runs on from 45, and the order fixes the constants in the header: 640 x 480 is entry 8
  // here, hence row 45 + 8 = 53. Inserting a height would shift it.
  for (int i = 0; i < 13; i++, row++) {
    Video_mode& m = Video_modes[row];
    m.Width = 640;
    m.Height = heights_640[i];
    m.Kind = (m.Height == 400 || m.Height == 480) ? 2 : 3;
    m.Scale_x = 2;
    m.Scale_y = m.Height <= 350 ? 1 : 2;
    Copy_text(m.Ratio, ratios_640[i], sizeof m.Ratio);
    m.Refresh = 0;
    m.Mode_number = (m.Height == 350 || m.Height == 400) ? 256 : 257;
    m.State = 0;
  }
  static const struct {
    int w, h, scale, number;
  } big[3] = {{800, 600, 2, 259}, {1024, 768, 3, 261}, {1280, 1024, 3, 262}};
  for (int i = 0; i < 3; i++, row++) {
    Video_mode& m = Video_modes[row];
    m.Width = big[i].w;
    m.Height = big[i].h;
    m.Kind = 2;
    m.Scale_x = m.Scale_y = big[i].scale;
    Copy_text(m.Ratio, "1.00", sizeof m.Ratio);
    m.Refresh = 0;
    m.Mode_number = big[i].number;
    m.State = 0;
  }
  // Comes last because every State has just been set to 0, which would wipe the marks.
  Mark_offered_modes();
}

void Mark_offered_modes() {
  int dw = 0, dh = 0;
  Desktop_size(&dw, &dh);
  for (int i = 0; i < VIDEO_MODE_COUNT; i++) {
    // If the desktop size isn't known, both values stay at or below 0 and every mode is offered.
    bool offered = dw <= 0 || dh <= 0 || (Video_modes[i].Width <= dw && Video_modes[i].Height <= dh);
    // Only bit 7 changes, so the rating survives: a State of 0x82 becomes 0x02 and can go back to
    // 0x82.
    if (offered) Video_modes[i].State &= 0x7F;
    else Video_modes[i].State |= 0x80;
  }
}

static void Free_screen() {
  // The buffer comes from calloc and the row marks from new[], so each needs its own kind of
  // release. The size variables keep their values; drawing code relies on the null pointers
  // instead.
  std::free(Screen_buffer);
  Screen_buffer = nullptr;
  delete[] Dirty_rows;
  Dirty_rows = nullptr;
  Converted.clear();
  Converted.shrink_to_fit();
  Shown.clear();
  Shown.shrink_to_fit();
}

// Opens the display for the current screen size in the current mode; a
// full-screen failure falls back to a window.
static void Open_current_display() {
  Display_ready = Platform_open_display(Screen_width, Screen_height, Display_full_screen);
  if (!Display_ready && Display_full_screen) {
    Platform_close_display();
    // Turned off before the second attempt, so the flag tells what was really opened.
    Display_full_screen = false;
    Display_ready = Platform_open_display(Screen_width, Screen_height, false);
  }
  // A newly opened display shows none of the rows recorded in Shown, so comparing with them would
  // leave parts of it blank.
  Full_refresh = true;
}

void Close_screen() {
  if (Display_ready) Platform_close_display();
  Display_ready = false;
  Free_screen();
  std::free(Line_buffer);
  Line_buffer = nullptr;
  Line_buffer_size = 0;
  // Makes the next Set_video_mode build a new screen even for the row that was in use.
  Current_video_mode = -1;
}

bool Ensure_line_buffer(int size) {
  if (size <= Line_buffer_size && Line_buffer) return true;
  // The result goes into a separate pointer, so on failure the old buffer and its size remain
  // valid. At least 1 byte is requested, because realloc with size 0 may free the block or return
  // null.
  byte* grown = (byte*)std::realloc(Line_buffer, size > 0 ? size : 1);
  if (!grown) return false;
  Line_buffer = grown;
  Line_buffer_size = size;
  return true;
}

void Set_video_mode(int row) {
  if (row < 0 || row >= VIDEO_MODE_COUNT) return;
  if (row != Current_video_mode) {
    int width = Video_modes[row].Width, height = Video_modes[row].Height;
    // Dropped first because Ensure_line_buffer only grows; this way the size matches the new
    // screen or picture width instead of keeping an older, larger one.
    std::free(Line_buffer);
    Line_buffer = nullptr;
    Line_buffer_size = 0;
    Ensure_line_buffer(width > Main_page.Width ? width : Main_page.Width);

    if (Display_ready) Platform_close_display();
    Display_ready = false;
    Free_screen();
    Screen_width = width;
    Screen_height = height;
    Screen_pitch = width;
    Screen_buffer = (byte*)std::calloc((size_t)width * height, 1);
    // The empty parentheses zero the array, so every row starts clean.
    Dirty_rows = new Dirty_row[height]();
    Converted.assign((size_t)width * height, 0);
    Shown.assign((size_t)width * height, 0);
    // The setting can only switch full screen on here. If it is off, a display that is already
    // full screen stays so across the mode change.
    if (Settings.FullScreen && !Display_full_screen) Display_full_screen = true;
    Open_current_display();
    Upload_palette(Main_page.Palette);

    Current_video_mode = row;
    // On a 200-row screen this is 156 with the menu or 200 without it, and Status_y is 192.
    Menu_top = Menu_visible ? Screen_height - 44 : Screen_height;
    Status_y = Screen_height - 8;
    // The menu bar's palette area follows when it next looks.
    Video_mode_changes++;
    // The old position might lie outside a smaller screen, so the pointer restarts in the centre.
    Mouse_x = Screen_width / 2;
    Mouse_y = Screen_height / 2;
    Set_raw_mouse(Mouse_x, Mouse_y);
    Spare_view.Saved_scroll_x = 0;
    Spare_view.Saved_scroll_y = 0;
    Spare_view.Magnifier_on = false;
  }
  View_after_mode_change();
}

void Toggle_full_screen() {
  // With no screen there is nothing to reopen; the flag waits for the next Set_video_mode.
  if (!Screen_buffer) {
    Display_full_screen = !Display_full_screen;
    return;
  }
  // Only the platform display is closed and reopened. Screen_buffer stays, so the same picture can
  // be presented again without redrawing.
  if (Display_ready) Platform_close_display();
  Display_full_screen = !Display_full_screen;
  Open_current_display();
  Full_refresh = true;
  Present();
}

void Set_window_title(const char* file_name) {
  // snprintf cuts a longer title to fit and still terminates it.
  char title[PATH_SIZE + 32];
  // A picture with unsaved changes is marked, as desktop programs mark it.
  std::snprintf(title, sizeof title, "%s%s - Vemra", Main_modified ? "*" : "", file_name ? file_name : "");
  Platform_set_window_title(title);
}
