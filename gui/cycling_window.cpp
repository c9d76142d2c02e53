// The colour-cycling window (see cycling_window.h).
#include "gui/cycling_window.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/state.h"
#include "display/cursor.h"
#include "display/input.h"
#include "display/screen.h"
#include "display/status.h"
#include "files/cycle_gif.h"
#include "gui/file_commands.h"
#include "gui/text_input.h"
#include "gui/window.h"
#include "history/backup.h"
#include "palette/color_match.h"
#include "palette/cycle_animation.h"
#include "palette/cycling.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace {

// Gadget numbers, in the order they are added.
enum {
  CY_PALETTE = 1,
  CY_DIRECTION,
  CY_SWITCH,
  CY_SLOWER,
  CY_SPEED,
  CY_FASTER,
  CY_CLEAR,
  CY_PREVIEW,
  CY_LIST,
  CY_CANCEL,
  CY_OK,
  CY_ANIMATION,
};

enum {
  LIST_X = 5,
  LIST_Y = 120,
  LIST_WIDTH = 300,
  LIST_HEIGHT = 68,
  LIST_LINES = 8,  // two columns of eight ranges
  LINE_CHARS = 18,
  COLUMN_STEP = 148,
  SPEED_X = 241,
  SPEED_Y = 53,
  MAX_STEPS = 60,        // steps a second offered
  NEW_RANGE_STEPS = 10,  // the speed a range gets when it is first given colours
};

struct Cycling_edit {
  Cycle_range Ranges[CYCLE_RANGE_COUNT];
  int Selected;
  Window_palette* Palette;
  int Anchor;  // palette cell where the current drag began, -1 none
  int Last_buttons;
  bool Preview;
  uint32_t Preview_start;
  ::Palette Shown;  // the page's colours, what the preview turns
};
Cycling_edit Edit;

Cycle_range& Current() { return Edit.Ranges[Edit.Selected]; }

void Print_range_line(int i) {
  const Cycle_range& r = Edit.Ranges[i];
  char text[64];  // room for any number; cut to the line below
  if (Range_used(r))
    snprintf(text, sizeof text, "%2d %3d-%3d %2d %c%s", i + 1, r.First, r.Last, Rate_to_steps(r.Rate) % 100,
             r.Reverse ? 17 : 16, r.Active ? " on" : "off");
  else snprintf(text, sizeof text, "%2d %-15s", i + 1, "   -");
  text[LINE_CHARS] = 0;
  bool selected = i == Edit.Selected;
  Print_window_text(LIST_X + 2 + COLUMN_STEP * (i / LIST_LINES), LIST_Y + 2 + 8 * (i % LIST_LINES), text,
                    selected ? Menu_white : Menu_light, selected ? Menu_dark : Menu_black);
}

// A state button's text, centred on its 128 x 14 face, its key (the first
// letter) underlined as the toolkit underlines.
void Button_text(int x, int y, const char* text) {
  int xl = x + (128 - 8 * (int)strlen(text) + 1) / 2, yl = y + 3;
  Print_window_text(xl, yl, text, Menu_black, Menu_light);
  Window_block(xl, yl + 8, 8, 1, Menu_dark);
}

void Draw_selected() {
  const Cycle_range& r = Current();
  Button_text(176, 18, r.Reverse ? "Direction: rev" : "Direction: fwd");
  Button_text(176, 34, r.Active ? "Active:  yes" : "Active:   no");
  Print_number_zone(SPEED_X, SPEED_Y, 2, Rate_to_steps(r.Rate) % 100);
  if (Range_used(r)) Palette_marks(Edit.Palette, r.First, r.Last);
  else Clear_palette_marks(Edit.Palette);
}

void Draw_preview_switch() { Button_text(176, 88, Edit.Preview ? "Preview:  on" : "Preview: off"); }

void Draw_all() {
  Window_block(LIST_X + 1, LIST_Y + 1, LIST_WIDTH - 2, LIST_HEIGHT - 2, Menu_black);
  for (int i = 0; i < CYCLE_RANGE_COUNT; i++) Print_range_line(i);
  Draw_selected();
  Draw_preview_switch();
}

// The range's colours while the palette is dragged over.
void Drag_on_palette(bool pressed) {
  int cell = Palette_cell_under_pointer(Edit.Palette);
  if (cell < 0 || !(Mouse_buttons & 1)) return;
  if (pressed || Edit.Anchor < 0) Edit.Anchor = cell;
  Cycle_range& r = Current();
  bool was_used = Range_used(r);
  r.First = (byte)(Edit.Anchor < cell ? Edit.Anchor : cell);
  r.Last = (byte)(Edit.Anchor < cell ? cell : Edit.Anchor);
  if (!was_used && Range_used(r) && r.Rate == 0) {
    r.Rate = (uint16_t)Steps_to_rate(NEW_RANGE_STEPS);
    r.Active = true;
  }
}

void Set_steps(int steps) {
  Current().Rate = (uint16_t)Steps_to_rate(steps < 0 ? 0 : steps > MAX_STEPS ? MAX_STEPS : steps);
}

int Line_under_pointer() {
  int rx = Mouse_x - Window_x - LIST_X - 2, ry = Mouse_y - Window_y - LIST_Y - 2;
  if (rx < 0 || ry < 0 || ry >= 8 * LIST_LINES) return -1;
  int column = rx / COLUMN_STEP;
  if (column > 1 || rx - column * COLUMN_STEP >= 8 * LINE_CHARS) return -1;
  return column * LIST_LINES + ry / 8;
}

// Runs the edited ranges on the opening colours while the preview is on.
void Preview_turn() {
  if (!Edit.Preview) return;
  if (Avoid_turning_entries(Edit.Shown, Edit.Ranges, true)) {
    Hide_cursor();
    Refresh_window_colors();
    Show_cursor();
  }
  Palette shown;
  Cycled_palette(Edit.Shown, Edit.Ranges, Milliseconds() - Edit.Preview_start, shown);
  if (!Display_shows(shown)) Upload_palette(shown);
}

void Cycling_gadget(int clicked) {
  bool pressed = (Mouse_buttons & 1) && !(Edit.Last_buttons & 1);
  Edit.Last_buttons = Mouse_buttons;
  if (!(Mouse_buttons & 1)) Edit.Anchor = -1;
  bool redraw = true;
  switch (clicked) {
    case CY_PALETTE: Drag_on_palette(pressed); break;
    case CY_DIRECTION: Current().Reverse = !Current().Reverse; break;
    case CY_SWITCH: Current().Active = !Current().Active; break;
    case CY_SLOWER: Set_steps(Rate_to_steps(Current().Rate) - 1); break;
    case CY_FASTER: Set_steps(Rate_to_steps(Current().Rate) + 1); break;
    case CY_SPEED: Set_steps(Edit_number_zone(SPEED_X, SPEED_Y, 2, Rate_to_steps(Current().Rate), 0, MAX_STEPS)); break;
    case CY_CLEAR: Current() = Cycle_range{0, 0, 0, false, false}; break;
    case CY_PREVIEW:
      Edit.Preview = !Edit.Preview;
      Edit.Preview_start = Milliseconds();
      Hide_cursor();
      if (!Edit.Preview) Upload_palette(Edit.Shown);
      break;
    case CY_LIST: {
      int line = pressed ? Line_under_pointer() : -1;
      if (line < 0) redraw = false;
      else Edit.Selected = line;
      break;
    }
    case 0:
      if (Key == KEY_UP || Key == KEY_DOWN)
        Edit.Selected = (Edit.Selected + (Key == KEY_UP ? CYCLE_RANGE_COUNT - 1 : 1)) % CYCLE_RANGE_COUNT;
      else redraw = false;
      break;
    default: redraw = false; break;
  }
  if (redraw) {
    Hide_cursor();
    Draw_all();
    Show_cursor();
  }
  Preview_turn();
}

// What "Save animation" asked last time.
int Animation_seconds = 5;
int Animation_scale = 1;

enum { AN_SECONDS = 1, AN_SCALE, AN_CANCEL, AN_OK };
enum { AN_SECONDS_X = 120, AN_SECONDS_Y = 20, AN_SCALE_X = 120, AN_SCALE_Y = 38 };

void Animation_gadget(int clicked) {
  if (clicked == AN_SECONDS)
    Animation_seconds = Edit_number_zone(AN_SECONDS_X, AN_SECONDS_Y, 3, Animation_seconds, 1,
                                         CYCLE_ANIMATION_MOST_SECONDS);
  else if (clicked == AN_SCALE) Animation_scale = Edit_number_zone(AN_SCALE_X, AN_SCALE_Y, 2, Animation_scale, 1, 16);
}

// How long and how large: true for OK.
bool Ask_animation_size() {
  Open_window(200, 84, "Save animation");
  Print_window_text(12, AN_SECONDS_Y + 2, "Seconds:", Menu_dark, Menu_light);
  Add_input_zone(AN_SECONDS_X, AN_SECONDS_Y, 3);  // AN_SECONDS
  Print_window_text(12, AN_SCALE_Y + 2, "Scale:", Menu_dark, Menu_light);
  Add_input_zone(AN_SCALE_X, AN_SCALE_Y, 2);  // AN_SCALE
  Print_number_zone(AN_SECONDS_X, AN_SECONDS_Y, 3, Animation_seconds);
  Print_number_zone(AN_SCALE_X, AN_SCALE_Y, 2, Animation_scale);
  Add_ok_cancel(CANCEL_FIRST, {110, 62, 80}, {10, 62, 80});  // AN_CANCEL, AN_OK
  Show_cursor();
  bool ok = Run_ok_cancel(AN_OK, AN_CANCEL, Animation_gadget);
  Close_window();
  return ok;
}

// The page's cycling, as it now is, into a GIF the user names.
void Save_animation() {
  std::string path;
  if (!Ask_animation_size() || !Choose_animation_file(&path)) return;
  bool still = false;
  std::string name = Base_name(path);
  if (!Save_cycle_animation(path.c_str(), Animation_seconds, Animation_scale, &still)) {
    Error_box(("Cannot save " + name + ": cannot write, or too large for a GIF").c_str(), "Error");
    return;
  }
  if (still) Warning_box("No active range: the GIF holds one frame");
  char told[PATH_SIZE + 64];
  snprintf(told, sizeof told, "Saved %s, %d s of cycling", name.c_str(), Animation_seconds);
  Hide_cursor();
  Print_status_message(told);
  Show_cursor();
}

}  // namespace

void Cycling_window() {
  memcpy(Edit.Ranges, Main_page.Cycles, sizeof Edit.Ranges);
  Edit.Selected = 0;
  Edit.Anchor = -1;
  Edit.Last_buttons = Mouse_buttons;
  Edit.Preview = false;
  // The page's own colours, even when cycling left the display rotated.
  memcpy(Edit.Shown, Main_page.Palette, sizeof Edit.Shown);
  if (!Display_shows(Edit.Shown)) Upload_palette(Edit.Shown);

  Open_window(310, 234, "Color cycling");
  Edit.Palette = Add_palette(6, 18);               // CY_PALETTE
  Add_button(176, 18, 128, 14, "", 0, true, 'D');  // CY_DIRECTION
  Add_button(176, 34, 128, 14, "", 0, true, 'A');  // CY_SWITCH
  Print_window_text(176, 55, "Speed", Menu_dark, Menu_light);
  Add_button(224, 52, 14, 14, "-", 0, true, KEY_PAD_MINUS);  // CY_SLOWER
  Add_input_zone(SPEED_X, SPEED_Y, 2);                       // CY_SPEED
  Add_button(263, 52, 14, 14, "+", 0, true, KEY_PAD_PLUS);   // CY_FASTER
  Print_window_text(281, 55, "/s", Menu_dark, Menu_light);
  Add_button(176, 70, 128, 14, "Clear range", 1, true, 'C');  // CY_CLEAR
  Add_button(176, 88, 128, 14, "", 0, true, 'P');             // CY_PREVIEW
  Add_zone(LIST_X, LIST_Y, LIST_WIDTH, LIST_HEIGHT);          // CY_LIST
  Sunken_frame(LIST_X, LIST_Y, LIST_WIDTH, LIST_HEIGHT);
  for (int column = 0; column < 2; column++)
    Print_window_text(LIST_X + 2 + COLUMN_STEP * column, LIST_Y - 9, " # colors   /s", Menu_dark, Menu_light);
  Add_ok_cancel(CANCEL_FIRST, {170, 196, 80}, {60, 196, 80});  // CY_CANCEL, CY_OK
  // It ends the window as OK does, then asks how long, how large and where.
  Add_button(60, 214, 190, 14, "Save animation", 7, true, 'N');  // CY_ANIMATION
  Draw_all();
  Show_cursor();

  int ended;
  for (;;) {
    ended = Window_event();
    if (ended == CY_OK || ended == CY_CANCEL || ended == CY_ANIMATION) break;
    Cycling_gadget(ended);
  }
  bool ok = ended != CY_CANCEL;
  Hide_cursor();
  if (!Display_shows(Edit.Shown)) Upload_palette(Edit.Shown);
  if (ok && memcmp(Main_page.Cycles, Edit.Ranges, sizeof Edit.Ranges) != 0) {
    // An undo step of its own, as the palette editor's: the ranges live in
    // the page's header, which every undo step restores.
    Backup_main_page();
    memcpy(Main_page.Cycles, Edit.Ranges, sizeof Edit.Ranges);
  }
  Close_window();
  if (ended == CY_ANIMATION) Save_animation();
}
