#include "gui/shortcuts.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/file_output.h"
#include "core/settings.h"
#include "display/input.h"
#include "gui/menu_bar.h"
#include "platform/platform.h"
#include "display/hooks.h"

const char* const SHORTCUT_FILE_NAME = "Vmr2Keyboard.ini";

static_assert(int(SPECIAL_SHORTCUT_RECORDS) + 1 == int(SPECIAL_SHORTCUT_COUNT), "one record per special shortcut");
static_assert(SPECIAL_SHORTCUT_RECORDS + BUTTON_SHORTCUT_RECORDS + 1 == SHORTCUT_COUNT, "the cycling record comes last");

#define S(index, label) {SHORTCUT_SPECIAL, index, label, {}, {}, {}, {}, {}, {}, {}, false}
#define B(kind, button, label) {kind, button, label, {}, {}, {}, {}, {}, {}, {}, false}

// Couples with the main loop's special-shortcut actions (records 0..71 are
// their indexes), the menu-bar button numbers (records 72..131) and the
// cycling shortcut (record 132, after the buttons so that the older records
// keep their places).
Shortcut_record Shortcut_table[SHORTCUT_COUNT] = {
  S(SPECIAL_MOUSE_UP, "Move mouse cursor 1 pixel up"),
  S(SPECIAL_MOUSE_DOWN, "Move mouse cursor 1 pixel down"),
  S(SPECIAL_MOUSE_LEFT, "Move mouse cursor 1 pixel left"),
  S(SPECIAL_MOUSE_RIGHT, "Move mouse cursor 1 pixel right"),
  S(SPECIAL_CLICK_LEFT, "Simulate left mouse click"),
  S(SPECIAL_CLICK_RIGHT, "Simulate right mouse click"),
  S(SPECIAL_NEXT_FORE_COLOR, "Next foreground color"),
  S(SPECIAL_PREVIOUS_FORE_COLOR, "Previous foreground color"),
  S(SPECIAL_NEXT_BACK_COLOR, "Next background color"),
  S(SPECIAL_PREVIOUS_BACK_COLOR, "Previous background color"),
  S(SPECIAL_SHRINK_PAINTBRUSH, "Shrink paintbrush"),
  S(SPECIAL_ENLARGE_PAINTBRUSH, "Enlarge paintbrush"),
  S(SPECIAL_NEXT_USER_FORE_COLOR, "Next user-defined forecolor"),
  S(SPECIAL_PREVIOUS_USER_FORE_COLOR, "Previous user-defined forecolor"),
  S(SPECIAL_NEXT_USER_BACK_COLOR, "Next user-defined backcolor"),
  S(SPECIAL_PREVIOUS_USER_BACK_COLOR, "Previous user-defined backcolor"),
  S(SPECIAL_SCROLL_UP, "Scroll Up"),
  S(SPECIAL_SCROLL_DOWN, "Scroll Down"),
  S(SPECIAL_SCROLL_LEFT, "Scroll Left"),
  S(SPECIAL_SCROLL_RIGHT, "Scroll Right"),
  S(SPECIAL_FASTER_SCROLL_UP, "Faster Scroll Up"),
  S(SPECIAL_FASTER_SCROLL_DOWN, "Faster Scroll Down"),
  S(SPECIAL_FASTER_SCROLL_LEFT, "Faster Scroll Left"),
  S(SPECIAL_FASTER_SCROLL_RIGHT, "Faster Scroll Right"),
  S(SPECIAL_SLOWER_SCROLL_UP, "Slower Scroll Up"),
  S(SPECIAL_SLOWER_SCROLL_DOWN, "Slower Scroll Down"),
  S(SPECIAL_SLOWER_SCROLL_LEFT, "Slower Scroll Left"),
  S(SPECIAL_SLOWER_SCROLL_RIGHT, "Slower Scroll Right"),
  S(SPECIAL_SHOW_HIDE_CURSOR, "Show/hide cursor"),
  S(SPECIAL_SINGLE_PIXEL_PAINTBRUSH, "Single Pixel Paintbrush"),
  S(SPECIAL_CONTINUOUS_FREEHAND, "Continus Freehand drawing"),
  S(SPECIAL_FLIP_X, "Horizontal brush flipping"),
  S(SPECIAL_FLIP_Y, "Vertical brush flipping"),
  S(SPECIAL_ROTATE_90, "90\xF8 brush rotation"),
  S(SPECIAL_ROTATE_180, "180\xF8 brush rotation"),
  S(SPECIAL_STRETCH, "Stretch brush"),
  S(SPECIAL_DISTORT, "Distort brush"),
  S(SPECIAL_OUTLINE, "Outline brush"),
  S(SPECIAL_NIBBLE, "Nibble brush"),
  S(SPECIAL_GET_BRUSH_COLORS, "Get colors from brush"),
  S(SPECIAL_RECOLORIZE_BRUSH, "Recolorize brush"),
  S(SPECIAL_ROTATE_ANY_ANGLE, "Rotate by any angle"),
  S(SPECIAL_LOAD_BRUSH, "Load brush"),
  S(SPECIAL_SAVE_BRUSH, "Save brush"),
  S(SPECIAL_INVERT_SIEVE, "Invert sieve"),
  S(SPECIAL_ZOOM_IN, "Zoom in"),
  S(SPECIAL_ZOOM_OUT, "Zoom out"),
  S(SPECIAL_CENTER_ATTACHMENT, "Center brush attachment point"),
  S(SPECIAL_TOP_LEFT_ATTACHMENT, "Top-left brush attachment point"),
  S(SPECIAL_TOP_RIGHT_ATTACHMENT, "Top-right brush attachment point"),
  S(SPECIAL_BOTTOM_LEFT_ATTACHMENT, "Bottom-left brush attachment point"),
  S(SPECIAL_BOTTOM_RIGHT_ATTACHMENT, "Bottom-right brush attachment point"),
  S(SPECIAL_EXCLUDE_COLORS_MENU, "Exclude colors menu"),
  S(SPECIAL_SHADE, "Shade mode"),
  S(SPECIAL_SHADE_MENU, "Shade menu"),
  S(SPECIAL_QUICK_SHADE, "Quick-shade mode"),
  S(SPECIAL_QUICK_SHADE_MENU, "Quick-shade menu"),
  S(SPECIAL_STENCIL, "Stencil mode"),
  S(SPECIAL_STENCIL_MENU, "Stencil menu"),
  S(SPECIAL_MASK, "Mask mode"),
  S(SPECIAL_MASK_MENU, "Mask menu"),
  S(SPECIAL_GRID, "Grid mode"),
  S(SPECIAL_GRID_MENU, "Grid menu"),
  S(SPECIAL_SIEVE, "Sieve mode"),
  S(SPECIAL_SIEVE_MENU, "Sieve menu"),
  S(SPECIAL_COLORIZE, "Colorize mode"),
  S(SPECIAL_COLORIZE_MENU, "Colorize menu"),
  S(SPECIAL_SMOOTH, "Smooth mode"),
  S(SPECIAL_SMOOTH_MENU, "Smooth menu"),
  S(SPECIAL_SMEAR, "Smear mode"),
  S(SPECIAL_TILING, "Tiling mode"),
  S(SPECIAL_TILING_MENU, "Tiling menu"),
  // Button records: 72..131.
  B(SHORTCUT_LEFT, 0, "Paintbrush choice"),
  B(SHORTCUT_RIGHT, 0, "Paintbrush choice"),
  B(SHORTCUT_BOTH, 1, "Adjust picture"),
  B(SHORTCUT_BOTH, 2, "Freehand drawing"),
  B(SHORTCUT_RIGHT, 2, "Switch freehand drawing mode"),
  B(SHORTCUT_LEFT, 3, "Bezier's curves"),
  B(SHORTCUT_RIGHT, 3, "Bezier's curve with 3 or 4 points"),
  B(SHORTCUT_LEFT, 4, "Line"),
  B(SHORTCUT_RIGHT, 4, "Knotted lines"),
  B(SHORTCUT_LEFT, 5, "Spray"),
  B(SHORTCUT_RIGHT, 5, "Spray menu"),
  B(SHORTCUT_BOTH, 6, "Flood-fill"),
  B(SHORTCUT_LEFT, 7, "Empty polygon"),
  B(SHORTCUT_RIGHT, 7, "Empty polyform"),
  B(SHORTCUT_LEFT, 8, "Filled polygon"),
  B(SHORTCUT_RIGHT, 8, "Filled polyform"),
  B(SHORTCUT_BOTH, 9, "Empty rectangle"),
  B(SHORTCUT_BOTH, 10, "Filled rectangle"),
  B(SHORTCUT_LEFT, 11, "Empty circle"),
  B(SHORTCUT_RIGHT, 11, "Empty ellipse"),
  B(SHORTCUT_LEFT, 12, "Filled circle"),
  B(SHORTCUT_RIGHT, 12, "Filled ellipse"),
  B(SHORTCUT_BOTH, 13, "Rectangle with gradation"),
  B(SHORTCUT_BOTH, 14, "Gradation menu"),
  B(SHORTCUT_LEFT, 15, "Sphere with gradation"),
  B(SHORTCUT_RIGHT, 15, "Ellipse with gradation"),
  B(SHORTCUT_LEFT, 16, "Classical brush grabbing"),
  B(SHORTCUT_RIGHT, 17, "Lasso brush grabbing"),
  B(SHORTCUT_BOTH, 18, "Brush effects menu"),
  B(SHORTCUT_BOTH, 19, "Drawing effects"),
  B(SHORTCUT_BOTH, 20, "Text"),
  B(SHORTCUT_LEFT, 21, "Magnifier mode"),
  B(SHORTCUT_RIGHT, 21, "Zoom factor menu"),
  B(SHORTCUT_LEFT, 22, "Pipette"),
  B(SHORTCUT_RIGHT, 22, "Swap foreground/background colors"),
  B(SHORTCUT_LEFT, 23, "Screen resolution menu"),
  B(SHORTCUT_RIGHT, 23, "Safety resolution"),
  B(SHORTCUT_LEFT, 24, "Jump to spare page"),
  B(SHORTCUT_RIGHT, 24, "Copy current page to spare page"),
  B(SHORTCUT_LEFT, 25, "Save picture as"),
  B(SHORTCUT_RIGHT, 25, "Save picture"),
  B(SHORTCUT_LEFT, 26, "Load picture"),
  B(SHORTCUT_RIGHT, 26, "Re-load picture"),
  B(SHORTCUT_BOTH, 27, "Settings"),
  B(SHORTCUT_LEFT, 28, "Clear Page"),
  B(SHORTCUT_RIGHT, 28, "Clear page with backcolor"),
  B(SHORTCUT_LEFT, 29, "Help and credits"),
  B(SHORTCUT_RIGHT, 29, "Statistics"),
  B(SHORTCUT_LEFT, 30, "Undo"),
  B(SHORTCUT_RIGHT, 30, "Redo"),
  B(SHORTCUT_BOTH, 31, "Kill"),
  B(SHORTCUT_BOTH, 32, "Quit program"),
  B(SHORTCUT_LEFT, 33, "Palette menu"),
  B(SHORTCUT_RIGHT, 33, "Secondary palette menu"),
  B(SHORTCUT_LEFT, 34, "Scroll palette to the left"),
  B(SHORTCUT_RIGHT, 34, "Scroll palette to the left faster"),
  B(SHORTCUT_LEFT, 35, "Scroll palette to the right"),
  B(SHORTCUT_RIGHT, 35, "Scroll palette to the right faster"),
  B(SHORTCUT_LEFT, 36, "Color Choice???"),
  B(SHORTCUT_LEFT, 37, "Hide ???"),
  S(SPECIAL_COLOR_CYCLING, "Color cycling"),
};
static_assert(sizeof Shortcut_table / sizeof Shortcut_table[0] == SHORTCUT_COUNT, "every record listed");

#undef S
#undef B

const Key_name Key_names[KEY_NAME_COUNT] = {
  {123, "F12"}, {122, "F11"}, {121, "F10"}, {120, "F9"}, {119, "F8"}, {118, "F7"},
  {117, "F6"}, {116, "F5"}, {115, "F4"}, {114, "F3"}, {113, "F2"}, {112, "F1"},
  {27, "Escape"}, {9, "Tab"}, {16, "Shift"}, {17, "Ctrl"}, {18, "Alt"},
  {8, "BackSpace"}, {13, "Return"}, {32, "Space"}, {33, "PageUp"}, {34, "PageDown"},
  {35, "End"}, {36, "Home"}, {37, "Left"}, {39, "Right"}, {38, "Up"}, {40, "Down"},
  {45, "Insert"}, {46, "Delete"},
  {96, "Kpad0"}, {97, "Kpad1"}, {98, "Kpad2"}, {99, "Kpad3"}, {100, "Kpad4"},
  {101, "Kpad5"}, {102, "Kpad6"}, {103, "Kpad7"}, {104, "Kpad8"}, {105, "Kpad9"},
  {106, "KpadMultiply"}, {107, "KpadPlus"}, {109, "KpadMinus"}, {110, "KpadDecimal"},
  {111, "KpadDivide"},
};

namespace {

// The punctuation keys by the character on their key caps (US layout);
// older files wrote the virtual-key number itself as the character.
const struct {
  char Cap;
  int Code;
} Key_caps[] = {
  {';', KEY_SEMICOLON}, {'=', KEY_EQUALS}, {',', KEY_COMMA}, {'-', KEY_MINUS}, {'.', KEY_PERIOD},
  {'/', KEY_SLASH},     {'`', KEY_GRAVE},  {'[', KEY_OPEN_BRACKET}, {'\\', KEY_BACKSLASH},
  {']', KEY_CLOSE_BRACKET}, {'\'', KEY_APOSTROPHE},
};

// Key code of a quoted character: a key cap's key, else the upper-case code.
int Code_of_character(char c) {
  for (const auto& k : Key_caps)
    if (k.Cap == c) return k.Code;
  return static_cast<byte>((c >= 'a' && c <= 'z') ? char(c - 32) : c);
}

// The character shown for a key code without a name: its key cap, else the
// upper-case character.
char Character_of_code(int code) {
  for (const auto& k : Key_caps)
    if (k.Code == code) return k.Cap;
  return (code >= 'a' && code <= 'z') ? char(code - 32) : char(code);
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }
bool Is_separator(char c) { return c == ' ' || c == '\t' || c == '+'; }
bool Ends_text(char c) { return c == 0 || c == '\n' || c == '\r'; }

// The semicolon key has a name: in the file a ";" starts a comment.
const char SEMICOLON_NAME[] = "Semicolon";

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
    if (!name[n]) return i;
  }
  return -1;
}

}  // namespace

void Shortcut_file_path(char* path, int size) {
  snprintf(path, static_cast<size_t>(size), "%s%s", Configuration_directory(), SHORTCUT_FILE_NAME);
}

int Decode_shortcut(const char* text) {
  int key = 0;
  const char* p = text;
  while (!Ends_text(*p)) {
    if (Is_separator(*p)) {
      p++;
      continue;
    }
    if (*p == '\'') {
      if (Ends_text(p[1])) {  // a lone quote at the end
        key |= 39;
        break;
      }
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
  if (found >= 0)
    snprintf(name, sizeof name, "%s", Key_names[found].Name);
  else if (low == KEY_SEMICOLON)
    snprintf(name, sizeof name, "%s", SEMICOLON_NAME);
  else
    snprintf(name, sizeof name, "'%c'", Character_of_code(low));
  snprintf(text, static_cast<size_t>(size), "%s%s%s%s", (key & KEY_SHIFT) ? "Shift+" : "",
           (key & KEY_CTRL) ? "Ctrl+" : "", (key & KEY_ALT) ? "Alt+" : "", name);
}

// The key slots a record fills, of its first or its second key: the special
// entry, or its button's left and right sides (null when it has no such side).
static void Record_slots(int record, bool second, int** left, int** right) {
  *left = *right = nullptr;
  if (record < 0 || record >= SHORTCUT_COUNT) return;
  const Shortcut_record& r = Shortcut_table[record];
  if (r.Kind == SHORTCUT_SPECIAL) {
    *left = second ? &Special_shortcuts2[r.Index] : &Special_shortcuts[r.Index];
    return;
  }
  Button& b = Button_table[r.Index];
  if (r.Kind & SHORTCUT_LEFT) *left = second ? &b.Left_shortcut2 : &b.Left_shortcut;
  if (r.Kind & SHORTCUT_RIGHT) *right = second ? &b.Right_shortcut2 : &b.Right_shortcut;
}

static int Slot_key(int record, bool second) {
  int *left, *right;
  Record_slots(record, second, &left, &right);
  return left ? *left : right ? *right : 0;
}

static void Set_slots(int record, bool second, int key) {
  int *left, *right;
  Record_slots(record, second, &left, &right);
  if (left) *left = key;
  if (right) *right = key;
}

void Shown_shortcut_text(const char* text, char* shown, int size) {
  std::string t = text;
  size_t at = t.find(SEMICOLON_NAME);
  if (at != std::string::npos) t.replace(at, strlen(SEMICOLON_NAME), "';'");
  snprintf(shown, static_cast<size_t>(size), "%s", t.c_str());
}

int Shortcut_destination(int record) { return Slot_key(record, false); }
void Set_shortcut_destination(int record, int key) { Set_slots(record, false, key); }
int Second_destination(int record) { return Slot_key(record, true); }
void Set_second_destination(int record, int key) { Set_slots(record, true, key); }

bool Shortcut_matches(int record, int key) {
  if (key == 0 || record < 0 || record >= SHORTCUT_COUNT) return false;
  const Shortcut_record& r = Shortcut_table[record];
  if (r.Kind == SHORTCUT_SPECIAL) return Is_special_key(r.Index, key);
  return ((r.Kind & SHORTCUT_LEFT) && Is_button_key(r.Index, 1, key)) ||
         ((r.Kind & SHORTCUT_RIGHT) && Is_button_key(r.Index, 2, key));
}

void Shortcut_keys_text(int record, char* text, int size) {
  int key = Shortcut_destination(record);
  char first[INI_VALUE_SIZE], second[INI_VALUE_SIZE];
  Encode_shortcut(key == NO_SHORTCUT ? 0 : key, first, sizeof first);
  Encode_shortcut(Second_destination(record), second, sizeof second);
  char keys[2 * INI_VALUE_SIZE + 8];
  if (!second[0]) snprintf(keys, sizeof keys, "%s", first);
  else if (!first[0]) snprintf(keys, sizeof keys, "%s", second);
  else snprintf(keys, sizeof keys, "%s or %s", first, second);
  Shown_shortcut_text(keys, text, size);
}

// Records that share a label ("Paintbrush choice") each keep their own
// section: the n-th record with a label uses the n-th section of that name.
static int Label_occurrence(int record) {
  int n = 0;
  for (int i = 0; i < record; i++)
    if (strcmp(Shortcut_table[i].Label, Shortcut_table[record].Label) == 0) n++;
  return n;
}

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
static bool Shortcut_notice_given = false;

// The record's section in the file: its label, with the font's degree sign
// written out so that the file stays plain ASCII.
static std::string Section_of(const Shortcut_record& r) {
  std::string section;
  for (const char* p = r.Label; *p; p++) section += *p == '\xF8' ? std::string(" degree") : std::string(1, *p);
  return section;
}

void Load_shortcuts() {
  Upper_hooks.Quit_shortcut_key = Quit_program_key;
  char path[PATH_SIZE + 32];
  Shortcut_file_with_fallback(path, sizeof path);
  Ini_forget();
  Shortcut_file_error = Ini_read_error(path);
  for (int i = 0; i < SHORTCUT_COUNT; i++) {
    Shortcut_record& r = Shortcut_table[i];
    int n = Label_occurrence(i);
    std::string section = Section_of(r);
    // Older files name the section with the degree sign itself.
    char probe[INI_VALUE_SIZE];
    if (!Ini_read(section.c_str(), "Description", path, probe, INI_VALUE_SIZE, n) &&
        !Ini_read(section.c_str(), "DPShortCut", path, probe, INI_VALUE_SIZE, n))
      section = r.Label;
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
  Shortcut_notice_given = true;
  Error_box(notice.c_str(), "Error");
}

bool Save_shortcuts() {
  char path[PATH_SIZE + 32];
  Shortcut_file_with_fallback(path, sizeof path);
  bool ok = true;
  for (int i = 0; i < SHORTCUT_COUNT; i++) {
    const Shortcut_record& r = Shortcut_table[i];
    int n = Label_occurrence(i);
    std::string section = Section_of(r);
    const char* name = section.c_str();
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

int Shortcut_of(const char* label) {
  for (int i = 0; i < SHORTCUT_COUNT; i++)
    if (strcmp(Shortcut_table[i].Label, label) == 0) return Shortcut_destination(i);
  return 0;
}
