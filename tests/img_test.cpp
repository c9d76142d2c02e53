// IMG: the header layout, exact round trips of pixels and palette, the
// test's checks, rows that end early, and a conversion from the command line.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <string>
#include <vector>

#include "app/convert.h"
#include "core/version.h"
#include "files/file_io.h"
#include "files/format.h"
#include "files/formats/img.h"
#include "history/backup.h"
#include "tests/support/fixtures.h"

namespace {

// Builds a file byte by byte, without the saver, so the loading tests don't lean on the code that
// writes files. 896 bytes come before the pixels: 128 of header and 768 of palette. The pixels are
// appended as given and not checked against width times height, which lets a test pass too few.
std::vector<byte> Img_file(int width, int height, const std::vector<byte>& pixels) {
  std::vector<byte> f(896, 0);
  const byte signature[] = {0x01, 0x00, 0x47, 0x12, 0x6D, 0xB0};
  memcpy(f.data(), signature, 6);
  Put_le16(&f[6], width);
  Put_le16(&f[8], height);
  // Byte i holds i * 5 modulo 256, so the red of entry 1, byte 3, is 15.
  for (int i = 0; i < 768; i++) f[128 + i] = (byte)(i * 5);
  f.insert(f.end(), pixels.begin(), pixels.end());
  return f;
}

class Img_test : public Files_test {
 protected:
  void SetUp() override {
    Files_test::SetUp();
    picture = F_picture(37, 23);
    // The cast keeps the sum modulo 256, and i % 7 makes neighbouring pixels differ. A width of 37
    // is odd, so rows padded to an even length would change the file size.
    for (size_t i = 0; i < picture.size(); i++) picture[i] = (byte)(picture[i] * 60 + i % 7);
    // The three components follow different rules, so swapped channels show: entry 1 is 1, 254, 8.
    for (int i = 0; i < 256; i++) palette[i] = {(byte)i, (byte)(255 - i), (byte)(i * 7 + 1)};
  }
  // The ASSERT leaves only this helper when saving fails; the calling test goes on.
  void Save_test_picture(const std::string& name) {
    Set_main_picture(37, 23, picture);
    memcpy(Main_page.Palette, palette, sizeof(Palette));
    Main_page.File_format = FORMAT_IMG;
    ASSERT_EQ(Save_picture_file(Path(name).c_str(), true), 0);
  }
  void Expect_test_picture() {
    EXPECT_EQ(Main_page.File_format, FORMAT_IMG);
    EXPECT_EQ(Main_page.Width, 37);
    EXPECT_EQ(Main_page.Height, 23);
    EXPECT_TRUE(Main_pixels() == picture);
    EXPECT_EQ(memcmp(Main_page.Palette, palette, sizeof(Palette)), 0);
  }
  int Load(const std::string& name) { return Load_picture_file(Path(name).c_str(), true); }
  std::vector<byte> picture;
  Palette palette;
};

// Checks the saved bytes one area at a time, then loads the file back, so an error made alike by
// saver and loader still shows in the first half.
TEST_F(Img_test, HeaderLayoutAndExactRoundTrip) {
  Save_test_picture("a.img");
  std::vector<byte> f = Read_file(Path("a.img"));
  ASSERT_EQ(f.size(), 896u + 37 * 23);
  EXPECT_EQ(std::vector<byte>(f.begin(), f.begin() + 6), (std::vector<byte>{0x01, 0x00, 0x47, 0x12, 0x6D, 0xB0}));
  EXPECT_EQ(Get_le16(&f[6]), 37);
  EXPECT_EQ(Get_le16(&f[8]), 23);
  EXPECT_EQ(std::vector<byte>(f.begin() + 10, f.begin() + 14), std::vector<byte>(4, 0));
  EXPECT_EQ(f[14], 255);
  EXPECT_EQ(std::vector<byte>(f.begin() + 15, f.begin() + 32), std::vector<byte>(17, 0));
  EXPECT_EQ(f[32], 64);
  // The identification text, zero-terminated in its 64 bytes, names this version.
  EXPECT_EQ(std::string((const char*)&f[33]).rfind(std::string("Vemra ") + Program_version + " - IMG", 0), 0u);
  // The text area runs from byte 33 to byte 96; this is its last byte.
  EXPECT_EQ(f[33 + 63], 0);
  EXPECT_EQ(std::vector<byte>(f.begin() + 97, f.begin() + 128), std::vector<byte>(31, 0));
  EXPECT_EQ(memcmp(&f[128], palette, 768), 0);
  EXPECT_TRUE(std::vector<byte>(f.begin() + 896, f.end()) == picture);

  // Replaces size, pixels and palette first, so what the page still held from saving cannot
  // satisfy Expect_test_picture.
  Set_main_picture(8, 8, std::vector<byte>(64, 1));
  memset(Main_page.Palette, 0, sizeof(Palette));
  ASSERT_EQ(Load("a.img"), 0);
  Expect_test_picture();
}

// The test of a file settles on the header alone: absent pixels pass here and are found only on
// loading.
TEST_F(Img_test, TestNeedsSignatureWholeHeaderAndSize) {
  struct Case {
    const char* What;
    std::vector<byte> File;
    int Result;
  } cases[] = {
      {"good", Img_file(2, 1, {1, 2}), 0},
      {"no pixels still passes the test", Img_file(2, 1, {}), 0},
      {"zero width", Img_file(0, 1, {}), 1},
      {"zero height", Img_file(2, 0, {}), 1},
      {"header cut",
       [] {
         std::vector<byte> f = Img_file(2, 1, {});
         // One byte short of the 896 that must be there before the pixels.
         f.resize(895);
         return f;
       }(),
       1},
      {"other signature",
       [] {
         std::vector<byte> f = Img_file(2, 1, {1, 2});
         f[5] ^= 1;
         return f;
       }(),
       1},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Write_file(Path("t.img"), c.File));
    Test_img(Path("t.img").c_str());
    EXPECT_EQ(File_error, c.Result) << c.What;
  }
  Test_img(Path("missing.img").c_str());
  EXPECT_EQ(File_error, 1);
}

TEST_F(Img_test, RowsEndingEarlyAreDamageAndKeepTheRowsRead) {
  std::vector<byte> pixels;
  // Fourteen pixels for rows of four: three whole rows and half of the fourth.
  for (int i = 0; i < 4 * 3 + 2; i++) pixels.push_back((byte)(i + 1));
  ASSERT_TRUE(Write_file(Path("cut.img"), Img_file(4, 5, pixels)));
  EXPECT_EQ(Load("cut.img"), 2);
  ASSERT_EQ(Main_page.Width, 4);
  ASSERT_EQ(Main_page.Height, 5);
  std::vector<byte> expected(pixels.begin(), pixels.begin() + 12);
  // The half row is dropped: 12 pixels stay and the other 8 of the 20 are zero.
  expected.resize(20, 0);
  EXPECT_TRUE(Main_pixels() == expected);
  EXPECT_EQ(Main_page.Palette[1].R, 15);
}

TEST_F(Img_test, TooLargeForTheHeaderIsRefusedAndLeavesNoFile) {
  // The header keeps the width in 16 bits, so 65535 is the largest that fits.
  Set_main_picture(65536, 1, std::vector<byte>(65536, 3));
  Main_page.File_format = FORMAT_IMG;
  EXPECT_EQ(Save_picture_file(Path("wide.img").c_str(), true), 1);
  EXPECT_FALSE(File_exists(Path("wide.img").c_str()));
  // Looks at the whole directory, so a temporary file under another name would fail too.
  EXPECT_TRUE(List_directory(Dir).empty());
}

// Through a PNG, which holds only the entries up to the highest index the
// picture uses: those and the pixels come back.
TEST_F(Img_test, ConvertRoundTrip) {
  Save_test_picture("in.img");
  ASSERT_EQ(Convert({Path("in.img"), Path("mid.png")}), 0);
  ASSERT_EQ(Convert({Path("mid.png"), Path("back.img")}), 0);
  std::vector<byte> in = Read_file(Path("in.img")), back = Read_file(Path("back.img"));
  // Must come before the comparisons: std::equal takes no end for the second range and would read
  // past a shorter file.
  ASSERT_EQ(in.size(), back.size());
  int highest = *std::max_element(picture.begin(), picture.end());
  // With a highest index of 200, the first 128 + 603 bytes must match; later palette entries are
  // not compared.
  EXPECT_TRUE(std::equal(in.begin(), in.begin() + 128 + 3 * (highest + 1), back.begin()));
  EXPECT_TRUE(std::equal(in.begin() + 896, in.end(), back.begin() + 896));
}

}  // namespace
