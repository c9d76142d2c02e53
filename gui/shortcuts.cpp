#include "gui/shortcuts.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/file_output.h"
#include "core/settings.h"
#include "display/glyphs.h"
#include "display/input.h"
#include "gui/menu_bar.h"
#include "platform/platform.h"
#include "display/hooks.h"

const char* const SHORTCUT_FILE_NAME = "Vmr2Keyboard.ini";

Shortcut_record Shortcut_table[SHORTCUT_COUNT];

const char* Shortcut_label(int record) {
  const Command* c = Command_of_record(record);
  return c ? c->Label : "";
}

const Key_name Key_names[KEY_NAME_COUNT] = {
    {123, "F12"},          {122, "F11"},      {121, "F10"},       {120, "F9"},          {119, "F8"},
    {118, "F7"},           {117, "F6"},       {116, "F5"},        {115, "F4"},          {114, "F3"},
    {113, "F2"},           {112, "F1"},       {27, "Escape"},     {9, "Tab"},           {16, "Shift"},
    {17, "Ctrl"},          {18, "Alt"},       {8, "BackSpace"},   {13, "Return"},       {32, "Space"},
    {33, "PageUp"},        {34, "PageDown"},  {35, "End"},        {36, "Home"},         {37, "Left"},
    {39, "Right"},         {38, "Up"},        {40, "Down"},       {45, "Insert"},       {46, "Delete"},
    {96, "Kpad0"},         {97, "Kpad1"},     {98, "Kpad2"},      {99, "Kpad3"},        {100, "Kpad4"},
    {101, "Kpad5"},        {102, "Kpad6"},    {103, "Kpad7"},     {104, "Kpad8"},       {105, "Kpad9"},
    {106, "KpadMultiply"}, {107, "KpadPlus"}, {109, "KpadMinus"}, {110, "KpadDecimal"}, {111, "KpadDivide"},
};

namespace {

// The punctuation keys by the character on their key caps (US layout);
// older files wrote the virtual-key number itself as the character.
const struct {
  // Compared exactly, without regard to Shift: the unshifted character of the key.
  char Cap;
  int Code;
} Key_caps[] = {
    {';', KEY_SEMICOLON},  {'=', KEY_EQUALS},        {',', KEY_COMMA},       {'-', KEY_MINUS},
    {'.', KEY_PERIOD},     {'/', KEY_SLASH},         {'`', KEY_GRAVE},       {'[', KEY_OPEN_BRACKET},
    {'\\', KEY_BACKSLASH}, {']', KEY_CLOSE_BRACKET}, {'\'', KEY_APOSTROPHE},
};

}  // namespace

int Punctuation_key_of(int c) {
  for (const auto& k : Key_caps)
    if (k.Cap == c) return k.Code;
  return 0;
}

namespace {

// Key code of a quoted character: a key cap's key, else the upper-case code.
int Code_of_character(char c) {
  if (int code = Punctuation_key_of(c)) return code;
  return static_cast<byte>((c >= 'a' && c <= 'z') ? char(c - 32) : c);
}

// The character shown for a key code without a name: its key cap, else the
// upper-case character.
char Character_of_code(int code) {
  // Reverses the search of Code_of_character, so a punctuation key written as a quoted cap decodes
  // to the same code again.
  for (const auto& k : Key_caps)
    if (k.Code == code) return k.Cap;
  return (code >= 'a' && code <= 'z') ? char(code - 32) : char(code);
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }
// A "+" separates just as a blank does, so "Shift F1" and "Shift+F1" decode alike. A plus sign
// meant as a key has to be quoted.
bool Is_separator(char c) { return c == ' ' || c == '\t' || c == '+'; }
// A line break ends the text as the terminating zero does, so a value that still carries its line
// end decodes the same.
bool Ends_text(char c) { return c == 0 || c == '\n' || c == '\r'; }

// The semicolon key has a name: in the file a ";" starts a comment.
const char SEMICOLON_NAME[] = "Semicolon";

// Compares without regard to case and stops at the end of the text, so it does not read past the
// terminator. `length` receives the number of characters matched even on failure; it is the name's
// length when the result is true.
bool Starts_with_name(const char* p, const char* name, int* length) {
  int n = 0;
  while (name[n] && !Ends_text(p[n]) && Upper(p[n]) == Upper(name[n])) n++;
  *length = n;
  return !name[n];
}

// Key_names entry whose name starts the text (without regard to case), or -1.
int Name_prefix(const char* p) {
  for (int i = 0; i < KEY_NAME_COUNT; i++) {
    const char* name = Key_names[i].Name;
    int n = 0;
    while (name[n] && !Ends_text(p[n]) && Upper(p[n]) == Upper(name[n])) n++;
    // Reaching the end of the name is enough; what follows in the text is not checked. The caller
    // continues right behind the name, so "ShiftF1" still yields both parts.
    if (!name[n]) return i;
  }
  return -1;
}

}  // namespace

void Shortcut_file_path(char* path, int size) {
  // No separator is put between the two parts, so the directory text must bring its own. A path
  // longer than `size` is cut off.
  snprintf(path, static_cast<size_t>(size), "%s%s", Configuration_directory(), SHORTCUT_FILE_NAME);
}

// Walks the text once and combines the tokens with OR. "Shift+F1" gives 256 for Shift, skips the
// "+", then adds 112 for F1: 368. Because of the OR a text should name at most one ordinary key;
// "Up Down" would merge 38 and 40 into 46, the code of Delete.
int Decode_shortcut(const char* text) {
  int key = 0;
  const char* p = text;
  while (!Ends_text(*p)) {
    if (Is_separator(*p)) {
      p++;
      continue;
    }
    if (*p == '\'') {
      // Tested before p[2] is looked at, since p[1] may be the terminator and p[2] would then lie
      // outside the text.
      if (Ends_text(p[1])) {  // a lone quote at the end
        key |= 39;
        break;
      }
      // The quoted character is taken before separators are considered, so a blank or "+" can be a
      // key here. A quote that is not closed after one character falls through to the skipping
      // loop below.
      if (p[2] == '\'') {
        key |= Code_of_character(p[1]);
        p += 3;
        continue;
      }
    } else {
      int length;
      if (Starts_with_name(p, SEMICOLON_NAME, &length)) {
        key |= KEY_SEMICOLON;
        p += length;
        continue;
      }
      int name = Name_prefix(p);
      if (name >= 0) {
        int code = Key_names[name].Code;
        // Modifiers go above the low byte, which stays free for the ordinary key. A text of
        // "Shift" alone therefore gives 256 with a low byte of 0, which Encode_shortcut turns into
        // an empty text.
        key |= code == 16 ? KEY_SHIFT : code == 17 ? KEY_CTRL : code == 18 ? KEY_ALT : code;
        p += strlen(Key_names[name].Name);
        continue;
      }
    }
    // Not a key: skipped up to the next separator.
    while (!Ends_text(*p) && !Is_separator(*p)) p++;
  }
  return key;
}

void Encode_shortcut(int key, char* text, int size) {
  if (size <= 0) return;
  text[0] = 0;
  int low = key & 0xFF;
  if (low == 0) return;
  char name[16];
  int found = -1;
  for (int i = 0; i < KEY_NAME_COUNT && found < 0; i++)
    if (Key_names[i].Code == low) found = i;
  if (found >= 0) snprintf(name, sizeof name, "%s", Key_names[found].Name);
  else if (low == KEY_SEMICOLON) snprintf(name, sizeof name, "%s", SEMICOLON_NAME);
  else snprintf(name, sizeof name, "'%c'", Character_of_code(low));
  snprintf(text, static_cast<size_t>(size), "%s%s%s%s", (key & KEY_SHIFT) ? "Shift+" : "",
           (key & KEY_CTRL) ? "Ctrl+" : "", (key & KEY_ALT) ? "Alt+" : "", name);
}

// The key slots a record fills, of its first or its second key: the special
// entry, or its button's left and right sides (null when it has no such side).
static void Record_slots(int record, bool second, int** left, int** right) {
  *left = *right = nullptr;
  const Command* c = Command_of_record(record);
  if (!c) return;
  if (c->Kind == COMMAND_SPECIAL) {
    *left = second ? &Special_shortcuts2[c->Index] : &Special_shortcuts[c->Index];
    return;
  }
  Button& b = Button_table[c->Index];
  if (c->Kind & COMMAND_LEFT) *left = second ? &b.Left_shortcut2 : &b.Left_shortcut;
  if (c->Kind & COMMAND_RIGHT) *right = second ? &b.Right_shortcut2 : &b.Right_shortcut;
}

static int Slot_key(int record, bool second) {
  int *left, *right;
  Record_slots(record, second, &left, &right);
  // The left slot speaks for a record that drives both sides, which holds as long as both are set
  // together, as Set_slots does.
  return left ? *left : right ? *right : 0;
}

static void Set_slots(int record, bool second, int key) {
  int *left, *right;
  Record_slots(record, second, &left, &right);
  if (left) *left = key;
  if (right) *right = key;
}

// A punctuation key as its cap in the keyboard layout in use shows it.  The
// font has no glyph for most accents of dead keys: those are named.
static std::string Shown_cap(int code, char us_cap) {
  static const struct {
    int Accent;
    const char* Name;
  } Accent_names[] = {{0xB4, "Acute"}, {0xA8, "Diaeresis"},     {0xAF, "Macron"}, {0xB8, "Cedilla"}, {0x2D8, "Breve"},
                      {0x2D9, "Dot"},  {0x2DD, "Double acute"}, {0x2C7, "Caron"}, {0x2DB, "Ogonek"}};
  int c = Layout_key_character[code & 0xFF];
  for (const auto& a : Accent_names)
    if (c == a.Accent) return a.Name;
  return std::string("'") + (c ? char(Cp437_glyph(c)) : us_cap) + "'";
}

std::string Shown_key(int key) {
  char text[INI_VALUE_SIZE], shown[INI_VALUE_SIZE];
  Encode_shortcut(key, text, sizeof text);
  Shown_shortcut_text(text, shown, sizeof shown);
  return shown;
}

void Shown_shortcut_text(const char* text, char* shown, int size) {
  std::string t = text, out;
  const size_t semicolon = strlen(SEMICOLON_NAME);
  for (size_t i = 0; i < t.size();) {
    if (t.compare(i, semicolon, SEMICOLON_NAME) == 0) {
      out += Shown_cap(KEY_SEMICOLON, ';');
      i += semicolon;
      continue;
    }
    if (t[i] == '\'' && i + 2 < t.size() && t[i + 2] == '\'') {
      if (int code = Punctuation_key_of(t[i + 1])) {
        out += Shown_cap(code, t[i + 1]);
        i += 3;
        continue;
      }
    }
    out += t[i++];
  }
  snprintf(shown, static_cast<size_t>(size), "%s", out.c_str());
}

int Shortcut_destination(int record) { return Slot_key(record, false); }
void Set_shortcut_destination(int record, int key) { Set_slots(record, false, key); }
int Second_destination(int record) { return Slot_key(record, true); }
void Set_second_destination(int record, int key) { Set_slots(record, true, key); }

bool Shortcut_matches(int record, int key) {
  const Command* c = Command_of_record(record);
  if (key == 0 || !c) return false;
  if (c->Kind == COMMAND_SPECIAL) return Is_special_key(c->Index, key);
  return ((c->Kind & COMMAND_LEFT) && Is_button_key(c->Index, 1, key)) ||
         ((c->Kind & COMMAND_RIGHT) && Is_button_key(c->Index, 2, key));
}

static const char* Section_name(int record) {
  const Command* c = Command_of_record(record);
  return c && c->Section ? c->Section : "";
}

// Records that share a section name ("Paintbrush choice") each keep their
// own section: the n-th record with a name uses the n-th section of that name.
static int Section_occurrence(int record) {
  int n = 0;
  for (int i = 0; i < record; i++)
    if (strcmp(Section_name(i), Section_name(record)) == 0) n++;
  return n;
}

// Looks the key up at each call, so it follows later changes of the shortcut. The label must equal
// the table's text exactly, or the result is 0.
static int Quit_program_key() { return Shortcut_of("Quit program"); }

// The path of the shortcut file, which reads as the shipped file when it
// cannot be used and, when missing, is rewritten from it.
static void Shortcut_file_with_fallback(char* path, int size) {
  Shortcut_file_path(path, size);
  Ini_set_fallback(path, Shipped_shortcut_file, Shipped_shortcut_file_size);
}

// Why the shipped shortcuts were taken at the last load (an errno value, 0
// when the file was read), and whether the user has been told.
static int Shortcut_file_error = 0;
// Not cleared by a later load, so a second failing load in the same run is not reported again.
static bool Shortcut_notice_given = false;

// Older files named the brush rotations' sections with the font's degree
// sign where the section names now say " degree" (the file stays ASCII).
static std::string Older_section(const char* section) {
  std::string older = section;
  size_t at = older.find(" degree");
  if (at != std::string::npos) older.replace(at, 7, "\xF8");
  return older;
}

void Load_shortcuts() {
  Upper_hooks.Quit_shortcut_key = Quit_program_key;
  char path[PATH_SIZE + 32];
  Shortcut_file_with_fallback(path, sizeof path);
  Ini_forget();
  Shortcut_file_error = Ini_read_error(path);
  for (int i = 0; i < SHORTCUT_COUNT; i++) {
    if (!Command_of_record(i)) continue;  // a gap in the table: no section to read
    Shortcut_record& r = Shortcut_table[i];
    int n = Section_occurrence(i);
    std::string section = Section_name(i);
    char probe[INI_VALUE_SIZE];
    if (!Ini_read(section.c_str(), "Description", path, probe, INI_VALUE_SIZE, n) &&
        !Ini_read(section.c_str(), "DPShortCut", path, probe, INI_VALUE_SIZE, n))
      section = Older_section(section.c_str());
    const char* name = section.c_str();
    Ini_read(name, "Description", path, r.Description, INI_VALUE_SIZE, n);
    Ini_read(name, "Info", path, r.Info, INI_VALUE_SIZE, n);
    Ini_read(name, "ShortCut", path, r.ShortCut, INI_VALUE_SIZE, n);
    Ini_read(name, "DefaultShortCut", path, r.DefaultShortCut, INI_VALUE_SIZE, n);
    Ini_read(name, "DPShortCut", path, r.DPShortCut, INI_VALUE_SIZE, n);
    Ini_read(name, "ShortCut2", path, r.ShortCut2, INI_VALUE_SIZE, n);
    Ini_read(name, "DefaultShortCut2", path, r.DefaultShortCut2, INI_VALUE_SIZE, n);
    r.Has_default = true;
    Set_shortcut_destination(i, Decode_shortcut(r.DPShortCut));
    Set_second_destination(i, Decode_shortcut(r.ShortCut2));
  }
}

std::string Shortcut_file_notice() {
  if (Shortcut_file_error == 0) return "";
  return std::string(SHORTCUT_FILE_NAME) + ": " + Reason_text(Shortcut_file_error) + "; the default shortcuts apply";
}

void Report_shortcut_file() {
  std::string notice = Shortcut_file_notice();
  if (notice.empty() || Shortcut_notice_given) return;
  // Set before the box opens, so a further call while it is on screen shows nothing.
  Shortcut_notice_given = true;
  Error_box(notice.c_str(), "Error");
}

bool Save_shortcuts() {
  char path[PATH_SIZE + 32];
  Shortcut_file_with_fallback(path, sizeof path);
  bool ok = true;
  for (int i = 0; i < SHORTCUT_COUNT; i++) {
    if (!Command_of_record(i)) continue;
    const Shortcut_record& r = Shortcut_table[i];
    int n = Section_occurrence(i);
    const char* name = Section_name(i);
    ok = Ini_write(name, "Description", path, r.Description, n) && ok;
    Ini_write(name, "Info", path, r.Info, n);
    Ini_write(name, "ShortCut", path, r.ShortCut, n);
    if (r.Has_default) {
      Ini_write(name, "DPShortCut", path, r.DPShortCut, n);
      Ini_write(name, "DefaultShortCut", path, r.DefaultShortCut, n);
    }
    // Sections without a second key stay as they were.
    if (r.ShortCut2[0] || r.DefaultShortCut2[0]) {
      Ini_write(name, "ShortCut2", path, r.ShortCut2, n);
      Ini_write(name, "DefaultShortCut2", path, r.DefaultShortCut2, n);
    }
  }
  return Ini_write() && ok;
}

int Shortcut_of(const char* section) {
  for (int i = 0; i < SHORTCUT_COUNT; i++)
    if (strcmp(Section_name(i), section) == 0) return Shortcut_destination(i);
  return 0;
}
