// Menu bar machinery: hit test, bevels, family release rules, the palette
// area, the colour box, hiding the bar and the status line.  The table's
// contents and the actions are in button_actions.cpp.
#include "gui/menu_bar.h"
#include "gui/buttons.h"

#include <cstdio>
#include <cstring>

#include "core/settings.h"
#include "display/skin_data.h"
#include "display/input.h"
#include "core/operation.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "display/view.h"
#include "gui/commands.h"
#include "gui/window.h"
#include "gui/text_input.h"
#include "files/file_selector.h"
#include "display/hooks.h"
#include "palette/color_match.h"
#include "drawing/effects.h"
#include "drawing/paintbrush.h"
#include "drawing/engine.h"
#include "display/status.h"

Button Button_table[BUTTON_COUNT];
byte Menu_picture[MENU_PICTURE_WIDTH * MENU_HEIGHT];
enum { LABEL_LENGTH = 24 };

// The skin load the Menu_picture was taken from, and the paintbrush button
// as last drawn into it (valid when Indicator_shown).
static int Menu_skin_load = -1;
static bool Indicator_shown;
static byte Shown_indicator[SPRITE_SIZE * SPRITE_SIZE];

// A newly loaded skin gives the bar its image: the released buttons with
// their start icons.
static void Follow_skin() {
  if (Menu_skin_load == Skin_loads) return;
  Menu_skin_load = Skin_loads;
  std::memcpy(Menu_picture, Skin_menu_image, sizeof Menu_picture);
  Register_interface_image(Menu_picture, (int)sizeof Menu_picture);
  Indicator_shown = false;
}

// The colour area takes what the fixed 254 columns leave: 386 at a screen width of 640.
static void Resize_colors_button() { Button_table[BUTTON_COLORS].Width = Screen_width - 254; }

// ---------------------------------------------------------------- hit test

int Button_under_pointer() {
  int mx = Mouse_x, my = Mouse_y - Menu_top;
  for (int i = 0; i < BUTTON_COUNT; i++) {
    const Button& b = Button_table[i];
    int w = b.Width - 1;
    switch (b.Shape) {
      case RECTANGLE:
      case AREA:
        if (mx >= b.X && mx <= b.X + w && my >= b.Y && my <= b.Y + b.Height - 1) return i;
        break;
      case UPPER_LEFT:
        if (mx >= b.X && my >= b.Y && (mx - b.X) + (my - b.Y) <= w) return i;
        // The sloping edge is where the two offsets add up to w: with Width 16, the point 7 right
        // and 8 down is still inside. The sum bounds the far sides too, so they need no test.
        // Where both triangle shapes share a square, its diagonal fits both and the lower index
        // wins.
        break;
      case LOWER_RIGHT:
        if (mx <= b.X + w && my <= b.Y + b.Height - 1 && (mx - b.X) + (my - b.Y) >= w) return i;
        break;
    }
  }
  return -1;
}

// ---------------------------------------------------------------- bevels

// One pixel of the bar: into the Menu_picture always, to the screen while the
// bar is shown.
static void Menu_pixel(int x, int y, byte c) {
  Follow_skin();
  if (x < 0 || y < 0 || x >= MENU_PICTURE_WIDTH || y >= MENU_HEIGHT) return;
  Menu_picture[y * MENU_PICTURE_WIDTH + x] = c;
  if (Menu_visible && x < Screen_width && Menu_top + y < Screen_height) Put_screen_pixel(x, Menu_top + y, c);
}

void Draw_button_state(int index, bool pressed) {
  if (index < 0 || index >= BUTTON_COUNT) return;
  const Button& b = Button_table[index];
  byte h = pressed ? Menu_dark : Menu_white;
  byte s = pressed ? Menu_black : Menu_dark;
  byte k = pressed ? Menu_dark : Menu_light;
  int x = b.X, y = b.Y, w = b.Width - 1;
  int x2 = x + w, y2 = y + b.Height - 1;
  switch (b.Shape) {
    case RECTANGLE:
      Menu_pixel(x2, y, k);
      Menu_pixel(x, y2, k);
      for (int i = x; i < x2; i++) Menu_pixel(i, y, h);
      for (int j = y + 1; j < y2; j++) Menu_pixel(x, j, h);
      for (int j = y + 1; j < y2; j++) Menu_pixel(x2, j, s);
      for (int i = x + 1; i <= x2; i++) Menu_pixel(i, y2, s);
      break;
    case UPPER_LEFT:
      Menu_pixel(x2, y, k);
      Menu_pixel(x, y2, k);
      for (int i = 0; i < w; i++) {
        Menu_pixel(x + i, y, h);
        Menu_pixel(x, y + i, h);
      }
      for (int i = 1; i < w; i++) Menu_pixel(x + i, y2 - i, s);
      break;
    case LOWER_RIGHT:
      Menu_pixel(x2, y, k);
      Menu_pixel(x, y2, k);
      for (int i = 1; i < w; i++) Menu_pixel(x + i, y2 - i, h);
      for (int i = 0; i < w; i++) {
        Menu_pixel(x2 - i, y2, s);
        Menu_pixel(x2, y2 - i, s);
      }
      break;
    default: break;
  }
}

void Draw_menu_sprite(int sprite, int x, int y) {
  if (sprite < 0 || sprite >= MENU_SPRITE_COUNT) return;
  for (int j = 0; j < SPRITE_SIZE; j++)
    for (int i = 0; i < SPRITE_SIZE; i++) Menu_pixel(x + i, y + j, Menu_sprites[sprite][j * SPRITE_SIZE + i]);
}

void Follow_paintbrush() {
  Follow_skin();
  byte image[SPRITE_SIZE * SPRITE_SIZE];
  Paintbrush_indicator_image(image);
  if (Indicator_shown && std::memcmp(image, Shown_indicator, sizeof image) == 0) return;
  std::memcpy(Shown_indicator, image, sizeof image);
  Indicator_shown = true;
  bool shown = Cursor_shown;
  Hide_cursor();
  for (int l = 0; l < SPRITE_SIZE; l++)
    for (int c = 0; c < SPRITE_SIZE; c++) Menu_pixel(1 + c, 2 + l, image[l * SPRITE_SIZE + c]);
  if (shown) Show_cursor();
}

// ---------------------------------------------------------------- running buttons

static bool Skipped_magnifier(int i) { return i == BUTTON_MAGNIFIER && Magnifier_on; }

static void Release_family(int index, int family) {
  for (int i = 0; i < BUTTON_COUNT; i++)
    if (i != index && Button_table[i].Pressed && Button_table[i].Family == family && !Skipped_magnifier(i))
      Release_button(i);
}

void Run_button(int index, int which) {
  if (index < 0 || index >= BUTTON_COUNT) return;
  Hide_cursor();
  int family = Button_table[index].Family;
  if (family == FAMILY_TEMPORARY) {
    if (!Skipped_magnifier(index)) Release_family(index, FAMILY_TEMPORARY);
  } else if (family != FAMILY_HIDE) {
    Release_family(index, FAMILY_TEMPORARY);
    Release_family(index, family);
  }
  Draw_button_state(index, true);
  Show_cursor();
  Wait_buttons_change();
  Button_table[index].Pressed = true;
  Run_command(which == 1 ? Button_table[index].Left_command : Button_table[index].Right_command, which);
}

void Release_button(int index) {
  if (index < 0 || index >= BUTTON_COUNT || !Button_table[index].Pressed) return;
  // Actions release their button with the cursor shown (over the button,
  // when a key or a click ran it): drawn under it, the button would come
  // back pressed where the cursor stood once it moved away.
  bool cursor_shown = Cursor_shown;
  Hide_cursor();
  Draw_button_state(index, false);
  if (cursor_shown) Show_cursor();
  Button_table[index].Pressed = false;
  if (Button_table[index].Release_action) Button_table[index].Release_action();
}

// ---------------------------------------------------------------- whole bar

void Draw_menu_bar() {
  Follow_paintbrush();
  if (!Bar_on_screen()) return;
  Check_palette_cells();
  Resize_colors_button();
  int width = Screen_width < MENU_PICTURE_WIDTH ? Screen_width : MENU_PICTURE_WIDTH;
  for (int y = 0; y < MENU_HEIGHT; y++) Put_screen_line(0, Menu_top + y, width, Menu_picture + y * MENU_PICTURE_WIDTH);
  if (Screen_width > 254) Fill_screen_block(254, Status_y - 1, Screen_width - 254, 9, Menu_light);
  Draw_palette_area();
  Draw_color_box();
  if (!Window_open) {
    // Over the picture the main loop only rewrites the numbers: the texts
    // around them come from here.
    if (Mouse_in_menu_zone()) Clear_status_label();
    else Print_coordinates();
    Print_file_name();
  }
}

void Toggle_menu_bar() {
  Hide_cursor();
  if (!Menu_visible) {
    Menu_visible = true;
    Menu_top = Screen_height - MENU_HEIGHT;
    Compute_magnifier_layout();
    Compute_limits();
    Screen_to_picture();
    Draw_menu_bar();
    if (Magnifier_on) Redraw_picture();
  } else {
    Menu_visible = false;
    Menu_top = Screen_height;
    // With the bar gone the views grow downwards: keep them inside the picture.
    if (Scroll_y > Main_page.Height - Screen_height) Scroll_y = Main_page.Height - Screen_height;
    if (Scroll_y < 0) Scroll_y = 0;
    Compute_magnifier_layout();
    if (Magnifier_offset_y > Main_page.Height - Magnifier_height)
      Magnifier_offset_y = Main_page.Height - Magnifier_height;
    if (Magnifier_offset_y < 0) Magnifier_offset_y = 0;
    Compute_limits();
    Screen_to_picture();
    Redraw_picture();
  }
  Release_button(BUTTON_HIDE);
  Show_cursor();
}

// ---------------------------------------------------------------- status line

static void Pad(char* text, int length) {
  // text needs room for length + 1 characters. A longer text is cut, because the terminator goes
  // in at length in any case.
  int n = (int)strlen(text);
  for (int i = n; i < length; i++) text[i] = ' ';
  text[length] = 0;
}

void Print_button_label(int index) {
  if (index == BUTTON_COLORS) {
    // Cells are 4 pixels high and run down columns 8 pixels wide, 8 colours to a column. With
    // Palette_offset 0, a point 9 pixels down and 17 across is row 2 of column 2, colour 18.
    int color = Palette_offset + ((Mouse_y - Menu_top - 2) >> 2) + ((Mouse_x - PALETTE_LEFT) / 8) * 8;
    if (color < 0 || color > 255) {
      Clear_status_label();
      return;
    }
    const Rgb& c = Main_page.Palette[color];
    char text[64];
    // The longest text, "Color #255 (255,255,255)", is exactly the 24 characters of a label.
    snprintf(text, sizeof text, "Color #%d (%d,%d,%d)", color, c.R, c.G, c.B);
    Pad(text, LABEL_LENGTH);
    Print_status(text, 0);
    return;
  }
  if (index < 0 || index >= BUTTON_COUNT) {
    Clear_status_label();
    return;
  }
  char text[LABEL_LENGTH + 1];
  Copy_text(text, Button_table[index].Label ? Button_table[index].Label : "", sizeof text);
  Pad(text, LABEL_LENGTH);
  Print_status(text, 0);
}

// ---------------------------------------------------------------- following the state

// The tool button of a drawing operation (family 1), or -1.
static int Tool_button(int op) {
  switch (op) {
    case OP_CONTINUOUS_DRAW:
    case OP_DISCONTINUOUS_DRAW:
    case OP_DOT_DRAW: return BUTTON_FREEHAND;
    case OP_LINE:
    case OP_KNOTTED_LINES:
    case OP_CENTERED_LINES: return BUTTON_LINES;
    case OP_EMPTY_RECTANGLE: return BUTTON_EMPTY_RECTANGLES;
    case OP_FILLED_RECTANGLE: return BUTTON_FILLED_RECTANGLES;
    case OP_EMPTY_CIRCLE:
    case OP_EMPTY_ELLIPSE: return BUTTON_EMPTY_CIRCLES;
    case OP_FILLED_CIRCLE:
    case OP_FILLED_ELLIPSE: return BUTTON_FILLED_CIRCLES;
    case OP_FLOOD_FILL:
    case OP_REPLACE_COLOR: return BUTTON_FLOODFILL;
    case OP_CURVE_3_POINTS:
    case OP_CURVE_4_POINTS: return BUTTON_SPLINES;
    case OP_SPRAY: return BUTTON_SPRAY;
    case OP_POLYGON:
    case OP_POLYFORM: return BUTTON_POLYLINES;
    case OP_FILLED_POLYGON:
    case OP_FILLED_POLYFORM: return BUTTON_POLYFILL;
    case OP_ADJUST_PICTURE: return BUTTON_ADJUST;
    case OP_GRADIENT_SPHERE:
    case OP_GRADIENT_ELLIPSE: return BUTTON_GRAD_SPHERES;
    case OP_GRADIENT_RECTANGLE: return BUTTON_GRAD_RECTANGLES;
    default: return -1;
  }
}

// What the bar showed when it last looked: each widget redraws only when
// the value it shows has changed.
static struct {
  bool Known;
  int Operation, Freehand, Curve, Line;
  bool Magnified, Effects;
  byte Fore, Back;
} Shown;

static bool Magnified() { return Magnifier_on || Current_operation == OP_MAGNIFIER; }

// A drawing tool chosen other than by its button (a brush made by a
// gesture goes back to freehand): its button is pressed as a click would.
static void Follow_operation() {
  int button = Tool_button(Current_operation);
  if (button < 0) return;
  Release_family(button, FAMILY_TEMPORARY);
  Release_family(button, FAMILY_TOOL);
  if (!Button_table[button].Pressed) {
    Draw_button_state(button, true);
    Button_table[button].Pressed = true;
  }
}

void Refresh_menu_bar() {
  if (Window_open) return;
  Follow_paintbrush();
  if (!Shown.Known) {
    Shown = {true,        Current_operation,       Freehand_mode, Curve_mode, Line_mode,
             Magnified(), Any_drawing_effect_on(), Fore_color,    Back_color};
    return;
  }
  bool cursor_shown = Cursor_shown;
  bool hidden = false;
  auto hide = [&] {
    if (!hidden) Hide_cursor();
    hidden = true;
  };
  if (Freehand_mode != Shown.Freehand) {
    hide();
    Draw_menu_sprite(Freehand_mode, Button_table[BUTTON_FREEHAND].X + 1, Button_table[BUTTON_FREEHAND].Y + 1);
    Shown.Freehand = Freehand_mode;
  }
  if (Curve_mode != Shown.Curve) {
    hide();
    Draw_menu_sprite(Curve_mode - 14, Button_table[BUTTON_SPLINES].X + 1, Button_table[BUTTON_SPLINES].Y + 1);
    Shown.Curve = Curve_mode;
  }
  if (Line_mode != Shown.Line) {
    hide();
    Draw_menu_sprite(Line_mode + 3, Button_table[BUTTON_LINES].X + 1, Button_table[BUTTON_LINES].Y + 1);
    Shown.Line = Line_mode;
  }
  if (Current_operation != Shown.Operation) {
    hide();
    Shown.Operation = Current_operation;
    Follow_operation();
  }
  // The magnifier button is pressed while the magnifier is on or being placed.
  bool magnified = Magnified();
  if (magnified != Shown.Magnified) {
    hide();
    Shown.Magnified = magnified;
    if (!magnified) {
      Release_button(BUTTON_MAGNIFIER);
    } else if (!Button_table[BUTTON_MAGNIFIER].Pressed) {
      Draw_button_state(BUTTON_MAGNIFIER, true);
      Button_table[BUTTON_MAGNIFIER].Pressed = true;
    }
  }
  bool effects = Any_drawing_effect_on();
  if (effects != Shown.Effects) {
    hide();
    Draw_button_state(BUTTON_DRAWING_MODES, effects);
    Shown.Effects = effects;
  }
  if (Fore_color != Shown.Fore) {
    hide();
    Mark_color_cell(Shown.Fore, Menu_black);
    Show_fore_color();
    Draw_color_box();
    Mark_fore_color(Menu_white);
    Shown.Fore = Fore_color;
  }
  if (Back_color != Shown.Back) {
    hide();
    Draw_color_box();
    Shown.Back = Back_color;
  }
  if (hidden && cursor_shown) Show_cursor();
}

void Follow_page_state() {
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

// ---------------------------------------------------------------- hooks

void Install_gui_hooks() {
  Upper_hooks.Out_of_memory_box = Out_of_memory_box;
  Upper_hooks.Window_colors_changed = Refresh_window_colors;
}
