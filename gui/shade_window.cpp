// The shade window: a palette grid to choose colours from, the eight tables
// of 512 cells and the commands that edit the current one.
#include "gui/shade_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "display/input.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "gui/text_input.h"
#include "gui/window.h"
#include "palette/color_match.h"
#include "display/status.h"

// Cell edits work directly on the global Shade_tables, so the window keeps a copy of them from its
// opening and puts it back on Cancel. The first group of functions changes plain arrays of cells
// and knows nothing of the window. The rest share the state in W: a range of colours, a range of
// cells, a clipboard and one undo copy. Run_ok_cancel passes clicks and keys to Shade_gadget,
// which edits the current table or moves a selection, then redraws what changed. After OK, the
// shade lookups are built from the table that is current at that moment.
enum { LAST_CELL = SHADE_TABLE_SIZE - 1 };

// ---------------------------------------------------------------- table editing

int Shade_insert(uint32_t* cells, int cursor, int first_color, int last_color) {
  if (cursor < 0 || cursor > LAST_CELL) return 0;
  int n = last_color - first_color + 1;
  // Cuts the count to the room left: at cursor 510, colours 10..15 give 6, cut to 2, so 510 and
  // 511 become 10 and 11 and 2 is returned. The move below then has a length of zero.
  if (n > SHADE_TABLE_SIZE - cursor) n = SHADE_TABLE_SIZE - cursor;
  // The blocks overlap, hence memmove. It must run before the colours are written, or the cells at
  // the cursor would be lost instead of moved.
  memmove(cells + cursor + n, cells + cursor, (SHADE_TABLE_SIZE - cursor - n) * sizeof *cells);
  for (int i = 0; i < n; i++) cells[cursor + i] = (uint32_t)(first_color + i);
  return n;
}

int Shade_overwrite(uint32_t* cells, int cursor, int first_color, int last_color) {
  if (cursor < 0 || cursor > LAST_CELL) return 0;
  int n = last_color - first_color + 1;
  if (n > SHADE_TABLE_SIZE - cursor) n = SHADE_TABLE_SIZE - cursor;
  for (int i = 0; i < n; i++) cells[cursor + i] = (uint32_t)(first_color + i);
  return n;
}

void Shade_delete(uint32_t* cells, int first, int last) {
  const int n = last - first + 1;
  // Removing 10..12 moves the 499 cells 13..511 down to 10, then blanks the 3 left over at
  // 509..511. With last at 511 nothing moves and only the blanking is done.
  memmove(cells + first, cells + last + 1, (LAST_CELL - last) * sizeof *cells);
  for (int i = SHADE_TABLE_SIZE - n; i < SHADE_TABLE_SIZE; i++) cells[i] = BLANK;
}

void Shade_blank(uint32_t* cells, int first, int last) {
  for (int i = first; i <= last; i++) cells[i] = BLANK;
}

void Shade_insert_blank(uint32_t* cells, int at) {
  if (at < 0 || at > LAST_CELL) return;
  // The cell at 511 drops off the end; at 511 itself the length is zero and that cell is simply
  // replaced.
  memmove(cells + at + 1, cells + at, (LAST_CELL - at) * sizeof *cells);
  cells[at] = BLANK;
}

void Shade_reverse(uint32_t* cells, int first, int last) {
  for (; first < last; first++, last--) {
    uint32_t t = cells[first];
    cells[first] = cells[last];
    cells[last] = t;
  }
}

int Shade_swap(uint32_t* cells, int first, int last, int target) {
  int n = last - first + 1;
  // Only the part of the block that fits from the target to 511 takes part; the cells of the range
  // beyond it stay where they are.
  if (n > SHADE_TABLE_SIZE - target) n = SHADE_TABLE_SIZE - target;
  if (target == first) return target + n - 1;
  // True when the two blocks share cells, where exchanging them pair by pair would scramble the
  // moved block. Rotating keeps its order: 10..13 sent to 12 rotates 10..15, so old 14 and 15 land
  // at 10 and 11 and the block at 12..15.
  if (target < first + n && first < target + n) {
    // Overlapping blocks: the cells between slide over to make room.
    if (target > first) std::rotate(cells + first, cells + first + n, cells + target + n);
    else std::rotate(cells + target, cells + first, cells + first + n);
    return target + n - 1;
  }
  for (int i = 0; i < n; i++) std::swap(cells[first + i], cells[target + i]);
  return target + n - 1;
}

void Shade_disable(uint32_t* cells, int first, int last, bool set) {
  // Only the DISABLED bit changes, so the colour in the low byte survives and enabling the cell
  // brings it back.
  for (int i = first; i <= last; i++) cells[i] = set ? cells[i] | DISABLED : cells[i] & ~(uint32_t)DISABLED;
}

// ---------------------------------------------------------------- window state

// Fixed storage, so opening the window cannot fail for memory.
static struct {
  Shade_table Saved[SHADE_TABLE_COUNT];
  // Restored together with Saved on Cancel, since the scroller changes Current_shade_table at
  // once.
  int Saved_current;
  // Holds cells only: pasting leaves the Step and Mode of the receiving table alone.
  uint32_t Clipboard[SHADE_TABLE_SIZE];
  Shade_table Undo;
  // First and last are kept in order; the anchor is where the drag began and may be either end.
  int Color_first, Color_last, Color_anchor;
  int Cell_first, Cell_last, Cell_anchor;
  Window_palette* Palette;
  Window_scroller* Scroller;
  // Button state at the previous Shade_gadget call, which tells a new press from a drag.
  int Previous_buttons;
} W;

static const char* const Mode_labels[3] = {"Normal", " Loop ", "No sat"};

// Looks up Current_shade_table at the time of the call, so the commands and drawing follow a
// change of table.
static Shade_table* Table() { return &Shade_tables[Current_shade_table]; }

// Keeps the whole current table, Step and Mode included. There is one level only, so a command
// must call this before its first change.
static void Keep_undo() { W.Undo = *Table(); }

// ---------------------------------------------------------------- drawing

static void Draw_cell(int k) {
  // 8 rows of 64 cells, 4 pixels wide and 7 apart: cell 70 is column 6 of row 1, at x 32, y 134.
  // Four lines show the colour and the next two the marks.
  const int x = 8 + 4 * (k % 64), y = 127 + 7 * (k / 64);
  const uint32_t e = Table()->Entries[k];
  if (e & BLANK) {
    Raised_frame(x, y, 4, 4);
    Window_block(x + 1, y + 1, 2, 2, Menu_light);
  } else {
    Window_block(x, y, 4, 4, (byte)(e & 0xFF));
  }
  const bool selected = k >= W.Cell_first && k <= W.Cell_last;
  const bool disabled = (e & DISABLED) != 0;
  // The two mark lines tell four states apart: both black for selected, both white for disabled,
  // white over black for both at once, and the background colour for neither.
  byte top = selected ? Menu_black : Menu_light, bottom = top;
  if (disabled) top = Menu_white;
  if (disabled && !selected) bottom = Menu_white;
  Window_block(x, y + 4, 4, 1, top);
  Window_block(x, y + 5, 4, 1, bottom);
}

static void Draw_table_view() {
  for (int k = 0; k < SHADE_TABLE_SIZE; k++) Draw_cell(k);
}

static void Draw_table_preview() {
  int colors[SHADE_TABLE_SIZE], n = 0;
  // An entry with any bit set above the low byte is left out, so the preview shows just the plain
  // colours, closed up without gaps.
  for (int k = 0; k < SHADE_TABLE_SIZE; k++)
    if (Table()->Entries[k] <= 255) colors[n++] = (int)Table()->Entries[k];
  if (n == 0) {
    Window_block(224, 35, 64, 48, Menu_light);
    Raised_frame(224, 35, 64, 48);
    return;
  }
  // Stretches n colours over 64 columns: with 3, columns 0..21, 22..42 and 43..63 show one each.
  // With more than 64, some are skipped.
  for (int x = 0; x < 64; x++) Window_block(224 + x, 35, 1, 48, (byte)colors[x * n / 64]);
}

static void Draw_color_bar() {
  const int span = W.Color_last - W.Color_first + 1;
  // Spreads the selected range over 64 lines: 16 colours get 4 lines each, and a single colour
  // fills the bar.
  for (int i = 0; i < 64; i++) Window_block(172, 27 + i, 16, 1, (byte)(W.Color_first + i * span / 64));
}

static void Draw_numbers() {
  char text[16];
  snprintf(text, sizeof text, "%d", Current_shade_table + 1);
  Print_window_text(210, 55, text, Menu_black, Menu_light);
  // A number is shown only for a single colour. The fixed width of three, or three blanks, wipes
  // the previous digits.
  if (W.Color_first == W.Color_last) snprintf(text, sizeof text, "%3d", W.Color_first);
  else snprintf(text, sizeof text, "   ");
  Print_window_text(213, 106, text, Menu_black, Menu_light);
  const uint32_t e = Table()->Entries[W.Cell_first];
  if (W.Cell_first == W.Cell_last && !(e & BLANK)) snprintf(text, sizeof text, "%3d", (int)(e & 0xFF));
  else snprintf(text, sizeof text, "   ");
  Print_window_text(213, 115, text, Menu_black, Menu_light);
}

static void Draw_mode() { Print_window_text(250, 110, Mode_labels[Table()->Mode % 3], Menu_black, Menu_light); }

static void Draw_step() { Print_number_zone(274, 174, 3, Table()->Step); }

static void Draw_colors() {
  Palette_marks(W.Palette, W.Color_first, W.Color_last);
  Draw_color_bar();
  Draw_numbers();
}

static void Draw_table() {
  Draw_table_view();
  Draw_table_preview();
  Draw_numbers();
  Draw_mode();
  Draw_step();
}

// ---------------------------------------------------------------- selections

static void Select_colors(int anchor, int other) {
  // The anchor is stored unsorted so that a drag can turn back past it: from 20 to 12 selects
  // 12..20, and on to 25 selects 20..25.
  W.Color_anchor = anchor;
  W.Color_first = anchor < other ? anchor : other;
  W.Color_last = anchor < other ? other : anchor;
}

static void Select_cells(int anchor, int other) {
  // Clamping here lets callers pass an end just past the table, as Blank_command does when the
  // range touches 511.
  if (anchor < 0) anchor = 0;
  if (anchor > LAST_CELL) anchor = LAST_CELL;
  if (other < 0) other = 0;
  if (other > LAST_CELL) other = LAST_CELL;
  W.Cell_anchor = anchor;
  W.Cell_first = anchor < other ? anchor : other;
  W.Cell_last = anchor < other ? other : anchor;
}

// The cell under the pointer, -1 off the colour rows of the table view.
static int Cell_under_pointer() {
  const int x = Mouse_x - Window_x - 8, y = Mouse_y - Window_y - 127;
  // The last test rejects the lines below the colours, where the marks are. At x 33, y 15 the row
  // is 2 and the column 8, which gives cell 136.
  if (x < 0 || y < 0 || x >= 256 || y >= 7 * 8 || y % 7 > 3) return -1;
  return (y / 7) * 64 + x / 4;
}

// Waits for the click that names the target of "Swp"; -1 when cancelled
// (Esc, or a click off the table's cells).
static int Wait_target_cell() {
  for (;;) {
    Poll_input();
    if (Key == KEY_ESC) return -1;
    if (!Mouse_buttons) continue;
    // Read before waiting on the buttons, so the position at the press counts, not where the
    // pointer goes afterwards.
    int cell = Cell_under_pointer();
    Wait_buttons_change();
    return cell;
  }
}

// ---------------------------------------------------------------- commands

static void Insert_colors(bool overwrite) {
  uint32_t* cells = Table()->Entries;
  int at = W.Cell_first, n;
  if (overwrite) {
    n = Shade_overwrite(cells, at, W.Color_first, W.Color_last);
  } else {
    // Inserting replaces a selected range, while a single selected cell is kept and pushed right.
    // Overwriting starts at the first selected cell and ignores where the range ends.
    if (W.Cell_first != W.Cell_last) Shade_delete(cells, W.Cell_first, W.Cell_last);
    n = Shade_insert(cells, at, W.Color_first, W.Color_last);
  }
  int next = at + n;
  // The selection moves just behind the new colours, so that repeating the command appends. At the
  // end of the table it stays on 511.
  Select_cells(next > LAST_CELL ? LAST_CELL : next, next > LAST_CELL ? LAST_CELL : next);
}

static void Blank_command(bool insert) {
  uint32_t* cells = Table()->Entries;
  if (!insert) {
    Shade_blank(cells, W.Cell_first, W.Cell_last);
    return;
  }
  const bool range = W.Cell_first != W.Cell_last;
  const int first = W.Cell_first, last = W.Cell_last;
  Shade_insert_blank(cells, first);
  // A range gets a blank on both sides: for 10..12 the first goes in at 10, the range shifts to
  // 11..13, and the second goes in at 14, which is last + 2. It is left out when that lies past
  // 511.
  if (range && last + 2 <= LAST_CELL) Shade_insert_blank(cells, last + 2);
  Select_cells(first + 1, last + 1);
}

// Numbers follow the order in which Shade_window adds its gadgets, with Cancel before OK because
// of CANCEL_FIRST. Adding or moving a gadget there means changing this list too.
enum {
  SH_PALETTE = 1,
  SH_TABLE_NUMBER,
  SH_CELLS,
  SH_CANCEL,
  SH_OK,
  SH_COPY,
  SH_PASTE,
  SH_INSERT,
  SH_DELETE,
  SH_BLANK,
  SH_INVERT,
  SH_SWAP,
  SH_DISABLE,
  SH_ENABLE,
  SH_STEP,
  SH_UNDO,
  SH_CLEAR,
  SH_MODE,
};

static void Shade_gadget(int clicked) {
  // A press starts a new selection; calls with the button still down extend it from the anchor.
  const bool pressed_now = Mouse_buttons && !W.Previous_buttons;
  W.Previous_buttons = Mouse_buttons;
  bool table_changed = true, colors_changed = false;
  switch (clicked) {
    case SH_PALETTE: {
      int color = Palette_cell_under_pointer(W.Palette);
      if (color < 0) return;
      if (pressed_now) Select_colors(color, color);
      else Select_colors(W.Color_anchor, color);
      colors_changed = true;
      table_changed = false;
      break;
    }
    case SH_TABLE_NUMBER:
      Current_shade_table = Scroller_value;
      // The undo copy must belong to the table now shown, or Undo would write the previous table's
      // contents into this one.
      Keep_undo();
      break;
    case SH_CELLS: {
      int cell = Cell_under_pointer();
      if (cell < 0) return;
      if (pressed_now) Select_cells(cell, cell);
      else Select_cells(W.Cell_anchor, cell);
      // The table redraw stays on although no entry changed, because the selection is drawn as
      // part of the cells.
      break;
    }
    case SH_COPY:
      Keep_undo();
      memcpy(W.Clipboard, Table()->Entries, sizeof W.Clipboard);
      table_changed = false;
      break;
    case SH_PASTE:
      Keep_undo();
      memcpy(Table()->Entries, W.Clipboard, sizeof W.Clipboard);
      break;
    case SH_INSERT:
      Keep_undo();
      Insert_colors(Click_detail == 2);
      break;
    case SH_DELETE:
      Keep_undo();
      Shade_delete(Table()->Entries, W.Cell_first, W.Cell_last);
      Select_cells(W.Cell_first, W.Cell_first);
      break;
    case SH_BLANK:
      Keep_undo();
      Blank_command(Click_detail == 2);
      break;
    case SH_INVERT:
      Keep_undo();
      Shade_reverse(Table()->Entries, W.Cell_first, W.Cell_last);
      break;
    case SH_SWAP: {
      // The target is asked for first, so cancelling leaves both the table and the undo copy as
      // they were.
      int target = Wait_target_cell();
      if (target < 0) return;
      Keep_undo();
      int end = Shade_swap(Table()->Entries, W.Cell_first, W.Cell_last, target);
      Select_cells(target, end);
      break;
    }
    case SH_DISABLE:
      Keep_undo();
      Shade_disable(Table()->Entries, W.Cell_first, W.Cell_last, true);
      break;
    case SH_ENABLE:
      Keep_undo();
      Shade_disable(Table()->Entries, W.Cell_first, W.Cell_last, false);
      break;
    case SH_STEP:
      Keep_undo();
      Table()->Step = (byte)Edit_number_zone(274, 174, 3, Table()->Step, 1, 255);
      break;
    case SH_UNDO: {
      // Exchanges the table with the undo copy, so a second Undo brings the change back.
      Shade_table t = *Table();
      *Table() = W.Undo;
      W.Undo = t;
      break;
    }
    case SH_CLEAR:
      Keep_undo();
      Shade_blank(Table()->Entries, 0, LAST_CELL);
      break;
    case SH_MODE: Table()->Mode = (byte)((Table()->Mode + 1) % 3); break;
    default: {
      const int key = Key;
      if (key == KEY_LEFT || key == KEY_RIGHT || key == KEY_UP || key == KEY_DOWN) {
        // Left and right step one cell, up and down a row of 64: up from 70 goes to 6. A step off
        // the table is ignored, and a range collapses to one cell.
        int step = key == KEY_LEFT ? -1 : key == KEY_RIGHT ? 1 : key == KEY_UP ? -64 : 64;
        int cell = W.Cell_first + step;
        if (cell < 0 || cell > LAST_CELL) return;
        Select_cells(cell, cell);
      } else if (key == KEY_OPEN_BRACKET || key == KEY_CLOSE_BRACKET) {
        // Wraps round the 256 colours: below 0 comes 255, above 255 comes 0. Adding 256 first
        // matters because % of a negative number stays negative.
        int color = ((key == KEY_OPEN_BRACKET ? W.Color_first - 1 : W.Color_last + 1) + 256) % 256;
        Select_colors(color, color);
        colors_changed = true;
        table_changed = false;
      } else if (key == KEY_GRAVE || key == KEY_COMMA) {
        int button;
        int color = Pick_screen_color(&button);
        if (button == 0) return;
        Select_colors(color, color);
        colors_changed = true;
        table_changed = false;
      } else {
        return;
      }
    }
  }
  Hide_cursor();
  if (clicked == SH_TABLE_NUMBER && W.Scroller->Position != Current_shade_table) {
    W.Scroller->Position = Current_shade_table;
    Draw_scroller_cursor(W.Scroller);
  }
  if (colors_changed) Draw_colors();
  if (table_changed) Draw_table();
  Show_cursor();
}

bool Shade_window() {
  memcpy(W.Saved, Shade_tables, sizeof W.Saved);
  W.Saved_current = Current_shade_table;
  // Pasting before anything was copied therefore blanks the table's cells.
  for (uint32_t& e : W.Clipboard) e = BLANK;
  Keep_undo();
  Select_colors(Fore_color, Fore_color);
  Select_cells(0, 0);

  Open_window(310, 190, "Shade");
  W.Palette = Add_palette(5, 16);
  W.Scroller = Add_scroller(192, 17, 84, SHADE_TABLE_COUNT, 1, Current_shade_table);
  Add_zone(8, 127, 256, 53);
  Add_ok_cancel(CANCEL_FIRST, {261, 17, 43}, {207, 17, 51});
  Add_button(206, 87, 27, 14, "Cpy", 1, true, 'C');
  Add_button(234, 87, 43, 14, "Paste", 1, true, 'P');
  Add_button(6, 107, 27, 14, "Ins", 0, true, KEY_INSERT);
  Add_button(38, 107, 27, 14, "Del", 0, true, KEY_DELETE);
  Add_button(66, 107, 43, 14, "Blank", 1, true, 'B');
  Add_button(110, 107, 27, 14, "Inv", 1, true, 'I');
  Add_button(138, 107, 27, 14, "Swp", 1, true, 'S');
  Add_button(274, 133, 27, 14, "Set", 0, true, KEY_F1);
  Add_button(274, 148, 27, 14, "Clr", 0, true, KEY_F2);
  Add_input_zone(274, 174, 3);
  Add_button(170, 107, 35, 14, "Undo", 1, true, 'U');
  Add_button(278, 87, 27, 14, "Clr", 0, true, KEY_BACKSPACE);
  Add_button(244, 107, 60, 14, "", 0, true, KEY_TAB);
  Sunken_frame(171, 26, 18, 66);
  Sunken_frame(223, 34, 66, 50);
  Double_frame(5, 124, 262, 61);
  Print_window_text(268, 123, "Disbl", Menu_dark, Menu_light);
  Print_window_text(272, 165, "Step", Menu_dark, Menu_light);
  Draw_colors();
  Draw_table();
  Show_cursor();

  // Must be cleared before the loop, as W is static and would keep the button state of the last
  // time the window was open.
  W.Previous_buttons = 0;
  bool ok = Run_ok_cancel(SH_OK, SH_CANCEL, Shade_gadget);
  Close_window();
  if (!ok) {
    // Edits may have touched several tables, so the whole set goes back, not just the current one.
    memcpy(Shade_tables, W.Saved, sizeof W.Saved);
    Current_shade_table = W.Saved_current;
    return false;
  }
  Build_shade_lookups(Table());
  if (!Shade_on) Switch_shade(true);
  return true;
}
