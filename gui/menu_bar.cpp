// Menu bar machinery: hit test, bevels, family release rules, the palette
// area, the colour box, hiding the bar and the status line.  The table's
// contents and the actions are in button_actions.cpp.
#include "gui/menu_bar.h"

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
#include "drawing/engine.h"
#include "display/status.h"

Button Button_table[BUTTON_COUNT];
enum { LABEL_LENGTH = 24 };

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
    default:
      break;
  }
}

void Draw_menu_sprite(int sprite, int x, int y) {
  if (sprite < 0 || sprite >= MENU_SPRITE_COUNT) return;
  for (int j = 0; j < SPRITE_SIZE; j++)
    for (int i = 0; i < SPRITE_SIZE; i++) Menu_pixel(x + i, y + j, Menu_sprites[sprite][j * SPRITE_SIZE + i]);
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
    if (Magnifier_offset_y > Main_page.Height - Magnifier_height) Magnifier_offset_y = Main_page.Height - Magnifier_height;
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
  int n = (int)strlen(text);
  for (int i = n; i < length; i++) text[i] = ' ';
  text[length] = 0;
}

void Print_button_label(int index) {
  if (index == BUTTON_COLORS) {
    int color = Palette_offset + ((Mouse_y - Menu_top - 2) >> 2) + ((Mouse_x - PALETTE_LEFT) / 8) * 8;
    if (color < 0 || color > 255) {
      Clear_status_label();
      return;
    }
    const Rgb& c = Main_page.Palette[color];
    char text[64];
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

// ---------------------------------------------------------------- hooks


void Install_gui_hooks() {
  Upper_hooks.Release_button = Release_button;
  Upper_hooks.Draw_button_state = Draw_button_state;
  Upper_hooks.Run_button = Run_button;
  Upper_hooks.Draw_menu_bar = Draw_menu_bar;
  Upper_hooks.Palette_cells_changed = Resize_colors_button;
  Upper_hooks.Confirm_box = Confirm_box;
  Upper_hooks.Warning_box = Warning_box;
  Upper_hooks.Out_of_memory_box = Out_of_memory_box;
  Upper_hooks.Exchange_page_selectors = Exchange_page_selectors;
}
