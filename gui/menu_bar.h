// The menu bar: the 38-button table, its hit test, pressed/released drawing,
// the radio behaviour of button families, the palette area with the colour
// box, hiding the bar, and the status-line texts.
#pragma once
#include <cstdint>
#include "core/state.h"

enum Button_shape { AREA = 0, RECTANGLE = 1, UPPER_LEFT = 2, LOWER_RIGHT = 3 };

// Button families: which pressed buttons a click releases.
enum {
  FAMILY_TOOL = 1,       // drawing tools
  FAMILY_TEMPORARY = 2,  // brush grab, lasso, magnifier, pipette
  FAMILY_COMMAND = 3,
  FAMILY_HIDE = 4,
  FAMILY_EFFECTS = 5,    // the drawing-modes button
};

enum { LABEL_SIZE = 24, BUTTON_COUNT = 38, MENU_HEIGHT = 44, MENU_PICTURE_WIDTH = 254, NO_SHORTCUT = 0xFFFF };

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

typedef void (*Button_action)();

struct Button {
  int32_t X, Y;           // top-left corner in menu coordinates
  int32_t Width, Height;  // right edge X + Width - 1, bottom edge Y + Height - 1
  bool Pressed;
  byte Shape;             // Button_shape
  Button_action Left_action;
  Button_action Right_action;
  int32_t Left_shortcut;  // key code, NO_SHORTCUT until the shortcut file is read
  int32_t Right_shortcut;
  Button_action Release_action;
  byte Family;
  const char* Label;      // padded to LABEL_SIZE characters for the status line; "" for the palette area
};
typedef Button Menu_button;

extern Button Button_table[BUTTON_COUNT];

// The skin's menu image, MENU_PICTURE_WIDTH x MENU_HEIGHT bytes row-major,
// filled by the skin loader; every button bevel is drawn into it too, so it
// carries the pressed states.
extern byte Menu_picture[MENU_PICTURE_WIDTH * MENU_HEIGHT];

// First colour shown in the palette area, a multiple of 8.
extern int Palette_offset;
// 8 * ((Screen_width - 255) / 8), at most 256.
extern int Palette_cells;

// Fills the table: geometry, labels, shapes, families, actions; shortcuts
// none, nothing pressed.  Run once at start-up before the shortcut file.
void Init_buttons();

// Recomputes Palette_cells and the palette area's width for the current
// Screen_width, moving Palette_offset so that Fore_color stays shown.  Every
// change of video mode calls it (the bar also checks lazily when drawn).
void Update_palette_cells();

// Index 0..37 of the button under (Mouse_x, Mouse_y - Menu_top), or -1.
int Button_under_pointer();
// Releases by family, draws the button pressed, waits for the mouse button
// state to change, marks it pressed and runs its left (which = 1) or right
// action.
void Run_button(int index, int which);
// If pressed: draws it released, clears Pressed, runs its release action.
void Release_button(int index);
// Draws the bevel into the Menu_picture and, with the bar visible, the screen.
void Draw_button_state(int index, bool pressed);
// Copies the Menu_picture to the screen, draws the palette area, the colour
// box and (no window open) the status line.  Nothing when the bar is hidden.
void Draw_menu_bar();
void Draw_palette_area();
// Draws the mark around Fore_color's cell in `color` (Menu_white shows,
// Menu_black erases).  Nothing if the cell is not shown.
void Mark_fore_color(byte color);
void Draw_color_box();
// Scrolls the palette area so that Fore_color is shown (call after any change
// of Fore_color not made in the palette area).
void Show_fore_color();

// Colour number of the palette cell under the pointer, or -1 for a gap (with
// Separate_colors) or past colour 255.
int Palette_color_under_pointer();

// Status line: text at screen (18 + 8 * column, Status_y), Menu_black on
// Menu_light.
void Print_status(const char* text, int column);
// The label of a button (padded to 24 characters) at column 0; for the
// palette area the colour text of the colour under the pointer, or a cleared
// label area when there is none.
void Print_button_label(int index);
// Clears the label area (18, Status_y, 192 x 8).
void Clear_status_label();
// "X:       Y:" with the picture point under the pointer, plus the colour
// for the replace-colour and pipette operations.
void Print_coordinates();
// Clears (224, Status_y, 96 x 8) and prints Main_page.File_name against the
// screen's right edge.
void Print_file_name();

// The hide-tool-bar action (button 37): shows or hides the bar.
void Toggle_menu_bar();

// Paints menu sprite `sprite` (14 x 14) at menu position (x, y), into the
// Menu_picture and, with the bar visible, the screen.
void Draw_menu_sprite(int sprite, int x, int y);
// Moves Palette_offset by `colors` (a multiple of 8) within its limits and
// redraws the area; nothing when the whole palette is shown.
void Scroll_palette(int colors);
// Fore_color with its marks, scrolling and colour box / Back_color with the
// colour box.  They hide and show the cursor.
void Set_fore_color(int color);
void Set_back_color(int color);
// Backup, then every pixel to `color`; with the stencil on and the setting
// Clear_with_stencil, only the pixels of the stencil's colours.  No redraw.
void Clear_picture(byte color);
