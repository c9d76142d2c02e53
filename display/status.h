// The status line and the menu bar's layout: the button numbers, the menu
// image, the palette area with its colour box, and text in the font.  The
// buttons' table and behaviour are the menu bar's (gui/menu_bar.h).
#pragma once
#include <cstdint>
#include "core/state.h"

enum { BUTTON_COUNT = 38, MENU_HEIGHT = 44, MENU_PICTURE_WIDTH = 254, PALETTE_LEFT = 255 };

// Button numbers other units name.
enum {
  BUTTON_PAINTBRUSH = 0,
  BUTTON_ADJUST = 1,
  BUTTON_FREEHAND = 2,
  BUTTON_SPLINES = 3,
  BUTTON_LINES = 4,
  BUTTON_SPRAY = 5,
  BUTTON_FLOODFILL = 6,
  BUTTON_POLYLINES = 7,
  BUTTON_POLYFILL = 8,
  BUTTON_EMPTY_RECTANGLES = 9,
  BUTTON_FILLED_RECTANGLES = 10,
  BUTTON_EMPTY_CIRCLES = 11,
  BUTTON_FILLED_CIRCLES = 12,
  BUTTON_GRAD_RECTANGLES = 13,
  BUTTON_GRADATION = 14,
  BUTTON_GRAD_SPHERES = 15,
  BUTTON_BRUSH_GRAB = 16,
  BUTTON_LASSO = 17,
  BUTTON_BRUSH_EFFECTS = 18,
  BUTTON_DRAWING_MODES = 19,
  BUTTON_TEXT = 20,
  BUTTON_MAGNIFIER = 21,
  BUTTON_PIPETTE = 22,
  BUTTON_SCREEN_SIZE = 23,
  BUTTON_PAGE = 24,
  BUTTON_SAVE = 25,
  BUTTON_LOAD = 26,
  BUTTON_SETTINGS = 27,
  BUTTON_CLEAR = 28,
  BUTTON_HELP = 29,
  BUTTON_UNDO = 30,
  BUTTON_KILL = 31,
  BUTTON_QUIT = 32,
  BUTTON_PALETTE = 33,
  BUTTON_PALETTE_LEFT = 34,
  BUTTON_PALETTE_RIGHT = 35,
  BUTTON_COLORS = 36,
  BUTTON_HIDE = 37,
};

// The skin's menu image, MENU_PICTURE_WIDTH x MENU_HEIGHT bytes row-major,
// filled by the skin loader; every button bevel is drawn into it too, so it
// carries the pressed states.
extern byte Menu_picture[MENU_PICTURE_WIDTH * MENU_HEIGHT];

// First colour shown in the palette area, a multiple of 8.
extern int Palette_offset;
// 8 * ((Screen_width - 255) / 8), at most 256.
extern int Palette_cells;

// Interface colours (palette indexes of Main_page's palette), chosen by the
// colour matching (palette/color_match.h) from every new palette.
extern byte Menu_black;  // 0 until the first derivation
extern byte Menu_dark;   // 25
extern byte Menu_light;  // 7
extern byte Menu_white;  // 15
extern byte Menu_trans;  // 1

// The open toolkit window (kept by the window toolkit, read by whatever
// must not draw over it or must recolour it).
extern bool Window_open;
extern int Window_x, Window_y, Window_width, Window_height;
// Menu_visible and Menu_top as they were when the window opened (the window
// itself runs with the bar counted as hidden).
extern bool Saved_menu_visible;
extern int Saved_menu_top;

// Text in the font at screen (x, y), clipped to the screen.
void Print_text(int x, int y, const char* text, byte ink, byte paper);

// Recomputes Palette_cells and the palette area's width for the current
// Screen_width, moving Palette_offset so that Fore_color stays shown.  Every
// change of video mode calls it (the bar also checks lazily when drawn).
void Update_palette_cells();
// Update_palette_cells when Screen_width changed since it last ran.
void Check_palette_cells();
// The whole bar is shown on the screen.
bool Bar_on_screen();

void Draw_palette_area();
// Draws the mark around Fore_color's cell in `color` (Menu_white shows,
// Menu_black erases).  Nothing if the cell is not shown.
void Mark_fore_color(byte color);
// The same around the cell of colour `cell`.
void Mark_color_cell(int cell, byte color);
void Draw_color_box();
// Scrolls the palette area so that Fore_color is shown (call after any change
// of Fore_color not made in the palette area).
void Show_fore_color();

// Colour number of the palette cell under the pointer, or -1 for a gap (with
// Separate_colors) or past colour 255.
int Palette_color_under_pointer();

// Moves Palette_offset by `colors` (a multiple of 8) within its limits and
// redraws the area; nothing when the whole palette is shown.
void Scroll_palette(int colors);
// Fore_color with its marks, scrolling and colour box / Back_color with the
// colour box.  They hide and show the cursor.
void Set_fore_color(int color);
void Set_back_color(int color);
// Status line: text at screen (18 + 8 * column, Status_y), Menu_black on
// Menu_light.
void Print_status(const char* text, int column);
// Clears the label area (18, Status_y, 192 x 8).
void Clear_status_label();
// Clears the status line from x 224 and prints Main_page.File_name against
// the screen's right edge: "*" before it for unsaved changes, and the
// magnifier's factor ("x4 ") while the magnifier is on.
void Print_file_name();
// A message across the whole status line (what a command did); it stays
// while the pointer stays where it was (Status_message.Held), and the main
// loop rewrites the line once the pointer moves.
void Print_status_message(const char* text);
struct Status_message_record {
  bool Held;
  int Mouse_x, Mouse_y;  // where the pointer was
};
extern Status_message_record Status_message;

