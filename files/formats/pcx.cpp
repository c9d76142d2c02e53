#include "files/formats/pcx.h"

#include <cstdlib>
#include <cstring>

#include "core/state.h"
#include "files/file_io.h"
#include "files/format.h"
#include "files/formats/lbm.h"

enum {
  PCX_HEADER_SIZE = 128,
  PCX_PALETTE_SIZE = 768,
  PCX_PALETTE_MARK = 12,  // the byte before the 256-colour palette at the end
  PCX_MAX_RUN = 63,
};

struct Pcx_header {
  int Version, Encoding, Bits, Planes;
  int Width, Height;
  int Line_bytes;  // per plane
  int Screen_width, Screen_height;
  const byte* Colors;  // the 16-entry header palette
  byte Cga_flag;       // header byte 19: chooses the four-colour palette
};

// The bytes a plane line needs for the width.
static int64_t Line_needs(const Pcx_header& h) { return ((int64_t)h.Width * h.Bits + 7) / 8; }

static bool Parse_header(const byte* h, Pcx_header* out) {
  out->Version = h[1];
  out->Encoding = h[2];
  out->Bits = h[3];
  out->Planes = h[65];
  int xmin = Get_le16(h + 4), ymin = Get_le16(h + 6), xmax = Get_le16(h + 8), ymax = Get_le16(h + 10);
  out->Width = xmax - xmin + 1;
  out->Height = ymax - ymin + 1;
  out->Line_bytes = Get_le16(h + 66);
  out->Screen_width = Get_le16(h + 70);
  out->Screen_height = Get_le16(h + 72);
  out->Colors = h + 16;
  out->Cga_flag = h[19];
  const int bits = out->Bits, planes = out->Planes;
  // Lines are meant to be of even length, but writers give an odd width
  // its own odd length: that is fine as long as it covers the row.
  return h[0] == 10 && out->Encoding <= 1 && (bits == 1 || bits == 2 || bits == 4 || bits == 8) &&
         (planes == 1 || planes == 2 || planes == 3 || planes == 4 || planes == 8) && xmax >= xmin && ymax >= ymin &&
         (out->Line_bytes % 2 == 0 || out->Line_bytes >= Line_needs(*out));
}

void Test_pcx(const char* path) {
  File_error = 1;
  FILE* f = Open_input(path);
  if (!f) return;
  byte h[PCX_HEADER_SIZE];
  Pcx_header header;
  if (Read_block(f, h, sizeof(h)) && Parse_header(h, &header)) File_error = 0;
  fclose(f);
}

// ---------------------------------------------------------------- loading
// What the planes of a line make.
enum Pcx_kind {
  PCX_PLANAR,      // 1 bit in each of 1 to 8 planes
  PCX_PACKED,      // 2, 4 or 8 bits a pixel in the first plane
  PCX_TRUE_COLOR,  // red, green, blue planes of 8 bits (and an ignored alpha plane)
  PCX_IMPOSSIBLE,
};

static Pcx_kind Kind_of(const Pcx_header& h) {
  if (h.Bits == 8 && (h.Planes == 3 || h.Planes == 4)) return PCX_TRUE_COLOR;
  if (h.Bits == 1) return PCX_PLANAR;
  // Colour planes of 2 or 4 bits have no defined meaning.
  if (h.Planes == 3) return PCX_IMPOSSIBLE;
  return PCX_PACKED;
}

// The palette the header and the end of the file give, into `palette`
// (entries the file leaves alone untouched).  False when the palette at the
// end is announced but cannot be read.
static bool Read_palette(FILE* f, int64_t file_size, const Pcx_header& h, Rgb* palette, bool* defined) {
  const int exponent = h.Planes + h.Bits - 1;  // 2 to this power colours
  memset(defined, 0, 256);
  if (exponent > 2) {
    memcpy(palette, h.Colors, 48);
    memset(defined, 1, 16);
  } else if (exponent == 2) {
    // The four-colour palette: bit 6 of the first component of entry 1.
    static const Rgb set[3] = {{84, 252, 252}, {252, 84, 252}, {252, 252, 252}};
    static const Rgb clear[3] = {{84, 252, 84}, {252, 84, 84}, {252, 252, 84}};
    memcpy(palette + 1, (h.Cga_flag & 0x40) ? set : clear, sizeof(set));
    memset(defined + 1, 1, 3);
  } else {
    // Two colours: the header's, unless a writer left them all zero.
    static const byte none[6] = {};
    if (memcmp(h.Colors, none, sizeof(none)) != 0) {
      memcpy(palette, h.Colors, sizeof(none));
      defined[0] = 1;
    } else {
      palette[1] = {252, 252, 252};
    }
    defined[1] = 1;
  }
  if (h.Bits == 8 && h.Version >= 5 && file_size > PCX_PALETTE_SIZE) {
    byte mark;
    if (fseek(f, (long)(file_size - PCX_PALETTE_SIZE - 1), SEEK_SET) != 0 || !Read_block(f, &mark, 1)) return false;
    if (mark == PCX_PALETTE_MARK) {
      if (!Read_block(f, palette, PCX_PALETTE_SIZE)) return false;
      memset(defined, 1, 256);
    }
  }
  return fseek(f, PCX_HEADER_SIZE, SEEK_SET) == 0;
}

static void Convert_line(const byte* line, int y, const Pcx_header& h) {
  if (h.Bits == 1) {
    Planar_to_pixels(line, y, h.Width, h.Planes, 8 * h.Line_bytes);
    return;
  }
  const int bits = h.Bits, per_byte = 8 / bits, mask = (1 << bits) - 1;
  for (int x = 0; x < h.Width; x++)
    Pixel_sink(x, y, (byte)((line[x / per_byte] >> ((per_byte - 1 - x % per_byte) * bits)) & mask));
}

static void Deliver_rgb_line(const byte* line, int y, const Pcx_header& h) {
  const int b = h.Line_bytes;
  for (int x = 0; x < h.Width; x++) Rgb_sink(x, y, line[x], line[b + x], line[2 * b + x]);
}

// One line decoded on its own through File_reader.  A run longer than the
// room left is damage (File_error 2): its excess is dropped and the line is
// still whole.  False when the data ended before the line did.
static bool Decode_line(byte* line, int size) {
  int filled = 0;
  while (filled < size) {
    byte c = Read_byte();
    if (File_error != 0) return false;
    if (c < 192) {
      line[filled++] = c;
      continue;
    }
    int n = c & 63;
    byte value = Read_byte();
    if (File_error != 0) return false;
    int room = size - filled, take = n < room ? n : room;
    memset(line + filled, value, (size_t)take);
    filled += take;
    if (n > take) {
      File_error = 2;
      return true;
    }
  }
  return true;
}

// Where the next byte of a continuous stream goes: runs may cross line ends.
struct Pcx_stream {
  byte* Line;  // true colour: the line being gathered; null: bytes go to Pixel_sink
  int Line_size, Width, Height;
  int X, Y;  // the next byte's place in its line, and its line
  const Pcx_header* Header;
};

static inline void Put_stream_byte(Pcx_stream* s, byte value) {
  if (s->Line) s->Line[s->X] = value;
  else if (s->X < s->Width)  // only the first plane shows
    Pixel_sink(s->X, s->Y, value);
  if (++s->X == s->Line_size) {
    if (s->Line) Deliver_rgb_line(s->Line, s->Y, *s->Header);
    s->X = 0;
    s->Y++;
  }
}

// Decodes the stream through File_reader until every line is complete.
// Palette bytes go out as they are decoded and true-colour lines as they
// complete, so that damage keeps what came before it.  A run past the last
// line is damage (File_error 2).
static void Decode_stream(Pcx_stream* s) {
  while (s->Y < s->Height) {
    byte c = Read_byte();
    if (File_error != 0) return;
    if (c < 192) {
      Put_stream_byte(s, c);
      continue;
    }
    int n = c & 63;
    byte value = Read_byte();
    if (File_error != 0) return;
    for (; n > 0 && s->Y < s->Height; n--) Put_stream_byte(s, value);
    if (n > 0) {
      File_error = 2;
      return;
    }
  }
}

void Load_pcx_file(FILE* f, int64_t file_size) {
  File_error = 0;
  byte h[PCX_HEADER_SIZE];
  Pcx_header header;
  if (file_size < 0 || !Read_block(f, h, sizeof(h)) || !Parse_header(h, &header)) {
    Refuse_load("damaged header");
    return;
  }
  const Pcx_kind kind = Kind_of(header);
  if (kind == PCX_IMPOSSIBLE) {
    Refuse_load("unsupported depth: %d planes of %d bits", header.Planes, header.Bits);
    return;
  }
  // A line too short for the width would make pixels come from outside it.
  if (header.Line_bytes < Line_needs(header)) {
    Refuse_load("damaged header field: lines of %d bytes, too short for the width %d", header.Line_bytes, header.Width);
    return;
  }
  const int line_size = header.Planes * header.Line_bytes;
  byte* line = (byte*)malloc((size_t)line_size);
  if (!line) {
    Refuse_load("a line of %d bytes is too large for the memory", line_size);
    return;
  }
  Rgb palette[256];
  bool defined[256];
  if (kind != PCX_TRUE_COLOR && !Read_palette(f, file_size, header, palette, defined)) {
    free(line);
    File_error = 2;
    return;
  }
  // Raw lines are stored whole; a two-byte run gives at most 63 bytes of lines.
  const int64_t data = Bytes_left(f, file_size);
  const int64_t most = header.Encoding == 0
                           ? Most_from_rows(data, line_size, header.Width)
                           : Most_from_packets(Most_from_packets(data, 2, PCX_MAX_RUN), line_size, header.Width);
  if (!Picture_fits(header.Width, header.Height, most)) {
    free(line);
    return;
  }
  if (header.Encoding == 1 && !Open_reader(f)) {
    free(line);
    return;
  }

  File_screen_width = header.Screen_width;
  File_screen_height = header.Screen_height;
  const int width = header.Width, height = header.Height;
  Prepare_picture(width, height, file_size, FORMAT_PCX | (kind == PCX_TRUE_COLOR ? TRUE_COLOR : 0));
  if (File_error != 0) {
    Close_reader();
    free(line);
    return;
  }
  Main_page.Width = width;
  Main_page.Height = height;

  if (kind == PCX_TRUE_COLOR) {
    if (header.Encoding == 0) {
      for (int y = 0; y < height; y++) {
        if (!Read_block(f, line, (size_t)line_size)) {
          File_error = 2;
          break;
        }
        Deliver_rgb_line(line, y, header);
      }
    } else {
      Pcx_stream stream = {line, line_size, width, height, 0, 0, &header};
      Decode_stream(&stream);
    }
  } else {
    Clear_palette_if_set();
    for (int i = 0; i < 256; i++)
      if (defined[i]) Main_page.Palette[i] = palette[i];
    Show_loaded_palette();
    if (header.Encoding == 0) {
      for (int y = 0; y < height; y++) {
        if (!Read_block(f, line, (size_t)line_size)) {
          File_error = 2;
          break;
        }
        Convert_line(line, y, header);
      }
    } else if (header.Bits == 8) {
      Pcx_stream stream = {nullptr, line_size, width, height, 0, 0, &header};
      Decode_stream(&stream);
    } else {
      for (int y = 0; y < height && File_error == 0; y++)
        if (Decode_line(line, line_size)) Convert_line(line, y, header);
    }
  }
  Close_reader();
  free(line);
}

void Load_pcx(const char* path) {
  File_error = 0;
  FILE* f = Open_input(path);
  if (!f) {
    File_error = 1;
    return;
  }
  Load_pcx_file(f, File_size(f));
  fclose(f);
}

// ---------------------------------------------------------------- saving
void Save_pcx(const char* path) {
  const int width = Main_page.Width, height = Main_page.Height;
  const int line_bytes = (width + 1) / 2 * 2;
  // The window's corners and the line length are 16-bit numbers.
  if (width < 1 || height < 1 || line_bytes > 65534 || height > 65536) {
    File_error = 1;
    return;
  }
  int screen_width = Saving_screen_width(), screen_height = Saving_screen_height();
  // Without a screen (a conversion from the command line) the picture's size stands in.
  if (screen_width < 1 || screen_height < 1 || screen_width > 65535 || screen_height > 65535) {
    screen_width = width > 65535 ? 65535 : width;
    screen_height = height > 65535 ? 65535 : height;
  }
  byte h[PCX_HEADER_SIZE];
  memset(h, 0, sizeof(h));
  h[0] = 10;
  h[1] = 5;
  h[2] = 1;
  h[3] = 8;
  Put_le16(h + 8, width - 1);
  Put_le16(h + 10, height - 1);
  memcpy(h + 16, Main_page.Palette, 48);
  h[65] = 1;
  Put_le16(h + 66, line_bytes);
  Put_le16(h + 68, 1);
  Put_le16(h + 70, screen_width);
  Put_le16(h + 72, screen_height);

  byte* row = (byte*)malloc((size_t)line_bytes);
  if (!row) {
    File_error = 1;
    return;
  }
  File_error = 0;
  FILE* f = Begin_output(path);
  if (!f) {
    free(row);
    return;
  }
  if (Write_block(f, h, sizeof(h)) && Open_writer(f)) {
    for (int y = 0; y < height && File_error == 0; y++) {
      for (int x = 0; x < width; x++) row[x] = Pixel_source(x, y);
      // The padding pixel of an odd width repeats the last one: it never breaks a run.
      if (line_bytes > width) row[width] = row[width - 1];
      // Runs never cross the end of a line.
      for (int x = 0; x < line_bytes;) {
        const byte value = row[x];
        int n = 1;
        while (x + n < line_bytes && n < PCX_MAX_RUN && row[x + n] == value) n++;
        if (n > 1 || value >= 192) Write_byte((byte)(192 + n));
        Write_byte(value);
        x += n;
      }
    }
    if (File_error == 0) Write_byte(PCX_PALETTE_MARK);
    Flush_writer();
    if (File_error == 0) Write_block(f, Main_page.Palette, PCX_PALETTE_SIZE);
  }
  free(row);
  End_output(f);
}
