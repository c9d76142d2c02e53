// The help window (see help_window.h).
#include "gui/help_window.h"
#include "gui/buttons.h"

#include <algorithm>
#include <cstring>

#include "display/cursor.h"
#include "display/input.h"
#include "display/screen.h"
#include "display/status.h"
#include "display/view.h"
#include "gui/menu_bar.h"
#include "gui/shortcuts.h"
#include "gui/window.h"
#include "platform/keys.h"

// Builds the list of commands with their current keys and shows it in a modal window that also
// tells which command a pressed key runs. Help_window calls Help_lines once on opening, then loops
// over window events: a scroller click sets First, a key press goes through Find_key, and
// Draw_lines repaints the visible rows from the shared Help_state. Record_of_key finds the record
// for a key, both for the window and for Keys_of, which tests Shift variants with it. The names
// here are indexed by group number and must keep that order.
static const char* const Group_names[HELP_GROUP_COUNT] = {
    "Tools",    // HELP_TOOLS
    "Brush",    // HELP_BRUSH
    "Effects",  // HELP_EFFECTS
    "Colours",  // HELP_COLOURS
    "View",     // HELP_VIEW
    "Pages",    // HELP_PAGES
    "Files",    // HELP_FILES
};
static_assert(sizeof Group_names / sizeof Group_names[0] == HELP_GROUP_COUNT, "one name per group");

int Help_group_of(int record) {
  const Command* c = Command_of_record(record);
  return c ? c->Help_group : (int)HELP_FILES;
}

// Every key that runs a record: its first and second key, and for a
// button's right click, Shift with a key of the left click that nothing
// else takes (Ctrl+Shift+Z for Redo beside Undo's Ctrl+Z).
static std::vector<int> Keys_of(int record) {
  std::vector<int> keys;
  auto add = [&](int key) {
    if (key != 0 && key != NO_SHORTCUT && std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  };
  add(Shortcut_destination(record));
  add(Second_destination(record));
  const Command* c = Command_of_record(record);
  if (c && c->Kind == COMMAND_RIGHT) {
    const Button& b = Button_table[c->Index];
    for (int left : {b.Left_shortcut, b.Left_shortcut2})
      if (left != 0 && left != NO_SHORTCUT && !(left & KEY_SHIFT) && Record_of_key(left | KEY_SHIFT) == record)
        add(left | KEY_SHIFT);
  }
  return keys;
}

std::vector<Help_line> Help_lines(int columns) {
  std::vector<Help_line> lines;
  // Eleven twentieths of the row go to the label: of 66 columns, 66 * 11 / 20 = 36, which leaves
  // 30 for the keys.
  int label_columns = columns * 11 / 20;
  for (int g = 0; g < HELP_GROUP_COUNT; g++) {
    lines.push_back({-1, Group_names[g]});
    for (int i = 0; i < SHORTCUT_COUNT; i++) {
      if (Help_group_of(i) != g) continue;
      std::string text = std::string("  ") + Shortcut_label(i);
      // Cut one short of the label column, so that at least one space separates label and keys.
      if ((int)text.size() > label_columns - 1) text.resize(label_columns - 1);
      text.resize(label_columns, ' ');
      // Keys that do not fit go on lines of their own below.
      std::string keys;
      for (int key : Keys_of(i)) {
        std::string shown = Shown_key(key);
        // The 4 counts the " or " in front of the key. With 66 columns and 36 for the label, 12
        // characters of keys plus 4 plus a 14-character key just fit; a 15-character key starts a
        // new line.
        if (!keys.empty() && label_columns + (int)(keys.size() + 4 + shown.size()) > columns) {
          // The lines of a split command all carry its record, with the label blank after the
          // first; Find_key highlights that first one.
          lines.push_back({i, text + keys + " or"});
          text.assign(label_columns, ' ');
          keys.clear();
        } else if (!keys.empty()) {
          keys += " or ";
        }
        keys += shown;
      }
      text += keys;
      // Needed for a single long key, since the first key of a line is added without a width test.
      if ((int)text.size() > columns) text.resize(columns);
      lines.push_back({i, text});
    }
  }
  return lines;
}

int Record_of_key(int key) {
  if (key == 0) return -1;
  auto special = [](int i) { return Command_of_record(i)->Kind == COMMAND_SPECIAL; };
  auto on = [](int i) { return (int)Command_of_record(i)->Index; };
  // The outer loop runs over special indices, not records, so when two special shortcuts match the
  // key the lower Index wins, whatever the order of their records.
  for (int s = 0; s < SPECIAL_SHORTCUT_COUNT; s++)
    for (int i = 0; i < SHORTCUT_COUNT; i++)
      if (special(i) && on(i) == s && Shortcut_matches(i, key)) return i;
  // Buttons in order; where two records reach one side, the later decides.
  for (int b = 0; b < BUTTON_COUNT; b++) {
    int found = -1;
    for (int i = 0; i < SHORTCUT_COUNT; i++)
      if (!special(i) && on(i) == b && Shortcut_matches(i, key)) found = i;
    if (found >= 0) return found;
  }
  // Shift with a left key nothing else takes: the right click.
  if (key & KEY_SHIFT)
    for (int b = 0; b < BUTTON_COUNT; b++)
      if (Button_table[b].Right_command && Is_button_key(b, 1, key & ~KEY_SHIFT))
        for (int i = SHORTCUT_COUNT; i-- > 0;)
          if (!special(i) && on(i) == b && (Command_of_record(i)->Kind & COMMAND_RIGHT)) return i;
  return -1;
}

namespace {

enum { HELP_TEXT_TOP = 18, HELP_LIST_TOP = 46, HELP_MAX_LINES = 40 };

// First and Highlight are indices into Lines, Highlight being -1 when nothing is lit; Visible
// counts rows, Columns characters, and Width and Height are pixels.
struct Help_state {
  std::vector<Help_line> Lines;
  int First, Visible, Highlight, Columns, Width, Height;
  Window_scroller* Scroller;
};

// Pads each row to Columns so that old text and highlight are overwritten, and blanks rows past
// the end of the list. The scroller is brought along when Find_key has moved First.
void Draw_lines(Help_state& h) {
  Hide_cursor();
  for (int i = 0; i < h.Visible; i++) {
    int n = h.First + i;
    std::string text = n < (int)h.Lines.size() ? h.Lines[n].Text : "";
    text.resize(h.Columns, ' ');
    bool heading = n < (int)h.Lines.size() && h.Lines[n].Record < 0;
    bool lit = n == h.Highlight;
    byte ink = lit || heading ? Menu_white : Menu_light, paper = lit ? Menu_dark : Menu_black;
    Print_window_text(10, HELP_LIST_TOP + 2 + 8 * i, text.c_str(), ink, paper);
  }
  if (h.Scroller && h.Scroller->Position != h.First) {
    h.Scroller->Position = h.First;
    Draw_scroller_cursor(h.Scroller);
  }
  Show_cursor();
}

// Padding with spaces lets a shorter or empty note erase the last one. At Width 564 there is room
// for (282 - 28) / 8 = 31 characters, ending at x 256, before the OK button at 262.
void Show_note(Help_state& h, const char* note) {
  int room = (h.Width / 2 - 28) / 8;
  std::string text = note;
  text.resize(room > 0 ? room : 0, ' ');
  Hide_cursor();
  Print_window_text(8, h.Height - 17, text.c_str(), Menu_black, Menu_light);
  Show_cursor();
}

// The clamps must stay in this order: a list shorter than the window makes last negative, and the
// second test then brings it back to 0.
void Scroll_to(Help_state& h, int first) {
  int last = (int)h.Lines.size() - h.Visible;
  if (first > last) first = last;
  if (first < 0) first = 0;
  h.First = first;
}

void Find_key(Help_state& h, int key) {
  int record = Record_of_key(key);
  std::string name = Shown_key(key);
  h.Highlight = -1;
  // Without the test on record, a key that runs nothing would light the first heading, whose
  // Record is -1 too.
  for (int n = 0; n < (int)h.Lines.size() && h.Highlight < 0; n++)
    if (h.Lines[n].Record == record && record >= 0) h.Highlight = n;
  if (h.Highlight >= 0) {
    if (h.Highlight < h.First || h.Highlight >= h.First + h.Visible) Scroll_to(h, h.Highlight - h.Visible / 2);
    Show_note(h, "");
  } else {
    Show_note(h, (std::string("Nothing on ") + name).c_str());
  }
  Draw_lines(h);
}

}  // namespace

void Help_window() {
  Help_state h;
  h.Width = Screen_width < 564 ? Screen_width : 564;
  int visible = (Screen_height - 84) / 8;
  h.Visible = visible > HELP_MAX_LINES ? HELP_MAX_LINES : visible;
  h.Height = HELP_LIST_TOP + 8 * h.Visible + 4 + 26;
  h.Columns = (h.Width - 36) / 8;
  h.Lines = Help_lines(h.Columns);
  h.First = 0;
  h.Highlight = -1;

  Open_window(h.Width, h.Height, "Help");
  Print_window_text(8, HELP_TEXT_TOP, "Left click and right click on a button do different", Menu_black, Menu_light);
  Print_window_text(8, HELP_TEXT_TOP + 8, "things: the status line names both, as left / right.", Menu_black,
                    Menu_light);
  Print_window_text(8, HELP_TEXT_TOP + 16, "Press a key to see what it does.", Menu_dark, Menu_light);
  Add_button(h.Width / 2 - 20, h.Height - 20, 40, 14, "OK", 1, true, KEY_ENTER);
  int ok = Gadget_count;
  Sunken_frame(8, HELP_LIST_TOP, 8 * h.Columns + 4, 8 * h.Visible + 4);
  h.Scroller = Add_scroller(h.Width - 19, HELP_LIST_TOP, 8 * h.Visible + 4, (int)h.Lines.size(), h.Visible, 0);
  int scroller = Gadget_count;
  Draw_lines(h);
  Show_cursor();

  for (;;) {
    int clicked = Window_event();
    if (clicked == ok) break;
    if (clicked == scroller) {
      h.First = Scroller_value;
      Draw_lines(h);
    } else if (clicked == 0 && Key) {
      // Escape closes the window only when pressed without modifiers; with one it is looked up
      // like other keys.
      if ((Key & 0xFF) == KEY_ESC && !(Key & (KEY_CTRL | KEY_ALT | KEY_SHIFT))) break;
      Find_key(h, Key);
    }
  }
  Close_window();
  Hide_cursor();
  Release_button(BUTTON_HELP);
  Show_cursor();
}
