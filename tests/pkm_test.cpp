// ctest-labels: unit asan
// PKM: run-length markers, chunks, and the failure cases of the format.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "display/screen.h"
#include "files/file_io.h"
#include "files/format.h"
#include "files/formats/pkm.h"
#include "history/backup.h"
#include "platform/headless.h"
#include "tests/support/fixtures.h"

namespace {

// A PKM file from parts; post_size < 0 means the size of `chunks`.
std::vector<byte> Pkm_file(int width, int height, byte short_marker, byte long_marker, const std::vector<byte>& chunks,
                           const std::vector<byte>& data, int post_size = -1) {
  std::vector<byte> f(780);
  memcpy(f.data(), "PKM", 4);
  f[4] = short_marker;
  f[5] = long_marker;
  Put_le16(&f[6], width);
  Put_le16(&f[8], height);
  for (int i = 0; i < 256; i++) {
    f[10 + 3 * i] = (byte)(i % 64);
    f[11 + 3 * i] = (byte)(i * 3 % 64);
    f[12 + 3 * i] = (byte)(63 - i % 64);
  }
  Put_le16(&f[778], post_size < 0 ? (int)chunks.size() : post_size);
  f.insert(f.end(), chunks.begin(), chunks.end());
  f.insert(f.end(), data.begin(), data.end());
  return f;
}

const std::vector<byte> Standard_chunks = {1, 4, 0x80, 2, 0xE0, 1, 2, 1, 9};

class Pkm_test : public Files_test {
 protected:
  void SetUp() override {
    Files_test::SetUp();
    Screen_width = 640;
    Screen_height = 480;
  }
  // Saves Main_page as PKM and returns the file.
  std::vector<byte> Save(const std::string& name) {
    Save_pkm(Path(name).c_str());
    EXPECT_EQ(File_error, 0);
    return Read_file(Path(name));
  }
  // The pixel packets of a saved file (after the header and chunks).
  static std::vector<byte> Packets(const std::vector<byte>& file) {
    int post = (int16_t)Get_le16(&file[778]);
    return std::vector<byte>(file.begin() + 780 + post, file.end());
  }
  int Load(const std::string& name) { return Load_picture_file(Path(name).c_str(), true); }
};

TEST_F(Pkm_test, RoundTripKeepsPixelsPaletteCommentAndBackground) {
  Set_main_picture(37, 23, F_picture(37, 23));
  for (int i = 0; i < 256; i++) Main_page.Palette[i] = {(byte)(i ^ 0x5A), (byte)(255 - i), (byte)(i * 7)};
  Copy_text(Main_page.Comment, "An F for flips", COMMENT_SIZE);
  Back_color = 3;
  std::vector<byte> file = Save("f.pkm");
  ASSERT_GT(file.size(), 780u);
  EXPECT_EQ(Get_le16(&file[778]), 11 + 14);

  Palette saved_palette;
  memcpy(saved_palette, Main_page.Palette, sizeof(Palette));
  Set_main_picture(8, 8, std::vector<byte>(64, 9));
  Main_page.Comment[0] = 0;
  Back_color = 0;
  ASSERT_EQ(Load("f.pkm"), 0);
  EXPECT_EQ(Main_page.File_format, FORMAT_PKM);
  EXPECT_EQ(Main_page.Width, 37);
  EXPECT_EQ(Main_page.Height, 23);
  EXPECT_EQ(Main_pixels(), F_picture(37, 23));
  EXPECT_STREQ(Main_page.Comment, "An F for flips");
  EXPECT_EQ(Back_color, 3);
  EXPECT_EQ(File_screen_width, 640);
  EXPECT_EQ(File_screen_height, 480);
  for (int i = 0; i < 256; i++) {
    // Six bits per component: the two low bits are lost.
    EXPECT_EQ(Main_page.Palette[i].R, saved_palette[i].R & 0xFC) << i;
    EXPECT_EQ(Main_page.Palette[i].G, saved_palette[i].G & 0xFC) << i;
    EXPECT_EQ(Main_page.Palette[i].B, saved_palette[i].B & 0xFC) << i;
  }
}

TEST_F(Pkm_test, SingleColourPictureIsOneLongRun) {
  Set_main_picture(320, 200, std::vector<byte>(64000, 7));
  std::vector<byte> file = Save("one.pkm");
  // Colour 7 is used, every other colour is not: markers 1 and 0.
  EXPECT_EQ(file[4], 1);
  EXPECT_EQ(file[5], 0);
  EXPECT_EQ(Get_le16(&file[778]), 9);  // no comment chunk
  EXPECT_EQ(Packets(file), (std::vector<byte>{0, 7, 250, 0}));
  Set_main_picture(8, 8, std::vector<byte>(64, 1));
  ASSERT_EQ(Load("one.pkm"), 0);
  EXPECT_EQ(Main_pixels(), std::vector<byte>(64000, 7));
}

TEST_F(Pkm_test, RunLongerThan65535IsSplit) {
  // 65536 pixels of colour 5: a long run of 65535, then the last pixel alone.
  Set_main_picture(256, 256, std::vector<byte>(65536, 5));
  std::vector<byte> file = Save("long.pkm");
  EXPECT_EQ(Packets(file), (std::vector<byte>{0, 5, 255, 255, 5}));
  Set_main_picture(8, 8, std::vector<byte>(64, 1));
  ASSERT_EQ(Load("long.pkm"), 0);
  EXPECT_EQ(Main_pixels(), std::vector<byte>(65536, 5));
}

TEST_F(Pkm_test, RunsContinueAcrossRows) {
  // Two rows of one colour make one run of 2 x width.
  Set_main_picture(100, 2, std::vector<byte>(200, 4));
  EXPECT_EQ(Packets(Save("rows.pkm")), (std::vector<byte>{1, 4, 200}));
}

TEST_F(Pkm_test, AllColoursUsedEscapesMarkerColours) {
  // Every colour once, then more of all but 3 and 9: those two, the least
  // used, become the markers, and their own pixels must be escaped.
  std::vector<byte> pixels;
  for (int c = 0; c < 256; c++) pixels.push_back((byte)c);
  for (int c = 0; c < 256; c++)
    if (c != 3 && c != 9) pixels.push_back((byte)c), pixels.push_back((byte)c);
  pixels.resize(32 * 24, 200);
  Set_main_picture(32, 24, pixels);
  std::vector<byte> file = Save("all.pkm");
  EXPECT_EQ(file[4], 3);
  EXPECT_EQ(file[5], 9);
  std::vector<byte> packets = Packets(file);
  // Pixels 0, 1, 2 are plain bytes; 3 is a short run of count 1.
  ASSERT_GE(packets.size(), 6u);
  EXPECT_EQ(std::vector<byte>(packets.begin(), packets.begin() + 6), (std::vector<byte>{0, 1, 2, 3, 3, 1}));
  Set_main_picture(8, 8, std::vector<byte>(64, 1));
  ASSERT_EQ(Load("all.pkm"), 0);
  EXPECT_EQ(Main_pixels(), pixels);
}

TEST_F(Pkm_test, EqualMarkersUseOnlyShortRuns) {
  // Written by another program: both markers 7; a long-run packet cannot be
  // told apart, so 7 always starts a short run.
  std::vector<byte> data = {7, 2, 5, 7, 1, 3, 4};
  Write_file(Path("same.pkm"), Pkm_file(4, 2, 7, 7, {}, data));
  ASSERT_EQ(Load("same.pkm"), 0);
  EXPECT_EQ(Main_pixels(), (std::vector<byte>{2, 2, 2, 2, 2, 1, 1, 1}));
}

TEST_F(Pkm_test, LongCommentFromAnotherWriterIsCut) {
  std::string forty = "0123456789abcdefghijklmnopqrstuvwxyzABCD";
  std::vector<byte> chunks = {0, 40};
  chunks.insert(chunks.end(), forty.begin(), forty.end());
  chunks.insert(chunks.end(), Standard_chunks.begin(), Standard_chunks.end());
  std::vector<byte> data = {1, 6, 5, 0, 9, 0, 3, 11, 12};  // short run of 5, long run of 3, single 11 and 12
  Write_file(Path("c.pkm"), Pkm_file(5, 2, 1, 0, chunks, data));
  ASSERT_EQ(Load("c.pkm"), 0);
  EXPECT_EQ(std::string(Main_page.Comment), forty.substr(0, 32));
  EXPECT_EQ(Main_pixels(), (std::vector<byte>{6, 6, 6, 6, 6, 9, 9, 9, 11, 12}));
  EXPECT_EQ(File_screen_width, 0x280);
  EXPECT_EQ(File_screen_height, 0x1E0);
  EXPECT_EQ(Back_color, 9);
  for (int i : {0, 1, 63, 64, 255}) {
    EXPECT_EQ(Main_page.Palette[i].R, (i % 64) * 4);
    EXPECT_EQ(Main_page.Palette[i].B, (63 - i % 64) * 4);
  }
}

TEST_F(Pkm_test, UnknownChunksAreSkipped) {
  std::vector<byte> chunks = {7, 3, 1, 2, 3, 200, 0};
  chunks.insert(chunks.end(), Standard_chunks.begin(), Standard_chunks.end());
  Write_file(Path("u.pkm"), Pkm_file(2, 1, 1, 0, chunks, {4, 5}));
  ASSERT_EQ(Load("u.pkm"), 0);
  EXPECT_EQ(Main_pixels(), (std::vector<byte>{4, 5}));
}

TEST_F(Pkm_test, MissingCommentChunkLeavesCommentEmpty) {
  Copy_text(Main_page.Comment, "old", COMMENT_SIZE);
  Write_file(Path("n.pkm"), Pkm_file(2, 1, 1, 0, Standard_chunks, {4, 5}));
  ASSERT_EQ(Load("n.pkm"), 0);
  EXPECT_STREQ(Main_page.Comment, "");
}

TEST_F(Pkm_test, ZeroWidthOrHeightIsRejectedByTheTest) {
  for (auto size : {std::pair<int, int>{0, 5}, {5, 0}}) {
    Write_file(Path("z.pkm"), Pkm_file(size.first, size.second, 1, 0, Standard_chunks, {1, 2}));
    Test_pkm(Path("z.pkm").c_str());
    EXPECT_EQ(File_error, 1);
    Headless_error_boxes.clear();
    EXPECT_EQ(Load("z.pkm"), 1);  // no other format claims it either
  }
}

// Damage in the chunks: File_error 2, the picture untouched and no new page made.
TEST_F(Pkm_test, DamagedChunksLeaveThePictureAlone) {
  struct Case {
    const char* What;
    std::vector<byte> Chunks;
    int Post_size;
  };
  const Case cases[] = {
      {"screen chunk of length 3", {1, 3, 1, 2, 3}, -1},
      {"background chunk of length 2", {2, 2, 1, 2}, -1},
      {"chunks shorter than announced", {2, 1, 5}, 5},
      {"chunk running past the announced size", {7, 4, 1, 2, 3, 4}, 3},
      {"negative size", {2, 1, 5}, 0x8003},
      {"skip past the end of the file", {7, 250}, 252},
  };
  for (const Case& c : cases) {
    Set_main_picture(3, 3, std::vector<byte>(9, 8));
    byte* pixels = Main_page.Pixels;
    int count = Main_backups.Count;
    Write_file(Path("d.pkm"), Pkm_file(4, 4, 1, 0, c.Chunks, {1, 6, 16}, c.Post_size));
    EXPECT_EQ(Load("d.pkm"), 2) << c.What;
    EXPECT_EQ(Main_page.Pixels, pixels) << c.What;
    EXPECT_EQ(Main_backups.Count, count) << c.What;
    EXPECT_EQ(Main_pixels(), std::vector<byte>(9, 8)) << c.What;
  }
}

TEST_F(Pkm_test, ChunkValuesReadBeforeDamageStay) {
  Back_color = 0;
  std::vector<byte> chunks = {2, 1, 6, 1, 3, 0, 0, 0};
  Write_file(Path("d.pkm"), Pkm_file(4, 4, 1, 0, chunks, {}));
  EXPECT_EQ(Load("d.pkm"), 2);
  EXPECT_EQ(Back_color, 6);
}

TEST_F(Pkm_test, ShortPixelData) {
  // Ending between packets: damaged, what came loads and the rest stays colour 0.
  Write_file(Path("s.pkm"), Pkm_file(4, 2, 1, 0, Standard_chunks, {1, 6, 3}));
  ASSERT_EQ(Load("s.pkm"), 2);
  EXPECT_EQ(Main_pixels(), (std::vector<byte>{6, 6, 6, 0, 0, 0, 0, 0}));
  // The last packet ending exactly on the last pixel is whole.
  Write_file(Path("s.pkm"), Pkm_file(4, 2, 1, 0, Standard_chunks, {1, 6, 3, 1, 7, 5}));
  ASSERT_EQ(Load("s.pkm"), 0);
  EXPECT_EQ(Main_pixels(), (std::vector<byte>{6, 6, 6, 7, 7, 7, 7, 7}));
  // Ending inside a packet: damaged, the pixels before it stay.
  Write_file(Path("s.pkm"), Pkm_file(4, 2, 1, 0, Standard_chunks, {9, 1, 6}));
  EXPECT_EQ(Load("s.pkm"), 2);
  EXPECT_EQ(Main_pixels()[0], 9);
}

TEST_F(Pkm_test, RunsPastTheLastPixelAreIgnored) {
  Write_file(Path("p.pkm"), Pkm_file(3, 1, 1, 0, Standard_chunks, {0, 4, 255, 255, 5, 5}));
  ASSERT_EQ(Load("p.pkm"), 0);
  EXPECT_EQ(Main_pixels(), (std::vector<byte>{4, 4, 4}));
}

TEST_F(Pkm_test, ShortHeaderFailsTheTest) {
  std::vector<byte> file = Pkm_file(4, 4, 1, 0, Standard_chunks, {});
  file.resize(779);
  Write_file(Path("h.pkm"), file);
  Test_pkm(Path("h.pkm").c_str());
  EXPECT_EQ(File_error, 1);
  FILE* f = fopen(Path("h.pkm").c_str(), "rb");
  Load_pkm_file(f, 779);
  fclose(f);
  EXPECT_EQ(File_error, 1);
}

TEST_F(Pkm_test, TooWideToStoreIsRefused) {
  Set_main_picture(70000, 1, std::vector<byte>(70000, 1));
  Save_pkm(Path("wide.pkm").c_str());
  EXPECT_EQ(File_error, 1);
  EXPECT_FALSE(File_exists(Path("wide.pkm").c_str()));
}

TEST_F(Pkm_test, BrushLoadFillsTheBrush) {
  Set_main_picture(8, 8, std::vector<byte>(64, 2));
  Write_file(Path("b.pkm"), Pkm_file(3, 2, 1, 0, Standard_chunks, {1, 7, 6}));
  int count = Main_backups.Count;
  Pixel_sink = Brush_sink;
  ASSERT_EQ(Load_picture_file(Path("b.pkm").c_str(), false), 0);
  Pixel_sink = Picture_sink;
  ASSERT_EQ(Brush_width, 3);
  ASSERT_EQ(Brush_height, 2);
  EXPECT_EQ(std::vector<byte>(Brush, Brush + 6), std::vector<byte>(6, 7));
  EXPECT_EQ(Main_backups.Count, count);  // no new page for a brush
}

}  // namespace
