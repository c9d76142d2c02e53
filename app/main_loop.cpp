// The special shortcuts and the main loop (see main_loop.h).
#include "app/main_loop.h"

#include <cstdio>
#include <cstring>

#include "core/operation.h"
#include "core/settings.h"
#include "display/cursor.h"
#include "display/input.h"
#include "display/screen.h"
#include "display/view.h"
#include "drawing/brush.h"
#include "drawing/effects.h"
#include "drawing/paintbrush.h"
#include "gui/file_commands.h"
#include "gui/effect_windows.h"
#include "gui/menu_bar.h"
#include "gui/page_commands.h"
#include "gui/series_window.h"
#include "gui/text_input.h"
#include "palette/color_match.h"
#include "palette/cycling.h"
#include "drawing/engine.h"
#include "display/status.h"

// ---------------------------------------------------------------- special shortcuts

static void Next_fore_color() { Set_fore_color(Fore_color + 1); }
static void Previous_fore_color() { Set_fore_color(Fore_color - 1); }
static void Next_back_color() { Set_back_color(Back_color + 1); }
static void Previous_back_color() { Set_back_color(Back_color - 1); }

// The user's colour series: an empty series leaves the colours alone.
static void Step_in_series(void (*set)(int), byte current, int direction)
{
  int color = Series_neighbour(Settings.User_color_series, current, direction);
  if (color >= 0) set(color);
}
static void Next_user_fore_color() { Step_in_series(Set_fore_color, Fore_color, 1); }
static void Previous_user_fore_color() { Step_in_series(Set_fore_color, Fore_color, -1); }
static void Next_user_back_color() { Step_in_series(Set_back_color, Back_color, 1); }
static void Previous_user_back_color() { Step_in_series(Set_back_color, Back_color, -1); }

static void Toggle_color_cycling() { Switch_cycling(!Cycling_on); }

// Normal steps are an eighth of the screen (a quarter of the magnified
// area), faster ones a quarter (a half); slower ones move a single pixel.
enum { SCROLL_NORMAL, SCROLL_FASTER, SCROLL_SLOWER };
static void Scroll_step(int dx, int dy, int speed)
{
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
static void Scroll_up() { Scroll_step(0, -1, SCROLL_NORMAL); }
static void Scroll_down() { Scroll_step(0, 1, SCROLL_NORMAL); }
static void Scroll_left() { Scroll_step(-1, 0, SCROLL_NORMAL); }
static void Scroll_right() { Scroll_step(1, 0, SCROLL_NORMAL); }
static void Faster_scroll_up() { Scroll_step(0, -1, SCROLL_FASTER); }
static void Faster_scroll_down() { Scroll_step(0, 1, SCROLL_FASTER); }
static void Faster_scroll_left() { Scroll_step(-1, 0, SCROLL_FASTER); }
static void Faster_scroll_right() { Scroll_step(1, 0, SCROLL_FASTER); }
static void Slower_scroll_up() { Scroll_step(0, -1, SCROLL_SLOWER); }
static void Slower_scroll_down() { Scroll_step(0, 1, SCROLL_SLOWER); }
static void Slower_scroll_left() { Scroll_step(-1, 0, SCROLL_SLOWER); }
static void Slower_scroll_right() { Scroll_step(1, 0, SCROLL_SLOWER); }

static void Toggle_cursor_hidden()
{
  Hide_cursor();
  Cursor_hidden = !Cursor_hidden;
  Show_cursor();
}

static void Continuous_freehand()
{
  Run_button(BUTTON_FREEHAND, 1);
  // Right clicks cycle the three freehand modes; three bring any back to 0.
  for (int i = 0; i < 3 && Current_operation != OP_CONTINUOUS_DRAW; i++) Run_button(BUTTON_FREEHAND, 2);
}

static void Set_attachment(int x, int y)
{
  Brush_offset_x = x;
  Brush_offset_y = y;
}
static void Center_attachment() { Set_attachment(Brush_width / 2, Brush_height / 2); }
static void Top_left_attachment() { Set_attachment(0, 0); }
static void Top_right_attachment() { Set_attachment(Brush_width - 1, 0); }
static void Bottom_left_attachment() { Set_attachment(0, Brush_height - 1); }
static void Bottom_right_attachment() { Set_attachment(Brush_width - 1, Brush_height - 1); }

static void Stretch_brush() { Select_operation(OP_STRETCH_BRUSH); }
static void Rotate_any_angle() { Select_operation(OP_ROTATE_BRUSH); }
static void Distort_brush_shortcut() { Select_operation(OP_DISTORT_BRUSH); }
static void Zoom_in() { Zoom_step(1); }
static void Zoom_out() { Zoom_step(-1); }

static void Invert_sieve_shortcut() { Run_effect_shortcut(SPECIAL_INVERT_SIEVE); }
static void Shade_shortcut() { Run_effect_shortcut(SPECIAL_SHADE); }
static void Quick_shade_shortcut() { Run_effect_shortcut(SPECIAL_QUICK_SHADE); }
static void Stencil_shortcut() { Run_effect_shortcut(SPECIAL_STENCIL); }
static void Mask_shortcut() { Run_effect_shortcut(SPECIAL_MASK); }
static void Grid_shortcut() { Run_effect_shortcut(SPECIAL_GRID); }
static void Sieve_shortcut() { Run_effect_shortcut(SPECIAL_SIEVE); }
static void Colorize_shortcut() { Run_effect_shortcut(SPECIAL_COLORIZE); }
static void Smooth_shortcut() { Run_effect_shortcut(SPECIAL_SMOOTH); }
static void Smear_shortcut() { Run_effect_shortcut(SPECIAL_SMEAR); }
static void Tiling_shortcut() { Run_effect_shortcut(SPECIAL_TILING); }

// Entries 0..5 act inside the poll and hold null.
Special_action Special_actions[SPECIAL_SHORTCUT_COUNT] = {
  nullptr,                 // SPECIAL_MOUSE_UP "Move mouse cursor 1 pixel up" (in the poll)
  nullptr,                 // SPECIAL_MOUSE_DOWN down
  nullptr,                 // SPECIAL_MOUSE_LEFT left
  nullptr,                 // SPECIAL_MOUSE_RIGHT right
  nullptr,                 // SPECIAL_CLICK_LEFT "Simulate left mouse click" (in the poll)
  nullptr,                 // SPECIAL_CLICK_RIGHT "Simulate right mouse click"
  Next_fore_color,         // SPECIAL_NEXT_FORE_COLOR
  Previous_fore_color,     // SPECIAL_PREVIOUS_FORE_COLOR
  Next_back_color,         // SPECIAL_NEXT_BACK_COLOR
  Previous_back_color,     // SPECIAL_PREVIOUS_BACK_COLOR
  Shrink_paintbrush,       // SPECIAL_SHRINK_PAINTBRUSH
  Enlarge_paintbrush,      // SPECIAL_ENLARGE_PAINTBRUSH
  Next_user_fore_color,    // SPECIAL_NEXT_USER_FORE_COLOR "Next user-defined forecolor"
  Previous_user_fore_color, // SPECIAL_PREVIOUS_USER_FORE_COLOR
  Next_user_back_color,    // SPECIAL_NEXT_USER_BACK_COLOR
  Previous_user_back_color, // SPECIAL_PREVIOUS_USER_BACK_COLOR
  Scroll_up,               // SPECIAL_SCROLL_UP
  Scroll_down,             // SPECIAL_SCROLL_DOWN
  Scroll_left,             // SPECIAL_SCROLL_LEFT
  Scroll_right,            // SPECIAL_SCROLL_RIGHT
  Faster_scroll_up,        // SPECIAL_FASTER_SCROLL_UP
  Faster_scroll_down,      // SPECIAL_FASTER_SCROLL_DOWN
  Faster_scroll_left,      // SPECIAL_FASTER_SCROLL_LEFT
  Faster_scroll_right,     // SPECIAL_FASTER_SCROLL_RIGHT
  Slower_scroll_up,        // SPECIAL_SLOWER_SCROLL_UP
  Slower_scroll_down,      // SPECIAL_SLOWER_SCROLL_DOWN
  Slower_scroll_left,      // SPECIAL_SLOWER_SCROLL_LEFT
  Slower_scroll_right,     // SPECIAL_SLOWER_SCROLL_RIGHT
  Toggle_cursor_hidden,    // SPECIAL_SHOW_HIDE_CURSOR "Show/hide cursor"
  Single_pixel_paintbrush, // SPECIAL_SINGLE_PIXEL_PAINTBRUSH
  Continuous_freehand,     // SPECIAL_CONTINUOUS_FREEHAND
  Flip_horizontally_shortcut, // SPECIAL_FLIP_X "Horizontal brush flipping"
  Flip_vertically_shortcut, // SPECIAL_FLIP_Y "Vertical brush flipping"
  Transpose_shortcut,      // SPECIAL_ROTATE_90 90 degree rotation
  Turn_180_shortcut,       // 34 180 degree rotation
  Stretch_brush,           // SPECIAL_STRETCH
  Distort_brush_shortcut,  // SPECIAL_DISTORT "Distort brush"
  Outline_shortcut,        // SPECIAL_OUTLINE "Outline brush"
  Nibble_shortcut,         // SPECIAL_NIBBLE "Nibble brush"
  Get_brush_colors_shortcut, // SPECIAL_GET_BRUSH_COLORS "Get colors from brush"
  Recolorize_shortcut,     // SPECIAL_RECOLORIZE_BRUSH "Recolorize brush"
  Rotate_any_angle,        // SPECIAL_ROTATE_ANY_ANGLE
  Load_brush,              // SPECIAL_LOAD_BRUSH "Load brush"
  Save_brush,              // SPECIAL_SAVE_BRUSH "Save brush"
  Invert_sieve_shortcut,   // SPECIAL_INVERT_SIEVE
  Zoom_in,                 // SPECIAL_ZOOM_IN
  Zoom_out,                // SPECIAL_ZOOM_OUT
  Center_attachment,       // SPECIAL_CENTER_ATTACHMENT
  Top_left_attachment,     // SPECIAL_TOP_LEFT_ATTACHMENT
  Top_right_attachment,    // SPECIAL_TOP_RIGHT_ATTACHMENT
  Bottom_left_attachment,  // SPECIAL_BOTTOM_LEFT_ATTACHMENT
  Bottom_right_attachment, // SPECIAL_BOTTOM_RIGHT_ATTACHMENT
  Exclude_colors_menu, // SPECIAL_EXCLUDE_COLORS_MENU "Exclude colors menu"
  Shade_shortcut,              // SPECIAL_SHADE
  Shade_menu, // SPECIAL_SHADE_MENU "Shade menu"
  Quick_shade_shortcut,        // SPECIAL_QUICK_SHADE
  Quick_shade_menu, // SPECIAL_QUICK_SHADE_MENU "Quick-shade menu"
  Stencil_shortcut,            // SPECIAL_STENCIL
  Stencil_menu, // SPECIAL_STENCIL_MENU "Stencil menu"
  Mask_shortcut,               // SPECIAL_MASK
  Mask_menu, // SPECIAL_MASK_MENU "Mask menu"
  Grid_shortcut,               // SPECIAL_GRID
  Grid_menu, // SPECIAL_GRID_MENU "Grid menu"
  Sieve_shortcut,              // SPECIAL_SIEVE
  Sieve_menu, // SPECIAL_SIEVE_MENU "Sieve menu"
  Colorize_shortcut,           // SPECIAL_COLORIZE
  Transparency_menu, // SPECIAL_COLORIZE_MENU "Colorize menu"
  Smooth_shortcut,             // SPECIAL_SMOOTH
  Smooth_menu, // SPECIAL_SMOOTH_MENU "Smooth menu"
  Smear_shortcut,              // SPECIAL_SMEAR
  Tiling_shortcut,             // SPECIAL_TILING
  Tiling_menu, // SPECIAL_TILING_MENU "Tiling menu"
  Toggle_color_cycling,    // SPECIAL_COLOR_CYCLING "Color cycling"
};
static_assert(sizeof Special_actions / sizeof Special_actions[0] == SPECIAL_SHORTCUT_COUNT, "one action per special shortcut");

void Run_special_shortcut(int index)
{
  if (index < SPECIAL_NEXT_FORE_COLOR || index >= SPECIAL_SHORTCUT_COUNT) return;
  Hide_cursor();
  if (Special_actions[index]) Special_actions[index]();
  Show_cursor();
}

int Find_special_shortcut(int key)
{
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

void Reset_main_loop()
{
  Previous_button = 0;
  Previous_in_menu = false;
  Status_mouse_x = Status_mouse_y = -1;
  Status_palette_offset = -1;
}

static void Clear_status_text() { Fill_screen_block(18, Status_y, 192, 8, Menu_light); }

static void Show_color_under_mouse()
{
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

static void Dispatch_key()
{
  int special = Find_special_shortcut(Key);
  if (special >= 0) {
    Run_special_shortcut(special);
    return;
  }
  if (Key == CLOSE_REQUEST_KEY) {
    Cut_gesture_short();
    Run_button(BUTTON_QUIT, 1);
    Previous_button = -1;
    return;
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
      return;
    }
    if (right) {
      Run_button(b, 2);
      Previous_button = STATUS_REFRESH;
      return;
    }
  }
  // As on a window's buttons, Shift with a button's left key that nothing
  // else takes is its right click (Ctrl+Shift+Z redoes where Ctrl+Z undoes).
  if (!(Key & KEY_SHIFT)) return;
  for (int b = 0; b < BUTTON_COUNT; b++)
    if (Button_table[b].Right_action && Is_button_key(b, 1, Key & ~KEY_SHIFT)) {
      Cut_gesture_short();
      Run_button(b, 2);
      Previous_button = -1;
      return;
    }
}

static void Menu_zone_turn()
{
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

static void Picture_zone_turn()
{
  if (Previous_in_menu && Menu_visible && !Status_message.Held) {
    Hide_cursor();
    if (Current_operation == OP_REPLACE_COLOR || Current_operation == OP_PIPETTE)
      Print_status("X:       Y:       (    )", 0);
    else
      Print_status("X:       Y:             ", 0);
    Show_coordinates();
    Show_cursor();
  }
  Run_current_operation();
}

// ---------------------------------------------------------------- the wheel

// Ctrl+wheel: the magnifier zooms, the picture point under the pointer
// staying under it; up from the normal view switches it on there, down
// from the smallest factor switches it off.
static void Wheel_zoom(int steps)
{
  for (; steps != 0; steps += steps > 0 ? -1 : 1) {
    int d = steps > 0 ? 1 : -1;
    if (!Magnifier_on) {
      if (d > 0 && Current_operation != OP_MAGNIFIER) Run_button(BUTTON_MAGNIFIER, 1);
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
static void Wheel_turn()
{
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
static void Follow_status_message(bool in_menu)
{
  if (!Status_message.Held || (Mouse_x == Status_message.Mouse_x && Mouse_y == Status_message.Mouse_y)) return;
  Status_message.Held = false;
  Previous_in_menu = !in_menu;
  Previous_button = -1;
  Hide_cursor();
  if (Bar_on_screen()) Fill_screen_block(18, Status_y, Screen_width - 18, 8, Menu_light);
  Print_file_name();
  Show_cursor();
}

void Main_loop_turn()
{
  Poll_input();
  // A rotation or stretch waiting for its typed keys takes the character, so
  // the key that typed it must not also run its shortcut ("d" is freehand).
  bool typed_for_brush = Typed_chars_pending() && Brush_gesture_takes_typed_keys();
  if (Key != 0 && !typed_for_brush) Dispatch_key();
  bool in_menu = Mouse_y >= Menu_top || (Magnifier_on && Split_x <= Mouse_x && Mouse_x < Magnifier_x);
  Follow_page_state();
  Follow_status_message(in_menu);
  if (in_menu) {
    Menu_zone_turn();
  } else {
    if (Wheel_x || Wheel_y) Wheel_turn();
    Picture_zone_turn();
  }
  Previous_in_menu = in_menu;
  Clear_typed_chars();
  Refresh_menu_bar();
  // Shown by the next turn's present, after the pump's idle sleep.
  Cycle_colors_turn();
}

void Main_loop()
{
  while (!Quit_requested) Main_loop_turn();
}
