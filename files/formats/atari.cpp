/*
 * Loads, tests and saves 320 x 200 pictures of 16 colours in two layouts: PI1, stored plain with
 * its bit planes interleaved word by word, and PC1, packed, with each row's four planes one after
 * another. Both begin with a resolution word and 16 palette words, which the same palette routines
 * convert. The loaders read, and for PC1 unpack, the data before they call Prepare_picture, then
 * store the palette and send indexes to Pixel_sink. The savers take pixels through Saved_color,
 * build the whole file in memory and only then open the output. Results travel through File_error.
 */
#include "files/formats/atari.h"

#include <cstring>
#include <vector>

#include "files/file_io.h"
#include "files/format.h"

enum {
  ATARI_HEADER_SIZE = 34,  // resolution word and 16 palette words
  PI1_SIZE = 32034,
  PI1_LONG_SIZE = 32066,  // with 32 bytes of colour-cycling data that are ignored
  PC1_TRAILER_SIZE = 16,
  // This limit and PC1_MAX_RUN bind only the packer; Unpack_pc1 accepts literals of up to 128
  // bytes and runs of up to 129.
  PC1_MAX_LITERAL = 40,
  // What the packer writes for the least packable picture (every packet a
  // literal), with room for a 32-byte trailer: a noisy picture we saved must
  // load again.
  PC1_MAX_SIZE = ATARI_HEADER_SIZE + 32000 + 32000 / PC1_MAX_LITERAL + 32,
  PC1_MAX_RUN = 39,
  ROW_BYTES = 160,
};

// ---------------------------------------------------------------- palette words
byte Atari_component(int field) {
  // Field 8 gives 1 and so component 16, field 7 gives 14 and 224, field 15 gives 15 and 240. Bits
  // above the low four are ignored, so callers may pass a shifted word unmasked.
  const int value = ((field & 7) * 2) + ((field >> 3) & 1);  // the stored bit 3 is the lowest bit
  return (byte)(4 * (4 * value));
}

// Inverse of Atari_component after dropping the component's low four bits: 255 becomes 15, then 7
// + 8 = 15, which loads back as 240.
int Atari_field(byte component) {
  const int value = component / 4 / 4;
  return (value / 2) + 8 * (value % 2);
}

// Clearing must come first, as it would wipe the 16 entries stored here. Words are big-endian,
// with red in bits 8 to 11, green in 4 to 7 and blue in 0 to 3.
static void Load_atari_palette(const byte* words) {
  Clear_palette_if_set();
  for (int i = 0; i < 16; i++) {
    const int word = (words[2 * i] << 8) | words[2 * i + 1];
    Main_page.Palette[i].R = Atari_component(word >> 8);
    Main_page.Palette[i].G = Atari_component(word >> 4);
    Main_page.Palette[i].B = Atari_component(word);
  }
}

static void Store_atari_palette(byte* words) {
  for (int i = 0; i < 16; i++) {
    const Rgb& c = Main_page.Palette[i];
    const int word = (Atari_field(c.R) << 8) | (Atari_field(c.G) << 4) | Atari_field(c.B);
    words[2 * i] = (byte)(word >> 8);
    words[2 * i + 1] = (byte)word;
  }
}

// The colour the saver gives pixel (x, y) of the 320 x 200 picture.
static int Saved_color(int x, int y) {
  // A smaller page is padded with colour 0, without asking Pixel_source for points outside it.
  // Larger indexes wrap to four bits, so 20 is saved as 4.
  if (x >= Main_page.Width || y >= Main_page.Height) return 0;
  return Pixel_source(x, y) & 15;
}

// Reads the whole file, at most `limit` bytes; false when it cannot be read.
static bool Read_whole(FILE* f, int64_t file_size, int64_t limit, std::vector<byte>* data) {
  // Checked before the resize, so an oversized file is refused without allocating memory for it.
  if (file_size < 0 || file_size > limit) return false;
  data->resize((size_t)file_size);
  return Read_block(f, data->data(), data->size());
}

// `size` is set only once the file has opened, so callers must look at the result before they use
// it.
static bool Starts_with_word(const char* path, byte first, byte second, int64_t* size) {
  FILE* f = Open_input(path);
  if (!f) return false;
  byte h[2];
  *size = File_size(f);
  bool ok = Read_block(f, h, 2) && h[0] == first && h[1] == second;
  fclose(f);
  return ok;
}

// ---------------------------------------------------------------- PI1
void Test_pi1(const char* path) {
  File_error = 1;
  int64_t size;
  if (Starts_with_word(path, 0, 0, &size) && (size == PI1_SIZE || size == PI1_LONG_SIZE)) File_error = 0;
}

void Load_pi1_file(FILE* f, int64_t file_size) {
  File_error = 0;
  std::vector<byte> data(PI1_SIZE);
  // Reads just the first 32034 bytes, so the extra data of the long variant is never seen. A
  // shorter file fails here, before Prepare_picture can replace the old picture.
  if (!Read_block(f, data.data(), data.size())) {
    File_error = 1;
    return;
  }
  Prepare_picture(ATARI_WIDTH, ATARI_HEIGHT, file_size, FORMAT_PI1);
  if (File_error != 0) return;
  Main_page.Width = ATARI_WIDTH;
  Main_page.Height = ATARI_HEIGHT;
  Load_atari_palette(&data[2]);
  Show_loaded_palette();
  for (int y = 0; y < ATARI_HEIGHT; y++) {
    const byte* row = &data[ATARI_HEADER_SIZE + y * ROW_BYTES];
    // Each 16 pixels take 8 bytes: four big-endian words, one per plane, with the leftmost pixel
    // in bit 15. Plane p supplies bit p of the index. Pixel 21 is in group 1 with i = 5, so it is
    // bit 10 of each word.
    for (int group = 0; group < ATARI_WIDTH / 16; group++) {
      const byte* g = row + 8 * group;
      int words[4];
      for (int p = 0; p < 4; p++) words[p] = (g[2 * p] << 8) | g[2 * p + 1];
      for (int i = 0; i < 16; i++) {
        int color = 0;
        for (int p = 0; p < 4; p++) color |= ((words[p] >> (15 - i)) & 1) << p;
        Pixel_sink(16 * group + i, y, (byte)color);
      }
    }
  }
}

void Load_pi1(const char* path) {
  File_error = 1;
  FILE* f = Open_input(path);
  if (!f) return;
  Load_pi1_file(f, File_size(f));
  fclose(f);
}

void Save_pi1(const char* path) {
  // The zero fill matters twice: bytes 0 and 1 stay 0, as Test_pi1 demands, and the pixel loop
  // only ORs bits in.
  std::vector<byte> data(PI1_SIZE, 0);
  Store_atari_palette(&data[2]);
  for (int y = 0; y < ATARI_HEIGHT; y++)
    for (int x = 0; x < ATARI_WIDTH; x++) {
      const int color = Saved_color(x, y);
      byte* g = &data[ATARI_HEADER_SIZE + y * ROW_BYTES + 8 * (x / 16)];
      // Bits 8 to 15 of a word lie in its first byte. For x = 21 the bit is 10, so the mask is 1
      // << 2 in byte 2 * p.
      const int bit = 15 - x % 16;
      for (int p = 0; p < 4; p++)
        if (color & (1 << p)) g[2 * p + (bit < 8 ? 1 : 0)] |= (byte)(1 << (bit & 7));
    }
  File_error = 0;
  FILE* f = Begin_output(path);
  if (!f) return;
  Write_block(f, data.data(), data.size());
  End_output(f);
}

// ---------------------------------------------------------------- PC1
int Unpack_pc1(const byte* data, size_t size, byte* picture, int* produced) {
  // Returns 0 when the picture is filled exactly, 1 when a packet runs past its end and 2 when the
  // data ends early. Copies are clipped to the room left, and `produced` is set in each case.
  // Input after a full picture, such as the trailer, is ignored.
  size_t in = 0;
  int out = 0, result = 0;
  while (out < ATARI_PICTURE_BYTES && result == 0) {
    if (in >= size) {
      result = 2;
      break;
    }
    const int control = data[in++];
    const int room = ATARI_PICTURE_BYTES - out;
    if (control < 128) {
      const size_t count = (size_t)control + 1, left = size - in;
      size_t take = count < (size_t)room ? count : (size_t)room;
      if (take > left) take = left;
      memcpy(picture + out, data + in, take);
      in += take;
      out += (int)take;
      if (count > (size_t)room) result = 1;
      else if (count > left) result = 2;
    } else {
      if (in >= size) {
        result = 2;
        break;
      }
      // Control 255 repeats the next byte 2 times, 218 repeats it 39 times and 128 repeats it 129
      // times.
      const int count = 257 - control;
      const int take = count < room ? count : room;
      memset(picture + out, data[in++], (size_t)take);
      out += take;
      if (count > room) result = 1;
    }
  }
  *produced = out;
  return result;
}

// Alternates literals and runs, and returns the packed size. `out` is not bounds-checked, so the
// caller must provide enough room; Save_pc1 gives twice the picture size.
size_t Pack_pc1(const byte* b, byte* out) {
  const int n = ATARI_PICTURE_BYTES;
  size_t o = 0;
  int s = 0;
  while (s < n) {
    if (n - s < 3) {
      // One or two bytes left: no room for a run.
      out[o++] = (byte)(n - s - 1);
      while (s < n) out[o++] = b[s++];
      break;
    }
    // Looks for the first place where three equal bytes start, stopping at the literal limit or
    // where fewer than three bytes remain.
    int k = s;
    bool triple = false;
    for (;;) {
      if (k == n - 2) break;  // no triple can start here
      if (b[k] == b[k + 1] && b[k] == b[k + 2]) {
        triple = true;
        break;
      }
      if (k - s + 1 == PC1_MAX_LITERAL) break;
      k++;
    }
    // A literal includes byte k, even when k starts the triple. For 1 2 5 5 5 it writes 2 1 2 5,
    // and the run below covers the two remaining fives as 255 5.
    if (k > s || !triple) {
      out[o++] = (byte)(k - s);
      for (int i = s; i <= k; i++) out[o++] = b[i];
      s = k + 1;
    }
    if (triple) {
      const byte value = b[s];
      int length = 1;
      while (length < PC1_MAX_RUN && s + length < n && b[s + length] == value) length++;
      out[o++] = (byte)(257 - length);
      out[o++] = value;
      s += length;
    }
  }
  return o;
}

// A headerless CEL 128 pixels wide also starts with the bytes 128 and 0.
static bool Could_be_cel(const std::vector<byte>& data) {
  // At 128 pixels wide and 4 bits a pixel a row takes 64 bytes, after a 4-byte header holding the
  // height at offset 2.
  if (data.size() < 4) return false;
  const int64_t height = Get_le16(&data[2]);
  return (int64_t)data.size() - 4 == 64 * height && height != 0;
}

void Test_pc1(const char* path) {
  File_error = 1;
  FILE* f = Open_input(path);
  if (!f) return;
  std::vector<byte> data;
  bool ok = Read_whole(f, File_size(f), PC1_MAX_SIZE, &data) && data.size() >= 2 && data[0] == 128 && data[1] == 0;
  fclose(f);
  // When the size fits both formats, only data that unpacks to exactly one picture counts as PC1.
  // Otherwise the first two bytes suffice, so a truncated file still reaches the loader, which can
  // show part of it.
  if (ok && Could_be_cel(data)) {
    std::vector<byte> picture(ATARI_PICTURE_BYTES);
    int produced;
    ok = data.size() >= ATARI_HEADER_SIZE &&
         Unpack_pc1(&data[ATARI_HEADER_SIZE], data.size() - ATARI_HEADER_SIZE, picture.data(), &produced) == 0;
  }
  if (ok) File_error = 0;
}

void Load_pc1_file(FILE* f, int64_t file_size) {
  File_error = 0;
  std::vector<byte> data;
  if (!Read_whole(f, file_size, PC1_MAX_SIZE, &data) || data.size() < ATARI_HEADER_SIZE) {
    File_error = 1;
    return;
  }
  // Unpacked before the page is made: a packet that overruns the picture
  // fails with the old picture still in place.
  std::vector<byte> picture(ATARI_PICTURE_BYTES, 0);
  int produced;
  const int unpacked = Unpack_pc1(&data[ATARI_HEADER_SIZE], data.size() - ATARI_HEADER_SIZE, picture.data(), &produced);
  if (unpacked == 1) {
    Refuse_load("damaged data: a packet runs past the picture");
    return;
  }
  Prepare_picture(ATARI_WIDTH, ATARI_HEIGHT, file_size, FORMAT_PC1);
  if (File_error != 0) return;
  Main_page.Width = ATARI_WIDTH;
  Main_page.Height = ATARI_HEIGHT;
  Load_atari_palette(&data[2]);
  Show_loaded_palette();
  // A started row is included: 250 bytes give (250 + 159) / 160 = 2 rows, the missing bytes being
  // 0 from the buffer's fill. Later rows are not sent and rely on the destination starting blank.
  const int rows = unpacked == 0 ? ATARI_HEIGHT : (produced + ROW_BYTES - 1) / ROW_BYTES;
  for (int y = 0; y < rows; y++) {
    const byte* row = &picture[y * ROW_BYTES];
    for (int x = 0; x < ATARI_WIDTH; x++) {
      // Unlike PI1, plane p of a row is 40 consecutive bytes from 40 * p. Pixel 21 is bit 2 of
      // byte 2 in each plane.
      const int bit = 7 - x % 8;
      int color = 0;
      for (int p = 0; p < 4; p++) color |= ((row[40 * p + x / 8] >> bit) & 1) << p;
      Pixel_sink(x, y, (byte)color);
    }
  }
  // Set last, because Prepare_picture writes File_error too and a nonzero value after it ends the
  // load.
  if (unpacked == 2) File_error = 2;
}

void Load_pc1(const char* path) {
  File_error = 1;
  FILE* f = Open_input(path);
  if (!f) return;
  Load_pc1_file(f, File_size(f));
  fclose(f);
}

void Save_pc1(const char* path) {
  std::vector<byte> picture(ATARI_PICTURE_BYTES, 0);
  for (int y = 0; y < ATARI_HEIGHT; y++)
    for (int x = 0; x < ATARI_WIDTH; x++) {
      const int color = Saved_color(x, y);
      for (int p = 0; p < 4; p++)
        if (color & (1 << p)) picture[y * ROW_BYTES + 40 * p + x / 8] |= (byte)(1 << (7 - x % 8));
    }
  std::vector<byte> data(ATARI_HEADER_SIZE + 2 * ATARI_PICTURE_BYTES + PC1_TRAILER_SIZE, 0);
  data[0] = 128;
  data[1] = 0;
  Store_atari_palette(&data[2]);
  size_t packed = Pack_pc1(picture.data(), &data[ATARI_HEADER_SIZE]);
  // Cuts the unused end of the buffer, so that the zero trailer follows the last packet directly.
  data.resize(ATARI_HEADER_SIZE + packed);
  data.resize(data.size() + PC1_TRAILER_SIZE, 0);
  File_error = 0;
  FILE* f = Begin_output(path);
  if (!f) return;
  Write_block(f, data.data(), data.size());
  End_output(f);
}
