// The desktop keys beside the classic ones, as the shipped shortcut file
// gives them: Ctrl+Z undo, Ctrl+Y and Ctrl+Shift+Z redo, Ctrl+S saves the picture
// (not the brush), Ctrl+Shift+S and Ctrl+O open the selector to save and
// load, Ctrl+= and Ctrl+- zoom, Ctrl+Q quits; every key reaches one command.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "core/state.h"
#include "display/input.h"
#include "display/view.h"
#include "files/format.h"
#include "gui/shortcuts.h"
#include "gui/window.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "tests/support/fixtures.h"
#include "tests/support/harness.h"
#include "tests/support/session.h"

namespace {

class Desktop_keys : public ::testing::Test {
 protected:
  void SetUp() override {
    Harness_start();
    Copy_text(Main_page.Directory, Harness_program_dir.c_str(), PATH_SIZE);
  }
  void TearDown() override { Harness_stop(); }
  static void Key(int key) {
    Harness_tap(key);
    Harness_drain();
  }
};

TEST_F(Desktop_keys, UndoRedoSaveAndZoom) {
  Harness_press(1, 100, 100);
  Harness_move(140, 120);
  Harness_release(1);
  Harness_drain();
  byte drawn = Harness_picture(120, 110);
  ASSERT_NE(drawn, 0);
  Key(KEY_CTRL | 'Z');
  EXPECT_EQ(Harness_picture(120, 110), 0);
  Key(KEY_CTRL | 'Y');
  EXPECT_EQ(Harness_picture(120, 110), drawn);
  // Shift with Ctrl+Z, a key of the Undo button's left click, is its right.
  Key(KEY_CTRL | 'Z');
  Key(KEY_CTRL | KEY_SHIFT | 'Z');
  EXPECT_EQ(Harness_picture(120, 110), drawn);

  // Ctrl+S writes the picture under its own name; no selector opens.
  bool window = false;
  When_waiting([&] {
    window = true;
    Harness_tap(KEY_ESC);
  });
  Key(KEY_CTRL | 'S');
  EXPECT_TRUE(Harness_file_exists("Untitled.png"));
  EXPECT_FALSE(window);

  int factor = Zoom_factor;
  Key(KEY_CTRL | KEY_EQUALS);
  EXPECT_GT(Zoom_factor, factor);
  Key(KEY_CTRL | KEY_MINUS);
  EXPECT_EQ(Zoom_factor, factor);
}

TEST_F(Desktop_keys, CtrlOAndCtrlShiftSOpenTheSelectorAndCtrlQQuits) {
  std::string title;
  When_waiting([&] {
    title = Window_open ? "open" : "";
    Harness_tap(KEY_ESC);
  });
  Key(KEY_CTRL | 'O');
  EXPECT_EQ(title, "open");
  title.clear();
  When_waiting([&] {
    title = Window_open ? "open" : "";
    Harness_tap(KEY_ESC);
  });
  Key(KEY_CTRL | KEY_SHIFT | 'S');
  EXPECT_EQ(title, "open");
  Key(KEY_CTRL | 'Q');
  EXPECT_TRUE(Quit_requested);
}

// AltGr types some punctuation on keys of other characters (AltGr+9 types
// "]" in a German layout), and arrives as Alt with that key: when that runs
// nothing, the typed character runs its key's shortcut ("]" is the next
// foreground colour).
TEST_F(Desktop_keys, PunctuationTypedWithAltGrRunsItsShortcut) {
  Fore_color = 15;
  Harness_key_typed(KEY_ALT | '9', ']');
  Harness_drain();
  EXPECT_EQ(Fore_color, 16);
  // A plain Alt combination that types nothing stays what it was.
  Harness_tap(KEY_ALT | '9');
  Harness_drain();
  EXPECT_EQ(Fore_color, 16);
  // The key on the US place of "]" runs it too, as ever.
  Harness_tap(KEY_CLOSE_BRACKET);
  Harness_drain();
  EXPECT_EQ(Fore_color, 17);
}

// Keys that come faster than the turns take them all run: two quick Undos
// undo two strokes, and an Escape followed at once by another key still
// closes the window it was pressed in.
TEST_F(Desktop_keys, KeysOfOnePumpAllRun) {
  for (int y : {100, 120}) {
    Harness_press(1, 100, y);
    Harness_move(140, y);
    Harness_release(1);
  }
  Harness_drain();
  ASSERT_NE(Harness_picture(120, 100), 0);
  ASSERT_NE(Harness_picture(120, 120), 0);
  auto push_tap = [](int key) {
    for (Event_kind kind : {EVENT_KEY_DOWN, EVENT_KEY_UP}) {
      Platform_event e;
      e.Kind = kind;
      e.Key = key;
      Headless_push_event(e);
    }
  };
  push_tap('U');
  push_tap('U');
  Headless_push_batch_break();
  Harness_drain();
  EXPECT_EQ(Harness_picture(120, 120), 0);
  EXPECT_EQ(Harness_picture(120, 100), 0);

  bool opened = false, left_open = false;
  When_waiting([&] {
    opened = Window_open;
    push_tap(KEY_ESC);
    push_tap('X');
    Headless_push_batch_break();
    When_waiting([&] {
      left_open = Window_open;
      Harness_tap(KEY_ESC);
    });
  });
  Key(KEY_F1);
  EXPECT_TRUE(opened);
  EXPECT_FALSE(left_open) << "the Escape was lost";
  EXPECT_FALSE(Window_open);
}

TEST_F(Desktop_keys, EveryKeyOfTheShippedFileReachesOneCommand) {
  std::map<int, std::string> owner;
  int seconds = 0;
  for (int i = 0; i < SHORTCUT_COUNT; i++) {
    const Shortcut_record& r = Shortcut_table[i];
    for (const char* text : {r.DPShortCut, r.ShortCut2}) {
      int key = Decode_shortcut(text);
      if (!key) continue;
      EXPECT_TRUE(owner.emplace(key, Shortcut_label(i)).second)
          << text << ": " << Shortcut_label(i) << " and " << owner[key];
    }
    if (r.ShortCut2[0]) {
      seconds++;
      EXPECT_STREQ(r.ShortCut2, r.DefaultShortCut2) << Shortcut_label(i);
    }
  }
  EXPECT_EQ(seconds, 8);
  EXPECT_EQ(Shortcut_of("Save brush"), KEY_ALT | 'S');
}

}  // namespace
