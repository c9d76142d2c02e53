/*
 * Recognises, loads and saves KiSS cels, with File_error carrying the result between the steps.
 * Loading tries the old kind first, by file length alone, and reads the remaining 28 header bytes
 * only when that fails. Both kinds then open the buffered reader, prepare the picture and send
 * their rows through one shared row reader, closing the reader on each way out. Saving scans the
 * pixels once to choose the kind before the output is begun.
 */
#include "files/formats/cel.h"

#include <cstring>

#include "core/state.h"
#include "files/file_io.h"
#include "files/format.h"

enum { KISS_HEADER_SIZE = 32, KISS_CEL_MARK = 32 };

// The size of an old-kind cel of the two words at the start of `h`.
static bool Old_kind_size(const byte* h, int64_t file_size) {
  const int64_t width = Get_le16(h), height = Get_le16(h + 2);
  // Rows of 4-bit pixels fill whole bytes: 5 x 2 needs (5 + 1) / 2 * 2 = 6 bytes, so a 10-byte
  // file. Without the test against 0, a bare 4-byte header with a zero side would match.
  return file_size - 4 != 0 && file_size - 4 == (width + 1) / 2 * height;
}

static bool Kiss_cel_header(const byte* h) { return memcmp(h, "KiSS", 4) == 0 && h[4] == KISS_CEL_MARK; }

void Test_cel(const char* path) {
  File_error = 1;
  FILE* f = Open_input(path);
  if (!f) return;
  byte h[KISS_HEADER_SIZE];
  const int64_t size = File_size(f);
  if (Read_block(f, h, 4)) {
    if (Old_kind_size(h, size) || (Read_block(f, h + 4, KISS_HEADER_SIZE - 4) && Kiss_cel_header(h))) File_error = 0;
  }
  fclose(f);
}

// Sends one row of `count` pixels at (x0, y): 8 bits a byte, or 4 bits with
// the high nibble first.  False when the file ends first.
static bool Read_cel_row(int x0, int y, int count, int bits) {
  // Holds the byte whose low nibble the next odd x uses. It starts anew with each row, so an odd
  // width leaves the last low nibble unused.
  byte b = 0;
  for (int x = 0; x < count; x++) {
    byte color;
    if (bits == 8) {
      color = Read_byte();
    } else if (x % 2 == 0) {
      b = Read_byte();
      color = (byte)(b >> 4);
    } else {
      color = (byte)(b & 15);
    }
    // Tested before the sink call, so the result of a failed read never becomes a pixel.
    if (File_error != 0) return false;
    Pixel_sink(x0 + x, y, color);
  }
  return true;
}

void Load_cel_file(FILE* f, int64_t file_size) {
  File_error = 0;
  byte h[KISS_HEADER_SIZE];
  if (file_size < 0 || !Read_block(f, h, 4)) {
    File_error = 1;
    return;
  }
  if (Old_kind_size(h, file_size)) {
    // The exact length match already means that both sides are non-zero and the rows are all
    // there, so this branch needs no Picture_fits.
    const int width = Get_le16(h), height = Get_le16(h + 2);
    if (!Open_reader(f)) return;
    File_screen_width = width;
    File_screen_height = height;
    Prepare_picture(width, height, file_size, FORMAT_CEL);
    if (File_error != 0) {
      Close_reader();
      return;
    }
    Main_page.Width = width;
    Main_page.Height = height;
    for (int y = 0; y < height && Read_cel_row(0, y, width, 4); y++) {}
    Close_reader();
    return;
  }
  if (!Read_block(f, h + 4, KISS_HEADER_SIZE - 4) || !Kiss_cel_header(h)) {
    File_error = 1;
    return;
  }
  const int bits = h[5];
  const int cel_width = Get_le16(h + 8), cel_height = Get_le16(h + 10);
  const int x_offset = Get_le16(h + 12), y_offset = Get_le16(h + 14);
  // Refused before the page is made: no other depth can be read.
  if (bits != 4 && bits != 8) {
    Refuse_load("unsupported depth of %d bits a pixel", bits);
    return;
  }
  // The offsets are free: only the cel itself comes from the data.
  const int row_bytes = bits == 8 ? cel_width : (cel_width + 1) / 2;
  if (!Picture_fits(cel_width, cel_height, Most_from_rows(Bytes_left(f, file_size), row_bytes, cel_width))) return;
  // A 20 x 10 cel at offset (5, 3) makes a 25 x 13 picture.
  const int width = cel_width + x_offset, height = cel_height + y_offset;
  if (!Open_reader(f)) return;
  File_screen_width = width;
  File_screen_height = height;
  Prepare_picture(width, height, file_size, FORMAT_CEL);
  if (File_error != 0) {
    Close_reader();
    return;
  }
  Main_page.Width = width;
  Main_page.Height = height;
  // The page and the brush start blank; only other sinks need the margins.
  if (!Sink_starts_blank()) {
    for (int y = 0; y < height; y++) {
      // Rows above the cel are blank across the full width, the others only up to its left edge.
      const int blank = y < y_offset ? width : x_offset;
      for (int x = 0; x < blank; x++) Pixel_sink(x, y, 0);
    }
  }
  for (int y = 0; y < cel_height && Read_cel_row(x_offset, y_offset + y, cel_width, bits); y++) {}
  Close_reader();
}

void Load_cel(const char* path) {
  File_error = 1;
  FILE* f = Open_input(path);
  if (!f) return;
  Load_cel_file(f, File_size(f));
  fclose(f);
}

void Save_cel(const char* path) {
  const int width = Main_page.Width, height = Main_page.Height;
  if (width < 1 || height < 1 || width > 65535 || height > 65535) {
    File_error = 1;
    return;
  }
  bool wide_colors = false;  // a colour from 16 to 255 is used
  // Both start past the last pixel and only shrink. The cropped branch runs only when a colour of
  // 16 or more was found, so its cel is at least 1 x 1.
  int top = height, left = width;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) {
      const byte c = Pixel_source(x, y);
      if (c >= 16) wide_colors = true;
      if (c != 0) {
        if (y < top) top = y;
        if (x < left) left = x;
      }
    }

  File_error = 0;
  FILE* f = Begin_output(path);
  if (!f) return;
  if (!wide_colors) {
    byte h[4];
    Put_le16(h, width);
    Put_le16(h + 2, height);
    if (Write_block(f, h, sizeof(h)) && Open_writer(f)) {
      for (int y = 0; y < height && File_error == 0; y++)
        for (int x = 0; x < width; x += 2) {
          // An odd width pads its last byte with a zero nibble, giving the row length
          // Old_kind_size expects.
          const int second = x + 1 < width ? Pixel_source(x + 1, y) & 15 : 0;
          Write_byte((byte)(((Pixel_source(x, y) & 15) << 4) | second));
        }
      Flush_writer();
    }
  } else {
    byte h[KISS_HEADER_SIZE] = {0};
    memcpy(h, "KiSS", 4);
    h[4] = KISS_CEL_MARK;
    h[5] = 8;
    // Only the top and left are cropped, so size plus offset gives back the full picture size on
    // loading.
    Put_le16(h + 8, width - left);
    Put_le16(h + 10, height - top);
    Put_le16(h + 12, left);
    Put_le16(h + 14, top);
    if (Write_block(f, h, sizeof(h)) && Open_writer(f)) {
      for (int y = top; y < height && File_error == 0; y++)
        for (int x = left; x < width; x++) Write_byte(Pixel_source(x, y));
      Flush_writer();
    }
  }
  End_output(f);
}
