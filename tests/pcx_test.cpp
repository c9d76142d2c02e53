// PCX: the saved layout and run coding, round trips, planar pictures of 1 to
// 8 planes, packed pixels of 2, 4 and 8 bits, true colour, the palette
// rules (header, four-colour, two-colour, the 256 colours at the end), runs
// across line ends, refused and damaged files, and files exchanged with
// Pillow, ImageMagick, netpbm and the command-line conversion.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/settings.h"
#include "display/screen.h"
#include "app/convert.h"
#include "files/file_io.h"
#include "files/format.h"
#include "files/formats/pcx.h"
#include "history/backup.h"
#include "tests/support/fixtures.h"
#include "tests/support/interop.h"

namespace {

// Builds PCX files byte by byte, loads them, and compares the page and error code with values
// worked out independently of the program's own coder. For a loading test the path is pixels,
// Lines, Encode, Pcx, then Load_bytes, or Load_rgb for true colour; a saving test goes from the
// main page through Save and looks at the bytes. Lines and Pcx take the line length from
// Line_bytes, so the width, depth and plane count of a Pcx_spec have to be set before its data is
// made. The tests work on shared globals (Main_page, File_error, Settings, Rgb_buffer and the
// screen sizes), so they overwrite the page or palette before a load where leftovers could pass
// for a result.
typedef std::vector<byte> Bytes;

// Describes one file to build. The defaults give a valid 4 x 2 picture of 8 bits in one plane with
// lines of 4 bytes, lacking only Data, so a test sets just the fields it is about. Nothing ties
// the fields together: Data has to be made for the layout chosen, and contradictory values are
// written as they stand, which the tests of refused files rely on.
struct Pcx_spec {
  int Version = 5, Encoding = 1, Bits = 8, Planes = 1;
  int Xmin = 0, Ymin = 0, Width = 4, Height = 2;
  int Line_bytes = -1;  // -1: the least the width needs, rounded up to even
  int Screen_width = 320, Screen_height = 200;
  std::vector<Rgb> Header_colors;  // up to 16
  Bytes Data;
  bool End_palette = false;
  // Has no effect unless End_palette is set. Entries beyond its size are written black.
  std::vector<Rgb> End_colors;
  byte End_mark = 12;
};

// Gives the bytes of one plane in one line. Example: 21 pixels of 1 bit need (21 + 7) / 8 = 3
// bytes, rounded up to 4. An explicit value is returned unchanged, even 0 or an odd one, so that
// files with such lengths can be built.
int Line_bytes(const Pcx_spec& s) {
  if (s.Line_bytes >= 0) return s.Line_bytes;
  int b = (s.Width * s.Bits + 7) / 8;
  return b + (b & 1);
}

// Assembles the header, the data and the optional palette at the end, checking nothing. Bytes that
// are not set stay 0.
Bytes Pcx(const Pcx_spec& s) {
  Bytes h(128, 0);
  h[0] = 10;
  h[1] = (byte)s.Version;
  h[2] = (byte)s.Encoding;
  h[3] = (byte)s.Bits;
  Put_le16(&h[4], s.Xmin);
  Put_le16(&h[6], s.Ymin);
  // The window's corners are inclusive: Xmin 10 and Width 5 give 14 here, and a reader gets the
  // width back as 14 - 10 + 1.
  Put_le16(&h[8], s.Xmin + s.Width - 1);
  Put_le16(&h[10], s.Ymin + s.Height - 1);
  for (size_t i = 0; i < s.Header_colors.size() && i < 16; i++) {
    h[16 + 3 * i] = s.Header_colors[i].R;
    h[17 + 3 * i] = s.Header_colors[i].G;
    h[18 + 3 * i] = s.Header_colors[i].B;
  }
  h[65] = (byte)s.Planes;
  // This is the length of one plane's line; a whole line takes this times Planes.
  Put_le16(&h[66], Line_bytes(s));
  Put_le16(&h[68], 1);
  Put_le16(&h[70], s.Screen_width);
  Put_le16(&h[72], s.Screen_height);
  h.insert(h.end(), s.Data.begin(), s.Data.end());
  // The mark and 256 triplets come to 769 bytes, so the mark lies 769 bytes before the end of the
  // file.
  if (s.End_palette) {
    h.push_back(s.End_mark);
    for (int i = 0; i < 256; i++) {
      Rgb c = i < (int)s.End_colors.size() ? s.End_colors[i] : Rgb{0, 0, 0};
      h.insert(h.end(), {c.R, c.G, c.B});
    }
  }
  return h;
}

// The components wrap at 256, which does no harm since only distinct, repeatable colours are
// wanted. The seed shifts red and blue but not green, so Colors(16) and Colors(256, 1) differ at
// equal indexes, and a test can tell which palette was taken.
std::vector<Rgb> Colors(int n, int seed = 0) {
  std::vector<Rgb> c;
  for (int i = 0; i < n; i++) c.push_back({(byte)(i * 37 + 5 + seed), (byte)(200 - i * 3), (byte)(i * 11 + seed)});
  return c;
}

// Lines of a palette picture: 1 bit in each plane, or packed pixels in one plane.
Bytes Lines(const Bytes& pixels, const Pcx_spec& s) {
  // The pixels come as tight rows of Width values without padding. Every value has to fit the
  // depth, because a larger one would spill its high bits into the neighbouring packed pixels.
  const int b = Line_bytes(s);
  Bytes out;
  for (int y = 0; y < s.Height; y++) {
    Bytes line((size_t)b * s.Planes, 0);
    for (int x = 0; x < s.Width; x++) {
      int v = pixels[(size_t)y * s.Width + x];
      if (s.Bits == 1) {
        // Plane p holds bit p of the pixel, and the leftmost pixel is the top bit of its byte.
        // Example: value 5 at x = 3 sets 0x10 in planes 0 and 2.
        for (int p = 0; p < s.Planes; p++)
          if ((v >> p) & 1) line[(size_t)p * b + x / 8] |= (byte)(0x80 >> (x % 8));
      } else {
        // Packed pixels fill a byte from the top. Example: with 2 bits, x = 1 starts at bit 2 and
        // is shifted left by 8 - 2 - 2 = 4, into bits 5 and 4. Only the first plane is filled;
        // further planes stay 0 but still take up their bytes.
        int bit = x * s.Bits;
        line[bit / 8] |= (byte)(v << (8 - s.Bits - bit % 8));
      }
    }
    out.insert(out.end(), line.begin(), line.end());
  }
  return out;
}

// Run coding of each line on its own (runs of 2 or more, values of 192 or
// more always as runs): any coder's output must load.
Bytes Encode(const Bytes& raw, size_t line) {
  Bytes out;
  for (size_t start = 0; start < raw.size(); start += line) {
    // The size of raw has to be a multiple of line, or the last round would read past its end.
    // Passing raw.size() as the line length makes one continuous stream whose runs may cross
    // lines.
    size_t end = start + line;
    for (size_t i = start; i < end;) {
      // A count byte is 192 plus the run length and so has room for 63 at most; a longer run
      // continues with a new count. Example: 64 equal bytes become 255, v and then one v by
      // itself.
      size_t n = 1;
      while (i + n < end && n < 63 && raw[i + n] == raw[i]) n++;
      // A single byte of 192 or more would be read as a count, so it is written as a run of 1: 200
      // becomes 193, 200.
      if (n > 1 || raw[i] >= 192) out.push_back((byte)(192 + n));
      out.push_back(raw[i]);
      i += n;
    }
  }
  return out;
}

// Sets a screen of 640 x 480, which differs from the 320 x 200 in Pcx_spec. A test can therefore
// tell a screen size read from a built file from the program's own, which goes into the files it
// saves.
class Pcx_test : public Files_test {
 protected:
  void SetUp() override {
    Files_test::SetUp();
    Screen_width = 640;
    Screen_height = 480;
  }
  // Through the format's own loader: other formats' tests could claim
  // some of the damaged files.
  int Load_bytes(const Bytes& file) {
    // The result is 0 for a good file, 1 for one that is refused before the page is touched, and 2
    // for damaged data, where the part that could be decoded is kept.
    Write_file(Path("in.pcx"), file);
    Load_pcx(Path("in.pcx").c_str());
    return File_error;
  }
  // The triplets a true-colour file delivers (before any reduction).
  Bytes Load_rgb(const Bytes& file) { return Load_rgb_with(Load_pcx_file, "tc.pcx", file); }
  Bytes Save(const std::string& name) { return Save_as(name, FORMAT_PCX); }
  void Make_picture(int width, int height, uint32_t seed) { Make_noise_picture(width, height, seed); }
  // The coded lines of a file this program wrote.
  static Bytes Data(const Bytes& f) { return Bytes(f.begin() + 128, f.end() - 769); }
};

TEST_F(Pcx_test, SavedFileIsOnePlaneOfEightBitsWithThePaletteAtTheEnd) {
  Set_main_picture(320, 200, Bytes(320 * 200, 5));
  for (int i = 0; i < 256; i++) Main_page.Palette[i] = {(byte)i, (byte)(i * 3), (byte)(255 - i)};
  Bytes f = Save("s.pcx");
  // A line of 320 equal pixels is five runs of 63 and one of 5, as 5 * 63 + 5 = 320; at two bytes
  // a run that makes 12 bytes.
  ASSERT_EQ(f.size(), 128u + 200 * 12 + 769);
  EXPECT_EQ(f[0], 10);
  EXPECT_EQ(f[1], 5);
  EXPECT_EQ(f[2], 1);
  EXPECT_EQ(f[3], 8);
  EXPECT_EQ(Get_le16(&f[4]), 0);
  EXPECT_EQ(Get_le16(&f[6]), 0);
  EXPECT_EQ(Get_le16(&f[8]), 319);
  EXPECT_EQ(Get_le16(&f[10]), 199);
  EXPECT_EQ(Get_le16(&f[12]), 0);
  // The first 16 colours stand in the header as well, 48 bytes, besides the full palette at the
  // end.
  EXPECT_EQ(memcmp(&f[16], Main_page.Palette, 48), 0);
  EXPECT_EQ(f[64], 0);
  EXPECT_EQ(f[65], 1);
  EXPECT_EQ(Get_le16(&f[66]), 320);
  EXPECT_EQ(Get_le16(&f[68]), 1);
  EXPECT_EQ(Get_le16(&f[70]), 640);
  EXPECT_EQ(Get_le16(&f[72]), 480);
  EXPECT_EQ(Bytes(f.begin() + 74, f.begin() + 128), Bytes(54, 0));
  Bytes line = {255, 5, 255, 5, 255, 5, 255, 5, 255, 5, 197, 5};
  // Equal lines are coded separately: if runs went on across line ends, the 12-byte pattern would
  // not repeat at each line.
  for (int y = 0; y < 200; y++) ASSERT_EQ(Bytes(f.begin() + 128 + 12 * y, f.begin() + 140 + 12 * y), line) << y;
  EXPECT_EQ(f[f.size() - 769], 12);
  EXPECT_EQ(memcmp(&f[f.size() - 768], Main_page.Palette, 768), 0);
}

TEST_F(Pcx_test, LinesCodeAsTheRunRulesSay) {
  struct Case {
    Bytes Line, Coded;
  };
  // 66 pixels is an even width, so no padding byte enters this case. The 64 fives split into a run
  // of 63 and a single 5, which is below 192 and needs no count.
  Bytes sixty_four(64, 5);
  sixty_four.insert(sixty_four.end(), {7, 7});
  const Case cases[] = {
      {sixty_four, {255, 5, 5, 194, 7}},
      {{200, 1}, {193, 200, 1}},
      {{191, 1}, {191, 1}},
      {{1, 2, 3}, {1, 2, 194, 3}},  // the padding pixel repeats the last
      {{250}, {194, 250}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Line));
    Set_main_picture((int)c.Line.size(), 1, c.Line);
    Bytes f = Save("r.pcx");
    // Rounds the width up to even: 3 pixels give (3 + 1) / 2 * 2 = 4 bytes.
    EXPECT_EQ(Get_le16(&f[66]), (int)(c.Line.size() + 1) / 2 * 2);
    EXPECT_EQ(Data(f), c.Coded);
  }
}

TEST_F(Pcx_test, RoundTripsKeepPixelsPaletteAndSize) {
  for (auto [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {3, 5}, {37, 23}, {320, 200}, {64, 2}}) {
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    Make_picture(w, h, w * 5 + h);
    // 230 is above 191, so even a single one needs a count byte, and a long stretch also tests the
    // split at 63. The 1 x 1 picture gets none, as 1 / 3 is 0.
    for (int i = 0; i < w * h / 3; i++) Main_page.Pixels[i] = 230;  // long runs of a high value
    Bytes pixels = Main_pixels();
    Palette palette;
    memcpy(palette, Main_page.Palette, sizeof(palette));
    Save("rt.pcx");
    // The size, pixels and palette are overwritten so that a load which failed to set one of them
    // could not pass on the values left from before the save.
    Set_main_picture(8, 8, Bytes(64, 1));
    memset(Main_page.Palette, 9, sizeof(Main_page.Palette));
    ASSERT_EQ(Load_picture_file(Path("rt.pcx").c_str(), true), 0);
    EXPECT_EQ(Main_page.Width, w);
    EXPECT_EQ(Main_page.Height, h);
    EXPECT_EQ(Main_page.File_format, FORMAT_PCX);
    EXPECT_EQ(File_screen_width, 640);
    EXPECT_EQ(File_screen_height, 480);
    EXPECT_TRUE(Main_pixels() == pixels);
    EXPECT_EQ(memcmp(Main_page.Palette, palette, sizeof(palette)), 0);
  }
}

TEST_F(Pcx_test, PlanarAndPackedPalettePictures) {
  struct Layout {
    int Bits, Planes;
  };
  // Packed pixels in more than one plane show the first plane only; every
  // plane's bytes are still counted in the lines.
  const Layout layouts[] = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 8}, {2, 1}, {4, 1}, {8, 1}, {8, 2}, {4, 2}, {8, 8}};
  for (Layout l : layouts)
    for (int encoding : {0, 1})
      for (int w : {5, 16, 21}) {
        SCOPED_TRACE(testing::Message() << l.Bits << " bits, " << l.Planes << " planes, encoding " << encoding
                                        << ", width " << w);
        Pcx_spec s;
        s.Bits = l.Bits;
        s.Planes = l.Planes;
        s.Encoding = encoding;
        s.Width = w;
        s.Height = 3;
        s.Xmin = 10;  // the window's origin does not move the picture
        s.Ymin = 4;
        s.Header_colors = Colors(16);
        // The last argument is the number of values the layout can hold: 2 to the power of the
        // planes for single-bit planes, otherwise 2 to the power of the bits. Three planes of 1
        // bit give 8.
        Bytes pixels = Noise((size_t)w * 3, l.Bits * 10 + l.Planes + w, l.Bits == 1 ? 1 << l.Planes : 1 << l.Bits);
        Bytes raw = Lines(pixels, s);
        // The coding unit is the line with all its planes, so a run may pass from one plane into
        // the next but stops at the line's end.
        s.Data = encoding ? Encode(raw, (size_t)Line_bytes(s) * s.Planes) : raw;
        ASSERT_EQ(Load_bytes(Pcx(s)), 0);
        EXPECT_EQ(Main_page.Width, w);
        EXPECT_EQ(Main_page.Height, 3);
        EXPECT_EQ(File_screen_width, 320);
        EXPECT_TRUE(Main_pixels() == pixels);
      }
}

TEST_F(Pcx_test, PaletteRules) {
  struct Case {
    const char* What;
    int Bits, Planes, Version;
    byte Flag;  // header byte 19
    bool End_palette;
    byte End_mark;
    std::vector<std::pair<int, Rgb>> Expected;
    bool Blank_header = false;  // the header's 16 colours all zero
  };
  // Fills the whole palette before each load. An entry that still holds it afterwards was left
  // alone by the loader, which is how the cases tell a kept entry from one that was set.
  const Rgb marker = {1, 2, 3};
  const std::vector<Rgb> header = Colors(16), end = Colors(256, 1);
  const Case cases[] = {
      {"16 colours", 1, 4, 5, 0, false, 12, {{0, header[0]}, {15, header[15]}, {16, marker}}},
      {"four colours, bit 6 set",
       2,
       1,
       5,
       0x40,
       false,
       12,
       {{0, marker}, {1, {84, 252, 252}}, {2, {252, 84, 252}}, {3, {252, 252, 252}}, {4, marker}}},
      {"four colours, bit 6 clear",
       1,
       2,
       5,
       0x3F,
       false,
       12,
       {{0, marker}, {1, {84, 252, 84}}, {2, {252, 84, 84}}, {3, {252, 252, 84}}, {4, marker}}},
      {"two colours from the header",
       1,
       1,
       5,
       0x7F,
       false,
       12,
       {{0, header[0]}, {1, {0x7F, header[1].G, header[1].B}}, {2, marker}}},
      {"two colours, none in the header",
       1,
       1,
       5,
       0,
       false,
       12,
       {{0, marker}, {1, {252, 252, 252}}, {2, marker}},
       true},
      {"256 colours at the end", 8, 1, 5, 0, true, 12, {{0, end[0]}, {15, end[15]}, {255, end[255]}}},
      {"version 4 keeps the header colours", 8, 1, 4, 0, true, 12, {{15, header[15]}, {16, marker}, {255, marker}}},
      {"another mark keeps the header colours", 8, 1, 5, 0, true, 13, {{15, header[15]}, {16, marker}}},
  };
  for (const Case& c : cases) {
    // With clearing on, the load would blank the entries the file does not set, and the marker
    // could no longer show them.
    Settings.Clear_palette = 0;
    Pcx_spec s;
    s.Bits = c.Bits;
    s.Planes = c.Planes;
    s.Version = c.Version;
    s.Header_colors = header;
    if (c.Blank_header) s.Header_colors.clear();
    // A blank header must stay all zero, and its colour list is empty here, so writing entry 1
    // would go out of bounds. Cases with a palette at the end keep the header colours unchanged.
    // In the four-colour cases bit 6 of this byte chooses between the two fixed colour sets.
    if (!c.End_palette && !c.Blank_header) {
      // The flag lies in the first component of entry 1.
      s.Header_colors[1].R = c.Flag;
    }
    // Value 1 fits every layout in the table. This line has to come after the depth and plane
    // count are set, since both helpers take the line length from them.
    s.Data = Encode(Lines(Bytes(8, 1), s), (size_t)Line_bytes(s) * s.Planes);
    s.End_palette = c.End_palette;
    s.End_colors = end;
    s.End_mark = c.End_mark;
    for (int i = 0; i < 256; i++) Main_page.Palette[i] = marker;
    ASSERT_EQ(Load_bytes(Pcx(s)), 0) << c.What;
    for (auto [index, color] : c.Expected) {
      EXPECT_EQ(Main_page.Palette[index].R, color.R) << c.What << " " << index;
      EXPECT_EQ(Main_page.Palette[index].G, color.G) << c.What << " " << index;
      EXPECT_EQ(Main_page.Palette[index].B, color.B) << c.What << " " << index;
    }
  }
  // With Clear_palette on, a two-colour file without header colours has
  // entry 0 black and entry 1 white.
  Settings.Clear_palette = 1;
  for (int i = 0; i < 256; i++) Main_page.Palette[i] = marker;
  Pcx_spec s;
  s.Bits = 1;
  s.Data = Encode(Lines(Bytes(8, 1), s), 2);
  ASSERT_EQ(Load_bytes(Pcx(s)), 0);
  EXPECT_EQ(Main_page.Palette[0].R, 0);
  EXPECT_EQ(Main_page.Palette[0].B, 0);
  EXPECT_EQ(Main_page.Palette[1].R, 252);
  EXPECT_EQ(Main_page.Palette[1].B, 252);
  EXPECT_EQ(Main_page.Palette[2].G, 0);
}

TEST_F(Pcx_test, TrueColourPlanes) {
  const int w = 5, h = 3;
  Bytes rgb = Noise((size_t)w * h * 3, 17, 256);
  for (int planes : {3, 4})
    for (int encoding : {0, 1}) {
      SCOPED_TRACE(testing::Message() << planes << " planes, encoding " << encoding);
      Pcx_spec s;
      s.Planes = planes;
      s.Encoding = encoding;
      s.Width = w;
      s.Height = h;
      const int b = Line_bytes(s);
      Bytes raw;
      // Five pixels take lines of 6 bytes, so each plane ends in one padding byte. Padding and the
      // fourth plane hold 0xF0 + x, so a loader that took them for colour would fail the
      // comparison; being above 191, they also need count bytes.
      for (int y = 0; y < h; y++)
        for (int p = 0; p < planes; p++)
          for (int x = 0; x < b; x++)
            raw.push_back(p < 3 && x < w ? rgb[((size_t)y * w + x) * 3 + p] : (byte)(0xF0 + x));  // alpha, padding
      // Runs may cross the line ends of a continuous stream.
      s.Data = encoding ? Encode(raw, raw.size()) : raw;
      EXPECT_TRUE(Load_rgb(Pcx(s)) == rgb);
    }
  // Through the generic load the colours are reduced into a palette.
  const int fw = 24, fh = 16;
  Bytes f = F_rgb(fw, fh), raw;
  for (int y = 0; y < fh; y++)
    for (int p = 0; p < 3; p++)
      for (int x = 0; x < fw; x++) raw.push_back(f[((size_t)y * fw + x) * 3 + p]);
  Pcx_spec s;
  s.Planes = 3;
  s.Width = fw;
  s.Height = fh;
  s.Data = Encode(raw, (size_t)fw * 3);
  Write_file(Path("f.pcx"), Pcx(s));
  ASSERT_EQ(Load_picture_file(Path("f.pcx").c_str(), true), 0);
  EXPECT_EQ(Main_pixels(), F_picture(fw, fh));
}

TEST_F(Pcx_test, EightBitRunsMayCrossLinesButNotThePictureEnd) {
  Pcx_spec s;
  s.Width = 3;
  s.Height = 2;             // lines of 4 bytes
  s.Data = {198, 9, 1, 2};  // 6 nines across the line end, then 1 and a padding byte
  ASSERT_EQ(Load_bytes(Pcx(s)), 0);
  // Row 0 takes 9, 9, 9 and a 9 as padding; row 1 takes the last two nines, the 1, and the 2 as
  // padding.
  EXPECT_EQ(Main_pixels(), (Bytes{9, 9, 9, 9, 9, 1}));
  s.Data = {198, 9, 195, 4};  // the second run goes 1 past the last line
  EXPECT_EQ(Load_bytes(Pcx(s)), 2);
  // Nine bytes are coded for a picture of eight. The ninth is dropped, while the 4 that does fit
  // is kept.
  EXPECT_EQ(Main_pixels(), (Bytes{9, 9, 9, 9, 9, 4}));
  s.Data = {198, 9};  // data ends early
  EXPECT_EQ(Load_bytes(Pcx(s)), 2);
  // Two of the eight bytes never arrive: one pixel, which reads 0, and its padding byte.
  EXPECT_EQ(Main_pixels(), (Bytes{9, 9, 9, 9, 9, 0}));
}

TEST_F(Pcx_test, PlanarRunPastTheLineIsDamageButTheLineStays) {
  Pcx_spec s;
  s.Bits = 1;
  s.Planes = 1;
  s.Width = 16;
  s.Height = 2;  // lines of 2 bytes
  // A literal 0x7F, then a run of 3 where 1 byte is left.
  s.Data = {0x7F, 195, 0x0F, 0x00, 0x00};
  EXPECT_EQ(Load_bytes(Pcx(s)), 2);
  // 0x7F sets pixels 1 to 7. Of the run of 3 one 0x0F still fits the line and sets pixels 12 to
  // 15. The second row stays 0; if the rest of the run were carried over into it, ones would
  // appear there.
  Bytes expected(32, 0);
  for (int x = 1; x < 8; x++) expected[x] = 1;
  for (int x = 12; x < 16; x++) expected[x] = 1;
  EXPECT_EQ(Main_pixels(), expected);
}

TEST_F(Pcx_test, RefusedAndDamagedFiles) {
  Pcx_spec ok;
  ok.Data = Encode(Bytes(8, 3), 4);
  // Changes a copy of the good file's description. The data was coded beforehand and stays as it
  // was unless the change replaces it.
  auto with = [&](auto change) {
    Pcx_spec s = ok;
    change(s);
    return Pcx(s);
  };
  Bytes short_header = Pcx(ok);
  short_header.resize(100);
  Bytes manufacturer = Pcx(ok);
  manufacturer[0] = 11;
  // The corners are patched in the finished header, because Pcx works out the right edge from the
  // left one and the width.
  Bytes inverted = Pcx(ok);
  Put_le16(&inverted[8], 0);
  Put_le16(&inverted[4], 5);
  struct Case {
    const char* What;
    Bytes File;
    int Error;
  };
  const Case cases[] = {
      {"short header", short_header, 1},
      {"manufacturer", manufacturer, 1},
      {"encoding 2", with([](Pcx_spec& s) { s.Encoding = 2; }), 1},
      {"3 bits", with([](Pcx_spec& s) { s.Bits = 3; }), 1},
      {"5 planes", with([](Pcx_spec& s) { s.Planes = 5; }), 1},
      {"xmax below xmin", inverted, 1},
      {"odd line length short of the width", with([](Pcx_spec& s) { s.Line_bytes = 3; }), 1},
      {"line too short for the width", with([](Pcx_spec& s) { s.Line_bytes = 2; }), 1},
      {"zero line length", with([](Pcx_spec& s) { s.Line_bytes = 0; }), 1},
      {"three planes of 4 bits", with([](Pcx_spec& s) {
         s.Planes = 3;
         s.Bits = 4;
       }),
       1},
      {"short raw lines", with([](Pcx_spec& s) {
         s.Encoding = 0;
         // Two lines of 4 bytes need 8.
         s.Data = Bytes(6, 1);
       }),
       2},
      {"short true-colour lines", with([](Pcx_spec& s) {
         s.Planes = 3;
         s.Encoding = 0;
         s.Data = Bytes(20, 1);
       }),
       2},
      {"true-colour run past the picture", with([](Pcx_spec& s) {
         s.Planes = 3;
         // A run of 63, where the whole picture takes 4 * 3 * 2 = 24 bytes.
         s.Data = {255, 1};
       }),
       2},
      {"true-colour data ends", with([](Pcx_spec& s) {
         s.Planes = 3;
         // A run of 8, which is a third of the 24 bytes needed.
         s.Data = {200, 1};
       }),
       2},
  };
  for (const Case& c : cases) {
    Set_main_picture(8, 8, Bytes(64, 4));
    byte* before = Main_page.Pixels;
    Palette palette;
    memcpy(palette, Main_page.Palette, sizeof(palette));
    EXPECT_EQ(Load_bytes(c.File), c.Error) << c.What;
    // Only a refusal must leave the old picture in place, down to the same pixel buffer. A damaged
    // file may replace it.
    if (c.Error == 1) {
      EXPECT_EQ(Main_page.Pixels, before) << c.What;
      EXPECT_EQ(memcmp(Main_page.Palette, palette, sizeof(palette)), 0) << c.What;
    }
    // The loader can leave true-colour triplets in this global buffer. Pointer and flag are reset
    // together, so that the next case neither leaks the buffer nor finds freed memory marked as in
    // use. Freeing a null pointer does nothing.
    free(Rgb_buffer);
    Rgb_buffer = nullptr;
    Rgb_buffer_used = false;
  }
  Write_file(Path("bad.pcx"), manufacturer);
  Test_pcx(Path("bad.pcx").c_str());
  EXPECT_EQ(File_error, 1);
  Write_file(Path("ok.pcx"), Pcx(ok));
  Test_pcx(Path("ok.pcx").c_str());
  EXPECT_EQ(File_error, 0);
}

TEST_F(Pcx_test, PictureTooWideFailsAndKeepsTheOldFile) {
  Make_picture(5, 2, 1);
  Save("keep.pcx");
  Bytes old = Read_file(Path("keep.pcx"));
  // An odd width is rounded up to a line length of 65536, which does not fit the header's 16-bit
  // field. 65534 is even and is stored as it is, so it is the widest picture that can be saved.
  Set_main_picture(65535, 1, Bytes(65535, 3));
  Main_page.File_format = FORMAT_PCX;
  EXPECT_EQ(Save_picture_file(Path("keep.pcx").c_str(), true), 1);
  EXPECT_TRUE(Read_file(Path("keep.pcx")) == old);
  // The failed save must leave no partial or temporary file beside the old one.
  EXPECT_EQ(List_directory(Dir).size(), 1u);
  Set_main_picture(65534, 1, Bytes(65534, 3));
  EXPECT_EQ(Save_picture_file(Path("keep.pcx").c_str(), true), 0);
  ASSERT_EQ(Load_picture_file(Path("keep.pcx").c_str(), true), 0);
  EXPECT_EQ(Main_page.Width, 65534);
}

TEST_F(Pcx_test, LoadsIntoTheBrush) {
  Make_picture(11, 6, 5);
  Check_loads_into_brush("b.pcx", FORMAT_PCX);
}

TEST_F(Pcx_test, ConvertsToAndFromOtherFormats) {
  Make_picture(37, 23, 11);
  // A fatal check inside a helper returns from the helper alone; the wrapper makes it end this
  // test too.
  ASSERT_NO_FATAL_FAILURE(Check_converts_through_png("a.pcx"));
}

// An odd line length that covers the row is read; its padding bytes are
// passed over, raw or packed, planar or packed pixels.
TEST_F(Pcx_test, OddLineLengthsThatCoverTheRow) {
  struct Case {
    int Width, Bits, Planes, Line_bytes;
  };
  // The lengths are odd and at least what the row needs. Three pixels of 8 bits get 3 bytes, or 5
  // with two of padding; nine pixels of 1 bit need 2 and get 3.
  const Case cases[] = {{3, 8, 1, 3}, {3, 8, 1, 5}, {9, 1, 1, 3}, {9, 1, 4, 3},
                        {5, 2, 1, 3}, {5, 4, 1, 3}, {3, 8, 3, 3}};
  for (const Case& c : cases)
    for (int encoding : {0, 1}) {
      SCOPED_TRACE(testing::Message() << c.Width << " pixels of " << c.Bits << " bits in " << c.Planes
                                      << " planes, lines of " << c.Line_bytes << (encoding ? ", packed" : ""));
      Pcx_spec s;
      s.Width = c.Width;
      s.Height = 3;
      s.Bits = c.Bits;
      s.Planes = c.Planes;
      s.Line_bytes = c.Line_bytes;
      s.Encoding = encoding;
      // The plane count alone decides this because the table's one entry with three planes has 8
      // bits. A case with three planes of 1 bit would need the depth tested as well.
      const bool true_color = c.Planes == 3;
      const int levels = true_color ? 256 : 1 << (c.Bits * c.Planes);
      Bytes pixels = Noise((size_t)c.Width * s.Height * (true_color ? 3 : 1), c.Width + c.Bits, levels);
      Bytes lines;
      if (true_color) {
        // Planes red, green, blue; the padding byte is 0x77.
        for (int y = 0; y < s.Height; y++)
          for (int p = 0; p < 3; p++) {
            for (int x = 0; x < c.Width; x++) lines.push_back(pixels[((size_t)y * c.Width + x) * 3 + p]);
            // The line length has to be at least the width here; when they are equal, nothing is
            // added.
            lines.resize(lines.size() + c.Line_bytes - c.Width, 0x77);
          }
      } else {
        lines = Lines(pixels, s);
      }
      s.Data = encoding ? Encode(lines, (size_t)c.Line_bytes * c.Planes) : lines;
      s.Header_colors = Colors(16);
      Set_main_picture(8, 8, Bytes(64, 0));
      if (true_color) {
        EXPECT_TRUE(Load_rgb(Pcx(s)) == pixels);
        continue;
      }
      ASSERT_EQ(Load_bytes(Pcx(s)), 0);
      EXPECT_EQ(Main_page.Width, c.Width);
      EXPECT_TRUE(Main_pixels() == pixels);
    }
}

// ---------------------------------------------------------------- other programs
TEST_F(Pcx_test, OurFilesDecodeElsewhere) {
  std::string python = Python_with_pil();
  bool magick = Have_imagemagick(), netpbm = Have_program("pcxtoppm");
  // A missing program is no failure: those that are installed are tried, and the test is skipped
  // if there are none.
  if (python.empty() && !magick && !netpbm) GTEST_SKIP() << "no other program reads PCX here";
  for (auto [w, h] : std::vector<std::pair<int, int>>{{37, 23}, {1, 1}, {64, 3}, {320, 200}}) {
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    Make_picture(w, h, w + h);
    // Taken from the page before saving. The saved file holds every pixel and colour exactly, so
    // the other decoders' output is compared byte for byte.
    Bytes expected = Main_rgb();
    Save("ours.pcx");
    std::string out;
    if (!python.empty()) {
      ASSERT_EQ(Pillow_to_rgb(python, Path("ours.pcx"), Path("pil.rgb"), w, h, &out), 0) << out;
      EXPECT_TRUE(Read_file(Path("pil.rgb")) == expected) << "Pillow";
    }
    if (magick) {
      ASSERT_EQ(Imagemagick_to_rgb(Path("ours.pcx"), Path("im.rgb"), &out), 0) << out;
      EXPECT_TRUE(Read_file(Path("im.rgb")) == expected) << "ImageMagick";
    }
    if (netpbm) {
      // The order of the redirections matters: error messages go to the captured output first,
      // then the picture alone goes to the file. The other way round, messages would end up in the
      // picture.
      ASSERT_EQ(Run_command("pcxtoppm '" + Path("ours.pcx") + "' 2>&1 > '" + Path("nb.ppm") + "'", &out), 0) << out;
      EXPECT_TRUE(Read_ppm(Path("nb.ppm")) == expected) << "netpbm";
    }
  }
}

TEST_F(Pcx_test, OtherProgramsFilesLoad) {
  std::string python = Python_with_pil();
  bool magick = Have_imagemagick(), netpbm = Have_program("ppmtopcx");
  if (python.empty() && !magick && !netpbm) GTEST_SKIP() << "no other program writes PCX here";
  struct Case {
    const char* Tool;  // "pil", "im", "netpbm"
    int Width, Height, Colors;
    const char* Options;
  };
  const Case cases[] = {
      {"pil", 37, 23, 256, "P"},
      {"pil", 13, 5, 2, "1"},
      {"pil", 21, 7, 6, "RGB"},
      // Odd widths, which ImageMagick and netpbm give odd line lengths,
      // are in OddLineLengthsOfOtherPrograms.
      {"im", 38, 23, 200, ""},
      {"im", 30, 11, 5, "-type truecolor"},
      {"netpbm", 14, 5, 16, ""},
      {"netpbm", 30, 7, 8, "-planes 3"},
      {"netpbm", 12, 4, 16, "-packed"},
      {"netpbm", 22, 9, 100, "-8bit"},
      {"netpbm", 18, 3, 9, "-24bit"},
  };
  for (const Case& c : cases) {
    const std::string tool = c.Tool;
    // Each case depends on its own tool, so a missing one drops its cases and leaves the rest.
    if ((tool == "pil" && python.empty()) || (tool == "im" && !magick) || (tool == "netpbm" && !netpbm)) continue;
    SCOPED_TRACE(testing::Message() << tool << " " << c.Options << " " << c.Colors << " colours");
    Bytes rgb = Case_rgb(c.Width, c.Height, c.Colors);
    if (std::string(c.Options) == "1") Make_two_level(&rgb);
    ASSERT_TRUE(Write_ppm(Path("in.ppm"), c.Width, c.Height, rgb));
    // A two-colour file's colour 1 is (252, 252, 252), whatever its header says.
    Bytes expected = rgb;
    if (std::string(c.Options) == "1")
      for (byte& v : expected) v = v ? 252 : 0;
    std::string out, file = Path("theirs.pcx");
    int status;
    if (tool == "pil") {
      status = Pillow_save(python, Path("in.ppm"), file, c.Options, &out);
    } else if (tool == "im") {
      status = Run_command("convert '" + Path("in.ppm") + "' " + c.Options + " 'pcx:" + file + "' 2>&1", &out);
    } else {
      // The picture comes on standard output and goes to the file, while messages are discarded so
      // that they cannot mix with it.
      status = Run_command(std::string("ppmtopcx ") + c.Options + " '" + Path("in.ppm") + "' 2>/dev/null > '" + file +
                               "'",
                           &out);
    }
    ASSERT_EQ(status, 0) << out;
    Set_main_picture(8, 8, Bytes(64, 0));
    // True colour is compared before the reduction, which is not exact.
    Bytes theirs = Read_file(file);
    // The layout is read from the file itself (byte 65 the planes, byte 3 the bits), as the writer
    // decides it. The size is checked first because byte 65 is about to be read.
    if (theirs.size() > 65 && theirs[65] >= 3 && theirs[3] == 8) {
      EXPECT_TRUE(Load_rgb(theirs) == rgb);
      continue;
    }
    ASSERT_EQ(Load_picture_file(file.c_str(), true), 0);
    EXPECT_EQ(Main_page.Width, c.Width);
    EXPECT_EQ(Main_page.Height, c.Height);
    EXPECT_TRUE(Main_rgb() == expected);
  }
}

// ImageMagick, GraphicsMagick and netpbm give an odd width an odd line
// length, at every depth: the files load with what the writer's own
// decoder shows, and the command-line conversion takes them.
TEST_F(Pcx_test, OddLineLengthsOfOtherPrograms) {
  struct Case {
    Peer Writer;
    const char* Options;
    int Width, Colors;
    int Bits, Planes;  // what the writer is known to write
  };
  // The widths are chosen so that the least line length is odd: 19 pixels of 1 bit take 3 bytes, 9
  // of 2 bits take 3, and 13 of 4 bits take 7.
  const Case cases[] = {
      {PEER_NETPBM, "ppmtopcx", 19, 2, 1, 1},
      {PEER_NETPBM, "ppmtopcx -packed", 9, 4, 2, 1},
      {PEER_NETPBM, "ppmtopcx -packed", 13, 16, 4, 1},
      {PEER_NETPBM, "ppmtopcx", 19, 8, 1, 3},
      {PEER_NETPBM, "ppmtopcx", 19, 16, 1, 4},
      {PEER_NETPBM, "ppmtopcx -8bit", 13, 100, 8, 1},
      {PEER_NETPBM, "ppmtopcx -24bit", 13, 300, 8, 3},
      {PEER_IMAGEMAGICK, "-type palette", 19, 16, 8, 1},
      {PEER_IMAGEMAGICK, "", 13, 300, 8, 3},
      {PEER_GRAPHICSMAGICK, "-type palette", 19, 16, 8, 1},
      {PEER_GRAPHICSMAGICK, "-monochrome", 19, 2, 1, 1},
      {PEER_GRAPHICSMAGICK, "", 13, 300, 8, 3},
  };
  bool any = false;
  for (const Case& c : cases) {
    if (!Have_peer(c.Writer)) continue;
    any = true;
    SCOPED_TRACE(testing::Message() << Peer_name(c.Writer) << " " << c.Options << ", width " << c.Width);
    const int h = 5;
    Bytes rgb = Case_rgb(c.Width, h, c.Colors);
    if (c.Colors == 2) Make_two_level(&rgb);
    ASSERT_TRUE(Write_ppm(Path("in.ppm"), c.Width, h, rgb));
    const std::string file = Path("theirs.pcx");
    const std::string target = c.Writer == PEER_NETPBM ? file : "pcx:" + file;
    std::string out;
    ASSERT_EQ(Peer_write(c.Writer, Path("in.ppm"), target, c.Options, &out), 0) << out;
    Bytes theirs = Read_file(file);
    ASSERT_GE(theirs.size(), 128u);
    // Makes sure the writer really produced the layout and the odd length this case stands for;
    // with another layout the case would pass without testing it.
    EXPECT_EQ(theirs[3], c.Bits);
    EXPECT_EQ(theirs[65], c.Planes);
    EXPECT_EQ(Get_le16(&theirs[66]) % 2, 1);
    Bytes decoded = Peer_rgb(c.Writer, file, c.Width, h, &out);
    ASSERT_FALSE(decoded.empty()) << out;
    Set_main_picture(8, 8, Bytes(64, 0));
    if (c.Planes == 3 && c.Bits == 8) {
      // True colour is compared before the reduction, which is not exact.
      EXPECT_TRUE(Load_rgb(theirs) == decoded);
      ASSERT_EQ(Load_picture_file(file.c_str(), true), 0);
    } else {
      ASSERT_EQ(Load_picture_file(file.c_str(), true), 0);
      ASSERT_EQ(Main_page.Width, c.Width);
      ASSERT_EQ(Main_page.Height, h);
      // More than 2 bits a pixel means more than four colours, where the file's own palette is
      // used and the colours can be compared directly.
      if (c.Planes * c.Bits > 2) {
        EXPECT_TRUE(Main_rgb() == decoded);
      } else {
        // Two and four colours take the format's fixed colours, not the
        // header's: the same pixels, told apart the same way.
        std::vector<byte> ours = Main_pixels();
        std::map<byte, std::vector<byte>> colour_of;
        std::map<std::vector<byte>, byte> index_of;
        // The first sighting of an index or a colour fixes its partner, as emplace keeps an
        // existing entry. Both directions are needed: colour_of catches one index standing for two
        // colours, and index_of catches two indexes sharing one colour.
        for (size_t i = 0; i < ours.size(); i++) {
          std::vector<byte> theirs_colour(decoded.begin() + 3 * i, decoded.begin() + 3 * i + 3);
          colour_of.emplace(ours[i], theirs_colour);
          index_of.emplace(theirs_colour, ours[i]);
          EXPECT_EQ(colour_of[ours[i]], theirs_colour) << i;
          EXPECT_EQ(index_of[theirs_colour], ours[i]) << i;
        }
      }
    }
    // A negative status is passed over and does not count as a failure; from 0 up it has to be 0.
    const int status = Program_convert(file, Path("out.png"), &out);
    if (status >= 0) { EXPECT_EQ(status, 0) << out; }
  }
  if (!any) GTEST_SKIP() << "no other program writes PCX here";
}

}  // namespace
