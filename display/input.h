// Input: the raw input record filled by the event pump, the once-per-turn
// input snapshot and the waiting helpers every inner loop uses.
#pragma once
#include "core/state.h"
#include "platform/platform.h"

// ---------------------------------------------------------------- raw input record
struct Raw_input {
  int Pending_key;  // the oldest key code not yet taken, 0 for none
  // The key codes that came after it, oldest first: keys pressed faster
  // than the turns take them follow one another, none is lost.  A key
  // repeating with no release between counts once.
  enum { QUEUE_SIZE = 32 };
  int Queued_keys[QUEUE_SIZE];
  int Queued_count;
  bool Shift, Ctrl, Alt;
  int Mouse_x, Mouse_y;  // client coordinates of the last move
  int Buttons;           // bit 0 left, bit 1 right
  // Presses no turn has published yet, and releases that came before their
  // press was published: such a release takes effect at the next turn (or
  // wait for a button change), so that a quick click is still one turn down.
  int Unseen_presses;
  int Deferred_releases;
  int Wheel_x, Wheel_y;  // wheel notches not yet published (up and right positive)
  bool Active;           // the application is the active one
  bool Pointer_over;     // the pointer is over the client area
};
extern Raw_input Raw;

// Clears the record (no key, no buttons, active, pointer over the window,
// mouse at 0, 0).
void Reset_raw_input();
// The pending key has been taken: the next queued one becomes pending.
void Take_pending_key();
// Moves the raw position (a video mode change centres the mouse).
void Set_raw_mouse(int x, int y);
// Current modifier bits of the raw record (KEY_SHIFT | KEY_CTRL | KEY_ALT).
int Modifier_bits();

// Handles one platform event as the event handler does: key codes, buttons,
// moves, activation, close request, drops, full-screen switch, quit.  The
// system cursor is hidden while the application is active and either the
// display is full screen or the pointer is over the client area; otherwise
// the arrow shows.
void Handle_event(const Platform_event& event);
// Removes and handles every queued event; sleeps 20 ms when the application
// is inactive or nothing arrived, and repeats while it is inactive.
void Pump_events();

// The window's close request delivers Upper_hooks.Quit_shortcut_key, the
// key of the shortcut described "Quit program"; when no key is bound to it:
// a code no key makes, which the main loop runs as the quit button.
enum { CLOSE_REQUEST_KEY = 0x20000 | 0xFF };
// One dropped file goes to Upper_hooks.Load_dropped_file (the load unit's
// Open_dropped_file; null = drops are ignored).

// Key code for a virtual key with modifier bits: 222 becomes 0xFD, a
// release adds KEY_RELEASE.
int Compose_key_code(int virtual_key, int modifiers, bool release);

// Printable characters typed (text input) since the main loop's last turn:
// text fields and type-ahead take them one at a time, 0 when none is left.
// Editing keys arrive as key codes, not here.  Take_typed_char gives the
// printable ASCII ones only (passing over the others); Take_typed_code_point
// gives every character, as a Unicode code point.
int Take_typed_char();
int Take_typed_code_point();
// True while typed characters wait to be taken.
bool Typed_chars_pending();
void Clear_typed_chars();

// A button pressed since the last turn published the buttons (a press an
// input line, which reads keys only, has not seen).
bool Unseen_press();
// Forgets the presses no turn has seen: their buttons count as up until
// pressed again.
void Drop_unseen_presses();
// Forgets every press, key and typed character not taken yet, and the
// buttons held: what came while a window was open belongs to that window
// and never reaches what lies under it once it closes.
void Drop_held_input();

// Wheel notches of this turn (published by Poll_input with the snapshot):
// Wheel_y up (away from the user) positive, Wheel_x right positive.
extern int Wheel_x, Wheel_y;

// True while a text field has the focus: every key is the field's, so the
// poll moves no pointer and simulates no click for the special keys.
extern bool Text_field_focus;

// ---------------------------------------------------------------- the turn
// One input turn: Key = 0, cursor hidden, events pumped, the mouse kept off
// the menu bar (and the other view) during an operation, special moves and
// the simulated clicks applied, the snapshot published, Paintbrush_x/y
// computed, the cursor shown and the screen presented.
void Poll_input();
// While a raw button is down, pumps until the raw buttons differ from their
// state at entry; then Mouse_buttons = raw buttons.
void Wait_buttons_change();
// Takes the first waiting press of the key `vk` (any modifiers) out of the
// line of keys; false when there is none.
bool Take_waiting_press(int vk);
// Takes the releases before the first pending press (a simulated click's
// release still lets its button go) and gives that press, or 0.
int Next_key_press();
// Pumps once; a pending press with a non-zero low byte becomes Key and is
// returned (after a present); otherwise 0.
int Wait_key();
// Presents, then pumps once.
void Pump_and_present();
// Waits n x 0.182 ms (whole milliseconds), sleeping 100 ms between checks and
// calling Pump_and_present after each sleep.
void Delay(int n);

// ---------------------------------------------------------------- special shortcut keys
// The special shortcuts, in the order of their records in the shortcut file.
enum Special_shortcut {
  SPECIAL_MOUSE_UP,                  // "Move mouse cursor 1 pixel up"
  SPECIAL_MOUSE_DOWN,                // "Move mouse cursor 1 pixel down"
  SPECIAL_MOUSE_LEFT,                // "Move mouse cursor 1 pixel left"
  SPECIAL_MOUSE_RIGHT,               // "Move mouse cursor 1 pixel right"
  SPECIAL_CLICK_LEFT,                // "Simulate left mouse click"
  SPECIAL_CLICK_RIGHT,               // "Simulate right mouse click"
  SPECIAL_NEXT_FORE_COLOR,           // "Next foreground color"
  SPECIAL_PREVIOUS_FORE_COLOR,       // "Previous foreground color"
  SPECIAL_NEXT_BACK_COLOR,           // "Next background color"
  SPECIAL_PREVIOUS_BACK_COLOR,       // "Previous background color"
  SPECIAL_SHRINK_PAINTBRUSH,         // "Shrink paintbrush"
  SPECIAL_ENLARGE_PAINTBRUSH,        // "Enlarge paintbrush"
  SPECIAL_NEXT_USER_FORE_COLOR,      // "Next user-defined forecolor"
  SPECIAL_PREVIOUS_USER_FORE_COLOR,  // "Previous user-defined forecolor"
  SPECIAL_NEXT_USER_BACK_COLOR,      // "Next user-defined backcolor"
  SPECIAL_PREVIOUS_USER_BACK_COLOR,  // "Previous user-defined backcolor"
  SPECIAL_SCROLL_UP,                 // "Scroll Up"
  SPECIAL_SCROLL_DOWN,               // "Scroll Down"
  SPECIAL_SCROLL_LEFT,               // "Scroll Left"
  SPECIAL_SCROLL_RIGHT,              // "Scroll Right"
  SPECIAL_FASTER_SCROLL_UP,          // "Faster Scroll Up"
  SPECIAL_FASTER_SCROLL_DOWN,        // "Faster Scroll Down"
  SPECIAL_FASTER_SCROLL_LEFT,        // "Faster Scroll Left"
  SPECIAL_FASTER_SCROLL_RIGHT,       // "Faster Scroll Right"
  SPECIAL_SLOWER_SCROLL_UP,          // "Slower Scroll Up"
  SPECIAL_SLOWER_SCROLL_DOWN,        // "Slower Scroll Down"
  SPECIAL_SLOWER_SCROLL_LEFT,        // "Slower Scroll Left"
  SPECIAL_SLOWER_SCROLL_RIGHT,       // "Slower Scroll Right"
  SPECIAL_SHOW_HIDE_CURSOR,          // "Show/hide cursor"
  SPECIAL_SINGLE_PIXEL_PAINTBRUSH,   // "Single Pixel Paintbrush"
  SPECIAL_CONTINUOUS_FREEHAND,       // "Continus Freehand drawing"
  SPECIAL_FLIP_X,                    // "Horizontal brush flipping"
  SPECIAL_FLIP_Y,                    // "Vertical brush flipping"
  SPECIAL_ROTATE_90,                 // "90\xF8 brush rotation"
  SPECIAL_ROTATE_180,                // "180\xF8 brush rotation"
  SPECIAL_STRETCH,                   // "Stretch brush"
  SPECIAL_DISTORT,                   // "Distort brush"
  SPECIAL_OUTLINE,                   // "Outline brush"
  SPECIAL_NIBBLE,                    // "Nibble brush"
  SPECIAL_GET_BRUSH_COLORS,          // "Get colors from brush"
  SPECIAL_RECOLORIZE_BRUSH,          // "Recolorize brush"
  SPECIAL_ROTATE_ANY_ANGLE,          // "Rotate by any angle"
  SPECIAL_LOAD_BRUSH,                // "Load brush"
  SPECIAL_SAVE_BRUSH,                // "Save brush"
  SPECIAL_INVERT_SIEVE,              // "Invert sieve"
  SPECIAL_ZOOM_IN,                   // "Zoom in"
  SPECIAL_ZOOM_OUT,                  // "Zoom out"
  SPECIAL_CENTER_ATTACHMENT,         // "Center brush attachment point"
  SPECIAL_TOP_LEFT_ATTACHMENT,       // "Top-left brush attachment point"
  SPECIAL_TOP_RIGHT_ATTACHMENT,      // "Top-right brush attachment point"
  SPECIAL_BOTTOM_LEFT_ATTACHMENT,    // "Bottom-left brush attachment point"
  SPECIAL_BOTTOM_RIGHT_ATTACHMENT,   // "Bottom-right brush attachment point"
  SPECIAL_EXCLUDE_COLORS_MENU,       // "Exclude colors menu"
  SPECIAL_SHADE,                     // "Shade mode"
  SPECIAL_SHADE_MENU,                // "Shade menu"
  SPECIAL_QUICK_SHADE,               // "Quick-shade mode"
  SPECIAL_QUICK_SHADE_MENU,          // "Quick-shade menu"
  SPECIAL_STENCIL,                   // "Stencil mode"
  SPECIAL_STENCIL_MENU,              // "Stencil menu"
  SPECIAL_MASK,                      // "Mask mode"
  SPECIAL_MASK_MENU,                 // "Mask menu"
  SPECIAL_GRID,                      // "Grid mode"
  SPECIAL_GRID_MENU,                 // "Grid menu"
  SPECIAL_SIEVE,                     // "Sieve mode"
  SPECIAL_SIEVE_MENU,                // "Sieve menu"
  SPECIAL_COLORIZE,                  // "Colorize mode"
  SPECIAL_COLORIZE_MENU,             // "Colorize menu"
  SPECIAL_SMOOTH,                    // "Smooth mode"
  SPECIAL_SMOOTH_MENU,               // "Smooth menu"
  SPECIAL_SMEAR,                     // "Smear mode"
  SPECIAL_TILING,                    // "Tiling mode"
  SPECIAL_TILING_MENU,               // "Tiling menu"
  // Added after the 72 of the original file, so that their records keep
  // their places; its record is the shortcut file's last.
  SPECIAL_COLOR_CYCLING,        // "Color cycling"
  SPECIAL_LEFT_RIGHT_SYMMETRY,  // "Toggle left-right symmetry"
  SPECIAL_TOP_BOTTOM_SYMMETRY,  // "Toggle top-bottom symmetry"
  SPECIAL_WRAP_AROUND,          // "Toggle wrap-around drawing"
  SPECIAL_PIXEL_GRID,           // "Toggle pixel grid"
  SPECIAL_PIXEL_PERFECT,        // "Toggle pixel-perfect freehand"
  SPECIAL_SCALE2X,              // "Scale brush 2x (Scale2x)"
  SPECIAL_SCALE3X,              // "Scale brush 3x (Scale3x)"
  SPECIAL_DRAWING_AIDS,         // "Drawing aids"
  SPECIAL_SHORTCUT_COUNT
};
// New ones are appended: the first 72 keep the numbers the shortcut file's
// first records have always driven.
static_assert(SPECIAL_COLOR_CYCLING == 72, "72 special shortcuts, then the added ones");
// Key codes of the special shortcuts, 0 = unbound.  The first six (cursor
// moves and simulated clicks) act inside the poll; the rest are the main
// loop's (app/main_loop.h).
extern int Special_shortcuts[SPECIAL_SHORTCUT_COUNT];
// Their second keys (desktop keys beside the classic ones), 0 = none.
extern int Special_shortcuts2[SPECIAL_SHORTCUT_COUNT];
// Either key of special shortcut `index` is `key` (never for key 0).
bool Is_special_key(int index, int key);
