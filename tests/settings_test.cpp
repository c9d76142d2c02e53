// ctest-labels: unit asan
// The settings file: every key's default and stored form, reading what a
// user or another version left in the file, and files that are damaged.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/file_output.h"
#include "core/ini.h"
#include "core/settings.h"
#include "gui/shortcuts.h"
#include "display/input.h"
#include "core/state.h"
#include "tests/support/fixtures.h"

namespace {

// The tests write settings text into a scratch directory, load it into a Settings_record and check
// the fields, the notice text or the file saved back. Two tables carry most of the knowledge:
// Fields pairs integer members with their legal ranges and drives the comparison, round trip and
// damage tests, while Default_file is the exact text that saving the defaults must give and the
// seed for the damaged files. Loaded expects the load to succeed, so tests of a failing load call
// Load_settings themselves. A notice describes the latest load and must be read before the next
// one.
class Settings_file : public Scratch_ini_test {
 protected:
  void Put(const std::string& text, const char* name = "VMR2.INI") { Put_file(text, name); }
  std::string Get(const char* name = "VMR2.INI") { return Get_file(name); }
  // Replaces the whole settings file and loads it into a fresh record, so keys absent from the
  // text show their defaults. The check inside does not stop the test; the record is returned even
  // when the load reported a failure.
  Settings_record Loaded(const std::string& text) {
    Put(text);
    Settings_record record;
    EXPECT_EQ(Load_settings(&record), 0);
    return record;
  }
};

// Every integer field with the range a loaded value must lie in.
struct Field_range {
  const char* Name;
  // A pointer to member lets one loop visit the same field in different records, as in a.*f.Field
  // and b.*f.Field.
  int Settings_record::*Field;
  // Both ends are inclusive and apply to the value in memory, not to the number in the file:
  // Cursor_aspect is 1 to 3 here but 0 to 2 in the file. INT_MIN to INT_MAX means the range check
  // accepts every number.
  int Minimum, Maximum;
};
// Builds the printed name and the member pointer from the same word, so a failure message cannot
// name a different field from the one compared.
#define FIELD(name, low, high) \
  { #name, &Settings_record::name, low, high }
// An integer setting must have a row here to take part in Expect_same, the round trip and the
// damage test; the order of the rows does not matter. Keyword settings such as Reduction and
// Dither are listed by their numeric values.
const Field_range Fields[] = {
    FIELD(X_sensitivity, 1, 255),
    FIELD(Y_sensitivity, 1, 255),
    FIELD(X_correction_factor, INT_MIN, INT_MAX),
    FIELD(Y_correction_factor, INT_MIN, INT_MAX),
    FIELD(Cursor_aspect, 1, 3),
    FIELD(Menu_ratio, INT_MIN, INT_MAX),
    FIELD(Show_hidden_files, 0, 1),
    FIELD(Show_hidden_directories, 0, 1),
    FIELD(Show_system_directories, 0, 1),
    FIELD(Preview_delay, 0, 1000),
    FIELD(Maximize_preview, 0, 1),
    FIELD(Find_file_fast, 0, 2),
    FIELD(Auto_set_resolution, 0, 1),
    FIELD(Set_resolution_according_to, 1, 2),
    FIELD(Clear_palette, 0, 1),
    FIELD(Reduction, 0, 1),
    FIELD(Dither, 0, 1),
    FIELD(FullScreen, 0, 1),
    FIELD(Draw_limits, 0, 1),
    FIELD(Adjust_brush_pick, 0, 1),
    FIELD(Coordinates, 1, 2),
    FIELD(Backup, 0, 1),
    FIELD(Undo_pages, 1, 256),
    FIELD(Gauges_scrolling_speed_Left, 0, 1000),
    FIELD(Gauges_scrolling_speed_Right, 0, 1000),
    FIELD(Auto_save, 0, 1),
    FIELD(Vertices_per_polygon, 1, 65536),
    FIELD(Fast_zoom, 0, 1),
    FIELD(Separate_colors, 0, 1),
    FIELD(FX_feedback, 0, 1),
    FIELD(Safety_colors, 0, 1),
    FIELD(Opening_message, 0, 1),
    FIELD(Clear_with_stencil, 0, 1),
    FIELD(Auto_discontinuous, 0, 1),
    FIELD(Save_screen_size_in_GIF, 0, 1),
    FIELD(Auto_nb_colors_used, 0, 1),
    FIELD(Default_video_mode, INT_MIN, INT_MAX),
    FIELD(Window_scale, 0, 8),
    FIELD(PNG_minimal_depth, 0, 1),
    FIELD(Bits_per_channel, 1, 8),
    FIELD(Symmetry_left_right, 0, 1),
    FIELD(Symmetry_top_bottom, 0, 1),
    FIELD(Symmetry_rotation, 0, 8),
    FIELD(Wrap_around, 0, 1),
    FIELD(Pixel_grid, 0, 1),
    FIELD(Pixel_grid_zoom, 2, 20),
    FIELD(Pixel_perfect, 0, 1),
};
#undef FIELD

bool Same_rgb(Rgb a, Rgb b) { return a.R == b.R && a.G == b.G && a.B == b.B; }

// Uses EXPECT rather than ASSERT so that one run names each differing integer field. The colours
// are not integers and are therefore compared apart from the table.
void Expect_same(const Settings_record& a, const Settings_record& b) {
  for (const Field_range& f : Fields) EXPECT_EQ(a.*f.Field, b.*f.Field) << f.Name;
  EXPECT_TRUE(Same_rgb(a.Light_color, b.Light_color));
  EXPECT_TRUE(Same_rgb(a.Dark_color, b.Dark_color));
}

// Every key in order with its default in its stored form, one entry a
// line; empty lines only between sections.
const char Default_file[] =
    "[MOUSE]\nX_sensitivity=3\nY_sensitivity=3\nX_correction_factor=3\n"
    "Y_correction_factor=3\nCursor_aspect=0\n"
    "\n[MENU]\nLight_color=168,168,168\nDark_color=108,108,108\nMenu_ratio=1\n"
    "\n[FILE_SELECTOR]\nShow_hidden_files=no\nShow_hidden_directories=no\n"
    "Show_system_directories=no\nPreview_delay=8\nMaximize_preview=no\nFind_file_fast=0\nLast_directory=\n"
    "\n[LOADING]\nAuto_set_resolution=no\nSet_resolution_according_to=1\nClear_palette=yes\nReduction=best\nDither=fs\n"
    "\n[MISCELLANEOUS]\nFullScreen=no\nDraw_limits=yes\nAdjust_brush_pick=yes\n"
    "Coordinates=1\nBackup=no\nUndo_pages=64\nGauges_scrolling_speed_Left=10\n"
    "Gauges_scrolling_speed_Right=3\nAuto_save=yes\nVertices_per_polygon=1024\n"
    "Fast_zoom=yes\nSeparate_colors=yes\nFX_feedback=yes\nSafety_colors=yes\n"
    "Opening_message=yes\nClear_with_stencil=yes\nAuto_discontinuous=no\n"
    "Save_screen_size_in_GIF=no\nAuto_nb_colors_used=yes\nDefault_video_mode=0\nUser_color_series=\nWindow_scale=0\n"
    "PNG_minimal_depth=yes\nBits_per_channel=8\n"
    "\n[DRAWING_AIDS]\nSymmetry_left_right=no\nSymmetry_top_bottom=no\nSymmetry_rotation=0\n"
    "Wrap_around=no\nPixel_grid=no\nPixel_grid_zoom=4\nPixel_perfect=no\n";

// Default_file holds stored forms, so the comparison also covers the conversions: Cursor_aspect 1
// in memory is written as 0, and Coordinates 1 as 2 - 1 = 1.
TEST_F(Settings_file, DefaultsAreWrittenIntoAnEmptyFileInTableOrder) {
  Settings_record record;
  Default_settings(&record);
  EXPECT_TRUE(Same_rgb(record.Black_color, Rgb{0, 0, 0}));
  EXPECT_TRUE(Same_rgb(record.White_color, Rgb{255, 255, 255}));
  ASSERT_EQ(Save_settings(&record), 0);
  // The whole text is compared, so a changed key order, section order, blank line or spelling of
  // yes and no fails here.
  EXPECT_EQ(Get(), Default_file);
  // Saving the settings must write the keyboard file as well; Get gives "<missing>" for a file
  // that is not there.
  EXPECT_NE(Get("Vmr2Keyboard.ini"), "<missing>");
}

TEST_F(Settings_file, MissingFileGivesDefaultsAndTheFirstSaveCreatesIt) {
  Settings_record record, defaults;
  Default_settings(&defaults);
  // Fills the record with a pattern that is no default: an int left untouched by the load would
  // read 0x55555555, or 1431655765, and fail the comparison below.
  memset(&record, 0x55, sizeof record);
  EXPECT_EQ(Load_settings(&record), 0);
  Expect_same(record, defaults);
  // Loading must not create the file; only the save that follows does.
  EXPECT_EQ(Get(), "<missing>");
  ASSERT_EQ(Save_settings(&record), 0);
  EXPECT_EQ(Get(), Default_file);
}

TEST_F(Settings_file, ReadsWhatAUserWrote) {
  // Section and key names are matched without regard to case, and blanks around the equals sign
  // are accepted. Each setting checked for a changed value is given one that differs from its
  // default, so a line that was ignored would show.
  Settings_record r = Loaded(
      "[mouse]\nx_SENSITIVITY = 7\nCursor_aspect=2\n"
      "[Menu]\nDark_color = 300,-5\nLight_color=1,2,3 ; mine\n"
      "[LOADING] ; options\nClear_palette=No\nAuto_set_resolution=TRUE\n"
      "[miscellaneous]\nCoordinates=0\nBackup = yes # keep old\nUndo_pages = 12 ; my note\n"
      "FullScreen=1\nDraw_limits=off\nVertices_per_polygon=abc\n"
      "[OTHER]\nFast_zoom=no\n");
  EXPECT_EQ(r.X_sensitivity, 7);
  EXPECT_EQ(r.Y_sensitivity, 3);
  EXPECT_EQ(r.Cursor_aspect, 3);  // stored minus one
  // Components are limited one by one and a missing one counts as 0: 300 becomes 255, -5 becomes 0
  // and the absent third gives 0.
  EXPECT_TRUE(Same_rgb(r.Dark_color, Rgb{255, 0, 0}));
  EXPECT_TRUE(Same_rgb(r.Light_color, Rgb{1, 2, 3}));
  EXPECT_EQ(r.Clear_palette, 0);
  EXPECT_EQ(r.Auto_set_resolution, 1);
  EXPECT_EQ(r.Coordinates, 2);  // stored as 2 minus the value
  EXPECT_EQ(r.Backup, 0);       // "yes " is not "yes"
  // The blank left before the comment mark does no harm to a number, whereas the same blank makes
  // a yes or no word unrecognised, as for Backup above.
  EXPECT_EQ(r.Undo_pages, 12);
  EXPECT_EQ(r.FullScreen, 1);
  EXPECT_EQ(r.Draw_limits, 0);
  EXPECT_EQ(r.Vertices_per_polygon, 1024);  // not a number reads 0, which is impossible
  EXPECT_EQ(r.Fast_zoom, 1);                // only in another section
}

TEST_F(Settings_file, ImpossibleValuesTakeTheDefaults) {
  const struct {
    const char* Line;
    int Settings_record::*Field;
    // The value expected in memory, after conversion from the stored form. A rejected value gives
    // the default of its setting, not the nearest end of the range: Undo_pages=257 gives 64, not
    // 256.
    int Expected;
  } cases[] = {
      {"[MISCELLANEOUS]\nUndo_pages=0", &Settings_record::Undo_pages, 64},
      {"[MISCELLANEOUS]\nUndo_pages=257", &Settings_record::Undo_pages, 64},
      {"[MISCELLANEOUS]\nUndo_pages=256", &Settings_record::Undo_pages, 256},
      {"[MISCELLANEOUS]\nUndo_pages=1", &Settings_record::Undo_pages, 1},
      {"[MISCELLANEOUS]\nUndo_pages=-99999999999", &Settings_record::Undo_pages, 64},
      {"[MOUSE]\nCursor_aspect=3", &Settings_record::Cursor_aspect, 1},
      {"[MOUSE]\nCursor_aspect=-1", &Settings_record::Cursor_aspect, 1},
      {"[MOUSE]\nCursor_aspect=2147483647", &Settings_record::Cursor_aspect, 1},
      {"[MOUSE]\nX_sensitivity=0", &Settings_record::X_sensitivity, 3},
      {"[MISCELLANEOUS]\nCoordinates=2", &Settings_record::Coordinates, 1},
      {"[MISCELLANEOUS]\nCoordinates=-2147483648", &Settings_record::Coordinates, 1},
      {"[MISCELLANEOUS]\nVertices_per_polygon=-5", &Settings_record::Vertices_per_polygon, 1024},
      {"[MISCELLANEOUS]\nVertices_per_polygon=2000000000", &Settings_record::Vertices_per_polygon, 1024},
      {"[MISCELLANEOUS]\nGauges_scrolling_speed_Left=-1", &Settings_record::Gauges_scrolling_speed_Left, 10},
      {"[FILE_SELECTOR]\nFind_file_fast=3", &Settings_record::Find_file_fast, 0},
      {"[FILE_SELECTOR]\nPreview_delay=-8", &Settings_record::Preview_delay, 8},
      {"[LOADING]\nSet_resolution_according_to=0", &Settings_record::Set_resolution_according_to, 1},
      {"[MISCELLANEOUS]\nDefault_video_mode=-7", &Settings_record::Default_video_mode, -7},
      {"[MISCELLANEOUS]\nWindow_scale=3", &Settings_record::Window_scale, 3},
      {"[MISCELLANEOUS]\nWindow_scale=9", &Settings_record::Window_scale, 0},
      {"[MISCELLANEOUS]\nBits_per_channel=4", &Settings_record::Bits_per_channel, 4},
      {"[MISCELLANEOUS]\nBits_per_channel=0", &Settings_record::Bits_per_channel, 8},
      {"[MISCELLANEOUS]\nPNG_minimal_depth=no", &Settings_record::PNG_minimal_depth, 0},
      {"[MISCELLANEOUS]\nWindow_scale=-1", &Settings_record::Window_scale, 0},
      {"[LOADING]\nReduction=Classic", &Settings_record::Reduction, REDUCTION_CLASSIC},
      {"[LOADING]\nReduction=best", &Settings_record::Reduction, REDUCTION_BEST},
      {"[LOADING]\nReduction=fast", &Settings_record::Reduction, REDUCTION_BEST},
      {"[LOADING]\nReduction=classical", &Settings_record::Reduction, REDUCTION_BEST},
      {"[LOADING]\nDither=NONE", &Settings_record::Dither, DITHER_NONE},
      {"[LOADING]\nDither=no", &Settings_record::Dither, DITHER_FS},
  };
  // Each case is a complete file with one key. The extreme rows guard the conversions against
  // overflow: Cursor_aspect=2147483647 plus one and 2 minus -2147483648 both lie beyond an int,
  // yet must end as the default. Keywords must match as whole words in any case, so "Classic" is
  // accepted and "classical" is not.
  for (auto c : cases) EXPECT_EQ(Loaded(std::string(c.Line) + "\n").*c.Field, c.Expected) << c.Line;
}

TEST_F(Settings_file, SavedValuesLoadBack) {
  Settings_record saved;
  Default_settings(&saved);
  for (const Field_range& f : Fields) {
    // A value other than the default, inside the range.
    int v = saved.*f.Field;
    // Takes the default plus one, or the minimum when that would leave the range: Undo_pages 64
    // becomes 65, Clear_palette 1 becomes 0, Bits_per_channel 8 becomes 1. The addition cannot
    // overflow, because no default is INT_MAX. The result differs from the default, so a key that
    // is not saved or not read back is noticed.
    saved.*f.Field = v + 1 <= f.Maximum ? v + 1 : f.Minimum;
  }
  // The three components differ from one another in both colours, so swapped channels would show
  // up.
  saved.Light_color = Rgb{1, 2, 3};
  saved.Dark_color = Rgb{250, 0, 128};
  ASSERT_EQ(Save_settings(&saved), 0);
  Settings_record loaded;
  ASSERT_EQ(Load_settings(&loaded), 0);
  Expect_same(loaded, saved);
}

TEST_F(Settings_file, SavingKeepsEveryOtherLine) {
  // Mixes what a save must preserve: comments on their own lines and after values, an unknown key,
  // a blank line and spacing round the equals sign.
  const std::string before =
      "; my settings\n[MOUSE]\nX_sensitivity = 9 ; fast\nMy_own_key=hello\n\n"
      "# below the mouse\n[MISCELLANEOUS]\nUndo_pages = 12 ; my note\n";
  Put(before);
  Settings_record record;
  ASSERT_EQ(Load_settings(&record), 0);
  // Only this setting changes between load and save. X_sensitivity keeps the 9 read from the file,
  // so its line must come back with 9 and not with the default 3.
  record.Undo_pages = 64;
  ASSERT_EQ(Save_settings(&record), 0);
  std::string after = Get();
  // Requiring position 0 proves that nothing was inserted above or between these lines. The value
  // is written again up to the comment mark, which is why the blank before "; fast" is gone while
  // the comment stays.
  EXPECT_EQ(after.find("; my settings\n[MOUSE]\nX_sensitivity = 9; fast\nMy_own_key=hello\n\n"), 0u);
  // The mouse keys missing from the file join its section after its last line.
  EXPECT_NE(after.find("\n# below the mouse\nY_sensitivity=3\n"), std::string::npos);
  EXPECT_NE(after.find("\n[MISCELLANEOUS]\nUndo_pages = 64; my note\n"), std::string::npos);
  // A second save changes nothing.
  ASSERT_EQ(Save_settings(&record), 0);
  EXPECT_EQ(Get(), after);
}

TEST_F(Settings_file, UnreadableOrUnwritableFileReportsAFailure) {
  // A directory under the file's name makes both reading and writing fail.
  ASSERT_EQ(mkdir(Path("VMR2.INI").c_str(), 0755), 0);
  Settings_record record, defaults;
  Default_settings(&defaults);
  EXPECT_NE(Load_settings(&record), 0);
  // A failed load must still leave a complete record of defaults, so a caller can go on with it
  // after the error.
  Expect_same(record, defaults);
  EXPECT_NE(Save_settings(&record), 0);
}

// What is passed over is said, with the reason and what is used instead;
// good values say nothing.
TEST_F(Settings_file, ValuesPassedOverAreNamedWithTheirReason) {
  struct Case {
    // Notice is the exact full text expected; an empty one means that nothing in the line was
    // passed over.
    std::string Line, Notice;
  };
  // Ranges and replacements are worded in the stored form, so Cursor_aspect reports "0 to 2; 0
  // used" although memory then holds 1. In the last row Backup is named before Undo_pages, though
  // the file has them the other way round: notices follow the order of the settings, not of the
  // lines.
  const Case cases[] = {
      {"[MISCELLANEOUS]\nUndo_pages=99999\n", "VMR2.INI: Undo_pages=99999 is out of range 1 to 256; 64 used"},
      {"[MISCELLANEOUS]\nUndo_pages=12 ; mine\n", ""},
      {"[MISCELLANEOUS]\nUndo_pages=abc\n", "VMR2.INI: Undo_pages=abc is not a number; 64 used"},
      {"[MISCELLANEOUS]\nUndo_pages=\n", "VMR2.INI: Undo_pages= has no value; 64 used"},
      {"[MISCELLANEOUS]\nUndo_pages=1\x01\x02\n", "VMR2.INI: Undo_pages=1\x01\x02 is not a number; 64 used"},
      {"[Mouse]\nCursor_aspect=7\n", "VMR2.INI: Cursor_aspect=7 is out of range 0 to 2; 0 used"},
      {"[MISCELLANEOUS]\nCoordinates=5\n", "VMR2.INI: Coordinates=5 is out of range 0 to 1; 1 used"},
      {"[MISCELLANEOUS]\nBackup=maybe\n", "VMR2.INI: Backup=maybe is not yes or no; no used"},
      {"[MISCELLANEOUS]\nBackup=yes # mine\n", "VMR2.INI: Backup=yes has blanks after it; no used"},
      {"[MISCELLANEOUS]\nBackup=TRUE\n", ""},
      {"[Menu]\nDark_color=300,-5\n", "VMR2.INI: Dark_color=300,-5 is not three numbers 0 to 255; 255,0,0 used"},
      {"[Menu]\nDark_color=1, 2 ,3\n", ""},
      {"[MISCELLANEOUS]\nUser_color_series=300,abc,-1,5,,7,5\n",
       "VMR2.INI: User_color_series=300,abc,-1,5,,7,5 has entries that are not colour numbers 0 to 255 "
       "(300, abc, -1); 5,7 used"},
      {"[MISCELLANEOUS]\nUndo_pages=0\nBackup=2\n",
       "VMR2.INI: Backup=2 is not yes or no; no used. Undo_pages=0 is out of range 1 to 256; 64 used"},
  };
  for (const Case& c : cases) {
    // The record is not needed here, only the notice the load leaves behind. Rows that expect an
    // empty notice come after rows with a text, so they also show that a load discards the
    // previous notice.
    Loaded(c.Line);
    EXPECT_EQ(Settings_file_notice(), c.Notice) << c.Line;
  }
  // The good entries of a series stay.
  Settings_record r = Loaded("[MISCELLANEOUS]\nUser_color_series=300,abc,-1,5,,7,5\n");
  // Of seven entries two remain: 300, abc and -1 are rejected and named, while the empty entry and
  // the second 5 are dropped without being named. The ASSERT stops the test before entries beyond
  // the count are read.
  ASSERT_EQ(r.User_color_series.Count, 2);
  EXPECT_EQ(r.User_color_series.Colors[0], 5);
  EXPECT_EQ(r.User_color_series.Colors[1], 7);
}

// A file that cannot be read says why, at start and at quit.
TEST_F(Settings_file, AnUnreadableFileNamesTheReason) {
  ASSERT_EQ(mkdir(Path("VMR2.INI").c_str(), 0755), 0);
  Settings_record record;
  EXPECT_NE(Load_settings(&record), 0);
  EXPECT_EQ(Settings_file_notice(), "VMR2.INI: is a directory; the default settings apply");
  EXPECT_NE(Save_settings(&record), 0);
  // Searches for the reason instead of comparing the whole text, which may have other words around
  // it.
  EXPECT_NE(Write_failure_text().find("VMR2.INI: is a directory"), std::string::npos) << Write_failure_text();
  // The directory has to go before Put can create an ordinary file under the same name.
  rmdir(Path("VMR2.INI").c_str());
  if (geteuid() == 0) return;  // root reads any file
  Put("[MISCELLANEOUS]\nBackup=yes\n");
  // Removes all permission bits after the file is written, so the load fails on access and not
  // because the file is absent.
  ASSERT_EQ(chmod(Path("VMR2.INI").c_str(), 0), 0);
  EXPECT_NE(Load_settings(&record), 0);
  EXPECT_EQ(Settings_file_notice(), "VMR2.INI: permission denied; the default settings apply");
}

TEST_F(Settings_file, LoadingReadsTheShortcutsToo) {
  // Only the keyboard file is written. The missing settings file counts as a success, so the load
  // below still returns 0 and has to read the shortcuts all the same.
  Put("[Zoom in]\nDPShortCut=KpadPlus\n[Quit program]\nDPShortCut='Q'\n", "Vmr2Keyboard.ini");
  Settings_record record;
  ASSERT_EQ(Load_settings(&record), 0);
  EXPECT_EQ(Special_shortcuts[45], 107);
  EXPECT_EQ(Shortcut_of("Quit program"), 'Q');
}

// Damaged files: random bytes and bit flips of a good file load without
// reading outside the file and with every value in its range.
TEST_F(Settings_file, DamagedFilesLoadWithinRanges) {
  // The fixed seed gives the same sequence in every run, so a failing round can be repeated.
  std::mt19937 random(99);
  for (int round = 0; round < 300; round++) {
    std::string text = Default_file;
    // Rounds fall into three kinds of 100 each: 0 is pure random bytes, 1 has flipped bits only,
    // and 2 has flipped bits and is then cut short.
    if (round % 3 == 0) {
      // Lengths run from 0 to 1999, so an empty file is possible too.
      text.resize(random() % 2000);
      for (char& c : text) c = char(random());
    } else {
      int flips = 1 + random() % 40;
      // Flips one of the eight bits of a random byte. This has to come before the truncation,
      // which can leave an empty text and so a remainder by zero here.
      for (int i = 0; i < flips; i++) text[random() % text.size()] ^= char(1 << (random() % 8));
      if (round % 3 == 2) text.resize(random() % text.size());  // truncated
    }
    Settings_record r = Loaded(text);
    for (const Field_range& f : Fields) {
      // Damage may change any value, so only the range is checked; the first value outside it ends
      // the test.
      ASSERT_GE(r.*f.Field, f.Minimum) << f.Name;
      ASSERT_LE(r.*f.Field, f.Maximum) << f.Name;
    }
  }
}

TEST_F(Settings_file, OverlongLinesAndHugeFilesLoad) {
  // The 100000 digits are too large for any integer type, and the line of 300000 letters has no
  // equals sign. Backup stands after both.
  std::string text = "[MISCELLANEOUS]\nUndo_pages=" + std::string(100000, '7') + "\n" + std::string(300000, 'x') +
                     "\nBackup=yes\n";
  Settings_record r = Loaded(text);
  EXPECT_EQ(r.Undo_pages, 64);
  // The default is no, so 1 proves that reading went on correctly after the two overlong lines.
  EXPECT_EQ(r.Backup, 1);
}

}  // namespace
