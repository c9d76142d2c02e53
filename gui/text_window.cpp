// The text tool's window and the text made into brush pixels (see
// text_window.h).
#include "gui/text_window.h"
#include "gui/buttons.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/cursor.h"
#include "display/glyphs.h"
#include "display/input.h"
#include "display/screen.h"
#include "display/skin_data.h"
#include "display/status.h"
#include "drawing/brush.h"
#include "drawing/effects.h"
#include "gui/menu_bar.h"
#include "gui/text_input.h"
#include "gui/window.h"
#include "palette/color_match.h"
#include "platform/files.h"
#include "platform/text_render.h"

std::string Text_tool_text;
std::string Text_tool_font;
int Text_tool_size = 8;
bool Text_tool_antialias = false;

// ---------------------------------------------------------------- the built-in font

static std::vector<int> Code_points(const std::string& utf8) {
  std::vector<int> out;
  for (size_t i = 0; i < utf8.size();) out.push_back(Utf8_next(utf8, &i));
  return out;
}

static std::string Utf8_of(const std::vector<int>& code_points) {
  std::string out;
  for (int cp : code_points) Utf8_append(&out, cp);
  return out;
}

// Ink 255 / paper 0 of the 8 x 8 glyphs, each pixel a scale x scale block.
static bool Builtin_mask(const std::string& utf8, int scale, int* width, int* height, std::vector<uint8_t>* mask) {
  const std::vector<int> text = Code_points(utf8);
  if (text.empty()) return false;
  // One row of cells: two characters at scale 2 give a mask of 32 x 16.
  const int w = int(text.size()) * 8 * scale, h = 8 * scale;
  mask->assign(size_t(w) * size_t(h), 0);
  for (size_t i = 0; i < text.size(); i++) {
    // A glyph holds one byte per pixel, nonzero for ink, and is stored column by column. That is
    // why the index is c * 8 + r while the mask is written row by row.
    const byte* glyph = Font + Cp437_glyph(text[i]) * GLYPH_BYTES;
    for (int r = 0; r < 8; r++)
      for (int c = 0; c < 8; c++) {
        if (!glyph[c * 8 + r]) continue;
        // Each ink pixel fills scale rows of scale bytes. For the second character at scale 2, the
        // pixel in column 3, row 2 covers mask columns 22 and 23 in rows 4 and 5.
        for (int dy = 0; dy < scale; dy++)
          std::memset(mask->data() + size_t(r * scale + dy) * w + (i * 8 + c) * scale, 255, size_t(scale));
      }
  }
  *width = w;
  *height = h;
  return true;
}

// Both fonts first yield a coverage mask of 0 to 255, which a table of 256 entries then turns into
// palette indices. The preview and the final brush both come from here, so they agree. On false
// the three outputs are left as they were.
bool Text_brush_pixels(const std::string& utf8, const std::string& font, int size, bool antialias,
                       std::vector<byte>* pixels, int* width, int* height) {
  std::vector<uint8_t> mask;
  int w = 0, h = 0;
  // The built-in font grows in whole steps: size 20 gives scale 2, so 16 pixels high, and sizes
  // below 8 are raised to scale 1.
  const bool rendered = font.empty() ? Builtin_mask(utf8, std::max(1, size / 8), &w, &h, &mask)
                                     : Render_text_mask(font.c_str(), size, utf8.c_str(), antialias, &w, &h, &mask);
  if (!rendered || w <= 0 || h <= 0) return false;
  // The ends of the ramp are the two colours themselves, so that a pixel
  // fully covered is the fore colour and an empty one stays transparent.
  byte ramp[256];
  const Rgb fore = Main_page.Palette[Fore_color], back = Main_page.Palette[Back_color];
  for (int a = 0; a < 256; a++) {
    // Without anti-aliasing the whole table is split at 128, so no colour other than these two can
    // appear.
    if (a == 0 || a == 255 || !antialias) {
      ramp[a] = a < 128 ? Back_color : Fore_color;
      continue;
    }
    // Weighted mean, with 127 added to round to the nearest value. For b = 100, f = 200 and a =
    // 64: (19100 + 12800 + 127) / 255 = 125.
    auto mix = [a](int b, int f) { return byte((b * (255 - a) + f * a + 127) / 255); };
    // Searching the palette once per coverage level bounds the cost at 254 searches, however large
    // the text is.
    ramp[a] = Best_color(mix(back.R, fore.R), mix(back.G, fore.G), mix(back.B, fore.B));
  }
  pixels->resize(mask.size());
  for (size_t i = 0; i < mask.size(); i++) (*pixels)[i] = ramp[mask[i]];
  *width = w;
  *height = h;
  return true;
}

// ---------------------------------------------------------------- the window

enum {
  TEXT_WINDOW_WIDTH = 308,
  TEXT_WINDOW_HEIGHT = 152,
  FIELD_X = 8,
  FIELD_Y = 29,
  FIELD_CELLS = 36,
  SIZE_X = 56,
  SIZE_Y = 65,
  PREVIEW_X = 8,
  PREVIEW_Y = 84,
  PREVIEW_W = 292,
  PREVIEW_H = 42,
  FONT_LABEL_CHARACTERS = 29,
};
// Input zones and buttons share one numbering, given in the order Text_window creates them. Adding
// a gadget there means moving the matching name here.
enum { GADGET_TEXT = 1, GADGET_FONT, GADGET_SIZE, GADGET_ANTIALIAS, GADGET_OK, GADGET_CANCEL };

// What the open window edits; OK copies it to the Text_tool values.
static struct {
  std::vector<int> Text;
  int Cursor;
  std::vector<std::string> Fonts;  // the font files; index 0 of the choice is the built-in font
  int Font;                        // 0 built-in, i + 1 for Fonts[i]
  int Size;
  bool Antialias;
} Edit;

static std::string Edit_font_path() { return Edit.Font == 0 ? std::string() : Edit.Fonts[size_t(Edit.Font - 1)]; }

static void Show_text_field() {
  // Scrolls like the line editor: with 36 cells and the cursor at 40, first is 5 and the cursor is
  // drawn in cell 35.
  const int length = int(Edit.Text.size()), last = FIELD_CELLS - 1;
  const int first = Edit.Cursor < last ? 0 : Edit.Cursor - last;
  char shown[FIELD_CELLS + 1];
  int n = 0;
  // Each code point becomes one glyph byte, which keeps cells and characters in step for text
  // beyond ASCII.
  for (int i = first; i < length && n < last; i++) shown[n++] = char(Cp437_glyph(Edit.Text[size_t(i)]));
  shown[n] = 0;
  const int x = FIELD_X + 2, y = FIELD_Y + 2;
  Window_block(x, y, 8 * FIELD_CELLS, 8, Menu_light);
  Print_window_text(x, y, shown, Menu_black, Menu_light);
  const byte under = Edit.Cursor < length ? Cp437_glyph(Edit.Text[size_t(Edit.Cursor)]) : ' ';
  Print_char(x + 8 * (Edit.Cursor - first), y, under, Menu_black, Menu_dark);
}

static void Show_font_button() {
  char label[FONT_LABEL_CHARACTERS + 1];
  std::string name = "8x8 (built-in)";
  if (Edit.Font > 0) name = Base_name(Edit_font_path());
  std::snprintf(label, sizeof label, "%-*.*s", FONT_LABEL_CHARACTERS, FONT_LABEL_CHARACTERS, name.c_str());
  Print_window_text(60, 49, label, Menu_black, Menu_light);
}

static void Show_size() {
  char text[8];
  std::snprintf(text, sizeof text, "%3d", Edit.Size);
  Print_window_text(SIZE_X + 2, SIZE_Y + 2, text, Menu_black, Menu_light);
}

static void Show_antialias_button() {
  // Both labels have 15 characters, so either one covers the other completely.
  Print_window_text(124, 67, Edit.Antialias ? "Anti-alias:  on" : "Anti-alias: off", Menu_black, Menu_light);
}

// The text as the brush will be, cut to the preview's frame.
static void Show_preview() {
  const int x0 = PREVIEW_X + 1, y0 = PREVIEW_Y + 1, w = PREVIEW_W - 2, h = PREVIEW_H - 2;
  // The paper is laid down before the text is rendered, so empty text or an unreadable font leaves
  // an empty preview, not the previous one.
  Window_block(x0, y0, w, h, Back_color);
  std::vector<byte> pixels;
  int pw, ph;
  if (!Text_brush_pixels(Utf8_of(Edit.Text), Edit_font_path(), Edit.Size, Edit.Antialias, &pixels, &pw, &ph)) return;
  // Rows are pw pixels apart in the source even when fewer are shown, so the index must use pw and
  // not the clipped width.
  for (int y = 0; y < std::min(ph, h); y++)
    for (int x = 0; x < std::min(pw, w); x++) Window_pixel(x0 + x, y0 + y, pixels[size_t(y) * pw + x]);
}

// The part and the preview are drawn with the pointer hidden, so that it is not caught in the
// drawing. The preview is rendered anew each time, also when just the cursor moved.
static void Redraw(void (*part)()) {
  Hide_cursor();
  part();
  Show_preview();
  Show_cursor();
}

// Typed characters go in at the cursor; the editing keys move it or delete.
// True when the text changed or the cursor moved.
static bool Edit_with_keys() {
  bool changed = false;
  for (int cp; (cp = Take_typed_code_point()) != 0;) {
    // Surplus characters are still taken from the queue and dropped; stopping here would leave
    // them to turn up later.
    if (int(Edit.Text.size()) >= TEXT_TOOL_MAX_CHARACTERS) continue;
    // Inserts at the old cursor position and then steps past the new character, so characters
    // arriving together keep their order.
    Edit.Text.insert(Edit.Text.begin() + Edit.Cursor++, cp);
    changed = true;
  }
  const int length = int(Edit.Text.size());
  // Runs after the typed characters, so length already includes them. These keys return true even
  // at the ends of the text, which costs no more than a redraw.
  switch (Key) {
    case KEY_BACKSPACE:
      if (Edit.Cursor > 0) Edit.Text.erase(Edit.Text.begin() + --Edit.Cursor);
      return true;
    case KEY_DELETE:
      if (Edit.Cursor < length) Edit.Text.erase(Edit.Text.begin() + Edit.Cursor);
      return true;
    case KEY_LEFT:
      if (Edit.Cursor > 0) Edit.Cursor--;
      return true;
    case KEY_RIGHT:
      if (Edit.Cursor < length) Edit.Cursor++;
      return true;
    case KEY_HOME: Edit.Cursor = 0; return true;
    case KEY_END: Edit.Cursor = length; return true;
    default: return changed;
  }
}

// A font that cannot serve is said, with the reason; true when it can.
static bool Font_usable(const std::string& path) {
  const std::string problem = Font_file_problem(path.c_str());
  if (problem.empty()) return true;
  Error_box(("Cannot use the font " + Base_name(path) + ": " + problem).c_str(), "Error");
  return false;
}

// A font that cannot serve leaves the list, and the choice stays where it was.
static void Step_font(int step) {
  const int before = Edit.Font;
  const int count = int(Edit.Fonts.size()) + 1;
  Edit.Font = ((Edit.Font + step) % count + count) % count;
  if (Edit.Font > 0 && !Font_usable(Edit_font_path())) {
    Edit.Fonts.erase(Edit.Fonts.begin() + (Edit.Font - 1));
    Edit.Font = before > Edit.Font ? before - 1 : before;
  }
  Redraw(Show_font_button);
}

static void Type_size() {
  // Three digits and the zero, enough for the largest size, 255.
  char buffer[4];
  std::snprintf(buffer, sizeof buffer, "%d", Edit.Size);
  Hide_cursor();
  Read_line(SIZE_X + 2, SIZE_Y + 2, buffer, 3, 3, NUMBER);
  Show_cursor();
  // The result of Read_line is not needed: after Esc the buffer holds the old size again. Entries
  // out of range are pulled in, 2 becoming 4 and 999 becoming 255.
  Edit.Size = std::clamp(std::atoi(buffer), int(TEXT_TOOL_MIN_SIZE), int(TEXT_TOOL_MAX_SIZE));
  Redraw(Show_size);
}

// A click in the field puts the cursor on the character under the pointer.
static void Place_cursor() {
  const int length = int(Edit.Text.size()), last = FIELD_CELLS - 1;
  // Must come from the cursor before it moves, since that is the scroll position the user clicked
  // on.
  const int first = Edit.Cursor < last ? 0 : Edit.Cursor - last;
  // The 2 is the inset of the text within its zone. A click 50 pixels from the window's left edge
  // falls in column (50 - 8 - 2) / 8 = 5.
  const int column = (Mouse_x - Window_x - FIELD_X - 2) / 8;
  Edit.Cursor = std::clamp(first + column, 0, length);
  Redraw(Show_text_field);
}

static void Handle(int gadget) {
  switch (gadget) {
    case GADGET_TEXT: Place_cursor(); return;
    case GADGET_FONT: Step_font(Click_detail == 2 ? -1 : 1); return;
    case GADGET_SIZE: Type_size(); return;
    case GADGET_ANTIALIAS:
      Edit.Antialias = !Edit.Antialias;
      Redraw(Show_antialias_button);
      return;
    // Events that belong to no gadget arrive here, and with them the typing.
    default:
      if (Edit_with_keys()) Redraw(Show_text_field);
      return;
  }
}

// The text made the user brush, which becomes the freehand tool's
// paintbrush as a grabbed one does.
static void Make_text_brush() {
  std::vector<byte> pixels;
  int w, h;
  if (!Text_brush_pixels(Text_tool_text, Text_tool_font, Text_tool_size, Text_tool_antialias, &pixels, &w, &h)) {
    // The font chosen earlier may have gone bad since.
    if (!Text_tool_text.empty() && !Text_tool_font.empty()) Font_usable(Text_tool_font);
    return;
  }
  byte* brush = Allocate_brush(w, h);
  if (!brush) return;
  std::memcpy(brush, pixels.data(), pixels.size());
  Tiling_offset_x = Tiling_offset_y = 0;
  Replace_brush(brush, w, h);
  Brush_completion();
}

void Text_window() {
  Edit.Text = Code_points(Text_tool_text);
  Edit.Cursor = int(Edit.Text.size());
  Edit.Fonts = List_font_files();
  Edit.Font = 0;
  for (size_t i = 0; i < Edit.Fonts.size(); i++)
    if (!Text_tool_font.empty() && Edit.Fonts[i] == Text_tool_font) Edit.Font = int(i) + 1;
  Edit.Size = std::clamp(Text_tool_size, int(TEXT_TOOL_MIN_SIZE), int(TEXT_TOOL_MAX_SIZE));
  Edit.Antialias = Text_tool_antialias;

  Open_window(TEXT_WINDOW_WIDTH, TEXT_WINDOW_HEIGHT, "Text");
  Print_window_text(8, 19, "Text:", Menu_dark, Menu_light);
  Add_input_zone(FIELD_X, FIELD_Y, FIELD_CELLS);
  Print_window_text(8, 49, "Font:", Menu_dark, Menu_light);
  // Letters are the text's: only Tab (Shift+Tab goes back) works the font.
  Add_button(56, 46, 244, 14, "", 0, true, KEY_TAB);
  Print_window_text(8, 67, "Size:", Menu_dark, Menu_light);
  Add_input_zone(SIZE_X, SIZE_Y, 3);
  Add_button(120, 64, 128, 14, "", 0, true, NO_SHORTCUT);
  Add_ok_cancel(OK_FIRST, {191, 132, 51}, {249, 132, 51});
  Sunken_frame(PREVIEW_X, PREVIEW_Y, PREVIEW_W, PREVIEW_H);
  Show_text_field();
  Show_font_button();
  Show_size();
  Show_antialias_button();
  Show_preview();
  Show_cursor();
  Clear_typed_chars();

  // The field has the focus while the window is open: Space and the other
  // special keys type into it.
  Text_field_focus = true;
  const bool ok = Run_ok_cancel(GADGET_OK, GADGET_CANCEL, Handle);
  Text_field_focus = false;
  Close_window();
  Release_button(BUTTON_TEXT);
  Show_cursor();
  if (!ok) return;
  Text_tool_text = Utf8_of(Edit.Text);
  Text_tool_font = Edit_font_path();
  Text_tool_size = Edit.Size;
  Text_tool_antialias = Edit.Antialias;
  Make_text_brush();
}
