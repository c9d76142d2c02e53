// ctest-labels: unit asan
// PNG: bit depths, interlacing, grey, truecolour through the reduction,
// refused 16-bit files, the comment chunk, and files other programs read
// and write.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings.h"
#include "files/file_io.h"
#include "files/format.h"
#include "files/formats/png.h"
#include "history/backup.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "tests/support/fixtures.h"

namespace {

class Png_test : public Files_test {
 protected:
  int Load(const std::string& name) { return Load_picture_file(Path(name).c_str(), true); }
  // Fills Main_page's palette with a marker colour so untouched entries show.
  void Mark_palette() {
    for (int i = 0; i < 256; i++) Main_page.Palette[i] = {1, 2, 3};
  }
};

// A palette or grey picture of w x h whose samples cycle through the depth's range.
Png_layout Cycling_png(int color_type, int depth, int width, int height) {
  Png_layout t;
  t.Width = width;
  t.Height = height;
  t.Color_type = color_type;
  t.Bit_depth = depth;
  int levels = 1 << depth;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) t.Samples.push_back((x * 3 + y * 5) % levels);
  if (color_type == 3)
    for (int i = 0; i < levels; i++) t.Palette.push_back({(byte)(i * 16), (byte)(255 - i), (byte)(i * 3)});
  return t;
}

std::vector<byte> Expected_indexes(const Png_layout& t, int scale) {
  std::vector<byte> p;
  for (int v : t.Samples) p.push_back((byte)(v * scale));
  return p;
}

TEST_F(Png_test, PaletteBitDepthsArriveAsOneIndexPerPixel) {
  for (int depth : {1, 2, 4, 8}) {
    // An odd width makes the last byte of each packed row partial.
    Png_layout t = Cycling_png(3, depth, 13, 7);
    ASSERT_TRUE(Write_test_png(Path("p.png"), t));
    Mark_palette();
    ASSERT_EQ(Load("p.png"), 0) << depth;
    EXPECT_EQ(Main_page.Width, 13);
    EXPECT_EQ(Main_page.Height, 7);
    EXPECT_EQ(File_screen_width, 13);
    EXPECT_EQ(Main_page.File_format, FORMAT_PNG);
    EXPECT_EQ(Main_pixels(), Expected_indexes(t, 1)) << depth;
    int levels = 1 << depth;
    for (int i = 0; i < levels; i++) {
      EXPECT_EQ(Main_page.Palette[i].R, (byte)(i * 16)) << depth;
      EXPECT_EQ(Main_page.Palette[i].G, (byte)(255 - i)) << depth;
    }
    // Clear_palette is on by default: the entries the file does not define are black.
    for (int i = levels; i < 256; i++) {
      EXPECT_EQ(Main_page.Palette[i].R, 0) << depth << " " << i;
      EXPECT_EQ(Main_page.Palette[i].B, 0) << depth << " " << i;
    }
  }
}

TEST_F(Png_test, ClearPaletteOffKeepsTheOtherEntries) {
  Settings.Clear_palette = 0;
  ASSERT_TRUE(Write_test_png(Path("p.png"), Cycling_png(3, 4, 5, 5)));
  Mark_palette();
  ASSERT_EQ(Load("p.png"), 0);
  EXPECT_EQ(Main_page.Palette[15].R, 15 * 16);
  EXPECT_EQ(Main_page.Palette[16].R, 1);
  EXPECT_EQ(Main_page.Palette[255].B, 3);
}

TEST_F(Png_test, PaletteWithTransparencyStillLoadsIndexes) {
  for (int depth : {2, 8}) {
    Png_layout t = Cycling_png(3, depth, 9, 4);
    t.Trns = {0, 128};
    ASSERT_TRUE(Write_test_png(Path("t.png"), t));
    ASSERT_EQ(Load("t.png"), 0);
    EXPECT_EQ(Main_pixels(), Expected_indexes(t, 1)) << depth;
  }
}

TEST_F(Png_test, InterlacedLoadsLikeNonInterlaced) {
  for (int depth : {1, 8}) {
    Png_layout t = Cycling_png(3, depth, 19, 11);
    ASSERT_TRUE(Write_test_png(Path("plain.png"), t));
    t.Interlaced = true;
    ASSERT_TRUE(Write_test_png(Path("adam7.png"), t));
    ASSERT_EQ(Read_test_png(Path("adam7.png")).Interlace, 1);
    ASSERT_EQ(Load("plain.png"), 0);
    std::vector<byte> plain = Main_pixels();
    ASSERT_EQ(Load("adam7.png"), 0);
    EXPECT_EQ(Main_pixels(), plain) << depth;
    EXPECT_EQ(plain, Expected_indexes(t, 1));
  }
}

TEST_F(Png_test, GreyWithoutPaletteLoadsGreyLevelsAsIndexes) {
  const int scale[] = {0, 255, 85, 0, 17, 0, 0, 0, 1};
  for (int depth : {1, 2, 4, 8}) {
    Png_layout t = Cycling_png(0, depth, 11, 6);
    ASSERT_TRUE(Write_test_png(Path("g.png"), t));
    Mark_palette();
    ASSERT_EQ(Load("g.png"), 0) << depth;
    // Not inverted, no filler byte: each level spread to 0..255.
    EXPECT_EQ(Main_pixels(), Expected_indexes(t, scale[depth])) << depth;
    // No palette in the file: the current one stays.
    EXPECT_EQ(Main_page.Palette[200].G, 2);
  }
}

TEST_F(Png_test, GreyWithTransparencyOrAlphaStaysOneBytePerPixel) {
  Png_layout t = Cycling_png(0, 8, 6, 3);
  t.Trns = {0, 5};
  ASSERT_TRUE(Write_test_png(Path("gt.png"), t));
  ASSERT_EQ(Load("gt.png"), 0);
  EXPECT_EQ(Main_pixels(), Expected_indexes(t, 1));

  Png_layout a;
  a.Width = 4;
  a.Height = 2;
  a.Color_type = 4;
  a.Samples = {10, 255, 20, 0, 30, 128, 40, 1, 50, 2, 60, 3, 70, 4, 80, 5};
  ASSERT_TRUE(Write_test_png(Path("ga.png"), a));
  ASSERT_EQ(Load("ga.png"), 0);
  EXPECT_EQ(Main_pixels(), (std::vector<byte>{10, 20, 30, 40, 50, 60, 70, 80}));
}

TEST_F(Png_test, SixteenBitFilesAreRefused) {
  for (int color_type : {0, 2, 6}) {
    Png_layout t;
    t.Width = 3;
    t.Height = 2;
    t.Color_type = color_type;
    t.Bit_depth = 16;
    t.Samples.assign(3 * 2 * Png_channels(color_type), 40000);
    ASSERT_TRUE(Write_test_png(Path("16.png"), t));
    Set_main_picture(4, 4, std::vector<byte>(16, 9));
    int count = Main_backups.Count;
    Headless_error_boxes.clear();
    EXPECT_EQ(Load("16.png"), 1) << color_type;
    // Recognised as PNG, so not handed to the other formats.
    EXPECT_EQ(Headless_error_boxes, std::vector<std::string>{"Error: Cannot load 16.png: damaged or of an unsupported kind"});
    EXPECT_EQ(Main_backups.Count, count);
    EXPECT_EQ(Main_pixels(), std::vector<byte>(16, 9));
  }
}

TEST_F(Png_test, TruecolourIsReducedThroughTheRgbPath) {
  for (int color_type : {2, 6}) {
    const int w = 24, h = 16;
    std::vector<byte> rgb = F_rgb(w, h);
    Png_layout t;
    t.Width = w;
    t.Height = h;
    t.Color_type = color_type;
    for (size_t i = 0; i < rgb.size(); i += 3) {
      t.Samples.insert(t.Samples.end(), {rgb[i], rgb[i + 1], rgb[i + 2]});
      if (color_type == 6) t.Samples.push_back((int)(i % 256));
    }
    ASSERT_TRUE(Write_test_png(Path("tc.png"), t));
    Mark_palette();
    ASSERT_EQ(Load("tc.png"), 0) << color_type;
    // Black, red, green, blue are ordered by hue (black and red share hue
    // 0, black the darker): the indexes are the F's stroke numbers.
    EXPECT_EQ(Main_pixels(), F_picture(w, h)) << color_type;
    EXPECT_EQ(Main_page.Palette[0].R, 0);
    EXPECT_EQ(Main_page.Palette[1].R, 252);
    EXPECT_EQ(Main_page.Palette[2].G, 252);
    EXPECT_EQ(Main_page.Palette[3].B, 248);
    EXPECT_EQ(Main_page.Palette[4].R, 1);  // past the boxes: unchanged
    EXPECT_EQ(Rgb_buffer, nullptr);
  }
}

TEST_F(Png_test, TruecolourIntoTheBrush) {
  std::vector<byte> rgb = F_rgb(12, 10);
  Png_layout t;
  t.Width = 12;
  t.Height = 10;
  t.Color_type = 2;
  t.Samples.assign(rgb.begin(), rgb.end());
  ASSERT_TRUE(Write_test_png(Path("b.png"), t));
  Set_main_picture(8, 8, std::vector<byte>(64, 5));
  Pixel_sink = Brush_sink;
  ASSERT_EQ(Load_picture_file(Path("b.png").c_str(), false), 0);
  Pixel_sink = Picture_sink;
  ASSERT_EQ(Brush_width, 12);
  ASSERT_EQ(Brush_height, 10);
  EXPECT_EQ(std::vector<byte>(Brush, Brush + 120), F_picture(12, 10));
  EXPECT_EQ(std::vector<byte>(Main_page.Pixels, Main_page.Pixels + 64), std::vector<byte>(64, 5));
}

TEST_F(Png_test, SaveWritesAnEightBitPalettePictureWithTheComment) {
  Set_main_picture(21, 9, F_picture(21, 9));
  for (int i = 0; i < 256; i++) Main_page.Palette[i] = {(byte)i, (byte)(i / 2), (byte)(255 - i)};
  Copy_text(Main_page.Comment, "drawn in Vemra", COMMENT_SIZE);
  Main_page.File_format = FORMAT_PNG;
  Copy_text(Main_page.File_name, "f.png", PATH_SIZE);
  Main_modified = true;
  ASSERT_EQ(Save_picture_file(nullptr, true), 0);
  EXPECT_FALSE(Main_modified);
  Read_png_result r = Read_test_png(Path("f.png"));
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(r.Color_type, 3);
  EXPECT_EQ(r.Bit_depth, 8);
  EXPECT_EQ(r.Interlace, 0);
  EXPECT_EQ(r.Width, 21);
  EXPECT_EQ(r.Pixels, F_picture(21, 9));
  ASSERT_EQ(r.Palette.size(), 256u);
  EXPECT_EQ(r.Palette[77].R, 77);
  EXPECT_EQ(r.Palette[77].B, 178);
  ASSERT_EQ(r.Texts.size(), 1u);
  EXPECT_EQ(r.Texts[0].first, "comments");
  EXPECT_EQ(r.Texts[0].second, "drawn in Vemra");

  // Loading does not read the text back.
  Main_page.Comment[0] = 0;
  ASSERT_EQ(Load("f.png"), 0);
  EXPECT_STREQ(Main_page.Comment, "");
  EXPECT_EQ(Main_pixels(), F_picture(21, 9));
}

TEST_F(Png_test, EmptyCommentWritesNoText) {
  Set_main_picture(3, 3, std::vector<byte>(9, 1));
  Main_page.Comment[0] = 0;
  Save_png(Path("n.png").c_str());
  ASSERT_EQ(File_error, 0);
  EXPECT_TRUE(Read_test_png(Path("n.png")).Texts.empty());
}

TEST_F(Png_test, BrushSavesFromTheBrushSource) {
  free(Brush);
  Brush = (byte*)malloc(6);
  { const byte v[] = {1, 2, 3, 4, 5, 6}; memcpy(Brush, v, sizeof(v)); }
  Brush_width = 3;
  Brush_height = 2;
  Main_page.Width = 3;
  Main_page.Height = 2;
  Main_page.File_format = FORMAT_PNG;
  ASSERT_EQ(Save_picture_file(Path("brush.png").c_str(), false), 0);
  EXPECT_EQ(Read_test_png(Path("brush.png")).Pixels, (std::vector<byte>{1, 2, 3, 4, 5, 6}));
}

// ---------------------------------------------------------------- other programs
TEST_F(Png_test, SavedFilesPassPngcheck) {
  if (Run_command("command -v pngcheck >/dev/null 2>&1") != 0) GTEST_SKIP() << "pngcheck not installed";
  Set_main_picture(33, 17, F_picture(33, 17));
  Copy_text(Main_page.Comment, "checked", COMMENT_SIZE);
  Save_png(Path("c.png").c_str());
  ASSERT_EQ(File_error, 0);
  std::string out;
  EXPECT_EQ(Run_command("pngcheck -v '" + Path("c.png") + "' 2>&1", &out), 0) << out;
  EXPECT_NE(out.find("comments"), std::string::npos) << out;
}

TEST_F(Png_test, SavedFilesReadTheSameInAnotherDecoder) {
  Set_main_picture(17, 11, F_picture(17, 11));
  for (int i = 0; i < 256; i++) Main_page.Palette[i] = {(byte)(i * 50), (byte)(i * 90), (byte)(255 - i * 20)};
  Save_png(Path("o.png").c_str());
  ASSERT_EQ(File_error, 0);
  std::vector<byte> expected;
  for (byte index : F_picture(17, 11))
    expected.insert(expected.end(), {Main_page.Palette[index].R, Main_page.Palette[index].G, Main_page.Palette[index].B});
  std::string python = Python_with_pil();
  std::vector<byte> decoded;
  if (!python.empty()) {
    ASSERT_EQ(Run_command(python + " -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
                                   "assert im.mode == 'P'; open(sys.argv[2], 'wb').write(im.convert('RGB').tobytes())\" '" +
                          Path("o.png") + "' '" + Path("o.rgb") + "'"),
              0);
  } else if (Run_command("command -v convert >/dev/null 2>&1") == 0) {
    ASSERT_EQ(Run_command("convert '" + Path("o.png") + "' -depth 8 'rgb:" + Path("o.rgb") + "'"), 0);
  } else {
    GTEST_SKIP() << "neither Pillow nor ImageMagick installed";
  }
  decoded = Read_file(Path("o.rgb"));
  EXPECT_EQ(decoded, expected);
}

TEST_F(Png_test, FilesWrittenByAnotherEncoderLoadTheSamePixels) {
  std::string python = Python_with_pil();
  if (python.empty()) GTEST_SKIP() << "Pillow not installed";
  // An indexed picture, an interlaced one and a grey one, written by Pillow
  // from raw bytes.
  std::vector<byte> f = F_picture(29, 15);
  Write_file(Path("raw"), f);
  std::string script =
      "import sys; from PIL import Image; d = open(sys.argv[1], 'rb').read(); "
      "p = Image.frombytes('P', (29, 15), d); p.putpalette([v for i in range(256) for v in (i, 255 - i, i // 2)]); "
      "p.save(sys.argv[2]); p.save(sys.argv[3], interlace=1); "
      "Image.frombytes('L', (29, 15), bytes(b * 60 for b in d)).save(sys.argv[4])";
  ASSERT_EQ(Run_command(python + " -c \"" + script + "\" '" + Path("raw") + "' '" + Path("p.png") + "' '" +
                        Path("i.png") + "' '" + Path("l.png") + "'"),
            0);
  for (const char* name : {"p.png", "i.png"}) {
    ASSERT_EQ(Load(name), 0) << name;
    EXPECT_EQ(Main_pixels(), f) << name;
    EXPECT_EQ(Main_page.Palette[3].G, 252) << name;
  }
  ASSERT_EQ(Load("l.png"), 0);
  std::vector<byte> grey;
  for (byte b : f) grey.push_back((byte)(b * 60));
  EXPECT_EQ(Main_pixels(), grey);
}

}  // namespace
