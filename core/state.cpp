// Program-wide state (see state.h).
#include "core/state.h"

#include <cstring>

Page Main_page;
Page Spare_page;
bool Main_modified = false;
bool Spare_modified = false;

byte Fore_color = 15;
byte Back_color = 0;

byte* Brush = nullptr;
int Brush_width = 0, Brush_height = 0;
int Brush_offset_x = 0, Brush_offset_y = 0;

int Mouse_x = 0, Mouse_y = 0;
int Mouse_buttons = 0;
int Paintbrush_x = 0, Paintbrush_y = 0;
int Key = 0;

bool Quit_requested = false;

char Program_directory_path[PATH_SIZE];

// The old Pixels pointer is overwritten, not freed, so a caller that owns the buffer must release
// it or keep the pointer first.
void Blank_page(Page* page) {
  std::memset(page, 0, sizeof *page);
  page->Pixels = nullptr;
  page->File_format = 13;
}

void Enlarge_pixels(const byte* from, int width, int height, int scale, byte* to) {
  // Cast before multiplying so the product is not computed in int; 3 pixels at scale 2 give rows
  // of 6 bytes.
  const size_t wide = (size_t)width * scale;
  // Each row is widened once, then copied to the rows below it.
  for (int y = 0; y < height; y++) {
    const byte* source = from + (size_t)y * width;
    byte* row = to + (size_t)y * scale * wide;
    for (int x = 0; x < width; x++) std::memset(row + (size_t)x * scale, source[x], (size_t)scale);
    for (int k = 1; k < scale; k++) std::memcpy(row + k * wide, row, wide);
  }
}

void Copy_text(char* dest, const char* src, int size) {
  if (size <= 0) return;
  int i = 0;
  // A null src leaves i at 0 and so gives an empty string; with size 4, "VMR2" is cut to "VMR".
  if (src)
    for (; i < size - 1 && src[i]; i++) dest[i] = src[i];
  dest[i] = 0;
}
