// The mouse wheel: over the picture it scrolls (Shift: sideways) and with
// Ctrl zooms the magnifier around the pointer; in a window it scrolls the
// list.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "core/state.h"
#include "display/input.h"
#include "display/screen.h"
#include "display/status.h"
#include "display/view.h"
#include "files/file_selector.h"
#include "files/format.h"
#include "gui/file_selector_window.h"
#include "gui/help_window.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "tests/support/fixtures.h"
#include "tests/support/harness.h"

namespace {

// Drives the mouse wheel through queued headless events and checks the scroll, the zoom or the
// list position that results. Push_wheel only queues a turn of the wheel, with an optional
// modifier key around it; nothing happens until Harness_drain or the file selector's own loop
// reads the queue. The fixture starts the harness with a picture larger than the screen and leaves
// the pointer over it.
void Push_wheel(int notches, int modifier_key = 0) {
  Platform_event e;
  if (modifier_key) {
    e.Kind = EVENT_KEY_DOWN;
    e.Key = modifier_key;
    Headless_push_event(e);
  }
  e = Platform_event();
  e.Kind = EVENT_WHEEL;
  e.Y = notches;
  Headless_push_event(e);
  // Ends the batch with the modifier still down, so the wheel is handled before the key's release
  // arrives.
  Headless_push_batch_break();
  if (modifier_key) {
    e = Platform_event();
    e.Kind = EVENT_KEY_UP;
    e.Key = modifier_key;
    Headless_push_event(e);
    Headless_push_batch_break();
  }
}

class Wheel : public ::testing::Test {
 protected:
  void SetUp() override {
    Harness_start();
    Set_main_picture(2000, 1500, std::vector<byte>(2000 * 1500, 3));
    Reset_view();
    Harness_move(300, 200);
    Harness_drain();
  }
  void TearDown() override { Harness_stop(); }
};

TEST_F(Wheel, ScrollsThePictureAndSidewaysWithShift) {
  Push_wheel(-1);
  Harness_drain();
  // A notch scrolls an eighth of the screen, 480 / 8 = 60 rows, and a negative one goes down.
  EXPECT_EQ(Scroll_y, 480 >> 3);
  EXPECT_EQ(Scroll_x, 0);
  Push_wheel(1);
  Harness_drain();
  EXPECT_EQ(Scroll_y, 0);
  Push_wheel(-2, KEY_SHIFT_KEY);
  Harness_drain();
  EXPECT_EQ(Scroll_x, 2 * (640 >> 3));
  EXPECT_EQ(Scroll_y, 0);
}

TEST_F(Wheel, CtrlZoomsTheMagnifierAroundThePointer) {
  Push_wheel(1, KEY_CTRL_KEY);
  Harness_drain();
  ASSERT_TRUE(Magnifier_on);
  // Over the magnified view the point under the pointer stays under it.
  int x = Magnifier_x + 100, y = 150;
  Harness_move(x, y);
  Harness_drain();
  int px, py;
  // Notes the picture point under the pointer before the zoom, to compare it with the one found
  // after.
  Screen_point_to_picture(x, y, &px, &py);
  int factor = Zoom_factor;
  Push_wheel(1, KEY_CTRL_KEY);
  Harness_drain();
  EXPECT_GT(Zoom_factor, factor);
  int qx, qy;
  Screen_point_to_picture(x, y, &qx, &qy);
  EXPECT_EQ(qx, px);
  EXPECT_EQ(qy, py);
  // Down to the smallest factor and once more: the magnifier goes off.
  Push_wheel(-20, KEY_CTRL_KEY);
  Harness_drain();
  EXPECT_FALSE(Magnifier_on);
}

// The status line as shown now.
std::vector<uint8_t> Status_line() {
  std::vector<uint8_t> line;
  for (int y = Status_y; y < Status_y + 8; y++)
    for (int x = 0; x < Screen_width; x++) line.push_back(Harness_screen(x, y));
  return line;
}

// The split magnifier surprises users of editors whose Ctrl+wheel zooms the
// whole view: the first time it opens so, the status line says what
// happened and how to leave.
TEST_F(Wheel, TheFirstCtrlWheelSaysItOpenedTheMagnifier) {
  Push_wheel(1, KEY_CTRL_KEY);
  Harness_drain();
  ASSERT_TRUE(Magnifier_on);
  std::vector<uint8_t> shown = Status_line();
  char text[64];
  snprintf(text, sizeof text, "Magnifier x%d: Ctrl+wheel zooms, M leaves", Zoom_factor);
  Print_status_message(text);
  EXPECT_EQ(shown, Status_line()) << "the status line does not say " << text;
  // Only the first time.
  Push_wheel(-20, KEY_CTRL_KEY);
  Harness_drain();
  ASSERT_FALSE(Magnifier_on);
  Harness_move(310, 210);
  Harness_drain();
  Push_wheel(1, KEY_CTRL_KEY);
  Harness_drain();
  ASSERT_TRUE(Magnifier_on);
  shown = Status_line();
  Print_status_message(text);
  EXPECT_NE(shown, Status_line()) << "said again";
}

TEST_F(Wheel, ScrollsTheListOfTheFileSelector) {
  std::string dir = Harness_temporary_directory();
  for (int i = 0; i < 25; i++) ASSERT_TRUE(Write_file(dir + "p" + std::to_string(10 + i) + ".png", {1}));
  Copy_text(Selector_directory, dir.c_str(), PATH_SIZE);
  List_first = List_line = 0;
  Format_filter = 0;
  // All input is queued beforehand, because Run_file_selector keeps control until the Esc at the
  // end closes it.
  Push_wheel(-1);
  Push_wheel(-1);
  Harness_tap(KEY_ESC);
  Run_file_selector(false, false);
  // Two notches move the list by 6 lines, 3 for each.
  EXPECT_EQ(List_first, 6);
  Run_command("rm -rf '" + dir + "'");
}

}  // namespace
