// A program whose shortcut file is missing still has its keys and can be
// closed; a close request reaches the quit command even when "Quit
// program" has no key.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gui/shortcuts.h"
#include "display/input.h"
#include "core/settings.h"
#include "core/state.h"
#include "gui/window.h"
#include "platform/headless.h"
#include "tests/support/fixtures.h"
#include "tests/support/harness.h"

namespace {

namespace fs = std::filesystem;

class Shortcut_defaults : public ::testing::Test {
 protected:
  void TearDown() override {
    Harness_stop();
    Run_command("rm -rf '" + Dir + "'");
  }
  // Starts the program in a directory of its own with the skin, settings
  // without the opening window, and `shortcuts` as the shortcut file
  // (none when empty).
  void Start(const std::string& shortcuts, std::vector<int> keys_at_start = {}) {
    Dir = Harness_temporary_directory();
    fs::copy(fs::path(VEMRA_BINARY_DIR) / "Skin", Dir + "Skin", fs::copy_options::recursive);
    std::string settings = "[MISCELLANEOUS]\nOpening_message = no\n";
    ASSERT_TRUE(Write_file(Dir + "VMR2.INI", std::vector<byte>(settings.begin(), settings.end())));
    if (!shortcuts.empty()) {
      ASSERT_TRUE(Write_file(Dir + "Vmr2Keyboard.ini", std::vector<byte>(shortcuts.begin(), shortcuts.end())));
    }
    Harness_options options;
    options.Directory = Dir;
    options.Keys_at_start = keys_at_start;
    Harness_start(options);
  }
  static std::string Shipped() {
    std::vector<byte> file = Read_file(VEMRA_SOURCE_DIR "/data/Vmr2Keyboard.ini");
    return std::string(file.begin(), file.end());
  }
  std::string Dir;
};

TEST_F(Shortcut_defaults, MissingFileTakesTheShippedKeysAndIsWrittenBack) {
  Start("", {KEY_ENTER});  // OK in the notice's window
  const std::vector<std::string> told = {
      "Error: Vmr2Keyboard.ini: no such file or directory; the default shortcuts apply"};
  EXPECT_EQ(Headless_error_boxes, told);
  // Once: reading the settings again (the settings screen's Reload) says nothing more.
  Load_settings(&Settings);
  Report_shortcut_file();
  EXPECT_EQ(Headless_error_boxes, told);
  // A key of the shipped file works.
  ASSERT_NE(Special_shortcuts[6], 0);  // "Next foreground color"
  byte fore = Fore_color;
  Harness_move(100, 100);
  Harness_tap(Special_shortcuts[6]);
  Harness_drain();
  EXPECT_EQ(Fore_color, (byte)(fore + 1));
  // The window can be closed, and what was in force is what is written.
  Harness_close_request();
  Harness_drain();
  EXPECT_TRUE(Quit_requested);
  Harness_quit();
  std::vector<byte> written = Read_file(Dir + "Vmr2Keyboard.ini");
  EXPECT_EQ(std::string(written.begin(), written.end()), Shipped());
}

TEST_F(Shortcut_defaults, CloseRequestQuitsWhenQuitHasNoKey) {
  std::string text = Shipped();
  size_t quit = text.find("[Quit program]");
  ASSERT_NE(quit, std::string::npos);
  size_t key = text.find("DPShortCut='Q'", quit);
  ASSERT_NE(key, std::string::npos);
  text.replace(key, 14, "DPShortCut=");
  Start(text);
  ASSERT_EQ(Shortcut_of("Quit program"), 0);
  // With unsaved changes the quit command asks first.
  Harness_press(1, 100, 100);
  Harness_release(1);
  Harness_drain();
  ASSERT_TRUE(Main_modified);
  Harness_close_request();
  Harness_tap('D');  // "Discard (Quit)"
  Harness_drain();
  EXPECT_FALSE(Window_open);
  EXPECT_TRUE(Quit_requested);
}

}  // namespace
