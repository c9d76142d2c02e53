// PI1 and PC1: the Atari palette words with their low bit in bit 3, the
// plane layouts of both formats, the PC1 packer's packet choices, the
// 320 x 200 crop on saving, damage, and conversions from the command line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/settings.h"
#include "app/convert.h"
#include "files/file_io.h"
#include "files/format.h"
#include "files/formats/atari.h"
#include "files/formats/cel.h"
#include "history/backup.h"
#include "tests/support/fixtures.h"

namespace {

std::vector<byte> Pi1_file(const std::vector<int>& palette_words) {
  std::vector<byte> f(32034, 0);
  for (size_t i = 0; i < palette_words.size() && i < 16; i++) {
    f[2 + 2 * i] = (byte)(palette_words[i] >> 8);
    f[3 + 2 * i] = (byte)palette_words[i];
  }
  return f;
}

// A 16-colour picture of 320 x 200 that shows any swapped plane, bit or row.
std::vector<byte> Atari_picture() {
  std::vector<byte> p = F_picture(320, 200);
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 320; x++) {
      byte& c = p[y * 320 + x];
      if (c == 0) c = (byte)((x / 3 + y / 7) % 16);
      if (x > 200 && y > 150) c = 9;  // long runs for the packer
    }
  return p;
}

std::vector<byte> Packed(const std::vector<byte>& picture) {
  std::vector<byte> out(2 * 32000);
  out.resize(Pack_pc1(picture.data(), out.data()));
  return out;
}

class Atari_test : public Files_test {
 protected:
  int Load(const std::string& name) { return Load_picture_file(Path(name).c_str(), true); }
  void Save(const std::string& name, int format) {
    Main_page.File_format = (byte)format;
    ASSERT_EQ(Save_picture_file(Path(name).c_str(), true), 0);
  }
  // Fresh pages after a conversion replaced them.
  void Fresh_pages() {
    Free_backup_lists();
    Blank_page(&Main_page);
    Blank_page(&Spare_page);
    ASSERT_TRUE(Allocate_backup_lists(4, 8, 8));
  }
};

TEST(Atari_palette, FieldsKeepTheirLowBitInBit3) {
  struct Case {
    int Field, Value;
  } cases[] = {{0x0, 0}, {0xF, 15}, {0x8, 1}, {0x7, 14}, {0x1, 2}, {0x9, 3}, {0x3, 6}};
  for (const Case& c : cases) {
    EXPECT_EQ(Atari_component(c.Field), 16 * c.Value) << c.Field;
    EXPECT_EQ(Atari_field((byte)(16 * c.Value)), c.Field) << c.Field;
  }
  // Saving keeps the top four bits of each component.
  for (int component = 0; component < 256; component++)
    EXPECT_EQ(Atari_component(Atari_field((byte)component)), component & 0xF0) << component;
}

TEST_F(Atari_test, Pi1PaletteWordsAndPlaneLayout) {
  // Red 15, 1 and 14; a 3-bit word of the older machines (7 = value 14);
  // green and blue in their own nibbles; the top nibble is not colour.
  std::vector<byte> f = Pi1_file({0x0F00, 0x0800, 0x0700, 0x0777, 0x00F0, 0x0008, 0xF000});
  byte* row3 = &f[34 + 3 * 160];
  // Group 0: pixel 0 colour 1 (plane 0, bit 15), pixel 15 colour 8 (plane 3, bit 0).
  row3[0] |= 0x80;
  row3[7] |= 0x01;
  // Group 1: pixel 16 + 9 colour 6 (planes 1 and 2 at bit 6, in the low bytes).
  row3[8 + 3] |= 0x40;
  row3[8 + 5] |= 0x40;
  // The last pixel of the last row: colour 15.
  for (int p = 0; p < 4; p++) f[34 + 199 * 160 + 152 + 2 * p + 1] |= 0x01;
  ASSERT_TRUE(Write_file(Path("a.pi1"), f));
  for (int i = 0; i < 256; i++) Main_page.Palette[i] = {7, 7, 7};
  Settings.Clear_palette = 0;
  ASSERT_EQ(Load("a.pi1"), 0);
  EXPECT_EQ(Main_page.File_format, FORMAT_PI1);
  ASSERT_EQ(Main_page.Width, 320);
  ASSERT_EQ(Main_page.Height, 200);
  const Rgb expected[] = {{240, 0, 0}, {16, 0, 0}, {224, 0, 0}, {224, 224, 224}, {0, 240, 0}, {0, 0, 16}, {0, 0, 0}};
  for (int i = 0; i < 7; i++) {
    EXPECT_EQ(Main_page.Palette[i].R, expected[i].R) << i;
    EXPECT_EQ(Main_page.Palette[i].G, expected[i].G) << i;
    EXPECT_EQ(Main_page.Palette[i].B, expected[i].B) << i;
  }
  EXPECT_EQ(Main_page.Palette[16].R, 7);  // beyond the 16 colours: kept
  std::vector<byte> pixels = Main_pixels();
  EXPECT_EQ(pixels[3 * 320 + 0], 1);
  EXPECT_EQ(pixels[3 * 320 + 15], 8);
  EXPECT_EQ(pixels[3 * 320 + 25], 6);
  EXPECT_EQ(pixels[199 * 320 + 319], 15);
  int others = 0;
  for (byte c : pixels) others += c != 0;
  EXPECT_EQ(others, 4);
}

TEST_F(Atari_test, ClearPaletteBlackensTheOtherEntries) {
  ASSERT_TRUE(Write_file(Path("a.pi1"), Pi1_file({0x0F00})));
  for (int i = 0; i < 256; i++) Main_page.Palette[i] = {7, 7, 7};
  Settings.Clear_palette = 1;
  ASSERT_EQ(Load("a.pi1"), 0);
  EXPECT_EQ(Main_page.Palette[0].R, 240);
  EXPECT_EQ(Main_page.Palette[16].R, 0);
  EXPECT_EQ(Main_page.Palette[255].B, 0);
}

TEST_F(Atari_test, FileSizesAndResolutionWord) {
  std::vector<byte> f = Pi1_file({});
  struct Case {
    size_t Size;
    byte First;
    int Pi1, Pc1;
  } cases[] = {
      {32034, 0, 0, 1}, {32066, 0, 0, 1},   {32035, 0, 1, 1},   {32033, 0, 1, 1},   {32034, 1, 1, 1},
      {100, 128, 1, 0}, {32066, 128, 1, 0}, {32866, 128, 1, 0}, {32867, 128, 1, 1},
  };
  for (const Case& c : cases) {
    std::vector<byte> g(c.Size, 0);
    g[0] = c.First;
    ASSERT_TRUE(Write_file(Path("t"), g));
    Test_pi1(Path("t").c_str());
    EXPECT_EQ(File_error, c.Pi1) << c.Size << " " << (int)c.First;
    Test_pc1(Path("t").c_str());
    EXPECT_EQ(File_error, c.Pc1) << c.Size << " " << (int)c.First;
  }
  // The 32 bytes after a long file's picture are ignored.
  f.resize(32066, 0xFF);
  f[34] = 0x80;
  ASSERT_TRUE(Write_file(Path("long.pi1"), f));
  ASSERT_EQ(Load("long.pi1"), 0);
  EXPECT_EQ(Main_pixels()[0], 1);
}

TEST_F(Atari_test, RoundTripKeepsPixelsAndTopPaletteBits) {
  for (int format : {FORMAT_PI1, FORMAT_PC1}) {
    SCOPED_TRACE(format);
    Set_main_picture(320, 200, Atari_picture());
    for (int i = 0; i < 256; i++) Main_page.Palette[i] = {(byte)(i * 17), (byte)(255 - i * 13), (byte)(i * 40 + 3)};
    Palette saved;
    memcpy(saved, Main_page.Palette, sizeof(Palette));
    Save("r", format);
    std::vector<byte> file = Read_file(Path("r"));
    if (format == FORMAT_PI1) { EXPECT_EQ(file.size(), 32034u); }
    if (format == FORMAT_PC1) {
      ASSERT_GT(file.size(), 50u);
      EXPECT_EQ(file[0], 128);
      EXPECT_EQ(file[1], 0);
      EXPECT_EQ(std::vector<byte>(file.end() - 16, file.end()), std::vector<byte>(16, 0));
    }
    Set_main_picture(8, 8, std::vector<byte>(64, 3));
    for (int i = 0; i < 256; i++) Main_page.Palette[i] = {1, 2, 3};
    Settings.Clear_palette = 0;
    ASSERT_EQ(Load("r"), 0);
    EXPECT_EQ(Main_page.File_format, format);
    EXPECT_TRUE(Main_pixels() == Atari_picture());
    for (int i = 0; i < 16; i++) {
      EXPECT_EQ(Main_page.Palette[i].R, saved[i].R & 0xF0) << i;
      EXPECT_EQ(Main_page.Palette[i].G, saved[i].G & 0xF0) << i;
      EXPECT_EQ(Main_page.Palette[i].B, saved[i].B & 0xF0) << i;
    }
    EXPECT_EQ(Main_page.Palette[16].R, 1);
  }
}

// Noise packs worse than it stores plainly; the file must still load.
TEST_F(Atari_test, Pc1OfNoiseLoadsBack) {
  std::vector<byte> noise(320 * 200);
  uint32_t state = 12345;
  for (byte& c : noise) c = (byte)((state = state * 1103515245u + 12345u) >> 16) & 15;
  Set_main_picture(320, 200, noise);
  Save("noise", FORMAT_PC1);
  EXPECT_GT(Read_file(Path("noise")).size(), 32066u);
  Set_main_picture(8, 8, std::vector<byte>(64, 3));
  ASSERT_EQ(Load("noise"), 0);
  EXPECT_EQ(Main_page.File_format, FORMAT_PC1);
  EXPECT_TRUE(Main_pixels() == noise);
}

TEST_F(Atari_test, SavingCropsTo320By200AndKeepsTheLowFourBits) {
  for (int format : {FORMAT_PI1, FORMAT_PC1}) {
    SCOPED_TRACE(format);
    std::vector<byte> big(640 * 480, 17);
    big[199 * 640 + 319] = 0x2E;  // the last pixel kept: colour 14
    big[200 * 640] = 5;           // below the kept rows
    Set_main_picture(640, 480, big);
    Save("big", format);
    ASSERT_EQ(Load("big"), 0);
    std::vector<byte> expected(320 * 200, 1);
    expected.back() = 14;
    EXPECT_TRUE(Main_pixels() == expected);
    // A small picture is padded with colour 0.
    Set_main_picture(100, 50, std::vector<byte>(5000, 4));
    Save("small", format);
    ASSERT_EQ(Load("small"), 0);
    std::vector<byte> pixels = Main_pixels();
    EXPECT_EQ(pixels[49 * 320 + 99], 4);
    EXPECT_EQ(pixels[49 * 320 + 100], 0);
    EXPECT_EQ(pixels[50 * 320], 0);
  }
}

TEST_F(Atari_test, Pc1PlaneRowsAndBits) {
  // Row 1: plane 2 of pixel 9 (byte 1, bit 6) and every plane of pixel 319.
  std::vector<byte> picture(32000, 0);
  picture[160 + 80 + 1] = 0x40;
  for (int p = 0; p < 4; p++) picture[160 + 40 * p + 39] |= 0x01;
  std::vector<byte> f = {128, 0, 0x00, 0x0F};  // colour 0: blue 15
  f.resize(34, 0);
  std::vector<byte> packed = Packed(picture);
  f.insert(f.end(), packed.begin(), packed.end());
  ASSERT_TRUE(Write_file(Path("a.pc1"), f));
  ASSERT_EQ(Load("a.pc1"), 0);
  std::vector<byte> pixels = Main_pixels();
  EXPECT_EQ(pixels[320 + 9], 4);
  EXPECT_EQ(pixels[320 + 319], 15);
  EXPECT_EQ(Main_page.Palette[0].R, 0);
  EXPECT_EQ(Main_page.Palette[0].G, 0);
  EXPECT_EQ(Main_page.Palette[0].B, 240);
  // Nothing in the other rows.
  int others = 0;
  for (byte c : pixels) others += c != 0;
  EXPECT_EQ(others, 2);
}

TEST(Pc1_packing, EdgeCasesOfThePacker) {
  // 100 equal bytes at the start: runs of 39, 39 and 22.
  std::vector<byte> b(32000);
  for (int i = 0; i < 32000; i++) b[i] = (byte)(i * 7 + i / 5);
  for (int i = 0; i < 100; i++) b[i] = 0xAA;
  b[100] = 1;
  std::vector<byte> p = Packed(b);
  ASSERT_GE(p.size(), 6u);
  EXPECT_EQ(std::vector<byte>(p.begin(), p.begin() + 6), (std::vector<byte>{218, 0xAA, 218, 0xAA, 235, 0xAA}));
  // A buffer ending in 1, 2, 3 still writes them.
  b.assign(32000, 0);
  b[31997] = 1;
  b[31998] = 2;
  b[31999] = 3;
  p = Packed(b);
  std::vector<byte> back(32000, 0xEE);
  int produced;
  EXPECT_EQ(Unpack_pc1(p.data(), p.size(), back.data(), &produced), 0);
  EXPECT_EQ(produced, 32000);
  EXPECT_TRUE(back == b);
  // A triple ending a full literal: the literal takes its first byte, the
  // run the two others.
  b.assign(32000, 0);
  for (int i = 0; i < 39; i++) b[i] = (byte)(i + 1);
  b[39] = b[40] = b[41] = 0x55;
  p = Packed(b);
  ASSERT_GE(p.size(), 44u);
  EXPECT_EQ(p[0], 39);
  EXPECT_EQ(p[40], 0x55);
  EXPECT_EQ(p[41], 255);  // a run of 2
  EXPECT_EQ(p[42], 0x55);
}

TEST(Pc1_packing, EveryPatternUnpacksToItselfWithinThePacketLimits) {
  uint32_t state = 7;
  auto next = [&state]() { return state = state * 1103515245 + 12345, (int)(state >> 16); };
  std::vector<std::vector<byte>> patterns;
  patterns.push_back(std::vector<byte>(32000, 0));
  patterns.push_back(std::vector<byte>(32000));
  for (int i = 0; i < 32000; i++) patterns.back()[i] = (byte)(i & 1);
  patterns.push_back(std::vector<byte>(32000));
  for (byte& c : patterns.back()) c = (byte)next();
  patterns.push_back(std::vector<byte>(32000));
  for (int i = 0; i < 32000;) {  // random runs of 1 to 5
    int n = 1 + next() % 5;
    byte c = (byte)next();
    for (; n > 0 && i < 32000; n--) patterns.back()[i++] = c;
  }
  for (size_t k = 0; k < patterns.size(); k++) {
    std::vector<byte> p = Packed(patterns[k]);
    for (size_t i = 0; i < p.size();) {
      int control = p[i];
      if (control < 128) {
        ASSERT_LE(control + 1, 40) << k;
        i += control + 2;
      } else {
        ASSERT_LE(257 - control, 39) << k;
        ASSERT_GE(257 - control, 2) << k;
        i += 2;
      }
    }
    std::vector<byte> back(32000, 0);
    int produced;
    EXPECT_EQ(Unpack_pc1(p.data(), p.size(), back.data(), &produced), 0) << k;
    EXPECT_TRUE(back == patterns[k]) << k;
  }
}

TEST_F(Atari_test, Pc1DamageAndOverrun) {
  Set_main_picture(320, 200, Atari_picture());
  Save("good.pc1", FORMAT_PC1);
  std::vector<byte> good = Read_file(Path("good.pc1"));
  Set_main_picture(10, 10, std::vector<byte>(100, 7));
  byte* pixels = Main_page.Pixels;

  // A packet that would go beyond the picture: refused, nothing changed.
  std::vector<byte> f(good.begin(), good.begin() + 34);
  for (int i = 0; i < 32000 / 39; i++) f.insert(f.end(), {218, 1});
  f.insert(f.end(), {218, 1});  // 32019 bytes
  ASSERT_TRUE(Write_file(Path("over.pc1"), f));
  EXPECT_EQ(Load("over.pc1"), 1);
  EXPECT_EQ(Main_page.Pixels, pixels);
  EXPECT_EQ(Main_page.Width, 10);

  // Data that ends early: damaged, the rows made stay.
  std::vector<byte> cut(good.begin(), good.begin() + good.size() / 2);
  ASSERT_TRUE(Write_file(Path("cut.pc1"), cut));
  EXPECT_EQ(Load("cut.pc1"), 2);
  ASSERT_EQ(Main_page.Width, 320);
  std::vector<byte> expected = Atari_picture();
  EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + 320 * 20, Main_pixels().begin()));

  // A file too short for its palette fails before anything changes.
  pixels = Main_page.Pixels;
  ASSERT_TRUE(Write_file(Path("short.pc1"), std::vector<byte>(good.begin(), good.begin() + 20)));
  EXPECT_EQ(Load("short.pc1"), 1);
  EXPECT_EQ(Main_page.Pixels, pixels);
}

// A headerless cel 128 pixels wide starts with the same two bytes as PC1.
TEST_F(Atari_test, Cel128PixelsWideIsNotTakenForPc1) {
  std::vector<byte> cel = F_picture(128, 30);
  Set_main_picture(128, 30, cel);
  Save("wide.cel", FORMAT_CEL);
  std::vector<byte> file = Read_file(Path("wide.cel"));
  ASSERT_EQ(file.size(), 4u + 64 * 30);
  ASSERT_EQ(file[0], 128);
  ASSERT_EQ(file[1], 0);
  Set_main_picture(8, 8, std::vector<byte>(64, 1));
  ASSERT_EQ(Load("wide.cel"), 0);
  EXPECT_EQ(Main_page.File_format, FORMAT_CEL);
  EXPECT_TRUE(Main_pixels() == cel);
  // A real PC1 of a size a cel could have is still PC1.
  std::vector<byte> pc1 = {128, 0, 0, 63};  // the second word gives a cel height of 63 rows
  pc1.resize(34, 0);
  std::vector<byte> packed = Packed(std::vector<byte>(32000, 0));
  pc1.insert(pc1.end(), packed.begin(), packed.end());
  pc1.resize(4 + 64 * 63, 0);
  ASSERT_TRUE(Write_file(Path("cel-sized.pc1"), pc1));
  ASSERT_EQ(Load("cel-sized.pc1"), 0);
  EXPECT_EQ(Main_page.File_format, FORMAT_PC1);
}

TEST_F(Atari_test, ConvertRoundTrips) {
  for (const char* extension : {"pi1", "pc1"}) {
    SCOPED_TRACE(extension);
    Set_main_picture(320, 200, Atari_picture());
    for (int i = 0; i < 16; i++)
      Main_page.Palette[i] = {(byte)(i * 16), (byte)(240 - i * 16), (byte)(i * 32 % 256 & 0xF0)};
    std::string in = Path(std::string("in.") + extension), back = Path(std::string("back.") + extension);
    Save(std::string("in.") + extension, Format_for_extension(in));
    ASSERT_EQ(Convert({in, Path("mid.png")}), 0);
    ASSERT_EQ(Convert({Path("mid.png"), back}), 0);
    EXPECT_TRUE(Read_file(in) == Read_file(back));
    Fresh_pages();
  }
}

}  // namespace
