// ctest-labels: unit asan
// GIF: the saver's layout and code widths, the decoder on hand-made code
// streams (interlace passes, code sizes, clear codes, full tables, colour
// tables), damaged files, and pictures exchanged with giflib, ImageMagick
// and Pillow.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/settings.h"
#include "display/screen.h"
#include "files/file_io.h"
#include "files/format.h"
#include "files/formats/gif.h"
#include "tests/support/fixtures.h"
#include "display/hooks.h"

namespace {

// ---------------------------------------------------------------- building files
// Codes packed least significant bit first.
struct Bit_packer {
  std::vector<byte> Bytes;
  // Codes wait here until a whole byte is ready. Between calls to Pack the low Count bits, at most
  // 7 of them, are pending and the bits above them are zero.
  uint32_t Bits = 0;
  int Count = 0;
};

// ORs the code in above the pending bits, then moves out whole bytes from the bottom. With 7 bits
// pending and a 12-bit code only 19 bits are in use, so 32 are enough. The code must fit in width
// bits: a larger one would leak into the place of the next code.
void Pack(Bit_packer* p, int code, int width) {
  p->Bits |= (uint32_t)code << p->Count;
  p->Count += width;
  while (p->Count >= 8) {
    p->Bytes.push_back((byte)p->Bits);
    p->Bits >>= 8;
    p->Count -= 8;
  }
}

// Works on a copy, so the caller's packer keeps its pending bits. A started byte goes out with
// zeros in its upper bits; when Count is 0 no padding byte is added.
std::vector<byte> Packed(Bit_packer p) {
  if (p.Count > 0) p.Bytes.push_back((byte)p.Bits);
  return p.Bytes;
}

// Codes given with their widths.
std::vector<byte> Pack_codes(const std::vector<std::pair<int, int>>& codes) {
  Bit_packer p;
  for (auto [code, width] : codes) Pack(&p, code, width);
  return Packed(p);
}

// The pixels as literal codes only, widths following the decoder's rule
// (every code but the first after a clear makes an entry; the width grows
// when the next free code passes the largest code of the width).
struct Literal_options {
  // The tests fill these options in by position, so the order of the fields matters.
  bool Leading_clear = true;
  bool Clear_when_full = true;  // false: the table stays full, codes stay 12 bits
  bool Double_clears = false;   // every clear code sent twice
  // The clear comes before pixels n, 2n and so on, not before pixel 0, which Leading_clear takes
  // care of. With 1 the table never gets an entry and the codes keep their first width.
  int Clear_every = 0;          // > 0: a clear before every n-th pixel
};

// Each pixel is sent as its own code, so pixel values must be below 1 << code_size. The table is
// not built, only counted, because the widths depend on how many entries the decoder has made by
// then.
std::vector<byte> Literal_codes(const std::vector<byte>& pixels, int code_size, Literal_options o = {}) {
  const int clear = 1 << code_size;
  Bit_packer p;
  int width = code_size + 1, next_free = clear + 2;
  bool first = true;
  auto send_clear = [&]() {
    for (int i = 0; i < (o.Double_clears ? 2 : 1); i++) {
      // The first clear goes out at the width in force, up to 12 bits. The decoder then falls back
      // to code_size + 1, so the second clear of a pair must already have that width.
      Pack(&p, clear, width);
      width = code_size + 1;
    }
    next_free = clear + 2;
    first = true;
  };
  if (o.Leading_clear) send_clear();
  for (size_t i = 0; i < pixels.size(); i++) {
    if (o.Clear_every > 0 && i > 0 && i % o.Clear_every == 0) send_clear();
    Pack(&p, pixels[i], width);
    // The count stops at 4096, the most that 12-bit codes can name. If it went on, a stream
    // without clears would no longer match a decoder whose table is full.
    if (!first && next_free < 4096) {
      next_free++;
      // With code size 2 the count starts at 6 and the width at 3. The first pixel makes no entry,
      // the second raises the count to 7, and the third raises it to 8, which passes 7, so the
      // next code has 4 bits.
      if (next_free > (1 << width) - 1 && width < 12) width++;
    }
    first = false;
    // The clear follows at once on the pixel that filled the table, and still has 12 bits. It
    // resets the count, so the next table starts from clear + 2 again.
    if (next_free == 4096 && o.Clear_when_full) send_clear();
  }
  // The end code has the width reached after the last pixel. If that pixel caused a widening, the
  // end code is already one bit wider than the pixel's code.
  Pack(&p, clear + 1, width);
  return Packed(p);
}

// Puts a length byte before each piece and a zero byte after the last. 300 bytes become 255 +
// data, 45 + data, 0; empty data becomes the zero alone. The block size must lie between 1 and
// 255, as the length is a single byte.
std::vector<byte> Sub_blocks(const std::vector<byte>& data, size_t block = 255) {
  std::vector<byte> out;
  for (size_t at = 0; at < data.size(); at += block) {
    size_t n = std::min(block, data.size() - at);
    out.push_back((byte)n);
    out.insert(out.end(), data.begin() + at, data.begin() + at + n);
  }
  out.push_back(0);
  return out;
}

// Describes one single-image file for Gif_file, which writes the values without checking that they
// agree. This lets a test announce 12 rows and supply data for 10.
struct Gif_layout {
  std::string Signature = "GIF89a";
  int Screen_width = 0, Screen_height = 0;  // 0: the image's size
  std::vector<Rgb> Global;                  // power of two entries, or none
  byte Aspect = 0;
  std::vector<std::vector<byte>> Extensions;
  int Left = 0, Top = 0, Width = 1, Height = 1;
  bool Interlaced = false;
  std::vector<Rgb> Local;
  int Code_size = 8;
  std::vector<byte> Data;  // packed codes; cut into sub-blocks here
};

// Gives the size field of a GIF flags byte, where n stands for 2 << n entries: 2 gives 0, 4 gives
// 1, 256 gives 7. An empty table also gives 0, so callers must test for that first and leave the
// table bit off.
int Table_bits(size_t entries) {
  int n = 0;
  while ((2u << n) < entries) n++;
  return n;
}

void Put_table(std::vector<byte>* f, const std::vector<Rgb>& table) {
  for (const Rgb& c : table) f->insert(f->end(), {c.R, c.G, c.B});
}

// Writes the parts in file order: signature and screen descriptor (13 bytes), global table,
// extensions, image descriptor (10 bytes), local table, code size, sub-blocks, trailer. Tests that
// damage a file by offset rely on this order and on these sizes.
std::vector<byte> Gif_file(const Gif_layout& s) {
  std::vector<byte> f(s.Signature.begin(), s.Signature.end());
  // The new bytes are zero, which leaves the background colour index at 0. The signature has to be
  // 6 characters long, or the offsets below would not meet their fields.
  f.resize(13);
  Put_le16(&f[6], s.Screen_width ? s.Screen_width : s.Width);
  Put_le16(&f[8], s.Screen_height ? s.Screen_height : s.Height);
  // 0x80 says that a global table follows, 0x70 is the colour resolution field and the low three
  // bits are the table size. Four colours give 0xF1.
  f[10] = s.Global.empty() ? 0 : (byte)(0x80 | 0x70 | Table_bits(s.Global.size()));
  f[12] = s.Aspect;
  Put_table(&f, s.Global);
  for (const auto& e : s.Extensions) f.insert(f.end(), e.begin(), e.end());
  byte image[10] = {','};
  Put_le16(image + 1, s.Left);
  Put_le16(image + 3, s.Top);
  Put_le16(image + 5, s.Width);
  Put_le16(image + 7, s.Height);
  // The conditional covers only the local table bits; the interlace flag is added either way. Four
  // local colours give 0x81, and 0xC1 when interlaced.
  image[9] = (byte)((s.Local.empty() ? 0 : 0x80 | Table_bits(s.Local.size())) | (s.Interlaced ? 0x40 : 0));
  f.insert(f.end(), image, image + 10);
  Put_table(&f, s.Local);
  f.push_back((byte)s.Code_size);
  std::vector<byte> blocks = Sub_blocks(s.Data);
  f.insert(f.end(), blocks.begin(), blocks.end());
  f.push_back(';');
  return f;
}

// The delay is 10 and the flags mark colour index 3 as transparent. A loader that skips the block
// still delivers index 3 as an ordinary pixel.
std::vector<byte> Graphic_control_extension() { return {0x21, 0xF9, 4, 0x05, 10, 0, 3, 0}; }
// The 4 extra bytes are introducer, label, length and the closing zero. The text goes into one
// sub-block, so it may have at most 255 bytes.
std::vector<byte> Comment_extension(const std::string& text) {
  std::vector<byte> e(text.size() + 4, 0);
  e[0] = 0x21;
  e[1] = 0xFE;
  e[2] = (byte)text.size();
  memcpy(&e[3], text.data(), text.size());
  return e;
}
// This block has two sub-blocks, 11 and 3 bytes long, and the second holds zeros as data. It can
// only be skipped by following the length bytes; a search for the first zero byte would stop too
// early.
std::vector<byte> Application_extension() {
  std::vector<byte> e = {0x21, 0xFF, 11};
  for (char c : std::string("NETSCAPE2.0")) e.push_back((byte)c);
  e.insert(e.end(), {3, 1, 0, 0, 0});
  return e;
}

// Rows in the order an interlaced file stores them.
std::vector<int> Interlaced_rows(int height) {
  // Height 9 gives 0, 8, then 4, then 2, 6, then 1, 3, 5, 7. A pass whose first row lies below the
  // picture adds nothing, and each row appears exactly once.
  std::vector<int> rows;
  const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; pass++)
    for (int y = start[pass]; y < height; y += step[pass]) rows.push_back(y);
  return rows;
}

// Copies whole rows in the order of Interlaced_rows, so the picture must hold at least width *
// height bytes. The decoder has to undo exactly this.
std::vector<byte> In_file_order(const std::vector<byte>& picture, int width, int height) {
  std::vector<byte> out;
  for (int y : Interlaced_rows(height))
    out.insert(out.end(), picture.begin() + y * width, picture.begin() + (y + 1) * width);
  return out;
}

// The products wrap at 256 when cut to a byte. Because 37 is odd, all 256 possible entries differ
// in red; the first two are 5, 255, 1 and 42, 244, 4.
std::vector<Rgb> Test_colors(int n) {
  std::vector<Rgb> t;
  for (int i = 0; i < n; i++) t.push_back({(byte)(i * 37 + 5), (byte)(255 - i * 11), (byte)(i * 3 + 1)});
  return t;
}

// The generator of the program's own random source, masked.
std::vector<byte> Noise(int count, uint32_t seed, int mask = 255) {
  // The same seed gives the same bytes on every run, and a shorter request gives a prefix of a
  // longer one. The mask keeps the pixels within a code size: 3 leaves the values 0 to 3.
  std::vector<byte> p(count);
  for (byte& b : p) {
    // The seed is unsigned, so the product wraps by definition. The byte is taken from bit 16
    // upwards because the low bits of such a generator repeat after short periods.
    seed = seed * 214013u + 2531011u;
    b = (byte)((seed >> 16) & mask);
  }
  return p;
}

// ---------------------------------------------------------------- reading saved files
// The code stream of a file written by the saver (one image, no extensions),
// walked with the decoder's width rule.
struct Code_walk {
  // Codes counts the clear codes and the end code along with the picture codes.
  int Codes = 0, Clears = 0;
  bool Found_end = false;
  // Data bits that follow the end code. Fewer than 8 means that only the padding of the last byte
  // is left.
  int Bits_after_end = 0;
  int Sub_blocks = 0, Short_sub_blocks = 0;
};

// First joins the sub-blocks into one bit stream, since a code may cross from one sub-block to the
// next, then reads codes from it until the end code. It tracks only the entry count, not the
// strings, so it checks widths and clears but not the pixels.
Code_walk Walk_saved_codes(const std::vector<byte>& file) {
  Code_walk walk;
  std::vector<byte> data;
  // The first length byte comes after 13 bytes of header, 256 colours of 3 bytes, the 10-byte
  // image descriptor and the code size byte.
  size_t at = 13 + 768 + 11;
  while (at < file.size() && file[at] != 0) {
    int n = file[at];
    walk.Sub_blocks++;
    if (n != 255) walk.Short_sub_blocks++;
    // The upper end is held to the file size, so a sub-block cut short gives the bytes that are
    // there instead of a read past the end.
    data.insert(data.end(), file.begin() + at + 1, file.begin() + std::min(file.size(), at + 1 + n));
    at += 1 + n;
  }
  const int clear = 256;
  int width = 9, next_free = 258;
  bool first = true;
  size_t bit = 0;
  // When too few bits remain for a code of the current width the loop stops and Found_end stays
  // false. This is how an end code written too narrow is noticed.
  while (bit + width <= data.size() * 8) {
    int code = 0;
    for (int i = 0; i < width; i++, bit++) code |= ((data[bit / 8] >> (bit % 8)) & 1) << i;
    walk.Codes++;
    if (code == clear + 1) {
      walk.Found_end = true;
      walk.Bits_after_end = (int)(data.size() * 8 - bit);
      break;
    }
    if (code == clear) {
      walk.Clears++;
      width = 9;
      next_free = 258;
      first = true;
      continue;
    }
    // This must stay in step with Literal_codes. After a clear the first code makes no entry and
    // the next 254 raise the count from 258 to 512, so 255 codes have 9 bits and the 256th has 10.
    if (!first && next_free < 4096) {
      next_free++;
      if (next_free > (1 << width) - 1 && width < 12) width++;
    }
    first = false;
  }
  return walk;
}

// ---------------------------------------------------------------- fixture
class Gif_test : public Files_test {
 protected:
  // No picture saved in these tests measures 640 x 480, so the size in a header shows whether it
  // came from the screen or from the picture. The setting starts at 0, which selects the picture.
  void SetUp() override {
    Files_test::SetUp();
    Screen_width = 640;
    Screen_height = 480;
    Settings.Save_screen_size_in_GIF = 0;
  }
  // Hands back the bytes of the saved file, which stays in the test directory under that name for
  // a later load. The check is an EXPECT because ASSERT cannot be used in a function that returns
  // a value.
  std::vector<byte> Save(const std::string& name) {
    Save_gif(Path(name).c_str());
    EXPECT_EQ(File_error, 0);
    return Read_file(Path(name));
  }
  // Returns the loader's error value, which the tests expect to be 0 for a complete picture and 1
  // or 2 otherwise. Calls without a name share t.gif, so they suit files that are needed for one
  // load only.
  int Load_bytes(const std::vector<byte>& file, const std::string& name = "t.gif") {
    EXPECT_TRUE(Write_file(Path(name), file));
    return Load_picture_file(Path(name).c_str(), true);
  }
  static void Set_palette(const std::vector<Rgb>& colors) {
    for (size_t i = 0; i < colors.size() && i < 256; i++) Main_page.Palette[i] = colors[i];
  }
  // Looks only at as many entries as are given; later palette entries may hold anything.
  static void Expect_palette_starts_with(const std::vector<Rgb>& colors) {
    for (size_t i = 0; i < colors.size(); i++) {
      EXPECT_EQ(Main_page.Palette[i].R, colors[i].R) << "entry " << i;
      EXPECT_EQ(Main_page.Palette[i].G, colors[i].G) << "entry " << i;
      EXPECT_EQ(Main_page.Palette[i].B, colors[i].B) << "entry " << i;
    }
  }
};

// ---------------------------------------------------------------- test and saver
TEST_F(Gif_test, TestAcceptsOnlyTheTwoSignatures) {
  // The files hold nothing but the start given here, so the verdict must rest on the first six
  // bytes. The last two cases are shorter than a signature.
  struct Case {
    const char* Start;
    int Error;
  } cases[] = {{"GIF87a", 0}, {"GIF89a", 0}, {"GIF88a", 1}, {"gif89a", 1}, {"GIF8", 1}, {"", 1}};
  for (const Case& c : cases) {
    std::string s = c.Start;
    ASSERT_TRUE(Write_file(Path("s.gif"), std::vector<byte>(s.begin(), s.end())));
    Test_gif(Path("s.gif").c_str());
    EXPECT_EQ(File_error, c.Error) << c.Start;
  }
  Test_gif(Path("missing.gif").c_str());
  EXPECT_EQ(File_error, 1);
}

TEST_F(Gif_test, SavedLayoutAndRoundTrip) {
  struct Case {
    int Width, Height;
    bool Noise;
  } cases[] = {{1, 1, false}, {37, 23, false}, {300, 1, true}, {1, 300, true}, {64, 64, true}, {255, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height);
    // F_picture is asked for at least 6 by 6 pixels. The small plain cases are then cut to size
    // and numbered 0, 1, 2 and so on, which gives the 255 x 1 picture the values 0 to 254.
    std::vector<byte> picture = c.Noise ? Noise(c.Width * c.Height, 7)
                                        : F_picture(std::max(c.Width, 6), std::max(c.Height, 6));
    if (!c.Noise && (c.Width < 6 || c.Height < 6)) {
      picture.resize((size_t)c.Width * c.Height);
      for (size_t i = 0; i < picture.size(); i++) picture[i] = (byte)i;
    }
    Set_main_picture(c.Width, c.Height, picture);
    // The three channels follow different formulas, so a swap of channels or a shift by one byte
    // in the table would show. Entry 0 is 0x5A, 255, 0.
    for (int i = 0; i < 256; i++) Main_page.Palette[i] = {(byte)(i ^ 0x5A), (byte)(255 - i), (byte)(i * 7)};
    Palette saved;
    memcpy(saved, Main_page.Palette, sizeof(saved));
    std::vector<byte> file = Save("r.gif");
    // This must stop the test on failure, because the checks below read at fixed offsets.
    ASSERT_GT(file.size(), 13u + 768 + 11 + 3);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 6), "GIF87a");
    EXPECT_EQ(Get_le16(&file[6]), c.Width);
    EXPECT_EQ(Get_le16(&file[8]), c.Height);
    // The top bit announces the global table and the low bits 7 give it 2 << 7 = 256 entries.
    EXPECT_EQ(file[10], 0x97);
    EXPECT_EQ(file[11], 0);
    EXPECT_EQ(file[12], 0);
    EXPECT_EQ(memcmp(&file[13], saved, 768), 0);
    const byte* image = &file[13 + 768];
    EXPECT_EQ(image[0], ',');
    EXPECT_EQ(Get_le16(image + 1), 0);
    EXPECT_EQ(Get_le16(image + 3), 0);
    EXPECT_EQ(Get_le16(image + 5), c.Width);
    EXPECT_EQ(Get_le16(image + 7), c.Height);
    // Bits 0x80 and 0x40 are clear: no local table and no interlacing.
    EXPECT_EQ(image[9], 0x07);
    EXPECT_EQ(image[10], 8);
    // The file always ends with the block terminator and the trailer.
    EXPECT_EQ(file[file.size() - 2], 0x00);
    EXPECT_EQ(file[file.size() - 1], 0x3B);
    Code_walk walk = Walk_saved_codes(file);
    EXPECT_TRUE(walk.Found_end);
    EXPECT_LT(walk.Bits_after_end, 8);
    EXPECT_LE(walk.Short_sub_blocks, 1);  // full sub-blocks of 255 but the last

    // The page gets another size and the palette is wiped, so that what matches after the load can
    // only have come from the file.
    Set_main_picture(8, 8, std::vector<byte>(64, 9));
    memset(Main_page.Palette, 0, sizeof(Palette));
    ASSERT_EQ(Load_picture_file(Path("r.gif").c_str(), true), 0);
    EXPECT_EQ(Main_page.File_format, FORMAT_GIF);
    EXPECT_EQ(Main_page.Width, c.Width);
    EXPECT_EQ(Main_page.Height, c.Height);
    EXPECT_EQ(Main_pixels(), picture);
    EXPECT_EQ(memcmp(Main_page.Palette, saved, 768), 0);
    EXPECT_EQ(File_screen_width, c.Width);
    EXPECT_EQ(File_screen_height, c.Height);
  }
}

TEST_F(Gif_test, ScreenSizeInTheFileFollowsTheSetting) {
  Set_main_picture(320, 200, F_picture(320, 200));
  for (int setting : {1, 0}) {
    Settings.Save_screen_size_in_GIF = setting;
    std::vector<byte> file = Save("s.gif");
    EXPECT_EQ(Get_le16(&file[6]), setting ? 640 : 320);
    EXPECT_EQ(Get_le16(&file[8]), setting ? 480 : 200);
    // The setting changes only the screen descriptor. The image descriptor carries the picture's
    // size in both cases, and that size decides the page on loading.
    EXPECT_EQ(Get_le16(&file[13 + 768 + 5]), 320);
    EXPECT_EQ(Get_le16(&file[13 + 768 + 7]), 200);
    ASSERT_EQ(Load_picture_file(Path("s.gif").c_str(), true), 0);
    EXPECT_EQ(File_screen_width, setting ? 640 : 320);
    EXPECT_EQ(File_screen_height, setting ? 480 : 200);
    EXPECT_EQ(Main_page.Width, 320);
    EXPECT_EQ(Main_pixels(), F_picture(320, 200));
  }
  // Without a screen the picture's own size stands in.
  Settings.Save_screen_size_in_GIF = 1;
  Screen_width = Screen_height = 0;
  std::vector<byte> file = Save("n.gif");
  EXPECT_EQ(Get_le16(&file[6]), 320);
  EXPECT_EQ(Get_le16(&file[8]), 200);
}

// A picture whose data needs more than 4095 codes gets clear codes when the
// table fills, and reloads identically.
TEST_F(Gif_test, FullTableGetsAClearCode) {
  // Noise has few repeated strings, so the 65536 pixels need many codes and fill the table several
  // times.
  std::vector<byte> picture = Noise(256 * 256, 3);
  Set_main_picture(256, 256, picture);
  std::vector<byte> file = Save("full.gif");
  Code_walk walk = Walk_saved_codes(file);
  // From 258 to 4096 there is room for 3838 entries, and with the first code that makes 3839 codes
  // per table. More than 12288 codes therefore fill it at least three times, which with the
  // opening clear gives the 4 clears expected below.
  EXPECT_GT(walk.Codes, 4096 * 3);
  EXPECT_GE(walk.Clears, 4);  // the first and one per filled table
  EXPECT_TRUE(walk.Found_end);
  Set_main_picture(8, 8, std::vector<byte>(64, 0));
  ASSERT_EQ(Load_picture_file(Path("full.gif").c_str(), true), 0);
  EXPECT_EQ(Main_pixels(), picture);
}

// The decoder widens its codes after the last picture code; the end code is
// written at that width.  Without that, these pictures end with an end code
// one bit short and read as damaged.
TEST_F(Gif_test, EndCodeIsWrittenAtTheDecodersWidth) {
  struct Case {
    const char* Name;
    int Width, Height;
    std::vector<byte> Pixels;
  };
  // Pictures whose last code leaves the next free code at a power of two
  // and whose end code, written one bit too narrow, ends on a byte boundary:
  // the decoder then misses the end code's last bit.
  std::vector<byte> noise = Noise(8669, 11);
  Case cases[] = {
      {"4219 x 1", 4219, 1, Noise(4219, 26)},
      {"4196 x 1", 4196, 1, std::vector<byte>(noise.begin(), noise.begin() + 4196)},
      {"2098 x 2", 2098, 2, std::vector<byte>(noise.begin(), noise.begin() + 4196)},
      {"8669 x 1", 8669, 1, noise},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Set_main_picture(c.Width, c.Height, c.Pixels);
    std::vector<byte> file = Save("end.gif");
    Code_walk walk = Walk_saved_codes(file);
    // The walk reads at the decoder's width, so an end code one bit short leaves it without enough
    // bits and this fails before the loader is tried.
    EXPECT_TRUE(walk.Found_end);
    EXPECT_LT(walk.Bits_after_end, 8);
    Set_main_picture(8, 8, std::vector<byte>(64, 0));
    EXPECT_EQ(Load_picture_file(Path("end.gif").c_str(), true), 0);
    EXPECT_EQ(Main_pixels(), c.Pixels);
  }
}

// The target directory does not exist, so the file cannot be created. The listing also shows that
// nothing was left elsewhere in the test directory.
TEST_F(Gif_test, FailedSaveLeavesNoFile) {
  Set_main_picture(16, 16, F_picture(16, 16));
  Save_picture_file((Dir + "/no/such/dir/x.gif").c_str(), true);
  EXPECT_EQ(File_error, 1);
  EXPECT_TRUE(List_directory(Dir).empty());
}

// ---------------------------------------------------------------- decoder
TEST_F(Gif_test, ExtensionsBeforeTheImageAreSkipped) {
  std::vector<byte> picture = F_picture(23, 17);
  Gif_layout plain;
  plain.Global = Test_colors(4);
  plain.Width = 23;
  plain.Height = 17;
  plain.Code_size = 2;
  plain.Data = Literal_codes(picture, 2);
  Gif_layout with = plain;
  // The last comment has 255 bytes, the longest a sub-block can be. The application block needs
  // more than one sub-block to be skipped.
  with.Extensions = {Graphic_control_extension(), Comment_extension("made elsewhere"), Application_extension(),
                     Comment_extension(std::string(255, 'x'))};
  for (const Gif_layout& layout : {plain, with}) {
    // Code size 2 allows pixels 0 to 3, so the value 7 marks the old page and cannot be taken for
    // loaded data.
    Set_main_picture(8, 8, std::vector<byte>(64, 7));
    ASSERT_EQ(Load_bytes(Gif_file(layout)), 0);
    EXPECT_EQ(Main_pixels(), picture);
    Expect_palette_starts_with(Test_colors(4));
  }
}

TEST_F(Gif_test, InterlacedRowsGoToTheirPasses) {
  // Height 3: rows 0, 2 and 1; the second pass (from row 4) has no rows.
  EXPECT_EQ(Interlaced_rows(3), (std::vector<int>{0, 2, 1}));
  Gif_layout three;
  three.Global = Test_colors(4);
  three.Width = 2;
  three.Height = 3;
  three.Interlaced = true;
  three.Code_size = 2;
  // The pairs are rows 0, 2 and 1 as stored. The pixel values equal the row numbers, so the loaded
  // page must read 0, 1, 2 from top to bottom.
  three.Data = Literal_codes({0, 0, 2, 2, 1, 1}, 2);  // in file order
  ASSERT_EQ(Load_bytes(Gif_file(three)), 0);
  EXPECT_EQ(Main_pixels(), (std::vector<byte>{0, 0, 1, 1, 2, 2}));

  // The heights lie around the points where a pass gains a row: row 4 opens the second pass, row 2
  // the third, and row 8 is the second row of the first.
  for (int height : {1, 2, 4, 5, 8, 9, 12, 13, 17, 40}) {
    SCOPED_TRACE(height);
    std::vector<byte> picture = F_picture(11, std::max(height, 6));
    picture.resize((size_t)11 * height);
    // The row number i / 11 is added to each pixel to set the rows apart, so that a row put in the
    // wrong place is noticed. The values use the whole byte, hence the default code size of 8.
    for (int i = 0; i < 11 * height; i++) picture[i] = (byte)(picture[i] * 16 + i / 11);
    Gif_layout s;
    s.Global = Test_colors(256);
    s.Width = 11;
    s.Height = height;
    s.Interlaced = true;
    s.Data = Literal_codes(In_file_order(picture, 11, height), 8);
    ASSERT_EQ(Load_bytes(Gif_file(s)), 0);
    EXPECT_EQ(Main_pixels(), picture);
  }
}

// Code size 2: codes are 3 bits from the start (clear 4, end 5), 4 bits once
// entry 7 is made.
TEST_F(Gif_test, TwoColourImageStartsWithThreeBitCodes) {
  Gif_layout s;
  s.Global = {{0, 0, 0}, {255, 255, 255}};
  s.Width = 3;
  s.Height = 1;
  s.Code_size = 2;
  // The second pixel makes entry 6 and the third makes entry 7. The next free code is then 8,
  // which does not fit in 3 bits, so the end code 5 is sent with 4.
  s.Data = Pack_codes({{4, 3}, {1, 3}, {0, 3}, {1, 3}, {5, 4}});
  // Checks the packer by hand: 4 + (1 << 3) is 0x0C. The two zero bits that complete that byte
  // start the code 0, and the second byte holds the 1 at bit 1 and the 5 at bit 4, which is 0x52.
  ASSERT_EQ(s.Data, (std::vector<byte>{0x0C, 0x52}));
  ASSERT_EQ(Load_bytes(Gif_file(s)), 0);
  EXPECT_EQ(Main_pixels(), (std::vector<byte>{1, 0, 1}));
}

// The start of the data counts as a clear code: the first code makes no
// table entry, and a clear code after a clear code only resets again.
TEST_F(Gif_test, DataStartAndRepeatedClearsActLikeOneClear) {
  Gif_layout s;
  s.Global = Test_colors(4);
  s.Width = 3;
  s.Height = 1;
  s.Code_size = 2;
  // No clear: 1, then code 6 (the entry that "1" + its own first pixel makes).
  s.Data = Pack_codes({{1, 3}, {6, 3}, {5, 3}});
  ASSERT_EQ(Load_bytes(Gif_file(s)), 0);
  EXPECT_EQ(Main_pixels(), (std::vector<byte>{1, 1, 1}));
  // Two clears in a row, then 1, 2 and the string 6 = "1 2".
  s.Width = 4;
  // The pixel 2 makes entry 6 and the code 6 makes entry 7. That raises the next free code to 8,
  // and the end code gets 4 bits.
  s.Data = Pack_codes({{4, 3}, {4, 3}, {1, 3}, {2, 3}, {6, 3}, {5, 4}});
  ASSERT_EQ(Load_bytes(Gif_file(s)), 0);
  EXPECT_EQ(Main_pixels(), (std::vector<byte>{1, 2, 1, 2}));

  // These are 5917 pixels, more than the 3839 that fill a table at code size 8. The case without a
  // leading clear therefore also meets a clear in mid-stream.
  std::vector<byte> picture = Noise(97 * 61, 5);
  struct Case {
    const char* Name;
    Literal_options Options;
  } cases[] = {
      {"no leading clear", {false, true, false, 0}},
      {"double clears", {true, true, true, 0}},
      {"a clear before every pixel", {true, true, false, 1}},
      {"double clears every 3 pixels", {true, true, true, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Gif_layout n;
    n.Global = Test_colors(256);
    n.Width = 97;
    n.Height = 61;
    n.Data = Literal_codes(picture, 8, c.Options);
    ASSERT_EQ(Load_bytes(Gif_file(n)), 0);
    EXPECT_EQ(Main_pixels(), picture);
  }
}

// A table that fills without a clear code stays full: no entry is made past
// the 4096th and the codes stay 12 bits wide.
TEST_F(Gif_test, FullTableWithoutClearKeepsDecoding) {
  for (int code_size : {2, 8}) {
    SCOPED_TRACE(code_size);
    // The 10800 pixels go well past a full table: it is full after 4091 pixels at code size 2 and
    // after 3839 at code size 8. The rest is sent in 12-bit codes. The mask keeps each pixel below
    // the clear code.
    std::vector<byte> picture = Noise(120 * 90, 9, (1 << code_size) - 1);
    Gif_layout s;
    s.Global = Test_colors(1 << code_size);
    s.Width = 120;
    s.Height = 90;
    s.Code_size = code_size;
    s.Data = Literal_codes(picture, code_size, {true, false, false, 0});
    ASSERT_EQ(Load_bytes(Gif_file(s)), 0);
    EXPECT_EQ(Main_pixels(), picture);
  }
}

TEST_F(Gif_test, CodeBeyondTheTableIsDamage) {
  Gif_layout s;
  s.Global = Test_colors(4);
  s.Width = 4;
  s.Height = 1;
  s.Code_size = 2;
  // After clear and "3" the next free code is 6; 7 names nothing.
  s.Data = Pack_codes({{4, 3}, {3, 3}, {7, 3}, {5, 3}});
  EXPECT_EQ(Load_bytes(Gif_file(s)), 2);
  EXPECT_EQ(Main_page.Width, 4);
  // The pixel decoded before the bad code stays and the rest of the new page is 0. Damage is
  // reported, but the page is not taken back.
  EXPECT_EQ(Main_pixels(), (std::vector<byte>{3, 0, 0, 0}));
  // Right after a clear even the next free code names nothing.
  s.Data = Pack_codes({{4, 3}, {6, 3}, {5, 3}});
  EXPECT_EQ(Load_bytes(Gif_file(s)), 2);
}

TEST_F(Gif_test, CutOffFileKeepsWhatWasComplete) {
  std::vector<byte> picture = Noise(64 * 64, 21);
  Set_main_picture(64, 64, picture);
  std::vector<byte> file = Save("whole.gif");
  const size_t data_start = 13 + 768 + 11;
  // Cut inside the first sub-block, at and after a sub-block boundary, in
  // the middle, and inside the last data byte (which holds the end code).
  for (size_t keep : {data_start + 200, data_start + 256, data_start + 257, file.size() / 2, file.size() - 3}) {
    SCOPED_TRACE(keep);
    Set_main_picture(8, 8, std::vector<byte>(64, 0));
    EXPECT_EQ(Load_bytes(std::vector<byte>(file.begin(), file.begin() + keep)), 2);
    ASSERT_EQ(Main_page.Width, 64);
    std::vector<byte> got = Main_pixels();
    size_t same = 0;
    while (same < got.size() && got[same] == picture[same]) same++;
    // At most 12 bits a code, each code at least one pixel.
    size_t data_bytes = keep - data_start;
    // Leaves out the length bytes and a little more, then counts each code as 12 bits, its
    // greatest width. For 200 bytes this asks for 198 * 8 / 12 = 132 correct pixels at least.
    if (keep >= data_start + 200) { EXPECT_GE(same, (data_bytes - data_bytes / 255 - 2) * 8 / 12); }
    // What was not decoded is still the new page's colour 0.
    size_t zeros = 0;
    for (size_t i = same; i < got.size(); i++) zeros += got[i] == 0;
    EXPECT_EQ(zeros, got.size() - same);
  }
  // Without the block terminator and the trailer the image is still whole.
  for (size_t cut : {1, 2}) {
    Set_main_picture(8, 8, std::vector<byte>(64, 0));
    // The end code has been read by then, so the loader reports no error.
    EXPECT_EQ(Load_bytes(std::vector<byte>(file.begin(), file.end() - cut)), 0);
    EXPECT_EQ(Main_pixels(), picture);
  }
}

TEST_F(Gif_test, ImageWithFewerRowsThanAnnouncedIsDamage) {
  std::vector<byte> picture = F_picture(10, 10);
  for (bool interlaced : {false, true}) {
    Gif_layout s;
    s.Global = Test_colors(4);
    s.Width = 10;
    s.Height = 12;
    s.Interlaced = interlaced;
    s.Code_size = 2;
    // Ten rows for an image of twelve, closed by a proper end code. The stream itself is sound, so
    // the error has to come from the count of pixels.
    s.Data = Literal_codes(picture, 2);
    EXPECT_EQ(Load_bytes(Gif_file(s)), 2) << interlaced;
    EXPECT_EQ(Main_page.Height, 12);
  }
}

TEST_F(Gif_test, DataBeyondTheLastPixelIsIgnored) {
  std::vector<byte> picture = F_picture(10, 10);
  std::vector<byte> more = picture;
  // The 30 extra pixels come before the end code. They must neither be written past the page nor
  // turn the result into an error.
  more.insert(more.end(), 30, 3);
  Gif_layout s;
  s.Global = Test_colors(4);
  s.Width = 10;
  s.Height = 10;
  s.Code_size = 2;
  s.Data = Literal_codes(more, 2);
  ASSERT_EQ(Load_bytes(Gif_file(s)), 0);
  EXPECT_EQ(Main_pixels(), picture);
}

// Colour tables are always red, green, blue triplets, whatever the aspect
// byte and the interlace flag say; a local table overrides the global one.
TEST_F(Gif_test, ColorTablesAreTriplets) {
  std::vector<byte> picture = F_picture(8, 8);
  Gif_layout s;
  s.Global = Test_colors(4);
  s.Aspect = 0x80 | 49;
  s.Width = 8;
  s.Height = 8;
  s.Code_size = 2;
  s.Data = Literal_codes(picture, 2);
  ASSERT_EQ(Load_bytes(Gif_file(s)), 0);
  Expect_palette_starts_with(Test_colors(4));

  std::vector<Rgb> local = {{1, 2, 3}, {4, 5, 6}};
  s.Local = local;
  s.Interlaced = true;
  s.Data = Literal_codes(In_file_order(picture, 8, 8), 2);
  ASSERT_EQ(Load_bytes(Gif_file(s)), 0);
  EXPECT_EQ(Main_pixels(), picture);
  // The local table has two entries and replaces only those two; entries 2 and 3 keep the colours
  // of the global table.
  Expect_palette_starts_with({local[0], local[1], Test_colors(4)[2], Test_colors(4)[3]});
}

TEST_F(Gif_test, ClearPaletteBlackensWhatTheFileLeavesOut) {
  std::vector<byte> picture = F_picture(8, 8);
  for (bool global : {true, false}) {
    for (int setting : {1, 0}) {
      SCOPED_TRACE(testing::Message() << (global ? "global" : "local") << " table, Clear_palette " << setting);
      Settings.Clear_palette = setting;
      // Every entry gets a colour that is not black, so that entries the load cleared can be told
      // from entries it left alone.
      for (int i = 0; i < 256; i++) Main_page.Palette[i] = {200, 100, 50};
      Gif_layout s;
      (global ? s.Global : s.Local) = Test_colors(4);
      s.Width = 8;
      s.Height = 8;
      s.Code_size = 2;
      s.Data = Literal_codes(picture, 2);
      ASSERT_EQ(Load_bytes(Gif_file(s)), 0);
      Expect_palette_starts_with(Test_colors(4));
      // Entry 4 is the first one the four-colour table does not cover, and entry 255 is the last.
      Rgb rest = Main_page.Palette[4];
      EXPECT_EQ(rest.R, setting ? 0 : 200);
      EXPECT_EQ(rest.B, setting ? 0 : 50);
      EXPECT_EQ(Main_page.Palette[255].G, setting ? 0 : 100);
    }
  }
}

TEST_F(Gif_test, ImagePositionIsIgnoredAndOnlyTheFirstImageLoads) {
  std::vector<byte> picture = F_picture(9, 7);
  Gif_layout s;
  s.Global = Test_colors(4);
  s.Screen_width = 100;
  s.Screen_height = 90;
  s.Left = 40;
  s.Top = 30;
  s.Width = 9;
  s.Height = 7;
  s.Code_size = 2;
  s.Data = Literal_codes(picture, 2);
  std::vector<byte> file = Gif_file(s);
  // A second image after the first one (and no trailer) is never read.
  file.pop_back();
  std::vector<byte> second = Gif_file(s);
  // The 13 bytes of header and 12 of colour table are left out, so this starts at the second
  // image's separator. Its last 20 bytes are missing too, so a loader that read on would run into
  // a cut image.
  file.insert(file.end(), second.begin() + 13 + 12, second.end() - 20);
  ASSERT_EQ(Load_bytes(file), 0);
  EXPECT_EQ(Main_page.Width, 9);
  EXPECT_EQ(Main_page.Height, 7);
  EXPECT_EQ(Main_pixels(), picture);
  // The screen size is reported from the header, apart from the 9 x 7 page. The image's offset of
  // 40, 30 moves nothing.
  EXPECT_EQ(File_screen_width, 100);
  EXPECT_EQ(File_screen_height, 90);
}

TEST_F(Gif_test, BrokenHeadersAndStructure) {
  std::vector<byte> picture = F_picture(8, 8);
  Gif_layout good;
  good.Global = Test_colors(4);
  good.Width = 8;
  good.Height = 8;
  good.Code_size = 2;
  good.Data = Literal_codes(picture, 2);
  std::vector<byte> file = Gif_file(good);
  // The header takes 13 bytes and the four colours 12, so the image descriptor starts at 25.
  // Within it the width is at 5 and the height at 7, and the code size byte follows at 10.
  const size_t image_at = 13 + 12;
  struct Case {
    const char* Name;
    std::vector<byte> File;
    int Error;
    // Tells whether the load got as far as making the new 8 x 8 page. If not, the old 5 x 5 page
    // must be unchanged.
    bool Page_replaced;
  };
  std::vector<byte> zero_width = file;
  Put_le16(&zero_width[image_at + 5], 0);
  std::vector<byte> zero_height = file;
  Put_le16(&zero_height[image_at + 7], 0);
  std::vector<byte> no_separator = file;
  no_separator[image_at] = 0x00;
  std::vector<byte> cut_extension(file.begin(), file.begin() + image_at);
  std::vector<byte> ext = Comment_extension("abcdef");
  // Five bytes are kept: introducer, label, the length 6 and only two of the six letters.
  cut_extension.insert(cut_extension.end(), ext.begin(), ext.begin() + 5);
  std::vector<byte> big_code_size = file;
  // Code size 12 would need codes of 13 bits from the start, one more than GIF allows. This byte
  // is judged after the page is made, so the page is replaced although the load fails.
  big_code_size[image_at + 10] = 12;
  std::vector<byte> zero_code_size = file;
  zero_code_size[image_at + 10] = 0;
  Case cases[] = {
      {"short screen descriptor", std::vector<byte>(file.begin(), file.begin() + 12), 1, false},
      {"short global table", std::vector<byte>(file.begin(), file.begin() + 20), 1, false},
      {"nothing after the table", std::vector<byte>(file.begin(), file.begin() + image_at), 2, false},
      {"file ends inside an extension", cut_extension, 2, false},
      {"no image separator", no_separator, 2, false},
      {"short image descriptor", std::vector<byte>(file.begin(), file.begin() + image_at + 6), 2, false},
      {"zero width", zero_width, 2, false},
      {"zero height", zero_height, 2, false},
      // Nothing left to give a pixel: refused before a page is made.
      {"no code size", std::vector<byte>(file.begin(), file.begin() + image_at + 10), 1, false},
      {"code size 12", big_code_size, 2, true},
      {"code size 0", zero_code_size, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Set_main_picture(5, 5, std::vector<byte>(25, 4));
    EXPECT_EQ(Load_bytes(c.File), c.Error);
    EXPECT_EQ(Main_page.Width, c.Page_replaced ? 8 : 5);
    if (!c.Page_replaced) { EXPECT_EQ(Main_pixels(), std::vector<byte>(25, 4)); }
  }
}

// The same loader fills the brush and the file selector's preview.
int Preview_pixels = 0, Preview_prepared = 0;
void Count_preview_pixel(int, int, byte) { Preview_pixels++; }
// Records a match of format and size, not a number of calls, so a wrong size leaves or sets it to
// 0.
void Count_preview_prepare(int width, int height, int64_t, int format) {
  Preview_prepared = format == FORMAT_GIF && width == 21 && height == 13;
}

TEST_F(Gif_test, LoadsIntoTheBrushAndThePreview) {
  std::vector<byte> picture = F_picture(21, 13);
  Set_main_picture(21, 13, picture);
  Save("b.gif");
  Set_main_picture(8, 8, std::vector<byte>(64, 0));
  // As the commands do, the page's size is kept around loads elsewhere.
  byte* page = Main_page.Pixels;
  // The sink decides where the loader's pixels go. It is global, so it must be set back to
  // Picture_sink before anything is loaded into the page again.
  Pixel_sink = Brush_sink;
  ASSERT_EQ(Load_picture_file(Path("b.gif").c_str(), false), 0);
  Pixel_sink = Picture_sink;
  // The page still holds 64 pixels, so its size has to be 8 x 8 again before other code uses it.
  Main_page.Width = Main_page.Height = 8;
  ASSERT_EQ(Brush_width, 21);
  ASSERT_EQ(Brush_height, 13);
  EXPECT_TRUE(std::vector<byte>(Brush, Brush + 21 * 13) == picture);
  EXPECT_EQ(Main_page.Pixels, page);

  Upper_hooks.Preview_sink = Count_preview_pixel;
  Upper_hooks.Preview_prepare = Count_preview_prepare;
  Pixel_sink = Count_preview_pixel;
  Preview_pixels = Preview_prepared = 0;
  EXPECT_EQ(Load_picture_file(Path("b.gif").c_str(), false), 0);
  Pixel_sink = Picture_sink;
  // The hooks outlive this test, so they are emptied again to keep the counters out of later
  // loads.
  Upper_hooks.Preview_sink = nullptr;
  Upper_hooks.Preview_prepare = nullptr;
  Main_page.Width = Main_page.Height = 8;
  EXPECT_EQ(Preview_prepared, 1);
  EXPECT_EQ(Preview_pixels, 21 * 13);
  EXPECT_EQ(Main_page.Pixels, page);
}

// ---------------------------------------------------------------- other programs
std::string Tool(const char* name) {
  // Asks the shell for the program's path and returns an empty string when it is not found, which
  // the tests take as a reason to skip. The line end printed by the shell is removed.
  std::string path;
  if (Run_command(std::string("command -v ") + name + " 2>/dev/null", &path) != 0) return "";
  while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
  return path;
}

// Another program may go by the name convert, so the version text must also mention ImageMagick.
bool Have_imagemagick() {
  std::string text;
  return !Tool("convert").empty() && Run_command("convert -version 2>/dev/null", &text) == 0 &&
         text.find("ImageMagick") != std::string::npos;
}

// Turns each index into its palette colour, three bytes a pixel from the top row down. Colours are
// compared because another program may number its palette differently.
std::vector<byte> Main_rgb() {
  std::vector<byte> rgb;
  for (byte index : Main_pixels())
    rgb.insert(rgb.end(), {Main_page.Palette[index].R, Main_page.Palette[index].G, Main_page.Palette[index].B});
  return rgb;
}

// A picture of exactly `colors` colours (all used) and its palette.
void Make_picture(int width, int height, int colors, uint32_t seed) {
  std::vector<byte> p = Noise(width * height, seed);
  // The first pixels run through all the indexes once and the rest are reduced into range. This
  // needs at least as many pixels as colours; a 1 x 1 picture has index 0 only.
  for (size_t i = 0; i < p.size(); i++) p[i] = (byte)(i < (size_t)colors ? i : p[i] % colors);
  Set_main_picture(width, height, p);
  for (int i = 0; i < 256; i++) Main_page.Palette[i] = {(byte)(i * 67 + 1), (byte)(i * 29 + 3), (byte)(255 - i)};
}

// The flags byte of the first image descriptor (-1 when there is none).
int Image_flags(const std::vector<byte>& f) {
  if (f.size() < 13) return -1;
  // The size field n stands for 2 << n colours of 3 bytes, so n = 1 moves past 12 bytes. Without
  // the table bit the next block follows the header directly.
  size_t at = 13 + ((f[10] & 0x80) ? 3 * (2 << (f[10] & 7)) : 0);
  while (at < f.size() && f[at] == 0x21) {
    // Steps over introducer and label; the sub-blocks are then followed by their lengths, and the
    // last step passes the closing zero.
    at += 2;
    while (at < f.size() && f[at] != 0) at += 1 + f[at];
    at++;
  }
  return at + 9 < f.size() && f[at] == ',' ? f[at + 9] : -1;
}

class Gif_interop_test : public Gif_test {
 protected:
  // Pixels that another program decoded to RGB, against the picture saved.
  void Expect_rgb(const std::string& rgb_file, const std::vector<byte>& expected) {
    // The size is asserted first so that a wrong size is reported as such. In a helper, ASSERT
    // leaves only the helper, and the calling test goes on with its next size.
    std::vector<byte> got = Read_file(rgb_file);
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected);
  }
  // 4219 x 1 is one of the sizes whose end code falls right after a widening; 1 x 1 is the
  // shortest stream there is.
  std::vector<std::pair<int, int>> Sizes = {{37, 23}, {256, 200}, {4219, 1}, {1, 1}};
};

TEST_F(Gif_interop_test, OurFilesDecodeWithGiflib) {
  if (Tool("gif2rgb").empty()) GTEST_SKIP() << "giflib's gif2rgb is not installed";
  for (auto [w, h] : Sizes) {
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    Make_picture(w, h, 256, w * 31 + h);
    // Puts in the noise of the end code test. The palette of Make_picture stays, so the expected
    // colours are taken after this line.
    if (w == 4219) Set_main_picture(4219, 1, Noise(4219, 26));
    std::vector<byte> expected = Main_rgb();
    Save("ours.gif");
    std::string out;
    // The option -1 asks for a single file of RGB triplets, the same layout that Main_rgb builds.
    ASSERT_EQ(Run_command("gif2rgb -1 -o '" + Path("ours.rgb") + "' '" + Path("ours.gif") + "' 2>&1", &out), 0) << out;
    Expect_rgb(Path("ours.rgb"), expected);
  }
}

TEST_F(Gif_interop_test, OurFilesDecodeWithImageMagick) {
  if (!Have_imagemagick()) GTEST_SKIP() << "ImageMagick is not installed";
  for (auto [w, h] : Sizes) {
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    Make_picture(w, h, 256, w * 31 + h);
    if (w == 4219) Set_main_picture(4219, 1, Noise(4219, 26));
    std::vector<byte> expected = Main_rgb();
    Save("ours.gif");
    std::string out;
    // Writes bare 8-bit RGB triplets without a header, so the file can be compared byte for byte.
    ASSERT_EQ(Run_command("convert '" + Path("ours.gif") + "' -depth 8 'rgb:" + Path("ours.rgb") + "' 2>&1", &out), 0)
        << out;
    Expect_rgb(Path("ours.rgb"), expected);
  }
}

TEST_F(Gif_interop_test, OurFilesDecodeWithPillow) {
  std::string python = Python_with_pil();
  if (python.empty()) GTEST_SKIP() << "Pillow is not installed";
  for (auto [w, h] : Sizes) {
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    Make_picture(w, h, 256, w * 31 + h);
    std::vector<byte> expected = Main_rgb();
    Save("ours.gif");
    std::string out;
    ASSERT_EQ(Run_command(python +
                              " -c \"import sys; from PIL import Image; "
                              "open(sys.argv[2], 'wb').write(Image.open(sys.argv[1]).convert('RGB').tobytes())\" '" +
                              Path("ours.gif") + "' '" + Path("ours.rgb") + "' 2>&1",
                          &out),
              0)
        << out;
    Expect_rgb(Path("ours.rgb"), expected);
  }
}

// Pictures of 2 to 256 colours as PPM, for the other programs to encode.
struct Theirs_case {
  int Width, Height, Colors;
  bool Interlaced;
};
// Colour counts such as 3, 17 and 255 are not powers of two, so the tables in the files have more
// entries than there are colours. The interlaced picture of 3 rows has an empty second pass.
const Theirs_case Their_cases[] = {
    {16, 9, 2, false},   {31, 17, 3, true},      {40, 25, 16, false}, {33, 21, 17, true}, {64, 48, 255, false},
    {96, 80, 256, true}, {300, 200, 256, false}, {7, 3, 5, true},     {9, 5, 4, true},
};

std::vector<byte> Case_rgb(const Theirs_case& c) {
  std::vector<byte> p = Noise(c.Width * c.Height, c.Width * 7 + c.Colors);
  std::vector<byte> rgb;
  for (size_t i = 0; i < p.size(); i++) {
    // As in Make_picture, each colour is used at least once. Blue is 255 - k, so no two colours
    // are equal and the index can be found again from the pixel.
    int k = i < (size_t)c.Colors ? (int)i : p[i] % c.Colors;
    rgb.insert(rgb.end(), {(byte)(k * 67 + 1), (byte)(k * 29 + 3), (byte)(255 - k)});
  }
  return rgb;
}

void Write_ppm(const std::string& path, int width, int height, const std::vector<byte>& rgb) {
  // The header ends with exactly one line end after the greatest value, 255; the pixel bytes start
  // right behind it.
  std::string head = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  std::vector<byte> file(head.begin(), head.end());
  file.insert(file.end(), rgb.begin(), rgb.end());
  ASSERT_TRUE(Write_file(path, file));
}

TEST_F(Gif_interop_test, ImageMagickFilesLoad) {
  if (!Have_imagemagick()) GTEST_SKIP() << "ImageMagick is not installed";
  for (const Theirs_case& c : Their_cases) {
    // ImageMagick 6 interlaces pictures of fewer than 5 rows wrongly: it
    // cannot read them back itself, nor can giflib or Pillow.
    if (c.Interlaced && c.Height < 5) continue;
    SCOPED_TRACE(testing::Message() << c.Colors << " colours" << (c.Interlaced ? ", interlaced" : ""));
    std::vector<byte> rgb = Case_rgb(c);
    Write_ppm(Path("in.ppm"), c.Width, c.Height, rgb);
    std::string out;
    // The comment makes the file carry an extension that the loader has to skip.
    ASSERT_EQ(Run_command("convert '" + Path("in.ppm") + "' -set comment 'from elsewhere' " +
                              (c.Interlaced ? "-interlace GIF " : "-interlace none ") + "'" + Path("im.gif") + "' 2>&1",
                          &out),
              0)
        << out;
    Set_main_picture(8, 8, std::vector<byte>(64, 0));
    ASSERT_EQ(Load_picture_file(Path("im.gif").c_str(), true), 0);
    EXPECT_EQ(Main_page.Width, c.Width);
    EXPECT_EQ(Main_page.Height, c.Height);
    EXPECT_TRUE(Main_rgb() == rgb);
  }
}

// giflib's gifbuild makes a GIF from its text description: colour map,
// graphic control and comment blocks, interlace flag, pixels in hex.
TEST_F(Gif_interop_test, GiflibFilesLoad) {
  if (Tool("gifbuild").empty()) GTEST_SKIP() << "giflib's gifbuild is not installed";
  for (const Theirs_case& c : Their_cases) {
    SCOPED_TRACE(testing::Message() << c.Colors << " colours" << (c.Interlaced ? ", interlaced" : ""));
    // The table is rounded up to a power of two, as GIF requires: 3 colours get 4 entries and 17
    // get 32.
    int entries = 2;
    while (entries < c.Colors) entries *= 2;
    std::vector<byte> p = Noise(c.Width * c.Height, c.Width * 7 + c.Colors);
    std::string text = "screen width " + std::to_string(c.Width) + "\nscreen height " + std::to_string(c.Height) +
                       "\nscreen colors " + std::to_string(entries) +
                       "\nscreen background 0\npixel aspect byte 0\n\nscreen map\n";
    std::vector<Rgb> colors = Test_colors(entries);
    for (int i = 0; i < entries; i++)
      text += "\trgb " + std::to_string(colors[i].R) + " " + std::to_string(colors[i].G) + " " +
              std::to_string(colors[i].B) + " is " + std::to_string(i) + "\n";
    text +=
        "end\n\ngraphics control\n\tdisposal mode 0\n\tuser input flag off\n\tdelay 5\n\ttransparent index -1\nend\n\n"
        "comment\nfrom giflib\nend\n\nimage # 1\nimage left 0\nimage top 0\n";
    if (c.Interlaced) text += "image interlaced\n";
    text += "image bits " + std::to_string(c.Width) + " by " + std::to_string(c.Height) + " hex\n";
    std::vector<byte> picture(p.size());
    static const char hex[] = "0123456789abcdef";
    for (int y = 0; y < c.Height; y++) {
      for (int x = 0; x < c.Width; x++) {
        size_t i = (size_t)y * c.Width + x;
        picture[i] = (byte)(i < (size_t)c.Colors ? i : p[i] % c.Colors);
        // Two hex digits a pixel, upper half first: index 16 is written as 10.
        text += hex[picture[i] >> 4];
        text += hex[picture[i] & 15];
      }
      text += "\n";
    }
    std::string description = Path("g.txt");
    ASSERT_TRUE(Write_file(description, std::vector<byte>(text.begin(), text.end())));
    std::string out;
    ASSERT_EQ(Run_command("gifbuild '" + description + "' > '" + Path("g.gif") + "' 2>&1", &out), 0) << out;
    // Makes sure that the file really has the interlacing asked for; otherwise the load below
    // would say nothing about the passes.
    EXPECT_EQ((Image_flags(Read_file(Path("g.gif"))) & 0x40) != 0, c.Interlaced);
    Set_main_picture(8, 8, std::vector<byte>(64, 0));
    ASSERT_EQ(Load_picture_file(Path("g.gif").c_str(), true), 0);
    // The description fixes both the colour map and the indexes, so here the indexes are compared,
    // not just the colours.
    EXPECT_EQ(Main_pixels(), picture);
    Expect_palette_starts_with(colors);
  }
}

TEST_F(Gif_interop_test, PillowFilesLoad) {
  std::string python = Python_with_pil();
  if (python.empty()) GTEST_SKIP() << "Pillow is not installed";
  for (const Theirs_case& c : Their_cases) {
    SCOPED_TRACE(testing::Message() << c.Colors << " colours" << (c.Interlaced ? ", interlaced" : ""));
    std::vector<byte> rgb = Case_rgb(c), indexes, palette;
    // Recovers the index from the blue byte: for k = 16 blue is 239, and 255 - 239 is 16 again.
    for (size_t i = 0; i < rgb.size(); i += 3) indexes.push_back((byte)(255 - rgb[i + 2]));  // blue is 255 - k
    for (int k = 0; k < 256; k++)
      palette.insert(palette.end(), {(byte)(k * 67 + 1), (byte)(k * 29 + 3), (byte)(255 - k)});
    ASSERT_TRUE(Write_file(Path("idx.raw"), indexes));
    ASSERT_TRUE(Write_file(Path("pal.raw"), palette));
    std::string out;
    // The paths and numbers are passed as arguments, in the order sys.argv[1] to sys.argv[6], and
    // are not written into the script.
    ASSERT_EQ(
        Run_command(
            python +
                " -c \"import sys; from PIL import Image; "
                "im = Image.frombytes('P', (int(sys.argv[3]), int(sys.argv[4])), open(sys.argv[1], 'rb').read()); "
                "im.putpalette(open(sys.argv[2], 'rb').read()); "
                "im.save(sys.argv[5], interlace=int(sys.argv[6]), comment=b'from Pillow', optimize=False)\" '" +
                Path("idx.raw") + "' '" + Path("pal.raw") + "' " + std::to_string(c.Width) + " " +
                std::to_string(c.Height) + " '" + Path("pil.gif") + "' " + (c.Interlaced ? "1" : "0") + " 2>&1",
            &out),
        0)
        << out;
    Set_main_picture(8, 8, std::vector<byte>(64, 0));
    ASSERT_EQ(Load_picture_file(Path("pil.gif").c_str(), true), 0);
    EXPECT_EQ(Main_page.Width, c.Width);
    // Colours are compared, so the test does not depend on the order in which Pillow stores the
    // palette.
    EXPECT_TRUE(Main_rgb() == rgb);
  }
}

}  // namespace
