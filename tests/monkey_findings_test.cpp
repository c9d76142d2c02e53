// Faults the random-input test found, each as a plain end-to-end test.
#include <gtest/gtest.h>

#include <vector>

#include "display/cursor.h"
#include "display/screen.h"
#include "display/status.h"
#include "tests/support/harness.h"

namespace {

class Monkey_finding : public ::testing::Test {
 protected:
  void SetUp() override { Harness_start(); }
  void TearDown() override { Harness_stop(); }
};

// A click on the palette that ends off every button (on the status line's
// row) left its colour label there while the pointer moved over nothing:
// the click made the loop forget the button, and "no button" looked like
// the pointer's own place, so nothing cleared the label.
TEST_F(Monkey_finding, ColourLabelGoesWhenAClickEndsOverNothing) {
  const int row = Screen_height - 4;  // the status line: no button there
  for (int button : {1, 2}) {
    Harness_move(300, Menu_top + 4);
    Harness_press(button, 300, Menu_top + 4);
    Harness_move(300, row);
    Harness_release(button);
    Harness_move(120, row);
    Harness_idle(2);
    Harness_drain();
    Hide_cursor();
    int wrong = 0;
    for (int y = 0; y < 8; y++)
      for (int x = 18; x < 18 + 192; x++) wrong += Harness_screen(x, Status_y + y) != Menu_light;
    Show_cursor();
    EXPECT_EQ(wrong, 0) << "button " << button;
  }
}

}  // namespace
