// ctest-labels: unit asan
// The command table: the help, the shortcut editor and the shortcut file
// list the commands exactly as tests/data/command_listing.txt records them
// (section names, record numbers, labels, groups, keys), and the table is
// consistent.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "gui/buttons.h"
#include "gui/commands.h"
#include "gui/help_window.h"
#include "gui/menu_bar.h"
#include "gui/shortcuts.h"
#include "tests/support/fixtures.h"

namespace {

class Command_listing : public Scratch_ini_test {
 protected:
  void SetUp() override {
    Scratch_ini_test::SetUp();
    Init_buttons();
  }
  std::string Shipped() {
    std::vector<byte> data = Read_file(VEMRA_SOURCE_DIR "/data/Vmr2Keyboard.ini");
    return std::string(data.begin(), data.end());
  }
};

// What each reader shows, as one text.
std::string Listing(Command_listing& t) {
  std::string text = "# The shortcut editor's list: record, label\n";
  for (int i = 0; i < SHORTCUT_COUNT; i++) text += std::to_string(i) + " " + Shortcut_label(i) + "\n";
  text += "# The help with the shipped keys: record, line\n";
  for (const Help_line& line : Help_lines(66)) text += std::to_string(line.Record) + " " + line.Text + "\n";
  return text;
}

TEST_F(Command_listing, HelpEditorAndFileListWhatTheyListed) {
  Put_file(Shipped(), "Vmr2Keyboard.ini");
  Load_shortcuts();
  std::string text = Listing(*this);
  // Every section written, in record order, into a file that held none.
  Put_file("", "Vmr2Keyboard.ini");
  Load_shortcuts();
  ASSERT_TRUE(Save_shortcuts());
  text += "# The shortcut file written from an empty one\n" + Get_file("Vmr2Keyboard.ini");

  std::vector<byte> expected = Read_file(VEMRA_SOURCE_DIR "/tests/data/command_listing.txt");
  std::string want(expected.begin(), expected.end());
  if (text != want) {
    std::string path = std::string(VEMRA_BINARY_DIR) + "/command_listing.txt";
    Write_file(path, std::vector<byte>(text.begin(), text.end()));
    ADD_FAILURE() << "the listing differs; what the program lists now is in " << path;
  }
}

// What a side of a button runs: its routine, else the operation it selects.
std::pair<Command_routine, int> Effect_on(const Command& c, int which) {
  Command_routine run = which != 1 && c.Run_right ? c.Run_right : c.Run;
  return {run, run ? NO_OPERATION : c.Operation};
}

TEST(Command_table, RecordsAndSectionsAreUniqueAndComplete) {
  std::vector<int> holders(SHORTCUT_COUNT, 0);
  std::map<std::string, int> sections;
  for (int i = 0; i < COMMAND_COUNT; i++) {
    const Command& c = Commands[i];
    SCOPED_TRACE(c.Label);
    ASSERT_TRUE(c.Label && c.Label[0]);
    EXPECT_LT(c.Help_group, HELP_GROUP_COUNT);
    EXPECT_TRUE(c.Operation == NO_OPERATION || (c.Operation >= 0 && c.Operation < OPERATION_COUNT));
    if (c.Kind == COMMAND_SPECIAL) EXPECT_LT(c.Index, SPECIAL_SHORTCUT_COUNT);
    else EXPECT_LT(c.Index, BUTTON_COUNT);
    if (c.Record == NO_RECORD) {
      EXPECT_EQ(c.Section, nullptr) << "a section without a record";
      EXPECT_NE(c.Kind, COMMAND_SPECIAL) << "a special shortcut needs a record for its key";
      continue;
    }
    ASSERT_GE(c.Record, 0);
    ASSERT_LT(c.Record, SHORTCUT_COUNT);
    holders[c.Record]++;
    ASSERT_TRUE(c.Section && c.Section[0]);
    for (const char* p = c.Section; *p; p++) EXPECT_TRUE(*p >= ' ' && *p < 127) << "the file stays ASCII";
    sections[c.Section]++;
    EXPECT_EQ(Command_of_record(c.Record), &c);
  }
  for (int r = 0; r < SHORTCUT_COUNT; r++) EXPECT_EQ(holders[r], 1) << "record " << r;
  // Files in use hold two sections of this one name (left and right click).
  for (const auto& s : sections) EXPECT_EQ(s.second, s.first == "Paintbrush choice" ? 2 : 1) << "section " << s.first;
}

TEST(Command_table, EveryButtonAndSpecialShortcutHasItsCommands) {
  Init_buttons();
  for (int b = 0; b < BUTTON_COUNT; b++)
    for (int which : {1, 2}) {
      SCOPED_TRACE("button " + std::to_string(b) + (which == 1 ? " left" : " right"));
      const Command* c = Button_command(b, which);
      ASSERT_NE(c, nullptr);
      EXPECT_EQ(which == 1 ? Button_table[b].Left_command : Button_table[b].Right_command, c);
      auto effect = Effect_on(*c, which);
      EXPECT_TRUE(effect.first || effect.second != NO_OPERATION) << c->Label << " does nothing";
      // Every command on the same side does the same.
      for (int i = 0; i < COMMAND_COUNT; i++)
        if (Commands[i].Kind != COMMAND_SPECIAL && Commands[i].Index == b &&
            (Commands[i].Kind & (which == 1 ? COMMAND_LEFT : COMMAND_RIGHT))) {
          EXPECT_EQ(Effect_on(Commands[i], which), effect) << Commands[i].Label;
        }
    }
  std::vector<int> commands(SPECIAL_SHORTCUT_COUNT, 0);
  for (int i = 0; i < COMMAND_COUNT; i++)
    if (Commands[i].Kind == COMMAND_SPECIAL) commands[Commands[i].Index]++;
  for (int s = 0; s < SPECIAL_SHORTCUT_COUNT; s++) {
    EXPECT_EQ(commands[s], 1) << "special shortcut " << s;
    // The first six act in the poll.
    const Command* c = Special_command(s);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(s >= SPECIAL_NEXT_FORE_COLOR, c->Run != nullptr || c->Operation != NO_OPERATION) << c->Label;
  }
}

}  // namespace
