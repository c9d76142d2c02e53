// The platform layer: the only code that talks to SDL2 or to the operating
// system for windows, events, clocks, memory and disk queries.  Two backends
// fill the same record of routines: SDL2 for users, headless for tests.
// Nothing here includes a header of ours from above this folder.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// ---------------------------------------------------------------- events
// Native events are turned into these records; the core drains them in one
// place (the event pump of core/input) in the order they arrived.
enum Event_kind {
  EVENT_NONE,
  EVENT_KEY_DOWN,       // Key = virtual-key number (Windows numbering, DECISIONS)
  EVENT_KEY_UP,         // Key = virtual-key number
  EVENT_TEXT,           // Text = one typed character, a Unicode code point (the backends decode UTF-8)
  EVENT_MOUSE_MOVE,     // X, Y = client coordinates mapped back to buffer pixels
  EVENT_BUTTON_DOWN,    // Button = 1 left, 2 right
  EVENT_BUTTON_UP,
  EVENT_WHEEL,          // Y = notches away from the user (up), X = to the right
  EVENT_CLOSE_REQUEST,  // the window's close button
  EVENT_DROP,           // Path = dropped file (one event per file, then EVENT_DROP_END)
  EVENT_DROP_END,
  EVENT_ACTIVE,         // Active = 1 activated, 0 deactivated
  EVENT_POINTER_OVER,   // Active = 1 the pointer entered the client area, 0 it left
  EVENT_EXPOSE,         // window needs repainting
  EVENT_TOGGLE_FULLSCREEN, // Alt+Enter (kept back from the key events)
  EVENT_QUIT,           // SIGINT/SIGTERM: the process ends at once
};

struct Platform_event {
  Event_kind Kind = EVENT_NONE;
  int Key = 0;
  int X = 0, Y = 0;
  int Button = 0;
  int Active = 0;
  int Text = 0;
  std::string Path;
};

// ---------------------------------------------------------------- backend
// A backend is a record of routines filled by one file.
struct Platform_backend {
  const char* Name;
  bool (*Init)();
  void (*Shutdown)();
  bool (*Create_window)(int width, int height, const char* title);
  void (*Set_window_title)(const char* title);
  // Opens the display surfaces for a width x height 8-bit screen.
  bool (*Open_display)(int width, int height, bool full_screen);
  void (*Close_display)();
  // Receives `count` rows of 32-bit pixels (0x00RRGGBB), `pitch` in pixels,
  // for screen rows first_row .. first_row+count-1.
  void (*Upload_rows)(int first_row, int count, const uint32_t* pixels, int pitch);
  // Shows what was uploaded so far.
  void (*Flip)();
  bool (*Next_event)(Platform_event* event);
  uint32_t (*Milliseconds)();
  void (*Sleep)(uint32_t ms);
  void (*Error_box)(const char* text, const char* title);
  void (*Show_system_cursor)(bool visible);
  // Desktop size (for the full-screen and "offered mode" rules).
  void (*Desktop_size)(int* width, int* height);
};

extern Platform_backend* Backend;  // the backend in use

extern Platform_backend Sdl_backend;       // platform/sdl_backend.cpp (not in the test library)
extern Platform_backend Headless_backend;  // platform/headless.cpp

// ---------------------------------------------------------------- calls used above
// Thin wrappers over the current backend plus the OS queries that do not
// depend on the backend.
bool Platform_init(Platform_backend* backend);
void Platform_shutdown();
bool Platform_create_window(int width, int height, const char* title);
void Platform_set_window_title(const char* title);
bool Platform_open_display(int width, int height, bool full_screen);
void Platform_close_display();
void Platform_upload_rows(int first_row, int count, const uint32_t* pixels, int pitch);
void Platform_flip();
bool Platform_next_event(Platform_event* event);
uint32_t Milliseconds();
void Sleep_ms(uint32_t ms);
// Tells the user what failed: the one line goes to standard error (and the
// headless record) and Screen_error_box shows it in the program's screen;
// before the screen exists the backend's own box shows it.
void Error_box(const char* text, const char* title);
// Set by the window layer once the screen exists, cleared before it goes.
extern void (*Screen_error_box)(const char* text, const char* title);
void Show_system_cursor(bool visible);
void Desktop_size(int* width, int* height);

// Bytes of physical memory available (MemAvailable of /proc/meminfo).  The
// headless backend can override it for tests (Headless_set_available_memory).
int64_t Available_memory();
extern int64_t Available_memory_override;  // >= 0 replaces the real figure
// Bytes free for the user on the file system holding `path`; -1 when the
// path does not exist.
int64_t Free_disk_space(const char* path);

// A place of the file selector (the Linux stand-in for a drive letter).
struct Place {
  char Label;        // one character shown on the button and used with Alt
  int Kind;          // 0 removable, 2 fixed, 3 optical, 4 network
  std::string Path;  // ends with "/"
};
// "/" (root) and "~" (home) first, then mounted removable, optical and
// network file systems under /media, /run/media or /mnt.
std::vector<Place> List_places();
// The same from the text of a mounts table (one "device dir type ..." line
// each, octal escapes as in /proc/mounts).
std::vector<Place> Places_from_mounts(const std::string& mounts);

std::string Current_directory();  // ends with "/"
std::string Program_directory();  // directory of the executable, ends with "/"
// Makes Program_directory answer `directory` (tests run in a temporary one);
// an empty text goes back to the executable's directory.
void Set_program_directory(const std::string& directory);
std::string Home_directory();     // ends with "/"
