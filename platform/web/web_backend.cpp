// The browser's part of the SDL2 backend.  The changed rows go straight
// into the page's canvas; the page (page.js) writes the files the user
// opens or drops into the pictures folder and hands them on here as dropped
// files; sleeping gives the browser its turn; the full screen is the
// browser's own.
#include <SDL.h>
#include <emscripten.h>
#include <sys/stat.h>

#include "platform/web/web.h"

// The runtime starts with a umask that masks every permission, which would
// make every new file unreadable (a saved picture, the settings): a
// desktop's usual one instead, before main.
static const mode_t Web_umask = umask(022);

extern "C" {

// A file the page wrote into the pictures folder, as SDL delivers a drop.
EMSCRIPTEN_KEEPALIVE void Web_drop_file(const char* path) {
  SDL_Event event;
  SDL_zero(event);
  event.type = SDL_DROPFILE;
  event.drop.file = SDL_strdup(path);
  if (SDL_PushEvent(&event) != 1) SDL_free(event.drop.file);
}

EMSCRIPTEN_KEEPALIVE void Web_drop_end() {
  SDL_Event event;
  SDL_zero(event);
  event.type = SDL_DROPCOMPLETE;
  SDL_PushEvent(&event);
}

}  // extern "C"

// The rows are put straight from the program's memory: the frame holds
// them in the canvas's own order already.
// clang-format off
EM_JS(void, Web_put_rows_js, (const uint32_t* frame, int width, int first, int count), {
  var canvas = Module['canvas'];
  if (first + count > canvas.height) count = canvas.height - first;
  if (count <= 0 || width !== canvas.width) return;
  if (!Module['vemraContext']) Module['vemraContext'] = canvas.getContext('2d', { alpha: false });
  var bytes = new Uint8ClampedArray(HEAPU8.buffer, frame + first * width * 4, count * width * 4);
  Module['vemraContext'].putImageData(new ImageData(bytes, width, count), 0, first);
});
// clang-format on

void Web_copy_rgba(uint32_t* to, const uint32_t* from, int n) {
  for (int i = 0; i < n; i++) {
    uint32_t v = from[i];
    to[i] = 0xFF000000u | ((v & 0xFFu) << 16) | (v & 0xFF00u) | ((v >> 16) & 0xFFu);
  }
}

void Web_put_rows(const uint32_t* frame, int width, int first, int count) {
  Web_put_rows_js(frame, width, first, count);
}

// The browser grants its full screen only during a user's input: Alt+Enter
// and the settings screen's click are such input.
// clang-format off
EM_JS(void, Web_request_full_screen, (int full_screen), {
  if (typeof Vemra_full_screen === 'function') Vemra_full_screen(full_screen !== 0);
});
// clang-format on

// clang-format off
EM_JS(int, Web_take_full_screen_lost, (), {
  return typeof Vemra_take_full_screen_lost === 'function' && Vemra_take_full_screen_lost() ? 1 : 0;
});
// clang-format on

void Web_sleep(uint32_t ms) { emscripten_sleep(ms); }

void Web_show_full_screen(bool full_screen) { Web_request_full_screen(full_screen ? 1 : 0); }

bool Web_full_screen_lost() { return Web_take_full_screen_lost() != 0; }
