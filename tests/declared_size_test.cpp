// ctest-labels: unit asan
// Headers that promise more than their file holds, for every loader but GIF
// and PNG: a small crafted file announcing a huge picture is refused
// (File_error 1) before the page, the brush or a preview is set up, while
// the same format's file merely cut short still loads what it holds
// (File_error 2).  A cel's blank margins cost no work per pixel.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "files/file_io.h"
#include "files/format.h"
#include "files/formats/bmp.h"
#include "files/formats/cel.h"
#include "files/formats/img.h"
#include "files/formats/lbm.h"
#include "files/formats/palette_files.h"
#include "files/formats/pcx.h"
#include "files/formats/pkm.h"
#include "files/formats/sc.h"
#include "history/backup.h"
#include "tests/support/fixtures.h"
#include "tests/support/refusal.h"

namespace {

typedef std::vector<byte> Bytes;

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// ---------------------------------------------------------------- files
// A BMP with the 40-byte header, `entries` colours and `data` after them.
Bytes Bmp(int32_t width, int32_t height, int bits, int compression, int entries, const Bytes& data) {
  return Bmp_file(width, height, bits, (uint32_t)compression, (uint32_t)entries,
                  Bytes(4 * (size_t)entries, 0x40) + data);
}

// An OS/2 1.x BMP: 12-byte header, 16-bit sizes, 3-byte colours.
Bytes Os2_bmp(int width, int height, int bits, const Bytes& data) {
  Bytes f = {'B', 'M'};
  Put_le32(f, 0);
  Put_le32(f, 0);
  Put_le32(f, 0);
  Put_le32(f, 12);
  Put_le16(f, width);
  Put_le16(f, height);
  Put_le16(f, 1);
  Put_le16(f, bits);
  f.resize(f.size() + 3 * ((size_t)1 << bits), 0x40);
  return f + data;
}

Bytes Chunk(const char* id, const Bytes& data) {
  Bytes c(id, id + 4);
  Put_be32(c, (uint32_t)data.size());
  c = c + data;
  if (data.size() & 1) c.push_back(0);
  return c;
}

Bytes Lbm(const char* type, int width, int height, int planes, int compression, const Bytes& body) {
  Bytes h;
  Put_be16(h, width);
  Put_be16(h, height);
  Put_be32(h, 0);
  h.insert(h.end(), {(byte)planes, 0, (byte)compression, 0, 0, 0, 1, 1});
  Put_be32(h, 0);
  Bytes rest = Bytes(type, type + 4) + Chunk("BMHD", h) + Chunk("CMAP", Bytes(3 << (planes < 8 ? planes : 8), 9)) +
               Chunk("BODY", body);
  Bytes f = {'F', 'O', 'R', 'M'};
  Put_be32(f, (uint32_t)rest.size());
  return f + rest;
}

Bytes Pcx(int width, int height, int bits, int planes, int encoding, const Bytes& data) {
  Bytes h(128, 0);
  h[0] = 10;
  h[1] = 5;
  h[2] = (byte)encoding;
  h[3] = (byte)bits;
  h[8] = (byte)(width - 1), h[9] = (byte)((width - 1) >> 8);
  h[10] = (byte)(height - 1), h[11] = (byte)((height - 1) >> 8);
  h[65] = (byte)planes;
  const int line = (width * bits + 7) / 8 + ((width * bits + 7) / 8 & 1);
  h[66] = (byte)line, h[67] = (byte)(line >> 8);
  return h + data;
}

// A PKM without chunks, short-run marker 1 and long-run marker 2.
Bytes Pkm(int width, int height, const Bytes& data) {
  Bytes f = {'P', 'K', 'M', 0, 1, 2};
  Put_le16(f, width);
  Put_le16(f, height);
  f.resize(778, 0);
  Put_le16(f, 0);
  return f + data;
}

Bytes Img(int width, int height, const Bytes& data) {
  Bytes f = {0x01, 0x00, 0x47, 0x12, 0x6D, 0xB0};
  Put_le16(f, width);
  Put_le16(f, height);
  f.resize(896, 0);
  return f + data;
}

Bytes Sc(int width, int height, int planes, const Bytes& data) {
  Bytes f = {'R', 'I', 'X', '3'};
  Put_le16(f, width);
  Put_le16(f, height);
  f.insert(f.end(), {0xAF, (byte)planes});
  f.resize(f.size() + (planes ? 3u << planes : 768u), 0);
  return f + data;
}

Bytes Kiss_cel(int bits, int width, int height, int x_offset, int y_offset, const Bytes& data) {
  Bytes f = {'K', 'i', 'S', 'S', 32, (byte)bits, 0, 0};
  Put_le16(f, width);
  Put_le16(f, height);
  Put_le16(f, x_offset);
  Put_le16(f, y_offset);
  f.resize(32, 0);
  return f + data;
}

Bytes Filler(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; i++) b[i] = (byte)(i * 7 % 191);  // never a PCX count
  return b;
}

class Declared_size_test : public Files_test {
 protected:
  void SetUp() override {
    Files_test::SetUp();
    Set_main_picture(37, 23, F_picture(37, 23));
  }
};

struct Format_files {
  const char* What;
  File_loader Load;
  Bytes Huge;    // announces far more than it holds
  Bytes Cut;     // a 64 x 64 picture (or cel) with part of its data
  int Cut_rows;  // whole rows of Cut that load
};

TEST_F(Declared_size_test, HugeHeadersAreRefusedAndFilesCutShortStillLoad) {
  const Format_files cases[] = {
      // The 54-byte 24-bit BMP of 30000 x 30000, and one with a row behind it.
      {"BMP 24 bits", Load_bmp_file, Bmp(30000, 30000, 24, 0, 0, {}), Bmp(64, -64, 24, 0, 0, Filler(64 * 3 * 20)), 20},
      {"BMP 8 bits", Load_bmp_file, Bmp(30000, 30000, 8, 0, 2, Filler(90000)), Bmp(64, -64, 8, 0, 2, Filler(64 * 20)),
       20},
      // A single row of a gigabyte, of which the file holds a few bytes.
      {"BMP of one row", Load_bmp_file, Bmp(1 << 30, 1, 8, 0, 2, Filler(1000)), {}, 0},
      {"BMP RLE8", Load_bmp_file, Bmp(30000, 30000, 8, 1, 2, Filler(1000)), {}, 0},
      {"BMP OS/2", Load_bmp_file, Os2_bmp(65535, 65535, 1, Filler(8192)), {}, 0},
      {"PBM", Load_lbm_file, Lbm("PBM ", 65535, 65535, 8, 0, Filler(65536)), Lbm("PBM ", 64, 64, 8, 0, Filler(64 * 10)),
       10},
      {"PBM packed", Load_lbm_file, Lbm("PBM ", 65535, 65535, 8, 1, Bytes(2000, 0x81)), {}, 0},
      {"ILBM", Load_lbm_file, Lbm("ILBM", 65535, 65535, 4, 0, Filler(8192)),
       Lbm("ILBM", 64, 64, 4, 0, Filler(4 * 8 * 5)), 5},
      {"ILBM packed", Load_lbm_file, Lbm("ILBM", 65535, 65535, 8, 1, Bytes(2000, 0x81)), {}, 0},
      {"PCX", Load_pcx_file, Pcx(65535, 65535, 8, 1, 0, Filler(65536)), Pcx(64, 64, 8, 1, 0, Filler(64 * 7)), 7},
      {"PCX packed", Load_pcx_file, Pcx(65535, 65535, 8, 1, 1, Bytes(2000, 0xFF)), {}, 0},
      {"PCX 24 bits", Load_pcx_file, Pcx(65535, 65535, 8, 3, 1, Bytes(2000, 0xFF)), {}, 0},
      {"PKM", Load_pkm_file, Pkm(65535, 65535, {2, 5, 255, 255, 2, 5, 255, 255}), {}, 0},
      {"IMG", Load_img_file, Img(65535, 65535, Filler(4096)), Img(64, 64, Filler(64 * 9)), 9},
      {"SC?", Load_sc_file, Sc(65535, 65535, 0, Filler(4096)), Sc(64, 64, 0, Filler(64 * 9)), 9},
      {"SC? planes", Load_sc_file, Sc(65535, 65535, 3, Filler(4096)), Sc(64, 64, 3, Filler(24 * 9)), 9},
      {"CEL", Load_cel_file, Kiss_cel(8, 65535, 65535, 0, 0, Filler(64)), Kiss_cel(8, 64, 64, 0, 0, Filler(64 * 6)), 6},
      {"CEL 4 bits", Load_cel_file, Kiss_cel(4, 65535, 65535, 0, 0, Filler(64)),
       Kiss_cel(4, 64, 64, 0, 0, Filler(32 * 6)), 6},
  };
  for (const Format_files& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_TRUE(Refused_before_allocating(c.Load, c.Huge));
    if (c.Cut.empty()) continue;
    ASSERT_EQ(Load_from_memory(c.Load, c.Cut), 2);
    ASSERT_EQ(Main_page.Width, 64);
    ASSERT_EQ(Main_page.Height, 64);
    // The rows the file held came in; the others stay blank.  True colour
    // is looked at before its reduction.
    std::vector<byte> pixels = Main_pixels();
    if (Rgb_buffer_used)
      for (size_t i = 0; i < pixels.size(); i++)
        pixels[i] = Rgb_buffer[3 * i] | Rgb_buffer[3 * i + 1] | Rgb_buffer[3 * i + 2];
    Rgb_buffer_used = false;
    bool held = false, blank = true;
    for (int i = 0; i < 64 * c.Cut_rows; i++) held |= pixels[i] != 0;
    for (size_t i = 64 * (size_t)(c.Cut_rows + 1); i < pixels.size(); i++) blank &= pixels[i] == 0;
    EXPECT_TRUE(held);
    EXPECT_TRUE(blank);
    Set_main_picture(37, 23, F_picture(37, 23));
  }
}

// The bound is on what the data can give, not on the picture: packed data
// that does describe a large picture still loads it.
TEST_F(Declared_size_test, SmallFilesOfLargePicturesLoad) {
  // Rows of 500 packed on their own: four runs of 129 each.
  Bytes body;
  for (int y = 0; y < 3000; y++) body.insert(body.end(), {0x81, 3, 0x81, 3, 0x81, 3, 0x81, 3});
  // 16 million pixels from 245 long runs.
  Bytes pkm = Pkm(4000, 4000, {});
  for (int i = 0; i < 245; i++) pkm.insert(pkm.end(), {2, 3, 255, 255});
  // Four million pixels in runs of 63 that cross the lines, and one of 4.
  Bytes pcx = Pcx(2000, 2000, 8, 1, 1, {});
  for (int i = 0; i < 4000000 / 63; i++) pcx.insert(pcx.end(), {0xFF, 3});
  pcx.insert(pcx.end(), {0xC4, 3});
  const struct {
    const char* What;
    File_loader Load;
    Bytes File;
    int Width, Height;
  } cases[] = {
      {"PBM of 500 x 3000 from 24 KB", Load_lbm_file, Lbm("PBM ", 500, 3000, 8, 1, body), 500, 3000},
      {"PKM of 4000 x 4000 from 1.7 KB", Load_pkm_file, pkm, 4000, 4000},
      {"PCX of 2000 x 2000 from 127 KB", Load_pcx_file, pcx, 2000, 2000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    ASSERT_EQ(Load_from_memory(c.Load, c.File), 0);
    EXPECT_EQ(Main_page.Width, c.Width);
    EXPECT_EQ(Main_page.Height, c.Height);
    EXPECT_EQ(Main_page.Pixels[0], 3);
    EXPECT_EQ(Main_page.Pixels[(size_t)c.Width * c.Height - 1], 3);
  }
}

// A cel placed far from the corner is a large blank page: it loads, the
// margins blank, its pixels at their place.
TEST_F(Declared_size_test, CelMarginsAreBlank) {
  Bytes cel = Kiss_cel(8, 2, 2, 3000, 2000, {1, 2, 3, 4});
  ASSERT_EQ(Load_from_memory(Load_cel_file, cel), 0);
  ASSERT_EQ(Main_page.Width, 3002);
  ASSERT_EQ(Main_page.Height, 2002);
  std::vector<byte> pixels = Main_pixels();
  size_t nonzero = 0;
  for (byte p : pixels) nonzero += p != 0;
  EXPECT_EQ(nonzero, 4u);
  EXPECT_EQ(pixels[(size_t)2000 * 3002 + 3000], 1);
  EXPECT_EQ(pixels[(size_t)2001 * 3002 + 3001], 4);
  // Into the brush, which starts blank as well.
  Pixel_sink = Brush_sink;
  ASSERT_EQ(Load_from_memory(Load_cel_file, cel), 0);
  Pixel_sink = Picture_sink;
  ASSERT_EQ(Brush_width, 3002);
  size_t brush_nonzero = 0;
  for (size_t i = 0; i < (size_t)Brush_width * Brush_height; i++) brush_nonzero += Brush[i] != 0;
  EXPECT_EQ(brush_nonzero, 4u);
}

// Palette files promise colours, not pixels: a KiSS palette announcing
// 65535 groups of 65535 colours reads only what the palette holds.
TEST_F(Declared_size_test, PaletteFilesReadNoMoreThanThePalette) {
  Bytes kcf = {'K', 'i', 'S', 'S', 16, 24, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  kcf.resize(32, 0);
  kcf = kcf + Bytes(30, 200);
  EXPECT_EQ(Load_from_memory(Load_kcf_file, kcf), 2);
  EXPECT_EQ(Main_page.Palette[9].R, 200);
  EXPECT_EQ(Main_page.Width, 37);
}

}  // namespace
