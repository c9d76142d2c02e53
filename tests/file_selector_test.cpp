// The file selector: list keys and placement, reading, filtering and
// sorting a directory, the texts of the information area, the preview
// steps, the type-ahead search, and the window itself driven with queued
// input (going up, typed names, delete, the preview box, type-ahead).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/settings.h"
#include "display/input.h"
#include "display/screen.h"
#include "gui/file_commands.h"
#include "gui/file_selector_window.h"
#include "files/format.h"
#include "files/formats/palette_files.h"
#include "gui/window.h"
#include "palette/color_match.h"
#include "platform/headless.h"
#include "tests/support/fixtures.h"
#include "tests/support/harness.h"
#include "display/status.h"
#include "display/hooks.h"
#include "platform/hooks.h"

namespace {

// Raw key codes, as Harness_tap and List_move take them. Keys used less often appear below as bare
// numbers: 8 Backspace, 13 Enter, 27 Esc, 46 Delete.
enum { UP = 38, DOWN = 40, PAGE_UP = 33, PAGE_DOWN = 34, HOME = 36, END = 35 };

// First is the index of the entry at the top of the visible part and Line the highlight's offset
// from it, so First + Line is the highlighted entry. The Want_ fields hold the same pair after the
// key.
struct Move_case {
  int Count, First, Line, Key;
  int Want_first, Want_line;
};

// The list shows ten lines, so with 25 entries First stops at 25 - 10 = 15. Page Down first takes
// the highlight to the bottom line (0/3 to 0/9). From there it scrolls by nine, keeping one old
// line in view: 0/9 to 9/9, then 15/9, since 18 is past the limit. Page Up mirrors this at the top
// line: 15/4 to 15/0 to 6/0 to 0/0.
TEST(Selector_list, KeysMoveTheHighlight) {
  const Move_case cases[] = {
      // Three entries.
      {3, 0, 0, PAGE_DOWN, 0, 2},
      {3, 0, 0, END, 0, 2},
      {3, 0, 2, PAGE_UP, 0, 0},
      {3, 0, 2, HOME, 0, 0},
      {3, 0, 2, DOWN, 0, 2},
      {3, 0, 0, UP, 0, 0},
      {3, 0, 1, DOWN, 0, 2},
      // Twenty-five entries.
      {25, 0, 9, PAGE_DOWN, 9, 9},
      {25, 0, 3, PAGE_DOWN, 0, 9},
      {25, 9, 9, PAGE_DOWN, 15, 9},
      {25, 15, 9, PAGE_DOWN, 15, 9},
      {25, 15, 4, PAGE_UP, 15, 0},
      {25, 15, 0, PAGE_UP, 6, 0},
      {25, 6, 0, PAGE_UP, 0, 0},
      {25, 0, 0, PAGE_UP, 0, 0},
      {25, 0, 0, END, 15, 9},
      {25, 15, 9, HOME, 0, 0},
      {25, 0, 9, DOWN, 1, 9},
      {25, 15, 9, DOWN, 15, 9},
      {25, 5, 0, UP, 4, 0},
  };
  for (const Move_case& c : cases) {
    // List_move changes both values in place, so it works on copies and the messages below can
    // still print the starting position.
    int first = c.First, line = c.Line;
    // True means that the key belongs to the list, not that something moved: Down on the last
    // entry (15/9 of 25) returns true as well.
    EXPECT_TRUE(List_move(c.Key, c.Count, &first, &line));
    EXPECT_EQ(first, c.Want_first) << c.Count << " entries, key " << c.Key << " from " << c.First << "/" << c.Line;
    EXPECT_EQ(line, c.Want_line) << c.Count << " entries, key " << c.Key << " from " << c.First << "/" << c.Line;
  }
  int first = 0, line = 0;
  // A key the list has no use for gives false, which tells the caller that it is still unhandled.
  EXPECT_FALSE(List_move('A', 25, &first, &line));
}

TEST(Selector_list, FoundEntryPlacement) {
  struct {
    int Index, Count, First, Line;
  } cases[] = {
      {7, 8, 0, 7}, {3, 30, 0, 3}, {27, 30, 20, 7}, {25, 30, 20, 5}, {12, 30, 8, 4}, {4, 30, 0, 4}, {5, 30, 1, 4},
  };
  for (auto& c : cases) {
    int first = -1, line = -1;
    Place_found_entry(c.Index, c.Count, &first, &line);
    EXPECT_EQ(first, c.First) << c.Index << " of " << c.Count;
    EXPECT_EQ(line, c.Line) << c.Index << " of " << c.Count;
  }
}

TEST(Selector_list, PositionAfterDelete) {
  struct {
    int Count, First, Line, Want_first, Want_line;
  } cases[] = {
      {25, 15, 9, 14, 9},  // the last entry, scrolled: the list scrolls up
      {5, 0, 4, 0, 3},     // the last entry, not scrolled: the highlight moves up
      {25, 15, 3, 14, 4},  // scrolled to the end: up one, highlight down one
      {25, 0, 3, 0, 3},    // elsewhere nothing moves
  };
  for (auto& c : cases) {
    int first = c.First, line = c.Line;
    Position_after_delete(c.Count, &first, &line);
    EXPECT_EQ(first, c.Want_first);
    EXPECT_EQ(line, c.Want_line);
  }
}

TEST(Selector_texts, PathDisplay) {
  char out[38];
  Path_display_text("/home/user/pictures", out);
  EXPECT_STREQ(out, "/home/user/pictures");
  const char* long_path = "/home/someone/pictures/holidays/2024/summer/beach";
  Path_display_text(long_path, out);
  EXPECT_STREQ(out, "/ho.../holidays/2024/summer/beach");
  EXPECT_LE(strlen(out), 37u);
  // A last part longer than the line shows its end.
  Path_display_text("/abcdefghijklmnopqrstuvwxyz0123456789abcdefgh", out);
  EXPECT_STREQ(out, "/ab...nopqrstuvwxyz0123456789abcdefgh");
}

// The path line names the highlighted file whole, which the list and the
// name field cut to 12 characters.
TEST(Selector_texts, PathLineWithTheHighlightedName) {
  const struct {
    const char* Directory;
    const char* Name;
    const char* Shown;
  } cases[] = {
      {"/home/user/", "", "/home/user"},
      {"/", "", "/"},
      {"/home/user/", "truncated_name.gif", "/home/user/truncated_name.gif"},
      {"/", "a.gif", "/a.gif"},
      {"/home/someone/pictures/holidays/", "a_long_picture_name.gif", "/ho.../a_long_picture_name.gif"},
      {"/home/", "a_name_of_thirty-four_characters.gif", "a_name_of_thirty-four_characters.gif"},
      {"/home/", "a_name_much_longer_than_the_whole_line.gif", "a_name_much_longer_than_the_whole_li~"},
  };
  for (const auto& c : cases) {
    char out[38];
    Entry_path_text(c.Directory, c.Name, out);
    EXPECT_STREQ(out, c.Shown) << c.Directory << " " << c.Name;
    EXPECT_LE(strlen(out), 37u);
  }
}

// The texts are nine characters wide and right-aligned, so a new one covers the old one
// completely. 1048575, one below a megabyte, is still given in bytes. 1500000 is given in Kb,
// rounded down from 1464.8.
TEST(Selector_texts, SizesOfTheInformationArea) {
  char out[16];
  File_size_text(1500000, out);
  EXPECT_STREQ(out, "   1464Kb");
  File_size_text(1048575, out);
  EXPECT_STREQ(out, "  1048575");
  File_size_text(6872, out);
  EXPECT_STREQ(out, "     6872");
  // 10000000 Kb would need eight digits and the unit, ten characters in a field of nine.
  File_size_text(int64_t(10000000) * 1024, out);
  EXPECT_STREQ(out, "TOO BIG!!");
  Image_size_text(2000, 1000, out);
  EXPECT_STREQ(out, "2000x1000");
  Image_size_text(64, 480, out);
  EXPECT_STREQ(out, "  64x 480");
  // Width and height have four characters apiece around the "x", so a side of 10000 does not fit,
  // whichever of the two it is.
  Image_size_text(10000, 5, out);
  EXPECT_STREQ(out, "VERY BIG!");
  Image_size_text(5, 10000, out);
  EXPECT_STREQ(out, "VERY BIG!");
}

// A step is how many picture pixels one preview cell stands for, and it is rounded up so that the
// whole picture fits. The flag selects a taller area: 1000 rows need a step of 13 with it and 17
// without. A small picture keeps step 1 and is not enlarged. The last case shows the two
// directions worked out separately: 122 columns fit at step 1, but 83 rows need 2.
TEST(Selector_texts, PreviewSteps) {
  int sx, sy;
  Preview_steps(2000, 1000, true, &sx, &sy);
  EXPECT_EQ(sx, 17);
  EXPECT_EQ(sy, 13);
  Preview_steps(2000, 1000, false, &sx, &sy);
  EXPECT_EQ(sx, 17);
  EXPECT_EQ(sy, 17);
  Preview_steps(40, 30, false, &sx, &sy);
  EXPECT_EQ(sx, 1);
  EXPECT_EQ(sy, 1);
  Preview_steps(122, 83, true, &sx, &sy);
  EXPECT_EQ(sx, 1);
  EXPECT_EQ(sy, 2);
}

// A scratch directory with files and directories in it.
class Selector_directory_test : public Files_test {
 protected:
  // Files are written before the directories are made, so a file here cannot lie inside one of the
  // new directories. A second call in the same test adds to what is there already. A failing
  // ASSERT leaves this helper but not the test that called it.
  void Make(const std::vector<std::string>& files, const std::vector<std::string>& dirs) {
    for (const std::string& f : files) ASSERT_TRUE(Write_file(Path(f), {1, 2, 3}));
    for (const std::string& d : dirs) ASSERT_EQ(mkdir(Path(d).c_str(), 0755), 0);
  }
  // Reads and sorts the global file list, then walks it until File_entry_at gives null. The list
  // stays loaded afterwards, so a test can go on to check its counts, links and searches. The
  // names returned are copies and outlive the next read.
  std::vector<std::string> Listed(int filter) {
    Read_file_list((Dir + "/").c_str(), filter);
    Sort_file_list();
    std::vector<std::string> names;
    for (int i = 0; const File_entry* e = File_entry_at(i); i++) names.push_back(e->Name);
    return names;
  }
  void TearDown() override {
    // The file list is global and would otherwise carry this test's entries into the next one.
    Free_file_list();
    Files_test::TearDown();
  }
};

// The third letter of the extension may vary, but it has to be there and a digit does not count:
// "F.SC" and "D.SC1" stay out. ".." is listed whatever the filter.
TEST_F(Selector_directory_test, FilterSCListsEveryVariantWithoutRegardToCase) {
  Make({"A.SCI", "B.SCQ", "c.sci", "D.SC1", "E.PNG", "F.SC"}, {});
  EXPECT_EQ(Listed(FORMAT_SCX), (std::vector<std::string>{"..", "A.SCI", "B.SCQ", "c.sci"}));
  // These join the files from above. Only the last extension counts, so "pic.gif.png" is no GIF,
  // and a bare "gif" has no extension at all. "pic.gif" and "PIC.GIF" must be two files, which
  // takes a case-sensitive file system.
  Make({"pic.gif", "PIC.GIF", "pic.gif.png", "gif"}, {});
  EXPECT_EQ(Listed(FORMAT_GIF), (std::vector<std::string>{"..", "PIC.GIF", "pic.gif"}));
}

TEST_F(Selector_directory_test, DirectoriesFirstThenFilesInByteOrder) {
  Make({"b.png", "B.png", "a.png", "notes"}, {"zeta", "Alpha", "old.png"});
  EXPECT_EQ(Listed(0),
            (std::vector<std::string>{"..", "Alpha", "old.png", "zeta", "B.png", "a.png", "b.png", "notes"}));
  EXPECT_EQ(File_list_directories, 4);
  EXPECT_EQ(File_list_files, 4);
  EXPECT_EQ(File_list_count, 8);
  // The links run both ways.
  const File_entry* last = File_entry_at(7);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->Next, nullptr);
  EXPECT_STREQ(last->Previous->Name, "b.png");
  EXPECT_EQ(File_entry_at(0)->Previous, nullptr);
}

// The settings for files and directories work independently, and a changed setting takes effect at
// the next read. ".." starts with a dot too but is never treated as hidden.
TEST_F(Selector_directory_test, HiddenEntriesOnlyWhenTheSettingsSaySo) {
  Make({".secret.png", "shown.png"}, {".cache"});
  EXPECT_EQ(Listed(0), (std::vector<std::string>{"..", "shown.png"}));
  Settings.Show_hidden_files = 1;
  EXPECT_EQ(Listed(0), (std::vector<std::string>{"..", ".secret.png", "shown.png"}));
  Settings.Show_hidden_directories = 1;
  EXPECT_EQ(Listed(0), (std::vector<std::string>{"..", ".cache", ".secret.png", "shown.png"}));
}

// A failed read leaves nothing in the list, not even "..", and asking for entry 0 is then allowed
// and gives null.
TEST_F(Selector_directory_test, AnUnreadableDirectoryGivesAnEmptyList) {
  Read_file_list((Dir + "/missing/").c_str(), 0);
  EXPECT_EQ(File_list_count, 0);
  EXPECT_EQ(File_entry_at(0), nullptr);
  Read_file_list("/", 0);
  EXPECT_EQ(Find_file_entry(".."), -1);  // the root has nowhere up to go
}

// Case is ignored and the first match in list order wins: "SK" fits both SKY.PNG and skin.png and
// gives the former. All the typed text has to match, so "SKX" does not fall back to "SK". The
// second argument is no starting index: "MYP" with 2 finds nothing, although "my pic.png" is entry
// 4.
TEST_F(Selector_directory_test, TypeAheadFindsTheLongestPrefix) {
  Make({"SKY.PNG", "skin.png", "Sunset.png", "my pic.png"}, {"Shots"});
  Listed(0);  // .., Shots, SKY.PNG, Sunset.png, my pic.png, skin.png
  int sky = Find_file_entry("SKY.PNG"), skin = Find_file_entry("skin.png");
  EXPECT_EQ(Type_ahead_find("S", 0), Find_file_entry("Shots"));
  EXPECT_EQ(Type_ahead_find("S", 1), sky);
  EXPECT_EQ(Type_ahead_find("SK", 0), sky);
  EXPECT_EQ(Type_ahead_find("SKI", 0), skin);
  EXPECT_EQ(Type_ahead_find("SKX", 0), -1);
  EXPECT_EQ(Type_ahead_find("MYP", 0), Find_file_entry("my pic.png"));  // spaces are left out
  EXPECT_EQ(Type_ahead_find("MYP", 2), -1);
  EXPECT_EQ(Type_ahead_find("Q", 0), -1);
}

// ---------------------------------------------------------------- the window

// Screen position of a window point (the selector is centred on 640 x 480).
const int WX = (640 - 310) / 2, WY = (480 - 190) / 2;

// What a test wants done while the selector is open with its queued input used up, usually reading
// pixels. It runs once and is then dropped.
std::function<void()> Idle_action;
// Installed as Headless_out_of_input. Run_file_selector does not return until the window closes,
// so this is the one place where a test can look at the open window. The Esc is queued after the
// action, so keys that the action itself queues are handled first, and a test that queued too
// little input still ends.
void Run_idle_action() {
  if (Idle_action) Idle_action();
  Idle_action = nullptr;
  // Whatever happened, the window ends.
  Harness_tap(27);
}

class Selector_window : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = Harness_start_in_scratch_directory();
    Platform_hooks.Headless_out_of_input = Run_idle_action;
    Headless_empty_pump_limit = 40;
  }
  void TearDown() override {
    Idle_action = nullptr;
    Harness_stop();
    Run_command("rm -rf '" + Dir + "'");
  }
  void Make(const std::vector<std::string>& files, const std::vector<std::string>& dirs) {
    for (const std::string& d : dirs) ASSERT_EQ(mkdir((Dir + d).c_str(), 0755), 0);
    for (const std::string& f : files) ASSERT_TRUE(Write_file(Dir + f, {1, 2, 3}));
  }
  static void Click(int x, int y) {
    Harness_press(1, WX + x, WY + y);
    Harness_release(1);
  }
  bool Exists(const std::string& name) { return access((Dir + name).c_str(), F_OK) == 0; }
  std::string Dir;
};

TEST_F(Selector_window, BackspaceGoesUpAndHighlightsTheDirectoryLeft) {
  std::vector<std::string> dirs = {"ART/"};
  for (int i = 0; i < 14; i++) dirs.push_back("ART/D" + std::to_string(10 + i) + "/");
  dirs.push_back("ART/OLD/");
  std::vector<std::string> files;
  for (int i = 0; i < 6; i++) files.push_back("ART/p" + std::to_string(i) + ".png");
  Make(files, dirs);
  Copy_text(Selector_directory, (Dir + "ART/OLD/").c_str(), PATH_SIZE);
  Harness_tap(8);  // Backspace
  Harness_tap(27);
  EXPECT_FALSE(Run_file_selector(false, false));
  EXPECT_EQ(std::string(Selector_directory), Dir + "ART/");
  // "..", D10..D23, OLD: OLD is entry 15 of 22, shown on line 4.
  EXPECT_EQ(List_first, 11);
  EXPECT_EQ(List_line, 4);
  // The name of the directory just left also becomes the page's file name, even though the
  // selector is cancelled.
  EXPECT_STREQ(Main_page.File_name, "OLD");
}

TEST_F(Selector_window, EnterOpensADirectoryAndConfirmsAFile) {
  Make({"sub/pic.png"}, {"sub/"});
  // "..", "sub": Down, Enter enters sub, where ".." is highlighted; Down
  // and Enter confirm pic.png.
  Harness_tap(DOWN);
  Harness_tap(13);
  Harness_tap(DOWN);
  Harness_tap(13);
  EXPECT_TRUE(Run_file_selector(false, false));
  EXPECT_STREQ(Main_page.File_name, "pic.png");
  EXPECT_EQ(std::string(Main_page.Directory), Dir + "sub/");
  EXPECT_EQ(std::string(Selector_directory), Dir + "sub/");
  EXPECT_EQ(Pixel_sink, Picture_sink);
  EXPECT_FALSE(Window_open);
}

// Save is the first argument of Run_file_selector, and Confirmed is the file name expected in
// Main_page afterwards.
struct Typed_case {
  bool Save;
  int Filter;
  const char* Typed;
  const char* Confirmed;
};

TEST_F(Selector_window, TypedNamesGetTheFiltersExtension) {
  const Typed_case cases[] = {
      {true, FORMAT_GIF, "NEW", "NEW.gif"},
      {true, FORMAT_GIF, "NEW.X", "NEW.X"},
      {true, FORMAT_PNG, "holiday pic", "holiday pic.png"},
      {false, 0, "README", "README"},
  };
  for (const Typed_case& c : cases) {
    Format_filter = (byte)c.Filter;
    Click(205, 77);  // the file name field
    Harness_tap(END);
    for (int i = 0; i < 20; i++) Harness_tap(8);
    Harness_type(c.Typed);
    Harness_tap(13);
    EXPECT_TRUE(Run_file_selector(c.Save, false)) << c.Typed;
    EXPECT_STREQ(Main_page.File_name, c.Confirmed);
    if (c.Save) { EXPECT_EQ(Main_page.File_format, c.Filter); }
  }
}

TEST_F(Selector_window, TypingTheNameOfADirectoryEntersIt) {
  Make({}, {"Photos/"});
  Click(205, 77);
  Harness_tap(END);
  for (int i = 0; i < 5; i++) Harness_tap(8);
  Harness_type("Photos");
  Harness_tap(13);
  // Entering a directory does not close the selector, so it needs an Esc of its own.
  Harness_tap(27);
  EXPECT_FALSE(Run_file_selector(false, false));
  EXPECT_EQ(std::string(Selector_directory), Dir + "Photos/");
}

TEST_F(Selector_window, DeleteAFileAndADirectory) {
  Make({"a.png", "b.png"}, {"empty/", "full/", "full/x.png"});
  // "..", "empty", "full", "a.png", "b.png"
  List_line = 3;
  // The other dialogs that list this folder start again at its top.
  Selector_memory* others[] = {&Brush_file.Selector, &Palette_file.Selector, &Animation_file.Selector};
  for (Selector_memory* m : others) {
    Copy_text(m->Directory, Selector_directory, PATH_SIZE);
    m->First = 1;
    m->Line = 3;
  }
  Harness_tap(46);
  Harness_tap('N');  // kept
  Harness_tap(46);
  Harness_tap('Y');
  Harness_tap(27);
  EXPECT_FALSE(Run_file_selector(false, false));
  EXPECT_FALSE(Exists("a.png"));
  EXPECT_TRUE(Exists("b.png"));
  EXPECT_EQ(List_line, 3);  // now on b.png
  for (Selector_memory* m : others) EXPECT_EQ(m->First + m->Line, 0) << m->Directory;

  List_first = 0;
  List_line = 1;
  Harness_tap(46);
  Harness_tap(KEY_SHIFT | 'Y');  // either case
  Harness_tap(27);
  Run_file_selector(false, false);
  EXPECT_FALSE(Exists("empty"));

  // A directory with something in it cannot be removed: the box, and it stays.
  List_line = 1;
  Headless_error_boxes.clear();
  Harness_tap(46);
  Harness_tap('Y');
  Harness_tap(27);
  Run_file_selector(false, false);
  EXPECT_TRUE(Exists("full"));
  EXPECT_EQ(Headless_error_boxes.size(), 1u);

  // ".." is never deleted.
  List_line = 0;
  Harness_tap(46);
  Harness_tap(27);
  Run_file_selector(false, false);
  EXPECT_TRUE(Exists("full"));
}

TEST_F(Selector_window, TheDeleteQuestionIsOnScreenWhileItWaits) {
  Make({"a.png"}, {});
  List_line = 1;
  Harness_tap(46);
  // Stays at -1 if the action never runs, so the test cannot pass without having looked.
  int differing = -1;
  Idle_action = [&] {
    differing = 0;
    // Compares the frame as shown with the indexed screen put through the palette, without its top
    // byte. The 48 x 24 pixels lie within the question, so a box that was drawn but not yet
    // brought to the display would differ.
    for (int y = 107; y < 131; y++)
      for (int x = 127; x < 175; x++)
        if (Harness_frame(WX + x, WY + y) != (Palette_32[Get_screen_pixel(WX + x, WY + y)] & 0xFFFFFF)) differing++;
  };
  Run_file_selector(false, false);  // Esc answers the question, a second Esc closes
  EXPECT_EQ(differing, 0);
  EXPECT_TRUE(Exists("a.png"));
}

// Names are UTF-8: the list shows one cell a character, in the font's
// glyph where it has one and "?" where it lacks it, and a name typed with
// such characters is confirmed as typed.
TEST_F(Selector_window, NamesInUtf8AreListedAndTypedAsTheyAre) {
  const std::string name = "gr\xC3\xBC\xC3\x9F\xE2\x82\xAC.png";  // u umlaut, sharp s, euro sign
  Make({name}, {});
  // "..", then the file on line 1 (not highlighted: light on black).
  int differing = -1;
  Idle_action = [&] {
    const int x0 = WX + 9, y0 = WY + 90 + 8, w = 8 * 12;
    std::vector<byte> shown, expected;
    for (int pass = 0; pass < 2; pass++) {
      if (pass == 1) Print_text(x0, y0, "gr\x81\xE1?.png    ", Menu_light, Menu_black);
      for (int y = y0; y < y0 + 8; y++)
        for (int x = x0; x < x0 + w; x++) (pass ? expected : shown).push_back(Get_screen_pixel(x, y));
    }
    differing = 0;
    for (size_t i = 0; i < shown.size(); i++) differing += shown[i] != expected[i];
  };
  Run_file_selector(false, false);
  EXPECT_EQ(differing, 0);

  Click(205, 76);  // the name field
  for (int i = 0; i < 20; i++) Harness_tap(8);
  Harness_type(name);
  Harness_tap(13);
  EXPECT_TRUE(Run_file_selector(false, false));
  EXPECT_EQ(std::string(Main_page.File_name), name);
}

TEST_F(Selector_window, PreviewOfALargePictureIsDecimated) {
  // A 2000 x 1000 picture of colour 9 in the program's own palette, so that
  // the interface colours stay where they are.
  Png_layout png;
  png.Width = 2000;
  png.Height = 1000;
  png.Samples.assign(2000 * 1000, 9);
  png.Palette.assign(Main_page.Palette, Main_page.Palette + 256);
  ASSERT_TRUE(Write_test_png(Dir + "big.png", png));
  List_line = 1;  // "..", "big.png"
  int width = Main_page.Width, height = Main_page.Height;
  byte inside = 0, right = 0, below = 0, light = 0;
  std::string size_shown;
  Idle_action = [&] {
    // 2000 / 17 and 1000 / 17 round up to 118 columns and 59 rows. The last cell, (117, 58),
    // stands for picture pixel (1989, 986), and the next column and row must still have the
    // background colour.
    inside = Get_screen_pixel(WX + 180 + 117, WY + 89 + 58);
    right = Get_screen_pixel(WX + 180 + 118, WY + 89);
    below = Get_screen_pixel(WX + 180, WY + 89 + 59);
    light = Menu_light;
  };
  EXPECT_FALSE(Run_file_selector(false, false));
  // 118 x 59 cells: steps of 17 both ways.
  EXPECT_EQ(inside, 9);
  EXPECT_EQ(right, light);
  EXPECT_EQ(below, light);
  // The page is untouched by the preview.
  EXPECT_EQ(Main_page.Width, width);
  EXPECT_EQ(Main_page.Height, height);
  // Pixel_sink is global: if the preview left its own there, the next load would not reach the
  // page.
  EXPECT_EQ(Pixel_sink, Picture_sink);
}

TEST_F(Selector_window, ThePreviewShowsAndKeepsTheCommentOfItsFile) {
  Copy_text(Main_page.Comment, "a comment", COMMENT_SIZE);
  Main_page.File_format = FORMAT_PKM;
  ASSERT_EQ(Save_picture_file((Dir + "c.pkm").c_str(), true), 0);
  // With the page's own comment emptied, the text that appears can only come from the file.
  Main_page.Comment[0] = 0;
  List_line = 1;
  byte area = 0, paper = 0;
  Idle_action = [&] {
    // The sixth cell holds the "m" of the comment (the name "c.pkm" shown
    // before the preview has only five).
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < 8; x++) area |= Get_screen_pixel(WX + 46 + 40 + x, WY + 176 + y) == Menu_black;
    paper = Get_screen_pixel(WX + 46 + 1, WY + 176 + 8 + 1) == Menu_light;
  };
  Run_file_selector(false, false);
  EXPECT_TRUE(area);
  EXPECT_TRUE(paper);
  EXPECT_STREQ(Main_page.Comment, "");  // cancelled: the comment of before

  // The pause lets the preview come before Enter. This time the file is confirmed, so its comment
  // stays with the page.
  Harness_idle(10);
  Harness_tap(13);
  EXPECT_TRUE(Run_file_selector(false, false));
  EXPECT_STREQ(Main_page.Comment, "a comment");
}

TEST_F(Selector_window, NoPreviewBeforeTheWait) {
  Png_layout png;
  png.Width = 10;
  png.Height = 10;
  png.Samples.assign(100, 9);
  png.Palette.assign(Main_page.Palette, Main_page.Palette + 256);
  ASSERT_TRUE(Write_test_png(Dir + "a.png", png));
  Settings.Preview_delay = 1000;  // ten seconds
  List_line = 1;
  byte shown = 0;
  // The top left corner of the preview area, which keeps the background colour as long as nothing
  // is previewed.
  Idle_action = [&] { shown = Get_screen_pixel(WX + 180, WY + 89); };
  Run_file_selector(false, false);
  EXPECT_EQ(shown, Menu_light);
}

TEST_F(Selector_window, TypedCharactersFindAnEntry) {
  Make({"alpha.png", "skin.png", "sky.png"}, {});
  // "sk" already lands on skin.png, which sorts before sky.png. The "i" is added to the search,
  // making "ski", which still fits.
  Harness_type("sk");
  Harness_type("i");
  Harness_tap(13);
  EXPECT_TRUE(Run_file_selector(false, false));
  EXPECT_STREQ(Main_page.File_name, "skin.png");
}

TEST_F(Selector_window, AltWithAPlacesLabelGoesThere) {
  ASSERT_GE(Place_count, 1);
  ASSERT_EQ(Places[0].Label, '/');
  // A shortcut is Alt with the key that types the label, and Shift where the label needs it, as
  // "~" does. Letters use the code of their capital.
  EXPECT_EQ(Place_shortcut('/'), KEY_ALT | 191);
  EXPECT_EQ(Place_shortcut('~'), KEY_ALT | KEY_SHIFT | 192);
  EXPECT_EQ(Place_shortcut('e'), KEY_ALT | 'E');
  // Starts away from the top, so the last check shows that going to a place puts the highlight
  // back on entry 0.
  List_line = 3;
  Harness_tap(KEY_ALT | 191);
  Harness_tap(8);  // nothing above the root
  Harness_tap(27);
  EXPECT_FALSE(Run_file_selector(false, false));
  EXPECT_STREQ(Selector_directory, "/");
  EXPECT_EQ(List_first + List_line, 0);
}

TEST_F(Selector_window, CancelGivesTheCommentBack) {
  Copy_text(Main_page.Comment, "before", COMMENT_SIZE);
  Format_filter = FORMAT_PKM;
  Click(50, 178);  // the comment field
  Harness_type("after");
  // In the comment field Enter ends the editing and leaves the selector open, unlike in the name
  // field. The Esc after it is what cancels.
  Harness_tap(13);
  Harness_tap(27);
  EXPECT_FALSE(Run_file_selector(true, false));
  EXPECT_STREQ(Main_page.Comment, "before");

  Click(50, 178);
  Harness_tap(END);
  // Six Backspaces for the six letters of "before", which the cancelled run put back.
  for (int i = 0; i < 6; i++) Harness_tap(8);
  Harness_type("kept");
  Harness_tap(13);
  Click(205, 77);
  Harness_tap(END);
  for (int i = 0; i < 20; i++) Harness_tap(8);
  Harness_type("pic");
  Harness_tap(13);
  EXPECT_TRUE(Run_file_selector(true, false));
  EXPECT_STREQ(Main_page.File_name, "pic.pkm");
  EXPECT_STREQ(Main_page.Comment, "kept");
}

// The filter 0 lists all files, but a save needs a definite format, so the page's GIF takes its
// place. b.png is then not listed and End lands on a.gif. The filter keeps the new value
// afterwards.
TEST_F(Selector_window, FormatListInSaveModeStartsAtThePagesFormat) {
  Main_page.File_format = FORMAT_GIF;
  Format_filter = 0;
  Make({"a.gif", "b.png"}, {});
  Harness_tap(END);
  Harness_tap(13);
  EXPECT_TRUE(Run_file_selector(true, false));
  EXPECT_STREQ(Main_page.File_name, "a.gif");
  EXPECT_EQ(Format_filter, FORMAT_GIF);
  EXPECT_EQ(Main_page.File_format, FORMAT_GIF);
}

}  // namespace

// ---------------------------------------------------------------- the name a save takes

TEST(Selector_names, LongNamesAreCutInTheMiddleKeepingTheExtension) {
  // The result never exceeds the given length. The extension stays whole and the stem gives way: 7
  // letters, "~" and ".png" make 12. Without a dot, or with an extension too long to keep, the cut
  // falls in the middle: 6 characters, "~" and the last 5.
  EXPECT_EQ(List_name_text("short.png", 12), "short.png");
  EXPECT_EQ(List_name_text("exactly12.gi", 12), "exactly12.gi");
  EXPECT_EQ(List_name_text("holiday_photo.png", 12), "holiday~.png");
  EXPECT_EQ(List_name_text("a_very_long_name_without_dot", 12), "a_very~t_dot");
  EXPECT_EQ(List_name_text("x.extension_far_too_long", 12), "x.exte~_long");
}

TEST(Selector_names, ExtensionFollowsTheFormat) {
  struct {
    const char* Name;
    int Filter;
    const char* Want;
  } cases[] = {
      {"pic.png", FORMAT_GIF, "pic.gif"}, {"PIC.GIF", FORMAT_BMP, "PIC.BMP"}, {"Pic.Gif", FORMAT_PKM, "Pic.pkm"},
      {"a.b.lbm", FORMAT_PCX, "a.b.pcx"}, {"pic.sci", FORMAT_PNG, "pic.png"}, {"pic.png", FORMAT_SCX, "pic.sc?"},
      {"notes", FORMAT_GIF, "notes"},     {"pic.x", FORMAT_GIF, "pic.gif"},   {".png", FORMAT_GIF, ".png"},
      {"pic.pbm", FORMAT_LBM, "pic.pbm"},  // already one of the format's
      {"pic.sc?", FORMAT_PKM, "pic.pkm"}, {"PIC.SC?", FORMAT_LBM, "PIC.LBM"},
  };
  for (const auto& c : cases) {
    char name[PATH_SIZE];
    Copy_text(name, c.Name, PATH_SIZE);
    Name_for_format(name, PATH_SIZE, c.Filter);
    EXPECT_STREQ(name, c.Want) << c.Name;
  }
}

TEST_F(Selector_window, SavingOffersThePagesOwnName) {
  Make({"a.png", "pic.png"}, {"sub/"});
  Copy_text(Main_page.File_name, "pic.png", PATH_SIZE);
  Main_page.File_format = FORMAT_PNG;
  // "..", "sub", "a.png", "pic.png": the page's file is highlighted and Enter saves it.
  Harness_tap(13);
  EXPECT_TRUE(Run_file_selector(true, false));
  EXPECT_STREQ(Main_page.File_name, "pic.png");
  EXPECT_EQ(List_first + List_line, 3);

  // A name not in the list stays while the user goes into a directory.
  Copy_text(Main_page.File_name, "drawing.png", PATH_SIZE);
  List_first = List_line = 0;
  Harness_tap(DOWN);  // "sub"
  Harness_tap(13);    // enter it
  // "sub" is empty, so the highlight is on "..", yet Enter confirms "drawing.png" here and does
  // not go back up.
  Harness_tap(13);    // save there
  EXPECT_TRUE(Run_file_selector(true, false));
  EXPECT_STREQ(Main_page.File_name, "drawing.png");
  EXPECT_EQ(std::string(Main_page.Directory), Dir + "sub/");

  // Highlighting a file takes its name.
  Copy_text(Selector_directory, Dir.c_str(), PATH_SIZE);
  List_first = List_line = 0;
  Harness_tap(DOWN);
  Harness_tap(DOWN);  // "a.png"
  Harness_tap(13);
  EXPECT_TRUE(Run_file_selector(true, false));
  EXPECT_STREQ(Main_page.File_name, "a.png");
}

TEST_F(Selector_window, ChangingTheFormatOfASaveChangesTheExtension) {
  // x.bmp comes into the list once the format is BMP, but the name on offer stays the page's own
  // with its new extension.
  Make({"PIC.GIF", "x.bmp"}, {});
  Copy_text(Main_page.File_name, "PIC.GIF", PATH_SIZE);
  Main_page.File_format = FORMAT_GIF;
  Click(17, 76);  // the format list one down: BMP
  Harness_tap(13);
  EXPECT_TRUE(Run_file_selector(true, false));
  EXPECT_STREQ(Main_page.File_name, "PIC.BMP");
  EXPECT_EQ(Main_page.File_format, FORMAT_BMP);
  EXPECT_EQ(std::string(Main_page.Directory), Dir);
}

TEST_F(Selector_window, TheFormatArrowsWrapAround) {
  // Saving from ACT, the last format: one click down is PKM, the first.
  Main_page.File_format = FORMAT_ACT;
  Copy_text(Main_page.File_name, "pic.act", PATH_SIZE);
  Click(17, 76);
  Harness_tap(13);
  EXPECT_TRUE(Run_file_selector(true, false));
  EXPECT_EQ(Main_page.File_format, FORMAT_PKM);
  EXPECT_STREQ(Main_page.File_name, "pic.pkm");
  // Loading from "*.*", the first entry: one click up is ACT.
  Format_filter = 0;
  Click(17, 58);
  Harness_tap(27);
  EXPECT_FALSE(Run_file_selector(false, false));
  EXPECT_EQ(Format_filter, FORMAT_ACT);
}

// The palette editor's selector saves palettes only: a picture format is
// never offered, and the arrows wrap over the palette formats.
TEST_F(Selector_window, PaletteSavesOfferOnlyPaletteFormats) {
  Main_page.File_format = FORMAT_PNG;
  Copy_text(Main_page.File_name, "pic.png", PATH_SIZE);
  Format_filter = 0;
  Harness_tap(13);
  EXPECT_TRUE(Run_palette_selector(true));
  EXPECT_EQ(Main_page.File_format, FORMAT_JASC);
  EXPECT_STREQ(Main_page.File_name, "pic.pal");
  Format_filter = FORMAT_ACT;
  Copy_text(Main_page.File_name, "pic.act", PATH_SIZE);
  Click(17, 76);
  Harness_tap(13);
  EXPECT_TRUE(Run_palette_selector(true));
  EXPECT_EQ(Main_page.File_format, FORMAT_KCF);
  EXPECT_STREQ(Main_page.File_name, "pic.kcf");
}

TEST_F(Selector_window, TheNameFieldTakesATypedPath) {
  Make({"pics/cat.png", "x.gif", "home/art/dog.png"}, {"pics/", "sub/", "home/", "home/art/"});
  std::string old_home = getenv("HOME") ? getenv("HOME") : "";
  setenv("HOME", (Dir + "home").c_str(), 1);
  struct {
    const char* Start;  // the selector's directory, under Dir
    const char* Typed;
    bool Confirmed;
    const char* Directory;  // where it ends, under Dir
    const char* Name;
  } cases[] = {
      {"", "~/art/dog.png", true, "home/art/", "dog.png"},
      {"sub/", "../x.gif", true, "", "x.gif"},
      {"sub/", "@pics/", false, "pics/", nullptr},  // @: the absolute path of Dir
      {"sub/", "../pics", true, "", "pics"},        // no "/" at the end: a name, here a directory... entered
  };
  for (const auto& c : cases) {
    Copy_text(Selector_directory, (Dir + c.Start).c_str(), PATH_SIZE);
    List_first = List_line = 0;
    std::string typed = c.Typed[0] == '@' ? Dir + (c.Typed + 1) : c.Typed;
    Click(205, 77);
    Harness_tap(END);
    for (int i = 0; i < 20; i++) Harness_tap(8);
    Harness_type(typed);
    Harness_tap(13);
    if (!c.Name || std::string(c.Name) == "pics") Harness_tap(27);
    bool confirmed = Run_file_selector(false, false);
    if (std::string(c.Typed) == "../pics") {
      // A typed directory without its "/" is entered like a highlighted one.
      EXPECT_FALSE(confirmed);
      EXPECT_EQ(std::string(Selector_directory), Dir + "pics/");
      continue;
    }
    EXPECT_EQ(confirmed, c.Confirmed) << c.Typed;
    EXPECT_EQ(std::string(Selector_directory), Dir + c.Directory) << c.Typed;
    if (c.Confirmed) {
      EXPECT_STREQ(Main_page.File_name, c.Name) << c.Typed;
      EXPECT_EQ(std::string(Main_page.Directory), Dir + c.Directory) << c.Typed;
    }
  }
  // A directory that is not there is told, and the selector stays where it was.
  Headless_error_boxes.clear();
  Copy_text(Selector_directory, Dir.c_str(), PATH_SIZE);
  Click(205, 77);
  Harness_tap(END);
  for (int i = 0; i < 20; i++) Harness_tap(8);
  Harness_type("nowhere/a.png");
  Harness_tap(13);
  Harness_tap(27);  // the error window
  Harness_tap(27);  // the selector
  EXPECT_FALSE(Run_file_selector(false, false));
  EXPECT_EQ(std::string(Selector_directory), Dir);
  EXPECT_EQ(Headless_error_boxes, std::vector<std::string>{"Error: Cannot go to nowhere/a.png: no such directory"});
  setenv("HOME", old_home.c_str(), 1);
}

TEST_F(Selector_window, APaletteFilePreviewsAsAGridOfItsColours) {
  std::vector<byte> colours(768);
  for (int i = 0; i < 768; i++) colours[i] = (byte)(i / 3);
  ASSERT_TRUE(Write_file(Dir + "grey.pal", colours));
  List_line = 1;  // "..", "grey.pal"
  std::vector<int> shown;
  Idle_action = [&] {
    // Colour i at column i div 16, row i mod 16: 5 x 5 blocks 7 apart across, 5 down.
    for (int i : {0, 1, 17, 200, 255})
      for (int d : {0, 4})
        shown.push_back(Get_screen_pixel(WX + 186 + 7 * (i / 16) + d, WY + 90 + 5 * (i % 16) + d) == i);
  };
  Run_file_selector(false, false);
  EXPECT_EQ(shown, std::vector<int>(10, 1));
  EXPECT_EQ(Upper_hooks.Palette_preview, nullptr);
}

TEST_F(Selector_window, ASaveKeepsItsCommentWhileOtherFilesArePreviewed) {
  Copy_text(Main_page.Comment, "theirs", COMMENT_SIZE);
  Main_page.File_format = FORMAT_PKM;
  ASSERT_EQ(Save_picture_file((Dir + "c.pkm").c_str(), true), 0);
  Copy_text(Main_page.Comment, "mine", COMMENT_SIZE);
  // This name is not in the list, so the highlight on c.pkm does not replace it.
  Copy_text(Main_page.File_name, "new.pkm", PATH_SIZE);
  Format_filter = FORMAT_PKM;
  List_line = 1;  // "..", "c.pkm": previewed, with its comment shown
  byte shown = 0;
  Harness_idle(10);
  Idle_action = [&] {
    // The fifth cell: the "r" of "theirs" ("mine" has four letters).
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < 8; x++) shown |= Get_screen_pixel(WX + 46 + 32 + x, WY + 176 + y) == Menu_black;
    // Confirms from inside the action, ahead of the Esc that Run_idle_action queues next. The
    // highlighted file's comment was merely shown, so the page goes back to "mine".
    Harness_tap(13);
  };
  EXPECT_TRUE(Run_file_selector(true, false));
  EXPECT_TRUE(shown);
  EXPECT_STREQ(Main_page.File_name, "new.pkm");
  EXPECT_STREQ(Main_page.Comment, "mine");
}
