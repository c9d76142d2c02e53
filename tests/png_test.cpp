// ctest-labels: unit asan
// PNG: bit depths, interlacing, grey, truecolour through the reduction,
// 16-bit files, the page's rows against the per-pixel sinks, cut-short and
// lying files, the comment chunk, and files other programs read and write.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <zlib.h>

#include "core/settings.h"
#include "display/screen.h"
#include "files/file_io.h"
#include "files/format.h"
#include "files/formats/png.h"
#include "history/backup.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "tests/support/fixtures.h"
#include "tests/support/interop.h"
#include "display/hooks.h"

namespace {

// Writes small PNG files with known samples, loads them through the program's own loader and
// compares the indexes or colours that arrive, then does the reverse for saving. A load goes to
// the page or, when Pixel_sink is switched and the flag is false, to the brush or a preview. A
// load returns 0 for success, 2 for a damaged picture that was kept in part and 1 for a refused
// one. The page, the brush, Pixel_sink and the settings are globals, so a test sets them before
// the call and reads the result from them afterwards.
class Png_test : public Files_test {
 protected:
  int Load(const std::string& name) { return Load_picture_file(Path(name).c_str(), true); }
  // Fills Main_page's palette with a marker colour so untouched entries show.
  void Mark_palette() {
    // The three components differ, so one look at R, G or B tells a kept entry (1, 2 or 3) from
    // one cleared to black.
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
  // The row offset of 5 makes neighbouring rows differ, so swapped or shifted rows show up. At
  // depth 2, row 1 starts 5 % 4 = 1, 8 % 4 = 0, 11 % 4 = 3, 14 % 4 = 2.
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) t.Samples.push_back((x * 3 + y * 5) % levels);
  // The casts wrap at depth 8: entry 16 has red 256, stored as 0. Checks on these colours have to
  // apply the same cast.
  if (color_type == 3)
    for (int i = 0; i < levels; i++) t.Palette.push_back({(byte)(i * 16), (byte)(255 - i), (byte)(i * 3)});
  return t;
}

// Works for pictures with one sample per pixel. Palette indexes use a scale of 1; grey levels
// below 8 bits need the factor that stretches them to a full byte.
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
    // Marking comes before the load. Otherwise entries that were black already would pass the
    // check for cleared ones.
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
  // Depth 4 gives the file 16 colours. Entry 15 is the last one it defines, with red 15 * 16 =
  // 240, and entry 16 is the first that must still hold the marker.
  ASSERT_EQ(Load("p.png"), 0);
  EXPECT_EQ(Main_page.Palette[15].R, 15 * 16);
  EXPECT_EQ(Main_page.Palette[16].R, 1);
  EXPECT_EQ(Main_page.Palette[255].B, 3);
}

TEST_F(Png_test, PaletteWithTransparencyStillLoadsIndexes) {
  for (int depth : {2, 8}) {
    Png_layout t = Cycling_png(3, depth, 9, 4);
    // For a palette picture these are alpha values of the first entries: 0 is fully transparent, 1
    // about half. The list may be shorter than the palette. The transparency must not turn the
    // indexes into colours or change them.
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
    // Confirms that the test file really is interlaced. Without this, a writer that ignored the
    // flag would make the comparison below pass for nothing. Neither 19 nor 11 is a multiple of 8,
    // so the Adam7 blocks at the right and bottom edges are incomplete.
    ASSERT_EQ(Read_test_png(Path("adam7.png")).Interlace, 1);
    ASSERT_EQ(Load("plain.png"), 0);
    std::vector<byte> plain = Main_pixels();
    ASSERT_EQ(Load("adam7.png"), 0);
    EXPECT_EQ(Main_pixels(), plain) << depth;
    EXPECT_EQ(plain, Expected_indexes(t, 1));
  }
}

// A grey file has no palette: its levels are indexes of a grey ramp of its
// depth, which becomes the picture's palette (the rest black with
// Clear_palette on, kept with it off).  16-bit levels keep their high byte.
TEST_F(Png_test, GreyWithoutPaletteLoadsAGreyRamp) {
  for (int color_type : {0, 4}) {
    for (int depth : {1, 2, 4, 8, 16}) {
      if (color_type == 4 && depth < 8) continue;
      for (bool clear : {true, false}) {
        SCOPED_TRACE(testing::Message() << "type " << color_type << ", depth " << depth << (clear ? "" : ", kept"));
        Settings.Clear_palette = clear;
        Png_layout t = Cycling_png(0, depth > 8 ? 8 : depth, 11, 6);
        t.Color_type = color_type;
        t.Bit_depth = depth;
        std::vector<byte> expected = Expected_indexes(t, 1);
        if (depth == 16)
          for (int& v : t.Samples) v = v << 8 | 0x5A;
        if (color_type == 4) {
          std::vector<int> with_alpha;
          for (int v : t.Samples) with_alpha.insert(with_alpha.end(), {v, depth == 16 ? 0x1234 : 0x12});
          t.Samples = with_alpha;
        }
        ASSERT_TRUE(Write_test_png(Path("g.png"), t));
        Mark_palette();
        ASSERT_EQ(Load("g.png"), 0);
        EXPECT_EQ(Main_pixels(), expected);
        const int levels = 1 << std::min(depth, 8);
        for (int i = 0; i < 256; i++) {
          byte v = (byte)(i * 255 / (levels - 1));
          Rgb want = i < levels ? Rgb{v, v, v} : clear ? Rgb{0, 0, 0} : Rgb{1, 2, 3};
          ASSERT_EQ(Main_page.Palette[i].R, want.R) << i;
          ASSERT_EQ(Main_page.Palette[i].G, want.G) << i;
          ASSERT_EQ(Main_page.Palette[i].B, want.B) << i;
        }
        // Shown as a loaded palette is shown.
        EXPECT_EQ(Palette_32[levels - 1] & 0xFFFFFF, 0xFFFFFFu);
      }
    }
  }
}

TEST_F(Png_test, GreyWithTransparencyOrAlphaStaysOneBytePerPixel) {
  Png_layout t = Cycling_png(0, 8, 6, 3);
  // For a grey picture the two bytes form one 16-bit level, here 5, that counts as transparent.
  // That level occurs in the picture, as the first pixel of row 1, and must still arrive as 5.
  t.Trns = {0, 5};
  ASSERT_TRUE(Write_test_png(Path("gt.png"), t));
  ASSERT_EQ(Load("gt.png"), 0);
  EXPECT_EQ(Main_pixels(), Expected_indexes(t, 1));

  Png_layout a;
  a.Width = 4;
  a.Height = 2;
  a.Color_type = 4;
  // Grey and alpha alternate. The second pixel has alpha 0 and still has to keep its grey of 20:
  // alpha is dropped, not blended in.
  a.Samples = {10, 255, 20, 0, 30, 128, 40, 1, 50, 2, 60, 3, 70, 4, 80, 5};
  ASSERT_TRUE(Write_test_png(Path("ga.png"), a));
  ASSERT_EQ(Load("ga.png"), 0);
  EXPECT_EQ(Main_pixels(), (std::vector<byte>{10, 20, 30, 40, 50, 60, 70, 80}));
}

// 16-bit samples keep their high byte: greys (with or without alpha) as
// indexes, colours as the triplets the reduction gets.
TEST_F(Png_test, SixteenBitSamplesKeepTheirHighByte) {
  for (bool interlaced : {false, true}) {
    for (int color_type : {0, 4, 2, 6}) {
      SCOPED_TRACE(testing::Message() << "colour type " << color_type << (interlaced ? ", interlaced" : ""));
      const int w = 13, h = 9, channels = Png_channels(color_type);
      Png_layout t;
      t.Width = w;
      t.Height = h;
      t.Color_type = color_type;
      t.Bit_depth = 16;
      t.Interlaced = interlaced;
      // The multiplier scatters the values so that high and low bytes differ. Sample 1 is 40580,
      // or 158 * 256 + 132, so a loader that took the low byte would give 132 instead of 158.
      for (int i = 0; i < w * h * channels; i++) t.Samples.push_back((i * 40503 + 77) & 0xFFFF);
      ASSERT_TRUE(Write_test_png(Path("16.png"), t));
      // Every sample but alpha, high byte only.
      std::vector<byte> expected;
      // In a PNG colour type, bit 4 means alpha and bit 2 means colour. Alpha is the last channel,
      // so type 6 has four channels and the samples with i % 4 == 3 are left out.
      for (int i = 0; i < w * h * channels; i++)
        if (!(color_type & 4) || i % channels != channels - 1) expected.push_back((byte)(t.Samples[i] >> 8));
      if (color_type & 2) {
        EXPECT_EQ(Load_rgb_with(Load_png_file, "16.png", Read_file(Path("16.png"))), expected);
      } else {
        ASSERT_EQ(Load("16.png"), 0);
        EXPECT_EQ(Main_page.Width, w);
        EXPECT_EQ(Main_pixels(), expected);
      }
    }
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
      // The alpha changes from pixel to pixel, so blending it into the colours would give more
      // than the four colours expected below.
      if (color_type == 6) t.Samples.push_back((int)(i % 256));
    }
    ASSERT_TRUE(Write_test_png(Path("tc.png"), t));
    Mark_palette();
    ASSERT_EQ(Load("tc.png"), 0) << color_type;
    // Black, red, green, blue are ordered by hue (black and red share hue
    // 0, black the darker): the indexes are the F's stroke numbers, and
    // four colours are kept exactly.
    EXPECT_EQ(Main_pixels(), F_picture(w, h)) << color_type;
    EXPECT_EQ(Main_page.Palette[0].R, 0);
    EXPECT_EQ(Main_page.Palette[1].R, 255);
    EXPECT_EQ(Main_page.Palette[2].G, 255);
    EXPECT_EQ(Main_page.Palette[3].B, 255);
    EXPECT_EQ(Main_page.Palette[4].R, 1);  // past the boxes: unchanged
    // The triplets are held in a buffer while the colours are reduced. It must be gone once the
    // load returns.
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
  // The page gets a picture of its own, filled with 5, so that a brush load that strayed into the
  // page would be noticed at the end of the test.
  Set_main_picture(8, 8, std::vector<byte>(64, 5));
  // The sink is global and has to be chosen before the load. It goes back to Picture_sink straight
  // afterwards, before the results are checked.
  Pixel_sink = Brush_sink;
  ASSERT_EQ(Load_picture_file(Path("b.png").c_str(), false), 0);
  Pixel_sink = Picture_sink;
  ASSERT_EQ(Brush_width, 12);
  ASSERT_EQ(Brush_height, 10);
  EXPECT_EQ(std::vector<byte>(Brush, Brush + 120), F_picture(12, 10));
  EXPECT_EQ(std::vector<byte>(Main_page.Pixels, Main_page.Pixels + 64), std::vector<byte>(64, 5));
}

// With PNG_minimal_depth off: the 8-bit file of 256 entries.
TEST_F(Png_test, SaveWritesAnEightBitPalettePictureWithTheComment) {
  Settings.PNG_minimal_depth = 0;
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
  // Called directly, the saver reports through File_error rather than through a return value, so
  // that has to be checked before the file is read.
  Save_png(Path("n.png").c_str());
  ASSERT_EQ(File_error, 0);
  EXPECT_TRUE(Read_test_png(Path("n.png")).Texts.empty());
}

TEST_F(Png_test, BrushSavesFromTheBrushSource) {
  free(Brush);
  Brush = (byte*)malloc(6);
  {
    const byte v[] = {1, 2, 3, 4, 5, 6};
    memcpy(Brush, v, sizeof(v));
  }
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
  // pngcheck exits with a non-zero status for a bad file, and -v lists the chunks, which is how
  // the keyword of the text chunk can be found in its output.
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
    expected.insert(expected.end(),
                    {Main_page.Palette[index].R, Main_page.Palette[index].G, Main_page.Palette[index].B});
  std::string python = Python_with_pil();
  std::vector<byte> decoded;
  if (!python.empty()) {
    ASSERT_EQ(Run_command(python +
                          " -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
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
  // Indexes 0 to 3 become greys 0, 60, 120 and 180, the same product as in the script. No palette
  // is involved, so the grey levels themselves must arrive as indexes.
  for (byte b : f) grey.push_back((byte)(b * 60));
  EXPECT_EQ(Main_pixels(), grey);
}

// 16-bit files as netpbm, ImageMagick and Pillow write them: the samples
// that reach the picture are the high bytes of those the peer decodes.
TEST_F(Png_test, SixteenBitFilesOfOtherProgramsLoad) {
  const int w = 23, h = 11;
  // Samples whose low bytes differ from their high bytes.
  std::vector<int> samples;
  for (int i = 0; i < w * h * 3; i++) samples.push_back((i * 52361 + 1234) & 0xFFFF);
  auto netpbm_file = [&](const char* magic, int channels) {
    std::string head = std::string(magic) + "\n" + std::to_string(w) + " " + std::to_string(h) + "\n65535\n";
    std::vector<byte> f(head.begin(), head.end());
    for (int i = 0; i < w * h * channels; i++) f.insert(f.end(), {(byte)(samples[i] >> 8), (byte)samples[i]});
    return f;
  };
  ASSERT_TRUE(Write_file(Path("in.ppm"), netpbm_file("P6", 3)));
  ASSERT_TRUE(Write_file(Path("in.pgm"), netpbm_file("P5", 1)));
  std::vector<byte> le_grey;
  for (int i = 0; i < w * h; i++) le_grey.insert(le_grey.end(), {(byte)samples[i], (byte)(samples[i] >> 8)});
  ASSERT_TRUE(Write_file(Path("grey.le"), le_grey));
  const std::string python = Python_with_pil();
  const bool magick = Run_command("command -v convert >/dev/null 2>&1") == 0;
  struct Case {
    const char* Name;
    bool Available;
    std::string Command;  // writes out.png
    bool Colour;
  } cases[] = {
      {"pnmtopng, colour", Run_command("command -v pnmtopng >/dev/null 2>&1") == 0,
       "pnmtopng '" + Path("in.ppm") + "' > '" + Path("out.png") + "'", true},
      {"pnmtopng, grey", Run_command("command -v pnmtopng >/dev/null 2>&1") == 0,
       "pnmtopng '" + Path("in.pgm") + "' > '" + Path("out.png") + "'", false},
      {"ImageMagick, colour", magick, "convert '" + Path("in.ppm") + "' PNG48:'" + Path("out.png") + "'", true},
      {"ImageMagick, colour and alpha", magick,
       "convert '" + Path("in.ppm") + "' -alpha on PNG64:'" + Path("out.png") + "'", true},
      {"ImageMagick, grey", magick,
       "convert '" + Path("in.pgm") + "' -define png:bit-depth=16 -define png:color-type=0 '" + Path("out.png") + "'",
       false},
      {"Pillow, grey", !python.empty(),
       python + " -c \"import sys; from PIL import Image; Image.frombytes('I;16', (" + std::to_string(w) + ", " +
           std::to_string(h) + "), open(sys.argv[1], 'rb').read()).save(sys.argv[2])\" '" + Path("grey.le") + "' '" +
           Path("out.png") + "'",
       false},
  };
  const std::string program = std::string(VEMRA_BINARY_DIR) + "/vemra";
  int ran = 0;
  for (const Case& c : cases) {
    if (!c.Available) continue;
    SCOPED_TRACE(c.Name);
    std::string out;
    ASSERT_EQ(Run_command(c.Command + " 2>&1", &out), 0) << out;
    Read_png_result r = Read_test_png(Path("out.png"));
    ASSERT_TRUE(r.Ok);
    ASSERT_EQ(r.Bit_depth, 16);
    std::vector<byte> expected;
    for (int i = 0; i < w * h * (c.Colour ? 3 : 1); i++) expected.push_back((byte)(samples[i] >> 8));
    if (magick) {
      // ImageMagick's own decoding of the file, 16 bits a sample.
      ASSERT_EQ(Run_command("convert '" + Path("out.png") + "' -depth 16 -endian MSB '" +
                                (c.Colour ? "rgb:" : "gray:") + Path("peer.raw") + "' 2>&1",
                            &out),
                0)
          << out;
      std::vector<byte> peer = Read_file(Path("peer.raw")), high;
      for (size_t i = 0; i < peer.size(); i += 2) high.push_back(peer[i]);
      EXPECT_EQ(high, expected);
    }
    if (c.Colour) {
      EXPECT_EQ(Load_rgb_with(Load_png_file, "copy.png", Read_file(Path("out.png"))), expected);
      // Fewer than 257 colours: the reduction keeps them exactly.
      ASSERT_EQ(Load("out.png"), 0);
      EXPECT_EQ(Main_rgb(), expected);
    } else {
      ASSERT_EQ(Load("out.png"), 0);
      EXPECT_EQ(Main_pixels(), expected);
    }
    if (File_exists(program.c_str())) {
      EXPECT_EQ(Run_command("'" + program + "' --convert '" + Path("out.png") + "' '" + Path("out.gif") + "' 2>&1",
                            &out),
                0)
          << out;
    }
    ran++;
  }
  if (ran == 0) GTEST_SKIP() << "neither netpbm, ImageMagick nor Pillow installed";
}

// The page gets its rows straight from libpng; the brush takes every pixel
// through its sink.  Both end the same.
TEST_F(Png_test, PageAndSinkLoadAlike) {
  std::vector<Png_layout> files;
  // A width of 37 leaves the last byte of a packed row partly used: at depth 1 a row takes 5 bytes
  // and the fifth holds 5 pixels, at depth 4 the 19th holds one.
  for (int depth : {1, 4, 8}) files.push_back(Cycling_png(3, depth, 37, 21));
  files.push_back(Cycling_png(0, 8, 64, 3));
  files.push_back(Cycling_png(3, 8, 45, 29));
  files.back().Interlaced = true;
  Png_layout grey16 = Cycling_png(0, 8, 9, 30);
  grey16.Bit_depth = 16;
  for (int& v : grey16.Samples) v = v * 1000 + 7;
  files.push_back(grey16);
  for (size_t i = 0; i < files.size(); i++) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(Write_test_png(Path("p.png"), files[i]));
    ASSERT_EQ(Load("p.png"), 0);
    std::vector<byte> page = Main_pixels();
    Pixel_sink = Brush_sink;
    ASSERT_EQ(Load_picture_file(Path("p.png").c_str(), false), 0);
    Pixel_sink = Picture_sink;
    // The sizes have to agree before the brush is read, because the next line takes page.size()
    // bytes from it.
    ASSERT_EQ(page.size(), (size_t)Brush_width * Brush_height);
    EXPECT_EQ(std::vector<byte>(Brush, Brush + page.size()), page);
  }
}

// A file cut inside its image data keeps the rows it held, and says it is
// damaged; the rows it did not hold stay colour 0.
TEST_F(Png_test, CutShortFileLoadsWhatItHolds) {
  // Rows that deflate badly, in several image data chunks, so that the cut
  // falls well inside the picture.
  const int w = 256, h = 256;
  Png_layout t = Cycling_png(3, 8, w, h);
  std::vector<byte> noise = Noise((size_t)w * h, 11, 256);
  t.Samples.assign(noise.begin(), noise.end());
  t.Palette.resize(256);
  ASSERT_TRUE(Write_test_png(Path("whole.png"), t));
  std::vector<byte> whole = Read_file(Path("whole.png"));
  for (bool brush : {false, true}) {
    SCOPED_TRACE(brush ? "brush" : "page");
    ASSERT_TRUE(Write_file(Path("cut.png"), std::vector<byte>(whole.begin(), whole.begin() + (long)whole.size() / 2)));
    if (brush) Pixel_sink = Brush_sink;
    EXPECT_EQ(Load_picture_file(Path("cut.png").c_str(), !brush), 2);
    Pixel_sink = Picture_sink;
    std::vector<byte> got = brush ? std::vector<byte>(Brush, Brush + (size_t)Brush_width * Brush_height)
                                  : Main_pixels();
    ASSERT_EQ(got.size(), noise.size());
    // Whole rows of the picture, then only zeros (the last row read may be partial).
    size_t same = 0;
    while (same < got.size() && got[same] == noise[same]) same++;
    EXPECT_GE(same, (size_t)w * (h / 3));
    size_t first_zero_row = (same / w + 1) * w;
    EXPECT_EQ(std::count(got.begin() + (long)first_zero_row, got.end(), 0), (long)(got.size() - first_zero_row));
  }
}

// Damage well inside a file larger than any read-ahead: where the load says
// it stopped is the end of the chunk whose check failed, not where the
// reading had got to.
TEST_F(Png_test, DamageInsideTheFileIsPlacedAtItsChunk) {
  const int w = 400, h = 400;
  Png_layout t = Cycling_png(3, 8, w, h);
  std::vector<byte> noise = Noise((size_t)w * h, 5, 256);
  t.Samples.assign(noise.begin(), noise.end());
  t.Palette.resize(256);
  ASSERT_TRUE(Write_test_png(Path("whole.png"), t));
  std::vector<byte> file = Read_file(Path("whole.png"));
  // The image data chunk that starts after the first 30000 bytes.
  size_t at = 8, chunk_end = 0;
  while (at + 12 <= file.size()) {
    size_t length = (size_t)file[at] << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3];
    if (memcmp(&file[at + 4], "IDAT", 4) == 0 && at > 30000) {
      file[at + 8 + length / 2] ^= 0x55;
      chunk_end = at + 12 + length;
      break;
    }
    at += 12 + length;
  }
  ASSERT_GT(chunk_end, 0u);
  ASSERT_GT(file.size(), chunk_end + 65536);
  ASSERT_TRUE(Write_file(Path("bad.png"), file));
  EXPECT_EQ(Load("bad.png"), 2);
  EXPECT_EQ(Input_stop_offset, (int64_t)chunk_end);
  EXPECT_EQ(File_failure_reason(FAILURE_DAMAGED, 0), "damaged at or after byte " + std::to_string(chunk_end));
}

// A header that announces more rows than the rest of the file can inflate
// to is refused before any page or preview is made.
int Prepared_previews = 0;
void Ignore_preview_pixel(int, int, byte) {}
// Stands in for the preview's set-up step. The count must still be 0 after a refused load, which
// shows that the refusal came first.
void Count_preview_prepare(int, int, int64_t, int) { Prepared_previews++; }

TEST_F(Png_test, PicturesLargerThanTheirDataAreRefused) {
  // A small file whose header is made to say `width` x `height`.
  auto lying = [&](uint32_t width, uint32_t height, int color_type) {
    Png_layout t = Cycling_png(color_type, 8, 4, 4);
    if (color_type == 2) t.Samples.resize(4 * 4 * 3, 9);
    Write_test_png(Path("small.png"), t);
    std::vector<byte> f = Read_file(Path("small.png"));
    // IHDR's data starts at 16; its CRC covers the type and the data.
    for (int i = 0; i < 4; i++) {
      f[16 + i] = (byte)(width >> (24 - 8 * i));
      f[20 + i] = (byte)(height >> (24 - 8 * i));
    }
    uint32_t crc = (uint32_t)crc32(crc32(0, nullptr, 0), &f[12], 17);
    for (int i = 0; i < 4; i++) f[29 + i] = (byte)(crc >> (24 - 8 * i));
    return f;
  };
  struct Case {
    uint32_t Width, Height;
    int Color_type;
  } cases[] = {{65535, 65535, 3}, {30000, 30000, 2}, {100000, 1, 0}, {1, 100000, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height);
    ASSERT_TRUE(Write_file(Path("huge.png"), lying(c.Width, c.Height, c.Color_type)));
    Set_main_picture(5, 5, std::vector<byte>(25, 4));
    int backups = Main_backups.Count;
    EXPECT_EQ(Load("huge.png"), 1);
    EXPECT_EQ(Main_backups.Count, backups);
    EXPECT_EQ(Main_pixels(), std::vector<byte>(25, 4));
    Upper_hooks.Preview_sink = Ignore_preview_pixel;
    Upper_hooks.Preview_prepare = Count_preview_prepare;
    Pixel_sink = Ignore_preview_pixel;
    Prepared_previews = 0;
    EXPECT_EQ(Load_picture_file(Path("huge.png").c_str(), false), 1);
    EXPECT_EQ(Prepared_previews, 0);
    Pixel_sink = Picture_sink;
    Upper_hooks.Preview_sink = nullptr;
    Upper_hooks.Preview_prepare = nullptr;
  }
  EXPECT_EQ(Out_of_memory_notices, 0);
  // A picture of one colour is deflate's best case: it still loads.
  Png_layout flat;
  flat.Width = flat.Height = 3000;
  flat.Samples.assign((size_t)3000 * 3000, 5);
  flat.Palette.assign(8, Rgb{1, 2, 3});
  ASSERT_TRUE(Write_test_png(Path("flat.png"), flat));
  ASSERT_EQ(Load("flat.png"), 0);
  EXPECT_EQ(Main_pixels(), std::vector<byte>((size_t)3000 * 3000, 5));
}

}  // namespace
