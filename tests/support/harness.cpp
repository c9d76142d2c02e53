// End-to-end test harness (see harness.h).
#include "tests/support/harness.h"

#include "files/file_selector.h"
#include "files/format.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/main_loop.h"
#include "app/startup.h"
#include "core/state.h"
#include "display/input.h"
#include "display/screen.h"
#include "display/status.h"
#include "gui/menu_bar.h"
#include "platform/text_render.h"
#include "platform/platform.h"
#include "platform/script.h"
#include "platform/hooks.h"

#ifndef VEMRA_BINARY_DIR
#define VEMRA_BINARY_DIR "."
#endif

namespace fs = std::filesystem;

std::string Harness_program_dir;

// Ends the whole test process with status 3, since an inner loop that waits for input has no way
// back to the test. _Exit runs no destructors or exit handlers, so the temporary directory stays
// behind.
static void Out_of_input() {
  std::fprintf(stderr, "harness: the program waits for input that the test never queued\n");
  std::fflush(stderr);
  std::_Exit(3);
}

// Set by Harness_quit so that Harness_stop does not shut the program down a second time.
static bool Quit_done = false;
static bool Keep_directory = false;

std::string Harness_temporary_directory() {
  // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to a
  // literal.
  char pattern[] = "/tmp/vemra-test-XXXXXX";
  char* dir = mkdtemp(pattern);
  if (!dir) {
    std::fprintf(stderr, "harness: no temporary directory\n");
    std::_Exit(2);
  }
  return std::string(dir) + "/";
}

void Harness_start(const Harness_options& options) {
  Quit_done = false;
  // A directory the caller supplied is kept whatever the option says, so Harness_stop does not
  // delete it.
  Keep_directory = options.Keep_directory || !options.Directory.empty();
  if (!options.Directory.empty()) {
    Harness_program_dir = options.Directory;
    // File names are appended to this string directly, so it has to end with a slash.
    if (Harness_program_dir.back() != '/') Harness_program_dir += '/';
  } else {
    Harness_program_dir = Harness_temporary_directory();
  }
  if (options.Copy_data && options.Directory.empty()) {
    std::error_code ec;
    fs::path build(VEMRA_BINARY_DIR);
    if (fs::exists(build / "Skin"))
      fs::copy(build / "Skin", Harness_program_dir + "Skin", fs::copy_options::recursive, ec);
    if (fs::exists(build / "Vmr2Keyboard.ini"))
      fs::copy_file(build / "Vmr2Keyboard.ini", Harness_program_dir + "Vmr2Keyboard.ini", ec);
  }
  std::string settings = options.Settings_text;
  // Settings_text replaces this default outright: a test that sets it and wants no opening message
  // must turn the message off in its own text.
  if (settings.empty() && !options.Opening_message) settings = "[MISCELLANEOUS]\nOpening_message = no\n";
  if (!settings.empty() && options.Directory.empty()) {
    std::ofstream out(Harness_program_dir + "VMR2.INI", std::ios::binary);
    out << settings;
  }

  Headless_reset();
  Available_memory_override = options.Available_memory;
  Platform_init(&Headless_backend);
  Set_program_directory(Harness_program_dir);
  Platform_hooks.Headless_out_of_input = Out_of_input;
  Platform_hooks.Script_out_of_input = Out_of_input;
  Headless_empty_pump_limit = 5000;
  Install_script_hooks();
  // The taps are queued before Start_program because start-up notices read their input while it
  // runs, when the test cannot act.
  for (int key : options.Keys_at_start) Harness_tap(key);
  if (!Start_program()) {
    std::fprintf(stderr, "harness: the program did not start\n");
    std::_Exit(2);
  }
}

void Harness_quit() {
  Script_stop();
  if (!Quit_done) Shut_down();
  Quit_done = true;
}

void Harness_stop(bool shut_down) {
  Script_stop();
  if (!Quit_done) {
    // Both branches need the program directory still set and present, so the removal and the
    // clearing of its name come after them.
    if (shut_down) Shut_down();
    else Release_program();
  }
  Quit_done = false;
  std::error_code ec;
  if (!Harness_program_dir.empty() && !Keep_directory) fs::remove_all(Harness_program_dir, ec);
  Harness_program_dir.clear();
  Set_program_directory("");
}

// Sets the fields to neutral values, so that a caller fills in only those its kind of event uses.
static Platform_event Event(Event_kind kind) {
  Platform_event e;
  e.Kind = kind;
  e.Key = e.X = e.Y = e.Button = 0;
  e.Active = 1;
  e.Text = 0;
  return e;
}

void Harness_move(int x, int y) {
  Platform_event e = Event(EVENT_MOUSE_MOVE);
  e.X = x;
  e.Y = y;
  Headless_push_event(e);
  Headless_push_batch_break();
}

// The button event leaves X and Y at 0; the move ahead of it in the same batch carries the
// position.
void Harness_press(int button, int x, int y) {
  Platform_event m = Event(EVENT_MOUSE_MOVE);
  m.X = x;
  m.Y = y;
  Headless_push_event(m);
  Platform_event e = Event(EVENT_MOUSE_DOWN);
  e.Button = button;
  Headless_push_event(e);
  Headless_push_batch_break();
}

void Harness_click_button(int index, int button) {
  const Button& b = Button_table[index];
  // Button positions count from the top of the menu, hence Menu_top. A button with X 10 and Width
  // 17 is hit at x = 10 + 8 = 18. The index is not checked against the table.
  int x = b.X + b.Width / 2, y = Menu_top + b.Y + b.Height / 2;
  Harness_move(x, y);
  Harness_press(button, x, y);
  Harness_release(button);
}

void Harness_release(int button) {
  Platform_event e = Event(EVENT_MOUSE_UP);
  e.Button = button;
  Headless_push_event(e);
  Headless_push_batch_break();
}

// Sends each held modifier as a key event of its own, in the order Shift, Ctrl, Alt. It does not
// end the batch; the caller does.
static void Push_modifiers(int key, Event_kind kind) {
  const int bits[3] = {KEY_SHIFT, KEY_CTRL, KEY_ALT};
  const int keys[3] = {16, 17, 18};
  for (int i = 0; i < 3; i++)
    if (key & bits[i]) {
      Platform_event e = Event(kind);
      e.Key = keys[i];
      Headless_push_event(e);
    }
}

void Harness_key_down(int key) {
  Push_modifiers(key, EVENT_KEY_DOWN);
  Platform_event e = Event(EVENT_KEY_DOWN);
  e.Key = key & 0xFF;
  Headless_push_event(e);
  Headless_push_batch_break();
}

// The reverse of the press: the key goes up first, while its modifiers are still held.
void Harness_key_up(int key) {
  Platform_event e = Event(EVENT_KEY_UP);
  e.Key = key & 0xFF;
  Headless_push_event(e);
  Push_modifiers(key, EVENT_KEY_UP);
  Headless_push_batch_break();
}

void Harness_tap(int key) {
  Harness_key_down(key);
  Harness_key_up(key);
}

void Harness_type(const std::string& text) {
  // Utf8_next moves i past the character it returns, so the loop has no step of its own.
  for (size_t i = 0; i < text.size();) {
    Platform_event e = Event(EVENT_TEXT);
    e.Text = Utf8_next(text, &i);
    Headless_push_event(e);
  }
  Headless_push_batch_break();
}

void Harness_key_typed(int key, char c) {
  Push_modifiers(key, EVENT_KEY_DOWN);
  Platform_event e = Event(EVENT_KEY_DOWN);
  e.Key = key & 0xFF;
  Headless_push_event(e);
  Platform_event t = Event(EVENT_TEXT);
  t.Text = c;
  Headless_push_event(t);
  Headless_push_batch_break();
  Harness_key_up(key);
}

void Harness_close_request() {
  Headless_push_event(Event(EVENT_CLOSE_REQUEST));
  Headless_push_batch_break();
}

void Harness_idle(int pumps) {
  for (int i = 0; i < pumps; i++) Headless_push_batch_break();
}

void Harness_turns(int n) {
  for (int i = 0; i < n && !Quit_requested; i++) {
    // Starts the count of empty pumps afresh, so that quiet turns do not add up to
    // Headless_empty_pump_limit and only a wait within a single turn reaches it.
    Headless_empty_pumps = 0;
    Main_loop_turn();
  }
}

// Reaching the limit is not reported: the function returns with events possibly still queued.
void Harness_drain(int limit) {
  // Keys the program has read but not taken yet are input still to come.
  for (int i = 0; i < limit && (Headless_queued_events() > 0 || Raw.Pending_key) && !Quit_requested; i++) {
    Headless_empty_pumps = 0;
    Main_loop_turn();
  }
}

bool Harness_run_script(const std::string& text, std::string* error) {
  std::string why;
  if (!Script_load_text(text, &why)) {
    if (error) *error = why;
    return false;
  }
  Script_start();
  while (!Quit_requested && !Script_finished()) Main_loop_turn();
  // Needed as well when the program quits before the script is used up.
  Script_stop();
  return true;
}

uint8_t Harness_screen(int x, int y) { return Get_screen_pixel(x, y); }

// Returns 0 without a picture or outside it, which looks the same as a pixel of colour 0.
uint8_t Harness_picture(int x, int y) {
  if (!Main_page.Pixels || x < 0 || y < 0 || x >= Main_page.Width || y >= Main_page.Height) return 0;
  return Main_page.Pixels[(size_t)y * Main_page.Width + x];
}

uint32_t Harness_frame(int x, int y) {
  if (x < 0 || y < 0 || x >= Headless_frame_width || y >= Headless_frame_height) return 0;
  // Rows follow one another without gaps: in a frame 320 wide, x 5 of row 2 is element 645.
  return Headless_frame[(size_t)y * Headless_frame_width + x];
}

bool Harness_file_exists(const std::string& name) { return fs::exists(Harness_program_dir + name); }

// A missing file reads as an empty string; Harness_file_exists tells the two apart.
std::string Harness_read_file(const std::string& name) {
  std::ifstream in(Harness_program_dir + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Harness_write_file(const std::string& name, const std::string& text) {
  std::ofstream out(Harness_program_dir + name, std::ios::binary);
  out << text;
  // Flushing before the test of the stream makes a failed write count; otherwise the text could
  // still sit in the buffer.
  return bool(out.flush());
}

// Harness_stop removes only the program directory, so the second directory made here is left to
// the caller.
std::string Harness_start_in_scratch_directory() {
  Harness_start();
  std::string dir = Harness_temporary_directory();
  Copy_text(Selector_directory, dir.c_str(), PATH_SIZE);
  Copy_text(Main_page.Directory, dir.c_str(), PATH_SIZE);
  List_first = List_line = 0;
  Format_filter = 0;
  Headless_error_boxes.clear();
  return dir;
}
