// The skin: the committed picture against its text sources, the loader
// through the ordinary picture loader, the sink's layout rules and the
// failure path.
#define BUILD_SKIN_NO_MAIN
#include "gui/buttons.h"
#include "tools/build_skin.cpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "files/skin.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "drawing/effects.h"
#include "drawing/paintbrush.h"
#include "files/format.h"
#include "gui/menu_bar.h"
#include "palette/color_match.h"
#include "platform/headless.h"
#include "tests/support/fixtures.h"
#include "display/status.h"

static const std::string Source_directory = std::string(VEMRA_SOURCE_DIR) + "/data/Skin/src";
static const std::string Committed_skin = std::string(VEMRA_SOURCE_DIR) + "/data/Skin/Default.png";

class Skin_test : public Files_test {
 protected:
  void SetUp() override {
    Files_test::SetUp();
    Init_paintbrush_presets();
    Clear_skin();
    Cursor_bitmaps_loaded = false;
  }
  void TearDown() override {
    Clear_skin();
    Files_test::TearDown();
  }
  // Writes an 8-bit palette PNG with the given pixels and a made-up palette.
  std::string Write_skin(const std::string& name, int width, int height, const std::vector<int>& pixels) {
    Png_layout png;
    png.Width = width;
    png.Height = height;
    png.Samples = pixels;
    png.Palette.resize(256);
    for (int i = 0; i < 256; i++) png.Palette[i] = {(byte)i, (byte)(255 - i), (byte)(i / 2)};
    std::string path = Path(name);
    EXPECT_TRUE(Write_test_png(path, png));
    return path;
  }
};

static bool Glyph_blank(int g) {
  for (int i = 0; i < GLYPH_BYTES; i++)
    if (Font[g * GLYPH_BYTES + i]) return false;
  return true;
}

static int Set_count(const byte* bytes, size_t count) {
  int n = 0;
  for (size_t i = 0; i < count; i++) n += bytes[i] != 0;
  return n;
}

// ---------------------------------------------------------------- the committed picture

TEST(Skin_picture, CommittedPictureIsWhatTheSourcesBuild) {
  Skin_image built;
  std::string error;
  ASSERT_TRUE(Build_skin_image(Source_directory, &built, &error)) << error;
  Read_png_result committed = Read_test_png(Committed_skin);
  ASSERT_TRUE(committed.Ok);
  EXPECT_EQ(committed.Width, SKIN_WIDTH);
  EXPECT_EQ(committed.Height, SKIN_HEIGHT);
  EXPECT_EQ(committed.Color_type, 3);
  EXPECT_EQ(committed.Bit_depth, 8);
  ASSERT_EQ(committed.Palette.size(), 256u);
  for (int n = 0; n < 256; n++) {
    EXPECT_EQ(committed.Palette[n].R, built.Colors[n].R) << "entry " << n;
    EXPECT_EQ(committed.Palette[n].G, built.Colors[n].G) << "entry " << n;
    EXPECT_EQ(committed.Palette[n].B, built.Colors[n].B) << "entry " << n;
  }
  ASSERT_EQ(committed.Pixels.size(), built.Pixels.size());
  int differing = 0;
  for (size_t i = 0; i < built.Pixels.size(); i++) differing += committed.Pixels[i] != built.Pixels[i];
  EXPECT_EQ(differing, 0) << "rebuild with: build_skin data/Skin/src data/Skin/Default.png";
}

TEST(Skin_picture, SourceErrorsAreReportedWithTheirLine) {
  const char* tmp = getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/vemra_skin_src_XXXXXX";
  std::vector<char> name(dir.begin(), dir.end());
  name.push_back(0);
  ASSERT_NE(mkdtemp(name.data()), nullptr);
  dir = name.data();
  struct Case {
    const char* Text;
    const char* Expected;
  } cases[] = {
      {"legend # 0\ncell drive 0\n|###|\n", ":3: art row must be |7 characters|"},
      {"cell drive 9\n", ":1: unknown area or cell number"},
      {"legend # 0\ncell drive 0\n|#######|\n", ":3: the cell ends early"},
      {"cell drive 0\n|x......|\n", ":2: character 'x' has no legend"},
      {"colour 1 2 3 4\n", ":1: unknown directive colour"},
  };
  for (const Case& c : cases) {
    std::string path = dir + "/a.txt";
    FILE* f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs(c.Text, f);
    fclose(f);
    Skin_image image;
    std::string error;
    EXPECT_FALSE(Build_skin_image(dir, &image, &error));
    EXPECT_NE(error.find(c.Expected), std::string::npos) << error;
    remove(path.c_str());
  }
  // Nothing given at all: the palette is missing first.
  Skin_image image;
  std::string error;
  EXPECT_FALSE(Build_skin_image(dir, &image, &error));
  EXPECT_EQ(error, "palette entry 0 is not given");
  rmdir(dir.c_str());
}

// ---------------------------------------------------------------- loading the shipped skin

TEST_F(Skin_test, ShippedSkinFillsEveryTableThroughThePictureLoader) {
  Skin_image built;
  std::string error;
  ASSERT_TRUE(Build_skin_image(Source_directory, &built, &error)) << error;
  auto at = [&](int x, int y) { return built.Pixels[y * built.Width + x]; };

  ASSERT_EQ(Load_skin_file(Committed_skin.c_str()), 0);
  EXPECT_TRUE(Headless_error_boxes.empty());
  EXPECT_EQ(Pixel_sink, Picture_sink);  // the previous sink is back
  EXPECT_TRUE(Cursor_bitmaps_loaded);
  EXPECT_EQ(memcmp(Default_palette, built.Colors, sizeof Default_palette), 0);

  for (int y = 0; y < MENU_HEIGHT; y++)
    for (int x = 0; x < MENU_PICTURE_WIDTH; x++)
      ASSERT_EQ(Skin_menu_image[y * MENU_PICTURE_WIDTH + x], at(x + 1, y + 1)) << x << "," << y;
  for (int k = 0; k < CURSOR_BITMAP_COUNT; k++)
    for (int y = 0; y < 15; y++)
      for (int x = 0; x < 15; x++) ASSERT_EQ(Cursor_bitmaps[k][y][x], at(1 + 16 * k + x, 61 + y));
  for (int k = 0; k < MENU_SPRITE_COUNT; k++)
    for (int y = 0; y < SPRITE_SIZE; y++)
      for (int x = 0; x < SPRITE_SIZE; x++) {
        ASSERT_EQ(Effect_sprites[k][y * SPRITE_SIZE + x], at(1 + 16 * k + x, 46 + y));
        ASSERT_EQ(Menu_sprites[k][y * SPRITE_SIZE + x], at(1 + 16 * k + x, 77 + y));
      }
  for (int k = 0; k < DRIVE_ICON_COUNT; k++)
    for (int y = 0; y < DRIVE_ICON_SIZE; y++)
      for (int x = 0; x < DRIVE_ICON_SIZE; x++)
        ASSERT_EQ(Drive_icons[k][y * DRIVE_ICON_SIZE + x], at(1 + 8 * k + x, 160 + y));
  ASSERT_NE(Logo, nullptr);
  for (int y = 0; y < LOGO_HEIGHT; y++)
    for (int x = 0; x < LOGO_WIDTH; x++) ASSERT_EQ(Logo[y * LOGO_WIDTH + x], at(1 + x, 185 + y));
  for (int g = 0; g < GLYPH_COUNT; g++)
    for (int r = 0; r < 8; r++)
      for (int c = 0; c < 8; c++) {
        byte skin = at(8 * (g % 32) + c, 242 + 8 * (g / 32) + r);
        ASSERT_EQ(Font[g * 64 + c * 8 + r] != 0, skin > 3) << "glyph " << g;
      }
  // Sieve presets as the sieve reads them: column c is bit 15 - c, and the
  // skin's two row halves change places.
  for (int k = 0; k < SIEVE_PRESET_COUNT; k++)
    for (int r = 0; r < 16; r++)
      for (int c = 0; c < 16; c++)
        ASSERT_EQ((Sieve_presets[k][r] >> (15 - c)) & 1, at(1 + 17 * k + (c + 8) % 16, 168 + r) != 0);
  Release_logo();
  EXPECT_EQ(Logo, nullptr);
}

TEST_F(Skin_test, DefaultPaletteDerivesTheInterfaceColoursTheSkinIsDrawnIn) {
  ASSERT_EQ(Load_skin_file(Committed_skin.c_str()), 0);
  // Start from other values, so that the derivation has to find them.
  Menu_black = 3, Menu_dark = 4, Menu_light = 5, Menu_white = 6, Menu_trans = 8;
  Derive_menu_colors(Default_palette);
  EXPECT_EQ(Menu_black, SKIN_BLACK);
  EXPECT_EQ(Menu_dark, SKIN_DARK);
  EXPECT_EQ(Menu_light, SKIN_LIGHT);
  EXPECT_EQ(Menu_white, SKIN_WHITE);
  EXPECT_EQ(Menu_trans, SKIN_TRANS);
  // Each reference is far nearer its own entry than any other: a palette
  // edit that breaks this shows here first.
  const Rgb references[4] = {{0, 0, 0}, {108, 108, 108}, {168, 168, 168}, {255, 255, 255}};
  const int own[4] = {SKIN_BLACK, SKIN_DARK, SKIN_LIGHT, SKIN_WHITE};
  for (int r = 0; r < 4; r++) {
    auto distance = [&](int i) {
      int dr = Default_palette[i].R - references[r].R, dg = Default_palette[i].G - references[r].G,
          db = Default_palette[i].B - references[r].B;
      return 120 * dr * dr + 236 * dg * dg + 44 * db * db;
    };
    EXPECT_EQ(distance(own[r]), 0);
    for (int i = 0; i < 256; i++)
      if (i != own[r]) { EXPECT_GT(distance(i), 0) << "entry " << i << " ties reference " << r; }
  }
}

TEST_F(Skin_test, PresetBitmapsMatchTheirKindsAndSizes) {
  ASSERT_EQ(Load_skin_file(Committed_skin.c_str()), 0);
  for (int k = 0; k < PAINTBRUSH_PRESET_COUNT; k++) {
    const Paintbrush_preset& p = Paintbrush_presets[k];
    int w = p.Width, h = p.Height, ax = w / 2, ay = h / 2, r = ax;
    float t = (float)((r + 0.41421357) * (r + 0.41421357));
    int set = 0;
    for (int l = 0; l < PRESET_CELLS; l++)
      for (int c = 0; c < PRESET_CELLS; c++) {
        bool cell = p.Bitmap[l][c] != 0;
        if (l >= h || c >= w) {
          EXPECT_FALSE(cell) << "preset " << k << " outside its size at " << c << "," << l;
          continue;
        }
        set += cell;
        bool disc = (l - ay) * (l - ay) + (c - ax) * (c - ax) < t;
        bool expected = cell;
        switch (p.Kind) {
          case DISC: expected = disc; break;
          case SQUARE: expected = true; break;
          case HORIZONTAL_BAR: expected = l == 0; break;
          case VERTICAL_BAR: expected = c == 0; break;
          case SLASH: expected = c == w - l - 1; break;
          case BACKSLASH: expected = c == l; break;
          case RANDOM:
            if (cell) expected = disc;
            break;  // a random part of the disc
          case CROSS: expected = c == l || c == h - l - 1; break;
          case PLUS: expected = c == r || l == r; break;
          case DIAMOND: expected = std::abs(c - r) + std::abs(l - r) <= r; break;
          case SIEVE_DISC: expected = disc && (c + l) % 2 == 0; break;
          case SIEVE_SQUARE: expected = (c + l) % 2 == 0; break;
          default: break;  // MISC: any drawing
        }
        EXPECT_EQ(cell, expected) << "preset " << k << " cell " << c << "," << l;
      }
    EXPECT_GT(set, 0) << "preset " << k << " is empty";
  }
}

TEST_F(Skin_test, FontHasEveryGlyphOfThePage) {
  ASSERT_EQ(Load_skin_file(Committed_skin.c_str()), 0);
  // Blank by design: NUL, space and the no-break space.
  for (int g = 0; g < GLYPH_COUNT; g++) EXPECT_EQ(Glyph_blank(g), g == 0 || g == 32 || g == 255) << "glyph " << g;
  // "±", "°" and "÷" live in the two extra rows.
  for (int g : {0xF1, 0xF8, 0xF6}) EXPECT_FALSE(Glyph_blank(g));
  // "I" is one centred stem: its middle column is ink on rows 1..5.
  for (int r = 1; r <= 5; r++) EXPECT_NE(Font['I' * 64 + 3 * 8 + r], 0) << r;
  EXPECT_EQ(Font['I' * 64 + 0 * 8 + 3], 0);
}

TEST_F(Skin_test, MenuPictureShowsEveryButtonReleasedWithItsIcon) {
  ASSERT_EQ(Load_skin_file(Committed_skin.c_str()), 0);
  Derive_menu_colors(Default_palette);
  Init_buttons();
  bool visible = Menu_visible;
  Menu_visible = false;
  // The bar takes the skin's image as it first draws.
  std::vector<byte> shipped(Skin_menu_image, Skin_menu_image + sizeof Skin_menu_image);
  // The released bevels the menu bar draws are the ones already drawn, so
  // releasing a button never changes its look.
  for (int i = 0; i < BUTTON_COUNT; i++) Draw_button_state(i, false);
  for (size_t p = 0; p < shipped.size(); p++)
    ASSERT_EQ(Menu_picture[p], shipped[p]) << "menu pixel " << p % MENU_PICTURE_WIDTH << "," << p / MENU_PICTURE_WIDTH;
  // The start icons of the mode buttons are the sprites they are repainted with.
  const struct {
    int Button, Sprite;
  } modes[] = {{2, MENU_SPRITE_FREEHAND_CONTINUOUS}, {3, MENU_SPRITE_CURVE_3}, {4, MENU_SPRITE_LINE}};
  for (const auto& m : modes) {
    const Button& b = Button_table[m.Button];
    for (int y = 0; y < SPRITE_SIZE; y++)
      for (int x = 0; x < SPRITE_SIZE; x++)
        ASSERT_EQ(Menu_picture[(b.Y + 1 + y) * MENU_PICTURE_WIDTH + b.X + 1 + x],
                  Menu_sprites[m.Sprite][y * SPRITE_SIZE + x])
            << "button " << m.Button;
  }
  // Every button but the palette area carries a drawing inside its bevel.
  for (int i = 0; i < BUTTON_COUNT; i++) {
    const Button& b = Button_table[i];
    if (b.Shape == AREA) continue;
    int drawn = 0;
    for (int y = b.Y + 1; y < b.Y + b.Height - 1; y++)
      for (int x = b.X + 1; x < b.X + b.Width - 1; x++) {
        int dx = x - b.X, dy = y - b.Y, w = b.Width - 1;
        bool inside = b.Shape == RECTANGLE || (b.Shape == UPPER_LEFT && dx + dy < w) ||
                      (b.Shape == LOWER_RIGHT && dx + dy > w);
        if (inside && Menu_picture[y * MENU_PICTURE_WIDTH + x] != Menu_light) drawn++;
      }
    EXPECT_GE(drawn, 1) << "button " << i;
  }
  Menu_visible = visible;
}

// ---------------------------------------------------------------- the sink

TEST_F(Skin_test, PixelsOutsideTheCellsChangeNothing) {
  struct Point {
    int X, Y;
  } points[] = {
      {0, 0},     {0, 20},    {255, 20},  {100, 0}, {100, 45},  // column 0, row 0, right margin, separator row
      {15, 50},   {16, 50},                                     // between effect sprites 0 and 1
      {16, 65},                                                 // between cursors 0 and 1
      {143, 50},  {130, 65},                                    // past the ninth sprite, past the eighth cursor
      {17, 100},  {5, 108},   {205, 100},                       // between presets, below the first row, past the 12th
      {8, 163},   {40, 163},                                    // between drive icons, past the fifth
      {17, 170},  {205, 170},                                   // between sieves, past the 12th
      {232, 200}, {0, 200},   {100, 241},                       // beside the logo, the font's top line
  };
  for (const Point& p : points) {
    Clear_skin();
    Skin_sink(p.X, p.Y, 200);
    Skin_sink(p.X, p.Y, 200);  // twice, for the sieve's row clearing
    bool blank = Set_count(Skin_menu_image, sizeof Skin_menu_image) == 0 &&
                 Set_count(&Cursor_bitmaps[0][0][0], sizeof Cursor_bitmaps) == 0 &&
                 Set_count(&Effect_sprites[0][0], sizeof Effect_sprites) == 0 &&
                 Set_count(&Menu_sprites[0][0], sizeof Menu_sprites) == 0 &&
                 Set_count(&Drive_icons[0][0], sizeof Drive_icons) == 0 && Logo == nullptr &&
                 Set_count(Font, sizeof Font) == 0;
    for (const Paintbrush_preset& preset : Paintbrush_presets)
      blank = blank && Set_count(&preset.Bitmap[0][0], sizeof preset.Bitmap) == 0;
    for (auto& pattern : Sieve_presets)
      for (uint16_t row : pattern) blank = blank && row == 0;
    EXPECT_TRUE(blank) << "pixel " << p.X << "," << p.Y;
  }
}

TEST_F(Skin_test, EachAreaStoresAtItsCellPosition) {
  Skin_sink(1, 1, 5);
  Skin_sink(254, 44, 6);
  EXPECT_EQ(Skin_menu_image[0], 5);
  EXPECT_EQ(Skin_menu_image[43 * MENU_PICTURE_WIDTH + 253], 6);
  Skin_sink(1 + 16 * 8 + 13, 59, 9);  // last pixel of effect sprite 8
  EXPECT_EQ(Effect_sprites[8][13 * SPRITE_SIZE + 13], 9);
  Skin_sink(15, 75, 1);  // cursor 0 is 15 wide: x 15 is its last column
  Skin_sink(1 + 16 * 7, 61, 4);
  EXPECT_EQ(Cursor_bitmaps[0][14][14], 1);
  EXPECT_EQ(Cursor_bitmaps[7][0][0], 4);
  Skin_sink(1 + 16 * 3 + 2, 77 + 5, 11);
  EXPECT_EQ(Menu_sprites[3][5 * SPRITE_SIZE + 2], 11);
  Skin_sink(1 + 17 * 11 + 15, 92 + 17 * 3 + 15, 200);  // last cell of preset 47
  EXPECT_EQ(Paintbrush_presets[47].Bitmap[15][15], 1);
  Skin_sink(1 + 8 * 4 + 6, 166, 3);
  EXPECT_EQ(Drive_icons[4][6 * DRIVE_ICON_SIZE + 6], 3);
  EXPECT_EQ(Logo, nullptr);
  Skin_sink(231, 240, 77);  // the logo is allocated by its first pixel, blank elsewhere
  ASSERT_NE(Logo, nullptr);
  EXPECT_EQ(Logo[55 * LOGO_WIDTH + 230], 77);
  EXPECT_EQ(Set_count(Logo, LOGO_WIDTH * LOGO_HEIGHT), 1);
}

TEST_F(Skin_test, MenuAndCursorPixelsKeepTheTransparentIndex) {
  Skin_sink(10, 10, SKIN_TRANS);
  Skin_sink(3, 63, SKIN_TRANS);
  EXPECT_EQ(Skin_menu_image[9 * MENU_PICTURE_WIDTH + 9], SKIN_TRANS);
  EXPECT_EQ(Cursor_bitmaps[0][2][2], SKIN_TRANS);
}

TEST_F(Skin_test, FontInkIsAboveColourThree) {
  // Glyph "A" (0x41) is at x 8, y 258 (row 2 of the font).
  Skin_sink(8 + 2, 258 + 5, 3);
  Skin_sink(8 + 3, 258 + 5, 4);
  EXPECT_EQ(Font[0x41 * 64 + 2 * 8 + 5], 0);
  EXPECT_EQ(Font[0x41 * 64 + 3 * 8 + 5], 4);
  // Column by column: the byte after (c, r) is (c, r + 1).
  Skin_sink(8 + 3, 258 + 6, 200);
  EXPECT_EQ(Font[0x41 * 64 + 3 * 8 + 6], 200);
}

TEST_F(Skin_test, GlyphCellsFollowTheFontGrid) {
  for (int g : {0, 31, 32, 191, 192, 255}) {
    Clear_skin();
    int x = 8 * (g % 32), y = 242 + 8 * (g / 32);
    Skin_sink(x, y, 9);
    Skin_sink(x + 7, y + 7, 9);
    EXPECT_EQ(Font[g * 64], 9) << g;
    EXPECT_EQ(Font[g * 64 + 63], 9) << g;
    EXPECT_EQ(Set_count(Font, sizeof Font), 2) << g;
  }
  // Glyph 191 ends at (255, 289).
  Clear_skin();
  Skin_sink(255, 289, 9);
  EXPECT_EQ(Font[191 * 64 + 7 * 8 + 7], 9);
}

TEST_F(Skin_test, SieveRowsSwapTheirHalves) {
  // Left half of every row of pattern 2 set, right half clear.
  for (int r = 0; r < 16; r++)
    for (int p = 0; p < 16; p++) Skin_sink(1 + 17 * 2 + p, 168 + r, p < 8 ? 15 : 0);
  for (int r = 0; r < 16; r++) EXPECT_EQ(Sieve_presets[2][r], 0x00FF) << r;
  Choose_sieve_preset(2);
  for (int c = 0; c < 16; c++) EXPECT_EQ(Sieve[c][5], c >= 8 ? 1 : 0) << c;
  // A row delivered again starts afresh at its left edge.
  for (int p = 0; p < 16; p++) Skin_sink(1 + 17 * 2 + p, 168, p == 15 ? 1 : 0);
  EXPECT_EQ(Sieve_presets[2][0], 0x0100);
}

// ---------------------------------------------------------------- other skins and failures

TEST_F(Skin_test, SkinOfTheOldHeightLeavesTheLastGlyphsBlank) {
  std::vector<int> pixels(256 * 290, 0);
  for (int y = 242; y < 290; y++)
    for (int x = 0; x < 256; x++) pixels[y * 256 + x] = 200;
  ASSERT_EQ(Load_skin_file(Write_skin("old.png", 256, 290, pixels).c_str()), 0);
  EXPECT_FALSE(Glyph_blank(191));
  EXPECT_TRUE(Glyph_blank(192));
  EXPECT_TRUE(Glyph_blank(255));
  EXPECT_EQ(Default_palette[10].G, 245);
}

TEST_F(Skin_test, SmallSkinFillsOnlyWhatItCovers) {
  std::vector<int> pixels(40 * 70, 30);
  ASSERT_EQ(Load_skin_file(Write_skin("small.png", 40, 70, pixels).c_str()), 0);
  EXPECT_EQ(Skin_menu_image[0], 30);
  EXPECT_EQ(Skin_menu_image[38], 30);
  EXPECT_EQ(Skin_menu_image[39], 0);        // x 40 is outside the picture
  EXPECT_EQ(Cursor_bitmaps[1][8][10], 30);  // x 27, y 69
  EXPECT_EQ(Cursor_bitmaps[1][9][0], 0);    // y 70 is outside
  EXPECT_TRUE(Glyph_blank('A'));
  EXPECT_EQ(Logo, nullptr);
}

TEST_F(Skin_test, MissingOrUnreadableSkinShowsErrorAndLeavesEverythingBlank) {
  struct Case {
    const char* Name;
    std::vector<byte> Bytes;  // empty: no file at all
  } cases[] = {
      {"missing.png", {}},
      {"garbage.png", std::vector<byte>(300, 0x5A)},
  };
  for (const Case& c : cases) {
    Clear_skin();
    Headless_reset();
    std::string path = Path(c.Name);
    if (!c.Bytes.empty()) { ASSERT_TRUE(Write_file(path, c.Bytes)); }
    EXPECT_NE(Load_skin_file(path.c_str()), 0) << c.Name;
    ASSERT_FALSE(Headless_error_boxes.empty()) << c.Name;
    EXPECT_EQ(Headless_error_boxes.back(),
              std::string("Error: Cannot load ") + c.Name + ": " +
                  (c.Bytes.empty() ? "cannot read: no such file" : "not a picture in any known format"))
        << c.Name;
    EXPECT_EQ(Pixel_sink, Picture_sink) << c.Name;
    EXPECT_FALSE(Cursor_bitmaps_loaded);
    EXPECT_EQ(Set_count(Skin_menu_image, sizeof Skin_menu_image), 0);
    EXPECT_EQ(Set_count(Font, sizeof Font), 0);
    EXPECT_EQ(Set_count(&Default_palette[0].R, sizeof Default_palette), 0);
  }
}

TEST_F(Skin_test, LoadSkinReadsTheProgramDirectory) {
  // Start-up goes on after a failed load: Load_skin returns with the box shown.
  Copy_text(Program_directory_path, (Dir + "/").c_str(), PATH_SIZE);
  Load_skin();
  ASSERT_FALSE(Headless_error_boxes.empty());
  EXPECT_EQ(Set_count(Font, sizeof Font), 0);
  // With the shipped skin beside the "program", the load succeeds.
  ASSERT_EQ(mkdir((Dir + "/Skin").c_str(), 0755), 0);
  ASSERT_TRUE(Write_file(Dir + "/Skin/Default.png", Read_file(Committed_skin)));
  Headless_reset();
  Load_skin();
  EXPECT_TRUE(Headless_error_boxes.empty());
  EXPECT_FALSE(Glyph_blank('A'));
  remove((Dir + "/Skin/Default.png").c_str());
  rmdir((Dir + "/Skin").c_str());
}

TEST_F(Skin_test, TrueColourSkinLeavesTheGraphicsEmpty) {
  Png_layout png;
  png.Width = 256;
  png.Height = 64;
  png.Color_type = 2;
  png.Samples.assign(256 * 64 * 3, 200);
  std::string path = Path("rgb.png");
  ASSERT_TRUE(Write_test_png(path, png));
  Load_skin_file(path.c_str());
  EXPECT_EQ(Set_count(Skin_menu_image, sizeof Skin_menu_image), 0);
  EXPECT_EQ(Set_count(&Cursor_bitmaps[0][0][0], sizeof Cursor_bitmaps), 0);
  EXPECT_EQ(Pixel_sink, Picture_sink);
}
