// The status line and text in the font (see status.h).
#include "display/status.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/settings.h"
#include "display/cursor.h"
#include "display/glyphs.h"
#include "platform/printable.h"
#include "display/hooks.h"
#include "display/screen.h"
#include "display/skin_data.h"
#include "display/view.h"

byte Menu_black = 0;
byte Menu_dark = 25;
byte Menu_light = 7;
byte Menu_white = 15;
byte Menu_trans = 1;
bool Window_open;

void Print_text(int x, int y, const char* text, byte ink, byte paper) {
  int length = (int)strlen(text);
  if (length == 0 || y >= Screen_height || y + 8 <= 0 || x >= Screen_width) return;
  int first = x < 0 ? -x : 0;  // first pixel of the string shown
  int last = length * 8;       // one past the last
  if (x + last > Screen_width) last = Screen_width - x;
  if (last > Line_buffer_size) last = Line_buffer_size;
  if (last <= first) return;
  for (int row = 0; row < 8; row++) {
    int sy = y + row;
    if (sy < 0 || sy >= Screen_height) continue;
    for (int p = first; p < last; p++) {
      byte g = (byte)text[p >> 3];
      Line_buffer[p] = Font[g * 64 + (p & 7) * 8 + row] ? ink : paper;
    }
    Put_screen_line(x + first, sy, last - first, Line_buffer + first);
  }
}

// ---------------------------------------------------------------- the bar's place

bool Bar_on_screen() { return Menu_visible && Menu_top + MENU_HEIGHT <= Screen_height; }

// ---------------------------------------------------------------- status line

void Print_status(const char* text, int column) {
  if (!Bar_on_screen()) return;
  // Only the cells under the text are repainted; after a longer text, call Clear_status_label
  // first.
  Print_text(18 + 8 * column, Status_y, text, Menu_black, Menu_light);
}

void Clear_status_label() {
  if (!Bar_on_screen()) return;
  Fill_screen_block(18, Status_y, 192, 8, Menu_light);
}

void Print_file_name() {
  if (!Bar_on_screen() || Screen_width <= 224) return;
  // The whole name area: a shorter name must not leave the end of a longer one.
  Fill_screen_block(224, Status_y, Screen_width - 224, 8, Menu_light);
  // The magnifier's factor while it is on, and "*" for unsaved changes.
  char text[PATH_SIZE + 16];
  if (Magnifier_on) snprintf(text, sizeof text, "x%d %s%s", Zoom_factor, Main_modified ? "*" : "", Main_page.File_name);
  else snprintf(text, sizeof text, "%s%s", Main_modified ? "*" : "", Main_page.File_name);
  // A long name shows its end, kept clear of the label area.
  int room = (Screen_width - 224) / 8;
  // Names are UTF-8: one cell a character, control characters escaped.
  std::string glyphs = Glyph_text(Printable_text(text));
  const char* name = glyphs.c_str();
  int length = (int)strlen(name);
  if (length > room) {
    name += length - room;
    length = room;
  }
  Print_text(Screen_width - 8 * length, Status_y, name, Menu_black, Menu_light);
}

Status_message_record Status_message = {false, 0, 0};

void Print_status_message(const char* text) {
  if (!Bar_on_screen()) return;
  Fill_screen_block(18, Status_y, Screen_width - 18, 8, Menu_light);
  char shown[256];
  int room = (Screen_width - 18) / 8;
  snprintf(shown, sizeof shown, "%.*s", room < 255 ? room : 255, Glyph_text(Printable_text(text)).c_str());
  Print_text(18, Status_y, shown, Menu_black, Menu_light);
  Status_message = {true, Mouse_x, Mouse_y};
}
