// The input-script reader: any text either loads or is refused with
// "line N: reason"; a script that loads is played through the event pump
// (nothing runs the program), each event of a known kind.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/hooks.h"
#include "platform/platform.h"
#include "platform/script.h"
#include "tests/fuzz/fuzz_support.h"

namespace {
bool Ran_out = false;
void Note_out_of_input() { Ran_out = true; }
bool Write_nothing(const char*) { return true; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fuzz_start();
  std::string text((const char*)data, size), error;
  if (!Script_load_text(text, &error)) {
    Fuzz_require(error.rfind("line ", 0) == 0, "a refused script does not name its line");
    return 0;
  }
  // The output steps write nothing here.
  const Platform_hooks_record before = Platform_hooks;
  Platform_hooks.Screenshot = Write_nothing;
  Platform_hooks.Dump_page = Write_nothing;
  Platform_hooks.Script_out_of_input = Note_out_of_input;
  Ran_out = false;
  Script_start();
  // Long idle steps are cut short: reading them is what counts.
  for (int pumps = 0; pumps < 5000 && !Ran_out; pumps++) {
    Platform_event event;
    while (Script_next_event(&event))
      Fuzz_require(event.Kind > EVENT_NONE && event.Kind <= EVENT_QUIT, "an event of no known kind");
  }
  Script_stop();
  Platform_hooks = before;
  return 0;
}
