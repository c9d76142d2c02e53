// End-to-end test harness: the real program, started headless in a fresh
// temporary program directory, driven by queued events or a script through
// the real main loop, with its screen, pages and presents open to inspection.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless.h"

struct Harness_options {
  bool Copy_data = true;           // the build's data files (skin, shortcut file) beside the program
  bool Opening_message = false;    // false writes a settings file that turns it off
  std::string Settings_text;       // when set, written as VMR2.INI instead
  std::string Directory;           // run in this existing directory (nothing copied or written)
  bool Keep_directory = false;     // Harness_stop leaves the directory
  int64_t Available_memory = -1;   // >= 0 pretends this much memory is free
  std::vector<int> Keys_at_start;  // tapped while start-up runs (OK in its notices)
};

// Starts the program: temporary program directory, headless backend, window,
// Initialise.  The current directory is left alone.
void Harness_start(const Harness_options& options = Harness_options());
// Shut_down as at the end of a run (the configuration files are written into
// the program directory); the directory stays for inspection.
void Harness_quit();
// Unless Harness_quit ran: Shut_down, or only the release steps when
// `shut_down` is false.  Then removes the directory (unless kept).
void Harness_stop(bool shut_down = true);
// Makes a fresh temporary directory ("/tmp/vemra-test-XXXXXX/").
std::string Harness_temporary_directory();
// Harness_start, then a fresh temporary directory (returned) that the page
// and the file selector are in, the list at its top, all formats listed and
// no error box recorded yet.
std::string Harness_start_in_scratch_directory();
// The temporary program directory, ending with "/".
extern std::string Harness_program_dir;

// Queueing input.  Each call makes one batch: the events reach the program
// at one pump (one turn).  Buttons: 1 left, 2 right.  Keys: virtual-key
// numbers with KEY_SHIFT / KEY_CTRL / KEY_ALT bits for held modifiers.
void Harness_move(int x, int y);
void Harness_press(int button, int x, int y);
void Harness_release(int button);
// Move, press and release batches on the middle of menu-bar button `index`.
void Harness_click_button(int index, int button = 1);
void Harness_key_down(int key_with_modifiers);
void Harness_key_up(int key_with_modifiers);
// Press batch then release batch.
void Harness_tap(int key_with_modifiers);
void Harness_type(const std::string& text);  // one TEXT event per (UTF-8) character, one batch
// A key press and the character it types in one batch, then its release, as
// a real keyboard delivers them.
void Harness_key_typed(int key_with_modifiers, char c);
void Harness_close_request();
void Harness_idle(int pumps);  // empty batches

// Runs n main-loop turns.  Running dry inside a turn (an inner loop waiting
// for input that was never queued) ends the test program with a message.
void Harness_turns(int n);
// Runs turns until the queue is drained (at most `limit` turns).
void Harness_drain(int limit = 1000);
// Loads and runs a script through the main loop until it is used up or the
// program quits; false (with a message in *error) when it does not parse.
bool Harness_run_script(const std::string& text, std::string* error = nullptr);

// Inspection.
uint8_t Harness_screen(int x, int y);
uint8_t Harness_picture(int x, int y);
uint32_t Harness_frame(int x, int y);               // last presented pixel, 0x00RRGGBB
bool Harness_file_exists(const std::string& name);  // in the program directory
std::string Harness_read_file(const std::string& name);
// Writes `text` as the file `name` in the program directory; false on failure.
bool Harness_write_file(const std::string& name, const std::string& text);
