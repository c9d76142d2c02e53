// The picture view: magnifier layout, limits, scrolling, zoom, coordinates
// and the redraw of both views.
#include <gtest/gtest.h>

#include "tests/support/view_fixture.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/settings.h"
#include "core/operation.h"
#include "core/state.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "display/view.h"
#include "drawing/effects.h"
#include "palette/color_match.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "display/status.h"

namespace {

// Drives the display code on a headless screen and compares its global state and the bytes of
// Screen_buffer with values worked out from the layout. SetUp puts the shared globals back to a
// known view before each test. A test then usually chooses a picture with Use_picture, calls
// Reset_view, turns the magnifier on if it needs it, and scrolls, zooms or clicks.
// Expect_views_match_picture maps screen positions back to picture positions through the current
// scroll, split and zoom, so it holds for whatever view the test has reached.
class View : public ::testing::Test {
 protected:
  std::vector<byte> pixels;

  void SetUp() override {
    Start_headless_view();
    // These are globals that another test may have changed. Limits, grid snapping and a visible
    // cursor would each alter what the tests compare, so tests that need one turn it on
    // themselves.
    Settings.Draw_limits = 0;
    Grid_on = false;
    Cursor_shown = false;
    Use_picture(640, 480);
    View_state fresh;
    Default_view(&fresh);
    Load_view(&fresh);
    Set_video_mode(VIDEO_MODE_640_480);
    // Off the screen, so that the cursor the scroll routines show draws
    // nothing over the views these tests compare.
    Mouse_x = Mouse_y = -100;
  }
  void TearDown() override {
    Hide_cursor();
    // The pixels belong to the fixture's vector, which is destroyed with the fixture, so the
    // global must not go on pointing at them.
    Main_page.Pixels = nullptr;
  }

  // Main_page becomes a w x h picture of a pattern no two nearby pixels share.
  void Use_picture(int w, int h) {
    // The pattern gives values from 40 to 239. It never yields 0, the colour outside the picture,
    // nor the 3 that the pixel hook test draws with. Neighbours differ by 7 across and 13 down,
    // modulo 200, so a view shifted by one pixel is noticed.
    pixels.assign(size_t(w) * h, 0);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) pixels[size_t(y) * w + x] = byte(40 + (x * 7 + y * 13) % 200);
    // assign may move the vector's storage, so the pointer is taken again after it. The scroll is
    // not touched here, which is why tests call Reset_view after changing the picture.
    Main_page.Pixels = pixels.data();
    Main_page.Width = w;
    Main_page.Height = h;
    Ensure_line_buffer(w > Screen_width ? w : Screen_width);
  }
  // Compares the fields exactly, the float ratio included, since a step that does nothing must
  // leave the ratio as it was. A ratio of NAN would never compare equal. A field added to
  // View_state goes unnoticed until it is added here.
  static bool Same_view(const View_state& a, const View_state& b) {
    return a.Scroll_x == b.Scroll_x && a.Scroll_y == b.Scroll_y && a.Magnifier_on == b.Magnifier_on &&
           a.Zoom_factor == b.Zoom_factor && a.Magnifier_ratio == b.Magnifier_ratio && a.Split_x == b.Split_x &&
           a.Magnifier_x == b.Magnifier_x && a.Magnifier_width == b.Magnifier_width &&
           a.Magnifier_height == b.Magnifier_height && a.Magnifier_offset_x == b.Magnifier_offset_x &&
           a.Magnifier_offset_y == b.Magnifier_offset_y && a.Saved_scroll_x == b.Saved_scroll_x &&
           a.Saved_scroll_y == b.Saved_scroll_y;
  }
  byte Picture(int x, int y) const { return pixels[size_t(y) * Main_page.Width + x]; }
  // Screen rows are Screen_pitch bytes apart, which need not be Screen_width; Picture rows are
  // packed at the picture's width.
  static byte Screen(int x, int y) { return Screen_buffer[size_t(y) * Screen_pitch + x]; }

  // The magnifier on with its area's top-left at (ox, oy).
  void Magnify_at_offset(int ox, int oy) {
    // The order matters: the scroll is saved before centring moves it, because Magnifier_off
    // returns to the saved one. The hook is selected after Magnifier_on is set, and centring needs
    // the layout and the offsets. The limits follow the final scroll, and the redraw comes last.
    Saved_scroll_x = Scroll_x;
    Saved_scroll_y = Scroll_y;
    Compute_magnifier_layout();
    Magnifier_on = true;
    Select_display_hook();
    Magnifier_offset_x = ox;
    Magnifier_offset_y = oy;
    Center_view_on_magnifier();
    Compute_limits();
    Redraw_picture();
  }

  // Both views show the picture exactly where the layout says.
  void Expect_views_match_picture() {
    // A cursor left on the screen would cover picture pixels and look like a drawing error.
    Hide_cursor();
    int view_width = Magnifier_on ? Split_x : Screen_width;
    // Steps of 3 and 5 sample the view rather than read it whole. The check expects Draw_limits to
    // be 0, since the dotted limits would show where 0 is wanted.
    for (int sy = 0; sy < Menu_top; sy += 3)
      for (int sx = 0; sx < view_width; sx += 5) {
        int px = sx + Scroll_x, py = sy + Scroll_y;
        byte want = (px < Main_page.Width && py < Main_page.Height) ? Picture(px, py) : 0;
        ASSERT_EQ(Screen(sx, sy), want) << "normal view at " << sx << "," << sy;
      }
    if (!Magnifier_on) return;
    for (int sy = 0; sy < Menu_top; sy += 3)
      for (int sx = Magnifier_x; sx < Screen_width; sx += 5) {
        // The division maps all columns of a cell to one picture column. With Magnifier_x 192,
        // zoom 4 and offset 100, screen column 207 gives 15 / 4 = 3 and so picture column 103.
        int px = (sx - Magnifier_x) / Zoom_factor + Magnifier_offset_x;
        int py = sy / Zoom_factor + Magnifier_offset_y;
        byte want = (px < Main_page.Width && py < Main_page.Height) ? Picture(px, py) : 0;
        ASSERT_EQ(Screen(sx, sy), want) << "magnified view at " << sx << "," << sy;
      }
  }
};

TEST_F(View, WorkedLayoutExample) {
  ASSERT_EQ(Screen_width, 640);
  ASSERT_EQ(Menu_top, 436);
  Magnifier_ratio = 0.3f;
  // 0.3 of 640 is 192, where the magnified view starts, and the separator takes the six columns
  // before it. The 448 columns left hold 112 cells of 4, and 436 rows hold 109.
  Set_zoom(2);  // factor 4
  EXPECT_EQ(Zoom_factor, 4);
  EXPECT_EQ(Split_x, 186);
  EXPECT_EQ(Magnifier_x, 192);
  EXPECT_EQ(Magnifier_width, 112);
  EXPECT_EQ(Magnifier_height, 109);
}

// Every zoom factor at every video mode and at the ratios a separator drag
// can produce, including past both screen edges.
TEST_F(View, LayoutInvariantsAtEveryModeAndZoom) {
  // NAN is here because it compares false with any bound, so a clamp made of plain comparisons can
  // let it through.
  const float ratios[] = {-1e30f, -0.5f, 0.0f, 0.1f, 0.3f, 0.5f, 0.77f, 0.95f, 1.0f, 1.7f, 1e30f, NAN};
  // Only the layout is computed here: the screen buffer keeps its size.
  int saved_width = Screen_width, saved_height = Screen_height, saved_top = Menu_top;
  for (int row = 0; row < VIDEO_MODE_COUNT; row++) {
    for (bool menu : {true, false}) {
      Screen_width = Video_modes[row].Width;
      Screen_height = Video_modes[row].Height;
      // With the menu shown, 480 rows leave 436 for the views; with it hidden they take the full
      // height.
      Menu_top = menu ? Screen_height - 44 : Screen_height;
      for (int i = 0; i < ZOOM_FACTOR_COUNT; i++)
        for (float r : ratios) {
          Magnifier_ratio = r;
          // Set_zoom works out the layout from the ratio, so the ratio has to be stored first.
          Set_zoom(i);
          int w = Screen_width, z = Zoom_factor;
          SCOPED_TRACE(testing::Message()
                       << w << "x" << Screen_height << " menu " << menu << " zoom " << z << " ratio " << r);
          ASSERT_EQ(Magnifier_x, Split_x + 6);
          ASSERT_EQ((w - Magnifier_x) % z, 0);
          ASSERT_EQ(Magnifier_width, (w - Magnifier_x) / z);
          // Rows are rounded up, as the last cell may be cut by the menu: 436 rows at zoom 3 give
          // 146 cells, the last only one row high. Columns come out whole, as the remainder check
          // above demands.
          ASSERT_EQ(Magnifier_height, (Menu_top + z - 1) / z);
          ASSERT_LT(Magnifier_x, w - 3 * z);    // wider than three cells
          ASSERT_GE(Split_x, Magnifier_width);  // normal view holds the area
          ASSERT_GT(Split_x, 0);
          ASSERT_LE(Magnifier_width, ZOOM_MULTIPLE_COUNT);
          ASSERT_LE(Magnifier_height, ZOOM_MULTIPLE_COUNT);
        }
    }
  }
  Screen_width = saved_width;
  Screen_height = saved_height;
  Menu_top = saved_top;
}

TEST_F(View, ScrollingStaysInsideThePicture) {
  struct Case {
    int w, h, dx, dy, want_x, want_y;
  } cases[] = {
      {300, 200, 100, 100, 0, 0},  // smaller than the view: never scrolls
      {300, 200, -50, -50, 0, 0},        {1000, 800, 100, 50, 100, 50},
      {1000, 800, 5000, 5000, 360, 364},  // 1000 - 640, 800 - 436
      {1000, 800, -5000, -5000, 0, 0},   {641, 437, 80, 80, 1, 1},
  };
  for (const Case& c : cases) {
    Use_picture(c.w, c.h);
    Reset_view();
    Redraw_picture();
    // Nothing redraws after this call, so the scroll itself must leave the screen matching the
    // picture.
    Scroll_view(c.dx, c.dy);
    EXPECT_EQ(Scroll_x, c.want_x) << c.w << "x" << c.h << " by " << c.dx;
    EXPECT_EQ(Scroll_y, c.want_y) << c.w << "x" << c.h << " by " << c.dy;
    Expect_views_match_picture();
  }
}

TEST_F(View, MagnifiedAreaScrollsInsideThePicture) {
  Use_picture(1000, 800);
  Reset_view();
  Magnify_at_offset(0, 0);
  Scroll_magnifier(5000, 5000);
  EXPECT_EQ(Magnifier_offset_x, 1000 - Magnifier_width);
  EXPECT_EQ(Magnifier_offset_y, 800 - Magnifier_height);
  // The normal view follows, centred on the area and inside the picture.
  EXPECT_EQ(Scroll_x, 1000 - Split_x);
  // Centring alone would go too far: with an area 109 rows high at offset 691, the middle is row
  // 745 and the scroll would be 745 - 218 = 527, so it is held at 364.
  EXPECT_EQ(Scroll_y, 800 - Menu_top);
  Expect_views_match_picture();
  // The move starts from the held offset; the distance asked for beyond the edge was not kept.
  Scroll_magnifier(-30, -20);
  EXPECT_EQ(Magnifier_offset_x, 1000 - Magnifier_width - 30);
  EXPECT_EQ(Magnifier_offset_y, 800 - Magnifier_height - 20);
  Expect_views_match_picture();

  // A picture smaller than the magnified area does not scroll at all.
  Use_picture(50, 40);
  Reset_view();
  Magnify_at_offset(0, 0);
  Scroll_magnifier(10, 10);
  // Here the picture size minus the area size is negative, and the offset must stop at 0 instead
  // of following it.
  EXPECT_EQ(Magnifier_offset_x, 0);
  EXPECT_EQ(Magnifier_offset_y, 0);
  EXPECT_EQ(Scroll_x, 0);
  EXPECT_EQ(Scroll_y, 0);
}

TEST_F(View, ZoomStepsStopAtBothEnds) {
  Use_picture(1000, 800);
  Reset_view();
  Magnify_at_offset(300, 300);
  Set_zoom(ZOOM_FACTOR_COUNT - 1);
  // The whole view is stored, not just the factor, so a step past the end that still moved the
  // offset or the layout would be caught.
  View_state before;
  Store_view(&before);
  Zoom_step(+1);
  View_state after;
  Store_view(&after);
  EXPECT_TRUE(Same_view(before, after));
  EXPECT_EQ(Zoom_factor, 20);

  Set_zoom(0);
  Store_view(&before);
  Zoom_step(-1);
  Store_view(&after);
  EXPECT_TRUE(Same_view(before, after));
  EXPECT_EQ(Zoom_factor, 2);

  Zoom_step(+1);
  EXPECT_EQ(Zoom_factor, 3);
  EXPECT_EQ(Display_picture_pixel, Display_picture_pixel_magnifier);
  // No redraw is called here, so Zoom_step has to bring both views up to date itself.
  Expect_views_match_picture();
}

TEST_F(View, ZoomKeepsTheMagnifiedCentre) {
  Use_picture(2000, 2000);
  Reset_view();
  Set_zoom(2);
  Magnify_at_offset(500, 600);
  // Half the size is rounded down, and the checks after the zoom round the same way. An area 112
  // wide at 500 has its centre at 556.
  int centre_x = Magnifier_offset_x + (Magnifier_width >> 1);
  int centre_y = Magnifier_offset_y + (Magnifier_height >> 1);
  Set_zoom(7);  // factor 12
  EXPECT_EQ(Magnifier_offset_x + (Magnifier_width >> 1), centre_x);
  EXPECT_EQ(Magnifier_offset_y + (Magnifier_height >> 1), centre_y);
  // Zooming out near the corner is held inside the picture.
  Magnify_at_offset(2000 - Magnifier_width, 2000 - Magnifier_height);
  // A lower factor shows more of the picture, so keeping the centre would carry the area past
  // 2000; it is pulled back to end at the edge.
  Set_zoom(0);
  EXPECT_EQ(Magnifier_offset_x, 2000 - Magnifier_width);
  EXPECT_EQ(Magnifier_offset_y, 2000 - Magnifier_height);
  Redraw_picture();
  Expect_views_match_picture();
}

TEST_F(View, ZoomWithTheMagnifierOffKeepsTheNormalHook) {
  Zoom_step(+1);
  EXPECT_EQ(Zoom_factor, 5);
  EXPECT_EQ(Display_picture_pixel, Display_picture_pixel_normal);
}

TEST_F(View, ScreenToPictureInBothViewsAndOnTheGrid) {
  Use_picture(1000, 800);
  Reset_view();
  Scroll_view(30, 20);
  Mouse_x = 11;
  Mouse_y = 12;
  Screen_to_picture();
  EXPECT_EQ(Paintbrush_x, 41);
  EXPECT_EQ(Paintbrush_y, 32);

  Magnify_at_offset(100, 200);
  // The last column of a cell must still round down to that cell: (3z + z - 1) / z is 3, which
  // gives 100 + 3 = 103.
  Mouse_x = Magnifier_x + 3 * Zoom_factor + Zoom_factor - 1;  // last column of cell 3
  Mouse_y = 5 * Zoom_factor;
  Screen_to_picture();
  EXPECT_EQ(Paintbrush_x, 103);
  EXPECT_EQ(Paintbrush_y, 205);

  // Grid of 8 at offset 0: picture x 11 snaps to 8, 12 to 16.
  Magnifier_off();
  Scroll_view(-5000, -5000);
  Grid_on = true;
  Grid_step_x = Grid_step_y = 8;
  Grid_offset_x = Grid_offset_y = 0;
  struct {
    // Snapping goes to the nearest grid line and a tie goes up: 3 falls to 0, while 4, halfway,
    // rises to 8.
    int mouse, want;
  } snaps[] = {{11, 8}, {12, 16}, {3, 0}, {4, 8}, {0, 0}};
  for (auto s : snaps) {
    Mouse_x = Mouse_y = s.mouse;
    Screen_to_picture();
    EXPECT_EQ(Paintbrush_x, s.want) << s.mouse;
    EXPECT_EQ(Paintbrush_y, s.want) << s.mouse;
  }
  // The lines now lie at 3, 11, 19 and so on, so the tie between the first two is at 7.
  Grid_offset_x = 3;
  Mouse_x = 6;
  Screen_to_picture();
  EXPECT_EQ(Paintbrush_x, 3);
  Mouse_x = 7;
  Screen_to_picture();
  EXPECT_EQ(Paintbrush_x, 11);
  Grid_on = false;
}

TEST_F(View, LimitsOfBothViews) {
  Use_picture(1000, 300);
  Reset_view();
  Scroll_view(100, 0);
  // The plain limits are the edges of the view, 100 + 640 - 1 = 739 and 436 - 1 = 435. The visible
  // ones also stop at the picture, whose last row is 299.
  EXPECT_EQ(Limit_left, 100);
  EXPECT_EQ(Limit_right, 739);
  EXPECT_EQ(Limit_top, 0);
  EXPECT_EQ(Limit_bottom, 435);
  EXPECT_EQ(Limit_visible_right, 739);
  EXPECT_EQ(Limit_visible_bottom, 299);
  // Rows from 250 on run past the end of the 300-row picture, so the bottom limit and the visible
  // bottom limit differ, while the columns end exactly at 999.
  Magnify_at_offset(1000 - Magnifier_width, 250);
  EXPECT_EQ(Limit_right, Scroll_x + Split_x - 1);
  EXPECT_EQ(Zoom_limit_left, 1000 - Magnifier_width);
  EXPECT_EQ(Zoom_limit_right, 999);
  EXPECT_EQ(Zoom_limit_visible_right, 999);
  EXPECT_EQ(Zoom_limit_top, 250);
  EXPECT_EQ(Zoom_limit_bottom, 250 + Magnifier_height - 1);
  EXPECT_EQ(Zoom_limit_visible_bottom, 299);
}

TEST_F(View, MagnifierOnAtTheEdgeAndOffAgain) {
  Use_picture(1000, 800);
  Reset_view();
  Scroll_view(200, 100);
  // Clicking near the bottom-right corner keeps the area inside the view.
  Saved_scroll_x = Scroll_x;
  Saved_scroll_y = Scroll_y;
  Compute_magnifier_layout();
  // The click is at picture point (835, 530). An area 112 wide centred there would pass column
  // 839, the last one shown, so it is moved back to end on it.
  Magnifier_on_at(635, 430);
  EXPECT_TRUE(Magnifier_on);
  EXPECT_EQ(Magnifier_offset_x + Magnifier_width - 1, 200 + 639);
  EXPECT_EQ(Magnifier_offset_y + Magnifier_height - 1, 100 + 435);
  EXPECT_EQ(Display_picture_pixel, Display_picture_pixel_magnifier);
  Expect_views_match_picture();
  // ... and near the top-left corner at 0 or more.
  Magnifier_off();
  EXPECT_EQ(Scroll_x, 200);
  EXPECT_EQ(Scroll_y, 100);
  Saved_scroll_x = Scroll_x;
  Saved_scroll_y = Scroll_y;
  // The scroll was saved before this move, so Magnifier_off must come back to (200, 100) and not
  // to the corner.
  Scroll_view(-5000, -5000);
  Magnifier_on_at(3, 2);
  EXPECT_EQ(Magnifier_offset_x, 0);
  EXPECT_EQ(Magnifier_offset_y, 0);
  Magnifier_off();
  EXPECT_FALSE(Magnifier_on);
  EXPECT_EQ(Scroll_x, 200);
  EXPECT_EQ(Scroll_y, 100);
  EXPECT_EQ(Display_picture_pixel, Display_picture_pixel_normal);
  Expect_views_match_picture();
}

TEST_F(View, SavedScrollIsHeldInsideASmallerPicture) {
  Use_picture(1000, 800);
  Reset_view();
  Magnify_at_offset(0, 0);
  // Set after Magnify_at_offset, which stores the current scroll itself. Both values are beyond
  // the largest scroll, 1000 - 640 = 360 and 800 - 436 = 364.
  Saved_scroll_x = 900;
  Saved_scroll_y = 700;
  Magnifier_off();
  EXPECT_EQ(Scroll_x, 360);
  EXPECT_EQ(Scroll_y, 364);
}

TEST_F(View, SmallPictureWithLimitsAndSeparator) {
  Use_picture(100, 50);
  Reset_view();
  Settings.Draw_limits = 1;
  // The filler shows any pixel that the redraw fails to write, and proves that the rows from
  // Menu_top down are not written.
  std::memset(Screen_buffer, 0x77, size_t(Screen_pitch) * Screen_height);
  Redraw_picture();
  for (int y = 0; y < Menu_top; y++)
    for (int x = 0; x < Screen_width; x++) {
      // The limits lie one pixel outside the picture, in column 100 and row 50, and alternate in
      // colour. The corner belongs to the column: (100, 50) gives 100 & 1 = 0, so black.
      byte want = 0;
      if (x < 100 && y < 50) want = Picture(x, y);
      else if (x == 100 && y <= 50) want = ((y + 50) & 1) ? Menu_white : Menu_black;
      else if (y == 50 && x < 100) want = ((x + 50) & 1) ? Menu_white : Menu_black;
      ASSERT_EQ(Screen(x, y), want) << x << "," << y;
    }
  EXPECT_EQ(Screen(0, Menu_top), 0x77) << "the menu bar rows are left alone";

  Magnify_at_offset(0, 0);
  int s = Split_x, m = Magnifier_x, h = Menu_top;
  EXPECT_EQ(m, s + 6);
  // The separator is black in its first and last columns with a raised bar between: white along
  // the top and left, dark along the right and bottom, and light at the two corners where those
  // edges meet.
  EXPECT_EQ(Screen(s, 10), Menu_black);
  EXPECT_EQ(Screen(m - 1, 10), Menu_black);
  EXPECT_EQ(Screen(s + 1, 0), Menu_white);
  EXPECT_EQ(Screen(s + 3, 0), Menu_white);
  EXPECT_EQ(Screen(s + 1, 10), Menu_white);
  EXPECT_EQ(Screen(s + 2, 10), Menu_light);
  EXPECT_EQ(Screen(s + 3, 10), Menu_light);
  EXPECT_EQ(Screen(m - 2, 10), Menu_dark);
  EXPECT_EQ(Screen(s + 2, h - 1), Menu_dark);
  EXPECT_EQ(Screen(s + 4, h - 1), Menu_dark);
  EXPECT_EQ(Screen(s + 1, h - 1), Menu_light);
  EXPECT_EQ(Screen(m - 2, 0), Menu_light);
  // The limits show in the magnified view too, one cell per dot.
  int z = Zoom_factor;
  // With both offsets 0, cell numbers equal picture coordinates: column 100, row 3 gives 53, which
  // is odd, so white.
  EXPECT_EQ(Screen(m + 100 * z, 3 * z), ((3 + 50) & 1) ? Menu_white : Menu_black);
  EXPECT_EQ(Screen(m + 7 * z + 1, 50 * z + 1), ((7 + 50) & 1) ? Menu_white : Menu_black);
  EXPECT_EQ(Screen(m + 101 * z, 10), 0);
  EXPECT_EQ(Screen(m + 3 * z, 51 * z), 0);
  EXPECT_EQ(Screen(m + 9 * z + 2, 20 * z + 3), Picture(9, 20));
  Settings.Draw_limits = 0;
}

TEST_F(View, PixelHookWritesBothViewsAndNothingElse) {
  Use_picture(1000, 800);
  Reset_view();
  Magnify_at_offset(200, 100);
  std::vector<byte> before(Screen_buffer, Screen_buffer + size_t(Screen_pitch) * Screen_height);
  // A point inside the magnified area fills its whole cell, cut at Menu_top.
  int px = 200 + 5, py = 100 + Magnifier_height - 1;
  // No picture pixel has colour 3, so drawing over the picture always shows up in the comparison
  // with before.
  Display_picture_pixel(px, py, 3);
  int z = Zoom_factor;
  int cell_x = Magnifier_x + 5 * z, cell_y = (Magnifier_height - 1) * z;
  int changed = 0;
  for (int y = 0; y < Screen_height; y++)
    for (int x = 0; x < Screen_width; x++)
      if (Screen(x, y) != before[size_t(y) * Screen_pitch + x]) {
        changed++;
        bool in_cell = x >= cell_x && x < cell_x + z && y >= cell_y && y < Menu_top;
        bool in_normal = x == px - Scroll_x && y == py - Scroll_y;
        EXPECT_TRUE(in_cell || in_normal) << x << "," << y;
      }
  EXPECT_GT(changed, 1);
  // A point right of the normal view never lands on the separator.
  int beyond = Scroll_x + Split_x + 2;
  // Without a check against Split_x this point would land two columns into the separator.
  Display_picture_pixel(beyond, Scroll_y + 5, 3);
  for (int x = Split_x; x < Magnifier_x; x++) EXPECT_NE(Screen(x, 5), 3) << x;
}

TEST_F(View, SpareViewSwapsWholeViews) {
  Use_picture(1000, 800);
  Reset_view();
  // A zoom other than the default makes the swap visible in the factor and the layout, not only in
  // the magnifier flag.
  Set_zoom(5);
  Magnify_at_offset(300, 200);
  View_state mine;
  Store_view(&mine);
  Default_view(&Spare_view);
  Swap_spare_view();
  EXPECT_FALSE(Magnifier_on);
  EXPECT_EQ(Zoom_factor, 4);
  EXPECT_EQ(Split_x, 186);  // layout recomputed for the incoming zoom
  EXPECT_EQ(Display_picture_pixel, Display_picture_pixel_normal);
  Swap_spare_view();
  View_state back;
  Store_view(&back);
  EXPECT_TRUE(Same_view(mine, back));
  EXPECT_EQ(Display_picture_pixel, Display_picture_pixel_magnifier);
}

TEST_F(View, ModeChangeResetsScrollAndHook) {
  Use_picture(2000, 1500);
  Reset_view();
  Magnify_at_offset(1900, 1400);
  Magnifier_on = false;  // callers switch the magnifier off first
  Set_video_mode(VIDEO_MODE_640_480);
  EXPECT_EQ(Scroll_x, 0);
  EXPECT_EQ(Scroll_y, 0);
  EXPECT_EQ(Display_picture_pixel, Display_picture_pixel_normal);
  Set_video_mode(60);  // 1280 x 1024: a larger area, still inside the picture
  // With an area of 112 x 109, the offsets 1900 and 1400 already reached past the picture, so
  // these checks need the mode change to pull them back even while the magnifier is off.
  EXPECT_LE(Magnifier_offset_x + Magnifier_width, 2000);
  EXPECT_LE(Magnifier_offset_y + Magnifier_height, 1500);
}

}  // namespace
