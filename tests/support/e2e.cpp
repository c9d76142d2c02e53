/*
 * Drives the program through queued mouse events and judges it by the pixels left behind. Each
 * mouse helper drains the queue before it returns, so the next check already sees the effect.
 * Collect borrows the global brush for as long as it lives, which lets plotted points be read
 * without touching the picture.
 */
#include "tests/support/e2e.h"

#include "display/cursor.h"
#include "display/screen.h"
#include "display/status.h"
#include "gui/menu_bar.h"
#include "tests/support/harness.h"

void E2e_test::Click_button(int index, int button) {
  Harness_click_button(index, button);
  Harness_drain();
}

void E2e_test::Press(int button, int x, int y) {
  Harness_press(button, x, y);
  Harness_drain();
}

void E2e_test::Move(int x, int y) {
  Harness_move(x, y);
  Harness_drain();
}

void E2e_test::Release(int button) {
  Harness_release(button);
  Harness_drain();
}

void E2e_test::Click(int button, int x, int y) {
  Harness_press(button, x, y);
  // Queued together with the press, so both are handled in one drain.
  Harness_release(button);
  Harness_drain();
}

void E2e_test::Expect_screen_shows_picture() {
  Move(Screen_width - 10, Screen_height - 4);
  for (int y = 0; y < Menu_top; y++)
    for (int x = 0; x < Screen_width; x++) ASSERT_EQ(Harness_screen(x, y), Harness_picture(x, y)) << x << "," << y;
}

void E2e_test::Expect_picture(const std::vector<byte>& expected) {
  int wrong = 0;
  for (int y = 0; y < Main_page.Height; y++)
    for (int x = 0; x < Main_page.Width; x++) {
      byte want = expected[size_t(y) * Main_page.Width + x];
      byte got = Harness_picture(x, y);
      // The count rises for each wrong pixel, but only the first ten are reported.
      if (got != want && wrong++ < 10)
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << int(got) << ", not " << int(want);
    }
  EXPECT_EQ(wrong, 0);
}

// With zero offsets and the picture's size, a position in the buffer equals one in the picture.
E2e_test::Collect::Collect() : buffer(size_t(Main_page.Width) * Main_page.Height, 0) {
  brush = Brush;
  w = Brush_width;
  h = Brush_height;
  ox = Brush_offset_x;
  oy = Brush_offset_y;
  Brush = buffer.data();
  Brush_width = Main_page.Width;
  Brush_height = Main_page.Height;
  Brush_offset_x = Brush_offset_y = 0;
}

// Runs before the buffer member is freed, so Brush is not left pointing into freed memory.
E2e_test::Collect::~Collect() {
  Brush = brush;
  Brush_width = w;
  Brush_height = h;
  Brush_offset_x = ox;
  Brush_offset_y = oy;
}

E2e_points E2e_test::Collect::Result() const {
  E2e_points p;
  // Only non-zero bytes count, so points must be plotted in a colour other than 0.
  for (int y = 0; y < Main_page.Height; y++)
    for (int x = 0; x < Main_page.Width; x++)
      if (buffer[size_t(y) * Main_page.Width + x]) p.insert({x, y});
  return p;
}

::testing::AssertionResult E2e_test::Status_shows(const char* text, int column) {
  auto capture = [] {
    std::vector<byte> row;
    // Covers 24 characters of 8 by 8 pixels, starting at x 18.
    for (int y = Status_y; y < Status_y + 8; y++)
      for (int x = 18; x < 18 + 8 * 24; x++) row.push_back(Harness_screen(x, y));
    return row;
  };
  std::vector<byte> before = capture();
  // The cursor is hidden only while printing; both captures are taken with it shown, so it cannot
  // cause a difference.
  Hide_cursor();
  Print_status(text, column);
  Show_cursor();
  if (capture() == before) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the status line does not show \"" << text << "\"";
}
