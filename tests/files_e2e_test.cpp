// Loading and saving as a user does it, through the real main loop: the
// Load button's file selector through two directories, a stroke, Save
// under a new name, Re-load, quick save, each checked on disk.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "gui/buttons.h"
#include "core/settings.h"
#include "core/state.h"
#include "files/file_selector.h"
#include "files/format.h"
#include "gui/menu_bar.h"
#include "gui/window.h"
#include "platform/headless.h"
#include "tests/support/fixtures.h"
#include "tests/support/harness.h"
#include "display/status.h"

namespace {

const int MENU_TOP = 480 - 44;
enum { DOWN = 40, ENTER = 13, END = 35, BACKSPACE = 8 };

class Files_session : public ::testing::Test {
 protected:
  void SetUp() override {
    Harness_start();
    Dir = Harness_temporary_directory();
    ASSERT_EQ(mkdir((Dir + "pics").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((Dir + "pics/sub").c_str(), 0755), 0);
    Png_layout png;
    png.Width = 50;
    png.Height = 40;
    png.Samples.assign(50 * 40, 5);
    png.Palette.assign(Main_page.Palette, Main_page.Palette + 256);
    ASSERT_TRUE(Write_test_png(Dir + "pics/sub/pic.png", png));
    ASSERT_TRUE(Write_test_png(Dir + "pics/other.png", png));
    // The selector starts in the scratch tree, never in the user's directories.
    Copy_text(Selector_directory, Dir.c_str(), PATH_SIZE);
    Copy_text(Main_page.Directory, Dir.c_str(), PATH_SIZE);
    List_first = List_line = 0;
    Format_filter = 0;
  }
  void TearDown() override {
    Harness_stop();
    Run_command("rm -rf '" + Dir + "'");
  }
  static void Click(int button, int x, int y) {
    Harness_press(button, x, y);
    Harness_release(button);
  }
  static void Load_button(int button) { Click(button, 190, MENU_TOP + 14); }
  static void Save_button(int button) { Click(button, 180, MENU_TOP + 3); }
  static void Dot(int x, int y) { Click(1, x, y); }
  // Colour of picture pixel (x, y) of a PNG on disk, read by libpng.
  int Pixel_on_disk(const std::string& name, int x, int y) {
    Read_png_result png = Read_test_png(Dir + name);
    if (!png.Ok || x >= png.Width || y >= png.Height) return -1;
    return png.Pixels[(size_t)y * png.Width + x];
  }
  std::string Dir;
};

TEST_F(Files_session, LoadDrawSaveReloadQuickSave) {
  // Load: "..", "pics" -> "..", "sub", "other.png" -> "..", "pic.png".
  Load_button(1);
  Harness_tap(DOWN);
  Harness_tap(ENTER);
  Harness_tap(DOWN);
  Harness_tap(ENTER);
  Harness_tap(DOWN);
  Harness_idle(10);  // the preview comes
  Harness_tap(ENTER);
  Harness_drain();
  ASSERT_FALSE(Window_open);
  EXPECT_EQ(Main_page.Width, 50);
  EXPECT_EQ(Main_page.Height, 40);
  EXPECT_EQ(Harness_picture(10, 10), 5);
  EXPECT_STREQ(Main_page.File_name, "pic.png");
  EXPECT_EQ(std::string(Main_page.Directory), Dir + "pics/sub/");
  EXPECT_FALSE(Main_modified);
  EXPECT_FALSE(Button_table[BUTTON_LOAD].Pressed);

  // Draw, then save under a new name: the filter is the page's format.
  Dot(10, 10);
  Harness_drain();
  EXPECT_EQ(Harness_picture(10, 10), Fore_color);
  EXPECT_TRUE(Main_modified);
  Save_button(1);
  Harness_press(1, 165 + 205, 145 + 77);  // the file name field
  Harness_release(1);
  Harness_tap(END);
  for (int i = 0; i < 10; i++) Harness_tap(BACKSPACE);
  Harness_type("copy");
  Harness_tap(ENTER);
  Harness_drain();
  ASSERT_FALSE(Window_open);
  EXPECT_STREQ(Main_page.File_name, "copy.png");
  EXPECT_FALSE(Main_modified);
  EXPECT_EQ(Pixel_on_disk("pics/sub/copy.png", 10, 10), Fore_color);
  EXPECT_EQ(Pixel_on_disk("pics/sub/copy.png", 20, 20), 5);
  EXPECT_EQ(Pixel_on_disk("pics/sub/pic.png", 10, 10), 5);  // the original is untouched

  // Another dot, then Re-load (right click) discards it.
  Dot(20, 20);
  Harness_drain();
  EXPECT_EQ(Harness_picture(20, 20), Fore_color);
  Load_button(2);
  Harness_tap('Y');  // "Discard unsaved changes ?"
  Harness_drain();
  EXPECT_EQ(Harness_picture(20, 20), 5);
  EXPECT_EQ(Harness_picture(10, 10), Fore_color);
  EXPECT_FALSE(Main_modified);

  // A third dot and a quick save (right click) over copy.png, with its backup.
  Settings.Backup = 1;
  Dot(30, 30);
  Harness_drain();
  Save_button(2);
  Harness_tap('Y');  // "Erase old file ?"
  Harness_drain();
  EXPECT_FALSE(Main_modified);
  EXPECT_EQ(Pixel_on_disk("pics/sub/copy.png", 30, 30), Fore_color);
  EXPECT_EQ(Pixel_on_disk("pics/sub/copy.bak", 30, 30), 5);
  EXPECT_EQ(Pixel_on_disk("pics/sub/copy.bak", 10, 10), Fore_color);
  EXPECT_FALSE(Button_table[BUTTON_SAVE].Pressed);
}

// Save as, then Enter: the page's own file, after "Erase old file ?".
TEST_F(Files_session, SaveAsOffersThePagesOwnFile) {
  Load_button(1);
  Harness_tap(DOWN);
  Harness_tap(ENTER);  // into pics
  Harness_tap(END);    // other.png
  Harness_tap(ENTER);
  Harness_drain();
  ASSERT_STREQ(Main_page.File_name, "other.png");
  Dot(12, 12);
  Harness_drain();
  Save_button(1);
  Harness_tap(ENTER);
  Harness_tap('Y');
  Harness_drain();
  ASSERT_FALSE(Window_open);
  EXPECT_STREQ(Main_page.File_name, "other.png");
  EXPECT_FALSE(Main_modified);
  EXPECT_EQ(Pixel_on_disk("pics/other.png", 12, 12), Fore_color);
  EXPECT_EQ(Pixel_on_disk("pics/other.png", 13, 13), 5);
}

TEST_F(Files_session, CancelKeepsThePageAndItsNames) {
  Dot(5, 5);
  Harness_drain();
  Load_button(1);
  Harness_tap(DOWN);
  Harness_tap(ENTER);  // into pics
  Harness_tap(27);
  Harness_drain();
  EXPECT_FALSE(Window_open);
  EXPECT_STREQ(Main_page.File_name, "Untitled.png");
  EXPECT_TRUE(Main_modified);
  EXPECT_EQ(Harness_picture(5, 5), Fore_color);
  // The selector remembers where it was.
  EXPECT_EQ(std::string(Selector_directory), Dir + "pics/");
}

// A FIFO in the folder is listed like a file; highlighting it (its
// preview) and loading it never wait for a writer that does not come.
TEST_F(Files_session, AFifoInTheFolderNeverHoldsTheProgram) {
  ASSERT_EQ(mkfifo((Dir + "pics/sub/pipe").c_str(), 0644), 0);
  const int width = Main_page.Width;
  Load_button(1);
  Harness_tap(DOWN);
  Harness_tap(ENTER);  // pics
  Harness_tap(DOWN);
  Harness_tap(ENTER);  // sub: "..", "pic.png", "pipe"
  Harness_tap(DOWN);
  Harness_tap(DOWN);
  Harness_idle(10);  // the preview's time
  Harness_tap(ENTER);
  Harness_tap(ENTER);  // the error window
  Harness_drain();
  EXPECT_FALSE(Window_open);
  ASSERT_EQ(Headless_error_boxes.size(), 1u);
  EXPECT_NE(Headless_error_boxes[0].find("Cannot load pipe"), std::string::npos) << Headless_error_boxes[0];
  EXPECT_EQ(Main_page.Width, width);
  EXPECT_STREQ(Main_page.File_name, "Untitled.png");
}

TEST_F(Files_session, ADroppedFileIsLoaded) {
  Platform_event drop;
  drop.Kind = EVENT_DROP;
  drop.Key = drop.X = drop.Y = drop.Button = 0;
  drop.Active = 1;
  drop.Text = 0;
  drop.Path = Dir + "pics/other.png";
  Headless_push_event(drop);
  Platform_event end = drop;
  end.Kind = EVENT_DROP_END;
  end.Path.clear();
  Headless_push_event(end);
  Headless_push_batch_break();
  Harness_drain();
  EXPECT_EQ(Main_page.Width, 50);
  EXPECT_STREQ(Main_page.File_name, "other.png");
  EXPECT_EQ(std::string(Main_page.Directory), Dir + "pics/");
  // The next Load opens there, now and after a restart.
  EXPECT_EQ(std::string(Selector_directory), Dir + "pics/");
  EXPECT_EQ(std::string(Settings.Last_directory), Dir + "pics/");
}

}  // namespace
