// The input line with typed keys (numbers, texts, file names, the editing
// keys, Esc) read back from the screen, and the stock message windows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/settings.h"
#include "display/skin_data.h"
#include "display/input.h"
#include "app/startup.h"
#include "display/screen.h"
#include "gui/menu_bar.h"
#include "gui/text_input.h"
#include "gui/window.h"
#include "palette/color_match.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "display/status.h"
#include "core/operation.h"

namespace {

void Push(Platform_event e) { Headless_push_event(e); }
void Turn() { Headless_push_batch_break(); }
void Key_event(Event_kind kind, int vk) {
  Platform_event e{};
  e.Kind = kind;
  e.Key = vk;
  Push(e);
}
// A key press as the platform delivers it: key down with the typed
// character (if any), then its release in the next turn.
void Press(int vk, char text = 0, bool shift = false) {
  if (shift) Key_event(EVENT_KEY_DOWN, 16);
  Key_event(EVENT_KEY_DOWN, vk);
  if (text) {
    Platform_event e{};
    e.Kind = EVENT_TEXT;
    e.Text = text;
    Push(e);
  }
  Turn();
  Key_event(EVENT_KEY_UP, vk);
  if (shift) Key_event(EVENT_KEY_UP, 16);
  Turn();
}
int Vk_of(char c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c >= 'A' && c <= 'Z') return c;
  if (c >= '0' && c <= '9') return c;
  switch (c) {
    case '.': return 190;
    case '/': return 191;
    case ' ': return 32;
    case '-': return 189;
    default: return 186;
  }
}
void Type(const std::string& text) {
  for (char c : text) Press(Vk_of(c), c, c >= 'A' && c <= 'Z');
}

enum { BACKSPACE = 8, ENTER = 13, ESC = 27, END = 35, HOME = 36, LEFT = 37, RIGHT = 39, DELETE = 46 };

const int FX = 10, FY = 30;  // the field, window coordinates

class Input_line : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Headless_reset();
    Platform_init(&Headless_backend);
    Platform_create_window(640, 480, "test");
    Initialise();
  }
  void SetUp() override {
    Menu_black = 0;
    Menu_dark = 1;
    Menu_light = 2;
    Menu_white = 3;
    // Glyph g carries its code in row 0: column c is ink when bit c is set.
    std::memset(Font, 0, sizeof Font);
    for (int g = 0; g < 256; g++)
      for (int c = 0; c < 8; c++) Font[g * 64 + c * 8] = (g >> c) & 1;
    Headless_error_boxes.clear();
    Open_window(300, 100, "Input");
  }
  void TearDown() override {
    if (Window_open) Close_window();
    // The editor ends on a key press; its release is the next turn's.
    if (Headless_queued_events() > 0) Poll_input();
    EXPECT_EQ(Headless_queued_events(), 0) << "scripted input left over";
  }
  // The characters shown in `cells` cells of the field, cursor cell in [].
  static std::string Field(int cells) {
    std::string out;
    for (int i = 0; i < cells; i++) {
      int x = Window_x + FX + 8 * i, y = Window_y + FY;
      int g = 0;
      for (int c = 0; c < 8; c++)
        if (Get_screen_pixel(x + c, y) == Menu_black) g |= 1 << c;
      bool cursor = Get_screen_pixel(x, y + 1) == Menu_dark;
      char ch = g == 0 ? '_' : (char)g;  // '_' for an empty cell
      if (cursor) out += std::string("[") + ch + "]";
      else out += ch;
    }
    return out;
  }
};

TEST_F(Input_line, EmptyNumberShowsZeroAndStaysZero) {
  char buffer[8] = "";
  Press(ENTER);
  EXPECT_TRUE(Read_line(FX, FY, buffer, 4, 4, NUMBER));
  EXPECT_STREQ(buffer, "0");
  EXPECT_EQ(Field(4), "___0");  // right-aligned, no cursor cell

  Copy_text(buffer, "0042", sizeof buffer);
  Press(BACKSPACE);
  Press(BACKSPACE);
  Press(ENTER);
  EXPECT_TRUE(Read_line(FX, FY, buffer, 4, 4, NUMBER));
  EXPECT_STREQ(buffer, "0");  // leading zeros went, then both digits
}

TEST_F(Input_line, NumberTakesDigitsOnly) {
  char buffer[8] = "7";
  Press(END);  // keeps the 7
  Type("1a-2");
  Press(ENTER);
  EXPECT_TRUE(Read_line(FX, FY, buffer, 4, 4, NUMBER));
  EXPECT_STREQ(buffer, "712");
}

// Editing starts with the whole text selected: what is typed replaces it,
// Backspace or Delete clears it, a cursor key keeps it; in every kind of
// field.
TEST_F(Input_line, TheWholeTextStartsSelected) {
  const struct {
    const char* Before;
    int Kind;
    std::vector<int> Keys;  // key codes pressed first, without text
    const char* Typed;
    const char* After;
  } cases[] = {
      {"256", NUMBER, {}, "16", "16"},
      {"256", NUMBER, {BACKSPACE}, "16", "16"},
      {"256", NUMBER, {DELETE}, "", "0"},
      {"truncated_name.gif", FILENAME, {}, "new.gif", "new.gif"},
      {"truncated_name.gif", FILENAME, {BACKSPACE}, "x", "x"},
      {"pic.gif", FILENAME, {HOME}, "my", "mypic.gif"},
      {"pic", TEXT, {END}, "ture", "picture"},
      {"pic", TEXT, {LEFT}, "n", "pinc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Before) + " then " + c.Typed);
    char buffer[64];
    Copy_text(buffer, c.Before, sizeof buffer);
    for (int key : c.Keys) Press(key);
    Type(c.Typed);
    Press(ENTER);
    EXPECT_TRUE(Read_line(FX, FY, buffer, 40, 20, c.Kind));
    EXPECT_STREQ(buffer, c.After);
  }
}

TEST_F(Input_line, FullFieldKeepsTheCursorOnTheLastCharacter) {
  char buffer[8] = "";
  Type("abcd");
  Type("e");  // ignored: the field is full
  // The cursor sits on "d": Backspace removes "c", the character before it.
  Press(BACKSPACE);
  Press(ENTER);
  EXPECT_TRUE(Read_line(FX, FY, buffer, 4, 5, TEXT));
  EXPECT_STREQ(buffer, "abd");
  // Leaving draws the text from the start, the first cell like a cursor.
  EXPECT_EQ(Field(5), "[a]bd__");

  Copy_text(buffer, "wxyz", sizeof buffer);
  Press(END);  // already on the last character
  Type("q");
  Press(ESC);
  EXPECT_FALSE(Read_line(FX, FY, buffer, 4, 5, TEXT));
  EXPECT_STREQ(buffer, "wxyz");
}

TEST_F(Input_line, EditingKeysMoveInsertAndDelete) {
  char buffer[16] = "cat";
  Press(HOME);
  Type("A");         // Acat
  Press(RIGHT);      // after "Ac"
  Press(DELETE);     // Act
  Press(LEFT);       // after "A"
  Press(BACKSPACE);  // ct
  Press(END);
  Type("s");  // cts
  Press(ENTER);
  EXPECT_TRUE(Read_line(FX, FY, buffer, 10, 10, TEXT));
  EXPECT_STREQ(buffer, "cts");
}

TEST_F(Input_line, LongTextScrollsWithTheCursorInTheLastCell) {
  char buffer[32] = "";
  Type("abcdefgh");
  Press(ENTER);
  EXPECT_TRUE(Read_line(FX, FY, buffer, 20, 5, TEXT));
  EXPECT_STREQ(buffer, "abcdefgh");
  EXPECT_EQ(Field(5), "[a]bcd_");
}

TEST_F(Input_line, TextWithoutKeysAndTextBeforeEnterBothCount) {
  char buffer[16] = "";
  for (char c : std::string("ab")) {
    Platform_event e{};
    e.Kind = EVENT_TEXT;
    e.Text = c;
    Push(e);
  }
  Turn();
  Platform_event e{};
  e.Kind = EVENT_TEXT;
  e.Text = 'c';
  Push(e);
  Press(ENTER);  // 'c' arrives in the same turn as the Enter
  EXPECT_TRUE(Read_line(FX, FY, buffer, 10, 10, TEXT));
  EXPECT_STREQ(buffer, "abc");
}

TEST_F(Input_line, EscRestoresTheText) {
  char buffer[16] = "keep";
  Press(BACKSPACE);
  Type("XY");
  Press(ESC);
  EXPECT_FALSE(Read_line(FX, FY, buffer, 10, 10, TEXT));
  EXPECT_STREQ(buffer, "keep");
}

TEST_F(Input_line, FileNamesKeepTheirCaseAndRefuseSlashes) {
  char buffer[64] = "";
  Type("My Pic.v2/x.PNG");
  Press(ENTER);
  EXPECT_TRUE(Read_line(FX, FY, buffer, 40, 20, FILENAME));
  EXPECT_STREQ(buffer, "My Pic.v2x.PNG");
  EXPECT_TRUE(Headless_error_boxes.empty());
}

TEST_F(Input_line, InvalidFileNameShowsTheErrorBoxAndRestores) {
  char buffer[64] = "old.png";
  Press(BACKSPACE, 0);
  for (int i = 0; i < 6; i++) Press(BACKSPACE);
  Type(".");
  Press(ENTER);
  Press(ESC);  // the error window
  EXPECT_FALSE(Read_line(FX, FY, buffer, 40, 20, FILENAME));
  EXPECT_STREQ(buffer, "old.png");
  ASSERT_EQ(Headless_error_boxes.size(), 1u);
  EXPECT_EQ(Headless_error_boxes[0], "Error: Not a valid file name: .");
}

// Typed text is any Unicode character, kept as UTF-8: the field shows the
// font's glyph for it ("?" where it lacks one), and the editing keys work
// on whole characters; the length limit counts bytes.
TEST_F(Input_line, NamesKeepTheirUnicodeCharacters) {
  char buffer[16] = "a";
  Press(END);                             // keeps the a
  for (int cp : {0xFC, 0x20AC, 0x3B1}) {  // u umlaut, euro sign, alpha
    Platform_event e{};
    e.Kind = EVENT_TEXT;
    e.Text = cp;
    Push(e);
  }
  Turn();
  Press(LEFT);
  Press(BACKSPACE);  // the euro sign, three bytes
  Press(ENTER);
  EXPECT_TRUE(Read_line(FX, FY, buffer, 15, 5, FILENAME));
  EXPECT_STREQ(buffer, "a\xC3\xBC\xCE\xB1");
  EXPECT_EQ(Field(5), "[a]\x81\xE0__");

  char full[8] = "";
  Platform_event e{};
  e.Kind = EVENT_TEXT;
  e.Text = 0x20AC;
  for (int i = 0; i < 3; i++) Push(e);
  Turn();
  Press(ENTER);
  EXPECT_TRUE(Read_line(FX, FY, full, 7, 5, TEXT));
  EXPECT_STREQ(full, "\xE2\x82\xAC\xE2\x82\xAC") << "a third would pass the seven bytes";
}

// A press ends a number's edit as Enter would; inside the window it stays
// for the window's loop, outside it is dropped.
TEST_F(Input_line, APressEndsTheEditAndOnlyAPressInsideTheWindowStays) {
  struct Case {
    int X, Y;
    int Buttons_after;
  };
  const Case cases[] = {
      {Window_x + 150, Window_y + 60, 1},  // inside
      {5, 5, 0},                           // outside
  };
  for (const Case& c : cases) {
    char buffer[8] = "1";
    Press(END);  // keeps the 1
    Type("23");
    Platform_event move{};
    move.Kind = EVENT_MOUSE_MOVE;
    move.X = c.X;
    move.Y = c.Y;
    Push(move);
    Platform_event press{};
    press.Kind = EVENT_MOUSE_DOWN;
    press.Button = 1;
    Push(press);
    Turn();
    EXPECT_TRUE(Read_line(FX, FY, buffer, 4, 4, NUMBER)) << c.X;
    EXPECT_TRUE(Line_ended_by_press);
    EXPECT_STREQ(buffer, "123");
    Poll_input();
    EXPECT_EQ(Mouse_buttons, c.Buttons_after) << c.X;
    Drop_held_input();
  }
}

TEST(File_name_rule, AcceptsAnyNameWithoutSlashOrControl) {
  struct Case {
    std::string Name;
    bool Valid;
  };
  const Case cases[] = {
      {"", false},
      {".", false},
      {"..", false},
      {"a/b", false},
      {std::string("a\tb"), false},
      {"a", true},
      {"ab.c", true},
      {"nine_char.png", true},  // more than 8 before the dot
      {"two.dots.here", true},
      {"pic.jpeg", true},  // four after the dot
      {"...", true},
      {".hidden", true},
      {std::string(255, 'x'), true},
      {std::string(256, 'x'), false},
  };
  for (const Case& c : cases) EXPECT_EQ(Valid_file_name(c.Name.c_str()), c.Valid) << "\"" << c.Name << "\"";
}

// ---------------------------------------------------------------- message windows

TEST_F(Input_line, ConfirmBoxWidthFollowsTheMessage) {
  Close_window();
  struct Case {
    const char* Message;
    int Key;
    bool Yes;
    int Width;
  };
  const Case cases[] = {
      {"12345", 'Y', true, 120},
      {"12345678901234567890", 'N', false, 180},
      {"Erase old file ?", ENTER, true, 148},
      {"Delete the current page?", ESC, false, 212},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Message_box_width(c.Message), c.Width) << c.Message;
    Press(c.Key);
    EXPECT_EQ(Confirm_box(c.Message), c.Yes) << c.Message;
    EXPECT_EQ(Window_width, c.Width) << c.Message;
    EXPECT_EQ(Window_height, 60);
    Poll_input();  // the key's release
  }
}

TEST_F(Input_line, ConfirmBoxButtonsAnswerByMouse) {
  Close_window();
  // "12345": 120 wide at x 260, y 210; Yes at (20, 37), No at (60, 37).
  for (int answer = 0; answer < 2; answer++) {
    Platform_event move{};
    move.Kind = EVENT_MOUSE_MOVE;
    move.X = 260 + (answer ? 25 : 65);
    move.Y = 210 + 40;
    Push(move);
    Platform_event down{};
    down.Kind = EVENT_MOUSE_DOWN;
    down.Button = 1;
    Push(down);
    Turn();
    Platform_event up = down;
    up.Kind = EVENT_MOUSE_UP;
    Push(up);
    Turn();
    EXPECT_EQ(Confirm_box("12345"), answer == 1);
  }
}

TEST_F(Input_line, MessageWindowsEndWithTheirKeys) {
  Close_window();
  Press('O');
  Warning_box("You can't delete the last page.");
  EXPECT_EQ(Window_width, 8 * 31 + 20);
  Poll_input();
  Press(ESC);
  Out_of_memory_box();
  EXPECT_EQ(Window_width, 216);
  Poll_input();
}

}  // namespace
