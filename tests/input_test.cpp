// Input: key-code composition, the event handler, the input turn and the
// dispatch rules of the main loop.
#include <gtest/gtest.h>

#include <string>

#include "gui/buttons.h"
#include "app/main_loop.h"
#include "core/operation.h"
#include "core/state.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "display/view.h"
#include "drawing/effects.h"
#include "drawing/paintbrush.h"
#include "gui/commands.h"
#include "gui/menu_bar.h"
#include "history/backup.h"
#include "platform/headless.h"
#include "tests/support/harness.h"
#include "display/status.h"
#include "display/hooks.h"

// Sets just the kind and the key. The drop tests also use it for EVENT_DROP_END, where the key is
// 0.
static Platform_event Key_event(Event_kind kind, int key) {
  Platform_event e;
  e.Kind = kind;
  e.Key = key;
  return e;
}

// Only the raw record: no program needed.
class Key_codes : public ::testing::Test {
 protected:
  // Raw is global, so a modifier held or a key left waiting by one test would otherwise reach the
  // next.
  void SetUp() override { Reset_raw_input(); }
};

// A key code is the key plus flags: 0x100 for Shift (16), 0x200 for Ctrl (17), 0x400 for Alt (18)
// and 0x10000 for a release. All three modifiers with key 112, which is 0x70, give 0x770. Key 222
// is the exception, as it is stored as 0xFD.
TEST_F(Key_codes, CompositionOfModifiersReleasesAndTheApostrophe) {
  struct Case {
    std::vector<int> held;  // modifier keys pressed first
    int key;
    bool release;
    int expected;
  } cases[] = {
      {{}, 'A', false, 0x41},
      {{16}, 'A', false, 0x141},
      {{17}, 'Z', false, 0x25A},
      {{18}, 'X', false, 0x458},
      {{16, 17, 18}, 112, false, 0x770},
      {{}, 'A', true, 0x10041},
      {{17}, 'Z', true, 0x1025A},
      {{}, 222, false, 0xFD},
      {{16}, 222, true, 0x101FD},
      {{}, 107, false, 107},
  };
  for (const Case& c : cases) {
    Reset_raw_input();
    for (int m : c.held) Handle_event(Key_event(EVENT_KEY_DOWN, m));
    EXPECT_EQ(Raw.Pending_key, 0) << "modifiers alone store no key";
    Handle_event(Key_event(c.release ? EVENT_KEY_UP : EVENT_KEY_DOWN, c.key));
    EXPECT_EQ(Raw.Pending_key, c.expected) << c.key;
  }
}

TEST_F(Key_codes, ModifierReleaseClearsItsFlagOnly) {
  Handle_event(Key_event(EVENT_KEY_DOWN, 16));
  Handle_event(Key_event(EVENT_KEY_DOWN, 17));
  Handle_event(Key_event(EVENT_KEY_UP, 16));
  EXPECT_EQ(Raw.Pending_key, 0);
  // Shift was let go while Ctrl stayed down, so the code carries the Ctrl flag alone.
  Handle_event(Key_event(EVENT_KEY_DOWN, 'S'));
  EXPECT_EQ(Raw.Pending_key, KEY_CTRL | 'S');
  EXPECT_EQ(Compose_key_code(222, KEY_ALT, false), KEY_ALT | 0xFD);
}

// Keys faster than the turns wait in line; a key repeating with no release
// between counts once, and a full line keeps the newest.
TEST_F(Key_codes, UntakenKeysWaitInLine) {
  for (int key : {'A', 'B', 'B', 'B'}) Handle_event(Key_event(EVENT_KEY_DOWN, key));
  Handle_event(Key_event(EVENT_KEY_UP, 'B'));
  Handle_event(Key_event(EVENT_KEY_DOWN, 'B'));
  std::vector<int> taken;
  // Pending_key is the front of the line: taking it brings up the next key, and 0 means that none
  // is left.
  for (; Raw.Pending_key; Take_pending_key()) taken.push_back(Raw.Pending_key);
  EXPECT_EQ(taken, (std::vector<int>{'A', 'B', 'B' | KEY_RELEASE, 'B'}));
  // A and B alternate because a key repeated without a release would count once. The presses are
  // more than the line holds, so the counts below come from a full one.
  for (int i = 0; i < 40; i++) Handle_event(Key_event(EVENT_KEY_DOWN, 'A' + i % 2));
  Handle_event(Key_event(EVENT_KEY_DOWN, 'Z'));
  int count = 0, last = 0;
  for (; Raw.Pending_key; Take_pending_key()) count++, last = Raw.Pending_key;
  // The extra 1 is the key in Pending_key itself, which stands in front of the queue.
  EXPECT_EQ(count, 1 + Raw_input::QUEUE_SIZE);
  EXPECT_EQ(last, 'Z');
}

// Enter (13) switches the display only while Alt (18) is down. After Alt is released, the same key
// is stored like any other.
TEST_F(Key_codes, AltEnterSwitchesTheDisplayAndStoresNoKey) {
  bool before = Display_full_screen;
  Handle_event(Key_event(EVENT_KEY_DOWN, 18));
  Handle_event(Key_event(EVENT_KEY_DOWN, 13));
  EXPECT_EQ(Raw.Pending_key, 0);
  EXPECT_NE(Display_full_screen, before);
  Handle_event(Key_event(EVENT_KEY_UP, 18));
  Handle_event(Key_event(EVENT_KEY_DOWN, 13));
  EXPECT_EQ(Raw.Pending_key, 13);
  // The mode is kept outside Raw, so the test puts it back itself.
  Display_full_screen = before;
}

// Characters wait in a line of their own: typing leaves Pending_key at 0, and an empty line gives
// 0.
TEST_F(Key_codes, TypedTextIsKeptApartFromKeyCodes) {
  Platform_event t;
  t.Kind = EVENT_TEXT;
  for (char c : std::string("a?Z")) {
    t.Text = c;
    Handle_event(t);
  }
  t.Text = '\n';  // not printable: dropped
  Handle_event(t);
  EXPECT_EQ(Raw.Pending_key, 0);
  EXPECT_EQ(Take_typed_char(), 'a');
  EXPECT_EQ(Take_typed_char(), '?');
  EXPECT_EQ(Take_typed_char(), 'Z');
  EXPECT_EQ(Take_typed_char(), 0);

  // Beyond ASCII: the text tool takes every character, the ASCII fields
  // pass over what they cannot hold.
  for (int c : {0xE9, int('b'), 0x2211}) {
    t.Text = c;
    Handle_event(t);
  }
  // 0xE9 stands first in the line but is beyond ASCII, so this call drops it and returns the 'b'
  // behind it. 0x2211 stays for the next call, which takes whole code points.
  EXPECT_EQ(Take_typed_char(), 'b');
  EXPECT_EQ(Take_typed_code_point(), 0x2211);
  EXPECT_EQ(Take_typed_code_point(), 0);
  t.Text = 0xE9;
  Handle_event(t);
  EXPECT_EQ(Take_typed_code_point(), 0xE9);
}

// The table holds all eight combinations. In a window the system cursor is hidden only when the
// program is active and the pointer is over it; in full screen the pointer's place does not
// matter, only whether the program is active.
TEST_F(Key_codes, SystemCursorShowsOnlyWhenInactiveOrOffAWindowedClientArea) {
  struct Case {
    bool full_screen, active, over;
    bool visible;
  } cases[] = {
      {false, true, true, false}, {false, true, false, true}, {false, false, true, true}, {false, false, false, true},
      {true, true, true, false},  {true, true, false, false}, {true, false, true, true},  {true, false, false, true},
  };
  bool before = Display_full_screen;
  for (const Case& c : cases) {
    Reset_raw_input();
    Display_full_screen = c.full_screen;
    Platform_event e;
    e.Kind = EVENT_POINTER_OVER;
    // The pointer event carries its yes or no in the same Active field as the activation event.
    e.Active = c.over;
    Handle_event(e);
    e.Kind = EVENT_ACTIVE;
    e.Active = c.active;
    Handle_event(e);
    EXPECT_EQ(Headless_system_cursor_visible, c.visible)
        << "full screen " << c.full_screen << " active " << c.active << " over " << c.over;
  }
  // The switch itself re-decides: leaving full screen with the pointer
  // outside the window shows the arrow.
  Reset_raw_input();
  Display_full_screen = true;
  Platform_event e;
  e.Kind = EVENT_POINTER_OVER;
  e.Active = 0;
  Handle_event(e);
  EXPECT_FALSE(Headless_system_cursor_visible);
  // No pointer event follows the switch, so the decision has to use the position remembered from
  // before.
  e.Kind = EVENT_TOGGLE_FULLSCREEN;
  Handle_event(e);
  EXPECT_FALSE(Display_full_screen);
  EXPECT_TRUE(Headless_system_cursor_visible);
  Display_full_screen = before;
  Reset_raw_input();
}

// The whole program, started headless.
class Dispatch : public ::testing::Test {
 protected:
  // Unbinds every special shortcut and every button key, so a key in these tests runs only what
  // the test itself binds to it. The turn at the end lets the program take in the pointer move
  // before the test begins.
  void SetUp() override {
    Harness_start();
    for (int& s : Special_shortcuts) s = 0;
    for (Button& b : Button_table) b.Left_shortcut = b.Right_shortcut = NO_SHORTCUT;
    Harness_move(100, 100);  // over the picture
    Harness_turns(1);
  }
  void TearDown() override { Harness_stop(false); }
};

// Count_button_run has no argument to carry a counter, so the count is a global, which the test
// sets to 0 before use.
static int Button_runs = 0;
static void Count_button_run() { Button_runs++; }
static const Command Counting_command = {NO_RECORD,  nullptr,      "Count",          COMMAND_BOTH, BUTTON_HELP,
                                         HELP_FILES, NO_OPERATION, Count_button_run, nullptr};

// Two keys pressed between turns run both, one a turn, in their order (a
// second Undo pressed while the first is drawn still undoes).
TEST_F(Dispatch, TwoKeysBetweenTurnsRunInTurn) {
  Special_shortcuts[8] = 'B';  // next background colour
  Special_shortcuts[9] = 'V';  // previous background colour
  Back_color = 10;
  Headless_push_event(Key_event(EVENT_KEY_DOWN, 'B'));
  Headless_push_event(Key_event(EVENT_KEY_DOWN, 'B'));  // its repeat counts once
  Headless_push_event(Key_event(EVENT_KEY_UP, 'B'));
  Headless_push_event(Key_event(EVENT_KEY_DOWN, 'B'));
  Headless_push_event(Key_event(EVENT_KEY_DOWN, 'V'));
  // Everything pushed before the break reaches the program in a single pump.
  Headless_push_batch_break();
  Harness_turns(1);
  EXPECT_EQ(Back_color, 11);
  Harness_turns(3);
  EXPECT_EQ(Back_color, 11);
}

// Colours are stepped modulo 256: one up from 255 is 0, and one down from 0 is 255.
TEST_F(Dispatch, ColourSteppingWraps) {
  Special_shortcuts[6] = 'N';
  Special_shortcuts[9] = 'V';
  Fore_color = 255;
  Back_color = 0;
  Harness_tap('N');
  Harness_tap('V');
  Harness_drain();
  EXPECT_EQ(Fore_color, 0);
  EXPECT_EQ(Back_color, 255);
}

TEST_F(Dispatch, SpecialShortcutBeatsAButtonAndButtonKeysRunTheButton) {
  Button_table[BUTTON_HELP].Left_command = &Counting_command;
  Button_table[BUTTON_HELP].Right_command = &Counting_command;
  Button_table[BUTTON_HELP].Left_shortcut = 'K';
  Button_table[BUTTON_HELP].Right_shortcut = KEY_SHIFT | 'K';
  // K is now both a special shortcut and the button's left key. The special one must win: the
  // colour steps and the button's command does not run.
  Special_shortcuts[8] = 'K';
  Button_runs = 0;
  Back_color = 0;
  Harness_tap('K');
  Harness_drain();
  EXPECT_EQ(Back_color, 1);
  EXPECT_EQ(Button_runs, 0);
  // Not a special shortcut: the button runs, with the mouse over the picture.
  Harness_tap(KEY_SHIFT | 'K');
  Harness_drain();
  EXPECT_EQ(Button_runs, 1);
  EXPECT_EQ(Back_color, 1);
}

// Special shortcuts 4 and 5 stand for the left and right mouse buttons, seen as 1 and 2 in
// Mouse_buttons. The button follows the key: it stays down over turns without events until the
// release of that key comes.
TEST_F(Dispatch, SimulatedClickKeyHoldsTheButtonUntilItsRelease) {
  Special_shortcuts[4] = 'C';
  Special_shortcuts[5] = KEY_SHIFT | 'C';
  Harness_key_down('C');
  Harness_turns(1);
  EXPECT_EQ(Mouse_buttons, 1);
  EXPECT_EQ(Key, 'C');
  Harness_idle(3);
  Harness_turns(3);
  EXPECT_EQ(Mouse_buttons, 1);
  Harness_key_up('C');
  Harness_turns(1);
  EXPECT_EQ(Mouse_buttons, 0);
  EXPECT_EQ(Key, 0);  // releases never reach the dispatch
  Harness_key_down(KEY_SHIFT | 'C');
  Harness_turns(1);
  EXPECT_EQ(Mouse_buttons, 2);
  Harness_key_up(KEY_SHIFT | 'C');
  Harness_turns(1);
  EXPECT_EQ(Mouse_buttons, 0);
}

// Press and release arrive together, yet each takes its own turn, so the press is not cancelled
// before the program sees it.
TEST_F(Dispatch, QuickTapInOnePumpIsNotLost) {
  Special_shortcuts[8] = 'B';
  Special_shortcuts[4] = 'C';
  Back_color = 0;
  Headless_push_event(Key_event(EVENT_KEY_DOWN, 'B'));
  Headless_push_event(Key_event(EVENT_KEY_UP, 'B'));
  Headless_push_batch_break();
  Harness_turns(3);
  EXPECT_EQ(Back_color, 1);
  // The simulated click of a quick tap still lets go of the button.
  Headless_push_event(Key_event(EVENT_KEY_DOWN, 'C'));
  Headless_push_event(Key_event(EVENT_KEY_UP, 'C'));
  Headless_push_batch_break();
  Harness_turns(1);
  // The first turn takes only the press, so the button is seen down once before the second turn
  // lets it go.
  EXPECT_EQ(Mouse_buttons, 1);
  Harness_turns(1);
  EXPECT_EQ(Mouse_buttons, 0);
}

TEST_F(Dispatch, WaitingForAButtonChangeEndsWithTheSimulatedClickRelease) {
  Special_shortcuts[4] = 'C';
  Harness_key_down('C');
  Harness_turns(1);
  // The click key puts its button in Raw.Buttons, as the mouse would. No turn runs after the key
  // is let go below, so Wait_buttons_change itself has to read that release.
  ASSERT_EQ(Raw.Buttons, 1);
  Harness_key_up('C');
  Wait_buttons_change();  // must not wait for a mouse release that never comes
  EXPECT_EQ(Mouse_buttons, 0);
}

TEST_F(Dispatch, MoveKeysStepTheMouseAndStayOnScreen) {
  Special_shortcuts[0] = 'I';  // up
  Special_shortcuts[1] = 'K';  // down
  Special_shortcuts[2] = 'J';  // left
  Special_shortcuts[3] = 'L';  // right
  Harness_tap('L');
  Harness_tap('L');
  Harness_tap('I');
  // One press moves one pixel: from 100, 100, twice right and once up gives 102, 99.
  Harness_drain();
  EXPECT_EQ(Mouse_x, 102);
  EXPECT_EQ(Mouse_y, 99);
  // In the corner, left and up have nowhere to go, and the position must stay at 0 instead of
  // turning negative.
  Harness_move(0, 0);
  Harness_tap('J');
  Harness_tap('I');
  Harness_drain();
  EXPECT_EQ(Mouse_x, 0);
  EXPECT_EQ(Mouse_y, 0);
}

// With the split at 300 and the magnified view starting at 306, columns 300 to 305 are the
// separator. A drag is kept in the view where it began: x = 500 is held at 299 when it started in
// the normal view, and x = 10 is moved up to 306 when it started in the magnifier.
TEST_F(Dispatch, DragInTheNormalViewStaysOffTheSeparatorAndTheMenu) {
  Magnifier_on = true;
  Split_x = 300;
  Magnifier_x = 306;
  Started_in_magnifier = false;
  // A depth above 0 means that an operation is under way.
  Operation_stack_depth = 1;
  Harness_move(500, 475);
  Pump_events();
  // Set once more after the pump, so that Poll_input sees an operation in progress whatever the
  // calls above did to the depth. The raw position is written by hand for the same reason.
  Operation_stack_depth = 1;
  Raw.Mouse_x = 500;
  Raw.Mouse_y = 475;
  Poll_input();
  EXPECT_EQ(Mouse_x, 299);
  EXPECT_EQ(Mouse_y, Menu_top - 1);
  Started_in_magnifier = true;
  Raw.Mouse_x = 10;
  Poll_input();
  EXPECT_EQ(Mouse_x, 306);
  // Back to no operation and no magnifier, so that the program does not end in the middle of a
  // drag.
  Operation_stack_depth = 0;
  Magnifier_on = false;
}

// A close request is turned into the key that the hook names, and the quit command then runs by
// the ordinary dispatch. When the hook gives 0 there is no key to deliver, and the request has to
// reach the command without one.
TEST_F(Dispatch, CloseRequestDeliversTheQuitKey) {
  int saved = Button_table[BUTTON_QUIT].Left_shortcut;
  Upper_hooks.Quit_shortcut_key = [] { return KEY_CTRL | 'Q'; };
  Harness_close_request();
  Pump_events();
  EXPECT_EQ(Raw.Pending_key, KEY_CTRL | 'Q');
  // Drops the key by hand; otherwise the next turn would run it and the second half would prove
  // nothing.
  Raw.Pending_key = 0;
  // Nothing bound: the request still runs the quit command.
  Upper_hooks.Quit_shortcut_key = [] { return 0; };
  Harness_close_request();
  Harness_turns(1);
  EXPECT_TRUE(Quit_requested);
  Button_table[BUTTON_QUIT].Left_shortcut = saved;
}

// Written by the Load_dropped_file hook that the drop test installs: the last path it was given
// and, below, how many times it was called.
static std::string Dropped_path;
static int Drops = 0;

// Press and release of a button in one pump, as a synthetic click or a
// touchpad tap brings them: `button` 1 left, 2 right.
static void Push_quick_click(int button, int x, int y) {
  // One event object is changed and pushed three times, so the release keeps the position and the
  // button of the press.
  Platform_event e;
  e.Kind = EVENT_MOUSE_MOVE;
  e.X = x;
  e.Y = y;
  Headless_push_event(e);
  e.Kind = EVENT_MOUSE_DOWN;
  e.Button = button;
  Headless_push_event(e);
  e.Kind = EVENT_MOUSE_UP;
  Headless_push_event(e);
  Headless_push_batch_break();
}

TEST_F(Dispatch, QuickClickInOnePumpChoosesAPaletteCellAndATool) {
  // Colour 200 is the first cell of column 25 of the palette area.
  Push_quick_click(1, PALETTE_LEFT + 8 * 25 + 2, Menu_top + 3);
  Harness_turns(3);
  EXPECT_EQ(Fore_color, 200);
  // Four pixels lower is the next cell down, colour 201, and the right button sets the background
  // colour.
  Push_quick_click(2, PALETTE_LEFT + 8 * 25 + 2, Menu_top + 7);
  Harness_turns(3);
  EXPECT_EQ(Back_color, 201);

  const Button& b = Button_table[BUTTON_EMPTY_RECTANGLES];
  // A button's place is kept relative to the menu bar, so Menu_top is added to reach the screen.
  // The click goes to its middle.
  Push_quick_click(1, b.X + b.Width / 2, Menu_top + b.Y + b.Height / 2);
  Harness_turns(3);
  EXPECT_TRUE(Button_table[BUTTON_EMPTY_RECTANGLES].Pressed);
  EXPECT_FALSE(Button_table[BUTTON_FREEHAND].Pressed);

  // Over the picture the press is seen for one turn, the release at the next.
  Push_quick_click(1, 100, 100);
  Harness_turns(1);
  EXPECT_EQ(Mouse_buttons, 1);
  Harness_turns(1);
  EXPECT_EQ(Mouse_buttons, 0);
}

// The paths of one drop come as separate events, and EVENT_DROP_END closes it. One path calls the
// hook; two call it not at all and show an error instead, so Drops stays at 1.
TEST_F(Dispatch, OneDroppedFileLoadsSeveralGiveTheError) {
  Upper_hooks.Load_dropped_file = [](const char* path) {
    Dropped_path = path;
    Drops++;
  };
  Platform_event drop;
  drop.Kind = EVENT_DROP;
  drop.Path = "/tmp/a.png";
  Headless_push_event(drop);
  Headless_push_event(Key_event(EVENT_DROP_END, 0));
  Headless_push_batch_break();
  Pump_events();
  EXPECT_EQ(Drops, 1);
  EXPECT_EQ(Dropped_path, "/tmp/a.png");

  Headless_error_boxes.clear();
  Headless_push_event(drop);
  drop.Path = "/tmp/b.png";
  Headless_push_event(drop);
  Headless_push_event(Key_event(EVENT_DROP_END, 0));
  Headless_push_batch_break();
  // Queued before the pump because the error window opens inside Pump_events and needs a key to
  // close it.
  Harness_tap(27);  // the error window
  Pump_events();
  EXPECT_EQ(Drops, 1);
  ASSERT_EQ(Headless_error_boxes.size(), 1u);
  EXPECT_EQ(Headless_error_boxes[0], "Error: Error Only one file can be dropped");
  // The hook is global and would otherwise stay for the tests that follow.
  Upper_hooks.Load_dropped_file = nullptr;
}

// A release alone gives 0. A press comes back with its modifier flags, is also left in Key, and is
// removed from Pending_key so that the main loop does not run it a second time.
TEST_F(Dispatch, WaitKeyTakesPressesOnly) {
  Harness_key_up('A');
  EXPECT_EQ(Wait_key(), 0);
  Harness_key_down(KEY_SHIFT | 'A');
  EXPECT_EQ(Wait_key(), KEY_SHIFT | 'A');
  EXPECT_EQ(Key, KEY_SHIFT | 'A');
  EXPECT_EQ(Raw.Pending_key, 0);
}

TEST_F(Dispatch, DelayWaitsOnTheClockAndIdleTurnsSleep) {
  uint32_t start = Headless_clock;
  Delay(1000);  // 182 ms
  uint32_t waited = Headless_clock - start;
  // A delay may run over, as it sleeps in steps, but must not end early; hence an exact lower
  // bound and a loose upper one.
  EXPECT_GE(waited, 182u);
  EXPECT_LT(waited, 182u + 130u);
  start = Headless_clock;
  Harness_turns(5);
  // Each turn without events costs one sleep of 20 ms, so five take exactly 100.
  EXPECT_EQ(Headless_clock - start, 5u * 20u);
}

TEST_F(Dispatch, InactiveApplicationWaitsForActivation) {
  Platform_event active;
  active.Kind = EVENT_ACTIVE;
  active.Active = 0;
  Headless_push_event(active);
  Harness_idle(4);
  active.Active = 1;
  Headless_push_event(active);
  Headless_push_batch_break();
  uint32_t start = Headless_clock;
  // This one call lasts through the whole inactive time: it sleeps 20 ms for each of the four
  // empty pumps, 80 ms together, and returns once the activation event has come.
  Pump_events();
  EXPECT_TRUE(Raw.Active);
  EXPECT_EQ(Headless_queued_events(), 0);
  EXPECT_EQ(Headless_clock - start, 4u * 20u);  // one sleep per pump while inactive
}

TEST_F(Dispatch, PlatformQuitEndsTheProcessAtOnce) {
  // GoogleTest runs the block in a child process. If Handle_event came back, the child would end
  // with 7 and not with the 0 that is expected.
  EXPECT_EXIT(
      {
        Platform_event quit;
        quit.Kind = EVENT_QUIT;
        Handle_event(quit);
        std::_Exit(7);  // not reached
      },
      ::testing::ExitedWithCode(0), "");
}

// Mouse_x, Mouse_y and Mouse_buttons change only when a turn takes in the raw state, so a turn is
// run after the press and another after the release.
TEST_F(Dispatch, TurnPublishesTheSnapshot) {
  Harness_press(1, 120, 130);
  Harness_turns(1);
  EXPECT_EQ(Mouse_x, 120);
  EXPECT_EQ(Mouse_y, 130);
  EXPECT_EQ(Mouse_buttons, 1);
  Harness_release(1);
  Harness_turns(1);
  EXPECT_EQ(Mouse_buttons, 0);
}

// The status line shows the colour under the pointer in the palette area,
// colour 0 included.
TEST_F(Dispatch, HoveringTheFirstPaletteCellNamesColourZero) {
  Palette_offset = 0;
  Harness_move(256, Menu_top + 2);
  Harness_turns(2);
  ASSERT_EQ(Button_under_pointer(), BUTTON_COLORS);
  std::vector<byte> shown(192 * 8), expected(192 * 8);
  // Must be copied before Print_status below draws over it.
  for (int y = 0; y < 8; y++) Get_screen_line(18, Status_y + y, 192, &shown[y * 192]);
  char text[64];
  const Rgb& c = Main_page.Palette[0];
  std::snprintf(text, sizeof text, "Color #0 (%d,%d,%d)", c.R, c.G, c.B);
  std::string padded = text;
  // Spaces up to 24 characters cover the rest of the area, so nothing of the older line is left in
  // the comparison.
  padded.resize(24, ' ');
  Print_status(padded.c_str(), 0);
  for (int y = 0; y < 8; y++) Get_screen_line(18, Status_y + y, 192, &expected[y * 192]);
  EXPECT_EQ(shown, expected);
}

// The actions of the special shortcuts that are wired, each reached by its
// key through the main loop.
TEST_F(Dispatch, SpecialShortcutActions) {
  struct Case {
    int index;
    void (*before)();
    bool (*after)();
  } cases[] = {
      {47,
       [] {
         Brush_width = 5;
         Brush_height = 3;
       },
       [] { return Brush_offset_x == 2 && Brush_offset_y == 1; }},
      {48, [] {}, [] { return Brush_offset_x == 0 && Brush_offset_y == 0; }},
      {49, [] {}, [] { return Brush_offset_x == 4 && Brush_offset_y == 0; }},
      {50, [] {}, [] { return Brush_offset_x == 0 && Brush_offset_y == 2; }},
      {51, [] {}, [] { return Brush_offset_x == 4 && Brush_offset_y == 2; }},
      {28, [] { Cursor_hidden = false; }, [] { return Cursor_hidden; }},
      {28, [] {}, [] { return !Cursor_hidden; }},
      {35, [] {}, [] { return Current_operation == OP_STRETCH_BRUSH; }},
      {41, [] {}, [] { return Current_operation == OP_ROTATE_BRUSH; }},
      {30, [] {}, [] { return Current_operation == OP_CONTINUOUS_DRAW; }},
      {45, [] { Zoom_factor = 4; }, [] { return Zoom_factor == 5; }},
      {46, [] {}, [] { return Zoom_factor == 4; }},
      {7, [] { Fore_color = 0; }, [] { return Fore_color == 255; }},
      {8, [] { Back_color = 255; }, [] { return Back_color == 0; }},
  };
  for (const Case& c : cases) {
    for (int& s : Special_shortcuts) s = 0;
    Special_shortcuts[c.index] = KEY_CTRL | 'J';
    c.before();
    Harness_tap(KEY_CTRL | 'J');
    Harness_drain();
    EXPECT_TRUE(c.after()) << "special shortcut " << c.index;
  }
  // The brush size stays what the test set; put the real one back.
  Brush_width = Brush_height = 1;
  Brush_offset_x = Brush_offset_y = 0;
}

// Scrolling by key: an eighth of the screen, a quarter faster, one pixel
// slower; with the magnifier on, a quarter of the magnified area, a half
// faster, one picture pixel slower.
TEST_F(Dispatch, ScrollShortcutsStepByTheirAmounts) {
  // The page must be much larger than the screen, so that a start at 1000 leaves room to scroll
  // both ways without meeting an edge.
  ASSERT_TRUE(New_main_page(4000, 4000));
  struct Case {
    int index;
    int dx, dy;  // in eighths of the screen or quarters of the magnified area; 0 with `pixel`
    bool faster, slower;
  } cases[] = {
      {17, 0, 1, false, false}, {16, 0, -1, false, false}, {19, 1, 0, false, false}, {18, -1, 0, false, false},
      {21, 0, 1, true, false},  {20, 0, -1, true, false},  {23, 1, 0, true, false},  {22, -1, 0, true, false},
      {25, 0, 1, false, true},  {24, 0, -1, false, true},  {27, 1, 0, false, true},  {26, -1, 0, false, true},
  };
  for (bool magnifier : {false, true}) {
    if (magnifier) {
      Hide_cursor();
      Magnifier_on_at(100, 100);
      Show_cursor();
      ASSERT_TRUE(Magnifier_on);
    }
    for (const Case& c : cases) {
      for (int& s : Special_shortcuts) s = 0;
      Special_shortcuts[c.index] = KEY_CTRL | 'J';
      // The same table serves both passes; only the offsets that are watched and the size that the
      // step comes from differ.
      int* x = magnifier ? &Magnifier_offset_x : &Scroll_x;
      int* y = magnifier ? &Magnifier_offset_y : &Scroll_y;
      *x = *y = 1000;
      // A shift of 3 divides by 8, of 2 by 4, of 1 by 2. A screen 640 wide would scroll by 80, or
      // by 160 when faster.
      int step_x = magnifier ? Magnifier_width >> (c.faster ? 1 : 2) : Screen_width >> (c.faster ? 2 : 3);
      int step_y = magnifier ? Magnifier_height >> (c.faster ? 1 : 2) : Screen_height >> (c.faster ? 2 : 3);
      if (c.slower) step_x = step_y = 1;
      Harness_tap(KEY_CTRL | 'J');
      Harness_drain();
      EXPECT_EQ(*x, 1000 + c.dx * step_x) << "shortcut " << c.index << " magnifier " << magnifier;
      EXPECT_EQ(*y, 1000 + c.dy * step_y) << "shortcut " << c.index << " magnifier " << magnifier;
    }
  }
  Hide_cursor();
  Magnifier_off();
  Show_cursor();
}

// "Exclude colors menu" and the effect menus open their windows; Escape
// cancels them and leaves the effects, the picture and the screen as they
// were, with the drawing-modes button in step.
TEST_F(Dispatch, EffectMenuShortcutsOpenTheirWindowsAndEscapeCancels) {
  const int menus[] = {52, 54, 56, 58, 60, 62, 64, 66, 68, 71};
  // Starts at 6 because 0 to 5 move the pointer and simulate the mouse buttons. From there on, a
  // shortcut needs either a function to run or an operation to start.
  for (int index = 6; index < SPECIAL_SHORTCUT_COUNT; index++)
    EXPECT_TRUE(Special_command(index)->Run || Special_command(index)->Operation != NO_OPERATION)
        << "special shortcut " << index << " does nothing";
  Harness_turns(2);
  // Copies the screen above the menu bar, for comparison after each window has closed.
  std::vector<byte> screen(Screen_buffer, Screen_buffer + Screen_width * Menu_top);
  int operation = Current_operation;
  for (int index : menus) {
    for (int& s : Special_shortcuts) s = 0;
    Special_shortcuts[index] = KEY_SHIFT | 'J';
    int flips = Headless_flips;
    Harness_tap(KEY_SHIFT | 'J');
    // Queued right behind the shortcut, so the window finds its Escape waiting as soon as it reads
    // the keyboard.
    Harness_tap(27);
    Harness_drain();
    Harness_turns(1);
    // At least two flips must have happened since the tap. Without this check, a shortcut that did
    // nothing would pass all the checks below.
    EXPECT_GT(Headless_flips, flips + 1) << "shortcut " << index << " showed nothing";
    EXPECT_TRUE(Headless_error_boxes.empty()) << index;
    EXPECT_EQ(Current_operation, operation) << index;
    EXPECT_FALSE(Any_drawing_effect_on()) << index;
    EXPECT_FALSE(Main_modified) << index;
    EXPECT_TRUE(std::equal(screen.begin(), screen.end(), Screen_buffer)) << "shortcut " << index << " left a trace";
  }
}

// More wired actions, each reached by its key through the main loop.
TEST_F(Dispatch, PaintbrushBrushAndEffectShortcuts) {
  struct Case {
    int index;
    void (*before)();
    bool (*after)();
  } cases[] = {
      {11, [] { Set_paintbrush_size(3, 3); }, [] { return Paintbrush_width == 5 && Paintbrush_height == 5; }},
      {10, [] {}, [] { return Paintbrush_width == 3 && Paintbrush_height == 3; }},
      {29, [] { Paintbrush_shape = 3; }, [] { return Paintbrush_shape == DISC && Paintbrush_width == 1; }},
      {53, [] {}, [] { return Shade_on; }},
      {53, [] {}, [] { return !Shade_on; }},
      {70, [] {}, [] { return Tiling_on; }},
      {69, [] {}, [] { return Smear_on && !Tiling_on; }},
      {69, [] {}, [] { return !Any_drawing_effect_on(); }},
      {44, [] { Sieve[0][0] = 1; }, [] { return Sieve[0][0] == 0; }},
  };
  for (const Case& c : cases) {
    for (int& s : Special_shortcuts) s = 0;
    Special_shortcuts[c.index] = KEY_ALT | 'J';
    c.before();
    Harness_tap(KEY_ALT | 'J');
    Harness_drain();
    EXPECT_TRUE(c.after()) << "special shortcut " << c.index;
  }
}

// Nobody below the menu bar redraws it: after the turn in which a shortcut
// changed an effect or the paintbrush, the bar shows the change itself.
TEST_F(Dispatch, TheMenuBarFollowsWhatTheShortcutsChanged) {
  const Button& modes = Button_table[BUTTON_DRAWING_MODES];
  // Reads the top left pixel of the button's edge, which is dark while the button is pressed and
  // white when it is not.
  auto modes_bevel = [&] { return Menu_picture[modes.Y * MENU_PICTURE_WIDTH + modes.X]; };
  auto modes_on_screen = [&] { return Get_screen_pixel(modes.X, Menu_top + modes.Y); };
  auto indicator_shown = [] {
    byte image[SPRITE_SIZE * SPRITE_SIZE];
    // Draws the image that fits the current paintbrush, then looks for it at column 1, row 2 of
    // the menu bar.
    Paintbrush_indicator_image(image);
    for (int l = 0; l < SPRITE_SIZE; l++)
      for (int c = 0; c < SPRITE_SIZE; c++)
        if (Menu_picture[(2 + l) * MENU_PICTURE_WIDTH + 1 + c] != image[l * SPRITE_SIZE + c] ||
            Get_screen_pixel(1 + c, Menu_top + 2 + l) != image[l * SPRITE_SIZE + c])
          return false;
    return true;
  };
  // 53 and 61 each switch an effect on and off. The button stays down after the second 53, as the
  // effect of 61 is still on, and comes up only when that one goes too. The paintbrush shortcuts
  // after them leave it up.
  struct Case {
    int index;
    bool modes_pressed;
  } cases[] = {{53, true}, {61, true}, {53, true}, {61, false}, {11, false}, {11, false}, {10, false}};
  Harness_turns(2);
  ASSERT_EQ(modes_bevel(), Menu_white);
  const int start_width = Paintbrush_width;
  for (const Case& c : cases) {
    for (int& s : Special_shortcuts) s = 0;
    Special_shortcuts[c.index] = KEY_ALT | 'J';
    Harness_tap(KEY_ALT | 'J');
    Harness_drain();
    Harness_turns(1);
    byte want = c.modes_pressed ? Menu_dark : Menu_white;
    EXPECT_EQ(modes_bevel(), want) << "special shortcut " << c.index;
    EXPECT_EQ(modes_on_screen(), want) << "special shortcut " << c.index;
    EXPECT_TRUE(indicator_shown()) << "special shortcut " << c.index;
  }
  // indicator_shown compares with the current paintbrush, so it would also pass if the size had
  // never changed. This shows that the shortcuts really did change it.
  EXPECT_GT(Paintbrush_width, start_width) << "the paintbrush grew twice and shrank once";
}
