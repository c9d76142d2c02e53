// The SDL2 backend: one window, a streaming texture fed with the converted
// dirty rows, SDL events turned into our event records.
#include <SDL.h>
// X11 names a type Window, as this file names its window.
#define Window Xlib_window
#include <SDL_syswm.h>
#undef Window

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <string>

#include "platform/platform.h"
#include "platform/text_render.h"

static SDL_Window* Window = nullptr;
static SDL_Renderer* Renderer = nullptr;
static SDL_Texture* Texture = nullptr;
static int Texture_width = 0, Texture_height = 0;
static bool Full_screen = false;
// The window manager's full-screen state, asked for after the first frame.
static bool Full_screen_pending = false;
// Where the buffer lands in the window and at which whole-number scale.
static SDL_Rect Destination = {0, 0, 0, 0};
static int Scale = 1;
// Events produced by one SDL event beyond the first (typed text).
static std::deque<Platform_event> Pending;
// Alt+Enter is kept back; so is the release of its Enter.
static bool Enter_kept_back = false;

static void Compute_destination()
{
  int ow = Texture_width, oh = Texture_height;
  if (Renderer) SDL_GetRendererOutputSize(Renderer, &ow, &oh);
  if (!Full_screen || Texture_width <= 0 || Texture_height <= 0) {
    Scale = 1;
    Destination = {0, 0, Texture_width, Texture_height};
    return;
  }
  int sx = ow / Texture_width, sy = oh / Texture_height;
  Scale = sx < sy ? sx : sy;
  if (Scale < 1) Scale = 1;
  Destination.w = Texture_width * Scale;
  Destination.h = Texture_height * Scale;
  Destination.x = (ow - Destination.w) / 2;
  Destination.y = (oh - Destination.h) / 2;
}

static bool S_Init()
{
  // SIGINT and SIGTERM keep their default action: the process ends at once,
  // without the shut-down steps.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // The window class under X11.
  setenv("SDL_VIDEO_X11_WMCLASS", "Vemra 2.00 Win 32", 0);
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
    std::fprintf(stderr, "vemra: %s\n", SDL_GetError());
    return false;
  }
  return true;
}

static void S_Shutdown()
{
  if (Texture) SDL_DestroyTexture(Texture);
  if (Renderer) SDL_DestroyRenderer(Renderer);
  if (Window) SDL_DestroyWindow(Window);
  Texture = nullptr;
  Renderer = nullptr;
  Window = nullptr;
  SDL_Quit();
}

// The program icon: a 4 x 4 grid of palette-like colour cells on black.
static void Set_icon()
{
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_RGB888);
  if (!icon) return;
  static const uint32_t cells[16] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0xFF0000, 0xFF8000, 0xFFFF00, 0x80FF00,
                                     0x00FF00, 0x00FF80, 0x00FFFF, 0x0080FF, 0x0000FF, 0x8000FF, 0xFF00FF, 0xFF0080};
  for (int y = 0; y < 32; y++) {
    uint32_t* row = (uint32_t*)((uint8_t*)icon->pixels + y * icon->pitch);
    for (int x = 0; x < 32; x++) {
      bool gap = x % 8 == 0 || y % 8 == 0;
      row[x] = gap ? 0 : cells[(y / 8) * 4 + x / 8];
    }
  }
  SDL_SetWindowIcon(Window, icon);
  SDL_FreeSurface(icon);
}

// Whether the machine has a GPU: a DRM render node is its sign.
static bool Gpu_present()
{
  DIR* dri = opendir("/dev/dri");
  if (!dri) return false;
  bool found = false;
  while (dirent* e = readdir(dri))
    if (std::strncmp(e->d_name, "renderD", 7) == 0) found = true;
  closedir(dri);
  return found;
}

// Without a GPU, SDL's first choice is an OpenGL that renders in software:
// it maps a second window and costs some thirty threads and 60 MiB for the
// same picture that SDL's own software renderer presents.  That renderer
// draws into the window surface, which must not be a texture of OpenGL
// either.  A renderer named in SDL_RENDER_DRIVER is left to SDL.
static SDL_Renderer* Create_renderer()
{
  Uint32 flags = SDL_GetHint(SDL_HINT_RENDER_DRIVER) || Gpu_present() ? 0 : SDL_RENDERER_SOFTWARE;
  if (flags) SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  SDL_Renderer* renderer = SDL_CreateRenderer(Window, -1, flags);
  if (!renderer && flags == 0) renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_SOFTWARE);
  return renderer;
}

// The window stays hidden until the display is opened, so that it is mapped
// once, at its final size.
static bool S_Create_window(int width, int height, const char* title)
{
  Window = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                            SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (!Window) {
    std::fprintf(stderr, "vemra: %s\n", SDL_GetError());
    return false;
  }
  Renderer = Create_renderer();
  if (!Renderer) {
    std::fprintf(stderr, "vemra: %s\n", SDL_GetError());
    return false;
  }
  Set_icon();
  SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
  return true;
}

static void S_Set_window_title(const char* title)
{
  if (Window) SDL_SetWindowTitle(Window, title);
}

static void Map_mouse(int x, int y, int* bx, int* by);

// Where the pointer is in the window, asked of the window system; false
// when it cannot be asked.  After a switch to full screen SDL goes on
// giving the position relative to where the window was, until the mouse
// moves.
static bool Pointer_in_window(int* x, int* y)
{
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!Window || !SDL_GetWindowWMInfo(Window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  typedef int (*Query_pointer)(Display*, Xlib_window, Xlib_window*, Xlib_window*, int*, int*, int*, int*, unsigned*);
  static Query_pointer query = nullptr;
  static bool looked = false;
  if (!looked) {
    looked = true;
    void* library = SDL_LoadObject("libX11.so.6");
    if (library) query = (Query_pointer)SDL_LoadFunction(library, "XQueryPointer");
  }
  if (!query) return false;
  Xlib_window root, child;
  int rx, ry;
  unsigned mask;
  return query(info.info.x11.display, info.info.x11.window, &root, &child, &rx, &ry, x, y, &mask) != 0;
#else
  (void)x;
  (void)y;
  return false;
#endif
}

// The buffer point under the pointer changes with the display's scale and
// place: it is told at once, not only at the next motion.
static void Report_pointer()
{
  int x, y;
  if (!Pointer_in_window(&x, &y)) return;
  Platform_event move;
  move.Kind = EVENT_MOUSE_MOVE;
  Map_mouse(x, y, &move.X, &move.Y);
  Pending.push_back(move);
}

static bool S_Open_display(int width, int height, bool full_screen)
{
  if (!Window || !Renderer) return false;
  if (Texture) SDL_DestroyTexture(Texture);
  Texture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (!Texture) return false;
  Texture_width = width;
  Texture_height = height;
  if (full_screen) {
    // The window itself is made to cover the desktop first: without a
    // window manager the full-screen request alone does not resize it.
    SDL_DisplayMode desktop;
    int display = SDL_GetWindowDisplayIndex(Window);
    if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &desktop) == 0) {
      SDL_Rect bounds;
      if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) != 0) bounds = {0, 0, desktop.w, desktop.h};
      SDL_SetWindowBordered(Window, SDL_FALSE);
      SDL_SetWindowPosition(Window, bounds.x, bounds.y);
      SDL_SetWindowSize(Window, desktop.w, desktop.h);
    }
    // A window not yet shown covers the desktop already: SDL waits up to
    // 100 ms for a window manager to grant the state (forever missing under
    // a bare X server), so the first frame does not wait for that.
    if (SDL_GetWindowFlags(Window) & SDL_WINDOW_HIDDEN) {
      Full_screen_pending = true;
    } else if (SDL_SetWindowFullscreen(Window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      SDL_SetWindowBordered(Window, SDL_TRUE);
      SDL_SetWindowSize(Window, width, height);
      SDL_DestroyTexture(Texture);
      Texture = nullptr;
      return false;
    }
  } else {
    bool was_full = Full_screen_pending || (SDL_GetWindowFlags(Window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    Full_screen_pending = false;
    SDL_SetWindowFullscreen(Window, 0);
    SDL_SetWindowBordered(Window, SDL_TRUE);
    SDL_SetWindowSize(Window, width, height);
    if (was_full) SDL_SetWindowPosition(Window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
  Full_screen = full_screen;
  if (SDL_GetWindowFlags(Window) & SDL_WINDOW_HIDDEN) {
    SDL_ShowWindow(Window);
    SDL_RaiseWindow(Window);
  }
  Compute_destination();
  Report_pointer();
  return true;
}

static void S_Close_display()
{
  if (Texture) SDL_DestroyTexture(Texture);
  Texture = nullptr;
}

static void S_Upload_rows(int first_row, int count, const uint32_t* pixels, int pitch)
{
  if (!Texture || count <= 0) return;
  SDL_Rect rows = {0, first_row, Texture_width, count};
  SDL_UpdateTexture(Texture, &rows, pixels, pitch * 4);
}

static void S_Flip()
{
  if (!Texture) return;
  Compute_destination();
  SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
  SDL_RenderClear(Renderer);
  SDL_RenderCopy(Renderer, Texture, nullptr, &Destination);
  SDL_RenderPresent(Renderer);
  if (Full_screen_pending) {
    Full_screen_pending = false;
    SDL_SetWindowFullscreen(Window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
}

// Windows-style virtual-key number of an SDL key, 0 for keys we ignore.
// Punctuation goes by position (US layout), the rest by meaning.
static int Virtual_key(SDL_Keycode sym, SDL_Scancode code)
{
  switch (code) {
    case SDL_SCANCODE_SEMICOLON: return 186;
    case SDL_SCANCODE_EQUALS: return 187;
    case SDL_SCANCODE_COMMA: return 188;
    case SDL_SCANCODE_MINUS: return 189;
    case SDL_SCANCODE_PERIOD: return 190;
    case SDL_SCANCODE_SLASH: return 191;
    case SDL_SCANCODE_GRAVE: return 192;
    case SDL_SCANCODE_LEFTBRACKET: return 219;
    case SDL_SCANCODE_BACKSLASH: return 220;
    case SDL_SCANCODE_RIGHTBRACKET: return 221;
    case SDL_SCANCODE_APOSTROPHE: return 222;
    default: break;
  }
  if (sym >= SDLK_a && sym <= SDLK_z) return 'A' + (sym - SDLK_a);
  if (sym >= SDLK_0 && sym <= SDLK_9) return '0' + (sym - SDLK_0);
  if (sym >= SDLK_F1 && sym <= SDLK_F12) return 112 + (sym - SDLK_F1);
  if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return 97 + (sym - SDLK_KP_1);
  switch (sym) {
    case SDLK_KP_0: return 96;
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    case SDLK_RETURN: case SDLK_KP_ENTER: return 13;
    case SDLK_ESCAPE: return 27;
    case SDLK_SPACE: return 32;
    case SDLK_PAGEUP: return 33;
    case SDLK_PAGEDOWN: return 34;
    case SDLK_END: return 35;
    case SDLK_HOME: return 36;
    case SDLK_LEFT: return 37;
    case SDLK_UP: return 38;
    case SDLK_RIGHT: return 39;
    case SDLK_DOWN: return 40;
    case SDLK_INSERT: return 45;
    case SDLK_DELETE: return 46;
    case SDLK_KP_MULTIPLY: return 106;
    case SDLK_KP_PLUS: return 107;
    case SDLK_KP_MINUS: return 109;
    case SDLK_KP_PERIOD: return 110;
    case SDLK_KP_DIVIDE: return 111;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return 16;
    case SDLK_LCTRL: case SDLK_RCTRL: return 17;
    case SDLK_LALT: case SDLK_RALT: return 18;
    default: return 0;
  }
}

static void Map_mouse(int x, int y, int* bx, int* by)
{
  *bx = (x - Destination.x) / (Scale > 0 ? Scale : 1);
  *by = (y - Destination.y) / (Scale > 0 ? Scale : 1);
  if (x < Destination.x) *bx = -1;
  if (y < Destination.y) *by = -1;
}

// Turns one SDL event into ours; false for events we do not pass on.
static bool Convert(const SDL_Event& e, Platform_event* out)
{
  *out = Platform_event();
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      int vk = Virtual_key(e.key.keysym.sym, e.key.keysym.scancode);
      if (!vk) return false;
      bool down = e.type == SDL_KEYDOWN;
      if (vk == 13 && down && (e.key.keysym.mod & KMOD_ALT)) {
        Enter_kept_back = true;
        if (e.key.repeat) return false;
        out->Kind = EVENT_TOGGLE_FULLSCREEN;
        return true;
      }
      if (vk == 13 && !down && Enter_kept_back) {
        Enter_kept_back = false;
        return false;
      }
      out->Kind = down ? EVENT_KEY_DOWN : EVENT_KEY_UP;
      out->Key = vk;
      return true;
    }
    case SDL_TEXTINPUT: {
      bool first = true;
      const std::string typed = e.text.text;
      for (size_t i = 0; i < typed.size();) {
        const int cp = Utf8_next(typed, &i);
        if (cp < 32 || (cp >= 127 && cp < 160)) continue;
        Platform_event t;
        t.Kind = EVENT_TEXT;
        t.Text = cp;
        if (first) *out = t;
        else Pending.push_back(t);
        first = false;
      }
      return !first;
    }
    case SDL_MOUSEMOTION: {
      out->Kind = EVENT_MOUSE_MOVE;
      int x = e.motion.x, y = e.motion.y;
      if (Full_screen && !Pointer_in_window(&x, &y)) {
        x = e.motion.x;
        y = e.motion.y;
      }
      Map_mouse(x, y, &out->X, &out->Y);
      return true;
    }
    case SDL_MOUSEWHEEL: {
      int flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
      out->Kind = EVENT_WHEEL;
      out->X = flip * e.wheel.x;
      out->Y = flip * e.wheel.y;
      return out->X != 0 || out->Y != 0;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int button = e.button.button == SDL_BUTTON_LEFT ? 1 : e.button.button == SDL_BUTTON_RIGHT ? 2 : 0;
      if (!button) return false;
      // The press may come without a motion before it.
      Platform_event move;
      move.Kind = EVENT_MOUSE_MOVE;
      Map_mouse(e.button.x, e.button.y, &move.X, &move.Y);
      *out = move;
      Platform_event click;
      click.Kind = e.type == SDL_MOUSEBUTTONDOWN ? EVENT_BUTTON_DOWN : EVENT_BUTTON_UP;
      click.Button = button;
      Pending.push_back(click);
      return true;
    }
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: out->Kind = EVENT_CLOSE_REQUEST; return true;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          // A switch of display takes effect here on a real window system.
          Compute_destination();
          Report_pointer();
          out->Kind = EVENT_EXPOSE;
          return true;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED: out->Kind = EVENT_EXPOSE; return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED: out->Kind = EVENT_ACTIVE; out->Active = 1; return true;
        case SDL_WINDOWEVENT_FOCUS_LOST: out->Kind = EVENT_ACTIVE; out->Active = 0; return true;
        case SDL_WINDOWEVENT_ENTER: out->Kind = EVENT_POINTER_OVER; out->Active = 1; return true;
        case SDL_WINDOWEVENT_LEAVE: out->Kind = EVENT_POINTER_OVER; out->Active = 0; return true;
        case SDL_WINDOWEVENT_MAXIMIZED:
          if (Full_screen) return false;
          out->Kind = EVENT_TOGGLE_FULLSCREEN;
          return true;
        default: return false;
      }
    case SDL_DROPFILE:
      out->Kind = EVENT_DROP;
      if (e.drop.file) {
        out->Path = e.drop.file;
        SDL_free(e.drop.file);
      }
      return true;
    case SDL_DROPCOMPLETE:
      out->Kind = EVENT_DROP_END;
      return true;
    default:
      return false;
  }
}

static bool S_Next_event(Platform_event* event)
{
  if (!Pending.empty()) {
    *event = Pending.front();
    Pending.pop_front();
    return true;
  }
  SDL_Event e;
  while (SDL_PollEvent(&e))
    if (Convert(e, event)) return true;
  return false;
}

static uint32_t S_Milliseconds() { return SDL_GetTicks(); }
static void S_Sleep(uint32_t ms) { SDL_Delay(ms); }

static void S_Error_box(const char* text, const char* title)
{
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, Window) != 0)
    std::fprintf(stderr, "%s: %s\n", title, text);
}

static void S_Show_system_cursor(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

static void S_Desktop_size(int* width, int* height)
{
  SDL_DisplayMode mode;
  int display = Window ? SDL_GetWindowDisplayIndex(Window) : 0;
  if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) == 0) {
    *width = mode.w;
    *height = mode.h;
  } else {
    *width = *height = 0;
  }
}

Platform_backend Sdl_backend = {
  "sdl", S_Init, S_Shutdown, S_Create_window, S_Set_window_title, S_Open_display, S_Close_display,
  S_Upload_rows, S_Flip, S_Next_event, S_Milliseconds, S_Sleep, S_Error_box, S_Show_system_cursor, S_Desktop_size,
};
