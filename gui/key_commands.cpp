// The special shortcuts' commands (see key_commands.h).
#include "gui/key_commands.h"
#include "gui/buttons.h"

#include "core/operation.h"
#include "core/settings.h"
#include "display/cursor.h"
#include "display/input.h"
#include "display/screen.h"
#include "display/status.h"
#include "display/view.h"
#include "gui/menu_bar.h"
#include "gui/series_window.h"
#include "palette/cycling.h"

// Provides the commands behind the special shortcuts as functions without arguments, most of them
// passing a fixed step or position to a shared helper. Colour steps go through Set_fore_color and
// Set_back_color, scrolling through Scroll_step, and the brush's attachment point through
// Set_attachment. No state is kept here: the functions read and change the program's global
// colours, brush, cursor and magnifier settings.
void Next_fore_color() { Set_fore_color(Fore_color + 1); }
void Previous_fore_color() { Set_fore_color(Fore_color - 1); }
void Next_back_color() { Set_back_color(Back_color + 1); }
void Previous_back_color() { Set_back_color(Back_color - 1); }

// The user's colour series: an empty series leaves the colours alone.
static void Step_in_series(void (*set)(int), byte current, int direction) {
  int color = Series_neighbour(Settings.User_color_series, current, direction);
  if (color >= 0) set(color);
}
void Next_user_fore_color() { Step_in_series(Set_fore_color, Fore_color, 1); }
void Previous_user_fore_color() { Step_in_series(Set_fore_color, Fore_color, -1); }
void Next_user_back_color() { Step_in_series(Set_back_color, Back_color, 1); }
void Previous_user_back_color() { Step_in_series(Set_back_color, Back_color, -1); }

void Toggle_color_cycling() { Switch_cycling(!Cycling_on); }

// Takes dx and dy as directions of -1, 0 or 1 and scales them by the visible area, or by one pixel
// at SCROLL_SLOWER. On a screen 640 wide a normal step is 640 >> 3 = 80 pixels and a faster one
// 160; with the magnifier on, the steps are a quarter and a half of its size.
void Scroll_step(int dx, int dy, int speed) {
  if (Magnifier_on) {
    int shift = speed == SCROLL_NORMAL ? 2 : 1;
    int w = speed == SCROLL_SLOWER ? 1 : Magnifier_width >> shift;
    int h = speed == SCROLL_SLOWER ? 1 : Magnifier_height >> shift;
    Scroll_magnifier(dx * w, dy * h);
  } else {
    int shift = speed == SCROLL_NORMAL ? 3 : 2;
    int w = speed == SCROLL_SLOWER ? 1 : Screen_width >> shift;
    int h = speed == SCROLL_SLOWER ? 1 : Screen_height >> shift;
    Scroll_view(dx * w, dy * h);
  }
}
void Scroll_up() { Scroll_step(0, -1, SCROLL_NORMAL); }
void Scroll_down() { Scroll_step(0, 1, SCROLL_NORMAL); }
void Scroll_left() { Scroll_step(-1, 0, SCROLL_NORMAL); }
void Scroll_right() { Scroll_step(1, 0, SCROLL_NORMAL); }
void Faster_scroll_up() { Scroll_step(0, -1, SCROLL_FASTER); }
void Faster_scroll_down() { Scroll_step(0, 1, SCROLL_FASTER); }
void Faster_scroll_left() { Scroll_step(-1, 0, SCROLL_FASTER); }
void Faster_scroll_right() { Scroll_step(1, 0, SCROLL_FASTER); }
void Slower_scroll_up() { Scroll_step(0, -1, SCROLL_SLOWER); }
void Slower_scroll_down() { Scroll_step(0, 1, SCROLL_SLOWER); }
void Slower_scroll_left() { Scroll_step(-1, 0, SCROLL_SLOWER); }
void Slower_scroll_right() { Scroll_step(1, 0, SCROLL_SLOWER); }

// The flag changes only between the hide and the show, so that the cursor is redrawn under the new
// setting.
void Toggle_cursor_hidden() {
  Hide_cursor();
  Cursor_hidden = !Cursor_hidden;
  Show_cursor();
}

// Left-clicks the freehand button first, so that the right clicks start from a freehand mode; the
// limit of three ends the loop even if the wanted mode never comes up.
void Continuous_freehand() {
  Run_button(BUTTON_FREEHAND, 1);
  // Right clicks cycle the three freehand modes; three bring any back to 0.
  for (int i = 0; i < 3 && Current_operation != OP_CONTINUOUS_DRAW; i++) Run_button(BUTTON_FREEHAND, 2);
}

// Offsets count from the brush's top left pixel, so the far edges are at size - 1: a brush 16 wide
// has its right edge at 15 and its centre at 8.
static void Set_attachment(int x, int y) {
  Brush_offset_x = x;
  Brush_offset_y = y;
}
void Center_attachment() { Set_attachment(Brush_width / 2, Brush_height / 2); }
void Top_left_attachment() { Set_attachment(0, 0); }
void Top_right_attachment() { Set_attachment(Brush_width - 1, 0); }
void Bottom_left_attachment() { Set_attachment(0, Brush_height - 1); }
void Bottom_right_attachment() { Set_attachment(Brush_width - 1, Brush_height - 1); }

void Zoom_in() { Zoom_step(1); }
void Zoom_out() { Zoom_step(-1); }
