// ctest-labels: unit asan
// The save dialog driven through the main loop: a click on the highlighted
// line confirms that line's entry, and every format change gives the name
// the new format's extension.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "gui/buttons.h"
#include "core/state.h"
#include "display/screen.h"
#include "display/status.h"
#include "files/file_selector.h"
#include "files/format.h"
#include "core/settings.h"
#include "gui/file_commands.h"
#include "gui/menu_bar.h"
#include "tests/support/e2e.h"
#include "tests/support/fixtures.h"
#include "tests/support/harness.h"

namespace {

const int WX = (640 - 310) / 2, WY = (480 - 190) / 2;

class Save_dialog : public E2e_test {
 protected:
  void SetUp() override {
    Harness_start();
    Dir = Harness_temporary_directory();
    ASSERT_EQ(mkdir((Dir + "sub").c_str(), 0755), 0);
    Copy_text(Selector_directory, (Dir + "sub/").c_str(), PATH_SIZE);
    List_first = List_line = 0;
    Format_filter = 0;
  }
  void TearDown() override {
    Harness_stop();
    Run_command("rm -rf '" + Dir + "'");
  }
  // Queues a left click on the Save button (the dialog opens on it).
  static void Queue_save_button() { Harness_click_button(BUTTON_SAVE); }
  static void Queue_click(int x, int y) {
    Harness_press(1, WX + x, WY + y);
    Harness_release(1);
  }
  bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }
  std::string Dir;
};

TEST_F(Save_dialog, AClickOnTheHighlightedDotDotGoesUpInsteadOfSaving) {
  // In "sub", ".." is the only entry and is highlighted: one click on it.
  Queue_save_button();
  Queue_click(20, 92);
  Harness_tap(27);
  Harness_drain();
  EXPECT_FALSE(Exists(Dir + "sub/Untitled.png"));
  EXPECT_FALSE(Exists(Dir + "Untitled.png"));
  EXPECT_EQ(std::string(Selector_directory), Dir);
}

TEST_F(Save_dialog, AClickOnTheHighlightedFileSavesUnderThatFilesName) {
  ASSERT_TRUE(Write_file(Dir + "sub/old.png", {1}));
  // "..", "old.png": the first click highlights the file, the second saves over it.
  Queue_save_button();
  Queue_click(20, 100);
  Queue_click(20, 100);
  Harness_tap(13);  // "Erase old file ?" Yes
  Harness_drain();
  EXPECT_STREQ(Main_page.File_name, "old.png");
  EXPECT_GT(Read_file(Dir + "sub/old.png").size(), 1u);
}

TEST_F(Save_dialog, EveryFormatChangeGivesTheNameTheNewExtension) {
  ASSERT_STREQ(Main_page.File_name, "Untitled.png");
  // The format list starts at PNG (13th); up six times is SC?, six more
  // PKM, then down to LBM and GIF.
  Queue_save_button();
  for (int i = 0; i < 12; i++) Queue_click(17, 58);
  for (int i = 0; i < 2; i++) Queue_click(17, 76);
  Harness_tap(13);
  Harness_drain();
  EXPECT_EQ(Main_page.File_format, FORMAT_GIF);
  EXPECT_STREQ(Main_page.File_name, "Untitled.gif");
  EXPECT_TRUE(Exists(Dir + "sub/Untitled.gif"));
}

// A name typed with another format's extension is saved in that format,
// not in the filter's under a misleading name.
TEST_F(Save_dialog, ATypedExtensionOfAnotherFormatChoosesThatFormat) {
  Queue_save_button();
  Queue_click(205, 76);  // the name field
  for (int i = 0; i < 16; i++) Harness_tap(8);
  Harness_type("pic.gif");
  Harness_tap(13);
  Harness_drain();
  EXPECT_EQ(Main_page.File_format, FORMAT_GIF);
  std::vector<byte> saved = Read_file(Dir + "sub/pic.gif");
  ASSERT_GE(saved.size(), 4u);
  EXPECT_EQ(std::string(saved.begin(), saved.begin() + 3), "GIF");
}

// The dialogs open where the user last loaded or saved, also after a
// restart: the folder is kept in the settings.
TEST_F(Save_dialog, TheLastFolderUsedIsKeptForTheNextStart) {
  Queue_save_button();
  Harness_tap(13);
  Harness_drain();
  ASSERT_TRUE(Exists(Dir + "sub/Untitled.png"));
  EXPECT_EQ(std::string(Settings.Last_directory), Dir + "sub/");
  ASSERT_EQ(Save_settings(&Settings), 0);
  EXPECT_NE(Harness_read_file("VMR2.INI").find("Last_directory=" + Dir + "sub/\n"), std::string::npos);

  // The next start: the working folder is elsewhere, the selector opens in
  // the folder read from the settings.
  Settings_record read;
  ASSERT_EQ(Load_settings(&read), 0);
  EXPECT_STREQ(read.Last_directory, Settings.Last_directory);
  Copy_text(Selector_directory, "/", PATH_SIZE);
  Start_in_last_directory();
  EXPECT_EQ(std::string(Selector_directory), Dir + "sub/");
  // A folder that is gone leaves the working folder.
  Run_command("rm -rf '" + Dir + "sub'");
  Copy_text(Selector_directory, "/", PATH_SIZE);
  Start_in_last_directory();
  EXPECT_STREQ(Selector_directory, "/");
}

}  // namespace
