// The SDL2 backend (being written): until then the window cannot open.
#include "platform/platform.h"

static bool S_Init() { return false; }
static void S_Shutdown() {}
static bool S_Create_window(int, int, const char*) { return false; }
static void S_Set_window_title(const char*) {}
static bool S_Open_display(int, int, bool) { return false; }
static void S_Close_display() {}
static void S_Upload_rows(int, int, const uint32_t*, int) {}
static void S_Flip() {}
static bool S_Next_event(Platform_event*) { return false; }
static uint32_t S_Milliseconds() { return 0; }
static void S_Sleep(uint32_t) {}
static void S_Error_box(const char*, const char*) {}
static void S_Show_system_cursor(bool) {}
static void S_Desktop_size(int* w, int* h) { *w = 1920; *h = 1080; }

Platform_backend Sdl_backend = {
  "sdl", S_Init, S_Shutdown, S_Create_window, S_Set_window_title, S_Open_display, S_Close_display,
  S_Upload_rows, S_Flip, S_Next_event, S_Milliseconds, S_Sleep, S_Error_box, S_Show_system_cursor, S_Desktop_size,
};
