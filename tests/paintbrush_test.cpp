// The paintbrush: generated shapes, resizing, presets, the stamp through the
// effect tests, the user brush kinds, smear, POINT and the preview.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/operation.h"
#include "core/state.h"
#include "display/screen.h"
#include "display/view.h"
#include "drawing/effects.h"
#include "drawing/paintbrush.h"
#include "gui/menu_bar.h"
#include "history/backup.h"
#include "palette/color_match.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "display/status.h"

// Stamps the paintbrush on a 20 x 16 page and compares the picture, the screen and a list of the
// pixels displayed. The fixture replaces the display routine with a recorder that passes each
// pixel on to the real one, so a test can tell what was written to the picture from what was
// merely shown. Bitmaps are compared as small text drawings. Setup saves the brush globals and the
// display pointer before it changes them, and teardown puts them back for the next test.
extern int64_t Available_memory_override;
#include "tests/support/view_fixture.h"

namespace {

// Width and height differ, so code that mixes up the two axes gives a wrong picture.
const int W = 20, H = 16;

struct Shown_pixel {
  int X, Y;
  byte C;
};
std::vector<Shown_pixel> Shown;
void (*Real_display)(int, int, byte);
// Forwards through the saved pointer. Calling Display_picture_pixel here would call this function
// again without end, as it points here during a test.
void Record_display(int x, int y, byte c) {
  Shown.push_back({x, y, c});
  Real_display(x, y, c);
}

class Paintbrush : public ::testing::Test {
 protected:
  std::vector<byte> brush;
  byte* old_brush;
  int old_w, old_h, old_ox, old_oy;

  void SetUp() override {
    Settings.FX_feedback = 1;
    Menu_visible = true;
    ASSERT_TRUE(Start_drawing_page(W, H, 3, true));
    Current_operation = OP_CONTINUOUS_DRAW;
    // The globals are noted before Use_brush overwrites them. Teardown needs them, because Brush
    // will point into a vector that dies with the fixture.
    old_brush = Brush;
    old_w = Brush_width;
    old_h = Brush_height;
    old_ox = Brush_offset_x;
    old_oy = Brush_offset_y;
    brush.assign(1, 15);
    Use_brush(1, 1, {15});
    ASSERT_TRUE(Init_paintbrush());
    Fore_color = 15;
    Back_color = 0;
    Mouse_buttons = 0;
    Active_shade_lookup = Shade_forward;
    // The real routine must be saved before the pointer is replaced, or the recorder would forward
    // to itself.
    Real_display = Display_picture_pixel;
    Display_picture_pixel = Record_display;
    Shown.clear();
  }
  void TearDown() override {
    Display_picture_pixel = Real_display;
    Effects_all_off();
    Release_paintbrush();
    Brush = old_brush;
    Brush_width = old_w;
    Brush_height = old_h;
    Brush_offset_x = old_ox;
    Brush_offset_y = old_oy;
    Free_backup_lists();
    Available_memory_override = -1;
  }

  // The pixels are copied into the member first, since Brush keeps a bare pointer and the argument
  // is gone after the call. The attachment point is half the size, rounded down: 1 for a width of
  // 2 or 3.
  void Use_brush(int w, int h, std::vector<byte> pixels) {
    brush = pixels;
    Brush = brush.data();
    Brush_width = w;
    Brush_height = h;
    Brush_offset_x = w / 2;
    Brush_offset_y = h / 2;
  }
  // Gives a reference into the page without a range check, so x and y must lie inside the picture.
  static byte& At(int x, int y) { return Main_page.Pixels[y * Main_page.Width + x]; }
  // Within rows 0 to 7 all values differ, the largest being 19 + 32 * 7 = 243. From row 8 on the
  // byte wraps and the values repeat those eight rows higher.
  static void Gradient() {
    for (int y = 0; y < H; y++)
      for (int x = 0; x < W; x++) At(x, y) = byte(x + 32 * y);
  }
  static std::vector<byte> Picture() { return std::vector<byte>(Main_page.Pixels, Main_page.Pixels + W * H); }
  // The used part of the bitmap, rows separated by '/', '#' set, '.' clear.
  static std::string Cells() {
    std::string s;
    for (int l = 0; l < Paintbrush_height; l++) {
      if (l) s += '/';
      // Rows lie PAINTBRUSH_MAX cells apart in the bitmap whatever the current width, so the width
      // must not be used as the stride.
      for (int c = 0; c < Paintbrush_width; c++) s += Paintbrush_bitmap[l * PAINTBRUSH_MAX + c] ? '#' : '.';
    }
    return s;
  }
  // The kind is set before the size because setting the size builds the bitmap for the current
  // kind. Clearing first matters for kinds that keep their cells, which would otherwise show those
  // of an earlier shape.
  static void Shape(int kind, int w, int h) {
    Paintbrush_shape = (byte)kind;
    memset(Paintbrush_bitmap, 0, sizeof Paintbrush_bitmap);
    Set_paintbrush_size(w, h);
  }
};

TEST_F(Paintbrush, GeneratedShapes) {
  struct Case {
    int Kind, W, H;
    const char* Cells;
  } cases[] = {
      {DISC, 1, 1, "#"},
      {DISC, 2, 2, ".#/##"},        // all but the top-left
      {DISC, 3, 3, ".#./###/.#."},  // corners at distance 2 are not below T = 2.0
      {DISC, 5, 5, ".###./#####/#####/#####/.###."},
      {SQUARE, 3, 2, "###/###"},
      {HORIZONTAL_BAR, 4, 1, "####"},
      {VERTICAL_BAR, 1, 3, "#/#/#"},
      {SLASH, 3, 3, "..#/.#./#.."},
      {BACKSLASH, 3, 3, "#../.#./..#"},
      {CROSS, 3, 3, "#.#/.#./#.#"},
      {PLUS, 5, 5, "..#../..#../#####/..#../..#.."},
      {DIAMOND, 5, 5, "..#../.###./#####/.###./..#.."},
      {SIEVE_DISC, 5, 5, "..#../.#.#./#.#.#/.#.#./..#.."},
      {SIEVE_SQUARE, 3, 3, "#.#/.#./#.#"},
  };
  for (const Case& c : cases) {
    Shape(c.Kind, c.W, c.H);
    EXPECT_EQ(Cells(), c.Cells) << "kind " << c.Kind << " " << c.W << "x" << c.H;
    // The attachment point is half the size, rounded down: a 4 x 1 bar is held at (2, 0).
    EXPECT_EQ(Paintbrush_offset_x, c.W / 2);
    EXPECT_EQ(Paintbrush_offset_y, c.H / 2);
  }
}

TEST_F(Paintbrush, RandomCellsLieInsideTheDisc) {
  Shape(DISC, 31, 31);
  std::string disc = Cells();
  Shape(RANDOM, 31, 31);
  std::string random = Cells();
  int inside = 0, set = 0;
  for (size_t i = 0; i < disc.size(); i++) {
    if (random[i] == '#') {
      // Both strings have the same size and separators, so the same index means the same cell in
      // each.
      EXPECT_EQ(disc[i], '#') << i;
      set++;
    }
    if (disc[i] == '#') inside++;
  }
  // Which cells are set is left to chance, so only their share is bounded: more than a sixteenth
  // and less than a quarter of the disc.
  EXPECT_GT(set, inside / 16);
  EXPECT_LT(set, inside / 4);
}

TEST_F(Paintbrush, SizeIsClampedAndMiscKeepsItsBitmap) {
  // 200 is cut to 127 and 0 raised to 1; the offset follows the clamped width, 127 / 2 = 63.
  Shape(SQUARE, 200, 0);
  EXPECT_EQ(Paintbrush_width, 127);
  EXPECT_EQ(Paintbrush_height, 1);
  EXPECT_EQ(Paintbrush_offset_x, 63);
  Shape(DISC, 3, 3);
  // The kind is changed directly, as Shape would wipe the bitmap. The 3 x 3 disc must then survive
  // in the top-left corner of the 5 x 5 area.
  Paintbrush_shape = MISC;
  Set_paintbrush_size(5, 5);
  EXPECT_EQ(Paintbrush_width, 5);
  EXPECT_EQ(Cells(), ".#.../###../.#.../...../.....");
}

// Discs and diamonds step between odd sizes, so 5 goes to 3 or 7 and 4 goes to 3 or 5. Bars change
// by one along their length only. Sizes stop at 1 and 127, and a disc of 126 reaches 127 rather
// than overshooting.
TEST_F(Paintbrush, ShrinkAndEnlarge) {
  struct Case {
    int Kind, W, H;
    bool Enlarge;
    int New_w, New_h;
  } cases[] = {
      {DISC, 4, 4, false, 3, 3},           {DISC, 4, 4, true, 5, 5},
      {DISC, 5, 5, false, 3, 3},           {DISC, 5, 5, true, 7, 7},
      {DIAMOND, 3, 3, false, 1, 1},        {HORIZONTAL_BAR, 8, 1, true, 9, 1},
      {HORIZONTAL_BAR, 8, 1, false, 7, 1}, {VERTICAL_BAR, 1, 4, true, 1, 5},
      {SQUARE, 4, 4, false, 3, 3},         {SLASH, 4, 4, true, 5, 5},
      {DISC, 1, 1, false, 1, 1},           {SQUARE, 127, 127, true, 127, 127},
      {DISC, 127, 127, true, 127, 127},    {DISC, 126, 126, true, 127, 127},
      {SQUARE, 1, 1, true, 2, 2},
  };
  for (const Case& c : cases) {
    Shape(c.Kind, c.W, c.H);
    if (c.Enlarge) Enlarge_paintbrush();
    else Shrink_paintbrush();
    EXPECT_EQ(Paintbrush_width, c.New_w) << "kind " << c.Kind << " " << c.W << (c.Enlarge ? " enlarge" : " shrink");
    EXPECT_EQ(Paintbrush_height, c.New_h);
    EXPECT_EQ(Paintbrush_offset_x, c.New_w / 2);
  }
  Shape(DISC, 4, 4);
  Shrink_paintbrush();
  EXPECT_EQ(Cells(), ".#./###/.#.") << "the bitmap is regenerated";

  for (int kind : {MISC, COLOR_BRUSH, MONO_BRUSH, POINT}) {
    Shape(SQUARE, 7, 7);
    // Set after the square was built, so the size stays 7 while the kind becomes one that resizing
    // must leave alone.
    Paintbrush_shape = (byte)kind;
    Shrink_paintbrush();
    Enlarge_paintbrush();
    EXPECT_EQ(Paintbrush_width, 7) << kind;
    EXPECT_EQ(Paintbrush_shape, kind);
  }
}

TEST_F(Paintbrush, PresetsAndTheSavedKindOfPickingTools) {
  Init_paintbrush_presets();
  EXPECT_EQ(Paintbrush_presets[0].Kind, SQUARE);
  EXPECT_EQ(Paintbrush_presets[9].Kind, SIEVE_SQUARE);
  EXPECT_EQ(Paintbrush_presets[12].Kind, DISC);
  EXPECT_EQ(Paintbrush_presets[12].Width, 3);
  EXPECT_EQ(Paintbrush_presets[24].Kind, HORIZONTAL_BAR);
  EXPECT_EQ(Paintbrush_presets[24].Width, 2);
  EXPECT_EQ(Paintbrush_presets[24].Height, 1);
  EXPECT_EQ(Paintbrush_presets[47].Kind, MISC);
  EXPECT_EQ(Paintbrush_presets[47].Width, 7);
  EXPECT_EQ(Paintbrush_presets[47].Offset_x, 3);

  Paintbrush_preset& p = Paintbrush_presets[45];  // MISC 3 x 3
  memset(p.Bitmap, 0, sizeof p.Bitmap);
  // The preset's bitmap is indexed row first: [1][2] is the last cell of the middle row, as the
  // string below shows.
  p.Bitmap[0][0] = p.Bitmap[1][2] = p.Bitmap[2][1] = 1;
  Choose_paintbrush_preset(45);
  EXPECT_EQ(Paintbrush_shape, MISC);
  EXPECT_EQ(Cells(), "#../..#/.#.");
  EXPECT_EQ(Paintbrush_offset_x, 1);

  Single_pixel_paintbrush();
  EXPECT_EQ(Paintbrush_shape, DISC);
  EXPECT_EQ(Cells(), "#");

  for (int op : {OP_FLOOD_FILL, OP_PIPETTE}) {
    Current_operation = op;
    Paintbrush_shape = POINT;
    // Given a different kind beforehand, so that the change to MONO_BRUSH can be seen.
    Shape_to_restore = DISC;
    Set_paintbrush_shape(MONO_BRUSH);
    EXPECT_EQ(Paintbrush_shape, POINT) << op;
    // While one of these operations is current, a newly chosen kind is only remembered for later
    // and the paintbrush stays a point.
    EXPECT_EQ(Shape_to_restore, MONO_BRUSH) << op;
  }
  Current_operation = OP_CONTINUOUS_DRAW;
}

TEST_F(Paintbrush, IndicatorShowsTheCellsAroundTheAttachmentPoint) {
  Shape(DISC, 3, 3);
  // The menu bar looks at the paintbrush when it redraws.
  Follow_paintbrush();
  // Cell (7, 7) stands for the attachment point. A 3 x 3 disc therefore sets (6, 7), its left arm,
  // and leaves its corner (6, 6) clear.
  auto cell = [](int c, int l) { return Menu_picture[(2 + l) * MENU_PICTURE_WIDTH + 1 + c]; };
  EXPECT_EQ(cell(7, 7), Menu_black);
  EXPECT_EQ(cell(6, 7), Menu_black);
  EXPECT_EQ(cell(6, 6), Menu_light);
  EXPECT_EQ(cell(0, 0), Menu_light);
  EXPECT_EQ(Get_screen_pixel(1 + 7, Menu_top + 2 + 7), Menu_black);
}

TEST_F(Paintbrush, StampIsClippedToTheDrawLimits) {
  Shape(DISC, 5, 5);
  Draw_paintbrush(0, 0, 9, false);
  ASSERT_FALSE(Shown.empty());
  // The first pixel displayed is already inside the picture: the cells above and to the left were
  // skipped, not sent on.
  EXPECT_EQ(Shown[0].X, 0);
  EXPECT_EQ(Shown[0].Y, 0);
  // Cells of rows and columns 2..4 fall inside: a quarter disc.
  const char* expected[] = {"999", "999", "99."};
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 4; x++) {
      // The loop runs one row and column past the quarter disc to catch stray pixels; the range
      // test comes first so that `expected` is not read beyond its three rows.
      bool set = y < 3 && x < 3 && expected[y][x] == '9';
      EXPECT_EQ(At(x, y), set ? 9 : 0) << x << "," << y;
    }

  Shown.clear();
  memset(Main_page.Pixels, 0, W * H);
  // The limits are inclusive, so columns 5 to 7 and rows 3 to 4 leave 6 pixels of the 9 x 9
  // square, which would cover (2, 0) to (10, 8).
  Limit_left = 5;
  Limit_top = 3;
  Limit_visible_right = 7;
  Limit_visible_bottom = 4;
  Shape(SQUARE, 9, 9);
  Draw_paintbrush(6, 4, 9, false);
  int written = 0;
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      bool inside = x >= 5 && x <= 7 && y >= 3 && y <= 4;
      EXPECT_EQ(At(x, y), inside ? 9 : 0) << x << "," << y;
      written += inside;
    }
  EXPECT_EQ((int)Shown.size(), written);
  // Works the limits out afresh in place of the narrow ones set by hand, so the next stamp is
  // rejected by the normal limits.
  Compute_limits();
  Draw_paintbrush(-20, -20, 9, false);  // entirely outside: nothing
  EXPECT_EQ((int)Shown.size(), written);
}

TEST_F(Paintbrush, StampRunsTheEffectTests) {
  Shape(SQUARE, 3, 1);
  // The middle pixel gets the one colour the stencil protects; its neighbours hold 0 and take the
  // stamp.
  At(5, 5) = 4;
  Stencil[4] = true;
  Switch_stencil(true);
  Draw_paintbrush(5, 5, 9, false);
  EXPECT_EQ(At(4, 5), 9);
  EXPECT_EQ(At(5, 5), 4);
  EXPECT_EQ(At(6, 5), 9);
  Stencil[4] = false;
}

TEST_F(Paintbrush, UserBrushKinds) {
  // The attachment point is column 1, so a stamp at x = 5 covers 4 to 6 and the transparent cell
  // falls on 5.
  Use_brush(3, 1, {7, 0, 8});  // Back_color 0 is transparent
  Gradient();
  auto before = Picture();
  Paintbrush_shape = COLOR_BRUSH;
  Active_shade_lookup = Shade_forward;
  Draw_paintbrush(5, 5, 9, false);
  EXPECT_EQ(At(4, 5), 7);
  EXPECT_EQ(At(5, 5), before[5 * W + 5]) << "colour 0 never changes the picture";
  EXPECT_EQ(At(6, 5), 8);

  Active_shade_lookup = Shade_backward;  // a right-button stroke: the silhouette
  Draw_paintbrush(5, 7, 9, false);
  EXPECT_EQ(At(4, 7), 9);
  EXPECT_EQ(At(5, 7), before[7 * W + 5]);
  EXPECT_EQ(At(6, 7), 9);

  Paintbrush_shape = MONO_BRUSH;
  Active_shade_lookup = Shade_forward;
  Draw_paintbrush(5, 9, 9, false);
  EXPECT_EQ(At(4, 9), 9);
  EXPECT_EQ(At(5, 9), before[9 * W + 5]);
  EXPECT_EQ(At(6, 9), 9);
}

TEST_F(Paintbrush, SmearDragsThePreviousDabsColours) {
  Gradient();
  auto before = Picture();
  Shape(SQUARE, 3, 3);
  Switch_smear(true);
  Active_shade_lookup = Shade_forward;
  Smear_restart = true;
  Draw_paintbrush(5, 5, 9, false);
  // The first dab after a restart has no earlier colours to lay down, so it stores those under it
  // and clears the flag.
  EXPECT_EQ(Picture(), before) << "the press dab only picks up";
  EXPECT_FALSE(Smear_restart);
  Draw_paintbrush(6, 5, 9, false);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      bool under = x >= 5 && x <= 7 && y >= 4 && y <= 6;
      // Each cell gets what lay under the same cell at the press.
      EXPECT_EQ(At(x, y), under ? before[y * W + x - 1] : before[y * W + x]) << x << "," << y;
    }
}

TEST_F(Paintbrush, SmearWritesOnlyCellsVisibleAtThePreviousDab) {
  Gradient();
  auto before = Picture();
  Shape(SQUARE, 3, 3);
  Switch_smear(true);
  Smear_restart = true;
  Draw_paintbrush(0, 0, 9, false);  // cells (1..2, 1..2) visible
  EXPECT_EQ(Smear_area.First_column, 1);
  // The last column is exclusive: 1 to 3 means cells 1 and 2.
  EXPECT_EQ(Smear_area.Last_column, 3);
  Draw_paintbrush(1, 1, 9, false);
  EXPECT_EQ(At(0, 0), before[0]) << "cell (0, 0) was outside at the press";
  EXPECT_EQ(At(1, 0), before[1]);
  // Cell (1, 1) lay on (0, 0) at the press and lies on (1, 1) now, so it brings the 0 from there.
  // Cell (2, 2) brings 33 from (1, 1) in the same way.
  EXPECT_EQ(At(1, 1), before[0]);
  EXPECT_EQ(At(2, 2), before[1 * W + 1]);
}

TEST_F(Paintbrush, SmearIsForLeftButtonStrokesOnly) {
  Gradient();
  Shape(SQUARE, 1, 1);
  Switch_smear(true);
  Smear_restart = true;
  // The backward lookup marks a right-button stroke, where the dab paints its colour at once even
  // though smear is on and a restart is pending.
  Active_shade_lookup = Shade_backward;
  Draw_paintbrush(3, 3, 9, false);
  EXPECT_EQ(At(3, 3), 9);
}

TEST_F(Paintbrush, PointShowsOnePixelAndLeavesThePicture) {
  Gradient();
  auto before = Picture();
  Paintbrush_shape = POINT;
  Paintbrush_x = 4;
  Paintbrush_y = 3;
  // The position passed is ignored for this kind: the pixel appears at (Paintbrush_x,
  // Paintbrush_y), that is (4, 3).
  Draw_paintbrush(10, 10, 9, false);
  EXPECT_EQ(Picture(), before);
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_EQ(Shown[0].X, 4);
  EXPECT_EQ(Shown[0].Y, 3);
  EXPECT_EQ(Get_screen_pixel(4, 3), 9);
}

TEST_F(Paintbrush, PreviewDrawsTheScreenOnlyAndErases) {
  Gradient();
  auto before = Picture();
  Shape(DISC, 3, 3);
  // Differs from the 9 passed in, which shows that the preview uses Fore_color. It also differs
  // from the picture's 198 and 197 there, so the erasing can be checked.
  Fore_color = 200;
  Draw_paintbrush(6, 6, 9, true);
  EXPECT_EQ(Picture(), before);
  EXPECT_EQ(Get_screen_pixel(6, 6), 200);
  EXPECT_EQ(Get_screen_pixel(5, 6), 200);
  EXPECT_EQ(Shown.size(), 5u);
  Erase_paintbrush_preview(6, 6);
  EXPECT_EQ(Get_screen_pixel(6, 6), before[6 * W + 6]);
  EXPECT_EQ(Get_screen_pixel(5, 6), before[6 * W + 5]);

  Shown.clear();
  Mouse_buttons = 1;
  Draw_paintbrush(6, 6, 9, true);
  Erase_paintbrush_preview(6, 6);
  EXPECT_TRUE(Shown.empty()) << "nothing while a button is down";
  Mouse_buttons = 0;

  // The second cell equals Back_color and is transparent, so one pixel is shown: in its own colour
  // 33 for a colour brush, in Fore_color for a mono one.
  Use_brush(2, 1, {33, 0});
  Paintbrush_shape = COLOR_BRUSH;
  Shown.clear();
  Draw_paintbrush(6, 6, 9, true);
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_EQ(Shown[0].C, 33);
  Paintbrush_shape = MONO_BRUSH;
  Shown.clear();
  Draw_paintbrush(6, 6, 9, true);
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_EQ(Shown[0].C, 200);
}

}  // namespace
