/*
 * Loads and saves pictures that begin with "RIX", a 10-byte header and a palette. The plane count
 * in the header selects the layout: 0 means a byte per pixel and a full palette, 1 to 8 means each
 * row is stored plane after plane with a palette of matching size. The loader checks header,
 * palette and data size before it prepares the page. The saver writes only the byte-per-pixel
 * layout.
 */
#include "files/formats/sc.h"

#include <cstring>
#include <vector>

#include "core/state.h"
#include "files/file_io.h"
#include "files/format.h"

enum { SC_HEADER_SIZE = 10, SC_PALETTE_KIND = 0xAF, SC_MAX_PLANES = 8 };

static bool Sc_header_ok(const byte* h) {
  // The fourth byte is not compared, though Save_sc writes a "3" there.
  return memcmp(h, "RIX", 3) == 0 && Get_le16(h + 4) != 0 && Get_le16(h + 6) != 0;
}

void Test_sc(const char* path) { Test_header(path, SC_HEADER_SIZE, Sc_header_ok); }

void Load_sc_file(FILE* f, int64_t file_size) {
  File_error = 0;
  byte h[SC_HEADER_SIZE];
  if (!Read_block(f, h, sizeof(h)) || !Sc_header_ok(h)) {
    File_error = 1;
    return;
  }
  const int width = Get_le16(h + 4), height = Get_le16(h + 6);
  const int planes = h[9];
  // More planes than a byte holds would index colours beyond the palette.
  if (planes > SC_MAX_PLANES) {
    Refuse_load("unsupported depth of %d planes", planes);
    return;
  }
  // The palette is read before the new page is made, so that a file cut
  // inside it fails with the old picture still in place.
  byte colors[sizeof(Palette)];
  // Three bytes for each of 2^planes colours: 4 planes take 48 bytes, 8 take 768. The limit on
  // planes above keeps this within `colors`.
  const int palette_bytes = planes == 0 ? (int)sizeof(Palette) : 3 << planes;
  if (!Read_block(f, colors, palette_bytes)) {
    Refuse_load("damaged header: the palette ends early");
    return;
  }
  const int plane_bytes = (width + 7) / 8;
  const int row_bytes = planes == 0 ? width : planes * plane_bytes;
  // Measured after the palette has been read, so only pixel data counts.
  if (!Picture_fits(width, height, Most_from_rows(Bytes_left(f, file_size), row_bytes, width))) return;
  if (!Open_reader(f)) return;
  Prepare_picture(width, height, file_size, FORMAT_SCX);
  if (File_error != 0) {
    Close_reader();
    return;
  }
  Main_page.Width = width;
  Main_page.Height = height;
  // With fewer than 8 planes the copy below fills only the first entries, so the old palette is
  // dealt with first.
  Clear_palette_if_set();
  memcpy(Main_page.Palette, colors, palette_bytes);
  Show_loaded_palette();

  if (planes == 0) {
    Read_pixel_rows(width, height);
  } else {
    std::vector<byte> row((size_t)row_bytes);
    for (int y = 0; y < height && Read_bytes(row.data(), (int)row.size()); y++)
      for (int x = 0; x < width; x++) {
        // The leftmost pixel is the top bit: x = 10 is bit 5 of byte 1.
        const int byte_at = x / 8, bit = 7 - x % 8;
        int color = 0;
        // Plane 0 gives the lowest bit, so a pixel set in planes 0 and 2 has colour 5.
        for (int p = 0; p < planes; p++) color |= ((row[(size_t)p * plane_bytes + byte_at] >> bit) & 1) << p;
        Pixel_sink(x, y, (byte)color);
      }
  }
  Close_reader();
}

void Load_sc(const char* path) {
  File_error = 1;
  FILE* f = Open_input(path);
  if (!f) return;
  Load_sc_file(f, File_size(f));
  fclose(f);
}

void Save_sc(const char* path) {
  const int width = Main_page.Width, height = Main_page.Height;
  // Sizes are stored in 16 bits, and Sc_header_ok refuses a zero.
  if (width < 1 || height < 1 || width > 65535 || height > 65535) {
    File_error = 1;
    return;
  }
  byte h[SC_HEADER_SIZE + sizeof(Palette)];
  memcpy(h, "RIX3", 4);
  Put_le16(h + 4, width);
  Put_le16(h + 6, height);
  h[8] = SC_PALETTE_KIND;
  // Zero planes sends the loader down its byte-per-pixel path.
  h[9] = 0;
  memcpy(h + SC_HEADER_SIZE, Main_page.Palette, sizeof(Palette));
  Save_header_and_pixels(path, h, sizeof(h));
}
