// ctest-labels: monkey
// Random input: seeded random scripts of mouse moves, clicks, drags, keys and
// typed text, run through the real main loop on the headless backend.  None
// may crash, trip a sanitizer or take over 10 s for one step, and when a
// script ends (every window closed, the gesture ended, the mouse on the
// menu bar) the screen must look as a fresh redraw of the picture and the
// menu bar draws it: anything else is a leftover.  tools/test.sh runs it in
// the sanitizer build.
//
// A failing seed prints its steps in the script language of docs/script.md;
// VEMRA_MONKEY_STEPS=N makes every script N steps long (the first N steps
// of a longer script are those of the shorter).
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/main_loop.h"
#include "core/operation.h"
#include "core/state.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "display/view.h"
#include "gui/file_commands.h"
#include "gui/file_selector_window.h"
#include "gui/menu_bar.h"
#include "gui/shortcuts.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "tests/support/harness.h"
#include "platform/hooks.h"

namespace {

const int STEPS_PER_SCRIPT = 2500;
const int STEP_LIMIT_SECONDS = 10;
// Escape and Return taps that may be needed to close what a script left open.
const int UNWIND_LIMIT = 60;

// The file selector can reach, delete and overwrite files anywhere: here
// it is always cancelled at once (the quick save and the reload stay, on
// the page's file in the scratch directory).
bool No_palette_selector(bool) { return false; }
bool No_animation_selector() { return false; }

bool No_file_selector(bool save_mode, bool brush) {
  if (!brush) Release_button(save_mode ? 25 : 26);
  return false;
}

enum Step_kind { STEP_MOVE, STEP_PRESS, STEP_RELEASE, STEP_KEY, STEP_TYPE, STEP_IDLE };

struct Step {
  Step_kind Kind;
  int X, Y;    // move, press
  int Button;  // press, release: 1 left, 2 right
  int Key;     // key: code with modifier bits; type: the key of the character
  char Text;   // type
};

// The script language's form of a step, for the report.
std::string Describe(const Step& s) {
  char line[64];
  const char* button = s.Button == 2 ? "right" : "left";
  switch (s.Kind) {
    case STEP_MOVE: snprintf(line, sizeof line, "move %d %d", s.X, s.Y); break;
    case STEP_PRESS: snprintf(line, sizeof line, "move %d %d\npress %s", s.X, s.Y, button); break;
    case STEP_RELEASE: snprintf(line, sizeof line, "release %s", button); break;
    case STEP_KEY:
      snprintf(line, sizeof line, "key %s%s%s#%d", (s.Key & KEY_SHIFT) ? "Shift+" : "",
               (s.Key & KEY_CTRL) ? "Ctrl+" : "", (s.Key & KEY_ALT) ? "Alt+" : "", s.Key & 0xFF);
      break;
    case STEP_TYPE: snprintf(line, sizeof line, "type %c", s.Text); break;
    case STEP_IDLE: snprintf(line, sizeof line, "idle %d", s.X); break;
  }
  return line;
}

// The program's own generator would change what the tools draw; this one
// is the script's.
struct Random_source {
  uint64_t State;
  int Below(int n) {
    State = State * 6364136223846793005ULL + 1442695040888963407ULL;
    return int((State >> 33) % uint64_t(n));
  }
};

// Keys worth pressing: every bound shortcut, plus the keys windows answer.
std::vector<int> Candidate_keys() {
  std::vector<int> keys;
  for (int i = 0; i < SHORTCUT_COUNT; i++)
    if (int key = Shortcut_destination(i)) keys.push_back(key);
  const int plain[] = {KEY_ENTER,   KEY_ESC,       KEY_SPACE, KEY_TAB,  KEY_BACKSPACE, KEY_DELETE,
                       KEY_LEFT,    KEY_RIGHT,     KEY_UP,    KEY_DOWN, KEY_HOME,      KEY_END,
                       KEY_PAGE_UP, KEY_PAGE_DOWN, 'Y',       'N',      'D',           'S'};
  for (int key : plain) keys.push_back(key);
  return keys;
}

std::vector<Step> Make_script(uint64_t seed, int count) {
  Random_source random{seed * 2654435761ULL + 1};
  std::vector<int> keys = Candidate_keys();
  const char typed[] = "abcxyz0123456789 .-ABC";
  std::vector<Step> steps;
  int x = 320, y = 200;
  auto point = [&](bool menu) {
    x = random.Below(Screen_width);
    y = menu ? Menu_top + random.Below(Screen_height - Menu_top) : random.Below(Menu_top);
  };
  auto move_near = [&]() {
    x += random.Below(81) - 40;
    y += random.Below(81) - 40;
    x = x < 0 ? 0 : x >= Screen_width ? Screen_width - 1 : x;
    y = y < 0 ? 0 : y >= Screen_height ? Screen_height - 1 : y;
  };
  while ((int)steps.size() < count) {
    Step s = {STEP_IDLE, 1, 0, 1, 0, 0};
    int roll = random.Below(100);
    if (roll < 25) {
      // Mostly short moves, as a hand makes them; sometimes a jump.
      if (random.Below(4) == 0) point(random.Below(3) == 0);
      else move_near();
      s = {STEP_MOVE, x, y, 0, 0, 0};
    } else if (roll < 55) {
      // A click or a drag with either button, mostly on the picture.
      int button = 1 + random.Below(2);
      if (random.Below(2) == 0) point(random.Below(5) == 0);
      steps.push_back({STEP_PRESS, x, y, button, 0, 0});
      for (int n = random.Below(6); n > 0; n--) {
        move_near();
        steps.push_back({STEP_MOVE, x, y, 0, 0, 0});
      }
      s = {STEP_RELEASE, 0, 0, button, 0, 0};
    } else if (roll < 75) {
      // Windows close with Escape or Return; every other key as often as any.
      int pick = random.Below((int)keys.size() + 8);
      s = {STEP_KEY, 0, 0, 0, pick >= (int)keys.size() ? (pick % 2 ? int(KEY_ESC) : int(KEY_ENTER)) : keys[pick], 0};
    } else if (roll < 85) {
      char c = typed[random.Below(sizeof typed - 1)];
      int key = c >= 'a' && c <= 'z'   ? c - 32
                : c >= 'A' && c <= 'Z' ? c | KEY_SHIFT
                : c == ' '             ? int(KEY_SPACE)
                : c == '.'             ? int(KEY_PERIOD)
                : c == '-'             ? int(KEY_MINUS)
                                       : int(c);
      s = {STEP_TYPE, 0, 0, 0, key, c};
    } else {
      s.X = 1 + random.Below(3);
    }
    steps.push_back(s);
  }
  return steps;
}

// ---------------------------------------------------------------- the run
// The program asks for input when the queue is empty: the next step is fed
// then, so a step lasts from the pump that takes it to the pump that asks
// again, whatever loop (main loop or window) is asking.
const std::vector<Step>* Steps;
size_t Next_step;
int Unwinds;
std::atomic<int64_t> Last_pump_ms;
std::atomic<int> Current_step;
bool (*Headless_next_event)(Platform_event*);

int64_t Now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool Watched_next_event(Platform_event* event) {
  Last_pump_ms = Now_ms();
  return Headless_next_event(event);
}

int Current_seed;

// With VEMRA_MONKEY_SHOT=PREFIX, the screen of a failing script goes to
// PREFIX<seed><suffix>.ppm (`rgb`, or the screen as it is).
void Save_screen(const char* suffix = "", std::vector<unsigned char> rgb = {}) {
  const char* prefix = std::getenv("VEMRA_MONKEY_SHOT");
  if (!prefix || (rgb.empty() && !Screen_rgb(&rgb))) return;
  std::string name = prefix + std::to_string(Current_seed) + suffix + ".ppm";
  if (FILE* f = std::fopen(name.c_str(), "wb")) {
    std::fprintf(f, "P6 %d %d 255\n", Screen_width, Screen_height);
    std::fwrite(rgb.data(), 1, rgb.size(), f);
    std::fclose(f);
  }
}

void Report_steps(const char* why) {
  std::fprintf(stderr, "monkey: seed %d: %s at step %d; the script up to there:\n", Current_seed, why,
               Current_step.load());
  std::fprintf(stderr,
               "# operation %d, depth %d, screen %dx%d, menu %s, magnifier %s (x%d), scroll %d,%d, "
               "picture %dx%d\n",
               Current_operation, Operation_stack_depth, Screen_width, Screen_height, Menu_visible ? "on" : "off",
               Magnifier_on ? "on" : "off", Zoom_factor, Scroll_x, Scroll_y, Main_page.Width, Main_page.Height);
  size_t last = Next_step < Steps->size() ? Next_step : Steps->size();
  for (size_t i = 0; i < last; i++) std::fprintf(stderr, "%s\n", Describe((*Steps)[i]).c_str());
  std::fflush(stderr);
}

void Push_step(const Step& s) {
  switch (s.Kind) {
    case STEP_MOVE: Harness_move(s.X, s.Y); break;
    case STEP_PRESS: Harness_press(s.Button, s.X, s.Y); break;
    case STEP_RELEASE: Harness_release(s.Button); break;
    case STEP_KEY: Harness_tap(s.Key); break;
    case STEP_TYPE: Harness_key_typed(s.Key, s.Text); break;
    case STEP_IDLE: Harness_idle(s.X); break;
  }
}

// Out of input: the next step, or after the last one whatever closes a
// window (both buttons released, then Escape or Return).
void Feed() {
  if (Next_step < Steps->size()) {
    Current_step = (int)Next_step;
    Push_step((*Steps)[Next_step++]);
    return;
  }
  if (++Unwinds > UNWIND_LIMIT) {
    Report_steps("a window closes neither with Escape nor with Return");
    Save_screen();
    std::_Exit(5);
  }
  Harness_release(1);
  Harness_release(2);
  // Windows without Cancel close with Return.
  Harness_tap(Unwinds % 2 ? KEY_ESC : KEY_ENTER);
}

void Watchdog(std::atomic<bool>* done) {
  while (!*done) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (Now_ms() - Last_pump_ms > STEP_LIMIT_SECONDS * 1000) {
      Report_steps("a step took over 10 s");
      std::_Exit(6);
    }
  }
}

// The screen as the user sees it (red, green, blue through the display
// palette): a stale index of a colour that looks the same is no leftover.
std::vector<unsigned char> Seen_screen() {
  std::vector<unsigned char> rgb;
  Screen_rgb(&rgb);
  return rgb;
}

// Runs the script of `seed` in a freshly started program and checks what it
// left.  Saves (the quit window offers one) land in a scratch directory.
void Run_monkey(int seed, int count) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  std::string work = Harness_temporary_directory();
  ASSERT_EQ(chdir(work.c_str()), 0);
  Harness_start();
  Choose_file = No_file_selector;
  Choose_palette = No_palette_selector;
  Choose_animation = No_animation_selector;
  std::vector<Step> steps = Make_script((uint64_t)seed, count);
  Current_seed = seed;
  Steps = &steps;
  Next_step = 0;
  Unwinds = 0;
  Headless_next_event = Headless_backend.Next_event;
  Headless_backend.Next_event = Watched_next_event;
  Platform_hooks.Headless_out_of_input = Feed;
  Headless_empty_pump_limit = 0;
  Last_pump_ms = Now_ms();
  std::atomic<bool> done(false);
  std::thread watchdog(Watchdog, &done);

  // The quit command may end the loop; the run goes on as if the user had
  // stayed, since only the steps matter here.
  while (Next_step < steps.size() || Headless_queued_events() > 0) {
    Main_loop_turn();
    Quit_requested = false;
  }
  // Back in the main loop with every window closed: end the gesture (a
  // tool's key does), rest the mouse on the menu bar.
  Platform_hooks.Headless_out_of_input = [] {};
  Harness_release(1);
  Harness_release(2);
  Harness_tap(Button_table[2].Left_shortcut);
  Harness_move(Screen_width - 4, Screen_height - 4);
  Harness_idle(2);
  Harness_drain();
  Quit_requested = false;
  done = true;
  watchdog.join();
  Headless_backend.Next_event = Headless_next_event;

  EXPECT_EQ(Operation_stack_depth, 0) << "seed " << seed << ": a gesture is still going on";
  Hide_cursor();
  std::vector<unsigned char> shown = Seen_screen();
  Redraw_picture();
  Draw_menu_bar();
  std::vector<unsigned char> fresh = Seen_screen();
  Show_cursor();
  int wrong = 0, first_x = -1, first_y = -1;
  for (size_t i = 0; i < shown.size(); i += 3)
    if (memcmp(&shown[i], &fresh[i], 3) != 0 && wrong++ == 0) {
      first_x = int(i / 3 % Screen_width);
      first_y = int(i / 3 / Screen_width);
    }
  if (wrong) {
    Report_steps("leftovers on the screen");
    Save_screen("", shown);
    Save_screen("-redrawn", fresh);
  }
  EXPECT_EQ(wrong, 0) << "seed " << seed << ": pixels that a redraw changes; the first at " << first_x << ","
                      << first_y;

  Harness_stop(false);
  Choose_file = Run_file_selector;
  Choose_palette = Run_palette_selector;
  Choose_animation = Run_animation_selector;
  ASSERT_EQ(chdir(cwd), 0);
  std::string command = "rm -rf '" + work + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
}

int Steps_per_script() {
  const char* n = std::getenv("VEMRA_MONKEY_STEPS");
  return n ? std::atoi(n) : STEPS_PER_SCRIPT;
}

class Monkey : public ::testing::TestWithParam<int> {};

TEST_P(Monkey, ScriptLeavesNoFaultAndAClearScreen) { Run_monkey(GetParam(), Steps_per_script()); }

// Longer hunts: VEMRA_MONKEY_SEEDS=FIRST-LAST runs those seeds in turn.
TEST(Monkey_hunt, SeedsFromTheEnvironment) {
  const char* range = std::getenv("VEMRA_MONKEY_SEEDS");
  if (!range) GTEST_SKIP() << "VEMRA_MONKEY_SEEDS=FIRST-LAST is not set";
  int first = 0, last = -1;
  ASSERT_EQ(std::sscanf(range, "%d-%d", &first, &last), 2) << range;
  for (int seed = first; seed <= last && !HasFailure(); seed++) {
    std::fprintf(stderr, "monkey: seed %d\n", seed);
    Run_monkey(seed, Steps_per_script());
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, Monkey, ::testing::Range(1, 17));

}  // namespace
