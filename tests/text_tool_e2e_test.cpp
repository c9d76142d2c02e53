// ctest-labels: unit asan
// The text tool from the user's side: menu button 20 opens its window, the
// text is typed (Unicode included), the font, size and anti-aliasing are
// chosen, and OK makes the text the brush, which the freehand tool stamps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "gui/buttons.h"
#include "core/operation.h"
#include "core/state.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "display/skin_data.h"
#include "display/status.h"
#include "display/view.h"
#include "drawing/brush.h"
#include "drawing/paintbrush.h"
#include "gui/menu_bar.h"
#include "gui/text_window.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/text_render.h"
#include "tests/support/e2e.h"
#include "tests/support/fixtures.h"
#include "tests/support/harness.h"
#include "tests/support/idle_steps.h"

namespace {

const int LEFT = 1, RIGHT = 2;

// Window points on the screen: the 308 x 152 window is centred on 640 x 480.
const int WX = (640 - 308) / 2, WY = (480 - 152) / 2;
void Click_window(int x, int y, int button = LEFT) {
  Harness_move(WX + x, WY + y);
  Harness_press(button, WX + x, WY + y);
  Harness_release(button);
}
void Click_size_zone() { Click_window(60, 70); }
void Click_font_button(int button = LEFT) { Click_window(100, 52, button); }
void Click_antialias_button() { Click_window(180, 70); }

std::string Dejavu_sans() {
  for (const std::string& f : List_font_files())
    if (f.size() >= 14 && f.compare(f.size() - 14, 14, "DejaVuSans.ttf") == 0) return f;
  return "";
}

class Text_tool : public E2e_test {
 protected:
  std::vector<byte> Start_picture;

  void SetUp() override {
    Harness_start();
    Fore_color = 15;
    Back_color = 0;
    for (int y = 0; y < Main_page.Height; y++)
      for (int x = 0; x < Main_page.Width; x++)
        Main_page.Pixels[y * Main_page.Width + x] = byte(16 + (x + 3 * y) % 200);
    Start_picture.assign(Main_page.Pixels, Main_page.Pixels + size_t(Main_page.Width) * Main_page.Height);
    Hide_cursor();
    Redraw_picture();
    Show_cursor();
    Text_tool_text.clear();
    Text_tool_font.clear();
    Text_tool_size = 8;
    Text_tool_antialias = false;
    Start_idle_steps();
  }
  void TearDown() override {
    Idle_steps.clear();
    Harness_stop();
  }
  // Opens the window and runs the planned steps; the window must be closed
  // by them.
  static void Run_window() {
    Click_button(BUTTON_TEXT, LEFT);
    EXPECT_FALSE(Window_open);
    EXPECT_EQ(Unplanned_idles, 0);
    EXPECT_FALSE(Button_table[BUTTON_TEXT].Pressed);
  }
  // Types `text` and confirms with Enter.
  static void Type_and_confirm(const std::string& text) {
    Then([text] { Harness_type(text); });
    Then([] { Harness_tap(KEY_ENTER); });
  }
  static std::vector<byte> Brush_pixels() { return std::vector<byte>(Brush, Brush + Brush_width * Brush_height); }
  static std::set<int> Brush_colours() {
    std::set<int> colours;
    for (byte c : Brush_pixels()) colours.insert(c);
    return colours;
  }
  // The glyphs of the skin's font, code page 437 numbers, in fore colour on
  // the back colour, each font pixel a scale x scale block.
  static std::vector<byte> Glyph_row(const std::vector<int>& glyphs, int scale) {
    const int w = int(glyphs.size()) * 8 * scale, h = 8 * scale;
    std::vector<byte> out(size_t(w) * h);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        const int g = glyphs[size_t(x / (8 * scale))], c = x / scale % 8, r = y / scale;
        out[size_t(y) * w + x] = Font[g * 64 + c * 8 + r] ? Fore_color : Back_color;
      }
    return out;
  }
  void Expect_stamped_at(int x, int y) {
    std::vector<byte> expected = Start_picture;
    for (int j = 0; j < Brush_height; j++)
      for (int i = 0; i < Brush_width; i++) {
        const byte c = Brush[j * Brush_width + i];
        const int px = x - Brush_offset_x + i, py = y - Brush_offset_y + j;
        if (c != Back_color) expected[size_t(py) * Main_page.Width + px] = c;
      }
    Move(x, y);
    Click(LEFT, x, y);
    Expect_picture(expected);
    Expect_screen_shows_picture();
  }
};

// ---------------------------------------------------------------- the built-in font

TEST_F(Text_tool, TypedTextBecomesTheBrushAndIsStamped) {
  Then([] { Harness_type("Hi!"); });
  Then([] {
    // The preview shows the brush to be, in its colours, at the frame's corner.
    const std::vector<byte> expected = Glyph_row({'H', 'i', '!'}, 1);
    Hide_cursor();
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < 24; x++)
        EXPECT_EQ(Get_screen_pixel(WX + 9 + x, WY + 85 + y), expected[size_t(y) * 24 + x]) << x << "," << y;
    Show_cursor();
    Harness_tap(KEY_ENTER);
  });
  Run_window();
  ASSERT_EQ(Brush_width, 24);
  ASSERT_EQ(Brush_height, 8);
  EXPECT_EQ(Brush_pixels(), Glyph_row({'H', 'i', '!'}, 1));
  EXPECT_EQ(Brush_colours(), (std::set<int>{0, 15})) << "fore colour on the transparent back colour";
  EXPECT_EQ(Brush_offset_x, 12);
  EXPECT_EQ(Brush_offset_y, 4);
  EXPECT_EQ(Current_operation, OP_CONTINUOUS_DRAW);
  EXPECT_EQ(Paintbrush_shape, COLOR_BRUSH);
  EXPECT_EQ(Text_tool_text, "Hi!");
  Expect_picture(Start_picture);
  Expect_stamped_at(200, 150);
  Click_button(BUTTON_UNDO, LEFT);
  Expect_picture(Start_picture);
}

// Characters of code page 437 show in its glyphs, the others as '?'; the
// editing keys and a click in the field work on characters, not bytes.
TEST_F(Text_tool, UnicodeAndEditingKeys) {
  Then([] { Harness_type("a\xC3\xA9\xE2\x88\x91"); });  // a, e acute, n-ary sum
  Then([] { Harness_tap(KEY_LEFT); });
  Then([] { Harness_tap(KEY_LEFT); });
  Then([] { Harness_type("\xCE\xB1"); });  // alpha, before the e acute
  Then([] { Harness_tap(KEY_END); });
  Then([] { Harness_tap(KEY_BACKSPACE); });
  Then([] { Harness_tap(KEY_HOME); });
  Then([] { Harness_tap(KEY_DELETE); });
  Then([] { Harness_type("\xE2\x88\x91"); });
  Then([] { Click_window(10 + 8 * 2 + 3, 33); });  // on the third character
  Then([] { Harness_type("z"); });
  Then([] { Harness_tap(KEY_ENTER); });
  Run_window();
  EXPECT_EQ(Text_tool_text, "\xE2\x88\x91\xCE\xB1z\xC3\xA9");
  EXPECT_EQ(Brush_pixels(), Glyph_row({'?', 0xE0, 'z', 0x82}, 1));
}

TEST_F(Text_tool, SizeEnlargesTheBuiltInFont) {
  Then([] { Click_size_zone(); });
  Then([] { Harness_tap(KEY_BACKSPACE); });
  Then([] { Harness_type("17"); });
  Then([] { Harness_tap(KEY_ENTER); });
  Type_and_confirm("A");
  Run_window();
  EXPECT_EQ(Text_tool_size, 17);
  EXPECT_EQ(Brush_pixels(), Glyph_row({'A'}, 2)) << "17 pixels: twice the 8 x 8 cell";
}

// While the field has the focus, Space (the simulated left click) and the
// keypad keys (the pointer moves) type into it: with the pointer over the
// Anti-alias button, "c d e f" toggles nothing and keeps its order.
TEST_F(Text_tool, SpecialKeysTypeIntoTheField) {
  Then([] { Harness_move(WX + 180, WY + 70); });
  for (char c : std::string("c d e f")) {
    const int key = c == ' ' ? KEY_SPACE : c - 32;
    Then([key, c] { Harness_key_typed(key, c); });
  }
  Then([] { Harness_key_typed(104, '8'); });  // keypad 8 with Num Lock
  Then([] { Harness_tap(KEY_ENTER); });
  Run_window();
  EXPECT_EQ(Text_tool_text, "c d e f8");
  EXPECT_FALSE(Text_tool_antialias);
  EXPECT_EQ(Mouse_x, WX + 180);
  EXPECT_EQ(Mouse_y, WY + 70);
}

// Esc, Cancel or OK with no text leave the brush, the tool and the window's
// own choices as they were.
TEST_F(Text_tool, CancelChangesNothing) {
  Grab_brush(10, 10, 14, 12, false);
  Click_button(BUTTON_LINES, LEFT);
  const std::vector<byte> brush = Brush_pixels();
  const int shape = Paintbrush_shape;
  Text_tool_text = "old";
  struct Case {
    const char* Name;
    std::function<void()> End;
  };
  const Case cases[] = {
      {"Esc", [] { Harness_tap(KEY_ESC); }},
      {"Cancel", [] { Click_window(270, 138); }},
  };
  for (const Case& c : cases) {
    Then([] { Harness_type("new"); });
    Then([] { Click_size_zone(); });
    Then([] { Harness_type("40"); });
    Then([] { Harness_tap(KEY_ENTER); });
    Then([] { Click_antialias_button(); });
    Then(c.End);
    Run_window();
    EXPECT_EQ(Brush_pixels(), brush) << c.Name;
    EXPECT_EQ(Text_tool_text, "old") << c.Name;
    EXPECT_EQ(Text_tool_size, 8) << c.Name;
    EXPECT_FALSE(Text_tool_antialias) << c.Name;
    EXPECT_EQ(Current_operation, OP_LINE) << c.Name;
    EXPECT_EQ(Paintbrush_shape, shape) << c.Name;
  }
  Text_tool_text.clear();
  Then([] { Harness_tap(KEY_ENTER); });
  Run_window();
  EXPECT_EQ(Brush_pixels(), brush) << "OK without text";
  EXPECT_EQ(Current_operation, OP_LINE);
  Expect_picture(Start_picture);
  Expect_screen_shows_picture();
}

// ---------------------------------------------------------------- fonts of the system

TEST_F(Text_tool, TrueTypeFontWithAndWithoutAntialiasing) {
  const std::string font = Dejavu_sans();
  if (font.empty()) GTEST_SKIP() << "DejaVuSans.ttf not installed (fonts-dejavu-core)";
  // A grey ramp: every mix of black and white has its own index.
  for (int i = 0; i < 256; i++) Main_page.Palette[i] = Rgb{byte(i), byte(i), byte(i)};
  Fore_color = 255;
  Back_color = 0;
  Text_tool_font = font;
  Text_tool_size = 24;
  Type_and_confirm("Ag");
  Run_window();
  EXPECT_EQ(Text_tool_font, font);
  const int w = Brush_width, h = Brush_height;
  EXPECT_GE(h, 24) << "the font's line height";
  EXPECT_LE(h, 40);
  EXPECT_GT(w, 20);
  EXPECT_EQ(Brush_colours(), (std::set<int>{0, 255})) << "no anti-aliasing: ink and paper only";
  const std::vector<byte> sharp = Brush_pixels();

  Then([] { Click_antialias_button(); });
  Then([] { Harness_tap(KEY_ENTER); });
  Run_window();
  EXPECT_TRUE(Text_tool_antialias);
  EXPECT_EQ(Text_tool_text, "Ag") << "the window starts from the last text";
  ASSERT_EQ(Brush_width, w);
  ASSERT_EQ(Brush_height, h);
  const std::set<int> colours = Brush_colours();
  EXPECT_GT(colours.size(), 8u) << "edges blended through the palette's greys";
  EXPECT_TRUE(colours.count(255));
  // Where the sharp text has ink the smooth one is mostly solid there too.
  int solid = 0, ink = 0;
  for (size_t i = 0; i < sharp.size(); i++)
    if (sharp[i] == 255) {
      ink++;
      if (Brush[i] > 128) solid++;
    }
  EXPECT_GT(solid * 10, ink * 8);
  Expect_stamped_at(300, 200);
}

// With a font of the system a character beyond code page 437 renders as
// itself, not as the '?' the built-in font shows.
TEST_F(Text_tool, TrueTypeFontRendersUnicode) {
  const std::string font = Dejavu_sans();
  if (font.empty()) GTEST_SKIP() << "DejaVuSans.ttf not installed (fonts-dejavu-core)";
  Text_tool_font = font;
  Text_tool_size = 20;
  std::vector<byte> shapes[2];
  const char* texts[2] = {"\xE2\x88\x91", "?"};
  for (int i = 0; i < 2; i++) {
    Text_tool_text.clear();
    Type_and_confirm(texts[i]);
    Run_window();
    shapes[i] = Brush_pixels();
    EXPECT_TRUE(Brush_colours().count(15)) << texts[i];
  }
  EXPECT_NE(shapes[0], shapes[1]);
}

// Tab (or a click) steps to the next font, Shift+Tab (or a right click)
// back; the built-in font comes first.
TEST_F(Text_tool, FontButtonStepsThroughTheFonts) {
  const std::vector<std::string> fonts = List_font_files();
  if (fonts.empty()) GTEST_SKIP() << "no fonts installed";
  Text_tool_size = 16;
  Then([] { Harness_tap(KEY_TAB); });
  Then([] { Click_font_button(); });
  Then([] { Harness_tap(KEY_SHIFT | KEY_TAB); });
  Type_and_confirm("x");
  Run_window();
  EXPECT_EQ(Text_tool_font, fonts[0]);
  Then([] { Click_font_button(RIGHT); });
  Type_and_confirm("");
  Run_window();
  EXPECT_EQ(Text_tool_font, "") << "back to the built-in font";
  EXPECT_EQ(Brush_pixels(), Glyph_row({'x'}, 2));
}

// A font file that cannot serve (empty, cut short, not a font) is said
// with its name and the reason when it is chosen, and leaves the list; the
// choice stays on the font before it.
TEST_F(Text_tool, AFontThatCannotServeIsSaidAndLeftOut) {
  const std::string dejavu = Dejavu_sans();
  if (dejavu.empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
  const std::string home = Harness_temporary_directory();
  const char* old_home = getenv("HOME");
  const std::string kept_home = old_home ? old_home : "";
  setenv("HOME", home.c_str(), 1);
  Run_command("mkdir -p '" + home + ".fonts' && : > '" + home + ".fonts/000-empty.ttf' && head -c 3000 '" + dejavu +
              "' > '" + home + ".fonts/001-cut.ttf' && echo 'no font' > '" + home + ".fonts/002-text.ttf'");
  Headless_error_boxes.clear();
  for (int i = 0; i < 3; i++) {
    Then([] { Harness_tap(KEY_TAB); });
    Then([] { Harness_tap(KEY_ENTER); });  // OK in the error window
  }
  Type_and_confirm("x");
  Run_window();
  if (old_home) setenv("HOME", kept_home.c_str(), 1);
  else unsetenv("HOME");
  Run_command("rm -rf '" + home + "'");
  ASSERT_EQ(Headless_error_boxes.size(), 3u);
  EXPECT_EQ(Headless_error_boxes[0], "Error: Cannot use the font 000-empty.ttf: the file is empty");
  EXPECT_EQ(Headless_error_boxes[1].rfind("Error: Cannot use the font 001-cut.ttf: ", 0), 0u)
      << Headless_error_boxes[1];
  EXPECT_EQ(Headless_error_boxes[2], "Error: Cannot use the font 002-text.ttf: not a font, or a damaged one");
  EXPECT_EQ(Text_tool_font, "") << "the built-in font stays chosen";
  EXPECT_EQ(Brush_pixels(), Glyph_row({'x'}, 1));
}

TEST(Text_tool_utf8, DecodesAndEncodes) {
  struct Case {
    const char* Bytes;
    std::vector<int> Code_points;
  };
  const Case cases[] = {
      {"a\xC3\xA9", {'a', 0xE9}}, {"\xE2\x88\x91\xF0\x9F\x98\x80", {0x2211, 0x1F600}}, {"\xC3", {0xFFFD}},  // cut short
      {"\x80z", {0xFFFD, 'z'}},    // a lone continuation byte
      {"\xC0\xAF", {0xFFFD}},      // overlong "/"
      {"\xED\xA0\x80", {0xFFFD}},  // a surrogate
  };
  for (const Case& c : cases) {
    const std::string text = c.Bytes;
    std::vector<int> got;
    for (size_t i = 0; i < text.size();) got.push_back(Utf8_next(text, &i));
    EXPECT_EQ(got, c.Code_points) << c.Bytes;
  }
  std::string out;
  for (int cp : {int('a'), 0xE9, 0x2211, 0x1F600}) Utf8_append(&out, cp);
  EXPECT_EQ(out, "a\xC3\xA9\xE2\x88\x91\xF0\x9F\x98\x80");
}

}  // namespace
