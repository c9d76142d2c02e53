// The headless backend (see headless.h).
#include "platform/headless.h"
#include "platform/hooks.h"

#include <cstdio>
#include <cstdlib>
#include <deque>

// These starting values are repeated in Headless_reset, so a changed default has to be changed in
// both places.
uint32_t Headless_clock = 0;
std::vector<uint32_t> Headless_frame;
int Headless_frame_width = 0, Headless_frame_height = 0;
int Headless_flips = 0;
int Headless_uploaded_rows = 0;
bool Headless_display_open = false;
bool Headless_full_screen = false;
std::string Headless_window_title;
bool Headless_system_cursor_visible = true;
int Headless_desktop_width = 1920, Headless_desktop_height = 1080;
std::vector<std::string> Headless_error_boxes;
int Headless_empty_pump_limit = 100000;
int Headless_empty_pumps = 0;

void Headless_default_out_of_input() {
  std::fprintf(stderr, "vemra: out of input: the program waits for input but no more events are queued or scripted\n");
  std::fflush(stderr);
  std::exit(3);
}

// One queue holds events and breaks together, which keeps their relative order; Event is only a
// default value when Batch_break is set.
struct Queued {
  bool Batch_break;
  Platform_event Event;
};
static std::deque<Queued> Queue;

// Headless_empty_pump_limit and the slots of Platform_hooks are not touched here: a test that
// changes them has to put them back itself.
void Headless_reset() {
  Queue.clear();
  Headless_clock = 0;
  Headless_frame.clear();
  Headless_frame_width = Headless_frame_height = 0;
  Headless_flips = 0;
  Headless_uploaded_rows = 0;
  Headless_display_open = false;
  Headless_full_screen = false;
  Headless_window_title.clear();
  Headless_system_cursor_visible = true;
  Headless_desktop_width = 1920;
  Headless_desktop_height = 1080;
  Headless_error_boxes.clear();
  Headless_empty_pumps = 0;
  Available_memory_override = -1;
}

void Headless_push_event(const Platform_event& event) { Queue.push_back({false, event}); }
void Headless_push_batch_break() { Queue.push_back({true, Platform_event()}); }
int Headless_queued_events() { return (int)Queue.size(); }

static bool H_Init() { return true; }
static void H_Shutdown() { Headless_display_open = false; }

static bool H_Create_window(int width, int height, const char* title) {
  Headless_window_title = title ? title : "";
  return true;
}

static void H_Set_window_title(const char* title) { Headless_window_title = title ? title : ""; }

static bool H_Open_display(int width, int height, bool full_screen) {
  if (width <= 0 || height <= 0) return false;
  // Opening again blanks the frame even at the same size, while the flip and row counters run on.
  Headless_frame.assign((size_t)width * height, 0);
  Headless_frame_width = width;
  Headless_frame_height = height;
  Headless_full_screen = full_screen;
  Headless_display_open = true;
  return true;
}

// The frame and its size stay as they were, so the last picture can still be examined after
// closing.
static void H_Close_display() { Headless_display_open = false; }

// Rows outside the frame are skipped, yet their source rows still count: with first_row -2 and
// count 5, source rows 2 to 4 land on frame rows 0 to 2 and the counter grows by 3. The pitch is
// in pixels, not bytes, and each source row must hold at least Headless_frame_width of them.
static void H_Upload_rows(int first_row, int count, const uint32_t* pixels, int pitch) {
  if (!Headless_display_open) return;
  for (int r = 0; r < count; r++) {
    int y = first_row + r;
    if (y < 0 || y >= Headless_frame_height) continue;
    const uint32_t* src = pixels + (size_t)r * pitch;
    uint32_t* dest = &Headless_frame[(size_t)y * Headless_frame_width];
    for (int x = 0; x < Headless_frame_width; x++) dest[x] = src[x];
    Headless_uploaded_rows++;
  }
}

static void H_Flip() {
  if (Headless_display_open) Headless_flips++;
}

// False ends the current pump, either because the queue is empty or because a break was taken off
// it. For the queue A, break, B the calls give A, false, B, false. Only the last of these counts
// as an empty pump; a break neither raises nor clears that count.
static bool H_Next_event(Platform_event* event) {
  if (Queue.empty()) {
    // With a limit of 100000, the 100001st empty pump in a row runs the hook. The count is cleared
    // first, so a hook that returns gets a full new run of pumps before it is called again.
    if (++Headless_empty_pumps > Headless_empty_pump_limit) {
      Headless_empty_pumps = 0;
      Platform_hooks.Headless_out_of_input();
    }
    return false;
  }
  Queued q = Queue.front();
  Queue.pop_front();
  if (q.Batch_break) return false;
  Headless_empty_pumps = 0;
  *event = q.Event;
  return true;
}

static uint32_t H_Milliseconds() { return Headless_clock; }
// The sum is unsigned 32-bit and wraps to 0 after about 49.7 days of virtual time.
static void H_Sleep(uint32_t ms) { Headless_clock += ms; }

static void H_Error_box(const char* text, const char* title) {
  std::string t = title ? title : "";
  std::string x = text ? text : "";
  Headless_error_boxes.push_back(t + ": " + x);
  std::fprintf(stderr, "%s: %s\n", t.c_str(), x.c_str());
}

static void H_Show_system_cursor(bool visible) { Headless_system_cursor_visible = visible; }

static void H_Desktop_size(int* width, int* height) {
  *width = Headless_desktop_width;
  *height = Headless_desktop_height;
}

// Filled by position, so the order here must follow the members of Platform_backend.
Platform_backend Headless_backend = {
    "headless",
    H_Init,
    H_Shutdown,
    H_Create_window,
    H_Set_window_title,
    H_Open_display,
    H_Close_display,
    H_Upload_rows,
    H_Flip,
    H_Next_event,
    H_Milliseconds,
    H_Sleep,
    H_Error_box,
    H_Show_system_cursor,
    H_Desktop_size,
};
