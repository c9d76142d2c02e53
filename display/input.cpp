// The event pump, the input turn and the waiting helpers (see input.h).
#include "display/input.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/operation.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "display/view.h"
#include "display/status.h"
#include "display/hooks.h"

Raw_input Raw = {0, {}, 0, false, false, false, 0, 0, 0, 0, 0, 0, 0, true, true};
int Special_shortcuts[SPECIAL_SHORTCUT_COUNT];
int Special_shortcuts2[SPECIAL_SHORTCUT_COUNT];
int Wheel_x, Wheel_y;
bool Text_field_focus;

bool Is_special_key(int index, int key) {
  return key != 0 && (Special_shortcuts[index] == key || Special_shortcuts2[index] == key);
}

// Characters typed since the main loop last cleared them, as code points
// (text fields and type-ahead read them with Take_typed_char, the text tool
// with Take_typed_code_point).
static int Typed[64];
static int Typed_count = 0;

// Dropped files of the current drop, delivered at its end.
static std::vector<std::string> Dropped;

// What the system cursor was last set to: -1 unknown, 0 hidden, 1 shown.
static int System_cursor_state = -1;

void Reset_raw_input() {
  Raw = Raw_input{0, {}, 0, false, false, false, 0, 0, 0, 0, 0, 0, 0, true, true};
  Typed_count = 0;
  Dropped.clear();
  System_cursor_state = -1;
}

static void Update_system_cursor() {
  int shown = Raw.Active && (Display_full_screen || Raw.Pointer_over) ? 0 : 1;
  if (shown == System_cursor_state) return;
  System_cursor_state = shown;
  Show_system_cursor(shown != 0);
}

void Set_raw_mouse(int x, int y) {
  Raw.Mouse_x = x;
  Raw.Mouse_y = y;
}

int Modifier_bits() { return (Raw.Shift ? KEY_SHIFT : 0) | (Raw.Ctrl ? KEY_CTRL : 0) | (Raw.Alt ? KEY_ALT : 0); }

int Take_typed_code_point() {
  if (Typed_count == 0) return 0;
  int c = Typed[0];
  std::memmove(Typed, Typed + 1, sizeof Typed[0] * --Typed_count);
  return c;
}

int Take_typed_char() {
  for (int c; (c = Take_typed_code_point()) != 0;)
    if (c < 127) return c;
  return 0;
}

void Clear_typed_chars() { Typed_count = 0; }

bool Typed_chars_pending() { return Typed_count > 0; }

bool Unseen_press() { return Raw.Unseen_presses != 0; }

void Drop_unseen_presses() {
  Raw.Buttons &= ~Raw.Unseen_presses;
  Raw.Deferred_releases &= ~Raw.Unseen_presses;
  Raw.Unseen_presses = 0;
}

// A key code joins the keys waiting, after the others.
static void Queue_key(int code) {
  if (!Raw.Pending_key) {
    Raw.Pending_key = code;
    return;
  }
  int& last = Raw.Queued_count ? Raw.Queued_keys[Raw.Queued_count - 1] : Raw.Pending_key;
  if (code == last && !(code & KEY_RELEASE)) return;
  // A full queue falls back to one key's rule: the newest overwrites the last.
  if (Raw.Queued_count == Raw_input::QUEUE_SIZE) last = code;
  else Raw.Queued_keys[Raw.Queued_count++] = code;
}

void Take_pending_key() {
  Raw.Pending_key = Raw.Queued_count ? Raw.Queued_keys[0] : 0;
  if (Raw.Queued_count) std::memmove(Raw.Queued_keys, Raw.Queued_keys + 1, sizeof(int) * --Raw.Queued_count);
}

void Drop_held_input() {
  Raw.Buttons = 0;
  Raw.Unseen_presses = 0;
  Raw.Deferred_releases = 0;
  // Releases still waiting stay: one may end a simulated click.
  int releases[Raw_input::QUEUE_SIZE + 1], count = 0;
  for (int k = Raw.Pending_key; k; Take_pending_key(), k = Raw.Pending_key)
    if (k & KEY_RELEASE) releases[count++] = k;
  for (int i = 0; i < count; i++) Queue_key(releases[i]);
  Raw.Wheel_x = Raw.Wheel_y = 0;
  Typed_count = 0;
}

int Compose_key_code(int virtual_key, int modifiers, bool release) {
  int vk = virtual_key & 0xFF;
  // The shortcut file stores the apostrophe key under this code.
  if (vk == 222) vk = 0xFD;
  return modifiers | vk | (release ? KEY_RELEASE : 0);
}

static int Close_request_key() {
  int k = Upper_hooks.Quit_shortcut_key ? Upper_hooks.Quit_shortcut_key() : 0;
  // The window must close even when the quit command has no key.
  return k ? k : CLOSE_REQUEST_KEY;
}

void Handle_event(const Platform_event& event) {
  switch (event.Kind) {
    case EVENT_KEY_DOWN:
      if (event.Key == 16) Raw.Shift = true;
      else if (event.Key == 17) Raw.Ctrl = true;
      else if (event.Key == 18) Raw.Alt = true;
      else if (event.Key == 13 && Raw.Alt) {
        Toggle_full_screen();
        Update_system_cursor();
      } else Queue_key(Compose_key_code(event.Key, Modifier_bits(), false));
      break;
    case EVENT_KEY_UP:
      if (event.Key == 16) Raw.Shift = false;
      else if (event.Key == 17) Raw.Ctrl = false;
      else if (event.Key == 18) Raw.Alt = false;
      else Queue_key(Compose_key_code(event.Key, Modifier_bits(), true));
      break;
    case EVENT_TEXT:
      if (event.Text >= 32 && event.Text != 127 && event.Text <= 0x10FFFF &&
          Typed_count < (int)(sizeof Typed / sizeof Typed[0]))
        Typed[Typed_count++] = event.Text;
      break;
    case EVENT_MOUSE_MOVE:
      Raw.Mouse_x = event.X;
      Raw.Mouse_y = event.Y;
      break;
    case EVENT_MOUSE_DOWN:
      if (event.Button == 1 || event.Button == 2) {
        Raw.Buttons |= event.Button;
        Raw.Unseen_presses |= event.Button;
        Raw.Deferred_releases &= ~event.Button;
      }
      break;
    case EVENT_MOUSE_UP:
      if (event.Button == 1 || event.Button == 2) {
        // A tap brings press and release in one pump: clearing the bit now
        // would lose the click.
        if (Raw.Unseen_presses & event.Button) Raw.Deferred_releases |= event.Button;
        else Raw.Buttons &= ~event.Button;
      }
      break;
    case EVENT_WHEEL:
      Raw.Wheel_x += event.X;
      Raw.Wheel_y += event.Y;
      break;
    case EVENT_CLOSE_REQUEST: Queue_key(Close_request_key()); break;
    case EVENT_DROP: Dropped.push_back(event.Path); break;
    case EVENT_DROP_END:
      if (Dropped.size() > 1) {
        Error_box("Error Only one file can be dropped", "Error");
      } else if (Dropped.size() == 1 && Upper_hooks.Load_dropped_file) {
        std::string path = Dropped[0];
        Dropped.clear();
        Upper_hooks.Load_dropped_file(path.c_str());
      }
      Dropped.clear();
      break;
    case EVENT_ACTIVE:
      Raw.Active = event.Active != 0;
      Update_system_cursor();
      break;
    case EVENT_POINTER_OVER:
      Raw.Pointer_over = event.Active != 0;
      Update_system_cursor();
      break;
    case EVENT_EXPOSE:
      Full_refresh = true;
      Present();
      break;
    case EVENT_TOGGLE_FULLSCREEN:
      Toggle_full_screen();
      Update_system_cursor();
      break;
    case EVENT_QUIT: std::fflush(nullptr); std::exit(0);
    case EVENT_NONE: break;
  }
}

void Pump_events() {
  do {
    int handled = 0;
    Platform_event event;
    while (Platform_next_event(&event)) {
      Handle_event(event);
      handled++;
    }
    if (!Raw.Active || handled == 0) Sleep_ms(20);
  } while (!Raw.Active);
}

// The simulated-click keys' effect on the raw buttons; true when the code
// is one of them.
static bool Apply_click_keys(int k) {
  bool matched = false;
  if (Is_special_key(SPECIAL_CLICK_LEFT, k)) {
    Raw.Buttons |= 1;
    matched = true;
  }
  if (Is_special_key(SPECIAL_CLICK_RIGHT, k)) {
    Raw.Buttons |= 2;
    matched = true;
  }
  if (k & KEY_RELEASE) {
    int base = k & ~KEY_RELEASE;
    if (Is_special_key(SPECIAL_CLICK_LEFT, base)) {
      Raw.Buttons &= ~1;
      matched = true;
    }
    if (Is_special_key(SPECIAL_CLICK_RIGHT, base)) {
      Raw.Buttons &= ~2;
      matched = true;
    }
  }
  return matched;
}

// Releases held back for a press that has now been published.
static void Apply_deferred_releases() {
  Raw.Buttons &= ~(Raw.Deferred_releases & ~Raw.Unseen_presses);
  Raw.Deferred_releases &= Raw.Unseen_presses;
}

static int Clamp(int v, int low, int high) { return v < low ? low : (v > high ? high : v); }

void Poll_input() {
  Key = 0;
  Hide_cursor();
  Apply_deferred_releases();
  Pump_events();

  if (Operation_stack_depth > 0) {
    if (Raw.Mouse_y >= Menu_top) Raw.Mouse_y = Menu_top - 1;
    if (Magnifier_on) {
      if (Started_in_magnifier) {
        if (Raw.Mouse_x < Magnifier_x) Raw.Mouse_x = Magnifier_x;
      } else if (Raw.Mouse_x >= Split_x) {
        Raw.Mouse_x = Split_x - 1;
      }
    }
  }

  int k = Raw.Pending_key;
  if ((k & 0xFF) && Text_field_focus) {
    // A click simulated before the field took the focus still ends.
    if (k & KEY_RELEASE) Apply_click_keys(k);
    else Key = k;
    Take_pending_key();
  } else if (k & 0xFF) {
    if (Is_special_key(SPECIAL_MOUSE_UP, k)) Raw.Mouse_y--;
    if (Is_special_key(SPECIAL_MOUSE_DOWN, k)) Raw.Mouse_y++;
    if (Is_special_key(SPECIAL_MOUSE_LEFT, k)) Raw.Mouse_x--;
    if (Is_special_key(SPECIAL_MOUSE_RIGHT, k)) Raw.Mouse_x++;
    Apply_click_keys(k);
    if (!(k & KEY_RELEASE)) Key = k;
    Take_pending_key();
  }

  // The keyboard moves may push the position off the screen; a real
  // pointer never leaves it.
  if (Screen_width > 0) Raw.Mouse_x = Clamp(Raw.Mouse_x, 0, Screen_width - 1);
  if (Screen_height > 0) Raw.Mouse_y = Clamp(Raw.Mouse_y, 0, Screen_height - 1);
  Mouse_x = Raw.Mouse_x;
  Mouse_y = Raw.Mouse_y;
  Mouse_buttons = Raw.Buttons;
  Raw.Unseen_presses = 0;
  Wheel_x = Raw.Wheel_x;
  Wheel_y = Raw.Wheel_y;
  Raw.Wheel_x = Raw.Wheel_y = 0;
  Screen_to_picture();

  Show_cursor();
  Present();
}

void Wait_buttons_change() {
  if (Raw.Buttons) {
    int start = Raw.Buttons;
    Raw.Unseen_presses = 0;
    while (Raw.Buttons == start) {
      Apply_deferred_releases();
      if (Raw.Buttons != start) break;
      Pump_events();
      // A simulated click is released by its key, which only the poll
      // reads: without this a click made with the key would wait forever.
      // It may wait behind other keys.
      int kept = 0;
      for (int i = 0; i < Raw.Queued_count; i++)
        if (!(Raw.Queued_keys[i] & 0xFF) || !Apply_click_keys(Raw.Queued_keys[i]))
          Raw.Queued_keys[kept++] = Raw.Queued_keys[i];
      Raw.Queued_count = kept;
      if (Raw.Pending_key & 0xFF && Apply_click_keys(Raw.Pending_key)) Take_pending_key();
    }
  }
  Mouse_buttons = Raw.Buttons;
}

bool Take_waiting_press(int vk) {
  if ((Raw.Pending_key & 0xFF) == vk && !(Raw.Pending_key & KEY_RELEASE)) {
    Take_pending_key();
    return true;
  }
  for (int i = 0; i < Raw.Queued_count; i++) {
    int k = Raw.Queued_keys[i];
    if ((k & 0xFF) != vk || (k & KEY_RELEASE)) continue;
    std::memmove(Raw.Queued_keys + i, Raw.Queued_keys + i + 1, sizeof(int) * (--Raw.Queued_count - i));
    return true;
  }
  return false;
}

int Next_key_press() {
  for (int k; (k = Raw.Pending_key) & KEY_RELEASE; Take_pending_key()) Apply_click_keys(k);
  return Raw.Pending_key;
}

int Wait_key() {
  Pump_events();
  int k = Next_key_press();
  if (!(k & KEY_RELEASE) && (k & 0xFF)) {
    Key = k;
    Take_pending_key();
    Present();
    return k;
  }
  return 0;
}

void Pump_and_present() {
  Present();
  Pump_events();
}

void Delay(int n) {
  uint32_t wait = (uint32_t)(n * 0.182);
  uint32_t start = Milliseconds();
  while (Milliseconds() - start < wait) {
    Sleep_ms(100);
    Pump_and_present();
  }
}
