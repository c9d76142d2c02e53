// Scripted input (see script.h and docs/script.md).
#include "platform/script.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/headless.h"
#include "platform/hooks.h"
#include "platform/printable.h"
#include "platform/text_render.h"

// Turns a text of commands into a list of steps and plays them back as the program's input.
// Script_load_text parses each line into Steps, Script_start begins at the first, and
// Script_next_event hands them out. A pump is a run of its calls that ends with false: it delivers
// the events of one step, or none for an idle step. Output steps run when the next pump opens,
// after the program has had the earlier events. Load before starting, because loading resets
// neither Running nor the idle count.
enum Step_kind { STEP_EVENTS, STEP_IDLE, STEP_SCREENSHOT, STEP_DUMP, STEP_ECHO };

// One script line may yield several steps, which then share its Line; the message about a failed
// output names it.
struct Step {
  Step_kind Kind;
  std::vector<Platform_event> Events;  // STEP_EVENTS: delivered in one pump
  int Count;                           // STEP_IDLE: empty pumps
  std::string Path;                    // output steps and echo text
  int Line;
};

static std::vector<Step> Steps;
// Index of the step to take next. It moves on when a step's events are copied to Batch, not when
// the last of them is delivered.
static size_t Next_step = 0;
static bool Running = false;
// True from the opening of a pump until the call that returns false for it.
static bool Pump_open = false;
static std::vector<Platform_event> Batch;
static size_t Batch_index = 0;
static int Idle_done = 0;  // empty pumps already given for the current idle step

void Script_default_out_of_input() {
  std::fprintf(stderr,
               "vemra: script ran out of input while the program waits for input "
               "(end the script with \"close\" or \"quit\")\n");
  std::fflush(stderr);
  // Status 3 sets a script that ended too early apart from a failed output step, which exits with
  // 4.
  std::exit(3);
}

// ---------------------------------------------------------------- key names

struct Script_key {
  const char* Name;
  int Code;
};
// Names are in lower case because Key_of_name folds its input first. Letters, digits, function
// keys and the digits of the keypad are worked out there and need no entry.
static const Script_key Script_keys[] = {
    {"backspace", 8}, {"tab", 9},       {"return", 13}, {"enter", 13}, {"escape", 27}, {"esc", 27},  {"space", 32},
    {"pageup", 33},   {"pagedown", 34}, {"end", 35},    {"home", 36},  {"left", 37},   {"up", 38},   {"right", 39},
    {"down", 40},     {"insert", 45},   {"delete", 46}, {"del", 46},   {"kp*", 106},   {"kp+", 107}, {"kp-", 109},
    {"kp.", 110},     {"kp/", 111},     {"shift", 16},  {"ctrl", 17},  {"alt", 18},    {";", 186},   {"=", 187},
    {",", 188},       {"-", 189},       {".", 190},     {"/", 191},    {"`", 192},     {"[", 219},   {"\\", 220},
    {"]", 221},       {"'", 222},
};

static std::string Lower(std::string s) {
  // The cast matters: tolower is undefined for negative values, which bytes above 127 can be where
  // char is signed.
  for (char& c : s) c = (char)std::tolower((unsigned char)c);
  return s;
}

// Virtual key of one key name, 0 when unknown.
static int Key_of_name(const std::string& text) {
  std::string name = Lower(text);
  if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') return name[0] - 'a' + 'A';
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') return name[0];
  if (name.size() >= 2 && name[0] == 'f' && std::isdigit((unsigned char)name[1])) {
    int n = std::atoi(name.c_str() + 1);
    // F1 gives 112 and F12 gives 123. A higher number falls through to the table, is not found
    // there and ends as 0.
    if (n >= 1 && n <= 12 && name.size() <= 3) return 111 + n;
  }
  if (name.size() == 3 && name.compare(0, 2, "kp") == 0 && std::isdigit((unsigned char)name[2]))
    return 96 + (name[2] - '0');
  // "#186" names a key by its number, for keys without a name. atoi gives 0 for text that is no
  // number, which is also the answer for an unknown key.
  if (name.size() > 1 && name[0] == '#') {
    int n = std::atoi(name.c_str() + 1);
    return (n > 0 && n < 256) ? n : 0;
  }
  for (const Script_key& k : Script_keys)
    if (name == k.Name) return k.Code;
  return 0;
}

// "Ctrl+Shift+Z": modifier keys then the key.  The last '+' that is not the
// key itself splits them ("Ctrl++" is not a key name; "Ctrl+KP+" is).
static bool Parse_combo(const std::string& text, std::vector<int>* modifiers, int* key) {
  modifiers->clear();
  size_t start = 0;
  while (true) {
    size_t plus = text.find('+', start);
    // A '+' in last place belongs to the key. "Ctrl+KP+" takes off "ctrl" at the first '+' and
    // stops at the second, leaving "KP+" as the key.
    if (plus == std::string::npos || plus == text.size() - 1) break;
    std::string part = Lower(text.substr(start, plus - start));
    int m = part == "shift" ? 16 : part == "ctrl" || part == "control" ? 17 : part == "alt" ? 18 : 0;
    // A part that is no modifier ends the splitting, and the whole rest is looked up as one name;
    // "A+B" is therefore unknown.
    if (!m) break;
    modifiers->push_back(m);
    start = plus + 1;
  }
  *key = Key_of_name(text.substr(start));
  return *key != 0;
}

// The key that types a printable character on a US layout, and whether it
// needs Shift.
static int Key_of_char(char c, bool* shift) {
  // The place in this string is the digit whose key carries the character: '%' is at 5, so it is
  // Shift with the key '5'.
  static const char shifted_digits[] = ")!@#$%^&*(";
  // This string, the next one and punct_keys run in parallel and must keep the same order and
  // length. '/' and '?' are both at place 5 and give key 191.
  static const char plain_punct[] = ";=,-./`[\\]'";
  static const char shifted_punct[] = ":+<_>?~{|}\"";
  static const int punct_keys[] = {186, 187, 188, 189, 190, 191, 192, 219, 220, 221, 222};
  *shift = false;
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  if (c >= 'A' && c <= 'Z') {
    *shift = true;
    return c;
  }
  if (c >= '0' && c <= '9') return c;
  if (c == ' ') return 32;
  for (int i = 0; i < 10; i++)
    if (c == shifted_digits[i]) {
      *shift = true;
      return '0' + i;
    }
  for (int i = 0; i < 11; i++) {
    if (c == plain_punct[i]) return punct_keys[i];
    if (c == shifted_punct[i]) {
      *shift = true;
      return punct_keys[i];
    }
  }
  return 0;
}

// ---------------------------------------------------------------- parsing

static Platform_event Make(Event_kind kind) {
  Platform_event e;
  e.Kind = kind;
  e.Key = e.X = e.Y = e.Button = 0;
  // Differs from the record's own default of 0; the "active" command sets the field itself.
  e.Active = 1;
  e.Text = 0;
  return e;
}
static Platform_event Key_event(Event_kind kind, int key) {
  Platform_event e = Make(kind);
  e.Key = key;
  return e;
}
static Platform_event Move_event(int x, int y) {
  Platform_event e = Make(EVENT_MOUSE_MOVE);
  e.X = x;
  e.Y = y;
  return e;
}
static Platform_event Button_event(Event_kind kind, int button) {
  Platform_event e = Make(kind);
  e.Button = button;
  return e;
}

// Each call makes one step and so one pump. Events that the program should see in separate pumps
// need separate calls.
static void Add_events(int line, std::vector<Platform_event> events) {
  Step s;
  s.Kind = STEP_EVENTS;
  s.Events = std::move(events);
  s.Count = 0;
  s.Line = line;
  Steps.push_back(s);
}

static void Add_output(int line, Step_kind kind, const std::string& path) {
  Step s;
  s.Kind = kind;
  s.Count = 0;
  s.Path = path;
  s.Line = line;
  Steps.push_back(s);
}

static bool Parse_button(const std::string& word, int* button) {
  std::string w = Lower(word);
  if (w == "left") *button = 1;
  else if (w == "right") *button = 2;
  else return false;
  return true;
}

static bool Parse_int(const std::string& word, int* value) {
  if (word.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(word.c_str(), &end, 10);
  // Refuses trailing characters such as "12x". The range check also catches numbers too long for
  // strtol, which come back as its extreme values, and keeps the result within an int.
  if (*end || v < -1000000 || v > 1000000) return false;
  *value = (int)v;
  return true;
}

static std::string Rest_of_line(const std::string& line, const std::string& command) {
  // Needs the command as written, not in lower case. It is the first word, so the first match is
  // the command itself; blanks inside the remaining text survive, unlike in args.
  size_t at = line.find(command) + command.size();
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) at++;
  return line.substr(at);
}

// Appends the steps of one line. Blank lines and those starting with '#' succeed without a step.
// On failure, steps already added stay in the list, and Script_load_text clears them.
static bool Parse_line(const std::string& raw, int number, std::string* error) {
  std::string line = raw;
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
  std::istringstream in(line);
  std::string command;
  if (!(in >> command) || command[0] == '#') return true;
  std::string lc = Lower(command);
  std::vector<std::string> args;
  for (std::string w; in >> w;) args.push_back(w);
  // Returns false so that a branch can report and leave in one statement.
  auto fail = [&](const char* why) {
    *error = "line " + std::to_string(number) + ": " + why + ": " + raw;
    return false;
  };

  if (lc == "move") {
    int x, y;
    if (args.size() != 2 || !Parse_int(args[0], &x) || !Parse_int(args[1], &y)) return fail("expected: move X Y");
    Add_events(number, {Move_event(x, y)});
  } else if (lc == "press" || lc == "release") {
    int button;
    if (args.size() != 1 || !Parse_button(args[0], &button)) return fail("expected: press|release left|right");
    Add_events(number, {Button_event(lc == "press" ? EVENT_MOUSE_DOWN : EVENT_MOUSE_UP, button)});
  } else if (lc == "click") {
    int button, x, y;
    if ((args.size() != 1 && args.size() != 3) || !Parse_button(args[0], &button))
      return fail("expected: click left|right [X Y]");
    // The optional move shares a pump with the press, so the pointer is in place first; the
    // release comes in the next pump.
    std::vector<Platform_event> down;
    if (args.size() == 3) {
      if (!Parse_int(args[1], &x) || !Parse_int(args[2], &y)) return fail("expected: click left|right [X Y]");
      down.push_back(Move_event(x, y));
    }
    down.push_back(Button_event(EVENT_MOUSE_DOWN, button));
    Add_events(number, down);
    Add_events(number, {Button_event(EVENT_MOUSE_UP, button)});
  } else if (lc == "drag") {
    int button, x1, y1, x2, y2, n = 8;
    if ((args.size() != 5 && args.size() != 6) || !Parse_button(args[0], &button) || !Parse_int(args[1], &x1) ||
        !Parse_int(args[2], &y1) || !Parse_int(args[3], &x2) || !Parse_int(args[4], &y2) ||
        (args.size() == 6 && (!Parse_int(args[5], &n) || n < 1 || n > 10000)))
      return fail("expected: drag left|right X1 Y1 X2 Y2 [STEPS]");
    Add_events(number, {Move_event(x1, y1), Button_event(EVENT_MOUSE_DOWN, button)});
    // Multiplying before dividing spreads the rounding and makes the last step land exactly on the
    // target: from 0 to 10 in 4 steps gives 2, 5, 7 and 10. With the default of 8 a drag takes ten
    // pumps.
    for (int i = 1; i <= n; i++) Add_events(number, {Move_event(x1 + (x2 - x1) * i / n, y1 + (y2 - y1) * i / n)});
    Add_events(number, {Button_event(EVENT_MOUSE_UP, button)});
  } else if (lc == "key" || lc == "keydown" || lc == "keyup") {
    std::vector<int> modifiers;
    int key;
    if (args.size() != 1 || !Parse_combo(args[0], &modifiers, &key)) return fail("unknown key");
    std::vector<Platform_event> down, up;
    for (int m : modifiers) down.push_back(Key_event(EVENT_KEY_DOWN, m));
    down.push_back(Key_event(EVENT_KEY_DOWN, key));
    up.push_back(Key_event(EVENT_KEY_UP, key));
    // Modifiers are let go in reverse order, after the key. For "Ctrl+Shift+Z" the presses run
    // Ctrl, Shift, Z and the releases Z, Shift, Ctrl.
    for (size_t i = modifiers.size(); i-- > 0;) up.push_back(Key_event(EVENT_KEY_UP, modifiers[i]));
    // "keydown" adds only the presses, so the keys stay held until a "keyup" line names them.
    if (lc != "keyup") Add_events(number, down);
    if (lc != "keydown") Add_events(number, up);
  } else if (lc == "type") {
    std::string text = Rest_of_line(line, command);
    if (text.empty()) return fail("expected: type TEXT");
    // The loop has no step of its own, because Utf8_next moves i past the character it reads.
    for (size_t i = 0; i < text.size();) {
      const int cp = Utf8_next(text, &i);
      Platform_event t = Make(EVENT_TEXT);
      t.Text = cp;
      if (cp >= 160 && cp != 0xFFFD) {
        // No US key types it: the character comes alone, as from an input method.
        Add_events(number, {t});
        continue;
      }
      const char c = char(cp);
      bool shift;
      // Codes from 127 up that were not handled above get key 0 and are refused below, before
      // shift, left unset for them, is read.
      int key = cp < 127 ? Key_of_char(c, &shift) : 0;
      if (!key) return fail("only printable characters can be typed");
      std::vector<Platform_event> down, up;
      if (shift) down.push_back(Key_event(EVENT_KEY_DOWN, 16));
      down.push_back(Key_event(EVENT_KEY_DOWN, key));
      // The character follows its key press within the same pump. 'A' gives Shift down, key 65
      // down and text 65, then key 65 up and Shift up in the next pump.
      down.push_back(t);
      up.push_back(Key_event(EVENT_KEY_UP, key));
      if (shift) up.push_back(Key_event(EVENT_KEY_UP, 16));
      Add_events(number, down);
      Add_events(number, up);
    }
  } else if (lc == "idle") {
    int n = 1;
    if (args.size() > 1 || (args.size() == 1 && (!Parse_int(args[0], &n) || n < 0))) return fail("expected: idle [N]");
    Step s;
    s.Kind = STEP_IDLE;
    s.Count = n;
    s.Line = number;
    // "idle 0" must add nothing, since an idle step gives at least one empty pump once it is
    // reached.
    if (n > 0) Steps.push_back(s);
  } else if (lc == "screenshot" || lc == "dump") {
    if (args.size() != 1) return fail("expected: screenshot|dump FILE");
    Add_output(number, lc == "screenshot" ? STEP_SCREENSHOT : STEP_DUMP, args[0]);
  } else if (lc == "echo") {
    Add_output(number, STEP_ECHO, Rest_of_line(line, command));
  } else if (lc == "close") {
    if (!args.empty()) return fail("expected: close");
    Add_events(number, {Make(EVENT_CLOSE_REQUEST)});
  } else if (lc == "quit") {
    if (!args.empty()) return fail("expected: quit");
    Add_events(number, {Make(EVENT_QUIT)});
  } else if (lc == "fullscreen") {
    Add_events(number, {Make(EVENT_TOGGLE_FULLSCREEN)});
  } else if (lc == "active") {
    int a;
    if (args.size() != 1 || !Parse_int(args[0], &a) || (a != 0 && a != 1)) return fail("expected: active 0|1");
    Platform_event e = Make(EVENT_ACTIVE);
    e.Active = a;
    Add_events(number, {e});
  } else if (lc == "drop") {
    if (args.empty()) return fail("expected: drop FILE...");
    std::vector<Platform_event> events;
    // File names are split at blanks, so a name holding one cannot be given. All files and the
    // closing EVENT_DROP_END arrive in one pump.
    for (const std::string& path : args) {
      Platform_event e = Make(EVENT_DROP);
      e.Path = path;
      events.push_back(e);
    }
    events.push_back(Make(EVENT_DROP_END));
    Add_events(number, events);
  } else {
    return fail("unknown command");
  }
  return true;
}

bool Script_load_text(const std::string& text, std::string* error) {
  Steps.clear();
  Next_step = 0;
  Pump_open = false;
  Batch.clear();
  Batch_index = 0;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  std::string why;
  while (std::getline(in, line)) {
    // Blank and comment lines are counted too, so the number matches the line in the script.
    number++;
    if (!Parse_line(line, number, &why)) {
      if (error) *error = why;
      // A script with a bad line is dropped whole, so its first part is never played.
      Steps.clear();
      return false;
    }
  }
  return true;
}

bool Script_load_file(const char* path, std::string* error) {
  // Opened as binary; Parse_line takes off the carriage return of a line ending in CR LF. If
  // opening fails, steps loaded earlier remain.
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    if (error) *error = "cannot be read";
    return false;
  }
  std::stringstream text;
  text << file.rdbuf();
  return Script_load_text(text.str(), error);
}

void Script_start() {
  Running = true;
  // Rewinds to the first step, so the same loaded script can be played again. Batch needs no
  // reset, as opening a pump refills it.
  Next_step = 0;
  Pump_open = false;
  Idle_done = 0;
}

void Script_stop() { Running = false; }
bool Script_running() { return Running; }
// Output steps at the end count as unfinished until the following call has run them.
bool Script_finished() { return Next_step >= Steps.size() && !Pump_open; }

// Runs the output steps at the head of the script; false when one failed.
static bool Run_output_steps() {
  while (Next_step < Steps.size()) {
    const Step& s = Steps[Next_step];
    if (s.Kind == STEP_ECHO) {
      std::printf("%s\n", s.Path.c_str());
      std::fflush(stdout);
    } else if (s.Kind == STEP_SCREENSHOT || s.Kind == STEP_DUMP) {
      bool (*write)(const char*) = s.Kind == STEP_SCREENSHOT ? Platform_hooks.Screenshot : Platform_hooks.Dump_page;
      // A hook that is not set counts as a failed write. Next_step stays on the failing step.
      if (!write || !write(s.Path.c_str())) {
        std::fprintf(stderr, "vemra: script line %d: %s could not be written\n", s.Line,
                     Printable_text(s.Path).c_str());
        return false;
      }
    } else {
      return true;
    }
    Next_step++;
  }
  return true;
}

bool Script_next_event(Platform_event* event) {
  // Events of a real window pass first: exposure, a real close, the user.
  // Focus changes do not stop a scripted run.
  if (Backend != &Headless_backend) {
    // Each call first empties the real backend's queue up to an event worth returning, and focus
    // events are discarded on the way.
    while (Backend->Next_event(event))
      if (event->Kind != EVENT_ACTIVE) return true;
  }
  if (!Pump_open) {
    if (!Run_output_steps()) std::exit(4);
    if (Next_step >= Steps.size()) {
      // Cleared before the hook is called, so if the hook returns, later events come from the
      // backend again.
      Running = false;
      Platform_hooks.Script_out_of_input();
      return false;
    }
    const Step& s = Steps[Next_step];
    Batch.clear();
    Batch_index = 0;
    if (s.Kind == STEP_IDLE) {
      // The step stays current until its count is reached: for "idle 3" the first two pumps leave
      // Next_step alone and the third moves it on. Batch is empty, so each of these calls returns
      // false at once.
      if (++Idle_done >= s.Count) {
        Idle_done = 0;
        Next_step++;
      }
    } else {
      Batch = s.Events;
      Next_step++;
    }
    Pump_open = true;
  }
  if (Batch_index < Batch.size()) {
    *event = Batch[Batch_index++];
    return true;
  }
  // Closing the pump makes the next call start on the following step.
  Pump_open = false;
  return false;
}
