/*
 * Reads and writes a run-length packed 256-colour picture. Loading parses the fixed header, then
 * the chunks, and only after the size has been checked against the data prepares the page and
 * sends pixels to Pixel_sink. Saving goes the other way: it counts colours to pick two marker
 * bytes, writes header and chunks, then packs pixels from Pixel_source. File_error carries the
 * outcome between the steps, so each stage tests it before the next begins. The chunk area size in
 * the header must match the chunks exactly in both directions.
 */
#include "files/formats/pkm.h"

#include <cstring>

#include "core/state.h"
#include "files/file_io.h"
#include "files/format.h"
#include "palette/cycling.h"

// The header is 4 signature bytes, 2 markers, 2 + 2 for the size, 768 of palette and 2 for the
// chunk area size: 780. The longest run is what two count bytes can hold.
enum { PKM_HEADER_SIZE = 780, PKM_MAX_RUN = 65535 };

// The cycling chunk: for every used range its first and last index, its
// rate (16-bit) and flags (1 active, 2 reverse).  Older readers skip it.
enum { PKM_CYCLES_CHUNK = 3, PKM_RANGE_SIZE = 5, PKM_RANGE_ACTIVE = 1, PKM_RANGE_REVERSE = 2 };

// Unpacks 5-byte entries into consecutive slots, leaving unused slots zero. An incomplete entry at
// the end is dropped: a length of 12 gives two entries.
static void Parse_cycles(const byte* data, int length, Cycle_range ranges[CYCLE_RANGE_COUNT]) {
  memset(ranges, 0, CYCLE_RANGE_COUNT * sizeof(Cycle_range));
  int n = 0;
  for (int at = 0; at + PKM_RANGE_SIZE <= length && n < CYCLE_RANGE_COUNT; at += PKM_RANGE_SIZE) {
    const byte* r = data + at;
    // A range needs at least two colours; one that fails this takes no slot, so the next good
    // entry fills it.
    if (r[0] >= r[1]) continue;
    ranges[n++] = Cycle_range{r[0], r[1], (uint16_t)Get_le16(r + 2), (r[4] & PKM_RANGE_REVERSE) != 0,
                              (r[4] & PKM_RANGE_ACTIVE) != 0};
  }
}

// Palette points into the buffer given to Parse_header, so that buffer must outlive this struct.
struct Pkm_header {
  byte Short_marker, Long_marker;
  int Width, Height;
  const byte* Palette;   // 768 bytes of 0..63 components
  int Post_header_size;  // signed 16-bit as stored
};

static bool Parse_header(const byte* h, Pkm_header* out) {
  // Four bytes are compared, so the string's closing zero must also be in the file as its fourth
  // byte.
  if (memcmp(h, "PKM", 4) != 0) return false;
  out->Short_marker = h[4];
  out->Long_marker = h[5];
  out->Width = Get_le16(h + 6);
  out->Height = Get_le16(h + 8);
  out->Palette = h + 10;
  // The cast keeps the sign: a stored 0xFFFF becomes -1, which Load_pkm_file reports as damage.
  out->Post_header_size = (int16_t)Get_le16(h + 778);
  return out->Width != 0 && out->Height != 0;
}

void Test_pkm(const char* path) {
  File_error = 1;
  FILE* f = Open_input(path);
  if (!f) return;
  byte h[PKM_HEADER_SIZE];
  Pkm_header header;
  if (Read_block(f, h, sizeof(h)) && Parse_header(h, &header)) File_error = 0;
  fclose(f);
}

// Moves the position `count` bytes on; moving past the end of the file
// counts as a failed move, so a chunk area larger than the file is damage.
static bool Skip_bytes(FILE* f, int count, int64_t file_size) {
  // The end is checked by hand because fseek can move past the end of a file without failing.
  long here = ftell(f);
  if (here < 0 || here + (int64_t)count > file_size) return false;
  return fseek(f, count, SEEK_CUR) == 0;
}

// Reads the post-header chunks; File_error 2 on any damage.  The cycling
// ranges go to `cycles` (zero when the file has none).
static void Read_chunks(FILE* f, int size, int64_t file_size, Cycle_range cycles[CYCLE_RANGE_COUNT]) {
  memset(cycles, 0, CYCLE_RANGE_COUNT * sizeof(Cycle_range));
  // Counts chunk bytes as their headers announce them. The sum must land exactly on `size`, so a
  // last chunk that overruns the area is caught after the loop.
  int consumed = 0;
  while (consumed < size && File_error == 0) {
    byte tl[2];
    if (!Read_block(f, tl, 2)) {
      File_error = 2;
      break;
    }
    int type = tl[0], length = tl[1];
    consumed += 2 + length;
    // A length is one byte, at most 255, so a whole chunk fits.
    byte data[256];
    switch (type) {
      case 0: {
        // Keeps room for the closing zero. The rest of a longer comment is skipped, not left
        // unread, so that the next chunk header is read from the right place.
        int kept = length < COMMENT_SIZE - 1 ? length : COMMENT_SIZE - 1;
        if (!Read_block(f, data, kept) || !Skip_bytes(f, length - kept, file_size)) {
          File_error = 2;
          break;
        }
        memcpy(Main_page.Comment, data, kept);
        Main_page.Comment[kept] = 0;
        break;
      }
      case 1:
        if (length != 4 || !Read_block(f, data, 4)) {
          File_error = 2;
          break;
        }
        File_screen_width = Get_le16(data);
        File_screen_height = Get_le16(data + 2);
        break;
      case 2:
        if (length != 1 || !Read_block(f, data, 1)) {
          File_error = 2;
          break;
        }
        Back_color = data[0];
        break;
      case PKM_CYCLES_CHUNK:
        if (!Read_block(f, data, length)) {
          File_error = 2;
          break;
        }
        Parse_cycles(data, length, cycles);
        break;
      default:
        if (!Skip_bytes(f, length, file_size)) File_error = 2;
        break;
    }
  }
  if (File_error == 0 && consumed != size) File_error = 2;
}

void Load_pkm_file(FILE* f, int64_t file_size) {
  File_error = 0;
  byte h[PKM_HEADER_SIZE];
  Pkm_header header;
  if (file_size < 0 || !Read_block(f, h, sizeof(h)) || !Parse_header(h, &header)) {
    Refuse_load("damaged header");
    return;
  }
  // The comment chunk is optional; without this the previous picture's comment would stay.
  Main_page.Comment[0] = 0;
  if (header.Post_header_size < 0) {
    File_error = 2;
    return;
  }
  Cycle_range cycles[CYCLE_RANGE_COUNT];
  Read_chunks(f, header.Post_header_size, file_size, cycles);
  if (File_error != 0) return;
  // A long run gives the most pixels for its four bytes; with equal markers
  // only short runs exist.
  const int64_t budget = file_size - PKM_HEADER_SIZE - header.Post_header_size;
  // The short marker is tested first when decoding, so with equal markers the long form is never
  // reached and 255 pixels for 3 bytes is the best rate.
  const int64_t most = header.Short_marker == header.Long_marker ? Most_from_packets(budget, 3, 255)
                                                                 : Most_from_packets(budget, 4, PKM_MAX_RUN);
  if (!Picture_fits(header.Width, header.Height, most)) return;

  if (!Open_reader(f)) return;
  Prepare_picture(header.Width, header.Height, file_size, FORMAT_PKM);
  if (File_error != 0) {
    Close_reader();
    return;
  }
  Main_page.Width = header.Width;
  Main_page.Height = header.Height;
  // The ranges belong to the page, so they are stored only when the pixels go there too.
  if (Pixel_sink == Picture_sink) memcpy(Main_page.Cycles, cycles, sizeof Main_page.Cycles);
  // Components of 0..63 are scaled by 4, so the brightest, 63, becomes 252. Save_pkm divides by 4
  // and gets the same 63 back.
  for (int i = 0; i < 256; i++) {
    Main_page.Palette[i].R = (byte)(header.Palette[3 * i] * 4);
    Main_page.Palette[i].G = (byte)(header.Palette[3 * i + 1] * 4);
    Main_page.Palette[i].B = (byte)(header.Palette[3 * i + 2] * 4);
  }
  Show_loaded_palette();

  const int64_t width = header.Width;
  const int64_t total = width * header.Height;
  // `consumed` counts packed bytes and `index` pixels; the loop ends when either runs out. A run
  // with count 0 draws nothing but still uses its bytes, so the loop moves on.
  int64_t consumed = 0, index = 0;
  int x = 0, y = 0;  // the pixel at `index`
  while (consumed < budget && File_error == 0 && index < total) {
    byte first = Read_byte();
    if (File_error != 0) break;
    byte color;
    int64_t count;
    if (first == header.Short_marker) {
      color = Read_byte();
      count = Read_byte();
      consumed += 3;
    } else if (first == header.Long_marker) {
      color = Read_byte();
      int high = Read_byte();
      int low = Read_byte();
      count = high * 256 + low;
      consumed += 4;
    } else {
      color = first;
      count = 1;
      consumed += 1;
    }
    // A read that failed inside a packet leaves no usable colour or count, so nothing of that
    // packet is drawn.
    if (File_error != 0) break;
    // Pixels past the end would be ignored by the sink anyway.
    if (count > total - index) count = total - index;
    index += count;
    for (; count > 0; count--) {
      Pixel_sink(x, y, color);
      // Runs may cross rows: at width 10, a run of 5 from x = 8 fills 8 and 9, then 0 to 2 of the
      // next row.
      if (++x == width) {
        x = 0;
        y++;
      }
    }
  }
  // Data that ends before the last pixel is damage, as in every other format.
  if (File_error == 0 && index < total) File_error = 2;
  Close_reader();
}

void Load_pkm(const char* path) {
  File_error = 0;
  FILE* f = Open_input(path);
  if (!f) {
    File_error = 1;
    return;
  }
  Load_pkm_file(f, File_size(f));
  fclose(f);
}

// ---------------------------------------------------------------- saving
static void Choose_markers(const int64_t counts[256], byte* short_marker, byte* long_marker) {
  // Only colours used fewer than a million times may become markers.
  const int64_t limit = 1000000;
  // The least used colour wins, since each of its pixels must be written as a packet; ties go to
  // the lowest index. Colour 0 is left to the second search.
  int best = -1;
  for (int c = 1; c < 256; c++)
    if (counts[c] < limit && (best < 0 || counts[c] < counts[best])) best = c;
  *short_marker = (byte)(best < 0 ? 1 : best);
  // The two markers always differ: this search skips the short one, and its fallback 0 cannot be
  // the short marker, which is at least 1.
  best = -1;
  for (int c = 0; c < 256; c++)
    if (c != *short_marker && counts[c] < limit && (best < 0 || counts[c] < counts[best])) best = c;
  *long_marker = (byte)(best < 0 ? 0 : best);
}

// Picks the form for one run. A marker colour needs a packet even for a single pixel, because the
// bare byte would be read as the start of a run. Other colours go out bare up to two pixels, where
// a 3-byte packet would be longer.
static void Write_run(byte color, int count, byte short_marker, byte long_marker) {
  bool marker = color == short_marker || color == long_marker;
  if (!marker && count <= 2) {
    for (int i = 0; i < count; i++) Write_byte(color);
  } else if (count < 256) {
    Write_byte(short_marker);
    Write_byte(color);
    Write_byte((byte)count);
  } else {
    // High byte first, unlike the header fields: 300 pixels are stored as 1, 44, which the loader
    // reads as 1 * 256 + 44.
    Write_byte(long_marker);
    Write_byte(color);
    Write_byte((byte)(count >> 8));
    Write_byte((byte)count);
  }
}

void Save_pkm(const char* path) {
  const int width = Main_page.Width, height = Main_page.Height;
  // The header holds 16-bit sizes; a larger picture cannot be stored.
  if (width < 1 || height < 1 || width > 65535 || height > 65535) {
    File_error = 1;
    return;
  }
  int64_t counts[256] = {0};
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) counts[Pixel_source(x, y)]++;
  byte short_marker, long_marker;
  Choose_markers(counts, &short_marker, &long_marker);

  int comment_length = (int)strnlen(Main_page.Comment, COMMENT_SIZE - 1);
  byte h[PKM_HEADER_SIZE];
  memcpy(h, "PKM", 4);
  h[4] = short_marker;
  h[5] = long_marker;
  Put_le16(h + 6, width);
  Put_le16(h + 8, height);
  for (int i = 0; i < 256; i++) {
    h[10 + 3 * i] = Main_page.Palette[i].R / 4;
    h[11 + 3 * i] = Main_page.Palette[i].G / 4;
    h[12 + 3 * i] = Main_page.Palette[i].B / 4;
  }
  const int ranges = Used_range_count(Main_page.Cycles);
  const int cycles_size = ranges ? 2 + ranges * PKM_RANGE_SIZE : 0;
  // 9 is the screen chunk (2 + 4) and the background chunk (2 + 1); a comment adds 2 and its
  // length. A 5-letter comment and two ranges give 16 + 12 = 28. Any change to the chunks written
  // below must be made here too, or loading reports damage.
  Put_le16(h + 778, (comment_length ? 11 + comment_length : 9) + cycles_size);

  File_error = 0;
  FILE* f = Begin_output(path);
  if (!f) return;
  if (Write_block(f, h, sizeof(h)) && Open_writer(f)) {
    if (comment_length) {
      Write_byte(0);
      Write_byte((byte)comment_length);
      for (int i = 0; i < comment_length; i++) Write_byte((byte)Main_page.Comment[i]);
    }
    Write_byte(1);
    Write_byte(4);
    Write_byte((byte)Saving_screen_width());
    Write_byte((byte)(Saving_screen_width() >> 8));
    Write_byte((byte)Saving_screen_height());
    Write_byte((byte)(Saving_screen_height() >> 8));
    Write_byte(2);
    Write_byte(1);
    Write_byte(Back_color);
    if (ranges) {
      Write_byte(PKM_CYCLES_CHUNK);
      Write_byte((byte)(ranges * PKM_RANGE_SIZE));
      for (const Cycle_range& range : Main_page.Cycles) {
        // The ranges written here must number exactly `ranges`, which the sizes above were
        // computed from.
        if (!Range_used(range)) continue;
        Write_byte(range.First);
        Write_byte(range.Last);
        Write_byte((byte)range.Rate);
        Write_byte((byte)(range.Rate >> 8));
        Write_byte((byte)((range.Active ? PKM_RANGE_ACTIVE : 0) | (range.Reverse ? PKM_RANGE_REVERSE : 0)));
      }
    }

    // Runs go on from the end of a row onto the next row.
    int x = 0, y = 0;
    byte color = Pixel_source(0, 0);
    while (y < height && File_error == 0) {
      int count = 1;
      byte next = 0;
      bool more = false;
      for (;;) {
        if (++x == width) {
          x = 0;
          y++;
        }
        if (y >= height) break;
        next = Pixel_source(x, y);
        // A run also ends at the largest count the packet can hold; `next` is then the same colour
        // and simply starts another run.
        if (next != color || count == PKM_MAX_RUN) {
          more = true;
          break;
        }
        count++;
      }
      Write_run(color, count, short_marker, long_marker);
      // The picture ended inside the inner loop, so the run just written was the last and `next`
      // holds no new pixel.
      if (!more) break;
      color = next;
    }
    Flush_writer();
  }
  End_output(f);
}
