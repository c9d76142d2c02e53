// The menu bar: the hit test on every shape, bevels, the family release
// rules, the palette area at two screen widths, colour picking, hiding the
// bar, the labels and the clear command.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gui/buttons.h"
#include "core/settings.h"
#include "display/input.h"
#include "core/operation.h"
#include "app/startup.h"
#include "display/screen.h"
#include "display/view.h"
#include "drawing/effects.h"
#include "drawing/pipette.h"
#include "gui/menu_bar.h"
#include "gui/window.h"
#include "history/backup.h"
#include "palette/color_match.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "drawing/engine.h"
#include "display/status.h"
#include "gui/page_commands.h"

namespace {

// The tests share one program, started once for the suite, so globals, the button table and the
// page carry over from one test to the next. SetUp and TearDown put back the common part; a test
// that changes something else, such as the page size, has to restore it itself.
class Menu_bar : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Headless_reset();
    Platform_init(&Headless_backend);
    Platform_create_window(640, 480, "test");
    Initialise();
  }
  void SetUp() override {
    Settings.Separate_colors = 0;
    Settings.Fast_zoom = 0;
    // Four different values, so that a bevel check can tell pressed from released by the colour of
    // a single pixel.
    Menu_black = 0;
    Menu_dark = 1;
    Menu_light = 2;
    Menu_white = 3;
    // The narrow-screen test leaves its own mode behind. The mode has to be right before the bar
    // is drawn below, because the palette area depends on the screen width.
    if (Current_video_mode != VIDEO_MODE_640_480) Set_video_mode(VIDEO_MODE_640_480);
    Fore_color = 15;
    Back_color = 0;
    Palette_offset = 0;
    Draw_menu_bar();
  }
  void TearDown() override {
    // Freehand is clicked after the releases, not before, so that the next test starts with that
    // tool selected and its button pressed; the brush grab test relies on this.
    for (int i = 0; i < BUTTON_COUNT; i++) Release_button(i);
    Run_button(BUTTON_FREEHAND, 1);
    // The event queue is shared too: an event left here would reach a later test.
    EXPECT_EQ(Headless_queued_events(), 0);
  }
  // Takes bar coordinates, with row 0 at Menu_top, and runs the hit test through the global mouse
  // position. No click is made, so button states stay as they are.
  static int Under(int mx, int my) {
    Mouse_x = mx;
    Mouse_y = Menu_top + my;
    return Button_under_pointer();
  }
  // Menu_top is derived from the new screen height before the bar is drawn, so that the bar sits
  // on the bottom rows of that mode.
  static void Use_screen(int mode) {
    Set_video_mode(mode);
    Menu_top = Screen_height - MENU_HEIGHT;
    Draw_menu_bar();
  }
};

TEST_F(Menu_bar, TrianglePairsShareNothingOnTheirDiagonal) {
  const int pairs[][2] = {{7, 8}, {9, 10}, {11, 12}, {13, 14}, {16, 17}, {25, 26}, {34, 35}};
  for (const auto& pair : pairs) {
    const Button& a = Button_table[pair[0]];
    const Button& b = Button_table[pair[1]];
    ASSERT_EQ(a.Shape, UPPER_LEFT);
    ASSERT_EQ(b.Shape, LOWER_RIGHT);
    ASSERT_EQ(b.X, a.X + 1);
    ASSERT_EQ(b.Y, a.Y + 1);
    // For a pair 15 pixels wide w is 14. Offsets with dx + dy up to 14 belong to the upper-left
    // button, a sum of 15 is the gap, and 16 or more is the lower-right one. That button starts
    // one pixel further right and down, so a sum of 16 is 14 in its own coordinates, its own
    // diagonal.
    int w = a.Width - 1;
    for (int dy = 0; dy <= w + 1; dy++) {
      for (int dx = 0; dx <= w + 1; dx++) {
        int sum = dx + dy;
        // This value survives at two offsets, (w + 1, 0) and (0, w + 1), which lie outside both
        // squares, so the pair says nothing about them.
        int expected = -2;  // not checked
        if (sum <= w && dx <= w && dy <= w) expected = pair[0];
        else if (sum == w + 1 && dx >= 1 && dy >= 1) expected = -1;
        else if (sum >= w + 2 && dx >= 1 && dy >= 1) expected = pair[1];
        if (expected == -2) continue;
        ASSERT_EQ(Under(a.X + dx, a.Y + dy), expected) << "pair " << pair[0] << " at +" << dx << ",+" << dy;
      }
    }
  }
}

TEST_F(Menu_bar, EveryButtonFindsItselfAndGapsFindNothing) {
  for (int i = 0; i < BUTTON_COUNT; i++) {
    const Button& b = Button_table[i];
    int mx = b.X, my = b.Y;  // the corner that belongs to every shape but LOWER_RIGHT
    // The top-left corner of a lower-right triangle lies on the far side of its diagonal, so the
    // opposite corner is probed instead.
    if (b.Shape == LOWER_RIGHT) {
      mx = b.X + b.Width - 1;
      my = b.Y + b.Height - 1;
    }
    EXPECT_EQ(Under(mx, my), i) << i;
  }
  EXPECT_EQ(Under(16, 8), -1);    // between buttons 0 and 2
  EXPECT_EQ(Under(100, 40), -1);  // status row right of the hide button
  // The palette's eight rows of 4 pixels start at row 2 and end at row 33, so row 34 is already
  // outside. Across, the button reaches the screen edge although the colours stop at x 510.
  EXPECT_EQ(Under(639, 33), BUTTON_COLORS);
  EXPECT_EQ(Under(639, 34), -1);
}

TEST_F(Menu_bar, BevelsGoIntoTheMenuPicture) {
  // The picture is stored row by row, in bar coordinates, so these checks do not depend on
  // Menu_top.
  auto at = [](int x, int y) { return Menu_picture[y * MENU_PICTURE_WIDTH + x]; };
  const Button& r = Button_table[BUTTON_UNDO];  // 213, 1, 19 x 12
  Draw_button_state(BUTTON_UNDO, true);
  EXPECT_EQ(at(213, 1), Menu_dark);    // top row H
  EXPECT_EQ(at(231, 1), Menu_dark);    // top-right corner K
  EXPECT_EQ(at(231, 5), Menu_black);   // right column S
  EXPECT_EQ(at(213, 12), Menu_dark);   // bottom-left K
  EXPECT_EQ(at(220, 12), Menu_black);  // bottom row S
  // The same pixel on the screen: while the bar is visible, drawing a state updates both the
  // picture and the screen.
  EXPECT_EQ(Get_screen_pixel(220, Menu_top + 12), Menu_black);
  Draw_button_state(BUTTON_UNDO, false);
  EXPECT_EQ(at(213, 1), Menu_white);
  EXPECT_EQ(at(231, 1), Menu_light);
  EXPECT_EQ(at(231, 5), Menu_dark);
  EXPECT_EQ(at(r.X + 5, r.Y + r.Height - 1), Menu_dark);

  // Triangles: the diagonal of the upper-left one is its shadow, of the
  // lower-right one its light.
  Draw_button_state(BUTTON_EMPTY_RECTANGLES, false);   // 68, 1, 15 x 15
  Draw_button_state(BUTTON_FILLED_RECTANGLES, false);  // 69, 2
  // Both diagonal probes use offsets 3 and 11, whose sum of 14 is the width less one, which puts
  // them exactly on the triangle's slanted edge.
  EXPECT_EQ(at(68 + 3, 1 + 14 - 3), Menu_dark);
  EXPECT_EQ(at(68, 1), Menu_white);
  EXPECT_EQ(at(69 + 3, 2 + 14 - 3), Menu_white);
  EXPECT_EQ(at(69 + 14, 2 + 14), Menu_dark);
}

TEST_F(Menu_bar, ToolClickReleasesBrushGrabThroughItsReleaseAction) {
  Run_button(BUTTON_BRUSH_GRAB, 1);
  EXPECT_EQ(Current_operation, OP_BRUSH_GRAB);
  EXPECT_TRUE(Button_table[BUTTON_BRUSH_GRAB].Pressed);
  EXPECT_TRUE(Button_table[BUTTON_FREEHAND].Pressed);  // only a tool click releases a tool
  Run_button(BUTTON_EMPTY_RECTANGLES, 1);
  EXPECT_FALSE(Button_table[BUTTON_BRUSH_GRAB].Pressed);
  EXPECT_TRUE(Button_table[BUTTON_EMPTY_RECTANGLES].Pressed);
  EXPECT_EQ(Current_operation, OP_EMPTY_RECTANGLE);
  // The release action went back to freehand first: it is the previous one
  // no longer.
  EXPECT_EQ(Previous_operation, OP_EMPTY_RECTANGLE);
  // The click on another tool releases freehand, which the brush grab had left pressed.
  EXPECT_FALSE(Button_table[BUTTON_FREEHAND].Pressed);
  Run_button(BUTTON_LINES, 1);
  EXPECT_FALSE(Button_table[BUTTON_EMPTY_RECTANGLES].Pressed);
}

TEST_F(Menu_bar, MagnifierStaysPressedWhileOtherTemporaryToolsComeAndGo) {
  Run_button(BUTTON_MAGNIFIER, 1);  // selects the magnifier operation
  EXPECT_EQ(Current_operation, OP_MAGNIFIER);
  Compute_magnifier_layout();
  Magnifier_on_at(100, 100);
  // The magnifier stays on screen when another operation is selected. The clicks below therefore
  // meet a visible magnifier whose own operation is no longer the current one.
  Select_operation(OP_CONTINUOUS_DRAW);
  ASSERT_TRUE(Magnifier_on);
  Run_button(BUTTON_BRUSH_GRAB, 1);
  EXPECT_TRUE(Button_table[BUTTON_MAGNIFIER].Pressed);
  Run_button(BUTTON_PIPETTE, 1);
  EXPECT_FALSE(Button_table[BUTTON_BRUSH_GRAB].Pressed);
  EXPECT_TRUE(Button_table[BUTTON_MAGNIFIER].Pressed);
  Run_button(BUTTON_EMPTY_CIRCLES, 1);
  EXPECT_FALSE(Button_table[BUTTON_PIPETTE].Pressed);
  EXPECT_TRUE(Button_table[BUTTON_MAGNIFIER].Pressed);
  EXPECT_TRUE(Magnifier_on);
  Run_button(BUTTON_MAGNIFIER, 1);  // a second click turns it off
  EXPECT_FALSE(Button_table[BUTTON_MAGNIFIER].Pressed);
  EXPECT_FALSE(Magnifier_on);
}

// The magnifier switched on or off by something other than its button
// (a page brought in with its own view): the button follows at the next look.
TEST_F(Menu_bar, MagnifierButtonFollowsTheMagnifier) {
  // A reference into the live table, so each Pressed check reads the state after the latest
  // refresh.
  const Button& b = Button_table[BUTTON_MAGNIFIER];
  auto bevel = [&] { return Menu_picture[b.Y * MENU_PICTURE_WIDTH + b.X]; };
  // Brings the button in line with the magnifier before the test changes anything, so the later
  // refreshes each have one change to follow.
  Refresh_menu_bar();
  Compute_magnifier_layout();
  Magnifier_on_at(100, 100);
  Refresh_menu_bar();
  EXPECT_TRUE(b.Pressed);
  EXPECT_EQ(bevel(), Menu_dark);
  Magnifier_off();
  Refresh_menu_bar();
  EXPECT_FALSE(b.Pressed);
  EXPECT_EQ(bevel(), Menu_white);
}

TEST_F(Menu_bar, PipetteClickedAgainGoesBackToThePreviousTool) {
  Run_button(BUTTON_LINES, 1);
  Run_button(BUTTON_PIPETTE, 1);
  EXPECT_EQ(Current_operation, OP_PIPETTE);
  Run_button(BUTTON_PIPETTE, 1);
  EXPECT_FALSE(Button_table[BUTTON_PIPETTE].Pressed);
  EXPECT_EQ(Current_operation, OP_LINE);
  // The pipette did not release the tool it interrupted, so going back needs no second click on
  // the lines button.
  EXPECT_TRUE(Button_table[BUTTON_LINES].Pressed);
}

TEST_F(Menu_bar, PipetteButtonForgetsTheLastColourRead) {
  Pipette_color = 7;
  Run_button(BUTTON_PIPETTE, 1);
  // -1 stands for no colour read yet; a leftover 7 would pass for a fresh reading.
  EXPECT_EQ(Pipette_color, -1);
  Run_button(BUTTON_PIPETTE, 1);
}

TEST_F(Menu_bar, RightClicksToggleTheModes) {
  Run_button(BUTTON_LINES, 2);
  EXPECT_EQ(Current_operation, OP_KNOTTED_LINES);
  Run_button(BUTTON_LINES, 2);
  Run_button(BUTTON_LINES, 2);
  // Three right clicks come back to plain lines, so there is a third mode between: a toggle of two
  // would stand at OP_KNOTTED_LINES again after the third click.
  EXPECT_EQ(Current_operation, OP_LINE);
  Run_button(BUTTON_SPLINES, 2);
  EXPECT_EQ(Current_operation, OP_CURVE_4_POINTS);
  Run_button(BUTTON_SPLINES, 2);
  EXPECT_EQ(Current_operation, OP_CURVE_3_POINTS);
  Run_button(BUTTON_FREEHAND, 2);
  EXPECT_EQ(Current_operation, OP_DISCONTINUOUS_DRAW);
  Run_button(BUTTON_FREEHAND, 2);
  Run_button(BUTTON_FREEHAND, 2);
  EXPECT_EQ(Current_operation, OP_CONTINUOUS_DRAW);
}

// ---------------------------------------------------------------- palette area

TEST_F(Menu_bar, WideScreenShowsTheWholePalette) {
  EXPECT_EQ(Palette_cells, 256);
  EXPECT_EQ(Get_screen_pixel(255, Menu_top + 2), 0);
  // The last pixel of colour 255. Colours run down columns of 8, so it is in column 31, row 7, and
  // its 8 pixels end at 255 + 31 * 8 + 7 = 510.
  EXPECT_EQ(Get_screen_pixel(510, Menu_top + 2 + 4 * 7 + 3), 255);
  EXPECT_EQ(Get_screen_pixel(511, Menu_top + 2), Menu_black);
  // With all 256 colours in view there is nowhere to scroll, so both buttons must leave the offset
  // at 0.
  Run_button(BUTTON_PALETTE_RIGHT, 1);
  Run_button(BUTTON_PALETTE_LEFT, 2);
  EXPECT_EQ(Palette_offset, 0);
  EXPECT_FALSE(Button_table[BUTTON_PALETTE_RIGHT].Pressed);
  EXPECT_FALSE(Button_table[BUTTON_PALETTE_LEFT].Pressed);
  Fore_color = 200;
  Show_fore_color();
  EXPECT_EQ(Palette_offset, 0);
}

TEST_F(Menu_bar, NarrowScreenScrollsWithinItsLimits) {
  Use_screen(VIDEO_MODE_320_200);
  EXPECT_EQ(Palette_cells, 64);
  EXPECT_EQ(Button_table[BUTTON_COLORS].Width, 320 - 254);
  // A left click scrolls by one column of 8 colours, a right click by a full view of 64. The
  // offset is held between 0 and 256 - 64 = 192: from 184 one click reaches the limit and the next
  // changes nothing.
  Palette_offset = 184;
  Run_button(BUTTON_PALETTE_RIGHT, 1);
  EXPECT_EQ(Palette_offset, 192);
  Run_button(BUTTON_PALETTE_RIGHT, 1);
  EXPECT_EQ(Palette_offset, 192);
  EXPECT_EQ(Get_screen_pixel(255, Menu_top + 2), 192);
  // A full view back from 8 would be -56, so the offset stops at 0.
  Palette_offset = 8;
  Run_button(BUTTON_PALETTE_LEFT, 2);
  EXPECT_EQ(Palette_offset, 0);
  Run_button(BUTTON_PALETTE_RIGHT, 2);
  EXPECT_EQ(Palette_offset, 64);

  Palette_offset = 0;
  Fore_color = 200;
  Show_fore_color();
  // The palette scrolls just far enough: colour 200 starts a column, and the last visible column
  // begins 56 colours after the offset, so 200 - 56 = 144.
  EXPECT_EQ(Palette_offset, 144);
  Fore_color = 3;
  Show_fore_color();
  EXPECT_EQ(Palette_offset, 0);
}

TEST_F(Menu_bar, PaletteClicksPickTheColours) {
  // Colour 37: column 4, row 5.
  Mouse_x = 255 + 8 * 4 + 3;
  Mouse_y = Menu_top + 2 + 4 * 5 + 1;
  Run_button(BUTTON_COLORS, 1);
  EXPECT_EQ(Fore_color, 37);
  Run_button(BUTTON_COLORS, 2);
  EXPECT_EQ(Back_color, 37);
  EXPECT_EQ(Get_screen_pixel(237, Menu_top + 1), 37);  // the colour box
  // The mark: a dotted outline on the cell's border.
  EXPECT_EQ(Get_screen_pixel(255 + 32, Menu_top + 22), Menu_white);  // odd x
  EXPECT_EQ(Get_screen_pixel(255 + 33, Menu_top + 22), Menu_black);
  // The dots alternate with x and y together. This row is 3 below the top one, an odd distance, so
  // the same x has the other colour.
  EXPECT_EQ(Get_screen_pixel(255 + 32, Menu_top + 25), Menu_black);  // bottom row the other way
  EXPECT_EQ(Get_screen_pixel(255 + 34, Menu_top + 23), 37);          // inside keeps the colour

  Settings.Separate_colors = 1;
  Draw_palette_area();
  // The one-pixel gaps right of and below the cell take the cell the status
  // line names there.
  const int gaps[][2] = {{255 + 8 * 4 + 7, Menu_top + 2 + 4 * 5 + 1}, {255 + 8 * 4 + 3, Menu_top + 2 + 4 * 5 + 3}};
  for (const auto& gap : gaps) {
    // Resets the colour for each gap, so that finding 37 afterwards proves this click picked it.
    Set_fore_color(0);
    Mouse_x = gap[0];
    Mouse_y = gap[1];
    Print_button_label(BUTTON_COLORS);
    std::vector<byte> shown, named;
    // The label is compared as pixels. The first pass must copy what Print_button_label drew
    // before the second prints the expected text over it: 10 characters of 8 pixels, starting at x
    // 18.
    for (int pass = 0; pass < 2; pass++) {
      if (pass == 1) Print_status("Color #37 ", 0);
      for (int y = Status_y; y < Status_y + 8; y++)
        for (int x = 18; x < 18 + 8 * 10; x++) (pass ? named : shown).push_back(Get_screen_pixel(x, y));
    }
    EXPECT_EQ(shown, named) << gap[0] << "," << gap[1];
    Run_button(BUTTON_COLORS, 1);
    EXPECT_EQ(Fore_color, 37) << gap[0] << "," << gap[1];
  }
  Mouse_y = Menu_top + 2 + 4 * 5 + 1;
  // The palette button extends this far but no cell does, so the click has to leave the colour
  // alone.
  Mouse_x = 600;  // past colour 255
  Run_button(BUTTON_COLORS, 1);
  EXPECT_EQ(Fore_color, 37);
  Mouse_x = 255;
  Mouse_y = Menu_top + 2;
  Run_button(BUTTON_COLORS, 1);
  EXPECT_EQ(Fore_color, 0);
  // A 9 x 5 outline around the cell in the separated layout.
  EXPECT_EQ(Get_screen_pixel(254, Menu_top + 1), Menu_white);
  // The separated cell covers x 255 to 261 and rows 2 to 4. The outline lies one pixel outside it,
  // from 254,1 to 262,5.
  EXPECT_EQ(Get_screen_pixel(262, Menu_top + 5), Menu_white);
}

TEST_F(Menu_bar, PipetteRightClickExchangesTheColours) {
  Fore_color = 9;
  Back_color = 4;
  Run_button(BUTTON_PIPETTE, 2);
  EXPECT_EQ(Fore_color, 4);
  EXPECT_EQ(Back_color, 9);
  EXPECT_FALSE(Button_table[BUTTON_PIPETTE].Pressed);
}

// ---------------------------------------------------------------- hiding

TEST_F(Menu_bar, HidingPullsTheViewBackInsideThePicture) {
  ASSERT_TRUE(New_main_page(640, 600));
  // The lowest scroll with the bar shown: 600 - 436 = 164. Without the bar 480 rows are visible,
  // and 164 + 480 would run past row 600, so hiding must pull the scroll back to 120.
  Scroll_y = 600 - (480 - 44);
  Compute_limits();
  Run_button(BUTTON_HIDE, 1);
  EXPECT_FALSE(Menu_visible);
  EXPECT_EQ(Menu_top, 480);
  EXPECT_EQ(Scroll_y, 600 - 480);
  EXPECT_FALSE(Button_table[BUTTON_HIDE].Pressed);
  // Button drawing goes only to the picture while hidden.
  Main_page.Pixels[479 * 640 + 17] = 99;
  Redraw_picture();
  Run_button(BUTTON_LINES, 1);
  EXPECT_EQ(Menu_picture[1 * MENU_PICTURE_WIDTH + 34], Menu_dark);
  Run_button(BUTTON_HIDE, 1);
  EXPECT_TRUE(Menu_visible);
  EXPECT_EQ(Menu_top, 480 - 44);
  EXPECT_EQ(Get_screen_pixel(34, Menu_top + 1), Menu_dark);  // the pressed state came back
  // Later tests use the same page, so the usual size is put back.
  ASSERT_TRUE(New_main_page(640, 480));
}

// ---------------------------------------------------------------- labels and the status line

TEST_F(Menu_bar, LabelsArePaddedTo24Characters) {
  for (int i = 0; i < BUTTON_COUNT; i++) {
    // The colour button's label depends on the cell under the pointer, so the fixed text is not
    // checked.
    if (i == BUTTON_COLORS) continue;
    EXPECT_EQ(std::strlen(Button_table[i].Label), 24u) << i;
  }
  EXPECT_EQ(std::string(Button_table[BUTTON_FREEHAND].Label), "Freehand draw. / Toggle ");
  EXPECT_EQ(std::string(Button_table[BUTTON_QUIT].Label), "Quit                    ");
  EXPECT_EQ(Button_table[BUTTON_QUIT].Family, FAMILY_COMMAND);
  EXPECT_EQ(Button_table[BUTTON_HIDE].Family, FAMILY_HIDE);
  EXPECT_EQ(Button_table[BUTTON_DRAWING_MODES].Family, FAMILY_EFFECTS);
}

TEST_F(Menu_bar, FileNameSitsAgainstTheRightEdge) {
  Copy_text(Main_page.File_name, "Untitled.png", PATH_SIZE);
  Print_file_name();
  // "Untitled.png" is 12 characters: it starts at 640 - 96.
  EXPECT_EQ(Get_screen_pixel(640 - 97, Status_y), Menu_light);
  std::string name(100, 'n');
  // 100 characters of 8 pixels are wider than the whole screen, so the name has to be cut to keep
  // clear of the label area.
  Copy_text(Main_page.File_name, name.c_str(), PATH_SIZE);
  // 77 is none of the menu colours, so any drawing here would show. The block is 24 characters
  // wide and ends at x 209, the pixel checked below.
  Fill_screen_block(18, Status_y, 192, 8, 77);
  Print_file_name();
  EXPECT_EQ(Get_screen_pixel(209, Status_y), 77);  // the label area is left alone
  Copy_text(Main_page.File_name, "Untitled.png", PATH_SIZE);
  Print_file_name();
  // Nothing of the longer name stays left of the shorter one.
  for (int y = Status_y; y < Status_y + 8; y++)
    for (int x = 224; x < 640 - 96; x++) ASSERT_EQ(Get_screen_pixel(x, y), Menu_light) << x << "," << y;
}

TEST_F(Menu_bar, ClearUsesTheStencilWhenAsked) {
  std::memset(Main_page.Pixels, 5, (size_t)Main_page.Width * Main_page.Height);
  Main_page.Pixels[0] = 6;
  Stencil_on = true;
  Settings.Clear_with_stencil = 1;
  std::memset(Stencil, 0, sizeof Stencil);
  // Marks colour 6 as the one to clear: pixel 0 has it and changes, while pixel 1, of colour 5, is
  // kept.
  Stencil[6] = true;
  Run_button(BUTTON_CLEAR, 1);
  EXPECT_EQ(Main_page.Pixels[0], 0);
  EXPECT_EQ(Main_page.Pixels[1], 5);
  // The first clear turned this pixel to 0, which the stencil does not mark, so it needs colour 6
  // again for the second.
  Main_page.Pixels[0] = 6;
  Back_color = 9;
  Run_button(BUTTON_CLEAR, 2);  // the right click clears to the back colour
  EXPECT_EQ(Main_page.Pixels[0], 9);
  EXPECT_EQ(Main_page.Pixels[1], 5);
  Stencil_on = false;
  // With the stencil off the whole page is cleared, even though the setting still asks for it. The
  // undo below takes back just this last clear, which returns pixel 1 to 5.
  Run_button(BUTTON_CLEAR, 2);
  EXPECT_EQ(Main_page.Pixels[1], 9);
  EXPECT_FALSE(Button_table[BUTTON_CLEAR].Pressed);
  Undo_command();
  EXPECT_EQ(Main_page.Pixels[1], 5);
  Back_color = 0;
}

}  // namespace
