// ctest-labels: unit asan
// A press while an input line is being edited ends the edit and acts on what
// it pressed: inside the window on the gadget, outside it on nothing; and no
// press held while a window was open reaches the picture after it closes.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "core/state.h"
#include "display/screen.h"
#include "display/status.h"
#include "gui/menu_bar.h"
#include "gui/window.h"
#include "platform/keys.h"
#include "tests/support/e2e.h"
#include "tests/support/fixtures.h"
#include "tests/support/harness.h"

namespace {

// The file selector, 310 x 190, centred on 640 x 480.
const int WX = (640 - 310) / 2, WY = (480 - 190) / 2;

class Line_editor : public E2e_test {
 protected:
  void SetUp() override {
    Dir = Harness_start_in_scratch_directory();
    // The flood fill: a press that reaches the picture repaints all of it.
    Click_button(BUTTON_FLOODFILL, 1);
    Fore_color = 15;
    Blank = std::vector<byte>(size_t(Main_page.Width) * Main_page.Height, 0);
    Expect_picture(Blank);
  }
  void TearDown() override {
    Harness_stop();
    Run_command("rm -rf '" + Dir + "'");
  }
  static void Queue_button(int index) { Harness_click_button(index); }
  static void Queue_click(int x, int y) {
    Harness_press(1, x, y);
    Harness_release(1);
  }
  // Save, then a new name typed into the name field (not confirmed).
  static void Queue_typed_save_name(const std::string& name) {
    Queue_button(BUTTON_SAVE);
    Queue_click(WX + 205, WY + 76);
    for (int i = 0; i < 16; i++) Harness_tap(KEY_BACKSPACE);
    Harness_type(name);
  }
  bool Saved(const std::string& name) { return access((Dir + name).c_str(), F_OK) == 0; }
  std::string Dir;
  std::vector<byte> Blank;
};

TEST_F(Line_editor, APressOnThePictureEndsTheEditAndIsDropped) {
  Queue_typed_save_name("pic");
  Queue_click(20, 20);  // on the picture, outside the window
  Harness_tap(KEY_ENTER);
  Harness_drain();
  EXPECT_FALSE(Window_open);
  EXPECT_TRUE(Saved("pic.png"));
  EXPECT_FALSE(Main_modified);
  Expect_picture(Blank);
}

TEST_F(Line_editor, APressOnAButtonEndsTheEditAndUsesTheButton) {
  // Save saves under the name typed; Cancel saves nothing.
  Queue_typed_save_name("kept");
  Queue_click(WX + 150, WY + 163);  // Save
  Harness_tap(KEY_ESC);
  Harness_drain();
  EXPECT_FALSE(Window_open);
  EXPECT_TRUE(Saved("kept.png"));
  Expect_picture(Blank);

  Queue_typed_save_name("dropped");
  Queue_click(WX + 150, WY + 145);  // Cancel
  Harness_tap(KEY_ESC);
  Harness_drain();
  EXPECT_FALSE(Window_open);
  EXPECT_FALSE(Saved("dropped.png"));
  Expect_picture(Blank);
}

}  // namespace
