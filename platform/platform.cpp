// The backend-independent half of the platform layer: thin wrappers over the
// backend in use, and the operating-system queries (memory, disk, places,
// directories).
#include "platform/platform.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "platform/script.h"
#include "platform/hooks.h"
#include "platform/printable.h"
#include "platform/workers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <climits>
#include <csignal>
#include <unistd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

// Forwards window, event, clock and message calls to the routines of one backend record, and
// answers questions about memory, disk, places and directories from Linux itself. Backend starts
// at the headless record, so the wrappers have a target before Platform_init installs another.
// While a script runs, events are taken from it first. The functions that return a directory end
// it with a slash, and their callers rely on that when they append names. The scaling functions at
// the end are plain arithmetic without shared state.
Platform_backend* Backend = &Headless_backend;

static std::string Program_directory_override;
int64_t Available_memory_override = -1;

bool Platform_init(Platform_backend* backend) {
  // SIGINT and SIGTERM end the process at once, without the shut-down
  // steps (but with no temporary file left behind).
  End_at_once_on_interrupt();
  // The outgoing backend is shut down before the new one starts. Passing the backend already in
  // use skips this and only runs its Init again.
  if (Backend && Backend != backend && Backend->Shutdown) Backend->Shutdown();
  Backend = backend;
  return Backend->Init();
}

void Platform_shutdown() {
  if (Backend) Backend->Shutdown();
}

bool Platform_create_window(int width, int height, const char* title) {
  return Backend->Create_window(width, height, title);
}

// A file name may hold control characters; the title bar shows them as in
// the messages.
void Platform_set_window_title(const char* title) {
  Backend->Set_window_title(Printable_text(title ? title : "").c_str());
}

// What the display was last opened with, so that a new window scale can
// reopen it.
static int Open_width = 0, Open_height = 0;
// Display_open follows the result of the last opening, so a failed or closed display is not
// reopened by Set_window_scale.
static bool Open_full_screen = false, Display_open = false;
int Window_scale_choice = 0;
int Layout_key_character[256];

bool Platform_open_display(int width, int height, bool full_screen) {
  Display_open = Backend->Open_display(width, height, full_screen);
  Open_width = width;
  Open_height = height;
  Open_full_screen = full_screen;
  return Display_open;
}

void Platform_close_display() {
  Display_open = false;
  Backend->Close_display();
}

void Set_window_scale(int scale) {
  // Values outside 1 to 8 become 0 before the comparison, so going from 0 to 9 counts as no change
  // and does not reopen the window.
  int choice = scale >= 1 && scale <= MAX_WINDOW_SCALE ? scale : 0;
  if (choice == Window_scale_choice) return;
  // Stored before the reopening, so that Open_display can already read the new choice. In full
  // screen or with no display open, storing it is all that happens.
  Window_scale_choice = choice;
  if (Display_open && !Open_full_screen) Platform_open_display(Open_width, Open_height, false);
}

void Platform_upload_rows(int first_row, int count, const uint32_t* pixels, int pitch) {
  Backend->Upload_rows(first_row, count, pixels, pitch);
}

void Platform_flip() { Backend->Flip(); }

bool Platform_next_event(Platform_event* event) {
  // The script has precedence over the backend; Script_next_event polls a real backend itself, so
  // the window still gets its events.
  if (Script_running()) return Script_next_event(event);
  return Backend->Next_event(event);
}

uint32_t Milliseconds() { return Backend->Milliseconds(); }
void Sleep_ms(uint32_t ms) { Backend->Sleep(ms); }

void Error_box(const char* raw_text, const char* raw_title) {
  // A file name in the text must not steer the terminal or break the lines.
  std::string text_kept = Printable_text(raw_text ? raw_text : "");
  // These strings must live until the function returns, because text and title point into them.
  std::string title_kept = Printable_text(raw_title ? raw_title : "");
  const char* text = text_kept.c_str();
  const char* title = title_kept.c_str();
  // Nobody can click a box away in a scripted window run.
  if (Script_running() && Backend != &Headless_backend) {
    std::fprintf(stderr, "%s: %s\n", title ? title : "", text ? text : "");
    return;
  }
  // Without a hook there is no screen to draw on, so the backend's own box is used. With one, the
  // line is written out first and the screen box follows.
  if (!Platform_hooks.Screen_error_box) {
    Backend->Error_box(text, title);
    return;
  }
  // The headless backend records the line as well as printing it.
  if (Backend == &Headless_backend) Backend->Error_box(text, title);
  else std::fprintf(stderr, "%s: %s\n", title ? title : "", text ? text : "");
  Platform_hooks.Screen_error_box(text, title);
}
void Show_system_cursor(bool visible) { Backend->Show_system_cursor(visible); }
void Desktop_size(int* width, int* height) { Backend->Desktop_size(width, height); }

// ---------------------------------------------------------------- system queries

int64_t Available_memory() {
  if (Available_memory_override >= 0) return Available_memory_override;
  FILE* file = std::fopen("/proc/meminfo", "r");
  if (!file) return 256LL * 1024 * 1024;
  char line[256];
  int64_t result = -1;
  while (std::fgets(line, sizeof line, file)) {
    long long kib;
    // The count is 1 only when the label matched and a number followed it, so the other lines of
    // the table are passed over. The figure is in KiB: 2048 becomes 2097152 bytes.
    if (std::sscanf(line, "MemAvailable: %lld kB", &kib) == 1) {
      result = (int64_t)kib * 1024;
      break;
    }
  }
  std::fclose(file);
  // Kernels before 3.14 lack MemAvailable; a fixed guess keeps the memory
  // checks usable.
  return result >= 0 ? result : 256LL * 1024 * 1024;
}

int64_t Free_disk_space(const char* path) {
  struct statvfs info;
  if (!path || statvfs(path, &info) != 0) return -1;
  // f_bavail counts the blocks open to ordinary users, in units of f_frsize: 1000 blocks of 4096
  // give 4096000 bytes. Widening both factors first keeps the product out of narrower arithmetic.
  return (int64_t)info.f_bavail * (int64_t)info.f_frsize;
}

static std::string With_slash(std::string path) {
  // An empty path becomes "/", the root. Callers for whom empty means "none" must test for it
  // beforehand, as Set_program_directory does.
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

std::string Home_directory() {
  const char* home = std::getenv("HOME");
  // An unset, empty or relative HOME is not used; the root stands in, so the result is an absolute
  // path in each case.
  if (home && home[0] == '/') return With_slash(home);
  return "/";
}

std::string Current_directory() {
  char buffer[PATH_MAX];
  if (!getcwd(buffer, sizeof buffer)) return "/";
  return With_slash(buffer);
}

void Set_program_directory(const std::string& directory) {
  Program_directory_override = directory.empty() ? std::string() : With_slash(directory);
}

std::string Program_directory() {
  if (!Program_directory_override.empty()) return Program_directory_override;
  char buffer[PATH_MAX];
  // readlink writes no terminating zero, so one byte of the buffer is held back for the one added
  // below.
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return Current_directory();
  buffer[n] = 0;
  char* slash = std::strrchr(buffer, '/');
  if (!slash) return Current_directory();
  // Cuts after the last slash and keeps it: "/usr/bin/vemra" gives "/usr/bin/".
  slash[1] = 0;
  return buffer;
}

// /proc/mounts escapes blanks and backslashes as octal.
static std::string Unescape_mount_path(const char* text) {
  std::string out;
  for (const char* p = text; *p; p++) {
    // The tests run left to right and stop at the terminating zero, so a backslash near the end of
    // the text reads nothing past it. "\040" gives 0*64 + 4*8 + 0 = 32, a blank.
    if (p[0] == '\\' && p[1] >= '0' && p[1] <= '7' && p[2] >= '0' && p[2] <= '7' && p[3] >= '0' && p[3] <= '7') {
      out += (char)((p[1] - '0') * 64 + (p[2] - '0') * 8 + (p[3] - '0'));
      // Skips the three digits; the loop's own step then passes the backslash's place.
      p += 3;
    } else {
      out += *p;
    }
  }
  return out;
}

static int Place_kind(const std::string& type) {
  static const char* network[] = {"nfs",        "nfs4",  "cifs",        "smbfs", "smb3", "sshfs",
                                  "fuse.sshfs", "davfs", "fuse.davfs2", "9p",    "afs",  "ncpfs"};
  static const char* optical[] = {"iso9660", "udf"};
  for (const char* n : network)
    if (type == n) return 4;
  for (const char* o : optical)
    if (type == o) return 3;
  // Any type in neither list counts as removable.
  return 0;
}

std::vector<Place> Places_from_mounts(const std::string& mounts) {
  std::vector<Place> places;
  places.push_back({'/', 2, "/"});
  places.push_back({'~', 2, Home_directory()});
  // Holds the labels already given out, beginning with the two fixed places, so that no two places
  // share one.
  std::string used = "/~";
  size_t at = 0;
  while (at < mounts.size()) {
    size_t end = mounts.find('\n', at);
    if (end == std::string::npos) end = mounts.size();
    std::string line = mounts.substr(at, end - at);
    // Moved on before the checks below, so a line skipped by "continue" cannot be read again. For
    // a last line without a line feed this lands past the end and stops the loop.
    at = end + 1;
    char device[1024], dir[1024], type[256];
    // The widths are one less than the buffers, leaving room for the zero.
    if (std::sscanf(line.c_str(), "%1023s %1023s %255s", device, dir, type) != 3) continue;
    std::string path = Unescape_mount_path(dir);
    // The closing slash in each prefix keeps out "/mnt" itself and names such as "/media2/x".
    bool under = path.rfind("/media/", 0) == 0 || path.rfind("/run/media/", 0) == 0 || path.rfind("/mnt/", 0) == 0;
    if (!under || path.size() <= 5) continue;
    // The label is the first letter or digit of the last name not taken yet.
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    std::string name = path.substr(path.find_last_of('/') + 1);
    char label = 0;
    for (char c : name) {
      // Lower case is folded to upper case before the lookup. With "/media/USB" first and
      // "/mnt/usb2" second, the first gets 'U' and the second, finding 'U' taken, gets 'S'.
      char u = (c >= 'a' && c <= 'z') ? (char)(c - 32) : c;
      bool alnum = (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
      if (alnum && used.find(u) == std::string::npos) {
        label = u;
        break;
      }
    }
    // When the name offers nothing free, the first unused letter of the alphabet serves; with none
    // left either, the list ends here and later mounts are left out.
    for (char c = 'A'; c <= 'Z' && !label; c++)
      if (used.find(c) == std::string::npos) label = c;
    if (!label) break;
    used += label;
    places.push_back({label, Place_kind(type), With_slash(path)});
  }
  return places;
}

std::vector<Place> List_places() {
  std::string mounts;
  FILE* file = std::fopen("/proc/mounts", "r");
  if (file) {
    // Read in blocks until the end, or until the text has reached 1 MiB. If the table cannot be
    // opened the text stays empty and only the root and home places result.
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0 && mounts.size() < (1u << 20)) mounts.append(buffer, n);
    std::fclose(file);
  }
  return Places_from_mounts(mounts);
}

// ---------------------------------------------------------------- directories of an installation

bool File_exists(const std::string& path) { return Is_regular_file(path); }

static bool Holds_data(const std::string& directory) { return File_exists(directory + "Skin/Default.png"); }

std::string Data_directory_of(const std::string& program_directory) {
  std::string program = With_slash(program_directory);
  if (Holds_data(program)) return program;
  std::string shared = program + "../share/vemra/";
  char resolved[PATH_MAX];
  // realpath removes the ".." step, so "/usr/bin/../share/vemra/" becomes "/usr/share/vemra", and
  // With_slash restores the slash that it drops.
  if (Holds_data(shared) && realpath(shared.c_str(), resolved)) return With_slash(resolved);
  return program;
}

std::string Config_directory_of(const std::string& program_directory, const std::string& data_directory,
                                const char* xdg_config_home, const std::string& home) {
  // An installed program keeps them per user even where its own directory
  // is writable (a root running /usr/local/bin/vemra).
  std::string program = With_slash(program_directory);
  // The directories are compared as text. Data_directory_of hands back the program directory in
  // this same spelling when it chooses it, which is what makes the two match.
  if (With_slash(data_directory) == program && access(program.c_str(), W_OK) == 0) return program;
  // A relative XDG_CONFIG_HOME is invalid and ignored, as XDG says.
  if (xdg_config_home && xdg_config_home[0] == '/') return With_slash(xdg_config_home) + "vemra/";
  return With_slash(home) + ".config/vemra/";
}

std::string Data_directory() { return Data_directory_of(Program_directory()); }

std::string Config_directory() {
  return Config_directory_of(Program_directory(), Data_directory(), std::getenv("XDG_CONFIG_HOME"), Home_directory());
}

bool Make_directories(const std::string& path) {
  std::string partial;
  // Runs one position past the end so that a last name without a slash is created too. "/a/b"
  // makes "/a" at the second slash and "/a/b" on the extra pass.
  for (size_t i = 0; i <= path.size(); i++) {
    if (i == path.size() || path[i] == '/') {
      if (!partial.empty() && partial != "/") mkdir(partial.c_str(), 0755);
    }
    if (i < path.size()) partial += path[i];
  }
  // The results of mkdir are ignored, since existing parents make it fail; whether the whole path
  // is a directory now decides the answer.
  return Is_directory(path);
}

// ---------------------------------------------------------------- the window's scale

int Automatic_window_scale(int usable_width, int usable_height, int screen_width, int screen_height) {
  if (screen_width <= 0 || screen_height <= 0) return 1;
  // Tries the factors from the largest down. For a 640 x 480 screen in 1920 x 1080, factor 3 needs
  // 3*480*10 = 14400 against 1080*9 = 9720 and fails; factor 2 needs 9600 and fits.
  int scale = MAX_WINDOW_SCALE;
  // Whole numbers: scale x size <= 90 % of the area.
  while (scale > 1 && ((int64_t)scale * screen_width * 10 > (int64_t)usable_width * 9 ||
                       (int64_t)scale * screen_height * 10 > (int64_t)usable_height * 9))
    scale--;
  return scale;
}

Screen_placement Place_screen(int area_width, int area_height, int screen_width, int screen_height) {
  Screen_placement p = {0, 0, 1};
  if (screen_width <= 0 || screen_height <= 0) return p;
  int sx = area_width / screen_width, sy = area_height / screen_height;
  // The tighter direction decides. A 640 x 480 screen in 1920 x 1080 allows 3 across and 2 down,
  // so the scale is 2, X is 320 and Y is 60.
  p.Scale = sx < sy ? sx : sy;
  if (p.Scale < 1) p.Scale = 1;
  p.X = (area_width - screen_width * p.Scale) / 2;
  p.Y = (area_height - screen_height * p.Scale) / 2;
  return p;
}

// Rounds toward minus infinity for a positive b, where C++ division rounds toward zero: -1 by 2
// gives -1 here, not 0. Otherwise points just outside the buffer would fall on its first pixel.
static int Floor_divide(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

void Area_to_screen(const Screen_placement& placement, int x, int y, int* screen_x, int* screen_y) {
  // A placement whose scale is zero or negative is treated as 1, which avoids a division by zero.
  int scale = placement.Scale > 0 ? placement.Scale : 1;
  *screen_x = Floor_divide(x - placement.X, scale);
  *screen_y = Floor_divide(y - placement.Y, scale);
}

// dest needs room for rows*scale rows, with dest_pitch at least width*scale. Source row r begins
// at destination row r*scale; only the first row of each block is built pixel by pixel.
void Scale_rows(const uint32_t* source, int source_pitch, int width, int rows, uint32_t* dest, int dest_pitch,
                int scale) {
  for (int r = 0; r < rows; r++) {
    const uint32_t* src = source + (size_t)r * source_pitch;
    uint32_t* first = dest + (size_t)r * scale * dest_pitch;
    if (scale == 1) {
      std::memcpy(first, src, (size_t)width * 4);
      continue;
    }
    uint32_t* out = first;
    if (scale == 2) {
      for (int x = 0; x < width; x++, out += 2) out[0] = out[1] = src[x];
    } else {
      for (int x = 0; x < width; x++)
        for (int k = 0; k < scale; k++) *out++ = src[x];
    }
    // The other rows of the block repeat the first.
    for (int k = 1; k < scale; k++) std::memcpy(first + (size_t)k * dest_pitch, first, (size_t)width * scale * 4);
  }
}
