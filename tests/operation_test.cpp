// The operation engine: the table's defaults and registration, the stack,
// temporary operations, distances and the status-line coordinates.
#include <gtest/gtest.h>

#include "tests/support/view_fixture.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/settings.h"
#include "display/skin_data.h"
#include "core/operation.h"
#include "core/state.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "display/view.h"
#include "drawing/brush.h"
#include "drawing/pipette.h"
#include "gui/window.h"
#include "palette/color_match.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "drawing/engine.h"
#include "display/status.h"

namespace {

// Exercises the operation engine through its global state on a headless 64 x 48 page: a test
// selects an operation, registers actions or pushes values, then reads back the globals or the
// screen. The fixture rebuilds the table and selects continuous drawing before each test, so
// registrations made by one test do not reach the next. Status-line checks compare pixels rather
// than strings: one helper draws the expected text and grabs it, the other grabs what the code
// under test left there. Changed mouse positions must go through Screen_to_picture before
// coordinates are shown.
int Calls = 0;
void Count_call() { Calls++; }
// Starts true, so a test that expects false passes only if Note_cursor really ran while the cursor
// was off.
bool Shown_during_call = true;
void Note_cursor() { Shown_during_call = Cursor_shown; }

class Operation : public ::testing::Test {
 protected:
  std::vector<byte> pixels;

  void SetUp() override {
    Start_headless_view();
    Cursor_shown = false;
    Paintbrush_preview_off = true;
    pixels.assign(64 * 48, 0);
    // 7 is odd, so 256 consecutive pixels hold 256 different values. Neighbours in a row differ by
    // 7, which makes a read from the wrong place show up.
    for (int i = 0; i < 64 * 48; i++) pixels[i] = byte(i * 7);
    // The page only borrows the vector's memory. The vector must not be resized while the page
    // points into it.
    Main_page.Pixels = pixels.data();
    Main_page.Width = 64;
    Main_page.Height = 48;
    Set_video_mode(VIDEO_MODE_640_480);
    Mouse_x = Mouse_y = 10;
    Screen_to_picture();
    // Every glyph a distinct pattern: the bits of its code, column by column.
    for (int g = 0; g < GLYPH_COUNT; g++)
      for (int i = 0; i < GLYPH_BYTES; i++) Font[g * GLYPH_BYTES + i] = byte((g >> (i % 8)) & 1);
    Init_operation_table();
    Select_operation(OP_CONTINUOUS_DRAW);
    Mouse_buttons = 0;
  }
  // The vector dies with the fixture, so the page's pointer is cleared to keep later code from
  // following it. The cursor is hidden first, while the page still has pixels.
  void TearDown() override {
    Hide_cursor();
    Main_page.Pixels = nullptr;
  }

  // What Print_text would show for `text` at (x, Status_y) with `paper`.
  static std::vector<byte> Rendered(int x, const char* text, byte paper) {
    int n = int(std::strlen(text)) * 8;
    std::vector<byte> saved(size_t(n) * 8), out(size_t(n) * 8);
    for (int r = 0; r < 8; r++) Get_screen_line(x, Status_y + r, n, &saved[size_t(r) * n]);
    Print_text(x, Status_y, text, Menu_black, paper);
    for (int r = 0; r < 8; r++) Get_screen_line(x, Status_y + r, n, &out[size_t(r) * n]);
    for (int r = 0; r < 8; r++) Put_screen_line(x, Status_y + r, n, &saved[size_t(r) * n]);
    return out;
  }
  static std::vector<byte> Shown(int x, int chars) {
    int n = chars * 8;
    std::vector<byte> out(size_t(n) * 8);
    for (int r = 0; r < 8; r++) Get_screen_line(x, Status_y + r, n, &out[size_t(r) * n]);
    return out;
  }
};

TEST_F(Operation, UnregisteredEntriesShowCoordinates) {
  for (int op = 0; op < OPERATION_COUNT; op++)
    for (int m = 0; m < MOUSE_STATE_COUNT; m++)
      for (int d = 0; d < STACK_DEPTH_COUNT; d++) {
        const Operation_entry& e = Operation_table[op][m][d];
        // The table's own exception: the magnifier with a button down at depth 0 has a real
        // action, which must run with the cursor hidden.
        if (op == OP_MAGNIFIER && m != 0 && d == 0) {
          EXPECT_EQ(e.Hide_cursor, 1);
          EXPECT_NE(e.Run, Show_coordinates);
          continue;
        }
        // ASSERT stops at the first wrong entry instead of printing a failure for each cell of the
        // table.
        ASSERT_EQ(e.Run, Show_coordinates) << op << " " << m << " " << d;
        ASSERT_EQ(e.Hide_cursor, 0);
      }
}

TEST_F(Operation, DispatchHonoursTheHideFlagAndIgnoresBothButtons) {
  Register_action(OP_LINE, 1, 0, Note_cursor, true);
  Register_action(OP_LINE, 2, 0, Count_call, false);
  // This entry and the next two are out of range and must be dropped. Had state 3 been kept, the
  // last dispatch below would raise Calls to 2.
  Register_action(OP_LINE, 3, 0, Count_call, false);   // no such mouse state
  Register_action(OP_LINE, 1, 16, Count_call, false);  // no such depth
  Register_action(32, 1, 0, Count_call, false);        // no such operation
  Select_operation(OP_LINE);
  Show_cursor();
  Mouse_buttons = 1;
  Shown_during_call = true;
  Run_current_operation();
  EXPECT_FALSE(Shown_during_call);
  EXPECT_TRUE(Cursor_shown) << "shown again after the action";
  Calls = 0;
  Mouse_buttons = 2;
  Run_current_operation();
  EXPECT_EQ(Calls, 1);
  Mouse_buttons = 3;
  Run_current_operation();
  EXPECT_EQ(Calls, 1) << "both buttons held runs nothing";
  EXPECT_EQ(Current_operation_entry(), nullptr);
}

TEST_F(Operation, StackKeepsSlotZeroFreeAndAtMostFifteenValues) {
  // Values go to slots 1 to 15. The last five pushes, 160 to 200, are dropped and overwrite
  // nothing.
  for (int i = 1; i <= 20; i++) Push(i * 10);
  EXPECT_EQ(Operation_stack_depth, 15);
  EXPECT_EQ(Operation_stack[1], 10);
  EXPECT_EQ(Operation_stack[15], 150);
  // The depth is 15, so this reads slot 13, which holds 130.
  EXPECT_EQ(Operation_stack[Operation_stack_depth - 2], 130) << "the value pushed two steps ago";
  for (int i = 15; i >= 1; i--) EXPECT_EQ(Pop(), i * 10);
  EXPECT_EQ(Operation_stack_depth, 0);
  // Popping an empty stack gives 0 and leaves the depth at 0 rather than taking it negative.
  EXPECT_EQ(Pop(), 0);
  EXPECT_EQ(Operation_stack_depth, 0);
}

TEST_F(Operation, TemporaryOperationsReturnToTheOneBefore) {
  Select_operation(OP_EMPTY_RECTANGLE);
  // Something must be on the stack, or the depth of 0 expected after the switch would prove
  // nothing.
  Push(1);
  Push(2);
  Select_operation(OP_PIPETTE);
  EXPECT_EQ(Current_operation, OP_PIPETTE);
  EXPECT_EQ(Previous_operation, OP_EMPTY_RECTANGLE);
  EXPECT_EQ(Cursor_shape, CURSOR_PIPETTE);
  EXPECT_EQ(Operation_stack_depth, 0) << "a new operation starts at depth 0";
  Select_operation(Previous_operation);
  EXPECT_EQ(Current_operation, OP_EMPTY_RECTANGLE);
  // An operation that is not temporary becomes its own previous one, so returning to it twice
  // changes nothing.
  EXPECT_EQ(Previous_operation, OP_EMPTY_RECTANGLE);
  EXPECT_EQ(Cursor_shape, CURSOR_CROSS_HAIR);

  // A temporary one over another: the first becomes the one to return to.
  Select_operation(OP_LINE);
  Select_operation(OP_BRUSH_GRAB);
  Select_operation(OP_MAGNIFIER);
  EXPECT_EQ(Previous_operation, OP_BRUSH_GRAB);
  EXPECT_EQ(Cursor_shape, CURSOR_MAGNIFIER);
  // Choosing it again must not make it its own way back.
  Select_operation(OP_MAGNIFIER);
  EXPECT_EQ(Previous_operation, OP_BRUSH_GRAB);

  for (int op : {14, 15, 16, 17, 28, 29}) EXPECT_TRUE(Is_temporary_operation(op)) << op;
  for (int op : {0, 3, 12, 13, 25, 27}) EXPECT_FALSE(Is_temporary_operation(op)) << op;
  Select_operation(OP_SPRAY);
  EXPECT_EQ(Previous_operation, OP_SPRAY);
  Select_operation(OP_ADJUST_PICTURE);
  EXPECT_EQ(Cursor_shape, CURSOR_ADJUST);
  Select_operation(OP_ROTATE_BRUSH);
  EXPECT_EQ(Cursor_shape, CURSOR_ROTATION);
  Brush_rotation_preview = true;  // a rotation left half done
  Select_operation(OP_LINE);
  EXPECT_FALSE(Brush_rotation_preview);
}

// Stand-in for a unit's abandon routine: counts its calls and notes whether
// the cursor was off meanwhile.
int Abandon_calls = 0;
bool Cursor_off_while_abandoning = false;
void Count_abandon() {
  Abandon_calls++;
  Cursor_off_while_abandoning = !Cursor_shown;
}

TEST_F(Operation, ChoosingMidGestureAbandonsItAndRedraws) {
  Register_abandon_routine(Count_abandon);
  // The same routine registered twice must run once per abandoned gesture, hence the count of 1
  // below.
  Register_abandon_routine(Count_abandon);  // kept once
  Abandon_calls = 0;
  Select_operation(OP_LINE);
  EXPECT_EQ(Abandon_calls, 0) << "no gesture under way";

  // A band left on the screen, the cursor shown over the picture.
  Paintbrush_preview_off = false;
  // A depth above 0 is what marks a gesture as under way; the value itself does not matter here.
  Push(3);
  // The picture's row 5 runs 227, 234, 241 and so on from x = 5 and does not reach 200 before x =
  // 25, so any pixel of the band left behind is noticed.
  Fill_screen_block(5, 5, 20, 1, 200);
  Show_cursor();
  Select_operation(OP_EMPTY_RECTANGLE);
  EXPECT_EQ(Abandon_calls, 1);
  EXPECT_TRUE(Cursor_off_while_abandoning);
  EXPECT_TRUE(Cursor_shown) << "shown again, as it was";
  EXPECT_EQ(Cursor_shape, CURSOR_CROSS_HAIR);
  // The cursor's own pixels could lie over the row, so it goes before the screen is compared with
  // the picture.
  Hide_cursor();
  for (int x = 5; x < 25; x++) EXPECT_EQ(Get_screen_pixel(x, 5), pixels[5 * 64 + x]) << x;

  // Called with the cursor off (an action, a button): it stays off.
  Push(1);
  Select_operation(OP_LINE);
  EXPECT_EQ(Abandon_calls, 2);
  EXPECT_FALSE(Cursor_shown);

  Init_operation_table();  // the list starts anew
  Push(1);
  Select_operation(OP_LINE);
  EXPECT_EQ(Abandon_calls, 2);
}

TEST_F(Operation, DistanceRoundsToNearest) {
  struct {
    int x1, y1, x2, y2, want;
  } cases[] = {{0, 0, 3, 4, 5},   {0, 0, 1, 1, 1}, {0, 0, 1, 2, 2},   {5, 5, 5, 5, 0},
               {10, 0, 0, 0, 10}, {0, 0, 2, 3, 4}, {-3, -4, 0, 0, 5}, {0, 0, 5, 5, 7}};
  // The square root is rounded, not truncated: (2, 3) gives 3.61 and so 4, while (1, 2) gives 2.24
  // and so 2.
  for (auto c : cases) EXPECT_EQ(Distance(c.x1, c.y1, c.x2, c.y2), c.want) << c.x2 << "," << c.y2;
}

TEST_F(Operation, RelativeFields) {
  struct {
    int current, start;
    const char* want;
  } cases[] = {
      {5, 5, "\xF1   0"},  {6, 5, "+   1"},
      {0, 12, "-  12"},    {10004, 3, "+0001"},  // a longer number keeps its last four digits
      {12345, 0, "+2345"}, {-12345, 0, "-2345"},
  };
  for (auto c : cases) {
    // Holds exactly a sign, four places and the terminating zero. 10004 - 3 is 10001, which is cut
    // to 0001 with its zeros kept.
    char field[6];
    Format_relative(c.current, c.start, field);
    EXPECT_STREQ(field, c.want) << c.current << " from " << c.start;
  }
}

TEST_F(Operation, CoordinatesOnTheStatusLine) {
  Mouse_x = 41;
  Mouse_y = 7;
  Screen_to_picture();
  Show_coordinates();
  EXPECT_EQ(Shown(34, 4), Rendered(34, "  41", Menu_light));
  EXPECT_EQ(Shown(106, 4), Rendered(106, "   7", Menu_light));

  // The pipette also shows the colour under the point, 0 outside the picture.
  Select_operation(OP_PIPETTE);
  Show_coordinates();
  // Pixel 7 * 64 + 41 = 489 holds 489 * 7 = 3423, which is 95 as a byte, so the field reads " 95".
  byte c = pixels[7 * 64 + 41];
  char digits[4];
  std::snprintf(digits, sizeof digits, "%3d", c);
  EXPECT_EQ(Pipette_color, c);
  EXPECT_EQ(Pipette_x, 41);
  EXPECT_EQ(Pipette_y, 7);
  EXPECT_EQ(Shown(178, 3), Rendered(178, digits, Menu_light));
  // A space has no ink to speak of here, so the cell is compared as a swatch with the picked
  // colour as its paper.
  EXPECT_EQ(Shown(170, 1), Rendered(170, " ", c));
  Mouse_x = 300;  // beyond the 64-pixel picture
  Screen_to_picture();
  Show_coordinates();
  EXPECT_EQ(Pipette_color, 0);
  EXPECT_EQ(Shown(178, 3), Rendered(178, "  0", Menu_light));

  // Nothing while the menu bar is hidden.
  std::vector<byte> before = Shown(34, 4);
  Menu_visible = false;
  // The position has to change, otherwise a field drawn by mistake would look the same as the one
  // kept in `before`.
  Mouse_x = 12;
  Screen_to_picture();
  Show_coordinates();
  EXPECT_EQ(Shown(34, 4), before);
  Menu_visible = true;
  Cursor_held = true;  // a window owns the screen
  Show_coordinates();
  EXPECT_EQ(Shown(34, 4), before);
  Cursor_held = false;
}

TEST_F(Operation, RelativeCoordinatesShowPlusMinusForZero) {
  Settings.Coordinates = 1;
  Mouse_x = 20;
  Mouse_y = 30;
  Screen_to_picture();
  // The mouse is at (20, 30) and the start at (20, 10), so x differs by 0 and shows the plus-minus
  // sign, while y shows +20.
  Show_relative_coordinates(20, 10);
  EXPECT_EQ(Shown(18 + 8 * 2, 5), Rendered(18 + 8 * 2, "\xF1   0", Menu_light));
  EXPECT_EQ(Shown(18 + 8 * 12, 5), Rendered(18 + 8 * 12, "+  20", Menu_light));
  Settings.Coordinates = 2;  // absolute: the plain coordinates
  Show_relative_coordinates(20, 10);
  EXPECT_EQ(Shown(34, 4), Rendered(34, "  20", Menu_light));
  Settings.Coordinates = 1;
}

TEST_F(Operation, StartGestureNotesTheViewItStartedIn) {
  Reset_view();
  // Far enough right to fall in the magnified view once there is one; 100 further down falls in
  // the normal view.
  Mouse_x = 300;
  Start_gesture();
  EXPECT_FALSE(Started_in_magnifier) << "no magnified view to start in";
  Magnifier_on = true;
  Start_gesture();
  EXPECT_TRUE(Started_in_magnifier);
  Mouse_x = 100;
  Start_gesture();
  EXPECT_FALSE(Started_in_magnifier);
  Magnifier_on = false;
}

}  // namespace
