// Shared fixture for the end-to-end drawing tests: mouse input queued and
// run through the real main loop, and plotted points collected off-picture.
#pragma once
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "core/state.h"

typedef std::set<std::pair<int, int>> E2e_points;

class E2e_test : public ::testing::Test {
 protected:
  // Moves onto the middle of menu button `index` and clicks it with `button`.
  static void Click_button(int index, int button);
  // Each queues one batch and runs the main loop until it is drained.
  static void Press(int button, int x, int y);
  static void Move(int x, int y);
  static void Release(int button);
  // Press and release where the mouse is said to be, then drain.
  static void Click(int button, int x, int y);
  // With the mouse parked over the menu bar, the screen above it shows the
  // picture and nothing else: no rubber band, marker or preview left.
  static void Expect_screen_shows_picture();
  // The picture is `expected` (row-major, Main_page's size); the first ten
  // wrong pixels are reported.
  static void Expect_picture(const std::vector<byte>& expected);
  // The status line already shows `text` at `column` (of its first 24):
  // printing it again changes no pixel.
  static ::testing::AssertionResult Status_shows(const char* text, int column);

  // Points of the plotting routines without the picture: while one lives,
  // the INTO_BRUSH plotter draws into a scratch brush the size of the picture.
  struct Collect {
    std::vector<byte> buffer;
    byte* brush;
    int w, h, ox, oy;
    Collect();
    ~Collect();
    // The points plotted so far.
    E2e_points Result() const;
  };
};
