/*
 * Scripts input for a program that runs its own waiting loops: keys and clicks are queued ahead,
 * or a one-time action runs when the queue is dry.
 */
#include "tests/support/session.h"

#include "platform/headless.h"
#include "platform/keys.h"
#include "tests/support/harness.h"
#include "platform/hooks.h"

static std::function<void()> Waiting_action;

static void Run_waiting_action() {
  std::function<void()> action = Waiting_action;
  // Cleared before the call, so that the action can itself arm another with When_waiting.
  Waiting_action = nullptr;
  if (action) action();
  else Harness_tap(KEY_ESC);
}

void When_waiting(std::function<void()> action) {
  Waiting_action = action;
  Platform_hooks.Headless_out_of_input = Run_waiting_action;
  Headless_empty_pump_limit = 40;
}

void Type_selector_name(const std::string& name) {
  const int x = (640 - 310) / 2 + 205, y = (480 - 190) / 2 + 77;
  Harness_press(1, x, y);
  Harness_release(1);
  Harness_tap(KEY_END);
  for (int i = 0; i < 30; i++) Harness_tap(KEY_BACKSPACE);
  Harness_type(name);
  Harness_tap(KEY_ENTER);
}
