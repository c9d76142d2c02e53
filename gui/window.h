// The window toolkit: one modal window at a time, centred on the screen,
// with numbered gadgets, the event poll that returns them, bevelled frames
// and 8x8 text.
#pragma once
#include <cstdint>
#include "core/state.h"
#include "display/status.h"
#include "gui/palette_area.h"

struct Window_button {
  int Number;
  int32_t X, Y, Width, Height;
  int32_t Shortcut;  // key code, 0xFFFF = none
  Window_button* Next;
};
struct Window_palette {
  int Number;
  int32_t X, Y;
  Window_palette* Next;
};
struct Window_scroller {
  int Number;
  int32_t X, Y, Height;
  int32_t Count;     // number of positions
  int32_t Visible;   // positions shown at once
  int32_t Position;  // first visible position, 0 .. Count - Visible
  int32_t Cursor_height;
  Window_scroller* Next;
  bool Wraps;  // an arrow at the end goes round to the other end
};
struct Window_zone {
  int Number;
  int32_t X, Y, Width, Height;
  Window_zone* Next;
};

extern int Gadget_count;
extern Window_button* Window_buttons;  // newest first
extern Window_palette* Window_palettes;
extern Window_scroller* Window_scrollers;
extern Window_zone* Window_zones;
extern int Click_detail;    // 1 left / 2 right (buttons, keys); scroller: 1 up, 2 down, 3 track
extern int Scroller_value;  // position given by the last hit on a scroller

// ---------------------------------------------------------------- drawing
// Window coordinates unless said otherwise.
void Frame(int x, int y, int w, int h, byte edge_tl, byte edge_br, byte corner_tr_bl, byte corner_tl, byte corner_br);
void Plain_frame(int x, int y, int w, int h, byte c);
void Sunken_frame(int x, int y, int w, int h);
void Raised_frame(int x, int y, int w, int h);
void Double_frame(int x, int y, int w, int h);
// Fills a block of the window.
void Window_block(int x, int y, int w, int h, byte c);
void Window_pixel(int x, int y, byte c);
// Screen coordinates; whole 8x8 cells, paper included, clipped to the screen.
void Print_text(int x, int y, const char* text, byte ink, byte paper);
void Print_window_text(int x, int y, const char* text, byte ink, byte paper);
void Print_char(int x, int y, byte c, byte ink, byte paper);

// ---------------------------------------------------------------- window and gadgets
// The open window's rectangle (Window_open, in display/status.h, says
// whether there is one).
extern int Window_x, Window_y, Window_width, Window_height;
// Menu_visible and Menu_top as they were when the window opened (the window
// itself runs with the bar counted as hidden).
extern bool Saved_menu_visible;
extern int Saved_menu_top;

// The window's face at Window_x, Window_y: background, frames, title rule
// and centred title.
void Draw_window_face(int width, int height, const char* title);
void Open_window(int width, int height, const char* title);
// Frees the gadgets, restores the menu state, redraws picture and menu bar,
// clears Key and Mouse_buttons and drops the input held (Drop_held_input).
void Close_window();
// While a window is open, after Derive_menu_colors: renumbers the window and
// the menu bar on screen from the previous to the new interface colours.
void Refresh_window_colors();
// Redraws the visible picture but not under the open window nor the menu
// bar (after its pixels were renumbered).
void Redraw_picture_under_window();
// The new gadget's number is Gadget_count after the call; an inactive
// button consumes a number but is never returned.
void Add_button(int x, int y, int w, int h, const char* label, int underline, bool active, int shortcut);
void Draw_button(int x, int y, int w, int h, const char* label, int underline, bool active);
Window_palette* Add_palette(int x, int y);
void Draw_palette(int x, int y);
Window_scroller* Add_scroller(int x, int y, int height, int count, int visible, int position);
// Cursor height for the scroller's current Count and Visible.
void Compute_scroller_cursor(Window_scroller* scroller);
// Redraws track and cursor after Position, Count or Visible changed.
void Draw_scroller_cursor(Window_scroller* scroller);
Window_zone* Add_zone(int x, int y, int w, int h);
// Add_zone(x, y, 8 * characters + 3, 11) with a sunken frame.
Window_zone* Add_input_zone(int x, int y, int characters);
void Print_in_zone(Window_zone* zone, const char* text);
// Marks first..last in the strips of a palette gadget.
void Palette_marks(Window_palette* palette, int first, int last);
void Clear_palette_marks(Window_palette* palette);
// Colour of the palette cell under the pointer (valid when the hit test
// returned the palette).
int Palette_cell_under_pointer(Window_palette* palette);

// One input poll; gadget number used, 0 for nothing, -1 for a click outside.
int Window_event();

// ---------------------------------------------------------------- the standard pair and loops
// Where one button of the pair goes; the pair is 14 pixels high.
struct Button_place {
  int X, Y, Width;
};
enum Pair_order { OK_FIRST, CANCEL_FIRST };
// Adds "OK" (Enter) and "Cancel" (Esc) as the next two gadgets, in `order`.
void Add_ok_cancel(Pair_order order, Button_place ok, Button_place cancel);
// A window's reaction to one Window_event result (gadget number, 0 or -1).
typedef void (*Gadget_routine)(int gadget);
// Polls Window_event until gadget `ok` or `cancel` is used, handing every
// other result to `handle`; true for `ok`.  The window stays open.
bool Run_ok_cancel(int ok, int cancel, Gadget_routine handle);
// Polls Window_event until a gadget is used; returns its number.
int Wait_gadget();
// Drags the window by its title bar while a button is held.
void Move_window(int grab_x, int grab_y);
// Colour picked on the palette or anywhere on screen with the left button;
// -1 for the right button or Esc.
int Wait_palette_click(Window_palette* palette);
// Colour under the pointer anywhere on screen; *button 0 when cancelled.
int Pick_screen_color(int* button);
