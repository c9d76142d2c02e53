// ctest-labels: unit asan
// The help window: the "?" button and F1 open it, every command is listed
// in its group with the keys it has now, and a key pressed in it
// highlights the command it runs.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "gui/buttons.h"
#include "gui/commands.h"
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
  void SetUp() override { Harness_start(); }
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
  // A command's keys may go on over lines of their own, right below it.
  std::set<int> listed;
  for (size_t n = 0; n < lines.size(); n++) {
    const Help_line& l = lines[n];
    if (l.Record < 0) {
      headings.push_back(l.Text);
    } else if (n == 0 || lines[n - 1].Record != l.Record) {
      EXPECT_TRUE(listed.insert(l.Record).second) << l.Text;
    }
  }
  EXPECT_EQ(headings, (std::vector<std::string>{"Tools", "Brush", "Effects", "Colours", "View", "Pages", "Files"}));
  EXPECT_EQ((int)listed.size(), SHORTCUT_COUNT);
  std::string undo = Line_of(lines, Record("Undo"));
  EXPECT_NE(undo.find("Undo"), std::string::npos);
  EXPECT_NE(undo.find("'U'"), std::string::npos) << undo;
  // The list follows a change made in the shortcut editor.
  Assign_shortcut(Record("Undo"), KEY_CTRL | KEY_F5);
  EXPECT_NE(Line_of(Help_lines(66), Record("Undo")).find("Ctrl+F5"), std::string::npos);
}

// Texts of the lines of a record, one after the other.
static std::string All_lines_of(const std::vector<Help_line>& lines, int record) {
  std::string text;
  for (const Help_line& l : lines)
    if (l.Record == record) text += l.Text + "\n";
  return text;
}

// The help shows each command by its label, whole, not by its section in
// the shortcut file (which keeps its old spelling for existing files), and
// every key that runs it.
TEST_F(Help_session, LabelsReadWellAndEveryKeyIsListed) {
  std::vector<Help_line> lines = Help_lines(66);
  const int label_columns = 66 * 11 / 20;
  for (const Help_line& l : lines) {
    if (l.Record < 0 || (int)l.Text.size() < label_columns) continue;
    std::string label = Shortcut_label(l.Record);
    if (l.Text.compare(2, label.size(), label) == 0) continue;
    // A line that goes on with keys starts blank.
    EXPECT_EQ(l.Text.find_first_not_of(' '), (size_t)label_columns) << "label cut: " << l.Text;
  }
  const struct {
    const char* Section;
    const char* Label;
  } renamed[] = {
      {"Continus Freehand drawing", "Continuous freehand drawing"},
      {"Bottom-left brush attachment point", "Brush attachment: bottom-left"},
      {"Hide ???", "Hide menu bar"},
      {"Color Choice???", "Fore color from the palette"},
  };
  for (const auto& r : renamed) {
    int record = -1;
    for (int i = 0; i < SHORTCUT_COUNT && record < 0; i++)
      if (std::string(Command_of_record(i)->Section) == r.Section) record = i;
    ASSERT_GE(record, 0) << r.Section;
    EXPECT_EQ(std::string(Shortcut_label(record)), r.Label);
    EXPECT_NE(Line_of(lines, record).find(r.Label), std::string::npos) << Line_of(lines, record);
  }
  // The two records of one section name have labels of their own.
  std::set<std::string> labels;
  for (int i = 0; i < SHORTCUT_COUNT; i++) EXPECT_TRUE(labels.insert(Shortcut_label(i)).second) << Shortcut_label(i);
  // Redo: its key, its second key, and Shift with Undo's second key.
  std::string redo = All_lines_of(lines, Record("Redo"));
  for (const char* key : {"Shift+'U'", "Ctrl+'Y'", "Shift+Ctrl+'Z'"})
    EXPECT_NE(redo.find(key), std::string::npos) << key << " missing from:\n" << redo;
  EXPECT_NE(All_lines_of(lines, Record("Undo")).find("Ctrl+'Z'"), std::string::npos);
}

// Punctuation keys show the character of the keyboard layout in use; the
// stored key stays the US place.
TEST_F(Help_session, PunctuationKeysShowTheLayoutsCharacters) {
  int bracket = -1;
  for (int i = 0; i < SHORTCUT_COUNT && bracket < 0; i++)
    if (Shortcut_destination(i) == KEY_CLOSE_BRACKET) bracket = i;
  ASSERT_GE(bracket, 0) << "no command on the key of ']'";
  EXPECT_NE(Line_of(Help_lines(66), bracket).find("']'"), std::string::npos) << "US layout";
  // A German layout: "+" on the key of "]", "\xC3\x9C" on that of "[", "#" on
  // that of "\\" and "\xC3\xB6" on that of ";".
  Layout_key_character[KEY_CLOSE_BRACKET] = '+';
  Layout_key_character[KEY_OPEN_BRACKET] = 0xDC;
  Layout_key_character[KEY_SEMICOLON] = 0xD6;
  std::string line = Line_of(Help_lines(66), bracket);
  EXPECT_NE(line.find("'+'"), std::string::npos) << line;
  EXPECT_EQ(line.find("']'"), std::string::npos) << line;
  char shown[64];
  Shown_shortcut_text("Shift+'['", shown, sizeof shown);
  EXPECT_STREQ(shown, "Shift+'\x9A'");  // the font's glyph of the capital U with diaeresis
  Shown_shortcut_text("Ctrl+Semicolon", shown, sizeof shown);
  EXPECT_STREQ(shown, "Ctrl+'\x99'");
  // Dead keys: the accent where the font has it, else its name.
  Layout_key_character[KEY_GRAVE] = '^';
  Layout_key_character[KEY_EQUALS] = 0xB4;
  Shown_shortcut_text("'`' Shift+'='", shown, sizeof shown);
  EXPECT_STREQ(shown, "'^' Shift+Acute");
  // What is stored and matched does not change.
  EXPECT_EQ(Shortcut_destination(bracket), KEY_CLOSE_BRACKET);
  char text[64];
  Encode_shortcut(KEY_CLOSE_BRACKET, text, sizeof text);
  EXPECT_STREQ(text, "']'");
  for (int& c : Layout_key_character) c = 0;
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
  Harness_click_button(BUTTON_HELP);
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
