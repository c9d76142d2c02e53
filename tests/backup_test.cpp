// Backup lists: the undo ring, page insertion under the shared memory budget,
// pages of a new size.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "core/settings.h"
#include "core/state.h"
#include "display/screen.h"
#include "display/view.h"
#include "display/input.h"
#include "history/backup.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "gui/page_commands.h"

// Fixed value Available_memory returns when not negative (platform/platform.cpp).
extern int64_t Available_memory_override;

namespace {

const int64_t PLENTY = 1LL << 30;

class Backup : public ::testing::Test {
 protected:
  void SetUp() override {
    Headless_reset();
    Available_memory_override = PLENTY;
    Screen_width = 640;
    Screen_height = 480;
    Menu_top = 436;
    Settings.FX_feedback = 0;
    Blank_page(&Main_page);
    Copy_text(Main_page.File_name, "Untitled.png", PATH_SIZE);
    Main_page.Palette[3] = {10, 20, 30};
    Main_modified = Spare_modified = false;
  }
  void TearDown() override {
    Free_backup_lists();
    Available_memory_override = -1;
  }
  // Lists of `undo_pages` + 1 entries and two pages of w x h.
  void Start(int undo_pages, int w = 8, int h = 6) { ASSERT_TRUE(Allocate_backup_lists(undo_pages + 1, w, h)); }
  // An action: backup, then every pixel becomes `value`.
  void Act(byte value) {
    ASSERT_TRUE(Backup_main_page());
    std::memset(Main_page.Pixels, value, (size_t)Main_page.Width * Main_page.Height);
  }
  static byte Shown() { return Main_page.Pixels[0]; }
  static void Check_invariants(const Backup_list& list) {
    for (int i = 0; i < list.Count; i++) { EXPECT_NE(list.Pages[i].Pixels, nullptr) << "entry " << i; }
    for (int i = list.Count; i < list.Capacity; i++) {
      EXPECT_EQ(list.Pages[i].Pixels, nullptr) << "entry " << i;
      EXPECT_EQ(list.Pages[i].Width, 0);
      EXPECT_EQ(list.Pages[i].File_format, 13);
    }
  }
};

TEST_F(Backup, StartupGivesTwoClearedPagesSharingTheHeader) {
  Start(4, 5, 3);
  EXPECT_EQ(Main_backups.Capacity, 5);
  EXPECT_EQ(Main_backups.Count, 1);
  EXPECT_EQ(Spare_backups.Count, 1);
  EXPECT_EQ(Spare_page.Width, 5);
  EXPECT_STREQ(Spare_page.File_name, "Untitled.png");
  EXPECT_EQ(Spare_page.Palette[3].G, 20);
  EXPECT_NE(Main_page.Pixels, Spare_page.Pixels);
  for (int i = 0; i < 15; i++) EXPECT_EQ(Main_page.Pixels[i] | Spare_page.Pixels[i], 0);
  EXPECT_EQ(Main_page.Pixels, Main_backups.Pages[0].Pixels);
  // No older state yet: effects read the picture itself rather than nothing.
  EXPECT_EQ(Previous_pixels, Main_page.Pixels);
  EXPECT_NE(Headless_window_title.find("Untitled.png"), std::string::npos);
}

TEST_F(Backup, OneUndoPageKeepsExactlyOneStep) {
  Start(1);
  Act(1);
  EXPECT_EQ(Main_backups.Count, 2);
  std::set<byte*> buffers = {Main_backups.Pages[0].Pixels, Main_backups.Pages[1].Pixels};
  Act(2);
  Act(3);
  EXPECT_EQ(Main_backups.Count, 2);
  // Later backups only swap the same two buffers.
  EXPECT_EQ(buffers, (std::set<byte*>{Main_backups.Pages[0].Pixels, Main_backups.Pages[1].Pixels}));
  EXPECT_EQ(Previous_pixels, Main_backups.Pages[1].Pixels);
  Undo();
  EXPECT_EQ(Shown(), 2);
  Undo();
  EXPECT_EQ(Shown(), 3);
  Check_invariants(Main_backups);
}

TEST_F(Backup, UndoAndRedoWalkARing) {
  Start(64);
  Act(1);
  Act(2);
  Act(3);
  EXPECT_EQ(Main_backups.Count, 4);
  const byte undos[] = {2, 1, 0, 3};
  for (byte expected : undos) {
    Undo();
    EXPECT_EQ(Shown(), expected);
  }
  const byte redos[] = {0, 1, 2, 3};
  for (byte expected : redos) {
    Redo();
    EXPECT_EQ(Shown(), expected);
  }
  // A new action after two undos goes in front of the state reached and
  // keeps all the others.
  Undo();
  Undo();
  Act(9);
  EXPECT_EQ(Main_backups.Count, 5);
  std::multiset<byte> states;
  for (int i = 0; i < Main_backups.Count; i++) states.insert(Main_backups.Pages[i].Pixels[0]);
  EXPECT_EQ(states, (std::multiset<byte>{0, 1, 2, 3, 9}));
  Undo();
  EXPECT_EQ(Shown(), 1);
}

TEST_F(Backup, UndoCarriesTheWholeHeader) {
  Start(8);
  Act(1);
  Main_page.Palette[3] = {200, 201, 202};
  Copy_text(Main_page.Comment, "after", COMMENT_SIZE);
  Undo();
  EXPECT_EQ(Main_page.Palette[3].R, 10);
  EXPECT_STREQ(Main_page.Comment, "");
  Redo();
  EXPECT_EQ(Main_page.Palette[3].R, 200);
  EXPECT_STREQ(Main_page.Comment, "after");
}

TEST_F(Backup, BackupSetsModifiedAndCopiesThePicture) {
  Start(8);
  Main_page.Pixels[7] = 42;
  EXPECT_TRUE(Backup_main_page());
  EXPECT_TRUE(Main_modified);
  EXPECT_EQ(Main_page.Pixels[7], 42);
  EXPECT_NE(Main_page.Pixels, Previous_pixels);
  EXPECT_EQ(Previous_pixels[7], 42);
  EXPECT_EQ(Effect_source, Previous_pixels);
  Settings.FX_feedback = 1;
  Update_derived_pointers();
  EXPECT_EQ(Effect_source, Main_page.Pixels);
}

TEST_F(Backup, DiscardingThePageShowsTheOlderOne) {
  Start(8);
  EXPECT_FALSE(Discard_current_page());  // the last page stays
  EXPECT_EQ(Main_backups.Count, 1);
  EXPECT_NE(Main_page.Pixels, nullptr);
  Act(1);
  Act(2);
  EXPECT_TRUE(Discard_current_page());
  EXPECT_EQ(Main_backups.Count, 2);
  EXPECT_EQ(Shown(), 1);
  EXPECT_EQ(Previous_pixels[0], 0);
  Check_invariants(Main_backups);
  Undo();
  EXPECT_EQ(Shown(), 0);
  Undo();
  EXPECT_EQ(Shown(), 1);
}

TEST_F(Backup, FullListsOfEqualSizeReuseTheOldestMainBuffer) {
  Start(2);
  Act(1);
  Act(2);
  ASSERT_TRUE(New_spare_page(8, 6));
  ASSERT_TRUE(New_spare_page(8, 6));
  ASSERT_EQ(Main_backups.Count, 3);
  ASSERT_EQ(Spare_backups.Count, 3);
  byte* oldest = Main_backups.Pages[2].Pixels;
  Act(3);
  EXPECT_EQ(Main_page.Pixels, oldest);
  EXPECT_EQ(Main_backups.Count, 3);
  EXPECT_EQ(Spare_backups.Count, 3);
  // Even with no memory left the reuse needs no allocation.
  Available_memory_override = 0;
  oldest = Main_backups.Pages[2].Pixels;
  Act(4);
  EXPECT_EQ(Main_page.Pixels, oldest);
  Check_invariants(Main_backups);
  Check_invariants(Spare_backups);
}

TEST_F(Backup, ShortMemoryTakesTheSparePagesOldestBackup) {
  Start(8);
  ASSERT_TRUE(New_spare_page(8, 6));
  ASSERT_TRUE(New_spare_page(8, 6));
  ASSERT_EQ(Spare_backups.Count, 3);
  byte* spare_oldest = Spare_backups.Pages[2].Pixels;
  byte* spare_page = Spare_page.Pixels;
  Available_memory_override = 0;
  Act(1);
  EXPECT_EQ(Main_page.Pixels, spare_oldest);
  EXPECT_EQ(Main_backups.Count, 2);
  EXPECT_EQ(Spare_backups.Count, 2);
  EXPECT_EQ(Spare_page.Pixels, spare_page);
  Check_invariants(Spare_backups);
  EXPECT_TRUE(Headless_error_boxes.empty());
}

TEST_F(Backup, NothingToGiveUpRefusesAndKeepsBothPages) {
  Start(1);
  // The spare's backup is of another size: it is released but cannot serve,
  // and then only the two pages in use remain.
  ASSERT_TRUE(New_spare_page(4, 4));
  ASSERT_TRUE(New_spare_page(4, 4));
  ASSERT_EQ(Spare_backups.Pages[1].Width, 4);
  Main_page.Pixels[0] = 5;
  Spare_page.Pixels[0] = 6;
  byte* main_pixels = Main_page.Pixels;
  byte* spare_pixels = Spare_page.Pixels;
  Available_memory_override = 0;
  EXPECT_FALSE(Backup_main_page());
  EXPECT_EQ(Main_backups.Count, 1);
  EXPECT_EQ(Spare_backups.Count, 1);
  EXPECT_EQ(Main_page.Pixels, main_pixels);
  EXPECT_EQ(Spare_page.Pixels, spare_pixels);
  EXPECT_EQ(Main_page.Pixels[0], 5);
  EXPECT_EQ(Spare_page.Pixels[0], 6);
  EXPECT_EQ(Spare_backups.Pages[0].Pixels, spare_pixels);
  ASSERT_EQ(Headless_error_boxes.size(), 1u);
  EXPECT_EQ(Headless_error_boxes[0], "Error: Cannot keep the picture for undo: too large for the memory");
  // Memory back: work goes on normally.
  Available_memory_override = PLENTY;
  Act(7);
  EXPECT_EQ(Main_backups.Count, 2);
}

TEST_F(Backup, BudgetRulesForNewSizes) {
  Start(8, 10, 10);  // each page costs 100 + 1342
  struct Case {
    int64_t available;
    int w, h;
    bool allowed;
  } cases[] = {
      {PLENTY, 100, 100, true},
      // S + A + 32 - o >= 2c, with S = 2 * 1442, o = 1442: A >= 2c - 1474.
      {MEMORY_RESERVE + 2 * (2000 + 1342) - 1474, 40, 50, true},
      {MEMORY_RESERVE + 2 * (2000 + 1342) - 1475, 40, 50, false},
      {PLENTY, 0, 10, false},
      {PLENTY, 10, -1, false},
  };
  for (const Case& c : cases) {
    Available_memory_override = c.available;
    EXPECT_EQ(Can_allocate_page(c.w, c.h, &Spare_backups.Pages[0]), c.allowed)
        << c.available << " " << c.w << "x" << c.h;
  }
  Available_memory_override = 0;
  EXPECT_FALSE(New_main_page(100, 100));
  EXPECT_EQ(Main_backups.Count, 1);
  EXPECT_EQ(Main_page.Width, 10);
}

TEST_F(Backup, NewMainPageKeepsTheHeaderAndClears) {
  Start(8);
  Main_page.Pixels[0] = 9;
  Copy_text(Main_page.Comment, "kept", COMMENT_SIZE);
  Synchronise_main();
  ASSERT_TRUE(New_main_page(3, 2));
  EXPECT_EQ(Main_page.Width, 3);
  EXPECT_STREQ(Main_page.Comment, "kept");
  for (int i = 0; i < 6; i++) EXPECT_EQ(Main_page.Pixels[i], 0);
  Undo();
  EXPECT_EQ(Main_page.Width, 8);
  EXPECT_EQ(Shown(), 9);
}

TEST_F(Backup, UndoingAResizeRestoresSizeAndResetsTheView) {
  Start(8, 4, 3);
  for (int i = 0; i < 12; i++) Main_page.Pixels[i] = (byte)(i + 1);
  ASSERT_TRUE(Resize_picture(6, 2));
  const byte resized[] = {1, 2, 3, 4, 0, 0, 5, 6, 7, 8, 0, 0};
  EXPECT_EQ(std::memcmp(Main_page.Pixels, resized, 12), 0);
  EXPECT_EQ(Main_backups.Count, 2);
  Scroll_x = 3;
  Scroll_y = 1;
  Magnifier_on = true;
  Undo();
  EXPECT_EQ(Main_page.Width, 4);
  EXPECT_EQ(Main_page.Height, 3);
  EXPECT_EQ(Main_page.Pixels[11], 12);
  EXPECT_EQ(Scroll_x, 0);
  EXPECT_EQ(Scroll_y, 0);
  EXPECT_FALSE(Magnifier_on);
  // The same size again leaves the view alone.
  Act(1);
  Scroll_x = 2;
  Undo();
  EXPECT_EQ(Scroll_x, 2);
}

TEST_F(Backup, TemporaryBuffersTakeSpareBackupsFirst) {
  Start(8);
  Act(1);
  ASSERT_TRUE(New_spare_page(8, 6));
  Available_memory_override = MEMORY_RESERVE + 10;
  // Fits in the budget: nothing is discarded.
  byte* small = Allocate_with_discard(10);
  ASSERT_NE(small, nullptr);
  free(small);
  EXPECT_EQ(Spare_backups.Count, 2);
  // Too big for what is free, but the budget could hold it: the fixed value
  // never grows, so everything that may go goes, then it is refused.
  EXPECT_EQ(Allocate_with_discard(20), nullptr);
  EXPECT_EQ(Spare_backups.Count, 1);
  EXPECT_EQ(Main_backups.Count, 1);
  EXPECT_EQ(Previous_pixels, Main_page.Pixels);
  EXPECT_EQ(Shown(), 1);
  // Beyond anything the pages could give up: refused before discarding.
  Available_memory_override = PLENTY;
  Act(2);
  EXPECT_EQ(Allocate_with_discard(1LL << 40), nullptr);
  EXPECT_EQ(Main_backups.Count, 2);
}

TEST_F(Backup, ResizingTheListsKeepsTheNewestStates) {
  Start(8);
  for (byte v = 1; v <= 5; v++) Act(v);
  Resize_backup_lists(2);
  EXPECT_EQ(Main_backups.Capacity, 3);
  EXPECT_EQ(Main_backups.Count, 3);
  EXPECT_EQ(Shown(), 5);
  EXPECT_EQ(Previous_pixels[0], 4);
  Check_invariants(Main_backups);
  Resize_backup_lists(10);
  EXPECT_EQ(Main_backups.Capacity, 11);
  EXPECT_EQ(Main_backups.Count, 3);
  Check_invariants(Main_backups);
  Act(6);
  EXPECT_EQ(Main_backups.Count, 4);
  Resize_backup_lists(0);
  EXPECT_EQ(Main_backups.Count, 1);
  EXPECT_EQ(Shown(), 6);
  // A list of one entry cannot take a backup without losing the page.
  EXPECT_FALSE(Backup_main_page());
  EXPECT_EQ(Shown(), 6);
}

// A large picture with many undo pages under a small budget: the pages held
// never exceed what the machine (here a virtual one) has free.
TEST_F(Backup, LargePictureStaysInsideAVirtualBudget) {
  const int side = 4096;
  const int64_t page = (int64_t)side * side;
  const int64_t total = 5 * page + MEMORY_RESERVE + 4096;
  Available_memory_override = total;
  Start(64, side, side);
  auto held = [] {
    int64_t sum = 0;
    for (const Backup_list* list : {&Main_backups, &Spare_backups})
      for (int i = 0; i < list->Count; i++) sum += (int64_t)list->Pages[i].Width * list->Pages[i].Height;
    return sum;
  };
  for (int action = 0; action < 12; action++) {
    Available_memory_override = total - held();
    ASSERT_TRUE(Backup_main_page()) << action;
    Main_page.Pixels[0] = (byte)action;
    EXPECT_LE(held(), total - MEMORY_RESERVE) << action;
  }
  // Five pages fit: the spare page and four states of the main page.
  EXPECT_EQ(Main_backups.Count, 4);
  Undo();
  EXPECT_EQ(Shown(), 10);
}

// The kill command as the user meets it, answering its boxes by key.
class Kill_command : public Backup {
 protected:
  void SetUp() override {
    Backup::SetUp();
    Platform_init(&Headless_backend);
    Reset_raw_input();
    Build_video_modes();
    Build_zoom_multiples();
    Set_video_mode(VIDEO_MODE_640_480);
    Start(8, 640, 480);
    Reset_view();
  }
  static void Press(int key) {
    Platform_event down = {};
    down.Kind = EVENT_KEY_DOWN;
    down.Key = key;
    Headless_push_event(down);
  }
};

TEST_F(Kill_command, LastPageIsRefused) {
  Main_page.Pixels[0] = 3;
  Press(13);  // OK of the warning
  Kill_page();
  EXPECT_EQ(Headless_queued_events(), 0);
  EXPECT_EQ(Main_backups.Count, 1);
  EXPECT_EQ(Main_page.Pixels[0], 3);
  EXPECT_NE(Main_page.Pixels, nullptr);
}

TEST_F(Kill_command, ConfirmationDecides) {
  Act(1);
  Act(2);
  Press('N');
  Kill_page();
  EXPECT_EQ(Main_backups.Count, 3);
  EXPECT_EQ(Shown(), 2);
  Press('Y');
  Kill_page();
  EXPECT_EQ(Headless_queued_events(), 0);
  EXPECT_EQ(Main_backups.Count, 2);
  EXPECT_EQ(Shown(), 1);
  EXPECT_EQ(Get_screen_pixel(100, 100), 1);  // away from the cursor
}

}  // namespace
