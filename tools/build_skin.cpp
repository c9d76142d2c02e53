// Builds the skin picture (data/Skin/Default.png) from its text sources
// (data/Skin/src/*.txt).
//
//   build_skin SOURCE_DIRECTORY OUTPUT.png
//
// Source format, one directive per line:
//   # comment                      (only at the start of a line)
//   color N R G B                  palette entry N (all 256 must be given)
//   legend C N                     art character C (the 8th character of the
//                                  line, space allowed) stands for colour N;
//                                  holds until the end of the file
//   fill N                         colour of every pixel no cell covers
//                                  (separating lines and the margins)
//   cell AREA K [words]            cell K of AREA, followed by exactly
//   |art row|                      cell-height rows of cell-width characters
//                                  between bars
// AREA is one of menu, effect, cursor, sprite, preset, drive, sieve, logo,
// glyph; K is decimal or 0x-hex.  A cell may be given once only.
//
// The layout is the one Skin_sink reads (config/skin.h), so the two cannot
// drift apart.  The tests include this file with BUILD_SKIN_NO_MAIN to check
// that the committed picture is what the sources give.
#include <dirent.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/skin.h"

struct Skin_image {
  int Width = SKIN_WIDTH, Height = SKIN_HEIGHT;
  std::vector<byte> Pixels;   // Width x Height, row-major
  std::vector<bool> Covered;  // pixels some cell gave
  int Fill = 0;
  Rgb Colors[256];
  bool Color_given[256];
};

static const struct {
  const char* Name;
  int Area;
} Area_names[] = {
    {"menu", SKIN_MENU},      {"effect", SKIN_EFFECT_SPRITES}, {"cursor", SKIN_CURSORS}, {"sprite", SKIN_MENU_SPRITES},
    {"preset", SKIN_PRESETS}, {"drive", SKIN_DRIVE_ICONS},     {"sieve", SKIN_SIEVES},   {"logo", SKIN_LOGO},
    {"glyph", SKIN_FONT},
};
static_assert(sizeof Area_names / sizeof Area_names[0] == SKIN_AREA_COUNT, "one name per skin area");

// Reads one source file into the image; false with a message in `error`.
static bool Read_skin_source(const std::string& path, Skin_image* image, std::vector<bool>* given, std::string* error) {
  FILE* file = fopen(path.c_str(), "r");
  if (!file) {
    *error = path + ": cannot open";
    return false;
  }
  int legend[256];
  for (int& l : legend) l = -1;
  char line[1024];
  int number = 0;
  bool ok = true;
  auto fail = [&](const std::string& what) {
    *error = path + ":" + std::to_string(number) + ": " + what;
    ok = false;
  };
  while (ok && fgets(line, sizeof line, file)) {
    number++;
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (text.empty() || text[0] == '#') continue;
    char word[32] = {0};
    int n, r, g, b, k;
    if (sscanf(text.c_str(), "%31s", word) != 1) continue;
    if (!strcmp(word, "color")) {
      if (sscanf(text.c_str(), "color %d %d %d %d", &n, &r, &g, &b) != 4 || n < 0 || n > 255 || r < 0 || r > 255 ||
          g < 0 || g > 255 || b < 0 || b > 255) {
        fail("bad color line");
        break;
      }
      image->Colors[n] = {(byte)r, (byte)g, (byte)b};
      image->Color_given[n] = true;
    } else if (!strcmp(word, "legend")) {
      if (text.size() < 10 || sscanf(text.c_str() + 8, "%d", &n) != 1 || n < 0 || n > 255) {
        fail("bad legend line (legend C N)");
        break;
      }
      legend[(byte)text[7]] = n;
    } else if (!strcmp(word, "fill")) {
      if (sscanf(text.c_str(), "fill %d", &n) != 1 || n < 0 || n > 255) {
        fail("bad fill line");
        break;
      }
      image->Fill = n;
    } else if (!strcmp(word, "cell")) {
      char name[32];
      char index[32];
      if (sscanf(text.c_str(), "cell %31s %31s", name, index) != 2) {
        fail("bad cell line (cell AREA K)");
        break;
      }
      int area = -1;
      for (const auto& a : Area_names)
        if (!strcmp(a.Name, name)) area = a.Area;
      k = (int)strtol(index, nullptr, 0);
      if (area < 0 || k < 0 || k >= Skin_areas[area].Count) {
        fail("unknown area or cell number");
        break;
      }
      const Skin_area& sa = Skin_areas[area];
      int first = 0;
      for (int a = 0; a < area; a++) first += Skin_areas[a].Count;
      if ((*given)[first + k]) {
        fail("cell given twice");
        break;
      }
      (*given)[first + k] = true;
      int left = sa.Left + sa.Step_x * (k % sa.Columns);
      int top = sa.Top + sa.Step_y * (k / sa.Columns);
      for (int row = 0; row < sa.Cell_height; row++) {
        if (!fgets(line, sizeof line, file)) {
          fail("the cell ends early");
          break;
        }
        number++;
        std::string art = line;
        while (!art.empty() && (art.back() == '\n' || art.back() == '\r')) art.pop_back();
        if (art.size() != (size_t)sa.Cell_width + 2 || art.front() != '|' || art.back() != '|') {
          fail("art row must be |" + std::to_string(sa.Cell_width) + " characters|");
          break;
        }
        for (int x = 0; x < sa.Cell_width; x++) {
          int c = legend[(byte)art[x + 1]];
          if (c < 0) {
            fail(std::string("character '") + art[x + 1] + "' has no legend");
            break;
          }
          int px = left + x, py = top + row;
          if (px < image->Width && py < image->Height) {
            image->Pixels[py * image->Width + px] = (byte)c;
            image->Covered[py * image->Width + px] = true;
          }
        }
        if (!ok) break;
      }
    } else {
      fail("unknown directive " + std::string(word));
    }
  }
  fclose(file);
  return ok;
}

// Builds the whole skin from every *.txt of `directory` (in name order).
// Every cell and every palette entry must be given.
static bool Build_skin_image(const std::string& directory, Skin_image* image, std::string* error) {
  image->Pixels.assign(image->Width * image->Height, 0);
  image->Covered.assign(image->Width * image->Height, false);
  image->Fill = 0;
  memset(image->Colors, 0, sizeof image->Colors);
  memset(image->Color_given, 0, sizeof image->Color_given);
  int cells = 0;
  for (const Skin_area& a : Skin_areas) cells += a.Count;
  std::vector<bool> given(cells, false);

  std::vector<std::string> names;
  DIR* dir = opendir(directory.c_str());
  if (!dir) {
    *error = directory + ": cannot open the directory";
    return false;
  }
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0) names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names)
    if (!Read_skin_source(directory + "/" + name, image, &given, error)) return false;

  for (size_t i = 0; i < image->Pixels.size(); i++)
    if (!image->Covered[i]) image->Pixels[i] = (byte)image->Fill;
  for (int n = 0; n < 256; n++)
    if (!image->Color_given[n]) {
      *error = "palette entry " + std::to_string(n) + " is not given";
      return false;
    }
  int index = 0;
  for (int a = 0; a < SKIN_AREA_COUNT; a++)
    for (int k = 0; k < Skin_areas[a].Count; k++, index++)
      if (!given[index]) {
        *error = std::string("cell ") + Area_names[a].Name + " " + std::to_string(k) + " is not given";
        return false;
      }
  return true;
}

// Writes an 8-bit palette PNG.
[[maybe_unused]] static bool Write_skin_png(const std::string& path, const Skin_image& image, std::string* error) {
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) {
    *error = path + ": cannot create";
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    fclose(file);
    *error = path + ": libpng failed";
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, image.Width, image.Height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color colors[256];
  for (int n = 0; n < 256; n++) colors[n] = {image.Colors[n].R, image.Colors[n].G, image.Colors[n].B};
  png_set_PLTE(png, info, colors, 256);
  png_write_info(png, info);
  for (int y = 0; y < image.Height; y++) png_write_row(png, const_cast<png_bytep>(&image.Pixels[y * image.Width]));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  if (fclose(file) != 0) {
    *error = path + ": write failed";
    return false;
  }
  return true;
}

#ifndef BUILD_SKIN_NO_MAIN
int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s SOURCE_DIRECTORY OUTPUT.png\n", argv[0]);
    return 2;
  }
  Skin_image image;
  std::string error;
  if (!Build_skin_image(argv[1], &image, &error) || !Write_skin_png(argv[2], image, &error)) {
    fprintf(stderr, "build_skin: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
#endif
