// The one-line editor of input zones and the stock message windows.
#include "gui/text_input.h"

#include <string>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/input.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "gui/menu_bar.h"
#include "gui/window.h"
#include "palette/color_match.h"
#include "platform/platform.h"
#include "display/status.h"

enum {
  FILE_NAME_MAX = 255,
};

bool Valid_file_name(const char* name) {
  size_t length = strlen(name);
  if (length == 0 || length > FILE_NAME_MAX) return false;
  if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) return false;
  for (size_t i = 0; i < length; i++) {
    unsigned char c = (unsigned char)name[i];
    if (c == '/' || c < 32 || c == 127) return false;
  }
  return true;
}

bool Valid_file_path(const char* path) {
  if (!path[0]) return false;
  for (const char* p = path; *p; p++)
    if ((unsigned char)*p < 32 || *p == 127) return false;
  const char* last = strrchr(path, '/');
  if (!last) return Valid_file_name(path);
  return last[1] == 0 || Valid_file_name(last + 1) || strcmp(last + 1, "..") == 0 || strcmp(last + 1, ".") == 0;
}

static bool Accepts(int kind, int c) {
  if (c < 32 || c > 126) return false;
  if (kind == NUMBER) return c >= '0' && c <= '9';
  if (kind == FILENAME) return c != '/';
  return true;
}

// Shows the text with the cursor cell (entry step 4 of the editor).
static void Show_field(int x, int y, const char* buffer, int cursor, int visible) {
  int length = (int)strlen(buffer);
  int last = visible - 1;
  int first = cursor < last ? 0 : cursor - last;
  int column = cursor < last ? cursor : last;
  char shown[256];
  int n = 0;
  for (int i = first; i < length && n < last && n < 255; i++) shown[n++] = buffer[i];
  shown[n] = 0;
  Window_block(x, y, 8 * visible, 8, Menu_light);
  Print_window_text(x, y, shown, Menu_black, Menu_light);
  byte under = cursor < length ? (byte)buffer[cursor] : ' ';
  Print_char(x + 8 * column, y, under, Menu_black, Menu_dark);
}

static void Show_final(int x, int y, char* buffer, int visible, int kind) {
  Window_block(x, y, 8 * visible, 8, Menu_light);
  int length = (int)strlen(buffer);
  if (kind == NUMBER) {
    if (length == 0) { buffer[0] = '0'; buffer[1] = 0; length = 1; }
    int shown = length < visible ? length : visible;
    char text[256];
    memcpy(text, buffer + length - shown, shown);
    text[shown] = 0;
    Print_window_text(x + 8 * (visible - shown), y, text, Menu_black, Menu_light);
    return;
  }
  char text[256];
  int n = 0;
  for (; n < length && n < visible - 1 && n < 255; n++) text[n] = buffer[n];
  text[n] = 0;
  Print_window_text(x, y, text, Menu_black, Menu_light);
  Print_char(x, y, length > 0 ? (byte)buffer[0] : ' ', Menu_black, Menu_dark);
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
  int length = (int)strlen(buffer);
  int cursor = length < max_length ? length : max_length - 1;
  Show_field(x, y, buffer, cursor, visible);
  Show_cursor();
  // Wait_key presents only when a key comes; the field must show before that.
  Present();

  bool ended_with_enter = false;
  for (;;) {
    int code = Wait_key();
    // Characters come from text input, in the order typed and before the key
    // of the same turn (the key that typed them, or an Enter right after).
    bool changed = false;
    for (int typed; (typed = Take_typed_char()) != 0;) {
      length = (int)strlen(buffer);
      if (length < max_length && Accepts(kind, typed)) {
        memmove(buffer + cursor + 1, buffer + cursor, length - cursor + 1);
        buffer[cursor] = (char)typed;
        if (length + 1 < max_length) cursor++;
        changed = true;
      }
    }
    int c = code & 0xFF;
    length = (int)strlen(buffer);
    if (code == 0) {
      // nothing pressed
    } else if (c == KEY_BACKSPACE) {
      if (cursor > 0) {
        memmove(buffer + cursor - 1, buffer + cursor, length - cursor + 1);
        cursor--;
      }
    } else if (c == KEY_DELETE) {
      if (cursor < length) memmove(buffer + cursor, buffer + cursor + 1, length - cursor);
    } else if (c == KEY_LEFT) {
      if (cursor > 0) cursor--;
    } else if (c == KEY_RIGHT) {
      if (cursor < length && cursor < max_length - 1) cursor++;
    } else if (c == KEY_HOME) {
      cursor = 0;
    } else if (c == KEY_END) {
      if (cursor < length && cursor < max_length - 1) cursor = length == max_length ? length - 1 : length;
    } else if (c == KEY_ENTER) {
      if ((kind == FILENAME && !Valid_file_name(buffer)) || (kind == FILE_PATH && !Valid_file_path(buffer))) {
        std::string text = std::string("Not a valid file name: ") + buffer;
        Error_box(text.c_str(), "Error");
        Copy_text(buffer, original, max_length + 1);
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
      Show_field(x, y, buffer, cursor, visible);
      Show_cursor();
      Present();
    }
  }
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
  int w = 8 * (int)strlen(message) + 20;
  return w < 120 ? 120 : w;
}

bool Confirm_box(const char* message) {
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
    if (clicked == CONFIRM_YES || (clicked <= 0 && Key == KEY_ENTER)) { yes = true; break; }
    if (clicked == CONFIRM_NO || (clicked <= 0 && Key == KEY_ESC)) break;
  }
  Close_window();
  Show_cursor();
  return yes;
}

void Wait_ok() {
  Show_cursor();
  for (;;) {
    int clicked = Window_event();
    if (clicked > 0 || Key == KEY_ESC || Key == 'O') break;
  }
  Close_window();
  Show_cursor();
}

void Warning_box(const char* message) {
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
