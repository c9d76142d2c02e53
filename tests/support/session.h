// Helpers for end-to-end tests that look at the program while an inner
// loop waits (a window open), and that type a name into the file selector.
#pragma once
#include <functional>
#include <string>

// When the program next waits for input nobody queued, `action` runs once
// (it may look at the screen and queue more input); later waits get an
// Escape each, so that whatever is open ends.  Harness_start undoes it.
void When_waiting(std::function<void()> action);

// Queues what types `name` into the file selector's name field (the
// selector centred on 640 x 480): a click on the field, the old text
// erased, the name and Enter.
void Type_selector_name(const std::string& name);
