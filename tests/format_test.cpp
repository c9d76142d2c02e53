// The format registry and the pixel transport: table, paths, detection,
// sinks, memory failures and atomic saving.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "files/file_io.h"
#include "files/format.h"
#include "files/formats/pkm.h"
#include "files/formats/png.h"
#include "history/backup.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "tests/support/fixtures.h"
#include "display/hooks.h"

namespace {

// Drives real files through Load_picture_file and Save_picture_file and checks the globals they
// leave behind, such as Main_page, File_error, Main_modified and the backup list. Pixel_sink
// decides where a load's pixels go, so a test that points it at a preview hook puts Picture_sink
// back afterwards. Available_memory_override makes allocations fail on demand, and -1 lifts it
// again. Save_test starts from a three-byte old file, so a kept, replaced or half-written result
// can be told apart. The File_reader test at the end has no fixture and therefore clears
// File_error itself.
class Format_test : public Files_test {};

TEST_F(Format_test, TableHoldsTheFormatsInOrder) {
  const char* names[] = {"PKM", "LBM", "GIF", "BMP", "PCX", "IMG", "SC?", "PI1", "PC1",
                         "CEL", "KCF", "PAL", "PNG", "JAS", "GPL", "HEX", "TXT", "ACT"};
  // Must hold before the loop runs, since names[n - 1] would otherwise be read past the end of the
  // array. Format numbers start at 1, and 0 stands for no format.
  ASSERT_EQ(sizeof names / sizeof names[0], (size_t)FORMAT_COUNT);
  for (int n = 1; n <= FORMAT_COUNT; n++) {
    const Format_entry* f = Format_of(n);
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->Name, names[n - 1]);
    // Besides KCF and PAL, the formats from FORMAT_JASC upwards hold only a palette, so a picture
    // format added to the table has to be numbered below FORMAT_JASC.
    EXPECT_EQ(f->Has_picture, n != FORMAT_KCF && n != FORMAT_PAL && n < FORMAT_JASC) << n;
    EXPECT_EQ(f->Has_comment, n == FORMAT_PKM || n == FORMAT_PNG) << n;
    EXPECT_TRUE(f->Test && f->Load && f->Save);
  }
  EXPECT_EQ(Format_of(0), nullptr);
  EXPECT_EQ(Format_of(FORMAT_COUNT + 1), nullptr);
  // The default extension is the first pattern: JASC palettes are ".pal".
  EXPECT_EQ(Format_extension(FORMAT_JASC), "pal");
  EXPECT_EQ(Format_extension(FORMAT_LBM), "lbm");
  EXPECT_EQ(Format_extension(0), "");
}

TEST_F(Format_test, BuildFilePath) {
  Copy_text(Main_page.Directory, "/pictures", PATH_SIZE);
  Copy_text(Main_page.File_name, "cat.png", PATH_SIZE);
  char path[600];
  Build_file_path(path, sizeof(path), false);
  EXPECT_STREQ(path, "/pictures/cat.png");
  Copy_text(Main_page.Directory, "/pictures/", PATH_SIZE);
  Build_file_path(path, sizeof(path), false);
  EXPECT_STREQ(path, "/pictures/cat.png");
  // With an empty directory no slash may be put in front, or the name would point into the root
  // directory.
  Main_page.Directory[0] = 0;
  Build_file_path(path, sizeof(path), false);
  EXPECT_STREQ(path, "cat.png");
}

TEST_F(Format_test, SavingFormReplacesTheQuestionMarkByTheWidthLetter) {
  struct Case {
    const char* Name;
    int Width;
    const char* Result;
  };
  // The letter's case does not follow the S: "a.Sc?" gives a small n. 801 is one more than the 800
  // that gives N and already falls to O.
  const Case cases[] = {{"ART.SC?", 320, "ART.SCI"},    {"art.sc?", 320, "art.sci"}, {"A.SC?", 360, "A.SCQ"},
                        {"A.SC?", 640, "A.SCF"},        {"a.Sc?", 800, "a.Scn"},     {"A.SC?", 801, "A.SCO"},
                        {"plain.png", 320, "plain.png"}};
  Copy_text(Main_page.Directory, "/d/", PATH_SIZE);
  for (const Case& c : cases) {
    Copy_text(Main_page.File_name, c.Name, PATH_SIZE);
    Main_page.Width = c.Width;
    char path[600];
    // The loading form has to be checked first, because the saving form also writes the finished
    // name back into Main_page.File_name and the question mark is then gone.
    Build_file_path(path, sizeof(path), false);
    EXPECT_EQ(std::string(path), std::string("/d/") + c.Name) << "the loading form changes nothing";
    Build_file_path(path, sizeof(path), true);
    EXPECT_EQ(std::string(path), std::string("/d/") + c.Result);
    EXPECT_STREQ(Main_page.File_name, c.Result);
  }
}

TEST_F(Format_test, FilterOfAnotherFormatFallsBackToDetection) {
  Set_main_picture(5, 4, std::vector<byte>(20, 3));
  Save_pkm(Path("pic.png").c_str());  // a PKM under a misleading name
  ASSERT_EQ(File_error, 0);
  Format_filter = FORMAT_GIF;
  // A different picture in the page, so that the 20 pixels of value 3 checked below can only have
  // come from the file.
  Set_main_picture(2, 2, std::vector<byte>(4, 0));
  ASSERT_EQ(Load_picture_file(Path("pic.png").c_str(), true), 0);
  EXPECT_EQ(Main_page.File_format, FORMAT_PKM);
  EXPECT_EQ(Main_pixels(), std::vector<byte>(20, 3));
  // The filter's own format is tried first when it accepts.
  Format_filter = FORMAT_PNG;
  // Extension and filter now both say PNG, yet the content decides and the file is still loaded as
  // PKM.
  ASSERT_EQ(Load_picture_file(Path("pic.png").c_str(), true), 0);
  EXPECT_EQ(Main_page.File_format, FORMAT_PKM);
}

TEST_F(Format_test, UnrecognisedFileShowsTheErrorBoxUnlessPreviewing) {
  Write_file(Path("junk"), std::vector<byte>(2000, 'x'));
  Set_main_picture(3, 3, std::vector<byte>(9, 4));
  // Set so that the check below can show that a failed load leaves the mark of unsaved changes
  // alone.
  Main_modified = true;
  Headless_error_boxes.clear();
  EXPECT_EQ(Load_picture_file(Path("junk").c_str(), true), 1);
  ASSERT_EQ(Headless_error_boxes.size(), 1u);
  EXPECT_EQ(Headless_error_boxes[0], "Error: Cannot load junk: not a picture in any known format");
  EXPECT_TRUE(Main_modified);
  EXPECT_EQ(Main_pixels(), std::vector<byte>(9, 4));

  // Static, because only a lambda without captures converts to the plain function pointer of the
  // hook.
  static int previewed = 0;
  Upper_hooks.Preview_sink = [](int, int, byte) { previewed++; };
  Pixel_sink = Upper_hooks.Preview_sink;
  Headless_error_boxes.clear();
  EXPECT_EQ(Load_picture_file(Path("junk").c_str(), false), 1);
  EXPECT_TRUE(Headless_error_boxes.empty());
  Pixel_sink = Picture_sink;
  EXPECT_EQ(Load_picture_file(Path("missing").c_str(), false), 1);
}

TEST_F(Format_test, PreviewLoadsAllocateNothing) {
  Set_main_picture(4, 4, std::vector<byte>(16, 2));
  Save_pkm(Path("p.pkm").c_str());
  static int prepared_width, pixels;
  // Statics outlive the test body, so they are reset here for the case that the test is repeated
  // in one process.
  prepared_width = pixels = 0;
  Upper_hooks.Preview_sink = [](int, int, byte) { pixels++; };
  Upper_hooks.Preview_prepare = [](int w, int, int64_t, int) { prepared_width = w; };
  Pixel_sink = Upper_hooks.Preview_sink;
  // A load into the page would add to the backups; the preview must leave this count as it is.
  int count = Main_backups.Count;
  EXPECT_EQ(Load_picture_file(Path("p.pkm").c_str(), false), 0);
  Pixel_sink = Picture_sink;
  EXPECT_EQ(prepared_width, 4);
  EXPECT_EQ(pixels, 16);
  EXPECT_EQ(Main_backups.Count, count);
}

TEST_F(Format_test, TruecolourPreviewGoesThroughTheThreeThreeTwoPalette) {
  Png_layout t;
  t.Width = 2;
  t.Height = 1;
  t.Color_type = 2;
  t.Samples = {255, 255, 255, 224, 64, 192};
  ASSERT_TRUE(Write_test_png(Path("t.png"), t));
  static std::vector<byte> got;
  got.clear();
  Upper_hooks.Preview_sink = [](int, int, byte c) { got.push_back(c); };
  Upper_hooks.Preview_prepare = [](int, int, int64_t, int) {};
  Pixel_sink = Upper_hooks.Preview_sink;
  EXPECT_EQ(Load_picture_file(Path("t.png").c_str(), false), 0);
  Pixel_sink = Picture_sink;
  // Red and green keep their top three bits and blue its top two. For 224, 64, 192 that is 7, 2
  // and 3, packed as 224 + 8 + 3 = 235.
  EXPECT_EQ(got, (std::vector<byte>{255, 224 | (2 << 2) | 3}));
  // The palette holds the plain truncated levels, not ones stretched to 255: entry 255 has red 7 *
  // 32 = 224 and blue 3 * 64 = 192.
  EXPECT_EQ(Main_page.Palette[255].R, 224);
  EXPECT_EQ(Main_page.Palette[255].B, 192);
  EXPECT_EQ(Main_page.Palette[1].B, 64);
  // The colours are reduced pixel by pixel, so a preview needs no triplet buffer even for a
  // true-colour file.
  EXPECT_EQ(Rgb_buffer, nullptr);
}

TEST_F(Format_test, SinksClipToTheirPicture) {
  Set_main_picture(3, 2, std::vector<byte>(6, 0));
  // Points just outside each edge and one far away. Without clipping, (3, 0) would not crash but
  // land on index 3, the first pixel of the second row, which the comparison below would show.
  for (auto p : {std::pair<int, int>{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {100000, 100000}})
    Picture_sink(p.first, p.second, 9);
  Picture_sink(2, 1, 5);
  EXPECT_EQ(Main_pixels(), (std::vector<byte>{0, 0, 0, 0, 0, 5}));
  // The brush lives on the heap, so the old one is freed before the 2 x 2 one takes its place.
  // Brush_width and Brush_height have to be changed along with it to describe the same four bytes.
  free(Brush);
  Brush = (byte*)malloc(4);
  {
    const byte v[] = {0, 0, 0, 0};
    memcpy(Brush, v, sizeof(v));
  }
  Brush_width = Brush_height = 2;
  for (auto p : {std::pair<int, int>{-1, 0}, {2, 0}, {0, 2}}) Brush_sink(p.first, p.second, 9);
  Brush_sink(1, 0, 7);
  EXPECT_EQ(std::vector<byte>(Brush, Brush + 4), (std::vector<byte>{0, 7, 0, 0}));
}

TEST_F(Format_test, NoMemoryForTheNewPageLeavesThePage) {
  Set_main_picture(40, 4, std::vector<byte>(160, 6));
  Save_pkm(Path("p.pkm").c_str());
  // A PNG whose decoded rows fit in memory but whose page does not.
  Png_layout t;
  t.Width = t.Height = 1000;
  t.Samples.assign(1000 * 1000, 1);
  // The samples are all 1, so the palette needs a second entry for that index to be valid.
  t.Palette.assign(2, Rgb{9, 9, 9});
  ASSERT_TRUE(Write_test_png(Path("p.png"), t));
  struct Case {
    const char* Name;
    int64_t Memory;
  };
  // The first case has no memory at all. In the second, 1500000 bytes hold the 1000000 pixels once
  // but not twice, so the load gets through decoding and fails later, at the page.
  for (const Case& c : {Case{"p.pkm", 0}, Case{"p.png", 262144 + 1500000}}) {
    // Set anew for each case, so that the second one does not pass on what the first left behind.
    Set_main_picture(3, 3, std::vector<byte>(9, 1));
    Out_of_memory_notices = 0;
    Available_memory_override = c.Memory;
    EXPECT_EQ(Load_picture_file(Path(c.Name).c_str(), true), 1) << c.Name;
    Available_memory_override = -1;
    EXPECT_EQ(Out_of_memory_notices, 1) << c.Name;
    // The size still matches the pixels.
    EXPECT_EQ(Main_page.Width, 3) << c.Name;
    EXPECT_EQ(Main_page.Height, 3) << c.Name;
    EXPECT_EQ(Main_pixels(), std::vector<byte>(9, 1)) << c.Name;
  }
}

TEST_F(Format_test, NoMemoryForTheTruecolourBufferKeepsThePreviousPage) {
  byte* pixels = Main_page.Pixels;
  int count = Main_backups.Count;
  // Room for a 100 x 100 page, not for its 30000-byte triplet buffer.
  Available_memory_override = 285000;
  // Both allocations have to succeed before the current page is given up; the pointer, width and
  // backup count below show that nothing was exchanged.
  Prepare_picture(100, 100, 1000, FORMAT_PNG | TRUE_COLOR);
  EXPECT_EQ(File_error, 1);
  EXPECT_EQ(Out_of_memory_notices, 1);
  EXPECT_EQ(Main_page.Pixels, pixels);
  EXPECT_EQ(Main_page.Width, 8);
  EXPECT_EQ(Main_backups.Count, count);
  EXPECT_FALSE(Rgb_buffer_used);
  // With the room, both come.
  Available_memory_override = -1;
  Prepare_picture(100, 100, 1000, FORMAT_PNG | TRUE_COLOR);
  EXPECT_EQ(File_error, 0);
  EXPECT_TRUE(Rgb_buffer_used);
  EXPECT_NE(Rgb_buffer, nullptr);
  EXPECT_EQ(Main_page.Width, 100);
  // The last pixel: 3 * (99 * 100 + 99) + 2 = 29999 is the final byte of the 30000-byte buffer.
  // The next call is one column too far and has to be dropped.
  Rgb_buffer_sink(99, 99, 1, 2, 3);
  Rgb_buffer_sink(100, 0, 9, 9, 9);
  EXPECT_EQ(Rgb_buffer[3 * (99 * 100 + 99) + 2], 3);
  // Prepare_picture was called directly, so the buffer is still there and the test has to release
  // it. Pointer and flag are cleared together, or later code would take the freed buffer for a
  // live one.
  free(Rgb_buffer);
  Rgb_buffer = nullptr;
  Rgb_buffer_used = false;
}

// ---------------------------------------------------------------- saving
class Save_test : public Files_test {
 protected:
  // The base fixture comes first, as it provides the directory and page used here. Mode 0640
  // differs from the 0644 a new file gets under the usual mask, so a lost mode shows up.
  void SetUp() override {
    Files_test::SetUp();
    Set_main_picture(40, 30, F_picture(40, 30));
    Old = std::vector<byte>{'o', 'l', 'd'};
    Write_file(Path("pic.png"), Old);
    chmod(Path("pic.png").c_str(), 0640);
  }
  std::vector<byte> Old;
};

TEST_F(Save_test, SuccessReplacesTheFileAndKeepsItsMode) {
  for (int format : {FORMAT_PKM, FORMAT_PNG}) {
    Main_page.File_format = (byte)format;
    ASSERT_EQ(Save_picture_file(Path("pic.png").c_str(), true), 0);
    EXPECT_NE(Read_file(Path("pic.png")), Old);
    // The listing also proves that no temporary file stays behind after a successful save.
    EXPECT_EQ(List_directory(Dir), std::vector<std::string>{"pic.png"});
    struct stat st;
    ASSERT_EQ(stat(Path("pic.png").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
  }
}

TEST_F(Save_test, NewFileGetsTheUsualMode) {
  // The mask belongs to the whole process, so it is fixed to get 0666 & ~022 = 0644 whatever the
  // caller's setting, and restored before anything is checked.
  mode_t mask = umask(022);
  Save_png(Path("new.png").c_str());
  umask(mask);
  struct stat st;
  ASSERT_EQ(stat(Path("new.png").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(Save_test, WriteFailureLeavesTheOldFileAndNoTemporary) {
  // Files may not grow past 4 KiB: the write fails half-way.
  struct rlimit old_limit;
  getrlimit(RLIMIT_FSIZE, &old_limit);
  // By default SIGXFSZ ends the process. Ignored, it lets the write return an error that the saver
  // can report.
  void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
  // 40000 bytes of noise hardly compress, so both formats have to grow past the 4096-byte limit.
  // The generator's state must not start at 0, because shifts and exclusive-ors would keep it
  // there.
  std::vector<byte> noise(200 * 200);
  uint32_t state = 12345;
  for (byte& b : noise) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    b = (byte)state;
  }
  Set_main_picture(200, 200, noise);
  for (int format : {FORMAT_PKM, FORMAT_PNG}) {
    Main_page.File_format = (byte)format;
    Headless_error_boxes.clear();
    Main_modified = true;
    // Only the soft limit is lowered. An unprivileged process could not raise a lowered hard limit
    // again.
    struct rlimit small = old_limit;
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    int result = Save_picture_file(Path("pic.png").c_str(), true);
    // Lifted straight after the save, since the limit holds for every file the process writes,
    // including a test report.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    EXPECT_EQ(result, 1) << format;
    EXPECT_EQ(Read_file(Path("pic.png")), Old) << format;
    EXPECT_EQ(List_directory(Dir), std::vector<std::string>{"pic.png"}) << format;
    EXPECT_EQ(Headless_error_boxes,
              std::vector<std::string>{"Error: Cannot save pic.png: cannot write: file too large"});
    EXPECT_TRUE(Main_modified);
    // And no file where there was none.
    setrlimit(RLIMIT_FSIZE, &small);
    Save_picture_file(Path("other.png").c_str(), true);
    setrlimit(RLIMIT_FSIZE, &old_limit);
    EXPECT_FALSE(File_exists(Path("other.png").c_str()));
  }
  signal(SIGXFSZ, old_handler);
}

TEST_F(Save_test, KeepOldFileHookRunsBeforeTheReplace) {
  static std::string kept;
  static bool allow;
  // The hook receives the full target path, and returning false vetoes the save: the result is 1,
  // the old file stays and no temporary is left.
  Upper_hooks.Keep_old_file = [](const char* target) {
    kept = target;
    return allow;
  };
  allow = false;
  Main_page.File_format = FORMAT_PNG;
  EXPECT_EQ(Save_picture_file(Path("pic.png").c_str(), true), 1);
  EXPECT_EQ(kept, Path("pic.png"));
  EXPECT_EQ(Read_file(Path("pic.png")), Old);
  EXPECT_EQ(List_directory(Dir).size(), 1u);
  allow = true;
  EXPECT_EQ(Save_picture_file(Path("pic.png").c_str(), true), 0);
  EXPECT_NE(Read_file(Path("pic.png")), Old);
  // No hook call when nothing is replaced.
  kept.clear();
  EXPECT_EQ(Save_picture_file(Path("fresh.png").c_str(), true), 0);
  EXPECT_EQ(kept, "");
}

TEST_F(Save_test, SavingThroughALinkReplacesItsTarget) {
  // The link text is relative and is resolved from the link's own directory, so it names the
  // pic.png beside it.
  ASSERT_EQ(symlink("pic.png", Path("link.png").c_str()), 0);
  Main_page.File_format = FORMAT_PNG;
  ASSERT_EQ(Save_picture_file(Path("link.png").c_str(), true), 0);
  struct stat st;
  // lstat looks at the link itself; stat would follow it and could not tell whether it was
  // overwritten by a plain file.
  ASSERT_EQ(lstat(Path("link.png").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(Read_test_png(Path("pic.png")).Pixels, F_picture(40, 30));
}

TEST_F(Save_test, UnwritableDirectoryFails) {
  Main_page.File_format = FORMAT_PKM;
  EXPECT_EQ(Save_picture_file(Path("no/such/dir/a.pkm").c_str(), true), 1);
}

TEST(File_reader, ReadsAcrossBufferBoundariesAndReportsTheEnd) {
  // Two full buffers and 17 bytes more, so the reader has to refill at both boundaries and then
  // cope with a short last block.
  std::vector<byte> data(FILE_BUFFER_SIZE * 2 + 17);
  // i * 7 alone repeats every 256 bytes, and a block read twice or skipped could then look right.
  // Adding i / 251 shifts the pattern from one stretch to the next.
  for (size_t i = 0; i < data.size(); i++) data[i] = (byte)(i * 7 + i / 251);
  FILE* f = fmemopen(data.data(), data.size(), "rb");
  ASSERT_NE(f, nullptr);
  File_error = 0;
  ASSERT_TRUE(Open_reader(f));
  bool same = true;
  for (size_t i = 0; i < data.size(); i++) same &= Read_byte() == data[i];
  EXPECT_TRUE(same);
  EXPECT_EQ(File_error, 0);
  // Reading the last byte is no error; only the read after it sets File_error to 2.
  Read_byte();
  EXPECT_EQ(File_error, 2);
  // The reader goes first, while its stream is still open. The stream belongs to the test, which
  // closes it itself.
  Close_reader();
  fclose(f);
}

}  // namespace
