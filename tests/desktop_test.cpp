// ctest-labels: unit asan
// The program on a desktop: the window's automatic scale, where the screen
// lands in a window or full screen and how the mouse maps back, the scaled
// copy into a window surface, the data and configuration directories of a
// build tree and of an installation, pictures opened from the command line,
// and a failure to write the settings at quit.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/image_output.h"
#include "app/startup.h"
#include "core/file_output.h"
#include "core/settings.h"
#include "display/screen.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "tests/support/harness.h"

namespace fs = std::filesystem;

namespace {

TEST(Window_scale, AutomaticScaleIsTheLargestThatFitsNinetyPercent) {
  struct Case {
    int Width, Height, Expected;
  } cases[] = {
      {1920, 1080, 2}, {3840, 2160, 4},  {2560, 1440, 2}, {1280, 1024, 1},
      {1366, 768, 1},  {1920, 1200, 2},  {1440, 2560, 2},  // portrait: the width decides
      {7680, 4320, 8}, {15360, 8640, 8},                   // never above 8
      {640, 480, 1},   {0, 0, 1},                          // nothing fits: 1
  };
  for (const Case& c : cases)
    EXPECT_EQ(Automatic_window_scale(c.Width, c.Height, 640, 480), c.Expected) << c.Width << "x" << c.Height;
  // The 90 % bound exactly: 1152 x 864 is 90 % of 1280 x 960.
  EXPECT_EQ(Automatic_window_scale(1423, 1067, 320, 240), 4);
  EXPECT_EQ(Automatic_window_scale(1422, 1066, 320, 240), 3);
}

TEST(Window_scale, ScreenIsCentredAtTheLargestWholeFactorAndTheMouseMapsBack) {
  struct Case {
    int Area_width, Area_height, X, Y, Scale;
  } cases[] = {
      {1280, 960, 0, 0, 2},     {1000, 800, 180, 160, 1}, {1920, 1080, 320, 60, 2},
      {1279, 959, 319, 239, 1}, {2000, 1000, 360, 20, 2}, {600, 400, -20, -40, 1},
  };
  for (const Case& c : cases) {
    Screen_placement p = Place_screen(c.Area_width, c.Area_height, 640, 480);
    EXPECT_EQ(p.X, c.X) << c.Area_width << "x" << c.Area_height;
    EXPECT_EQ(p.Y, c.Y) << c.Area_width << "x" << c.Area_height;
    EXPECT_EQ(p.Scale, c.Scale) << c.Area_width << "x" << c.Area_height;
  }
  struct Point {
    Screen_placement P;
    int X, Y, Screen_x, Screen_y;
  } points[] = {
      {{180, 160, 1}, 180, 160, 0, 0},   {{180, 160, 1}, 819, 639, 639, 479},
      {{180, 160, 1}, 179, 159, -1, -1},  // in the border
      {{320, 60, 2}, 321, 61, 0, 0},     {{320, 60, 2}, 1599, 1019, 639, 479},
      {{320, 60, 2}, 319, 59, -1, -1},   {{320, 60, 2}, 0, 0, -160, -30},
      {{0, 0, 3}, 302, 5, 100, 1},
  };
  for (const Point& t : points) {
    int x = 0, y = 0;
    Area_to_screen(t.P, t.X, t.Y, &x, &y);
    EXPECT_EQ(x, t.Screen_x) << t.X << "," << t.Y << " at scale " << t.P.Scale;
    EXPECT_EQ(y, t.Screen_y) << t.X << "," << t.Y << " at scale " << t.P.Scale;
  }
}

TEST(Window_scale, ScaledRowsRepeatEachPixelAsABlock) {
  const int width = 13, rows = 3, source_pitch = 16;
  std::vector<uint32_t> source(source_pitch * rows);
  for (size_t i = 0; i < source.size(); i++) source[i] = (uint32_t)(i * 2654435761u) & 0xFFFFFF;
  for (int scale = 1; scale <= 4; scale++) {
    const int dest_pitch = width * scale + 5;
    std::vector<uint32_t> dest((size_t)dest_pitch * rows * scale, 0xABCDEF);
    Scale_rows(source.data(), source_pitch, width, rows, dest.data(), dest_pitch, scale);
    for (int y = 0; y < rows * scale; y++)
      for (int x = 0; x < dest_pitch; x++) {
        uint32_t expected = x < width * scale ? source[(size_t)(y / scale) * source_pitch + x / scale] : 0xABCDEF;
        ASSERT_EQ(dest[(size_t)y * dest_pitch + x], expected) << x << "," << y << " at scale " << scale;
      }
  }
}

class Directories : public ::testing::Test {
 protected:
  void SetUp() override { Root = Harness_temporary_directory(); }
  void TearDown() override { fs::remove_all(Root); }
  void Put(const std::string& name) {
    fs::create_directories(fs::path(Root + name).parent_path());
    std::ofstream(Root + name) << "x";
  }
  std::string Root;
};

TEST_F(Directories, DataIsBesideTheProgramElseInShareVemra) {
  Put("portable/Skin/Default.png");
  Put("usr/share/vemra/Skin/Default.png");
  fs::create_directories(Root + "usr/bin");
  fs::create_directories(Root + "bare");
  EXPECT_EQ(Data_directory_of(Root + "portable/"), Root + "portable/");
  EXPECT_EQ(Data_directory_of(Root + "usr/bin/"), Root + "usr/share/vemra/");
  EXPECT_EQ(Data_directory_of(Root + "bare"), Root + "bare/");
}

TEST_F(Directories, SettingsStayBesideAPortableProgramElsePerUser) {
  fs::create_directories(Root + "portable");
  std::string home = Root + "home/";
  // A portable copy or a build tree: beside the program.
  EXPECT_EQ(Config_directory_of(Root + "portable/", Root + "portable/", nullptr, home), Root + "portable/");
  // An installation: per user, even where bin is writable.
  EXPECT_EQ(Config_directory_of(Root + "usr/bin/", Root + "usr/share/vemra/", "/xdg", home), "/xdg/vemra/");
  EXPECT_EQ(Config_directory_of(Root + "usr/bin/", Root + "usr/share/vemra/", nullptr, home), home + ".config/vemra/");
  // A relative XDG_CONFIG_HOME is ignored.
  EXPECT_EQ(Config_directory_of(Root + "usr/bin/", Root + "usr/share/vemra/", "rel", home), home + ".config/vemra/");
  // A program directory that cannot be written.
  EXPECT_EQ(Config_directory_of(Root + "gone/", Root + "gone/", "/xdg/", home), "/xdg/vemra/");

  EXPECT_TRUE(Make_directories(Root + "a/b/c/"));
  EXPECT_TRUE(fs::is_directory(Root + "a/b/c"));
  Put("file");
  EXPECT_FALSE(Make_directories(Root + "file/sub/"));
  EXPECT_TRUE(Save_copy((Root + "file").c_str(), (Root + "a/copy").c_str(), OWN_LINKS_ONLY));
  std::ifstream in(Root + "a/copy");
  std::string text;
  in >> text;
  EXPECT_EQ(text, "x");
  EXPECT_FALSE(Save_copy((Root + "missing").c_str(), (Root + "a/none").c_str(), OWN_LINKS_ONLY));
  EXPECT_FALSE(fs::exists(Root + "a/none"));
}

// Pictures named on the command line: the first on the main page, the
// second (a name relative to the current directory) on the spare page, each
// with its own name and directory.
TEST_F(Directories, StartFilesOpenOnTheMainAndTheSparePage) {
  std::vector<byte> a(30 * 20), b(12 * 7);
  for (size_t i = 0; i < a.size(); i++) a[i] = (byte)(i % 7);
  for (size_t i = 0; i < b.size(); i++) b[i] = (byte)(200 + i % 5);
  std::vector<Rgb> palette(256);
  for (int i = 0; i < 256; i++) palette[i] = Rgb{(byte)i, (byte)(255 - i), (byte)(i / 2)};
  ASSERT_TRUE(Write_indexed_image((Root + "first.png").c_str(), 30, 20, a.data(), palette.data()));
  ASSERT_TRUE(Write_indexed_image((Root + "second.png").c_str(), 12, 7, b.data(), palette.data()));
  std::string cwd = Current_directory();
  ASSERT_EQ(chdir(Root.c_str()), 0);
  Set_start_files((Root + "first.png").c_str(), "second.png");
  ASSERT_EQ(chdir(cwd.c_str()), 0);

  Harness_start();
  EXPECT_EQ(Main_page.Width, 30);
  EXPECT_EQ(Main_page.Height, 20);
  EXPECT_EQ(std::vector<byte>(Main_page.Pixels, Main_page.Pixels + a.size()), a);
  EXPECT_STREQ(Main_page.File_name, "first.png");
  EXPECT_EQ(std::string(Main_page.Directory), Root);
  EXPECT_EQ(Spare_page.Width, 12);
  EXPECT_EQ(Spare_page.Height, 7);
  EXPECT_EQ(std::vector<byte>(Spare_page.Pixels, Spare_page.Pixels + b.size()), b);
  EXPECT_STREQ(Spare_page.File_name, "second.png");
  EXPECT_EQ(std::string(Spare_page.Directory), Root);
  EXPECT_EQ(Headless_window_title, "first.png - Vemra");
  Harness_stop();

  // Taken once: the next start opens nothing.
  Harness_start();
  EXPECT_STREQ(Main_page.File_name, "Untitled.png");
  Harness_stop();
}

bool Screen_at_box = false;
void Note_screen(const char* text, const char* title) {
  Screen_at_box = Display_ready && Screen_buffer != nullptr;
  Headless_error_boxes.push_back(std::string(title) + ": " + text);
}

// The settings directory cannot be made: the box says where and why while
// the screen is still there to show it, and the program still shuts down.
TEST_F(Directories, UnwritableSettingsAreReportedInTheWindowAtQuit) {
  Put("file");
  Harness_start();
  std::string where = Root + "file/vemra/";
  Copy_text(Config_directory_path, where.c_str(), PATH_SIZE);
  void (*kept)(const char*, const char*) = Headless_backend.Error_box;
  Headless_backend.Error_box = Note_screen;
  Headless_error_boxes.clear();
  Harness_tap(KEY_ENTER);  // the error window's OK
  Harness_quit();
  Headless_backend.Error_box = kept;
  Config_directory_path[0] = 0;
  ASSERT_EQ(Headless_error_boxes.size(), 1u);
  EXPECT_EQ(Headless_error_boxes[0], "Error: Cannot write " + where + "VMR2.INI: not a directory; Cannot write " +
                                         where + "Vmr2Keyboard.ini: not a directory");
  EXPECT_TRUE(Screen_at_box);
  EXPECT_FALSE(Display_ready);
  Harness_stop();
}

}  // namespace
