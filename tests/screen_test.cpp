// ctest-labels: unit asan
// Screen buffer: dirty rows, presenting, palette tables, primitives, video modes.
#include <gtest/gtest.h>

#include <cstring>

#include "core/state.h"
#include "display/screen.h"
#include "display/view.h"
#include "platform/headless.h"
#include "tests/support/harness.h"

// The program started headless: a 640 x 480 screen with an open display.
class Screen : public ::testing::Test {
 protected:
  void SetUp() override { Harness_start(); }
  void TearDown() override { Harness_stop(false); }
  // Clears every change so the next present starts from nothing.
  void Settle() { Present(); }
};

TEST_F(Screen, MarkingDirtiesWholeRowsInsideTheScreenOnly) {
  Settle();
  // The x and width given here do not narrow the mark: one pixel at column 300 dirties row 10 from
  // column 0 to the right edge.
  Mark_dirty(300, 10, 1, 1);
  EXPECT_EQ(Dirty_rows[10].First, 0);
  EXPECT_EQ(Dirty_rows[10].Length, Screen_width);
  EXPECT_EQ(Dirty_rows[9].Length, 0);
  EXPECT_EQ(Dirty_rows[11].Length, 0);

  Mark_dirty(0, -5, 10, 7);  // rows -5..1: only 0 and 1 exist
  EXPECT_EQ(Dirty_rows[0].Length, Screen_width);
  EXPECT_EQ(Dirty_rows[1].Length, Screen_width);
  EXPECT_EQ(Dirty_rows[2].Length, 0);
  Mark_dirty(0, Screen_height, 10, 100);  // wholly below
  Mark_dirty(0, 1000000, 10, 10);
  // Rectangles that are clipped or lie wholly outside must not be taken for the full-screen one,
  // which raises this flag.
  EXPECT_FALSE(Full_refresh);
  Present();
  // Rows 0, 1 and 10 are converted. Conversion and upload are counted apart, since a converted row
  // goes up only if its pixels differ from those shown before.
  EXPECT_EQ(Last_present_rows, 3);
  EXPECT_EQ(Last_uploaded_rows, 0);  // marked, but nothing changed
}

TEST_F(Screen, ExactFullScreenRectangleConvertsEverythingOnce) {
  Settle();
  Mark_dirty(0, 0, Screen_width, Screen_height);
  EXPECT_TRUE(Full_refresh);
  Mark_dirty(0, 5, 1, 1);  // ignored while the flag is up
  EXPECT_EQ(Dirty_rows[5].Length, 0);
  int uploaded = Headless_uploaded_rows;
  Present();
  EXPECT_EQ(Last_present_rows, Screen_height);
  // A full refresh uploads all rows even though no pixel changed, unlike the row marks, where
  // equal rows are held back.
  EXPECT_EQ(Headless_uploaded_rows - uploaded, Screen_height);
  EXPECT_FALSE(Full_refresh);
  Present();
  EXPECT_EQ(Last_present_rows, 0);
}

TEST_F(Screen, NothingIsConvertedOrShownWhenNothingChanged) {
  Settle();
  // The headless counters keep running, so tests note them first and check the difference.
  int flips = Headless_flips, uploaded = Headless_uploaded_rows;
  Present();
  Present();
  EXPECT_EQ(Headless_flips, flips);
  EXPECT_EQ(Headless_uploaded_rows, uploaded);
  EXPECT_EQ(Last_present_rows, 0);
}

TEST_F(Screen, IdleTurnsUploadNothingThoughTheCursorIsRedrawn) {
  Harness_move(300, 200);
  // These turns let the cursor's first drawing at its new place be uploaded before the counters
  // are read.
  Harness_turns(3);
  int flips = Headless_flips, uploaded = Headless_uploaded_rows;
  Harness_turns(5);
  EXPECT_GT(Last_present_rows, 0) << "the cursor's rows are converted";
  EXPECT_EQ(Headless_uploaded_rows, uploaded);
  EXPECT_EQ(Headless_flips, flips);
  Harness_move(310, 250);  // the cursor moves: its old and new rows go up
  Harness_turns(1);
  EXPECT_GT(Headless_uploaded_rows, uploaded);
  EXPECT_EQ(Headless_flips, flips + 1);
}

TEST_F(Screen, PresentConvertsOnlyTheDirtyRowsThroughThePalette) {
  // Set before Settle, so that whatever the palette change marks is already presented when the
  // counting starts.
  Set_palette_entry(200, 0x12, 0x34, 0x56);
  Settle();
  int uploaded = Headless_uploaded_rows;
  Put_screen_pixel(5, 100, 200);
  Fill_screen_block(0, 200, 3, 2, 200);
  Present();
  // Row 100 from the pixel, rows 200 and 201 from the block.
  EXPECT_EQ(Headless_uploaded_rows - uploaded, 3);
  EXPECT_EQ(Harness_frame(5, 100), 0x123456u);
  EXPECT_EQ(Harness_frame(2, 201), 0x123456u);
  for (int y = 0; y < Screen_height; y++) EXPECT_EQ(Dirty_rows[y].Length, 0) << y;
}

TEST_F(Screen, PaletteChangeRefreshesEverythingAndTablesFollowTheFormulas) {
  Settle();
  Palette p;
  std::memcpy(p, Main_page.Palette, sizeof p);
  p[9] = {0xFF, 0x81, 0x07};
  Upload_palette(p);
  EXPECT_TRUE(Full_refresh);
  EXPECT_EQ(Palette_32[9], 0xFF8107u);
  // 16 bits hold 5, 6 and 5 bits of red, green and blue: 0xF800 | 0x400 | 0 = 0xFC00. The low bits
  // of 0x81 and 0x07 are dropped.
  EXPECT_EQ(Palette_16[9], (uint32_t)((0xFF >> 3) << 11 | (0x81 & 0xFC) << 3 | (0x07 >> 3)));
  // 15 bits hold 5 of each: 0x7C00 | 0x200 | 0 = 0x7E00.
  EXPECT_EQ(Palette_15[9], (uint32_t)((0xFF >> 3) << 10 | (0x81 & 0xF8) << 2 | (0x07 >> 3)));
  Fill_screen_block(0, 0, Screen_width, Screen_height, 9);
  Present();
  EXPECT_EQ(Harness_frame(639, 479), 0xFF8107u);
}

TEST_F(Screen, InvertingTwiceRestoresAndPrimitivesClip) {
  for (int x = 0; x < 50; x++) Put_screen_pixel(x, 20, (byte)(x * 5));
  Put_screen_pixel(7, 30, 77);
  // Forty columns from -10 leave 0 to 29 on the screen. Inverting is 255 - v, so doing it a second
  // time gives v back: 15 becomes 240, then 15 again.
  Invert_horizontal_line(-10, 20, 40);
  EXPECT_EQ(Get_screen_pixel(3, 20), 255 - 15);
  Invert_horizontal_line(-10, 20, 40);
  Invert_vertical_line(7, 25, 10);
  EXPECT_EQ(Get_screen_pixel(7, 30), 255 - 77);
  Invert_vertical_line(7, 25, 10);
  // Columns 0 to 29 were inverted twice and 30 to 49 never; both must hold their first values.
  for (int x = 0; x < 50; x++) EXPECT_EQ(Get_screen_pixel(x, 20), (byte)(x * 5));
  EXPECT_EQ(Get_screen_pixel(7, 30), 77);

  // Blocks and lines half outside touch only the screen.
  Fill_screen_block(630, 470, 50, 50, 3);
  // Of the 50 x 50 block, the last ten columns and ten rows of the screen remain.
  EXPECT_EQ(Get_screen_pixel(639, 479), 3);
  EXPECT_EQ(Get_screen_pixel(-1, 0), 0);
  byte line[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // Clipping on the left must also skip source bytes: columns -3 to -1 use up 1, 2 and 3, so
  // column 0 gets 4 and column 4 gets 8.
  Put_screen_line(-3, 40, 8, line);
  EXPECT_EQ(Get_screen_pixel(0, 40), 4);
  EXPECT_EQ(Get_screen_pixel(4, 40), 8);
  Put_screen_line(636, 41, 8, line);
  EXPECT_EQ(Get_screen_pixel(639, 41), 4);
  byte back[8];
  // Reading clips the same way but fills what lies outside with 0, so back[3] is column 0.
  Get_screen_line(-3, 40, 8, back);
  EXPECT_EQ(back[0], 0);
  EXPECT_EQ(back[3], 4);
  // Writes just outside the right and top edges have no effect to look for; they only have to be
  // dropped.
  Put_screen_pixel(640, 0, 9);
  Put_screen_pixel(0, -1, 9);

  byte table[256];
  for (int i = 0; i < 256; i++) table[i] = (byte)(i + 1);
  // Two columns go through the table: the 4 in column 0 becomes 5, while column 2 keeps its 6.
  Remap_screen_block(0, 40, 2, 1, table);
  EXPECT_EQ(Get_screen_pixel(0, 40), 5);
  EXPECT_EQ(Get_screen_pixel(2, 40), 6);  // outside the block: unchanged
}

TEST_F(Screen, PictureAndBrushBlocks) {
  for (int y = 0; y < Main_page.Height; y++)
    for (int x = 0; x < Main_page.Width; x++) Main_page.Pixels[y * Main_page.Width + x] = (byte)(x + 3 * y);
  Scroll_x = 2;
  Scroll_y = 1;
  // The scroll position is the page pixel shown at the screen's corner: (0, 0) shows page (2, 1),
  // value 5, and (9, 4) shows page (11, 5), value 26.
  Display_picture_block(10, 5, Main_page.Width);
  EXPECT_EQ(Get_screen_pixel(0, 0), (byte)(2 + 3 * 1));
  EXPECT_EQ(Get_screen_pixel(9, 4), (byte)(11 + 3 * 5));

  byte brush[6] = {1, 0, 2, 0, 3, 0};  // 3 x 2, colour 0 transparent
  // Brush will point at a local array, so the old pointer and size are kept and put back before
  // the test returns.
  byte* saved = Brush;
  int sw = Brush_width, sh = Brush_height;
  Brush = brush;
  Brush_width = 3;
  Brush_height = 2;
  Fill_screen_block(100, 100, 3, 2, 9);
  // Colour 0 lets the 9 beneath show through. Screen (101, 101) is brush pixel (1, 1), index 3 * 1
  // + 1 = 4, value 3.
  Display_brush_color(100, 100, 0, 0, 3, 2, 0, 3);
  EXPECT_EQ(Get_screen_pixel(100, 100), 1);
  EXPECT_EQ(Get_screen_pixel(101, 100), 9);
  EXPECT_EQ(Get_screen_pixel(101, 101), 3);
  // The mono form uses the brush as a mask: pixels other than 0 are painted 44, whatever their own
  // colour, and the others leave the screen alone.
  Display_brush_mono(100, 100, 0, 0, 3, 2, 0, 44, 3);
  EXPECT_EQ(Get_screen_pixel(102, 100), 44);
  EXPECT_EQ(Get_screen_pixel(100, 101), 9);
  // Clearing draws the page back over the brush, with the scroll added: screen (100, 100) is page
  // (102, 101), and 102 + 303 = 405 wraps to 149.
  Clear_brush(100, 100, 3, 2, Main_page.Width);
  EXPECT_EQ(Get_screen_pixel(100, 100), (byte)(102 + 3 * 101));
  Brush = saved;
  Brush_width = sw;
  Brush_height = sh;
}

TEST_F(Screen, ZoomedPictureRepeatsPixelsAndRows) {
  for (int y = 0; y < Main_page.Height; y++)
    for (int x = 0; x < Main_page.Width; x++) Main_page.Pixels[y * Main_page.Width + x] = (byte)(x + 7 * y);
  Zoom_factor = 4;
  Magnifier_x = 400;
  Magnifier_offset_x = 10;
  Magnifier_offset_y = 20;
  // The 3 counts picture columns, 12 on the screen at zoom 4, but the 10 counts screen rows. The
  // third picture row is therefore cut after two of its four repeats.
  Display_zoomed_picture(3, 10, Main_page.Width, Line_buffer);
  EXPECT_EQ(Get_screen_pixel(400, 0), (byte)(10 + 7 * 20));
  EXPECT_EQ(Get_screen_pixel(403, 3), (byte)(10 + 7 * 20));
  EXPECT_EQ(Get_screen_pixel(404, 0), (byte)(11 + 7 * 20));
  // Column 11 / 4 = 2 and row 9 / 4 = 2 past the offsets give picture pixel (12, 22), value 12 +
  // 154 = 166.
  EXPECT_EQ(Get_screen_pixel(411, 9), (byte)(12 + 7 * 22));
  EXPECT_EQ(Get_screen_pixel(400, 10), 0);  // only 10 rows written
}

TEST_F(Screen, VideoModeTable) {
  struct Row {
    int index, width, height, kind, scale_y, refresh, mode_number;
    const char* ratio;
  } rows[] = {
      {0, 320, 200, 0, 1, 71, 0, "0.85"},   {6, 320, 300, 1, 1, -49, 0, "1.20"},
      {8, 320, 400, 1, 2, 71, 0, "1.70"},   {15, 360, 200, 1, 1, 72, 0, "0.80"},
      {44, 400, 600, 1, 2, 43, 0, "2.20"},  {45, 640, 224, 3, 1, 0, 257, "0.60"},
      {50, 640, 350, 3, 1, 0, 256, "0.75"}, {51, 640, 400, 2, 2, 0, 256, "0.85"},
      {53, 640, 480, 2, 2, 0, 257, "1.00"}, {57, 640, 600, 3, 2, 0, 257, "1.45"},
      {58, 800, 600, 2, 2, 0, 259, "1.00"}, {60, 1280, 1024, 2, 3, 0, 262, "1.00"},
  };
  for (const Row& r : rows) {
    const Video_mode& m = Video_modes[r.index];
    EXPECT_EQ(m.Width, r.width) << r.index;
    EXPECT_EQ(m.Height, r.height) << r.index;
    EXPECT_EQ(m.Kind, r.kind) << r.index;
    EXPECT_EQ(m.Scale_y, r.scale_y) << r.index;
    EXPECT_EQ(m.Refresh, r.refresh) << r.index;
    EXPECT_EQ(m.Mode_number, r.mode_number) << r.index;
    EXPECT_STREQ(m.Ratio, r.ratio) << r.index;
  }
  // Sizes beyond the desktop are not offered.
  Headless_desktop_width = 800;
  Headless_desktop_height = 600;
  // Bit 0x80 of State marks a mode that is not offered. Mode 58 is exactly the desktop's 800 x 600
  // and stays available; mode 60, at 1280 x 1024, does not fit.
  Mark_offered_modes();
  EXPECT_EQ(Video_modes[58].State & 0x80, 0);
  EXPECT_NE(Video_modes[59].State & 0x80, 0);
  EXPECT_NE(Video_modes[60].State & 0x80, 0);
  EXPECT_EQ(Video_modes[53].State & 0x80, 0);
}

TEST_F(Screen, SettingTheSameModeStillResetsScrollAndDisplayHook) {
  ASSERT_EQ(Current_video_mode, VIDEO_MODE_640_480);
  byte* buffer = Screen_buffer;
  Scroll_x = 17;
  Scroll_y = 5;
  // The scroll and the hook are upset first, so the checks below can tell a reset from values that
  // were never touched.
  Display_picture_pixel = nullptr;
  Set_video_mode(VIDEO_MODE_640_480);
  EXPECT_EQ(Screen_buffer, buffer);  // not reallocated
  EXPECT_EQ(Scroll_x, 0);
  EXPECT_EQ(Scroll_y, 0);
  EXPECT_EQ(Display_picture_pixel, Display_picture_pixel_normal);
}

TEST_F(Screen, NewModeReallocatesAndCentresTheMouse) {
  Set_video_mode(VIDEO_MODE_320_200);
  EXPECT_EQ(Screen_width, 320);
  EXPECT_EQ(Screen_height, 200);
  EXPECT_EQ(Menu_top, 200 - 44);
  EXPECT_EQ(Status_y, 192);
  EXPECT_EQ(Mouse_x, 160);
  EXPECT_EQ(Mouse_y, 100);
  EXPECT_EQ(Headless_frame_width, 320);
  Fill_screen_block(0, 0, 320, 200, 15);
  Present();
  // The bottom right pixel shows that both the screen buffer and the presented frame took the new
  // size.
  EXPECT_EQ(Harness_frame(319, 199), Palette_32[15]);
  Set_video_mode(VIDEO_MODE_640_480);
  EXPECT_EQ(Screen_width, 640);
}

TEST_F(Screen, PresentDoesNothingWhileTheDisplayIsNotReady) {
  Settle();
  Display_ready = false;
  Put_screen_pixel(0, 0, 1);
  int flips = Headless_flips;
  Present();
  EXPECT_EQ(Headless_flips, flips);
  // Present leaves the marks in place when it cannot show anything, so the change is not lost.
  EXPECT_EQ(Dirty_rows[0].Length, Screen_width);  // kept for later
  Display_ready = true;
}

TEST_F(Screen, WindowTitleNamesTheFile) {
  Set_window_title("pic.png");
  EXPECT_EQ(Headless_window_title, "pic.png - Vemra");
}

TEST_F(Screen, FullScreenSwitchReopensAndRefreshes) {
  // The FullScreen setting is off by default: a first start is windowed.
  EXPECT_FALSE(Display_full_screen);
  EXPECT_FALSE(Headless_full_screen);
  Settle();
  int flips = Headless_flips;
  // Switching presents the whole screen by itself: one flip and all rows, with no Present call
  // here.
  Toggle_full_screen();
  EXPECT_TRUE(Display_full_screen);
  EXPECT_TRUE(Headless_full_screen);
  EXPECT_TRUE(Display_ready);
  EXPECT_EQ(Headless_flips, flips + 1);
  EXPECT_EQ(Last_present_rows, Screen_height);
  Toggle_full_screen();
  EXPECT_FALSE(Headless_full_screen);
}

// The unrolled conversion against the plain table lookup, for full and
// partial presents.
TEST_F(Screen, PresentedFrameIsTheScreenThroughThe32BitTable) {
  // A fixed seed repeats the same sequence of values on each run. The byte comes from bits 16 to
  // 23, because the low bits of such a generator repeat after short periods.
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return (byte)(seed >> 16);
  };
  for (int y = 0; y < Screen_height; y++)
    for (int x = 0; x < Screen_width; x++) Screen_buffer[y * Screen_pitch + x] = next();
  // The loop wrote straight into Screen_buffer, which marks no rows, so the refresh has to be
  // asked for by hand.
  Full_refresh = true;
  Present();
  for (int y = 0; y < Screen_height; y += 7)
    for (int x = 0; x < Screen_width; x++)
      ASSERT_EQ(Harness_frame(x, y), Palette_32[Screen_buffer[y * Screen_pitch + x]]) << x << "," << y;
  // One byte reaches y = 255 at most, so the lower rows stay unmarked. The order in which the
  // arguments call next() is not fixed by the language; the test holds for any order because it
  // compares the frame with the buffer.
  for (int i = 0; i < 500; i++) Put_screen_pixel(next() * 2 % Screen_width, next() % Screen_height, next());
  Present();
  // This time all rows are read, since those not marked must still show the result of the first
  // present.
  for (int y = 0; y < Screen_height; y++)
    for (int x = 0; x < Screen_width; x++)
      ASSERT_EQ(Harness_frame(x, y), Palette_32[Screen_buffer[y * Screen_pitch + x]]) << x << "," << y;
}
