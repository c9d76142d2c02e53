// ctest-labels: unit asan
// The help window: the "?" button and F1 open it, every command is listed
// in its group with the keys it has now, and a key pressed in it
// highlights the command it runs.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/buttons.h"
#include "core/state.h"
#include "display/screen.h"
#include "display/status.h"
#include "gui/help_window.h"
#include "gui/menu_bar.h"
#include "gui/shortcut_editor.h"
#include "gui/shortcuts.h"
#include "gui/window.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "tests/support/harness.h"
#include "tests/support/session.h"

namespace {

class Help_session : public ::testing::Test {
 protected:
  void SetUp() override {
    Harness_start();
  }
  void TearDown() override { Harness_stop(); }
  static int Record(const char* label) {
    for (int i = 0; i < SHORTCUT_COUNT; i++)
      if (std::string(Shortcut_label(i)) == label) return i;
    return -1;
  }
  static std::string Line_of(const std::vector<Help_line>& lines, int record) {
    for (const Help_line& l : lines)
      if (l.Record == record) return l.Text;
    return "";
  }
  // The list row (0-based) drawn highlighted, or -1.
  static int Highlighted_row() {
    for (int row = 0; row < 40; row++)
      if (Get_screen_pixel(Window_x + 12, Window_y + 48 + 8 * row) == Menu_dark) return row;
    return -1;
  }
};

TEST_F(Help_session, EveryCommandIsListedOnceInItsGroupWithItsKeys) {
  std::vector<Help_line> lines = Help_lines(66);
  std::vector<std::string> headings;
  int commands = 0;
  for (const Help_line& l : lines) {
    if (l.Record < 0) headings.push_back(l.Text);
    else commands++;
  }
  EXPECT_EQ(headings, (std::vector<std::string>{"Tools", "Brush", "Effects", "Colours", "View", "Pages", "Files"}));
  EXPECT_EQ(commands, SHORTCUT_COUNT);
  std::string undo = Line_of(lines, Record("Undo"));
  EXPECT_NE(undo.find("Undo"), std::string::npos);
  EXPECT_NE(undo.find("'U'"), std::string::npos) << undo;
  // The list follows a change made in the shortcut editor.
  Assign_shortcut(Record("Undo"), KEY_CTRL | KEY_F5);
  EXPECT_NE(Line_of(Help_lines(66), Record("Undo")).find("Ctrl+F5"), std::string::npos);
}

TEST_F(Help_session, AKeyFindsTheCommandItRuns) {
  EXPECT_EQ(Record_of_key('U'), Record("Undo"));
  EXPECT_EQ(Record_of_key(KEY_SHIFT | 'U'), Record("Redo"));
  EXPECT_EQ(Record_of_key(KEY_F1), Record("Help and credits"));
  EXPECT_EQ(Record_of_key(KEY_CTRL | 'Y'), Record("Redo"));
  EXPECT_EQ(Record_of_key(KEY_CTRL | KEY_SHIFT | 'Z'), Record("Redo"));
  EXPECT_EQ(Record_of_key(KEY_CTRL | KEY_ALT | KEY_F12), -1);
  // The special shortcut added after the first 72 is found too.
  int cycling = Record("Color cycling");
  ASSERT_GE(cycling, 0);
  Assign_shortcut(cycling, KEY_CTRL | KEY_ALT | KEY_F12);
  EXPECT_EQ(Record_of_key(KEY_CTRL | KEY_ALT | KEY_F12), cycling);
}

TEST_F(Help_session, TheButtonAndF1OpenItAndAKeyHighlightsItsCommand) {
  bool open = false;
  int before = -2, after = -2;
  When_waiting([&] {
    open = Window_open && Window_width == 564;
    before = Highlighted_row();
    Harness_tap('U');
    When_waiting([&] {
      after = Highlighted_row();
      Harness_tap(KEY_ESC);
    });
  });
  const Button& b = Button_table[BUTTON_HELP];
  int x = b.X + b.Width / 2, y = Menu_top + b.Y + b.Height / 2;
  Harness_move(x, y);
  Harness_press(1, x, y);
  Harness_release(1);
  Harness_drain();
  EXPECT_TRUE(open);
  EXPECT_EQ(before, -1);
  EXPECT_GE(after, 0);
  EXPECT_FALSE(Window_open);
  EXPECT_FALSE(Button_table[BUTTON_HELP].Pressed);

  open = false;
  When_waiting([&] {
    open = Window_open && Window_width == 564;
    Harness_tap(KEY_ESC);
  });
  Harness_tap(KEY_F1);
  Harness_drain();
  EXPECT_TRUE(open);
}

}  // namespace
