/*
 * Answers each time the headless backend runs out of input with the next planned step, taken off
 * the queue before it runs so that a wait inside it gets the following one.
 */
#include "tests/support/idle_steps.h"

#include "platform/headless.h"
#include "platform/keys.h"
#include "tests/support/harness.h"
#include "platform/hooks.h"

std::deque<std::function<void()>> Idle_steps;
int Unplanned_idles = 0;

static void Run_idle_step() {
  if (Idle_steps.empty()) {
    Unplanned_idles++;
    Harness_tap(KEY_ESC);
    return;
  }
  std::function<void()> step = Idle_steps.front();
  Idle_steps.pop_front();
  step();
}

void Start_idle_steps() {
  Idle_steps.clear();
  Unplanned_idles = 0;
  Platform_hooks.Headless_out_of_input = Run_idle_step;
  Headless_empty_pump_limit = 40;
}

void Then(std::function<void()> step) { Idle_steps.push_back(step); }
