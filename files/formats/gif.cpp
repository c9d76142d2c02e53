#include "files/formats/gif.h"

#include <cstring>

#include "core/settings.h"
#include "core/state.h"
#include "files/file_io.h"
#include "files/format.h"

enum {
  GIF_TABLE_SIZE = 4096,  // codes 0..4095: the table never holds more
  GIF_MAX_BITS = 12,
  GIF_NO_CODE = 4096,     // "none" in the encoder's child and sibling links
  GIF_BLOCK_SIZE = 255,
};

static bool Is_gif_signature(const byte* s) {
  return memcmp(s, "GIF87a", 6) == 0 || memcmp(s, "GIF89a", 6) == 0;
}

void Test_gif(const char* path) {
  File_error = 1;
  FILE* f = Open_input(path);
  if (!f) return;
  byte signature[6];
  if (Read_block(f, signature, 6) && Is_gif_signature(signature)) File_error = 0;
  fclose(f);
}

// ---------------------------------------------------------------- loading
// Colour tables are red, green, blue triplets: the only layout GIF has.
static bool Read_color_table(FILE* f, int size_bits, byte table[768], int* entries) {
  *entries = 2 << (size_bits & 7);
  return Read_block(f, table, (size_t)*entries * 3);
}

// Moves past the data sub-blocks of an extension, up to and including the
// terminating empty block; false when the file ends first.
static bool Skip_sub_blocks(FILE* f) {
  byte data[GIF_BLOCK_SIZE];
  for (;;) {
    byte size;
    if (!Read_block(f, &size, 1)) return false;
    if (size == 0) return true;
    if (!Read_block(f, data, size)) return false;
  }
}

// Bits of the image data, least significant first, across the sub-blocks.
struct Gif_code_reader {
  uint32_t Bits;
  int Count;       // bits held in Bits
  int Block_left;  // bytes left in the current sub-block
};

static inline byte Next_data_byte() {
  if (File_reader.Position < File_reader.Filled) return File_reader.Buffer[File_reader.Position++];
  return Read_byte();
}

// The next code of `width` bits; -1 when the data ends (an empty sub-block
// or the end of the file) before it is complete.
static inline int Next_code(Gif_code_reader* r, int width) {
  while (r->Count < width) {
    if (r->Block_left == 0) {
      byte size = Next_data_byte();
      if (File_error != 0 || size == 0) return -1;
      r->Block_left = size;
    }
    byte b = Next_data_byte();
    if (File_error != 0) return -1;
    r->Block_left--;
    r->Bits |= (uint32_t)b << r->Count;
    r->Count += 8;
  }
  int code = (int)(r->Bits & ((1u << width) - 1));
  r->Bits >>= width;
  r->Count -= width;
  return code;
}

// Where the next pixel goes: rows in order, or the four interlace passes.
struct Gif_placement {
  int X, Y, Width, Height;
  bool Interlaced;
  int Pass;   // 0..3
  bool Done;  // every row reached
};

static const int Pass_start[4] = {0, 4, 2, 1};
static const int Pass_step[4] = {8, 8, 4, 2};

// Moves to the start of the next row of the picture (or of the next pass).
static void Next_row(Gif_placement* p) {
  p->X = 0;
  if (!p->Interlaced) {
    if (++p->Y >= p->Height) p->Done = true;
    return;
  }
  p->Y += Pass_step[p->Pass];
  // A pass whose first row lies below the picture has no rows.
  while (p->Y >= p->Height) {
    if (++p->Pass == 4) {
      p->Done = true;
      return;
    }
    p->Y = Pass_start[p->Pass];
  }
}

// Sends the string on the stack (its first pixel on top) to the sink, row
// piece by row piece.
static inline void Place_string(Gif_placement* p, const byte* stack, int depth) {
  const Pixel_sink_routine sink = Pixel_sink;
  while (depth > 0 && !p->Done) {
    int n = p->Width - p->X;
    if (n > depth) n = depth;
    const int x = p->X, y = p->Y;
    for (int i = 0; i < n; i++) sink(x + i, y, stack[depth - 1 - i]);
    depth -= n;
    p->X += n;
    if (p->X == p->Width) Next_row(p);
  }
}

// Decodes the image data up to the end code; File_error 2 on a code beyond
// the table or data that ends first.  The start of the data counts as a
// clear code: the first code, and the first after any clear code, adds no
// table entry, and a clear code after a clear code only resets again.
static void Decode_lzw(int code_size, Gif_placement* place) {
  uint16_t prefix[GIF_TABLE_SIZE];
  byte suffix[GIF_TABLE_SIZE];
  byte stack[GIF_TABLE_SIZE];
  const int clear = 1 << code_size, end = clear + 1;
  int width = code_size + 1, max = (1 << width) - 1, next_free = clear + 2;
  int previous = -1;  // none right after a clear
  byte first = 0;     // first pixel of the previous code's string
  Gif_code_reader reader = {0, 0, 0};
  for (;;) {
    int code = Next_code(&reader, width);
    if (code < 0) {
      File_error = 2;
      return;
    }
    if (code == end) return;
    if (code == clear) {
      width = code_size + 1;
      max = (1 << width) - 1;
      next_free = clear + 2;
      previous = -1;
      continue;
    }
    // Data beyond the last pixel is not decoded (its strings could only be
    // thrown away, at the cost of up to 4096 steps a code).
    if (place->Done) return;
    if (code > next_free || (code == next_free && previous < 0)) {
      File_error = 2;
      return;
    }
    // Every table entry's prefix is a smaller code, so a string never holds
    // more than 4096 pixels; the bound on `depth` only guards that rule.
    int depth = 0, current;
    if (code == next_free) {
      stack[depth++] = first;
      current = previous;
    } else {
      current = code;
    }
    while (current > clear && depth < GIF_TABLE_SIZE - 1) {
      stack[depth++] = suffix[current];
      current = prefix[current];
    }
    first = (byte)current;
    stack[depth++] = first;
    Place_string(place, stack, depth);
    // A full table stays as it is until the next clear code.
    if (previous >= 0 && next_free < GIF_TABLE_SIZE) {
      prefix[next_free] = (uint16_t)previous;
      suffix[next_free] = first;
      next_free++;
      if (next_free > max && width < GIF_MAX_BITS) {
        width++;
        max = (1 << width) - 1;
      }
    }
    previous = code;
  }
}

void Load_gif_file(FILE* f, int64_t file_size) {
  File_error = 0;
  byte signature[6], screen[7], table[768];
  if (!Read_block(f, signature, 6) || !Is_gif_signature(signature) || !Read_block(f, screen, 7)) {
    File_error = 1;
    return;
  }
  int entries = 0;
  bool global_table = (screen[4] & 0x80) != 0;
  if (global_table && !Read_color_table(f, screen[4], table, &entries)) {
    File_error = 1;
    return;
  }
  File_screen_width = Get_le16(screen);
  File_screen_height = Get_le16(screen + 2);
  if (global_table) {
    Clear_palette_if_set();
    memcpy(Main_page.Palette, table, (size_t)entries * 3);
    Show_loaded_palette();
  }

  // Extensions (graphic control, comment, application, any other) are skipped.
  for (;;) {
    byte introducer, label;
    if (!Read_block(f, &introducer, 1)) {
      File_error = 2;
      return;
    }
    if (introducer == ',') break;
    if (introducer != '!' || !Read_block(f, &label, 1) || !Skip_sub_blocks(f)) {
      File_error = 2;
      return;
    }
  }

  byte image[9];
  if (!Read_block(f, image, 9)) {
    File_error = 2;
    return;
  }
  // The image's left and top are ignored: it is loaded at (0, 0).
  const int width = Get_le16(image + 4), height = Get_le16(image + 6);
  const byte flags = image[8];
  if (width == 0 || height == 0) {
    File_error = 2;
    return;
  }
  Prepare_picture(width, height, file_size, FORMAT_GIF);
  if (File_error != 0) return;
  Main_page.Width = width;
  Main_page.Height = height;

  if (flags & 0x80) {
    if (!Read_color_table(f, flags, table, &entries)) {
      File_error = 2;
      return;
    }
    if (!global_table) Clear_palette_if_set();
    memcpy(Main_page.Palette, table, (size_t)entries * 3);
  }
  Show_loaded_palette();

  byte code_size;
  if (!Read_block(f, &code_size, 1)) {
    File_error = 2;
    return;
  }
  // Pixels are bytes, and codes of 12 bits must hold the clear code.
  if (code_size < 1 || code_size > 8) {
    File_error = 2;
    return;
  }
  if (!Open_reader(f)) return;
  Gif_placement place = {0, 0, width, height, (flags & 0x40) != 0, 0, false};
  Decode_lzw(code_size, &place);
  Close_reader();
  if (File_error == 0 && !place.Done) File_error = 2;
}

void Load_gif(const char* path) {
  File_error = 0;
  FILE* f = Open_input(path);
  if (!f) {
    File_error = 1;
    return;
  }
  Load_gif_file(f, File_size(f));
  fclose(f);
}

// ---------------------------------------------------------------- saving
// Codes packed least significant bit first into sub-blocks of 255 bytes.
struct Gif_code_writer {
  uint32_t Bits;
  int Count;  // bits waiting in Bits (below 8 between codes)
  int Width;  // bits of the next code
  int Filled;
  byte Block[GIF_BLOCK_SIZE];
};

// Write_byte, without the call while the writer's buffer has room (a full
// buffer is left to Write_byte, which writes it out).
static inline void Put_file_byte(byte b) {
  if (File_writer.Buffer && File_writer.Filled < FILE_BUFFER_SIZE - 1)
    File_writer.Buffer[File_writer.Filled++] = b;
  else
    Write_byte(b);
}

static void Write_sub_block(Gif_code_writer* w) {
  Put_file_byte((byte)w->Filled);
  for (int i = 0; i < w->Filled; i++) Put_file_byte(w->Block[i]);
  w->Filled = 0;
}

static inline void Put_data_byte(Gif_code_writer* w, byte b) {
  w->Block[w->Filled++] = b;
  if (w->Filled == GIF_BLOCK_SIZE) Write_sub_block(w);
}

static inline void Put_code(Gif_code_writer* w, int code) {
  w->Bits |= (uint32_t)code << w->Count;
  w->Count += w->Width;
  while (w->Count >= 8) {
    Put_data_byte(w, (byte)w->Bits);
    w->Bits >>= 8;
    w->Count -= 8;
  }
}

static void Encode_lzw(int width, int height) {
  enum { CLEAR = 256, END = 257, FIRST_FREE = 258 };
  uint16_t child[GIF_TABLE_SIZE], sibling[GIF_TABLE_SIZE];
  byte suffix[GIF_TABLE_SIZE];
  // Entries get their own child link when they are made; only the roots
  // need resetting.
  for (int i = 0; i < FIRST_FREE; i++) child[i] = GIF_NO_CODE;
  Gif_code_writer w = {0, 0, 9, 0, {0}};
  int max = 511, next_free = FIRST_FREE;
  Put_code(&w, CLEAR);
  int string = Pixel_source(0, 0);
  for (int y = 0; y < height && File_error == 0; y++) {
    for (int x = y == 0 ? 1 : 0; x < width; x++) {
      byte c = Pixel_source(x, y);
      int k = child[string];
      while (k != GIF_NO_CODE && suffix[k] != c) k = sibling[k];
      if (k != GIF_NO_CODE) {
        string = k;
        continue;
      }
      suffix[next_free] = c;
      child[next_free] = GIF_NO_CODE;
      sibling[next_free] = child[string];
      child[string] = (uint16_t)next_free;
      next_free++;
      Put_code(&w, string);
      string = c;
      if (next_free < GIF_TABLE_SIZE) {
        if (next_free > max + 1) {
          w.Width++;
          max = (1 << w.Width) - 1;
        }
      } else {
        Put_code(&w, CLEAR);
        for (int i = 0; i < FIRST_FREE; i++) child[i] = GIF_NO_CODE;
        w.Width = 9;
        max = 511;
        next_free = FIRST_FREE;
      }
    }
  }
  Put_code(&w, string);
  // A decoder adds an entry for the last code and widens its codes on the
  // same rule as after every other code before it reads the end code: the
  // end code must be written at that width, or it reads one bit short.
  if (next_free > max && w.Width < GIF_MAX_BITS) w.Width++;
  Put_code(&w, END);
  if (w.Count > 0) Put_data_byte(&w, (byte)w.Bits);  // the last byte, padded with zero bits
  if (w.Filled > 0) Write_sub_block(&w);
}

void Save_gif(const char* path) {
  const int width = Main_page.Width, height = Main_page.Height;
  // Sizes are 16-bit in the file.
  if (width < 1 || height < 1 || width > 65535 || height > 65535 || !Main_page.Pixels) {
    File_error = 1;
    return;
  }
  int screen_width = width, screen_height = height;
  if (Settings.Save_screen_size_in_GIF) {
    int sw = Saving_screen_width(), sh = Saving_screen_height();
    // Without a screen (a conversion from the command line) the picture's size stands in.
    if (sw >= 1 && sh >= 1 && sw <= 65535 && sh <= 65535) {
      screen_width = sw;
      screen_height = sh;
    }
  }
  byte screen[13];
  memcpy(screen, "GIF87a", 6);
  Put_le16(screen + 6, screen_width);
  Put_le16(screen + 8, screen_height);
  screen[10] = 0x97;  // global table of 256 entries, colour resolution field 1, not sorted
  screen[11] = 0;     // background
  screen[12] = 0;     // aspect
  byte image[11] = {','};
  Put_le16(image + 1, 0);
  Put_le16(image + 3, 0);
  Put_le16(image + 5, width);
  Put_le16(image + 7, height);
  image[9] = 0x07;  // no local table, not interlaced
  image[10] = 8;    // code size
  static const byte trailer[2] = {0x00, ';'};

  File_error = 0;
  FILE* f = Begin_output(path);
  if (!f) return;
  if (Write_block(f, screen, 6) && Write_block(f, screen + 6, 7) &&
      Write_block(f, Main_page.Palette, sizeof(Main_page.Palette)) && Write_block(f, image, sizeof(image)) &&
      Open_writer(f)) {
    Encode_lzw(width, height);
    Flush_writer();
    if (File_error == 0) Write_block(f, trailer, sizeof(trailer));
  }
  End_output(f);
}
