// Small PNGs as toolchains want them (the smallest depth, PLTE up to the
// highest index used) and the transparent index: read from PNG tRNS, GIF's
// graphic control extension and ILBM's masking 2, written by PNG and GIF,
// and checked with pngcheck, ImageMagick and Pillow where installed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/settings.h"
#include "files/file_io.h"
#include "files/format.h"
#include "tests/support/fixtures.h"
#include "tests/support/interop.h"

namespace {

// Saves small indexed pictures through the program's own code and loads them back, comparing
// pixels, palette entries and the transparent index. The picture under test lives in the global
// Main_page: Picture_up_to fills it, Save writes it in the chosen format and Load replaces it, so
// a test copies what it expects before it loads. PNG files are also parsed by a separate test
// reader, GIF bytes are checked at fixed offsets, and ILBM input is built by hand. The last test
// hands the saved files to outside programs.
class Transparency_test : public Files_test {
 protected:
  // A w x 4 picture whose pixels run 0..highest.
  void Picture_up_to(int highest, int width = 16) {
    // Four rows must have room for each index: the default 16 columns give 64 pixels, enough for
    // highest up to 63. The sequence wraps after highest, so 5 gives 0 1 2 3 4 5 0 and so on.
    std::vector<byte> pixels((size_t)width * 4);
    for (size_t i = 0; i < pixels.size(); i++) pixels[i] = (byte)(i % (highest + 1));
    Set_main_picture(width, 4, pixels);
    for (int i = 0; i < 256; i++) Main_page.Palette[i] = {(byte)i, (byte)(255 - i), (byte)(i * 3)};
  }
  void Save(const std::string& name, int format) {
    Main_page.File_format = (byte)format;
    ASSERT_EQ(Save_picture_file(Path(name).c_str(), true), 0);
  }
  int Load(const std::string& name) { return Load_picture_file(Path(name).c_str(), true); }
};

TEST_F(Transparency_test, PngIsSavedAtTheSmallestDepthWithEntriesUpToTheHighestIndex) {
  // Entries is the higher of the two indices plus one, and Depth the smallest of 1, 2, 4 and 8
  // bits that holds that index. In {3, 9, 4, 10} the pixels alone would fit in 2 bits, but index 9
  // needs ten entries and so 4 bits.
  struct {
    int Highest, Transparent, Depth, Entries;
  } cases[] = {
      {0, -1, 1, 1},   {1, -1, 1, 2},     {2, -1, 2, 3}, {3, -1, 2, 4}, {4, -1, 4, 5}, {15, -1, 4, 16},
      {16, -1, 8, 17}, {255, -1, 8, 256}, {1, 1, 1, 2},  {3, 9, 4, 10},  // the transparent index counts
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Highest << " " << c.Transparent);
    // 19 x 4 is 76 pixels, enough for indices 0 to 75; 255 needs the 268 pixels of 67 x 4. At 1
    // bit, a row of 19 takes two full bytes and three bits of a third.
    Picture_up_to(c.Highest, c.Highest > 75 ? 67 : 19);  // odd widths: packed rows end inside a byte
    Main_page.Has_transparent = c.Transparent >= 0;
    Main_page.Transparent_color = (byte)(c.Transparent >= 0 ? c.Transparent : 0);
    // Copied now because Load overwrites Main_page, and the checks after it need the picture as it
    // was before saving.
    std::vector<byte> pixels = Main_pixels();
    Palette palette;
    memcpy(palette, Main_page.Palette, sizeof palette);
    Save("d.png", FORMAT_PNG);
    Read_png_result r = Read_test_png(Path("d.png"));
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.Color_type, 3);
    EXPECT_EQ(r.Bit_depth, c.Depth);
    ASSERT_EQ(r.Palette.size(), (size_t)c.Entries);
    for (int i = 0; i < c.Entries; i++) EXPECT_EQ(memcmp(&r.Palette[i], &palette[i], 3), 0) << i;
    EXPECT_EQ(r.Pixels, pixels);
    if (c.Transparent < 0) {
      EXPECT_TRUE(r.Trns.empty());
    } else {
      // tRNS may be shorter than PLTE, and entries it leaves out are opaque, so it ends at the
      // transparent index: for 9 it holds nine bytes of 255 and then a 0.
      ASSERT_EQ(r.Trns.size(), (size_t)c.Transparent + 1);
      for (int i = 0; i <= c.Transparent; i++) EXPECT_EQ(r.Trns[i], i == c.Transparent ? 0 : 255);
    }
    // And back: the same pixels, colours and transparency.
    Main_page.Has_transparent = c.Transparent < 0;
    // Has_transparent now holds the opposite of the expected value, so the check below passes only
    // if the load changes it.
    ASSERT_EQ(Load("d.png"), 0);
    EXPECT_EQ(Main_pixels(), pixels);
    EXPECT_EQ(memcmp(Main_page.Palette, palette, (size_t)c.Entries * 3), 0);
    EXPECT_EQ(Main_page.Has_transparent, c.Transparent >= 0);
    if (c.Transparent >= 0) { EXPECT_EQ(Main_page.Transparent_color, c.Transparent); }
  }
  // The setting off: today's file.
  Settings.PNG_minimal_depth = 0;
  Picture_up_to(3);
  Save("e.png", FORMAT_PNG);
  Read_png_result r = Read_test_png(Path("e.png"));
  EXPECT_EQ(r.Bit_depth, 8);
  EXPECT_EQ(r.Palette.size(), 256u);
}

// tRNS of files from elsewhere: the entry of lowest alpha, when below 255.
TEST_F(Transparency_test, PngTransparencyIsTheEntryOfLowestAlpha) {
  // Expected is -1 where no colour is transparent. In {128, 40, 200, 40} two entries share the
  // lowest alpha and the first of them, index 1, wins.
  struct {
    std::vector<byte> Trns;
    int Expected;
  } cases[] = {{{255, 0}, 1}, {{128, 40, 200, 40}, 1}, {{255, 255, 255}, -1}, {{0}, 0}, {{}, -1}};
  for (const auto& c : cases) {
    Png_layout layout;
    layout.Width = 4;
    layout.Height = 1;
    layout.Color_type = 3;
    layout.Samples = {0, 1, 2, 3};
    layout.Palette = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}};
    layout.Trns = c.Trns;
    ASSERT_TRUE(Write_test_png(Path("t.png"), layout));
    // Starting from true makes the -1 cases depend on the load clearing the flag.
    Main_page.Has_transparent = true;
    ASSERT_EQ(Load("t.png"), 0);
    EXPECT_EQ(Main_page.Has_transparent, c.Expected >= 0) << c.Expected;
    if (c.Expected >= 0) { EXPECT_EQ(Main_page.Transparent_color, c.Expected); }
  }
}

TEST_F(Transparency_test, GifCarriesItInTheGraphicControlExtension) {
  Picture_up_to(5);
  Save("plain.gif", FORMAT_GIF);
  std::vector<byte> f = Read_file(Path("plain.gif"));
  EXPECT_EQ(std::string(f.begin(), f.begin() + 6), "GIF87a");
  Main_page.Has_transparent = true;
  Main_page.Transparent_color = 4;
  std::vector<byte> pixels = Main_pixels();
  Save("t.gif", FORMAT_GIF);
  f = Read_file(Path("t.gif"));
  EXPECT_EQ(std::string(f.begin(), f.begin() + 6), "GIF89a");
  const byte control[8] = {'!', 0xF9, 4, 1, 0, 0, 4, 0};
  // The extension follows the 6-byte signature, the 7-byte screen descriptor and 256 palette
  // entries of 3 bytes, so it starts at 13 + 768 = 781. In control, the 1 is the transparency flag
  // and the second 4 is the index. The size check keeps memcmp inside the file's bytes.
  ASSERT_GE(f.size(), 13u + 768 + 8);
  EXPECT_EQ(memcmp(&f[13 + 768], control, 8), 0);
  Main_page.Has_transparent = false;
  ASSERT_EQ(Load("t.gif"), 0);
  EXPECT_TRUE(Main_page.Has_transparent);
  EXPECT_EQ(Main_page.Transparent_color, 4);
  EXPECT_EQ(Main_pixels(), pixels);
  // A later load of a file without it has none.
  ASSERT_EQ(Load("plain.gif"), 0);
  EXPECT_FALSE(Main_page.Has_transparent);
  // A control extension whose flag is off names no transparent colour.
  f[13 + 768 + 3] = 0;
  // Only the flags byte was cleared; index 4 is still in its place, so a reader that looked at the
  // index alone would fail here.
  ASSERT_TRUE(Write_file(Path("off.gif"), f));
  ASSERT_EQ(Load("off.gif"), 0);
  EXPECT_FALSE(Main_page.Has_transparent);
}

// An ILBM of 2 x 1 pixels, one plane, masking 2 with transparent colour 1.
std::vector<byte> Masked_ilbm(int masking) {
  std::vector<byte> f;
  auto put = [&](const char* s) { f.insert(f.end(), s, s + 4); };
  auto be32 = [&](uint32_t v) {
    for (int k = 3; k >= 0; k--) f.push_back((byte)(v >> (8 * k)));
  };
  put("FORM");
  // The FORM size counts what follows it: the type name, then three chunks with 8 bytes of header
  // each, 56 in all. All chunk lengths are even, so no pad bytes are needed.
  be32(4 + 8 + 20 + 8 + 6 + 8 + 2);
  put("ILBM");
  put("BMHD");
  be32(20);
  // The transparent colour, bytes 12 and 13, stays 1 whatever masking is, so the two calls differ
  // in the masking byte alone.
  const byte bmhd[20] = {0, 2, 0, 1, 0, 0, 0, 0, 1, (byte)masking, 0, 0, 0, 1, 1, 1, 0, 2, 0, 1};
  f.insert(f.end(), bmhd, bmhd + 20);
  put("CMAP");
  be32(6);
  const byte cmap[6] = {10, 20, 30, 40, 50, 60};
  f.insert(f.end(), cmap, cmap + 6);
  put("BODY");
  be32(2);
  // The leftmost pixel is the highest bit: 0x40 is 01000000. Rows are padded to 16 bits, hence the
  // zero byte after it.
  f.push_back(0x40);  // pixel 0 colour 0, pixel 1 colour 1
  f.push_back(0);
  return f;
}

TEST_F(Transparency_test, IlbmMaskingTwoNamesTheTransparentColour) {
  ASSERT_TRUE(Write_file(Path("m.lbm"), Masked_ilbm(2)));
  ASSERT_EQ(Load("m.lbm"), 0);
  EXPECT_EQ(Main_page.Width, 2);
  EXPECT_EQ(Main_pixels(), std::vector<byte>({0, 1}));
  EXPECT_TRUE(Main_page.Has_transparent);
  EXPECT_EQ(Main_page.Transparent_color, 1);
  // The load before this one left Has_transparent true, so masking 0 has to clear it.
  ASSERT_TRUE(Write_file(Path("n.lbm"), Masked_ilbm(0)));
  ASSERT_EQ(Load("n.lbm"), 0);
  EXPECT_FALSE(Main_page.Has_transparent);
}

// Other programs see the same depth, entries and transparency.
TEST_F(Transparency_test, OtherProgramsReadTheSameDepthEntriesAndTransparency) {
  Picture_up_to(3);
  Main_page.Has_transparent = true;
  Main_page.Transparent_color = 2;
  Save("x.png", FORMAT_PNG);
  Save("x.gif", FORMAT_GIF);
  int checked = 0;
  std::string out;
  if (Have_program("pngcheck")) {
    EXPECT_EQ(Run_command("pngcheck -v '" + Path("x.png") + "' 2>&1", &out), 0) << out;
    EXPECT_NE(out.find("2-bit palette"), std::string::npos) << out;
    EXPECT_NE(out.find("PLTE at"), std::string::npos) << out;
    EXPECT_NE(out.find("4 palette entries"), std::string::npos) << out;
    EXPECT_NE(out.find("tRNS"), std::string::npos) << out;
    checked++;
  }
  if (Have_program("identify")) {
    EXPECT_EQ(Run_command("identify -format '%[png:IHDR.bit-depth-orig] %[png:IHDR.color-type-orig] %A\\n' '" +
                              Path("x.png") + "' 2>&1",
                          &out),
              0);
    EXPECT_EQ(out.substr(0, 4), "2 3 ") << out;
    EXPECT_NE(out.find("True"), std::string::npos) << out;  // has alpha (Blend or True)
    checked++;
  }
  std::string python = Python_with_pil();
  if (!python.empty()) {
    for (const char* name : {"x.png", "x.gif"}) {
      // Pixel 2 of the first row has index 2, the transparent one, so both numbers around the
      // palette size are 2. Error output is merged into out, so a warning from Python would also
      // break the exact comparison below.
      EXPECT_EQ(Run_command(python +
                                " -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
                                "print(im.mode, im.info.get('transparency'), len(im.getpalette()) // 3, "
                                "im.getpixel((2, 0)))\" '" +
                                Path(name) + "' 2>&1",
                            &out),
                0)
          << out;
      // The GIF keeps 256 entries; the PNG only those used.
      EXPECT_EQ(out, std::string("P 2 ") + (std::string(name) == "x.png" ? "4" : "256") + " 2\n") << name;
    }
    checked++;
  }
  if (!checked) GTEST_SKIP() << "none of pngcheck, ImageMagick and Pillow is installed";
}

}  // namespace
