// The spare page: jumping between pages with their histories, views and
// flags, the copies onto the spare page and the remap to the main palette;
// and one session through undo, redo and the page jump as a user makes it.
#include <gtest/gtest.h>

#include <cstring>

#include "core/settings.h"
#include "core/state.h"
#include "display/screen.h"
#include "display/view.h"
#include "display/input.h"
#include "history/backup.h"
#include "history/spare.h"
#include "gui/spare_window.h"
#include "files/file_selector.h"
#include "gui/window.h"
#include "palette/color_match.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "tests/support/harness.h"
#include "display/status.h"
#include "gui/page_commands.h"

extern int64_t Available_memory_override;

namespace {

class Spare : public ::testing::Test {
 protected:
  void SetUp() override {
    Headless_reset();
    Available_memory_override = 1LL << 30;
    Settings.FX_feedback = 0;
    Platform_init(&Headless_backend);
    Blank_page(&Main_page);
    Copy_text(Main_page.File_name, "main.png", PATH_SIZE);
    for (int i = 0; i < 256; i++) Main_page.Palette[i] = {(byte)i, (byte)i, (byte)i};
    Build_video_modes();
    Build_zoom_multiples();
    Set_video_mode(VIDEO_MODE_640_480);
    // The mouse (and the cursor drawn there) away from the pixels looked at.
    Reset_raw_input();
    Set_raw_mouse(600, 300);
    Mouse_x = 600;
    Mouse_y = 300;
    ASSERT_TRUE(Allocate_backup_lists(9, 640, 480));
    Default_view(&Spare_view);
    Reset_view();
    Main_modified = Spare_modified = false;
    std::memset(Excluded_colors, 0, sizeof Excluded_colors);
    for (bool& tag : Copy_tags) tag = true;
  }
  void TearDown() override {
    Free_backup_lists();
    Available_memory_override = -1;
  }
  static void Fill(Page* page, byte value) { std::memset(page->Pixels, value, (size_t)page->Width * page->Height); }
  // Gives the main page its own size, name and picture: a fresh 800 x 600
  // page of colour `value`.
  static void Load_big(byte value) {
    Copy_text(Main_page.File_name, "big.png", PATH_SIZE);
    Synchronise_main();
    ASSERT_TRUE(New_main_page(800, 600));
    Fill(&Main_page, value);
  }
};

TEST_F(Spare, JumpingTwiceReturnsToTheSamePageAndView) {
  Load_big(4);
  Backup_main_page();
  Fill(&Main_page, 5);
  Scroll_x = 100;
  Scroll_y = 50;
  Zoom_factor = 8;
  Main_modified = true;
  byte* pixels = Main_page.Pixels;
  Init_selector_memory("/tmp/");
  Copy_text(Selector_directory, "/home/", PATH_SIZE);
  List_first = 3;

  Jump_to_spare_page();
  EXPECT_STREQ(Selector_directory, "/tmp/");
  EXPECT_EQ(List_first, 0);
  EXPECT_EQ(Main_page.Width, 640);
  EXPECT_STREQ(Main_page.File_name, "main.png");
  EXPECT_EQ(Main_backups.Count, 1);
  EXPECT_FALSE(Main_modified);
  EXPECT_TRUE(Spare_modified);
  EXPECT_EQ(Scroll_x, 0);
  EXPECT_EQ(Zoom_factor, 4);
  // Limits follow the page shown.
  EXPECT_EQ(Limit_right, 639);
  EXPECT_NE(Headless_window_title.find("main.png"), std::string::npos);

  Jump_to_spare_page();
  EXPECT_EQ(Main_page.Pixels, pixels);
  EXPECT_EQ(Main_page.Width, 800);
  EXPECT_EQ(Main_backups.Count, 3);
  EXPECT_TRUE(Main_modified);
  EXPECT_FALSE(Spare_modified);
  EXPECT_EQ(Scroll_x, 100);
  EXPECT_EQ(Scroll_y, 50);
  EXPECT_EQ(Zoom_factor, 8);
  EXPECT_STREQ(Selector_directory, "/home/");
  EXPECT_EQ(List_first, 3);
  Undo();
  EXPECT_EQ(Main_page.Pixels[0], 4);
}

TEST_F(Spare, PixelsAndPaletteCopyThePictureAndTheView) {
  Load_big(7);
  Main_page.Palette[7] = {1, 2, 3};
  Scroll_x = 30;
  Scroll_y = 40;
  Saved_scroll_x = 11;
  int spare_count = Spare_backups.Count;
  EXPECT_TRUE(Copy_pixels_and_palette());
  EXPECT_TRUE(Spare_modified);
  EXPECT_EQ(Spare_backups.Count, spare_count + 1);
  EXPECT_EQ(Spare_page.Width, 800);
  EXPECT_EQ(Spare_page.Pixels[799], 7);
  EXPECT_EQ(Spare_page.Palette[7].B, 3);
  EXPECT_EQ(Spare_view.Scroll_x, 30);
  EXPECT_EQ(Spare_view.Saved_scroll_x, 0);  // not copied

  Jump_to_spare_page();
  EXPECT_EQ(Main_page.Width, 800);
  EXPECT_EQ(Scroll_x, 30);
  EXPECT_EQ(Scroll_y, 40);
  EXPECT_EQ(Main_page.Pixels[0], 7);
}

TEST_F(Spare, PixelsOnlyKeepsTheSparePalette) {
  Fill(&Main_page, 9);
  Spare_page.Palette[9] = {250, 0, 0};
  Synchronise_spare();
  EXPECT_TRUE(Copy_pixels_only());
  EXPECT_TRUE(Spare_modified);
  EXPECT_EQ(Spare_page.Pixels[0], 9);
  EXPECT_EQ(Spare_page.Palette[9].R, 250);
}

TEST_F(Spare, ShortMemoryKeepsSparePixelsButCopiesThePalette) {
  Load_big(1);
  Fill(&Spare_page, 2);
  Main_page.Palette[200] = {9, 9, 9};
  Available_memory_override = 0;
  EXPECT_FALSE(Copy_pixels_and_palette());
  EXPECT_EQ(Spare_page.Width, 640);
  EXPECT_EQ(Spare_page.Pixels[0], 2);
  EXPECT_EQ(Spare_page.Palette[200].R, 9);
  EXPECT_TRUE(Spare_modified);
}

TEST_F(Spare, SomeColorsCopyOnlyTheTaggedOnes) {
  Main_page.Palette[1] = {11, 12, 13};
  Main_page.Palette[2] = {21, 22, 23};
  for (bool& tag : Copy_tags) tag = false;
  Copy_some_colors();
  EXPECT_EQ(Spare_page.Palette[1].R, 1);
  Copy_tags[2] = true;
  Copy_some_colors();
  EXPECT_EQ(Spare_page.Palette[1].R, 1);
  EXPECT_EQ(Spare_page.Palette[2].G, 22);
  EXPECT_EQ(Spare_backups.Pages[0].Palette[2].G, 22);
  EXPECT_FALSE(Spare_modified);
}

TEST_F(Spare, RemapMovesSpareColoursToTheNearestMainColours) {
  for (int i = 0; i < 256; i++) Main_page.Palette[i] = {0, 0, 0};
  Main_page.Palette[10] = {200, 0, 0};
  Main_page.Palette[20] = {0, 200, 0};
  Main_page.Palette[30] = {0, 0, 250};
  for (int i = 0; i < 256; i++) Spare_page.Palette[i] = {0, 0, 0};
  Spare_page.Palette[1] = {190, 10, 0};   // near red
  Spare_page.Palette[2] = {0, 200, 0};    // present in both
  Spare_page.Palette[3] = {0, 0, 200};    // near blue
  Spare_page.Palette[4] = {100, 120, 0};  // green counts double
  const byte before[] = {1, 2, 3, 4, 0};
  std::memcpy(Spare_page.Pixels, before, sizeof before);
  Synchronise_spare();
  int spare_count = Spare_backups.Count;
  Copy_palette_and_remap();
  const byte after[] = {10, 20, 30, 20, 0};
  EXPECT_EQ(std::memcmp(Spare_page.Pixels, after, sizeof after), 0);
  EXPECT_EQ(Spare_page.Palette[10].R, 200);
  EXPECT_EQ(Spare_backups.Count, spare_count);  // no backup
  EXPECT_TRUE(Spare_modified);
  // Excluded colours are skipped.
  Spare_page.Palette[20] = {0, 200, 0};
  Excluded_colors[20] = true;
  Main_page.Palette[21] = {0, 150, 0};
  Remap_spare_to_main_palette();
  EXPECT_EQ(Spare_page.Pixels[1], 21);
}

TEST_F(Spare, CancelAndPaletteOnlyChoices) {
  Main_page.Palette[5] = {1, 1, 1};
  Run_copy_choice(COPY_CANCEL);
  EXPECT_EQ(Spare_page.Palette[5].R, 5);
  EXPECT_FALSE(Spare_modified);
  Run_copy_choice(COPY_PALETTE_ONLY);
  EXPECT_EQ(Spare_page.Palette[5].R, 1);
  EXPECT_TRUE(Spare_modified);
}

// The window answered by keys: its shortcuts, then the question about a
// modified spare page.
TEST_F(Spare, WindowChoicesByKey) {
  auto press = [](int key) {
    Platform_event down = {};
    down.Kind = EVENT_KEY_DOWN;
    down.Key = key;
    Headless_push_event(down);
    Headless_push_batch_break();
  };
  Main_page.Palette[5] = {1, 1, 1};
  press('P');
  Copy_to_spare_page();
  EXPECT_EQ(Spare_page.Palette[5].R, 1);
  EXPECT_TRUE(Spare_modified);
  EXPECT_FALSE(Window_open);

  Fill(&Main_page, 8);
  press('X');
  press('N');  // keep the modified spare page
  Copy_to_spare_page();
  EXPECT_EQ(Spare_page.Pixels[0], 0);
  press('X');
  press('Y');
  Copy_to_spare_page();
  EXPECT_EQ(Spare_page.Pixels[0], 8);
  EXPECT_EQ(Headless_queued_events(), 0);

  press(27);  // cancel
  Fill(&Main_page, 9);
  Copy_to_spare_page();
  EXPECT_EQ(Spare_page.Pixels[0], 8);

  // Some colors only: the tagging window, then the question.
  Main_page.Palette[6] = {60, 61, 62};
  press('C');
  press('C');  // clear every tag
  press(13);   // OK
  press('Y');
  Copy_to_spare_page();
  EXPECT_EQ(Spare_page.Palette[6].R, 6);
  EXPECT_EQ(Copy_tags[6], false);
  press('C');
  press('I');  // tag every colour
  press(13);
  press('N');  // the spare page was modified: keep it
  Copy_to_spare_page();
  EXPECT_EQ(Spare_page.Palette[6].R, 6);
  EXPECT_EQ(Copy_tags[6], true);
  Spare_modified = false;
  press('C');
  press(13);
  Copy_to_spare_page();
  EXPECT_EQ(Spare_page.Palette[6].R, 60);
  EXPECT_FALSE(Spare_modified);
  EXPECT_EQ(Headless_queued_events(), 0);
}

// A user's session: draw, undo, redo, look at the spare page and come back.
TEST_F(Spare, SessionThroughUndoRedoAndThePageJump) {
  Fill(&Spare_page, 50);
  Synchronise_spare();
  for (byte stroke = 1; stroke <= 3; stroke++) {
    ASSERT_TRUE(Backup_main_page());
    for (int x = 0; x < 10 * stroke; x++) Main_page.Pixels[x] = stroke;
  }
  EXPECT_TRUE(Main_modified);
  Undo_command();
  EXPECT_EQ(Main_page.Pixels[25], 0);
  EXPECT_EQ(Main_page.Pixels[15], 2);
  EXPECT_EQ(Get_screen_pixel(15, 0), 2);  // the view shows the state reached
  Redo_command();
  EXPECT_EQ(Main_page.Pixels[25], 3);
  EXPECT_EQ(Get_screen_pixel(25, 0), 3);

  Scroll_x = 0;
  Jump_to_spare_page();
  EXPECT_EQ(Main_page.Pixels[0], 50);
  EXPECT_EQ(Get_screen_pixel(0, 0), 50);
  EXPECT_FALSE(Main_modified);
  EXPECT_TRUE(Spare_modified);
  // An action on the spare page has its own history.
  ASSERT_TRUE(Backup_main_page());
  Main_page.Pixels[0] = 51;
  EXPECT_TRUE(Main_modified);
  Jump_to_spare_page();
  EXPECT_EQ(Main_page.Pixels[25], 3);
  EXPECT_EQ(Get_screen_pixel(25, 0), 3);
  EXPECT_TRUE(Main_modified);
  EXPECT_TRUE(Spare_modified);
  EXPECT_EQ(Spare_page.Pixels[0], 51);
  Undo();
  Undo();
  Undo();
  EXPECT_EQ(Main_page.Pixels[0], 0);
  Jump_to_spare_page();
  Undo();
  EXPECT_EQ(Main_page.Pixels[0], 50);
}

// The same through the real main loop: a freehand stroke, the undo button's
// left and right clicks, the page button, and the magnifier travelling with
// its page.
class Session : public ::testing::Test {
 protected:
  void SetUp() override { Harness_start(); }
  void TearDown() override { Harness_stop(); }
  static void Click(int button, int x, int y) {
    Harness_press(button, x, y);
    Harness_release(button);
    Harness_drain();
  }
  // A menu-bar button by its menu coordinates.
  static void Click_menu(int button, int x, int y) { Click(button, x, Menu_top + y); }
};

TEST_F(Session, DrawUndoRedoAndVisitTheSparePage) {
  ASSERT_EQ(Menu_top, 436);
  Harness_press(1, 100, 100);
  Harness_move(150, 100);
  Harness_move(200, 100);
  Harness_release(1);
  Harness_drain();
  ASSERT_EQ(Harness_picture(150, 100), Fore_color);
  EXPECT_TRUE(Main_modified);

  Click_menu(1, 218, 5);  // undo
  EXPECT_EQ(Harness_picture(150, 100), 0);
  EXPECT_EQ(Harness_screen(150, 100), 0);
  Click_menu(2, 218, 5);  // redo
  EXPECT_EQ(Harness_picture(150, 100), Fore_color);
  EXPECT_EQ(Harness_screen(150, 100), Fore_color);

  // Magnifier on in the main page.
  Click_menu(1, 145, 6);
  Click(1, 150, 100);
  ASSERT_TRUE(Magnifier_on);
  int offset_x = Magnifier_offset_x;

  Click_menu(1, 166, 23);  // jump
  EXPECT_EQ(Harness_picture(150, 100), 0);
  EXPECT_EQ(Harness_screen(150, 100), 0);
  EXPECT_FALSE(Magnifier_on);
  EXPECT_FALSE(Main_modified);
  EXPECT_TRUE(Spare_modified);
  EXPECT_EQ(Main_backups.Count, 1);

  Click_menu(1, 166, 23);  // back
  EXPECT_EQ(Harness_picture(150, 100), Fore_color);
  EXPECT_TRUE(Magnifier_on);
  EXPECT_EQ(Magnifier_offset_x, offset_x);
  EXPECT_TRUE(Main_modified);
  EXPECT_FALSE(Spare_modified);
  EXPECT_EQ(Main_backups.Count, 2);
  // The normal view is centred on the magnified area again.
  ASSERT_LT(150 - Scroll_x, Split_x);
  EXPECT_EQ(Harness_screen(150 - Scroll_x, 100 - Scroll_y), Fore_color);
}

}  // namespace
