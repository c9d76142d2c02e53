// The mouse cursor: every shape comes off without a trace, the zone rule,
// the user's hide toggle, and the shapes' own geometry.
#include <gtest/gtest.h>

#include "tests/support/view_fixture.h"

#include <cstring>
#include <vector>

#include "core/settings.h"
#include "core/state.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "display/view.h"
#include "core/operation.h"
#include "drawing/brush.h"
#include "palette/color_match.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "drawing/engine.h"
#include "display/status.h"
#include "display/hooks.h"

namespace {

// Most tests take a Snapshot of the screen buffer, call Show_cursor, look at single pixels through
// Screen and Inverted, then call Hide_cursor and expect Changed to be 0. The cursor's state is
// global, so SetUp puts it back to known values, and tests that alter anything beyond that restore
// it themselves.
class Cursor : public ::testing::Test {
 protected:
  std::vector<byte> pixels;

  void SetUp() override {
    Start_headless_view();
    Cursor_shown = false;
    Cursor_hidden = false;
    Cursor_held = false;
    // The paintbrush preview would change pixels of its own and upset the tests that count them;
    // the one test about it switches it on.
    Paintbrush_preview_off = true;
    Cursor_bitmaps_loaded = false;
    Settings.Cursor_aspect = CURSOR_ASPECT_TRANSP;
    Settings.Draw_limits = 0;
    Mouse_buttons = 0;
    Use_picture(900, 700);
    View_state fresh;
    Default_view(&fresh);
    Load_view(&fresh);
    Set_video_mode(VIDEO_MODE_640_480);
    Reset_view();
    Redraw_picture();
    Fill_menu_rows();
  }
  void TearDown() override {
    // The cursor comes off while the picture still exists. Main_page.Pixels points into this
    // fixture's vector, so it is cleared before the vector goes away.
    Hide_cursor();
    Main_page.Pixels = nullptr;
  }

  void Use_picture(int w, int h) {
    pixels.assign(size_t(w) * h, 0);
    // Values run from 40 to 239 and change from each pixel to the next, so a background put back
    // one pixel off is noticed. At x 10, y 2 the value is 40 + 96 = 136.
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) pixels[size_t(y) * w + x] = byte(40 + (x * 7 + y * 13) % 200);
    Main_page.Pixels = pixels.data();
    Main_page.Width = w;
    Main_page.Height = h;
    Ensure_line_buffer(w > Screen_width ? w : Screen_width);
  }
  // Something other than zero under the menu bar, so that bitmaps show there.
  static void Fill_menu_rows() { Fill_screen_block(0, Menu_top, Screen_width, Screen_height - Menu_top, 99); }

  // A recognisable bitmap set: every bitmap a frame of its own colour with
  // transparent insides, so that saving and restoring is exercised.
  static void Load_test_bitmaps() {
    // Bitmap k is drawn in colour 200 + k, so a pixel on the screen tells which bitmap it came
    // from. The border and the diagonal are solid and the rest is transparent.
    for (int k = 0; k < CURSOR_BITMAP_COUNT; k++)
      for (int r = 0; r < CURSOR_BITMAP_SIZE; r++)
        for (int c = 0; c < CURSOR_BITMAP_SIZE; c++) {
          bool edge = r == 0 || c == 0 || r == CURSOR_BITMAP_SIZE - 1 || c == CURSOR_BITMAP_SIZE - 1 || r == c;
          Cursor_bitmaps[k][r][c] = edge ? byte(200 + k) : Menu_trans;
        }
    Cursor_bitmaps_loaded = true;
  }

  // Copies whole rows by pitch and not by visible width, so that a write beyond the right edge
  // would also count as a change.
  static std::vector<byte> Snapshot() {
    return std::vector<byte>(Screen_buffer, Screen_buffer + size_t(Screen_pitch) * Screen_height);
  }
  static byte Screen(int x, int y) { return Screen_buffer[size_t(y) * Screen_pitch + x]; }
  // Inverting turns v into 255 - v. As 255 is odd, the two are never equal, so an inverted pixel
  // always differs from the one before.
  static bool Inverted(const std::vector<byte>& before, int x, int y) {
    return Screen(x, y) == byte(255 - before[size_t(y) * Screen_pitch + x]);
  }
  static int Changed(const std::vector<byte>& before) {
    int n = 0;
    for (size_t i = 0; i < before.size(); i++) n += Screen_buffer[i] != before[i];
    return n;
  }
  // The mouse position alone is not enough: Screen_to_picture works out the picture coordinates
  // from it, and they would otherwise stay at the previous place.
  void Place(int x, int y) {
    Mouse_x = x;
    Mouse_y = y;
    Screen_to_picture();
  }
};

// Showing then hiding leaves the screen byte-identical, for every shape and
// aspect, with and without the skin's bitmaps, in both layouts, at the
// corners, the edges and the menu zone.
TEST_F(Cursor, EveryShapeComesOffWithoutATrace) {
  const int shapes[] = {0, 1, 2, 3, 4, 5, 8, 9, 10};
  // Besides the corners, the places lie on both sides of the menu's first row, 436, and close to
  // the separator at 188, where the shape in effect can change.
  struct {
    int x, y;
  } places[] = {{320, 200}, {0, 0},     {2, 2},     {639, 435}, {639, 0},  {0, 435},
                {100, 436}, {300, 479}, {187, 100}, {195, 50},  {600, 430}};
  for (bool bitmaps : {false, true}) {
    if (bitmaps) Load_test_bitmaps();
    for (bool magnifier : {false, true}) {
      Hide_cursor();
      Reset_view();
      if (magnifier) {
        Saved_scroll_x = Scroll_x;
        Saved_scroll_y = Scroll_y;
        Compute_magnifier_layout();
        Magnifier_on_at(300, 200);
      }
      Redraw_picture();
      Fill_menu_rows();
      for (int shape : shapes)
        for (int aspect = CURSOR_ASPECT_SOLID; aspect <= CURSOR_ASPECT_THIN; aspect++)
          for (bool hidden : {false, true})
            for (auto p : places) {
              Settings.Cursor_aspect = aspect;
              Cursor_hidden = hidden;
              Cursor_shape = shape;
              Place(p.x, p.y);
              std::vector<byte> before = Snapshot();
              Show_cursor();
              Hide_cursor();
              // Stops at the first trace, as one fault would otherwise be reported for a great
              // many combinations.
              ASSERT_EQ(Changed(before), 0)
                  << "shape " << shape << " aspect " << aspect << " hidden " << hidden << " bitmaps " << bitmaps
                  << " magnifier " << magnifier << " at " << p.x << "," << p.y;
            }
    }
  }
  Cursor_hidden = false;
}

// Inverting is its own undo. If the second Show_cursor drew again, it would take the cross off and
// the single Hide_cursor would put it back on, leaving pixels changed.
TEST_F(Cursor, ShowTwiceDrawsOnceAndHideWithoutShowDoesNothing) {
  Cursor_shape = CURSOR_TARGET;
  Place(300, 200);
  std::vector<byte> before = Snapshot();
  Hide_cursor();
  EXPECT_EQ(Changed(before), 0);
  Show_cursor();
  Show_cursor();
  Hide_cursor();
  EXPECT_EQ(Changed(before), 0);
}

TEST_F(Cursor, TransparentCrossLeavesItsCentreAndMissesTheLeftEdge) {
  Cursor_shape = CURSOR_TARGET;
  // With the mouse at column 2, the left arm would cover columns -4 to -1. In the buffer these
  // follow on from the row above, so a missing clip would mark the far end of row 99, which the
  // count of 12 would reveal.
  Place(2, 100);
  std::vector<byte> before = Snapshot();
  Show_cursor();
  // No left arm at all; the right arm is 4 pixels from 3 to 6 away.
  for (int x = 0; x < 2; x++) EXPECT_FALSE(Inverted(before, x, 100)) << x;
  for (int d = 0; d <= 2; d++) EXPECT_FALSE(Inverted(before, 2 + d, 100)) << d;
  for (int d = 3; d <= 6; d++) EXPECT_TRUE(Inverted(before, 2 + d, 100)) << d;
  EXPECT_FALSE(Inverted(before, 9, 100));
  for (int d = 3; d <= 6; d++) {
    EXPECT_TRUE(Inverted(before, 2, 100 - d)) << d;
    EXPECT_TRUE(Inverted(before, 2, 100 + d)) << d;
  }
  EXPECT_EQ(Changed(before), 12);
  Hide_cursor();
}

TEST_F(Cursor, PipetteCrossHasBarsAtTheArmEnds) {
  Cursor_shape = CURSOR_PIPETTE;
  Place(100, 100);
  std::vector<byte> before = Snapshot();
  Show_cursor();
  for (int d = 3; d <= 5; d++) EXPECT_TRUE(Inverted(before, 100 - d, 100)) << d;
  for (int dy = -1; dy <= 1; dy++) {
    EXPECT_TRUE(Inverted(before, 94, 100 + dy));
    EXPECT_TRUE(Inverted(before, 106, 100 + dy));
    EXPECT_TRUE(Inverted(before, 100 + dy, 94));
    EXPECT_TRUE(Inverted(before, 100 + dy, 106));
  }
  // Four arms of 3 pixels and four bars of 3, 24 in all; the bars lie 6 pixels from the centre.
  EXPECT_EQ(Changed(before), 4 * 3 + 4 * 3);
  Hide_cursor();
}

TEST_F(Cursor, UsersHideToggleStillShowsTheArrowOverTheMenu) {
  Load_test_bitmaps();
  Cursor_hidden = true;
  Cursor_shape = CURSOR_TARGET;
  Place(300, 200);
  std::vector<byte> before = Snapshot();
  Show_cursor();
  EXPECT_EQ(Changed(before), 0) << "the drawing cursor obeys the toggle";
  Hide_cursor();
  // The earlier snapshot still holds for this part, because the hidden cursor has drawn nothing
  // since it was taken.
  Place(300, Menu_top + 10);
  EXPECT_EQ(Effective_cursor_shape(), CURSOR_ARROW);
  Show_cursor();
  EXPECT_EQ(Screen(300, Menu_top + 10), 200) << "the arrow's hot spot is its top-left pixel";
  Hide_cursor();
  EXPECT_EQ(Changed(before), 0);
  Cursor_hidden = false;
}

TEST_F(Cursor, ZoneRule) {
  // The menu turns a drawing shape into the arrow, but the busy shape stays. The separator does
  // the same with the magnifier on, unless the shape is held. At column 188 without the magnifier
  // there is no separator, so nothing changes.
  struct {
    int shape;
    bool held;
    bool magnifier;
    int x, y;
    int want;
  } cases[] = {
      {CURSOR_TARGET, false, false, 300, 200, CURSOR_TARGET},
      {CURSOR_TARGET, false, false, 300, 436, CURSOR_ARROW},
      {CURSOR_BUSY, false, false, 300, 436, CURSOR_BUSY},
      {CURSOR_SEPARATOR, true, true, 188, 200, CURSOR_SEPARATOR},
      {CURSOR_CROSS_HAIR, false, true, 188, 200, CURSOR_ARROW},  // on the separator
      {CURSOR_CROSS_HAIR, false, true, 192, 200, CURSOR_CROSS_HAIR},
      {CURSOR_CROSS_HAIR, false, false, 188, 200, CURSOR_CROSS_HAIR},
  };
  for (auto c : cases) {
    Cursor_shape = c.shape;
    Cursor_held = c.held;
    // Setting the flag is enough here: the test asks for the shape and draws nothing, so the view
    // isn't switched.
    Magnifier_on = c.magnifier;
    Mouse_x = c.x;
    Mouse_y = c.y;
    EXPECT_EQ(Effective_cursor_shape(), c.want) << c.shape << " at " << c.x << "," << c.y;
  }
  Cursor_held = false;
  Magnifier_on = false;
}

TEST_F(Cursor, BitmapsSkipTransparentPixelsAndClipAtTheScreen) {
  Load_test_bitmaps();
  Settings.Cursor_aspect = CURSOR_ASPECT_SOLID;
  Cursor_shape = CURSOR_TARGET;
  // The bitmap's corner falls at (-4, -4). Screen pixel (0, 0) therefore shows its row 4, column
  // 4, on the diagonal, and (1, 5) shows row 9, column 5, which is transparent.
  Place(3, 3);  // hot spot (7, 7): the bitmap starts off the screen
  std::vector<byte> before = Snapshot();
  Show_cursor();
  EXPECT_EQ(Screen(0, 0), 201) << "the diagonal of bitmap 1";
  EXPECT_EQ(Screen(3 + 7, 3 + 7), 201) << "the bottom-right corner";
  EXPECT_EQ(Screen(1, 5), before[size_t(5) * Screen_pitch + 1]) << "transparent inside";
  Hide_cursor();
  EXPECT_EQ(Changed(before), 0);
}

TEST_F(Cursor, CrossHairBandsThroughBothViews) {
  Saved_scroll_x = Scroll_x;
  Saved_scroll_y = Scroll_y;
  Compute_magnifier_layout();
  Magnifier_on_at(300, 200);
  Redraw_picture();
  Cursor_shape = CURSOR_CROSS_HAIR;
  // Screen pixels per picture pixel in the magnified view. The place below is 10 cells across and
  // 20 down, a little inside the cell, so the division back to picture coordinates has something
  // to round off.
  int z = Zoom_factor;
  // A point inside the magnified area, picked from the magnified view.
  Place(Magnifier_x + 10 * z + 1, 20 * z + 2);
  int px = Paintbrush_x, py = Paintbrush_y;
  ASSERT_EQ(px, Magnifier_offset_x + 10);
  ASSERT_EQ(py, Magnifier_offset_y + 20);
  std::vector<byte> before = Snapshot();
  Show_cursor();
  int sx = px - Scroll_x, sy = py - Scroll_y;
  EXPECT_TRUE(Inverted(before, 0, sy));
  EXPECT_TRUE(Inverted(before, Split_x - 1, sy));
  EXPECT_FALSE(Inverted(before, Split_x, sy)) << "the separator is left alone";
  EXPECT_TRUE(Inverted(before, sx, 0));
  EXPECT_TRUE(Inverted(before, sx, Menu_top - 1));
  // Two inverted lines would cancel out where they meet, so the crossing has to be drawn once
  // only.
  EXPECT_TRUE(Inverted(before, sx, sy)) << "the crossing shows inverted";
  // One cell high across the magnified view, one cell wide down it.
  int cx = Magnifier_x + 10 * z, cy = 20 * z;
  for (int i = 0; i < z; i++) {
    EXPECT_TRUE(Inverted(before, Magnifier_x, cy + i));
    EXPECT_TRUE(Inverted(before, Screen_width - 1, cy + i));
    EXPECT_TRUE(Inverted(before, cx + i, 0));
    EXPECT_TRUE(Inverted(before, cx + i, Menu_top - 1));
  }
  // The band must end with its cell; the next row and the next column belong to neighbouring
  // picture pixels.
  EXPECT_FALSE(Inverted(before, Magnifier_x, cy + z));
  EXPECT_FALSE(Inverted(before, cx + z, 0));
  EXPECT_FALSE(Inverted(before, 0, Menu_top)) << "never on the menu bar";
  Hide_cursor();
  EXPECT_EQ(Changed(before), 0);
}

TEST_F(Cursor, MagnifierFrameEndsAtTheLastVisibleColumn) {
  Use_picture(400, 300);
  Reset_view();
  Redraw_picture();
  Compute_magnifier_layout();
  Cursor_shape = CURSOR_MAGNIFIER;
  Place(395, 100);
  std::vector<byte> before = Snapshot();
  Show_cursor();
  int w = Magnifier_width, h = Magnifier_height;
  // The picture's last column is 399. A frame centred on column 395 would reach past it, so it is
  // moved left until it ends there, while its height stays centred on the mouse.
  int left = 399 - w + 1, top = 100 - (h >> 1);
  EXPECT_TRUE(Inverted(before, left, top));
  EXPECT_TRUE(Inverted(before, 399, top + 5));
  EXPECT_FALSE(Inverted(before, 400, top + 5));
  EXPECT_TRUE(Inverted(before, left + 3, top + h - 1));
  // The cross does not move with the frame: its pixels at 392 and 97 are 3 away from the mouse at
  // (395, 100).
  EXPECT_TRUE(Inverted(before, 392, 100)) << "the small cross";
  EXPECT_TRUE(Inverted(before, 395, 97));
  Hide_cursor();
  EXPECT_EQ(Changed(before), 0);
}

TEST_F(Cursor, RotationOutlineBeforeTheRotation) {
  byte brush[12] = {0};
  // Brush will point to an array on this function's stack, so the old pointer must be back before
  // the test ends. The checks in between are EXPECTs, which don't leave early.
  byte* saved_brush = Brush;
  int saved_w = Brush_width, saved_h = Brush_height;
  Brush = brush;
  Brush_width = 4;
  Brush_height = 3;
  Cursor_shape = CURSOR_ROTATION;
  Place(100, 100);
  std::vector<byte> before = Snapshot();
  Show_cursor();
  // Right column on the point, rows centred on it.
  EXPECT_TRUE(Inverted(before, 97, 99));
  EXPECT_TRUE(Inverted(before, 100, 99));
  EXPECT_TRUE(Inverted(before, 100, 100));
  EXPECT_TRUE(Inverted(before, 97, 101));
  EXPECT_TRUE(Inverted(before, 99, 100)) << "the line from the middle column";
  EXPECT_FALSE(Inverted(before, 101, 100));
  Hide_cursor();
  EXPECT_EQ(Changed(before), 0);
  Brush = saved_brush;
  Brush_width = saved_w;
  Brush_height = saved_h;
}

// During a rotation the brush unit draws the turned outline; it too must
// come off without a trace, in both views.
TEST_F(Cursor, TurnedRotationOutlineComesOff) {
  byte brush[35] = {0};
  byte* saved_brush = Brush;
  int saved_w = Brush_width, saved_h = Brush_height;
  Brush = brush;
  Brush_width = 7;
  Brush_height = 5;
  // The display code reaches the brush unit's outline through this hook, which the test sets and
  // clears again.
  Upper_hooks.Cursor_rotation_outline = Rotation_cursor_outline;
  Saved_scroll_x = Scroll_x;
  Saved_scroll_y = Scroll_y;
  Compute_magnifier_layout();
  Magnifier_on_at(300, 200);
  Redraw_picture();
  Select_operation(OP_ROTATE_BRUSH);
  for (int i = 0; i < 5; i++) Push(0);
  Brush_rotation_preview = true;
  // The centre lies 20 picture pixels inside the magnified area, so the outline appears there. Of
  // the places below, (50, 50) puts the mouse in the normal view instead.
  Rotation_centre_x = Magnifier_offset_x + 20;
  Rotation_centre_y = Magnifier_offset_y + 20;
  const int places[][2] = {{Magnifier_x + 40, 60}, {Magnifier_x + 200, 300}, {50, 50}, {Magnifier_x + 83, 83}};
  for (auto p : places) {
    Place(p[0], p[1]);
    std::vector<byte> before = Snapshot();
    Show_cursor();
    // Makes sure that an outline was drawn at all; without this, a cursor that did nothing would
    // pass the check after it.
    EXPECT_GT(Changed(before), 0) << p[0] << "," << p[1];
    Hide_cursor();
    EXPECT_EQ(Changed(before), 0) << p[0] << "," << p[1];
  }
  Brush_rotation_preview = false;
  Select_operation(OP_CONTINUOUS_DRAW);
  Upper_hooks.Cursor_rotation_outline = nullptr;
  Brush = saved_brush;
  Brush_width = saved_w;
  Brush_height = saved_h;
}

TEST_F(Cursor, PaintbrushPreviewComesOffWithTheCursor) {
  // SetUp turns the preview off, so this is where it gets drawn and removed along with the cursor.
  Paintbrush_preview_off = false;
  for (int shape : {CURSOR_TARGET, CURSOR_PIPETTE}) {
    Cursor_shape = shape;
    Place(250, 150);
    std::vector<byte> before = Snapshot();
    Show_cursor();
    Hide_cursor();
    EXPECT_EQ(Changed(before), 0) << shape;
  }
}

}  // namespace
