// The browser's part of the SDL2 backend.  The page (page.js) writes the
// files the user opens or drops into the pictures folder and hands them on
// here as dropped files; the full screen is the browser's own.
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
EMSCRIPTEN_KEEPALIVE void Web_drop_file(const char* path)
{
  SDL_Event event;
  SDL_zero(event);
  event.type = SDL_DROPFILE;
  event.drop.file = SDL_strdup(path);
  if (SDL_PushEvent(&event) != 1) SDL_free(event.drop.file);
}

EMSCRIPTEN_KEEPALIVE void Web_drop_end()
{
  SDL_Event event;
  SDL_zero(event);
  event.type = SDL_DROPCOMPLETE;
  SDL_PushEvent(&event);
}

}  // extern "C"

// One image of the screen's size is kept; only the changed rows are
// converted (0x00RRGGBB words to RGBA bytes) and put.
EM_JS(void, Web_put_rows_js, (const uint32_t* frame, int width, int first, int count), {
  var canvas = Module['canvas'];
  var height = canvas.height;
  var image = Module['vemraImage'];
  if (!image || image.width !== width || image.height !== height) {
    Module['vemraContext'] = canvas.getContext('2d', { alpha: false });
    image = Module['vemraImage'] = Module['vemraContext'].createImageData(width, height);
    Module['vemraPixels'] = new Uint32Array(image.data.buffer);
  }
  if (first + count > height) count = height - first;
  if (count <= 0) return;
  var pixels = Module['vemraPixels'];
  var source = HEAPU32;
  var from = (frame >> 2) + first * width;
  var end = (first + count) * width;
  for (var i = first * width; i < end; i++) {
    var v = source[from++];
    pixels[i] = 0xFF000000 | ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
  }
  Module['vemraContext'].putImageData(image, 0, 0, 0, first, width, count);
});

void Web_put_rows(const uint32_t* frame, int width, int first, int count) { Web_put_rows_js(frame, width, first, count); }

// The browser grants its full screen only during a user's input: Alt+Enter
// and the settings screen's click are such input.
EM_JS(void, Web_request_full_screen, (int full_screen), {
  if (typeof Vemra_full_screen === 'function') Vemra_full_screen(full_screen !== 0);
});

EM_JS(int, Web_take_full_screen_lost, (), {
  return typeof Vemra_take_full_screen_lost === 'function' && Vemra_take_full_screen_lost() ? 1 : 0;
});

void Web_sleep(uint32_t ms) { emscripten_sleep(ms); }

void Web_show_full_screen(bool full_screen) { Web_request_full_screen(full_screen ? 1 : 0); }

bool Web_full_screen_lost() { return Web_take_full_screen_lost() != 0; }
