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
  EVENT_KEY_DOWN,    // Key = virtual-key number (Windows numbering, platform/keys.h)
  EVENT_KEY_UP,      // Key = virtual-key number
  EVENT_TEXT,        // Text = one typed character, a Unicode code point (the backends decode UTF-8)
  EVENT_MOUSE_MOVE,  // X, Y = client coordinates mapped back to buffer pixels
  EVENT_MOUSE_DOWN,  // Button = 1 left, 2 right
  EVENT_MOUSE_UP,
  EVENT_WHEEL,          // Y = notches away from the user (up), X = to the right
  EVENT_CLOSE_REQUEST,  // the window's close button
  EVENT_DROP,           // Path = dropped file (one event per file, then EVENT_DROP_END)
  EVENT_DROP_END,
  EVENT_ACTIVE,             // Active = 1 activated, 0 deactivated
  EVENT_POINTER_OVER,       // Active = 1 the pointer entered the client area, 0 it left
  EVENT_EXPOSE,             // window needs repainting
  EVENT_TOGGLE_FULLSCREEN,  // Alt+Enter (kept back from the key events)
  EVENT_QUIT,               // SIGINT/SIGTERM: the process ends at once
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
// headless record) and Platform_hooks.Screen_error_box shows it in the
// program's screen; before the screen exists the backend's own box shows it.
void Error_box(const char* text, const char* title);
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
std::string Home_directory();  // ends with "/"

// ---------------------------------------------------------------- directories of an installation
// Where the data files (the skin, the default shortcut file) are: the
// program's directory when it holds "Skin/Default.png" (a build tree, a
// portable copy), else "../share/vemra/" relative to it when that holds it,
// else the program's directory.
std::string Data_directory_of(const std::string& program_directory);
// Where the settings and shortcut files live: the program's directory when
// the data files are there too and it is writable (a build tree, a portable
// copy), else `xdg_config_home` + "vemra/" when that is an absolute path,
// else `home` + ".config/vemra/".  All end with "/".
std::string Config_directory_of(const std::string& program_directory, const std::string& data_directory,
                                const char* xdg_config_home, const std::string& home);
// The two above for the running program ($XDG_CONFIG_HOME, $HOME).
std::string Data_directory();
std::string Config_directory();
// Creates a directory and its missing parents; true when it exists after.
bool Make_directories(const std::string& path);
// A regular file (links followed) is there.
bool File_exists(const std::string& path);

// ---------------------------------------------------------------- the window's scale
// The screen is shown at a whole-number scale: in a window at the chosen
// factor, in full screen and in a resized window at the largest factor that
// fits, centred on black.
enum { MAX_WINDOW_SCALE = 8 };
// Largest factor 1..MAX_WINDOW_SCALE whose screen_width x screen_height
// window fits in 90 % of a usable desktop area; 1 when none fits.
int Automatic_window_scale(int usable_width, int usable_height, int screen_width, int screen_height);
// The Window_scale setting: 0 automatic, 1..8 that factor (others count as
// automatic).  Changing it while the display is open in a window resizes
// the window (the caller then refreshes the whole screen).
void Set_window_scale(int scale);
extern int Window_scale_choice;

// Where a screen_width x screen_height buffer lands in an area: the largest
// whole factor that fits (at least 1), centred; X, Y may be negative when
// even scale 1 does not fit.
struct Screen_placement {
  int X, Y, Scale;
};
Screen_placement Place_screen(int area_width, int area_height, int screen_width, int screen_height);
// The buffer pixel under a point of the area (rounded down, so a point left
// of or above the buffer gives a negative coordinate).
void Area_to_screen(const Screen_placement& placement, int x, int y, int* screen_x, int* screen_y);
// Writes `rows` rows of `width` 32-bit pixels, each pixel as a scale x scale
// block (pitches in pixels): the scaled copy a window surface needs.
void Scale_rows(const uint32_t* source, int source_pitch, int width, int rows, uint32_t* dest, int dest_pitch,
                int scale);
