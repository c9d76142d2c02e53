// Nearest-colour search, interface colour choice and the safety colours.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/settings.h"
#include "display/skin_data.h"
#include "core/state.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "gui/menu_bar.h"
#include "gui/window.h"
#include "platform/headless.h"
#include "palette/color_match.h"
#include "display/status.h"

namespace {

// The interface colours before the first derivation, in which the skin's
// graphics arrive.
enum { SKIN_BLACK = 0, SKIN_TRANS = 1, SKIN_LIGHT = 7, SKIN_WHITE = 15, SKIN_DARK = 25 };

class Colors : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(Main_page.Palette, 0, sizeof(Palette));
    std::memset(Excluded_colors, 0, sizeof Excluded_colors);
    Menu_references[REF_BLACK] = {0, 0, 0};
    Menu_references[REF_DARK] = {108, 108, 108};
    Menu_references[REF_LIGHT] = {168, 168, 168};
    Menu_references[REF_WHITE] = {255, 255, 255};
    // The colours the skin's graphics are drawn in.
    Menu_black = SKIN_BLACK;
    Menu_dark = SKIN_DARK;
    Menu_light = SKIN_LIGHT;
    Menu_white = SKIN_WHITE;
    Menu_trans = SKIN_TRANS;
  }
  static void Grey(Palette palette, int index, int level) { palette[index] = {(byte)level, (byte)level, (byte)level}; }
  static std::vector<byte> Menu_colors() { return {Menu_black, Menu_dark, Menu_light, Menu_white, Menu_trans}; }
};

TEST_F(Colors, DistanceWeightsGreenMost) {
  EXPECT_EQ(Color_distance({0, 0, 0}, {1, 0, 0}), 120);
  EXPECT_EQ(Color_distance({0, 1, 0}, {0, 0, 0}), 236);
  EXPECT_EQ(Color_distance({0, 0, 2}, {0, 0, 0}), 176);
  EXPECT_EQ(Color_distance({0, 0, 0}, {255, 255, 255}), 400 * 255 * 255);
  EXPECT_EQ(Luminance({1, 2, 3}), 120 + 472 + 132);
}

TEST_F(Colors, TiesGoToTheLowestIndexUnlessExcluded) {
  Main_page.Palette[40] = {50, 60, 70};
  Main_page.Palette[90] = {50, 60, 70};
  Main_page.Palette[10] = {200, 0, 0};
  EXPECT_EQ(Best_color(50, 60, 70), 40);
  EXPECT_EQ(Best_color(51, 60, 70), 40);
  Excluded_colors[40] = true;
  EXPECT_EQ(Best_color(50, 60, 70), 90);
  EXPECT_EQ(Best_color_any(50, 60, 70), 40);
  // Nearest among unequal distances: index 10 against the black entries.
  EXPECT_EQ(Best_color(190, 0, 0), 10);
  Excluded_colors[10] = true;
  EXPECT_EQ(Best_color(190, 0, 0), 90);  // (50, 60, 70) is nearer than black
  // Every colour excluded: the red component stands.
  std::memset(Excluded_colors, 1, sizeof Excluded_colors);
  EXPECT_EQ(Best_color(77, 1, 2), 77);
}

TEST_F(Colors, BestFourKeepsIndexOrderOnTies) {
  Palette palette = {};
  for (int i = 0; i < 256; i++) Grey(palette, i, 255);
  Grey(palette, 200, 100);
  Grey(palette, 7, 102);
  Grey(palette, 9, 98);  // as far as 7
  Grey(palette, 3, 101);
  byte four[4];
  Best_four(100, 100, 100, palette, four);
  EXPECT_EQ(std::vector<byte>(four, four + 4), (std::vector<byte>{200, 3, 7, 9}));
  Best_four(255, 255, 255, palette, four);
  EXPECT_EQ(std::vector<byte>(four, four + 4), (std::vector<byte>{0, 1, 2, 4}));
}

TEST_F(Colors, AllBlackPaletteGivesFiveDistinctColours) {
  Palette palette = {};
  Derive_menu_colors(palette);
  EXPECT_EQ(Menu_colors(), (std::vector<byte>{0, 3, 2, 1, 4}));
}

TEST_F(Colors, GreyRampPicksTheNearestGreys) {
  Palette palette = {};
  for (int i = 0; i < 256; i++) Grey(palette, i, 255 - i);
  Derive_menu_colors(palette);
  EXPECT_EQ(Menu_colors(), (std::vector<byte>{255, 147, 87, 0, 1}));
}

TEST_F(Colors, LightIsNeverDarkerThanDark) {
  // References set the wrong way round: the light search finds the darker grey.
  Menu_references[REF_DARK] = {200, 200, 200};
  Menu_references[REF_LIGHT] = {60, 60, 60};
  Palette palette = {};
  Grey(palette, 1, 255);
  Grey(palette, 2, 60);
  Grey(palette, 3, 200);
  Derive_menu_colors(palette);
  EXPECT_EQ(Menu_light, 3);
  EXPECT_EQ(Menu_dark, 2);
  EXPECT_EQ(Menu_trans, 4);
  EXPECT_GE(Luminance(palette[Menu_light]), Luminance(palette[Menu_dark]));
}

TEST_F(Colors, SkinGraphicsFollowTheInterfaceColours) {
  const byte drawn[] = {SKIN_LIGHT, SKIN_BLACK, SKIN_DARK, SKIN_WHITE, SKIN_TRANS, 99};
  std::memcpy(&Cursor_bitmaps[2][0][0], drawn, sizeof drawn);
  std::memcpy(Effect_sprites[8], drawn, sizeof drawn);
  std::memcpy(Menu_sprites[0], drawn, sizeof drawn);
  std::memcpy(Drive_icons[4], drawn, sizeof drawn);

  Palette palette = {};
  for (int i = 0; i < 256; i++) Grey(palette, i, 255 - i);
  Derive_menu_colors(palette);  // black 255, dark 147, light 87, white 0, trans 1
  const byte now[] = {87, 255, 147, 0, 1, 99};
  EXPECT_EQ(std::memcmp(&Cursor_bitmaps[2][0][0], now, sizeof now), 0);
  EXPECT_EQ(std::memcmp(Effect_sprites[8], now, sizeof now), 0);
  EXPECT_EQ(std::memcmp(Menu_sprites[0], now, sizeof now), 0);
  EXPECT_EQ(std::memcmp(Drive_icons[4], now, sizeof now), 0);
  EXPECT_EQ(Previous_menu_colors[0], SKIN_BLACK);

  // The same palette again: nothing moves.
  Derive_menu_colors(palette);
  EXPECT_EQ(std::memcmp(&Cursor_bitmaps[2][0][0], now, sizeof now), 0);
  // And back: the old numbers return.
  Palette skin = {};
  for (int i = 0; i < 256; i++) Grey(skin, i, 128);
  Grey(skin, SKIN_BLACK, 0);
  Grey(skin, SKIN_DARK, 108);
  Grey(skin, SKIN_LIGHT, 168);
  Grey(skin, SKIN_WHITE, 255);
  Derive_menu_colors(skin);
  EXPECT_EQ(Menu_colors(), (std::vector<byte>{0, 25, 7, 15, 1}));
  EXPECT_EQ(std::memcmp(&Cursor_bitmaps[2][0][0], drawn, sizeof drawn), 0);
}

TEST_F(Colors, SafetyColoursTakeTheLeastUsedEntries) {
  for (int i = 0; i < 256; i++) Main_page.Palette[i] = {(byte)i, (byte)i, 0};
  int counts[256];
  for (int i = 0; i < 256; i++) counts[i] = 100;
  counts[30] = 0;
  counts[10] = 0;
  counts[200] = 3;
  counts[5] = 1;
  byte pixels[4] = {10, 30, 77, 200};
  Main_page.Pixels = pixels;
  Main_page.Width = 4;
  Main_page.Height = 1;
  Put_safety_colors(counts);
  Main_page.Pixels = nullptr;
  // Chosen 30, 10, 5, 200; given black, dark, light, white lowest first.
  EXPECT_EQ(Color_distance(Main_page.Palette[5], Menu_references[REF_BLACK]), 0);
  EXPECT_EQ(Color_distance(Main_page.Palette[10], Menu_references[REF_DARK]), 0);
  EXPECT_EQ(Color_distance(Main_page.Palette[30], Menu_references[REF_LIGHT]), 0);
  EXPECT_EQ(Color_distance(Main_page.Palette[200], Menu_references[REF_WHITE]), 0);
  // Their pixels went to the nearest colour of the changed palette.
  EXPECT_EQ(pixels[0], 9);  // (10, 10, 0): 9 and 11 tie, 9 comes first
  EXPECT_EQ(pixels[1], 29);
  EXPECT_EQ(pixels[2], 77);
  EXPECT_EQ(pixels[3], 199);
}

// A palette change while a window is open: the window and the menu bar take
// the new interface colours, and the palette cells keep their own colours.
TEST_F(Colors, OpenWindowTakesTheNewInterfaceColours) {
  Headless_reset();
  Platform_init(&Headless_backend);
  Settings.Separate_colors = 0;
  Build_video_modes();
  Set_video_mode(VIDEO_MODE_640_480);
  Palette skin = {};
  for (int i = 0; i < 256; i++) skin[i] = {(byte)i, 0, (byte)i};
  Grey(skin, SKIN_BLACK, 0);
  Grey(skin, SKIN_DARK, 108);
  Grey(skin, SKIN_LIGHT, 168);
  Grey(skin, SKIN_WHITE, 255);
  std::memcpy(Main_page.Palette, skin, sizeof skin);
  Derive_menu_colors(skin);
  ASSERT_EQ(Menu_dark, SKIN_DARK);
  Fill_screen_block(0, Menu_top, Screen_width, 44, SKIN_DARK);
  Palette_offset = 0;
  Open_window(200, 100, "Test");
  ASSERT_TRUE(Window_open);
  Fill_screen_block(Window_x + 20, Window_y + 20, 4, 4, SKIN_DARK);

  // Colour 40 becomes the best dark grey.
  Grey(skin, 40, 108);
  Grey(skin, SKIN_DARK, 90);
  Derive_menu_colors(skin);
  ASSERT_EQ(Menu_dark, 40);
  Refresh_window_colors();
  EXPECT_EQ(Get_screen_pixel(Window_x + 20, Window_y + 20), 40);
  EXPECT_EQ(Get_screen_pixel(600, Saved_menu_top + 40), 40);
  // The cell of colour 25 was renumbered with the bar, then drawn again.
  EXPECT_EQ(Get_screen_pixel(255 + 8 * (SKIN_DARK / 8), Saved_menu_top + 2 + 4 * (SKIN_DARK % 8)), SKIN_DARK);
  // Nothing changed since: a second refresh leaves the screen alone.
  Derive_menu_colors(skin);
  Fill_screen_block(Window_x + 30, Window_y + 30, 2, 2, SKIN_DARK);
  Refresh_window_colors();
  EXPECT_EQ(Get_screen_pixel(Window_x + 30, Window_y + 30), SKIN_DARK);
  Close_window();
}

}  // namespace
