// Menu bar machinery: hit test, bevels, family release rules, the palette
// area, the colour box, hiding the bar and the status line.  The table's
// contents and the actions are in button_actions.cpp.
#include "gui/menu_bar.h"

#include <cstdio>
#include <cstring>

#include "config/settings.h"
#include "config/skin.h"
#include "core/input.h"
#include "core/operation.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "display/view.h"
#include "gui/window.h"
#include "palette/color_match.h"

Button Button_table[BUTTON_COUNT];
byte Menu_picture[MENU_PICTURE_WIDTH * MENU_HEIGHT];
int Palette_offset;
int Palette_cells = 256;

enum { LABEL_LENGTH = 24, PALETTE_LEFT = 255 };

// Screen width Palette_cells was last computed for.
static int Cells_width = -1;

void Update_palette_cells() {
  int cells = 8 * ((Screen_width - PALETTE_LEFT) / 8);
  if (cells > 256) cells = 256;
  if (cells < 8) cells = 8;
  Palette_cells = cells;
  Button_table[BUTTON_COLORS].Width = Screen_width - 254;
  Palette_offset &= ~7;
  while (Fore_color < Palette_offset) Palette_offset -= 8;
  while (Fore_color >= Palette_offset + Palette_cells) Palette_offset += 8;
  if (Palette_offset > 256 - Palette_cells) Palette_offset = 256 - Palette_cells;
  if (Palette_offset < 0) Palette_offset = 0;
  Cells_width = Screen_width;
}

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
  Button_action action = which == 1 ? Button_table[index].Left_action : Button_table[index].Right_action;
  if (action) action();
}

void Release_button(int index) {
  if (index < 0 || index >= BUTTON_COUNT || !Button_table[index].Pressed) return;
  Draw_button_state(index, false);
  Button_table[index].Pressed = false;
  if (Button_table[index].Release_action) Button_table[index].Release_action();
}

// ---------------------------------------------------------------- palette area

static bool Bar_on_screen() { return Menu_visible && Menu_top + MENU_HEIGHT <= Screen_height; }

void Draw_palette_area() {
  if (!Bar_on_screen()) return;
  if (Cells_width != Screen_width) Update_palette_cells();
  Fill_screen_block(254, Menu_top, Screen_width - 254, 35, Menu_black);
  int size_x = Settings.Separate_colors ? 7 : 8, size_y = Settings.Separate_colors ? 3 : 4;
  for (int i = 0; i < Palette_cells && Palette_offset + i < 256; i++)
    Fill_screen_block(PALETTE_LEFT + 8 * (i / 8), Menu_top + 2 + 4 * (i % 8), size_x, size_y, (byte)(Palette_offset + i));
  Mark_fore_color(Menu_white);
}

void Mark_fore_color(byte color) {
  if (!Bar_on_screen()) return;
  int n = Fore_color - Palette_offset;
  if (n < 0 || n >= Palette_cells) return;
  int cx = 8 * (n / 8), ry = 4 * (n % 8);
  int top = Menu_top;
  if (Settings.Separate_colors) {
    for (int x = 254 + cx; x <= 262 + cx; x++) {
      Put_screen_pixel(x, top + ry + 1, color);
      Put_screen_pixel(x, top + ry + 5, color);
    }
    for (int r = 2; r <= 4; r++) {
      Put_screen_pixel(254 + cx, top + ry + r, color);
      Put_screen_pixel(262 + cx, top + ry + r, color);
    }
  } else if (color == Menu_black) {
    Fill_screen_block(255 + cx, top + 2 + ry, 8, 4, Fore_color);
  } else {
    for (int x = 255 + cx; x <= 262 + cx; x++) {
      Put_screen_pixel(x, top + ry + 2, (x & 1) ? Menu_white : Menu_black);
      Put_screen_pixel(x, top + ry + 5, (x & 1) ? Menu_black : Menu_white);
    }
    for (int r = ry + 3; r <= ry + 4; r++) {
      int xs[2] = {255 + cx, 262 + cx};
      for (int x : xs) Put_screen_pixel(x, top + r, ((r + x) & 1) ? Menu_white : Menu_black);
    }
  }
}

void Draw_color_box() {
  if (!Bar_on_screen()) return;
  Fill_screen_block(237, Menu_top + 1, 16, 7, Back_color);
  Fill_screen_block(241, Menu_top + 2, 8, 5, Fore_color);
}

void Show_fore_color() {
  if (Cells_width != Screen_width) Update_palette_cells();
  int offset = Palette_offset;
  if (Palette_cells >= 256) {
    offset = 0;
  } else {
    while (Fore_color < offset) offset -= 8;
    while (Fore_color >= offset + Palette_cells) offset += 8;
  }
  if (offset != Palette_offset) {
    Palette_offset = offset;
    Hide_cursor();
    Draw_palette_area();
    Show_cursor();
  }
}

void Scroll_palette(int colors) {
  if (Cells_width != Screen_width) Update_palette_cells();
  if (Palette_cells < 256) {
    int offset = Palette_offset + colors;
    if (offset > 256 - Palette_cells) offset = 256 - Palette_cells;
    if (offset < 0) offset = 0;
    if (offset != Palette_offset) {
      Palette_offset = offset;
      Hide_cursor();
      Draw_palette_area();
      Show_cursor();
    }
  }
}

int Palette_color_under_pointer() {
  if (Cells_width != Screen_width) Update_palette_cells();
  int px = Mouse_x - PALETTE_LEFT, py = Mouse_y - Menu_top - 2;
  if (px < 0 || py < 0 || py >= 32) return -1;
  if (Settings.Separate_colors && (px % 8 == 7 || py % 4 == 3)) return -1;
  int color = Palette_offset + 8 * (px / 8) + py / 4;
  if (px / 8 >= Palette_cells / 8 || color > 255) return -1;
  return color;
}

void Set_fore_color(int color) {
  Hide_cursor();
  Mark_fore_color(Menu_black);
  Fore_color = (byte)color;
  Show_fore_color();
  Draw_color_box();
  Mark_fore_color(Menu_white);
  Show_cursor();
}

void Set_back_color(int color) {
  Back_color = (byte)color;
  Hide_cursor();
  Draw_color_box();
  Show_cursor();
}

// ---------------------------------------------------------------- whole bar

void Draw_menu_bar() {
  if (!Bar_on_screen()) return;
  if (Cells_width != Screen_width) Update_palette_cells();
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

void Print_status(const char* text, int column) {
  if (!Bar_on_screen()) return;
  Print_text(18 + 8 * column, Status_y, text, Menu_black, Menu_light);
}

void Clear_status_label() {
  if (!Bar_on_screen()) return;
  Fill_screen_block(18, Status_y, 192, 8, Menu_light);
}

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

void Print_coordinates() {
  if (!Bar_on_screen()) return;
  if (Current_operation == OP_REPLACE_COLOR || Current_operation == OP_PIPETTE)
    Print_status("X:       Y:       (    )", 0);
  else
    Print_status("X:       Y:             ", 0);
  Show_coordinates();
}

void Print_file_name() {
  if (!Bar_on_screen() || Screen_width <= 224) return;
  // The whole name area: a shorter name must not leave the end of a longer one.
  Fill_screen_block(224, Status_y, Screen_width - 224, 8, Menu_light);
  // A long name shows its end, kept clear of the label area.
  int room = (Screen_width - 224) / 8;
  const char* name = Main_page.File_name;
  int length = (int)strlen(name);
  if (length > room) {
    name += length - room;
    length = room;
  }
  Print_text(Screen_width - 8 * length, Status_y, name, Menu_black, Menu_light);
}
