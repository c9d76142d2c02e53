// UTF-8, the system's fonts and their rendering through SDL2_ttf (see
// text_render.h).
#include "platform/text_render.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/files.h"
#include "platform/platform.h"

int Utf8_next(const std::string& text, size_t* index) {
  size_t i = *index;
  if (i >= text.size()) return 0;
  const unsigned char c = (unsigned char)text[i];
  // The lead byte's high bits give the sequence length: 0xC3 >> 5 is 6, so two bytes. A stray
  // continuation byte such as 0x80 matches no pattern and gets 0.
  int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (length == 1) {
    *index = i + 1;
    return c;
  }
  if (length == 0 || i + length > text.size()) {
    *index = i + 1;
    return 0xFFFD;
  }
  // 0x7F >> length keeps the lead byte's payload: for 0xC3 0xA9 the mask is 0x1F, leaving 3, and
  // the loop makes (3 << 6) | 0x29 = 0xE9.
  int cp = c & (0x7F >> length);
  for (int k = 1; k < length; k++) {
    const unsigned char d = (unsigned char)text[i + k];
    // Stepping over the lead byte alone keeps a character that follows a broken sequence: 0xC3
    // 0x41 gives 0xFFFD, then A.
    if ((d & 0xC0) != 0x80) {
      *index = i + 1;
      return 0xFFFD;
    }
    cp = (cp << 6) | (d & 0x3F);
  }
  // Overlong forms and surrogates would smuggle other characters in.
  static const int smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  *index = i + length;
  // 0xC0 0x80 decodes to 0, below the 0x80 a two-byte form must reach, so it gives 0xFFFD and not
  // the 0 that means the end.
  if (cp < smallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
  return cp;
}

void Utf8_append(std::string* text, int cp) {
  // Replaced before the branches, so they see encodable values only: the surrogate 0xD800 is
  // appended as 0xEF 0xBF 0xBD.
  if (cp < 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    text->push_back(char(cp));
  } else if (cp < 0x800) {
    text->push_back(char(0xC0 | (cp >> 6)));
    text->push_back(char(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    text->push_back(char(0xE0 | (cp >> 12)));
    text->push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    text->push_back(char(0x80 | (cp & 0x3F)));
  } else {
    text->push_back(char(0xF0 | (cp >> 18)));
    text->push_back(char(0x80 | ((cp >> 12) & 0x3F)));
    text->push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    text->push_back(char(0x80 | (cp & 0x3F)));
  }
}

static bool Is_font_file(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  // tolower is undefined for a negative char, which a non-ASCII byte in the extension can be.
  for (char& c : extension) c = char(std::tolower((unsigned char)c));
  return extension == ".ttf" || extension == ".otf" || extension == ".ttc";
}

std::vector<std::string> List_font_files() {
  namespace fs = std::filesystem;
  std::vector<std::string> roots = {"/usr/share/fonts"};
  const std::string home = Home_directory();
  // The folder names are joined on without a separator, so the home path has to end in a slash. A
  // home of / adds no folders.
  if (home != "/") {
    roots.push_back(home + ".local/share/fonts");
    roots.push_back(home + ".fonts");
  }
  std::vector<std::string> files;
  for (const std::string& root : roots) {
    std::error_code ec;
    if (!fs::is_directory(root, ec)) continue;
    // Unreadable folders and broken links are passed over, not fatal.
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
      std::error_code kind;
      // The test follows links, so a link to a font counts. It reports into its own error code
      // because an error in ec would end the walk of this root.
      if (it->is_regular_file(kind) && Is_font_file(it->path())) files.push_back(it->path().string());
    }
  }
  // The full path breaks ties between equal file names, which also puts identical paths side by
  // side, as std::unique needs.
  std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
    const std::string na = fs::path(a).filename().string(), nb = fs::path(b).filename().string();
    return na != nb ? na < nb : a < b;
  });
  files.erase(std::unique(files.begin(), files.end()), files.end());
  return files;
}

std::string Font_file_problem(const char* path) {
  FILE* file = std::fopen(path, "rb");
  if (!file) return Errno_text(errno);
  bool empty = std::fgetc(file) == EOF;
  std::fclose(file);
  if (empty) return "the file is empty";
  if (!TTF_WasInit() && TTF_Init() != 0) return "fonts cannot be drawn here";
  TTF_Font* font = TTF_OpenFont(path, 16);
  if (!font) return "not a font, or a damaged one";
  // A truncated file may open and fail only at its glyphs.
  SDL_Surface* sample = TTF_RenderUTF8_Solid(font, "Ag", SDL_Color{255, 255, 255, 255});
  TTF_CloseFont(font);
  if (!sample) return "a damaged font: its glyphs cannot be drawn";
  SDL_FreeSurface(sample);
  return "";
}

bool Render_text_mask(const char* font_path, int size, const char* utf8, bool antialias, int* width, int* height,
                      std::vector<uint8_t>* mask) {
  if (!font_path || !utf8 || !*utf8 || size < 1 || size > 1000) return false;
  if (!TTF_WasInit() && TTF_Init() != 0) return false;
  TTF_Font* font = TTF_OpenFont(font_path, size);
  if (!font) return false;
  // A damaged font can claim a line thousands of times its size, and the
  // render would ask for gigabytes: a line is at most a few ems high and
  // a few ems a character wide.
  const std::string text = utf8;
  int code_points = 0;
  for (size_t i = 0; Utf8_next(text, &i) != 0;) code_points++;
  int line_width = 0, line_height = 0;
  // At size 16 the line may be 80 pixels high, and two characters may be (2 + 1) * 80 = 240 wide.
  // The product is taken in 64 bits so that a long text cannot overflow it.
  if (TTF_SizeUTF8(font, utf8, &line_width, &line_height) != 0 || line_width <= 0 || line_height <= 0 ||
      line_height > 4 * size + 16 || line_width > (int64_t)(code_points + 1) * (4 * size + 16)) {
    TTF_CloseFont(font);
    return false;
  }
  const SDL_Color ink = {255, 255, 255, 255};
  SDL_Surface* surface = antialias ? TTF_RenderUTF8_Blended(font, utf8, ink) : TTF_RenderUTF8_Solid(font, utf8, ink);
  TTF_CloseFont(font);
  if (!surface) return false;
  bool done = false;
  // Pixels are read while the surface is locked. The three outputs are written only from here on,
  // so each earlier failure leaves them untouched.
  if (surface->w > 0 && surface->h > 0 && SDL_LockSurface(surface) == 0) {
    const int w = surface->w, h = surface->h;
    mask->assign(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; y++) {
      // Rows are pitch bytes apart, which can be more than the width takes; the mask is packed
      // without padding.
      const uint8_t* row = (const uint8_t*)surface->pixels + size_t(y) * surface->pitch;
      uint8_t* out = mask->data() + size_t(y) * w;
      if (antialias) {
        // Blended text is ARGB8888: the coverage is the alpha.
        const uint32_t* pixels = (const uint32_t*)row;
        for (int x = 0; x < w; x++) out[x] = uint8_t(pixels[x] >> 24);
      } else {
        // Solid text is 8-bit: index 0 is the paper, 1 the ink.
        for (int x = 0; x < w; x++) out[x] = row[x] ? 255 : 0;
      }
    }
    SDL_UnlockSurface(surface);
    *width = w;
    *height = h;
    done = true;
  }
  SDL_FreeSurface(surface);
  return done;
}
