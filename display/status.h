// The status line, the menu bar's place on the screen, the interface colours
// and text in the font.  The bar itself (its image, buttons and palette
// area) is the interface's (gui/menu_bar.h, gui/palette_area.h, button
// numbers in gui/buttons.h).
#pragma once
#include <cstdint>
#include "core/state.h"

enum { MENU_HEIGHT = 44, MENU_PICTURE_WIDTH = 254, PALETTE_LEFT = 255 };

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
