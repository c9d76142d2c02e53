// ctest-labels: unit asan
// The tool settings windows used as a user does, through the real main loop:
// opened from their menu buttons, operated with clicks, drags and keys,
// closed; then the tool state they leave and the screen under them.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <vector>

#include "gui/buttons.h"
#include "core/settings.h"
#include "display/input.h"
#include "core/operation.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "display/view.h"
#include "drawing/brush.h"
#include "drawing/gradient.h"
#include "drawing/paintbrush.h"
#include "drawing/spray.h"
#include "gui/menu_bar.h"
#include "gui/tool_windows.h"
#include "gui/window.h"
#include "history/backup.h"
#include "palette/color_match.h"
#include "platform/headless.h"
#include "tests/support/harness.h"
#include "tests/support/idle_steps.h"
#include "drawing/engine.h"
#include "display/status.h"
#include "gui/page_commands.h"

namespace {

// Drives the windows of the paintbrush, zoom, gradation, spray and brush effects buttons. A test
// first queues its steps with Then and only afterwards clicks the menu button: that click returns
// once the window has closed, so the steps run while it is open. Steps added together run one
// after another, which lets a later step check what the clicks and keys of an earlier one did. The
// fixture resets the picture, the spray and the gradations, which are global state shared by all
// the tests. Two plain tests at the end check value limits and icon patterns without opening a
// window.
const int LEFT = 1, RIGHT = 2;

// Screen position of window point (x, y) for a window of w x h on 640 x 480.
struct Window_origin {
  // Screen coordinates of the window's top left corner; the helpers below add window offsets to
  // them.
  int X, Y;
};
// The shift drops the odd half pixel: a 310 x 155 window starts at (165, 162), since (480 - 155)
// >> 1 is 162. A size that differs from the real window's shifts every click computed from it.
Window_origin Origin(int w, int h) { return {(640 - w) >> 1, (480 - h) >> 1}; }

// Queues a press and a release without a move before them; callers that need the pointer to travel
// there first call Harness_move themselves.
void Click_at(int x, int y, int button = LEFT) {
  Harness_press(button, x, y);
  Harness_release(button);
}

// Gives each test a running program with a known picture and known tool settings, plus helpers
// that click menu buttons and read the screen back.
class Tool_windows : public ::testing::Test {
 protected:
  void SetUp() override {
    Harness_start();
    // The page is as large as the screen. The pattern below uses only colours 16 to 215, so
    // neighbouring pixels differ and a picture pixel cannot be mistaken for colours 0 to 15.
    ASSERT_TRUE(New_main_page(640, 480));
    for (int y = 0; y < Main_page.Height; y++)
      for (int x = 0; x < Main_page.Width; x++)
        Main_page.Pixels[y * Main_page.Width + x] = byte(16 + (x * 7 + y * 3) % 200);
    // The pixels were written straight into the page, so the screen has to be redrawn; the cursor
    // is off meanwhile so that it is not mixed up with the new image.
    Hide_cursor();
    Redraw_picture();
    Show_cursor();
    // The tool settings outlive a session; every test starts from the
    // program's own start values.
    Init_spray();
    // Zeroed presets all run from colour 0 to colour 0. Selecting preset 0 afterwards brings the
    // active gradient in line with them; the cancel test relies on this with its lower bound of 0
    // and range of 1.
    std::memset(Gradation_presets, 0, sizeof Gradation_presets);
    Select_gradation(0);
    Start_idle_steps();
  }
  void TearDown() override {
    // Steps left over from a test that stopped early must not run in the next test's window.
    Idle_steps.clear();
    Harness_stop();
  }

  // Presses a menu button at its centre and lets the main loop handle the input. When the button
  // opens a window, the planned steps run inside this call, so the window's results can be checked
  // as soon as it returns.
  static void Click_button(int index, int button) {
    const Button& b = Button_table[index];
    int x = b.X + b.Width / 2, y = Menu_top + b.Y + b.Height / 2;
    // A button that covers only one corner half of its rectangle may not own the centre, so the
    // click goes 3 pixels in from the corner that belongs to it.
    if (b.Shape == UPPER_LEFT) x = b.X + 3, y = Menu_top + b.Y + 3;
    if (b.Shape == LOWER_RIGHT) x = b.X + b.Width - 3, y = Menu_top + b.Y + b.Height - 3;
    Harness_move(x, y);
    Click_at(x, y, button);
    Harness_drain();
  }

  // Reads one screen pixel with the cursor out of the way, otherwise the cursor's own pixels could
  // be returned.
  static byte Screen(int x, int y) {
    Hide_cursor();
    byte c = Get_screen_pixel(x, y);
    Show_cursor();
    return c;
  }
  // The picture view shows the picture again everywhere: nothing of a
  // window is left.
  static void Expect_picture_shown() {
    // The comparison below is one screen pixel to one picture pixel, shifted by the scroll
    // position, so it holds only with no window open and the magnifier off. Rows from Menu_top
    // down belong to the menu bar and are not compared.
    ASSERT_FALSE(Window_open);
    ASSERT_FALSE(Magnifier_on);
    Hide_cursor();
    for (int y = 0; y < Menu_top; y++)
      for (int x = 0; x < Screen_width; x++)
        ASSERT_EQ(Get_screen_pixel(x, y), Harness_picture(x + Scroll_x, y + Scroll_y)) << x << "," << y;
    Show_cursor();
  }
};

// ---------------------------------------------------------------- paintbrush menu

const Window_origin PAINTBRUSH = Origin(310, 155);
// Corner of preset button k, twelve to a row. Preset 20 is in column 8 of row 1: x = 165 + 13 +
// 192 = 370 and y = 162 + 27 + 25 = 214.
int Preset_x(int k) { return PAINTBRUSH.X + 13 + 24 * (k % 12); }
int Preset_y(int k) { return PAINTBRUSH.Y + 27 + 25 * (k / 12); }

TEST_F(Tool_windows, PaintbrushMenuPresetBecomesThePaintbrush) {
  const int k = 20;  // DISC 16 x 16
  const Paintbrush_preset& p = Paintbrush_presets[k];
  ASSERT_EQ(p.Kind, DISC);
  // Capturing by reference works because the step runs within the Click_button call below, while k
  // and p are still alive.
  Then([&] {
    // The preset shows with its attachment point in the middle of its button.
    EXPECT_EQ(Screen(Preset_x(k) + 10, Preset_y(k) + 10), Menu_black);
    // One pixel in from the button's corner lies outside the disc, so the background colour shows
    // there.
    EXPECT_EQ(Screen(Preset_x(k) + 1, Preset_y(k) + 1), Menu_light);
    EXPECT_TRUE(Button_table[BUTTON_PAINTBRUSH].Pressed);
    Click_at(Preset_x(k) + 10, Preset_y(k) + 10);
  });
  Click_button(BUTTON_PAINTBRUSH, LEFT);
  EXPECT_EQ(Paintbrush_shape, DISC);
  EXPECT_EQ(Paintbrush_width, 16);
  EXPECT_EQ(Paintbrush_height, 16);
  EXPECT_EQ(Paintbrush_offset_x, 8);
  EXPECT_EQ(Paintbrush_offset_y, 8);
  // The paintbrush bitmap has rows of PAINTBRUSH_MAX bytes whatever the current width, hence the
  // stride. Only set against unset is compared, not the byte values.
  for (int l = 0; l < 16; l++)
    for (int c = 0; c < 16; c++)
      ASSERT_EQ(Paintbrush_bitmap[l * PAINTBRUSH_MAX + c] != 0, p.Bitmap[l][c] != 0) << c << "," << l;
  EXPECT_FALSE(Button_table[BUTTON_PAINTBRUSH].Pressed);
  EXPECT_EQ(Unplanned_idles, 0);
  Expect_picture_shown();
}

// Flood fill forces the one-pixel shape. A preset chosen meanwhile is stored in Shape_to_restore
// and takes effect when another tool is picked.
TEST_F(Tool_windows, PaintbrushMenuDuringFloodFillWaitsForTheToolToEnd) {
  Click_button(BUTTON_FLOODFILL, LEFT);
  ASSERT_EQ(Paintbrush_shape, POINT);
  const int k = 8;  // SQUARE 16 x 16
  Then([&] { Click_at(Preset_x(k) + 10, Preset_y(k) + 10); });
  Click_button(BUTTON_PAINTBRUSH, LEFT);
  EXPECT_EQ(Paintbrush_shape, POINT) << "the fill keeps its one-pixel marker";
  EXPECT_EQ(Shape_to_restore, SQUARE);
  Click_button(BUTTON_FREEHAND, LEFT);
  EXPECT_EQ(Paintbrush_shape, SQUARE);
  EXPECT_EQ(Paintbrush_width, 16);
}

TEST_F(Tool_windows, PaintbrushMenuCancelKeepsThePaintbrush) {
  Then([] { Harness_tap(KEY_ESC); });
  Click_button(BUTTON_PAINTBRUSH, LEFT);
  // A disc of width 1 is the paintbrush the program starts with, so these values show that Esc
  // changed nothing.
  EXPECT_EQ(Paintbrush_shape, DISC);
  EXPECT_EQ(Paintbrush_width, 1);
  EXPECT_FALSE(Button_table[BUTTON_PAINTBRUSH].Pressed);
  EXPECT_EQ(Unplanned_idles, 0);
  Expect_picture_shown();
}

// ---------------------------------------------------------------- zoom factors

const Window_origin ZOOM = Origin(141, 114);
// A point inside factor button k, four to a row. Entry 5 is in column 1 of row 1, which gives
// (303, 235).
int Factor_x(int k) { return ZOOM.X + 9 + 32 * (k % 4) + 13; }
int Factor_y(int k) { return ZOOM.Y + 25 + 20 * (k / 4) + 7; }

TEST_F(Tool_windows, ZoomCurrentFactorCannotBeChosen) {
  ASSERT_EQ(Zoom_factor, 4);  // entry 2
  // The inner step is queued while the outer one runs, so it comes up only after the click and the
  // key were handled. If either had chosen the factor, the window would be closed by then.
  Then([] {
    Click_at(Factor_x(2), Factor_y(2));
    // Function keys count from F1, so F1 + k stands for entry k.
    Harness_tap(KEY_F1 + 2);
    Then([] {
      EXPECT_TRUE(Window_open) << "neither the click nor F3 chose x4";
      Harness_tap(KEY_ESC);
    });
  });
  Click_button(BUTTON_MAGNIFIER, RIGHT);
  EXPECT_EQ(Zoom_factor, 4);
  EXPECT_FALSE(Button_table[BUTTON_MAGNIFIER].Pressed) << "Cancel gives the button back";
  EXPECT_EQ(Current_operation, OP_CONTINUOUS_DRAW);
  EXPECT_EQ(Unplanned_idles, 0);
  Expect_picture_shown();
}

TEST_F(Tool_windows, ZoomFactorWithTheMagnifierOffLetsTheUserPlaceIt) {
  Settings.Fast_zoom = true;  // the factor is clicked above the menu bar: it must not switch on at once
  Then([] { Click_at(Factor_x(5), Factor_y(5)); });  // x8
  Click_button(BUTTON_MAGNIFIER, RIGHT);
  EXPECT_EQ(Zoom_factor, 8);
  EXPECT_FALSE(Magnifier_on);
  EXPECT_EQ(Current_operation, OP_MAGNIFIER);
  EXPECT_TRUE(Button_table[BUTTON_MAGNIFIER].Pressed);
  // The one-time exception must be used up by now, or it would still affect a later fast zoom.
  EXPECT_FALSE(Ignore_fast_zoom_once);
  Expect_picture_shown();

  // The chosen factor alone does not switch the magnifier on; this click on the picture places it.
  Harness_move(300, 200);
  Click_at(300, 200);
  Harness_drain();
  EXPECT_TRUE(Magnifier_on);
  EXPECT_EQ(Zoom_factor, 8);
  // The view above the menu bar is 436 rows high, and a partly visible picture row counts: 436 / 8
  // is 54.5, so 55 rows.
  EXPECT_EQ(Magnifier_height, (436 + 7) / 8);
}

TEST_F(Tool_windows, ZoomFactorWithTheMagnifierOnKeepsItOnAtTheMenuBarsTop) {
  // The magnifier has to be on before the window opens, so it is placed with a left click on its
  // button and a click on the picture.
  Click_button(BUTTON_MAGNIFIER, LEFT);
  Harness_move(300, 200);
  Click_at(300, 200);
  Harness_drain();
  ASSERT_TRUE(Magnifier_on);
  Then([] { Harness_tap(KEY_F1); });  // x2
  Click_button(BUTTON_MAGNIFIER, RIGHT);
  EXPECT_EQ(Zoom_factor, 2);
  EXPECT_TRUE(Magnifier_on);
  EXPECT_TRUE(Button_table[BUTTON_MAGNIFIER].Pressed);
  // 436 rows at x2 give 218 picture rows; the full 480 rows of the screen would give 240.
  EXPECT_EQ(Magnifier_height, 218) << "the layout of the view above the menu bar, not of the whole screen";
  EXPECT_EQ(Limit_bottom, Scroll_y + 435);
  // Both views show the picture at the new factor.
  Hide_cursor();
  // Samples the magnified side. Two neighbouring screen pixels share one picture pixel, so the
  // distance from Magnifier_x is halved before the offset is added.
  for (int sy = 0; sy < Menu_top; sy += 7)
    for (int sx = Magnifier_x; sx < Screen_width; sx += 5)
      ASSERT_EQ(Get_screen_pixel(sx, sy),
                Harness_picture((sx - Magnifier_x) / 2 + Magnifier_offset_x, sy / 2 + Magnifier_offset_y))
          << sx << "," << sy;
  // The part left of Split_x stays at normal size and follows the ordinary scroll position.
  for (int sy = 0; sy < Menu_top; sy += 7)
    for (int sx = 0; sx < Split_x; sx += 5)
      ASSERT_EQ(Get_screen_pixel(sx, sy), Harness_picture(sx + Scroll_x, sy + Scroll_y)) << sx << "," << sy;
  Show_cursor();
}

// ---------------------------------------------------------------- gradation menu

const Window_origin GRADATION = Origin(237, 133);
// Window gadgets: palette grid at (48, 21), preview bar at (8, 112).
int Grid_x(int c) { return GRADATION.X + 48 + 6 + 10 * (c / 16) + 2; }
// Colours run down columns of 16, with cells 10 pixels wide and 5 high. Colour 40 is in column 2,
// row 8; 32 and 47 are the top and bottom cells of that same column.
int Grid_y(int c) { return GRADATION.Y + 21 + 3 + 5 * (c % 16) + 2; }
// Colour of the preview bar x pixels from its left end. It does not hide the cursor, so callers
// must do so first.
byte Preview(int x) { return Get_screen_pixel(GRADATION.X + 8 + x, GRADATION.Y + 112 + 5); }

TEST_F(Tool_windows, GradationEditsAreKeptByOk) {
  // Kept for comparison at the end, because drawing the preview replaces the gradient's output
  // routine for a while.
  Gradient_target_routine target = Gradient_target;
  Then([] {
    // The press on 40 fixes one end of the range. Dragging to 47 and then back to 32 must leave 32
    // to 40, not 32 to 47.
    Harness_press(LEFT, Grid_x(40), Grid_y(40));
    Harness_move(Grid_x(47), Grid_y(47));
    Harness_move(Grid_x(32), Grid_y(32));  // the range spreads either way from the first colour
    Harness_release(LEFT);
  });
  Then([] {
    // The preset itself is edited while the window is still open, which is why Cancel needs a
    // saved copy.
    EXPECT_EQ(Gradation_presets[0].Start, 32);
    EXPECT_EQ(Gradation_presets[0].End, 40);
    Hide_cursor();
    EXPECT_EQ(Preview(0), 32);
    EXPECT_EQ(Preview(107), 40);
    Show_cursor();
    Harness_tap(KEY_TAB);  // direction
  });
  Then([] {
    Hide_cursor();
    EXPECT_EQ(Preview(0), 40) << "inverted, the bar runs from the end colour";
    EXPECT_EQ(Preview(107), 32);
    Show_cursor();
    Harness_tap(KEY_SHIFT | KEY_TAB);  // method
    // The mix scroller's down arrow, twice.
    for (int i = 0; i < 2; i++) Click_at(GRADATION.X + 31 + 5, GRADATION.Y + 22 + 84 - 5);
    Harness_tap(KEY_ENTER);
  });
  Click_button(BUTTON_GRADATION, LEFT);
  const Gradation_preset& g = Gradation_presets[0];
  EXPECT_EQ(g.Start, 32);
  EXPECT_EQ(g.End, 40);
  EXPECT_EQ(g.Inverted, 1);
  EXPECT_EQ(g.Method, DITHERED);
  EXPECT_EQ(g.Mix, 2);
  EXPECT_EQ(Current_gradation, 0);
  // Both ends count: 40 - 32 + 1 = 9 colours. The random factor is likewise one more than the mix
  // of 2.
  EXPECT_EQ(Gradient_range, 9);
  EXPECT_EQ(Gradient_random_factor, 3);
  EXPECT_TRUE(Gradient_inverted);
  EXPECT_EQ(Gradient_method, DITHERED);
  EXPECT_EQ(Gradient_target, target) << "the preview's screen target is gone";
  EXPECT_FALSE(Button_table[BUTTON_GRADATION].Pressed);
  EXPECT_EQ(Unplanned_idles, 0);
  Expect_picture_shown();
}

TEST_F(Tool_windows, GradationCancelPutsBackPresetsAndNumber) {
  Gradation_presets[3] = {10, 20, 0, 5, BASIC};
  Gradation_preset before[GRADATION_PRESET_COUNT];
  // Copies the whole table, so the comparison after Esc also catches a change to a preset the test
  // never touched.
  std::memcpy(before, Gradation_presets, sizeof before);
  Then([] {
    // The preset scroller's down arrow three times: preset 3 with its range.
    for (int i = 0; i < 3; i++) Click_at(GRADATION.X + 218 + 5, GRADATION.Y + 22 + 75 - 5);
  });
  Then([] {
    EXPECT_EQ(Current_gradation, 3);
    // Scrolling to preset 3 loads its range into the active gradient at once; Esc therefore has to
    // reload preset 0 as well as restore the table.
    EXPECT_EQ(Gradient_lower_bound, 10);
    Click_at(Grid_x(100), Grid_y(100));
    Harness_tap(KEY_TAB);
    Harness_tap(KEY_ESC);
  });
  Click_button(BUTTON_GRADATION, RIGHT);
  EXPECT_EQ(std::memcmp(before, Gradation_presets, sizeof before), 0);
  EXPECT_EQ(Current_gradation, 0);
  EXPECT_EQ(Gradient_lower_bound, 0);
  EXPECT_EQ(Gradient_range, 1);
  EXPECT_FALSE(Button_table[BUTTON_GRADATION].Pressed);
  EXPECT_EQ(Unplanned_idles, 0);
}

// ---------------------------------------------------------------- spray

const Window_origin SPRAY = Origin(226, 170);
// Same layout as the gradation grid, at the spray window's place: colour 20 is in column 1, row 4.
int Spray_grid_x(int c) { return SPRAY.X + 7 + 6 + 10 * (c / 16) + 2; }
int Spray_grid_y(int c) { return SPRAY.Y + 56 + 3 + 5 * (c % 16) + 2; }

// Replaces the number in a field of the spray window. The final Enter ends the editing of that
// field, not the window.
void Type_in_zone(int x, int y, const char* digits) {
  Click_at(SPRAY.X + x + 4, SPRAY.Y + y + 4);
  // Three backspaces are enough to empty a field holding up to three digits, such as 256.
  for (int i = 0; i < 3; i++) Harness_tap(KEY_BACKSPACE);
  for (const char* d = digits; *d; d++) Harness_key_typed(*d, *d);
  Harness_tap(KEY_ENTER);
}

TEST_F(Tool_windows, SprayTypedValuesAreLimitedAndKeptByOk) {
  Then([] {
    Type_in_zone(186, 23, "300");  // size
    Type_in_zone(194, 37, "15");   // delay
    Type_in_zone(111, 22, "0");    // mono flow
    Type_in_zone(111, 38, "60");   // init
    Harness_tap(KEY_TAB);          // mode
  });
  Then([] {
    // The check sits in a second step so that all the typing of the first has been handled.
    EXPECT_EQ(Spray_size, 256) << "limited as soon as it is typed";
    // The initial flow was typed as 60 and limited to 49, so colour 20 receives 49.
    Click_at(Spray_grid_x(20), Spray_grid_y(20));  // gets the init flow
    Harness_tap(KEY_ENTER);
  });
  Click_button(BUTTON_SPRAY, RIGHT);
  EXPECT_EQ(Spray_size, 256);
  EXPECT_EQ(Spray_delay, 10);
  EXPECT_EQ(Spray_mono_flow, 1);
  EXPECT_EQ(Spray_init, 49);
  EXPECT_EQ(Spray_mode, MULTI);
  EXPECT_EQ(Spray_flow[20], 49);
  EXPECT_EQ(Current_operation, OP_SPRAY) << "the spray is the tool after its window";
  EXPECT_TRUE(Button_table[BUTTON_SPRAY].Pressed);
  EXPECT_FALSE(Button_table[BUTTON_FREEHAND].Pressed);
  EXPECT_EQ(Unplanned_idles, 0);
  Expect_picture_shown();
}

TEST_F(Tool_windows, SprayFlowsFromTheGridTheScrollerAndTheButtons) {
  Spray_flow[7] = 3;
  Then([] {
    // With an initial flow of 0 the click only selects the colour, so the two arrow clicks count
    // up from 0 to 2.
    Click_at(Spray_grid_x(20), Spray_grid_y(20));  // init 0: selected, no flow yet
    // The flow scroller's up arrow twice: colour 20 flows 2.
    for (int i = 0; i < 2; i++) Click_at(SPRAY.X + 178 + 5, SPRAY.Y + 62 + 5);
  });
  Then([] {
    EXPECT_EQ(Spray_flow[20], 2);
    Hide_cursor();
    // Colour 7 carries a black mark, the selected colour 20 a white one.
    EXPECT_EQ(Get_screen_pixel(SPRAY.X + 7 + 3, SPRAY.Y + 56 + 3 + 5 * 7 + 2), Menu_black);
    EXPECT_EQ(Get_screen_pixel(SPRAY.X + 7 + 3 + 10, SPRAY.Y + 56 + 3 + 5 * 4 + 2), Menu_white);
    Show_cursor();
    // Doubles the flows: colour 20 goes from 2 to 4. Colour 7 is cleared after that, so it ends at
    // 0 whatever the doubling made of it.
    Harness_tap(106);                                   // keypad *: x2
    Click_at(Spray_grid_x(7), Spray_grid_y(7), RIGHT);  // no more flow for 7
    Harness_tap(KEY_ENTER);
  });
  Click_button(BUTTON_SPRAY, RIGHT);
  EXPECT_EQ(Spray_flow[20], 4);
  EXPECT_EQ(Spray_flow[7], 0);
  EXPECT_EQ(Unplanned_idles, 0);
}

TEST_F(Tool_windows, SprayColourPickedOnTheScreenActsAsAGridClick) {
  Spray_init = 5;
  // Read before the window opens. Screen point (10, 10) is outside the window, and it matches the
  // same picture point only while the view is not scrolled.
  const byte under = Harness_picture(10, 10);
  Then([] {
    Harness_tap(KEY_COMMA);
    Harness_move(10, 10);
    Click_at(10, 10);
  });
  // Enter is a step of its own so that it reaches the spray window after the colour pick has
  // ended.
  Then([] { Harness_tap(KEY_ENTER); });
  Click_button(BUTTON_SPRAY, RIGHT);
  EXPECT_EQ(Spray_flow[under], 5);
  EXPECT_EQ(Unplanned_idles, 0);
  Expect_picture_shown();
}

TEST_F(Tool_windows, SprayCancelPutsEverySettingBack) {
  // A left click only selects the spray, without a window, so no step is planned for it.
  Click_button(BUTTON_SPRAY, LEFT);
  ASSERT_EQ(Current_operation, OP_SPRAY);
  // Set after the tool is chosen and before the window opens: Cancel must bring back this 7, not
  // the program's start value.
  Spray_flow[5] = 7;
  Then([] {
    Click_at(SPRAY.X + 8 + 20, SPRAY.Y + 37 + 7);  // Clear
    Harness_tap(KEY_TAB);
    Type_in_zone(186, 23, "5");
    Harness_tap(KEY_ESC);
  });
  Click_button(BUTTON_SPRAY, RIGHT);
  EXPECT_EQ(Spray_flow[5], 7);
  EXPECT_EQ(Spray_size, 31);
  EXPECT_EQ(Spray_mode, MONO);
  EXPECT_EQ(Current_operation, OP_SPRAY);
  EXPECT_EQ(Unplanned_idles, 0);
}

// ---------------------------------------------------------------- brush effects

const Window_origin EFFECTS = Origin(310, 180);

// Installs a brush with the given pixels, row by row; the vector must hold w x h of them. A failed
// assertion leaves only this helper, and the calling test goes on.
void Set_brush(int w, int h, const std::vector<byte>& pixels) {
  byte* b = Allocate_brush(w, h);
  ASSERT_NE(b, nullptr);
  std::memcpy(b, pixels.data(), pixels.size());
  ASSERT_TRUE(Replace_brush(b, w, h));
  // Done after the replacement, so that a changed offset in a later check comes from the effect
  // under test.
  Brush_offset_x = Brush_offset_y = 0;
}

// A copy, so it stays valid when the brush is replaced afterwards.
std::vector<byte> Brush_pixels() { return std::vector<byte>(Brush, Brush + Brush_width * Brush_height); }

// One effect, the way to start it, and the brush expected afterwards with its attachment point.
struct Effect_case {
  const char* Name;
  int X, Y;  // window point to click, or -1 for the key
  int Key;
  int Width, Height;
  std::vector<byte> Pixels;
  int Offset_x, Offset_y;
};

TEST_F(Tool_windows, BrushEffectsTransformTheBrush) {
  const std::vector<byte> start = {1, 2, 3, 4, 5, 6};  // 3 x 2
  // The handle cases move only the attachment point: bottom right of 3 x 2 is (2, 1), and the
  // centre is (1, 1) by whole division. Resized brushes are attached at their middle too: 6 x 4
  // gives (3, 2) and 9 x 6 gives (4, 3).
  const Effect_case cases[] = {
      {"X", 30, 52, 0, 3, 2, {3, 2, 1, 6, 5, 4}, 0, 0},
      {"Y key", -1, -1, 'Y', 3, 2, {4, 5, 6, 1, 2, 3}, 0, 0},
      {"90", 70, 52, 0, 2, 3, {1, 4, 2, 5, 3, 6}, 1, 1},
      {"180", 110, 52, 0, 3, 2, {6, 5, 4, 3, 2, 1}, 1, 1},
      {"bottom-right handle", 108, 123, 0, 3, 2, {1, 2, 3, 4, 5, 6}, 2, 1},
      {"top-right key", -1, -1, 105, 3, 2, {1, 2, 3, 4, 5, 6}, 2, 0},
      {"centre key", -1, -1, 101, 3, 2, {1, 2, 3, 4, 5, 6}, 1, 1},
      {"bottom-left key", -1, -1, 97, 3, 2, {1, 2, 3, 4, 5, 6}, 0, 1},
      {"Nibble (too small)", 250, 67, 0, 3, 2, {1, 2, 3, 4, 5, 6}, 0, 0},
      {"Cancel", 260, 165, 0, 3, 2, {1, 2, 3, 4, 5, 6}, 0, 0},
      {"2x", 220, 147, 0, 6, 4, {1, 1, 2, 2, 3, 3, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 4, 4, 5, 5, 6, 6}, 3, 2},
      {"Scale3x key",
       -1,
       -1,
       '3',
       9,
       6,
       {1, 1, 1, 2, 2, 2, 3, 3, 3, 1, 1, 1, 2, 2, 2, 3, 3, 3, 1, 1, 1, 2, 2, 2, 3, 3, 3,
        4, 4, 4, 5, 5, 5, 6, 6, 6, 4, 4, 4, 5, 5, 5, 6, 6, 6, 4, 4, 4, 5, 5, 5, 6, 6, 6},
       4,
       3},
  };
  for (const Effect_case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Every case starts from a fresh brush, so the results do not build on one another.
    Set_brush(3, 2, start);
    Then([&c] {
      if (c.X >= 0) Click_at(EFFECTS.X + c.X, EFFECTS.Y + c.Y);
      else Harness_tap(c.Key);
    });
    Click_button(BUTTON_BRUSH_EFFECTS, LEFT);
    EXPECT_EQ(Brush_width, c.Width);
    EXPECT_EQ(Brush_height, c.Height);
    EXPECT_EQ(Brush_pixels(), c.Pixels);
    EXPECT_EQ(Brush_offset_x, c.Offset_x);
    EXPECT_EQ(Brush_offset_y, c.Offset_y);
    EXPECT_FALSE(Button_table[BUTTON_BRUSH_EFFECTS].Pressed);
    EXPECT_FALSE(Window_open);
  }
  // Checked once for the whole loop: each case plans a single step, so that step must also be what
  // closes the window.
  EXPECT_EQ(Unplanned_idles, 0);
  Expect_picture_shown();
}

TEST_F(Tool_windows, BrushEffectsOutlineGrowsTheBrushInTheForeColour) {
  Set_brush(1, 1, {9});
  Fore_color = 15;
  Then([] { Harness_tap('O'); });
  Click_button(BUTTON_BRUSH_EFFECTS, RIGHT);
  EXPECT_EQ(Brush_width, 3);
  // The single pixel 9 grows to 3 x 3. Only its four direct neighbours take the fore colour 15;
  // the corners stay 0.
  EXPECT_EQ(Brush_pixels(), (std::vector<byte>{0, 15, 0, 15, 9, 15, 0, 15, 0}));
}

TEST_F(Tool_windows, BrushEffectsToolsShowTheirOwnCursor) {
  struct {
    // A key of 0 means that the tool is started by a click at X, Y instead.
    int X, Y, Key, Operation;
  } tools[] = {{95, 67, 0, OP_ROTATE_BRUSH}, {0, 0, 'T', OP_STRETCH_BRUSH}, {0, 0, 'D', OP_DISTORT_BRUSH}};
  for (const auto& t : tools) {
    Then([&t] {
      if (t.Key) Harness_tap(t.Key);
      else Click_at(EFFECTS.X + t.X, EFFECTS.Y + t.Y);
    });
    Click_button(BUTTON_BRUSH_EFFECTS, LEFT);
    EXPECT_EQ(Current_operation, t.Operation);
    EXPECT_EQ(Cursor_shape, Cursor_shape_of(t.Operation)) << "not the arrow the window found";
    EXPECT_FALSE(Button_table[BUTTON_BRUSH_EFFECTS].Pressed);
    // A right click on the picture goes back to the drawing tool.
    Harness_move(300, 200);
    // Puts the drawing tool back before the next round, which then has to switch the operation
    // anew.
    Click_at(300, 200, RIGHT);
    Harness_drain();
    EXPECT_EQ(Current_operation, OP_CONTINUOUS_DRAW);
  }
  EXPECT_EQ(Unplanned_idles, 0);
}

TEST_F(Tool_windows, BrushEffectsLoadOpensTheFileSelector) {
  Set_brush(3, 2, {1, 2, 3, 4, 5, 6});
  Then([] { Harness_tap('L'); });
  // Runs in the second window: the L key ends the effects window, and the file selector is the one
  // waiting now.
  Then([] {
    EXPECT_TRUE(Window_open);
    // The height serves to tell which window is open.
    EXPECT_EQ(Window_height, 190) << "the file selector";
    EXPECT_FALSE(Button_table[BUTTON_BRUSH_EFFECTS].Pressed) << "released before the command runs";
    Harness_tap(KEY_ESC);
  });
  Click_button(BUTTON_BRUSH_EFFECTS, LEFT);
  EXPECT_EQ(Brush_pixels(), (std::vector<byte>{1, 2, 3, 4, 5, 6}));
  EXPECT_FALSE(Window_open);
  EXPECT_EQ(Unplanned_idles, 0);
}

// ---------------------------------------------------------------- details

TEST(Tool_window_details, SprayFieldLimits) {
  // Values on and beyond the limits: size stays within 1 to 256, delay within 0 to 10 and the
  // initial flow within 0 to 49, while the mono flow is raised to at least 1.
  const struct {
    int Field, Typed, Kept;
  } cases[] = {
      {SPRAY_FIELD_SIZE, 0, 1},      {SPRAY_FIELD_SIZE, 1, 1},        {SPRAY_FIELD_SIZE, 256, 256},
      {SPRAY_FIELD_SIZE, 999, 256},  {SPRAY_FIELD_DELAY, 0, 0},       {SPRAY_FIELD_DELAY, 11, 10},
      {SPRAY_FIELD_MONO_FLOW, 0, 1}, {SPRAY_FIELD_MONO_FLOW, 99, 99}, {SPRAY_FIELD_INIT, 0, 0},
      {SPRAY_FIELD_INIT, 50, 49},    {SPRAY_FIELD_INIT, 49, 49},
  };
  for (const auto& c : cases) EXPECT_EQ(Spray_field_limit(c.Field, c.Typed), c.Kept) << c.Field << " " << c.Typed;
}

TEST(Tool_window_details, MethodIconsShowTheirDithering) {
  // The loop needs the method constants to be consecutive numbers from BASIC to EXTRA_DITHERED.
  for (int method = BASIC; method <= EXTRA_DITHERED; method++) {
    // The icon is 11 columns by 2 rows and goes from level 0 at the left to level 2 at the right,
    // whatever the method.
    EXPECT_EQ(Method_icon_level(method, 0, 0), 0) << method;
    EXPECT_EQ(Method_icon_level(method, 10, 0), 2) << method;
    bool rows_differ = false;
    // The comparison binds before the |=, so one differing column is enough. Without dithering
    // both rows are equal; with it they must not be.
    for (int c = 0; c < 11; c++) rows_differ |= Method_icon_level(method, c, 0) != Method_icon_level(method, c, 1);
    EXPECT_EQ(rows_differ, method != BASIC) << method;
  }
  // One differing cell among the 22 is enough to tell the two dithered icons apart.
  bool methods_differ = false;
  for (int r = 0; r < 2; r++)
    for (int c = 0; c < 11; c++)
      methods_differ |= Method_icon_level(DITHERED, c, r) != Method_icon_level(EXTRA_DITHERED, c, r);
  EXPECT_TRUE(methods_differ);
}

}  // namespace
