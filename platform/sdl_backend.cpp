// The SDL2 backend: one window, a streaming texture fed with the converted
// dirty rows, SDL events turned into our event records.
#include <SDL.h>
// X11 names a type Window, as this file names its window.
#define Window Xlib_window
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#endif
#undef Window

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/icon.h"
#include "platform/keys.h"
#include "platform/text_render.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/web.h"
#endif

// In an AddressSanitizer build: SDL's session bus connection leaves one
// block inside libdbus at every exit, which is not ours to free; the leak
// check would end each run with status 1.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) && !defined(__SANITIZE_ADDRESS__)
#define __SANITIZE_ADDRESS__ 1
#endif
#endif
#ifdef __SANITIZE_ADDRESS__
extern "C" __attribute__((used, visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}
#endif

static SDL_Window* Window = nullptr;
// With a GPU: an accelerated renderer and a streaming texture that it
// scales.  Without one (or where only a software OpenGL exists): no
// renderer; the dirty rows are scaled here straight into the window
// surface, which costs less than any software renderer.
static SDL_Renderer* Renderer = nullptr;
static SDL_Texture* Texture = nullptr;
static int Texture_width = 0, Texture_height = 0;
// The surface path's copy of the screen as uploaded (the window surface
// may be lost on a resize and drawn again from here), and the rows
// uploaded since the last flip.
static std::vector<uint32_t> Frame;
static int Changed_first = 0, Changed_last = -1;
static SDL_Surface* Drawn_surface = nullptr;
static int Drawn_width = 0, Drawn_height = 0;
static std::vector<uint32_t> Scaled;  // scaled rows for a surface not in 0x00RRGGBB
static bool Full_screen = false;
static bool Window_shown = false;
// Where the buffer lands in the window and at which whole-number scale.
static Screen_placement Placement = {0, 0, 1};
// Events produced by one SDL event beyond the first (typed text).
static std::deque<Platform_event> Pending;
// Alt+Enter is kept back; so is the release of its Enter.
static bool Enter_kept_back = false;

static void Output_size(int* width, int* height) {
  *width = Texture_width;
  *height = Texture_height;
  if (Renderer) SDL_GetRendererOutputSize(Renderer, width, height);
  else if (Window) SDL_GetWindowSize(Window, width, height);
}

static void Compute_placement() {
  int ow, oh;
  Output_size(&ow, &oh);
  Placement = Place_screen(ow, oh, Texture_width, Texture_height);
}

static const char NO_DISPLAY_TAIL[] = "; --convert and --script work without one";

// SDL's drivers that show nothing.  Chosen by SDL on its own, where no
// display is, they would leave the program waiting for input nobody sees.
static bool Invisible_driver(const char* name) {
  return name && (SDL_strcasecmp(name, "offscreen") == 0 || SDL_strcasecmp(name, "dummy") == 0);
}

static bool Set(const char* variable) {
  const char* value = std::getenv(variable);
  return value && value[0];
}

static bool S_Init() {
  const char* named = std::getenv("SDL_VIDEODRIVER");
  bool invisible_asked = named && named[0] && Invisible_driver(named);
#ifndef __EMSCRIPTEN__
  // (The browser version's display is its page.)
  if (!invisible_asked && !(named && named[0]) && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
    std::fprintf(stderr, "vemra: no display (DISPLAY is not set)%s\n", NO_DISPLAY_TAIL);
    return false;
  }
#endif
  // SIGINT and SIGTERM keep their default action: the process ends at once,
  // without the shut-down steps.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // The window surface is X11's own shared memory image, not a texture
  // drawn by a (software) OpenGL.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
#ifdef __EMSCRIPTEN__
  // The browser gets its turn (and paints) in the idle turns' sleep
  // (Web_sleep); a turn of its own at every screen update would cost each
  // one a timer's few milliseconds.  (SDL_Delay no longer yields then.)
  SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");
#endif
  // The instance name of the window class under X11 (its class is set on
  // the window, see Set_identity).
  setenv("SDL_VIDEO_X11_WMCLASS", "vemra", 0);
  // SDL opens X's input method in the locale of the environment, and in a
  // UTF-8 locale that means parsing a compose table of some 6,000 lines,
  // a third of the time to the first frame.  The C locale's table composes
  // as well (dead keys included), and the typed text still arrives as
  // UTF-8, whatever the letter, so the input method is opened in it.
  const char* all = std::getenv("LC_ALL");
  std::string kept = all ? all : "";
  setenv("LC_ALL", "C", 1);
  bool ready = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) == 0;
  if (all) setenv("LC_ALL", kept.c_str(), 1);
  else unsetenv("LC_ALL");
  if (!ready) {
    std::fprintf(stderr, "vemra: the display could not be opened: %s\n", SDL_GetError());
    return false;
  }
  if (!invisible_asked && Invisible_driver(SDL_GetCurrentVideoDriver())) {
    SDL_Quit();
    std::fprintf(stderr, "vemra: no display (the one %s names cannot be opened)%s\n",
                 Set("DISPLAY") ? "DISPLAY" : "WAYLAND_DISPLAY", NO_DISPLAY_TAIL);
    return false;
  }
  return true;
}

static void S_Shutdown() {
  if (Texture) SDL_DestroyTexture(Texture);
  if (Renderer) SDL_DestroyRenderer(Renderer);
  if (Window) SDL_DestroyWindow(Window);
  Texture = nullptr;
  Renderer = nullptr;
  Window = nullptr;
  Drawn_surface = nullptr;
  Window_shown = false;
  Frame.clear();
  SDL_Quit();
}

#if defined(SDL_VIDEO_DRIVER_X11)
// libX11, loaded as SDL loads it: the program links no X library itself.
static void* X11_function(const char* name) {
  static void* library = nullptr;
  static bool looked = false;
  if (!looked) {
    looked = true;
    library = SDL_LoadObject("libX11.so.6");
  }
  return library ? SDL_LoadFunction(library, name) : nullptr;
}

static bool X11_window(Display** display, Xlib_window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!Window || !SDL_GetWindowWMInfo(Window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  *display = info.info.x11.display;
  *window = info.info.x11.window;
  return true;
}
#endif

// The window class "vemra" / "Vemra" (SDL gives both parts one name), and
// the icon at several sizes, so that the window manager and the task bar
// find a drawn one and need not scale.  Done while the window is hidden:
// the window manager reads both when it maps the window.
static void Set_identity() {
  std::vector<uint32_t> pixels;
  if (Icon_pixels(32, &pixels)) {
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), 32, 32, 32, 32 * 4, SDL_PIXELFORMAT_ARGB8888);
    if (icon) {
      SDL_SetWindowIcon(Window, icon);
      SDL_FreeSurface(icon);
    }
  }
#if defined(SDL_VIDEO_DRIVER_X11)
  Display* display;
  Xlib_window window;
  if (!X11_window(&display, &window)) return;
  typedef int (*Set_class_hint)(Display*, Xlib_window, XClassHint*);
  typedef Atom (*Intern_atom)(Display*, const char*, Bool);
  typedef int (*Change_property)(Display*, Xlib_window, Atom, Atom, int, int, const unsigned char*, int);
  Set_class_hint set_class = (Set_class_hint)X11_function("XSetClassHint");
  Intern_atom intern = (Intern_atom)X11_function("XInternAtom");
  Change_property change = (Change_property)X11_function("XChangeProperty");
  if (set_class) {
    const char* name = std::getenv("SDL_VIDEO_X11_WMCLASS");
    XClassHint hint;
    hint.res_name = const_cast<char*>(name && name[0] ? name : "vemra");
    hint.res_class = const_cast<char*>("Vemra");
    set_class(display, window, &hint);
  }
  if (intern && change) {
    // _NET_WM_ICON: width, height and the pixels of each size in turn, each
    // value a long, as Xlib passes 32-bit properties.
    std::vector<unsigned long> icons;
    for (int size : {16, 32, 48, 64, 128}) {
      if (!Icon_pixels(size, &pixels)) continue;
      icons.push_back((unsigned long)size);
      icons.push_back((unsigned long)size);
      for (uint32_t p : pixels) icons.push_back(p);
    }
    change(display, window, intern(display, "_NET_WM_ICON", False), intern(display, "CARDINAL", False), 32,
           PropModeReplace, (const unsigned char*)icons.data(), (int)icons.size());
  }
#endif
}

// A GPU shows itself as a DRM device; without one, trying OpenGL would only
// load a software rasteriser (tens of MiB and a thread per core).
static bool Have_gpu_device() {
  DIR* dri = opendir("/dev/dri");
  if (!dri) return false;
  bool found = false;
  while (struct dirent* entry = readdir(dri))
    if (std::strncmp(entry->d_name, "renderD", 7) == 0 || std::strncmp(entry->d_name, "card", 4) == 0) found = true;
  closedir(dri);
  return found;
}

// True when the renderer draws on the CPU: SDL's software renderer, or an
// OpenGL whose driver is a software rasteriser.
static bool Renderer_is_software(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return true;
  if (!(info.flags & SDL_RENDERER_ACCELERATED) || std::strcmp(info.name, "software") == 0) return true;
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  typedef const unsigned char* (*Get_string)(unsigned int);
  Get_string get_string = (Get_string)SDL_GL_GetProcAddress("glGetString");
  const char* name = get_string ? (const char*)get_string(0x1F01 /* GL_RENDERER */) : nullptr;
  if (!name) return false;
  static const char* software[] = {"llvmpipe", "softpipe", "Software Rasterizer", "swrast", "SWR"};
  for (const char* s : software)
    if (std::strstr(name, s)) return true;
  return false;
}

// The punctuation keys' places (their virtual-key numbers are those of a
// US keyboard), with the names X gives the same places.
static const struct {
  int Code;
  SDL_Scancode Place;
  char X_name[5];
} Punctuation_keys[] = {
    {186, SDL_SCANCODE_SEMICOLON, "AC10"},   {187, SDL_SCANCODE_EQUALS, "AE12"},
    {188, SDL_SCANCODE_COMMA, "AB08"},       {189, SDL_SCANCODE_MINUS, "AE11"},
    {190, SDL_SCANCODE_PERIOD, "AB09"},      {191, SDL_SCANCODE_SLASH, "AB10"},
    {192, SDL_SCANCODE_GRAVE, "TLDE"},       {219, SDL_SCANCODE_LEFTBRACKET, "AD11"},
    {220, SDL_SCANCODE_BACKSLASH, "BKSL"},   {221, SDL_SCANCODE_RIGHTBRACKET, "AD12"},
    {0xFD, SDL_SCANCODE_APOSTROPHE, "AC11"},
};

#if defined(SDL_VIDEO_DRIVER_X11)
// The accent a dead key writes on its cap (dead_grave to dead_ogonek).
static const int Dead_key_accents[] = {0x60, 0xB4, 0x5E,  0x7E,  0xAF, 0x2D8, 0x2D9,
                                       0xA8, 0xB0, 0x2DD, 0x2C7, 0xB8, 0x2DB};

// SDL gives dead keys no character (the ^ and ´ of a German keyboard, the
// ^ of a French one): X names the accent of each place that has one in the
// current group.
static void Read_dead_keys(int accent[], int count) {
  Display* display;
  Xlib_window window;
  if (!X11_window(&display, &window)) return;
  typedef XkbDescPtr (*Get_map)(Display*, unsigned int, unsigned int);
  typedef Status (*Get_names)(Display*, unsigned int, XkbDescPtr);
  typedef void (*Free_keyboard)(XkbDescPtr, unsigned int, Bool);
  typedef Status (*Get_state)(Display*, unsigned int, XkbStatePtr);
  typedef KeySym (*To_keysym)(Display*, KeyCode, int, int);
  Get_map get_map = (Get_map)X11_function("XkbGetMap");
  Get_names get_names = (Get_names)X11_function("XkbGetNames");
  Free_keyboard free_keyboard = (Free_keyboard)X11_function("XkbFreeKeyboard");
  Get_state get_state = (Get_state)X11_function("XkbGetState");
  To_keysym to_keysym = (To_keysym)X11_function("XkbKeycodeToKeysym");
  if (!get_map || !get_names || !free_keyboard || !get_state || !to_keysym) return;
  XkbStateRec state;
  int group = get_state(display, XkbUseCoreKbd, &state) == Success ? state.group : 0;
  XkbDescPtr keyboard = get_map(display, 0, XkbUseCoreKbd);
  if (!keyboard) return;
  if (get_names(display, XkbKeyNamesMask, keyboard) == Success && keyboard->names && keyboard->names->keys)
    for (int code = keyboard->min_key_code; code <= keyboard->max_key_code; code++)
      for (int i = 0; i < count; i++) {
        if (std::strncmp(keyboard->names->keys[code].name, Punctuation_keys[i].X_name, XkbKeyNameLength) != 0) continue;
        KeySym sym = to_keysym(display, (KeyCode)code, group, 0);
        if (sym >= 0xFE50 && sym < 0xFE50 + (KeySym)SDL_arraysize(Dead_key_accents))
          accent[i] = Dead_key_accents[sym - 0xFE50];
      }
  free_keyboard(keyboard, 0, True);
}
#endif

// What the layout in use writes on each punctuation key: its character
// unshifted, letters in capitals as on the key caps.
static void Read_layout() {
  const int count = (int)SDL_arraysize(Punctuation_keys);
  int accent[SDL_arraysize(Punctuation_keys)] = {};
#if defined(SDL_VIDEO_DRIVER_X11)
  Read_dead_keys(accent, count);
#endif
  for (int i = 0; i < count; i++) {
    const auto& k = Punctuation_keys[i];
    SDL_Keycode sym = SDL_GetKeyFromScancode(k.Place);
    int c = (sym & SDLK_SCANCODE_MASK) || sym < 33 || sym == 127 ? accent[i] : (int)sym;
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) c -= 32;
    Layout_key_character[k.Code] = c;
  }
}

// The window is created hidden and shown by the first Open_display at its
// final size: one window is mapped, once.
static bool S_Create_window(int width, int height, const char* title) {
  // A driver the user names through SDL's own variable is taken as it is.
  const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  bool try_renderer = (asked && asked[0]) || Have_gpu_device();
#ifdef __EMSCRIPTEN__
  // The page scales the canvas itself; a resizable window would follow the
  // browser window's size instead.
  Uint32 flags = SDL_WINDOW_HIDDEN;
#else
  Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE;
#endif
  if (try_renderer && !(asked && asked[0])) flags |= SDL_WINDOW_OPENGL;
  Window = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height, flags);
  if (!Window) {
    std::fprintf(stderr, "vemra: %s\n", SDL_GetError());
    return false;
  }
  if (try_renderer) {
    Renderer = SDL_CreateRenderer(Window, -1, asked && asked[0] ? 0 : SDL_RENDERER_ACCELERATED);
    if (Renderer && !(asked && asked[0]) && Renderer_is_software(Renderer)) {
      SDL_DestroyRenderer(Renderer);
      Renderer = nullptr;
    }
  }
  Set_identity();
  Read_layout();
  SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
  return true;
}

static void S_Set_window_title(const char* title) {
  if (Window) SDL_SetWindowTitle(Window, title);
}

#ifndef __EMSCRIPTEN__
static int Display_index() {
  int display = Window ? SDL_GetWindowDisplayIndex(Window) : 0;
  return display < 0 ? 0 : display;
}

// The window's scale: the setting, or what fits the desktop's usable area.
// (In the browser the page chooses it, and there is one display.)
static int Window_scale(int width, int height) {
  if (Window_scale_choice >= 1 && Window_scale_choice <= MAX_WINDOW_SCALE) return Window_scale_choice;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(Display_index(), &usable) != 0) return 1;
  return Automatic_window_scale(usable.w, usable.h, width, height);
}
#endif

static void Map_mouse(int x, int y, int* bx, int* by);

// Where the pointer is in the window, asked of the window system; false
// when it cannot be asked.  After a switch to full screen SDL goes on
// giving the position relative to where the window was, until the mouse
// moves.
static bool Pointer_in_window(int* x, int* y) {
#if defined(SDL_VIDEO_DRIVER_X11)
  Display* display;
  Xlib_window window;
  if (!X11_window(&display, &window)) return false;
  typedef int (*Query_pointer)(Display*, Xlib_window, Xlib_window*, Xlib_window*, int*, int*, int*, int*, unsigned*);
  static Query_pointer query = (Query_pointer)X11_function("XQueryPointer");
  if (!query) return false;
  Xlib_window root, child;
  int rx, ry;
  unsigned mask;
  return query(display, window, &root, &child, &rx, &ry, x, y, &mask) != 0;
#else
  (void)x;
  (void)y;
  return false;
#endif
}

// The buffer point under the pointer changes with the display's scale and
// place: it is told at once, not only at the next motion.
static void Report_pointer() {
  int x, y;
  if (!Pointer_in_window(&x, &y)) return;
  Platform_event move;
  move.Kind = EVENT_MOUSE_MOVE;
  Map_mouse(x, y, &move.X, &move.Y);
  Pending.push_back(move);
}

static bool S_Open_display(int width, int height, bool full_screen) {
  if (!Window) return false;
  if (Renderer && (!Texture || Texture_width != width || Texture_height != height)) {
    if (Texture) SDL_DestroyTexture(Texture);
    Texture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!Texture) return false;
  }
  if (!Renderer) Frame.assign((size_t)width * height, 0);
  Texture_width = width;
  Texture_height = height;
#ifdef __EMSCRIPTEN__
  // The canvas keeps the screen's size: the page shows it at a whole scale
  // of the browser window, or of the browser's full screen.
  SDL_SetWindowSize(Window, width, height);
  Web_show_full_screen(full_screen);
#else
  if (full_screen) {
    // The window itself is made to cover the desktop first: without a
    // window manager the full-screen request alone does not resize it.
    SDL_DisplayMode desktop;
    int display = Display_index();
    if (SDL_GetDesktopDisplayMode(display, &desktop) == 0) {
      SDL_Rect bounds;
      if (SDL_GetDisplayBounds(display, &bounds) != 0) bounds = {0, 0, desktop.w, desktop.h};
      SDL_SetWindowBordered(Window, SDL_FALSE);
      SDL_SetWindowPosition(Window, bounds.x, bounds.y);
      SDL_SetWindowSize(Window, desktop.w, desktop.h);
    }
    if (SDL_SetWindowFullscreen(Window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      SDL_SetWindowBordered(Window, SDL_TRUE);
      SDL_SetWindowSize(Window, width, height);
      if (Texture) SDL_DestroyTexture(Texture);
      Texture = nullptr;
      return false;
    }
  } else {
    bool was_full = (SDL_GetWindowFlags(Window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    int scale = Window_scale(width, height);
    SDL_SetWindowFullscreen(Window, 0);
    SDL_SetWindowBordered(Window, SDL_TRUE);
    SDL_SetWindowSize(Window, width * scale, height * scale);
    if (was_full || !Window_shown) SDL_SetWindowPosition(Window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
#endif
  if (!Window_shown) {
    SDL_ShowWindow(Window);
    SDL_RaiseWindow(Window);
    Window_shown = true;
  }
  Full_screen = full_screen;
  Drawn_surface = nullptr;  // drawn again whole at the next flip
  Compute_placement();
  Report_pointer();
  return true;
}

static void S_Close_display() {
  if (Texture) SDL_DestroyTexture(Texture);
  Texture = nullptr;
}

static void S_Upload_rows(int first_row, int count, const uint32_t* pixels, int pitch) {
  if (count <= 0) return;
  if (Renderer) {
    if (!Texture) return;
    SDL_Rect rows = {0, first_row, Texture_width, count};
    SDL_UpdateTexture(Texture, &rows, pixels, pitch * 4);
    return;
  }
  if (first_row < 0 || first_row + count > Texture_height || Frame.empty()) return;
  for (int r = 0; r < count; r++)
#ifdef __EMSCRIPTEN__
    Web_copy_rgba(&Frame[(size_t)(first_row + r) * Texture_width], pixels + (size_t)r * pitch, Texture_width);
#else
    std::memcpy(&Frame[(size_t)(first_row + r) * Texture_width], pixels + (size_t)r * pitch, (size_t)Texture_width * 4);
#endif
  if (Changed_last < Changed_first) Changed_first = first_row;
  if (first_row < Changed_first) Changed_first = first_row;
  if (first_row + count - 1 > Changed_last) Changed_last = first_row + count - 1;
}

// Scales screen rows first .. first + count - 1 of the frame into the window
// surface; false when the surface cannot be written.
static bool Draw_rows(SDL_Surface* surface, int first, int count) {
  int scale = Placement.Scale;
  // The part of the scaled rows that lies inside the surface.
  int x0 = Placement.X, y0 = Placement.Y + first * scale;
  int w = Texture_width * scale, h = count * scale;
  // Only at scale 1 can the screen be larger than the window: then its
  // middle part shows.
  if (scale != 1 && (x0 < 0 || y0 < 0 || x0 + w > surface->w || y0 + h > surface->h)) return false;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  bool direct = surface->format->format == SDL_PIXELFORMAT_RGB888 ||
                surface->format->format == SDL_PIXELFORMAT_ARGB8888;
  int sx = x0 < 0 ? -x0 : 0, sy = 0;
  int dx = x0 < 0 ? 0 : x0, dy = y0;
  if (dy < 0) {
    sy = -dy;
    dy = 0;
  }
  int cw = Texture_width - sx, ch = count - sy;
  if (dx + cw > surface->w) cw = surface->w - dx;
  if (dy + ch * scale > surface->h) ch = (surface->h - dy) / scale;
  if (cw > 0 && ch > 0) {
    const uint32_t* source = &Frame[(size_t)(first + sy) * Texture_width + sx];
    if (direct) {
      uint32_t* dest = (uint32_t*)((uint8_t*)surface->pixels + (size_t)dy * surface->pitch) + dx;
      Scale_rows(source, Texture_width, cw, ch, dest, surface->pitch / 4, scale);
    } else {
      Scaled.resize((size_t)cw * scale * ch * scale);
      Scale_rows(source, Texture_width, cw, ch, Scaled.data(), cw * scale, scale);
      SDL_ConvertPixels(cw * scale, ch * scale, SDL_PIXELFORMAT_RGB888, Scaled.data(), cw * scale * 4,
                        surface->format->format,
                        (uint8_t*)surface->pixels + (size_t)dy * surface->pitch +
                            (size_t)dx * surface->format->BytesPerPixel,
                        surface->pitch);
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  return true;
}

static void Fill_borders(SDL_Surface* surface) {
  Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
  int x = Placement.X, y = Placement.Y;
  int w = Texture_width * Placement.Scale, h = Texture_height * Placement.Scale;
  SDL_Rect borders[4] = {
      {0, 0, surface->w, y},                       // above
      {0, y + h, surface->w, surface->h - y - h},  // below
      {0, y, x, h},                                // left
      {x + w, y, surface->w - x - w, h},           // right
  };
  for (SDL_Rect& r : borders)
    if (r.w > 0 && r.h > 0) SDL_FillRect(surface, &r, black);
}

static void Flip_surface() {
  SDL_Surface* surface = SDL_GetWindowSurface(Window);
  if (!surface || Frame.empty()) return;
  if (surface != Drawn_surface || surface->w != Drawn_width || surface->h != Drawn_height) {
    // A new or resized surface: black borders and the whole screen.  Only
    // the borders are filled: the first touch of a new surface's memory
    // is most of a first frame's cost.
    Compute_placement();
    Fill_borders(surface);
    if (!Draw_rows(surface, 0, Texture_height)) return;
    Drawn_surface = surface;
    Drawn_width = surface->w;
    Drawn_height = surface->h;
    Changed_first = 0;
    Changed_last = -1;
    SDL_UpdateWindowSurface(Window);
    return;
  }
  if (Changed_last < Changed_first) return;
  int first = Changed_first, count = Changed_last - Changed_first + 1;
  Changed_first = 0;
  Changed_last = -1;
  if (!Draw_rows(surface, first, count)) return;
  SDL_Rect rows = {Placement.X, Placement.Y + first * Placement.Scale, Texture_width * Placement.Scale,
                   count * Placement.Scale};
  SDL_Rect all = {0, 0, surface->w, surface->h};
  SDL_Rect shown;
  if (SDL_IntersectRect(&rows, &all, &shown)) SDL_UpdateWindowSurfaceRects(Window, &shown, 1);
}

#ifdef __EMSCRIPTEN__
// The canvas is the screen at scale 1 (the page scales it): the rows that
// changed go straight into it, with no window surface between.  A reopened
// or exposed display (Drawn_surface cleared) is drawn whole.
static void Flip_canvas() {
  static SDL_Surface drawn_whole;
  if (Frame.empty()) return;
  int first = Changed_first, count = Changed_last - Changed_first + 1;
  if (Drawn_surface != &drawn_whole) {
    first = 0;
    count = Texture_height;
    Drawn_surface = &drawn_whole;
  }
  Changed_first = 0;
  Changed_last = -1;
  if (count > 0) Web_put_rows(Frame.data(), Texture_width, first, count);
}
#endif

static void S_Flip() {
  if (!Window) return;
#ifdef __EMSCRIPTEN__
  Flip_canvas();
  return;
#endif
  if (!Renderer) {
    Flip_surface();
    return;
  }
  if (!Texture) return;
  Compute_placement();
  SDL_Rect destination = {Placement.X, Placement.Y, Texture_width * Placement.Scale, Texture_height * Placement.Scale};
  SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
  SDL_RenderClear(Renderer);
  SDL_RenderCopy(Renderer, Texture, nullptr, &destination);
  SDL_RenderPresent(Renderer);
}

// Windows-style virtual-key number of an SDL key, 0 for keys we ignore.
// Punctuation goes by position (US layout), the rest by meaning.
static int Virtual_key(SDL_Keycode sym, SDL_Scancode code) {
  for (const auto& k : Punctuation_keys)
    if (k.Place == code) return k.Code == 0xFD ? 222 : k.Code;
  if (sym >= SDLK_a && sym <= SDLK_z) return 'A' + (sym - SDLK_a);
  if (sym >= SDLK_0 && sym <= SDLK_9) return '0' + (sym - SDLK_0);
  if (sym >= SDLK_F1 && sym <= SDLK_F12) return 112 + (sym - SDLK_F1);
  if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return 97 + (sym - SDLK_KP_1);
  switch (sym) {
    case SDLK_KP_0: return 96;
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 13;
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
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return 16;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return 17;
    case SDLK_LALT:
    case SDLK_RALT: return 18;
    default: return 0;
  }
}

static void Map_mouse(int x, int y, int* bx, int* by) { Area_to_screen(Placement, x, y, bx, by); }

// Turns one SDL event into ours; false for events we do not pass on.
static bool Convert(const SDL_Event& e, Platform_event* out) {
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
      // SDL numbers them 1 left, 2 middle, 3 right; ours are 1 left, 2 right.
      int button = e.button.button == 1 ? 1 : e.button.button == 3 ? 2 : 0;
      if (!button) return false;
      // The press may come without a motion before it.
      Platform_event move;
      move.Kind = EVENT_MOUSE_MOVE;
      Map_mouse(e.button.x, e.button.y, &move.X, &move.Y);
      *out = move;
      Platform_event click;
      click.Kind = e.type == SDL_MOUSEBUTTONDOWN ? EVENT_MOUSE_DOWN : EVENT_MOUSE_UP;
      click.Button = button;
      Pending.push_back(click);
      return true;
    }
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: out->Kind = EVENT_CLOSE_REQUEST; return true;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          // The mouse maps through the new placement before the next flip;
          // the point under the pointer is told at once.
          Compute_placement();
          Report_pointer();
          Drawn_surface = nullptr;
          out->Kind = EVENT_EXPOSE;
          return true;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
          Drawn_surface = nullptr;  // the borders too
          out->Kind = EVENT_EXPOSE;
          return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          out->Kind = EVENT_ACTIVE;
          out->Active = 1;
          return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          out->Kind = EVENT_ACTIVE;
          out->Active = 0;
          return true;
        case SDL_WINDOWEVENT_ENTER:
          out->Kind = EVENT_POINTER_OVER;
          out->Active = 1;
          return true;
        case SDL_WINDOWEVENT_LEAVE:
          out->Kind = EVENT_POINTER_OVER;
          out->Active = 0;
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
    case SDL_KEYMAPCHANGED:
      Read_layout();
      out->Kind = EVENT_EXPOSE;
      return true;
    case SDL_DROPCOMPLETE: out->Kind = EVENT_DROP_END; return true;
    default: return false;
  }
}

static bool S_Next_event(Platform_event* event) {
  if (!Pending.empty()) {
    *event = Pending.front();
    Pending.pop_front();
    return true;
  }
#ifdef __EMSCRIPTEN__
  if (Full_screen && Web_full_screen_lost()) {
    *event = Platform_event();
    event->Kind = EVENT_TOGGLE_FULLSCREEN;
    return true;
  }
#endif
  SDL_Event e;
  while (SDL_PollEvent(&e))
    if (Convert(e, event)) return true;
  return false;
}

static uint32_t S_Milliseconds() { return SDL_GetTicks(); }
#ifdef __EMSCRIPTEN__
static void S_Sleep(uint32_t ms) { Web_sleep(ms); }
#else
static void S_Sleep(uint32_t ms) { SDL_Delay(ms); }
#endif

static void S_Error_box(const char* text, const char* title) {
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, Window) != 0)
    std::fprintf(stderr, "%s: %s\n", title, text);
}

static void S_Show_system_cursor(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

static void S_Desktop_size(int* width, int* height) {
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
    "sdl",
    S_Init,
    S_Shutdown,
    S_Create_window,
    S_Set_window_title,
    S_Open_display,
    S_Close_display,
    S_Upload_rows,
    S_Flip,
    S_Next_event,
    S_Milliseconds,
    S_Sleep,
    S_Error_box,
    S_Show_system_cursor,
    S_Desktop_size,
};
