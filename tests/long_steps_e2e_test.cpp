// A drawing step that stamps a large paintbrush many times (an ellipse
// outline) shows the busy cursor while it runs, and Escape stops it after
// the stamp in progress, keeping what was drawn in its undo step.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "gui/buttons.h"
#include "core/state.h"
#include "display/cursor.h"
#include "drawing/paintbrush.h"
#include "gui/menu_bar.h"
#include "palette/color_match.h"
#include "platform/keys.h"
#include "tests/support/e2e.h"
#include "tests/support/harness.h"

namespace {

enum { CENTRE_X = 300, CENTRE_Y = 200, EDGE_X = 460, EDGE_Y = 330 };

class Long_steps : public E2e_test {
 protected:
  void SetUp() override {
    Harness_start();
    Click_button(BUTTON_EMPTY_CIRCLES, 2);  // "Empty ellipse"
    Paintbrush_shape = SQUARE;
    Set_paintbrush_size(PAINTBRUSH_MAX, PAINTBRUSH_MAX);
    Blank = Picture();
  }
  void TearDown() override { Harness_stop(false); }
  // The ellipse's gesture; `escape` presses Escape right after the release,
  // while its outline is being stamped.
  void Draw_ellipse(bool escape) {
    Press(1, CENTRE_X, CENTRE_Y);
    Move(EDGE_X, EDGE_Y);
    Harness_release(1);
    if (escape) Harness_tap(KEY_ESC);
    Harness_turns(1);
  }
  static std::vector<byte> Picture() {
    return std::vector<byte>(Main_page.Pixels, Main_page.Pixels + (size_t)Main_page.Width * Main_page.Height);
  }
  // Pixels that differ from the blank picture.
  std::vector<size_t> Drawn() const {
    std::vector<size_t> drawn;
    std::vector<byte> now = Picture();
    for (size_t i = 0; i < now.size(); i++)
      if (now[i] != Blank[i]) drawn.push_back(i);
    return drawn;
  }
  std::vector<byte> Blank;
};

TEST_F(Long_steps, ShowTheBusyCursorWhileTheyRun) {
  int shape = Cursor_shape;
  Draw_ellipse(false);
  // The last frame presented came from inside the step: the busy bitmap
  // stands at the mouse.
  ASSERT_TRUE(Cursor_bitmaps_loaded);
  int drawn = 0;
  for (int r = 0; r < CURSOR_BITMAP_SIZE; r++)
    for (int c = 0; c < CURSOR_BITMAP_SIZE; c++) {
      byte b = Cursor_bitmaps[CURSOR_BUSY][r][c];
      if (b == Menu_trans) continue;
      const Rgb& rgb = Main_page.Palette[b];
      int x = EDGE_X - Cursor_hot_spot[CURSOR_BUSY][0] + c, y = EDGE_Y - Cursor_hot_spot[CURSOR_BUSY][1] + r;
      ASSERT_EQ(Harness_frame(x, y), (uint32_t)(rgb.R << 16 | rgb.G << 8 | rgb.B)) << x << "," << y;
      drawn++;
    }
  EXPECT_GT(drawn, 20);
  EXPECT_EQ(Cursor_shape, shape);
  Expect_screen_shows_picture();  // the busy cursor left nothing behind
}

TEST_F(Long_steps, EscapeStopsTheStepAndKeepsWhatWasDrawn) {
  Draw_ellipse(false);
  const std::vector<size_t> whole = Drawn();
  Click_button(BUTTON_UNDO, 1);
  ASSERT_EQ(Drawn().size(), 0u);

  Draw_ellipse(true);
  Harness_drain();
  const std::vector<size_t> part = Drawn();
  EXPECT_GT(part.size(), 0u);
  EXPECT_LT(part.size(), whole.size() / 2);
  for (size_t i : part) ASSERT_TRUE(std::binary_search(whole.begin(), whole.end(), i)) << i;
  std::vector<byte> stopped = Picture();
  // One undo step: it takes back the part, redo brings it again.
  Click_button(BUTTON_UNDO, 1);
  EXPECT_EQ(Drawn().size(), 0u);
  Click_button(BUTTON_UNDO, 2);
  EXPECT_EQ(Picture(), stopped);
  // The next step draws again.
  Click_button(BUTTON_FREEHAND, 1);
  Click(1, 40, 40);
  EXPECT_NE(Harness_picture(40, 40), Blank[40 * Main_page.Width + 40]);
}

}  // namespace
