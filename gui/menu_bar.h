// The menu bar: the 38-button table, its hit test, pressed/released drawing,
// the radio behaviour of button families, the palette area with the colour
// box, hiding the bar, and the status-line texts.
#pragma once
#include <cstdint>
#include "gui/buttons.h"
#include "core/state.h"
#include "display/status.h"
#include "gui/palette_area.h"

enum Button_shape { AREA = 0, RECTANGLE = 1, UPPER_LEFT = 2, LOWER_RIGHT = 3 };

// Button families: which pressed buttons a click releases.
enum {
  FAMILY_TOOL = 1,       // drawing tools
  FAMILY_TEMPORARY = 2,  // brush grab, lasso, magnifier, pipette
  FAMILY_COMMAND = 3,
  FAMILY_HIDE = 4,
  FAMILY_EFFECTS = 5,  // the drawing-modes button
};

enum { LABEL_SIZE = 24, NO_SHORTCUT = 0xFFFF };

typedef void (*Button_action)();
struct Command;

struct Button {
  int32_t X, Y;           // top-left corner in menu coordinates
  int32_t Width, Height;  // right edge X + Width - 1, bottom edge Y + Height - 1
  bool Pressed;
  byte Shape;                   // Button_shape
  const Command* Left_command;  // what a left / right click runs (gui/commands.h)
  const Command* Right_command;
  int32_t Left_shortcut;  // key code, NO_SHORTCUT until the shortcut file is read
  int32_t Right_shortcut;
  int32_t Left_shortcut2;  // second keys, 0 = none
  int32_t Right_shortcut2;
  Button_action Release_action;
  byte Family;
  const char* Label;  // padded to LABEL_SIZE characters for the status line; "" for the palette area
};
typedef Button Menu_button;

extern Button Button_table[BUTTON_COUNT];

// The bar's image, MENU_PICTURE_WIDTH x MENU_HEIGHT bytes row-major, taken
// from the skin's menu image (again after each skin load); every button
// bevel and icon is drawn into it too, so it carries the pressed states.
extern byte Menu_picture[MENU_PICTURE_WIDTH * MENU_HEIGHT];

// Fills the table: geometry, labels, shapes, families, commands; shortcuts
// none, nothing pressed.  Run once at start-up before the shortcut file.
void Init_buttons();
// Either key of the button's left (which = 1) or right side is `key`.
bool Is_button_key(int index, int which, int key);

// Index 0..37 of the button under (Mouse_x, Mouse_y - Menu_top), or -1.
int Button_under_pointer();
// Releases by family, draws the button pressed, waits for the mouse button
// state to change, marks it pressed and runs its left (which = 1) or right
// command.
void Run_button(int index, int which);
// If pressed: draws it released, clears Pressed, runs its release action.
void Release_button(int index);
// Draws the bevel into the Menu_picture and, with the bar visible, the screen.
void Draw_button_state(int index, bool pressed);
// Copies the Menu_picture to the screen, draws the palette area, the colour
// box and (no window open) the status line.  Nothing when the bar is hidden.
void Draw_menu_bar();
// The label of a button (padded to 24 characters) at column 0; for the
// palette area the colour text of the colour under the pointer, or a cleared
// label area when there is none.
void Print_button_label(int index);
// The hide-tool-bar action (button 37): shows or hides the bar.
void Toggle_menu_bar();

// Paints menu sprite `sprite` (14 x 14) at menu position (x, y), into the
// Menu_picture and, with the bar visible, the screen.
void Draw_menu_sprite(int sprite, int x, int y);
// Backup, then every pixel to `color`; with the stencil on and the setting
// Clear_with_stencil, only the pixels of the stencil's colours.  No redraw.
void Clear_picture(byte color);

// Once per main-loop turn, after the turn's work: the bar looks at what it
// shows (the current operation and the modes of buttons 2, 3 and 4, the
// magnifier, the drawing effects, the fore and back colours, the paintbrush)
// and redraws what changed since it last looked.  Nothing while a window is
// open.
void Refresh_menu_bar();
// The window title and the status line's file name follow unsaved changes
// and the magnifier's factor, whoever changed them.
void Follow_page_state();
// The paintbrush button shows the current paintbrush: redrawn into the
// Menu_picture (and, with the bar visible, the screen) when it changed.
// Refresh_menu_bar and Draw_menu_bar run it.
void Follow_paintbrush();

// Fills the slots of display/hooks.h that the menu bar and the message
// windows serve.
void Install_gui_hooks();
