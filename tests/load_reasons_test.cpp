// ctest-labels: unit asan
// A file its format's test lets through but its loader refuses is refused
// with the cause named: the size declared larger than the data, the depth
// or compression not supported (which), a damaged header field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/convert.h"
#include "app/image_output.h"
#include "files/format.h"
#include "platform/headless.h"
#include "tests/support/fixtures.h"

namespace {

typedef std::vector<byte> Bytes;

void Le16(Bytes* b, size_t at, int v) {
  (*b)[at] = (byte)v;
  (*b)[at + 1] = (byte)(v >> 8);
}
void Le32(Bytes* b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) (*b)[at + i] = (byte)(v >> (8 * i));
}

// A Windows BMP with a 40-byte header, a full table for palette depths and
// `data` bytes of zeros after it.
Bytes Bmp(int width, int height, int bits, uint32_t compression, size_t data) {
  size_t table = bits <= 8 ? 4u << bits : 0;
  Bytes b(54 + table + data, 0);
  b[0] = 'B';
  b[1] = 'M';
  Le32(&b, 2, (uint32_t)b.size());
  Le32(&b, 10, (uint32_t)(54 + table));
  Le32(&b, 14, 40);
  Le32(&b, 18, (uint32_t)width);
  Le32(&b, 22, (uint32_t)height);
  Le16(&b, 26, 1);
  Le16(&b, 28, bits);
  Le32(&b, 30, compression);
  return b;
}

// A PCX header of `planes` planes of `bits` bits, and some run data.
Bytes Pcx(int bits, int planes, int width, int line_bytes) {
  Bytes b(128 + 64, 0);
  b[0] = 10;
  b[1] = 5;
  b[2] = 1;
  b[3] = (byte)bits;
  Le16(&b, 8, width - 1);
  Le16(&b, 10, 0);
  b[65] = (byte)planes;
  Le16(&b, 66, line_bytes);
  return b;
}

class Load_reasons : public Files_test {};

TEST_F(Load_reasons, RefusalsNameTheirCause) {
  Bytes png;
  {
    std::vector<byte> pixels(16, 1);
    std::vector<Rgb> palette(256, Rgb{1, 2, 3});
    ASSERT_TRUE(Write_indexed_image(Path("good.png").c_str(), 4, 4, pixels.data(), palette.data()));
    png = Read_file(Path("good.png"));
    png[16 + 3] ^= 0x40;  // the width in IHDR: its checksum no longer fits
  }
  Bytes negative = Bmp(8, 8, 8, 0, 64);
  Le32(&negative, 18, (uint32_t)-8);
  struct Case {
    const char* Name;
    Bytes File;
    const char* Reason;
  };
  const Case cases[] = {
      {"big.bmp", Bmp(4000, 4000, 8, 0, 64), "declared size 4000 x 4000 larger than the data"},
      {"depth.bmp", Bmp(8, 8, 7, 0, 64), "unsupported depth of 7 bits a pixel"},
      {"jpeg.bmp", Bmp(8, 8, 8, 4, 64), "unsupported compression 4 (JPEG) for 8 bits a pixel"},
      {"png.bmp", Bmp(8, 8, 24, 5, 256), "unsupported compression 5 (PNG) for 24 bits a pixel"},
      {"negative.bmp", negative, "damaged header field: negative width"},
      {"planes.pcx", Pcx(4, 3, 8, 4), "unsupported depth: 3 planes of 4 bits"},
      {"short.pcx", Pcx(8, 1, 40, 2), "damaged header field: lines of 2 bytes, too short for the width 40"},
      {"crc.png", png, "damaged (IHDR: CRC error)"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Write_file(Path(c.Name), c.File));
    Headless_error_boxes.clear();
    EXPECT_EQ(Load_picture_file(Path(c.Name).c_str(), true), 1) << c.Name;
    EXPECT_EQ(File_problem, c.Reason) << c.Name;
    ASSERT_EQ(Headless_error_boxes.size(), 1u) << c.Name;
    EXPECT_EQ(Headless_error_boxes[0], std::string("Error: Cannot load ") + c.Name + ": " + c.Reason);
  }
  // The conversion names the same cause.
  std::string err;
  EXPECT_EQ(Run_convert({Path("depth.bmp"), Path("out.png")}, &err), 1);
  EXPECT_NE(err.find("unreadable BMP file: unsupported depth of 7 bits a pixel"), std::string::npos) << err;
}

// What a damaged true-colour file held before the damage is reduced and
// shown, and the window says so.
TEST_F(Load_reasons, ADamagedTrueColourFileShowsWhatCameBefore) {
  Bytes file = Bmp(8, 8, 24, 0, 8 * 24);
  for (size_t i = 54; i < file.size(); i++) file[i] = 255;  // white rows, bottom first
  file.resize(54 + 4 * 24);                                 // the bottom four rows
  ASSERT_TRUE(Write_file(Path("cut.bmp"), file));
  Headless_error_boxes.clear();
  EXPECT_EQ(Load_picture_file(Path("cut.bmp").c_str(), true), 2);
  ASSERT_EQ(Headless_error_boxes.size(), 1u);
  EXPECT_EQ(Headless_error_boxes[0],
            "Error: cut.bmp: damaged after byte " + std::to_string(file.size()) + "; what came before is shown");
  ASSERT_EQ(Main_page.Width, 8);
  const Rgb bottom = Main_page.Palette[Main_page.Pixels[7 * 8]];
  EXPECT_EQ(bottom.R + bottom.G + bottom.B, 3 * 255);
}

// A PNG cut inside its image data says what libpng found, after where.
TEST_F(Load_reasons, ADamagedPngSaysWhatTheDamageIs) {
  std::vector<byte> pixels(64 * 64);
  for (size_t i = 0; i < pixels.size(); i++) pixels[i] = byte(i * 2654435761u >> 24);
  std::vector<Rgb> palette(256, Rgb{9, 8, 7});
  ASSERT_TRUE(Write_indexed_image(Path("noise.png").c_str(), 64, 64, pixels.data(), palette.data()));
  Bytes png = Read_file(Path("noise.png"));
  png.resize(png.size() * 2 / 3);
  ASSERT_TRUE(Write_file(Path("cut.png"), png));
  Headless_error_boxes.clear();
  EXPECT_EQ(Load_picture_file(Path("cut.png").c_str(), true), 2);
  ASSERT_EQ(Headless_error_boxes.size(), 1u);
  const std::string& box = Headless_error_boxes[0];
  EXPECT_EQ(box.rfind("Error: cut.png: damaged after byte ", 0), 0u) << box;
  EXPECT_NE(box.find(" ("), std::string::npos) << box;
  const std::string tail = "); what came before is shown";
  ASSERT_GT(box.size(), tail.size());
  EXPECT_EQ(box.substr(box.size() - tail.size()), tail) << box;
}

}  // namespace
