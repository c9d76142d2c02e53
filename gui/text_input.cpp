// The one-line editor of input zones and the stock message windows.
#include "gui/text_input.h"

#include <string>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/input.h"
#include "display/cursor.h"
#include "display/glyphs.h"
#include "display/screen.h"
#include "gui/menu_bar.h"
#include "gui/window.h"
#include "palette/color_match.h"
#include "platform/platform.h"
#include "platform/printable.h"
#include "platform/text_render.h"
#include "display/status.h"

enum {
  FILE_NAME_MAX = 255,
};

// Works on bytes, not characters: the bytes of a UTF-8 name lie above 127 and pass. Refused are
// the empty name, "." and "..", names over 255 bytes, a slash and control characters.
bool Valid_file_name(const char* name) {
  size_t length = strlen(name);
  if (length == 0 || length > FILE_NAME_MAX) return false;
  if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) return false;
  for (size_t i = 0; i < length; i++) {
    // Unsigned matters: where char is signed, a byte such as 0xC3 would be negative and fail the
    // test for values below 32.
    unsigned char c = (unsigned char)name[i];
    if (c == '/' || c < 32 || c == 127) return false;
  }
  return true;
}

bool Valid_file_path(const char* path) {
  if (!path[0]) return false;
  for (const char* p = path; *p; p++)
    if ((unsigned char)*p < 32 || *p == 127) return false;
  // Just the last component is checked as a name. "pics/" passes with an empty one and "../.."
  // passes too, while a bare ".." has no slash and is refused by Valid_file_name.
  const char* last = strrchr(path, '/');
  if (!last) return Valid_file_name(path);
  return last[1] == 0 || Valid_file_name(last + 1) || strcmp(last + 1, "..") == 0 || strcmp(last + 1, ".") == 0;
}

// Any character the user types but control characters; digits only for
// numbers.
static bool Accepts(int kind, int c) {
  if (c < 32 || c == 127 || (c >= 0x80 && c < 0xA0) || c > 0x10FFFF) return false;
  if (kind == NUMBER) return c >= '0' && c <= '9';
  if (kind == FILENAME) return c != '/';
  return true;
}

bool Line_ended_by_press;

// The buffer holds UTF-8; the cursor and the field's cells count
// characters as the glyphs shown do (a byte that is no UTF-8 is one), the
// length limit bytes.
static int Characters(const char* buffer) {
  std::string text = buffer;
  int n = 0;
  for (size_t i = 0; i < text.size(); n++) Utf8_next(text, &i);
  return n;
}

// Byte offset of character `index`.
static int Offset(const char* buffer, int index) {
  std::string text = buffer;
  size_t i = 0;
  for (int n = 0; n < index && i < text.size(); n++) Utf8_next(text, &i);
  return (int)i;
}

static void Delete_character(char* buffer, int index) {
  int from = Offset(buffer, index), to = Offset(buffer, index + 1);
  memmove(buffer + from, buffer + to, strlen(buffer + to) + 1);
}

// A text cut to the limit inside a character loses the piece left.
static void Drop_cut_character(char* buffer) {
  int length = (int)strlen(buffer), lead = length - 1;
  while (lead > 0 && ((byte)buffer[lead] & 0xC0) == 0x80) lead--;
  if (lead < 0) return;
  byte c = (byte)buffer[lead];
  int needs = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  if (lead + needs > length) buffer[lead] = 0;
}

// Full: not one more byte fits.
static bool Full(const char* buffer, int max_length) { return (int)strlen(buffer) >= max_length; }

// The characters typed since the last look go in at the cursor; true when
// any went in.  The first one replaces a selected text.
static bool Take_typed_into(char* buffer, int max_length, int kind, int* cursor, bool* selected) {
  bool changed = false;
  for (int typed; (typed = Take_typed_code_point()) != 0;) {
    if (!Accepts(kind, typed)) continue;
    if (*selected) {
      buffer[0] = 0;
      *cursor = 0;
      *selected = false;
      changed = true;
    }
    std::string encoded;
    Utf8_append(&encoded, typed);
    int length = (int)strlen(buffer);
    if (length + (int)encoded.size() > max_length) continue;
    int at = Offset(buffer, *cursor);
    memmove(buffer + at + encoded.size(), buffer + at, length - at + 1);
    memcpy(buffer + at, encoded.data(), encoded.size());
    if (!Full(buffer, max_length)) (*cursor)++;
    changed = true;
  }
  return changed;
}

static bool Line_is_valid(const char* buffer, int kind) {
  return !(kind == FILENAME && !Valid_file_name(buffer)) && !(kind == FILE_PATH && !Valid_file_path(buffer));
}

// An invalid name: said, and the text of before the edit put back.
static void Refuse_line(char* buffer, const char* original, int max_length) {
  std::string text = std::string("Not a valid file name: ") + buffer;
  bool focus = Text_field_focus;
  Text_field_focus = false;  // the error window's keys are its own
  Error_box(text.c_str(), "Error");
  Text_field_focus = focus;
  Copy_text(buffer, original, max_length + 1);
}

// Shows the text with the cursor cell (entry step 4 of the editor); a
// selected text shows inverted.
static void Show_field(int x, int y, const char* text, int cursor, int visible, bool selected) {
  std::string glyphs = Glyph_text(text);
  const char* buffer = glyphs.c_str();
  int length = (int)glyphs.size();
  int last = visible - 1;
  int first = cursor < last ? 0 : cursor - last;
  int column = cursor < last ? cursor : last;
  char shown[256];
  int n = 0;
  for (int i = first; i < length && n < last && n < 255; i++) shown[n++] = buffer[i];
  shown[n] = 0;
  Window_block(x, y, 8 * visible, 8, Menu_light);
  if (selected) Print_window_text(x, y, shown, Menu_white, Menu_dark);
  else Print_window_text(x, y, shown, Menu_black, Menu_light);
  byte under = cursor < length ? (byte)buffer[cursor] : ' ';
  Print_char(x + 8 * column, y, under, Menu_black, Menu_dark);
}

static void Show_final(int x, int y, char* buffer, int visible, int kind) {
  Window_block(x, y, 8 * visible, 8, Menu_light);
  int length = (int)strlen(buffer);
  if (kind == NUMBER) {
    if (length == 0) {
      buffer[0] = '0';
      buffer[1] = 0;
      length = 1;
    }
    int shown = length < visible ? length : visible;
    char text[256];
    memcpy(text, buffer + length - shown, shown);
    text[shown] = 0;
    Print_window_text(x + 8 * (visible - shown), y, text, Menu_black, Menu_light);
    return;
  }
  std::string glyphs = Glyph_text(buffer);
  length = (int)glyphs.size();
  char text[256];
  int n = 0;
  for (; n < length && n < visible - 1 && n < 255; n++) text[n] = glyphs[n];
  text[n] = 0;
  Print_window_text(x, y, text, Menu_black, Menu_light);
  Print_char(x, y, length > 0 ? (byte)glyphs[0] : ' ', Menu_black, Menu_dark);
}

bool Read_line(int x, int y, char* buffer, int max_length, int visible, int kind) {
  if (max_length < 1) return false;
  if (max_length > 255) max_length = 255;
  if (visible < 1) visible = 1;
  char original[256];
  Copy_text(original, buffer, sizeof original);
  buffer[max_length] = 0;

  Clear_typed_chars();
  Hide_cursor();
  Window_block(x, y, 8 * visible, 8, Menu_light);
  if (kind == NUMBER) snprintf(buffer, max_length + 1, "%ld", strtol(buffer, nullptr, 10));
  Drop_cut_character(buffer);
  int length = Characters(buffer);
  int cursor = Full(buffer, max_length) ? length - 1 : length;
  // The whole text starts selected: typing replaces it, an editing key
  // (Backspace, Delete) clears it, a cursor key keeps it and moves.
  bool selected = length > 0;
  Show_field(x, y, buffer, cursor, visible, selected);
  Show_cursor();
  // Wait_key presents only when a key comes; the field must show before that.
  Present();

  bool ended_with_enter = false;
  Line_ended_by_press = false;
  bool focus = Text_field_focus;
  Text_field_focus = true;
  for (;;) {
    int code = Wait_key();
    if (Unseen_press()) {
      // A press elsewhere ends the edit as Enter would; the window's loop
      // then takes the press, which outside the window means nothing.
      bool inside = Raw.Mouse_x >= Window_x && Raw.Mouse_y >= Window_y && Raw.Mouse_x < Window_x + Window_width &&
                    Raw.Mouse_y < Window_y + Window_height;
      if (!inside) Drop_unseen_presses();
      Take_typed_into(buffer, max_length, kind, &cursor, &selected);
      if (!Line_is_valid(buffer, kind)) {
        Drop_unseen_presses();
        Refuse_line(buffer, original, max_length);
      } else {
        ended_with_enter = true;
        Line_ended_by_press = true;
      }
      break;
    }
    // Characters come from text input, in the order typed and before the key
    // of the same turn (the key that typed them, or an Enter right after).
    bool changed = Take_typed_into(buffer, max_length, kind, &cursor, &selected);
    int c = code & 0xFF;
    if (selected && code != 0 && c != KEY_ENTER && c != KEY_ESC) {
      selected = false;
      if (c == KEY_BACKSPACE || c == KEY_DELETE) {
        buffer[0] = 0;
        cursor = 0;
        code = 0;
        changed = true;
      }
    }
    length = Characters(buffer);
    if (code == 0) {
      // nothing pressed
    } else if (c == KEY_BACKSPACE) {
      if (cursor > 0) Delete_character(buffer, --cursor);
    } else if (c == KEY_DELETE) {
      if (cursor < length) Delete_character(buffer, cursor);
    } else if (c == KEY_LEFT) {
      if (cursor > 0) cursor--;
    } else if (c == KEY_RIGHT) {
      if (cursor < length && cursor < max_length - 1) cursor++;
    } else if (c == KEY_HOME) {
      cursor = 0;
    } else if (c == KEY_END) {
      if (cursor < length && cursor < max_length - 1) cursor = Full(buffer, max_length) ? length - 1 : length;
    } else if (c == KEY_ENTER) {
      if (!Line_is_valid(buffer, kind)) {
        Refuse_line(buffer, original, max_length);
      } else {
        ended_with_enter = true;
      }
      break;
    } else if (c == KEY_ESC) {
      Copy_text(buffer, original, max_length + 1);
      break;
    }
    // Any other key typed its character above, or nothing.
    if (code != 0) changed = true;
    if (changed) {
      Hide_cursor();
      Show_field(x, y, buffer, cursor, visible, selected);
      Show_cursor();
      Present();
    }
  }
  Text_field_focus = focus;
  Hide_cursor();
  Show_final(x, y, buffer, visible, kind);
  Show_cursor();
  return ended_with_enter;
}

// ---------------------------------------------------------------- number zones

void Print_number_zone(int zone_x, int zone_y, int characters, int value) {
  char text[16];
  snprintf(text, sizeof text, "%*d", characters, value);
  Print_window_text(zone_x + 2, zone_y + 2, text, Menu_black, Menu_light);
}

int Edit_number_zone(int zone_x, int zone_y, int characters, int value, int lo, int hi) {
  char text[16];
  snprintf(text, sizeof text, "%d", value);
  Read_line(zone_x + 2, zone_y + 2, text, characters, characters, NUMBER);
  int v = atoi(text);
  if (v < lo) v = lo;
  if (v > hi) v = hi;
  Hide_cursor();
  Print_number_zone(zone_x, zone_y, characters, v);
  Show_cursor();
  return v;
}

// ---------------------------------------------------------------- message windows

int Message_box_width(const char* message) {
  int w = 8 * (int)Printable_text(message).size() + 20;
  return w < 120 ? 120 : w;
}

bool Confirm_box(const char* raw_message) {
  std::string shown = Printable_text(raw_message);
  const char* message = shown.c_str();
  int length = (int)strlen(message);
  int w = Message_box_width(message);
  Open_window(w, 60, "Confirmation");
  Print_window_text(w / 2 - 4 * length, 20, message, Menu_black, Menu_light);
  enum { CONFIRM_YES = 1, CONFIRM_NO };
  Add_button(w / 3 - 20, 37, 40, 14, "Yes", 1, true, 'Y');
  Add_button(2 * w / 3 - 20, 37, 40, 14, "No", 1, true, 'N');
  Show_cursor();
  bool yes = false;
  for (;;) {
    int clicked = Window_event();
    if (clicked == CONFIRM_YES || (clicked <= 0 && Key == KEY_ENTER)) {
      yes = true;
      break;
    }
    if (clicked == CONFIRM_NO || (clicked <= 0 && Key == KEY_ESC)) break;
  }
  Close_window();
  Show_cursor();
  return yes;
}

// Expects its window to be open already and closes it itself, so callers must not close it again.
void Wait_ok() {
  Show_cursor();
  for (;;) {
    int clicked = Window_event();
    if (clicked > 0 || Key == KEY_ESC || Key == 'O') break;
  }
  Close_window();
  Show_cursor();
}

void Warning_box(const char* raw_message) {
  std::string shown = Printable_text(raw_message);
  const char* message = shown.c_str();
  int length = (int)strlen(message);
  int w = Message_box_width(message);
  Open_window(w, 60, "Warning!");
  Print_window_text(w / 2 - 4 * length, 20, message, Menu_black, Menu_light);
  Add_button(w / 2 - 20, 37, 40, 14, "OK", 1, true, KEY_ENTER);
  Wait_ok();
}

void Out_of_memory_box() {
  Open_window(216, 76, "Not enough memory!");
  Print_window_text(8, 20, "Please consult the manual", Menu_black, Menu_light);
  Print_window_text(24, 28, "to know how to obtain", Menu_black, Menu_light);
  Print_window_text(36, 36, "more memory space.", Menu_black, Menu_light);
  Add_button(60, 53, 40, 14, "OK", 1, true, KEY_ENTER);
  Wait_ok();
}
