// SC?: the extension letter chosen by the width, exact round trips, files
// of 1 to 8 bit planes, the storage and palette checks, rows that end
// early, and a conversion from the command line.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <string>
#include <vector>

#include "core/settings.h"
#include "app/convert.h"
#include "files/file_io.h"
#include "files/format.h"
#include "files/formats/sc.h"
#include "history/backup.h"
#include "tests/support/fixtures.h"

namespace {

// Builds the ten header bytes: the mark, width and height as little-endian words at 4 and 6, 0xAF
// at 8 and the storage byte at 9. Storage 0 stands for one byte per pixel, 1 to 8 for that many
// bit planes. The palette follows at offset 10.
std::vector<byte> Sc_header(int width, int height, int storage) {
  std::vector<byte> f = {'R', 'I', 'X', '3', 0, 0, 0, 0, 0xAF, (byte)storage};
  Put_le16(&f[4], width);
  Put_le16(&f[6], height);
  return f;
}

// A file of `planes` bit planes holding colour (x * 5 + y * 3) mod 2^planes.
std::vector<byte> Planar_file(int width, int height, int planes, std::vector<byte>* pixels) {
  std::vector<byte> f = Sc_header(width, height, planes);
  // 3 << planes is three bytes for each of 2^planes colours: 48 bytes for 4 planes. Entry i starts
  // at byte 3i, so its red is 9i + 1, cut to a byte.
  for (int i = 0; i < 3 << planes; i++) f.push_back((byte)(i * 3 + 1));
  // A plane's row is rounded up to whole bytes: width 13 takes 2.
  const int plane_bytes = (width + 7) / 8;
  pixels->clear();
  for (int y = 0; y < height; y++) {
    std::vector<byte> row((size_t)planes * plane_bytes, 0);
    for (int x = 0; x < width; x++) {
      int color = (x * 5 + y * 3) % (1 << planes);
      pixels->push_back((byte)color);
      // The lowest bit's plane comes first and the leftmost pixel is the top bit. With 2-byte
      // planes, x = 9 in plane 1 lands in byte 1 * 2 + 1 = 3 under mask 0x40.
      for (int p = 0; p < planes; p++)
        if (color & (1 << p)) row[(size_t)p * plane_bytes + x / 8] |= (byte)(0x80 >> (x % 8));
    }
    // Planes are interleaved row by row, so cutting the file loses the lower rows in every plane
    // at once.
    f.insert(f.end(), row.begin(), row.end());
  }
  return f;
}

class Sc_test : public Files_test {
 protected:
  int Load(const std::string& name) { return Load_picture_file(Path(name).c_str(), true); }
};

TEST_F(Sc_test, SavedNameGetsItsLetterFromTheWidth) {
  struct Case {
    int Width;
    const char* Name;
    const char* Saved;
  } cases[] = {
      {320, "ART.SC?", "ART.SCI"}, {321, "ART.SC?", "ART.SCQ"}, {360, "ART.SC?", "ART.SCQ"},
      {361, "pic.sc?", "pic.scf"}, {640, "pic.sc?", "pic.scf"}, {800, "Pic.Sc?", "Pic.Scn"},
      {801, "x.SC?", "x.SCO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Saved);
    std::vector<byte> pixels((size_t)c.Width * 3);
    for (size_t i = 0; i < pixels.size(); i++) pixels[i] = (byte)(i * 13);
    Set_main_picture(c.Width, 3, pixels);
    for (int i = 0; i < 256; i++) Main_page.Palette[i] = {(byte)(255 - i), (byte)i, (byte)(i ^ 0x33)};
    Palette saved;
    memcpy(saved, Main_page.Palette, sizeof(Palette));
    Copy_text(Main_page.File_name, c.Name, PATH_SIZE);
    Main_page.File_format = FORMAT_SCX;
    // With a null name the save works from Main_page.File_name, and it writes the chosen letter
    // back there.
    ASSERT_EQ(Save_picture_file(nullptr, true), 0);
    EXPECT_STREQ(Main_page.File_name, c.Saved);
    std::vector<byte> f = Read_file(Path(c.Saved));
    // 778 is the 10 header bytes plus 256 palette entries of 3 bytes; a width of 320 gives 778 +
    // 960 = 1738.
    ASSERT_EQ(f.size(), 778u + pixels.size());
    EXPECT_EQ(std::vector<byte>(f.begin(), f.begin() + 4), (std::vector<byte>{'R', 'I', 'X', '3'}));
    EXPECT_EQ(Get_le16(&f[4]), c.Width);
    EXPECT_EQ(Get_le16(&f[6]), 3);
    EXPECT_EQ(f[8], 0xAF);
    EXPECT_EQ(f[9], 0);
    EXPECT_EQ(memcmp(&f[10], saved, 768), 0);

    // Overwrites the picture and palette, so that a load which restored nothing could not pass the
    // comparisons below.
    Set_main_picture(8, 8, std::vector<byte>(64, 1));
    memset(Main_page.Palette, 9, sizeof(Palette));
    ASSERT_EQ(Load(c.Saved), 0);
    EXPECT_EQ(Main_page.File_format, FORMAT_SCX);
    EXPECT_EQ(Main_page.Width, c.Width);
    EXPECT_TRUE(Main_pixels() == pixels);
    EXPECT_EQ(memcmp(Main_page.Palette, saved, sizeof(Palette)), 0);
  }
}

TEST_F(Sc_test, BitPlanesFromOneToEight) {
  for (int planes = 1; planes <= 8; planes++) {
    SCOPED_TRACE(planes);
    std::vector<byte> pixels;
    ASSERT_TRUE(Write_file(Path("p.sci"), Planar_file(13, 4, planes, &pixels)));
    for (bool clear : {false, true}) {
      Settings.Clear_palette = clear;
      memset(Main_page.Palette, 200, sizeof(Palette));
      ASSERT_EQ(Load("p.sci"), 0);
      EXPECT_TRUE(Main_pixels() == pixels);
      const int colors = 1 << planes;
      for (int i = 0; i < 256; i++) {
        // Entries past the file's colours become 0 or keep their old 200, depending on the
        // setting. With 2 planes, entry 3 is 28 and entry 4 is the first one not in the file.
        byte expected = i < colors ? (byte)(i * 9 + 1) : clear ? 0 : 200;
        ASSERT_EQ(Main_page.Palette[i].R, expected) << i;
      }
    }
  }
}

TEST_F(Sc_test, BadHeadersChangeNothing) {
  std::vector<byte> pixels;
  // Four planes need 48 palette bytes, so the "palette cut" case, which keeps 47, is short by a
  // single byte.
  std::vector<byte> good = Planar_file(16, 2, 4, &pixels);
  struct Case {
    const char* What;
    std::vector<byte> File;
  } cases[] = {
      {"nine planes",
       [&] {
         std::vector<byte> f = good;
         f[9] = 9;
         return f;
       }()},
      {"palette cut", std::vector<byte>(good.begin(), good.begin() + 10 + 47)},
      {"header cut", std::vector<byte>(good.begin(), good.begin() + 9)},
      {"zero width",
       [&] {
         std::vector<byte> f = good;
         f[4] = f[5] = 0;
         return f;
       }()},
      {"not RIX",
       [&] {
         std::vector<byte> f = good;
         f[2] = 'Y';
         return f;
       }()},
  };
  Set_main_picture(5, 5, std::vector<byte>(25, 6));
  // The same pointer afterwards shows that the header was refused before the page's pixels were
  // replaced.
  byte* before = Main_page.Pixels;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    ASSERT_TRUE(Write_file(Path("bad.sci"), c.File));
    EXPECT_EQ(Load_picture_file(Path("bad.sci").c_str(), true), 1);
    EXPECT_EQ(Main_page.Pixels, before);
    EXPECT_EQ(Main_page.Width, 5);
  }
}

TEST_F(Sc_test, RowsEndingEarlyAreDamage) {
  for (int planes : {0, 3}) {
    SCOPED_TRACE(planes);
    std::vector<byte> pixels, f;
    if (planes) {
      f = Planar_file(10, 6, planes, &pixels);
      // The 24 is the palette of 8 colours, and a row is 3 planes of 2 bytes. The third row has 5
      // of its 6 bytes.
      f.resize(10 + 24 + 2 * 3 * 2 + 5);  // two whole rows and part of the third
    } else {
      f = Sc_header(10, 6, 0);
      f.resize(778, 0);
      // 25 bytes make two rows of ten and half of the third.
      for (int i = 0; i < 25; i++) pixels.push_back((byte)(i + 1)), f.push_back((byte)(i + 1));
    }
    ASSERT_TRUE(Write_file(Path("cut.sci"), f));
    // Result 2 still delivers a picture of the full size, unlike result 1, which leaves the page
    // alone.
    EXPECT_EQ(Load("cut.sci"), 2);
    ASSERT_EQ(Main_page.Width, 10);
    std::vector<byte> got = Main_pixels();
    // Just the 20 pixels of the two whole rows are compared; what the broken third row holds is
    // left open.
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.begin() + 20, got.begin()));
    // The last pixel belongs to a row that never arrived, so it must be 0.
    EXPECT_EQ(got[59], 0);
  }
}

TEST_F(Sc_test, ConvertRoundTripNamesTheFileByWidth) {
  std::vector<byte> pixels = F_picture(320, 200);
  Set_main_picture(320, 200, pixels);
  for (int i = 0; i < 256; i++) Main_page.Palette[i] = {(byte)i, (byte)(i / 2), (byte)(255 - i)};
  Main_page.File_format = FORMAT_SCX;
  ASSERT_EQ(Save_picture_file(Path("in.sci").c_str(), true), 0);
  ASSERT_EQ(Convert({Path("in.sci"), Path("mid.png")}), 0);
  ASSERT_EQ(Convert({Path("mid.png"), Path("back.sc?")}), 0);
  EXPECT_FALSE(File_exists(Path("back.sc?").c_str()));
  // The PNG holds the entries up to the highest index used (3): those and
  // the pixels come back.
  std::vector<byte> in = Read_file(Path("in.sci")), back = Read_file(Path("back.sci"));
  ASSERT_EQ(in.size(), back.size());
  // Compares the header and palette entries 0 to 3, 22 bytes in all; later entries did not travel
  // through the PNG. The pixels start at 778.
  EXPECT_TRUE(std::equal(in.begin(), in.begin() + 10 + 3 * 4, back.begin()));
  EXPECT_TRUE(std::equal(in.begin() + 778, in.end(), back.begin() + 778));
}

}  // namespace
