// Steps a window test plans for the moments a window waits for input that
// is not queued yet: the window is open then, so its screen can be looked
// at and the next input queued.
#pragma once
#include <deque>
#include <functional>

extern std::deque<std::function<void()>> Idle_steps;
// Waits met with no step left; each was answered with Esc, which ends
// whatever window is waiting.
extern int Unplanned_idles;

// Empties the plan and answers the headless backend's running out of input
// with it (at most 40 empty pumps in a row); after Harness_start.
void Start_idle_steps();
// Adds a step at the end of the plan.
void Then(std::function<void()> step);
