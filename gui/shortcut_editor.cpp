// The keyboard shortcut editor.
#include "gui/shortcut_editor.h"
#include "gui/buttons.h"

#include <cstring>
#include <string>

#include "gui/commands.h"
#include "gui/error_window.h"
#include "gui/shortcuts.h"
#include "display/input.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "display/view.h"
#include "gui/menu_bar.h"
#include "gui/window.h"
#include "palette/color_match.h"
#include "display/status.h"

namespace {

enum {
  LAST_FIRST = SHORTCUT_COUNT - SHORTCUT_LIST_LINES,  // first shown record of the last page
  // Also the least screen width for the wide layout; below it NARROW_WIDTH is used.
  EDITOR_WIDTH = 524,
  LIST_X = 18,
  LIST_Y = 69,
  // 27 characters and a closing blank, 8 pixels each, are 224: the distance from LIST_X to
  // KEY_COLUMN_X. COLUMN_CHARS fills its column the same way, 17 * 8 = 136.
  LABEL_CHARS = 27,
  // The list's columns: the label, the key, the second key.
  KEY_COLUMN_X = 242,
  SECOND_COLUMN_X = 378,
  COLUMN_CHARS = 16,
  // The key text stops before the Assign button.
  KEY_TEXT_CHARS = 17,
  SECOND_TEXT_X = 380,
  DESCRIPTION_CHARS = 60,
  DESCRIPTION_LINES = 4,
};

enum { NARROW_WIDTH = 299, NARROW_LABEL_CHARS = 31 };

// Everything the editor can change, as it was when the window opened.
struct Editor_snapshot {
  char ShortCut[SHORTCUT_COUNT][INI_VALUE_SIZE];
  char DPShortCut[SHORTCUT_COUNT][INI_VALUE_SIZE];
  char ShortCut2[SHORTCUT_COUNT][INI_VALUE_SIZE];
  int Special[SPECIAL_SHORTCUT_COUNT], Special2[SPECIAL_SHORTCUT_COUNT];
  int Left[BUTTON_COUNT], Right[BUTTON_COUNT], Left2[BUTTON_COUNT], Right2[BUTTON_COUNT];
};

// Has to cover whatever Assign_shortcut, Assign_second_shortcut and Reset_shortcut can change, and
// Restore_snapshot has to mirror it; a field missed in either would survive Cancel.
void Take_snapshot(Editor_snapshot* s) {
  for (int i = 0; i < SHORTCUT_COUNT; i++) {
    memcpy(s->ShortCut[i], Shortcut_table[i].ShortCut, INI_VALUE_SIZE);
    memcpy(s->DPShortCut[i], Shortcut_table[i].DPShortCut, INI_VALUE_SIZE);
    memcpy(s->ShortCut2[i], Shortcut_table[i].ShortCut2, INI_VALUE_SIZE);
  }
  memcpy(s->Special, Special_shortcuts, sizeof s->Special);
  memcpy(s->Special2, Special_shortcuts2, sizeof s->Special2);
  for (int b = 0; b < BUTTON_COUNT; b++) {
    s->Left[b] = Button_table[b].Left_shortcut;
    s->Right[b] = Button_table[b].Right_shortcut;
    s->Left2[b] = Button_table[b].Left_shortcut2;
    s->Right2[b] = Button_table[b].Right_shortcut2;
  }
}

void Restore_snapshot(const Editor_snapshot* s) {
  for (int i = 0; i < SHORTCUT_COUNT; i++) {
    memcpy(Shortcut_table[i].ShortCut, s->ShortCut[i], INI_VALUE_SIZE);
    memcpy(Shortcut_table[i].DPShortCut, s->DPShortCut[i], INI_VALUE_SIZE);
    memcpy(Shortcut_table[i].ShortCut2, s->ShortCut2[i], INI_VALUE_SIZE);
  }
  memcpy(Special_shortcuts, s->Special, sizeof s->Special);
  memcpy(Special_shortcuts2, s->Special2, sizeof s->Special2);
  for (int b = 0; b < BUTTON_COUNT; b++) {
    Button_table[b].Left_shortcut = s->Left[b];
    Button_table[b].Right_shortcut = s->Right[b];
    Button_table[b].Left_shortcut2 = s->Left2[b];
    Button_table[b].Right_shortcut2 = s->Right2[b];
  }
}

struct Editor_state {
  // Has to stay within 0..LAST_FIRST, so that First + Line is a valid record.
  int First;  // first shown record
  int Line;   // selected line, 0..7
  Window_scroller* Scroller;
  // A screen narrower than the editor (320 pixels) gets it as it was, with
  // the labels only: second keys are then left as they are.
  bool Wide;
};

int Selected(const Editor_state& e) { return e.First + e.Line; }

// Up to `count` characters of `text` from `from`, blank-padded to `count`.
void Cut(const char* text, int from, int count, char* out) {
  int length = (int)strlen(text);
  int n = 0;
  // Past the end of the text nothing is copied and blanks fill `out`, which needs count + 1 bytes.
  // The padding is what wipes a longer text printed there before.
  for (int i = from; i < length && n < count; i++) n++, out[n - 1] = text[i];
  while (n < count) out[n++] = ' ';
  out[n] = 0;
}

void Show_key_text(int record, bool wide) {
  char text[KEY_TEXT_CHARS + 1];
  char shown[INI_VALUE_SIZE];
  Shown_shortcut_text(Shortcut_table[record].ShortCut, shown, sizeof shown);
  Cut(shown, 0, KEY_TEXT_CHARS, text);
  Print_window_text(12, 37, text, Menu_black, Menu_light);
  if (!wide) return;
  Shown_shortcut_text(Shortcut_table[record].ShortCut2, shown, sizeof shown);
  Cut(shown, 0, KEY_TEXT_CHARS, text);
  Print_window_text(SECOND_TEXT_X, 37, text, Menu_black, Menu_light);
}

void Show_description(int record, bool wide) {
  const char* description = Shortcut_table[record].Description;
  char text[DESCRIPTION_CHARS + 1];
  int chars = wide ? DESCRIPTION_CHARS : 33;
  for (int line = 0; line < DESCRIPTION_LINES; line++) {
    Cut(description, line * chars, chars, text);
    Print_window_text(16, 141 + 8 * line, text, Menu_black, Menu_light);
  }
}

void Show_list(Editor_state& e) {
  Hide_cursor();
  char text[NARROW_LABEL_CHARS + 2];
  for (int line = 0; line < SHORTCUT_LIST_LINES; line++) {
    bool selected = line == e.Line;
    byte ink = selected ? Menu_white : Menu_light, paper = selected ? Menu_dark : Menu_black;
    const Shortcut_record& r = Shortcut_table[e.First + line];
    const char* label = Shortcut_label(e.First + line);
    int y = LIST_Y + 8 * line;
    if (!e.Wide) {
      Cut(label, 0, NARROW_LABEL_CHARS, text);
      Print_window_text(LIST_X, y, text, ink, paper);
      continue;
    }
    // Each column ends with a blank, so that a long text never runs into the next.
    Cut(label, 0, LABEL_CHARS, text);
    strcat(text, " ");
    Print_window_text(LIST_X, y, text, ink, paper);
    char shown[INI_VALUE_SIZE];
    Shown_shortcut_text(r.ShortCut, shown, sizeof shown);
    Cut(shown, 0, COLUMN_CHARS, text);
    strcat(text, " ");
    Print_window_text(KEY_COLUMN_X, y, text, ink, paper);
    Shown_shortcut_text(r.ShortCut2, shown, sizeof shown);
    Cut(shown, 0, COLUMN_CHARS, text);
    Print_window_text(SECOND_COLUMN_X, y, text, ink, paper);
  }
  if (e.Scroller->Position != e.First) {
    e.Scroller->Position = e.First;
    Draw_scroller_cursor(e.Scroller);
  }
  Show_key_text(Selected(e), e.Wide);
  Show_description(Selected(e), e.Wide);
  Show_cursor();
}

// Two records that fill the same key slot (a record of both clicks and
// one of its button's right click) share their keys: no clash.
bool Share_slots(int a, int b) {
  const Command *ca = Command_of_record(a), *cb = Command_of_record(b);
  if (!ca || !cb || (ca->Kind == COMMAND_SPECIAL) != (cb->Kind == COMMAND_SPECIAL)) return false;
  if (ca->Kind == COMMAND_SPECIAL) return ca->Index == cb->Index;
  return ca->Index == cb->Index && (ca->Kind & cb->Kind) != 0;
}

// The other record that already answers `key`, NO_RECORD for none;
// *as_second tells which of its keys it is.
int Record_with_key(int key, int record, bool* as_second) {
  if (key == 0) return NO_RECORD;
  for (int i = 0; i < SHORTCUT_COUNT; i++) {
    if (i == record || !Command_of_record(i) || Share_slots(i, record)) continue;
    *as_second = Second_destination(i) == key;
    if (Shortcut_destination(i) == key || *as_second) return i;
  }
  return NO_RECORD;
}

// A key another command has is moved from it only when the user says so.
bool Key_may_go_to(int record, int key) {
  bool as_second = false;
  int other = Record_with_key(key, record, &as_second);
  if (other == NO_RECORD) return true;
  // The selected line is the command the key would go to.
  std::string question = Shown_key(key) + " is the key of \"" + Shortcut_label(other) + "\". Move it here?";
  if (!Choice_window(question.c_str(), "Key in use", "Move", "Cancel")) return false;
  if (as_second) Assign_second_shortcut(other, 0);
  else Assign_shortcut(other, 0);
  return true;
}

void Capture_key(Editor_state& e, bool second) {
  int x = second ? SECOND_TEXT_X : 12;
  Hide_cursor();
  Print_window_text(x, 21, "Press New       ", Menu_black, Menu_light);
  Print_window_text(x, 37, second ? "Second Key      " : "Shortcut Key    ", Menu_black, Menu_light);
  Show_cursor();
  // Wait_key presents only when a key comes; the prompt must show before.
  Present();
  int key;
  do key = Wait_key();
  while (key == 0);
  // The window's close button is no key: the capture ends with nothing given.
  if (key != CLOSE_REQUEST_KEY && Key_may_go_to(Selected(e), key)) {
    if (second) Assign_second_shortcut(Selected(e), key);
    else Assign_shortcut(Selected(e), key);
  }
  Hide_cursor();
  Print_window_text(x, 21, second ? "Second Key:     " : "Shortcut Key:   ", Menu_black, Menu_light);
  Print_window_text(x, 37, "                ", Menu_black, Menu_light);
  Show_cursor();
  Show_list(e);
}

}  // namespace

bool Shortcut_list_move(int key, int* first, int* line) {
  int f = *first, l = *line;
  switch (key) {
    case KEY_UP:
      if (l > 0) l--;
      else if (f > 0) f--;
      break;
    case KEY_DOWN:
      if (l < SHORTCUT_LIST_LINES - 1) l++;
      else if (f < LAST_FIRST) f++;
      break;
    case KEY_PAGE_UP:
      if (l > 0) l = 0;
      else f = f > 7 ? f - 7 : 0;
      break;
    case KEY_PAGE_DOWN:
      if (l < SHORTCUT_LIST_LINES - 1) l = SHORTCUT_LIST_LINES - 1;
      else f = f < SHORTCUT_COUNT - 23 ? f + 7 : LAST_FIRST;
      break;
    case KEY_HOME:
      f = 0;
      l = 0;
      break;
    case KEY_END:
      f = LAST_FIRST;
      l = SHORTCUT_LIST_LINES - 1;
      break;
    default: return false;
  }
  *first = f;
  *line = l;
  return true;
}

// Changes the live tables at once. The text serves the display and the destination the running
// program, so both must be set from the same key. A record outside the table is ignored.
void Assign_shortcut(int record, int key) {
  if (record < 0 || record >= SHORTCUT_COUNT) return;
  Shortcut_record& r = Shortcut_table[record];
  Encode_shortcut(key, r.ShortCut, INI_VALUE_SIZE);
  // Start-up decodes this text: the new key lasts.
  memcpy(r.DPShortCut, r.ShortCut, INI_VALUE_SIZE);
  Set_shortcut_destination(record, key);
}

// Like Assign_shortcut, but a second key has one text and no DPShortCut beside it.
void Assign_second_shortcut(int record, int key) {
  if (record < 0 || record >= SHORTCUT_COUNT) return;
  Shortcut_record& r = Shortcut_table[record];
  Encode_shortcut(key, r.ShortCut2, INI_VALUE_SIZE);
  Set_second_destination(record, key);
}

void Reset_shortcut(int record) {
  if (record < 0 || record >= SHORTCUT_COUNT) return;
  Shortcut_record& r = Shortcut_table[record];
  memcpy(r.ShortCut, r.DefaultShortCut, INI_VALUE_SIZE);
  memcpy(r.DPShortCut, r.DefaultShortCut, INI_VALUE_SIZE);
  // The destination takes a key code, so the default text is decoded first; copying the texts
  // alone would not set it.
  Set_shortcut_destination(record, Decode_shortcut(r.DefaultShortCut));
  memcpy(r.ShortCut2, r.DefaultShortCut2, INI_VALUE_SIZE);
  Set_second_destination(record, Decode_shortcut(r.DefaultShortCut2));
}

// Gadget numbers in the order the editor adds them; Assign 2 only in the
// wide window.
enum {
  GADGET_ASSIGN = 1,
  GADGET_RESET,
  GADGET_OK,
  GADGET_CANCEL,
  GADGET_LIST,
  GADGET_SCROLLER,
  GADGET_CLEAR,
  GADGET_ASSIGN_SECOND
};

// Static because Run_ok_cancel is given Editor_gadget, which receives a gadget number and nothing
// else.
static Editor_state Editor;

static void Editor_gadget(int clicked) {
  Editor_state& e = Editor;
  if (clicked == GADGET_ASSIGN || clicked == GADGET_ASSIGN_SECOND) {
    Capture_key(e, clicked == GADGET_ASSIGN_SECOND);
  } else if (clicked == GADGET_RESET) {
    Reset_shortcut(Selected(e));
    Show_list(e);
  } else if (clicked == GADGET_CLEAR) {
    // The narrow window shows no second keys: it leaves them alone.
    Assign_shortcut(Selected(e), 0);
    if (e.Wide) Assign_second_shortcut(Selected(e), 0);
    Show_list(e);
  } else if (clicked == GADGET_LIST) {
    // The lines start at y 69: the row under the pointer is its own line.
    int line = (Mouse_y - Window_y - LIST_Y) / 8;
    if (line < 0) line = 0;
    if (line >= SHORTCUT_LIST_LINES) line = SHORTCUT_LIST_LINES - 1;
    if (line != e.Line) {
      e.Line = line;
      Show_list(e);
    }
  } else if (clicked == GADGET_SCROLLER) {
    e.First = Scroller_value;
    Show_list(e);
  } else if (clicked == 0 && Key && !(Key & (KEY_SHIFT | KEY_CTRL | KEY_ALT | KEY_RELEASE))) {
    if (Shortcut_list_move(Key & 0xFF, &e.First, &e.Line)) Show_list(e);
  }
}

void Shortcut_editor() {
  static Editor_snapshot snapshot;  // too large for the stack of a window
  Take_snapshot(&snapshot);
  Editor_state& e = Editor;
  e = {0, 0, nullptr, Screen_width >= EDITOR_WIDTH};

  Open_window(e.Wide ? (int)EDITOR_WIDTH : (int)NARROW_WIDTH, 190, "Keyboard shortcuts settings");
  Add_button(150, 18, 67, 14, "Assign", 1, true, 'A');
  Add_button(150, 35, 67, 14, "Reset", 1, true, 'R');
  Add_ok_cancel(OK_FIRST, {223, 18, 67}, {223, 35, 67});
  int list_width = e.Wide ? 490 : 251;
  Add_zone(LIST_X, LIST_Y, list_width - 3, 8 * SHORTCUT_LIST_LINES);
  Sunken_frame(17, 68, list_width, 66);
  Window_block(18, 69, list_width - 2, 64, Menu_black);
  e.Scroller = Add_scroller(18 + list_width, 68, 66, SHORTCUT_COUNT, SHORTCUT_LIST_LINES, 0);
  Add_button(150, 52, 67, 14, "Clear", 1, true, 'C');
  if (e.Wide) {
    Add_button(296, 18, 67, 14, "Assign 2", 8, true, '2');
    Print_window_text(SECOND_TEXT_X, 21, "Second Key:", Menu_black, Menu_light);
    Print_window_text(KEY_COLUMN_X, 60, "Key", Menu_black, Menu_light);
    Print_window_text(SECOND_COLUMN_X, 60, "Second key", Menu_black, Menu_light);
  }
  Double_frame(12, 137, e.Wide ? 500 : 276, 43);
  Print_window_text(12, 21, "Shortcut Key:", Menu_black, Menu_light);
  Print_window_text(18, 60, "Shortcut Name", Menu_black, Menu_light);
  Show_list(e);

  if (!Run_ok_cancel(GADGET_OK, GADGET_CANCEL, Editor_gadget)) Restore_snapshot(&snapshot);
  Close_window();
  Hide_cursor();
  Draw_menu_bar();
  Redraw_picture();
  Release_button(BUTTON_SETTINGS);
  Show_cursor();
}
