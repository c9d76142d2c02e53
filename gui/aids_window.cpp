/*
 * Switches the drawing aids, either by single keys that report the new state in the status line or
 * through a window of buttons. The window repaints its values from Settings after each change and
 * keeps no copy of them. Placing the symmetry centre needs a click on the picture, so the window
 * closes, waits for the click and opens again. Refresh_view_aids runs at each closing and after
 * each placing, so the views follow the settings.
 */
#include "gui/aids_window.h"

#include <cstdio>
#include <cstring>

#include "core/settings.h"
#include "display/cursor.h"
#include "display/input.h"
#include "display/screen.h"
#include "display/status.h"
#include "display/view.h"
#include "drawing/aids.h"
#include "gui/text_input.h"
#include "gui/window.h"
#include "platform/keys.h"

// ---------------------------------------------------------------- keys

static void Say(const char* aid, bool on) {
  char text[64];
  std::snprintf(text, sizeof text, "%s: %s", aid, on ? "on" : "off");
  Print_status_message(text);
}

// The setting is read after the toggle, so the message tells the new state; the other keys work
// alike.
void Left_right_symmetry_key() {
  Toggle_left_right_symmetry();
  Say("Left-right symmetry", Settings.Symmetry_left_right);
}

void Top_bottom_symmetry_key() {
  Toggle_top_bottom_symmetry();
  Say("Top-bottom symmetry", Settings.Symmetry_top_bottom);
}

void Wrap_around_key() {
  Toggle_wrap_around();
  Say("Wrap-around drawing", Settings.Wrap_around);
}

void Pixel_grid_key() {
  Toggle_pixel_grid();
  Say("Pixel grid", Settings.Pixel_grid);
}

void Pixel_perfect_key() {
  Toggle_pixel_perfect();
  Say("Pixel-perfect freehand", Settings.Pixel_perfect);
}

// ---------------------------------------------------------------- the window

enum {
  // The numbers follow the order of the Add_button calls in Aids_window_once, so a button added or
  // moved there needs the same change here. 0 stays free for an event without a button.
  AIDS_LEFT_RIGHT = 1,
  AIDS_TOP_BOTTOM,
  AIDS_TURNED,
  AIDS_PLACE_CENTRE,
  AIDS_MIDDLE,
  AIDS_WRAP,
  AIDS_GRID,
  AIDS_GRID_ZOOM,
  AIDS_PIXEL_PERFECT,
  AIDS_CLOSE,
};

// Just right of the wide buttons, which end at 8 + 120 = 128.
static const int VALUE_X = 134;

static void Print_switch(int y, bool on) {
  // Both texts have three characters, so each fully covers the other.
  Print_window_text(VALUE_X, y + 3, on ? "YES" : " NO", Menu_black, Menu_light);
}

// A doubled coordinate as "12" or "12.5".
static void Format_half(int v2, char* out, int size) {
  // 25 gives "12.5" and 24 gives "12" with two blanks, which keep the width the same.
  std::snprintf(out, size, "%d%s", v2 >> 1, (v2 & 1) ? ".5" : "  ");
}

static void Draw_aid_values() {
  Print_switch(30, Settings.Symmetry_left_right);
  Print_switch(46, Settings.Symmetry_top_bottom);
  char text[64];
  // A rotation below 2 means no turned copies. The number is padded to the three characters of
  // "off".
  if (Settings.Symmetry_rotation >= 2) std::snprintf(text, sizeof text, "%3d", Settings.Symmetry_rotation);
  else std::snprintf(text, sizeof text, "off");
  Print_window_text(VALUE_X, 65, text, Menu_black, Menu_light);
  int x2, y2;
  Symmetry_centre(&x2, &y2);
  char x[16], y[16];
  Format_half(x2, x, sizeof x);
  Format_half(y2, y, sizeof y);
  std::snprintf(text, sizeof text, "Centre: %s, %s", x, y);
  // Padded so that a shorter text covers a longer one.
  for (size_t n = std::strlen(text); n < 28; n++) text[n] = ' ', text[n + 1] = 0;
  Print_window_text(8, 81, text, Menu_black, Menu_light);
  Print_switch(122, Settings.Wrap_around);
  Print_switch(138, Settings.Pixel_grid);
  std::snprintf(text, sizeof text, "from x%-2d", Settings.Pixel_grid_zoom);
  Print_window_text(VALUE_X + 40, 141, text, Menu_black, Menu_light);
  Print_switch(154, Settings.Pixel_perfect);
}

// The next zoom factor of the table after (d = 1) or before (d = -1) z,
// wrapping around.
static int Next_zoom(int z, int d) {
  int i = 0;
  while (i < ZOOM_FACTOR_COUNT && Zoom_factor_table[i] < z) i++;
  // When z is not in the table, i already points at the next larger factor, which is right for d =
  // 1; going down takes the one before it.
  if (i < ZOOM_FACTOR_COUNT && Zoom_factor_table[i] == z) i += d;
  else if (d < 0) i--;
  // Adding the count first keeps the remainder from being negative: i = -1 gives the last factor,
  // and i equal to the count gives the first.
  return Zoom_factor_table[(i + ZOOM_FACTOR_COUNT) % ZOOM_FACTOR_COUNT];
}

// Waits for a click on the picture; false when Esc cancels.  A click beyond
// the picture (or on the menu bar) gives a point outside it.
static bool Click_on_picture(int* x, int* y) {
  const int shape = Cursor_shape;
  Cursor_shape = CURSOR_TARGET;
  Print_status_message("Click the symmetry centre (Esc: cancel)");
  Show_cursor();
  bool clicked = false;
  for (;;) {
    Poll_input();
    if (Key == KEY_ESC) break;
    if (!Mouse_buttons) continue;
    // The view is the part above the menu, without the bar between Split_x and Magnifier_x while
    // the magnifier is on.
    const bool on_view = Mouse_y < Menu_top && !(Magnifier_on && Mouse_x >= Split_x && Mouse_x < Magnifier_x);
    *x = on_view ? Paintbrush_x : -1;
    *y = on_view ? Paintbrush_y : -1;
    clicked = true;
    // The press is waited out before returning, so that it does not carry over to the window that
    // opens next.
    Wait_buttons_change();
    break;
  }
  // The cursor is hidden while it still has the shape it was drawn with; only then is the old
  // shape put back.
  Hide_cursor();
  Cursor_shape = shape;
  return clicked;
}

static void Place_centre() {
  int x, y;
  // Esc leaves the centre where it was and shows no warning.
  if (!Click_on_picture(&x, &y)) return;
  if (!Place_symmetry_centre(x, y)) Warning_box("The centre must lie inside the picture");
}

// Runs the window once; true when it closed to place the centre.
static bool Aids_window_once() {
  Open_window(250, 176, "Drawing aids");
  Print_window_text(8, 19, "Symmetry", Menu_dark, Menu_light);
  Add_button(8, 30, 120, 14, "Left-right", 1, true, 'L');
  Add_button(8, 46, 120, 14, "Top-bottom", 1, true, 'T');
  Add_button(8, 62, 120, 14, "Turned copies", 8, true, 'C');
  Add_button(8, 93, 104, 14, "Place centre", 1, true, 'P');
  Add_button(118, 93, 60, 14, "Middle", 1, true, 'M');
  Print_window_text(8, 112, "Drawing", Menu_dark, Menu_light);
  Add_button(8, 122, 120, 14, "Wrap-around", 1, true, 'W');
  Add_button(8, 138, 120, 14, "Pixel grid", 7, true, 'G');
  // The label is empty because Draw_aid_values prints the zoom over this button, 8 pixels in from
  // its left edge.
  Add_button(VALUE_X + 32, 138, 78, 14, "", 0, true, 'Z');
  Add_button(8, 154, 120, 14, "Pixel-perfect", 4, true, 'E');
  Add_button(182, 154, 60, 14, "Close", 0, true, KEY_ENTER);
  Draw_aid_values();
  Show_cursor();
  bool place = false;
  for (;;) {
    const int clicked = Window_event();
    // Key is looked at only when no button was hit.
    if (clicked == AIDS_CLOSE || (clicked == 0 && Key == KEY_ESC)) break;
    const bool right = Click_detail == 2;
    switch (clicked) {
      case AIDS_LEFT_RIGHT: Toggle_left_right_symmetry(); break;
      case AIDS_TOP_BOTTOM: Toggle_top_bottom_symmetry(); break;
      case AIDS_TURNED: {
        // Left: one copy more (off, 2 .. 8, off); right: one less.
        int n = Settings.Symmetry_rotation >= 2 ? Settings.Symmetry_rotation : 1;
        // Off counts as 1 here. A left click at 8 gives 9 and so 1, off; a right click at off
        // gives 0 and so 8.
        n += right ? -1 : 1;
        if (n > 8) n = 1;
        if (n < 1) n = 8;
        Set_symmetry_rotation(n);
        break;
      }
      case AIDS_PLACE_CENTRE: place = true; break;
      case AIDS_MIDDLE: Reset_symmetry_centre(); break;
      case AIDS_WRAP: Toggle_wrap_around(); break;
      case AIDS_GRID: Toggle_pixel_grid(); break;
      case AIDS_GRID_ZOOM: Settings.Pixel_grid_zoom = Next_zoom(Settings.Pixel_grid_zoom, right ? -1 : 1); break;
      case AIDS_PIXEL_PERFECT: Toggle_pixel_perfect(); break;
      // Events that change nothing go back to waiting without a repaint.
      default: continue;
    }
    // No repaint is needed, as the window is about to close.
    if (place) break;
    // The cursor is taken away while the values are drawn, since it may lie over them.
    Hide_cursor();
    Draw_aid_values();
    Show_cursor();
  }
  // The views show the new aids once the window is gone.
  Refresh_view_aids();
  Close_window();
  return place;
}

// Each pass that ends with "Place centre" takes one click and opens the window again, which then
// shows the centre now in force. Any other closing ends the loop.
void Drawing_aids_window() {
  while (Aids_window_once()) {
    Place_centre();
    Refresh_view_aids();
  }
  Show_cursor();
}
