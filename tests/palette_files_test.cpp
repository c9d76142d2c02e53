// KCF and PAL: the old and "KiSS" palette layouts, where their colours land,
// the choice of kind on saving, loads that change only the palette (no new
// page, the page's format changes for the command to restore), the preview
// of a palette file, damage, and conversions from the command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings.h"
#include "app/convert.h"
#include "files/file_io.h"
#include "files/format.h"
#include "files/formats/palette_files.h"
#include "history/backup.h"
#include "tests/support/fixtures.h"
#include "display/hooks.h"

namespace {

// Old kind: colour i of the file is red i % 16, green (i / 16) % 16, blue 15 - i % 16.
std::vector<byte> Old_kcf() {
  std::vector<byte> f;
  for (int i = 0; i < 160; i++) {
    // Two bytes a colour: red in the high nibble and blue in the low one, then green alone in the
    // low nibble of the second. Colour 18 has red 2, green 1 and blue 13, so it becomes 0x2D,
    // 0x01. With no header, 160 colours make 320 bytes.
    f.push_back((byte)((i % 16) * 16 + (15 - i % 16)));
    f.push_back((byte)((i / 16) % 16));
  }
  return f;
}

// Builds a 32-byte header followed by the colour bytes exactly as given. Byte 4 is 16 for a
// palette, byte 5 holds the bits per colour, and the little-endian words at 8 and 10 hold colours
// per group and number of groups. Nothing checks the counts against the data, so tests can make
// files that promise more than they hold.
std::vector<byte> Kiss_kcf(int bits, int per_group, int groups, const std::vector<byte>& colors) {
  std::vector<byte> f(32, 0);
  memcpy(f.data(), "KiSS", 4);
  f[4] = 16;
  f[5] = (byte)bits;
  Put_le16(&f[8], per_group);
  Put_le16(&f[10], groups);
  f.resize(32 + colors.size());
  std::copy(colors.begin(), colors.end(), f.begin() + 32);
  return f;
}

// Gives each test a 6 by 6 picture and a palette whose 256 entries all differ, with a copy in
// `before` to tell the entries a load wrote from those it left alone. Clear_palette starts at 0,
// so untouched entries keep their old colours.
class Palette_files_test : public Files_test {
 protected:
  void SetUp() override {
    Files_test::SetUp();
    Settings.Clear_palette = 0;
    Set_main_picture(6, 6, F_picture(6, 6));
    for (int i = 0; i < 256; i++) Main_page.Palette[i] = {(byte)i, (byte)(i ^ 0xA5), (byte)(255 - i)};
    memcpy(before, Main_page.Palette, sizeof(Palette));
  }
  int Load(const std::string& name) { return Load_picture_file(Path(name).c_str(), true); }
  // The page's File_format selects the writer, so it is set first and stays changed afterwards.
  // The check is an EXPECT because gtest's ASSERT macros need a function returning void.
  std::vector<byte> Save(const std::string& name, int format) {
    Main_page.File_format = (byte)format;
    EXPECT_EQ(Save_picture_file(Path(name).c_str(), true), 0);
    return Read_file(Path(name));
  }
  Palette before;
};

TEST_F(Palette_files_test, OldKcfFillsEntries16To175AndCopiesTheFirstGroup) {
  ASSERT_TRUE(Write_file(Path("old.kcf"), Old_kcf()));
  for (bool clear : {false, true}) {
    SCOPED_TRACE(clear);
    Settings.Clear_palette = clear;
    // The first pass has already overwritten the palette, so it is put back before the second.
    memcpy(Main_page.Palette, before, sizeof(Palette));
    ASSERT_EQ(Load("old.kcf"), 0);
    for (int e = 0; e < 256; e++) {
      Rgb expected;
      if (e >= 16 && e < 176) {
        int i = e - 16;
        // Nibbles are scaled by 16, so the brightest component is 240, not 255. Entry 37 is colour
        // 21 of the file: red 5, green 1, blue 10, giving 80, 16, 160.
        expected = {(byte)(16 * (i % 16)), (byte)(16 * ((i / 16) % 16)), (byte)(16 * (15 - i % 16))};
      } else if (e < 16) {
        // Entries 0 to 15 repeat the file's first 16 colours, the same ones as entries 16 to 31;
        // their green is 0.
        expected = {(byte)(16 * e), 0, (byte)(16 * (15 - e))};
      } else {
        expected = clear ? Rgb{0, 0, 0} : before[e];
      }
      ASSERT_EQ(Main_page.Palette[e].R, expected.R) << e;
      ASSERT_EQ(Main_page.Palette[e].G, expected.G) << e;
      ASSERT_EQ(Main_page.Palette[e].B, expected.B) << e;
    }
  }
}

TEST_F(Palette_files_test, KcfTestTellsTheKinds) {
  std::vector<byte> high_nibble = Old_kcf();
  // Byte 7 is the green byte of colour 3. An old file has no signature, so a set high nibble there
  // is enough to refuse it even though the size is right.
  high_nibble[7] = 0x10;
  struct Case {
    const char* What;
    std::vector<byte> File;
    int Result;
  } cases[] = {
      {"old", Old_kcf(), 0},
      {"old with a green high nibble", high_nibble, 1},
      {"old, one byte short",
       [] {
         std::vector<byte> f = Old_kcf();
         f.pop_back();
         return f;
       }(),
       1},
      {"KiSS palette", Kiss_kcf(24, 1, 1, {1, 2, 3}), 0},
      {"KiSS of 320 bytes", Kiss_kcf(12, 16, 9, std::vector<byte>(288, 0)), 0},
      {"KiSS cel",
       [] {
         std::vector<byte> f = Kiss_kcf(8, 1, 1, {});
         // 32 instead of 16 in byte 4 marks a cel, which must be refused although the signature
         // matches.
         f[4] = 32;
         return f;
       }(),
       1},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Write_file(Path("t.kcf"), c.File));
    // The test function answers through the global File_error: 0 for recognised, 1 for not. The
    // KiSS case of 32 + 288 = 320 bytes has the size of an old file, so size alone cannot decide
    // the kind.
    Test_kcf(Path("t.kcf").c_str());
    EXPECT_EQ(File_error, c.Result) << c.What;
  }
}

TEST_F(Palette_files_test, KissKcfOf12And24Bits) {
  std::vector<byte> twelve;
  // The first byte runs from 0x1F to 0x3E, so both of its nibbles vary. Colour 1 is 0x20, 0x01 and
  // must load as red 32, green 16, blue 0.
  for (int i = 0; i < 32; i++) twelve.push_back((byte)(0x1F + i)), twelve.push_back((byte)(i % 16));
  ASSERT_TRUE(Write_file(Path("12.kcf"), Kiss_kcf(12, 16, 2, twelve)));
  ASSERT_EQ(Load("12.kcf"), 0);
  for (int i = 0; i < 32; i++) {
    byte first = (byte)(0x1F + i);
    ASSERT_EQ(Main_page.Palette[16 + i].R, 16 * (first >> 4)) << i;
    ASSERT_EQ(Main_page.Palette[16 + i].G, 16 * (i % 16)) << i;
    ASSERT_EQ(Main_page.Palette[16 + i].B, 16 * (first & 15)) << i;
  }
  // As with the old kind, 12-bit colours start at entry 16 and the first group is copied to
  // entries 0 to 15. The 32 colours end at entry 47, so everything from 48 on must be unchanged.
  EXPECT_EQ(memcmp(&Main_page.Palette[0], &Main_page.Palette[16], 16 * 3), 0);
  EXPECT_EQ(memcmp(&Main_page.Palette[48], &before[48], (256 - 48) * 3), 0);

  std::vector<byte> full;
  for (int i = 0; i < 768; i++) full.push_back((byte)(i * 7));
  ASSERT_TRUE(Write_file(Path("24.kcf"), Kiss_kcf(24, 256, 1, full)));
  ASSERT_EQ(Load("24.kcf"), 0);
  // 24-bit colours start at entry 0 and lose their two low bits on loading: byte 1 is 7 in the
  // file and 4 in the palette.
  for (int i = 0; i < 768; i++) ASSERT_EQ(((byte*)Main_page.Palette)[i], (byte)(i * 7) & 0xFC) << i;

  // Other colour depths read nothing.
  memcpy(Main_page.Palette, before, sizeof(Palette));
  ASSERT_TRUE(Write_file(Path("8.kcf"), Kiss_kcf(8, 256, 1, full)));
  ASSERT_EQ(Load("8.kcf"), 0);
  EXPECT_EQ(memcmp(Main_page.Palette, before, sizeof(Palette)), 0);
}

TEST_F(Palette_files_test, ColoursBeyondTheLastEntryAreIgnored) {
  std::vector<byte> many(4 * 256 * 3);
  // The first 256 colours are 40 and the other 768 are 200, so a load that wrapped round or kept
  // overwriting the last entry would leave 200 there.
  for (size_t i = 0; i < many.size(); i++) many[i] = (byte)(i < 768 ? 40 : 200);
  ASSERT_TRUE(Write_file(Path("many.kcf"), Kiss_kcf(24, 256, 4, many)));
  ASSERT_EQ(Load("many.kcf"), 0);
  EXPECT_EQ(Main_page.Palette[255].R, 40);
  // 12 bits from entry 16: 240 colours fit, in a file that holds only those.
  std::vector<byte> twelve(240 * 2, 0x03);
  // The header announces 100 * 100 colours but the file holds 240. Since 16 + 240 = 256 fills the
  // palette, the load must stop there and succeed, not report an early end.
  ASSERT_TRUE(Write_file(Path("many12.kcf"), Kiss_kcf(12, 100, 100, twelve)));
  ASSERT_EQ(Load("many12.kcf"), 0);
  EXPECT_EQ(Main_page.Palette[255].G, 48);
}

TEST_F(Palette_files_test, ColoursEndingEarlyAreDamageAndShowNoPreview) {
  std::vector<byte> colors(10 * 3, 80);
  // A lone byte after ten whole colours. The load returns 2 but keeps the ten; the incomplete
  // eleventh must not touch entry 10.
  colors.push_back(1);
  ASSERT_TRUE(Write_file(Path("cut.kcf"), Kiss_kcf(24, 256, 1, colors)));
  EXPECT_EQ(Load("cut.kcf"), 2);
  EXPECT_EQ(Main_page.Palette[9].R, 80);
  EXPECT_EQ(Main_page.Palette[10].R, before[10].R);
  std::vector<byte> header = Kiss_kcf(24, 256, 1, {});
  // With even the header cut short the file is refused with 1, and the palette stays as it was.
  header.resize(20);
  ASSERT_TRUE(Write_file(Path("head.kcf"), header));
  memcpy(Main_page.Palette, before, sizeof(Palette));
  EXPECT_EQ(Load_picture_file(Path("head.kcf").c_str(), true), 1);
  EXPECT_EQ(memcmp(Main_page.Palette, before, sizeof(Palette)), 0);
}

TEST_F(Palette_files_test, SavingChoosesTheKindByTheColoursUsed) {
  for (int i = 0; i < 256; i++) Main_page.Palette[i] = {(byte)(i * 3), (byte)(i * 5), (byte)(i * 11)};
  memcpy(before, Main_page.Palette, sizeof(Palette));
  std::vector<byte> f = Save("small.kcf", FORMAT_KCF);
  ASSERT_EQ(f.size(), 320u);
  for (int i = 0; i < 160; i++) {
    const Rgb& c = before[16 + i];
    // Entry 16 is 48, 80, 176, so the file starts with 0x3B, 0x05. The low nibbles are lost, which
    // is why the reload below compares blue with & 0xF0.
    ASSERT_EQ(f[2 * i], (c.R / 16) * 16 + c.B / 16) << i;
    ASSERT_EQ(f[2 * i + 1], c.G / 16) << i;
  }
  memset(Main_page.Palette, 0, sizeof(Palette));
  ASSERT_EQ(Load("small.kcf"), 0);
  for (int e = 16; e < 176; e++) ASSERT_EQ(Main_page.Palette[e].B, before[e].B & 0xF0) << e;

  memcpy(Main_page.Palette, before, sizeof(Palette));
  // The palette is the same as for the first save; this one pixel of colour 16 is what switches
  // the file to the 24-bit kind.
  Main_page.Pixels[3] = 16;
  f = Save("wide.kcf", FORMAT_KCF);
  ASSERT_EQ(f.size(), 32u + 768);
  EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "KiSS");
  EXPECT_EQ(f[4], 16);
  EXPECT_EQ(f[5], 24);
  EXPECT_EQ(Get_le16(&f[8]), 256);
  EXPECT_EQ(Get_le16(&f[10]), 1);
  EXPECT_EQ(std::vector<byte>(f.begin() + 12, f.begin() + 32), std::vector<byte>(20, 0));
  memset(Main_page.Palette, 0, sizeof(Palette));
  ASSERT_EQ(Load("wide.kcf"), 0);
  for (int i = 0; i < 768; i++) ASSERT_EQ(((byte*)Main_page.Palette)[i], ((byte*)before)[i] & 0xFC) << i;
}

TEST_F(Palette_files_test, PalIsTheBarePalette) {
  std::vector<byte> f = Save("a.pal", FORMAT_PAL);
  ASSERT_EQ(f.size(), 768u);
  EXPECT_EQ(memcmp(f.data(), before, 768), 0);
  memset(Main_page.Palette, 0, sizeof(Palette));
  ASSERT_EQ(Load("a.pal"), 0);
  EXPECT_EQ(memcmp(Main_page.Palette, before, sizeof(Palette)), 0);
  // The bare palette has no signature, so only the exact size identifies it: one byte less or more
  // is refused.
  for (size_t size : {767u, 769u}) {
    ASSERT_TRUE(Write_file(Path("b.pal"), std::vector<byte>(size, 1)));
    Test_pal(Path("b.pal").c_str());
    EXPECT_EQ(File_error, 1) << size;
  }
}

// Only the palette changes: same pixels, size and buffer, no new backup;
// the page's format changes (the command puts its own back) and it counts
// as modified.
TEST_F(Palette_files_test, LoadingChangesOnlyThePalette) {
  ASSERT_TRUE(Write_file(Path("old.kcf"), Old_kcf()));
  ASSERT_TRUE(Write_file(Path("p.pal"), std::vector<byte>(768, 44)));
  for (const char* name : {"old.kcf", "p.pal"}) {
    SCOPED_TRACE(name);
    Main_modified = false;
    // A format that neither file has, so the change made by the load is visible.
    Main_page.File_format = FORMAT_PNG;
    // The address is kept as well as the contents, to show that the buffer was not replaced by an
    // equal one.
    byte* pixels = Main_page.Pixels;
    int count = Main_backups.Count;
    std::vector<byte> kept = Main_pixels();
    ASSERT_EQ(Load(name), 0);
    EXPECT_EQ(Main_page.Pixels, pixels);
    EXPECT_EQ(Main_backups.Count, count);
    EXPECT_EQ(Main_page.Width, 6);
    EXPECT_TRUE(Main_pixels() == kept);
    EXPECT_TRUE(Main_modified);
    EXPECT_EQ(Main_page.File_format, std::string(name) == "p.pal" ? FORMAT_PAL : FORMAT_KCF);
    EXPECT_FALSE(Format_of(Main_page.File_format)->Has_picture);
  }
}

int Palette_previews = 0, Picture_previews = 0;
void Preview_pixel(int, int, byte) {}
void Preview_prepare(int, int, int64_t, int) { Picture_previews++; }
void Count_palette_preview() { Palette_previews++; }

TEST_F(Palette_files_test, PreviewShowsTheColoursInsteadOfAPicture) {
  ASSERT_TRUE(Write_file(Path("old.kcf"), Old_kcf()));
  ASSERT_TRUE(Write_file(Path("p.pal"), std::vector<byte>(768, 44)));
  std::vector<byte> cut = Kiss_kcf(24, 256, 1, {1, 2, 3});
  ASSERT_TRUE(Write_file(Path("cut.kcf"), cut));
  // The exchanged palette files preview the same way, damaged ones too.
  const std::string hex = "ff0000\n00ff00\n", gpl = "GIMP Palette\n1 2 3\nnot a colour\n";
  ASSERT_TRUE(Write_file(Path("t.hex"), std::vector<byte>(hex.begin(), hex.end())));
  ASSERT_TRUE(Write_file(Path("d.gpl"), std::vector<byte>(gpl.begin(), gpl.end())));
  ASSERT_TRUE(Write_file(Path("a.act"), std::vector<byte>(772, 0)));
  Upper_hooks.Palette_preview = Count_palette_preview;
  // Outside a preview the drawer is not used.
  ASSERT_EQ(Load("p.pal"), 0);
  EXPECT_EQ(Palette_previews, 0);
  Upper_hooks.Preview_sink = Preview_pixel;
  Upper_hooks.Preview_prepare = Preview_prepare;
  Pixel_sink = Preview_pixel;
  struct Case {
    const char* Name;
    int Result, Previews;
  } cases[] = {{"old.kcf", 0, 1}, {"p.pal", 0, 1}, {"cut.kcf", 2, 0},
               {"t.hex", 0, 1},   {"d.gpl", 2, 1}, {"a.act", 2, 1}};
  // cut.kcf promises 256 colours and holds one: damage, and no preview. d.gpl and a.act also
  // return 2, yet their colours are shown. The sinks are in place here, so the checks are EXPECTs
  // and a failure still reaches the restoring lines below.
  for (const Case& c : cases) {
    Palette_previews = Picture_previews = 0;
    EXPECT_EQ(Load_picture_file(Path(c.Name).c_str(), true), c.Result) << c.Name;
    EXPECT_EQ(Palette_previews, c.Previews) << c.Name;
    EXPECT_EQ(Picture_previews, 0) << c.Name;
  }
  // The sink and hooks are globals that outlive this test, so they are put back for the tests that
  // follow.
  Pixel_sink = Picture_sink;
  Upper_hooks.Preview_sink = nullptr;
  Upper_hooks.Preview_prepare = nullptr;
  Upper_hooks.Palette_preview = nullptr;
}

TEST_F(Palette_files_test, ConvertRoundTrips) {
  ASSERT_TRUE(Write_file(Path("old.kcf"), Old_kcf()));
  std::vector<byte> wide;
  // Only multiples of 4, so dropping the two low bits on loading changes nothing and the converted
  // file can match byte for byte.
  for (int i = 0; i < 768; i++) wide.push_back((byte)(i * 4 % 256));
  ASSERT_TRUE(Write_file(Path("wide.kcf"), Kiss_kcf(24, 256, 1, wide)));
  std::vector<byte> pal;  // components a KiSS palette keeps exactly
  for (int i = 0; i < 768; i++) pal.push_back((byte)(i * 31 & 0xFC));
  ASSERT_TRUE(Write_file(Path("in.pal"), pal));
  // Starts each load from blank pages and fresh backup lists. An old-kind file leaves entries 176
  // to 255 alone, so two results can be compared only if those entries come from the same blank
  // page.
  auto loaded_palette = [this](const std::string& name) {
    Free_backup_lists();
    Blank_page(&Main_page);
    Blank_page(&Spare_page);
    EXPECT_TRUE(Allocate_backup_lists(4, 8, 8));
    EXPECT_EQ(Load(name), 0) << name;
    return std::vector<byte>((byte*)Main_page.Palette, (byte*)Main_page.Palette + 768);
  };

  // Each to itself: the same palette, and byte for byte where the kind stays.
  ASSERT_EQ(Convert({Path("wide.kcf"), Path("wide2.kcf")}), 0);
  EXPECT_TRUE(Read_file(Path("wide2.kcf")) == Read_file(Path("wide.kcf")));
  ASSERT_EQ(Convert({Path("old.kcf"), Path("old2.kcf")}), 0);
  EXPECT_TRUE(loaded_palette("old2.kcf") == loaded_palette("old.kcf"));
  ASSERT_EQ(Convert({Path("in.pal"), Path("in2.pal")}), 0);
  EXPECT_TRUE(Read_file(Path("in2.pal")) == pal);
  // Through the other palette format and back.
  ASSERT_EQ(Convert({Path("in.pal"), Path("mid.kcf")}), 0);
  ASSERT_EQ(Convert({Path("mid.kcf"), Path("back.pal")}), 0);
  // An exact return shows that mid.kcf was written with 24 bits: byte 1 of the palette is 31 &
  // 0xFC = 28, which 12-bit colours would turn into 16.
  EXPECT_TRUE(Read_file(Path("back.pal")) == pal);
  ASSERT_EQ(Convert({Path("old.kcf"), Path("old.pal")}), 0);
  EXPECT_TRUE(Read_file(Path("old.pal")) == loaded_palette("old.kcf"));
  // A palette file into a picture format keeps the palette.
  ASSERT_EQ(Convert({Path("in.pal"), Path("pal.png")}), 0);
  ASSERT_EQ(Convert({Path("pal.png"), Path("back2.pal")}), 0);
  EXPECT_TRUE(Read_file(Path("back2.pal")) == pal);
}

}  // namespace
