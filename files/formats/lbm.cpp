#include "files/formats/lbm.h"

#include <cstdlib>
#include <cstring>

#include "core/state.h"
#include "files/file_io.h"
#include "files/format.h"
#include "palette/cycling.h"

enum {
  LBM_BMHD_SIZE = 20,
  LBM_BODY_LENGTH_AT = 820,  // offset of the BODY length in a file this unit writes
  LBM_DATA_AT = 824,         // offset of the packed rows in a file this unit writes
  LBM_MAX_RUN = 128,
  LBM_LONGEST_RUN = 129,  // a count byte of 128 repeats its byte 129 times
  LBM_MAX_PLANES = 8,     // an index is one byte
};

// How the colour map turns plane values into colours.
enum Lbm_palette_mode {
  LBM_PLAIN = 0,
  LBM_HALF_BRITE = 1,
  LBM_HAM6 = 6,
  LBM_HAM8 = 8,
};

static inline uint32_t Get_be32(const byte* p) {
  return ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | p[3];
}
static inline int Get_be16(const byte* p) { return (p[0] << 8) | p[1]; }
static inline void Put_be32(byte* p, uint32_t v) {
  p[0] = (byte)(v >> 24);
  p[1] = (byte)(v >> 16);
  p[2] = (byte)(v >> 8);
  p[3] = (byte)v;
}
static inline void Put_be16(byte* p, int v) {
  p[0] = (byte)(v >> 8);
  p[1] = (byte)v;
}

// Reads "FORM", the form length and the form type; false unless the type is
// one this unit reads.  *chunky tells "PBM " from "ILBM".
static bool Read_form_header(FILE* f, bool* chunky) {
  byte h[12];
  if (!Read_block(f, h, sizeof(h)) || memcmp(h, "FORM", 4) != 0) return false;
  if (memcmp(h + 8, "PBM ", 4) == 0) {
    *chunky = true;
    return true;
  }
  *chunky = false;
  return memcmp(h + 8, "ILBM", 4) == 0;
}

void Test_lbm(const char* path) {
  File_error = 1;
  FILE* f = Open_input(path);
  if (!f) return;
  bool chunky;
  if (Read_form_header(f, &chunky)) File_error = 0;
  fclose(f);
}

// ---------------------------------------------------------------- loading
// Moves `count` bytes on; a move past the end of the file fails (fseek
// alone would accept it).
static bool Skip_forward(FILE* f, int64_t count, int64_t file_size) {
  long here = ftell(f);
  if (here < 0 || count < 0 || here + count > file_size) return false;
  return count == 0 || fseek(f, (long)count, SEEK_CUR) == 0;
}

// The display-mode chunk, when one lies between the chunks searched for.
enum { CAMG_HALF_BRITE = 0x80, CAMG_HAM = 0x800 };
struct Lbm_camg {
  bool Seen;
  uint32_t Mode;
  // Colour-cycling chunks passed on the way: CRNG (rate, flags, range) and
  // the older CCRT (direction, range, time between steps).
  Cycle_range Crng[CYCLE_RANGE_COUNT];
  int Crng_count;
  Cycle_range Ccrt[CYCLE_RANGE_COUNT];
  int Ccrt_count;
};

enum { CRNG_SIZE = 8, CCRT_SIZE = 14, CRNG_ACTIVE = 1, CRNG_REVERSE = 2 };

// A range with its ends in order; one that cycles nothing is left out.
static void Note_range(Cycle_range* list, int* count, int low, int high, int rate, bool reverse, bool active) {
  if (low > high) {
    int t = low;
    low = high;
    high = t;
  }
  if (low == high || *count >= CYCLE_RANGE_COUNT) return;
  list[(*count)++] = Cycle_range{(byte)low, (byte)high, (uint16_t)rate, reverse, active};
}

static void Parse_crng(const byte* c, Lbm_camg* camg) {
  int flags = Get_be16(c + 4);
  Note_range(camg->Crng, &camg->Crng_count, c[6], c[7], Get_be16(c + 2), (flags & CRNG_REVERSE) != 0,
             (flags & CRNG_ACTIVE) != 0);
}

// The time between steps becomes the rate of the CRNG form.
static void Parse_ccrt(const byte* c, Lbm_camg* camg) {
  int direction = (int16_t)Get_be16(c);
  int64_t microseconds = (int64_t)Get_be32(c + 4) * 1000000 + Get_be32(c + 8);
  int64_t rate = microseconds > 0 ? (int64_t)CYCLE_RATE_60_STEPS * 1000000 / (60 * microseconds) : 0;
  if (rate > 65535) rate = 65535;
  Note_range(camg->Ccrt, &camg->Ccrt_count, c[2], c[3], (int)rate, direction < 0, direction != 0);
}

// Reads chunk identifiers from the current position, skipping every other
// chunk with its pad byte, until `wanted`; the position is then right after
// that identifier.  The search goes forward only, so the chunks must come in
// the order they are searched.  A display-mode chunk passed on the way is
// noted in *camg.
static bool Find_chunk(FILE* f, const char* wanted, int64_t file_size, Lbm_camg* camg) {
  for (;;) {
    byte id[4], length[4];
    if (!Read_block(f, id, 4)) return false;
    if (memcmp(id, wanted, 4) == 0) return true;
    if (!Read_block(f, length, 4)) return false;
    int64_t skip = Get_be32(length);
    if (memcmp(id, "CAMG", 4) == 0 && skip >= 4) {
      byte mode[4];
      if (!Read_block(f, mode, 4)) return false;
      camg->Seen = true;
      camg->Mode = Get_be32(mode);
      skip -= 4;
    } else if (memcmp(id, "CRNG", 4) == 0 && skip >= CRNG_SIZE) {
      byte c[CRNG_SIZE];
      if (!Read_block(f, c, sizeof c)) return false;
      Parse_crng(c, camg);
      skip -= CRNG_SIZE;
    } else if (memcmp(id, "CCRT", 4) == 0 && skip >= CCRT_SIZE) {
      byte c[CCRT_SIZE];
      if (!Read_block(f, c, sizeof c)) return false;
      Parse_ccrt(c, camg);
      skip -= CCRT_SIZE;
    }
    if (!Skip_forward(f, skip + (Get_be32(length) & 1), file_size)) return false;
  }
}

struct Lbm_header {
  int Width, Height;
  int Planes;       // colour planes
  int Masking;      // 1: a mask plane follows the colour planes of each row
  int Compression;  // 0 none, anything else ByteRun1
  byte Back;        // byte 12: the high byte of the transparent-colour field
  int Transparent;  // the whole 16-bit field, meant as such with masking 2
  int Page_width, Page_height;
};

static void Parse_bmhd(const byte* h, Lbm_header* out) {
  out->Width = Get_be16(h);
  out->Height = Get_be16(h + 2);
  out->Planes = h[8];
  out->Masking = h[9];
  out->Compression = h[10];
  out->Back = h[12];
  out->Transparent = Get_be16(h + 12);
  out->Page_width = Get_be16(h + 16);
  out->Page_height = Get_be16(h + 18);
}

// The display mode says what the planes mean; without one, the number of
// colours in the map against the number of planes tells.
static Lbm_palette_mode Palette_mode(int planes, int entries, bool chunky, const Lbm_camg& camg) {
  // Chunky rows hold plain indexes: hold-and-modify is a planar display mode.
  if (chunky) return entries == 32 && planes == 6 ? LBM_HALF_BRITE : LBM_PLAIN;
  if (camg.Seen) {
    if ((camg.Mode & CAMG_HAM) && (planes == 6 || planes == 8)) return planes == 6 ? LBM_HAM6 : LBM_HAM8;
    if ((camg.Mode & CAMG_HALF_BRITE) && planes == 6) return LBM_HALF_BRITE;
    return LBM_PLAIN;
  }
  if (entries == 1 << planes) return LBM_PLAIN;
  if (entries == 32 && planes == 6) return LBM_HALF_BRITE;
  // A map of fewer colours than the planes can index is only a
  // hold-and-modify base palette when it has exactly that size.
  if (planes == 6 && entries == 16) return LBM_HAM6;
  if (planes == 8 && entries == 64) return LBM_HAM8;
  return LBM_PLAIN;
}

static inline int Planar_index(const byte* row, int x, int planes, int stride_bytes) {
  const byte* p = row + (x >> 3);
  const int shift = 7 - (x & 7);
  int index = 0;
  for (int plane = 0; plane < planes; plane++, p += stride_bytes) index |= ((*p >> shift) & 1) << plane;
  return index;
}

void Planar_to_pixels(const byte* row, int y, int width, int planes, int stride_bits) {
  const int stride_bytes = stride_bits / 8;
  for (int x = 0; x < width; x++) Pixel_sink(x, y, (byte)Planar_index(row, x, planes, stride_bytes));
}

// A hold-and-modify row: every pixel either takes a base colour or keeps the
// colour on its left with one component replaced.  Each row starts from the
// colour of entry 0.  Delivered as true colour.
static void Ham_to_pixels(const byte* row, int y, int width, int planes, int stride_bits, const Rgb* base) {
  const int stride_bytes = stride_bits / 8;
  const int data_bits = planes - 2;  // the top two planes are the control bits
  const int data_mask = (1 << data_bits) - 1;
  Rgb color = base[0];
  for (int x = 0; x < width; x++) {
    int index = Planar_index(row, x, planes, stride_bytes);
    int data = index & data_mask;
    // The data bits become the top bits of the component, repeated below.
    byte level = (byte)((data << (8 - data_bits)) | (data >> (2 * data_bits - 8)));
    switch (index >> data_bits) {
      case 0: color = base[data]; break;
      case 1: color.B = level; break;
      case 2: color.R = level; break;
      default: color.G = level; break;
    }
    Rgb_sink(x, y, color.R, color.G, color.B);
  }
}

// Unpacks one ByteRun1 row of `size` bytes through File_reader.  A run that
// would go past the end of the row is damage (File_error 2), as is data that
// ends first.
static bool Unpack_row(byte* row, int size) {
  int filled = 0;
  while (filled < size) {
    byte count = Read_byte();
    if (File_error != 0) return false;
    const int room = size - filled;
    if (count < 128) {
      int n = count + 1, take = n < room ? n : room;
      for (int i = 0; i < take; i++) {
        row[filled++] = Read_byte();
        if (File_error != 0) return false;
      }
      if (n > take) {
        File_error = 2;
        return false;
      }
    } else {
      int n = 257 - count;  // 128 repeats 129 times
      byte value = Read_byte();
      if (File_error != 0) return false;
      if (n > room) {
        File_error = 2;
        return false;
      }
      memset(row + filled, value, (size_t)n);
      filled += n;
    }
  }
  return true;
}

// Chunky packed rows go straight to the sink; a run that overshoots the row
// sends its excess past the picture's edge, and the next row starts afresh.
static void Unpack_chunky(int height, int row_width) {
  for (int y = 0; y < height && File_error == 0; y++) {
    int x = 0;
    while (x < row_width) {
      byte count = Read_byte();
      if (File_error != 0) return;
      if (count < 128) {
        for (int n = count + 1; n > 0; n--) {
          byte value = Read_byte();
          if (File_error != 0) return;
          Pixel_sink(x++, y, value);
        }
      } else {
        byte value = Read_byte();
        if (File_error != 0) return;
        for (int n = 257 - count; n > 0; n--) Pixel_sink(x++, y, value);
      }
    }
  }
}

void Load_lbm_file(FILE* f, int64_t file_size) {
  File_error = 0;
  bool chunky;
  byte length[4], h[LBM_BMHD_SIZE];
  Lbm_camg camg;
  memset(&camg, 0, sizeof camg);
  if (file_size < 0 || !Read_form_header(f, &chunky) || !Find_chunk(f, "BMHD", file_size, &camg) ||
      !Read_block(f, length, 4) || !Read_block(f, h, sizeof(h))) {
    Refuse_load("damaged header: no bitmap header (BMHD)");
    return;
  }
  // A longer header is skipped, so that the next search starts at a chunk.
  int64_t bmhd_length = Get_be32(length);
  if (bmhd_length < LBM_BMHD_SIZE || !Skip_forward(f, bmhd_length - LBM_BMHD_SIZE + (bmhd_length & 1), file_size)) {
    Refuse_load("damaged header field: bitmap header of %lld bytes", (long long)bmhd_length);
    return;
  }
  Lbm_header header;
  Parse_bmhd(h, &header);
  // Indexes are bytes: more than 8 planes cannot be a palette picture.
  if (header.Width == 0 || header.Height == 0) {
    Refuse_load("damaged header field: size %d x %d", header.Width, header.Height);
    return;
  }
  if (header.Planes == 0 || (!chunky && header.Planes > LBM_MAX_PLANES)) {
    Refuse_load("unsupported depth of %d planes", header.Planes);
    return;
  }

  if (!Find_chunk(f, "CMAP", file_size, &camg) || !Read_block(f, length, 4)) {
    Refuse_load("no colour map (CMAP)");
    return;
  }
  const int64_t cmap_length = Get_be32(length);
  const int64_t entries64 = cmap_length / 3;
  if (entries64 < 2 || entries64 > 256) {
    Refuse_load("damaged header field: a colour map of %lld bytes", (long long)cmap_length);
    return;
  }
  const int entries = (int)entries64;
  byte cmap[768];
  if (!Read_block(f, cmap, (size_t)entries * 3)) {
    Refuse_load("damaged header: the colour map ends early");
    return;
  }
  // Whatever the map holds beyond whole entries, and the pad byte, is passed.
  if (!Skip_forward(f, cmap_length - entries * 3 + (cmap_length & 1), file_size)) {
    File_error = 2;
    return;
  }
  if (!Find_chunk(f, "BODY", file_size, &camg) || !Read_block(f, length, 4)) {
    File_error = 2;
    return;
  }
  const Lbm_palette_mode mode = Palette_mode(header.Planes, entries, chunky, camg);
  const bool ham = mode == LBM_HAM6 || mode == LBM_HAM8;
  Rgb palette[256];
  memset(palette, 0, sizeof(palette));
  memcpy(palette, cmap, (size_t)entries * 3);
  if (mode == LBM_HALF_BRITE)
    for (int i = 0; i < 32; i++)
      palette[32 + i] = {(byte)(palette[i].R >> 1), (byte)(palette[i].G >> 1), (byte)(palette[i].B >> 1)};

  const int width = header.Width, height = header.Height;
  // Planar rows: each plane a whole number of 16-bit words; the mask plane,
  // when there is one, is read and ignored.
  const int stride_bits = (width + 15) / 16 * 16;
  const int row_planes = header.Planes + (header.Masking == 1 ? 1 : 0);
  const int row_bytes = chunky ? (width + 1) / 2 * 2 : row_planes * stride_bits / 8;
  // A two-byte packet gives at most 129 bytes of rows.
  const int64_t data = Bytes_left(f, file_size);
  const int64_t most = header.Compression == 0
                           ? Most_from_rows(data, row_bytes, width)
                           : Most_from_packets(Most_from_packets(data, 2, LBM_LONGEST_RUN), row_bytes, width);
  if (!Picture_fits(width, height, most)) return;
  byte* row = (byte*)malloc((size_t)row_bytes);
  if (!row) {
    File_error = 1;
    return;
  }
  if (header.Compression != 0 && !Open_reader(f)) {
    free(row);
    return;
  }

  File_screen_width = header.Page_width;
  File_screen_height = header.Page_height;
  Prepare_picture(width, height, file_size, FORMAT_LBM | (ham ? TRUE_COLOR : 0));
  if (File_error != 0) {
    Close_reader();
    free(row);
    return;
  }
  Main_page.Width = width;
  Main_page.Height = height;
  Back_color = header.Back;
  // Masking 2: the field names the colour shown as transparent.
  if (header.Masking == 2 && header.Transparent < 256 && !ham) Set_loaded_transparent(header.Transparent);
  // CRNG is the richer form: CCRT counts only in a file without it.
  if (Pixel_sink == Picture_sink)
    memcpy(Main_page.Cycles, camg.Crng_count ? camg.Crng : camg.Ccrt, sizeof Main_page.Cycles);
  // A hold-and-modify picture gets its palette from the colour reduction.
  if (!ham) {
    Clear_palette_if_set();
    memcpy(Main_page.Palette, palette, (size_t)(mode == LBM_HALF_BRITE ? 64 : entries) * sizeof(Rgb));
    Show_loaded_palette();
  }

  if (chunky && header.Compression != 0) {
    Unpack_chunky(height, row_bytes);
  } else {
    for (int y = 0; y < height && File_error == 0; y++) {
      if (header.Compression == 0) {
        if (!Read_block(f, row, (size_t)row_bytes)) {
          File_error = 2;
          break;
        }
      } else if (!Unpack_row(row, row_bytes)) {
        break;
      }
      if (chunky)
        for (int x = 0; x < width; x++) Pixel_sink(x, y, row[x]);
      else if (ham) Ham_to_pixels(row, y, width, header.Planes, stride_bits, palette);
      else Planar_to_pixels(row, y, width, header.Planes, stride_bits);
    }
  }
  Close_reader();
  free(row);
}

void Load_lbm(const char* path) {
  File_error = 0;
  FILE* f = Open_input(path);
  if (!f) {
    File_error = 1;
    return;
  }
  Load_lbm_file(f, File_size(f));
  fclose(f);
}

// ---------------------------------------------------------------- saving
// ByteRun1 packer: up to 128 pending bytes, forming either a literal
// sequence or a repeat run.
struct Lbm_packer {
  byte Pending[LBM_MAX_RUN];
  int Count;
  bool Run;
};

static void Write_pending(Lbm_packer* p) {
  if (p->Count == 0) return;
  if (p->Run) {
    Write_byte((byte)(257 - p->Count));
    Write_byte(p->Pending[0]);
  } else {
    Write_byte((byte)(p->Count - 1));
    for (int i = 0; i < p->Count; i++) Write_byte(p->Pending[i]);
  }
  p->Count = 0;
  p->Run = false;
}

static void Pack_byte(Lbm_packer* p, byte value) {
  if (p->Count == 0) {
    p->Pending[0] = value;
    p->Count = 1;
    p->Run = false;
    return;
  }
  const byte last = p->Pending[p->Count - 1];
  if (p->Count == 1) {
    p->Pending[1] = value;
    p->Count = 2;
    p->Run = value == last;
    return;
  }
  if (value == last && !p->Run && p->Pending[p->Count - 2] == value) {
    // Three equal bytes end the literal: what came before them goes out,
    // and they start a run.
    p->Count -= 2;
    Write_pending(p);
    memset(p->Pending, value, 3);
    p->Count = 3;
    p->Run = true;
    return;
  }
  if (value != last && p->Run) {
    Write_pending(p);
    p->Pending[0] = value;
    p->Count = 1;
    return;
  }
  p->Pending[p->Count++] = value;
  if (p->Count == LBM_MAX_RUN) Write_pending(p);
}

// Seeks to `offset` and writes a big-endian 32-bit value; File_error 1 on failure.
static bool Patch_be32(FILE* f, long offset, uint32_t value) {
  byte b[4];
  Put_be32(b, value);
  if (fseek(f, offset, SEEK_SET) != 0) {
    File_error = 1;
    return false;
  }
  return Write_block(f, b, 4);
}

void Save_lbm(const char* path) {
  const int width = Main_page.Width, height = Main_page.Height;
  // Sizes are 16-bit in the bitmap header.
  if (width < 1 || height < 1 || width > 65535 || height > 65535) {
    File_error = 1;
    return;
  }
  int page_width = Saving_screen_width(), page_height = Saving_screen_height();
  // Without a screen (a conversion from the command line) the picture's size stands in.
  if (page_width < 1 || page_height < 1 || page_width > 65535 || page_height > 65535) {
    page_width = width;
    page_height = height;
  }
  // The used cycling ranges go between CMAP and BODY, one CRNG chunk each.
  const int ranges = Used_range_count(Main_page.Cycles);
  const int cycles_size = ranges * (8 + CRNG_SIZE);
  const long data_at = LBM_DATA_AT + cycles_size;
  byte h[LBM_DATA_AT + CYCLE_RANGE_COUNT * (8 + CRNG_SIZE)];
  memset(h, 0, sizeof(h));
  memcpy(h, "FORM", 4);
  memcpy(h + 8, "PBM ", 4);
  memcpy(h + 12, "BMHD", 4);
  Put_be32(h + 16, LBM_BMHD_SIZE);
  byte* bmhd = h + 20;
  Put_be16(bmhd, width);
  Put_be16(bmhd + 2, height);
  bmhd[8] = 8;   // planes
  bmhd[9] = 0;   // no mask
  bmhd[10] = 1;  // ByteRun1
  // The background colour goes into the high byte of the transparent-colour
  // field, where the loader takes it back from.
  bmhd[12] = Back_color;
  bmhd[14] = 1;  // aspect
  bmhd[15] = 1;
  Put_be16(bmhd + 16, page_width);
  Put_be16(bmhd + 18, page_height);
  memcpy(h + 40, "CMAP", 4);
  Put_be32(h + 44, 768);
  memcpy(h + 48, Main_page.Palette, 768);
  byte* c = h + 816;
  for (const Cycle_range& range : Main_page.Cycles) {
    if (!Range_used(range)) continue;
    memcpy(c, "CRNG", 4);
    Put_be32(c + 4, CRNG_SIZE);
    Put_be16(c + 10, range.Rate);
    Put_be16(c + 12, (range.Active ? CRNG_ACTIVE : 0) | (range.Reverse ? CRNG_REVERSE : 0));
    c[14] = range.First;
    c[15] = range.Last;
    c += 8 + CRNG_SIZE;
  }
  memcpy(c, "BODY", 4);

  File_error = 0;
  FILE* f = Begin_output(path);
  if (!f) return;
  if (Write_block(f, h, (size_t)data_at) && Open_writer(f)) {
    const int row_width = (width + 1) / 2 * 2;
    Lbm_packer packer = {{0}, 0, false};
    for (int y = 0; y < height && File_error == 0; y++) {
      for (int x = 0; x < width; x++) Pack_byte(&packer, Pixel_source(x, y));
      // The padding pixel of an odd width repeats the last one: it never breaks a run.
      if (row_width > width) Pack_byte(&packer, Pixel_source(width - 1, y));
      Write_pending(&packer);
    }
    Flush_writer();
  }
  if (File_error == 0) {
    long size = ftell(f);
    if (size < data_at || (int64_t)size > 0xFFFFFFFFLL - 1) {
      File_error = 1;
    } else {
      const long body = size - data_at;
      static const byte pad = 0;
      // The FORM length counts the pad byte that completes an odd body.
      if ((!(body & 1) || Write_block(f, &pad, 1)) && Patch_be32(f, LBM_BODY_LENGTH_AT + cycles_size, (uint32_t)body))
        Patch_be32(f, 4, (uint32_t)(size + (body & 1) - 8));
    }
  }
  End_output(f);
}
