// ctest-labels: unit asan
// The command table: the help, the shortcut editor and the shortcut file
// list the commands exactly as tests/data/command_listing.txt records them
// (section names, record numbers, labels, groups, keys), and the table is
// consistent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
