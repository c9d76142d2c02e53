// ctest-labels: asan
// Bad input for IMG, SC?, PI1, PC1, CEL, KCF and PAL: truncated, bit-flipped,
// random and oversized-header files end in File_error 1 or 2 (or 0 where the
// damage is in bytes no reader looks at), never in a crash or an access
// outside a buffer, into the picture and into the brush.  Run under
// AddressSanitizer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "files/file_io.h"
#include "files/format.h"
#include "files/formats/atari.h"
#include "files/formats/cel.h"
#include "files/formats/img.h"
#include "files/formats/palette_files.h"
#include "files/formats/sc.h"
#include "history/backup.h"
#include "platform/platform.h"
#include "tests/support/fixtures.h"

namespace {

typedef void (*File_loader)(FILE*, int64_t);

struct Format_case {
  const char* Name;
  int Format;
  File_loader Load;
  bool Wide_colors;  // the base picture uses colours above 15
};

const Format_case Formats[] = {
    {"img", FORMAT_IMG, Load_img_file, true},  {"sci", FORMAT_SCX, Load_sc_file, true},
    {"pi1", FORMAT_PI1, Load_pi1_file, false}, {"pc1", FORMAT_PC1, Load_pc1_file, false},
    {"cel", FORMAT_CEL, Load_cel_file, false}, {"cel", FORMAT_CEL, Load_cel_file, true},
    {"kcf", FORMAT_KCF, Load_kcf_file, false}, {"kcf", FORMAT_KCF, Load_kcf_file, true},
    {"pal", FORMAT_PAL, Load_pal_file, false},
};

class Bad_input3_test : public Files_test {
 protected:
  void SetUp() override {
    Files_test::SetUp();
    Available_memory_override = 256 << 20;
    Set_main_picture(37, 23, F_picture(37, 23));
    for (int i = 0; i < 256; i++) Main_page.Palette[i] = {(byte)i, (byte)(i * 5), (byte)(i * 11)};
  }
  void TearDown() override {
    Available_memory_override = -1;
    Files_test::TearDown();
  }
  // The file the format's saver writes for the F picture (with colours
  // above 15 when asked).
  std::vector<byte> Base(const Format_case& c) {
    std::vector<byte> pixels = F_picture(37, 23);
    if (c.Wide_colors)
      for (size_t i = 0; i < pixels.size(); i++) pixels[i] = (byte)(pixels[i] * 70 + i % 5);
    Set_main_picture(37, 23, pixels);
    Main_page.File_format = (byte)c.Format;
    std::string path = Path(std::string("base.") + c.Name);
    EXPECT_EQ(Save_picture_file(path.c_str(), true), 0);
    return Read_file(path);
  }
  // The loads below run one after another without the commands around them:
  // a loader that stopped may have left Main_page's size as the file said.
  static void Restore_size() {
    if (Main_backups.Count > 0) {
      Main_page.Width = Main_backups.Pages[0].Width;
      Main_page.Height = Main_backups.Pages[0].Height;
    }
  }
};

// Rows of `row_bytes` cut to `data` bytes: damage while at least a
// sixteenth of them is there, else a header promising more than the file
// holds (refused).
int Cut_rows_result(int64_t data, int64_t row_bytes, int64_t rows) {
  return data >= 0 && 16 * data >= rows * row_bytes ? 2 : 1;
}

// What a file cut to `length` bytes of the `full` saved ones must give
// (the saved picture is 37 x 23).
int Truncated_result(const Format_case& c, const std::vector<byte>& base, size_t length) {
  const size_t full = base.size();
  const int64_t n = (int64_t)length;
  if (length >= full) return 0;
  switch (c.Format) {
    case FORMAT_IMG: return length < 896 ? 1 : Cut_rows_result(n - 896, 37, 23);
    case FORMAT_SCX: return length < 778 ? 1 : Cut_rows_result(n - 778, 37, 23);
    case FORMAT_PI1: return 1;
    case FORMAT_PC1: return length < 34 ? 1 : length < full - 16 ? 2 : 0;
    case FORMAT_CEL:
      // The "KiSS" cel of 8 bits, cropped: its size is in its header.
      return c.Wide_colors && length >= 32 ? Cut_rows_result(n - 32, Get_le16(&base[8]), Get_le16(&base[10])) : 1;
    case FORMAT_KCF: return c.Wide_colors && length >= 32 ? 2 : 1;
    case FORMAT_PAL: return 2;
  }
  return -1;
}

TEST_F(Bad_input3_test, TruncatedFiles) {
  for (const Format_case& c : Formats) {
    std::vector<byte> base = Base(c);
    SCOPED_TRACE(testing::Message() << c.Name << (c.Wide_colors ? " wide" : ""));
    // Every length of the small files; the Atari pictures at a stride and
    // around their boundaries.
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= base.size(); n++)
      if (base.size() < 5000 || n < 300 || n % 97 == 0 || n + 40 > base.size()) lengths.push_back(n);
    for (Pixel_sink_routine sink : {Picture_sink, Brush_sink}) {
      Pixel_sink = sink;
      for (size_t n : lengths) {
        std::vector<byte> cut(base.begin(), base.begin() + n);
        int result = Load_memory(c.Load, cut);
        Restore_size();
        ASSERT_EQ(result, n == 0 ? Truncated_result(c, base, 1) : Truncated_result(c, base, n)) << n;
        Expect_sane_page(true);
      }
    }
    Pixel_sink = Picture_sink;
  }
}

TEST_F(Bad_input3_test, BitFlippedFiles) {
  for (const Format_case& c : Formats) {
    std::vector<byte> base = Base(c);
    SCOPED_TRACE(testing::Message() << c.Name << (c.Wide_colors ? " wide" : ""));
    for (size_t at = 0; at < base.size(); at++) {
      // The Atari pictures decode 64000 pixels a load: their headers and a
      // sample of the rest.
      if (base.size() > 5000 && at > 200 && at % 397 != 0) continue;
      for (int bit : {0, 3, 7}) {
        if (c.Format == FORMAT_PC1 && bit == 3) continue;
        std::vector<byte> bad = base;
        bad[at] ^= (byte)(1 << bit);
        int result = Load_memory(c.Load, bad);
        Restore_size();
        ASSERT_TRUE(result >= 0 && result <= 2) << at << ":" << bit << " gave " << result;
        Expect_sane_page(true);
      }
    }
  }
}

TEST_F(Bad_input3_test, RandomBytesAfterTheSignatures) {
  uint32_t state = 1234;
  auto next = [&state]() { return state = state * 1103515245 + 12345, (byte)(state >> 16); };
  const std::vector<std::vector<byte>> heads = {
      {0x01, 0x00, 0x47, 0x12, 0x6D, 0xB0},
      {'R', 'I', 'X', '3'},
      {0, 0},
      {128, 0},
      {'K', 'i', 'S', 'S', 32, 8},
      {'K', 'i', 'S', 'S', 32, 4},
      {'K', 'i', 'S', 'S', 16, 12},
      {'K', 'i', 'S', 'S', 16, 24},
  };
  const File_loader loaders[] = {Load_img_file, Load_sc_file,  Load_pi1_file, Load_pc1_file,
                                 Load_cel_file, Load_cel_file, Load_kcf_file, Load_kcf_file};
  for (int round = 0; round < 150; round++) {
    for (size_t k = 0; k < heads.size(); k++) {
      std::vector<byte> junk(20 + (round * 37) % 1200);
      if (k == 2 || k == 3) junk.resize(round % 2 ? 32034 : 32066);
      for (byte& b : junk) b = next();
      if (k == 1) junk[9] = (byte)(round % 10);  // storage 0 to 9
      std::copy(heads[k].begin(), heads[k].end(), junk.begin());
      int result = Load_memory(loaders[k], junk);
      Restore_size();
      ASSERT_TRUE(result >= 0 && result <= 2) << k << " round " << round << " gave " << result;
      Expect_sane_page(true);
    }
  }
}

// Headers that announce far more than the file holds: refused before
// anything is allocated, the picture or the brush left as it was.
TEST_F(Bad_input3_test, OversizedHeaders) {
  std::vector<byte> img(896, 0);
  const byte signature[] = {0x01, 0x00, 0x47, 0x12, 0x6D, 0xB0};
  memcpy(img.data(), signature, 6);
  Put_le16(&img[6], 65535);
  Put_le16(&img[8], 65535);
  std::vector<byte> sc = {'R', 'I', 'X', '3', 0xFF, 0xFF, 0xFF, 0xFF, 0xAF, 0};
  sc.resize(778, 0);
  std::vector<byte> sc8 = sc;
  sc8[9] = 8;
  std::vector<byte> cel(32, 0);
  memcpy(cel.data(), "KiSS", 4);
  cel[4] = 32;
  cel[5] = 8;
  for (int i = 8; i < 16; i++) cel[i] = 0xFF;
  const std::vector<byte>* files[] = {&img, &sc, &sc8, &cel};
  for (const std::vector<byte>* f : files) {
    ASSERT_TRUE(Write_file(Path("huge"), *f));
    byte* pixels = Main_page.Pixels;
    EXPECT_EQ(Load_picture_file(Path("huge").c_str(), true), 1);
    EXPECT_EQ(Main_page.Pixels, pixels);
    EXPECT_EQ(Main_page.Width, 37);
    Expect_sane_page(true);
    Pixel_sink = Brush_sink;
    byte* brush = Brush;
    EXPECT_EQ(Load_picture_file(Path("huge").c_str(), false), 1);
    EXPECT_EQ(Brush, brush);
    Pixel_sink = Picture_sink;
    Restore_size();
    free(Brush);
    Brush = (byte*)calloc(1, 1);
    Brush_width = Brush_height = 1;
  }
  // A "KiSS" cel of no size at all is refused; one of offsets only is blank.
  std::vector<byte> empty = cel;
  for (int i = 8; i < 16; i++) empty[i] = 0;
  ASSERT_TRUE(Write_file(Path("empty.cel"), empty));
  EXPECT_EQ(Load_picture_file(Path("empty.cel").c_str(), true), 1);
  EXPECT_EQ(Main_page.Width, 37);
  empty[12] = 5;
  empty[10] = 3;
  ASSERT_TRUE(Write_file(Path("blank.cel"), empty));
  EXPECT_EQ(Load_picture_file(Path("blank.cel").c_str(), true), 0);
  EXPECT_EQ(Main_page.Width, 5);
  EXPECT_EQ(Main_page.Height, 3);
  EXPECT_EQ(Main_pixels(), std::vector<byte>(15, 0));
}

}  // namespace
