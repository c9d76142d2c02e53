// The tool settings windows: paintbrush menu, zoom factors, gradation menu,
// spray and brush effects.
#include "gui/tool_windows.h"
#include "gui/buttons.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/input.h"
#include "core/operation.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "display/view.h"
#include "drawing/brush.h"
#include "drawing/gradient.h"
#include "drawing/paintbrush.h"
#include "drawing/spray.h"
#include "gui/file_commands.h"
#include "gui/menu_bar.h"
#include "gui/page_commands.h"
#include "gui/text_input.h"
#include "gui/window.h"
#include "palette/color_match.h"
#include "drawing/engine.h"
#include "display/status.h"

// Zoom_window has already shown the pointer again when it calls this, so the redraw of the menu
// button needs its own hide and show.
static void Release_menu_button(int index) {
  Hide_cursor();
  Release_button(index);
  Show_cursor();
}

// Where the toolkit puts a button's label (for relabelling a button in place).
static int Label_x(int x, int w, int length) { return x + (int)((unsigned)(w - 8 * length + 1) >> 1); }
// Half of the height left over by 7 rows, rounded down. For the direction button at y 22, 14 high,
// that is (14 - 7) >> 1 = 3, so the label goes to row 25.
static int Label_y(int y, int h) { return y + ((h - 7) >> 1); }

// In the windows with a palette grid, the grave accent and the comma pick a
// colour anywhere on the screen and act as a click on it.
static bool Is_pick_key(int key) { return key == KEY_GRAVE || key == KEY_COMMA; }

// ---------------------------------------------------------------- paintbrush menu

enum { PRESET_BUTTON_SIZE = 20 };

static void Draw_preset(int k, int x, int y) {
  const Paintbrush_preset& p = Paintbrush_presets[k];
  // Clears only the inside, one pixel in from each edge, so the button's outline stays.
  Window_block(x + 1, y + 1, PRESET_BUTTON_SIZE - 2, PRESET_BUTTON_SIZE - 2, Menu_light);
  // The attachment point sits in the middle of the button.
  int left = x + PRESET_BUTTON_SIZE / 2 - p.Offset_x, top = y + PRESET_BUTTON_SIZE / 2 - p.Offset_y;
  // Both limits are needed: a preset may be smaller than the bitmap, and PRESET_CELLS keeps the
  // reads inside it whatever the preset's size says.
  for (int l = 0; l < p.Height && l < PRESET_CELLS; l++)
    for (int c = 0; c < p.Width && c < PRESET_CELLS; c++)
      if (p.Bitmap[l][c]) Window_pixel(left + c, top + l, Menu_black);
}

// Gadget numbers follow the order of the Add_ calls in Paintbrush_menu. Cancel is added first and
// gets 1, so preset k answers as PB_FIRST_PRESET + k.
enum { PB_CANCEL = 1, PB_FIRST_PRESET };

void Paintbrush_menu() {
  Open_window(310, 155, "Paintbrush menu");
  Double_frame(8, 21, 294, 107);
  Add_button(122, 133, 67, 14, "Cancel", 0, true, KEY_ESC);
  for (int k = 0; k < PAINTBRUSH_PRESET_COUNT; k++) {
    // Twelve presets to a row. Preset 13 falls in column 1 of row 1, at x = 13 + 24 = 37 and y =
    // 27 + 25 = 52.
    int x = 13 + 24 * (k % 12), y = 27 + 25 * (k / 12);
    Add_button(x, y, PRESET_BUTTON_SIZE, PRESET_BUTTON_SIZE, "", 0, true, NO_SHORTCUT);
    // Comes after Add_button because it paints into the face of the button just made.
    Draw_preset(k, x, y);
  }
  Show_cursor();
  int clicked = Wait_gadget();
  Close_window();
  // The cursor's preview shows the paintbrush: it goes off while it changes.
  Hide_cursor();
  // Cancel answers 1, below PB_FIRST_PRESET, and so leaves the paintbrush as it was.
  if (clicked >= PB_FIRST_PRESET) Choose_paintbrush_preset(clicked - PB_FIRST_PRESET);
  Release_button(BUTTON_PAINTBRUSH);
  Show_cursor();
}

// ---------------------------------------------------------------- zoom factors

enum { ZOOM_CANCEL = 1, ZOOM_FIRST_FACTOR };

// Lets the user pick a zoom factor, then either leaves a running magnifier alone, lets go of the
// menu button, or starts the magnifier.
void Zoom_window() {
  Open_window(141, 114, "Zoom factors");
  Add_button(45, 88, 51, 14, "Cancel", 0, true, KEY_ESC);
  for (int k = 0; k < ZOOM_FACTOR_COUNT; k++) {
    char label[8];
    snprintf(label, sizeof label, "x%d", Zoom_factor_table[k]);
    // The flag is false only for the factor already in use. Factor k gets the shortcut KEY_F1 + k,
    // which needs the function keys to have consecutive codes. Four go to a row: k = 5 lands at x
    // = 41, y = 45.
    Add_button(9 + 32 * (k % 4), 25 + 20 * (k / 4), 27, 14, label, 0, Zoom_factor_table[k] != Zoom_factor, KEY_F1 + k);
  }
  Show_cursor();
  int clicked = Wait_gadget();
  if (clicked >= ZOOM_FIRST_FACTOR) {
    // The layout belongs to the picture with its menu bar, not to the window.
    Hide_cursor();
    // The saved values are lent to Set_zoom for this one call. Afterwards the bar is hidden again
    // and Menu_top is back at the bottom of the screen, before Close_window runs.
    Menu_top = Saved_menu_top;
    Menu_visible = Saved_menu_visible;
    Set_zoom(clicked - ZOOM_FIRST_FACTOR);
    Menu_top = Screen_height;
    Menu_visible = false;
  }
  Close_window();
  Show_cursor();
  // The magnifier is already on or being placed, so the menu button is neither released nor run a
  // second time.
  if (Magnifier_on || Current_operation == OP_MAGNIFIER) return;
  if (clicked == ZOOM_CANCEL) {
    Release_menu_button(BUTTON_MAGNIFIER);
  } else {
    // A chosen factor is meant to be seen: let the user place the magnifier.
    Ignore_fast_zoom_once = true;
    Run_button(BUTTON_MAGNIFIER, 1);
  }
}

// ---------------------------------------------------------------- gradation menu

enum { PREVIEW_X = 8, PREVIEW_Y = 112, PREVIEW_WIDTH = 108, PREVIEW_HEIGHT = 14 };
// The method button is 15 x 14, so an 11 x 10 icon leaves two pixels free on each side.
enum { METHOD_ICON_WIDTH = 11, METHOD_ICON_HEIGHT = 10 };

// Gives a level from 0 to 2, not a colour; Draw_method_icon turns it into one. The icon is three
// flat bands, and the method decides how the two steps between them are drawn.
int Method_icon_level(int method, int column, int row) {
  const int c = column, r = row;
  if (method == DITHERED) {
    // One checkered column at each step.
    if (c == 3) return (c + r) % 2 ? 0 : 1;
    // On even rows this column keeps level 1 and on odd rows it takes level 2: at row 0, (7 + 0) %
    // 2 is 1, which gives 1. Column 3 does the same between levels 0 and 1.
    if (c == 7) return (c + r) % 2 ? 1 : 2;
    return c < 3 ? 0 : c < 7 ? 1 : 2;
  }
  if (method == EXTRA_DITHERED) {
    // Three columns of growing density at each step.
    const int first_column[2] = {2, 6};
    // Step 0 covers columns 2 to 4 and step 1 columns 6 to 8; a column outside a step's three goes
    // on to the next test.
    for (int step = 0; step < 2; step++) {
      int k = c - first_column[step];
      if (k < 0 || k > 2) continue;
      // The upper level takes one row in four in the first column, every second pixel in the
      // middle one and three rows in four in the last. Column 7 is the middle of step 1, so it
      // gives 1 at row 0 and 2 at row 1.
      bool upper = k == 0 ? r % 4 == 0 : k == 1 ? (c + r) % 2 == 0 : r % 4 != 0;
      return step + (upper ? 1 : 0);
    }
    // Only columns 0, 1, 5, 9 and 10 get here, since the loop has answered for the others.
    return c < 2 ? 0 : c < 6 ? 1 : 2;
  }
  // Any other method gets hard edges, with bands of 4, 3 and 4 columns.
  return c < 4 ? 0 : c < 7 ? 1 : 2;
}

// The numbers follow the order in which Gradation_window adds its gadgets. OK comes before Cancel
// because Add_ok_cancel is called with OK_FIRST.
enum { GRAD_RANGE = 1, GRAD_NUMBER, GRAD_MIX, GRAD_DIRECTION, GRAD_METHOD, GRAD_OK, GRAD_CANCEL };

// The gadgets that must be redrawn when the preset changes; Gradation_window sets the pointers
// again at each opening.
struct Gradation_window_state {
  Window_palette* Grid;
  Window_scroller* Number;
  Window_scroller* Mix;
};

static void Draw_direction_label(bool inverted) {
  // In code page 437, character 26 is the right arrow and 27 the left arrow.
  char label[2] = {(char)(inverted ? 27 : 26), 0};
  Print_window_text(Label_x(8, 15, 1), Label_y(22, 14), label, Menu_black, Menu_light);
}

// Levels 0, 1 and 2 become black, dark and white. The icon starts at (10, 94), two pixels inside
// the button at (8, 92).
static void Draw_method_icon(int method) {
  const byte levels[3] = {Menu_black, Menu_dark, Menu_white};
  for (int r = 0; r < METHOD_ICON_HEIGHT; r++)
    for (int c = 0; c < METHOD_ICON_WIDTH; c++) Window_pixel(10 + c, 94 + r, levels[Method_icon_level(method, c, r)]);
}

// Has the signature of Gradient_target, so that the preview can send gradient pixels straight to
// the screen.
static void Preview_pixel(int x, int y, byte c) { Put_screen_pixel(x, y, c); }

// Runs the real gradient routine with its output diverted, so the preview shows what the current
// settings give. The window's position is added because Preview_pixel takes screen coordinates.
static void Draw_gradation_preview() {
  Gradient_target_routine saved = Gradient_target;
  Gradient_target = Preview_pixel;
  Hide_cursor();
  for (int y = 0; y < PREVIEW_HEIGHT; y++)
    for (int x = 0; x < PREVIEW_WIDTH; x++)
      Gradient_pixel(x, PREVIEW_WIDTH - 1, Window_x + PREVIEW_X + x, Window_y + PREVIEW_Y + y);
  Show_cursor();
  // Gradient_target is shared, so without this later gradients would go on writing through
  // Preview_pixel.
  Gradient_target = saved;
}

// The derived values follow every edit of the selected preset.
static void Gradation_changed() {
  // Must come before the preview, which is drawn from the values selected here.
  Select_gradation(Current_gradation);
  Draw_gradation_preview();
}

// Brings every gadget in line with the current preset. Gradation_changed comes after Show_cursor
// because the preview hides and shows the pointer itself.
static void Show_gradation(Gradation_window_state& s) {
  const Gradation_preset& g = Gradation_presets[Current_gradation];
  Hide_cursor();
  Palette_marks(s.Grid, g.Start, g.End);
  s.Number->Position = Current_gradation;
  Draw_scroller_cursor(s.Number);
  s.Mix->Position = g.Mix;
  Draw_scroller_cursor(s.Mix);
  Draw_direction_label(g.Inverted != 0);
  Draw_method_icon(g.Method);
  Show_cursor();
  Gradation_changed();
}

static void Set_gradation_range(Gradation_window_state& s, int first, int last) {
  Gradation_preset& g = Gradation_presets[Current_gradation];
  // Keeps Start <= End whichever way the user dragged: 40 then 12 is stored as 12..40. The
  // direction of the gradation is kept apart, in Inverted.
  g.Start = (byte)(first < last ? first : last);
  g.End = (byte)(first < last ? last : first);
  Hide_cursor();
  Palette_marks(s.Grid, g.Start, g.End);
  Show_cursor();
  Gradation_changed();
}

// A click chooses one colour; dragging with the button held spreads the
// range from it to the colour under the pointer.
static void Drag_gradation_range(Gradation_window_state& s, int anchor) {
  // A negative cell means that the pointer was not on a colour.
  if (anchor < 0) return;
  Set_gradation_range(s, anchor, anchor);
  int last = anchor;
  // Runs until the buttons are up, which it learns from the Poll_input call inside.
  while (Mouse_buttons) {
    Poll_input();
    int c = Palette_cell_under_pointer(s.Grid);
    // Off the grid the last range stays, and resting on the same cell redraws nothing. The anchor
    // never moves: from 20, dragging to 30 and back to 15 gives 20..30, then 15..20.
    if (c >= 0 && c != last) {
      last = c;
      Set_gradation_range(s, anchor, c);
    }
  }
}

// Kept outside Gradation_window because Run_ok_cancel hands its callback nothing but the gadget
// number.
static Gradation_window_state Gradation_edit;

static void Gradation_gadget(int clicked) {
  Gradation_window_state& s = Gradation_edit;
  Gradation_preset& g = Gradation_presets[Current_gradation];
  if (clicked == GRAD_RANGE) {
    Drag_gradation_range(s, Palette_cell_under_pointer(s.Grid));
  } else if (clicked == GRAD_NUMBER) {
    // From here on g still refers to the former preset, so the refresh goes through
    // Show_gradation, which looks the preset up again.
    Current_gradation = Scroller_value;
    Show_gradation(s);
  } else if (clicked == GRAD_MIX) {
    g.Mix = Scroller_value;
    Gradation_changed();
  } else if (clicked == GRAD_DIRECTION) {
    g.Inverted = !g.Inverted;
    Hide_cursor();
    Draw_direction_label(g.Inverted != 0);
    Show_cursor();
    Gradation_changed();
  } else if (clicked == GRAD_METHOD) {
    // Steps through the methods and wraps from EXTRA_DITHERED to BASIC; this relies on their
    // values being consecutive.
    g.Method = g.Method >= EXTRA_DITHERED ? BASIC : g.Method + 1;
    Hide_cursor();
    Draw_method_icon(g.Method);
    Show_cursor();
    Gradation_changed();
  } else if (clicked == 0 && Is_pick_key(Key)) {
    int button;
    int color = Pick_screen_color(&button);
    // The range changes only if the pick reports a button; a zero leaves it alone.
    if (button) Set_gradation_range(s, color, color);
  }
}

// Edits work directly on the shared presets, so that the preview can use them. Cancel therefore
// has to put back a copy taken at the start.
void Gradation_window() {
  // The whole table is copied, not just the current preset, because the number scroller lets the
  // user edit several in one visit.
  Gradation_preset saved_presets[GRADATION_PRESET_COUNT];
  memcpy(saved_presets, Gradation_presets, sizeof saved_presets);
  int saved_current = Current_gradation;
  const Gradation_preset& g0 = Gradation_presets[Current_gradation];

  Open_window(237, 133, "Gradation menu");
  Gradation_window_state& s = Gradation_edit;
  // The gadgets from here to Add_ok_cancel must be added in the order of the GRAD_ values, which
  // the callback tests against.
  s.Grid = Add_palette(48, 21);
  s.Number = Add_scroller(218, 22, 75, GRADATION_PRESET_COUNT, 1, Current_gradation);
  s.Mix = Add_scroller(31, 22, 84, 256, 1, g0.Mix);
  Add_button(8, 22, 15, 14, "", 0, true, KEY_TAB);
  Add_button(8, 92, 15, 14, "", 0, true, KEY_SHIFT | KEY_TAB);
  Add_ok_cancel(OK_FIRST, {178, 112, 51}, {123, 112, 51});
  Print_window_text(5, 60, "MIX", Menu_dark, Menu_light);
  Sunken_frame(PREVIEW_X - 1, PREVIEW_Y - 1, PREVIEW_WIDTH + 2, PREVIEW_HEIGHT + 2);
  Show_gradation(s);
  Show_cursor();

  bool ok = Run_ok_cancel(GRAD_OK, GRAD_CANCEL, Gradation_gadget);
  Close_window();
  if (!ok) {
    memcpy(Gradation_presets, saved_presets, sizeof saved_presets);
    Current_gradation = saved_current;
  }
  // Needed after Cancel as well: the derived values still belong to the abandoned edits until the
  // restored preset is selected.
  Select_gradation(Current_gradation);
  Release_button(BUTTON_GRADATION);
  Show_cursor();
}

// ---------------------------------------------------------------- spray

int Spray_field_limit(int field, int value) {
  // Brings typed values into range: a size of 999 becomes 256. An emptied field reads as 0, which
  // becomes 1 for the size and the mono flow but stays 0 for the delay.
  switch (field) {
    case SPRAY_FIELD_SIZE: return value < 1 ? 1 : value > 256 ? 256 : value;
    case SPRAY_FIELD_DELAY: return value < 0 ? 0 : value > 10 ? 10 : value;
    case SPRAY_FIELD_MONO_FLOW: return value < 1 ? 1 : value > 99 ? 99 : value;
    case SPRAY_FIELD_INIT: return value < 0 ? 0 : value > SPRAY_FLOW_MAX ? SPRAY_FLOW_MAX : value;
    default: return value;
  }
}

// Indexed by Spray_field. The widths must agree with those given to Add_input_zone in
// Spray_window, since they also limit what can be typed.
static const int Spray_field_chars[SPRAY_FIELD_COUNT] = {3, 2, 2, 2};

// Returns the address of the setting, so that one lookup serves both showing and storing. The init
// value is the default case.
static int* Spray_field_value(int field) {
  switch (field) {
    case SPRAY_FIELD_SIZE: return &Spray_size;
    case SPRAY_FIELD_DELAY: return &Spray_delay;
    case SPRAY_FIELD_MONO_FLOW: return &Spray_mono_flow;
    default: return &Spray_init;
  }
}

// Everything the spray window can change. A setting added to the window must be added here and to
// both Save_spray and Restore_spray, or Cancel will not undo it.
struct Spray_settings {
  int Size, Mode, Mono_flow, Delay, Init;
  byte Flow[256];
};

static void Save_spray(Spray_settings& s) {
  s.Size = Spray_size;
  s.Mode = Spray_mode;
  s.Mono_flow = Spray_mono_flow;
  s.Delay = Spray_delay;
  s.Init = Spray_init;
  memcpy(s.Flow, Spray_flow, sizeof s.Flow);
}

static void Restore_spray(const Spray_settings& s) {
  Spray_size = s.Size;
  Spray_mode = s.Mode;
  Spray_mono_flow = s.Mono_flow;
  Spray_delay = s.Delay;
  Spray_init = s.Init;
  memcpy(Spray_flow, s.Flow, sizeof s.Flow);
}

enum { SPRAY_FLOW_TEXT_X = 195, SPRAY_FLOW_TEXT_Y = 130 };

// The four input zones follow the Spray_field enum.
enum {
  // Numbered in the order of the Add_ calls in Spray_window. Cancel is 1 here because that window
  // passes CANCEL_FIRST.
  SP_CANCEL = 1,
  SP_OK,
  SP_FLOW,
  SP_PALETTE,
  SP_MODE,
  SP_PLUS_ONE,
  SP_MINUS_ONE,
  SP_DOUBLE,
  SP_HALVE,
  SP_CLEAR,
  SP_FIRST_FIELD,
};

struct Spray_window_state {
  Window_palette* Grid;
  Window_scroller* Flow;
  // Indexed by Spray_field; the position of each zone tells where its number is printed and typed.
  Window_zone* Zones[SPRAY_FIELD_COUNT];
  int Selected;  // the colour whose flow the scroller shows
};

static void Draw_spray_mark(const Spray_window_state& s, int k) {
  // The palette runs down its columns, 16 colours in each. Colour 37 is in column 2, row 5, so its
  // mark is 23 pixels right and 28 down from the grid's corner.
  int x = s.Grid->X + 3 + 10 * (k >> 4), y = s.Grid->Y + 3 + 5 * (k & 15);
  Window_block(x, y, 3, 5, Menu_light);
  // The selected colour is tested first, so it is marked white whether or not it has a flow.
  if (k == s.Selected) Window_block(x, y, 2, 5, Menu_white);
  else if (Spray_flow[k]) Window_block(x, y, 2, 5, Menu_black);
}

static void Show_selected_flow(Spray_window_state& s) {
  int flow = Spray_flow[s.Selected];
  // The scroller is upside down: position 0, at the top, stands for the largest flow. Spray_gadget
  // does the same subtraction to read it back.
  s.Flow->Position = SPRAY_FLOW_MAX - flow;
  Draw_scroller_cursor(s.Flow);
  char text[8];
  snprintf(text, sizeof text, "%2d", flow);
  Print_window_text(SPRAY_FLOW_TEXT_X, SPRAY_FLOW_TEXT_Y, text, Menu_black, Menu_light);
}

// Redraws all 256 marks, for the buttons that work on every flow at once.
static void Show_spray_flows(Spray_window_state& s) {
  Hide_cursor();
  for (int k = 0; k < 256; k++) Draw_spray_mark(s, k);
  Show_selected_flow(s);
  Show_cursor();
}

static void Show_spray_field(const Spray_window_state& s, int field) {
  const Window_zone* z = s.Zones[field];
  int chars = Spray_field_chars[field];
  char text[8];
  // Padded to the width of the zone so that old digits are covered: a size going from 256 to 8
  // prints two spaces and the 8.
  snprintf(text, sizeof text, "%*d", chars, *Spray_field_value(field));
  Hide_cursor();
  Print_window_text(z->X + 2, z->Y + 2, text, Menu_black, Menu_light);
  Show_cursor();
}

static void Show_spray_mode() {
  Hide_cursor();
  // Writes over the blanks in the button's label. Its ten characters start at x = 8 + ((83 - 80 +
  // 1) >> 1) = 10, so the sixth is at 50. Both words take five cells, so each covers the other.
  Print_window_text(50, 151, Spray_mode == MONO ? " Mono" : "Multi", Menu_black, Menu_light);
  Show_cursor();
}

static void Edit_spray_field(Spray_window_state& s, int field) {
  const Window_zone* z = s.Zones[field];
  int chars = Spray_field_chars[field];
  char text[8];
  snprintf(text, sizeof text, "%d", *Spray_field_value(field));
  Read_line(z->X + 2, z->Y + 2, text, chars, chars, NUMBER);
  *Spray_field_value(field) = Spray_field_limit(field, atoi(text));
  // Shows the value actually stored, which may differ from the typed one after the limits, and
  // aligns it to the right again.
  Show_spray_field(s, field);
}

// A left click gives the colour a flow, a right click takes it away; either
// makes it the colour the scroller edits.
static void Spray_grid_click(Spray_window_state& s, int k, int button) {
  if (k < 0) return;
  int old = s.Selected;
  // Set before the marks are redrawn, because Draw_spray_mark compares against it: the old colour
  // loses its white mark and the new one gains it.
  s.Selected = k;
  if (button == 1) Spray_mark_color(k);
  else Spray_unmark_color(k);
  Hide_cursor();
  Draw_spray_mark(s, old);
  Draw_spray_mark(s, k);
  Show_selected_flow(s);
  Show_cursor();
}

// Static for the same reason as Gradation_edit: the callback receives only a gadget number.
static Spray_window_state Spray_edit;

static void Spray_gadget(int clicked) {
  Spray_window_state& s = Spray_edit;
  switch (clicked) {
    case SP_FLOW:
      Spray_flow[s.Selected] = (byte)(SPRAY_FLOW_MAX - Scroller_value);
      Hide_cursor();
      Draw_spray_mark(s, s.Selected);
      Show_selected_flow(s);
      Show_cursor();
      break;
    case SP_PALETTE:
      // Only the left button alone counts as 1; any other combination removes the flow.
      Spray_grid_click(s, Palette_cell_under_pointer(s.Grid), Mouse_buttons == 1 ? 1 : 2);
      // Waits for the buttons to change, so that a press still held is not taken for another
      // click.
      Wait_buttons_change();
      break;
    case SP_MODE:
      Spray_mode = Spray_mode == MONO ? MULTI : MONO;
      Show_spray_mode();
      break;
    case SP_PLUS_ONE:
      Spray_add_to_flows(1);
      Show_spray_flows(s);
      break;
    case SP_MINUS_ONE:
      Spray_add_to_flows(-1);
      Show_spray_flows(s);
      break;
    case SP_DOUBLE:
      Spray_double_flows();
      Show_spray_flows(s);
      break;
    case SP_HALVE:
      Spray_halve_flows();
      Show_spray_flows(s);
      break;
    case SP_CLEAR:
      Spray_clear_flows();
      Show_spray_flows(s);
      break;
    default:
      // The input zones are numbered in a row, so subtracting SP_FIRST_FIELD gives the
      // Spray_field.
      if (clicked >= SP_FIRST_FIELD && clicked < SP_FIRST_FIELD + SPRAY_FIELD_COUNT) {
        Edit_spray_field(s, clicked - SP_FIRST_FIELD);
      } else if (clicked == 0 && Is_pick_key(Key)) {
        int button;
        int color = Pick_screen_color(&button);
        // The picking button is passed on, so left and right mean the same here as on the grid.
        if (button) Spray_grid_click(s, color, button);
      }
      break;
  }
}

// Changes apply at once to the spray settings; the copy taken first is what Cancel goes back to.
void Spray_window() {
  Spray_settings saved;
  Save_spray(saved);

  Open_window(226, 170, "Spray");
  Spray_window_state& s = Spray_edit;
  s.Selected = Fore_color;
  Add_ok_cancel(CANCEL_FIRST, {166, 148, 51}, {110, 148, 51});
  // SPRAY_FLOW_MAX + 1 positions, so that both a flow of 0 and the largest one can be reached.
  s.Flow = Add_scroller(178, 62, 74, SPRAY_FLOW_MAX + 1, 1, SPRAY_FLOW_MAX - Spray_flow[s.Selected]);
  s.Grid = Add_palette(7, 56);
  Add_button(8, 148, 83, 14, "Mode:     ", 0, true, KEY_TAB);
  Add_button(194, 62, 19, 14, "+1", 0, true, KEY_PAD_PLUS);
  Add_button(194, 79, 19, 14, "-1", 0, true, KEY_PAD_MINUS);
  Add_button(194, 96, 19, 14, "x2", 0, true, KEY_PAD_MULTIPLY);
  // The label is two literals because a hex escape takes every hex digit after it: in one piece
  // the 2 would become part of the character code. F6 is the division sign in code page 437.
  Add_button(194, 113, 19, 14,
             "\xF6"
             "2",
             0, true, KEY_PAD_DIVIDE);
  Add_button(8, 37, 43, 14, "Clear", 1, true, 'C');
  // The four zones must be added in the order of Spray_field, since Spray_gadget works out the
  // field from the gadget number.
  s.Zones[SPRAY_FIELD_SIZE] = Add_input_zone(186, 23, 3);
  s.Zones[SPRAY_FIELD_DELAY] = Add_input_zone(194, 37, 2);
  s.Zones[SPRAY_FIELD_MONO_FLOW] = Add_input_zone(111, 22, 2);
  s.Zones[SPRAY_FIELD_INIT] = Add_input_zone(111, 38, 2);
  Print_window_text(142, 25, "Size:", Menu_dark, Menu_light);
  Print_window_text(142, 39, "Delay:", Menu_dark, Menu_light);
  Print_window_text(27, 24, "Mono-Flow:", Menu_dark, Menu_light);
  Print_window_text(67, 40, "Init:", Menu_dark, Menu_light);
  for (int field = 0; field < SPRAY_FIELD_COUNT; field++) Show_spray_field(s, field);
  Show_spray_mode();
  Show_spray_flows(s);
  Show_cursor();

  bool ok = Run_ok_cancel(SP_OK, SP_CANCEL, Spray_gadget);
  Close_window();
  if (!ok) Restore_spray(saved);
  Show_cursor();
  // Starts the spray after Cancel as well as after OK, unless it is already the current operation.
  if (Current_operation != OP_SPRAY) Run_button(BUTTON_SPRAY, 1);
}

// ---------------------------------------------------------------- brush effects

enum {
  // Follows the order of the Add_button calls in Brush_effects_window; moving a button there
  // without its value here would run the wrong effect.
  FX_CANCEL = 1,
  FX_FLIP_X,
  FX_FLIP_Y,
  FX_ROTATE_90,
  FX_ROTATE_180,
  FX_ANY_ANGLE,
  FX_STRETCH,
  FX_DISTORT,
  FX_RECOLORIZE,
  FX_GET_COLORS,
  FX_HANDLE_TOP_LEFT,
  FX_HANDLE_TOP_RIGHT,
  FX_HANDLE_CENTER,
  FX_HANDLE_BOTTOM_LEFT,
  FX_HANDLE_BOTTOM_RIGHT,
  FX_OUTLINE,
  FX_NIBBLE,
  FX_LOAD,
  FX_SAVE,
  FX_SCALE2X,
  FX_SCALE3X,
  FX_DOUBLE,
  FX_TRIPLE,
};

// The five handle buttons (11 x 11), in gadget order.
static const int Handle_buttons[5][2] = {{75, 90}, {103, 90}, {89, 104}, {75, 118}, {103, 118}};

// Buttons do not clear their faces: the dots stay in the gaps between them.
static void Handle_dot(int x, int y) {
  // Skips a button and the one-pixel outline around it. The one at (75, 90) covers x 74..86, so on
  // the top line at y 95 the dots at 80 to 86 are left out and 88 is the first drawn.
  for (const auto& b : Handle_buttons)
    if (x >= b[0] - 1 && x <= b[0] + 11 && y >= b[1] - 1 && y <= b[1] + 11) return;
  Window_pixel(x, y, Menu_dark);
}

// The dotted outline of a brush through the middles of the four corner
// handles, with black ticks at the brush's corners.
static void Draw_handle_diagram() {
  // The middles of the corner buttons, 5 pixels in from their top left: 75 + 5 = 80 and 90 + 5 =
  // 95, then 103 + 5 = 108 and 118 + 5 = 123.
  const int left = 80, top = 95, right = 108, bottom = 123;
  for (int i = 0; i <= right - left; i += 2) {
    Handle_dot(left + i, top);
    Handle_dot(left + i, bottom);
  }
  for (int i = 0; i <= bottom - top; i += 2) {
    Handle_dot(left, top + i);
    Handle_dot(right, top + i);
  }
  // Outside the handles' outlines (one pixel beyond the 11 x 11 buttons).
  const int ticks[4][4] = {{72, 87, 1, 1}, {116, 87, -1, 1}, {72, 131, 1, -1}, {116, 131, -1, -1}};
  // Each entry is a corner and the two directions, x then y, in which its arms run. {116, 87, -1,
  // 1} draws x 116 to 114 on row 87, and rows 87 to 89 at x 116.
  for (const auto& t : ticks)
    for (int i = 0; i < 3; i++) {
      Window_pixel(t[0] + t[2] * i, t[1], Menu_black);
      Window_pixel(t[0], t[1] + t[3] * i, Menu_black);
    }
}

// Takes a plain function pointer, so the lambdas passed to it must not capture anything.
static void Around_cursor(void (*action)()) {
  Hide_cursor();
  action();
  Show_cursor();
}

// Unlike the gradation and spray windows, this one has no loop: the first gadget used closes it,
// and its effect runs afterwards.
void Brush_effects_window() {
  Open_window(310, 180, "Brush effects");
  Double_frame(6, 19, 298, 61);
  Double_frame(6, 83, 122, 53);
  Double_frame(137, 83, 167, 53);
  Draw_handle_diagram();
  Add_button(236, 159, 67, 14, "Cancel", 0, true, KEY_ESC);
  // In code page 437, 1D and 12 are the horizontal and vertical double arrows, and the F8 in the
  // rotation labels is the degree sign.
  Add_button(19, 46, 27, 14, "X\x1D", 1, true, 'X');
  Add_button(19, 61, 27, 14, "Y\x12", 1, true, 'Y');
  Add_button(58, 46, 37, 14, "90\xF8", 0, true, NO_SHORTCUT);
  Add_button(96, 46, 37, 14, "180\xF8", 0, true, NO_SHORTCUT);
  Add_button(58, 61, 75, 14, "any angle", 0, true, NO_SHORTCUT);
  Add_button(145, 46, 67, 14, "Stretch", 2, true, 'T');
  Add_button(145, 61, 67, 14, "Distort", 1, true, 'D');
  Add_button(155, 99, 131, 14, "Recolorize", 1, true, 'R');
  Add_button(155, 117, 131, 14, "Get brush colors", 1, true, 'G');
  // The keypad digits lie as the handles do on the screen, with 7 at the top left and 5 in the
  // centre. The order must match Handle_buttons and the FX_HANDLE values.
  static const int handle_keys[5] = {KEY_PAD_7, KEY_PAD_9, KEY_PAD_5, KEY_PAD_1, KEY_PAD_3};
  for (int i = 0; i < 5; i++)
    Add_button(Handle_buttons[i][0], Handle_buttons[i][1], 11, 11, "", 0, true, handle_keys[i]);
  Add_button(224, 46, 67, 14, "Outline", 1, true, 'O');
  Add_button(224, 61, 67, 14, "Nibble", 1, true, 'N');
  Add_button(7, 159, 60, 14, "Load", 1, true, 'L');
  Add_button(70, 159, 60, 14, "Save", 1, true, 'S');
  Add_button(62, 141, 67, 14, "Scale2x", 6, true, '2');
  Add_button(132, 141, 67, 14, "Scale3x", 6, true, '3');
  Add_button(202, 141, 43, 14, "2x", 0, true, NO_SHORTCUT);
  Add_button(248, 141, 43, 14, "3x", 0, true, NO_SHORTCUT);
  Print_window_text(10, 144, "Scale", Menu_dark, Menu_light);
  Print_window_text(80, 24, "Shape modifications", Menu_dark, Menu_light);
  Print_window_text(10, 36, "Mirror", Menu_dark, Menu_light);
  Print_window_text(72, 36, "Rotate", Menu_dark, Menu_light);
  Print_window_text(155, 36, "Deform", Menu_dark, Menu_light);
  Print_window_text(230, 36, "Borders", Menu_dark, Menu_light);
  Print_window_text(141, 88, "Colors modifications", Menu_dark, Menu_light);
  Print_window_text(20, 102, "Brush", Menu_dark, Menu_light);
  Print_window_text(16, 110, "handle", Menu_dark, Menu_light);
  Show_cursor();
  int clicked = Wait_gadget();
  // Close first: the window gives back the cursor shape it found, and a
  // chosen brush tool must show its own.
  Close_window();
  Release_button(BUTTON_BRUSH_EFFECTS);
  Show_cursor();

  // Cancel has no case of its own and ends in the default, which does nothing.
  switch (clicked) {
    case FX_FLIP_X: Flip_horizontally_shortcut(); break;
    case FX_FLIP_Y: Flip_vertically_shortcut(); break;
    case FX_ROTATE_90: Transpose_shortcut(); break;
    case FX_ROTATE_180: Turn_180_shortcut(); break;
    case FX_ANY_ANGLE: Around_cursor([] { Select_operation(OP_ROTATE_BRUSH); }); break;
    case FX_STRETCH: Around_cursor([] { Select_operation(OP_STRETCH_BRUSH); }); break;
    case FX_DISTORT: Around_cursor([] { Select_operation(OP_DISTORT_BRUSH); }); break;
    case FX_RECOLORIZE: Recolorize_shortcut(); break;
    case FX_GET_COLORS: Get_brush_colors_shortcut(); break;
    case FX_HANDLE_TOP_LEFT: Around_cursor(Brush_attachment_top_left); break;
    case FX_HANDLE_TOP_RIGHT: Around_cursor(Brush_attachment_top_right); break;
    case FX_HANDLE_CENTER: Around_cursor(Brush_attachment_center); break;
    case FX_HANDLE_BOTTOM_LEFT: Around_cursor(Brush_attachment_bottom_left); break;
    case FX_HANDLE_BOTTOM_RIGHT: Around_cursor(Brush_attachment_bottom_right); break;
    case FX_OUTLINE: Outline_shortcut(); break;
    case FX_NIBBLE: Nibble_shortcut(); break;
    case FX_LOAD: Load_brush(); break;
    case FX_SAVE: Save_brush(); break;
    case FX_SCALE2X: Scale2x_shortcut(); break;
    case FX_SCALE3X: Scale3x_shortcut(); break;
    case FX_DOUBLE: Double_brush_shortcut(); break;
    case FX_TRIPLE: Triple_brush_shortcut(); break;
    default: break;
  }
}
