// ctest-labels: unit asan
// The effect windows used as a user does, through the real main loop: the
// drawing-modes window and its switches, the shade tables, quick-shade,
// transparency, smooth, tiling, sieve, grid and colour tagging; and the
// table, sieve and grid editing behind them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "gui/buttons.h"
#include "core/settings.h"
#include "display/input.h"
#include "core/state.h"
#include "display/screen.h"
#include "drawing/brush.h"
#include "drawing/effects.h"
#include "gui/effect_windows.h"
#include "gui/menu_bar.h"
#include "gui/shade_window.h"
#include "gui/window.h"
#include "palette/color_match.h"
#include "platform/headless.h"
#include "tests/support/harness.h"
#include "display/status.h"

namespace {

// Keys no default shortcut uses, bound to the special shortcuts under test.
int Menu_key(int index) { return KEY_CTRL | KEY_ALT | ('A' + index - 50); }

// Fixture for the windows that need the main loop. Each test feeds in its clicks and keys first,
// then calls Harness_drain before it checks the globals, and repeats that cycle for every
// reopening.
class Effect_windows : public ::testing::Test {
 protected:
  void SetUp() override {
    Harness_start();
    // The keys run by letter from index 50, so 52 gives C and 71 gives V. An index above 75 would
    // run past Z.
    for (int index : {52, 54, 56, 58, 60, 62, 64, 66, 68, 71}) Special_shortcuts[index] = Menu_key(index);
  }
  void TearDown() override {
    Harness_stop();
    // This table is a global that outlives the test, and one test leaves 255 colours excluded.
    // Without the reset, later tests in the same process would match colours against that
    // leftover.
    memset(Excluded_colors, 0, sizeof Excluded_colors);
  }
  static void Click(int x, int y, int button = 1) {
    Harness_press(button, x, y);
    Harness_release(button);
  }
  // A click at window position (x, y) of a centred w x h window.
  static void Click_in(int w, int h, int x, int y, int button = 1) {
    // The window is centred on a 640 x 480 screen. A 270 x 152 window has its corner at (185,
    // 164), so window position (15, 27) becomes screen position (200, 191).
    Click((640 - w) / 2 + x, (480 - h) / 2 + y, button);
  }
  // Replaces the number in an input zone at window position (x, y).
  static void Type_in_zone(int w, int h, int x, int y, const char* text) {
    // The click lands 4 pixels inside the zone to start editing. Four backspaces clear at most
    // four characters. The final Enter ends the zone edit and leaves the window open, so callers
    // still have to confirm or cancel it.
    Click_in(w, h, x + 4, y + 4);
    for (int i = 0; i < 4; i++) Harness_tap(KEY_BACKSPACE);
    Harness_type(text);
    Harness_tap(KEY_ENTER);
  }
  static void Open_menu(int index) { Harness_tap(Menu_key(index)); }
  static void Click_drawing_modes(int button = 1) { Click(131, 436 + 9, button); }
  // The window is gone and the picture shows again where it was.
  static void Expect_closed() {
    // Samples 14 x 11 points spread over the middle of the screen, where the centred windows
    // stood. ASSERT_EQ stops at the first mismatch, so a window left on screen gives one message
    // and not 154.
    EXPECT_FALSE(Window_open);
    EXPECT_TRUE(Menu_visible);
    for (int y = 150; y < 330; y += 17)
      for (int x = 170; x < 470; x += 23) ASSERT_EQ(Harness_screen(x, y), Harness_picture(x, y)) << x << "," << y;
  }
};

// ---------------------------------------------------------------- drawing modes

TEST_F(Effect_windows, DrawingModesSwitchesFollowTheExclusionsAndTheButton) {
  const int W = 270, H = 152;
  const int feedback = Settings.FX_feedback;
  Click_drawing_modes();
  Click_in(W, H, 15, 27);    // Shade
  Harness_tap(KEY_F1 + 1);   // Quick-shade: shade goes off
  Harness_tap(KEY_F1 + 5);   // Stencil, beside a colour effect
  Harness_tap('F');          // feedback flips
  Click_in(W, H, 229, 138);  // Close
  Harness_drain();
  EXPECT_FALSE(Shade_on);
  EXPECT_TRUE(Quick_shade_on);
  EXPECT_TRUE(Stencil_on);
  EXPECT_EQ(Color_effect, Effect_quick_shade);
  EXPECT_EQ(Settings.FX_feedback, !feedback);
  EXPECT_TRUE(Button_table[BUTTON_DRAWING_MODES].Pressed);
  Expect_closed();

  Click_drawing_modes();
  Harness_tap(KEY_PAD_POINT);  // All off
  Harness_tap('F');
  Harness_tap(KEY_ENTER);
  Harness_drain();
  EXPECT_FALSE(Any_drawing_effect_on());
  EXPECT_EQ(Color_effect, Effect_identity);
  EXPECT_EQ(Settings.FX_feedback, feedback);
  EXPECT_FALSE(Button_table[BUTTON_DRAWING_MODES].Pressed);

  // Smear has no window: a right click toggles it; Esc closes.
  Click_drawing_modes(2);
  Click_in(W, H, 15, 27 + 4 * 19, 2);
  Harness_tap(KEY_ESC);
  Harness_drain();
  EXPECT_TRUE(Smear_on);
  EXPECT_FALSE(Window_open);
  EXPECT_TRUE(Button_table[BUTTON_DRAWING_MODES].Pressed);
}

TEST_F(Effect_windows, RightClickOnTransparencyOpensItsWindowAndOkSwitchesItOn) {
  Click_drawing_modes();
  Click_in(270, 152, 15, 27);  // Shade on first
  Click_in(270, 152, 15, 27 + 38, 2);
  // The transparency window replaces the drawing modes window.
  const int W = 140, H = 118;
  Type_in_zone(W, H, 87, 21, "150");  // more than 100 becomes 100
  Click_in(W, H, 70, 61);             // Additive
  Click_in(W, H, 99, 101);            // OK
  Harness_drain();
  EXPECT_TRUE(Transparency_on);
  EXPECT_FALSE(Shade_on);
  EXPECT_EQ(Transparency_opacity, 100);
  EXPECT_EQ(Transparency_mode, ADDITIVE);
  EXPECT_EQ(Color_effect, Effect_transparency_additive);
  EXPECT_TRUE(Button_table[BUTTON_DRAWING_MODES].Pressed);
  Expect_closed();

  // Cancel changes nothing.
  Open_menu(66);
  Type_in_zone(W, H, 87, 21, "20");
  Harness_tap('S');
  Harness_tap(KEY_ESC);
  Harness_drain();
  EXPECT_EQ(Transparency_opacity, 100);
  EXPECT_EQ(Transparency_mode, ADDITIVE);
}

TEST_F(Effect_windows, ShiftWithTheKeyEditsSmoothAndPresetsFillTheWorkingCopy) {
  Click_drawing_modes();
  // Shift with F4 goes from the drawing modes window straight to the smooth window, so the clicks
  // below use that window's size.
  Harness_tap(KEY_SHIFT | (KEY_F1 + 3));
  const int W = 142, H = 109;
  Click_in(W, H, 42 + 13, 35);  // second preset
  Click_in(W, H, 108, 95);      // OK
  Harness_drain();
  EXPECT_TRUE(Smooth_on);
  EXPECT_EQ(memcmp(Smooth_matrix, Smooth_presets[1], 9), 0);

  // A zone edits the weight of its neighbour: column 2, row 0 is weight 6.
  Open_menu(68);
  // Weights are stored column by column, so column 2, row 0 is 2 * 3 + 0 = 6. The zones are 21
  // pixels apart, which puts column 2 at 10 + 42.
  Type_in_zone(W, H, 10 + 42, 62, "77");
  // Type_in_zone has already used one Enter to end the edit. This second one confirms the window.
  Harness_tap(KEY_ENTER);
  Harness_drain();
  EXPECT_EQ(Smooth_matrix[6], 77);
  Open_menu(68);
  Type_in_zone(W, H, 10, 62, "5");
  Harness_tap(KEY_ESC);
  Harness_drain();
  EXPECT_EQ(Smooth_matrix[0], Smooth_presets[1][0]);
}

// ---------------------------------------------------------------- the small windows

TEST_F(Effect_windows, QuickShadeLimitsTheStepAndCancelRestoresStepAndMode) {
  const int W = 142, H = 56;
  Open_menu(56);
  // The step starts at 0, which the zone does not accept. Finding 0 again after Esc therefore
  // proves that the old value was put back and not the limited 1.
  Type_in_zone(W, H, 40, 19, "0");  // 0 becomes 1
  Harness_tap(KEY_TAB);
  Harness_tap(KEY_ESC);
  Harness_drain();
  EXPECT_EQ(Quick_shade_step, 0);
  EXPECT_EQ(Quick_shade_mode, NORMAL);
  EXPECT_FALSE(Quick_shade_on);

  Open_menu(56);
  Type_in_zone(W, H, 40, 19, "300");
  // Two Tabs lead from NORMAL to NO_SAT. This counts on the Esc above having restored NORMAL, as a
  // mode left one further on would end elsewhere.
  Harness_tap(KEY_TAB);
  Harness_tap(KEY_TAB);
  Harness_tap(KEY_ENTER);
  Harness_drain();
  EXPECT_EQ(Quick_shade_step, 255);
  EXPECT_EQ(Quick_shade_mode, NO_SAT);
  EXPECT_TRUE(Quick_shade_on);
  EXPECT_TRUE(Button_table[BUTTON_DRAWING_MODES].Pressed);
  Expect_closed();
}

TEST_F(Effect_windows, TilingOffsetsStayInsideTheBrush) {
  // One byte per pixel, 5 wide and 4 high. The largest x offset is thus 4, so the 9 typed below
  // becomes 4, while 2 fits the height and is kept.
  byte* pixels = (byte*)calloc(5 * 4, 1);
  ASSERT_TRUE(Replace_brush(pixels, 5, 4));
  const int W = 138, H = 79;
  Open_menu(71);
  Type_in_zone(W, H, 91, 21, "9");
  Type_in_zone(W, H, 91, 35, "2");
  Click_in(W, H, 99, 62);  // OK
  Harness_drain();
  EXPECT_EQ(Tiling_offset_x, 4);
  EXPECT_EQ(Tiling_offset_y, 2);
  EXPECT_TRUE(Tiling_on);

  Open_menu(71);
  Type_in_zone(W, H, 91, 21, "1");
  Harness_tap(KEY_ESC);
  Harness_drain();
  EXPECT_EQ(Tiling_offset_x, 4);
}

TEST_F(Effect_windows, GridOffsetFollowsALoweredStep) {
  const int W = 133, H = 98;
  Open_menu(62);
  // The offset goes in before the step. With the step already at 4, the 6 would be cut on entry,
  // and the test would not show that lowering the step pulls an existing offset down.
  Type_in_zone(W, H, 95, 24, "6");  // dX
  Type_in_zone(W, H, 37, 24, "4");  // X: dX drops to 3
  Type_in_zone(W, H, 37, 45, "0");  // Y: 0 becomes 1, dY stays 0
  // Y is 1 by now, so the largest offset is 0 and the 9 becomes 0.
  Type_in_zone(W, H, 95, 45, "9");  // dY: at most step - 1
  Click_in(W, H, 95, 79);           // OK
  Harness_drain();
  EXPECT_EQ(Grid_step_x, 4);
  EXPECT_EQ(Grid_offset_x, 3);
  EXPECT_EQ(Grid_step_y, 1);
  EXPECT_EQ(Grid_offset_y, 0);
  EXPECT_TRUE(Grid_on);
  Expect_closed();

  Open_menu(62);
  Type_in_zone(W, H, 37, 24, "50");
  Harness_tap(KEY_ESC);
  Harness_drain();
  EXPECT_EQ(Grid_step_x, 4);
}

TEST_F(Effect_windows, GridLimits) {
  struct Case {
    int step, offset, want_step, want_offset;
  };
  const Case cases[] = {{0, 0, 1, 0}, {99, 99, 80, 79}, {8, 6, 8, 6}, {4, 6, 4, 3}, {80, 85, 80, 79}};
  for (const Case& c : cases) {
    int sx = c.step, sy = c.step, ox = c.offset, oy = c.offset;
    Clamp_grid_values(&sx, &sy, &ox, &oy);
    EXPECT_EQ(sx, c.want_step);
    EXPECT_EQ(ox, c.want_offset) << c.step << " " << c.offset;
    EXPECT_EQ(sy, sx);
    EXPECT_EQ(oy, ox);
  }
}

// ---------------------------------------------------------------- sieve

TEST_F(Effect_windows, SieveSizesPresetsEditorAndCancel) {
  const int W = 290, H = 179;
  byte before[SIEVE_SIZE][SIEVE_SIZE];
  memcpy(before, Sieve, sizeof before);
  Open_menu(64);
  Harness_tap(KEY_PAD_8);  // height 15, then 14
  Harness_tap(KEY_PAD_8);
  Harness_tap('I');
  Harness_tap(KEY_ESC);
  Harness_drain();
  EXPECT_EQ(Sieve_height, 16);
  EXPECT_EQ(memcmp(before, Sieve, sizeof before), 0);
  EXPECT_FALSE(Sieve_on);

  Open_menu(64);
  Harness_tap(KEY_PAD_2);  // height + at 16: nothing
  Harness_tap(KEY_PAD_8);
  Harness_tap(100);         // keypad 4: width 15
  Harness_tap(KEY_F1 + 2);  // a preset is always 16 x 16
  Harness_tap(KEY_ENTER);
  Harness_drain();
  EXPECT_TRUE(Sieve_on);
  EXPECT_EQ(Sieve_width, 16);
  EXPECT_EQ(Sieve_height, 16);
  for (int row = 0; row < SIEVE_SIZE; row++)
    for (int column = 0; column < SIEVE_SIZE; column++)
      ASSERT_EQ(Sieve[column][row], (Sieve_presets[2][row] >> (15 - column)) & 1);

  Open_menu(64);
  Harness_tap('C');                                 // every cell cleared
  Click_in(W, H, 143 + 5 * 3 + 2, 69 + 5 * 2 + 2);  // left sets cell (3, 2)
  Harness_press(1, (640 - W) / 2 + 143 + 2, (480 - H) / 2 + 69 + 2);
  Harness_move((640 - W) / 2 + 143 + 7, (480 - H) / 2 + 69 + 2);  // dragging sets (0, 0) and (1, 0)
  Harness_release(1);
  Click_in(W, H, 143 + 5 * 4 + 2, 69 + 2, 2);  // right clears (4, 0), never set
  Harness_tap(KEY_ENTER);
  Harness_drain();
  int set = 0;
  for (int column = 0; column < SIEVE_SIZE; column++)
    for (int row = 0; row < SIEVE_SIZE; row++) set += Sieve[column][row];
  EXPECT_EQ(set, 3);
  EXPECT_EQ(Sieve[3][2], 1);
  EXPECT_EQ(Sieve[0][0], 1);
  EXPECT_EQ(Sieve[1][0], 1);
  Expect_closed();
}

TEST_F(Effect_windows, SieveTransferToBrushAndBack) {
  Open_menu(64);
  Harness_tap(KEY_PAD_8);  // 16 x 15
  Harness_tap(100);        // keypad 4: 15 x 15
  Harness_tap('T');
  Harness_tap(KEY_ENTER);
  Harness_drain();
  ASSERT_EQ(Brush_width, 15);
  ASSERT_EQ(Brush_height, 15);
  EXPECT_EQ(Brush_offset_x, 7);
  for (int row = 0; row < 15; row++)
    for (int column = 0; column < 15; column++)
      ASSERT_EQ(Brush[row * 15 + column], Sieve[column][row] ? Fore_color : Back_color);
  Brush[0] = Sieve[0][0] ? Back_color : Fore_color;
  const byte flipped = !Sieve[0][0];
  Sieve_from_brush();
  EXPECT_EQ(Sieve[0][0], flipped);
}

// Runs without the fixture and calls the editing functions directly, so it sets up the cells and
// the size itself.
TEST(Sieve_editing, ScrollAndResizeStayInsideTheSize) {
  memset(Sieve, 0, sizeof Sieve);
  Sieve_width = 3;
  Sieve_height = 2;
  Sieve[0][0] = 1;
  // With a height of 2, the row above row 0 is row 1. Wrapping at the full 16 rows would put the
  // cell in row 15.
  Scroll_sieve(0, 1);  // rows up: row 0 goes to the bottom
  EXPECT_EQ(Sieve[0][1], 1);
  EXPECT_EQ(Sieve[0][0], 0);
  Scroll_sieve(-1, 0);  // columns right
  EXPECT_EQ(Sieve[1][1], 1);
  // From column 1 the first step leads to column 0, and the second wraps to column 2, the last one
  // of a width of 3.
  Scroll_sieve(1, 0);
  Scroll_sieve(1, 0);  // columns left wrap within the width
  EXPECT_EQ(Sieve[2][1], 1);
  Sieve_fill_value = 1;
  Resize_sieve(1, 0);
  EXPECT_EQ(Sieve_width, 4);
  // The new column is filled over all 16 rows, including those below the current height of 2, so
  // they already hold the fill value if the height grows later.
  for (int row = 0; row < SIEVE_SIZE; row++) EXPECT_EQ(Sieve[3][row], 1);
  Sieve_fill_value = 0;
  // Set directly to the smallest height, so that the next call tries to go below it and must leave
  // it at 1.
  Sieve_height = 1;
  Resize_sieve(0, -1);
  EXPECT_EQ(Sieve_height, 1);
  // The size is global and the sieve tests above expect to start from 16 x 16, so it is put back.
  Sieve_width = Sieve_height = 16;
}

// ---------------------------------------------------------------- tag window

TEST_F(Effect_windows, TagWindowDragTagsEveryCellAndCancelRestores) {
  const int W = 176, H = 150, X = (640 - W) / 2, Y = (480 - H) / 2;
  // The palette is 16 columns of 16 colours, with the high four bits choosing the column and the
  // low four the row. Colour 49 is column 3, row 1, at screen position (276, 213).
  auto cell_x = [&](int color) { return X + 6 + 6 + 10 * (color >> 4) + 2; };
  auto cell_y = [&](int color) { return Y + 38 + 3 + 5 * (color & 15) + 2; };
  Open_menu(58);
  Harness_press(1, cell_x(16), cell_y(16));
  // The drag passes through four cells, and only those may be tagged. Treating it as a range from
  // 16 to 49 would also tag 17 to 31, which the loop over all 256 colours would catch.
  Harness_move(cell_x(32), cell_y(32));
  Harness_move(cell_x(48), cell_y(48));
  Harness_move(cell_x(49), cell_y(49));
  Harness_release(1);
  Click_in(W, H, 130, 136);  // OK
  Harness_drain();
  EXPECT_TRUE(Stencil_on);
  for (int c = 0; c < 256; c++) EXPECT_EQ(Stencil[c], c == 16 || c == 32 || c == 48 || c == 49) << c;
  EXPECT_TRUE(Button_table[BUTTON_DRAWING_MODES].Pressed);
  Expect_closed();

  // A right click untags; a click outside the window tags the colour there.
  Open_menu(58);
  Click(cell_x(32), cell_y(32), 2);
  // The window starts at (232, 165), so this point lies on the picture.
  Click(10, 10);
  Harness_tap(KEY_ENTER);
  Harness_drain();
  EXPECT_FALSE(Stencil[32]);
  EXPECT_TRUE(Stencil[Harness_picture(10, 10)]);

  bool before[256];
  memcpy(before, Stencil, sizeof before);
  Open_menu(58);
  Harness_tap('I');
  Harness_tap(KEY_ESC);
  Harness_drain();
  EXPECT_EQ(memcmp(before, Stencil, sizeof before), 0);
}

TEST_F(Effect_windows, ExcludeColorsAndMaskUseTheTagWindow) {
  Open_menu(52);
  Harness_tap('I');                              // every colour tagged...
  Click_in(176, 150, 6 + 6 + 2, 38 + 3 + 2, 2);  // ...but colour 0
  Harness_tap(KEY_ENTER);
  Harness_drain();
  EXPECT_FALSE(Excluded_colors[0]);
  EXPECT_TRUE(Excluded_colors[1]);
  EXPECT_TRUE(Excluded_colors[255]);
  EXPECT_FALSE(Any_drawing_effect_on());
  EXPECT_FALSE(Button_table[BUTTON_DRAWING_MODES].Pressed);
  EXPECT_EQ(Best_color(255, 255, 255), 0);

  Open_menu(60);
  Harness_tap('I');
  Harness_tap('C');
  Harness_tap(KEY_ENTER);
  Harness_drain();
  EXPECT_TRUE(Mask_on);
  for (int c = 0; c < 256; c++) ASSERT_FALSE(Mask[c]);
}

// ---------------------------------------------------------------- shade

const int SHADE_W = 310, SHADE_H = 190, SHADE_X = (640 - SHADE_W) / 2, SHADE_Y = (480 - SHADE_H) / 2;
// Same layout as the palette of the tag window, at this window's own offset: colour 18 is column
// 1, row 2, at screen position (188, 176).
int Shade_color_x(int color) { return SHADE_X + 5 + 6 + 10 * (color >> 4) + 2; }
int Shade_color_y(int color) { return SHADE_Y + 16 + 3 + 5 * (color & 15) + 2; }
// The 512 cells are drawn in 8 rows of 64, each cell 4 x 7 pixels. Cell 65 is the second cell of
// the second row, at (178, 280).
int Shade_cell_x(int cell) { return SHADE_X + 8 + 4 * (cell % 64) + 1; }
int Shade_cell_y(int cell) { return SHADE_Y + 127 + 7 * (cell / 64) + 1; }

// In the open shade window: colours first..last picked, inserted at the
// first cell, the step set to 1, and OK.
void Insert_ramp_with_step_1(int first, int last) {
  Harness_press(1, Shade_color_x(first), Shade_color_y(first));
  Harness_move(Shade_color_x(last), Shade_color_y(last));
  Harness_release(1);
  Harness_press(1, Shade_cell_x(0), Shade_cell_y(0));
  Harness_release(1);
  Harness_tap(KEY_INSERT);
  Harness_press(1, SHADE_X + 274 + 4, SHADE_Y + 174 + 4);  // the step field
  Harness_release(1);
  Harness_tap(KEY_BACKSPACE);
  Harness_type("1");
  Harness_tap(KEY_ENTER);
  Harness_tap(KEY_ENTER);  // OK
}

TEST_F(Effect_windows, ShadeTableBuiltFromAColourRangeSwitchesShadeOn) {
  Open_menu(54);
  Harness_tap(KEY_BACKSPACE);  // every cell blank
  Insert_ramp_with_step_1(16, 18);
  Harness_drain();
  const Shade_table& t = Shade_tables[0];
  EXPECT_EQ(t.Entries[0], 16u);
  EXPECT_EQ(t.Entries[1], 17u);
  EXPECT_EQ(t.Entries[2], 18u);
  EXPECT_EQ(t.Entries[3], (uint32_t)BLANK);
  EXPECT_EQ(t.Step, 1);
  EXPECT_TRUE(Shade_on);
  EXPECT_EQ(Shade_forward[16], 17);
  EXPECT_EQ(Shade_forward[18], 18);
  EXPECT_EQ(Shade_backward[17], 16);
  EXPECT_EQ(Shade_forward[20], 20);
  EXPECT_TRUE(Button_table[BUTTON_DRAWING_MODES].Pressed);
  Expect_closed();
}

// A fresh table is blank: a ramp inserted into it is a range of its own, so
// shading its lightest colour stays there instead of running on into cells
// of colour 0.
TEST_F(Effect_windows, ARampInsertedIntoAFreshTableEndsWhereItEnds) {
  int blank = 0;
  for (const Shade_table& t : Shade_tables)
    for (uint32_t e : t.Entries) blank += e == BLANK;
  EXPECT_EQ(blank, SHADE_TABLE_COUNT * SHADE_TABLE_SIZE);
  Open_menu(54);
  Insert_ramp_with_step_1(0, 15);
  Harness_drain();
  ASSERT_TRUE(Shade_on);
  EXPECT_EQ(Shade_tables[0].Entries[16], (uint32_t)BLANK);
  // Freehand dots over colours 14 and 15: both end at 15.
  const int w = Main_page.Width;
  Main_page.Pixels[100 * w + 100] = 15;
  Main_page.Pixels[100 * w + 120] = 14;
  for (int x : {100, 120}) Click(x, 100);
  Harness_drain();
  EXPECT_EQ(Main_page.Pixels[100 * w + 100], 15);
  EXPECT_EQ(Main_page.Pixels[100 * w + 120], 15);
}

TEST_F(Effect_windows, ShadeCommandsOnTheSelectionAndCancel) {
  Open_menu(54);
  Harness_tap(KEY_BACKSPACE);
  Click(Shade_color_x(40), Shade_color_y(40));
  Harness_tap(221);  // ]: colour 41
  Click(Shade_cell_x(64), Shade_cell_y(64));
  Harness_tap(KEY_INSERT);                          // 41 at cell 64, cursor to 65
  Harness_tap(KEY_INSERT);                          // 41 at 65
  Harness_tap(KEY_F1);                              // cell 66 disabled
  Harness_tap(38);                                  // Up: cell 2
  Click(Shade_cell_x(2), Shade_cell_y(2), 2);       // a right click on a cell selects it too
  Harness_tap(KEY_SHIFT | KEY_INSERT);              // Shift: overwrite
  Harness_tap(KEY_TAB);                             // mode: loop
  Click(SHADE_X + 192 + 5, SHADE_Y + 17 + 84 - 5);  // scroller down: table 2
  Harness_tap(KEY_ENTER);
  Harness_drain();
  EXPECT_EQ(Current_shade_table, 1);
  const Shade_table& t = Shade_tables[0];
  EXPECT_EQ(t.Entries[64], 41u);
  EXPECT_EQ(t.Entries[65], 41u);
  EXPECT_EQ(t.Entries[66], (uint32_t)(BLANK | DISABLED));
  EXPECT_EQ(t.Entries[2], 41u);
  EXPECT_EQ(t.Mode, LOOP);

  // Cancel puts every table and the table number back.
  Shade_table saved[SHADE_TABLE_COUNT];
  memcpy(saved, Shade_tables, sizeof saved);
  Open_menu(54);
  Click(SHADE_X + 192 + 5, SHADE_Y + 17 + 5);  // table 1
  Harness_tap(KEY_BACKSPACE);
  Harness_tap(KEY_ESC);
  Harness_drain();
  EXPECT_EQ(Current_shade_table, 1);
  EXPECT_EQ(memcmp(saved, Shade_tables, sizeof saved), 0);
}

TEST_F(Effect_windows, ShadeUndoSwapAndPaste) {
  Open_menu(54);
  Harness_tap(KEY_BACKSPACE);
  Click(Shade_color_x(1), Shade_color_y(1));
  Click(Shade_cell_x(0), Shade_cell_y(0));
  Harness_tap(KEY_INSERT);  // cell 0 = 1
  Click(Shade_color_x(2), Shade_color_y(2));
  Harness_tap(KEY_INSERT);  // cell 1 = 2
  Click(Shade_cell_x(0), Shade_cell_y(0));
  Harness_tap('S');
  Click(Shade_cell_x(10), Shade_cell_y(10));  // cell 0 and cell 10 exchanged
  Harness_tap('C');                           // copied with the selection on cell 10
  Harness_tap(KEY_DELETE);                    // cell 10 deleted
  Harness_tap('U');
  Harness_tap('U');  // undo twice: back to the deletion
  Harness_tap('P');  // paste: the table as copied
  Harness_tap(KEY_ENTER);
  Harness_drain();
  const Shade_table& t = Shade_tables[0];
  EXPECT_EQ(t.Entries[0], (uint32_t)BLANK);
  EXPECT_EQ(t.Entries[1], 2u);
  EXPECT_EQ(t.Entries[10], 1u);
}

TEST(Shade_editing, TableCommands) {
  std::vector<uint32_t> cells(SHADE_TABLE_SIZE);
  auto reset = [&]() {
    for (int i = 0; i < SHADE_TABLE_SIZE; i++) cells[i] = (uint32_t)(i & 0xFF) | (i >= 256 ? DISABLED : 0);
  };
  reset();
  Shade_delete(cells.data(), 10, 12);
  for (int i = 10; i <= 508; i++) ASSERT_EQ(cells[i], (uint32_t)((i + 3) & 0xFF) | (i + 3 >= 256 ? DISABLED : 0)) << i;
  for (int i = 509; i < 512; i++) EXPECT_EQ(cells[i], (uint32_t)BLANK);

  reset();
  EXPECT_EQ(Shade_insert(cells.data(), 510, 7, 9), 2);  // pushed past 511: lost
  EXPECT_EQ(cells[510], 7u);
  EXPECT_EQ(cells[511], 8u);
  EXPECT_EQ(cells[509], (509u - 256) | DISABLED);
  reset();
  EXPECT_EQ(Shade_insert(cells.data(), 5, 20, 22), 3);
  EXPECT_EQ(cells[5], 20u);
  EXPECT_EQ(cells[8], 5u);
  EXPECT_EQ(Shade_overwrite(cells.data(), 509, 1, 5), 3);
  EXPECT_EQ(cells[511], 3u);

  reset();
  Shade_insert_blank(cells.data(), 3);
  EXPECT_EQ(cells[3], (uint32_t)BLANK);
  EXPECT_EQ(cells[4], 3u);
  Shade_reverse(cells.data(), 0, 4);
  EXPECT_EQ(cells[0], 3u);
  EXPECT_EQ(cells[1], (uint32_t)BLANK);
  EXPECT_EQ(cells[4], 0u);

  struct Swap_case {
    int first, last, target;
    std::vector<uint32_t> head;
    int end;
  };
  const Swap_case swaps[] = {
      {0, 1, 4, {4, 5, 2, 3, 0, 1, 6}, 5},  // apart: plain exchange
      {0, 2, 1, {3, 0, 1, 2, 4}, 3},        // overlapping forwards
      {2, 4, 1, {0, 2, 3, 4, 1, 5}, 3},     // overlapping backwards
  };
  for (const Swap_case& s : swaps) {
    for (int i = 0; i < SHADE_TABLE_SIZE; i++) cells[i] = (uint32_t)(i & 0xFF);
    EXPECT_EQ(Shade_swap(cells.data(), s.first, s.last, s.target), s.end);
    for (size_t i = 0; i < s.head.size(); i++) EXPECT_EQ(cells[i], s.head[i]) << s.target << " at " << i;
  }
  for (int i = 0; i < SHADE_TABLE_SIZE; i++) cells[i] = (uint32_t)(i & 0xFF);
  EXPECT_EQ(Shade_swap(cells.data(), 0, 3, 510), 511);  // cut at 511
  EXPECT_EQ(cells[0], 510u - 256);
  EXPECT_EQ(cells[2], 2u);
  EXPECT_EQ(cells[510], 0u);

  Shade_disable(cells.data(), 4, 5, true);
  EXPECT_EQ(cells[4], 4u | DISABLED);
  Shade_disable(cells.data(), 4, 4, false);
  EXPECT_EQ(cells[4], 4u);
  EXPECT_EQ(cells[5], 5u | DISABLED);
}

}  // namespace
