// ctest-labels: unit asan
// Keyboard shortcuts: the text form of key codes, the shortcut file, the
// shipped default file, and damaged files.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/ini.h"
#include "gui/shortcuts.h"
#include "display/input.h"
#include "core/state.h"
#include "gui/menu_bar.h"
#include "tests/support/fixtures.h"
#include "display/hooks.h"

namespace {

std::string Encoded(int key) {
  char text[INI_VALUE_SIZE];
  Encode_shortcut(key, text, sizeof text);
  return text;
}

TEST(Shortcut_text, Decodes) {
  const struct {
    const char* Text;
    int Key;
  } cases[] = {
      {"Ctrl+Shift+F1", 880},
      {"'a'", 65},
      {"'A'", 65},
      {"F12", 123},
      {"f1", 112},
      {"F10", 121},
      {"", 0},
      {"Shift", KEY_SHIFT},
      {"shift+ctrl+alt+kpadmultiply", KEY_SHIFT | KEY_CTRL | KEY_ALT | 106},
      {"'", 39},
      {"Shift+'", KEY_SHIFT | 39},
      {"Alt 'Z'", KEY_ALT | 'Z'},
      {"Shift + Tab", KEY_SHIFT | 9},
      {"\tReturn\t", 13},
      {"'+'", '+'},
      {"Shift+'+'", KEY_SHIFT | '+'},
      {"' '", ' '},
      {"'\xDB'", 0xDB},
      {"Ctrl+'\xDD'", KEY_CTRL | 0xDD},
      {"Kpad0", 96},
      {"Kpad9", 105},
      {"KpadDecimal", 110},
      {"PageDown", 34},
      // Unknown tokens are skipped and the rest still counts.
      {"Bogus+F2", 113},
      {"Shift+Hyper+'X'", KEY_SHIFT | 'X'},
      {"'ab'", 0},
      {"'a", 0},
      {"F1x", 112},
      {"Up\nDown", 38},
      {"Up\r", 38},
  };
  for (auto c : cases) EXPECT_EQ(Decode_shortcut(c.Text), c.Key) << c.Text;
}

TEST(Shortcut_text, Encodes) {
  EXPECT_EQ(Encoded(880), "Shift+Ctrl+F1");
  EXPECT_EQ(Encoded(65), "'A'");
  EXPECT_EQ(Encoded(KEY_SHIFT | KEY_CTRL | KEY_ALT | 37), "Shift+Ctrl+Alt+Left");
  // Punctuation keys show the character on their key caps.
  EXPECT_EQ(Encoded(KEY_ALT | 0xDB), "Alt+'['");
  const char caps[] = "=,-./`[\\]'";
  const int codes[] = {187, 188, 189, 190, 191, 192, 219, 220, 221, 0xFD};
  for (int i = 0; i < 10; i++) {
    std::string text = std::string("'") + caps[i] + "'";
    EXPECT_EQ(Encoded(codes[i]), text);
    EXPECT_EQ(Decode_shortcut(text.c_str()), codes[i]) << text;
    // The older form, the code itself as the character, still reads.
    EXPECT_EQ(Decode_shortcut((std::string("Shift+'") + char(codes[i]) + "'").c_str()), KEY_SHIFT | codes[i]);
  }
  // A ";" would start a comment in the file: that key goes by its name.
  EXPECT_EQ(Encoded(KEY_CTRL | KEY_SEMICOLON), "Ctrl+Semicolon");
  EXPECT_EQ(Decode_shortcut("Ctrl+semicolon"), KEY_CTRL | KEY_SEMICOLON);
  EXPECT_EQ(Decode_shortcut("'\xBA'"), KEY_SEMICOLON);
  char shown[INI_VALUE_SIZE];
  Shown_shortcut_text("Shift+Semicolon", shown, sizeof shown);
  EXPECT_STREQ(shown, "Shift+';'");  // as the editor and the help show it
  EXPECT_EQ(Encoded(0), "");
  EXPECT_EQ(Encoded(KEY_SHIFT), "");
  char small[4];
  Encode_shortcut(880, small, sizeof small);
  EXPECT_STREQ(small, "Shi");
}

TEST(Shortcut_text, EveryKeyNameAndModifierRoundTrips) {
  for (const Key_name& name : Key_names) {
    if (name.Code >= 16 && name.Code <= 18) continue;  // modifiers only set bits
    for (int modifiers = 0; modifiers < 8; modifiers++) {
      int key = (modifiers << 8) | name.Code;
      std::string text = Encoded(key);
      EXPECT_EQ(Decode_shortcut(text.c_str()), key) << text;
      EXPECT_NE(text.find(name.Name), std::string::npos);
    }
  }
}

TEST(Shortcut_text, EveryOtherKeyRoundTripsAsAQuotedCharacter) {
  for (int code = 1; code < 256; code++) {
    // Shift, Ctrl and Alt never arrive as key codes; a line end cannot be
    // held in a text.
    if ((code >= 16 && code <= 18) || code == '\n' || code == '\r') continue;
    for (int modifiers = 0; modifiers < 8; modifiers++) {
      int key = (modifiers << 8) | code;
      std::string text = Encoded(key);
      // The keypad separator, 108, has no name: its character is 'l'.  No
      // key gives the codes of the key-cap characters, which name the
      // punctuation keys.
      int expected = code == 108 ? (key & ~0xFF) | 'L' : key;
      const char* cap = strchr(",/;=[\\]", code);
      if (cap && code) expected = (key & ~0xFF) | Decode_shortcut((std::string("'") + *cap + "'").c_str());
      ASSERT_EQ(Decode_shortcut(text.c_str()), expected) << text;
    }
  }
}

class Shortcut_file : public Scratch_ini_test {
 protected:
  void SetUp() override {
    Scratch_ini_test::SetUp();
    for (Button& b : Button_table) b.Left_shortcut = b.Right_shortcut = NO_SHORTCUT;
    for (int& k : Special_shortcuts) k = 12345;
  }
  std::string File() { return Path("Vmr2Keyboard.ini"); }
  void Put(const std::string& text) { Put_file(text, "Vmr2Keyboard.ini"); }
  std::string Get() { return Get_file("Vmr2Keyboard.ini"); }
  void Put_shipped() {
    FILE* f = fopen(VEMRA_SOURCE_DIR "/data/Vmr2Keyboard.ini", "rb");
    ASSERT_NE(f, nullptr);
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    fclose(f);
    Put(text);
  }
};

// Every record's destination after a load.
static std::vector<int> Destinations() {
  std::vector<int> keys;
  for (int i = 0; i < SHORTCUT_COUNT; i++) keys.push_back(Shortcut_destination(i));
  return keys;
}

TEST_F(Shortcut_file, CompiledInFileIsTheShippedOne) {
  Put_shipped();
  EXPECT_EQ(std::string(Shipped_shortcut_file, Shipped_shortcut_file_size), Get());
  EXPECT_EQ(strlen(Shipped_shortcut_file), Shipped_shortcut_file_size);
}

// A file that is missing, cannot be read or is too large gives the shipped
// shortcuts and a notice; only a missing one is written back, from the
// shipped file, so that quitting never leaves a file of empty keys.
TEST_F(Shortcut_file, UnusableFileTakesTheShippedShortcuts) {
  Put_shipped();
  const std::string shipped = Get();
  Load_shortcuts();
  const std::vector<int> expected = Destinations();
  EXPECT_EQ(Shortcut_file_notice(), "");
  ASSERT_NE(Shortcut_of("Quit program"), 0);

  struct Case {
    const char* Name;
    void (*Make)(const std::string& path);
    const char* Reason;
    bool Rewritten;
  } cases[] = {
      {"missing", [](const std::string&) {}, "no such file or directory", true},
      // Read as a file, a directory fails as the file system has it fail.
      {"a directory", [](const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0755), 0); }, nullptr, false},
      {"too large",
       [](const std::string& path) {
         FILE* f = fopen(path.c_str(), "wb");
         ASSERT_NE(f, nullptr);
         ASSERT_EQ(ftruncate(fileno(f), 17L << 20), 0);
         fclose(f);
       },
       "file too large", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string command = "rm -rf '" + File() + "'";
    ASSERT_EQ(system(command.c_str()), 0);
    c.Make(File());
    for (Button& b : Button_table) b.Left_shortcut = b.Right_shortcut = NO_SHORTCUT;
    Load_shortcuts();
    EXPECT_EQ(Destinations(), expected);
    EXPECT_STREQ(Shortcut_table[123].Description, "Quits the program");
    std::string notice = Shortcut_file_notice();
    if (c.Reason) EXPECT_EQ(notice, std::string("Vmr2Keyboard.ini: ") + c.Reason + "; the default shortcuts apply");
    else EXPECT_EQ(notice.find("Vmr2Keyboard.ini: "), 0u) << notice;
    struct stat before;
    bool existed = stat(File().c_str(), &before) == 0;
    EXPECT_EQ(Save_shortcuts(), c.Rewritten);
    if (c.Rewritten) {
      EXPECT_EQ(Get(), shipped);
    } else {
      struct stat after;
      ASSERT_TRUE(existed);
      ASSERT_EQ(stat(File().c_str(), &after), 0);
      EXPECT_EQ(after.st_size, before.st_size);
      EXPECT_EQ(after.st_mode, before.st_mode);
    }
  }
  // Sides that no record names keep the button table's value.
  EXPECT_EQ(Button_table[16].Right_shortcut, NO_SHORTCUT);
  EXPECT_EQ(Button_table[17].Left_shortcut, NO_SHORTCUT);
  EXPECT_EQ(Button_table[36].Right_shortcut, NO_SHORTCUT);
  EXPECT_EQ(Button_table[37].Right_shortcut, NO_SHORTCUT);
}

TEST_F(Shortcut_file, TheShippedFileIsPlainAsciiAndOldFilesStillRead) {
  Put_shipped();
  std::string shipped = Get();
  EXPECT_EQ(std::count_if(shipped.begin(), shipped.end(), [](char c) { return c < 0; }), 0);
  Load_shortcuts();
  EXPECT_EQ(Special_shortcuts[6], KEY_CLOSE_BRACKET);  // "Next foreground color" on ']'
  EXPECT_EQ(Special_shortcuts[33], 'Z');

  // The older form: the degree sign in the section, the code as the character.
  Put("[90\xF8 brush rotation]\nDPShortCut='Q'\n[Next foreground color]\nDPShortCut='\xDD'\n");
  Load_shortcuts();
  EXPECT_EQ(Special_shortcuts[33], 'Q');
  EXPECT_EQ(Special_shortcuts[6], KEY_CLOSE_BRACKET);
}

TEST_F(Shortcut_file, RecordsReachTheirDestinations) {
  Put("[Flood-fill]\nDPShortCut='F'\n"
      "[Freehand drawing]\nDPShortCut='D'\n"
      "[Switch freehand drawing mode]\nDPShortCut=Shift+'D'\n"
      "[Zoom in]\nDPShortCut=KpadPlus\n"
      "[Redo]\nDPShortCut=Shift+'U'\nShortCut=Ctrl+'Y'\n"
      "[Paintbrush choice]\nDPShortCut=F4\n"
      "[Paintbrush choice]\nDPShortCut=Shift+F4\n"
      "[Quit program]\nDPShortCut='Q'\n");
  Load_shortcuts();
  EXPECT_EQ(Button_table[6].Left_shortcut, 'F');  // both clicks
  EXPECT_EQ(Button_table[6].Right_shortcut, 'F');
  EXPECT_EQ(Button_table[2].Left_shortcut, 'D');
  EXPECT_EQ(Button_table[2].Right_shortcut, KEY_SHIFT | 'D');  // the later record decides
  EXPECT_EQ(Special_shortcuts[45], 107);
  EXPECT_EQ(Special_shortcuts[0], 0);
  EXPECT_EQ(Button_table[30].Right_shortcut, KEY_SHIFT | 'U');  // DPShortCut, not ShortCut
  EXPECT_EQ(Button_table[0].Left_shortcut, 115);
  EXPECT_EQ(Button_table[0].Right_shortcut, KEY_SHIFT | 115);
  EXPECT_EQ(Shortcut_of("Quit program"), 'Q');
  ASSERT_NE(Upper_hooks.Quit_shortcut_key, nullptr);
  EXPECT_EQ(Upper_hooks.Quit_shortcut_key(), 'Q');
  EXPECT_EQ(Shortcut_of("No such command"), 0);

  // Decoding an empty text unbinds.
  Put("[Flood-fill]\nDPShortCut=\n");
  Load_shortcuts();
  EXPECT_EQ(Button_table[6].Left_shortcut, 0);
  EXPECT_EQ(Button_table[6].Right_shortcut, 0);
}

TEST_F(Shortcut_file, SavingWritesTheTextsBackInPlace) {
  const std::string before =
      "# mine\n[Undo]\nDescription=Undo it\nInfo=kept\nShortCut='U'\n"
      "DefaultShortCut='U'\nDPShortCut='U' ; comment\n";
  Put(before);
  Load_shortcuts();
  int undo = 120;
  EXPECT_STREQ(Shortcut_table[undo].Description, "Undo it");
  EXPECT_STREQ(Shortcut_table[undo].Info, "kept");
  EXPECT_STREQ(Shortcut_table[undo].DPShortCut, "'U' ");
  EXPECT_EQ(Shortcut_destination(undo), 'U');
  // An assignment in the editor changes ShortCut only.
  Encode_shortcut(KEY_CTRL | 'Z', Shortcut_table[undo].ShortCut, INI_VALUE_SIZE);
  ASSERT_TRUE(Save_shortcuts());
  std::string after = Get();
  EXPECT_EQ(after.find("# mine\n[Undo]\nDescription=Undo it\nInfo=kept\nShortCut=Ctrl+'Z'\n"
                       "DefaultShortCut='U'\nDPShortCut='U' ; comment\n"),
            0u);
  Load_shortcuts();
  EXPECT_EQ(Shortcut_destination(undo), 'U');
  EXPECT_STREQ(Shortcut_table[undo].ShortCut, "Ctrl+'Z'");
  // Saving what was loaded changes nothing.
  ASSERT_TRUE(Save_shortcuts());
  EXPECT_EQ(Get(), after);
}

TEST_F(Shortcut_file, ShippedFileBindsEveryCommonCommandOnce) {
  Put_shipped();
  Load_shortcuts();
  std::map<int, int> owner;
  int bound = 0;
  for (int i = 0; i < SHORTCUT_COUNT; i++) {
    const Shortcut_record& r = Shortcut_table[i];
    SCOPED_TRACE(Shortcut_label(i));
    EXPECT_GT(strlen(r.Description), 0u);
    EXPECT_GT(strlen(r.Info), 0u);
    EXPECT_STREQ(r.ShortCut, r.DPShortCut);
    EXPECT_STREQ(r.DefaultShortCut, r.DPShortCut);
    int key = Decode_shortcut(r.DPShortCut);
    if (r.DPShortCut[0] == 0) continue;
    bound++;
    EXPECT_NE(key & 0xFF, 0);
    EXPECT_EQ(Encoded(key), r.DPShortCut);  // written as the editor writes it
    EXPECT_EQ(Shortcut_destination(i) & 0xFF, key & 0xFF);
    EXPECT_TRUE(owner.emplace(key, i).second) << "same key as " << Shortcut_label(owner[key]);
  }
  EXPECT_GT(bound, 110);
  EXPECT_NE(Shortcut_of("Quit program"), 0);
  EXPECT_EQ(Upper_hooks.Quit_shortcut_key(), Shortcut_of("Quit program"));
  // Every section is in the file, in table order.
  std::string text = Get();
  size_t at = 0;
  for (int i = 0; i < SHORTCUT_COUNT; i++) {
    std::string section = Command_of_record(i)->Section;
    at = text.find(std::string("\n[") + section + "]\n", at);
    ASSERT_NE(at, std::string::npos) << section;
    at++;
  }
  // No value is longer than the reader keeps.
  for (size_t line = 0; line < text.size();) {
    size_t end = text.find('\n', line);
    if (end == std::string::npos) end = text.size();
    std::string l = text.substr(line, end - line);
    size_t equals = l.find('=');
    if (l[0] != '#' && l[0] != '[' && equals != std::string::npos) { EXPECT_LE(l.size() - equals - 1, 31u) << l; }
    line = end + 1;
  }
  // Saving the shipped file as loaded leaves it as it was.
  ASSERT_TRUE(Save_shortcuts());
  EXPECT_EQ(Get(), text);
}

TEST_F(Shortcut_file, DamagedFilesLoadWithoutHarm) {
  Put_shipped();
  std::string good = Get();
  std::mt19937 random(7);
  for (int round = 0; round < 60; round++) {
    std::string text = good;
    if (round % 4 == 0) {
      text.resize(random() % 5000);
      for (char& c : text) c = char(random());
    } else {
      int flips = 1 + random() % 200;
      for (int i = 0; i < flips; i++) text[random() % text.size()] ^= char(1 << (random() % 8));
      if (round % 4 == 3) text.resize(random() % text.size());
    }
    Put(text);
    Load_shortcuts();
    for (const Shortcut_record& r : Shortcut_table) {
      ASSERT_LT(strlen(r.Description), size_t(INI_VALUE_SIZE));
      ASSERT_LT(strlen(r.DPShortCut), size_t(INI_VALUE_SIZE));
    }
    for (int k : Special_shortcuts) ASSERT_EQ(k & ~0x7FF, 0);
  }
}

}  // namespace

// The special records are indexed by the special-shortcut enum: record i
// must drive special shortcut i, or a key would run another command.
TEST(Shortcut_table_layout, SpecialRecordsStandAtTheirOwnIndex) {
  for (int i = 0; i < SPECIAL_COLOR_CYCLING; i++) {
    EXPECT_EQ(Command_of_record(i)->Kind, COMMAND_SPECIAL) << i;
    EXPECT_EQ(Command_of_record(i)->Index, i) << i;
  }
  EXPECT_STREQ(Shortcut_label(SPECIAL_TILING_MENU), "Tiling menu");
  EXPECT_EQ(Command_of_record(72)->Kind, COMMAND_LEFT);  // the buttons follow
  // The ones added later follow the buttons, in their own order.
  for (int r = 132; r < SHORTCUT_COUNT; r++) {
    const Command& added = *Command_of_record(r);
    EXPECT_EQ(added.Kind, COMMAND_SPECIAL) << r;
    EXPECT_EQ(added.Index, SPECIAL_COLOR_CYCLING + (r - 132)) << r;
  }
  EXPECT_STREQ(Command_of_record(132)->Section, "Color cycling");
  EXPECT_STREQ(Command_of_record(SHORTCUT_COUNT - 1)->Section, "Drawing aids");
}
