// The command line's remap onto a given palette (--palette, --dither), its
// hardware depth, transparency, enlargement and colour cycling as an
// animated GIF, checked in the files written (and by Pillow and giflib's
// tools where installed).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/convert.h"
#include "app/convert_options.h"
#include "core/settings.h"
#include "files/file_io.h"
#include "files/format.h"
#include "history/backup.h"
#include "palette/cycling.h"
#include "tests/support/fixtures.h"
#include "tests/support/interop.h"

namespace {

// Runs the converter with a list of arguments and judges it by the files it writes. Inputs are
// made by saving Main_page; outputs are read either with the test's own PNG reader or through the
// program's loader.
class Convert_options_test : public Files_test {
 protected:
  int Run(std::vector<std::string> args, std::string* err = nullptr) { return Run_convert(args, err); }
  // A fresh page loaded from `name`.
  void Load_fresh(const std::string& name) {
    // Lists and pages are emptied and set up anew, so that what a test checks afterwards can come
    // only from the file and not from the picture it built earlier. The 8 x 8 size is just a
    // start; the load brings its own.
    Free_backup_lists();
    Blank_page(&Main_page);
    Blank_page(&Spare_page);
    ASSERT_TRUE(Allocate_backup_lists(4, 8, 8));
    ASSERT_EQ(Load_picture_file(Path(name).c_str(), true), 0);
  }
  void Write_text(const std::string& name, const std::string& text) {
    ASSERT_TRUE(Write_file(Path(name), std::vector<byte>(text.begin(), text.end())));
  }
  // A 16 x 8 indexed picture: a grey ramp left to right over 16 entries.
  void Ramp_picture(const std::string& name) {
    std::vector<byte> pixels(16 * 8);
    for (size_t i = 0; i < pixels.size(); i++) pixels[i] = (byte)(i % 16);
    Set_main_picture(16, 8, pixels);
    // Steps of 17 spread 16 entries over the full range, as 15 * 17 = 255.
    for (int i = 0; i < 16; i++) Main_page.Palette[i] = {(byte)(i * 17), (byte)(i * 17), (byte)(i * 17)};
    Main_page.File_format = FORMAT_PNG;
    ASSERT_EQ(Save_picture_file(Path(name).c_str(), true), 0);
  }
};

TEST_F(Convert_options_test, IndexedPicturesTakeTheNearestColourOfThePalette) {
  Ramp_picture("ramp.png");
  // Black, white, then grey: the indices do not follow brightness, so a result that merely kept
  // the order would fail.
  Write_text("bw.hex", "000000\nffffff\n808080\n");
  std::string err;
  ASSERT_EQ(Run({"--palette", Path("bw.hex"), Path("ramp.png"), Path("out.png")}, &err), 0) << err;
  Read_png_result r = Read_test_png(Path("out.png"));
  ASSERT_TRUE(r.Ok);
  // Three colours do not fit in 1 bit, and PNG's next depth is 2.
  EXPECT_EQ(r.Bit_depth, 2);
  ASSERT_EQ(r.Palette.size(), 3u);
  EXPECT_EQ(r.Palette[1].R, 255);
  for (int x = 0; x < 16; x++) {
    int v = x * 17;
    // The limits lie midway between 0, 128 and 255. Column 3 is 51 and goes to black, column 4 is
    // 68 and goes to grey, column 11 is 187 and still grey, column 12 is 204 and white; no column
    // falls on a limit.
    int expected = v < 64 ? 0 : v > 192 ? 1 : 2;
    EXPECT_EQ(r.Pixels[x], expected) << x;
    EXPECT_EQ(r.Pixels[16 * 5 + x], expected) << x;  // no dithering: every row alike
  }
  // Diffused on request: black and white only, lighter to the right.
  ASSERT_EQ(Run({"--palette", Path("bw.hex"), "--dither", "fs", Path("ramp.png"), Path("fs.gif")}, &err), 0) << err;
  Load_fresh("fs.gif");
  int left = 0, right = 0;
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 4; x++) {
      // Counts white, index 1, in the four darkest columns and, with the offset of 12, in the four
      // lightest. Diffusion fixes no single pixel, so only the totals are compared.
      left += Main_page.Pixels[y * 16 + x] == 1;
      right += Main_page.Pixels[y * 16 + 12 + x] == 1;
    }
  EXPECT_LT(left, right);
}

TEST_F(Convert_options_test, TrueColourIsReducedOntoThePaletteDiffusedByDefault) {
  // A flat orange, between the palette's red and yellow.
  Png_layout png;
  png.Width = 16;
  png.Height = 16;
  png.Color_type = 2;
  for (int i = 0; i < 256; i++) png.Samples.insert(png.Samples.end(), {255, 128, 0});
  ASSERT_TRUE(Write_test_png(Path("orange.png"), png));
  Write_text("ry.gpl", "GIMP Palette\nName: red yellow\n255 0 0 Red\n255 255 0 Yellow\n0 0 255 Blue\n");
  std::string err;
  // No --dither is given: unlike an indexed picture, a true-colour one is diffused without asking.
  ASSERT_EQ(Run({"--palette", Path("ry.gpl"), Path("orange.png"), Path("fs.png")}, &err), 0) << err;
  Load_fresh("fs.png");
  int counts[3] = {};
  for (int i = 0; i < 256; i++) {
    ASSERT_LT(Main_page.Pixels[i], 2);  // never the blue
    counts[Main_page.Pixels[i]]++;
  }
  // Green 128 lies about midway between red's 0 and yellow's 255, so each should get near 128 of
  // the 256 pixels. A quarter leaves room for the uneven edges.
  EXPECT_GT(counts[0], 64);
  EXPECT_GT(counts[1], 64);
  ASSERT_EQ(Run({"--palette", Path("ry.gpl"), "--dither", "none", Path("orange.png"), Path("plain.png")}, &err), 0);
  Load_fresh("plain.png");
  // Compared with the first pixel and not with a fixed index, because orange is almost equally far
  // from both: 128 in green from red, 127 from yellow.
  for (int i = 1; i < 256; i++) ASSERT_EQ(Main_page.Pixels[i], Main_page.Pixels[0]);
  // A picture strip serves as the palette too.
  Set_main_picture(2, 1, {0, 1});
  Main_page.Palette[0] = {255, 0, 0};
  Main_page.Palette[1] = {255, 255, 0};
  Main_page.File_format = FORMAT_PNG;
  ASSERT_EQ(Save_picture_file(Path("strip.png").c_str(), true), 0);
  ASSERT_EQ(Run({"--palette", Path("strip.png"), Path("orange.png"), Path("s.png")}, &err), 0) << err;
  Read_png_result r = Read_test_png(Path("s.png"));
  EXPECT_EQ(r.Palette.size(), 2u);
  // Two colours need a single bit, so no unused entries came along with the strip.
  EXPECT_EQ(r.Bit_depth, 1);
}

TEST_F(Convert_options_test, DepthTransparencyAndScale) {
  Ramp_picture("ramp.png");
  std::string err;
  ASSERT_EQ(Run({"--palette-bits", "3", "--transparent", "2", "--scale", "3", Path("ramp.png"), Path("o.png")}, &err),
            0)
      << err;
  Read_png_result r = Read_test_png(Path("o.png"));
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(r.Width, 48);
  EXPECT_EQ(r.Height, 24);
  for (int y = 0; y < 24; y++)
    for (int x = 0; x < 48; x++) ASSERT_EQ(r.Pixels[y * 48 + x], (x / 3) % 16);
  // 3 bits: 0, 36, 73, 109, 146, 182, 219, 255.
  for (const Rgb& c : r.Palette) {
    bool level = false;
    // A 3-bit level is widened to 8 bits by repeating its bits: level 3 gives 96 | 12 | 1 = 109.
    // Red alone is enough, since the ramp is grey.
    for (int l = 0; l < 8; l++) level = level || c.R == ((l << 5) | (l << 2) | (l >> 1));
    EXPECT_TRUE(level) << (int)c.R;
  }
  // PNG's transparency list may stop after the last entry that is not opaque; for index 2 that
  // makes three alpha values, the last of them 0.
  ASSERT_EQ(r.Trns.size(), 3u);
  EXPECT_EQ(r.Trns[2], 0);
  // "none" clears what the input carried.
  ASSERT_EQ(Run({"--transparent", "none", Path("o.png"), Path("n.png")}, &err), 0) << err;
  EXPECT_TRUE(Read_test_png(Path("n.png")).Trns.empty());
}

TEST_F(Convert_options_test, WrongValuesAreRefusedWithTheReason) {
  Ramp_picture("ramp.png");
  struct {
    std::vector<std::string> Args;
    const char* Says;
  } cases[] = {
      {{"--scale", "0"}, "--scale takes 1 to 16"},
      {{"--scale", "17"}, "--scale takes 1 to 16"},
      {{"--dither", "ordered", "--palette", "x"}, "--dither takes fs or none"},
      {{"--transparent", "256"}, "--transparent takes an index 0 to 255 or none"},
      {{"--palette-bits", "9"}, "--palette-bits takes 1 to 8"},
      {{"--cycle", "0"}, "--cycle takes a number of seconds"},
      {{"--palette", "missing.gpl"}, "missing.gpl: "},
      {{"--palette"}, "--palette needs a value"},
  };
  for (auto& c : cases) {
    std::vector<std::string> args = c.Args;
    // The lone --palette gets no file names, because the next argument would be taken as its value
    // and the missing one never noticed.
    if (args.size() > 1 || args[0] != "--palette") {
      args.push_back(Path("ramp.png"));
      args.push_back(Path("x.png"));
    }
    std::string err;
    // Option values are checked before the palette is read: the case with --dither ordered names
    // the palette x, and the reason must still be the one about --dither.
    EXPECT_EQ(Run(args, &err), 1) << c.Says;
    EXPECT_NE(err.find(c.Says), std::string::npos) << err;
    // A refused command may not leave an output file.
    EXPECT_FALSE(File_exists(Path("x.png").c_str()));
  }
}

// A picture with two ranges: 10..13 at 10 steps a second under the left
// half, 20..21 at 1 step a second in one corner.
void Cycling_picture() {
  std::vector<byte> pixels(32 * 16, 0);
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 16; x++) pixels[y * 32 + x] = (byte)(10 + x % 4);
  // The slow range sits in the top right corner, away from the left half, so the area a frame
  // covers tells which range has stepped.
  pixels[31] = 20;
  pixels[30] = 21;
  Set_main_picture(32, 16, pixels);
  // Components that PKM's 6 bits keep.
  for (int i = 0; i < 256; i++)
    Main_page.Palette[i] = {(byte)(i * 4), (byte)((i * 20) & 0xFC), (byte)((255 - i) & 0xFC)};
  // Ranges left from an earlier picture would cycle too and change the number of frames.
  memset(Main_page.Cycles, 0, sizeof Main_page.Cycles);
  Main_page.Cycles[0] = {10, 13, (uint16_t)Steps_to_rate(10), false, true};
  Main_page.Cycles[1] = {20, 21, (uint16_t)Steps_to_rate(1), false, true};
}

// Position and size are those of the changed area; Delay is in hundredths of a second, or -1 when
// no control block came before the image.
struct Gif_image {
  int Left, Top, Width, Height, Delay;
  bool Local_table;
};
// Ok is set only when the walk reaches the file's closing byte, so a truncated or unknown
// structure leaves it false.
struct Gif_walk {
  bool Ok = false;
  int Width = 0, Height = 0;
  bool Loops = false;
  std::vector<Gif_image> Images;
};

// The images of a GIF file and their delays, from its block structure.
Gif_walk Walk_gif(const std::vector<byte>& f) {
  Gif_walk w;
  if (f.size() < 13 || memcmp(f.data(), "GIF89a", 6) != 0) return w;
  w.Width = f[6] | f[7] << 8;
  w.Height = f[8] | f[9] << 8;
  // After the 13 bytes of signature and screen descriptor comes the global colour table, if its
  // flag is set. The low three bits n give 2 << n entries of three bytes: n = 4 means 32 entries,
  // 96 bytes, and the first block at 109.
  size_t at = 13 + ((f[10] & 0x80) ? 3 * (2 << (f[10] & 7)) : 0);
  int delay = -1;
  // Data comes in sub-blocks, each a length byte and that many bytes. A length of 0 ends them, and
  // the last increment steps over it.
  auto skip_blocks = [&]() {
    while (at < f.size() && f[at] != 0) at += 1 + f[at];
    at++;
  };
  while (at < f.size()) {
    byte b = f[at++];
    if (b == ';') {
      w.Ok = true;
      return w;
    }
    if (b == '!') {
      byte label = f[at++];
      // Here at is on the block's size byte; the flags follow it, then the delay, low byte first.
      // The position stays put so that skip_blocks can start from the size.
      if (label == 0xF9) delay = f[at + 2] | f[at + 3] << 8;
      if (label == 0xFF && at + 12 < f.size() && memcmp(&f[at + 1], "NETSCAPE2.0", 11) == 0) w.Loops = true;
      skip_blocks();
    } else if (b == ',') {
      Gif_image im = {f[at] | f[at + 1] << 8,
                      f[at + 2] | f[at + 3] << 8,
                      f[at + 4] | f[at + 5] << 8,
                      f[at + 6] | f[at + 7] << 8,
                      delay,
                      (f[at + 8] & 0x80) != 0};
      at += 9;
      // The position has already passed the nine descriptor bytes, so the flags with the table
      // size are one back.
      if (im.Local_table) at += 3 * (2 << (f[at - 1] & 7));
      at++;  // code size
      skip_blocks();
      w.Images.push_back(im);
      // A control block holds for the next image only; without the reset a later image lacking one
      // would seem to have this delay.
      delay = -1;
    } else {
      return w;
    }
  }
  return w;
}

TEST_F(Convert_options_test, CyclingBecomesALoopingAnimatedGif) {
  Cycling_picture();
  // PKM is the input because it carries the cycling ranges along with the picture.
  Main_page.File_format = FORMAT_PKM;
  ASSERT_EQ(Save_picture_file(Path("cyc.pkm").c_str(), true), 0);
  Palette base;
  // Kept from before the conversion, as the start from which the expected colours are worked out
  // below.
  memcpy(base, Main_page.Palette, sizeof base);
  std::string err;
  ASSERT_EQ(Run({"--cycle", "1", Path("cyc.pkm"), Path("c.gif")}, &err), 0) << err;
  EXPECT_EQ(err, "");
  Gif_walk w = Walk_gif(Read_file(Path("c.gif")));
  ASSERT_TRUE(w.Ok);
  EXPECT_TRUE(w.Loops);
  EXPECT_EQ(w.Width, 32);
  // Ten steps of the fast range in a second; the slow one steps at its end.
  ASSERT_EQ(w.Images.size(), 10u);
  EXPECT_EQ(w.Images[0].Width, 32);
  EXPECT_FALSE(w.Images[0].Local_table);
  for (size_t i = 0; i < w.Images.size(); i++) {
    EXPECT_EQ(w.Images[i].Delay, 10) << i;
    if (i == 0) continue;
    // Only the left half changes.
    EXPECT_EQ(w.Images[i].Left, 0);
    EXPECT_EQ(w.Images[i].Width, 16);
    EXPECT_EQ(w.Images[i].Height, 16);
    // The cycled colours travel in the frame's own table; the global one stays as the first frame
    // needs it.
    EXPECT_TRUE(w.Images[i].Local_table);
  }
  // Two seconds, scaled by 2: the slow range's step shows in its corner.
  ASSERT_EQ(Run({"--cycle", "2", "--scale", "2", Path("cyc.pkm"), Path("d.gif")}, &err), 0) << err;
  w = Walk_gif(Read_file(Path("d.gif")));
  ASSERT_TRUE(w.Ok);
  EXPECT_EQ(w.Width, 64);
  EXPECT_EQ(w.Height, 32);
  // At 1 s both ranges step at once: one frame holds both.
  bool both = false;
  // The box around the left half and the right corner is the whole picture, 64 x 32 after scaling.
  for (const Gif_image& im : w.Images)
    both = both || (im.Left == 0 && im.Width == 64 && im.Height == 32 && im.Local_table);
  EXPECT_TRUE(both);
  EXPECT_EQ(w.Images.size(), 20u);
  // Pillow plays it with the colours of those times.
  std::string python = Python_with_pil();
  if (!python.empty()) {
    std::string out;
    ASSERT_EQ(Run_command(python +
                              " -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
                              "print(im.n_frames, im.info.get('loop'), im.info.get('duration')); "
                              "im.seek(3); print(im.convert('RGB').getpixel((0, 0)), "
                              "im.convert('RGB').getpixel((31, 0)))\" '" +
                              Path("c.gif") + "' 2>&1",
                          &out),
              0)
        << out;
    Palette at;
    // Frame 3, counted from 0, starts after three delays of 100 ms, hence 300. The pixels read are
    // (0, 0) with index 10 and (31, 0) with index 20.
    Cycled_palette(base, Main_page.Cycles, 300, at);
    char expected[128];
    // Ten frames, loop count 0, which means forever, and 100 ms for the first frame, as Pillow
    // gives the delay in milliseconds.
    snprintf(expected, sizeof expected, "10 0 100\n(%d, %d, %d) (%d, %d, %d)\n", at[10].R, at[10].G, at[10].B, at[20].R,
             at[20].G, at[20].B);
    EXPECT_EQ(out, expected);
  }
  if (Have_program("giftext")) {
    std::string out;
    // A second reader, used where installed; only its exit status counts.
    EXPECT_EQ(Run_command("giftext '" + Path("c.gif") + "' >/dev/null 2>&1"), 0);
  }
}

TEST_F(Convert_options_test, APictureWithoutActiveRangesGivesOneFrameAndANote) {
  Cycling_picture();
  // The ranges stay in the file and are only switched off, so the converter has to look at Active
  // and not just at whether ranges exist.
  for (Cycle_range& r : Main_page.Cycles) r.Active = false;
  Main_page.File_format = FORMAT_PKM;
  ASSERT_EQ(Save_picture_file(Path("still.pkm").c_str(), true), 0);
  std::string err;
  // Nothing to cycle is not an error: the result is 0 and the text is a note.
  ASSERT_EQ(Run({"--cycle", "3", Path("still.pkm"), Path("s.gif")}, &err), 0);
  EXPECT_NE(err.find("no active cycling range"), std::string::npos) << err;
  Gif_walk w = Walk_gif(Read_file(Path("s.gif")));
  ASSERT_TRUE(w.Ok);
  ASSERT_EQ(w.Images.size(), 1u);
  // The single frame stands for the whole three seconds, 300 hundredths.
  EXPECT_EQ(w.Images[0].Delay, 300);
  // Not into another format.
  EXPECT_EQ(Run({"--cycle", "3", Path("still.pkm"), Path("s.png")}, &err), 1);
  EXPECT_NE(err.find("--cycle writes a GIF"), std::string::npos) << err;
}

}  // namespace
