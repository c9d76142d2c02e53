// The load and save commands: backup names and files, the video mode that
// suits a picture, the brush from a file, dropped files, and saves that fail
// or are refused, driven with queued input.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/settings.h"
#include "display/input.h"
#include "display/screen.h"
#include "drawing/effects.h"
#include "drawing/paintbrush.h"
#include "gui/file_commands.h"
#include "palette/reduction.h"
#include "files/file_io.h"
#include "files/file_selector.h"
#include "files/format.h"
#include "gui/window.h"
#include "platform/headless.h"
#include "tests/support/fixtures.h"
#include "tests/support/harness.h"
#include "tests/support/session.h"
#include "display/hooks.h"

namespace {

// The extension replaced runs from the first dot of the file name, but not from a leading one:
// PIC.OLD.GIF gives PIC.BAK, while .hidden.png keeps its first dot. A dot in the directory, as in
// /d.x, does not count. The new extension is upper case unless the stem holds a lower-case letter,
// so 123 gives 123.BAK and Pic gives Pic.bak.
TEST(Backup_names, FollowTheCaseOfTheNameBeforeThem) {
  struct {
    const char* Path;
    const char* Backup;
  } cases[] = {
      {"/d/PIC.GIF", "/d/PIC.BAK"},         {"/d/pic.gif", "/d/pic.bak"}, {"/d/PIC.OLD.GIF", "/d/PIC.BAK"},
      {"/d/Pic.GIF", "/d/Pic.bak"},         {"/d/123.GIF", "/d/123.BAK"}, {"/d.x/notes", "/d.x/notes.bak"},
      {"/d/.hidden.png", "/d/.hidden.bak"}, {"/d/PIC.BAK", "/d/PIC.BAK"}, {"rel.png", "rel.bak"},
  };
  for (auto& c : cases) {
    char out[PATH_SIZE];
    Backup_file_name(c.Path, out, sizeof out);
    EXPECT_STREQ(out, c.Backup) << c.Path;
  }
}

class Backup_files : public Files_test {};

TEST_F(Backup_files, AnOlderBackupIsReplacedAndTheFileKept) {
  ASSERT_TRUE(Write_file(Path("PIC.GIF"), {1, 2, 3}));
  ASSERT_TRUE(Write_file(Path("PIC.BAK"), {9}));
  // The file must still stand under its own name afterwards, so a plain rename to PIC.BAK would
  // not do. The old backup's byte 9 has to be gone.
  ASSERT_TRUE(Make_backup_file(Path("PIC.GIF").c_str()));
  EXPECT_EQ(Read_file(Path("PIC.BAK")), (std::vector<byte>{1, 2, 3}));
  EXPECT_EQ(Read_file(Path("PIC.GIF")), (std::vector<byte>{1, 2, 3}));
  EXPECT_EQ(List_directory(Dir).size(), 2u);  // no temporary left behind
}

TEST_F(Backup_files, TheBackupFileItselfMakesNone) {
  ASSERT_TRUE(Write_file(Path("PIC.BAK"), {4}));
  // True although nothing is done: the backup name of PIC.BAK is PIC.BAK itself, and a save over
  // it must not be stopped for that.
  EXPECT_TRUE(Make_backup_file(Path("PIC.BAK").c_str()));
  EXPECT_EQ(List_directory(Dir), (std::vector<std::string>{"PIC.BAK"}));
}

TEST_F(Backup_files, SavingOverAFileKeepsTheOldOneAsBackup) {
  Set_main_picture(8, 8, F_picture(8, 8));
  Copy_text(Main_page.File_name, "pic.png", PATH_SIZE);
  ASSERT_TRUE(Write_file(Path("pic.png"), {7, 7}));
  ASSERT_TRUE(Write_file(Path("pic.bak"), {6}));
  // The hook is a global, so it is set just around the save and cleared after it. Left set, it
  // would make backups in later tests of the same process.
  Upper_hooks.Keep_old_file = Make_backup_file;
  // A null path saves under the page's own names, which is why File_name is filled in first.
  EXPECT_EQ(Save_picture_file(nullptr, true), 0);
  Upper_hooks.Keep_old_file = nullptr;
  EXPECT_EQ(Read_file(Path("pic.bak")), (std::vector<byte>{7, 7}));
  // More than the 8 bytes of a PNG signature, so the two old bytes have given way to a written
  // picture.
  EXPECT_GT(Read_file(Path("pic.png")).size(), 8u);
}

TEST_F(Backup_files, AFailedSaveMakesNoBackup) {
  Set_main_picture(8, 8, F_picture(8, 8));
  Copy_text(Main_page.File_name, "pic.png", PATH_SIZE);
  ASSERT_TRUE(Write_file(Path("pic.png"), {7, 7}));
  // GIF keeps its width in 16 bits, at most 65535, so 70000 columns cannot be stored.
  Set_main_picture(70000, 1, std::vector<byte>(70000, 3));
  Main_page.File_format = FORMAT_GIF;  // too wide for GIF: the save fails
  Upper_hooks.Keep_old_file = Make_backup_file;
  EXPECT_EQ(Save_picture_file(Path("pic.png").c_str(), true), 1);
  Upper_hooks.Keep_old_file = nullptr;
  // Neither pic.bak nor a half-written file may remain: a failed save has to leave the directory
  // as it found it.
  EXPECT_EQ(List_directory(Dir), (std::vector<std::string>{"pic.png"}));
  EXPECT_EQ(Read_file(Path("pic.png")), (std::vector<byte>{7, 7}));
}

// At the limit there is no room for a suffix: a temporary file named by adding to this name could
// not be created, and both the save and the backup would fail.
TEST_F(Backup_files, TheLongestFileNameIsSavedOverWithItsBackup) {
  std::string name = std::string(251, 'p') + ".png";  // 255 bytes, the most a name may have
  Set_main_picture(8, 8, F_picture(8, 8));
  ASSERT_TRUE(Write_file(Path(name), {7, 7}));
  Upper_hooks.Keep_old_file = Make_backup_file;
  EXPECT_EQ(Save_picture_file(Path(name).c_str(), true), 0);
  Upper_hooks.Keep_old_file = nullptr;
  EXPECT_EQ(Read_file(Path(std::string(251, 'p') + ".bak")), (std::vector<byte>{7, 7}));
  EXPECT_GT(Read_file(Path(name)).size(), 8u);
  EXPECT_EQ(List_directory(Dir).size(), 2u);
}

// Picks modes from a table with known states, so the answers do not depend on what the display
// offers.
class Video_mode_choice : public Files_test {
 protected:
  void SetUp() override {
    Files_test::SetUp();
    Build_video_modes();
    // State 0 makes every mode eligible; the tests then close some by setting other values.
    for (Video_mode& m : Video_modes) m.State = 0;
    Current_video_mode = VIDEO_MODE_640_480;
  }
  // All four inputs are set again on each call because Best_video_mode also writes
  // File_screen_width and File_screen_height. A file size of 0 x 0 means that none is known, and
  // the picture's size decides.
  int Best(int file_w, int file_h, int w, int h) {
    File_screen_width = file_w;
    File_screen_height = file_h;
    Main_page.Width = w;
    Main_page.Height = h;
    return Best_video_mode();
  }
};

TEST_F(Video_mode_choice, TheSmallestModeThatHoldsThePicture) {
  EXPECT_EQ(Best(0, 0, 320, 200), 0);
  EXPECT_EQ(Best(0, 0, 640, 480), VIDEO_MODE_640_480);
  EXPECT_EQ(Best(0, 0, 800, 600), 58);
  EXPECT_EQ(Best(0, 0, 2000, 1000), 60);
  // 644 is 4 over 640 and 482 is 2 over 480, both inside the tolerance, so no larger mode is
  // taken.
  EXPECT_EQ(Best(0, 0, 644, 482), VIDEO_MODE_640_480);  // within 8 and 4 pixels
  // The file's screen size first, raised to 320 x 200 and stored back.
  EXPECT_EQ(Best(100, 50, 800, 600), 0);
  EXPECT_EQ(File_screen_width, 320);
  EXPECT_EQ(File_screen_height, 200);
  // With 2 the picture's 800 x 600 counts instead of the file's 100 x 50, and the size stored back
  // follows it.
  Settings.Set_resolution_according_to = 2;
  EXPECT_EQ(Best(100, 50, 800, 600), 58);
  EXPECT_EQ(File_screen_width, 800);
}

TEST_F(Video_mode_choice, TheLargestThatFitsWhenNoneHoldsIt) {
  for (int i = 58; i <= 60; i++) Video_modes[i].State = 0x80;  // not offered
  // With 58 to 60 closed no mode holds 1000 x 700, so the picture will be larger than the screen.
  EXPECT_EQ(Best(0, 0, 1000, 700), 57);
  for (Video_mode& m : Video_modes) m.State = 3;  // all unsupported
  // With no mode usable at all the answer is still a valid index, the 640 x 480 mode that SetUp
  // made current.
  EXPECT_EQ(Best(0, 0, 1000, 700), VIDEO_MODE_640_480);
}

// ---------------------------------------------------------------- commands with input

const int WX = (640 - 310) / 2, WY = (480 - 190) / 2;

// Runs whole commands on the headless display. A command returns only when it is finished, so each
// test queues the keys first, in the order in which the windows will ask for them, and then calls
// the command.
class Command_session : public ::testing::Test {
 protected:
  void SetUp() override {
    Harness_start();
    // The name ends in a separator: the tests append file names to Dir directly.
    Dir = Harness_temporary_directory();
    Copy_text(Selector_directory, Dir.c_str(), PATH_SIZE);
    Copy_text(Main_page.Directory, Dir.c_str(), PATH_SIZE);
    // The brush has a selector state of its own. The copy comes before the directory is set, since
    // it would overwrite it.
    Brush_file.Selector = Spare_selector;
    Copy_text(Brush_file.Selector.Directory, Dir.c_str(), PATH_SIZE);
    Copy_text(Brush_file.Directory, Dir.c_str(), PATH_SIZE);
    // List position, format filter and error list are globals that would otherwise carry over from
    // the test before.
    List_first = List_line = 0;
    Format_filter = 0;
    Headless_error_boxes.clear();
  }
  void TearDown() override {
    Harness_stop();
    Run_command("rm -rf '" + Dir + "'");
  }
  // A PNG of w x h in the current palette, all colour `c`.
  void Picture_file(const std::string& name, int w, int h, int c) {
    Png_layout png;
    png.Width = w;
    png.Height = h;
    png.Samples.assign((size_t)w * h, c);
    png.Palette.assign(Main_page.Palette, Main_page.Palette + 256);
    // Only this entry differs from the page's palette; its green of 200 shows later whether the
    // file's palette was taken.
    png.Palette[c] = Rgb{10, 200, 30};
    ASSERT_TRUE(Write_test_png(Dir + name, png));
  }
  // Types `name` into the selector's file name field and confirms it.
  static void Type_name(const std::string& name) { Type_selector_name(name); }
  std::string Dir;
};

TEST_F(Command_session, ABrushFromA40By30PictureHangsFromItsMiddle) {
  Picture_file("brush.png", 40, 30, 5);
  int width = Main_page.Width, height = Main_page.Height;
  Palette before;
  memcpy(before, Main_page.Palette, sizeof before);
  Type_name("brush.png");
  Harness_tap('N');  // keep the page's palette
  Load_brush();
  EXPECT_EQ(Brush_width, 40);
  EXPECT_EQ(Brush_height, 30);
  // Half of each side: 40 / 2 = 20 and 30 / 2 = 15.
  EXPECT_EQ(Brush_offset_x, 20);
  EXPECT_EQ(Brush_offset_y, 15);
  EXPECT_EQ(Brush[0], 5);
  EXPECT_EQ(Tiling_offset_x, 0);
  EXPECT_EQ(Paintbrush_shape, COLOR_BRUSH);
  EXPECT_EQ(Main_page.Width, width);
  EXPECT_EQ(Main_page.Height, height);
  EXPECT_EQ(memcmp(before, Main_page.Palette, sizeof before), 0);
  // The sink is global and must be Picture_sink again once the brush is in, or the pixels of the
  // next picture would go elsewhere.
  EXPECT_EQ(Pixel_sink, Picture_sink);
  // The brush's names went to Brush_file; the page kept its own.
  EXPECT_STREQ(Brush_file.File_name, "brush.png");
  EXPECT_STREQ(Main_page.File_name, "Untitled.png");
}

TEST_F(Command_session, ABrushTooBigForMemoryBecomesOnePixelOfTheForeColour) {
  Picture_file("huge.png", 1500, 1000, 5);
  Type_name("huge.png");
  Harness_tap('N');
  // Queued after the N because the palette question comes before the brush's memory is asked for.
  Harness_tap(27);                               // the error window: too large for the memory
  Available_memory_override = 262144 + 1000000;  // less than the 1.5 million bytes
  Load_brush();
  // -1 lifts the override, which would otherwise limit the tests that follow.
  Available_memory_override = -1;
  ASSERT_EQ(Brush_width, 1);
  EXPECT_EQ(Brush_height, 1);
  // The failed load leaves a usable brush of one pixel, not an empty one or the rest of the old.
  EXPECT_EQ(Brush[0], Fore_color);
  EXPECT_EQ(Brush_offset_x, 0);
  EXPECT_EQ(Brush_offset_y, 0);
  EXPECT_EQ(Pixel_sink, Picture_sink);
}

// A true-colour brush loaded without its palette takes the nearest colours
// of the page's palette, which stays as it was.
TEST_F(Command_session, ATrueColourBrushWithoutItsPaletteMatchesThePagesColours) {
  for (int i = 0; i < 256; i++) Main_page.Palette[i] = Rgb{byte(i), byte(i), byte(i)};
  // Among the greys, 77 and 99 are the only close matches. Pure red is 5, 10 and 10 away from
  // entry 77, while every grey misses it by at least 128 in some component.
  Main_page.Palette[77] = Rgb{250, 10, 10};
  Main_page.Palette[99] = Rgb{10, 10, 250};
  Palette before;
  memcpy(before, Main_page.Palette, sizeof before);
  Png_layout png;
  png.Width = 2;
  png.Height = 1;
  // Colour type 2 is PNG's true colour with three samples a pixel, so the six samples below make
  // two pixels, red and blue.
  png.Color_type = 2;
  png.Samples = {255, 0, 0, 0, 0, 255};
  ASSERT_TRUE(Write_test_png(Dir + "rgb.png", png));
  Type_name("rgb.png");
  Harness_tap('N');
  Load_brush();
  ASSERT_EQ(Brush_width, 2);
  EXPECT_EQ(Brush[0], 77);
  EXPECT_EQ(Brush[1], 99);
  EXPECT_EQ(memcmp(before, Main_page.Palette, sizeof before), 0);
  // The reducer is a global function pointer; it has to be the usual one again after the load, so
  // that later true-colour pictures are reduced as before.
  EXPECT_EQ(True_color_reduction, Reduce_true_color);
}

TEST_F(Command_session, YesTakesThePaletteOfTheBrush) {
  Picture_file("brush.png", 6, 4, 5);
  Type_name("brush.png");
  Harness_tap('Y');
  Load_brush();
  EXPECT_EQ(Brush_offset_x, 3);
  EXPECT_EQ(Brush_offset_y, 2);
  // The green that Picture_file gave entry 5, now in the page's palette.
  EXPECT_EQ(Main_page.Palette[5].G, 200);
}

TEST_F(Command_session, SavingTheBrushWritesItsOwnSize) {
  Picture_file("brush.png", 40, 30, 5);
  int width = Main_page.Width;
  Type_name("brush.png");
  Harness_tap('N');
  Load_brush();
  // Typed without an extension; the saved name gets .png, and it is recorded in Brush_file and not
  // in the page.
  Type_name("copy");
  Save_brush();
  Read_png_result png = Read_test_png(Dir + "copy.png");
  ASSERT_TRUE(png.Ok);
  EXPECT_EQ(png.Width, 40);
  EXPECT_EQ(png.Height, 30);
  EXPECT_EQ(png.Pixels[0], 5);
  EXPECT_EQ(Main_page.Width, width);
  EXPECT_STREQ(Brush_file.File_name, "copy.png");
  EXPECT_STREQ(Main_page.File_name, "Untitled.png");
}

TEST_F(Command_session, LoadingAPictureTakesItsNames) {
  Picture_file("pic.png", 50, 40, 5);
  Type_name("pic.png");
  Load_picture();
  EXPECT_EQ(Main_page.Width, 50);
  EXPECT_EQ(Main_page.Height, 40);
  EXPECT_EQ(Main_page.Pixels[0], 5);
  EXPECT_STREQ(Main_page.File_name, "pic.png");
  EXPECT_EQ(std::string(Main_page.Directory), Dir);
  EXPECT_EQ(Main_page.File_format, FORMAT_PNG);
  EXPECT_FALSE(Main_modified);
  EXPECT_EQ(Headless_window_title, "pic.png - Vemra");
  // A control character in a name shows escaped, as in the messages.
  Picture_file("a\x1b[2Jb.png", 50, 40, 5);
  // Dropped, not typed: the byte 0x1b is 27, the key that stands for Escape in these tests.
  Open_dropped_file((Dir + "a\x1b[2Jb.png").c_str());
  EXPECT_EQ(Headless_window_title, "a\\x1B[2Jb.png - Vemra");
}

TEST_F(Command_session, NoToDiscardKeepsTheModifiedPage) {
  Picture_file("pic.png", 50, 40, 5);
  int width = Main_page.Width;
  // Set by hand, since the question about discarding is put only for a modified page.
  Main_modified = true;
  Type_name("pic.png");
  // The answer follows the name in the queue: the question comes after the file is chosen.
  Harness_tap('N');
  Load_picture();
  EXPECT_EQ(Main_page.Width, width);
  EXPECT_STREQ(Main_page.File_name, "Untitled.png");
  EXPECT_TRUE(Main_modified);
}

TEST_F(Command_session, AFileThatIsNoPictureKeepsThePagesNames) {
  ASSERT_TRUE(Write_file(Dir + "notes.txt", {'h', 'i'}));
  Type_name("notes.txt");
  Harness_tap(27);  // the error window's Escape
  Load_picture();
  EXPECT_STREQ(Main_page.File_name, "Untitled.png");
  // Comparing the whole list also shows that just one window opened.
  EXPECT_EQ(Headless_error_boxes,
            std::vector<std::string>{"Error: Cannot load notes.txt: not a picture in any known format"});
}

TEST_F(Command_session, APaletteFileChangesOnlyThePalette) {
  std::vector<byte> colours(768);
  // 768 raw bytes are 256 entries of three components. The product wraps at 256, so 37 gives 3;
  // neighbours always differ, and a shifted or swapped component would show.
  for (int i = 0; i < 768; i++) colours[i] = (byte)(i * 7);
  ASSERT_TRUE(Write_file(Dir + "colours.pal", colours));
  int width = Main_page.Width;
  Type_name("colours.pal");
  Load_picture();
  EXPECT_EQ(memcmp(Main_page.Palette, colours.data(), 768), 0);
  EXPECT_EQ(Main_page.Width, width);
  EXPECT_STREQ(Main_page.File_name, "Untitled.png");
  EXPECT_EQ(Main_page.File_format, FORMAT_PNG);
  // The new palette is an unsaved change to the picture, so the page counts as modified although
  // its names and format stay.
  EXPECT_TRUE(Main_modified);
}

TEST_F(Command_session, SavingUnderANewNameWithTheFormatsExtension) {
  // The filter chosen in the selector decides the format written and the extension added, over the
  // page's own PNG.
  Format_filter = FORMAT_PKM;
  Type_name("drawing");
  Save_picture();
  EXPECT_STREQ(Main_page.File_name, "drawing.pkm");
  EXPECT_EQ(Main_page.File_format, FORMAT_PKM);
  // Reading the file back shows that it really is a picture and not just a file of the right name.
  EXPECT_EQ(Load_picture_file((Dir + "drawing.pkm").c_str(), false), 0);
}

TEST_F(Command_session, AFailedSaveKeepsTheNamesAndLeavesNoFile) {
  Set_main_picture(70000, 1, std::vector<byte>(70000, 3));
  Main_page.File_format = FORMAT_PNG;
  Format_filter = FORMAT_GIF;  // too wide for GIF: the save fails
  Type_name("drawing");
  Harness_tap(27);
  Save_picture();
  // Names and format are taken over only after a successful save, so the page still refers to what
  // it was before.
  EXPECT_STREQ(Main_page.File_name, "Untitled.png");
  EXPECT_EQ(Main_page.File_format, FORMAT_PNG);
  EXPECT_FALSE(File_exists((Dir + "drawing.gif").c_str()));
  EXPECT_EQ(Headless_error_boxes.size(), 1u);
}

TEST_F(Command_session, QuickSaveOverAFileWithBackupOn) {
  Settings.Backup = 1;
  Copy_text(Main_page.File_name, "PIC.PNG", PATH_SIZE);
  ASSERT_TRUE(Write_file(Dir + "PIC.PNG", {1, 2}));
  ASSERT_TRUE(Write_file(Dir + "PIC.BAK", {3}));
  Harness_tap('Y');  // "Erase old file ?"
  // No name is typed: the quick save goes straight to the page's own directory and file name.
  Quick_save();
  EXPECT_EQ(Read_file(Dir + "PIC.BAK"), (std::vector<byte>{1, 2}));
  EXPECT_EQ(Load_picture_file((Dir + "PIC.PNG").c_str(), false), 0);

  // Saving the backup file itself makes no further backup.
  Copy_text(Main_page.File_name, "PIC.BAK", PATH_SIZE);
  // PIC.BAK exists, so the question about the old file comes again and needs its own answer.
  Harness_tap('Y');
  Quick_save();
  EXPECT_EQ(List_directory(Dir).size(), 2u);
  // The earlier bytes 1 and 2 are replaced by a picture, and it loads in spite of the .BAK
  // extension.
  EXPECT_EQ(Load_picture_file((Dir + "PIC.BAK").c_str(), false), 0);
}

TEST_F(Command_session, QuickSaveAnsweredNoLeavesTheFile) {
  Settings.Backup = 1;
  ASSERT_TRUE(Write_file(Dir + "Untitled.png", {1, 2}));
  Harness_tap('N');
  Quick_save();
  EXPECT_EQ(Read_file(Dir + "Untitled.png"), (std::vector<byte>{1, 2}));
  // The answer comes before the backup is made: a No leaves neither PNG nor .bak behind.
  EXPECT_EQ(List_directory(Dir).size(), 1u);
}

TEST_F(Command_session, ADroppedFileBecomesThePage) {
  // A second directory, so that the check on Main_page.Directory can tell a taken-over path from
  // the one SetUp set. TearDown removes only Dir, so this one is removed at the end of the test.
  std::string other = Harness_temporary_directory();
  Png_layout png;
  png.Width = 30;
  png.Height = 20;
  png.Samples.assign(600, 4);
  png.Palette.assign(Main_page.Palette, Main_page.Palette + 256);
  ASSERT_TRUE(Write_test_png(other + "dropped.png", png));
  Open_dropped_file((other + "dropped.png").c_str());
  EXPECT_EQ(Main_page.Width, 30);
  EXPECT_STREQ(Main_page.File_name, "dropped.png");
  EXPECT_EQ(std::string(Main_page.Directory), other);
  // An unreadable one leaves the page and its names alone.
  ASSERT_TRUE(Write_file(other + "junk.bin", {0, 1, 2}));
  Harness_tap(27);
  Open_dropped_file((other + "junk.bin").c_str());
  EXPECT_STREQ(Main_page.File_name, "dropped.png");
  EXPECT_EQ(Main_page.Width, 30);
  Run_command("rm -rf '" + other + "'");
}

TEST_F(Command_session, ReloadReadsThePagesFileAgain) {
  Picture_file("pic.png", 12, 10, 6);
  // The name is set directly and no key is queued, so the reload must work from the page's names
  // without opening the selector.
  Copy_text(Main_page.File_name, "pic.png", PATH_SIZE);
  Reload_picture();
  EXPECT_EQ(Main_page.Width, 12);
  EXPECT_EQ(Main_page.Pixels[0], 6);
  EXPECT_FALSE(Main_modified);
}

}  // namespace
