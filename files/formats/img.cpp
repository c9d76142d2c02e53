/*
 * Reads and writes a picture as one fixed header followed by bare rows of one byte per pixel.
 * Loading checks the header before anything else, then sets the page's size and palette before the
 * rows are read; saving builds the same header from Main_page. Failures are reported through
 * File_error.
 */
#include "files/formats/img.h"

#include <cstdio>
#include <cstring>

#include "core/state.h"
#include "core/version.h"
#include "files/file_io.h"
#include "files/format.h"

// The palette's 768 bytes end the header exactly (128 + 768 = 896), and the text field ends at 97,
// clear of it.
enum { IMG_HEADER_SIZE = 896, IMG_PALETTE_OFFSET = 128, IMG_TEXT_OFFSET = 33, IMG_TEXT_SIZE = 64 };

static const byte Img_signature[6] = {0x01, 0x00, 0x47, 0x12, 0x6D, 0xB0};

static bool Img_header_ok(const byte* h) {
  return memcmp(h, Img_signature, sizeof(Img_signature)) == 0 && Get_le16(h + 6) != 0 && Get_le16(h + 8) != 0;
}

void Test_img(const char* path) { Test_header(path, IMG_HEADER_SIZE, Img_header_ok); }

void Load_img_file(FILE* f, int64_t file_size) {
  File_error = 0;
  byte h[IMG_HEADER_SIZE];
  if (!Read_block(f, h, sizeof(h)) || !Img_header_ok(h)) {
    File_error = 1;
    return;
  }
  const int width = Get_le16(h + 6), height = Get_le16(h + 8);
  // Rows have no padding, so each costs exactly `width` bytes of what follows the header.
  if (!Picture_fits(width, height, Most_from_rows(Bytes_left(f, file_size), width, width))) return;
  if (!Open_reader(f)) return;
  Prepare_picture(width, height, file_size, FORMAT_IMG);
  // The reader is already open here, so this exit must close it.
  if (File_error != 0) {
    Close_reader();
    return;
  }
  Main_page.Width = width;
  Main_page.Height = height;
  memcpy(Main_page.Palette, h + IMG_PALETTE_OFFSET, sizeof(Palette));
  Show_loaded_palette();
  Read_pixel_rows(width, height);
  Close_reader();
}

void Load_img(const char* path) {
  // Stays 1 if the open fails; Load_img_file clears it.
  File_error = 1;
  FILE* f = Open_input(path);
  if (!f) return;
  Load_img_file(f, File_size(f));
  fclose(f);
}

void Save_img(const char* path) {
  const int width = Main_page.Width, height = Main_page.Height;
  // The header's size fields are 16 bits wide: 65536 would need a 17th.
  if (width < 1 || height < 1 || width > 65535 || height > 65535) {
    File_error = 1;
    return;
  }
  byte h[IMG_HEADER_SIZE] = {0};
  memcpy(h, Img_signature, sizeof(Img_signature));
  Put_le16(h + 6, width);
  Put_le16(h + 8, height);
  h[14] = 255;
  h[32] = IMG_TEXT_SIZE;
  // Cut to the field, always with its zero.
  snprintf((char*)h + IMG_TEXT_OFFSET, IMG_TEXT_SIZE, "Vemra %s - IMG, a 256-colour picture file", Program_version);
  memcpy(h + IMG_PALETTE_OFFSET, Main_page.Palette, sizeof(Palette));
  Save_header_and_pixels(path, h, sizeof(h));
}
