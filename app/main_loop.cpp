// The special shortcuts and the main loop (see main_loop.h).
#include "app/main_loop.h"

#include <cstdio>
#include <cstring>

#include "core/operation.h"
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
#include "gui/text_input.h"
#include "palette/color_match.h"
#include "drawing/engine.h"
#include "display/status.h"

// ---------------------------------------------------------------- special shortcuts

static void Step_fore_color(int d)
{
  Mark_fore_color(Menu_black);
  Fore_color = (byte)(Fore_color + d);
  Show_fore_color();
  Draw_color_box();
  Mark_fore_color(Menu_white);
}
static void Next_fore_color() { Step_fore_color(1); }
static void Previous_fore_color() { Step_fore_color(-1); }
static void Next_back_color() { Back_color = (byte)(Back_color + 1); Draw_color_box(); }
static void Previous_back_color() { Back_color = (byte)(Back_color - 1); Draw_color_box(); }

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
static void Zoom_in() { Zoom_step(1); }
static void Zoom_out() { Zoom_step(-1); }

static void Invert_sieve_shortcut() { Run_effect_shortcut(44); }
static void Shade_shortcut() { Run_effect_shortcut(53); }
static void Quick_shade_shortcut() { Run_effect_shortcut(55); }
static void Stencil_shortcut() { Run_effect_shortcut(57); }
static void Mask_shortcut() { Run_effect_shortcut(59); }
static void Grid_shortcut() { Run_effect_shortcut(61); }
static void Sieve_shortcut() { Run_effect_shortcut(63); }
static void Colorize_shortcut() { Run_effect_shortcut(65); }
static void Smooth_shortcut() { Run_effect_shortcut(67); }
static void Smear_shortcut() { Run_effect_shortcut(69); }
static void Tiling_shortcut() { Run_effect_shortcut(70); }

// Entries 0..5 act inside the poll and hold null.
Special_action Special_actions[SPECIAL_SHORTCUT_COUNT] = {
  nullptr,                 // 0 "Move mouse cursor 1 pixel up" (in the poll)
  nullptr,                 // 1 down
  nullptr,                 // 2 left
  nullptr,                 // 3 right
  nullptr,                 // 4 "Simulate left mouse click" (in the poll)
  nullptr,                 // 5 "Simulate right mouse click"
  Next_fore_color,         // 6
  Previous_fore_color,     // 7
  Next_back_color,         // 8
  Previous_back_color,     // 9
  Shrink_paintbrush,       // 10
  Enlarge_paintbrush,      // 11
  Not_available_box,       // 12 "Next user-defined forecolor"
  Not_available_box,       // 13
  Not_available_box,       // 14
  Not_available_box,       // 15
  Scroll_up,               // 16
  Scroll_down,             // 17
  Scroll_left,             // 18
  Scroll_right,            // 19
  Faster_scroll_up,        // 20
  Faster_scroll_down,      // 21
  Faster_scroll_left,      // 22
  Faster_scroll_right,     // 23
  Slower_scroll_up,        // 24
  Slower_scroll_down,      // 25
  Slower_scroll_left,      // 26
  Slower_scroll_right,     // 27
  Toggle_cursor_hidden,    // 28 "Show/hide cursor"
  Single_pixel_paintbrush, // 29
  Continuous_freehand,     // 30
  Flip_horizontally_shortcut, // 31 "Horizontal brush flipping"
  Flip_vertically_shortcut, // 32 "Vertical brush flipping"
  Transpose_shortcut,      // 33 90 degree rotation
  Turn_180_shortcut,       // 34 180 degree rotation
  Stretch_brush,           // 35
  Not_available_box,       // 36 "Distort brush"
  Outline_shortcut,        // 37 "Outline brush"
  Nibble_shortcut,         // 38 "Nibble brush"
  Get_brush_colors_shortcut, // 39 "Get colors from brush"
  Recolorize_shortcut,     // 40 "Recolorize brush"
  Rotate_any_angle,        // 41
  Load_brush,              // 42 "Load brush"
  Save_brush,              // 43 "Save brush"
  Invert_sieve_shortcut,   // 44
  Zoom_in,                 // 45
  Zoom_out,                // 46
  Center_attachment,       // 47
  Top_left_attachment,     // 48
  Top_right_attachment,    // 49
  Bottom_left_attachment,  // 50
  Bottom_right_attachment, // 51
  Exclude_colors_menu, // 52 "Exclude colors menu"
  Shade_shortcut,              // 53
  Shade_menu, // 54 "Shade menu"
  Quick_shade_shortcut,        // 55
  Quick_shade_menu, // 56 "Quick-shade menu"
  Stencil_shortcut,            // 57
  Stencil_menu, // 58 "Stencil menu"
  Mask_shortcut,               // 59
  Mask_menu, // 60 "Mask menu"
  Grid_shortcut,               // 61
  Grid_menu, // 62 "Grid menu"
  Sieve_shortcut,              // 63
  Sieve_menu, // 64 "Sieve menu"
  Colorize_shortcut,           // 65
  Transparency_menu, // 66 "Colorize menu"
  Smooth_shortcut,             // 67
  Smooth_menu, // 68 "Smooth menu"
  Smear_shortcut,              // 69
  Tiling_shortcut,             // 70
  Tiling_menu, // 71 "Tiling menu"
};
static_assert(sizeof Special_actions / sizeof Special_actions[0] == SPECIAL_SHORTCUT_COUNT, "one action per special shortcut");

void Run_special_shortcut(int index)
{
  if (index < 6 || index >= SPECIAL_SHORTCUT_COUNT) return;
  Hide_cursor();
  if (Special_actions[index]) Special_actions[index]();
  // Toggles and menus alike may change which effects are on.
  if (index >= 53 && index <= 71) Draw_button_state(BUTTON_DRAWING_MODES, Any_drawing_effect_on());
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
  for (int b = 0; b < BUTTON_COUNT; b++) {
    // A button's key in the middle of a gesture (undo, the page jump, a
    // window...) would redraw under the gesture's markers, which its next
    // step then puts back where nothing is: the gesture ends first.
    bool left = Is_button_key(b, 1, Key), right = Is_button_key(b, 2, Key);
    if (left || right) Cut_gesture_short();
    if (left) {
      Run_button(b, 1);
      Previous_button = -1;
      return;
    }
    if (right) {
      Run_button(b, 2);
      Previous_button = -1;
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
      Previous_button = -1;
      return;
    }
    if (d >= 0) {
      Run_button(d, Mouse_buttons == 1 ? 1 : 2);
      Previous_button = -1;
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

// The title and the file name in the status line follow unsaved changes
// and the magnifier's factor, whoever changed them.
static void Follow_page_state()
{
  static int shown = -1;
  int state = (Main_modified ? 1 : 0) | (Magnifier_on ? 2 : 0) | Zoom_factor << 2;
  if (state == shown || Window_open) return;
  shown = state;
  Set_window_title(Main_page.File_name);
  // Under a command's message the name comes back with the status line.
  if (Status_message.Held) return;
  Hide_cursor();
  Print_file_name();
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
}

void Main_loop()
{
  while (!Quit_requested) Main_loop_turn();
}
