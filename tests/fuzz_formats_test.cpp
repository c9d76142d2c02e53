// ctest-labels: unit asan
// Bad input: truncated, bit-flipped and oversized-header PKM and PNG files
// must end in File_error 1 or 2 (PKM data that simply stops early is 0),
// never in a crash or a read outside a buffer.  Run under AddressSanitizer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>
#include <zlib.h>

#include "display/screen.h"
#include "files/file_io.h"
#include "files/format.h"
#include "files/formats/pkm.h"
#include "files/formats/png.h"
#include "history/backup.h"
#include "platform/platform.h"
#include "tests/support/fixtures.h"

namespace {

class Bad_input_test : public Files_test {
 protected:
  void SetUp() override {
    Files_test::SetUp();
    // Enough for every honest picture here, far too little for a lying header.
    Available_memory_override = 256 << 20;
    Screen_width = 640;
    Screen_height = 480;
    Set_main_picture(37, 23, F_picture(37, 23));
    Copy_text(Main_page.Comment, "fuzz base", COMMENT_SIZE);
    for (int i = 0; i < 256; i++) Main_page.Palette[i] = {(byte)i, (byte)(i * 5), (byte)(i * 11)};
  }
  void TearDown() override {
    Available_memory_override = -1;
    Files_test::TearDown();
  }
  std::vector<byte> Saved(void (*save)(const char*), const char* name) {
    save(Path(name).c_str());
    EXPECT_EQ(File_error, 0);
    return Read_file(Path(name));
  }
};

void Put_be32(std::vector<byte>& v, uint32_t x) {
  for (int s = 24; s >= 0; s -= 8) v.push_back((byte)(x >> s));
}

// One PNG chunk with its length and a correct CRC.
std::vector<byte> Chunk(const char* type, const std::vector<byte>& data) {
  std::vector<byte> c;
  Put_be32(c, (uint32_t)data.size());
  c.insert(c.end(), type, type + 4);
  c.insert(c.end(), data.begin(), data.end());
  uLong crc = crc32(0, (const Bytef*)type, 4);
  if (!data.empty()) crc = crc32(crc, data.data(), (uInt)data.size());
  Put_be32(c, (uint32_t)crc);
  return c;
}

// A PNG whose header announces width x height but whose data is a few rows.
std::vector<byte> Lying_png(uint32_t width, uint32_t height, int color_type) {
  std::vector<byte> f = {137, 'P', 'N', 'G', 13, 10, 26, 10};
  std::vector<byte> ihdr;
  Put_be32(ihdr, width);
  Put_be32(ihdr, height);
  ihdr.insert(ihdr.end(), {8, (byte)color_type, 0, 0, 0});
  std::vector<byte> png = Chunk("IHDR", ihdr);
  f.insert(f.end(), png.begin(), png.end());
  if (color_type == 3) {
    std::vector<byte> plte = Chunk("PLTE", std::vector<byte>(48, 7));
    f.insert(f.end(), plte.begin(), plte.end());
  }
  std::vector<byte> raw(4096, 0), packed(8192);
  uLongf packed_size = packed.size();
  compress(packed.data(), &packed_size, raw.data(), raw.size());
  packed.resize(packed_size);
  std::vector<byte> idat = Chunk("IDAT", packed), iend = Chunk("IEND", {});
  f.insert(f.end(), idat.begin(), idat.end());
  f.insert(f.end(), iend.begin(), iend.end());
  return f;
}

TEST_F(Bad_input_test, TruncatedPkm) {
  std::vector<byte> base = Saved(Save_pkm, "base.pkm");
  int post = Get_le16(&base[778]);
  for (size_t length = 0; length < base.size(); length++) {
    std::vector<byte> cut(base.begin(), base.begin() + length);
    int result = Load_memory(Load_pkm_file, cut);
    // No pixel data at all cannot give the picture: refused.  Data cut
    // short anywhere else is damage.
    if (length < 780 || length == 780u + post) EXPECT_EQ(result, 1) << length;
    else EXPECT_EQ(result, 2) << length;
    Expect_sane_page();
  }
}

TEST_F(Bad_input_test, BitFlippedPkm) {
  std::vector<byte> base = Saved(Save_pkm, "base.pkm");
  for (size_t at = 0; at < base.size(); at++)
    for (int bit : {0, 4, 7}) {
      std::vector<byte> bad = base;
      bad[at] ^= (byte)(1 << bit);
      int result = Load_memory(Load_pkm_file, bad);
      EXPECT_TRUE(result >= 0 && result <= 2) << at << ":" << bit << " gave " << result;
      Expect_sane_page();
    }
}

TEST_F(Bad_input_test, OversizedPkmHeader) {
  std::vector<byte> base = Saved(Save_pkm, "base.pkm");
  Put_le16(&base[6], 65535);
  Put_le16(&base[8], 65535);
  Write_file(Path("huge.pkm"), base);
  byte* pixels = Main_page.Pixels;
  EXPECT_EQ(Load_picture_file(Path("huge.pkm").c_str(), true), 1);
  EXPECT_EQ(Main_page.Pixels, pixels);
  EXPECT_EQ(Main_page.Width, 37);
  Expect_sane_page();
  // Into the brush: refused just the same, before the brush is touched.
  Pixel_sink = Brush_sink;
  byte* brush = Brush;
  EXPECT_EQ(Load_picture_file(Path("huge.pkm").c_str(), false), 1);
  EXPECT_EQ(Brush, brush);
  Pixel_sink = Picture_sink;
}

TEST_F(Bad_input_test, TruncatedPng) {
  std::vector<byte> base = Saved(Save_png, "base.png");
  for (size_t length = 0; length < base.size(); length++) {
    std::vector<byte> cut(base.begin(), base.begin() + length);
    // Refused before the page is made (1), or damaged after it (2).
    int result = Load_memory(Load_png_file, cut);
    EXPECT_TRUE(result == 1 || result == 2) << length << " gave " << result;
    Expect_sane_page();
  }
  // And through the detection, from a file.
  Write_file(Path("cut.png"), std::vector<byte>(base.begin(), base.begin() + base.size() / 2));
  int result = Load_picture_file(Path("cut.png").c_str(), true);
  EXPECT_TRUE(result == 1 || result == 2) << result;
}

TEST_F(Bad_input_test, BitFlippedPng) {
  std::vector<byte> base = Saved(Save_png, "base.png");
  for (size_t at = 0; at < base.size(); at++)
    for (int bit : {0, 5}) {
      std::vector<byte> bad = base;
      bad[at] ^= (byte)(1 << bit);
      int result = Load_memory(Load_png_file, bad);
      EXPECT_TRUE(result >= 0 && result <= 2) << at << ":" << bit << " gave " << result;
      Expect_sane_page();
    }
}

TEST_F(Bad_input_test, BitFlippedPngWithValidChecksums) {
  // Flips inside the header that keep a correct CRC reach the decoder's checks.
  for (int color_type : {0, 2, 3, 6}) {
    for (int field = 0; field < 13; field++)
      for (int bit = 0; bit < 8; bit++) {
        std::vector<byte> ihdr;
        Put_be32(ihdr, 37);
        Put_be32(ihdr, 23);
        ihdr.insert(ihdr.end(), {8, (byte)color_type, 0, 0, 0});
        ihdr[field] ^= (byte)(1 << bit);
        std::vector<byte> f = {137, 'P', 'N', 'G', 13, 10, 26, 10};
        std::vector<byte> head = Chunk("IHDR", ihdr), plte = Chunk("PLTE", std::vector<byte>(768, 9));
        f.insert(f.end(), head.begin(), head.end());
        if (color_type == 3) f.insert(f.end(), plte.begin(), plte.end());
        std::vector<byte> rest = Lying_png(1, 1, 0);  // its IDAT and IEND follow signature and IHDR
        f.insert(f.end(), rest.begin() + 8 + 25, rest.end());
        int result = Load_memory(Load_png_file, f);
        EXPECT_TRUE(result >= 0 && result <= 2) << field << ":" << bit;
        Expect_sane_page();
      }
  }
}

TEST_F(Bad_input_test, OversizedPngHeader) {
  struct Case {
    uint32_t Width, Height;
    int Color_type;
  };
  const Case cases[] = {
      {1000000, 1000000, 3}, {20000, 20000, 3}, {20000, 20000, 2}, {1u << 31, 1, 3}, {0, 5, 3}, {5, 0, 0},
  };
  for (const Case& c : cases) {
    byte* pixels = Main_page.Pixels;
    Write_file(Path("huge.png"), Lying_png(c.Width, c.Height, c.Color_type));
    EXPECT_EQ(Load_picture_file(Path("huge.png").c_str(), true), 1) << c.Width << "x" << c.Height;
    EXPECT_EQ(Main_page.Pixels, pixels);
    Expect_sane_page();
  }
}

TEST_F(Bad_input_test, GarbageAfterTheSignatures) {
  uint32_t state = 99;
  for (int round = 0; round < 200; round++) {
    std::vector<byte> junk(50 + round * 7);
    for (byte& b : junk) {
      state = state * 1103515245 + 12345;
      b = (byte)(state >> 16);
    }
    std::vector<byte> png = junk, pkm = junk;
    memcpy(png.data(), "\x89PNG\r\n\x1a\n", 8);
    memcpy(pkm.data(), "PKM", 4);
    EXPECT_EQ(Load_memory(Load_png_file, png), 1);
    EXPECT_GE(Load_memory(Load_pkm_file, pkm), 0);
    EXPECT_LE(File_error, 2);
    Expect_sane_page();
  }
}

}  // namespace
