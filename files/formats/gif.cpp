#include "files/formats/gif.h"

#include <cstdlib>
#include <cstring>

#include "core/settings.h"
#include "core/state.h"
#include "files/file_io.h"
#include "files/format.h"

enum {
  GIF_TABLE_SIZE = 4096,  // codes 0..4095: the table never holds more
  GIF_MAX_BITS = 12,
  GIF_BLOCK_SIZE = 255,
};

static bool Is_gif_signature(const byte* s) { return memcmp(s, "GIF87a", 6) == 0 || memcmp(s, "GIF89a", 6) == 0; }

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

// Bits of the image data, least significant first.  The data bytes of
// several sub-blocks are gathered into one run, so that most codes are taken
// with one four-byte load instead of a byte and a block check at a time.
enum { GIF_DATA_SIZE = 16 * GIF_BLOCK_SIZE };
struct Gif_code_reader {
  uint64_t Bits;
  int Count;       // bits held in Bits
  int At, Filled;  // next byte of Data, bytes in Data
  bool Ended;      // the empty sub-block or the end of the file was met
  byte Data[GIF_DATA_SIZE];
};

static inline byte Next_file_byte() {
  if (File_reader.Position < File_reader.Filled) return File_reader.Buffer[File_reader.Position++];
  return Read_byte();
}

// Copies up to `count` bytes from the reader; fewer when the file ends.
static int Take_bytes(byte* out, int count) {
  int taken = 0;
  while (taken < count) {
    int n = File_reader.Filled - File_reader.Position;
    if (n > count - taken) n = count - taken;
    if (n > 0) {
      memcpy(out + taken, File_reader.Buffer + File_reader.Position, (size_t)n);
      File_reader.Position += n;
      taken += n;
      continue;
    }
    byte b = Read_byte();
    if (File_error != 0) break;
    out[taken++] = b;
  }
  return taken;
}

// Refills the empty run with the next sub-blocks, up to the empty one.  The
// end of the file only ends the run: the bytes before it are still decoded,
// and the decoder reports the damage when it needs more (it runs only while
// File_error is 0, so the reader's 2 is taken back here).
static void Gather_sub_blocks(Gif_code_reader* r) {
  r->At = r->Filled = 0;
  while (!r->Ended && r->Filled + GIF_BLOCK_SIZE <= GIF_DATA_SIZE) {
    byte size = Next_file_byte();
    if (File_error == 0 && size > 0) r->Filled += Take_bytes(r->Data + r->Filled, size);
    if (File_error != 0 || size == 0) r->Ended = true;
  }
  File_error = 0;
}

// Byte by byte at the end of a run; false when the data ends first.
static bool Fill_bits(Gif_code_reader* r, int width) {
  while (r->Count < width) {
    if (r->At == r->Filled) {
      if (r->Ended) return false;
      Gather_sub_blocks(r);
      if (r->At == r->Filled) return false;
    }
    r->Bits |= (uint64_t)r->Data[r->At++] << r->Count;
    r->Count += 8;
  }
  return true;
}

// The next code of `width` bits; -1 when the data ends (an empty sub-block
// or the end of the file) before it is complete.
static inline int Next_code(Gif_code_reader* r, int width) {
  if (r->Count < width) {
    if (r->Filled - r->At >= 4) {
      const byte* d = r->Data + r->At;
      uint32_t v = (uint32_t)d[0] | (uint32_t)d[1] << 8 | (uint32_t)d[2] << 16 | (uint32_t)d[3] << 24;
      r->Bits |= (uint64_t)v << r->Count;
      r->At += 4;
      r->Count += 32;
    } else if (!Fill_bits(r, width)) {
      return -1;
    }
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
  // The page itself when the pixels are bound for Main_page (the plain
  // sink, the page of the image's size): rows are written, not sent.
  byte* Page;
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

// Sends `length` pixels to their rows, a row piece at a time.
static void Place_string(Gif_placement* p, const byte* pixels, int length) {
  const Pixel_sink_routine sink = Pixel_sink;
  while (length > 0 && !p->Done) {
    int n = p->Width - p->X;
    if (n > length) n = length;
    const int x = p->X, y = p->Y;
    if (p->Page) memcpy(p->Page + (int64_t)y * p->Width + x, pixels, (size_t)n);
    else
      for (int i = 0; i < n; i++) sink(x + i, y, pixels[i]);
    pixels += n;
    length -= n;
    p->X += n;
    if (p->X == p->Width) Next_row(p);
  }
}

// The decoder's table: each entry is its prefix code plus one pixel, and
// knows its string's length, so that a string is written in place from its
// last pixel back to its first.
struct Lzw_table {
  uint16_t Prefix[GIF_TABLE_SIZE];
  uint16_t Length[GIF_TABLE_SIZE];
  byte Suffix[GIF_TABLE_SIZE];
};

// Writes the string of `code` at out[0 .. Length[code]) and returns its
// first pixel.  Codes below the clear code are single pixels (codes of more
// than 8 bits keep their low byte).
static inline byte Write_string(const Lzw_table* t, int clear, int code, byte* out) {
  byte* p = out + t->Length[code] - 1;
  while (code > clear) {
    *p-- = t->Suffix[code];
    code = t->Prefix[code];
  }
  *p = (byte)code;
  return (byte)code;
}

// Decodes the image data up to the end code; File_error 2 on a code beyond
// the table or data that ends first.  The start of the data counts as a
// clear code: the first code, and the first after any clear code, adds no
// table entry, and a clear code after a clear code only resets again.
static void Decode_lzw(int code_size, Gif_placement* place) {
  Lzw_table table;
  byte string[GIF_TABLE_SIZE];
  static Gif_code_reader reader;
  const int clear = 1 << code_size, end = clear + 1;
  for (int i = 0; i < clear; i++) table.Length[i] = 1;
  int width = code_size + 1, max = (1 << width) - 1, next_free = clear + 2;
  int previous = -1;  // none right after a clear
  reader.Bits = 0;
  reader.Count = reader.At = reader.Filled = 0;
  reader.Ended = false;
  // Rows in order on the page are one run of bytes: strings go straight there.
  byte* const direct = place->Page && !place->Interlaced ? place->Page : nullptr;
  const int64_t total = (int64_t)place->Width * place->Height;
  int64_t at = 0;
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
    // Every table entry's prefix is a smaller code and one pixel shorter,
    // so a string never holds more than 4096 pixels.
    const int length = code == next_free ? table.Length[previous] + 1 : table.Length[code];
    byte* out = direct && total - at >= length ? direct + at : string;
    byte first;
    if (code == next_free) {
      first = Write_string(&table, clear, previous, out);
      out[length - 1] = first;
    } else {
      first = Write_string(&table, clear, code, out);
    }
    if (direct) {
      if (out == string) {
        // The last string, cut at the picture's end.
        memcpy(direct + at, string, (size_t)(total - at));
        at = total;
      } else {
        at += length;
      }
      if (at == total) place->Done = true;
    } else {
      Place_string(place, string, length);
    }
    // A full table stays as it is until the next clear code.
    if (previous >= 0 && next_free < GIF_TABLE_SIZE) {
      table.Prefix[next_free] = (uint16_t)previous;
      table.Suffix[next_free] = first;
      table.Length[next_free] = (uint16_t)(table.Length[previous] + 1);
      next_free++;
      if (next_free > max && width < GIF_MAX_BITS) {
        width++;
        max = (1 << width) - 1;
      }
    }
    previous = code;
  }
}

// The most pixels `remaining` bytes of image data can give: every code takes
// at least code size + 1 bits and gives at most the longest string the table
// can hold.  A code size the decoder refuses counts as the loosest, 1.
static int64_t Most_pixels(int64_t remaining, int code_size) {
  if (code_size < 1 || code_size > GIF_MAX_BITS - 1) code_size = 1;
  return remaining * 8 / (code_size + 1) * (GIF_TABLE_SIZE - 1 - (1 << code_size));
}

void Load_gif_file(FILE* f, int64_t file_size) {
  File_error = 0;
  byte signature[6], screen[7], table[768];
  if (!Read_block(f, signature, 6) || !Is_gif_signature(signature) || !Read_block(f, screen, 7)) {
    Refuse_load("damaged header");
    return;
  }
  int entries = 0;
  bool global_table = (screen[4] & 0x80) != 0;
  if (global_table && !Read_color_table(f, screen[4], table, &entries)) {
    Refuse_load("damaged header: the colour table ends early");
    return;
  }
  File_screen_width = Get_le16(screen);
  File_screen_height = Get_le16(screen + 2);
  if (global_table) {
    Clear_palette_if_set();
    memcpy(Main_page.Palette, table, (size_t)entries * 3);
    Show_loaded_palette();
  }

  // Extensions are skipped; a graphic control extension before the image
  // may name its transparent colour.
  int transparent = -1;
  for (;;) {
    byte introducer, label;
    if (!Read_block(f, &introducer, 1)) {
      File_error = 2;
      return;
    }
    if (introducer == ',') break;
    if (introducer != '!' || !Read_block(f, &label, 1)) {
      File_error = 2;
      return;
    }
    if (label == 0xF9) {
      byte size, control[GIF_BLOCK_SIZE];
      if (!Read_block(f, &size, 1) || (size > 0 && !Read_block(f, control, size))) {
        File_error = 2;
        return;
      }
      transparent = size >= 4 && (control[0] & 1) ? control[3] : -1;
      if (size == 0) continue;
    }
    if (!Skip_sub_blocks(f)) {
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
  // The local table and the code size are read before the page is made:
  // the bytes left after them bound the picture the file can hold.
  bool local_read = true, code_size_read = false;
  byte code_size = 0;
  if (flags & 0x80) local_read = Read_color_table(f, flags, table, &entries);
  if (local_read) code_size_read = Read_block(f, &code_size, 1);
  const int64_t position = ftell(f);
  if (file_size >= 0 && position >= 0 &&
      Most_pixels(file_size - position, code_size_read ? code_size : 0) < (int64_t)width * height) {
    Refuse_load("declared size %d x %d larger than the data", width, height);
    return;
  }
  Prepare_picture(width, height, file_size, FORMAT_GIF);
  if (File_error != 0) return;
  Main_page.Width = width;
  Main_page.Height = height;
  Set_loaded_transparent(transparent);

  if (flags & 0x80) {
    if (!local_read) {
      File_error = 2;
      return;
    }
    if (!global_table) Clear_palette_if_set();
    memcpy(Main_page.Palette, table, (size_t)entries * 3);
  }
  Show_loaded_palette();

  // A code of 12 bits must be able to name the clear code.
  if (!code_size_read || code_size < 1 || code_size > GIF_MAX_BITS - 1) {
    File_error = 2;
    return;
  }
  if (!Open_reader(f)) return;
  Gif_placement place = {0, 0, width, height, (flags & 0x40) != 0, 0, false, nullptr};
  if (Pixel_sink == Picture_sink && Main_page.Pixels && Main_page.Width == width && Main_page.Height == height)
    place.Page = Main_page.Pixels;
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
  if (File_writer.Buffer && File_writer.Filled < FILE_BUFFER_SIZE - 1) File_writer.Buffer[File_writer.Filled++] = b;
  else Write_byte(b);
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

// The encoder's string table: entry (string, pixel) -> code, found by open
// addressing in a table twice the largest number of entries.  A slot holds
// string << 20 | pixel << 12 | code, and 0 when empty (no entry has a code
// below the first free one).
enum { GIF_HASH_BITS = 13, GIF_HASH_SIZE = 1 << GIF_HASH_BITS };

static inline uint32_t Hash_slot(uint32_t key) { return (key * 0x9E3779B1u) >> (32 - GIF_HASH_BITS); }

static void Encode_lzw(int width, int height) {
  enum { CLEAR = 256, END = 257, FIRST_FREE = 258 };
  static uint32_t slots[GIF_HASH_SIZE];
  memset(slots, 0, sizeof(slots));
  // Rows come straight from the page when the page is what is saved.
  const bool from_page = Pixel_source == Picture_source && Main_page.Pixels;
  byte* row_buffer = from_page ? nullptr : (byte*)malloc((size_t)width);
  if (!from_page && !row_buffer) {
    File_error = 1;
    return;
  }
  Gif_code_writer w = {0, 0, 9, 0, {0}};
  int max = 511, next_free = FIRST_FREE;
  Put_code(&w, CLEAR);
  int string = Pixel_source(0, 0);
  for (int y = 0; y < height && File_error == 0; y++) {
    const byte* row;
    if (from_page) {
      row = Main_page.Pixels + (int64_t)y * width;
    } else {
      for (int x = 0; x < width; x++) row_buffer[x] = Pixel_source(x, y);
      row = row_buffer;
    }
    for (int x = y == 0 ? 1 : 0; x < width; x++) {
      const byte c = row[x];
      const uint32_t key = (uint32_t)string << 8 | c;
      uint32_t h = Hash_slot(key), slot;
      while ((slot = slots[h]) != 0 && slot >> 12 != key) h = (h + 1) & (GIF_HASH_SIZE - 1);
      if (slot != 0) {
        string = (int)(slot & 0xFFF);
        continue;
      }
      slots[h] = key << 12 | (uint32_t)next_free;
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
        memset(slots, 0, sizeof(slots));
        w.Width = 9;
        max = 511;
        next_free = FIRST_FREE;
      }
    }
  }
  free(row_buffer);
  Put_code(&w, string);
  // A decoder adds an entry for the last code and widens its codes on the
  // same rule as after every other code before it reads the end code: the
  // end code must be written at that width, or it reads one bit short.
  if (next_free > max && w.Width < GIF_MAX_BITS) w.Width++;
  Put_code(&w, END);
  if (w.Count > 0) Put_data_byte(&w, (byte)w.Bits);  // the last byte, padded with zero bits
  if (w.Filled > 0) Write_sub_block(&w);
}

// The signature and logical screen descriptor: a global table of 256
// entries, colour resolution field 1, not sorted, background 0, no aspect.
static void Put_screen(byte screen[13], const char* signature, int width, int height) {
  memcpy(screen, signature, 6);
  Put_le16(screen + 6, width);
  Put_le16(screen + 8, height);
  screen[10] = 0x97;
  screen[11] = 0;
  screen[12] = 0;
}

// A graphic control extension: disposal method, delay in hundredths, and
// the transparent index when there is one (-1: none).
static void Put_control(byte control[8], int disposal, int delay, int transparent) {
  const byte c[8] = {'!',
                     0xF9,
                     4,
                     (byte)(disposal << 2 | (transparent >= 0 ? 1 : 0)),
                     0,
                     0,
                     (byte)(transparent >= 0 ? transparent : 0),
                     0};
  memcpy(control, c, sizeof c);
  Put_le16(control + 4, delay);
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
  // Transparency needs the 89a form's graphic control extension.
  const int transparent = Saving_transparent();
  byte screen[13], control[8];
  Put_screen(screen, transparent >= 0 ? "GIF89a" : "GIF87a", screen_width, screen_height);
  Put_control(control, 0, 0, transparent);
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
      Write_block(f, Main_page.Palette, sizeof(Main_page.Palette)) &&
      (transparent < 0 || Write_block(f, control, sizeof(control))) && Write_block(f, image, sizeof(image)) &&
      Open_writer(f)) {
    Encode_lzw(width, height);
    Flush_writer();
    if (File_error == 0) Write_block(f, trailer, sizeof(trailer));
  }
  End_output(f);
}

// ---------------------------------------------------------------- animations
// The rectangle of the frame being encoded, read through Pixel_source.
static struct {
  const byte* Pixels;
  int Stride, Left, Top;
} Frame_area;

static byte Frame_source(int x, int y) {
  return Frame_area.Pixels[(size_t)(Frame_area.Top + y) * Frame_area.Stride + Frame_area.Left + x];
}

bool Write_gif_animation(const char* path, int width, int height, const byte* pixels, int transparent,
                         const Gif_frame* frames, int count) {
  if (width < 1 || height < 1 || width > 65535 || height > 65535 || !pixels || count < 1) return false;
  const int saved_error = File_error;
  Pixel_source_routine saved_source = Pixel_source;
  File_error = 0;
  FILE* f = Begin_output(path);
  bool ok = f != nullptr;
  byte screen[13];
  Put_screen(screen, "GIF89a", width, height);
  static const byte loop[19] = {'!', 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0};
  ok = ok && Write_block(f, screen, sizeof screen) && Write_block(f, frames[0].Colors, sizeof(Palette)) &&
       Write_block(f, loop, sizeof loop);
  Pixel_source = Frame_source;
  for (int i = 0; ok && i < count; i++) {
    const Gif_frame& fr = frames[i];
    if (fr.Left < 0 || fr.Top < 0 || fr.Width < 1 || fr.Height < 1 || fr.Left + fr.Width > width ||
        fr.Top + fr.Height > height) {
      ok = false;
      break;
    }
    int delay = fr.Delay < 0 ? 0 : fr.Delay > 65535 ? 65535 : fr.Delay;
    // Disposal 1: the frame stays under the next, which holds only what changes.
    byte control[8];
    Put_control(control, 1, delay, transparent);
    byte image[10] = {','};
    Put_le16(image + 1, fr.Left);
    Put_le16(image + 3, fr.Top);
    Put_le16(image + 5, fr.Width);
    Put_le16(image + 7, fr.Height);
    image[9] = i == 0 ? 0x00 : 0x87;  // later frames: a local table of 256 entries
    static const byte code_size = 8, terminator = 0;
    ok = Write_block(f, control, sizeof control) && Write_block(f, image, sizeof image) &&
         (i == 0 || Write_block(f, fr.Colors, sizeof(Palette))) && Write_block(f, &code_size, 1) && Open_writer(f);
    if (!ok) break;
    Frame_area = {pixels, width, fr.Left, fr.Top};
    Encode_lzw(fr.Width, fr.Height);
    Flush_writer();
    ok = File_error == 0 && Write_block(f, &terminator, 1);
  }
  static const byte trailer = ';';
  if (ok) ok = Write_block(f, &trailer, 1);
  if (!ok && File_error == 0) File_error = 1;
  if (f) End_output(f);
  ok = ok && File_error == 0;
  Pixel_source = saved_source;
  File_error = saved_error;
  return ok;
}
