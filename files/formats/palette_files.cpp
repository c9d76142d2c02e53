/*
 * Moves bare palettes between files and Main_page.Palette, in two KCF layouts and as raw PAL
 * bytes. The path loaders only open and close the file; the loaders taking an open file do the
 * decoding and leave closing to their caller. All of them report through File_error, which is set
 * before the work starts and changed as it goes. A finished load shows the palette even when the
 * colours ended early, but runs the preview only when File_error is still 0.
 */
#include "files/formats/palette_files.h"

#include <cstring>

#include "core/state.h"
#include "files/file_io.h"
#include "files/format.h"
#include "files/formats/text_palettes.h"
#include "display/hooks.h"

enum {
  KCF_OLD_SIZE = 320,
  KCF_OLD_GROUPS = 10,
  KISS_HEADER_SIZE = 32,
  KISS_PALETTE_MARK = 16,
  PAL_SIZE = 768,
};

void Show_palette_preview() {
  if (Loading_preview() && Upper_hooks.Palette_preview) Upper_hooks.Palette_preview();
}

// ---------------------------------------------------------------- KCF
static bool Old_kcf(const byte* data) {
  // Only the odd bytes can be checked, as the even ones use both nibbles. A 320-byte "KiSS" file
  // fails at once, since its byte 1, "i", is 0x69.
  for (int i = 1; i < KCF_OLD_SIZE; i += 2)
    if (data[i] & 0xF0) return false;
  return true;
}

static bool Kiss_palette_header(const byte* h) { return memcmp(h, "KiSS", 4) == 0 && h[4] == KISS_PALETTE_MARK; }

void Test_kcf(const char* path) {
  File_error = 1;
  FILE* f = Open_input(path);
  if (!f) return;
  byte data[KCF_OLD_SIZE];
  const int64_t size = File_size(f);
  if (size == KCF_OLD_SIZE && Read_block(f, data, KCF_OLD_SIZE) && Old_kcf(data)) {
    File_error = 0;
  } else if (fseek(f, 0, SEEK_SET) == 0 && Read_block(f, data, 5) && Kiss_palette_header(data)) {
    File_error = 0;
  }
  fclose(f);
}

// A 12-bit colour: red in the high nibble of the first byte, blue in its
// low nibble, green in the low nibble of the second.
static void Set_12_bit(int entry, byte first, byte second) {
  // Components become multiples of 16, from 0 to 240: bytes 0xA3 0x05 give red 160, green 80, blue
  // 48.
  Main_page.Palette[entry].R = (byte)(4 * (4 * (first >> 4)));
  Main_page.Palette[entry].G = (byte)(4 * (4 * (second & 15)));
  Main_page.Palette[entry].B = (byte)(4 * (4 * (first & 15)));
}

static void Copy_first_group() { memcpy(&Main_page.Palette[0], &Main_page.Palette[16], 16 * sizeof(Rgb)); }

void Load_kcf_file(FILE* f, int64_t file_size) {
  File_error = 0;
  byte data[KCF_OLD_SIZE];
  if (file_size == KCF_OLD_SIZE && Read_block(f, data, KCF_OLD_SIZE) && Old_kcf(data)) {
    Clear_palette_if_set();
    for (int i = 0; i < 16 * KCF_OLD_GROUPS; i++) Set_12_bit(16 + i, data[2 * i], data[2 * i + 1]);
    Copy_first_group();
  } else {
    byte h[KISS_HEADER_SIZE];
    // The 320-byte attempt may have moved the file position, so the header is read from the start
    // again. Failing here returns before the palette is touched.
    if (fseek(f, 0, SEEK_SET) != 0 || !Read_block(f, h, sizeof(h)) || !Kiss_palette_header(h)) {
      File_error = 1;
      return;
    }
    const int bits = h[5];
    // Two 16-bit counts can multiply to more than 32 bits hold, hence the 64-bit product.
    const int64_t colors = (int64_t)Get_le16(h + 8) * Get_le16(h + 10);
    Clear_palette_if_set();
    if (bits == 12 || bits == 24) {
      // 12-bit colours start at entry 16, leaving room for 240: a 16 by 16 table loads only its
      // first 240 colours.
      const int first = bits == 12 ? 16 : 0;
      // Only the colours that fit in the palette are read.
      const int count = colors < 256 - first ? (int)colors : 256 - first;
      const int size = bits == 12 ? 2 : 3;
      byte colours[256 * 3];
      const size_t got = fread(colours, 1, (size_t)count * size, f);
      // A colour cut off by the end of the file is dropped: 302 bytes of 24-bit data give 100
      // whole colours.
      const int whole = (int)(got / size);
      for (int i = 0; i < whole; i++) {
        const byte* c = colours + size * i;
        if (bits == 12) {
          Set_12_bit(first + i, c[0], c[1]);
        } else {
          // Clears the two low bits, so 255 becomes 252.
          Main_page.Palette[i].R = (byte)(4 * (c[0] / 4));
          Main_page.Palette[i].G = (byte)(4 * (c[1] / 4));
          Main_page.Palette[i].B = (byte)(4 * (c[2] / 4));
        }
      }
      if (bits == 12) Copy_first_group();
      if (whole < count) File_error = 2;
    }
  }
  Show_loaded_palette();
  if (File_error == 0) Show_palette_preview();
}

void Load_kcf(const char* path) {
  File_error = 1;
  FILE* f = Open_input(path);
  if (!f) return;
  Load_kcf_file(f, File_size(f));
  fclose(f);
}

// A 0..255 palette component as the 4-bit value of a 12-bit colour.
static int Nibble(byte component) { return component / 4 / 4; }

void Save_kcf(const char* path) {
  bool wide_colors = false;  // a colour from 16 to 255 is used
  // The break leaves only the current row; the flag in this condition stops the remaining rows.
  for (int y = 0; y < Main_page.Height && !wide_colors; y++)
    for (int x = 0; x < Main_page.Width; x++)
      if (Pixel_source(x, y) >= 16) {
        wide_colors = true;
        break;
      }
  File_error = 0;
  FILE* f = Begin_output(path);
  if (!f) return;
  if (!wide_colors) {
    byte data[KCF_OLD_SIZE];
    for (int i = 0; i < 16 * KCF_OLD_GROUPS; i++) {
      const Rgb& c = Main_page.Palette[16 + i];
      // The reverse of Set_12_bit: red 160 and blue 48 pack into 0xA3.
      data[2 * i] = (byte)(Nibble(c.R) * 16 + Nibble(c.B));
      data[2 * i + 1] = (byte)Nibble(c.G);
    }
    Write_block(f, data, sizeof(data));
  } else {
    byte h[KISS_HEADER_SIZE] = {0};
    memcpy(h, "KiSS", 4);
    h[4] = KISS_PALETTE_MARK;
    h[5] = 24;
    // The loader multiplies these two fields, so 256 by 1 announces 256 colours.
    Put_le16(h + 8, 256);
    Put_le16(h + 10, 1);
    byte colours[sizeof(Palette)];
    for (int i = 0; i < 256; i++) {
      colours[3 * i] = (byte)(4 * (Main_page.Palette[i].R / 4));
      colours[3 * i + 1] = (byte)(4 * (Main_page.Palette[i].G / 4));
      colours[3 * i + 2] = (byte)(4 * (Main_page.Palette[i].B / 4));
    }
    if (Write_block(f, h, sizeof(h))) Write_block(f, colours, sizeof(colours));
  }
  End_output(f);
}

// ---------------------------------------------------------------- PAL
void Test_pal(const char* path) {
  File_error = 1;
  FILE* f = Open_input(path);
  if (!f) return;
  // A text palette of 768 bytes (96 hex lines with CR LF) is not a raw one.
  byte data[PAL_SIZE];
  if (File_size(f) == PAL_SIZE && Read_block(f, data, PAL_SIZE) &&
      Text_palette_kind_of(data, PAL_SIZE) == TEXT_PALETTE_NONE)
    File_error = 0;
  fclose(f);
}

void Load_pal_file(FILE* f, int64_t) {
  File_error = 0;
  byte data[PAL_SIZE];
  const size_t got = fread(data, 1, sizeof(data), f);
  // Copies only the bytes that arrived, so a short file leaves the rest of the palette as it was.
  memcpy(Main_page.Palette, data, got);
  if (got < sizeof(data)) File_error = 2;
  Show_loaded_palette();
  if (File_error == 0) Show_palette_preview();
}

void Load_pal(const char* path) {
  File_error = 1;
  FILE* f = Open_input(path);
  if (!f) return;
  Load_pal_file(f, File_size(f));
  fclose(f);
}

void Save_pal(const char* path) {
  File_error = 0;
  FILE* f = Begin_output(path);
  if (!f) return;
  Write_block(f, Main_page.Palette, sizeof(Palette));
  End_output(f);
}
