// The drawing-modes window and the settings windows of the effects.
#include "gui/effect_windows.h"
#include "gui/buttons.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/settings.h"
#include "display/skin_data.h"
#include "display/input.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "drawing/brush.h"
#include "drawing/effects.h"
#include "gui/menu_bar.h"
#include "gui/shade_window.h"
#include "gui/text_input.h"
#include "gui/window.h"
#include "palette/color_match.h"
#include "display/status.h"

// Each label is padded to six characters, so printing one over another leaves nothing of the old
// one behind. Quick_shade_mode is the index.
static const char* const Shade_mode_labels[3] = {"Normal", " Loop ", "No sat"};

// ---------------------------------------------------------------- shared

void Drawing_modes_button_in_step() {
  Hide_cursor();
  // The menu button stands for the effects as a group: pressed while at least one is on. Its look
  // and its Pressed field are set by two separate statements, so keep them together or the picture
  // and the state drift apart.
  if (Any_drawing_effect_on()) {
    Draw_button_state(BUTTON_DRAWING_MODES, true);
    Button_table[BUTTON_DRAWING_MODES].Pressed = true;
  } else {
    Release_button(BUTTON_DRAWING_MODES);
  }
  Show_cursor();
}

// ---------------------------------------------------------------- tag window

static void Draw_tags(const Window_palette* p, const bool flags[256]) {
  // The marks follow the palette's 16 by 16 layout: the high four bits of a colour give its
  // column, the low four its row. Colour 35 is column 2, row 3, so its mark lies at X + 24, Y +
  // 18. An untagged colour is painted light, which erases an earlier mark.
  for (int i = 0; i < 256; i++)
    Window_block(p->X + 4 + 10 * (i >> 4), p->Y + 3 + 5 * (i & 15), 2, 5, flags[i] ? Menu_black : Menu_light);
}

// The numbers follow the order in which Tag_window adds its gadgets, starting at 1. Reordering the
// Add_ calls there means reordering these names too; the other gadget enums below depend on their
// windows in the same way.
enum { TAG_PALETTE = 1, TAG_CLEAR, TAG_INVERT, TAG_OK, TAG_CANCEL };

// State shared by Tag_window and Tag_gadget, since the gadget routine receives only the clicked
// number. Flags points at the caller's own array, which is edited in place, and must be set before
// the event loop starts.
static struct {
  Window_palette* Palette;
  bool* Flags;
  int Last_x, Last_y, Last_buttons;
} Tags;

// Turns an event into a colour and a button, then tags or untags that colour. Palette and screen
// events count only when the pointer or the buttons differ from the last call, so a button held
// still causes no repeated work.
static void Tag_gadget(int clicked) {
  bool moved = Mouse_x != Tags.Last_x || Mouse_y != Tags.Last_y || Mouse_buttons != Tags.Last_buttons;
  Tags.Last_x = Mouse_x;
  Tags.Last_y = Mouse_y;
  Tags.Last_buttons = Mouse_buttons;
  bool* flags = Tags.Flags;
  int color = -1, button = Mouse_buttons;
  if (clicked == TAG_CLEAR || clicked == TAG_INVERT) {
    // The colour stays -1 on this path, so the single-colour step further down is skipped and only
    // the redraw follows.
    for (int i = 0; i < 256; i++) flags[i] = clicked == TAG_CLEAR ? false : !flags[i];
  } else if (clicked == TAG_PALETTE && moved) {
    color = Palette_cell_under_pointer(Tags.Palette);
  } else if (clicked == -1 && moved) {
    // The colour is read back from the screen, so the cursor must be off or its own pixels could
    // be picked up.
    Hide_cursor();
    color = Get_screen_pixel(Mouse_x, Mouse_y);
    Show_cursor();
  } else if (clicked == 0 && (Key == KEY_GRAVE || Key == KEY_COMMA)) {
    color = Pick_screen_color(&button);
    // A button of 0 means that nothing was picked; the returned colour is then dropped.
    if (button == 0) color = -1;
  } else {
    return;
  }
  // Button value 1 tags the colour and 2 removes the tag. Any other value, such as 3 for both
  // buttons together, leaves the flag alone.
  if (color >= 0 && (button == 1 || button == 2)) flags[color] = button == 1;
  Hide_cursor();
  Draw_tags(Tags.Palette, flags);
  Show_cursor();
}

// Edits the caller's flags directly and keeps a copy to put back on Cancel. The switch pointer may
// be null when there is nothing to turn on; otherwise it is set to true on OK and left as it was
// on Cancel. It is never set to false here.
void Tag_window(const char* title, bool flags[256], bool* switch_flag, bool with_cancel) {
  bool saved[256];
  memcpy(saved, flags, sizeof saved);
  Open_window(176, 150, title);
  Tags.Palette = Add_palette(6, 38);
  Add_button(7, 19, 78, 14, "Clear", 1, true, 'C');
  Add_button(91, 19, 78, 14, "Invert", 1, true, 'I');
  // OK is the fourth gadget in both layouts, so TAG_OK holds with or without a Cancel button. That
  // is why OK has to come first in the pair.
  if (with_cancel) Add_ok_cancel(OK_FIRST, {91, 129, 78}, {7, 129, 78});
  else Add_button(49, 129, 78, 14, "OK", 0, true, KEY_ENTER);
  Draw_tags(Tags.Palette, flags);
  Show_cursor();

  Tags.Flags = flags;
  // No pointer position on the screen matches -1, so the first event counts as a move even if the
  // mouse has stayed still since the window opened.
  Tags.Last_x = Tags.Last_y = -1;
  Tags.Last_buttons = 0;
  bool ok = Run_ok_cancel(TAG_OK, TAG_CANCEL, Tag_gadget);
  if (ok) {
    if (switch_flag) *switch_flag = true;
  } else {
    // The parameter is really a pointer, so the size has to come from the local array, which holds
    // all 256 entries.
    memcpy(flags, saved, sizeof saved);
  }
  Close_window();
}

// No switch is passed: OK keeps the tags and turns nothing on, so the drawing-modes button needs
// no update either.
void Exclude_colors_menu() { Tag_window("Tag colors to exclude", Excluded_colors, nullptr, true); }
void Stencil_menu() {
  Tag_window("Stencil", Stencil, &Stencil_on, true);
  Drawing_modes_button_in_step();
}
void Mask_menu() {
  Tag_window("Mask", Mask, &Mask_on, true);
  Drawing_modes_button_in_step();
}

// ---------------------------------------------------------------- quick-shade

enum { QS_OK = 1, QS_CANCEL, QS_MODE, QS_STEP };

static void Quick_shade_gadget(int clicked) {
  if (clicked == QS_MODE) {
    Quick_shade_mode = (Quick_shade_mode + 1) % 3;
    Hide_cursor();
    Print_window_text(83, 21, Shade_mode_labels[Quick_shade_mode], Menu_black, Menu_light);
    Show_cursor();
  } else if (clicked == QS_STEP) {
    // The limits 1 to 255 fit a byte, so the cast loses nothing, and they keep a step of 0 out.
    Quick_shade_step = (byte)Edit_number_zone(40, 19, 3, Quick_shade_step, 1, 255);
  }
}

// Quick_shade_gadget writes straight into the live step and mode, so both are saved on entry and
// put back on Cancel. The transparency, smooth, tiling and grid windows work the other way round:
// they edit a copy and store it on OK.
void Quick_shade_window() {
  const byte saved_step = Quick_shade_step, saved_mode = Quick_shade_mode;
  Open_window(142, 56, "Quick-shade");
  Add_ok_cancel(OK_FIRST, {76, 36, 60}, {6, 36, 60});
  Add_button(76, 18, 60, 14, "", 0, true, KEY_TAB);
  // The remainder keeps the index inside the three labels whatever mode was stored before.
  Print_window_text(83, 21, Shade_mode_labels[Quick_shade_mode % 3], Menu_black, Menu_light);
  Print_window_text(5, 21, "Step", Menu_dark, Menu_light);
  Add_input_zone(40, 19, 3);
  Print_number_zone(40, 19, 3, Quick_shade_step);
  Show_cursor();
  bool ok = Run_ok_cancel(QS_OK, QS_CANCEL, Quick_shade_gadget);
  Close_window();
  if (ok) {
    Switch_quick_shade(true);
  } else {
    Quick_shade_step = saved_step;
    Quick_shade_mode = saved_mode;
  }
}

void Quick_shade_menu() {
  Quick_shade_window();
  Drawing_modes_button_in_step();
}

// ---------------------------------------------------------------- transparency

static const char* const Transparency_labels[3] = {"interpolate", "Additive", "Subtractive"};
static const int Transparency_label_y[3] = {34, 54, 71};
// The letter to underline, counted from 1. The 2 for "Additive" picks its first "d", matching the
// key 'D' which Transparency_window gives that button.
static const int Transparency_underline[3] = {1, 2, 1};

// The chosen variant's button shows its label light on dark.
static void Mark_transparency_buttons(int mode) {
  // All three faces are repainted each time, so the variant chosen before loses its dark face. The
  // fill stops one pixel inside each edge and leaves the button's border standing.
  for (int k = 0; k < 3; k++) {
    const int x = 16, y = Transparency_label_y[k], w = 108, h = 14;
    const bool chosen = k == mode;
    const byte paper = chosen ? Menu_dark : Menu_light, ink = chosen ? Menu_white : Menu_black;
    Window_block(x + 1, y + 1, w - 2, h - 2, paper);
    const char* label = Transparency_labels[k];
    // Centres the label, at 8 pixels a character, on the face. "Additive" takes 64 of the 108
    // pixels, so it starts (108 - 64 + 1) / 2 = 22 pixels in.
    int xl = x + (w - 8 * (int)strlen(label) + 1) / 2, yl = y + ((h - 7) >> 1);
    Print_window_text(xl, yl, label, ink, paper);
    Window_block(xl + 8 * (Transparency_underline[k] - 1), yl + 8, 8, 1, chosen ? Menu_white : Menu_dark);
  }
}

// The three variant buttons follow the order of Transparency_labels.
enum { TR_OPACITY = 1, TR_FIRST_VARIANT, TR_CANCEL = TR_FIRST_VARIANT + 3, TR_OK };

// Working copy of the two settings while the window is open; the real ones change only after OK.
static struct { int Opacity, Mode; } Transparency_edit;

static void Transparency_gadget(int clicked) {
  if (clicked == TR_OPACITY) {
    Transparency_edit.Opacity = Edit_number_zone(87, 21, 3, Transparency_edit.Opacity, 0, 100);
  } else if (clicked >= TR_FIRST_VARIANT && clicked < TR_CANCEL) {
    // The variant buttons have consecutive numbers, so the difference is 0, 1 or 2: both the mode
    // and the index of its label.
    Transparency_edit.Mode = clicked - TR_FIRST_VARIANT;
    Hide_cursor();
    Mark_transparency_buttons(Transparency_edit.Mode);
    Show_cursor();
  }
}

void Transparency_window() {
  Transparency_edit.Opacity = Transparency_opacity;
  Transparency_edit.Mode = Transparency_mode;
  Open_window(140, 118, "Transparency");
  Double_frame(12, 18, 116, 34);
  Print_window_text(16, 23, "Opacity:", Menu_dark, Menu_light);
  Add_input_zone(87, 21, 3);
  Print_number_zone(87, 21, 3, Transparency_edit.Opacity);
  Print_window_text(117, 23, "%", Menu_dark, Menu_light);
  Add_button(16, 34, 108, 14, Transparency_labels[0], 1, true, 'I');
  Add_button(16, 54, 108, 14, Transparency_labels[1], 2, true, 'D');
  Add_button(16, 71, 108, 14, Transparency_labels[2], 1, true, 'S');
  Add_ok_cancel(CANCEL_FIRST, {73, 94, 51}, {16, 94, 51});
  // This has to come after the Add_button calls, because it paints the chosen look over the faces
  // they draw.
  Mark_transparency_buttons(Transparency_edit.Mode);
  Show_cursor();
  bool ok = Run_ok_cancel(TR_OK, TR_CANCEL, Transparency_gadget);
  Close_window();
  if (!ok) return;
  // Both values are in place before the effect is switched on, so it starts with the new settings.
  Set_transparency_opacity(Transparency_edit.Opacity);
  Set_transparency_mode(Transparency_edit.Mode);
  Switch_transparency(true);
}

void Transparency_menu() {
  Transparency_window();
  Drawing_modes_button_in_step();
}

// ---------------------------------------------------------------- smooth

static void Draw_smooth_preset(int k) {
  const int x = 11 + 31 * k;
  // Weights are stored column by column, so a cell is found at column * 3 + row. Adding the weight
  // to '0' gives a single character, which works only for preset weights from 0 to 9.
  for (int column = 0; column < 3; column++)
    for (int row = 0; row < 3; row++)
      Print_char(x + 2 + 8 * column, 24 + 8 * row, (byte)('0' + Smooth_presets[k][column * 3 + row]), Menu_black,
                 Menu_light);
}

static int Smooth_zone_x(int column) { return 10 + 21 * column; }
static int Smooth_zone_y(int row) { return 62 + 13 * row; }

static void Print_smooth_weights(const byte matrix[9]) {
  for (int column = 0; column < 3; column++)
    for (int row = 0; row < 3; row++)
      Print_number_zone(Smooth_zone_x(column), Smooth_zone_y(row), 2, matrix[column * 3 + row]);
}

enum { SMOOTH_PRESETS = 4 };
// The weight zones run row by row.
enum { SM_CANCEL = 1, SM_OK, SM_FIRST_PRESET, SM_FIRST_WEIGHT = SM_FIRST_PRESET + SMOOTH_PRESETS };

static byte Smooth_edit[9];

static void Smooth_gadget(int clicked) {
  byte* matrix = Smooth_edit;
  if (clicked >= SM_FIRST_PRESET && clicked < SM_FIRST_WEIGHT) {
    // A preset replaces all nine weights of the working copy. They can still be changed one by one
    // afterwards, and nothing reaches Smooth_matrix before OK.
    memcpy(matrix, Smooth_presets[clicked - SM_FIRST_PRESET], sizeof Smooth_edit);
    Hide_cursor();
    Print_smooth_weights(matrix);
    Show_cursor();
  } else if (clicked >= SM_FIRST_WEIGHT && clicked < SM_FIRST_WEIGHT + 9) {
    // The zones are numbered row by row but the matrix is stored column by column, so the number
    // is split and put together again. The sixth zone has offset 5: row 1, column 2, stored in
    // matrix[7].
    int row = (clicked - SM_FIRST_WEIGHT) / 3, column = (clicked - SM_FIRST_WEIGHT) % 3;
    matrix[column * 3 + row] = (byte)Edit_number_zone(Smooth_zone_x(column), Smooth_zone_y(row), 2,
                                                      matrix[column * 3 + row], 0, 99);
  }
}

void Smooth_window() {
  memcpy(Smooth_edit, Smooth_matrix, sizeof Smooth_edit);
  Open_window(142, 109, "Smooth");
  Add_ok_cancel(CANCEL_FIRST, {82, 88, 53}, {82, 59, 53});
  Double_frame(6, 17, 130, 37);
  for (int k = 0; k < SMOOTH_PRESETS; k++) {
    Add_button(11 + 31 * k, 22, 27, 27, "", 0, true, 0xFFFF);
    Draw_smooth_preset(k);
  }
  Double_frame(6, 58, 69, 45);
  // Rows must be the outer loop here, since Smooth_gadget divides the zone number by 3 to find the
  // row.
  for (int row = 0; row < 3; row++)
    for (int column = 0; column < 3; column++) Add_input_zone(Smooth_zone_x(column), Smooth_zone_y(row), 2);
  Print_smooth_weights(Smooth_edit);
  Show_cursor();
  bool ok = Run_ok_cancel(SM_OK, SM_CANCEL, Smooth_gadget);
  Close_window();
  if (!ok) return;
  memcpy(Smooth_matrix, Smooth_edit, sizeof Smooth_edit);
  Switch_smooth(true);
}

void Smooth_menu() {
  Smooth_window();
  Drawing_modes_button_in_step();
}

// ---------------------------------------------------------------- tiling

enum { TI_CANCEL = 1, TI_OK, TI_OFFSET_X, TI_OFFSET_Y };

static int Tiling_edit_x, Tiling_edit_y;

static void Tiling_gadget(int clicked) {
  // An offset runs from 0 to one less than the brush's size: 0 to 19 for a brush 20 wide. A size
  // of 0 gives the range 0 to 0 instead of a negative upper limit.
  if (clicked == TI_OFFSET_X)
    Tiling_edit_x = Edit_number_zone(91, 21, 4, Tiling_edit_x, 0, Brush_width > 0 ? Brush_width - 1 : 0);
  if (clicked == TI_OFFSET_Y)
    Tiling_edit_y = Edit_number_zone(91, 35, 4, Tiling_edit_y, 0, Brush_height > 0 ? Brush_height - 1 : 0);
}

void Tiling_window() {
  Tiling_edit_x = Tiling_offset_x;
  Tiling_edit_y = Tiling_offset_y;
  Open_window(138, 79, "Tiling");
  Add_ok_cancel(CANCEL_FIRST, {74, 55, 51}, {13, 55, 51});
  Print_window_text(12, 23, "Offset X:", Menu_dark, Menu_light);
  Add_input_zone(91, 21, 4);
  Print_number_zone(91, 21, 4, Tiling_edit_x);
  Print_window_text(12, 37, "Offset Y:", Menu_dark, Menu_light);
  Add_input_zone(91, 35, 4);
  Print_number_zone(91, 35, 4, Tiling_edit_y);
  Show_cursor();
  bool ok = Run_ok_cancel(TI_OK, TI_CANCEL, Tiling_gadget);
  Close_window();
  if (!ok) return;
  Tiling_offset_x = Tiling_edit_x;
  Tiling_offset_y = Tiling_edit_y;
  if (!Tiling_on) Switch_tiling(true);
}

void Tiling_menu() {
  Tiling_window();
  Drawing_modes_button_in_step();
}

// ---------------------------------------------------------------- grid

void Clamp_grid_values(int* step_x, int* step_y, int* offset_x, int* offset_y) {
  // Applies the same limits to X and then to Y. The step is limited first because the offset's
  // last limit depends on it: step 100 with offset 90 becomes 80 and 79, while step 10 with offset
  // 12 becomes 10 and 9. A step of 1 leaves only offset 0. The pointers are used without a null
  // test.
  int* steps[2] = {step_x, step_y};
  int* offsets[2] = {offset_x, offset_y};
  for (int i = 0; i < 2; i++) {
    int& s = *steps[i];
    int& o = *offsets[i];
    if (s < 1) s = 1;
    if (s > 80) s = 80;
    if (o < 0) o = 0;
    if (o > 79) o = 79;
    if (o >= s) o = s - 1;
  }
}

static const int Grid_zone_x[4] = {37, 37, 95, 95};
static const int Grid_zone_y[4] = {24, 45, 24, 45};

// The four fields in the order of Grid_zone_x: X, Y, dX, dY.
enum { GR_CANCEL = 1, GR_OK, GR_FIRST_FIELD };

static int Grid_edit[4];

static void Grid_gadget(int clicked) {
  int* values = Grid_edit;
  if (clicked < GR_FIRST_FIELD || clicked >= GR_FIRST_FIELD + 4) return;
  int i = clicked - GR_FIRST_FIELD;
  // Fields 0 and 1 are steps, from 1 to 80; fields 2 and 3 are offsets, from 0 to 79. The tighter
  // limit, offset below step, is left to the clamp that follows.
  values[i] = Edit_number_zone(Grid_zone_x[i], Grid_zone_y[i], 2, values[i], i < 2 ? 1 : 0, i < 2 ? 80 : 79);
  Clamp_grid_values(&values[0], &values[1], &values[2], &values[3]);
  Hide_cursor();
  // Changing one field can change another: with X at 8 and dX at 7, typing 4 for X brings dX down
  // to 3. So all four are printed again.
  for (int j = 0; j < 4; j++) Print_number_zone(Grid_zone_x[j], Grid_zone_y[j], 2, values[j]);
  Show_cursor();
}

void Grid_window() {
  int* values = Grid_edit;
  values[0] = Grid_step_x;
  values[1] = Grid_step_y;
  values[2] = Grid_offset_x;
  values[3] = Grid_offset_y;
  Open_window(133, 98, "Grid");
  Add_ok_cancel(CANCEL_FIRST, {70, 72, 51}, {12, 72, 51});
  Print_window_text(19, 26, "X:", Menu_dark, Menu_light);
  Print_window_text(19, 47, "Y:", Menu_dark, Menu_light);
  Print_window_text(69, 26, "dX:", Menu_dark, Menu_light);
  Print_window_text(69, 47, "dY:", Menu_dark, Menu_light);
  for (int i = 0; i < 4; i++) {
    Add_input_zone(Grid_zone_x[i], Grid_zone_y[i], 2);
    Print_number_zone(Grid_zone_x[i], Grid_zone_y[i], 2, values[i]);
  }
  Show_cursor();
  bool ok = Run_ok_cancel(GR_OK, GR_CANCEL, Grid_gadget);
  Close_window();
  if (!ok) return;
  Grid_step_x = values[0];
  Grid_step_y = values[1];
  Grid_offset_x = values[2];
  Grid_offset_y = values[3];
  Switch_grid(true);
}

void Grid_menu() {
  Grid_window();
  Drawing_modes_button_in_step();
}

// ---------------------------------------------------------------- sieve

byte Sieve_fill_value;

// Moves the pattern around within its current size, leaving cells outside it alone. Each cell is
// read from (column + dx, row + dy), so a positive dx shifts the pattern left and a positive dy
// shifts it up. The copy is needed because the loop overwrites cells it would read later.
void Scroll_sieve(int dx, int dy) {
  byte copy[SIEVE_SIZE][SIEVE_SIZE];
  memcpy(copy, Sieve, sizeof copy);
  const int w = Sieve_width, h = Sieve_height;
  // In C++ the remainder of a negative number is negative, hence the added size and second
  // remainder. For column 0, dx -1 and width 8: -1 % 8 is -1, plus 8 is 7, so the cell comes from
  // the last column.
  for (int column = 0; column < w; column++)
    for (int row = 0; row < h; row++) Sieve[column][row] = copy[((column + dx) % w + w) % w][((row + dy) % h + h) % h];
}

// Only the signs of the arguments matter: a call changes each dimension by one at most, and keeps
// it between 1 and 16. The lower limit matters because Scroll_sieve and the preview take
// remainders by these sizes.
void Resize_sieve(int dwidth, int dheight) {
  if (dwidth < 0 && Sieve_width >= 2) Sieve_width--;
  if (dheight < 0 && Sieve_height >= 2) Sieve_height--;
  if (dwidth > 0 && Sieve_width <= 15) {
    // The old width is the index of the new column, so the column is filled before the width goes
    // up. This also wipes cells left there by an earlier, wider sieve.
    for (int row = 0; row < SIEVE_SIZE; row++) Sieve[Sieve_width][row] = Sieve_fill_value;
    Sieve_width++;
  }
  if (dheight > 0 && Sieve_height <= 15) {
    for (int column = 0; column < SIEVE_SIZE; column++) Sieve[column][Sieve_height] = Sieve_fill_value;
    Sieve_height++;
  }
}

// Takes the brush's top left corner, cut to SIEVE_SIZE each way; without a usable brush the sieve
// stays as it is. A pixel of any colour but Back_color becomes 1. The brush is stored row by row,
// the sieve column first, hence the different indexing.
void Sieve_from_brush() {
  if (!Brush || Brush_width <= 0 || Brush_height <= 0) return;
  Sieve_width = Brush_width < SIEVE_SIZE ? Brush_width : SIEVE_SIZE;
  Sieve_height = Brush_height < SIEVE_SIZE ? Brush_height : SIEVE_SIZE;
  for (int column = 0; column < Sieve_width; column++)
    for (int row = 0; row < Sieve_height; row++) Sieve[column][row] = Brush[row * Brush_width + column] != Back_color;
}

// The reverse of Sieve_from_brush: set cells become Fore_color and the others Back_color. Returns
// false if no memory could be had, before the current brush is touched; otherwise the result is
// that of Replace_brush, which is handed the new pixels.
bool Sieve_to_brush() {
  byte* pixels = Allocate_brush(Sieve_width, Sieve_height);
  if (!pixels) return false;
  for (int row = 0; row < Sieve_height; row++)
    for (int column = 0; column < Sieve_width; column++)
      pixels[row * Sieve_width + column] = Sieve[column][row] ? Fore_color : Back_color;
  // The attachment point goes to the centre there.
  return Replace_brush(pixels, Sieve_width, Sieve_height);
}

enum { SIEVE_EDITOR_X = 143, SIEVE_EDITOR_Y = 69 };

static void Draw_sieve_cell(int column, int row) {
  // The size test comes first, so cells beyond the current size show dark whatever value they
  // still hold.
  byte c = column >= Sieve_width || row >= Sieve_height ? Menu_dark : Sieve[column][row] ? Menu_white : Menu_black;
  Window_block(SIEVE_EDITOR_X + 5 * column, SIEVE_EDITOR_Y + 5 * row, 4, 4, c);
}

static void Draw_sieve_preview() {
  // Repeats the sieve over 51 by 71 pixels at one pixel a cell, to show how the pattern joins at
  // its edges. Both sizes must be at least 1 for the remainders.
  for (int y = 0; y < 71; y++)
    for (int x = 0; x < 51; x++)
      Window_pixel(230 + x, 78 + y, Sieve[x % Sieve_width][y % Sieve_height] ? Menu_white : Menu_black);
}

static void Draw_sieve_all() {
  for (int column = 0; column < SIEVE_SIZE; column++)
    for (int row = 0; row < SIEVE_SIZE; row++) Draw_sieve_cell(column, row);
  Draw_sieve_preview();
  char text[8];
  snprintf(text, sizeof text, "%2d", Sieve_width);
  Print_window_text(71, 120, text, Menu_black, Menu_light);
  snprintf(text, sizeof text, "%2d", Sieve_height);
  Print_window_text(71, 136, text, Menu_black, Menu_light);
  Window_block(110, 127, 9, 9, Sieve_fill_value ? Menu_white : Menu_black);
}

static void Draw_sieve_preset(int k) {
  const int x = 8 + 23 * k + 2, y = 22;
  // A preset row is a number whose bit 15 is the leftmost cell and bit 0 the rightmost.
  for (int row = 0; row < SIEVE_SIZE; row++)
    for (int column = 0; column < SIEVE_SIZE; column++)
      Window_pixel(x + column, y + row, (Sieve_presets[k][row] >> (15 - column)) & 1 ? Menu_white : Menu_black);
}

enum {
  SV_EDITOR = 1,
  SV_CANCEL,
  SV_OK,
  SV_CLEAR,
  SV_INVERT,
  SV_GET_FROM_BRUSH,
  SV_TRANSFER_TO_BRUSH,
  SV_HEIGHT_LESS,
  SV_HEIGHT_MORE,
  SV_WIDTH_LESS,
  SV_WIDTH_MORE,
  SV_FILL_VALUE,
  SV_SCROLL_UP,
  SV_SCROLL_DOWN,
  SV_SCROLL_LEFT,
  SV_SCROLL_RIGHT,
  SV_FIRST_PRESET,
};

static void Sieve_gadget(int clicked) {
  switch (clicked) {
    case SV_EDITOR: {
      // Turns the pointer position into a cell at 5 pixels each: 12 pixels from the editor's left
      // edge is column 2. Cells beyond the current size are refused, so drawing cannot enlarge the
      // sieve.
      int column = (Mouse_x - Window_x - SIEVE_EDITOR_X) / 5, row = (Mouse_y - Window_y - SIEVE_EDITOR_Y) / 5;
      if (column >= Sieve_width || row >= Sieve_height || (Mouse_buttons != 1 && Mouse_buttons != 2)) return;
      byte value = Mouse_buttons == 1;
      // A cell that already has this value needs no redraw. When one does change, only that cell
      // and the preview are painted, not the whole window.
      if (Sieve[column][row] == value) return;
      Sieve[column][row] = value;
      Hide_cursor();
      Draw_sieve_cell(column, row);
      Draw_sieve_preview();
      Show_cursor();
      return;
    }
    // This fills the whole array, including the cells beyond the current width and height.
    case SV_CLEAR: memset(Sieve, Sieve_fill_value, sizeof Sieve); break;
    case SV_INVERT:
      // Flipping the lowest bit inverts a cell because cells hold 0 or 1; only those within the
      // current size are touched.
      for (int column = 0; column < Sieve_width; column++)
        for (int row = 0; row < Sieve_height; row++) Sieve[column][row] ^= 1;
      break;
    case SV_GET_FROM_BRUSH: Sieve_from_brush(); break;
    case SV_TRANSFER_TO_BRUSH: Sieve_to_brush(); break;
    case SV_HEIGHT_LESS: Resize_sieve(0, -1); break;
    case SV_HEIGHT_MORE: Resize_sieve(0, 1); break;
    case SV_WIDTH_LESS: Resize_sieve(-1, 0); break;
    case SV_WIDTH_MORE: Resize_sieve(1, 0); break;
    case SV_FILL_VALUE: Sieve_fill_value ^= 1; break;
    // The signs look reversed because Scroll_sieve takes the direction to read from: reading one
    // row further down moves the pattern up.
    case SV_SCROLL_UP: Scroll_sieve(0, 1); break;
    case SV_SCROLL_DOWN: Scroll_sieve(0, -1); break;
    case SV_SCROLL_LEFT: Scroll_sieve(1, 0); break;
    case SV_SCROLL_RIGHT: Scroll_sieve(-1, 0); break;
    default:
      if (clicked >= SV_FIRST_PRESET && clicked < SV_FIRST_PRESET + SIEVE_PRESET_COUNT)
        Choose_sieve_preset(clicked - SV_FIRST_PRESET);
      else return;
  }
  Hide_cursor();
  Draw_sieve_all();
  Show_cursor();
}

// The gadgets change the live sieve and its size, so the pattern and both dimensions are saved on
// entry. Cancel must restore all three together, since the cells mean little without the size they
// were drawn for.
void Sieve_window() {
  byte saved[SIEVE_SIZE][SIEVE_SIZE];
  memcpy(saved, Sieve, sizeof saved);
  const int saved_width = Sieve_width, saved_height = Sieve_height;

  Open_window(290, 179, "Sieve");
  Add_zone(SIEVE_EDITOR_X, SIEVE_EDITOR_Y, 80, 80);
  Add_ok_cancel(CANCEL_FIRST, {230, 157, 51}, {175, 157, 51});
  Add_button(8, 157, 51, 14, "Clear", 1, true, 'C');
  Add_button(63, 157, 51, 14, "Invert", 1, true, 'I');
  Add_button(8, 46, 131, 14, "Get from brush", 1, true, 'G');
  Add_button(142, 46, 139, 14, "Transfer to brush", 1, true, 'T');
  Add_button(109, 114, 11, 11, "\x18", 0, true, KEY_PAD_8);
  Add_button(109, 138, 11, 11, "\x19", 0, true, KEY_PAD_2);
  Add_button(97, 126, 11, 11, "\x1b", 0, true, KEY_PAD_4);
  Add_button(121, 126, 11, 11, "\x1a", 0, true, KEY_PAD_6);
  Add_button(109, 126, 11, 11, "", 0, true, KEY_PAD_0);
  Add_button(109, 69, 11, 11, "\x18", 0, true, KEY_UP);
  Add_button(109, 93, 11, 11, "\x19", 0, true, KEY_DOWN);
  Add_button(97, 81, 11, 11, "\x1b", 0, true, KEY_LEFT);
  Add_button(121, 81, 11, 11, "\x1a", 0, true, KEY_RIGHT);
  for (int k = 0; k < SIEVE_PRESET_COUNT; k++) {
    Add_button(8 + 23 * k, 20, 20, 20, "", 0, true, KEY_F1 + k);
    Draw_sieve_preset(k);
  }
  Print_window_text(228, 68, "Preview", Menu_dark, Menu_light);
  Print_window_text(27, 83, "Scroll", Menu_dark, Menu_light);
  Print_window_text(23, 120, "Width:", Menu_dark, Menu_light);
  Print_window_text(15, 136, "Height:", Menu_dark, Menu_light);
  Double_frame(7, 65, 130, 43);
  Double_frame(7, 110, 130, 43);
  Sunken_frame(142, 68, 82, 82);
  Sunken_frame(229, 77, 53, 73);
  Draw_sieve_all();
  Show_cursor();

  bool ok = Run_ok_cancel(SV_OK, SV_CANCEL, Sieve_gadget);
  Close_window();
  if (ok) {
    Switch_sieve(true);
  } else {
    memcpy(Sieve, saved, sizeof saved);
    Sieve_width = saved_width;
    Sieve_height = saved_height;
  }
}

void Sieve_menu() {
  Sieve_window();
  Drawing_modes_button_in_step();
}

// ---------------------------------------------------------------- shade menu

void Shade_menu() {
  Shade_window();
  Drawing_modes_button_in_step();
}

// ---------------------------------------------------------------- drawing modes

enum {
  // This order is shared by the four tables below, the buttons of Drawing_modes_window and
  // Effect_sprite_of_mode. A new switch needs an entry at the same place in each; the assertions
  // below check the lengths of the four tables but not their order.
  MODE_SHADE,
  MODE_QUICK_SHADE,
  MODE_TRANSPARENCY,
  MODE_SMOOTH,
  MODE_SMEAR,
  MODE_STENCIL,
  MODE_MASK,
  MODE_SIEVE,
  MODE_GRID,
  MODE_TILING,
  MODE_COUNT
};

static const char* const Mode_names[] = {"Shade",   "Q-shade", "Transp.", "Smooth", "Smear",
                                         "Stencil", "Mask",    "Sieve",   "Grid",   "Tiling"};

// Pointers to the live switches, so Draw_mode_labels shows the present state even when a toggle
// has changed more than its own flag.
static bool* const Mode_flags[] = {&Shade_on,   &Quick_shade_on, &Transparency_on, &Smooth_on, &Smear_on,
                                   &Stencil_on, &Mask_on,        &Sieve_on,        &Grid_on,   &Tiling_on};

static void (*const Mode_toggles[])() = {
    Toggle_shade,   Toggle_quick_shade, Toggle_transparency, Toggle_smooth, Toggle_smear,
    Toggle_stencil, Toggle_mask,        Toggle_sieve,        Toggle_grid,   Toggle_tiling,
};

// Unlike Stencil_menu and Mask_menu, these leave the drawing-modes button alone:
// Drawing_modes_window updates it once, after the chosen window has closed.
static void Stencil_window() { Tag_window("Stencil", Stencil, &Stencil_on, true); }
static void Mask_window() { Tag_window("Mask", Mask, &Mask_on, true); }
static void Shade_window_only() { Shade_window(); }

// Smear has no window of its own.
static void (*const Mode_windows[])() = {
    Shade_window_only, Quick_shade_window, Transparency_window, Smooth_window, nullptr,
    Stencil_window,    Mask_window,        Sieve_window,        Grid_window,   Tiling_window,
};
// The four tables follow the switch order of the MODE_ enum.
static_assert(sizeof Mode_names / sizeof Mode_names[0] == MODE_COUNT, "one name per switch");
static_assert(sizeof Mode_flags / sizeof Mode_flags[0] == MODE_COUNT, "one flag per switch");
static_assert(sizeof Mode_toggles / sizeof Mode_toggles[0] == MODE_COUNT, "one toggle per switch");
static_assert(sizeof Mode_windows / sizeof Mode_windows[0] == MODE_COUNT, "one window slot per switch");

static void Draw_mode_labels() {
  for (int k = 0; k < MODE_COUNT; k++) {
    // The first five switches go in the left column and the rest in the right. Switch 7 is in the
    // right column, third line: y = 24 + 19 * 2 = 62.
    const int x = k < 5 ? 30 : 176, y = 24 + 19 * (k % 5);
    const bool on = *Mode_flags[k];
    const byte ink = on ? Menu_white : Menu_black;
    Print_window_text(x, y, Mode_names[k], ink, Menu_light);
    // The state starts 56 pixels in, after seven characters, the length of the longest name. ":ON
    // " has a trailing blank so that it covers the last letter of ":OFF".
    Print_window_text(x + 56, y, on ? ":ON " : ":OFF", ink, Menu_light);
  }
}

static void Draw_feedback_state() {
  Print_window_text(159, 134, Settings.FX_feedback ? "YES" : " NO", Menu_black, Menu_light);
}

// The ten switches follow the MODE_ enum.
enum { DM_FIRST_SWITCH = 1, DM_CLOSE = DM_FIRST_SWITCH + MODE_COUNT, DM_ALL_OFF, DM_FEEDBACK };

void Drawing_modes_window() {
  Open_window(270, 152, "Drawing modes (effects)");
  for (int k = 0; k < MODE_COUNT; k++) {
    const int x = k < 5 ? 7 : 153, y = 19 + 19 * (k % 5);
    Add_button(x, y, 16, 16, "", 0, true, KEY_F1 + k);
    const byte* sprite = Effect_sprites[Effect_sprite_of_mode[k]];
    for (int j = 0; j < SPRITE_SIZE; j++)
      for (int i = 0; i < SPRITE_SIZE; i++) Window_pixel(x + 1 + i, y + 1 + j, sprite[j * SPRITE_SIZE + i]);
  }
  Add_button(195, 131, 68, 14, "Close", 0, true, KEY_ENTER);
  Add_button(7, 131, 68, 14, "All off", 0, true, KEY_PAD_POINT);
  // The three trailing blanks leave room for the state that Draw_feedback_state prints there.
  Add_button(83, 131, 104, 14, "Feedback:   ", 1, true, 'F');
  Print_window_text(12, 117, "Click: Left:Switch / Right:Edit", Menu_dark, Menu_light);
  Draw_mode_labels();
  Draw_feedback_state();
  Show_cursor();

  // The switch whose settings window is to open next, or -1. It is only noted in the loop, so that
  // this window is closed before the other opens.
  int edit = -1;
  for (;;) {
    int clicked = Window_event();
    if (clicked == DM_CLOSE || (clicked == 0 && Key == KEY_ESC)) break;
    if (clicked >= DM_FIRST_SWITCH && clicked < DM_CLOSE) {
      const int k = clicked - DM_FIRST_SWITCH;
      // A right click edits the effect if it has a window. Smear's slot is null, so a right click
      // on it falls through to the toggle, as a left click does.
      if (Click_detail == 2 && Mode_windows[k]) {
        edit = k;
        break;
      }
      Mode_toggles[k]();
    } else if (clicked == DM_ALL_OFF) {
      Effects_all_off();
    } else if (clicked == DM_FEEDBACK) {
      Toggle_feedback();
    } else {
      // Events that change nothing skip the redraw below.
      continue;
    }
    Hide_cursor();
    Draw_mode_labels();
    Draw_feedback_state();
    Show_cursor();
  }
  Close_window();
  if (edit >= 0) Mode_windows[edit]();
  // Runs on every way out, after any settings window, since the toggles and that window's OK may
  // both have changed which effects are on.
  Drawing_modes_button_in_step();
}
