// The window toolkit driven by scripted input: gadget numbering, the hit
// test and its click rules, keys with Shift, scrollers, frames and text,
// palette marks, moving a window and what closing one puts back.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <vector>

#include "core/settings.h"
#include "display/skin_data.h"
#include "display/input.h"
#include "app/startup.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "display/view.h"
#include "gui/info_windows.h"
#include "gui/menu_bar.h"
#include "gui/window.h"
#include "palette/color_match.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "display/status.h"
#include "core/operation.h"

namespace {

// ---------------------------------------------------------------- scripted input
void Push(Platform_event e) { Headless_push_event(e); }
void Turn() { Headless_push_batch_break(); }
void Move(int x, int y) {
  Platform_event e{};
  e.Kind = EVENT_MOUSE_MOVE;
  e.X = x;
  e.Y = y;
  Push(e);
}
void Button_event(Event_kind kind, int button) {
  Platform_event e{};
  e.Kind = kind;
  e.Button = button;
  Push(e);
}
void Click(int x, int y, int button = 1) {
  Move(x, y);
  Button_event(EVENT_MOUSE_DOWN, button);
  Turn();
  Button_event(EVENT_MOUSE_UP, button);
  Turn();
}
void Key_event(Event_kind kind, int vk) {
  Platform_event e{};
  e.Kind = kind;
  e.Key = vk;
  Push(e);
}
void Press_key(int vk, bool shift = false) {
  if (shift) Key_event(EVENT_KEY_DOWN, 16);
  Key_event(EVENT_KEY_DOWN, vk);
  Turn();
  Key_event(EVENT_KEY_UP, vk);
  if (shift) Key_event(EVENT_KEY_UP, 16);
  Turn();
}

// Runs Window_event until the scripted input is used up; the gadgets it
// returned (0 left out), each with its Click_detail.
struct Hit {
  int Number, Detail;
  bool operator==(const Hit& o) const { return Number == o.Number && Detail == o.Detail; }
};
std::ostream& operator<<(std::ostream& out, const Hit& h) { return out << "{" << h.Number << "," << h.Detail << "}"; }
std::vector<Hit> Hits() {
  std::vector<Hit> hits;
  while (Headless_queued_events() > 0) {
    int n = Window_event();
    if (n != 0) hits.push_back({n, Click_detail});
  }
  return hits;
}

// The program started once headless; every test opens its own window.
class Toolkit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Headless_reset();
    Platform_init(&Headless_backend);
    Platform_create_window(640, 480, "test");
    Initialise();
  }
  void SetUp() override {
    Menu_black = 0;
    Menu_dark = 1;
    Menu_light = 2;
    Menu_white = 3;
    Settings.Gauges_scrolling_speed_Left = 10;
    Settings.Gauges_scrolling_speed_Right = 3;
    // A font whose glyph g has ink only in column 0 of row (g mod 8): text
    // positions can be read back from the screen.
    std::memset(Font, 0, sizeof Font);
    for (int g = 0; g < 256; g++) Font[g * 64 + 0 * 8 + (g % 8)] = 1;
  }
  void TearDown() override {
    if (Window_open) Close_window();
    EXPECT_EQ(Headless_queued_events(), 0) << "scripted input left over";
  }
  static byte Window_pixel_at(int x, int y) { return Get_screen_pixel(Window_x + x, Window_y + y); }
};

// Window 200 x 100 centred on 640 x 480: top-left (220, 190).
const int WX = 220, WY = 190;

TEST_F(Toolkit, InactiveButtonConsumesANumberAndIsNeverReturned) {
  Open_window(200, 100, "Gadgets");
  EXPECT_EQ(Window_x, WX);
  EXPECT_EQ(Window_y, WY);
  Add_button(10, 20, 40, 14, "A", 0, true, 'A');
  Add_button(10, 40, 40, 14, "B", 0, false, 'B');
  Add_button(10, 60, 40, 14, "C", 0, true, 'C');
  EXPECT_EQ(Gadget_count, 3);

  Click(WX + 20, WY + 45);     // on B
  Click(WX + 20, WY + 65);     // on C
  Click(WX + 20, WY + 25, 2);  // right click on A
  Press_key('B');              // B's shortcut belongs to nothing
  EXPECT_EQ(Hits(), (std::vector<Hit>{{3, 1}, {1, 2}}));
}

TEST_F(Toolkit, ClickOutsideTheWindowIsMinusOne) {
  Open_window(200, 100, "Outside");
  Add_button(10, 20, 40, 14, "A", 0, true, 'A');
  Click(WX - 1, WY + 50);
  Click(WX + 200, WY + 50);
  std::vector<Hit> hits = Hits();
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].Number, -1);
  EXPECT_EQ(hits[1].Number, -1);
}

TEST_F(Toolkit, ButtonCountsWhereverThePointerIsReleased) {
  Open_window(200, 100, "Release");
  Add_button(10, 20, 40, 14, "A", 0, true, 'A');
  Move(WX + 15, WY + 25);
  Button_event(EVENT_MOUSE_DOWN, 1);
  Turn();
  Move(WX + 150, WY + 80);
  Turn();
  Move(WX + 400, WY + 300);  // even outside the window
  Button_event(EVENT_MOUSE_UP, 1);
  Turn();
  EXPECT_EQ(Window_event(), 1);
  // The button is drawn raised again: white top-left edge.
  EXPECT_EQ(Window_pixel_at(11, 20), Menu_white);
}

TEST_F(Toolkit, ShiftPlusAShortcutIsARightClick) {
  Open_window(200, 100, "Shift");
  Add_button(10, 20, 40, 14, "A", 0, true, 'A');
  Add_button(10, 40, 40, 14, "B", 0, true, 'B');
  Add_button(10, 60, 40, 14, "b", 0, true, KEY_SHIFT | 'B');
  Press_key('A', true);
  Press_key('B', true);  // the button whose own shortcut is Shift+B wins
  Press_key('B');
  EXPECT_EQ(Hits(), (std::vector<Hit>{{1, 2}, {3, 2}, {2, 1}}));
}

TEST_F(Toolkit, ScrollerWithNothingToScrollFillsTheTrackAndIgnoresClicks) {
  Open_window(200, 130, "Scroller");
  const int WX = Window_x, WY = Window_y;
  Window_scroller* s = Add_scroller(100, 15, 100, 5, 8, 0);
  EXPECT_EQ(s->Cursor_height, 100 - 24);
  // The whole track is the cursor's colour.
  for (int y = 15 + 12; y < 15 + 100 - 12; y++) ASSERT_EQ(Window_pixel_at(105, y), Menu_light) << y;
  Click(WX + 105, WY + 20);   // up arrow
  Click(WX + 105, WY + 110);  // down arrow
  Click(WX + 105, WY + 60);   // track
  EXPECT_EQ(Hits(), std::vector<Hit>{});
  EXPECT_EQ(s->Position, 0);
}

TEST_F(Toolkit, ScrollerArrowsStepAndTheTrackJumps) {
  Open_window(200, 130, "Scroller");
  const int WX = Window_x, WY = Window_y;
  Window_scroller* s = Add_scroller(100, 15, 100, 20, 5, 0);
  EXPECT_EQ(s->Cursor_height, 5 * 76 / 20);
  Click(WX + 105, WY + 20);             // up at 0: nothing
  Click(WX + 105, WY + 110);            // down
  Click(WX + 105, WY + 15 + 100 - 13);  // bottom of the track
  EXPECT_EQ(Hits(), (std::vector<Hit>{{1, 2}, {1, 3}}));
  EXPECT_EQ(s->Position, 15);  // the last position, count - visible
  EXPECT_EQ(Scroller_value, 15);
  Click(WX + 105, WY + 15 + 12);  // top of the track
  EXPECT_EQ(Hits(), (std::vector<Hit>{{1, 3}}));
  EXPECT_EQ(s->Position, 0);
}

TEST_F(Toolkit, FramesPutEdgesAndCornersInTheirColours) {
  Open_window(200, 100, "Frames");
  Frame(10, 20, 6, 5, 10, 11, 12, 13, 14);
  EXPECT_EQ(Window_pixel_at(10, 20), 13);  // top-left corner
  EXPECT_EQ(Window_pixel_at(15, 20), 12);  // top-right
  EXPECT_EQ(Window_pixel_at(10, 24), 12);  // bottom-left
  EXPECT_EQ(Window_pixel_at(15, 24), 14);  // bottom-right
  for (int x = 11; x <= 14; x++) {
    EXPECT_EQ(Window_pixel_at(x, 20), 10);
    EXPECT_EQ(Window_pixel_at(x, 24), 11);
  }
  for (int y = 21; y <= 23; y++) {
    EXPECT_EQ(Window_pixel_at(10, y), 10);
    EXPECT_EQ(Window_pixel_at(15, y), 11);
    EXPECT_EQ(Window_pixel_at(12, y), Menu_light);  // inside untouched
  }
  // The window's own outline and title rule.
  EXPECT_EQ(Window_pixel_at(0, 0), Menu_black);
  EXPECT_EQ(Window_pixel_at(1, 1), Menu_white);
  EXPECT_EQ(Window_pixel_at(198, 98), Menu_dark);
  EXPECT_EQ(Window_pixel_at(8, 11), Menu_dark);
  EXPECT_EQ(Window_pixel_at(8, 12), Menu_white);
}

TEST_F(Toolkit, TextIsWholeCellsAndStopsAtTheScreenEdge) {
  Print_text(630, 100, "ABC", 40, 41);
  // 'A' is glyph 65: ink at column 0 of row 1.
  EXPECT_EQ(Get_screen_pixel(630, 101), 40);
  EXPECT_EQ(Get_screen_pixel(630, 100), 41);
  EXPECT_EQ(Get_screen_pixel(637, 107), 41);
  // 'B' starts at 638 and is cut at 639; 'C' is not drawn at all.
  EXPECT_EQ(Get_screen_pixel(638, 102), 40);
  EXPECT_EQ(Get_screen_pixel(639, 102), 41);
  Print_text(-4, 0, "A", 40, 41);  // left of the screen: only columns 4..7 land
  EXPECT_EQ(Get_screen_pixel(0, 1), 41);
}

TEST_F(Toolkit, ButtonLabelIsCentredAndGreyedWhenInactive) {
  Open_window(200, 100, "Labels");
  Add_button(10, 20, 40, 14, "AB", 1, true, 0xFFFF);
  Add_button(60, 20, 40, 14, "AB", 0, false, 0xFFFF);
  // x = 10 + (40 - 16 + 1) / 2 = 22, y = 20 + (14 - 7) / 2 = 23.
  EXPECT_EQ(Window_pixel_at(22, 23 + 1), Menu_black);  // 'A' ink
  EXPECT_EQ(Window_pixel_at(30, 23 + 2), Menu_black);  // 'B' ink
  EXPECT_EQ(Window_pixel_at(22, 31), Menu_dark);       // underline under 'A'
  EXPECT_EQ(Window_pixel_at(30, 31), Menu_light);
  EXPECT_EQ(Window_pixel_at(72, 23 + 1), Menu_dark);  // greyed label
  EXPECT_EQ(Window_pixel_at(9, 30), Menu_black);      // active outline
  EXPECT_EQ(Window_pixel_at(59, 30), Menu_light);     // no outline
}

TEST_F(Toolkit, PaletteMarksDrawTheRangeArrows) {
  Open_window(200, 130, "Palette");
  const int WX = Window_x, WY = Window_y;
  Window_palette* p = Add_palette(10, 20);
  auto strip = [&](int color, int col, int row) {
    return Window_pixel_at(10 + 3 + 10 * (color / 16) + col, 20 + 3 + 5 * (color % 16) + row);
  };
  Palette_marks(p, 5, 5);
  for (int r = 0; r < 5; r++) EXPECT_EQ(strip(5, 0, r), Menu_black);
  EXPECT_EQ(strip(5, 1, 0), Menu_light);
  EXPECT_EQ(strip(5, 1, 2), Menu_black);
  EXPECT_EQ(strip(5, 1, 4), Menu_light);
  EXPECT_EQ(strip(5, 2, 2), Menu_black);

  Palette_marks(p, 3, 20);
  EXPECT_EQ(strip(5, 0, 0), Menu_black);  // inside the range
  EXPECT_EQ(strip(5, 1, 2), Menu_light);
  EXPECT_EQ(strip(5, 2, 2), Menu_light);
  EXPECT_EQ(strip(3, 1, 4), Menu_black);   // the first's extra pixel
  EXPECT_EQ(strip(20, 1, 0), Menu_black);  // the last's arrow
  EXPECT_EQ(strip(20, 1, 4), Menu_light);
  EXPECT_EQ(strip(21, 0, 0), Menu_light);  // after the range: cleared
  EXPECT_EQ(strip(2, 0, 0), Menu_light);

  // Cells: colour 17 sits in the second column, second row.
  EXPECT_EQ(Window_pixel_at(10 + 16, 20 + 8), 17);
  Move(WX + 10 + 16, WY + 20 + 8);
  Turn();
  Poll_input();
  EXPECT_EQ(Palette_cell_under_pointer(p), 17);
  Move(WX + 10 + 14, WY + 20 + 8);  // on a strip
  Turn();
  Poll_input();
  EXPECT_EQ(Palette_cell_under_pointer(p), -1);
}

TEST_F(Toolkit, WaitPaletteClickTakesCellsScreenPixelsOrNothing) {
  Open_window(200, 130, "Palette");
  const int WX = Window_x, WY = Window_y;
  Window_palette* p = Add_palette(10, 20);
  Main_page.Pixels[5 * Main_page.Width + 5] = 201;
  Redraw_picture();
  Click(WX + 10 + 16, WY + 20 + 8);  // the cell of colour 17
  EXPECT_EQ(Wait_palette_click(p), 17);
  Click(WX + 100, WY + 120);  // inside the window, off the palette: ignored...
  Click(5, 5);                // ...then a pixel of the picture
  EXPECT_EQ(Wait_palette_click(p), 201);
  Click(WX + 10 + 16, WY + 20 + 8, 2);
  EXPECT_EQ(Wait_palette_click(p), -1);
  EXPECT_EQ(Cursor_shape, CURSOR_ARROW);
  Main_page.Pixels[5 * Main_page.Width + 5] = 0;
}

TEST_F(Toolkit, MovingTheWindowCarriesItsPixels) {
  Open_window(200, 100, "Move");
  Add_button(10, 20, 40, 14, "A", 0, true, 'A');
  byte corner = Window_pixel_at(1, 1);
  Move(WX + 50, WY + 5);
  Button_event(EVENT_MOUSE_DOWN, 1);
  Turn();
  Move(WX + 20, WY - 45);
  Turn();
  Button_event(EVENT_MOUSE_UP, 1);
  Turn();
  EXPECT_EQ(Hits(), std::vector<Hit>{});
  EXPECT_EQ(Window_x, WX - 30);
  EXPECT_EQ(Window_y, WY - 50);
  EXPECT_EQ(Window_pixel_at(1, 1), corner);
  Click(WX - 30 + 15, WY - 50 + 25);  // A at its new place
  EXPECT_EQ(Hits(), (std::vector<Hit>{{1, 1}}));
}

TEST_F(Toolkit, ClosingPutsTheMenuStateBackAndForgetsTheClick) {
  Menu_visible = true;
  Menu_top = Screen_height - 44;
  Cursor_shape = CURSOR_TARGET;
  Open_window(200, 100, "Close");
  EXPECT_FALSE(Menu_visible);
  EXPECT_EQ(Menu_top, Screen_height);
  EXPECT_EQ(Cursor_shape, CURSOR_ARROW);
  EXPECT_TRUE(Cursor_held);
  Add_button(10, 20, 40, 14, "A", 0, true, 'A');
  Click(WX + 15, WY + 25);
  EXPECT_EQ(Hits(), (std::vector<Hit>{{1, 1}}));
  Close_window();
  EXPECT_TRUE(Menu_visible);
  EXPECT_EQ(Menu_top, Screen_height - 44);
  EXPECT_EQ(Cursor_shape, CURSOR_TARGET);
  EXPECT_FALSE(Cursor_held);
  EXPECT_EQ(Key, 0);
  EXPECT_EQ(Mouse_buttons, 0);
  EXPECT_EQ(Window_buttons, nullptr);
}

TEST_F(Toolkit, CreditsEndWithOkEscOrO) {
  for (int key : {13, 27, (int)'O'}) {
    Press_key(key);
    Credits_window();
    EXPECT_EQ(Window_width, 260);
    EXPECT_EQ(Window_height, 172);
    EXPECT_FALSE(Window_open);
    Poll_input();  // the key's release
  }
}

TEST_F(Toolkit, PickScreenColorTakesAnyPixelAndEscCancels) {
  Open_window(200, 100, "Pick");
  Main_page.Pixels[11 * Main_page.Width + 11] = 77;  // the picture shows through
  int button = -1;
  Click(11, 11, 2);
  EXPECT_EQ(Pick_screen_color(&button), 77);
  EXPECT_EQ(button, 2);
  Press_key(27);
  Pick_screen_color(&button);
  EXPECT_EQ(button, 0);
  Poll_input();  // the Esc release
  Main_page.Pixels[11 * Main_page.Width + 11] = 0;
}

// Gadgets handed to the window's own routine by Run_ok_cancel (0 left out).
std::vector<int> Handled;
void Record_gadget(int gadget) {
  if (gadget != 0) Handled.push_back(gadget);
}

TEST_F(Toolkit, OkCancelPairTakesTheNextNumbersAndEndsTheLoop) {
  enum Ending { CLICK_OK, CLICK_CANCEL, ENTER, ESC };
  struct Case {
    Pair_order Order;
    Ending End;
    int Ok, Cancel;  // the numbers the pair gets after one button
    bool Result;
  };
  const Case cases[] = {
      {OK_FIRST, CLICK_OK, 2, 3, true},
      {OK_FIRST, ESC, 2, 3, false},
      {CANCEL_FIRST, CLICK_CANCEL, 3, 2, false},
      {CANCEL_FIRST, ENTER, 3, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.End);
    Open_window(200, 100, "Pair");
    Add_button(10, 20, 40, 14, "A", 0, true, 'A');
    Add_ok_cancel(c.Order, {130, 80, 60}, {10, 80, 50});
    EXPECT_EQ(Gadget_count, 3);
    for (Window_button* b = Window_buttons; b; b = b->Next) {
      if (b->Number == 1) continue;
      bool ok = b->Number == c.Ok;
      EXPECT_EQ(b->X, ok ? 130 : 10);
      EXPECT_EQ(b->Y, 80);
      EXPECT_EQ(b->Width, ok ? 60 : 50);
      EXPECT_EQ(b->Height, 14);
      EXPECT_EQ(b->Shortcut, ok ? KEY_ENTER : KEY_ESC);
    }
    // The labels, centred: glyph g inks column 0 of row g mod 8.
    EXPECT_EQ(Window_pixel_at(130 + (60 - 16 + 1) / 2, 83 + 'O' % 8), Menu_black);
    EXPECT_EQ(Window_pixel_at(10 + (50 - 48 + 1) / 2, 83 + 'C' % 8), Menu_black);

    Press_key('A');
    Click(WX - 5, WY + 50);  // outside
    if (c.End == CLICK_OK) Click(WX + 150, WY + 85);
    if (c.End == CLICK_CANCEL) Click(WX + 30, WY + 85);
    if (c.End == ENTER) Press_key(KEY_ENTER);
    if (c.End == ESC) Press_key(KEY_ESC);
    Handled.clear();
    EXPECT_EQ(Run_ok_cancel(c.Ok, c.Cancel, Record_gadget), c.Result);
    EXPECT_EQ(Handled, (std::vector<int>{1, -1}));
    while (Headless_queued_events() > 0) Poll_input();
    Close_window();
  }
}

TEST_F(Toolkit, WaitGadgetPassesOverNothingAndClicksOutside) {
  Open_window(200, 100, "Wait");
  Add_button(10, 20, 40, 14, "A", 0, true, 'A');
  Add_button(10, 40, 40, 14, "B", 0, true, 'B');
  Click(WX - 5, WY + 50);
  Press_key('Z');
  Click(WX + 20, WY + 45);
  EXPECT_EQ(Wait_gadget(), 2);
  while (Headless_queued_events() > 0) Poll_input();
}

}  // namespace
