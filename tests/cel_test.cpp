// CEL: both kinds of cel, the choice between them on saving and the crop
// of the "KiSS" kind, offsets on loading, the palette left alone, damage,
// and a conversion from the command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/convert.h"
#include "files/file_io.h"
#include "files/format.h"
#include "files/formats/cel.h"
#include "history/backup.h"
#include "tests/support/fixtures.h"
#include "display/hooks.h"

namespace {

// Builds a "KiSS" cel: a 32-byte header with the size at bytes 8 and 10 and the offsets at 12 and
// 14, all 16-bit little-endian, then the data as given. Bytes not set here stay zero. Nothing
// checks that the data fits the size, so a test can ask for a file that ends early.
std::vector<byte> Kiss_cel(int bits, int width, int height, int x_offset, int y_offset, const std::vector<byte>& data) {
  std::vector<byte> f(32, 0);
  memcpy(f.data(), "KiSS", 4);
  f[4] = 32;
  f[5] = (byte)bits;
  Put_le16(&f[8], width);
  Put_le16(&f[10], height);
  Put_le16(&f[12], x_offset);
  Put_le16(&f[14], y_offset);
  f.resize(32 + data.size());
  std::copy(data.begin(), data.end(), f.begin() + 32);
  return f;
}

class Cel_test : public Files_test {
 protected:
  // The result is what the tests tell outcomes apart by: 0 for a good file, 1 for one refused with
  // the page untouched, 2 for one whose rows end early.
  int Load(const std::string& name) { return Load_picture_file(Path(name).c_str(), true); }
  std::vector<byte> Save(const std::string& name) {
    // The format has to be on the page before saving, since the save call itself is given only a
    // path.
    Main_page.File_format = FORMAT_CEL;
    EXPECT_EQ(Save_picture_file(Path(name).c_str(), true), 0);
    return Read_file(Path(name));
  }
};

// The old kind has no signature, so the file length must match exactly: two pixels share a byte
// and an odd width rounds up, giving 3 bytes for a row of 5. One byte less or more is refused.
TEST_F(Cel_test, OldKindIsRecognisedByItsSize) {
  struct Case {
    std::vector<byte> File;
    int Result;
  } cases[] = {
      {{5, 0, 3, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0},  // 5 x 3: 4 + 3 x 3 bytes
      {{5, 0, 3, 0, 1, 2, 3, 4, 5, 6, 7, 8}, 1},
      {{5, 0, 3, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 1},
      {{5, 0, 0, 0}, 1},  // four bytes are no cel
      {{0, 0, 3, 0, 1, 2, 3}, 1},
  };
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
    ASSERT_TRUE(Write_file(Path("t.cel"), cases[i].File));
    // The verdict comes back in the global File_error.
    Test_cel(Path("t.cel").c_str());
    EXPECT_EQ(File_error, cases[i].Result) << i;
  }
  ASSERT_TRUE(Write_file(Path("k.cel"), Kiss_cel(8, 1, 1, 0, 0, {1})));
  Test_cel(Path("k.cel").c_str());
  EXPECT_EQ(File_error, 0);
  std::vector<byte> palette_header = Kiss_cel(8, 1, 1, 0, 0, {1});
  // With 16 here the file fits neither kind: read as an old cel, "KiSS" would mean 26955 x 21331
  // pixels, far from its 33 bytes.
  palette_header[4] = 16;
  ASSERT_TRUE(Write_file(Path("k.cel"), palette_header));
  Test_cel(Path("k.cel").c_str());
  EXPECT_EQ(File_error, 1);
}

TEST_F(Cel_test, SixteenColoursSaveTheOldKind) {
  std::vector<byte> pixels = {1, 2, 3, 4, 5, 15, 0, 7, 8, 9, 10, 11, 12, 13, 14};
  Set_main_picture(5, 3, pixels);
  for (int i = 0; i < 256; i++) Main_page.Palette[i] = {(byte)i, 1, 2};
  std::vector<byte> f = Save("old.cel");
  // The left pixel takes the high half of each byte and each row starts on a new one, so 1 2 3 4 5
  // becomes 12 34 50 with the last low half zero.
  EXPECT_EQ(f, (std::vector<byte>{5, 0, 3, 0, 0x12, 0x34, 0x50, 0xF0, 0x78, 0x90, 0xAB, 0xCD, 0xE0}));
  // Another size, other pixels and another palette, so that nothing checked after loading can be
  // left over from before the save.
  Set_main_picture(8, 8, std::vector<byte>(64, 6));
  for (int i = 0; i < 256; i++) Main_page.Palette[i] = {9, 9, 9};
  ASSERT_EQ(Load("old.cel"), 0);
  EXPECT_EQ(Main_page.File_format, FORMAT_CEL);
  EXPECT_EQ(Main_page.Width, 5);
  EXPECT_EQ(Main_page.Height, 3);
  EXPECT_EQ(File_screen_width, 5);
  EXPECT_EQ(File_screen_height, 3);
  EXPECT_TRUE(Main_pixels() == pixels);
  EXPECT_EQ(Main_page.Palette[7].R, 9);  // a cel holds no palette
}

TEST_F(Cel_test, OneWideColourSavesACroppedKissCel) {
  std::vector<byte> pixels(20 * 10, 0);
  // Colours 16 and 200 do not fit in four bits, which rules out the old kind.
  pixels[5 * 20 + 7] = 16;
  pixels[8 * 20 + 2] = 1;
  pixels[3 * 20 + 10] = 200;
  pixels[9 * 20 + 19] = 4;
  Set_main_picture(20, 10, pixels);
  std::vector<byte> f = Save("new.cel");
  // The pixels that are not 0 span x 2 to 19 and y 3 to 9, hence 18 x 7 bytes after the header and
  // offsets 2 and 3.
  ASSERT_EQ(f.size(), 32u + 18 * 7);
  EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "KiSS");
  EXPECT_EQ(f[4], 32);
  EXPECT_EQ(f[5], 8);
  EXPECT_EQ(Get_le16(&f[8]), 18);
  EXPECT_EQ(Get_le16(&f[10]), 7);
  EXPECT_EQ(Get_le16(&f[12]), 2);
  EXPECT_EQ(Get_le16(&f[14]), 3);
  EXPECT_EQ(std::vector<byte>(f.begin() + 16, f.begin() + 32), std::vector<byte>(16, 0));
  EXPECT_EQ(f[32 + 0 * 18 + 8], 200);  // (10, 3) at the cel's (8, 0)
  EXPECT_EQ(f[32 + 2 * 18 + 5], 16);
  Set_main_picture(8, 8, std::vector<byte>(64, 6));
  ASSERT_EQ(Load("new.cel"), 0);
  // Offset plus size restores 20 x 10 because the pixel at (19, 9) holds the bottom right corner.
  EXPECT_EQ(Main_page.Width, 20);
  EXPECT_EQ(Main_page.Height, 10);
  EXPECT_TRUE(Main_pixels() == pixels);
}

// Sends what a loader delivers into a picture that is not cleared first.
std::vector<int> Delivered;
int Delivered_width = 0;
void Record_pixel(int x, int y, byte c) {
  // Testing x against the width matters: a pixel past the right edge would otherwise land in the
  // next row.
  if (x >= 0 && y >= 0 && x < Delivered_width && y * Delivered_width + x < (int)Delivered.size())
    Delivered[y * Delivered_width + x] = c;
}
void Record_prepare(int width, int height, int64_t, int) {
  Delivered_width = width;
  // -1 marks a pixel never sent, which no byte value can be mistaken for.
  Delivered.assign((size_t)width * height, -1);
}

TEST_F(Cel_test, OffsetsBecomeColourZeroAboveAndLeft) {
  for (int bits : {8, 4}) {
    SCOPED_TRACE(bits);
    std::vector<byte> data;
    for (int y = 0; y < 10; y++)
      for (int x = 0; x < (bits == 8 ? 10 : 5); x++) data.push_back(bits == 8 ? (byte)(1 + x + y) : (byte)(0x12 + y));
    ASSERT_TRUE(Write_file(Path("off.cel"), Kiss_cel(bits, 10, 10, 5, 2, data)));
    // Through a sink that starts from nothing, so the zeros must be sent.
    Upper_hooks.Preview_sink = Record_pixel;
    Upper_hooks.Preview_prepare = Record_prepare;
    Pixel_sink = Record_pixel;
    ASSERT_EQ(Load_picture_file(Path("off.cel").c_str(), false), 0);
    Pixel_sink = Picture_sink;
    Upper_hooks.Preview_sink = nullptr;
    Upper_hooks.Preview_prepare = nullptr;
    ASSERT_EQ(Delivered_width, 15);
    ASSERT_EQ(Delivered.size(), 15u * 12);
    EXPECT_EQ(File_screen_width, 15);
    EXPECT_EQ(File_screen_height, 12);
    for (int y = 0; y < 12; y++)
      for (int x = 0; x < 15; x++) {
        // For example, at 4 bits the first data byte 0x12 gives 1 at (5, 2) and 2 at (6, 2); at 8
        // bits the last pixel, (14, 11), is 1 + 9 + 9 = 19.
        int expected = y < 2 || x < 5 ? 0
                       : bits == 8    ? 1 + (x - 5) + (y - 2)
                       : (x - 5) % 2  ? (0x12 + y - 2) & 15
                                      : (0x12 + y - 2) >> 4;
        ASSERT_EQ(Delivered[y * 15 + x], expected) << x << "," << y;
      }
  }
}

TEST_F(Cel_test, OtherDepthsAndShortHeadersChangeNothing) {
  Set_main_picture(5, 5, std::vector<byte>(25, 6));
  // The same pointer afterwards shows that the file was refused before the page got new pixels.
  byte* before = Main_page.Pixels;
  for (int bits : {0, 1, 2, 16, 24, 32}) {
    ASSERT_TRUE(Write_file(Path("d.cel"), Kiss_cel(bits, 2, 2, 1, 1, std::vector<byte>(8, 1))));
    EXPECT_EQ(Load("d.cel"), 1) << bits;
    EXPECT_EQ(Main_page.Pixels, before);
  }
  std::vector<byte> cut = Kiss_cel(8, 2, 2, 0, 0, {});
  // One byte short of a whole header.
  cut.resize(31);
  ASSERT_TRUE(Write_file(Path("h.cel"), cut));
  EXPECT_EQ(Load("h.cel"), 1);
  EXPECT_EQ(Main_page.Pixels, before);
}

TEST_F(Cel_test, RowsEndingEarlyAreDamage) {
  // Six of the twelve bytes are there, so the second row stops halfway; what was read is kept and
  // the rest is 0.
  ASSERT_TRUE(Write_file(Path("cut.cel"), Kiss_cel(8, 4, 3, 0, 0, {1, 2, 3, 4, 5, 6})));
  EXPECT_EQ(Load("cut.cel"), 2);
  EXPECT_EQ(Main_pixels(), (std::vector<byte>{1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0}));
}

TEST_F(Cel_test, ConvertRoundTrip) {
  for (int colors : {16, 256}) {
    SCOPED_TRACE(colors);
    std::vector<byte> pixels = F_picture(33, 21);
    // Zero pixels stay zero, and the modulus keeps the 16-colour pass within four bits, so that it
    // saves the old kind.
    for (size_t i = 0; i < pixels.size(); i++)
      if (pixels[i]) pixels[i] = (byte)((pixels[i] * 5 + i) % colors);
    Set_main_picture(33, 21, pixels);
    Save("in.cel");
    ASSERT_EQ(Convert({Path("in.cel"), Path("mid.png")}), 0);
    ASSERT_EQ(Convert({Path("mid.png"), Path("back.cel")}), 0);
    // Comparing whole files also covers the kind chosen, the crop and the offsets, which must come
    // out the same after the PNG between.
    EXPECT_TRUE(Read_file(Path("in.cel")) == Read_file(Path("back.cel")));
    // Drops this pass's pages and sets up new backup lists, so the next colour count does not
    // build on them.
    Free_backup_lists();
    Blank_page(&Main_page);
    ASSERT_TRUE(Allocate_backup_lists(4, 8, 8));
  }
}

}  // namespace
