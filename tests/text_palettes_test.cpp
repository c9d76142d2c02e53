// ctest-labels: unit asan
// The exchanged palette files: JASC-PAL, GPL, HEX, TXT and ACT recognised by
// content, loaded into entries 0..N-1, saved and loaded back, files written
// by hand from the formats' descriptions, damaged files, pictures used as
// palettes, and the command line's palette conversions.
#include <gtest/gtest.h>

#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

#include "app/convert.h"
#include "core/settings.h"
#include "files/file_io.h"
#include "files/format.h"
#include "files/formats/text_palettes.h"
#include "history/backup.h"
#include "tests/support/fixtures.h"

namespace {

std::vector<byte> Bytes(const std::string& text) { return std::vector<byte>(text.begin(), text.end()); }

class Text_palettes_test : public Files_test {
 protected:
  void SetUp() override {
    Files_test::SetUp();
    for (int i = 0; i < 256; i++) Main_page.Palette[i] = {(byte)i, (byte)(i ^ 0x5A), (byte)(255 - i)};
    memcpy(before, Main_page.Palette, sizeof(Palette));
  }
  int Load_text(const std::string& name, const std::string& text) {
    EXPECT_TRUE(Write_file(Path(name), Bytes(text)));
    return Load_picture_file(Path(name).c_str(), true);
  }
  void Expect_colours(const std::vector<Rgb>& colours) {
    for (size_t i = 0; i < colours.size(); i++) {
      EXPECT_EQ(Main_page.Palette[i].R, colours[i].R) << i;
      EXPECT_EQ(Main_page.Palette[i].G, colours[i].G) << i;
      EXPECT_EQ(Main_page.Palette[i].B, colours[i].B) << i;
    }
    // The others are left alone.
    for (size_t i = colours.size(); i < 256; i++) EXPECT_EQ(memcmp(&Main_page.Palette[i], &before[i], 3), 0) << i;
  }
  Palette before;
};

const std::vector<Rgb> Three = {{255, 0, 0}, {0, 128, 7}, {1, 2, 255}};

// Files as other programs write them: CR LF, comments, names with spaces,
// extra columns, lower and upper case, a byte-order mark.
TEST_F(Text_palettes_test, FilesOfOtherProgramsLoadIntoTheFirstEntries) {
  struct {
    const char* Name;
    const char* Text;
    int Format;
  } cases[] = {
      {"a.pal", "JASC-PAL\r\n0100\r\n3\r\n255 0 0\r\n0 128 7\r\n1 2 255\r\n", FORMAT_JASC},
      {"b.gpl",
       "GIMP Palette\nName: Three colours\nColumns: 4\n#\n# a comment\n255   0   0\tRed\n  0 128   7\tDark green\n  1  "
       " 2 255\n",
       FORMAT_GPL},
      {"c.gpl", "\xEF\xBB\xBFGIMP Palette\r\nName: x\r\n255 0 0 255 Red with alpha\r\n0 128 7 x\r\n1\t2\t255\r\n",
       FORMAT_GPL},
      {"d.hex", "ff0000\n008007\n0102FF\n", FORMAT_HEX},
      {"e.hex", "#FF0000\r\n#008007\r\n#0102ff", FORMAT_HEX},
      {"f.txt", ";paint palette\n; 3 colours\nFFFF0000\nFF008007\n800102FF\n", FORMAT_TXT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    memcpy(Main_page.Palette, before, sizeof(Palette));
    ASSERT_EQ(Load_text(c.Name, c.Text), 0) << File_problem;
    EXPECT_EQ(Main_page.File_format, c.Format);
    EXPECT_EQ(Loaded_palette_colors, 3);
    EXPECT_EQ(Palette_file_colors, 3);
    Expect_colours(Three);
  }
}

// Each format saved and loaded back: the same colours, in the number saved.
TEST_F(Text_palettes_test, EveryFormatRoundTrips) {
  for (int format : {FORMAT_JASC, FORMAT_GPL, FORMAT_HEX, FORMAT_TXT, FORMAT_ACT, FORMAT_PAL}) {
    for (int count : {1, 16, 256}) {
      SCOPED_TRACE(std::string(Format_of(format)->Name) + " " + std::to_string(count));
      memcpy(Main_page.Palette, before, sizeof(Palette));
      Palette_entries_wanted = count;
      std::string name = "r" + std::to_string(count) + "." + Format_extension(format);
      Main_page.File_format = (byte)format;
      ASSERT_EQ(Save_picture_file(Path(name).c_str(), true), 0);
      Palette_entries_wanted = 0;
      memset(Main_page.Palette, 7, sizeof(Palette));
      ASSERT_EQ(Load_picture_file(Path(name).c_str(), true), 0) << File_problem;
      // 256 colours of ACT are the 768 bytes of a raw palette.
      EXPECT_EQ(Main_page.File_format, format == FORMAT_ACT && count == 256 ? FORMAT_PAL : format);
      int expected = format == FORMAT_PAL ? 256 : count;
      EXPECT_EQ(Loaded_palette_colors, expected);
      for (int i = 0; i < 256; i++) {
        Rgb want = i < expected ? before[i] : Rgb{7, 7, 7};
        ASSERT_EQ(memcmp(&Main_page.Palette[i], &want, 3), 0) << i;
      }
    }
  }
}

TEST_F(Text_palettes_test, SavedTextsFollowTheirForms) {
  memcpy(Main_page.Palette, Three.data(), 9);
  Palette_entries_wanted = 3;
  EXPECT_EQ(Text_palette_text(TEXT_PALETTE_JASC, Main_page.Palette, 3, "x"),
            "JASC-PAL\r\n0100\r\n3\r\n255 0 0\r\n0 128 7\r\n1 2 255\r\n");
  EXPECT_EQ(Text_palette_text(TEXT_PALETTE_HEX, Main_page.Palette, 3, "x"), "ff0000\n008007\n0102ff\n");
  std::string gpl = Text_palette_text(TEXT_PALETTE_GPL, Main_page.Palette, 3, "My ramp");
  EXPECT_EQ(gpl.substr(0, 29), "GIMP Palette\nName: My ramp\nCo");
  EXPECT_NE(gpl.find("\n  0 128   7\t"), std::string::npos);
  std::string txt = Text_palette_text(TEXT_PALETTE_TXT, Main_page.Palette, 3, "x");
  EXPECT_EQ(txt.substr(txt.find('\n') + 1), "FFFF0000\nFF008007\nFF0102FF\n");
  // The GPL's Name is the file's base name.
  Main_page.File_format = FORMAT_GPL;
  ASSERT_EQ(Save_picture_file(Path("warm tones.gpl").c_str(), true), 0);
  std::vector<byte> f = Read_file(Path("warm tones.gpl"));
  EXPECT_EQ(std::string(f.begin(), f.begin() + 30), "GIMP Palette\nName: warm tones\n");
  Palette_entries_wanted = 0;
}

// ACT: 768 bytes are the bare colours (the raw PAL reads them first); 772
// carry a count and a transparent index, both ways.
TEST_F(Text_palettes_test, ActCarriesCountAndTransparentIndex) {
  std::vector<byte> f(772, 0);
  for (int i = 0; i < 768; i++) f[i] = (byte)(i * 7);
  f[768] = 0, f[769] = 20, f[770] = 0, f[771] = 5;
  ASSERT_TRUE(Write_file(Path("t.act"), f));
  ASSERT_EQ(Load_picture_file(Path("t.act").c_str(), true), 0);
  EXPECT_EQ(Main_page.File_format, FORMAT_ACT);
  EXPECT_EQ(Loaded_palette_colors, 20);
  EXPECT_TRUE(Main_page.Has_transparent);
  EXPECT_EQ(Main_page.Transparent_color, 5);
  for (int i = 0; i < 60; i++) EXPECT_EQ(((byte*)Main_page.Palette)[i], (byte)(i * 7));
  EXPECT_EQ(memcmp(&Main_page.Palette[20], &before[20], 3), 0);
  // Written back: 772 bytes with both.
  Main_page.File_format = FORMAT_ACT;
  ASSERT_EQ(Save_picture_file(Path("u.act").c_str(), true), 0);
  std::vector<byte> g = Read_file(Path("u.act"));
  ASSERT_EQ(g.size(), 772u);
  EXPECT_EQ(g[769], 20);
  EXPECT_EQ(g[771], 5);
  // No transparency, 256 colours: the plain 768 bytes, which load as PAL.
  Main_page.Has_transparent = false;
  Palette_file_colors = 256;
  ASSERT_EQ(Save_picture_file(Path("v.act").c_str(), true), 0);
  EXPECT_EQ(Read_file(Path("v.act")).size(), 768u);
  // 0xFFFF: no transparent colour.
  f[770] = f[771] = 0xFF;
  ASSERT_TRUE(Write_file(Path("w.act"), f));
  Main_page.Has_transparent = true;
  ASSERT_EQ(Load_picture_file(Path("w.act").c_str(), true), 0);
  EXPECT_FALSE(Main_page.Has_transparent);
}

// A .pal is told apart by its content: 768 bytes of text are not a raw palette.
TEST_F(Text_palettes_test, RawAndTextPalAreToldApart) {
  std::string hex;
  for (int i = 0; i < 96; i++) hex += "0a0b0c\r\n";
  ASSERT_EQ(hex.size(), 768u);
  ASSERT_EQ(Load_text("h.pal", hex), 0);
  EXPECT_EQ(Main_page.File_format, FORMAT_HEX);
  EXPECT_EQ(Loaded_palette_colors, 96);
  std::string jasc = "JASC-PAL\n0100\n1\n1 2 3\n";
  jasc.resize(768, '\n');
  ASSERT_EQ(Load_text("j.pal", jasc), 0);
  EXPECT_EQ(Main_page.File_format, FORMAT_JASC);
  ASSERT_TRUE(Write_file(Path("raw.pal"), std::vector<byte>(768, 9)));
  ASSERT_EQ(Load_picture_file(Path("raw.pal").c_str(), true), 0);
  EXPECT_EQ(Main_page.File_format, FORMAT_PAL);
}

// Bad input: what can be read loads (File_error 2) and the first problem is
// told; nothing readable is a refusal with the reason.
TEST_F(Text_palettes_test, DamagedFilesLoadWhatTheyCanAndSayWhy) {
  struct {
    const char* Name;
    const char* Text;
    int Error;
    int Colours;
    const char* Problem;
  } cases[] = {
      {"junk.hex", "ff0000\nhello\n008007\n0102ff\n", 2, 3, "line 2: not a colour"},
      {"range.pal", "JASC-PAL\n0100\n3\n255 0 0\n0 300 7\n0 128 7\n1 2 255\n", 2, 3, "line 5: a value out of 0..255"},
      {"count.pal", "JASC-PAL\n0100\n5\n255 0 0\n0 128 7\n1 2 255\n", 2, 3,
       "the header says 5 colours, the file holds 3"},
      {"version.pal", "JASC-PAL\n3\n255 0 0\n0 128 7\n1 2 255\n", 2, 3, "line 2: not the version \"0100\""},
      {"noheader.gpl", "GIMP Palette\n255 0 0\n0 128\n0 128 7\n1 2 255\n", 2, 3, "line 3: not a colour"},
      {"none.hex", "ff0000x\n", 1, 0, nullptr},
      {"comments.txt", ";a\nFFFF0000\nFF00800\nFF008007\nFF0102FF\n", 2, 3, "line 3: not a colour"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    memcpy(Main_page.Palette, before, sizeof(Palette));
    ASSERT_TRUE(Write_file(Path(c.Name), Bytes(c.Text)));
    int error = Load_picture_file(Path(c.Name).c_str(), true);
    if (c.Colours == 0) {
      // Not recognised at all: the first line is no colour.
      EXPECT_EQ(error, 1);
      continue;
    }
    EXPECT_EQ(error, c.Error);
    EXPECT_EQ(File_problem.substr(0, strlen(c.Problem)), c.Problem);
    EXPECT_EQ(Loaded_palette_colors, c.Colours);
    Expect_colours(Three);
  }
  // More than 256: the first 256 load.
  std::string many;
  for (int i = 0; i < 300; i++) many += "010203\n";
  ASSERT_EQ(Load_text("many.hex", many), 2);
  EXPECT_EQ(Loaded_palette_colors, 256);
  EXPECT_EQ(File_problem.substr(0, 31), "line 257: more than 256 colours");
  // A header and no colour: refused, with the reason.
  memcpy(Main_page.Palette, before, sizeof(Palette));
  ASSERT_EQ(Load_text("empty.pal", "JASC-PAL\n0100\n0\n"), 1);
  EXPECT_EQ(File_problem.substr(0, 15), "no colour in it");
  EXPECT_EQ(memcmp(Main_page.Palette, before, sizeof(Palette)), 0);
  // Sizes are checked before anything is read.
  std::string huge = "GIMP Palette\n";
  huge.resize(TEXT_PALETTE_MAX_BYTES + 1, '#');
  ASSERT_EQ(Load_text("huge.gpl", huge), 1);
  EXPECT_EQ(File_problem, "too large for a palette file");
}

// A picture as a palette: its distinct colours in reading order.
TEST_F(Text_palettes_test, PictureColoursInReadingOrder) {
  // A strip of 4 colours, each 3 pixels wide, with a repeat.
  std::vector<byte> pixels = {9, 9, 9, 4, 4, 4, 9, 9, 9, 200, 200, 200, 7, 7, 7, 7, 7, 7};
  Set_main_picture(9, 2, pixels);
  Main_page.Palette[4] = Main_page.Palette[9];  // same colour, other index: one entry
  Main_page.File_format = FORMAT_PNG;
  ASSERT_EQ(Save_picture_file(Path("strip.png").c_str(), true), 0);
  Palette kept;
  memcpy(kept, Main_page.Palette, sizeof kept);
  Rgb colors[256];
  int count = 0;
  bool more = true;
  ASSERT_TRUE(Collect_picture_colors(Path("strip.png").c_str(), colors, &count, &more));
  EXPECT_FALSE(more);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(memcmp(&colors[0], &kept[9], 3), 0);
  EXPECT_EQ(memcmp(&colors[1], &kept[200], 3), 0);
  EXPECT_EQ(memcmp(&colors[2], &kept[7], 3), 0);
  // The page is as it was.
  EXPECT_EQ(memcmp(Main_page.Palette, kept, sizeof kept), 0);
  EXPECT_EQ(Main_page.Width, 9);
  EXPECT_TRUE(Main_pixels() == pixels);
  // More than 256 colours: the first 256 of the reading order.
  Make_noise_picture(40, 40, 3);
  ASSERT_EQ(Save_picture_file(Path("noise.png").c_str(), true), 0);
  ASSERT_TRUE(Collect_picture_colors(Path("noise.png").c_str(), colors, &count, &more));
  bool used[256] = {};
  int distinct = 0;
  for (byte p : Main_pixels()) distinct += !used[p], used[p] = true;
  EXPECT_EQ(count, distinct);
  EXPECT_FALSE(more);
  EXPECT_EQ(memcmp(&colors[0], &Main_page.Palette[Main_page.Pixels[0]], 3), 0);
}

// The command line: palette to palette, and a picture's palette: entries 0
// to the highest index the picture uses.
TEST_F(Text_palettes_test, ConvertsPalettesFromTheCommandLine) {
  ASSERT_TRUE(Write_file(Path("in.gpl"), Bytes("GIMP Palette\n255 0 0\n0 128 7\n1 2 255\n")));
  std::string reason;
  ASSERT_EQ(Convert_file(Path("in.gpl"), Path("out.hex"), FORMAT_HEX, &reason), 0) << reason;
  std::vector<byte> out = Read_file(Path("out.hex"));
  EXPECT_EQ(std::string(out.begin(), out.end()), "ff0000\n008007\n0102ff\n");
  ASSERT_EQ(Convert_file(Path("out.hex"), Path("out.pal"), Format_named("JAS"), &reason), 0) << reason;
  out = Read_file(Path("out.pal"));
  EXPECT_EQ(std::string(out.begin(), out.end()), "JASC-PAL\r\n0100\r\n3\r\n255 0 0\r\n0 128 7\r\n1 2 255\r\n");
  // A picture using indexes up to 3.
  Set_main_picture(6, 6, F_picture(6, 6));
  memcpy(Main_page.Palette, Three.data(), 9);
  Main_page.Palette[3] = {4, 5, 6};
  Main_page.File_format = FORMAT_PNG;
  ASSERT_EQ(Save_picture_file(Path("f.png").c_str(), true), 0);
  ASSERT_EQ(Convert_file(Path("f.png"), Path("f.hex"), FORMAT_HEX, &reason), 0) << reason;
  out = Read_file(Path("f.hex"));
  EXPECT_EQ(std::string(out.begin(), out.end()), "ff0000\n008007\n0102ff\n040506\n");
  // A damaged palette converts what it held and says what was wrong.
  ASSERT_TRUE(Write_file(Path("bad.hex"), Bytes("ff0000\nnope\n")));
  ASSERT_EQ(Convert_file(Path("bad.hex"), Path("bad.gpl"), FORMAT_GPL, &reason), 2);
  EXPECT_EQ(reason.substr(0, 20), "line 2: not a colour");
}

// GIMP's own palettes, where Debian's gimp-data is installed.
TEST_F(Text_palettes_test, GimpsOwnPalettesLoad) {
  const char* dir = "/usr/share/gimp/2.0/palettes";
  DIR* d = opendir(dir);
  if (!d) GTEST_SKIP() << "no " << dir;
  int loaded = 0;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name.size() < 5 || name.substr(name.size() - 4) != ".gpl") continue;
    std::string path = std::string(dir) + "/" + name;
    int result = Load_picture_file(path.c_str(), true);
    // Some hold more than a palette can: the first 256 load and that is said.
    if (result == 2) {
      EXPECT_NE(File_problem.find("more than 256 colours"), std::string::npos) << name << ": " << File_problem;
      EXPECT_EQ(File_problem.find("(and"), std::string::npos) << name << ": " << File_problem;
      EXPECT_EQ(Loaded_palette_colors, 256);
    } else {
      EXPECT_EQ(result, 0) << name << ": " << File_problem;
    }
    EXPECT_EQ(Main_page.File_format, FORMAT_GPL) << name;
    // Saved again and loaded back: the same colours.
    int count = Loaded_palette_colors;
    Palette first;
    memcpy(first, Main_page.Palette, sizeof first);
    Palette_entries_wanted = count;
    Main_page.File_format = FORMAT_GPL;
    ASSERT_EQ(Save_picture_file(Path("again.gpl").c_str(), true), 0);
    Palette_entries_wanted = 0;
    memset(Main_page.Palette, 0, sizeof(Palette));
    ASSERT_EQ(Load_picture_file(Path("again.gpl").c_str(), true), 0) << name;
    EXPECT_EQ(Loaded_palette_colors, count);
    EXPECT_EQ(memcmp(Main_page.Palette, first, (size_t)count * 3), 0) << name;
    loaded++;
  }
  closedir(d);
  EXPECT_GT(loaded, 0);
}

// Every cut and every flipped bit of a saved file loads, is damaged or is
// refused; nothing reads or writes out of bounds.
TEST_F(Text_palettes_test, CutAndFlippedFilesAreDamageNeverACrash) {
  struct {
    int Kind;
    void (*Load)(FILE*, int64_t);
  } loaders[] = {{TEXT_PALETTE_JASC, nullptr},
                 {TEXT_PALETTE_GPL, nullptr},
                 {TEXT_PALETTE_HEX, nullptr},
                 {TEXT_PALETTE_TXT, nullptr},
                 {0, Load_act_file}};
  Palette_entries_wanted = 40;
  Main_page.Has_transparent = true;
  Main_page.Transparent_color = 7;
  for (const auto& l : loaders) {
    int format = l.Load ? FORMAT_ACT : FORMAT_JASC + l.Kind - TEXT_PALETTE_JASC;
    SCOPED_TRACE(Format_of(format)->Name);
    Main_page.File_format = (byte)format;
    ASSERT_EQ(Save_picture_file(Path("base").c_str(), true), 0);
    std::vector<byte> base = Read_file(Path("base"));
    auto load = [&](const std::vector<byte>& data) {
      Memory_input = {data.data(), data.size()};
      FILE* f = Open_input("memory");
      int result = 1;
      if (f) {
        if (l.Load) l.Load(f, (int64_t)data.size());
        else Load_text_palette_file(l.Kind, f, (int64_t)data.size());
        result = File_error;
        fclose(f);
      }
      Memory_input = {nullptr, 0};
      return result;
    };
    ASSERT_EQ(load(base), 0);
    for (size_t n = 0; n < base.size(); n++) {
      int r = load(std::vector<byte>(base.begin(), base.begin() + n));
      ASSERT_TRUE(r >= 0 && r <= 2) << n;
      ASSERT_TRUE(Loaded_palette_colors >= 1 && Loaded_palette_colors <= 256);
    }
    for (size_t at = 0; at < base.size(); at++)
      for (int bit : {0, 4, 7}) {
        std::vector<byte> bad = base;
        bad[at] ^= (byte)(1 << bit);
        int r = load(bad);
        ASSERT_TRUE(r >= 0 && r <= 2) << at;
      }
    Expect_sane_page();
  }
  Palette_entries_wanted = 0;
}

// With fewer bits per channel, loaded colours snap to what the hardware shows.
TEST_F(Text_palettes_test, LoadedColoursSnapToTheBitsPerChannel) {
  Settings.Bits_per_channel = 4;
  ASSERT_EQ(Load_text("s.hex", "646464\nff0801\n"), 0);
  EXPECT_TRUE(Main_page.Palette[0].R == 102 && Main_page.Palette[0].B == 102);
  EXPECT_TRUE(Main_page.Palette[1].R == 255 && Main_page.Palette[1].G == 0 && Main_page.Palette[1].B == 0);
  // Every entry, not only those the file set.
  for (int i = 0; i < 256; i++) ASSERT_EQ(Main_page.Palette[i].G % 17, 0) << i;
  Settings.Bits_per_channel = 8;
}

}  // namespace
