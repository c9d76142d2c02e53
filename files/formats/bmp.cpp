#include "files/formats/bmp.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/state.h"
#include "files/file_io.h"
#include "files/format.h"

enum {
  BMP_FILE_HEADER_SIZE = 14,
  BMP_HEADER_SIZE = 54,  // file header and the 40-byte information header
  BMP_INFO_SIZE = 40,
  BMP_LARGEST_INFO = 124,
  BMP_TABLE_SIZE = 1024,  // 256 entries of blue, green, red, 0
  BMP_RGB = 0,
  BMP_RLE8 = 1,
  BMP_RLE4 = 2,
  BMP_BITFIELDS = 3,
  BMP_LONGEST_RUN = 255,  // pixels one two-byte run-length code gives
};

static inline uint32_t Get_le32(const byte* p) {
  return p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}
static inline void Put_le32(byte* p, uint32_t v) {
  p[0] = (byte)v;
  p[1] = (byte)(v >> 8);
  p[2] = (byte)(v >> 16);
  p[3] = (byte)(v >> 24);
}

struct Bmp_header {
  int Width, Height;  // Height positive; Top_down when stored negative
  bool Top_down;
  int Bits;
  uint32_t Compression;
  uint32_t Colors_used;
  int Info_size;         // 12, 16, 40, 52, 56, 64, 108 or 124
  int Entry_size;        // of a colour-table entry: 3 after a 12-byte header, else 4
  uint32_t Data_offset;  // from the file header; one inside the headers is not used
  bool Header_masks;     // Masks come from the information header
  uint32_t Masks[3];     // red, green, blue
};

// The information header sizes in use: OS/2 1.x (12), OS/2 2.x (16, 64),
// Windows (40) and its later versions (52, 56, 108, 124).
static bool Known_info_size(uint32_t size) {
  switch (size) {
    case 12:
    case 16:
    case 40:
    case 52:
    case 56:
    case 64:
    case 108:
    case 124: return true;
    default: return false;
  }
}

// `h` holds the file header and the whole information header.
static bool Parse_header(const byte* h, Bmp_header* out) {
  memset(out, 0, sizeof(*out));
  out->Info_size = (int)Get_le32(h + 14);
  out->Data_offset = Get_le32(h + 10);
  int32_t width, height;
  if (out->Info_size == 12) {
    // 16-bit unsigned sizes, no compression, 3-byte colour entries.
    width = Get_le16(h + 18);
    height = Get_le16(h + 20);
    out->Bits = Get_le16(h + 24);
    out->Entry_size = 3;
  } else {
    width = (int32_t)Get_le32(h + 18);
    height = (int32_t)Get_le32(h + 22);
    out->Bits = Get_le16(h + 28);
    out->Entry_size = 4;
    // The short OS/2 2.x header ends after the bit count: the rest is 0.
    if (out->Info_size >= BMP_INFO_SIZE) {
      out->Compression = Get_le32(h + 30);
      out->Colors_used = Get_le32(h + 46);
    }
    // OS/2 2.x numbers its compressions apart from Windows: its 3 is not bit fields.
    if (out->Info_size == 64 && out->Compression > BMP_RLE4) out->Compression = UINT32_MAX;
    out->Header_masks = out->Info_size >= 52 && out->Info_size != 64;
    if (out->Header_masks)
      for (int i = 0; i < 3; i++) out->Masks[i] = Get_le32(h + BMP_HEADER_SIZE + 4 * i);
  }
  if (width == 0 || height == 0) return false;
  out->Width = width;
  out->Top_down = height < 0;
  out->Height = height == INT32_MIN ? 0 : height < 0 ? -height : height;
  return true;
}

// The compression of the information header in words.
static const char* Compression_name(uint32_t compression) {
  switch (compression) {
    case BMP_RGB: return "0 (none)";
    case BMP_RLE8: return "1 (RLE8)";
    case BMP_RLE4: return "2 (RLE4)";
    case BMP_BITFIELDS: return "3 (bit fields)";
    case 4: return "4 (JPEG)";
    case 5: return "5 (PNG)";
    case 6: return "6 (bit fields with alpha)";
    case 11: return "11 (CMYK)";
    case 12: return "12 (CMYK RLE8)";
    case 13: return "13 (CMYK RLE4)";
    case UINT32_MAX: return "of OS/2 (Huffman or RLE24)";
    default: return "of an unknown number";
  }
}

// Reads the file header and the information header, whatever its size.
static bool Read_header(FILE* f, Bmp_header* out) {
  byte h[BMP_FILE_HEADER_SIZE + BMP_LARGEST_INFO];
  if (!Read_block(f, h, BMP_FILE_HEADER_SIZE + 4) || h[0] != 'B' || h[1] != 'M') return false;
  const uint32_t info = Get_le32(h + 14);
  return Known_info_size(info) && Read_block(f, h + BMP_FILE_HEADER_SIZE + 4, info - 4) && Parse_header(h, out);
}

void Test_bmp(const char* path) {
  File_error = 1;
  FILE* f = Open_input(path);
  if (!f) return;
  Bmp_header header;
  if (Read_header(f, &header)) File_error = 0;
  fclose(f);
}

// ---------------------------------------------------------------- loading
// Bytes of one stored row: whole 32-bit words.
static int64_t Row_size(int width, int bits) { return ((int64_t)width * bits + 31) / 32 * 4; }

// Rows are stored bottom row first unless the height was negative.
struct Bmp_rows {
  int Y, Step;
};
static Bmp_rows First_row(const Bmp_header& h) { return h.Top_down ? Bmp_rows{0, 1} : Bmp_rows{h.Height - 1, -1}; }

static void Palette_row(const byte* row, int y, int width, int bits) {
  switch (bits) {
    case 1:
      for (int x = 0; x < width; x++) Pixel_sink(x, y, (byte)((row[x >> 3] >> (7 - (x & 7))) & 1));
      break;
    case 2:
      for (int x = 0; x < width; x++) Pixel_sink(x, y, (byte)((row[x >> 2] >> (6 - 2 * (x & 3))) & 3));
      break;
    case 4:
      for (int x = 0; x < width; x++) Pixel_sink(x, y, (byte)((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15));
      break;
    default:
      for (int x = 0; x < width; x++) Pixel_sink(x, y, row[x]);
      break;
  }
}

// The place of the next run-length pixel.  Positions outside the picture
// stay outside: the sink would clip them, and the clamps keep the numbers
// from growing without bound.
struct Bmp_cursor {
  int64_t X, Y;
  int Step;  // -1 bottom-up, 1 top-down
  int Width, Height;
};

static inline bool Outside(const Bmp_cursor* c) { return c->Y < 0 || c->Y >= c->Height; }

static inline void Put_rle_pixel(Bmp_cursor* c, byte color) {
  if (Outside(c) || c->X >= c->Width) return;
  Pixel_sink((int)c->X, (int)c->Y, color);
  c->X++;
}

// Run-length data, RLE8 or RLE4, through File_reader until the end code;
// data that ends first is damage (File_error 2 from Read_byte).
static void Decode_rle(const Bmp_header& h, bool rle4) {
  Bmp_rows rows = First_row(h);
  Bmp_cursor c = {0, rows.Y, rows.Step, h.Width, h.Height};
  for (;;) {
    byte a = Read_byte(), b = Read_byte();
    if (File_error != 0) return;
    if (a > 0) {
      for (int i = 0; i < a; i++) Put_rle_pixel(&c, rle4 ? (byte)((i & 1) ? b & 15 : b >> 4) : b);
    } else if (b == 0) {
      c.X = 0;
      if (!Outside(&c)) c.Y += c.Step;
    } else if (b == 1) {
      return;
    } else if (b == 2) {
      byte dx = Read_byte(), dy = Read_byte();
      if (File_error != 0) return;
      c.X += dx;
      if (c.X > c.Width) c.X = c.Width;
      for (int i = 0; i < dy && !Outside(&c); i++) c.Y += c.Step;
    } else if (rle4) {
      // Two pixels a byte, high nibble first; the run is padded to 16 bits.
      int bytes = (b + 1) / 2;
      for (int i = 0; i < bytes; i++) {
        byte v = Read_byte();
        if (File_error != 0) return;
        Put_rle_pixel(&c, (byte)(v >> 4));
        if (2 * i + 1 < b) Put_rle_pixel(&c, (byte)(v & 15));
      }
      if (bytes & 1) Read_byte();
    } else {
      for (int i = 0; i < b; i++) {
        byte v = Read_byte();
        if (File_error != 0) return;
        Put_rle_pixel(&c, v);
      }
      if (b & 1) Read_byte();
    }
  }
}

// A true-colour layout: where each component lies in a little-endian pixel
// of 2, 3 or 4 bytes.
struct Bmp_channel {
  uint32_t Mask;
  int Shift, Bits;
};

static Bmp_channel Channel(uint32_t mask) {
  Bmp_channel c = {mask, 0, 0};
  if (!mask) return c;
  while (!((mask >> c.Shift) & 1)) c.Shift++;
  while (c.Shift + c.Bits < 32 && ((mask >> (c.Shift + c.Bits)) & 1)) c.Bits++;
  return c;
}

// The component scaled to 0..255 (a narrow field spread over the range, a
// wide one cut to its top 8 bits).
static inline byte Component(uint32_t pixel, const Bmp_channel& c) {
  if (c.Bits == 0) return 0;
  uint32_t v = (pixel & c.Mask) >> c.Shift;
  if (c.Bits >= 8) return (byte)(v >> (c.Bits - 8));
  uint32_t max = (1u << c.Bits) - 1;
  return (byte)((v * 255 + max / 2) / max);
}

// The pixel data starts at the file header's offset.  An offset inside the
// headers (writers leave it 0) is not used: the data follows the colour table.
static bool Seek_pixels(FILE* f, const Bmp_header& h, long table_start) {
  if (h.Data_offset < (uint64_t)table_start) return true;
  return fseek(f, (long)h.Data_offset, SEEK_SET) == 0;
}

static void Load_true_color(FILE* f, int64_t file_size, const Bmp_header& h) {
  // The compression field is not consulted here, except for the two whose
  // data is certainly no rows: they would load their bytes as pixels.
  if (h.Compression == 4 || h.Compression == 5) {
    Refuse_load("unsupported compression %s for %d bits a pixel", Compression_name(h.Compression), h.Bits);
    return;
  }
  Bmp_channel red, green, blue;
  if (h.Bits == 16 || h.Bits == 32) {
    uint32_t masks[3];
    if (h.Compression == BMP_BITFIELDS && h.Header_masks) {
      memcpy(masks, h.Masks, sizeof(masks));
    } else if (h.Compression == BMP_BITFIELDS) {
      // After a 40-byte header the masks follow it.
      byte m[12];
      if (!Read_block(f, m, sizeof(m))) {
        Refuse_load("damaged header: the bit-field masks are missing");
        return;
      }
      for (int i = 0; i < 3; i++) masks[i] = Get_le32(m + 4 * i);
    } else if (h.Bits == 16) {
      masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    } else {
      masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    }
    red = Channel(masks[0]);
    green = Channel(masks[1]);
    blue = Channel(masks[2]);
  }
  const long table_start = ftell(f);
  if (table_start < 0 || !Seek_pixels(f, h, table_start)) {
    Refuse_load("damaged header field: pixel data offset %u", (unsigned)h.Data_offset);
    return;
  }
  const int64_t row_size = Row_size(h.Width, h.Bits);
  if (!Picture_fits(h.Width, h.Height, Most_from_rows(Bytes_left(f, file_size), row_size, h.Width))) return;
  byte* row = Can_hold_temporary(row_size) ? (byte*)malloc((size_t)row_size) : nullptr;
  if (!row) {
    Refuse_load("a row of %lld bytes is too large for the memory", (long long)row_size);
    return;
  }
  Prepare_picture(h.Width, h.Height, file_size, FORMAT_BMP | TRUE_COLOR);
  if (File_error != 0) {
    free(row);
    return;
  }
  Main_page.Width = h.Width;
  Main_page.Height = h.Height;
  const int pixel_bytes = h.Bits / 8;
  Bmp_rows rows = First_row(h);
  for (int n = 0, y = rows.Y; n < h.Height; n++, y += rows.Step) {
    if (!Read_block(f, row, (size_t)row_size)) {
      File_error = 2;
      break;
    }
    const byte* p = row;
    if (pixel_bytes == 3) {
      for (int x = 0; x < h.Width; x++, p += 3) Rgb_sink(x, y, p[2], p[1], p[0]);
    } else {
      for (int x = 0; x < h.Width; x++, p += pixel_bytes) {
        uint32_t v = pixel_bytes == 2 ? (uint32_t)Get_le16(p) : Get_le32(p);
        Rgb_sink(x, y, Component(v, red), Component(v, green), Component(v, blue));
      }
    }
  }
  free(row);
}

void Load_bmp_file(FILE* f, int64_t file_size) {
  File_error = 0;
  Bmp_header header;
  if (file_size < 0 || !Read_header(f, &header)) {
    Refuse_load("damaged header");
    return;
  }
  if (header.Width < 0 || header.Height == 0) {
    Refuse_load("damaged header field: %s", header.Width < 0 ? "negative width" : "height");
    return;
  }
  switch (header.Bits) {
    case 1:
    case 2:
    case 4:
    case 8: break;
    case 16:
    case 24:
    case 32: Load_true_color(f, file_size, header); return;
    default: Refuse_load("unsupported depth of %d bits a pixel", header.Bits); return;
  }
  const uint32_t compression = header.Compression;
  // Any other compression would load as a blank picture reported as a success.
  if (compression != BMP_RGB && compression != BMP_RLE8 && compression != BMP_RLE4) {
    Refuse_load("unsupported compression %s for %d bits a pixel", Compression_name(compression), header.Bits);
    return;
  }
  // The colour table follows the information header; entries past the 256
  // a palette holds are read over, and a data offset cuts the table short.
  const long here = ftell(f);
  const int entry = header.Entry_size;
  int64_t entries = header.Colors_used ? header.Colors_used : 1 << header.Bits;
  if (here >= 0 && header.Data_offset >= (uint64_t)here && entries > (header.Data_offset - here) / entry)
    entries = (header.Data_offset - here) / entry;
  const int kept = entries > 256 ? 256 : (int)entries;
  byte table[BMP_TABLE_SIZE];
  if (here < 0 || here + entries * entry > file_size || !Read_block(f, table, (size_t)kept * entry) ||
      fseek(f, (long)(here + entries * entry), SEEK_SET) != 0) {
    Refuse_load("damaged header field: a colour table of %lld entries, more than the file holds", (long long)entries);
    return;
  }
  if (!Seek_pixels(f, header, here)) {
    Refuse_load("damaged header field: pixel data offset %u", (unsigned)header.Data_offset);
    return;
  }
  const int64_t row_size = Row_size(header.Width, header.Bits);
  const int64_t data = Bytes_left(f, file_size);
  const int64_t most = compression == BMP_RGB ? Most_from_rows(data, row_size, header.Width)
                                              : Most_from_packets(data, 2, BMP_LONGEST_RUN);
  if (!Picture_fits(header.Width, header.Height, most)) return;
  byte* row = nullptr;
  if (compression == BMP_RGB) {
    if (!Can_hold_temporary(row_size) || !(row = (byte*)malloc((size_t)row_size))) {
      Refuse_load("a row of %lld bytes is too large for the memory", (long long)row_size);
      return;
    }
  } else if (!Open_reader(f)) {
    return;
  }

  Prepare_picture(header.Width, header.Height, file_size, FORMAT_BMP);
  if (File_error != 0) {
    free(row);
    Close_reader();
    return;
  }
  Main_page.Width = header.Width;
  Main_page.Height = header.Height;
  Clear_palette_if_set();
  for (int i = 0; i < kept; i++) {
    const byte* c = table + entry * i;
    Main_page.Palette[i] = {c[2], c[1], c[0]};
  }
  Show_loaded_palette();

  if (compression == BMP_RGB) {
    Bmp_rows rows = First_row(header);
    for (int n = 0, y = rows.Y; n < header.Height; n++, y += rows.Step) {
      if (!Read_block(f, row, (size_t)row_size)) {
        File_error = 2;
        break;
      }
      Palette_row(row, y, header.Width, header.Bits);
    }
    free(row);
  } else {
    Decode_rle(header, compression == BMP_RLE4);
    Close_reader();
  }
}

void Load_bmp(const char* path) {
  File_error = 0;
  FILE* f = Open_input(path);
  if (!f) {
    File_error = 1;
    return;
  }
  Load_bmp_file(f, File_size(f));
  fclose(f);
}

// ---------------------------------------------------------------- saving
void Save_bmp(const char* path) {
  const int width = Main_page.Width, height = Main_page.Height;
  const int64_t row_size = Row_size(width, 8);
  const int64_t file_size = BMP_HEADER_SIZE + BMP_TABLE_SIZE + row_size * height;
  if (width < 1 || height < 1 || file_size > 0xFFFFFFFFLL) {
    File_error = 1;
    return;
  }
  byte h[BMP_HEADER_SIZE];
  memset(h, 0, sizeof(h));
  h[0] = 'B';
  h[1] = 'M';
  Put_le32(h + 2, (uint32_t)file_size);
  Put_le32(h + 10, BMP_HEADER_SIZE + BMP_TABLE_SIZE);
  Put_le32(h + 14, BMP_INFO_SIZE);
  Put_le32(h + 18, (uint32_t)width);
  Put_le32(h + 22, (uint32_t)height);
  Put_le16(h + 26, 1);
  Put_le16(h + 28, 8);
  byte table[BMP_TABLE_SIZE];
  for (int i = 0; i < 256; i++) {
    table[4 * i] = Main_page.Palette[i].B;
    table[4 * i + 1] = Main_page.Palette[i].G;
    table[4 * i + 2] = Main_page.Palette[i].R;
    table[4 * i + 3] = 0;
  }

  File_error = 0;
  FILE* f = Begin_output(path);
  if (!f) return;
  if (Write_block(f, h, sizeof(h)) && Write_block(f, table, sizeof(table)) && Open_writer(f)) {
    for (int y = height - 1; y >= 0 && File_error == 0; y--) {
      for (int x = 0; x < width; x++) Write_byte(Pixel_source(x, y));
      for (int64_t x = width; x < row_size; x++) Write_byte(0);
    }
    Flush_writer();
  }
  End_output(f);
}
