// The status line, the menu bar's place on the screen, the interface colours
// and text in the font.  The bar itself (its image, buttons and palette
// area) is the interface's (gui/menu_bar.h, gui/palette_area.h); the button
// numbers below are only named there.
#pragma once
#include <cstdint>
#include "core/state.h"

enum { BUTTON_COUNT = 38, MENU_HEIGHT = 44, MENU_PICTURE_WIDTH = 254, PALETTE_LEFT = 255 };

// Button numbers the menu bar's units name.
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

// Interface colours (palette indexes of Main_page's palette), chosen by the
// colour matching (palette/color_match.h) from every new palette.
extern byte Menu_black;  // 0 until the first derivation
extern byte Menu_dark;   // 25
extern byte Menu_light;  // 7
extern byte Menu_white;  // 15
extern byte Menu_trans;  // 1

// A toolkit window is open and owns the screen (kept by the window
// toolkit): whatever would draw over it waits for its close.
extern bool Window_open;

// Text in the font at screen (x, y), clipped to the screen.
void Print_text(int x, int y, const char* text, byte ink, byte paper);

// The whole bar is shown on the screen.
bool Bar_on_screen();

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

