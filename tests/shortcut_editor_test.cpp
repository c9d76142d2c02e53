// ctest-labels: unit asan
// The keyboard shortcut editor: list moves, assigning and resetting records,
// and the window through the real main loop (selection, Assign with a key
// press, Reset, OK, Cancel, and the new key working at once and after a
// restart).
#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <string>
#include <vector>

#include "gui/buttons.h"
#include "gui/shortcuts.h"
#include "display/input.h"
#include "core/state.h"
#include "display/screen.h"
#include "gui/menu_bar.h"
#include "gui/shortcut_editor.h"
#include "gui/window.h"
#include "platform/headless.h"
#include "tests/support/harness.h"
#include "tests/support/session.h"
#include "display/status.h"
#include "platform/hooks.h"

namespace {

enum { UP = 38, DOWN = 40, PAGE_UP = 33, PAGE_DOWN = 34, HOME = 36, END = 35, F5 = 116 };

TEST(Shortcut_list, KeysMoveTheSelectionAndScroll) {
  // First shown record of the last page, and the last first record from
  // which Page Down still scrolls by 7.
  const int LAST = SHORTCUT_COUNT - 8, LAST_STEP = SHORTCUT_COUNT - 24;
  const struct {
    int Key, First, Line, Want_first, Want_line;
  } cases[] = {
      {DOWN, 0, 3, 0, 4},
      {DOWN, 0, 7, 1, 7},
      {DOWN, LAST, 7, LAST, 7},
      {UP, 5, 3, 5, 2},
      {UP, 5, 0, 4, 0},
      {UP, 0, 0, 0, 0},
      {PAGE_UP, 20, 4, 20, 0},
      {PAGE_UP, 20, 0, 13, 0},
      {PAGE_UP, 7, 0, 0, 0},
      {PAGE_UP, 3, 0, 0, 0},
      {PAGE_DOWN, 20, 2, 20, 7},
      {PAGE_DOWN, 20, 7, 27, 7},
      {PAGE_DOWN, LAST_STEP, 7, LAST_STEP + 7, 7},
      {PAGE_DOWN, LAST_STEP + 1, 7, LAST, 7},
      {PAGE_DOWN, LAST, 7, LAST, 7},
      {HOME, 60, 5, 0, 0},
      {END, 3, 1, LAST, 7},
  };
  for (const auto& c : cases) {
    int first = c.First, line = c.Line;
    EXPECT_TRUE(Shortcut_list_move(c.Key, &first, &line)) << c.Key;
    EXPECT_EQ(first, c.Want_first) << "key " << c.Key << " from " << c.First << "/" << c.Line;
    EXPECT_EQ(line, c.Want_line) << "key " << c.Key << " from " << c.First << "/" << c.Line;
  }
  int first = 10, line = 2;
  EXPECT_FALSE(Shortcut_list_move('A', &first, &line));
  EXPECT_EQ(first, 10);
  EXPECT_EQ(line, 2);
}

class Shortcut_editor_session : public ::testing::Test {
 protected:
  void SetUp() override { Harness_start(); }
  void TearDown() override { Harness_stop(); }
  static void Click(int x, int y, int button = 1) {
    Harness_press(button, x, y);
    Harness_release(button);
  }
  // The window is 524 x 190, centred on 640 x 480.
  static const int WX = 58, WY = 145;
  static void Open() { Click(186, 480 - 44 + 25, 2); }
  static void Select(int record) {
    Harness_tap(HOME);
    for (int i = 0; i < record; i++) Harness_tap(DOWN);
  }
  // Assign with `key`; a key another command has brings the question,
  // which Move answers.
  static void Assign(int key) {
    Click(WX + 150 + 10, WY + 18 + 5);
    Harness_tap(key);
    Answer_if_taken(key);
  }
  static void Answer_if_taken(int key) {
    for (int i = 0; i < SHORTCUT_COUNT; i++)
      if (Shortcut_destination(i) == key || Second_destination(i) == key) {
        Harness_tap('M');
        return;
      }
  }
  static int Record_of(const char* label) {
    for (int i = 0; i < SHORTCUT_COUNT; i++)
      if (strcmp(Shortcut_label(i), label) == 0) return i;
    return -1;
  }
};

TEST_F(Shortcut_editor_session, AssignedKeyActsAtOnce) {
  int next_fore = Record_of("Next foreground color");
  ASSERT_EQ(next_fore, 6);
  Open();
  Select(next_fore);
  Assign(KEY_CTRL | F5);
  Harness_tap(13);  // OK
  Harness_drain();
  EXPECT_FALSE(Window_open);
  EXPECT_FALSE(Button_table[BUTTON_SETTINGS].Pressed);
  EXPECT_EQ(Special_shortcuts[6], KEY_CTRL | F5);
  EXPECT_STREQ(Shortcut_table[6].ShortCut, "Ctrl+F5");
  // The picture is back where the window was.
  EXPECT_EQ(Harness_screen(WX + 100, WY + 100), Harness_picture(WX + 100, WY + 100));

  byte fore = Fore_color;
  Harness_tap(KEY_CTRL | F5);
  Harness_drain();
  EXPECT_EQ(Fore_color, byte(fore + 1));
}

TEST_F(Shortcut_editor_session, AssignedKeyLastsAfterARestart) {
  Open();
  Select(6);
  Assign(KEY_SHIFT | 'J');
  Harness_tap(13);
  Harness_drain();
  Harness_quit();  // writes the shortcut file
  std::string text = Harness_read_file("Vmr2Keyboard.ini");
  size_t section = text.find("[Next foreground color]");
  ASSERT_NE(section, std::string::npos);
  size_t next = text.find("\n[", section + 1);
  std::string body = text.substr(section, next - section);
  EXPECT_NE(body.find("ShortCut=Shift+'J'"), std::string::npos) << body;
  EXPECT_NE(body.find("DPShortCut=Shift+'J'"), std::string::npos) << body;
  Special_shortcuts[6] = 0;
  Load_shortcuts();
  EXPECT_EQ(Special_shortcuts[6], KEY_SHIFT | 'J');
}

TEST_F(Shortcut_editor_session, RecordOfBothClicksSetsBothSides) {
  int fill = Record_of("Flood fill / Replace color");
  ASSERT_GE(fill, 0);
  Open();
  Harness_tap(END);  // from the end upwards: fewer keys
  for (int i = SHORTCUT_COUNT - 1; i > fill; i--) Harness_tap(UP);
  Assign('Q');
  Harness_tap(13);
  Harness_drain();
  EXPECT_EQ(Button_table[BUTTON_FLOODFILL].Left_shortcut, 'Q');
  EXPECT_EQ(Button_table[BUTTON_FLOODFILL].Right_shortcut, 'Q');
  EXPECT_STREQ(Shortcut_table[fill].ShortCut, "'Q'");
}

TEST_F(Shortcut_editor_session, ResetGivesTheDefaultKey) {
  Shortcut_record& r = Shortcut_table[6];
  std::string default_text = r.DefaultShortCut;
  int default_key = Decode_shortcut(r.DefaultShortCut);
  Open();
  Select(6);
  Assign(F5);
  Harness_tap('R');  // Reset
  Harness_tap(13);
  Harness_drain();
  EXPECT_EQ(Special_shortcuts[6], default_key);
  EXPECT_EQ(std::string(r.ShortCut), default_text);
  EXPECT_EQ(std::string(r.DPShortCut), default_text);
}

TEST_F(Shortcut_editor_session, ASecondKeyIsAssignedShownResetAndKept) {
  int undo = Record_of("Undo");
  Shortcut_record& r = Shortcut_table[undo];
  ASSERT_STREQ(r.ShortCut2, "Ctrl+'Z'");
  Open();
  Select(undo);
  Click(WX + 296 + 10, WY + 18 + 5);  // Assign 2
  Harness_tap(KEY_CTRL | F5);
  Answer_if_taken(KEY_CTRL | F5);
  Harness_tap(13);
  Harness_drain();
  EXPECT_STREQ(r.ShortCut2, "Ctrl+F5");
  EXPECT_EQ(Button_table[BUTTON_UNDO].Left_shortcut2, KEY_CTRL | F5);
  EXPECT_EQ(Button_table[BUTTON_UNDO].Left_shortcut, 'U');  // the first key stays
  // It lasts: written as ShortCut2 and read at the next start.
  Harness_quit();
  std::string text = Harness_read_file("Vmr2Keyboard.ini");
  size_t section = text.find("[Undo]");
  std::string body = text.substr(section, text.find("\n[", section + 1) - section);
  EXPECT_NE(body.find("ShortCut2=Ctrl+F5"), std::string::npos) << body;
  EXPECT_NE(body.find("DefaultShortCut2=Ctrl+'Z'"), std::string::npos) << body;
  Button_table[BUTTON_UNDO].Left_shortcut2 = 0;
  Load_shortcuts();
  EXPECT_EQ(Button_table[BUTTON_UNDO].Left_shortcut2, KEY_CTRL | F5);
  // Reset gives both keys their defaults.
  Reset_shortcut(undo);
  EXPECT_STREQ(r.ShortCut2, "Ctrl+'Z'");
  EXPECT_EQ(Button_table[BUTTON_UNDO].Left_shortcut2, KEY_CTRL | 'Z');
}

// The second-key column shows each record's second key.
std::vector<byte> Column_shown, Column_drawn;
void Look_at_the_second_column() {
  // Record 120 "Undo" is on the last line when the list shows 113..120.
  const int x0 = 58 + 378, y0 = 145 + 69 + 8 * 7;
  Column_shown.clear();
  Column_drawn.clear();
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 64; x++) Column_shown.push_back(Harness_screen(x0 + x, y0 + y));
  Print_text(x0, y0, "Ctrl+'Z'", Menu_white, Menu_dark);
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 64; x++) Column_drawn.push_back(Harness_screen(x0 + x, y0 + y));
  Harness_tap(27);
}

TEST_F(Shortcut_editor_session, TheListShowsTheSecondKeys) {
  Open();
  Select(Record_of("Undo"));
  void (*harness_hook)() = Platform_hooks.Headless_out_of_input;
  Platform_hooks.Headless_out_of_input = Look_at_the_second_column;
  Harness_drain();
  Platform_hooks.Headless_out_of_input = harness_hook;
  ASSERT_FALSE(Column_shown.empty());
  EXPECT_EQ(Column_shown, Column_drawn);
}

TEST_F(Shortcut_editor_session, OnANarrowScreenTheEditorKeepsItsNarrowForm) {
  Set_video_mode(0);  // 320 x 200
  int width = 0;
  When_waiting([&] {
    width = Window_width;
    Harness_tap(27);
  });
  Shortcut_editor();
  EXPECT_EQ(width, 299);
  EXPECT_LE(width, Screen_width);
}

TEST_F(Shortcut_editor_session, CancelPutsBackWhatTheWindowFound) {
  // A key the user gave before, different from the default.
  Shortcut_record& r = Shortcut_table[7];
  Special_shortcuts[7] = KEY_ALT | 'P';
  Copy_text(r.ShortCut, "Alt+'P'", INI_VALUE_SIZE);
  Copy_text(r.DPShortCut, "Alt+'P'", INI_VALUE_SIZE);
  int left = Button_table[BUTTON_UNDO].Left_shortcut;
  int undo = Record_of("Undo");
  Open();
  Select(7);
  Assign(F5);
  Harness_tap('R');
  Harness_tap(HOME);
  for (int i = 0; i < undo; i++) Harness_tap(DOWN);
  Assign(KEY_CTRL | 'U');
  Harness_tap(27);  // Cancel
  Harness_drain();
  EXPECT_FALSE(Window_open);
  EXPECT_EQ(Special_shortcuts[7], KEY_ALT | 'P');
  EXPECT_STREQ(r.ShortCut, "Alt+'P'");
  EXPECT_STREQ(r.DPShortCut, "Alt+'P'");
  EXPECT_EQ(Button_table[BUTTON_UNDO].Left_shortcut, left);
}

TEST_F(Shortcut_editor_session, ClickSelectsTheLineUnderThePointer) {
  Open();
  // The top row of the fourth line (lines start at y 69, 8 rows each).
  Click(WX + 40, WY + 69 + 8 * 3);
  Assign(F5);
  // Scrolling moves the list under the selected line.
  Click(WX + 508 + 5, WY + 68 + 66 - 5);  // scroller down arrow: first 1
  Assign(KEY_SHIFT | F5);
  Harness_tap(13);
  Harness_drain();
  EXPECT_EQ(Special_shortcuts[3], F5);
  EXPECT_EQ(Special_shortcuts[4], KEY_SHIFT | F5);
}

TEST_F(Shortcut_editor_session, AssignTakesKeysTheWindowItselfUses) {
  Open();
  Select(6);
  Harness_tap('A');                   // Assign by its key
  Harness_tap(13);                    // Enter is the new key, not OK
  Click(WX + 223 + 10, WY + 18 + 5);  // OK
  Harness_drain();
  EXPECT_FALSE(Window_open);
  EXPECT_EQ(Special_shortcuts[6], 13);
  EXPECT_STREQ(Shortcut_table[6].ShortCut, "Return");

  Open();
  Select(6);
  Harness_tap('A');
  Harness_tap(27);  // Esc as the new key
  Harness_tap(13);  // OK
  Harness_drain();
  EXPECT_EQ(Special_shortcuts[6], 27);
  EXPECT_STREQ(Shortcut_table[6].ShortCut, "Escape");
}

// The window's close button pressed while Assign waits: with "Quit
// program" keyless it brings a code no key makes, which is no shortcut.
TEST_F(Shortcut_editor_session, CloseRequestIsNoKeyToAssign) {
  Set_shortcut_destination(Record_of("Quit program"), 0);
  ASSERT_EQ(Shortcut_of("Quit program"), 0);
  const int key = Special_shortcuts[6];
  const std::string text = Shortcut_table[6].ShortCut;
  Open();
  Select(6);
  Harness_tap('A');
  Harness_close_request();
  Harness_tap(13);  // OK: the capture ended, the editor stayed
  Harness_drain();
  EXPECT_FALSE(Window_open);
  EXPECT_EQ(Special_shortcuts[6], key);
  EXPECT_EQ(Shortcut_table[6].ShortCut, text);
  EXPECT_EQ(Shortcut_table[6].DPShortCut, text);
}

// What the user sees while the editor waits for the new key.
std::vector<uint32_t> Prompt_frame;
std::vector<uint32_t> Prompt_screen;
void Look_at_the_prompt() {
  Prompt_frame.clear();
  Prompt_screen.clear();
  for (int y = 145 + 21; y < 145 + 45; y++)
    for (int x = 58 + 12; x < 58 + 140; x++) {
      Prompt_frame.push_back(Harness_frame(x, y));
      const Rgb& c = Main_page.Palette[Harness_screen(x, y)];
      Prompt_screen.push_back(uint32_t(c.R) << 16 | uint32_t(c.G) << 8 | c.B);
    }
  Harness_tap(F5);
  Harness_tap(13);
}

TEST_F(Shortcut_editor_session, PromptShowsWhileTheKeyIsAwaited) {
  Open();
  Select(6);
  Harness_tap('A');
  // The queue runs dry inside the capture; this hook looks and answers.
  void (*harness_hook)() = Platform_hooks.Headless_out_of_input;
  Platform_hooks.Headless_out_of_input = Look_at_the_prompt;
  Harness_drain();
  Platform_hooks.Headless_out_of_input = harness_hook;
  ASSERT_FALSE(Prompt_frame.empty());
  EXPECT_EQ(Prompt_frame, Prompt_screen);
  EXPECT_FALSE(Window_open);
  EXPECT_EQ(Special_shortcuts[6], F5);
}

// The key text the editor shows against the same text drawn in the font.
std::vector<byte> Key_text_shown, Key_text_drawn;
void Look_at_the_key_text() {
  const int x0 = 58 + 12, y0 = 145 + 37;
  Key_text_shown.clear();
  Key_text_drawn.clear();
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 24; x++) Key_text_shown.push_back(Harness_screen(x0 + x, y0 + y));
  Print_text(x0, y0, "']'", Menu_black, Menu_light);
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 24; x++) Key_text_drawn.push_back(Harness_screen(x0 + x, y0 + y));
  // Assign Shift+Semicolon and close.
  Harness_press(1, 58 + 150 + 10, 145 + 18 + 5);
  Harness_release(1);
  Harness_tap(KEY_SHIFT | KEY_SEMICOLON);
  Harness_tap(13);
}

TEST_F(Shortcut_editor_session, PunctuationKeysShowAndStoreTheirKeyCaps) {
  // The shipped file binds "Next foreground color" to ']'.
  EXPECT_STREQ(Shortcut_table[6].ShortCut, "']'");
  Open();
  Select(6);
  void (*harness_hook)() = Platform_hooks.Headless_out_of_input;
  Platform_hooks.Headless_out_of_input = Look_at_the_key_text;
  Harness_drain();
  Platform_hooks.Headless_out_of_input = harness_hook;
  ASSERT_FALSE(Key_text_shown.empty());
  EXPECT_EQ(Key_text_shown, Key_text_drawn);
  EXPECT_STREQ(Shortcut_table[6].ShortCut, "Shift+Semicolon");
  Harness_quit();
  std::string text = Harness_read_file("Vmr2Keyboard.ini");
  EXPECT_NE(text.find("DPShortCut=Shift+Semicolon"), std::string::npos);
  Special_shortcuts[6] = 0;
  Load_shortcuts();
  EXPECT_EQ(Special_shortcuts[6], KEY_SHIFT | KEY_SEMICOLON);
  EXPECT_EQ(std::count_if(text.begin(), text.end(), [](char c) { return c < 0; }), 0);
}

}  // namespace

namespace {

// What the key-in-use question shows, against the same text drawn in the font.
std::vector<byte> Question_shown, Question_drawn;
std::string Question_text;
void Look_at_the_question() {
  const int length = (int)Question_text.size();
  const int x0 = Window_x + (Window_width - 8 * length) / 2, y0 = Window_y + 20;
  Question_shown.clear();
  Question_drawn.clear();
  for (int pass = 0; pass < 2; pass++) {
    if (pass == 1) Print_text(x0, y0, Question_text.c_str(), Menu_black, Menu_light);
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < 8 * length; x++)
        (pass ? Question_drawn : Question_shown).push_back(Harness_screen(x0 + x, y0 + y));
  }
}

// A key another command has is named with that command; Move takes it from
// there, Cancel leaves both as they were.
TEST_F(Shortcut_editor_session, AKeyInUseNamesItsCommandAndMovesOnlyWhenAsked) {
  const int sieve = Record_of("Sieve mode"), next_fore = Record_of("Next foreground color");
  const int previous_fore = Record_of("Previous foreground color");
  ASSERT_EQ(Shortcut_destination(sieve), 112 + 8);  // F9
  Question_text = "F9 is the key of \"Sieve mode\". Move it here?";
  Open();
  Select(next_fore);
  Click(WX + 150 + 10, WY + 18 + 5);
  Harness_tap(112 + 8);
  When_waiting([] {
    Look_at_the_question();
    Harness_tap('M');
    Harness_tap(13);  // OK
  });
  Harness_drain();
  ASSERT_FALSE(Question_shown.empty());
  EXPECT_EQ(Question_shown, Question_drawn);
  EXPECT_EQ(Shortcut_destination(next_fore), 112 + 8);
  EXPECT_STREQ(Shortcut_table[next_fore].ShortCut, "F9");
  EXPECT_EQ(Shortcut_destination(sieve), 0);
  EXPECT_STREQ(Shortcut_table[sieve].ShortCut, "");
  EXPECT_STREQ(Shortcut_table[sieve].DPShortCut, "");

  // Now on "Next foreground color": given to "Previous" with Cancel.
  const std::string previous_text = Shortcut_table[previous_fore].ShortCut;
  Open();
  Select(previous_fore);
  Click(WX + 150 + 10, WY + 18 + 5);
  Harness_tap(112 + 8);
  Harness_tap(27);  // Cancel in the question
  Harness_tap(13);  // OK
  Harness_drain();
  EXPECT_FALSE(Window_open);
  EXPECT_EQ(Shortcut_destination(next_fore), 112 + 8);
  EXPECT_EQ(Shortcut_table[previous_fore].ShortCut, previous_text);
  byte fore = Fore_color;
  Harness_tap(112 + 8);
  Harness_drain();
  EXPECT_EQ(Fore_color, byte(fore + 1)) << "F9 runs the one command that has it";
}

// Clear empties a shortcut: both keys, at once and in the file.
TEST_F(Shortcut_editor_session, ClearEmptiesAShortcut) {
  const int undo = Record_of("Undo");
  Open();
  Select(undo);
  Click(WX + 150 + 10, WY + 52 + 5);  // Clear
  Harness_tap(13);
  Harness_drain();
  EXPECT_FALSE(Window_open);
  EXPECT_EQ(Shortcut_destination(undo), 0);
  EXPECT_EQ(Second_destination(undo), 0);
  EXPECT_STREQ(Shortcut_table[undo].ShortCut, "");
  EXPECT_STREQ(Shortcut_table[undo].ShortCut2, "");
  Harness_quit();
  std::string text = Harness_read_file("Vmr2Keyboard.ini");
  size_t section = text.find("[Undo]");
  ASSERT_NE(section, std::string::npos);
  std::string body = text.substr(section, text.find("\n[", section + 1) - section);
  EXPECT_NE(body.find("\nShortCut=\n"), std::string::npos) << body;
  EXPECT_NE(body.find("\nDPShortCut=\n"), std::string::npos) << body;
  Load_shortcuts();
  EXPECT_EQ(Shortcut_destination(undo), 0);
  EXPECT_EQ(Second_destination(undo), 0);
}

}  // namespace
