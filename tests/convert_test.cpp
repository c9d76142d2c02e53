// ctest-labels: unit asan
// The command-line conversion: formats from extensions and names, exact
// round trips between every format (the 16-colour, pixel-only and
// palette-only ones within what they hold), damaged and failed inputs,
// folders and several inputs, and the one-line reasons on standard error;
// batches in worker processes: the outputs, messages and status of one
// process, folder trees, the options, and an interrupt that leaves no
// temporary and no partial file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "display/screen.h"
#include "app/convert.h"
#include "files/file_io.h"
#include "files/format.h"
#include "history/backup.h"
#include "platform/headless.h"
#include "platform/file_tree.h"
#include "tests/support/fixtures.h"
#include "tests/support/photo.h"

namespace {

// What Load reads back from a file. Error starts at -1, not 0, so that a value nobody filled in
// can't pass for a successful load. Palette is the raw 768 bytes, three components for each of 256
// entries, and so can be compared with memcmp.
struct Loaded {
  int Error = -1;
  int Width = 0, Height = 0, Format = 0;
  std::vector<byte> Pixels;
  std::vector<byte> Palette;
};

// The round trip behind most tests: Write_picture saves the test picture from Main_page, Run
// converts the file inside this same process, and Load reads the result back into Main_page for
// Expect_test_picture to compare. Because the three share the global pages, nothing a test left in
// Main_page can be relied on after Run or Load.
class Convert_test : public Files_test {
 protected:
  void SetUp() override {
    Files_test::SetUp();
    Screen_width = 640;
    Screen_height = 480;
    // All 256 colours, components that 6-bit formats keep (multiples of 4).
    picture = F_picture(37, 23);
    // The two remainders add up to at most 60 + 2 = 62, less than the step of 64, so the detail
    // added to each pixel never spills into the next band and the shape of F_picture stays in the
    // upper part of the index.
    for (size_t i = 0; i < picture.size(); i++) picture[i] = (byte)(picture[i] * 64 + i % 61 + (i * 7) % 3);
    // The picture has 37 x 23 = 851 pixels, so the first 256 can be given over to one pixel of
    // each index. A format that loses or renumbers a single colour then fails the pixel
    // comparison.
    for (int i = 0; i < 256; i++) picture[i] = (byte)i;
    // The colours repeat every 64 entries: 6, 70, 134 and 198 are all (24, 228, 168). With every
    // index also present in the picture, a conversion that merged equal colours would keep the
    // look but fail the exact comparison of pixels.
    for (int i = 0; i < 256; i++)
      palette[i] = {(byte)(i * 4 % 256), (byte)(252 - i % 64 * 4), (byte)((i * 28) % 256 & 0xFC)};
  }
  // Writes the test picture in `format`.
  void Write_picture(const std::string& name, int format) {
    // The saver takes the pixels, the palette and the format from Main_page, so these are set
    // before the call. The format comes from File_format here, not from the name, and the caller
    // must choose an extension that agrees with it.
    Set_main_picture(37, 23, picture);
    memcpy(Main_page.Palette, palette, sizeof(Palette));
    Main_page.File_format = (byte)format;
    // A failed ASSERT returns from this helper only; the test that called it carries on and will
    // report further failures from the file that was not written.
    ASSERT_EQ(Save_picture_file(Path(name).c_str(), true), 0);
  }
  // Runs the command with these arguments; standard error in *err.
  int Run(std::vector<std::string> args, std::string* err = nullptr) { return Run_convert(args, err); }
  // Reads a file into an emptied Main_page and copies the outcome out, so that later loads don't
  // disturb it. Whatever picture was in Main_page is lost, which is why tests copy the pixels or
  // colours they still need beforehand.
  Loaded Load(const std::string& path) {
    Loaded l;
    // A fresh, separate state: the conversion left its own pages behind.
    Free_backup_lists();
    Blank_page(&Main_page);
    Blank_page(&Spare_page);
    EXPECT_TRUE(Allocate_backup_lists(4, 8, 8));
    // The error is stored, not checked, because each test decides for itself what it expects of
    // the file.
    l.Error = Load_picture_file(path.c_str(), true);
    l.Width = Main_page.Width;
    l.Height = Main_page.Height;
    l.Format = Main_page.File_format;
    l.Pixels = Main_pixels();
    l.Palette.assign((const byte*)Main_page.Palette, (const byte*)Main_page.Palette + 768);
    return l;
  }
  // Compares a file with the fixture's picture: format, size, pixels and all 256 palette entries.
  // The checks are EXPECTs, so one bad file reports everything that differs at once.
  void Expect_test_picture(const std::string& path, int format) {
    Loaded l = Load(path);
    EXPECT_EQ(l.Error, 0);
    EXPECT_EQ(l.Format, format);
    EXPECT_EQ(l.Width, 37);
    EXPECT_EQ(l.Height, 23);
    EXPECT_TRUE(l.Pixels == picture);
    EXPECT_EQ(memcmp(l.Palette.data(), palette, 768), 0);
  }
  // The result of mkdir is not looked at: a folder that exists already is kept with its contents.
  // The parent has to exist, so nested folders are made from the outside in, as with tree and
  // tree/inner.
  std::string Sub(const std::string& name) {
    std::string d = Path(name);
    mkdir(d.c_str(), 0777);
    return d;
  }
  // The reference for both writing and comparing. Tests that need other pixels work on a copy,
  // since changing this one would change what Expect_test_picture accepts.
  std::vector<byte> picture;
  Palette palette;
};

// The extension is what follows the last dot of the last path component, in any letter case. Hence
// k.gif.bak and dir.gif/l have no known format, and .gif is a name without an extension. A literal
// sc? counts as SCX, while sc1 does not. The value 0 means that no format is known.
TEST(Convert_names_test, FormatsFromExtensionsAndNames) {
  struct Case {
    const char* Path;
    int Format;
  } extensions[] = {
      {"a.gif", FORMAT_GIF},
      {"dir.x/B.GIF", FORMAT_GIF},
      {"c.Pkm", FORMAT_PKM},
      {"d.png", FORMAT_PNG},
      {"e.sci", FORMAT_SCX},
      {"f.sc?", FORMAT_SCX},
      {"g.lbm", FORMAT_LBM},
      {"h.pal", FORMAT_PAL},
      {"i", 0},
      {"j.jpg", 0},
      {"k.gif.bak", 0},
      {"dir.gif/l", 0},
      {"n.txt", FORMAT_TXT},
      {"o.GPL", FORMAT_GPL},
      {"p.hex", FORMAT_HEX},
      {"q.act", FORMAT_ACT},
      {".gif", 0},
      {"m.sc1", 0},
  };
  for (const Case& c : extensions) EXPECT_EQ(Format_for_extension(c.Path), c.Format) << c.Path;
  // Names given by the user are matched in any letter case too. An unknown or empty name gives 0,
  // which can't be mistaken for a format because the formats are numbered from 1.
  EXPECT_EQ(Format_named("GIF"), FORMAT_GIF);
  EXPECT_EQ(Format_named("png"), FORMAT_PNG);
  EXPECT_EQ(Format_named("sc?"), FORMAT_SCX);
  EXPECT_EQ(Format_named("JPG"), 0);
  EXPECT_EQ(Format_named("jas"), FORMAT_JASC);
  EXPECT_EQ(Format_named(""), 0);
}

// Every pair of PNG, PKM and GIF keeps the pixels and the palette exactly.
TEST_F(Convert_test, RoundTripsBetweenPngPkmAndGif) {
  const struct {
    const char* Extension;
    int Format;
  } formats[] = {{"png", FORMAT_PNG}, {"pkm", FORMAT_PKM}, {"gif", FORMAT_GIF}};
  // Nine conversions, including each format to itself. The target's name carries both extensions,
  // as in out_png.gif, so no result is overwritten and a failure can be traced to its pair.
  for (const auto& from : formats) {
    std::string source = std::string("source.") + from.Extension;
    Write_picture(source, from.Format);
    for (const auto& to : formats) {
      SCOPED_TRACE(testing::Message() << from.Extension << " to " << to.Extension);
      std::string target = Path(std::string("out_") + from.Extension + "." + to.Extension);
      std::string err;
      ASSERT_EQ(Run({Path(source), target}, &err), 0) << err;
      // A conversion without problems is silent, so any text here is a failure even with status 0.
      EXPECT_EQ(err, "");
      Expect_test_picture(target, to.Format);
    }
  }
  // A chain through all three comes back the same.
  Write_picture("chain.png", FORMAT_PNG);
  // Each step reads the file the step before wrote, so a loss anywhere along the chain is still
  // there in chain2.png.
  ASSERT_EQ(Run({Path("chain.png"), Path("chain.pkm")}), 0);
  ASSERT_EQ(Run({Path("chain.pkm"), Path("chain.gif")}), 0);
  ASSERT_EQ(Run({Path("chain.gif"), Path("chain2.png")}), 0);
  Expect_test_picture(Path("chain2.png"), FORMAT_PNG);
  // No window was needed.
  EXPECT_FALSE(Headless_display_open);
  EXPECT_EQ(Headless_flips, 0);
}

// The one file in the scratch directory whose name starts with `stem` (an
// SC? output gets its letter when it is written).
std::string Written(const std::string& dir, const std::string& stem) {
  // Gives an empty string if nothing matches, which the caller checks for. The stem should fit a
  // single file, since with several the last one listed is returned; the callers end it with a dot
  // for that reason.
  std::string found;
  for (const std::string& name : List_directory(dir))
    if (name.compare(0, stem.size(), stem) == 0) found = dir + "/" + name;
  return found;
}

// Every pair of the 256-colour picture formats: pixels and palette exactly.
TEST_F(Convert_test, RoundTripsBetweenEveryPictureFormat) {
  // The lbm and pbm rows share FORMAT_LBM: they are two extensions to save under, but a loaded
  // file reports the same format for both. The nine rows give 81 conversions.
  const struct {
    const char* Extension;
    int Format;
  } formats[] = {{"png", FORMAT_PNG}, {"pkm", FORMAT_PKM}, {"gif", FORMAT_GIF},
                 {"lbm", FORMAT_LBM}, {"pbm", FORMAT_LBM}, {"bmp", FORMAT_BMP},
                 {"pcx", FORMAT_PCX}, {"img", FORMAT_IMG}, {"sc?", FORMAT_SCX}};
  int n = (int)(sizeof formats / sizeof formats[0]);
  for (int i = 0; i < n; i++) {
    // The source's name must be known before the conversion starts, so the SC? source is written
    // under a real extension, sci. The question mark is kept for targets, where the letter is
    // filled in on saving.
    std::string source = "from" + std::to_string(i) + "." +
                         (formats[i].Format == FORMAT_SCX ? "sci" : formats[i].Extension);
    Write_picture(source, formats[i].Format);
    for (int j = 0; j < n; j++) {
      SCOPED_TRACE(testing::Message() << formats[i].Extension << " to " << formats[j].Extension);
      // Numbers stand in for the extensions because both lbm and sc? appear on either side. The
      // stem out8_1. is also enough to find the target when its extension isn't known in advance.
      std::string stem = "out" + std::to_string(i) + "_" + std::to_string(j) + ".";
      std::string err;
      ASSERT_EQ(Run({Path(source), Path(stem + formats[j].Extension)}, &err), 0) << err;
      std::string target = Written(Dir, stem);
      ASSERT_NE(target, "");
      Expect_test_picture(target, formats[j].Format);
    }
  }
}

// The Atari pictures hold 320 x 200 pixels of 16 colours with 4-bit
// components; within that they go to and fro exactly.
TEST_F(Convert_test, SixteenColourPicturesKeepPixelsAndPalette) {
  // Bands and an "F": a picture PC1 packs into less than its largest file.
  std::vector<byte> atari = F_picture(320, 200);
  // The remainder keeps each index within 0 to 15. Where F_picture gives 1, the pixel at x 80, y
  // 50 becomes (5 + 10 + 10) % 16 = 9. The colour shifts every 8 columns and every 5 rows.
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 320; x++) atari[y * 320 + x] = (byte)((atari[y * 320 + x] * 5 + x / 8 + y / 5) % 16);
  Set_main_picture(320, 200, atari);
  // Multiples of 16 have nothing in their lower four bits, so 4-bit components hold them without
  // rounding. Entry 3, for example, is (48, 192, 240).
  for (int i = 0; i < 16; i++)
    Main_page.Palette[i] = {(byte)(16 * i), (byte)(240 - 16 * i), (byte)(16 * ((i * 5) % 16))};
  // The colours are copied now because the first Load clears Main_page, and the comparisons in the
  // loop come after it.
  Palette colours;
  memcpy(colours, Main_page.Palette, sizeof colours);
  Main_page.File_format = FORMAT_PNG;
  ASSERT_EQ(Save_picture_file(Path("a.png").c_str(), true), 0);
  // Each name is the output of one step and the input of the next. The six steps take PI1 and PC1
  // to each other, and both to and from ordinary 256-colour formats, so errors would add up
  // towards c.png.
  const char* chain[] = {"a.png", "a.pi1", "a.pc1", "b.pi1", "b.gif", "b.pc1", "c.png"};
  for (int k = 1; k < 7; k++) {
    SCOPED_TRACE(chain[k]);
    std::string err;
    ASSERT_EQ(Run({Path(chain[k - 1]), Path(chain[k])}, &err), 0) << err;
    Loaded l = Load(Path(chain[k]));
    EXPECT_EQ(l.Error, 0);
    EXPECT_EQ(l.Format, Format_for_extension(chain[k]));
    EXPECT_EQ(l.Width, 320);
    EXPECT_EQ(l.Height, 200);
    EXPECT_TRUE(l.Pixels == atari);
    // Only the first 48 bytes are compared: 16 entries of three components are what the Atari
    // files can carry.
    EXPECT_EQ(memcmp(l.Palette.data(), colours, 16 * 3), 0);
  }
}

// CEL holds pixels without a palette: 16 colours in the old kind, any in the
// new one.
TEST_F(Convert_test, CelKeepsThePixels) {
  std::vector<byte> sixteen = picture;
  // Bringing the indices below 16 is what makes low.png fit the old, 16-colour kind of CEL. The
  // colours don't matter here, as a CEL has no palette to compare.
  for (byte& c : sixteen) c %= 16;
  Set_main_picture(37, 23, sixteen);
  Main_page.File_format = FORMAT_PNG;
  ASSERT_EQ(Save_picture_file(Path("low.png").c_str(), true), 0);
  Write_picture("full.png", FORMAT_PNG);
  const struct {
    const char* From;
    const std::vector<byte>* Pixels;
  } cases[] = {{"low", &sixteen}, {"full", &picture}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.From);
    std::string name = c.From;
    ASSERT_EQ(Run({Path(name + ".png"), Path(name + ".cel")}), 0);
    ASSERT_EQ(Run({Path(name + ".cel"), Path(name + "2.gif")}), 0);
    // Two files are checked per case: the CEL itself, and the GIF made from it, which shows that
    // the converter can read the CEL as input as well as write it.
    for (const std::string& file : {name + ".cel", name + "2.gif"}) {
      Loaded l = Load(Path(file));
      EXPECT_EQ(l.Error, 0) << file;
      EXPECT_EQ(l.Width, 37);
      EXPECT_EQ(l.Height, 23);
      EXPECT_TRUE(l.Pixels == *c.Pixels) << file;
    }
  }
  // The old kind is the 16-colour one: 4 bytes of size and half a byte a pixel.
  EXPECT_EQ(Read_file(Path("low.cel")).size(), 4u + 19 * 23);
}

// KCF and PAL carry only a palette: it goes to and from pictures and
// between the two exactly.
TEST_F(Convert_test, PaletteFilesConvertThePaletteAlone) {
  Write_picture("pic.png", FORMAT_PNG);
  // The order matters, as most steps read a file that an earlier one made. Together they cover
  // picture to KCF and PAL, each of the two to the other and to itself, and PAL back to a picture.
  const char* chain[][2] = {{"pic.png", "a.kcf"}, {"a.kcf", "a.pal"}, {"a.pal", "b.kcf"}, {"b.kcf", "c.kcf"},
                            {"c.kcf", "b.pal"},   {"b.pal", "c.pal"}, {"c.pal", "d.png"}, {"pic.png", "e.pal"}};
  for (const auto& step : chain) {
    SCOPED_TRACE(testing::Message() << step[0] << " to " << step[1]);
    std::string err;
    ASSERT_EQ(Run({Path(step[0]), Path(step[1])}, &err), 0) << err;
    EXPECT_EQ(err, "");
    Loaded l = Load(Path(step[1]));
    EXPECT_EQ(l.Error, 0);
    EXPECT_EQ(memcmp(l.Palette.data(), palette, 768), 0);
  }
  // 256 entries of three bytes and nothing else: the PAL file has no header.
  EXPECT_EQ(Read_file(Path("a.pal")).size(), 768u);
  // A palette file saved as a picture is a single pixel in that palette.
  Loaded l = Load(Path("d.png"));
  EXPECT_EQ(l.Width, 1);
  EXPECT_EQ(l.Height, 1);
}

// The option decides the format and the extension is then ignored: out.dat has an unknown one and
// out.gif a contradicting one. The option may also stand between the input and the output, and its
// value may be in capitals.
TEST_F(Convert_test, FormatOptionOverridesTheExtension) {
  Write_picture("in.png", FORMAT_PNG);
  ASSERT_EQ(Run({"--format", "gif", Path("in.png"), Path("out.dat")}), 0);
  std::vector<byte> file = Read_file(Path("out.dat"));
  ASSERT_GE(file.size(), 6u);
  // The first bytes are read straight from the file, so the format is proved without relying on
  // the program's own loader.
  EXPECT_EQ(std::string(file.begin(), file.begin() + 6), "GIF87a");
  Expect_test_picture(Path("out.dat"), FORMAT_GIF);
  ASSERT_EQ(Run({Path("in.png"), "--format", "PKM", Path("out.gif")}), 0);
  file = Read_file(Path("out.gif"));
  ASSERT_GE(file.size(), 3u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 3), "PKM");
}

TEST_F(Convert_test, TrueColourInputIsReduced) {
  Png_layout png;
  png.Width = 40;
  png.Height = 30;
  // Colour type 2 in a PNG is true colour: three samples per pixel and no palette, so the
  // converter has to make one.
  png.Color_type = 2;
  std::vector<byte> rgb = F_rgb(40, 30);
  png.Samples.assign(rgb.begin(), rgb.end());
  ASSERT_TRUE(Write_test_png(Path("rgb.png"), png));
  ASSERT_EQ(Run({Path("rgb.png"), Path("rgb.gif")}), 0);
  Loaded l = Load(Path("rgb.gif"));
  ASSERT_EQ(l.Error, 0);
  // The reduction keeps the four colours apart, each within its box.
  EXPECT_TRUE(l.Pixels == F_picture(40, 30));
  // Follows each pixel through its index to the palette and compares the colour with the source,
  // allowing a difference of 8 per component. If pixel 5 has index 2, palette bytes 6 to 8 are
  // held against rgb bytes 15 to 17.
  for (size_t i = 0; i < l.Pixels.size(); i++)
    for (int k = 0; k < 3; k++)
      ASSERT_LE(std::abs(l.Palette[3 * l.Pixels[i] + k] - rgb[3 * i + k]), 8) << "pixel " << i;
}

TEST_F(Convert_test, DamagedInputIsSavedWithStatus2) {
  Write_picture("whole.gif", FORMAT_GIF);
  std::vector<byte> file = Read_file(Path("whole.gif"));
  // Keeps the 13 bytes of GIF header and screen description, the 768 of palette, the 11 that lead
  // up to the data, and 120 bytes of data. The first row needs at most 37 codes of 12 bits, about
  // 56 bytes, so it is sure to survive although the picture is cut short.
  file.resize(13 + 768 + 11 + 120);
  ASSERT_TRUE(Write_file(Path("cut.gif"), file));
  std::string err;
  // Status 2 stands between success and failure: an output was written, but from a damaged input.
  // Status 1 means that something could not be converted at all.
  EXPECT_EQ(Run({Path("cut.gif"), Path("cut.png")}, &err), 2);
  EXPECT_NE(err.find("cut.gif"), std::string::npos);
  EXPECT_NE(err.find("damaged"), std::string::npos);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
  Loaded l = Load(Path("cut.png"));
  EXPECT_EQ(l.Error, 0);
  EXPECT_EQ(l.Width, 37);
  EXPECT_TRUE(std::equal(picture.begin(), picture.begin() + 37, l.Pixels.begin()));  // the first row came through
}

TEST_F(Convert_test, FailuresGiveStatus1AndOneLine) {
  Write_picture("in.png", FORMAT_PNG);
  // Despite the name, these are the bytes of the intact in.png. They become keep.png, and
  // comparing them again at the end shows whether the failed conversion aimed at keep.png has
  // changed it.
  std::vector<byte> no_image = Read_file(Path("in.png"));
  Write_picture("in.gif", FORMAT_GIF);
  std::vector<byte> gif = Read_file(Path("in.gif"));
  gif.resize(13 + 768);  // no image at all: damaged before any picture
  ASSERT_TRUE(Write_file(Path("noimage.gif"), gif));
  ASSERT_TRUE(Write_file(Path("notes.txt"), std::vector<byte>{'h', 'i', '\n'}));
  ASSERT_TRUE(Write_file(Path("keep.png"), no_image));
  // A picture format that cannot be saved yet, if there still is one.
  std::string unsaved = "o.xyz";
  // Formats are numbered from 1 to FORMAT_COUNT, and Reject_save as the saver marks one that can't
  // be written. If none is found, the name stays o.xyz and its case below expects the message for
  // an unknown format instead.
  for (int n = 1; n <= FORMAT_COUNT; n++)
    if (Format_of(n)->Has_picture && Format_of(n)->Save == Reject_save) {
      unsaved = std::string("o.") + Format_of(n)->Extensions;
      // Cuts the name after the first extension of the format's list: two characters for "o." and
      // three letters.
      unsaved.resize(5);
      break;
    }
  // Says is a piece of the expected message. Whatever the cause, each case must give status 1 and
  // a single line, which the loop below checks by counting line ends.
  struct Case {
    const char* Name;
    std::vector<std::string> Args;
    const char* Says;
  } cases[] = {
      {"no output", {Path("in.png")}, "give an input and an output"},
      {"unknown option", {"--fast", Path("in.png"), Path("o.gif")}, "unknown option"},
      {"unknown format name", {"--format", "JPG", Path("in.png"), Path("o.gif")}, "unknown format JPG"},
      {"no format for the output", {Path("in.png"), Path("o.xyz")}, "no format is known"},
      {"format not built", {Path("in.png"), Path(unsaved)}, unsaved == "o.xyz" ? "no format" : "not supported"},
      {"missing input", {Path("nothing.png"), Path("o.gif")}, "cannot be read"},
      {"not a picture", {Path("notes.txt"), Path("o.gif")}, "not a picture"},
      {"damaged with no picture", {Path("noimage.gif"), Path("keep.png")}, "no picture"},
      {"output directory missing", {Path("in.png"), Path("none/o.gif")}, "none/o.gif: no such file or directory"},
      {"several inputs, no directory",
       {"--format", "GIF", Path("in.png"), Path("in.gif"), Path("o.gif")},
       "not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string err;
    EXPECT_EQ(Run(c.Args, &err), 1);
    EXPECT_NE(err.find(c.Says), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
  // Nothing was written, and the file a failed conversion aimed at is untouched.
  EXPECT_FALSE(File_exists(Path("o.gif").c_str()));
  EXPECT_FALSE(File_exists(Path(unsaved).c_str()));
  EXPECT_TRUE(Read_file(Path("keep.png")) == no_image);
  for (const std::string& name : List_directory(Dir)) EXPECT_NE(name[0], '.') << name;  // no temporaries left
}

// Without -r only the files directly in the folder are taken, so neither .hidden.png nor
// inner/d.png may turn up among the outputs. A file that is no picture is mentioned but leaves the
// status at 0.
TEST_F(Convert_test, FolderConvertsEachPicture) {
  std::string in = Sub("pictures"), out = Sub("converted");
  Write_picture("pictures/a.png", FORMAT_PNG);
  Write_picture("pictures/b.pkm", FORMAT_PKM);
  Write_picture("pictures/c.gif", FORMAT_GIF);
  Write_picture("pictures/e.bmp", FORMAT_BMP);
  Write_picture("pictures/f.pcx", FORMAT_PCX);
  Write_picture("pictures/g.lbm", FORMAT_LBM);
  Write_picture("pictures/h.sci", FORMAT_SCX);
  ASSERT_TRUE(Write_file(Path("pictures/readme.txt"), std::vector<byte>{'x'}));
  Write_picture("pictures/.hidden.png", FORMAT_PNG);
  Sub("pictures/inner");
  Write_picture("pictures/inner/d.png", FORMAT_PNG);
  std::string err;
  ASSERT_EQ(Run({"--format", "GIF", in, out}, &err), 0) << err;
  EXPECT_NE(err.find("readme.txt: skipped"), std::string::npos) << err;
  std::vector<std::string> names = List_directory(out);
  // Sorted so that the comparison doesn't depend on the order in which the directory is listed.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.gif", "b.gif", "c.gif", "e.gif", "f.gif", "g.gif", "h.gif"}));
  for (const std::string& name : names) Expect_test_picture(out + "/" + name, FORMAT_GIF);
  // Several inputs into a directory, one of them failing: the others are converted.
  std::string more = Sub("more");
  err.clear();
  // The readme.txt that was merely skipped inside a folder is an error when it is named as an
  // input itself, so the status is 1. The pictures before and after it are still converted.
  EXPECT_EQ(Run({"--format", "pkm", Path("pictures/a.png"), Path("pictures/readme.txt"), Path("pictures/c.gif"),
                 more + "/"},
                &err),
            1);
  EXPECT_NE(err.find("readme.txt: not a picture"), std::string::npos) << err;
  names = List_directory(more);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.pkm", "c.pkm"}));
  Expect_test_picture(more + "/c.pkm", FORMAT_PKM);
  // A directory output needs a format.
  EXPECT_EQ(Run({in, out}, &err), 1);
  EXPECT_NE(err.find("--format"), std::string::npos);
}

TEST_F(Convert_test, SecondInputOfTheSameNameDoesNotOverwriteTheFirst) {
  std::string out = Sub("out");
  Write_picture("same.png", FORMAT_PNG);
  // Both inputs lead to out/same.pkm. The second is made plainly different, 8 x 8 pixels of one
  // colour, so the final comparison with the 37 x 23 test picture tells which of them was kept.
  Set_main_picture(8, 8, std::vector<byte>(64, 5));
  Main_page.File_format = FORMAT_GIF;
  ASSERT_EQ(Save_picture_file(Path("same.gif").c_str(), true), 0);
  std::string err;
  EXPECT_EQ(Run({"--format", "PKM", Path("same.png"), Path("same.gif"), out}, &err), 1);
  EXPECT_NE(err.find("would overwrite"), std::string::npos) << err;
  Expect_test_picture(out + "/same.pkm", FORMAT_PKM);
}

TEST_F(Convert_test, DamagedAmongSeveralGivesStatus2) {
  std::string out = Sub("out");
  Write_picture("good.gif", FORMAT_GIF);
  std::vector<byte> file = Read_file(Path("good.gif"));
  // Ten bytes off the end spoil the file but leave most of the picture, so it counts as damaged
  // and not as unreadable. With no outright failure beside it, the status of the whole run is 2.
  file.resize(file.size() - 10);
  ASSERT_TRUE(Write_file(Path("bad.gif"), file));
  std::string err;
  EXPECT_EQ(Run({"--format", "PNG", Path("good.gif"), Path("bad.gif"), out}, &err), 2);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  Expect_test_picture(out + "/good.png", FORMAT_PNG);
  EXPECT_EQ(Load(out + "/bad.png").Error, 0);
}

// The program itself, as a user runs it: exit statuses and one line of
// standard error per problem.
TEST_F(Convert_test, ProgramConvertsFromTheCommandLine) {
  // The other conversion tests call the code in this process; here the built program runs, so its
  // exit status and real standard error are tested too. 2>&1 brings that text into out.
  std::string program = std::string(VEMRA_BINARY_DIR) + "/vemra";
  if (!File_exists(program.c_str())) GTEST_SKIP() << "the program is not built";
  Write_picture("in.pkm", FORMAT_PKM);
  std::string out;
  EXPECT_EQ(Run_command("'" + program + "' --convert '" + Path("in.pkm") + "' '" + Path("out.gif") + "' 2>&1", &out),
            0);
  EXPECT_EQ(out, "");
  Expect_test_picture(Path("out.gif"), FORMAT_GIF);
  std::vector<byte> cut = Read_file(Path("out.gif"));
  cut.resize(13 + 768 + 11 + 100);  // the headers and a little data
  ASSERT_TRUE(Write_file(Path("cut.gif"), cut));
  EXPECT_EQ(Run_command("'" + program + "' --convert '" + Path("cut.gif") + "' '" + Path("cut.png") + "' 2>&1", &out),
            2);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
  EXPECT_TRUE(File_exists(Path("cut.png").c_str()));
  EXPECT_EQ(Run_command("'" + program + "' --convert '" + Path("nothing.gif") + "' '" + Path("x.png") + "' 2>&1", &out),
            1);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
  EXPECT_FALSE(File_exists(Path("x.png").c_str()));
}

// ---------------------------------------------------------------- batches
class Batch_test : public Convert_test {
 protected:
  // A tree of pictures of every kind a batch meets: true colour, indexed
  // in several formats, damaged, no picture at all, two of the same name
  // in one folder, and a subfolder.
  std::string Make_tree() {
    // Eleven files lie directly in tree: four photos, five indexed pictures, damaged.gif and
    // readme.txt. Three more are in inner. The tests below spell out the resulting names and the
    // count of 11, so a file added here has to be added there.
    std::string in = Sub("tree");
    Sub("tree/inner");
    // The photos differ in size, from 40 x 30 to 79 x 51, and in seed, so that outputs mixed up
    // between files would be noticed. The first two are also written to inner, under other names.
    for (int i = 0; i < 4; i++) {
      Png_layout png;
      png.Width = 40 + 13 * i;
      png.Height = 30 + 7 * i;
      png.Color_type = 2;
      std::vector<byte> rgb = Photo_like_rgb(png.Width, png.Height, (uint32_t)i + 1);
      png.Samples.assign(rgb.begin(), rgb.end());
      EXPECT_TRUE(Write_test_png(Path("tree/photo" + std::to_string(i) + ".png"), png));
      if (i < 2) { EXPECT_TRUE(Write_test_png(Path("tree/inner/deep" + std::to_string(i) + ".png"), png)); }
    }
    const struct {
      const char* Name;
      // c.gif and c.pcx are both here on purpose: converted to GIF they want the same output name,
      // and the second is refused.
      int Format;
    } indexed[] = {{"tree/b.pkm", FORMAT_PKM}, {"tree/c.gif", FORMAT_GIF}, {"tree/c.pcx", FORMAT_PCX},
                   {"tree/e.bmp", FORMAT_BMP}, {"tree/g.lbm", FORMAT_LBM}, {"tree/inner/h.sci", FORMAT_SCX}};
    for (const auto& p : indexed) Write_picture(p.Name, p.Format);
    std::vector<byte> cut = Read_file(Path("tree/c.gif"));
    cut.resize(cut.size() - 10);
    EXPECT_TRUE(Write_file(Path("tree/damaged.gif"), cut));
    EXPECT_TRUE(Write_file(Path("tree/readme.txt"), std::vector<byte>{'x'}));
    return in;
  }
  // Every file under `directory` with its bytes, by relative path.
  std::vector<std::pair<std::string, std::vector<byte>>> Tree(const std::string& directory) {
    // Pairs of name and bytes let two whole folders be compared with a single ==, which covers
    // missing and extra files as well as changed ones.
    std::vector<std::pair<std::string, std::vector<byte>>> files;
    for (const std::string& name : Files_in_directory(directory, true))
      files.push_back({name, Read_file(directory + "/" + name)});
    for (const std::string& name : List_directory(directory)) {
      EXPECT_NE(name[0], '.') << name;  // no temporaries
    }
    return files;
  }
};

// The run with one job sets the standard; runs with more jobs must match it in status, messages
// and files. The messages are compared as one text, so their order may not depend on which worker
// finishes first.
TEST_F(Batch_test, WorkersGiveTheOutputsMessagesAndStatusOfOneProcess) {
  std::string in = Make_tree();
  struct Run_result {
    int Status;
    std::string Err;
    std::vector<std::pair<std::string, std::vector<byte>>> Files;
  };
  // Always the same output folder, emptied: the messages name it.
  auto run = [&](const std::vector<std::string>& options) {
    Run_result r;
    std::string out = Path("out");
    // Sub keeps an existing folder as it is, so the old one is removed first; otherwise outputs of
    // the previous run could hide files that this run failed to write.
    Run_command("rm -rf '" + out + "'");
    Sub("out");
    std::vector<std::string> args = {"--format", "GIF"};
    args.insert(args.end(), options.begin(), options.end());
    // tree/c.gif is given a second time beside the folder that contains it, which makes a clash
    // between two separate arguments as well as the one within the folder.
    args.insert(args.end(), {in, Path("tree/c.gif"), out});
    r.Status = Run(args, &r.Err);
    r.Files = Tree(out);
    return r;
  };
  for (bool recursive : {false, true}) {
    std::vector<std::string> r_option = recursive ? std::vector<std::string>{"-r"} : std::vector<std::string>{};
    auto with = [&](std::vector<std::string> o) {
      o.insert(o.end(), r_option.begin(), r_option.end());
      return o;
    };
    std::string tag = recursive ? "r" : "flat";
    // The batch has both a damaged input, which alone would give 2, and refused ones, which give
    // 1. The outright failure decides the status.
    Run_result one = run(with({"-j", "1"}));
    // The damaged file and the second c.gif fail; readme.txt is passed over.
    EXPECT_EQ(one.Status, 1);
    EXPECT_NE(one.Err.find("readme.txt: skipped"), std::string::npos) << one.Err;
    EXPECT_NE(one.Err.find("c.pcx: would overwrite"), std::string::npos) << one.Err;
    EXPECT_NE(one.Err.find("tree/c.gif: would overwrite"), std::string::npos) << one.Err;
    EXPECT_NE(one.Err.find("damaged.gif: damaged"), std::string::npos) << one.Err;
    std::vector<std::string> names;
    for (const auto& f : one.Files) names.push_back(f.first);
    std::vector<std::string> expected = {"b.gif",      "c.gif",      "damaged.gif", "e.gif",     "g.gif",
                                         "photo0.gif", "photo1.gif", "photo2.gif",  "photo3.gif"};
    // Five names come before "inner/" in order, b.gif to g.gif, so the three from the subfolder go
    // in at position 5, ahead of the photos. The names are compared in the order Tree returns
    // them.
    if (recursive) expected.insert(expected.begin() + 5, {"inner/deep0.gif", "inner/deep1.gif", "inner/h.gif"});
    EXPECT_EQ(names, expected) << tag;
    // Covers the number as a separate argument, the number joined to -j, and no -j at all.
    for (const std::vector<std::string>& options : {with({"-j", "4"}), with({"-j3"}), with({})}) {
      Run_result many = run(options);
      EXPECT_EQ(many.Status, one.Status) << tag;
      EXPECT_EQ(many.Err, one.Err) << tag;
      EXPECT_TRUE(many.Files == one.Files) << tag << " " << (options.empty() ? "default" : options[0]);
    }
  }
}

TEST_F(Batch_test, AnOutputFolderInsideTheTreeIsNoInput) {
  std::string in = Make_tree(), out = Sub("tree/converted");
  std::string err;
  // Status 1 is expected even when all goes well, because the tree's c.gif and c.pcx want the same
  // output.
  EXPECT_EQ(Run({"--format", "GIF", "-r", in, out}, &err), 1) << err;
  auto first = Tree(out);
  EXPECT_EQ(Run({"--format", "GIF", "-r", in, out}, &err), 1) << err;
  EXPECT_TRUE(Tree(out) == first);  // nothing of converted/ converted again into converted/converted/
}

TEST_F(Batch_test, OptionsThatCannotBeRunAreRefused) {
  std::string in = Make_tree(), out = Sub("out");
  // The bare -j and --dither are followed by the input folder, so a path stands where their value
  // belongs and must be refused as one.
  const std::vector<std::string> refused[] = {
      {"-j", "0"}, {"-j", "two"}, {"-j"}, {"-j-1"}, {"--dither", "ordered"}, {"--dither"}, {"--reduction", "fast"}};
  for (const std::vector<std::string>& options : refused) {
    std::vector<std::string> args = {"--format", "GIF"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {in, out});
    std::string err;
    EXPECT_EQ(Run(args, &err), 1) << options[0];
    EXPECT_NE(err.find("usage"), std::string::npos) << err;
    EXPECT_TRUE(List_directory(out).empty()) << options[0];
  }
}

TEST_F(Batch_test, DitherAndReductionOptionsChooseHowTrueColourIsReduced) {
  Png_layout png;
  png.Width = 64;
  png.Height = 48;
  png.Color_type = 2;
  std::vector<byte> rgb = Photo_like_rgb(64, 48, 7);
  png.Samples.assign(rgb.begin(), rgb.end());
  ASSERT_TRUE(Write_test_png(Path("photo.png"), png));
  std::vector<std::vector<byte>> outputs;
  // The first two sets mean the same, once by default and once spelled out; the others each change
  // something. The last one also shows that the values are accepted in any letter case.
  for (const std::vector<std::string>& options :
       std::vector<std::vector<std::string>>{{},
                                             {"--dither", "fs", "--reduction", "best"},
                                             {"--dither", "none"},
                                             {"--reduction", "classic"},
                                             {"--reduction", "Classic", "--dither", "none"}}) {
    std::string out = Path("photo" + std::to_string(outputs.size()) + ".gif");
    std::vector<std::string> args = options;
    args.insert(args.end(), {Path("photo.png"), out});
    ASSERT_EQ(Convert(args), 0);
    outputs.push_back(Read_file(out));
  }
  EXPECT_TRUE(outputs[0] == outputs[1]);  // the defaults: best, dithered
  // Starts at 1 because outputs 0 and 1 are equal. The remaining four make six pairs, and each
  // must differ, or an option would have had no effect.
  for (size_t i = 1; i < outputs.size(); i++)
    for (size_t j = i + 1; j < outputs.size(); j++) EXPECT_FALSE(outputs[i] == outputs[j]) << i << " " << j;
}

// On a terminal a progress line shows how far the batch is and what it
// converts; without one (every other test here) nothing extra is written.
TEST_F(Batch_test, AProgressLineOnlyOnATerminal) {
  std::string program = std::string(VEMRA_BINARY_DIR) + "/vemra";
  if (!File_exists(program.c_str()) || Run_command("command -v script >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "the program is not built, or script(1) is missing";
  std::string in = Make_tree(), out = Sub("out");
  std::string command = "'" + program + "' --convert --format GIF -j 2 '" + in + "' '" + out + "'";
  std::string shown;
  // script runs the command on a terminal of its own, which is what makes the progress line
  // appear. The command has single quotes around its paths, so it can be put in double quotes
  // here.
  Run_command("script -qec \"" + command + "\" /dev/null", &shown);
  EXPECT_NE(shown.find("0 of 11 done, "), std::string::npos) << shown;
  // The total counts the eleven files directly in the tree, readme.txt among them; inner is left
  // out as there is no -r.
  EXPECT_NE(shown.find("10 of 11 done, "), std::string::npos) << shown;
  EXPECT_NE(shown.find("s left"), std::string::npos) << shown;
  EXPECT_NE(shown.find("photo3.png"), std::string::npos) << shown;
  // Carriage return and erase to the end of the line: the progress line is redrawn in place, and
  // no rest of a longer one stays behind.
  EXPECT_NE(shown.find("\r\033[K"), std::string::npos) << shown;
  std::string plain;
  Run_command(command + " 2>&1", &plain);
  EXPECT_EQ(plain.find(" done"), std::string::npos) << plain;
  EXPECT_EQ(plain.find('\r'), std::string::npos) << plain;
}

// The program as a process, interrupted in the middle of a batch: it ends
// by the signal, with no temporary file left and every output complete.
TEST_F(Batch_test, InterruptLeavesNoTemporaryAndNoPartialFile) {
  std::string program = std::string(VEMRA_BINARY_DIR) + "/vemra";
  if (!File_exists(program.c_str())) GTEST_SKIP() << "the program is not built";
  std::string in = Sub("many");
  Png_layout png;
  png.Width = 320;
  png.Height = 240;
  png.Color_type = 2;
  // Forty pictures are meant to keep the program busy beyond the longest delay below. Each has its
  // own seed, so no two outputs can stand in for one another.
  for (int i = 0; i < 40; i++) {
    std::vector<byte> rgb = Photo_like_rgb(png.Width, png.Height, (uint32_t)i + 10);
    png.Samples.assign(rgb.begin(), rgb.end());
    ASSERT_TRUE(Write_test_png(Path("many/p" + std::to_string(100 + i) + ".png"), png));
  }
  std::string whole = Sub("whole");
  // An undisturbed run supplies the complete outputs. After an interrupt, each file found is
  // compared with its counterpart here, so a partly written one is caught by its bytes.
  ASSERT_EQ(Run_command("'" + program + "' --convert --format GIF -j 4 '" + in + "' '" + whole + "' 2>&1"), 0);
  // One job and several are both interrupted, each early and late in the batch.
  for (const char* jobs : {"1", "3"}) {
    for (int delay_ms : {60, 250}) {
      std::string out = Sub(std::string("cut") + jobs + "_" + std::to_string(delay_ms));
      pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        // The program is started directly and not through a shell, so that pid is the program
        // itself: the signal goes to it, and waitpid gives its own way of ending.
        execl(program.c_str(), program.c_str(), "--convert", "--format", "GIF", "-j", jobs, in.c_str(), out.c_str(),
              (char*)nullptr);
        // Reached only if the program could not be started. The child must leave at once, or it
        // would go on running the tests as a second copy; 127 then fails the check of the status.
        _exit(127);
      }
      usleep((useconds_t)delay_ms * 1000);
      // The signal is sent to this one process and not to its workers, so stopping them and
      // removing their temporaries is left to the program.
      kill(pid, SIGINT);
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      // It may have finished first on a fast machine; then it ended with 0.
      EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) ||
                  (WIFEXITED(status) && WEXITSTATUS(status) == 0))
          << status;
      for (const auto& file : Tree(out)) EXPECT_TRUE(file.second == Read_file(whole + "/" + file.first)) << file.first;
    }
  }
}

}  // namespace
