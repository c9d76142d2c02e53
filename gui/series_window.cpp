// The user's colour series window and its steps (see series_window.h).
#include "gui/series_window.h"

#include <cstdio>
#include <cstring>

#include "display/cursor.h"
#include "display/input.h"
#include "display/screen.h"
#include "display/status.h"
#include "gui/window.h"

// Works on the first match, which is also the only one as long as entries are added through
// Add_to_series, since that refuses duplicates.
int Series_neighbour(const Color_series& series, byte current, int direction) {
  int n = series.Count;
  if (n <= 0) return -1;
  // The extra + n keeps the remainder from going negative: with 5 entries, stepping back from
  // entry 0 gives (-1 % 5 + 5) % 5 = 4, the last one.
  for (int i = 0; i < n; i++)
    if (series.Colors[i] == current) return series.Colors[((i + direction) % n + n) % n];
  return series.Colors[direction > 0 ? 0 : n - 1];
}

int Add_to_series(Color_series* series, int after, byte color) {
  for (int i = 0; i < series->Count; i++)
    if (series->Colors[i] == color) return i;
  // Distinct indexes: a full series holds every colour, so it was found.
  int at = after < 0 ? 0 : after >= series->Count ? series->Count : after + 1;
  // Opens a gap at `at` by shifting the tail up one byte. With 4 entries and after = 1, at is 2
  // and two bytes move; appending at the end moves none. The ranges overlap, so memcpy would not
  // do.
  memmove(series->Colors + at + 1, series->Colors + at, (size_t)(series->Count - at));
  series->Colors[at] = color;
  series->Count++;
  return at;
}

void Remove_from_series(Color_series* series, int entry) {
  if (entry < 0 || entry >= series->Count) return;
  // Closes the gap; removing the last entry moves zero bytes and just lowers Count.
  memmove(series->Colors + entry, series->Colors + entry + 1, (size_t)(series->Count - entry - 1));
  series->Count--;
}

int Move_in_series(Color_series* series, int entry, int direction) {
  int other = entry + direction;
  // At either end, or with no entry (-1), the old position comes back, so the caller can assign
  // the result to its selection without checking.
  if (entry < 0 || entry >= series->Count || other < 0 || other >= series->Count) return entry;
  byte t = series->Colors[entry];
  series->Colors[entry] = series->Colors[other];
  series->Colors[other] = t;
  return other;
}

// ---------------------------------------------------------------- the window

namespace {

// Gadget numbers, in the order they are added.
enum {
  // Numbering starts at 1 because Series_gadget also receives 0 for events without a gadget, such
  // as keys, and -1 for clicks it answers by reading the screen.
  SERIES_PALETTE = 1,
  SERIES_REMOVE,
  SERIES_EARLIER,
  SERIES_LATER,
  SERIES_CLEAR,
  SERIES_LIST,
  SERIES_CANCEL,
  SERIES_OK,
};

// The list shows every entry as a cell, 32 to a row.
enum {
  LIST_X = 6,
  LIST_Y = 110,
  CELL = 9,
  CELLS_PER_ROW = 32,
  // 32 * 9 + 3 = 291: the cells start 2 pixels in and the last one is only 8 wide, which leaves 2
  // pixels on the right as well.
  LIST_WIDTH = CELLS_PER_ROW * CELL + 3,
  // The division drops any remainder, so COLOR_SERIES_SIZE has to be a multiple of CELLS_PER_ROW
  // for a full series to fit.
  LIST_HEIGHT = COLOR_SERIES_SIZE / CELLS_PER_ROW * CELL + 3,
};

// The window edits this copy; Settings keeps the old series until OK. It is file-wide because the
// gadget callback receives only a gadget number.
struct Series_edit {
  Color_series Series;
  int Selected;  // entry, -1 for none
  Window_palette* Palette;
  // Mouse_buttons at the previous callback, compared with the present value to find the moment of
  // a press.
  int Last_buttons;
};
Series_edit Edit;

// Repaints the list, both text lines and the palette marks from Edit, so every change ends with
// one call to it. The caller hides the cursor around it when it is showing.
void Draw_list() {
  // Black-framed cells on grey, so that dark and light colours both show.
  Window_block(LIST_X + 1, LIST_Y + 1, LIST_WIDTH - 2, LIST_HEIGHT - 2, Menu_dark);
  for (int i = 0; i < Edit.Series.Count; i++) {
    // Entry 35 lies in column 3 of row 1: x = 6 + 2 + 27 = 35, y = 110 + 2 + 9 = 121.
    // Entry_under_pointer inverts this and must change with it.
    int x = LIST_X + 2 + CELL * (i % CELLS_PER_ROW), y = LIST_Y + 2 + CELL * (i / CELLS_PER_ROW);
    Plain_frame(x, y, CELL - 1, CELL - 1, i == Edit.Selected ? Menu_white : Menu_black);
    Window_block(x + 1, y + 1, CELL - 3, CELL - 3, Edit.Series.Colors[i]);
  }
  char text[24];
  // Each of these texts is 12 characters long, so a new one fully covers the one before.
  snprintf(text, sizeof text, "Entries:%4d", Edit.Series.Count);
  Print_window_text(180, 84, text, Menu_black, Menu_light);
  if (Edit.Selected >= 0) snprintf(text, sizeof text, "Color:  %4d", Edit.Series.Colors[Edit.Selected]);
  else snprintf(text, sizeof text, "Color:     -");
  Print_window_text(180, 94, text, Menu_black, Menu_light);
  if (Edit.Selected >= 0)
    Palette_marks(Edit.Palette, Edit.Series.Colors[Edit.Selected], Edit.Series.Colors[Edit.Selected]);
  else Clear_palette_marks(Edit.Palette);
}

int Entry_under_pointer() {
  int rx = Mouse_x - Window_x - LIST_X - 2, ry = Mouse_y - Window_y - LIST_Y - 2;
  // Negative offsets must go before the division, which truncates toward zero and would count -1 /
  // 9 as cell 0. Without the right-hand limit the margin would count as the next row's first cell.
  if (rx < 0 || ry < 0 || rx >= CELLS_PER_ROW * CELL) return -1;
  int entry = ry / CELL * CELLS_PER_ROW + rx / CELL;
  // Cells past the last entry, including those below the list, give -1.
  return entry < Edit.Series.Count ? entry : -1;
}

void Add_color(int color) {
  if (color < 0 || color > 255) return;
  // Without a selection the colour goes after the last entry; in an empty series that is -1, the
  // front. A colour already present is merely selected.
  Edit.Selected = Add_to_series(&Edit.Series, Edit.Selected < 0 ? Edit.Series.Count - 1 : Edit.Selected, (byte)color);
}

void Series_gadget(int clicked) {
  // Clicks act once, when the button goes down.
  bool pressed = Mouse_buttons == 1 && Edit.Last_buttons == 0;
  // Updated before any return below, or a held button would look like a new press at the next
  // call.
  Edit.Last_buttons = Mouse_buttons;
  switch (clicked) {
    case SERIES_PALETTE:
      if (!pressed) return;
      Add_color(Palette_cell_under_pointer(Edit.Palette));
      break;
    case -1:
      if (!pressed) return;
      // The cursor has to be off the screen before the pixel is read, or its own image could be
      // picked up.
      Hide_cursor();
      Add_color(Get_screen_pixel(Mouse_x, Mouse_y));
      break;
    case SERIES_LIST: {
      if (!pressed) return;
      int entry = Entry_under_pointer();
      if (entry < 0) return;
      Edit.Selected = entry;
      break;
    }
    case 0:
      if (Key != KEY_DELETE) return;
      [[fallthrough]];
    case SERIES_REMOVE:
      Remove_from_series(&Edit.Series, Edit.Selected);
      // The selection stays at the same index, now the following entry. After removing the last
      // one it steps back, and reaches -1 when the series is empty.
      if (Edit.Selected >= Edit.Series.Count) Edit.Selected = Edit.Series.Count - 1;
      break;
    case SERIES_EARLIER: Edit.Selected = Move_in_series(&Edit.Series, Edit.Selected, -1); break;
    case SERIES_LATER: Edit.Selected = Move_in_series(&Edit.Series, Edit.Selected, 1); break;
    case SERIES_CLEAR:
      Edit.Series.Count = 0;
      Edit.Selected = -1;
      break;
    default: return;
  }
  Hide_cursor();
  Draw_list();
  Show_cursor();
}

}  // namespace

void Color_series_window() {
  Edit.Series = Settings.User_color_series;
  // Starting on the last entry makes the first clicks append; an empty series gives -1.
  Edit.Selected = Edit.Series.Count - 1;
  // Starts from the current state, so a button still held from opening this window does not count
  // as a press.
  Edit.Last_buttons = Mouse_buttons;
  Open_window(302, 210, "User's color series");
  Edit.Palette = Add_palette(6, 18);                      // SERIES_PALETTE
  Add_button(180, 18, 116, 14, "Remove", 1, true, 'R');   // SERIES_REMOVE (Delete too)
  Add_button(180, 34, 116, 14, "Earlier", 1, true, 'E');  // SERIES_EARLIER
  Add_button(180, 50, 116, 14, "Later", 1, true, 'L');    // SERIES_LATER
  Add_button(180, 66, 116, 14, "Clear", 1, true, 'C');    // SERIES_CLEAR
  Add_zone(LIST_X, LIST_Y, LIST_WIDTH, LIST_HEIGHT);      // SERIES_LIST
  Sunken_frame(LIST_X, LIST_Y, LIST_WIDTH, LIST_HEIGHT);
  Add_ok_cancel(CANCEL_FIRST, {164, 190, 80}, {58, 190, 80});  // SERIES_CANCEL, SERIES_OK
  Draw_list();
  Show_cursor();
  bool ok = Run_ok_cancel(SERIES_OK, SERIES_CANCEL, Series_gadget);
  if (ok) Settings.User_color_series = Edit.Series;
  Close_window();
}
