// The special shortcuts' dispatch and the main loop (see main_loop.h).
#include "app/main_loop.h"
#include "drawing/aids.h"
#include "gui/buttons.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/operation.h"
#include "core/settings.h"
#include "display/cursor.h"
#include "display/input.h"
#include "display/screen.h"
#include "display/view.h"
#include "drawing/brush.h"
#include "drawing/effects.h"
#include "gui/commands.h"
#include "gui/key_commands.h"
#include "gui/menu_bar.h"
#include "gui/page_commands.h"
#include "gui/series_window.h"
#include "gui/shortcuts.h"
#include "gui/text_input.h"
#include "palette/color_match.h"
#include "palette/cycling.h"
#include "drawing/engine.h"
#include "display/status.h"

// ---------------------------------------------------------------- special shortcuts

void Run_special_shortcut(int index) {
  if (index < SPECIAL_NEXT_FORE_COLOR || index >= SPECIAL_SHORTCUT_COUNT) return;
  Hide_cursor();
  Run_command(Special_command(index), 1);
  Show_cursor();
}

int Find_special_shortcut(int key) {
  if (key == 0) return -1;
  for (int i = 0; i < SPECIAL_SHORTCUT_COUNT; i++)
    if (Is_special_key(i, key)) return i;
  return -1;
}

// ---------------------------------------------------------------- main loop

// After a click or a button's key the status line is refreshed whatever is
// under the pointer: "no button" (-1) is a place of its own, so the
// remembered button becomes one that no place has.
enum { STATUS_REFRESH = -2 };
static int Previous_button = 0;
static bool Previous_in_menu = false;
static int Status_mouse_x = -1, Status_mouse_y = -1;
static int Status_palette_offset = -1;

// Whether the magnifier's Ctrl+wheel hint was given in this run.
static bool Zoom_hint_given = false;

void Reset_main_loop() {
  Zoom_hint_given = false;
  Previous_button = 0;
  Previous_in_menu = false;
  Status_mouse_x = Status_mouse_y = -1;
  Status_palette_offset = -1;
}

static void Clear_status_text() { Fill_screen_block(18, Status_y, 192, 8, Menu_light); }

static void Show_color_under_mouse() {
  int index = Palette_offset + ((Mouse_y - Menu_top - 2) >> 2) + ((Mouse_x - 255) / 8) * 8;
  if (index < 0 || index > 255) {
    Clear_status_text();
    return;
  }
  char text[64];
  const Rgb& c = Main_page.Palette[index];
  std::snprintf(text, sizeof text, "Color #%d (%d,%d,%d)", index, c.R, c.G, c.B);
  char padded[64];
  std::snprintf(padded, sizeof padded, "%-24s", text);
  padded[24] = 0;
  Print_status(padded, 0);
}

// Runs what Key is the shortcut of; false when it is none's.
static bool Dispatch_key() {
  int special = Find_special_shortcut(Key);
  if (special >= 0) {
    Run_special_shortcut(special);
    return true;
  }
  if (Key == CLOSE_REQUEST_KEY) {
    Cut_gesture_short();
    Run_button(BUTTON_QUIT, 1);
    Previous_button = -1;
    return true;
  }
  for (int b = 0; b < BUTTON_COUNT; b++) {
    // A button's key in the middle of a gesture (undo, the page jump, a
    // window...) would redraw under the gesture's markers, which its next
    // step then puts back where nothing is: the gesture ends first.
    bool left = Is_button_key(b, 1, Key), right = Is_button_key(b, 2, Key);
    if (left || right) Cut_gesture_short();
    if (left) {
      Run_button(b, 1);
      Previous_button = STATUS_REFRESH;
      return true;
    }
    if (right) {
      Run_button(b, 2);
      Previous_button = STATUS_REFRESH;
      return true;
    }
  }
  // As on a window's buttons, Shift with a button's left key that nothing
  // else takes is its right click (Ctrl+Shift+Z redoes where Ctrl+Z undoes).
  if (!(Key & KEY_SHIFT)) return false;
  for (int b = 0; b < BUTTON_COUNT; b++)
    if (Button_table[b].Right_command && Is_button_key(b, 1, Key & ~KEY_SHIFT)) {
      Cut_gesture_short();
      Run_button(b, 2);
      Previous_button = -1;
      return true;
    }
  return false;
}

// AltGr types punctuation that a US keyboard has on keys of its own
// (AltGr+9 types "]" in a German layout), and arrives as Alt with the key
// it is on: when that runs nothing, the typed character runs as its key.
static void Dispatch_typed_punctuation() {
  if (!(Key & KEY_ALT) || !Typed_chars_pending()) return;
  int typed = Take_typed_char();
  int key = Punctuation_key_of(typed);
  if (!key || Typed_chars_pending()) return;
  Key = key;
  Dispatch_key();
}

static void Menu_zone_turn() {
  int d = Button_under_pointer();
  if (!Status_message.Held && (d != Previous_button || !Previous_in_menu || Previous_button == BUTTON_COLORS)) {
    Hide_cursor();
    if (d == -1) {
      if (Menu_visible) Clear_status_text();
      Status_mouse_x = Mouse_x;
      Status_mouse_y = Mouse_y;
    } else if (d != BUTTON_COLORS) {
      Print_status(Button_table[d].Label ? Button_table[d].Label : "", 0);
      Status_mouse_x = Mouse_x;
      Status_mouse_y = Mouse_y;
    } else if (Mouse_x != Status_mouse_x || Mouse_y != Status_mouse_y || Palette_offset != Status_palette_offset ||
               Previous_button != BUTTON_COLORS || !Previous_in_menu) {
      Show_color_under_mouse();
      Status_mouse_x = Mouse_x;
      Status_mouse_y = Mouse_y;
      Status_palette_offset = Palette_offset;
    }
    Show_cursor();
  }
  if (Mouse_buttons != 0) {
    if (Mouse_y < Menu_top && Magnifier_on) {
      Drag_separator();
      Previous_button = STATUS_REFRESH;
      return;
    }
    if (d >= 0) {
      Run_button(d, Mouse_buttons == 1 ? 1 : 2);
      Previous_button = STATUS_REFRESH;
      return;
    }
  }
  Previous_button = d;
}

static void Picture_zone_turn() {
  if (Previous_in_menu && Menu_visible && !Status_message.Held) {
    Hide_cursor();
    if (Current_operation == OP_REPLACE_COLOR || Current_operation == OP_PIPETTE)
      Print_status("X:       Y:       (    )", 0);
    else Print_status("X:       Y:             ", 0);
    Show_coordinates();
    Show_cursor();
  }
  Run_current_operation();
}

// ---------------------------------------------------------------- the wheel

// The first time Ctrl+wheel turns the magnifier on, the status line says
// so (users of other editors expect the whole view to zoom) and how to
// leave it.
static void Zoom_hint() {
  // A plain character key without its quotes: "M", not "'M'".
  std::string name = Shown_key(Button_table[BUTTON_MAGNIFIER].Left_shortcut);
  if (name.size() == 3 && name[0] == '\'' && name[2] == '\'') name = name.substr(1, 1);
  char text[96];
  if (name.empty()) snprintf(text, sizeof text, "Magnifier x%d: Ctrl+wheel zooms", Zoom_factor);
  else snprintf(text, sizeof text, "Magnifier x%d: Ctrl+wheel zooms, %s leaves", Zoom_factor, name.c_str());
  Print_status_message(text);
}

// Ctrl+wheel: the magnifier zooms, the picture point under the pointer
// staying under it; up from the normal view switches it on there, down
// from the smallest factor switches it off.
static void Wheel_zoom(int steps) {
  for (; steps != 0; steps += steps > 0 ? -1 : 1) {
    int d = steps > 0 ? 1 : -1;
    if (!Magnifier_on) {
      if (d > 0 && Current_operation != OP_MAGNIFIER) {
        Run_button(BUTTON_MAGNIFIER, 1);
        if (Magnifier_on && !Zoom_hint_given) {
          Zoom_hint_given = true;
          Zoom_hint();
        }
      }
      return;
    }
    if (d < 0 && Zoom_index() == 0) {
      Release_button(BUTTON_MAGNIFIER);
      return;
    }
    bool inside = Mouse_x >= Magnifier_x && Mouse_y < Menu_top;
    int px = 0, py = 0;
    if (inside) Screen_point_to_picture(Mouse_x, Mouse_y, &px, &py);
    Hide_cursor();
    Zoom_step(d);
    if (inside) {
      Magnifier_offset_x = px - (Mouse_x - Magnifier_x) / Zoom_factor;
      Magnifier_offset_y = py - Mouse_y / Zoom_factor;
      Compute_magnifier_layout();
      Compute_limits();
      Redraw_picture();
      Screen_to_picture();
    }
    Show_cursor();
  }
}

// The wheel over the picture scrolls it (Shift: sideways) as the scroll
// keys do; with Ctrl it zooms.  Not in the middle of a gesture.
static void Wheel_turn() {
  if (Operation_stack_depth > 0) return;
  int modifiers = Modifier_bits();
  if (modifiers & KEY_CTRL) {
    Wheel_zoom(Wheel_y);
    return;
  }
  int across = (modifiers & KEY_SHIFT) ? -Wheel_y : Wheel_x;
  int down = (modifiers & KEY_SHIFT) ? 0 : -Wheel_y;
  Hide_cursor();
  if (across || down) Scroll_step(across, down, SCROLL_NORMAL);
  Show_cursor();
}

// A command's message stays until the pointer moves; then the status line
// is written anew as on entering its zone.
static void Follow_status_message(bool in_menu) {
  if (!Status_message.Held || (Mouse_x == Status_message.Mouse_x && Mouse_y == Status_message.Mouse_y)) return;
  Status_message.Held = false;
  Previous_in_menu = !in_menu;
  Previous_button = -1;
  Hide_cursor();
  if (Bar_on_screen()) Fill_screen_block(18, Status_y, Screen_width - 18, 8, Menu_light);
  Print_file_name();
  Show_cursor();
}

// Guides, repeats and the pixel grid follow the aids' switches and the
// picture's size, however they changed.
static void Follow_view_aids() {
  if (!Refresh_view_aids() || Window_open) return;
  const bool shown = Cursor_shown;
  Hide_cursor();
  Redraw_picture();
  if (shown) Show_cursor();
}

// What was drawn this turn shows on the repeats of a wrapped small picture.
static void Follow_repeats() {
  if (Window_open || !Repeats_waiting()) return;
  const bool shown = Cursor_shown;
  Hide_cursor();
  Draw_stale_repeats();
  if (shown) Show_cursor();
}

void Main_loop_turn() {
  Poll_input();
  // A rotation or stretch waiting for its typed keys takes the character, so
  // the key that typed it must not also run its shortcut ("d" is freehand).
  bool typed_for_brush = Typed_chars_pending() && Brush_gesture_takes_typed_keys();
  if (Key != 0 && !typed_for_brush && !Dispatch_key()) Dispatch_typed_punctuation();
  bool in_menu = Mouse_y >= Menu_top || (Magnifier_on && Split_x <= Mouse_x && Mouse_x < Magnifier_x);
  Follow_page_state();
  Follow_view_aids();
  Follow_status_message(in_menu);
  if (in_menu) {
    Menu_zone_turn();
  } else {
    if (Wheel_x || Wheel_y) Wheel_turn();
    Picture_zone_turn();
  }
  Previous_in_menu = in_menu;
  Follow_repeats();
  Clear_typed_chars();
  Refresh_menu_bar();
  // Shown by the next turn's present, after the pump's idle sleep; the bar
  // follows interface colours that moved off (or back onto) turning entries.
  if (Cycle_colors_turn()) {
    Hide_cursor();
    Draw_menu_bar();
    Show_cursor();
  }
}

void Main_loop() {
  while (!Quit_requested) Main_loop_turn();
}
