// BMP: the saved layout, round trips, 1-, 2-, 4- and 8-bit rows with their
// padding, colour-table sizes, RLE8 and RLE4 codes, true colour of 16, 24
// and 32 bits, top-down rows, refused and damaged files, and files
// exchanged with Pillow, ImageMagick and the command-line conversion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings.h"
#include "display/screen.h"
#include "app/convert.h"
#include "files/file_io.h"
#include "files/format.h"
#include "files/formats/bmp.h"
#include "history/backup.h"
#include "tests/support/fixtures.h"
#include "tests/support/interop.h"

namespace {

// The file images, index rows and RGB triplets of these tests are all held as plain byte vectors,
// so they compare with ==.
typedef std::vector<byte> Bytes;

// Reads four bytes, lowest first, from offset `at`; the caller makes sure that at + 3 is inside
// the vector. The bytes are widened to unsigned before the shift, since a byte of 0x80 or more
// shifted by 24 as an int would reach the sign bit. Bytes 36 04 00 00 give 0x436 = 1078.
uint32_t Le32(const Bytes& v, size_t at) {
  return v[at] | ((uint32_t)v[at + 1] << 8) | ((uint32_t)v[at + 2] << 16) | ((uint32_t)v[at + 3] << 24);
}

// The fields Bmp() turns into a file. The defaults describe an uncompressed 4 x 2 picture of 8
// bits with no table and no pixels, so a test sets just what it is about. Nothing checks that the
// fields agree, which is what lets the tests make damaged files. A negative Height means the top
// row comes first.
struct Bmp_spec {
  int32_t Width = 4, Height = 2;
  int Bits = 8;
  uint32_t Compression = 0;
  uint32_t Colors_used = 0;
  std::vector<Rgb> Table;  // written as blue, green, red (and 0 unless after a 12-byte header)
  Bytes Masks;             // in the header when it has room for them, else right after it
  Bytes Data;
  int Info_size = 40;        // 12, 16, 40, 52, 56, 64, 108, 124 (or any other, to be refused)
  Bytes Gap;                 // between the colour table and the pixels
  bool Data_offset = false;  // the file header gives the pixels' offset (else 0)
};

// Writes the parts in file order: 14 bytes of file header, the information header, masks that did
// not fit in it, the colour table, the gap, the pixels. Sizes are taken from the spec as they
// stand, so an odd Info_size or missing data comes out as asked.
Bytes Bmp(const Bmp_spec& s) {
  Bytes info;
  Put_le32(info, (uint32_t)s.Info_size);
  // The 12-byte header keeps width and height in 16 bits and ends after the bit count: 4 + 4 * 2 =
  // 12. Compression and Colors_used have no place in it and are dropped.
  if (s.Info_size == 12) {
    Put_le16(info, s.Width);
    Put_le16(info, s.Height);
    Put_le16(info, 1);
    Put_le16(info, s.Bits);
  } else {
    Put_le32(info, (uint32_t)s.Width);
    Put_le32(info, (uint32_t)s.Height);
    Put_le16(info, 1);
    Put_le16(info, s.Bits);
    // The 16-byte header stops after the bit count (4 + 4 + 4 + 2 + 2), so Compression and
    // Colors_used are written from 40 bytes on.
    if (s.Info_size >= 40) {
      Put_le32(info, s.Compression);
      Put_le32(info, 0);
      Put_le32(info, 2835);
      Put_le32(info, 2835);
      Put_le32(info, s.Colors_used);
      Put_le32(info, 0);
    }
  }
  // Three masks of 4 bytes after the first 40 bytes end at 52, the smallest header with room for
  // them.
  const bool masks_inside = s.Info_size >= 52 && s.Info_size != 64;
  if (masks_inside) info.insert(info.end(), s.Masks.begin(), s.Masks.end());
  // Fills the rest of a long header with zeros, for example 56 - 52 = 4 bytes when masks were
  // given, or 124 - 40 = 84 when they were not. It only lengthens, never cuts.
  if (info.size() < (size_t)s.Info_size) info.resize((size_t)s.Info_size, 0);
  Bytes f = {'B', 'M'};
  Put_le32(f, 0);  // file size: ignored
  Put_le32(f, 0);
  Put_le32(f, 0);  // data offset, below
  f.insert(f.end(), info.begin(), info.end());
  if (!masks_inside) f.insert(f.end(), s.Masks.begin(), s.Masks.end());
  for (const Rgb& c : s.Table) {
    f.insert(f.end(), {c.B, c.G, c.R});
    if (s.Info_size != 12) f.push_back(0);
  }
  f.insert(f.end(), s.Gap.begin(), s.Gap.end());
  // The size is read before the pixels are appended, so it is exactly where they will start: 14 +
  // 40 + 4 * 4 = 70 for a 40-byte header and four colours. Without Data_offset the field stays 0
  // and a reader has to add up the parts itself.
  if (s.Data_offset)
    for (int i = 0; i < 4; i++) f[10 + i] = (byte)(f.size() >> (8 * i));
  f.insert(f.end(), s.Data.begin(), s.Data.end());
  return f;
}

// Makes n colours by formula, wrapped to bytes, so a test can call it again for the expected
// entry. Red steps by 37, an odd number, so no two of the first 256 entries are equal and a
// shifted table shows. Entry 15 is 48, 155, 165.
std::vector<Rgb> Colors(int n) {
  std::vector<Rgb> c;
  for (int i = 0; i < n; i++) c.push_back({(byte)(i * 37 + 5), (byte)(200 - i * 3), (byte)(i * 11)});
  return c;
}

// Rows of `bits`-bit indexes, packed most significant first, padded to
// 32-bit words, bottom row first unless top_down.
Bytes Packed_rows(const Bytes& pixels, int width, int height, int bits, bool top_down = false) {
  // Rounds the row up to whole 32-bit words: 13 pixels of 4 bits are 52 bits, (52 + 31) / 32 = 2
  // words, 8 bytes.
  size_t row = ((size_t)width * bits + 31) / 32 * 4;
  Bytes out;
  for (int n = 0; n < height; n++) {
    int y = top_down ? n : height - 1 - n;
    Bytes r(row, 0xCC);
    for (int i = 0; i < (int)row; i++) r[i] = 0;
    for (int x = 0; x < width; x++) {
      int bit = x * bits;
      // Puts the index at its place from the top of the byte: with 4 bits, x = 0 shifts by 4 and x
      // = 1 by 0. The value is ORed in, so an index of 1 << bits or more would spoil its
      // neighbour; the callers keep below that.
      r[bit / 8] |= (byte)(pixels[(size_t)y * width + x] << (8 - bits - bit % 8));
    }
    out.insert(out.end(), r.begin(), r.end());
  }
  return out;
}

class Bmp_test : public Files_test {
 protected:
  // Through the format's own loader: other formats' tests could claim
  // some of the damaged files.
  int Load_bytes(const Bytes& file) {
    // The outcome comes back through the global File_error. The tests below count on three values:
    // 0 for a whole picture, 1 for a file refused with the page untouched, 2 for a damaged file
    // whose readable part is kept.
    Write_file(Path("in.bmp"), file);
    Load_bmp(Path("in.bmp").c_str());
    return File_error;
  }
  // The triplets a true-colour file delivers (before any reduction).
  Bytes Load_rgb(const Bytes& file) { return Load_rgb_with(Load_bmp_file, "tc.bmp", file); }
  Bytes Save(const std::string& name) { return Save_as(name, FORMAT_BMP); }
  void Make_picture(int width, int height, uint32_t seed) { Make_noise_picture(width, height, seed); }
};

TEST_F(Bmp_test, SavedFileIsAnEightBitBottomUpPicture) {
  // Widths 100, 101 and 1 need 0, 3 and 3 padding bytes, so rows are checked both with and without
  // padding.
  for (int w : {100, 101, 1}) {
    SCOPED_TRACE(w);
    const int h = 3, row = (w + 3) / 4 * 4;
    Make_picture(w, h, w);
    Bytes f = Save("s.bmp");
    // The pixels start at 14 + 40 + 256 * 4 = 1078: both headers and a full table of 4-byte
    // colours.
    ASSERT_EQ(f.size(), 1078u + (size_t)row * h);
    EXPECT_EQ(f[0], 'B');
    EXPECT_EQ(f[1], 'M');
    EXPECT_EQ(Le32(f, 2), f.size());
    EXPECT_EQ(Le32(f, 10), 1078u);
    EXPECT_EQ(Le32(f, 14), 40u);
    // The true width: rows are padded, the picture is not.
    EXPECT_EQ(Le32(f, 18), (uint32_t)w);
    EXPECT_EQ(Le32(f, 22), (uint32_t)h);
    EXPECT_EQ(f[26], 1);
    EXPECT_EQ(f[28], 8);
    // Compression 0 is plain rows, and 0 colours used stands for the full 256 of an 8-bit picture.
    EXPECT_EQ(Le32(f, 30), 0u);
    EXPECT_EQ(Le32(f, 46), 0u);
    for (int i = 0; i < 256; i++) {
      EXPECT_EQ(f[54 + 4 * i], Main_page.Palette[i].B);
      EXPECT_EQ(f[55 + 4 * i], Main_page.Palette[i].G);
      EXPECT_EQ(f[56 + 4 * i], Main_page.Palette[i].R);
      EXPECT_EQ(f[57 + 4 * i], 0);
    }
    // Bottom row first, padding bytes 0.
    for (int y = 0; y < h; y++) {
      // Row y of the page is row h - 1 - y of the file; with h = 3 the top row is stored last, at
      // 1078 + 2 * row.
      const byte* stored = &f[1078 + (size_t)(h - 1 - y) * row];
      EXPECT_EQ(memcmp(stored, Main_page.Pixels + (size_t)y * w, w), 0) << y;
      for (int x = w; x < row; x++) EXPECT_EQ(stored[x], 0);
    }
  }
}

TEST_F(Bmp_test, RoundTripsKeepPixelsPaletteAndSize) {
  for (auto [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {3, 5}, {37, 23}, {100, 7}, {320, 200}}) {
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    Make_picture(w, h, w * 3 + h);
    Bytes pixels = Main_pixels();
    Palette palette;
    memcpy(palette, Main_page.Palette, sizeof(palette));
    Save("rt.bmp");
    // Page and palette are overwritten between saving and loading, so a load that changed nothing
    // could not pass.
    Set_main_picture(8, 8, Bytes(64, 1));
    memset(Main_page.Palette, 9, sizeof(Main_page.Palette));
    ASSERT_EQ(Load_picture_file(Path("rt.bmp").c_str(), true), 0);
    EXPECT_EQ(Main_page.Width, w);
    EXPECT_EQ(Main_page.Height, h);
    EXPECT_EQ(Main_page.File_format, FORMAT_BMP);
    EXPECT_TRUE(Main_pixels() == pixels);
    EXPECT_EQ(memcmp(Main_page.Palette, palette, sizeof(palette)), 0);
  }
}

TEST_F(Bmp_test, PaletteBitDepthsWithRowPaddingBothWaysUp) {
  // The widths end rows inside a byte, inside a word and just past one: 33 pixels of 1 bit take
  // two words, the second holding a single pixel.
  for (int bits : {1, 2, 4, 8})
    for (int w : {1, 7, 13, 33})
      for (bool top_down : {false, true}) {
        SCOPED_TRACE(testing::Message() << bits << " bits, width " << w << (top_down ? ", top-down" : ""));
        const int h = 5;
        Bytes pixels = Noise((size_t)w * h, bits * 10 + w, 1 << bits);
        Bmp_spec s;
        s.Width = w;
        // The sign gives the row order and nothing else: the loaded page must have the positive
        // height h.
        s.Height = top_down ? -h : h;
        s.Bits = bits;
        s.Table = Colors(1 << bits);
        s.Data = Packed_rows(pixels, w, h, bits, top_down);
        ASSERT_EQ(Load_bytes(Bmp(s)), 0);
        EXPECT_EQ(Main_page.Width, w);
        EXPECT_EQ(Main_page.Height, h);
        EXPECT_TRUE(Main_pixels() == pixels);
        // Checking the last entry shows that the table was read to its end, be it 2 or 256 colours
        // long.
        EXPECT_EQ(Main_page.Palette[(1 << bits) - 1].G, s.Table.back().G);
      }
}

TEST_F(Bmp_test, ColoursUsedSetsTheTableSize) {
  // 16 entries for an 8-bit picture: the others follow Clear_palette.
  Bytes pixels = Noise(8, 1, 16);
  for (int clear : {1, 0}) {
    Settings.Clear_palette = clear;
    // A recognisable colour in the whole palette tells the two settings apart: entries the file
    // does not give must turn to 0 with Clear_palette on and stay {1, 2, 3} with it off.
    for (int i = 0; i < 256; i++) Main_page.Palette[i] = {1, 2, 3};
    Bmp_spec s;
    s.Colors_used = 16;
    s.Table = Colors(16);
    s.Data = Packed_rows(pixels, 4, 2, 8);
    ASSERT_EQ(Load_bytes(Bmp(s)), 0);
    EXPECT_TRUE(Main_pixels() == pixels);
    EXPECT_EQ(Main_page.Palette[15].R, Colors(16)[15].R);
    EXPECT_EQ(Main_page.Palette[16].R, clear ? 0 : 1);
    EXPECT_EQ(Main_page.Palette[255].B, clear ? 0 : 3);
  }
  // More entries than a palette holds: the first 256 count, the pixels
  // still come right after the whole table.
  Bmp_spec s;
  // The table takes 300 * 4 = 1200 bytes, so the pixels are at 54 + 1200 = 1254. The file header
  // gives no offset here, and a loader that stepped over just 256 entries would take colours for
  // pixels.
  s.Colors_used = 300;
  s.Table = Colors(300);
  s.Data = Packed_rows(pixels, 4, 2, 8);
  ASSERT_EQ(Load_bytes(Bmp(s)), 0);
  EXPECT_TRUE(Main_pixels() == pixels);
  EXPECT_EQ(Main_page.Palette[255].R, Colors(300)[255].R);
}

// Every information header in use: OS/2 1.x (12 bytes, 3-byte colours),
// OS/2 2.x (16, 64) and Windows (40 to 124).  The table follows the header,
// the pixels start where the file header says, after any gap.
TEST_F(Bmp_test, EveryInformationHeaderSize) {
  const int w = 13, h = 5;
  // The last argument matches the 16 values a 4-bit index can hold.
  const Bytes pixels = Noise((size_t)w * h, 77, 16);
  const Bytes rgb = Case_rgb(w, h, 40);
  Bytes bgr_rows;
  for (int y = h - 1; y >= 0; y--) {
    for (int x = 0; x < w; x++) {
      const byte* p = &rgb[((size_t)y * w + x) * 3];
      bgr_rows.insert(bgr_rows.end(), {p[2], p[1], p[0]});
    }
    // Earlier rows already end on a multiple of 4, so rounding the whole length up pads just the
    // row added now: 13 * 3 = 39 bytes become 40.
    bgr_rows.resize((bgr_rows.size() + 3) / 4 * 4, 0);
  }
  const std::string python = Python_with_pil();
  int pillow_read = 0;
  for (int size : {12, 16, 40, 52, 56, 64, 108, 124})
    for (bool gap : {false, true}) {
      SCOPED_TRACE(testing::Message() << size << "-byte header" << (gap ? ", a gap before the pixels" : ""));
      Bmp_spec s;
      s.Info_size = size;
      s.Width = w;
      s.Height = h;
      s.Bits = 4;
      s.Table = Colors(16);
      s.Data = Packed_rows(pixels, w, h, 4);
      if (gap) s.Gap = Bytes(10, 0xAB);
      // Without a gap the offset is left at 0 and the pixels must be found from the sizes of
      // header and table. With one, only the offset leads past the 10 filler bytes.
      s.Data_offset = gap;
      Write_file(Path("h.bmp"), Bmp(s));
      // Test_bmp decides whether the file is a BMP; it has to accept the same headers as the
      // loader.
      Test_bmp(Path("h.bmp").c_str());
      EXPECT_EQ(File_error, 0);
      ASSERT_EQ(Load_bytes(Bmp(s)), 0);
      EXPECT_EQ(Main_page.Width, w);
      EXPECT_TRUE(Main_pixels() == pixels);
      EXPECT_EQ(Main_page.Palette[15].R, Colors(16)[15].R);
      EXPECT_EQ(Main_page.Palette[15].B, Colors(16)[15].B);
      // Pillow, where it reads the header, sees the same picture.
      if (!python.empty() && gap) {
        std::string out;
        Bytes theirs = Peer_rgb(PEER_PILLOW, Path("h.bmp"), w, h, &out);
        // An empty result means that Pillow did not read this header, which is no failure of ours;
        // it is just not counted.
        if (!theirs.empty()) { EXPECT_TRUE(Main_rgb() == theirs); }
        pillow_read += !theirs.empty();
      }
      // True colour has no table: the pixels follow the header or the gap.
      s.Bits = 24;
      s.Table.clear();
      s.Data = bgr_rows;
      EXPECT_TRUE(Load_rgb(Bmp(s)) == rgb);
    }
  if (!python.empty()) {
    // One file per header size goes to Pillow, eight in all. The floor keeps the comparison from
    // passing when Pillow reads nothing.
    EXPECT_GE(pillow_read, 5);  // 12, 40, 64, 108 and 124 bytes at least
  }
  // An OS/2 file may be shorter than a Windows header: 36 bytes in all.
  Bmp_spec tiny;
  tiny.Info_size = 12;
  tiny.Width = tiny.Height = 1;
  tiny.Bits = 1;
  tiny.Table = Colors(2);
  // The highest bit is the first pixel, so 0x80 is index 1; the other three bytes are padding. The
  // file is 14 + 12 + 2 * 3 + 4 = 36 bytes.
  tiny.Data = {0x80, 0, 0, 0};
  ASSERT_EQ(Bmp(tiny).size(), 36u);
  Write_file(Path("tiny.bmp"), Bmp(tiny));
  ASSERT_EQ(Load_picture_file(Path("tiny.bmp").c_str(), true), 0);
  EXPECT_EQ(Main_page.File_format, FORMAT_BMP);
  EXPECT_EQ(Main_pixels(), Bytes{1});
}

// Bit-field masks live in the information header from 52 bytes on (OS/2's
// 64 has none); after a 40-byte header they follow it.
TEST_F(Bmp_test, MasksComeFromWhereTheHeaderKeepsThem) {
  const Rgb want[2] = {{255, 0, 0}, {16, 200, 96}};
  Bytes masks, data;
  // Red is the lowest byte, green the second and blue the highest, each mask stored lowest byte
  // first. This is not the usual blue, green, red order, so a loader that passed over the masks
  // would give wrong colours.
  for (uint32_t m : {0xFFu, 0xFF00u, 0xFF000000u})
    for (int i = 0; i < 4; i++) masks.push_back((byte)(m >> (8 * i)));
  // The third byte lies under no mask; 0x33 must not appear in the result.
  for (const Rgb& c : want) data.insert(data.end(), {c.R, c.G, 0x33, c.B});
  for (int size : {40, 52, 56, 108, 124}) {
    SCOPED_TRACE(size);
    Bmp_spec s;
    s.Info_size = size;
    s.Width = 2;
    s.Height = 1;
    s.Bits = 32;
    s.Compression = 3;
    s.Masks = masks;
    s.Data = data;
    s.Data_offset = true;
    EXPECT_EQ(Load_rgb(Bmp(s)), (Bytes{255, 0, 0, 16, 200, 96}));
  }
}

// A data offset short of the table the header implies ends the table: the
// writer stored only the colours it used.
TEST_F(Bmp_test, DataOffsetEndsAShortColourTable) {
  for (int clear : {1, 0}) {
    Settings.Clear_palette = clear;
    for (int i = 0; i < 256; i++) Main_page.Palette[i] = {1, 2, 3};
    // Colors_used is 0, so the 8-bit header implies 256 entries, but the offset leaves room for
    // four: 14 + 12 + 4 * 3 = 38, or 14 + 40 + 4 * 4 = 70. Entry 4 must then be treated as not
    // given.
    for (int size : {12, 40}) {
      Bmp_spec s;
      s.Info_size = size;
      s.Table = Colors(4);
      s.Data = Packed_rows(Bytes{0, 1, 2, 3, 3, 2, 1, 0}, 4, 2, 8);
      s.Data_offset = true;
      ASSERT_EQ(Load_bytes(Bmp(s)), 0) << size;
      EXPECT_EQ(Main_pixels(), (Bytes{0, 1, 2, 3, 3, 2, 1, 0}));
      EXPECT_EQ(Main_page.Palette[3].G, Colors(4)[3].G);
      EXPECT_EQ(Main_page.Palette[4].R, clear ? 0 : 1);
    }
  }
}

TEST_F(Bmp_test, Rle8Codes) {
  Bmp_spec s;
  s.Width = 6;
  s.Height = 3;
  s.Compression = 1;
  s.Table = Colors(256);
  s.Data = {
      3, 7,              // bottom row: 7 7 7
      0, 3, 1, 2, 3, 0,  // an absolute run of 3 and its pad byte
      0, 0,              // end of line
      0, 2, 2, 1,        // delta: 2 right, 1 up
      2, 9,              // top row at x = 2: 9 9
      8, 5,              // a run past the right edge is dropped
      0, 1,              // end of picture
      4, 4,              // never read
  };
  ASSERT_EQ(Load_bytes(Bmp(s)), 0);
  // Pixels no code writes are 0: the delta leaves the middle row and the first two of the top row.
  // After the two 9s, the run of eight 5s has room for two and the other six are lost without an
  // error. The top row comes first here, though the file starts with the bottom one.
  EXPECT_EQ(Main_pixels(), (Bytes{0, 0, 9, 9, 5, 5,  //
                                  0, 0, 0, 0, 0, 0,  //
                                  7, 7, 7, 1, 2, 3}));
}

TEST_F(Bmp_test, Rle4Codes) {
  Bmp_spec s;
  s.Width = 8;
  s.Height = 2;
  s.Bits = 4;
  s.Compression = 2;
  s.Table = Colors(16);
  s.Data = {
      5, 0x12,                       // 1 2 1 2 1
      0, 3,    0x34, 0x50,           // absolute 3 (3 4 5): two bytes, no pad
      0, 0,                          //
      0, 5,    0x9A, 0xBC, 0xD0, 0,  // absolute 5: three bytes and a pad
      2, 0xEF,                       //
      0, 1,
  };
  ASSERT_EQ(Load_bytes(Bmp(s)), 0);
  // A run takes the two halves of its byte in turn, high one first. Absolute pixels are packed two
  // to a byte and padded to an even number of bytes, so the low halves of 0x50 and 0xD0 are
  // unused. The top row gets 5 + 2 = 7 pixels and its eighth stays 0.
  EXPECT_EQ(Main_pixels(), (Bytes{9, 10, 11, 12, 13, 14, 15, 0,  //
                                  1, 2, 1, 2, 1, 3, 4, 5}));
}

TEST_F(Bmp_test, RunLengthDataWithoutEndCodeIsDamagedButKept) {
  Bmp_spec s;
  s.Width = 4;
  s.Height = 2;
  s.Compression = 1;
  s.Table = Colors(256);
  s.Data = {4, 6, 0, 0, 2, 8};
  Set_main_picture(8, 8, Bytes(64, 1));
  // The data stops after two pixels of the top row. Status 2 reports it, yet the new 4 x 2 picture
  // replaces the 8 x 8 one, with 0 where nothing was read.
  EXPECT_EQ(Load_bytes(Bmp(s)), 2);
  EXPECT_EQ(Main_page.Width, 4);
  EXPECT_EQ(Main_pixels(), (Bytes{8, 8, 0, 0, 6, 6, 6, 6}));
}

TEST_F(Bmp_test, TrueColourLayouts) {
  const int w = 3, h = 2;
  // Top row red, green, blue; bottom row white, grey, a mixed colour.
  const Rgb want[6] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {128, 128, 128}, {16, 200, 96}};
  // Lays the colours out as a file does: bottom row first, `encode` giving the pixel's value and
  // its low `bytes` bytes written lowest first. Padding is counted from the row's own start, so 3
  // pixels of 3 bytes become 12. It is 0xEE rather than 0, to show up if read as a pixel.
  auto rows = [&](int bytes, auto encode) {
    Bytes out;
    for (int y = h - 1; y >= 0; y--) {
      size_t start = out.size();
      for (int x = 0; x < w; x++) {
        uint32_t v = encode(want[y * w + x]);
        for (int i = 0; i < bytes; i++) out.push_back((byte)(v >> (8 * i)));
      }
      while ((out.size() - start) % 4) out.push_back(0xEE);
    }
    return out;
  };
  // What a field of so many bits can still tell: the low bits are cut off, then the rest is spread
  // over 0 to 255 with rounding. 200 in 5 bits is 25, and (25 * 255 + 15) / 31 = 206; in 6 bits it
  // is 50 and gives 202. With 8 bits the value does not change.
  auto expected = [&](int red_bits, int green_bits, int blue_bits) {
    Bytes e;
    auto cut = [](byte c, int bits) {
      int v = c >> (8 - bits), max = (1 << bits) - 1;
      return (byte)((v * 255 + max / 2) / max);
    };
    for (const Rgb& c : want) e.insert(e.end(), {cut(c.R, red_bits), cut(c.G, green_bits), cut(c.B, blue_bits)});
    return e;
  };
  struct Case {
    const char* What;
    int Bits;
    uint32_t Compression;
    Bytes Masks;
    Bytes Data;
    Bytes Expected;
  };
  auto masks = [](uint32_t r, uint32_t g, uint32_t b) {
    Bytes m;
    Put_le32(m, r);
    Put_le32(m, g);
    Put_le32(m, b);
    return m;
  };
  // The unused fourth byte of the plain 32-bit case is 0x5A, which must not reach a colour. The
  // grey and the mixed colour lose low bits in the 16-bit cases, so rounding is tested there and
  // not just full and empty channels.
  const Case cases[] = {
      {"24 bits", 24, 0, {}, rows(3, [](Rgb c) { return (uint32_t)(c.B | c.G << 8 | c.R << 16); }), expected(8, 8, 8)},
      {"24 bits, compression field ignored",
       24,
       1,
       {},
       rows(3, [](Rgb c) { return (uint32_t)(c.B | c.G << 8 | c.R << 16); }),
       expected(8, 8, 8)},
      {"32 bits",
       32,
       0,
       {},
       rows(4, [](Rgb c) { return (uint32_t)(c.B | c.G << 8 | c.R << 16 | 0x5Au << 24); }),
       expected(8, 8, 8)},
      {"16 bits, 5-5-5",
       16,
       0,
       {},
       rows(2, [](Rgb c) { return (uint32_t)((c.R >> 3) << 10 | (c.G >> 3) << 5 | c.B >> 3); }),
       expected(5, 5, 5)},
      {"16 bits, 5-6-5 fields", 16, 3, masks(0xF800, 0x07E0, 0x001F),
       rows(2, [](Rgb c) { return (uint32_t)((c.R >> 3) << 11 | (c.G >> 2) << 5 | c.B >> 3); }), expected(5, 6, 5)},
      {"32 bits, fields in another order", 32, 3, masks(0xFF, 0xFF00, 0xFF000000),
       rows(4, [](Rgb c) { return (uint32_t)(c.R | c.G << 8 | (uint32_t)c.B << 24); }), expected(8, 8, 8)},
  };
  for (const Case& c : cases) {
    Bmp_spec s;
    s.Width = w;
    s.Height = h;
    s.Bits = c.Bits;
    s.Compression = c.Compression;
    s.Masks = c.Masks;
    s.Data = c.Data;
    EXPECT_EQ(Load_rgb(Bmp(s)), c.Expected) << c.What;
  }
}

TEST_F(Bmp_test, TrueColourIsReducedThroughTheRgbPath) {
  // A row of 24 * 3 = 72 bytes is already a multiple of 4, so the data below needs no padding.
  const int w = 24, h = 16;
  Bytes rgb = F_rgb(w, h), data;
  for (int y = h - 1; y >= 0; y--)
    for (int x = 0; x < w; x++) {
      const byte* p = &rgb[((size_t)y * w + x) * 3];
      data.insert(data.end(), {p[2], p[1], p[0]});
    }
  Bmp_spec s;
  s.Width = w;
  s.Height = h;
  s.Bits = 24;
  s.Data = data;
  Write_file(Path("tc.bmp"), Bmp(s));
  ASSERT_EQ(Load_picture_file(Path("tc.bmp").c_str(), true), 0);
  EXPECT_EQ(Main_pixels(), F_picture(w, h));
  EXPECT_EQ(Main_page.File_format, FORMAT_BMP);
  // After the reduction the triplets are no longer needed; the load must have released the shared
  // buffer and cleared its pointer.
  EXPECT_EQ(Rgb_buffer, nullptr);
}

TEST_F(Bmp_test, RefusedAndDamagedFiles) {
  Bmp_spec ok;
  ok.Table = Colors(256);
  ok.Data = Bytes(8, 3);
  // Copies the good file's spec, applies one change and builds the bytes, so a case differs from a
  // loadable file in just what it names.
  auto with = [&](auto change) {
    Bmp_spec s = ok;
    change(s);
    return Bmp(s);
  };
  Bytes header_only = Bmp(ok);
  header_only.resize(40);
  Bytes info_size = Bmp(ok);
  info_size[14] = 20;
  Bytes short_table = Bmp(ok);
  // 1000 of the table's 1024 bytes remain, 250 whole colours. A cut table is refused, while cut
  // rows are kept with status 2.
  short_table.resize(54 + 1000);
  Bytes bad_signature = Bmp(ok);
  bad_signature[1] = 'A';
  Bytes short_rows = Bmp(ok);
  short_rows.resize(short_rows.size() - 2);
  struct Case {
    const char* What;
    Bytes File;
    int Error;
  };
  // What decides between 1 and 2 is whether pixels could be reached. 0x40000000 colours of 4 bytes
  // would be 0 in 32-bit arithmetic, so the size check must not wrap. Bit fields with 2 bytes
  // after the header lack their 12 bytes of masks, so that file is refused and not just short.
  const Case cases[] = {
      {"short header", header_only, 1},
      {"signature", bad_signature, 1},
      {"information header of 20 bytes", info_size, 1},
      {"OS/2 2.x Huffman coding", with([](Bmp_spec& s) {
         s.Info_size = 64;
         s.Bits = 1;
         s.Compression = 3;
       }),
       1},
      {"data offset past the end",
       [&] {
         Bytes f = Bmp(ok);
         // Sets the third byte of the offset, making it 65536 in a file of 1086 bytes.
         f[12] = 1;
         return f;
       }(),
       1},
      {"zero width", with([](Bmp_spec& s) { s.Width = 0; }), 1},
      {"zero height", with([](Bmp_spec& s) { s.Height = 0; }), 1},
      {"negative width", with([](Bmp_spec& s) { s.Width = -4; }), 1},
      {"7 bits", with([](Bmp_spec& s) { s.Bits = 7; }), 1},
      {"compression 4", with([](Bmp_spec& s) { s.Compression = 4; }), 1},
      {"bit fields on a palette picture", with([](Bmp_spec& s) { s.Compression = 3; }), 1},
      {"short colour table", short_table, 1},
      {"colour table larger than the file", with([](Bmp_spec& s) { s.Colors_used = 0x40000000; }), 1},
      {"short rows", short_rows, 2},
      {"short true-colour rows", with([](Bmp_spec& s) {
         s.Bits = 24;
         s.Table.clear();
       }),
       2},
      {"short bit fields", with([](Bmp_spec& s) {
         s.Bits = 32;
         s.Compression = 3;
         s.Table.clear();
         s.Data = {1, 2};
       }),
       1},
  };
  for (const Case& c : cases) {
    Set_main_picture(8, 8, Bytes(64, 4));
    // The address is compared as well as the contents: a refused file must not even have the
    // page's pixels allocated anew.
    byte* before = Main_page.Pixels;
    Palette palette;
    memcpy(palette, Main_page.Palette, sizeof(palette));
    EXPECT_EQ(Load_bytes(c.File), c.Error) << c.What;
    if (c.Error == 1) {
      EXPECT_EQ(Main_page.Pixels, before) << c.What;
      EXPECT_EQ(Main_page.Width, 8) << c.What;
      EXPECT_EQ(memcmp(Main_page.Palette, palette, sizeof(palette)), 0) << c.What;
    }
    // Load_bmp is called without the reduction that follows in a full load, so a true-colour case
    // can leave triplets behind. They are freed here, or the next case would start with them;
    // freeing null does nothing.
    free(Rgb_buffer);
    Rgb_buffer = nullptr;
    Rgb_buffer_used = false;
  }
  Write_file(Path("short.bmp"), header_only);
  Test_bmp(Path("short.bmp").c_str());
  EXPECT_EQ(File_error, 1);
  Write_file(Path("ok.bmp"), Bmp(ok));
  Test_bmp(Path("ok.bmp").c_str());
  EXPECT_EQ(File_error, 0);
}

TEST_F(Bmp_test, LoadsIntoTheBrush) {
  Make_picture(11, 6, 5);
  Check_loads_into_brush("b.bmp", FORMAT_BMP);
}

TEST_F(Bmp_test, ConvertsToAndFromOtherFormats) {
  Make_picture(37, 23, 11);
  // A failed ASSERT inside the helper returns from the helper alone; this wrapper ends the test as
  // well.
  ASSERT_NO_FATAL_FAILURE(Check_converts_through_png("a.bmp"));
}

// ---------------------------------------------------------------- other programs
TEST_F(Bmp_test, OurFilesDecodeWithPillowAndImageMagick) {
  std::string python = Python_with_pil();
  bool magick = Have_imagemagick();
  // One of the two programs is enough to run the test; the missing one is passed over below.
  if (python.empty() && !magick) GTEST_SKIP() << "neither Pillow nor ImageMagick is installed";
  for (auto [w, h] : std::vector<std::pair<int, int>>{{37, 23}, {1, 1}, {100, 3}, {320, 200}}) {
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    Make_picture(w, h, w + h);
    // The colours are taken before saving and compared as triplets, since the other programs give
    // back colours and not our indexes.
    Bytes expected = Main_rgb();
    Save("ours.bmp");
    std::string out;
    if (!python.empty()) {
      ASSERT_EQ(Pillow_to_rgb(python, Path("ours.bmp"), Path("pil.rgb"), w, h, &out), 0) << out;
      EXPECT_TRUE(Read_file(Path("pil.rgb")) == expected);
    }
    if (magick) {
      ASSERT_EQ(Imagemagick_to_rgb(Path("ours.bmp"), Path("im.rgb"), &out), 0) << out;
      EXPECT_TRUE(Read_file(Path("im.rgb")) == expected);
    }
  }
}

TEST_F(Bmp_test, PillowFilesLoad) {
  std::string python = Python_with_pil();
  if (python.empty()) GTEST_SKIP() << "Pillow is not installed";
  struct Case {
    int Width, Height, Colors;
    const char* Mode;  // what Pillow saves: P (8 bits), 1 (1 bit), RGB (24 bits)
  };
  const Case cases[] = {{37, 23, 256, "P"}, {13, 5, 2, "1"}, {33, 9, 2, "1"}, {21, 7, 6, "RGB"}, {1, 1, 1, "P"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Mode << " " << c.Width << " x " << c.Height);
    Bytes rgb = Case_rgb(c.Width, c.Height, c.Colors);
    // One bit per pixel holds two levels, so the source is brought down to two first; otherwise
    // the exact comparison below could not hold.
    if (std::string(c.Mode) == "1") Make_two_level(&rgb);
    ASSERT_TRUE(Write_ppm(Path("in.ppm"), c.Width, c.Height, rgb));
    std::string out;
    ASSERT_EQ(Pillow_save(python, Path("in.ppm"), Path("pil.bmp"), c.Mode, &out), 0) << out;
    Set_main_picture(8, 8, Bytes(64, 0));
    // True colour is compared before the reduction, which is not exact.
    if (std::string(c.Mode) == "RGB") {
      EXPECT_TRUE(Load_rgb(Read_file(Path("pil.bmp"))) == rgb);
      continue;
    }
    ASSERT_EQ(Load_picture_file(Path("pil.bmp").c_str(), true), 0);
    EXPECT_EQ(Main_page.Width, c.Width);
    EXPECT_EQ(Main_page.Height, c.Height);
    EXPECT_TRUE(Main_rgb() == rgb);
  }
}

TEST_F(Bmp_test, ImageMagickFilesLoad) {
  if (!Have_imagemagick()) GTEST_SKIP() << "ImageMagick is not installed";
  struct Case {
    int Width, Height, Colors;
    const char* Options;
  };
  const Case cases[] = {
      {37, 23, 200, "-type palette -compress RLE"},  // RLE8
      {31, 17, 16, "-type palette -colors 16"},      // 4 bits
      {16, 9, 2, "-type palette -compress RLE"},
      {29, 11, 5, "-type truecolor"},  // 24 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Options);
    Bytes rgb = Case_rgb(c.Width, c.Height, c.Colors);
    ASSERT_TRUE(Write_ppm(Path("in.ppm"), c.Width, c.Height, rgb));
    std::string out;
    // The bmp3: prefix asks for the Windows header of 40 bytes. Error output is joined to the
    // normal output, so a failed command shows its reason in the message.
    ASSERT_EQ(Run_command("convert '" + Path("in.ppm") + "' " + c.Options + " 'bmp3:" + Path("im.bmp") + "' 2>&1",
                          &out),
              0)
        << out;
    Set_main_picture(8, 8, Bytes(64, 0));
    if (strstr(c.Options, "truecolor")) {
      EXPECT_TRUE(Load_rgb(Read_file(Path("im.bmp"))) == rgb);
      continue;
    }
    ASSERT_EQ(Load_picture_file(Path("im.bmp").c_str(), true), 0);
    EXPECT_EQ(Main_page.Width, c.Width);
    EXPECT_EQ(Main_page.Height, c.Height);
    EXPECT_TRUE(Main_rgb() == rgb);
  }
}

// Files of today's writers, each header kind among them, load with the
// pixels and colours the writer's own decoder gives; the command-line
// conversion takes them too.
TEST_F(Bmp_test, OtherProgramsFilesOfEveryHeaderLoad) {
  struct Case {
    Peer Writer;
    const char* Options;  // and the output's coder prefix
    int Colors;
    int Info_size;  // the header the writer is known to write
    int Bits;
  };
  const Case cases[] = {
      {PEER_IMAGEMAGICK, "-type palette bmp:", 16, 124, 4},
      {PEER_IMAGEMAGICK, "-type palette bmp:", 200, 124, 8},
      {PEER_IMAGEMAGICK, "-type truecolor bmp:", 300, 124, 24},
      {PEER_IMAGEMAGICK, "-alpha on bmp:", 300, 124, 32},
      {PEER_IMAGEMAGICK, "-define bmp:subtype=RGB565 bmp:", 300, 124, 16},
      {PEER_IMAGEMAGICK, "-type palette bmp2:", 16, 12, 4},
      {PEER_IMAGEMAGICK, "-type truecolor bmp2:", 300, 12, 24},
      {PEER_IMAGEMAGICK, "-type palette -compress RLE bmp3:", 100, 40, 8},
      {PEER_GRAPHICSMAGICK, "-type palette bmp:", 16, 40, 4},
      {PEER_GRAPHICSMAGICK, "-type palette bmp2:", 200, 12, 8},
      {PEER_GRAPHICSMAGICK, "bmp2:", 300, 12, 24},
      {PEER_GRAPHICSMAGICK, "bmp3:", 300, 40, 24},
      {PEER_NETPBM, "ppmtobmp -os2", 2, 12, 1},
      {PEER_NETPBM, "ppmtobmp -os2", 16, 12, 4},
      {PEER_NETPBM, "ppmtobmp -os2", 200, 12, 8},
      {PEER_NETPBM, "ppmtobmp -os2 -bpp 24", 300, 12, 24},
      {PEER_NETPBM, "ppmtobmp -windows", 16, 40, 4},
      {PEER_NETPBM, "ppmtobmp -windows -bpp 24", 300, 40, 24},
      {PEER_PILLOW, "P", 256, 40, 8},
      {PEER_PILLOW, "RGB", 300, 40, 24},
  };
  bool any = false;
  for (const Case& c : cases) {
    // A writer that is not installed skips its cases; `any` remembers whether at least one was
    // tried.
    if (!Have_peer(c.Writer)) continue;
    any = true;
    SCOPED_TRACE(testing::Message() << Peer_name(c.Writer) << " " << c.Options << ", " << c.Colors << " colours");
    const int w = 19, h = 7;
    Bytes rgb = Case_rgb(w, h, c.Colors);
    if (c.Colors == 2) Make_two_level(&rgb);
    ASSERT_TRUE(Write_ppm(Path("in.ppm"), w, h, rgb));
    std::string out, options = c.Options, file = Path("theirs.bmp"), target = file;
    // The coder prefix goes with the output's name.
    const size_t space = options.rfind(' ');
    if (c.Writer == PEER_IMAGEMAGICK || c.Writer == PEER_GRAPHICSMAGICK) {
      // "-type palette bmp:" splits at its last space into the options "-type palette" and the
      // target "bmp:" plus the path. "bmp2:" has no space, so it is all prefix and the options
      // become empty. Netpbm and Pillow get their options whole and the bare path.
      target = options.substr(space == std::string::npos ? 0 : space + 1) + file;
      options = space == std::string::npos ? "" : options.substr(0, space);
    }
    ASSERT_EQ(Peer_write(c.Writer, Path("in.ppm"), target, options, &out), 0) << out;
    Bytes theirs = Read_file(file);
    // Makes sure that the header fields read next are inside the file.
    ASSERT_GT(theirs.size(), 30u);
    // Confirms that the writer really made the header and depth the case is listed for; otherwise
    // a change in its defaults would quietly leave a header untested.
    EXPECT_EQ(Le32(theirs, 14), (uint32_t)c.Info_size);
    // The bit count is at 14 + 4 + 2 + 2 + 2 = 24 after the short 16-bit fields of the 12-byte
    // header, and at 14 + 4 + 4 + 4 + 2 = 28 in the longer ones.
    EXPECT_EQ(theirs[c.Info_size == 12 ? 24 : 28], c.Bits);
    // The reference is the writer's own decoding and not the source triplets, because the writer
    // may have lost colour itself, as with RGB565.
    Bytes decoded = Peer_rgb(c.Writer, file, w, h, &out);
    ASSERT_FALSE(decoded.empty()) << out;
    Set_main_picture(8, 8, Bytes(64, 0));
    if (c.Bits > 8) {
      // True colour is compared before the reduction, which is not exact.
      // Widening 5 and 6 bits to 8, the decoders differ by one: ours
      // rounds, ImageMagick repeats the top bits, Pillow truncates.
      Bytes ours = Load_rgb(theirs);
      ASSERT_EQ(ours.size(), decoded.size());
      int worst = 0;
      for (size_t i = 0; i < ours.size(); i++) worst = std::max(worst, std::abs(ours[i] - decoded[i]));
      // The value 3 of 5 bits shows the allowed step: rounding gives (3 * 255 + 15) / 31 = 25,
      // repeating the top bits gives 24. The other depths must agree exactly.
      EXPECT_LE(worst, c.Bits == 16 ? 1 : 0);
      ASSERT_EQ(Load_picture_file(file.c_str(), true), 0);
    } else {
      ASSERT_EQ(Load_picture_file(file.c_str(), true), 0);
      EXPECT_EQ(Main_page.Width, w);
      EXPECT_EQ(Main_page.Height, h);
      EXPECT_TRUE(Main_rgb() == decoded);
    }
    const int status = Program_convert(file, Path("out.png"), &out);
    // A negative status is passed over, and any other must be 0.
    if (status >= 0) { EXPECT_EQ(status, 0) << out; }
  }
  // Without this a machine with none of the writers would report a pass though nothing was
  // compared.
  if (!any) GTEST_SKIP() << "no other program writes BMP here";
}

}  // namespace
