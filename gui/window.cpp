// Window toolkit: frames, text, gadgets and the event poll of the one modal
// window that can be open at a time.
#include "gui/window.h"

#include "display/hooks.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "core/settings.h"
#include "display/skin_data.h"
#include "display/input.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "display/view.h"
#include "gui/menu_bar.h"
#include "palette/color_match.h"
#include "platform/platform.h"
#include "display/status.h"

// Gadgets are numbered from 1 in the order they are created, whatever their kind, and inactive
// buttons use up a number too. Callers compare these numbers with what Window_event returns, so
// adding a gadget in the middle of a window shifts all later numbers.
int Gadget_count;
// One linked list for each kind of gadget, newest first. Free_gadgets deletes them, so a pointer
// from an Add_ function is dead once the window closes or another one opens.
Window_button* Window_buttons;
Window_palette* Window_palettes;
Window_scroller* Window_scrollers;
Window_zone* Window_zones;
// How the last gadget was used. A clicked button leaves the mouse buttons, a shortcut 1 or 2 (with
// Shift), a scroller 1 (up arrow), 2 (down arrow), 3 (track or wheel) or 0 (did not move). Palette
// and zone hits leave the earlier value.
int Click_detail;
// The new Position of the scroller that moved last; meaningful only when Window_event has just
// returned a scroller's number.
int Scroller_value;

// Menu state as it was when the window opened.
static int Saved_cursor_shape;
static bool Saved_preview_off;

// ---------------------------------------------------------------- drawing

void Window_pixel(int x, int y, byte c) {
  int sx = Window_x + x, sy = Window_y + y;
  if (sx < 0 || sy < 0 || sx >= Screen_width || sy >= Screen_height) return;
  Put_screen_pixel(sx, sy, c);
}

// Cuts the rectangle to the screen; false when nothing of it is left.
static bool Clip_to_screen(int* x, int* y, int* w, int* h) {
  // The left and top cuts come first, because the right and bottom cuts measure from the corrected
  // corner. With x = -3 and w = 10 the rectangle becomes x = 0, w = 7.
  if (*x < 0) {
    *w += *x;
    *x = 0;
  }
  if (*y < 0) {
    *h += *y;
    *y = 0;
  }
  if (*x + *w > Screen_width) *w = Screen_width - *x;
  if (*y + *h > Screen_height) *h = Screen_height - *y;
  return *w > 0 && *h > 0;
}

// Takes window coordinates like the other drawing helpers. Sizes of zero or less draw nothing, so
// callers may pass computed sizes unchecked.
void Window_block(int x, int y, int w, int h, byte c) {
  int sx = Window_x + x, sy = Window_y + y;
  if (Clip_to_screen(&sx, &sy, &w, &h)) Fill_screen_block(sx, sy, w, h, c);
}

// The edges stop one pixel short of the corners, which are set separately so that each can have
// its own colour. A side of 1 or 2 pixels has no edge part, only corners; where corners coincide
// the last one drawn wins, ending with corner_br.
void Frame(int x, int y, int w, int h, byte edge_tl, byte edge_br, byte corner_tr_bl, byte corner_tl, byte corner_br) {
  if (w <= 0 || h <= 0) return;
  if (w > 2) {
    Window_block(x + 1, y, w - 2, 1, edge_tl);
    Window_block(x + 1, y + h - 1, w - 2, 1, edge_br);
  }
  if (h > 2) {
    Window_block(x, y + 1, 1, h - 2, edge_tl);
    Window_block(x + w - 1, y + 1, 1, h - 2, edge_br);
  }
  Window_pixel(x, y, corner_tl);
  Window_pixel(x + w - 1, y, corner_tr_bl);
  Window_pixel(x, y + h - 1, corner_tr_bl);
  Window_pixel(x + w - 1, y + h - 1, corner_br);
}

void Plain_frame(int x, int y, int w, int h, byte c) { Frame(x, y, w, h, c, c, c, c, c); }

void Sunken_frame(int x, int y, int w, int h) {
  Frame(x, y, w, h, Menu_dark, Menu_white, Menu_light, Menu_dark, Menu_white);
}

void Raised_frame(int x, int y, int w, int h) {
  Frame(x, y, w, h, Menu_white, Menu_dark, Menu_light, Menu_white, Menu_dark);
}

void Double_frame(int x, int y, int w, int h) {
  Sunken_frame(x, y, w, h);
  Raised_frame(x + 1, y + 1, w - 2, h - 2);
}

void Print_window_text(int x, int y, const char* text, byte ink, byte paper) {
  Print_text(Window_x + x, Window_y + y, text, ink, paper);
}

void Print_char(int x, int y, byte c, byte ink, byte paper) {
  char text[2] = {(char)c, 0};
  // The character is its own terminator here, so the glyph is drawn pixel by pixel. Font holds one
  // byte per pixel and is indexed column first, hence col * 8 + row.
  if (c == 0) {
    // Glyph 0 cannot travel in a string.
    for (int row = 0; row < 8; row++)
      for (int col = 0; col < 8; col++) Window_pixel(x + col, y + row, Font[col * 8 + row] ? ink : paper);
    return;
  }
  Print_window_text(x, y, text, ink, paper);
}

// ---------------------------------------------------------------- window

int Window_x, Window_y, Window_width, Window_height;
// The bar as it was before the window. While a window is open Menu_visible and Menu_top say there
// is no bar, so code that needs the bar still standing on the screen reads these two instead.
bool Saved_menu_visible;
int Saved_menu_top;

template <typename Gadget>
static void Free_list(Gadget*& list) {
  while (list) {
    // Next must be read before the delete. The list head is passed by reference, so it ends up
    // null and the list can be filled again at once.
    Gadget* next = list->Next;
    delete list;
    list = next;
  }
}

static void Free_gadgets() {
  Free_list(Window_buttons);
  Free_list(Window_palettes);
  Free_list(Window_scrollers);
  Free_list(Window_zones);
}

// Draws at Window_x, Window_y, which must be set beforehand. The title is centred at 8 pixels a
// character: 10 characters in a width of 200 start at (200 - 80) / 2 = 60. The groove at rows 11
// and 12 marks the end of the strip by which Window_event lets the window be dragged.
void Draw_window_face(int width, int height, const char* title) {
  Window_block(2, 2, width - 4, height - 4, Menu_light);
  Plain_frame(0, 0, width, height, Menu_black);
  Raised_frame(1, 1, width - 2, height - 2);
  Window_block(8, 11, width - 16, 1, Menu_dark);
  Window_block(8, 12, width - 16, 1, Menu_white);
  Print_window_text((width - 8 * (int)strlen(title)) / 2, 3, title, Menu_black, Menu_light);
}

// Leaves the cursor hidden, so the caller can add its gadgets before showing it. Only one earlier
// menu state is kept: a second call before Close_window would replace it with the state of the
// open window.
void Open_window(int width, int height, const char* title) {
  Hide_cursor();
  Window_x = (Screen_width - width) >> 1;
  Window_y = (Screen_height - height) >> 1;
  Window_width = width;
  Window_height = height;
  Cursor_held = true;
  Window_open = true;

  Draw_window_face(width, height, title);

  Saved_menu_visible = Menu_visible;
  Saved_menu_top = Menu_top;
  Saved_cursor_shape = Cursor_shape;
  Saved_preview_off = Paintbrush_preview_off;
  // With no bar and Menu_top at the bottom edge, the menu variables describe a screen without a
  // menu for as long as the window is open. This must come after the saves above.
  Menu_visible = false;
  Menu_top = Screen_height;
  Cursor_shape = CURSOR_ARROW;
  Paintbrush_preview_off = true;

  // Numbering restarts with empty lists, so the first gadget added after this call is number 1.
  Free_gadgets();
  Gadget_count = 0;
}

void Close_window() {
  Hide_cursor();
  Paintbrush_preview_off = Saved_preview_off;
  Free_gadgets();
  Cursor_held = false;
  Window_open = false;
  // The status line is refreshed on the next turn of the main loop.
  Upper_hooks.Reset_main_loop();
  // The state from before the window has to be back before the redraws below, which would
  // otherwise run with the bar switched off.
  Menu_top = Saved_menu_top;
  Menu_visible = Saved_menu_visible;
  Cursor_shape = Saved_cursor_shape;
  Screen_to_picture();
  Redraw_picture();
  Draw_menu_bar();
  // Forgets the key or click that closed the window, so that it does not also act on what runs
  // next.
  Key = 0;
  Mouse_buttons = 0;
  Drop_held_input();
}

// Puts the menu state of before the window back for a moment (redraws under
// the window) or returns to the window's.
static void Menu_state_of_picture(bool on) {
  Menu_visible = on ? Saved_menu_visible : false;
  Menu_top = on ? Saved_menu_top : Screen_height;
}

// ---------------------------------------------------------------- buttons

static void Button_face(int x, int y, int w, int h, const char* label, int underline, bool active) {
  // The outer frame lies one pixel outside the given rectangle, so neighbouring buttons need room
  // for it. An inactive button paints that frame in the background colour, which also wipes the
  // black one when an active button is redrawn as inactive.
  Raised_frame(x, y, w, h);
  byte ink;
  if (active) {
    Frame(x - 1, y - 1, w + 2, h + 2, Menu_black, Menu_black, Menu_dark, Menu_dark, Menu_dark);
    ink = Menu_black;
  } else {
    Plain_frame(x - 1, y - 1, w + 2, h + 2, Menu_light);
    ink = Menu_dark;
  }
  int length = (int)strlen(label);
  // Centres the label, an odd remainder going to the left: two characters in a width of 30 start
  // at (30 - 16 + 1) >> 1 = 7. The difference is shifted as unsigned, so the label must fit the
  // button.
  int xl = x + (int)((unsigned)(w - 8 * length + 1) >> 1);
  int yl = y + ((h - 7) >> 1);
  Print_window_text(xl, yl, label, ink, Menu_light);
  // `underline` counts letters from 1, with 0 for none: 2 puts the line under the second letter,
  // at xl + 8.
  if (underline > 0) Window_block(xl + 8 * (underline - 1), yl + 8, 8, 1, Menu_dark);
}

// An inactive button is drawn and numbered but not listed, so it can be neither clicked nor
// reached by its shortcut, while the gadgets after it keep the same numbers either way.
void Add_button(int x, int y, int w, int h, const char* label, int underline, bool active, int shortcut) {
  Gadget_count++;
  if (active) {
    Window_button* b = new (std::nothrow) Window_button{Gadget_count, x, y, w, h, shortcut, Window_buttons};
    if (b) Window_buttons = b;
  }
  Button_face(x, y, w, h, label, underline, active);
}

// Takes a number like Add_button but never lists the button, so Window_event does not report it
// even when it is drawn active.
void Draw_button(int x, int y, int w, int h, const char* label, int underline, bool active) {
  Gadget_count++;
  Button_face(x, y, w, h, label, underline, active);
}

// ---------------------------------------------------------------- palettes

void Draw_palette(int x, int y) {
  for (int i = 0; i < 256; i++) Window_block(x + 6 + 10 * (i >> 4), y + 3 + 5 * (i & 15), 5, 5, (byte)i);
  Double_frame(x, y, 164, 86);
}

Window_palette* Add_palette(int x, int y) {
  Gadget_count++;
  // Without memory the gadget is drawn but never reported.
  static Window_palette unlisted;
  Window_palette* p = new (std::nothrow) Window_palette{Gadget_count, x, y, Window_palettes};
  if (p) Window_palettes = p;
  else p = &(unlisted = Window_palette{Gadget_count, x, y, nullptr});
  Draw_palette(x, y);
  return p;
}

// Addresses the 3 x 5 mark area just left of a colour's cell; `col` runs 0..2 and `row` 0..4.
static void Strip_pixel(Window_palette* p, int color, int col, int row, byte c) {
  Window_pixel(p->X + 3 + 10 * (color >> 4) + col, p->Y + 3 + 5 * (color & 15) + row, c);
}

static void Clear_strip(Window_palette* p, int color) {
  Window_block(p->X + 3 + 10 * (color >> 4), p->Y + 3 + 5 * (color & 15), 3, 5, Menu_light);
}

void Clear_palette_marks(Window_palette* p) {
  for (int column = 0; column < 16; column++) Window_block(p->X + 3 + 10 * column, p->Y + 3, 3, 80, Menu_light);
}

// Marks the range first..last, given in either order, in the strips beside the cells. Both ends
// get a tip pointing at their cell, and the colours between them are joined by a band. Marks
// outside the new range are erased, so no clearing call is needed first.
void Palette_marks(Window_palette* p, int first, int last) {
  if (first > last) {
    int t = first;
    first = last;
    last = t;
  }
  if (first < 0) first = 0;
  if (last > 255) last = 255;
  for (int i = 0; i <= first; i++) Clear_strip(p, i);
  for (int i = last; i < 256; i++) Clear_strip(p, i);
  for (int r = 0; r < 5; r++) Strip_pixel(p, first, 0, r, Menu_black);
  for (int r = 1; r <= 3; r++) Strip_pixel(p, first, 1, r, Menu_black);
  Strip_pixel(p, first, 2, 2, Menu_black);
  // A single colour is marked by the triangle alone. The pixel after this line widens the first
  // mark downwards so that it meets the band of the range.
  if (first == last) return;
  Strip_pixel(p, first, 1, 4, Menu_black);
  for (int r = 0; r < 5; r++) Strip_pixel(p, last, 0, r, Menu_black);
  for (int r = 0; r <= 3; r++) Strip_pixel(p, last, 1, r, Menu_black);
  Strip_pixel(p, last, 2, 2, Menu_black);
  for (int i = first + 1; i < last; i++) {
    // An earlier mark may have left its tip in the third column.
    Clear_strip(p, i);
    for (int r = 0; r < 5; r++) {
      Strip_pixel(p, i, 0, r, Menu_black);
      Strip_pixel(p, i, 1, r, r == 2 ? Menu_light : Menu_black);
    }
  }
}

// Gives the colour under the pointer, or -1 on the frame and in the gaps between columns. Only
// offsets 6..10 of each ten pass the remainder test. At rx = 27, ry = 30 it gives (21 / 10) * 16 +
// 27 / 5 = 37, the inverse of Draw_palette's layout.
int Palette_cell_under_pointer(Window_palette* p) {
  int rx = Mouse_x - Window_x - p->X, ry = Mouse_y - Window_y - p->Y;
  if (rx < 5 || rx > 160 || ry < 3 || ry > 82 || (rx - 1) % 10 <= 4) return -1;
  return ((rx - 6) / 10) * 16 + (ry - 3) / 5;
}

// ---------------------------------------------------------------- scrollers

static int Div_plus_odd(int a, int b) { return a / b + (b & 1); }

// The 24 rows taken off are two arrows of 11 and two separating lines. A height of 124 leaves a
// track of 100, and 5 visible of 21 give a cursor of 500 / 21 = 23 rows, never less than 1. Call
// this again after changing Height, Count or Visible, since drawing and clicking use the stored
// Cursor_height.
void Compute_scroller_cursor(Window_scroller* s) {
  int track = s->Height - 24;
  if (s->Visible < s->Count) {
    int h = s->Visible * track / s->Count;
    s->Cursor_height = h < 1 ? 1 : h;
  } else {
    s->Cursor_height = track;
  }
}

void Draw_scroller_cursor(Window_scroller* s) {
  int track = s->Height - 24;
  Window_block(s->X, s->Y + 12, 11, track, Menu_black);
  int offset = 0;
  // Scales the position to the rows the cursor can travel. With height 124, cursor 23, 5 visible
  // of 21 and position 8, the offset is 77 * 8 / 16 = 38. When everything is visible the cursor
  // fills the track.
  if (s->Visible < s->Count)
    offset = Div_plus_odd((s->Height - s->Cursor_height - 24) * s->Position, s->Count - s->Visible);
  Window_block(s->X, s->Y + 12 + offset, 11, s->Cursor_height, Menu_light);
}

// The scroller starts with Wraps off; a caller that wants the arrows to jump from one end to the
// other sets it on the returned gadget.
Window_scroller* Add_scroller(int x, int y, int height, int count, int visible, int position) {
  Gadget_count++;
  static Window_scroller unlisted;
  Window_scroller* s = new (std::nothrow)
      Window_scroller{Gadget_count, x, y, height, count, visible, position, 0, Window_scrollers, false};
  if (s) Window_scrollers = s;
  else s = &(unlisted = Window_scroller{Gadget_count, x, y, height, count, visible, position, 0, nullptr, false});
  Compute_scroller_cursor(s);
  Frame(x - 1, y - 1, 13, height + 2, Menu_black, Menu_black, Menu_dark, Menu_dark, Menu_dark);
  Plain_frame(x - 1, y + 11, 13, height - 22, Menu_black);
  Raised_frame(x, y, 11, 11);
  Raised_frame(x, y + height - 11, 11, 11);
  Print_char(x + 2, y + 2, 24, Menu_black, Menu_light);
  Print_char(x + 2, y + height - 9, 25, Menu_black, Menu_light);
  Draw_scroller_cursor(s);
  return s;
}

// ---------------------------------------------------------------- zones

Window_zone* Add_zone(int x, int y, int w, int h) {
  Gadget_count++;
  static Window_zone unlisted;
  Window_zone* z = new (std::nothrow) Window_zone{Gadget_count, x, y, w, h, Window_zones};
  if (z) Window_zones = z;
  else z = &(unlisted = Window_zone{Gadget_count, x, y, w, h, nullptr});
  return z;
}

Window_zone* Add_input_zone(int x, int y, int characters) {
  Window_zone* z = Add_zone(x, y, 8 * characters + 3, 11);
  Sunken_frame(x, y, 8 * characters + 3, 11);
  return z;
}

// Prints only the characters given and does not clear the rest, so a text that may be shorter than
// the previous one has to be padded with spaces.
void Print_in_zone(Window_zone* z, const char* text) {
  Print_window_text(z->X + 2, z->Y + 2, text, Menu_black, Menu_light);
}

// ---------------------------------------------------------------- events

static void Pressed_bevel(int x, int y, int w, int h) {
  Frame(x, y, w, h, Menu_dark, Menu_black, Menu_dark, Menu_dark, Menu_black);
}

// Handles a press on a scroller, with `ry` relative to the window, and returns its number only
// when the position changed. The arrows move one step, a press in the track jumps.
static int Scroller_hit(Window_scroller* s, int ry) {
  if (ry <= s->Y + 10 || ry >= s->Y + s->Height - 11) {
    bool up = ry <= s->Y + 10;
    int ay = up ? s->Y : s->Y + s->Height - 11;
    Hide_cursor();
    Pressed_bevel(s->X, ay, 11, 11);
    int position = -1;
    // -1 stands for no move. At an end the arrow goes to the opposite end if Wraps is set and
    // there is something to scroll; otherwise the press is shown but reported as nothing.
    if (up ? s->Position > 0 : s->Position + s->Visible < s->Count) position = s->Position + (up ? -1 : 1);
    else if (s->Wraps && s->Count > s->Visible) position = up ? s->Count - s->Visible : 0;
    if (position >= 0) {
      s->Position = position;
      Scroller_value = s->Position;
      Click_detail = up ? 1 : 2;
      Draw_scroller_cursor(s);
    } else {
      Click_detail = 0;
    }
    Show_cursor();
    // The arrows do not wait for the button's release. Held down, they step again at every
    // Window_event, and this delay sets the pace, separately for the left button and the others.
    Delay(Mouse_buttons == 1 ? Settings.Gauges_scrolling_speed_Left : Settings.Gauges_scrolling_speed_Right);
    Hide_cursor();
    Raised_frame(s->X, ay, 11, 11);
    Show_cursor();
    return Click_detail ? s->Number : 0;
  }
  if (ry >= s->Y + 12 && ry <= s->Y + s->Height - 13 && s->Visible < s->Count) {
    int range = s->Count - s->Visible;
    // Puts the middle of the cursor under the pointer. With Y = 20, height 124, cursor 23 and
    // range 16, a press at ry = 81 gives p = 38 * 16 = 608, then 608 / 77 = 7 plus 1 for the odd
    // divisor: position 8.
    int p = (ry - (s->Cursor_height - 1) / 2 - s->Y - 12) * range;
    int value = p < 0 ? 0 : Div_plus_odd(p, s->Height - s->Cursor_height - 24);
    if (value > range) value = range;
    // Holding the pointer still in the track reports nothing, so the caller is not asked to redraw
    // the same list repeatedly.
    if (value == s->Position) {
      Click_detail = 0;
      return 0;
    }
    s->Position = value;
    Scroller_value = value;
    Click_detail = 3;
    Hide_cursor();
    Draw_scroller_cursor(s);
    Show_cursor();
    return s->Number;
  }
  Click_detail = 0;
  return 0;
}

// Looks for the gadget under the pointer: buttons, then palettes, scrollers and zones, newest
// first within a kind. The first hit decides, even if it is a scroller that did not move and gives
// 0.
static int Hit_test() {
  int rx = Mouse_x - Window_x, ry = Mouse_y - Window_y;
  for (Window_button* b = Window_buttons; b; b = b->Next) {
    if (rx < b->X || rx >= b->X + b->Width || ry < b->Y || ry >= b->Y + b->Height) continue;
    Hide_cursor();
    Pressed_bevel(b->X, b->Y, b->Width, b->Height);
    Show_cursor();
    // Must be read before the wait, which ends when the buttons change. The pointer is not tested
    // again afterwards, so dragging off a pressed button does not cancel it.
    Click_detail = Mouse_buttons;
    Wait_buttons_change();
    Hide_cursor();
    Raised_frame(b->X, b->Y, b->Width, b->Height);
    Show_cursor();
    return b->Number;
  }
  for (Window_palette* p = Window_palettes; p; p = p->Next)
    if (Palette_cell_under_pointer(p) >= 0) return p->Number;
  for (Window_scroller* s = Window_scrollers; s; s = s->Next)
    if (rx >= s->X && rx <= s->X + 10 && ry >= s->Y && ry < s->Y + s->Height) return Scroller_hit(s, ry);
  for (Window_zone* z = Window_zones; z; z = z->Next)
    if (rx >= z->X && rx < z->X + z->Width && ry >= z->Y && ry < z->Y + z->Height) return z->Number;
  return 0;
}

// The wheel moves the window's tallest scroller (its list) by three
// positions a notch; the number of that scroller when it moved.
static int Wheel_scroll() {
  Window_scroller* list = nullptr;
  // Of several scrollers with the same height, the one added last is kept, as the lists run newest
  // first.
  for (Window_scroller* s = Window_scrollers; s; s = s->Next)
    if (!list || s->Height > list->Height) list = s;
  if (!list || list->Visible >= list->Count) return 0;
  // A positive Wheel_y moves towards the start: from position 4, two notches give -2, cut to 0.
  // Unlike the arrows, the wheel never wraps.
  int position = list->Position - 3 * Wheel_y;
  if (position > list->Count - list->Visible) position = list->Count - list->Visible;
  if (position < 0) position = 0;
  if (position == list->Position) return 0;
  list->Position = position;
  Scroller_value = position;
  Click_detail = 3;
  Hide_cursor();
  Draw_scroller_cursor(list);
  Show_cursor();
  return list->Number;
}

// One poll of the input: a gadget's number, 0 when nothing was used, or -1 for a press outside the
// window. Key is left as it is, so after a 0 the caller can handle keys that are no button's
// shortcut.
int Window_event() {
  Poll_input();
  if (Wheel_y && !Mouse_buttons && Mouse_x >= Window_x && Mouse_y >= Window_y && Mouse_x < Window_x + Window_width &&
      Mouse_y < Window_y + Window_height) {
    int moved = Wheel_scroll();
    if (moved) return moved;
  }
  if (Mouse_buttons) {
    if (Mouse_x < Window_x || Mouse_y < Window_y || Mouse_x >= Window_x + Window_width ||
        Mouse_y >= Window_y + Window_height)
      return -1;
    // A press in the top twelve rows drags the window. Move_window returns when the buttons are
    // released, and the key test below then still runs.
    if (Mouse_y < Window_y + 12) {
      Move_window(Mouse_x - Window_x, Mouse_y - Window_y);
    } else {
      return Hit_test();
    }
  }
  if (Key == 0) return 0;
  Click_detail = ((Key >> 8) & 0xFF) == (KEY_SHIFT >> 8) ? 2 : 1;
  // The exact key comes first, so a shortcut that includes Shift has priority. Only then does
  // Shift plus a plain shortcut match that button, with Click_detail 2 like a right click.
  for (Window_button* b = Window_buttons; b; b = b->Next)
    if (b->Shortcut == Key) return b->Number;
  if (Click_detail == 2)
    for (Window_button* b = Window_buttons; b; b = b->Next)
      if (b->Shortcut == (Key & 0xFF)) return b->Number;
  return 0;
}

// ---------------------------------------------------------------- the standard pair and loops

void Add_ok_cancel(Pair_order order, Button_place ok, Button_place cancel) {
  // The order decides which button gets the lower number, and OK_FIRST adds OK first. The numbers
  // given to Run_ok_cancel must follow the same order.
  for (int i = 0; i < 2; i++) {
    if ((i == 0) == (order == OK_FIRST)) Add_button(ok.X, ok.Y, ok.Width, 14, "OK", 0, true, KEY_ENTER);
    else Add_button(cancel.X, cancel.Y, cancel.Width, 14, "Cancel", 0, true, KEY_ESC);
  }
}

// `handle` is called on every turn, with 0 and -1 as well as gadget numbers, so it can also react
// to keys. Undoing changes after Cancel is left to the caller.
bool Run_ok_cancel(int ok, int cancel, Gadget_routine handle) {
  for (;;) {
    int gadget = Window_event();
    if (gadget == ok) return true;
    if (gadget == cancel) return false;
    handle(gadget);
  }
}

int Wait_gadget() {
  int gadget;
  do gadget = Window_event();
  while (gadget <= 0);
  return gadget;
}

// ---------------------------------------------------------------- moving

static void Invert_outline(int x, int y) {
  Invert_horizontal_line(x, y, Window_width);
  Invert_horizontal_line(x, y + Window_height - 1, Window_width);
  Invert_vertical_line(x, y + 1, Window_height - 2);
  Invert_vertical_line(x + Window_width - 1, y + 1, Window_height - 2);
}

// The window's rows between the screen and `saved` (Window_width a row), the
// parts off the screen left out.
static void Window_rows(byte* saved, bool to_screen) {
  // The first and last window columns on the screen; a window at -5 starts with column 5. Offsets
  // into `saved` stay relative to the window, so its contents may be pasted at another position.
  int x0 = Window_x < 0 ? -Window_x : 0;
  int x1 = Window_x + Window_width > Screen_width ? Screen_width - Window_x : Window_width;
  if (x1 <= x0) return;
  for (int row = 0; row < Window_height; row++) {
    int y = Window_y + row;
    if (y < 0 || y >= Screen_height) continue;
    byte* line = saved + row * Window_width + x0;
    if (to_screen) Put_screen_line(Window_x + x0, y, x1 - x0, line);
    else Get_screen_line(Window_x + x0, y, x1 - x0, line);
  }
}

// The caller hides the cursor first and frees the result, which is null without memory. Parts off
// the screen stay 0, as the screen has no pixels to copy for them.
static byte* Copy_window_pixels() {
  byte* saved = (byte*)malloc((size_t)Window_width * Window_height);
  if (!saved) return nullptr;
  memset(saved, 0, (size_t)Window_width * Window_height);
  Window_rows(saved, false);
  return saved;
}

static void Paste_window_pixels(const byte* saved) { Window_rows((byte*)saved, true); }

// Redraws picture and menu bar as if no window were open.
static void Uncover_screen() {
  Menu_state_of_picture(true);
  Redraw_picture();
  Draw_menu_bar();
  Menu_state_of_picture(false);
}

// Drags the window by an outline until the buttons are released. `grab_x` and `grab_y` are the
// pointer's offset in the window, kept constant so that the window does not jump to the pointer.
void Move_window(int grab_x, int grab_y) {
  Hide_cursor();
  // Copied with the cursor hidden and before the outline is drawn, so neither ends up in the
  // pasted window.
  byte* saved = Copy_window_pixels();
  if (!saved) {
    Show_cursor();
    Error_box("Error", "Error");
    Wait_buttons_change();
    return;
  }
  int x = Window_x, y = Window_y;
  Cursor_shape = CURSOR_ADJUST;
  Invert_outline(x, y);
  Show_cursor();
  while (Mouse_buttons) {
    Poll_input();
    int nx = Mouse_x - grab_x, ny = Mouse_y - grab_y;
    // The lower limit is applied last, so a window larger than the screen ends at 0 rather than at
    // a negative position.
    if (nx > Screen_width - Window_width) nx = Screen_width - Window_width;
    if (ny > Screen_height - Window_height) ny = Screen_height - Window_height;
    if (nx < 0) nx = 0;
    if (ny < 0) ny = 0;
    if (nx != x || ny != y) {
      Hide_cursor();
      Invert_outline(x, y);
      x = nx;
      y = ny;
      Invert_outline(x, y);
      Show_cursor();
    }
  }
  Hide_cursor();
  if (x == Window_x && y == Window_y) {
    Invert_outline(x, y);
  } else {
    // The background is redrawn before the position changes, and the position changes before the
    // paste, because Window_rows reads Window_x and Window_y. Gadgets are stored relative to the
    // window and need no update.
    Uncover_screen();
    Window_x = x;
    Window_y = y;
    Paste_window_pixels(saved);
  }
  free(saved);
  Cursor_shape = CURSOR_ARROW;
  Show_cursor();
}

// ---------------------------------------------------------------- colour picking

int Wait_palette_click(Window_palette* p) {
  bool hidden = Cursor_hidden, magnifier = Magnifier_on;
  Hide_cursor();
  Cursor_hidden = false;
  Magnifier_on = false;
  int shape = Cursor_shape;
  Cursor_shape = CURSOR_TARGET;
  Show_cursor();
  int result = -1;
  for (;;) {
    Poll_input();
    if (Key == KEY_ESC || (Mouse_buttons & 2)) break;
    if (Mouse_buttons != 1) continue;
    int cell = Palette_cell_under_pointer(p);
    if (cell >= 0) {
      result = cell;
      break;
    }
    if (Mouse_x < Window_x || Mouse_y < Window_y || Mouse_x >= Window_x + Window_width ||
        Mouse_y >= Window_y + Window_height) {
      // The cursor is hidden while the pixel is read, otherwise its own colour could be picked.
      Hide_cursor();
      result = Get_screen_pixel(Mouse_x, Mouse_y);
      Show_cursor();
      break;
    }
  }
  Wait_buttons_change();
  Hide_cursor();
  Cursor_shape = shape;
  Cursor_hidden = hidden;
  Magnifier_on = magnifier;
  Show_cursor();
  return result;
}

static int Digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

// Takes the window off the screen and lets the user click any pixel. `button` is 0 after Esc or
// without memory, and the colour returned is then 0 as well, so callers must test `button`, not
// the colour.
int Pick_screen_color(int* button) {
  *button = 0;
  Hide_cursor();
  byte* saved = Copy_window_pixels();
  if (!saved) {
    Show_cursor();
    Error_box("Error", "Error");
    Wait_buttons_change();
    return 0;
  }
  Uncover_screen();
  int shape = Cursor_shape;
  Cursor_shape = CURSOR_PIPETTE;
  bool bar = Saved_menu_visible;
  // The status line lies under the menu state of before the window.
  int status_y = Status_y;
  if (bar) Print_text(18, status_y, "Color #", Menu_black, Menu_light);
  Show_cursor();
  int shown = -1, last_x = -1, last_y = -1, color = 0;
  for (;;) {
    Poll_input();
    if (Key == KEY_ESC) break;
    // Works only when the pointer has moved, and rewrites the status text only when the colour
    // differs, which avoids hiding the cursor on every poll.
    if (Mouse_x != last_x || Mouse_y != last_y) {
      last_x = Mouse_x;
      last_y = Mouse_y;
      Hide_cursor();
      int d = Get_screen_pixel(Mouse_x, Mouse_y);
      if (d != shown && bar) {
        shown = d;
        const Rgb& c = Main_page.Palette[d];
        char text[48];
        snprintf(text, sizeof text, "%d   (%d,%d,%d)", d, c.R, c.G, c.B);
        // Pads the text to a fixed width for its number of digits, so that leftovers of a longer
        // text are overwritten. The longest, 19 characters for a three-digit colour, still fits
        // the 21 allowed.
        int width = 24 - Digits(d);
        int length = (int)strlen(text);
        for (int i = length; i < width; i++) text[i] = ' ';
        text[width] = 0;
        Print_text(18 + 8 * 7, status_y, text, Menu_black, Menu_light);
        // Drawn after the text, whose spaces would cover it. The sample fills the middle one of
        // the three spaces: for colour 37 the text starts at 74, the spaces at 90 and the sample
        // at 98.
        Fill_screen_block(26 + 8 * (Digits(d) + 7), status_y, 8, 8, (byte)d);
      }
      Show_cursor();
    }
    if (Mouse_buttons) {
      Hide_cursor();
      color = Get_screen_pixel(Mouse_x, Mouse_y);
      Show_cursor();
      *button = Mouse_buttons;
      Wait_buttons_change();
      break;
    }
  }
  Hide_cursor();
  Paste_window_pixels(saved);
  Cursor_shape = shape;
  free(saved);
  Show_cursor();
  return color;
}

// ---------------------------------------------------------------- interface colours

// Fills the part of a screen rectangle that the open window does not cover.
static void Fill_outside_window(int x, int y, int w, int h, byte c) {
  int wx = Window_x, wy = Window_y, wr = Window_x + Window_width, wb = Window_y + Window_height;
  int r = x + w, b = y + h;
  if (r <= wx || x >= wr || b <= wy || y >= wb) {
    Fill_screen_block(x, y, w, h, c);
    return;
  }
  if (y < wy) Fill_screen_block(x, y, w, wy - y, c);
  if (b > wb) Fill_screen_block(x, wb, w, b - wb, c);
  int top = y > wy ? y : wy, bottom = b < wb ? b : wb;
  if (x < wx) Fill_screen_block(x, top, wx - x, bottom - top, c);
  if (r > wr) Fill_screen_block(wr, top, r - wr, bottom - top, c);
}

// Recolours what is already on the screen after the four interface colours have changed, without
// redrawing any gadget. Nothing happens when they equal Previous_menu_colors.
void Refresh_window_colors() {
  if (!Window_open || !Screen_buffer) return;
  byte now[4] = {Menu_black, Menu_dark, Menu_light, Menu_white};
  if (std::memcmp(Previous_menu_colors, now, 4) == 0) return;
  byte table[256];
  for (int i = 0; i < 256; i++) table[i] = (byte)i;
  // Each pixel is looked up once in a complete table, so colours that trade places are exchanged
  // correctly, which replacing them one after the other would not do.
  for (int k = 0; k < 4; k++) table[Previous_menu_colors[k]] = now[k];

  int bar_top = Saved_menu_top;
  // Only the window rows above the bar are remapped here; the full-width pass below takes the
  // rest, so no pixel is remapped twice. A window at 60 with height 100 and a bar at 150 has 90
  // rows done here.
  int above = bar_top - Window_y;
  if (above > Window_height) above = Window_height;
  if (above > 0) Remap_screen_block(Window_x, Window_y, Window_width, above, table);
  if (!Saved_menu_visible) return;
  Remap_screen_block(0, bar_top, Screen_width, Screen_height - bar_top, table);

  // That also renumbered the palette cells showing those very colours.
  bool separate = Settings.Separate_colors != 0;
  Check_palette_cells();
  for (int i = 0; i < Palette_cells; i++) {
    int color = Palette_offset + i;
    if (color > 255) break;
    // Only cells whose colour number was replaced need painting again. Cell 10 lies in column 1,
    // row 2, at x = 263 and 10 rows below the bar's top; the part under the window is left alone.
    if (table[color] == color) continue;
    Fill_outside_window(255 + 8 * (i / 8), bar_top + 2 + 4 * (i % 8), separate ? 7 : 8, separate ? 3 : 4, (byte)color);
  }
}

// Redraws the picture while window and bar stay as they are: their bytes are copied from the
// screen buffer, the picture is drawn over everything, and the copies are put back.
void Redraw_picture_under_window() {
  if (!Screen_buffer) return;
  int keep_x = 0, keep_y = 0, keep_w = 0, keep_h = 0;
  if (Window_open) {
    keep_x = Window_x;
    keep_y = Window_y;
    keep_w = Window_width;
    keep_h = Window_height;
    // A window entirely off the screen becomes an empty copy, and the row loops below then do
    // nothing.
    if (!Clip_to_screen(&keep_x, &keep_y, &keep_w, &keep_h)) keep_w = keep_h = 0;
  }
  // While a window is open the bar is still on the screen where it was,
  // though Menu_visible is off.
  const bool bar_shown = Window_open ? Saved_menu_visible : Menu_visible;
  // Without a bar the top is the screen's height, so no rows are saved or put back. Where window
  // and bar overlap, both copies hold the same bytes, so the order of putting them back does not
  // matter.
  int bar_top = bar_shown ? (Window_open ? Saved_menu_top : Menu_top) : Screen_height;
  if (bar_top > Screen_height) bar_top = Screen_height;
  std::vector<byte> window_bytes((size_t)keep_w * keep_h);
  for (int y = 0; y < keep_h; y++)
    std::memcpy(&window_bytes[(size_t)y * keep_w], Screen_buffer + (size_t)(keep_y + y) * Screen_pitch + keep_x,
                keep_w);
  std::vector<byte> bar_bytes;
  for (int y = bar_top; y < Screen_height; y++)
    bar_bytes.insert(bar_bytes.end(), Screen_buffer + (size_t)y * Screen_pitch,
                     Screen_buffer + (size_t)y * Screen_pitch + Screen_width);

  Redraw_picture();

  for (int y = 0; y < keep_h; y++)
    std::memcpy(Screen_buffer + (size_t)(keep_y + y) * Screen_pitch + keep_x, &window_bytes[(size_t)y * keep_w],
                keep_w);
  for (int y = bar_top; y < Screen_height; y++)
    std::memcpy(Screen_buffer + (size_t)y * Screen_pitch, &bar_bytes[(size_t)(y - bar_top) * Screen_width],
                Screen_width);
}
