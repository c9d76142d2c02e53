// LBM: the saved file's layout and ByteRun1 packing, round trips, interleaved
// and chunky files of every plane count, packed and not, mask planes,
// Extra-Half-Brite and hold-and-modify palettes, chunk order, and files
// exchanged with netpbm and the command-line conversion.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings.h"
#include "display/screen.h"
#include "app/convert.h"
#include "files/file_io.h"
#include "files/format.h"
#include "files/formats/lbm.h"
#include "history/backup.h"
#include "platform/platform.h"
#include "tests/support/fixtures.h"
#include "tests/support/interop.h"

namespace {

typedef std::vector<byte> Bytes;

// One IFF chunk with its pad byte.
Bytes Chunk(const char* id, const Bytes& data) {
  Bytes c(id, id + 4);
  Put_be32(c, (uint32_t)data.size());
  c.insert(c.end(), data.begin(), data.end());
  if (data.size() & 1) c.push_back(0);
  return c;
}

// The FORM size counts the four type letters and the chunks but not the eight bytes before them,
// so it is the file's length minus 8. An odd chunk's pad byte is counted here although the chunk's
// own size leaves it out.
Bytes Form(const char* type, const std::vector<Bytes>& chunks) {
  Bytes body(type, type + 4);
  for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
  Bytes f = {'F', 'O', 'R', 'M'};
  Put_be32(f, (uint32_t)body.size());
  f.insert(f.end(), body.begin(), body.end());
  return f;
}

// The defaults describe an unpacked 8 x 4 picture of 8 planes, so a test sets just the fields it
// is about. The page size differs from the 640 x 480 that the fixture gives the screen, which lets
// a test tell a value read from the file from the program's own.
struct Bmhd_spec {
  int Width = 8, Height = 4, Planes = 8, Masking = 0, Compression = 0, Back = 0, Page_width = 320, Page_height = 200;
};

// The data comes to the 20 bytes a BMHD holds. `Back` goes into the high byte of its two-byte
// field, the same place the saved file's test looks for it.
Bytes Bmhd(const Bmhd_spec& s) {
  Bytes b;
  Put_be16(b, s.Width);
  Put_be16(b, s.Height);
  Put_be16(b, 0);
  Put_be16(b, 0);
  b.insert(b.end(), {(byte)s.Planes, (byte)s.Masking, (byte)s.Compression, 0, (byte)s.Back, 0, 1, 1});
  Put_be16(b, s.Page_width);
  Put_be16(b, s.Page_height);
  return Chunk("BMHD", b);
}

// Three bytes a colour, so an odd number of colours makes an odd-sized chunk and relies on Chunk
// for the pad byte.
Bytes Cmap(const std::vector<Rgb>& colors) {
  Bytes b;
  for (const Rgb& c : colors) b.insert(b.end(), {c.R, c.G, c.B});
  return Chunk("CMAP", b);
}

// Each entry depends on its index alone, so a shorter map is the start of a longer one and a test
// can call this again to get the expected colour. The red values of up to 256 entries all differ,
// because 37 is odd; entry 3 is 116, 191, 33.
std::vector<Rgb> Colors(int n) {
  std::vector<Rgb> c;
  for (int i = 0; i < n; i++) c.push_back({(byte)(i * 37 + 5), (byte)(200 - i * 3), (byte)(i * 11)});
  return c;
}

// Interleaved rows: each plane a whole number of 16-bit words, plus a mask
// plane of `mask_fill` bytes when asked.
Bytes Planar_rows(const Bytes& pixels, int width, int height, int planes, bool mask, byte mask_fill = 0xA5) {
  // Width 13 gives 2 bytes, 16 gives 2 and 33 gives 6.
  int stride = (width + 15) / 16 * 2;
  Bytes out;
  for (int y = 0; y < height; y++) {
    for (int p = 0; p < planes; p++) {
      // Starting from zeros leaves the bits past the width clear. The leftmost pixel goes into the
      // highest bit of the first byte, and plane 0 carries the lowest bit of the pixel value.
      Bytes plane(stride, 0);
      for (int x = 0; x < width; x++)
        if ((pixels[(size_t)y * width + x] >> p) & 1) plane[x / 8] |= (byte)(0x80 >> (x % 8));
      out.insert(out.end(), plane.begin(), plane.end());
    }
    // The mask follows the colour planes of its row. Its fill is not zero, so a loader that took
    // it for picture data would produce wrong pixels.
    if (mask) out.insert(out.end(), (size_t)stride, mask_fill);
  }
  return out;
}

// Chunky rows of the width rounded up to even.
Bytes Chunky_rows(const Bytes& pixels, int width, int height) {
  Bytes out;
  for (int y = 0; y < height; y++) {
    out.insert(out.end(), pixels.begin() + (size_t)y * width, pixels.begin() + (size_t)(y + 1) * width);
    // The pad byte has a value of its own, so a reader that does not skip it gets a wrong pixel
    // and shifts every row after it.
    if (width & 1) out.push_back(0x77);
  }
  return out;
}

// A plain ByteRun1 packer, independent of the program's: runs of 2 or more
// repeat, the rest literal; each row packed on its own.
Bytes Pack(const Bytes& rows, size_t row_bytes) {
  // The size of `rows` has to be a multiple of `row_bytes`, since the end of the last row is not
  // clamped.
  Bytes out;
  for (size_t start = 0; start < rows.size(); start += row_bytes) {
    size_t i = start, end = start + row_bytes;
    while (i < end) {
      size_t r = 1;
      while (i + r < end && r < 128 && rows[i + r] == rows[i]) r++;
      if (r >= 2) {
        // A run of r bytes has the count 257 - r: 2 gives 255 and 128 gives 129. The cap of 128
        // keeps the count byte 128 out of the output; that value has a test of its own.
        out.push_back((byte)(257 - r));
        out.push_back(rows[i]);
        i += r;
        continue;
      }
      // The literal stops before the next equal pair, even a lone one. 1, 2, 2, 3 becomes 0 1, 255
      // 2, 0 3 here, while the program writes one literal of four, so the loader gets to read
      // packings its own saver would not make.
      size_t j = i;
      while (j < end && j - i < 128 && !(j + 1 < end && rows[j + 1] == rows[j])) j++;
      if (j == i) j++;
      // A literal of n bytes has the count n - 1, so 1 to 128 bytes map to 0 to 127.
      out.push_back((byte)(j - i - 1));
      out.insert(out.end(), rows.begin() + i, rows.begin() + j);
      i = j;
    }
  }
  return out;
}

// Tests feed the loader either files built by the helpers above, through Load_bytes, or files the
// program saved itself, through Save. The base fixture supplies the directory and the picture
// helpers.
class Lbm_test : public Files_test {
 protected:
  // The screen size is set after the base class has done its own set-up. It ends up in the page
  // size of saved files, where the tests look for 640 x 480.
  void SetUp() override {
    Files_test::SetUp();
    Screen_width = 640;
    Screen_height = 480;
  }
  // Returns the loader's result: 0 on success, 1 for a refused header and 2 for bad or missing
  // picture data, as the tests below expect.
  int Load_bytes(const Bytes& file) {
    Write_file(Path("in.lbm"), file);
    return Load_picture_file(Path("in.lbm").c_str(), true);
  }
  Bytes Save(const std::string& name) { return Save_as(name, FORMAT_LBM); }
  void Make_picture(int width, int height, uint32_t seed) { Make_noise_picture(width, height, seed); }
  // The packed rows of a file this program wrote.
  static Bytes Body(const Bytes& f) { return Bytes(f.begin() + 824, f.begin() + 824 + Be32(f, 820)); }
};

TEST_F(Lbm_test, SavedFileIsAChunkyEightPlanePackedPicture) {
  // 320 x 200 packs to an even body, 3 x 3 (three literal rows of 5 bytes) to an odd one.
  for (auto [w, h] : std::vector<std::pair<int, int>>{{320, 200}, {3, 3}}) {
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    Make_picture(w, h, 7);
    // One colour packs each row into 6 bytes; rows 1, 2, 3 (and the
    // padding 3) into 5.
    for (int i = 0; i < w * h; i++) Main_page.Pixels[i] = w == 3 ? (byte)(i % 3 + 1) : 42;
    Back_color = 9;
    Bytes f = Save("s.lbm");
    // Fatal on purpose: the checks below index the file at fixed offsets up to the start of the
    // body.
    ASSERT_GT(f.size(), 824u);
    EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "FORM");
    EXPECT_EQ(std::string(f.begin() + 8, f.begin() + 16), "PBM BMHD");
    EXPECT_EQ(Be32(f, 16), 20u);
    // The BMHD data starts at 20, after 12 bytes of FORM header and the chunk's own 8.
    const byte* b = &f[20];
    EXPECT_EQ((b[0] << 8) | b[1], w);
    EXPECT_EQ((b[2] << 8) | b[3], h);
    EXPECT_EQ(b[8], 8);   // planes
    EXPECT_EQ(b[9], 0);   // masking
    EXPECT_EQ(b[10], 1);  // ByteRun1
    EXPECT_EQ(b[12], 9);  // the background colour, high byte of its field
    EXPECT_EQ(b[13], 0);
    EXPECT_EQ((b[16] << 8) | b[17], 640);
    EXPECT_EQ((b[18] << 8) | b[19], 480);
    EXPECT_EQ(std::string(f.begin() + 40, f.begin() + 44), "CMAP");
    EXPECT_EQ(Be32(f, 44), 768u);
    // The palette is compared as raw bytes, which relies on its 256 entries lying in memory as 768
    // bytes of red, green, blue.
    EXPECT_EQ(memcmp(&f[48], Main_page.Palette, 768), 0);
    EXPECT_EQ(std::string(f.begin() + 816, f.begin() + 820), "BODY");
    uint32_t body = Be32(f, 820);
    EXPECT_EQ(body % 2 == 1, w == 3);
    // The chunk size gives the packed length without the pad byte, so the file is one byte longer
    // than the sizes add up to when the body is odd.
    EXPECT_EQ(f.size(), 824 + body + (body & 1));
    EXPECT_EQ(Be32(f, 4), f.size() - 8);
    if (body & 1) { EXPECT_EQ(f.back(), 0); }
  }
}

// Each expected body is written out byte by byte, because a round trip would also accept a
// different but valid packing. 320 equal pixels split into runs of 128, 128 and 64, with counts
// 129, 129 and 193. A single pixel of 6 is padded to two and so becomes a run.
TEST_F(Lbm_test, RowsPackAsTheRunRulesSay) {
  struct Case {
    Bytes Row, Packed;
  };
  Bytes one_color(320, 42), literal_200, long_literal;
  for (int i = 0; i < 200; i++) literal_200.push_back((byte)i);
  const Case cases[] = {
      {one_color, {129, 42, 129, 42, 193, 42}},
      {{1, 2, 3, 4}, {3, 1, 2, 3, 4}},
      {{5, 5}, {255, 5}},
      {{1, 2, 2, 2}, {0, 1, 254, 2}},
      {{1, 2, 2, 3}, {3, 1, 2, 2, 3}},  // a pair stays literal
      {{7, 7, 7, 1}, {254, 7, 0, 1}},
      {{4, 8, 9}, {3, 4, 8, 9, 9}},  // the padding pixel repeats the last
      {{6}, {255, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Row));
    Set_main_picture((int)c.Row.size(), 1, c.Row);
    EXPECT_EQ(Body(Save("r.lbm")), c.Packed);
  }
  // Literals longer than 128 split; each row is packed on its own.
  Bytes two_rows = literal_200;
  two_rows.insert(two_rows.end(), literal_200.begin(), literal_200.end());
  Set_main_picture(200, 2, two_rows);
  // The 200 values all differ, so there is no run to find: 127 announces 128 literal bytes and 71
  // the remaining 72.
  Bytes expected = {127};
  expected.insert(expected.end(), literal_200.begin(), literal_200.begin() + 128);
  expected.push_back(71);
  expected.insert(expected.end(), literal_200.begin() + 128, literal_200.end());
  Bytes both = expected;
  both.insert(both.end(), expected.begin(), expected.end());
  EXPECT_EQ(Body(Save("l.lbm")), both);
}

TEST_F(Lbm_test, RoundTripsKeepPixelsPaletteSizeAndBackground) {
  for (auto [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {3, 5}, {37, 23}, {129, 3}, {320, 200}}) {
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    // The lower half keeps its noise and the upper half becomes one colour. At 37 x 23 that is 425
    // pixels, 11 full rows and 18 pixels of the next, so one row mixes a run with noise.
    Make_picture(w, h, w * 31 + h);
    // Long runs too, crossing 128 and the row ends.
    for (int i = 0; i < w * h / 2; i++) Main_page.Pixels[i] = 200;
    Bytes pixels = Main_pixels();
    Palette palette;
    memcpy(palette, Main_page.Palette, sizeof(palette));
    Back_color = 77;
    Save("rt.lbm");
    // Size, pixels, palette and background are all overwritten, so what is checked after the load
    // can only have come from the file.
    Set_main_picture(8, 8, Bytes(64, 1));
    memset(Main_page.Palette, 0, sizeof(Main_page.Palette));
    Back_color = 0;
    ASSERT_EQ(Load_picture_file(Path("rt.lbm").c_str(), true), 0);
    EXPECT_EQ(Main_page.Width, w);
    EXPECT_EQ(Main_page.Height, h);
    EXPECT_EQ(Main_page.File_format, FORMAT_LBM);
    EXPECT_TRUE(Main_pixels() == pixels);
    EXPECT_EQ(memcmp(Main_page.Palette, palette, sizeof(palette)), 0);
    EXPECT_EQ(Back_color, 77);
    EXPECT_EQ(File_screen_width, 640);
    EXPECT_EQ(File_screen_height, 480);
  }
}

// The widths cover a partly used word (13), an exact one (16) and one pixel into a third word
// (33).
TEST_F(Lbm_test, InterleavedFilesOfEveryPlaneCount) {
  for (int planes = 1; planes <= 8; planes++)
    for (int compression : {0, 1})
      for (bool mask : {false, true})
        for (int w : {13, 16, 33}) {
          SCOPED_TRACE(testing::Message() << planes << " planes, compression " << compression << (mask ? ", mask" : "")
                                          << ", width " << w);
          const int h = 5;
          // Values have to stay below 1 << planes, as higher bits would have no plane to be stored
          // in and could not come back.
          Bytes pixels = Noise((size_t)w * h, planes * 100 + w, 1 << planes);
          Bmhd_spec s;
          s.Width = w;
          s.Height = h;
          s.Planes = planes;
          s.Masking = mask ? 1 : 0;
          s.Compression = compression;
          Bytes rows = Planar_rows(pixels, w, h, planes, mask);
          // A packed row is all its planes together, mask included, so a run may cross from one
          // plane into the next. 8 planes and a mask at width 33 make 9 * 6 = 54 bytes.
          size_t row_bytes = (size_t)(planes + mask) * ((w + 15) / 16 * 2);
          // A full map of 1 << planes colours keeps the files of 6 and 8 planes plain; 32 or 16
          // entries for 6 planes, or 64 for 8, would choose another palette mode.
          std::vector<Rgb> colors = Colors(1 << planes);
          Bytes file = Form("ILBM", {Bmhd(s), Cmap(colors), Chunk("BODY", compression ? Pack(rows, row_bytes) : rows)});
          ASSERT_EQ(Load_bytes(file), 0);
          EXPECT_EQ(Main_page.Width, w);
          EXPECT_TRUE(Main_pixels() == pixels);
          EXPECT_EQ(Main_page.Palette[(1 << planes) - 1].R, colors.back().R);
          EXPECT_EQ(File_screen_width, 320);
        }
}

// Width 1 is the extreme case, where half of each stored row is padding; 7 packs as rows of 8, and
// 64 needs no padding.
TEST_F(Lbm_test, ChunkyFilesPackedAndNot) {
  for (int compression : {0, 1})
    for (int w : {1, 7, 64}) {
      SCOPED_TRACE(testing::Message() << "compression " << compression << ", width " << w);
      const int h = 4;
      Bytes pixels = Noise((size_t)w * h, w, 256);
      Bmhd_spec s;
      s.Width = w;
      s.Height = h;
      s.Compression = compression;
      Bytes rows = Chunky_rows(pixels, w, h);
      ASSERT_EQ(Load_bytes(Form("PBM ", {Bmhd(s), Cmap(Colors(256)),
                                         Chunk("BODY", compression ? Pack(rows, (w + 1) / 2 * 2) : rows)})),
                0);
      EXPECT_TRUE(Main_pixels() == pixels);
    }
}

// Six of the ten repeats are lost, and decoding goes on with the byte after the run. Chunky files
// are treated more leniently here than interleaved ones, where a run past the row is expected to
// give error 2.
TEST_F(Lbm_test, ChunkyRunPastTheRowEndIsDroppedAndTheNextRowStartsAfresh) {
  Bmhd_spec s;
  s.Width = 4;
  s.Height = 2;
  s.Compression = 1;
  // Row 0: a run of 10 (257 - 247) of colour 3; row 1: a literal 5, 6, 7, 8.
  Bytes body = {247, 3, 3, 5, 6, 7, 8};
  ASSERT_EQ(Load_bytes(Form("PBM ", {Bmhd(s), Cmap(Colors(256)), Chunk("BODY", body)})), 0);
  EXPECT_EQ(Main_pixels(), (Bytes{3, 3, 3, 3, 5, 6, 7, 8}));
}

// The run formula holds for 128 as well: 257 - 128 = 129. A reader that skipped this byte as a
// no-op would fail here.
TEST_F(Lbm_test, CountByte128RepeatsTheNextByte129Times) {
  Bmhd_spec s;
  s.Width = 129;
  s.Height = 1;
  s.Planes = 8;
  s.Compression = 1;
  // Chunky row of 130 bytes: the run fills 129, one literal byte the padding.
  ASSERT_EQ(Load_bytes(Form("PBM ", {Bmhd(s), Cmap(Colors(256)), Chunk("BODY", {128, 9, 0, 1})})), 0);
  EXPECT_EQ(Main_pixels(), Bytes(129, 9));
  // In an interleaved row of 8 planes of 144 bits (144 bytes), 128 then a
  // literal of 15 fills it exactly.
  s.Width = 144;
  // The count 14 stands for 15 literal bytes, and 129 + 15 = 144.
  Bytes body = {128, 0xFF, 14};
  body.insert(body.end(), 15, 0);
  ASSERT_EQ(Load_bytes(Form("ILBM", {Bmhd(s), Cmap(Colors(256)), Chunk("BODY", body)})), 0);
  Bytes expected(144, 0);
  for (int x = 0; x < 144; x++) {
    for (int p = 0; p < 8; p++) {
      // Each plane takes 18 bytes, so the 129 set bytes fill planes 0 to 6 and the first 3 bytes
      // of plane 7. Pixels 0 to 23 become 255 and the others 127.
      int byte_index = p * 18 + x / 8;
      if (byte_index < 129) expected[x] |= (byte)(1 << p);
    }
  }
  EXPECT_EQ(Main_pixels(), expected);
}

// Six planes with a map of 32 colours choose this mode without a CAMG chunk. Pixel values up to 63
// stay as they are; just the palette grows, entry 32 + i being half of entry i. Red 42 in entry 1
// gives 21 in entry 33.
TEST_F(Lbm_test, ExtraHalfBriteHalvesTheUpperColors) {
  Bmhd_spec s;
  s.Width = 16;
  s.Height = 4;
  s.Planes = 6;
  Bytes pixels = Noise(64, 3, 64);
  std::vector<Rgb> colors = Colors(32);
  ASSERT_EQ(Load_bytes(Form("ILBM", {Bmhd(s), Cmap(colors), Chunk("BODY", Planar_rows(pixels, 16, 4, 6, false))})), 0);
  EXPECT_TRUE(Main_pixels() == pixels);
  for (int i = 0; i < 32; i++) {
    EXPECT_EQ(Main_page.Palette[i].R, colors[i].R);
    EXPECT_EQ(Main_page.Palette[32 + i].R, colors[i].R >> 1) << i;
    EXPECT_EQ(Main_page.Palette[32 + i].G, colors[i].G >> 1) << i;
    EXPECT_EQ(Main_page.Palette[32 + i].B, colors[i].B >> 1) << i;
  }
}

// Hold-and-modify: the control bits are the top two planes.
TEST_F(Lbm_test, HoldAndModifyDecodesToTrueColour) {
  struct Case {
    int Planes, Entries;
  };
  for (Case c : {Case{6, 16}, Case{8, 64}}) {
    SCOPED_TRACE(testing::Message() << c.Planes << " planes");
    // Two planes are control bits, which leaves 4 data bits of 6 planes and 6 of 8.
    const int data_bits = c.Planes - 2, w = 8, h = 2;
    std::vector<Rgb> colors = Colors(c.Entries);
    // Row 0: base 3, modify blue, red, green, base 0, modify blue twice, base 1.
    auto v = [&](int control, int data) { return (byte)((control << data_bits) | data); };
    const int top = (1 << data_bits) - 1;
    Bytes pixels = {v(0, 3), v(1, top), v(2, 1), v(3, 2), v(0, 0), v(1, 0), v(1, 5), v(0, 1),
                    // Row 1 starts from entry 0's colour.
                    v(2, top), v(0, 2), v(3, 0), v(0, 0), v(0, 0), v(0, 0), v(0, 0), v(0, 0)};
    Bmhd_spec s;
    s.Width = w;
    s.Height = h;
    s.Planes = c.Planes;
    Bytes file = Form("ILBM", {Bmhd(s), Cmap(colors), Chunk("BODY", Planar_rows(pixels, w, h, c.Planes, false))});
    ASSERT_TRUE(Write_file(Path("ham.lbm"), file));
    FILE* f = fopen(Path("ham.lbm").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // Called directly, so that the true-colour buffer can be examined before the generic load
    // reduces it to a palette.
    Load_lbm_file(f, (int64_t)file.size());
    fclose(f);
    ASSERT_EQ(File_error, 0);
    ASSERT_TRUE(Rgb_buffer_used);
    // Widens a component to 8 bits by repeating its top bits below it, so that the highest value
    // reaches 255. With 4 bits, 5 gives 85; with 6 bits, 5 gives 20 and 63 gives 252 | 3 = 255.
    auto level = [&](int d) { return (byte)((d << (8 - data_bits)) | (d >> (2 * data_bits - 8))); };
    Rgb e[16];
    e[0] = colors[3];
    e[1] = {e[0].R, e[0].G, level(top)};
    e[2] = {level(1), e[1].G, e[1].B};
    e[3] = {e[2].R, level(2), e[2].B};
    e[4] = colors[0];
    e[5] = {e[4].R, e[4].G, level(0)};
    e[6] = {e[5].R, e[5].G, level(5)};
    e[7] = colors[1];
    // Red is replaced in entry 0's colour, not in e[7], which ended the row above. This is what
    // shows that nothing is held across rows.
    e[8] = {level(top), colors[0].G, colors[0].B};
    e[9] = colors[2];
    e[10] = {colors[2].R, level(0), colors[2].B};
    for (int i = 11; i < 16; i++) e[i] = colors[0];
    for (int i = 0; i < 16; i++) {
      EXPECT_EQ(Rgb_buffer[3 * i], e[i].R) << i;
      EXPECT_EQ(Rgb_buffer[3 * i + 1], e[i].G) << i;
      EXPECT_EQ(Rgb_buffer[3 * i + 2], e[i].B) << i;
    }
    // The direct call leaves the buffer to the test, which frees it and clears both globals so
    // that the next load starts without it.
    free(Rgb_buffer);
    Rgb_buffer = nullptr;
    Rgb_buffer_used = false;
    // Through the generic load the colours are reduced into a palette.
    ASSERT_EQ(Load_picture_file(Path("ham.lbm").c_str(), true), 0);
    EXPECT_EQ(Main_page.Width, w);
    EXPECT_EQ(Rgb_buffer, nullptr);
  }
}

// A map of fewer colours than the planes could index is a plain palette;
// the display-mode chunk, when there is one, says what the planes mean.
TEST_F(Lbm_test, DisplayModeOrColourCountChoosesThePaletteMode) {
  struct Case {
    int Planes, Entries;
    int Camg;  // -1: none
    bool True_color;
  };
  // Without CAMG the exact count decides: 16 colours for 6 planes or 64 for 8 mean
  // hold-and-modify, while 40 or 200 do not. With CAMG, bit 0x800 decides: it wins over the
  // half-brite count of 32, and its absence makes 6 planes with 16 colours plain. Five planes stay
  // a palette picture even with the bit set.
  const Case cases[] = {
      {8, 200, -1, false},  {6, 40, -1, false},    {6, 16, -1, true}, {8, 64, -1, true},
      {6, 32, 0x800, true}, {8, 256, 0x800, true}, {6, 16, 0, false}, {5, 32, 0x800, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Planes << " planes, " << c.Entries << " colours, mode " << c.Camg);
    Bmhd_spec s;
    s.Width = 16;
    s.Height = 2;
    s.Planes = c.Planes;
    // Pixels are kept below the number of entries, so each of them has a colour in the map.
    Bytes pixels = Noise(32, c.Entries, c.Entries);
    std::vector<Bytes> chunks = {Bmhd(s)};
    if (c.Camg >= 0) {
      Bytes mode;
      Put_be32(mode, (uint32_t)c.Camg);
      chunks.push_back(Chunk("CAMG", mode));
    }
    chunks.push_back(Cmap(Colors(c.Entries)));
    chunks.push_back(Chunk("BODY", Planar_rows(pixels, 16, 2, c.Planes, false)));
    Bytes file = Form("ILBM", chunks);
    Write_file(Path("m.lbm"), file);
    FILE* f = fopen(Path("m.lbm").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    Load_lbm_file(f, (int64_t)file.size());
    fclose(f);
    ASSERT_EQ(File_error, 0);
    EXPECT_EQ(Rgb_buffer_used, c.True_color);
    // Palette indexes can be compared just for the plain pictures; the others end up in the RGB
    // buffer.
    if (!c.True_color) { EXPECT_TRUE(Main_pixels() == pixels); }
    free(Rgb_buffer);
    Rgb_buffer = nullptr;
    Rgb_buffer_used = false;
  }
}

// Four chunks before the body have odd sizes. If the pad byte of any of them were not skipped, the
// next chunk's id would be read one byte off.
TEST_F(Lbm_test, OtherChunksAreSkippedAndLongerHeadersAndMapsPassed) {
  Bmhd_spec s;
  s.Width = 6;
  s.Height = 2;
  Bytes pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  Bytes bmhd = Bmhd(s);
  // A BMHD of 21 bytes (with its pad), an odd-length annotation, a CMAP of
  // 2 entries and one stray byte.
  Bytes long_bmhd(bmhd.begin() + 8, bmhd.end());
  long_bmhd.push_back(0xEE);
  Bytes cmap = {10, 20, 30, 40, 50, 60, 99};
  Bytes file = Form("PBM ", {Chunk("BMHD", long_bmhd), Chunk("ANNO", {'h', 'i', '!'}), Chunk("CAMG", {0, 0, 0, 0}),
                             Chunk("CMAP", cmap), Chunk("DPPS", Bytes(11, 1)), Chunk("BODY", pixels)});
  ASSERT_EQ(Load_bytes(file), 0);
  EXPECT_EQ(Main_pixels(), pixels);
  EXPECT_EQ(Main_page.Palette[1].B, 60);
}

TEST_F(Lbm_test, PaletteEntriesTheFileLeavesOutFollowClearPalette) {
  Bmhd_spec s;
  s.Planes = 2;
  // Two planes and four colours: the file defines entries 0 to 3 and says nothing about 4 to 255.
  Bytes file = Form("ILBM", {Bmhd(s), Cmap(Colors(4)), Chunk("BODY", Planar_rows(Bytes(32, 3), 8, 4, 2, false))});
  for (int clear : {1, 0}) {
    Settings.Clear_palette = clear;
    // Refilled for each setting, because the load before has changed the palette. With clearing on
    // the entries left out become black, with it off they keep 1, 2, 3.
    for (int i = 0; i < 256; i++) Main_page.Palette[i] = {1, 2, 3};
    ASSERT_EQ(Load_bytes(file), 0);
    EXPECT_EQ(Main_page.Palette[3].R, Colors(4)[3].R);
    EXPECT_EQ(Main_page.Palette[4].R, clear ? 0 : 1);
    EXPECT_EQ(Main_page.Palette[255].B, clear ? 0 : 3);
  }
}

// Error 1 stands for a header or colour map that is refused, error 2 for a body that is missing,
// comes too early or cannot be read to its end.
TEST_F(Lbm_test, BrokenStructuresGiveTheirErrors) {
  Bmhd_spec ok;
  Bytes body = Chunky_rows(Bytes(32, 1), 8, 4);
  Bytes bmhd = Bmhd(ok), cmap = Cmap(Colors(256)), data = Chunk("BODY", body);
  auto with = [](Bmhd_spec s) { return Bmhd(s); };
  Bmhd_spec zero_width = ok, zero_height = ok, zero_planes = ok, nine_planes = ok;
  zero_width.Width = 0;
  zero_height.Height = 0;
  zero_planes.Planes = 0;
  nine_planes.Planes = 9;
  Bytes cut_body = data;
  // The chunk still announces 32 bytes but 27 follow, so the file ends inside the last row.
  cut_body.resize(cut_body.size() - 5);
  // A packed interleaved row of 8 planes of 2 bytes whose run goes past it.
  Bmhd_spec packed = ok;
  packed.Compression = 1;
  struct Case {
    const char* What;
    Bytes File;
    int Error;
  };
  // The packed bodies are judged against a 16-byte interleaved row: count 240 is a run of 17, and
  // a count of 30 asks for 31 literal bytes. In 255, 1, 255 the second run has no value byte.
  const Case cases[] = {
      {"no FORM", Bytes{'F', 'O', 'R', 'N', 0, 0, 0, 4, 'P', 'B', 'M', ' '}, 1},
      {"other type", Form("ANIM", {bmhd, cmap, data}), 1},
      {"no BMHD", Form("PBM ", {cmap, data}), 1},
      {"short BMHD", Form("PBM ", {Chunk("BMHD", Bytes(10, 1))}), 1},
      {"zero width", Form("PBM ", {with(zero_width), cmap, data}), 1},
      {"zero height", Form("PBM ", {with(zero_height), cmap, data}), 1},
      {"zero planes", Form("PBM ", {with(zero_planes), cmap, data}), 1},
      {"nine interleaved planes", Form("ILBM", {with(nine_planes), cmap, data}), 1},
      {"no CMAP", Form("PBM ", {bmhd, data}), 1},
      {"one colour", Form("PBM ", {bmhd, Cmap(Colors(1)), data}), 1},
      {"257 colours", Form("PBM ", {bmhd, Cmap(Colors(257)), data}), 1},
      {"short CMAP", Form("PBM ", {bmhd, Bytes{'C', 'M', 'A', 'P', 0, 0, 3, 0, 1, 2, 3}}), 1},
      {"no BODY", Form("PBM ", {bmhd, cmap}), 2},
      {"CMAP after BODY", Form("ILBM", {bmhd, data, cmap}), 2},
      {"short rows", Form("PBM ", {bmhd, cmap, cut_body}), 2},
      {"packed data ends", Form("PBM ", {with(packed), cmap, Chunk("BODY", {255, 1, 255})}), 2},
      {"run past an interleaved row", Form("ILBM", {with(packed), cmap, Chunk("BODY", {240, 1})}), 2},
      {"literal past an interleaved row", Form("ILBM", {with(packed), cmap, Chunk("BODY", Bytes(40, 30))}), 2},
  };
  for (const Case& c : cases) {
    Set_main_picture(8, 8, Bytes(64, 4));
    // Comparing the pointer shows that the page was not replaced at all, which equal contents
    // alone would not prove.
    byte* before = Main_page.Pixels;
    // The format's own loader: other formats' tests could claim such files.
    Write_file(Path("bad.lbm"), c.File);
    Load_lbm(Path("bad.lbm").c_str());
    EXPECT_EQ(File_error, c.Error) << c.What;
    // A header refused leaves the picture as it was.
    if (c.Error == 1 || std::string(c.What) == "no BODY" || std::string(c.What) == "CMAP after BODY") {
      EXPECT_EQ(Main_page.Pixels, before) << c.What;
    }
  }
}

// The body holds two of the three rows. The load reports error 2, yet the new picture stays with
// its full size, and the row that was not read is 0.
TEST_F(Lbm_test, DamagedBodyKeepsTheRowsBeforeIt) {
  Bmhd_spec s;
  s.Width = 4;
  s.Height = 3;
  Bytes rows = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_EQ(Load_bytes(Form("PBM ", {Bmhd(s), Cmap(Colors(256)), Chunk("BODY", rows)})), 2);
  EXPECT_EQ(Main_pixels(), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0}));
}

TEST_F(Lbm_test, PictureTooLargeFailsAndKeepsTheOldFile) {
  Make_picture(5, 2, 1);
  Save("keep.lbm");
  Bytes old = Read_file(Path("keep.lbm"));
  // One more than the 65535 that the header's 16-bit width can hold.
  Set_main_picture(65536, 1, Bytes(65536, 3));
  Main_page.File_format = FORMAT_LBM;
  EXPECT_EQ(Save_picture_file(Path("keep.lbm").c_str(), true), 1);
  EXPECT_TRUE(Read_file(Path("keep.lbm")) == old);
  // A single directory entry shows that the failed save left no partial or temporary file beside
  // the old one.
  EXPECT_EQ(List_directory(Dir).size(), 1u);
}

// A refused picture leaves the page, its palette and the background colour
// as they were, whatever the file's colour map said.
TEST_F(Lbm_test, RefusedPictureKeepsThePalette) {
  // 65535 x 65535 pixels need about 4 GB, far over this limit. The body is also much too short,
  // which would be error 2, so getting 1 shows that the size is refused before any row is read.
  Available_memory_override = 64 << 20;
  Bmhd_spec s;
  s.Width = s.Height = 65535;
  s.Back = 99;
  for (int i = 0; i < 256; i++) Main_page.Palette[i] = {1, 2, 3};
  byte* pixels = Main_page.Pixels;
  EXPECT_EQ(Load_bytes(Form("PBM ", {Bmhd(s), Cmap(Colors(256)), Chunk("BODY", Bytes(10, 0))})), 1);
  Available_memory_override = -1;
  EXPECT_EQ(Main_page.Pixels, pixels);
  EXPECT_EQ(Main_page.Palette[0].R, 1);
  EXPECT_EQ(Main_page.Palette[255].B, 3);
  EXPECT_EQ(Back_color, 0);
}

TEST_F(Lbm_test, LoadsIntoTheBrush) {
  Make_picture(11, 6, 5);
  Check_loads_into_brush("b.lbm", FORMAT_LBM);
}

TEST_F(Lbm_test, ConvertsToAndFromOtherFormats) {
  Make_picture(37, 23, 11);
  // A fatal assertion inside the helper returns from the helper alone; the wrapper makes it end
  // this test too.
  ASSERT_NO_FATAL_FAILURE(Check_converts_through_png("a.lbm"));
  EXPECT_EQ(Format_for_extension("x.pbm"), FORMAT_LBM);
}

// ---------------------------------------------------------------- netpbm
TEST_F(Lbm_test, OurFilesDecodeWithNetpbm) {
  if (!Have_program("ilbmtoppm")) GTEST_SKIP() << "netpbm's ilbmtoppm is not installed";
  // netpbm reads chunky rows of an odd width without their pad byte, so
  // only even widths can be exchanged.
  for (auto [w, h] : std::vector<std::pair<int, int>>{{38, 23}, {2, 1}, {320, 200}, {4, 3}}) {
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    Make_picture(w, h, w + h);
    // Taken as RGB because a PPM has no palette: colours can be compared, indexes cannot.
    Bytes expected = Main_rgb();
    Save("ours.lbm");
    std::string out;
    // The order of the redirections matters: error output goes to the captured text first, and
    // then the picture goes to the file. Reversed, messages would end up in the PPM.
    ASSERT_EQ(Run_command("ilbmtoppm '" + Path("ours.lbm") + "' 2>&1 > '" + Path("ours.ppm") + "'", &out), 0) << out;
    int pw = 0, ph = 0;
    Bytes rgb = Read_ppm(Path("ours.ppm"), &pw, &ph);
    EXPECT_EQ(pw, w);
    EXPECT_EQ(ph, h);
    EXPECT_TRUE(rgb == expected);
  }
}

TEST_F(Lbm_test, NetpbmFilesLoad) {
  if (!Have_program("ppmtoilbm")) GTEST_SKIP() << "netpbm's ppmtoilbm is not installed";
  struct Case {
    int Width, Height, Colors;
    const char* Options;
  };
  // The options switch packing off or raise the plane limit, so that the loader meets both body
  // forms and various depths.
  const Case cases[] = {
      {13, 5, 2, ""},
      {31, 17, 16, "-cmethod none"},
      {40, 9, 5, ""},
      {33, 21, 200, "-maxplanes 8"},
      {64, 3, 256, "-maxplanes 8 -cmethod none"},
      {20, 20, 40, "-maxplanes 8"},
      {9, 4, 33, "-maxplanes 6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Colors << " colours " << c.Options);
    Bytes k = Noise((size_t)c.Width * c.Height, c.Width + c.Colors, c.Colors);
    Bytes rgb;
    // Multiplying by an odd number keeps the reds of different indexes apart, so the picture has
    // no more than `Colors` colours and none of them merge.
    for (byte i : k) rgb.insert(rgb.end(), {(byte)(i * 67 + 1), (byte)(i * 29 + 3), (byte)(255 - i)});
    ASSERT_TRUE(Write_ppm(Path("in.ppm"), c.Width, c.Height, rgb));
    ASSERT_EQ(Run_command(std::string("ppmtoilbm ") + c.Options + " '" + Path("in.ppm") + "' > '" + Path("nb.lbm") +
                          "' 2>/dev/null"),
              0);
    ASSERT_EQ(Load_picture_file(Path("nb.lbm").c_str(), true), 0);
    EXPECT_EQ(Main_page.Width, c.Width);
    EXPECT_EQ(Main_page.Height, c.Height);
    // Compared as RGB, since the order of the palette is netpbm's choice.
    EXPECT_TRUE(Main_rgb() == rgb);
  }
}

TEST_F(Lbm_test, NetpbmHoldAndModifyFilesDecodeAsNetpbmDoes) {
  if (!Have_program("ppmtoilbm") || !Have_program("ilbmtoppm")) GTEST_SKIP() << "netpbm is not installed";
  const int w = 45, h = 7;
  Bytes rgb;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) rgb.insert(rgb.end(), {(byte)(x * 5), (byte)(y * 30), (byte)((x * y * 7) & 255)});
  ASSERT_TRUE(Write_ppm(Path("in.ppm"), w, h, rgb));
  for (const char* mode : {"-ham6", "-ham8"}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(Run_command(std::string("ppmtoilbm ") + mode + " '" + Path("in.ppm") + "' > '" + Path("ham.lbm") +
                          "' 2>/dev/null"),
              0);
    std::string out;
    ASSERT_EQ(Run_command("ilbmtoppm '" + Path("ham.lbm") + "' 2>&1 > '" + Path("ham.ppm") + "'", &out), 0) << out;
    int pw = 0, ph = 0;
    Bytes theirs = Read_ppm(Path("ham.ppm"), &pw, &ph);
    // The loop below indexes both pictures by the same count, so a size mismatch has to stop the
    // test here.
    ASSERT_EQ(theirs.size(), rgb.size());
    Bytes file = Read_file(Path("ham.lbm"));
    FILE* f = fopen(Path("ham.lbm").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    Load_lbm_file(f, (int64_t)file.size());
    fclose(f);
    ASSERT_EQ(File_error, 0);
    ASSERT_TRUE(Rgb_buffer_used);
    // netpbm widens a component by shifting, this program by repeating the
    // bits (so that the top value is 255): the top bits agree.
    const int shift = std::string(mode) == "-ham6" ? 4 : 2;
    int differing = 0;
    // Differences are counted so that a bad decode gives one failure instead of up to 945.
    for (size_t i = 0; i < rgb.size(); i++) differing += (Rgb_buffer[i] >> shift) != (theirs[i] >> shift);
    EXPECT_EQ(differing, 0);
    free(Rgb_buffer);
    Rgb_buffer = nullptr;
    Rgb_buffer_used = false;
  }
}

}  // namespace
