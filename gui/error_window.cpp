// The error window (see error_window.h).
#include "gui/error_window.h"

#include <cstring>
#include <string>
#include <vector>

#include "display/cursor.h"
#include "display/input.h"
#include "display/screen.h"
#include "display/status.h"
#include "gui/window.h"
#include "platform/keys.h"

// `text` in lines of at most `room` characters, cut at spaces where it can.
static std::vector<std::string> Cut_lines(const char* text, size_t room) {
  std::vector<std::string> lines;
  std::string rest = text ? text : "";
  while (rest.size() > room) {
    size_t cut = rest.rfind(' ', room);
    if (cut == std::string::npos || cut == 0) cut = room;
    lines.push_back(rest.substr(0, cut));
    rest = rest.substr(cut < rest.size() && rest[cut] == ' ' ? cut + 1 : cut);
  }
  lines.push_back(rest);
  return lines;
}

// The window of Error_window and Choice_window: `count` buttons (1 or 2) in
// a row under the text; the one used, 0 for the first (also Enter and its
// underlined letter), 1 for the second (also Escape and its letter).  With
// one button Escape uses it too.
static int Message_window(const char* text, const char* title, const char* const* labels, int count) {
  if (!Screen_buffer || Screen_width < 64 || Screen_height < 64) return count - 1;
  // The window that may be open below keeps its place, gadgets and numbers.
  int outer_x = Window_x, outer_y = Window_y, outer_w = Window_width, outer_h = Window_height;
  int outer_gadgets = Gadget_count, outer_shape = Cursor_shape;
  bool outer_held = Cursor_held;
  Hide_cursor();

  size_t room = (size_t)(Screen_width - 36) / 8;
  if (room > 60) room = 60;
  std::vector<std::string> lines = Cut_lines(text, room);
  size_t widest = strlen(title);
  for (const std::string& l : lines) widest = l.size() > widest ? l.size() : widest;
  int button_w[2] = {40, 40};
  for (int i = 0; i < count; i++) {
    int need = 8 * (int)strlen(labels[i]) + 16;
    if (need > button_w[i]) button_w[i] = need;
  }
  int row = count == 1 ? button_w[0] : button_w[0] + 16 + button_w[1];
  int w = 8 * (int)widest + 28, h = 8 * (int)lines.size() + 50;
  if (w < row + 24) w = row + 24;
  if (w < 120) w = 120;
  int x = (Screen_width - w) >> 1, y = (Screen_height - h) >> 1;

  std::vector<byte> under((size_t)w * h);
  for (int r = 0; r < h; r++) Get_screen_line(x, y + r, w, &under[(size_t)r * w]);

  Window_x = x;
  Window_y = y;
  Window_width = w;
  Window_height = h;
  Draw_window_face(w, h, title);
  for (size_t i = 0; i < lines.size(); i++)
    Print_window_text((w - 8 * (int)lines[i].size()) / 2, 20 + 8 * (int)i, lines[i].c_str(), Menu_black, Menu_light);
  int button_x[2], button_y = h - 22;
  button_x[0] = (w - row) / 2;
  button_x[1] = button_x[0] + button_w[0] + 16;
  for (int i = 0; i < count; i++) Draw_button(button_x[i], button_y, button_w[i], 14, labels[i], 1, true);
  Gadget_count = outer_gadgets;
  Cursor_shape = CURSOR_ARROW;
  Cursor_held = true;
  Show_cursor();

  int chosen = -1;
  while (chosen < 0) {
    Poll_input();
    int k = Key & 0xFF;
    if (!(Key & (KEY_CTRL | KEY_ALT))) {
      for (int i = 0; i < count; i++)
        if (k == labels[i][0]) chosen = i;
      if (k == KEY_ENTER) chosen = 0;
      if (k == KEY_ESC) chosen = count - 1;
    }
    int rx = Mouse_x - x, ry = Mouse_y - y;
    for (int i = 0; i < count && chosen < 0; i++)
      if (Mouse_buttons && rx >= button_x[i] && rx < button_x[i] + button_w[i] && ry >= button_y &&
          ry < button_y + 14) {
        Wait_buttons_change();
        chosen = i;
      }
  }

  Hide_cursor();
  for (int r = 0; r < h; r++) Put_screen_line(x, y + r, w, &under[(size_t)r * w]);
  Window_x = outer_x;
  Window_y = outer_y;
  Window_width = outer_w;
  Window_height = outer_h;
  Cursor_shape = outer_shape;
  Cursor_held = outer_held;
  Key = 0;
  Mouse_buttons = 0;
  Drop_held_input();
  Show_cursor();
  return chosen;
}

void Error_window(const char* text, const char* title) {
  static const char* const ok[] = {"OK"};
  Message_window(text, title, ok, 1);
}

bool Choice_window(const char* text, const char* title, const char* yes, const char* no) {
  const char* const labels[] = {yes, no};
  return Message_window(text, title, labels, 2) == 0;
}
