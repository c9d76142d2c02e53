// The menu bar's layout (geometry, status labels, shapes, families, release
// routines) and the routines of the buttons' commands (see button_actions.h).
#include "gui/button_actions.h"
#include "gui/buttons.h"

#include <cstdio>
#include <cstring>

#include "core/settings.h"
#include "display/skin_data.h"
#include "display/input.h"
#include "core/operation.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "display/view.h"
#include "drawing/effects.h"
#include "drawing/paintbrush.h"
#include "drawing/pipette.h"
#include "gui/commands.h"
#include "gui/menu_bar.h"
#include "gui/page_commands.h"
#include "gui/palette_editor.h"
#include "gui/settings_screen.h"
#include "gui/shortcut_editor.h"
#include "gui/text_input.h"
#include "gui/text_window.h"
#include "gui/tool_windows.h"
#include "gui/window.h"
#include "history/backup.h"
#include "history/spare.h"
#include "palette/color_match.h"
#include "drawing/engine.h"
#include "display/status.h"

// Kind the lasso gives back when it is left.
static byte Lasso_saved_shape = DISC;

// Gives a button back with the cursor off the screen while it is redrawn. The release may also run
// the button's Release routine from the table below, so for a temporary tool this is what ends the
// tool.
static void Release_self(int index) {
  Hide_cursor();
  Release_button(index);
  Show_cursor();
}

// ---------------------------------------------------------------- tools

static void Choose(int op) {
  // The cursor is taken off the picture first because selecting an operation can redraw what lies
  // under it.
  Hide_cursor();
  Select_operation(op);
  Show_cursor();
}

// Flood fill and replace colour show a one-pixel paintbrush; the kind in use
// waits in Shape_to_restore until the tool is left.
static void Choose_fill(int op) {
  // The shape is saved only when it is not already POINT. Choosing a fill again, or going from one
  // fill to the other while the point is showing, therefore keeps the saved kind instead of
  // overwriting it with POINT.
  if (Paintbrush_shape != POINT) {
    Shape_to_restore = Paintbrush_shape;
    Paintbrush_shape = POINT;
  }
  Choose(op);
}
void Fill_left() { Choose_fill(OP_FLOOD_FILL); }
void Fill_right() { Choose_fill(OP_REPLACE_COLOR); }
// Runs as the Release routine of the flood-fill button. A shape other than POINT means that
// another paintbrush was chosen meanwhile, and that choice is kept.
static void Fill_release() {
  if (Paintbrush_shape == POINT) Paintbrush_shape = Shape_to_restore;
}

static void Icon(int button, int sprite) {
  Hide_cursor();
  // The sprite goes one pixel inside the button's top-left corner: the freehand button at 17, 1
  // gets its icon at 18, 2.
  Draw_menu_sprite(sprite, Button_table[button].X + 1, Button_table[button].Y + 1);
  Show_cursor();
}

void Freehand_left() { Choose(Freehand_mode); }
void Freehand_right() {
  // The mode runs 0, 1, 2 and back to 0. The same number serves as operation and as sprite, so the
  // freehand operations and their icons must keep the numbers 0 to 2. It is advanced first because
  // both calls below read it.
  Freehand_mode = (Freehand_mode + 1) % 3;
  Icon(BUTTON_FREEHAND, Freehand_mode);
  Choose(Freehand_mode);
}
void Curve_left() { Choose(Curve_mode); }
void Curve_right() {
  // Any mode other than the 3-point curve becomes the 3-point curve, so two clicks bring back the
  // first mode.
  Curve_mode = Curve_mode == OP_CURVE_3_POINTS ? OP_CURVE_4_POINTS : OP_CURVE_3_POINTS;
  // The sprite number is derived from the operation number, so renumbering the curve operations
  // means changing this offset as well.
  Icon(BUTTON_SPLINES, Curve_mode - 14);
  Choose(Curve_mode);
}
void Line_left() { Choose(Line_mode); }
void Line_right() {
  // Steps through the operations numbered from OP_LINE up to OP_CENTERED_LINES, then starts again
  // at OP_LINE. The step of one needs the line operations to have consecutive numbers.
  Line_mode = Line_mode == OP_CENTERED_LINES ? OP_LINE : Line_mode + 1;
  // A mode that is still below OP_LINE after the step is brought up to the first line operation.
  if (Line_mode < OP_LINE) Line_mode = OP_LINE;
  // As with the curves, the icon is found by a fixed offset from the operation number.
  Icon(BUTTON_LINES, Line_mode + 3);
  Choose(Line_mode);
}

// ---------------------------------------------------------------- temporary tools

void Grab_left() {
  // The second click only releases the button; going back to the former tool is left to
  // Grab_release.
  if (Current_operation == OP_BRUSH_GRAB) Release_self(BUTTON_BRUSH_GRAB);
  else Choose(OP_BRUSH_GRAB);
}
void Lasso_left() {
  // Leaves before the shape is touched, so the kind saved on the first click is still there for
  // Lasso_release to put back.
  if (Current_operation == OP_LASSO) {
    Release_self(BUTTON_LASSO);
    return;
  }
  if (Paintbrush_shape != POINT) {
    Lasso_saved_shape = Paintbrush_shape;
    Paintbrush_shape = POINT;
  }
  Choose(OP_LASSO);
}
void Restore_brush() {
  Hide_cursor();
  // The shape is set before the buttons are released: Lasso_release puts its saved kind back only
  // while the shape is POINT, and must not replace the user brush.
  Set_paintbrush_shape(COLOR_BRUSH);
  Release_button(BUTTON_BRUSH_GRAB);
  Release_button(BUTTON_LASSO);
  Show_cursor();
}
static void Grab_release() {
  // Goes back to the former tool only while the grab is still current. If another operation has
  // already taken over, selecting the previous one here would undo that choice.
  if (Current_operation == OP_BRUSH_GRAB) Select_operation(Previous_operation);
}
static void Lasso_release() {
  if (Current_operation == OP_LASSO) Select_operation(Previous_operation);
  // Stands outside the test above, so the paintbrush gets its kind back even when another tool has
  // already replaced the lasso.
  if (Paintbrush_shape == POINT) Paintbrush_shape = Lasso_saved_shape;
}

void Pipette_left() {
  if (Current_operation == OP_PIPETTE) Release_self(BUTTON_PIPETTE);
  else Enter_pipette();
}
void Pipette_right() {
  Hide_cursor();
  // The mark is wiped while Fore_color still holds the old colour; after the exchange its cell
  // could no longer be found from Fore_color. With fore 5 and back 9, cell 5 loses its mark here
  // and cell 9 is marked below.
  Mark_fore_color(Menu_black);
  byte fore = Fore_color;
  Fore_color = Back_color;
  Back_color = fore;
  Show_fore_color();
  Mark_fore_color(Menu_white);
  Draw_color_box();
  Release_button(BUTTON_PIPETTE);
  Show_cursor();
}
static void Pipette_release() { Leave_pipette(); }

// ---------------------------------------------------------------- commands

void Paintbrush_right() {
  Hide_cursor();
  Set_paintbrush_shape(MONO_BRUSH);
  Release_button(BUTTON_PAINTBRUSH);
  Show_cursor();
}

void Safe_resolution() {
  Hide_cursor();
  // The magnifier is released before the mode changes. The palette cells are then worked out for
  // the new screen before the menu bar that shows them is drawn.
  Release_button(BUTTON_MAGNIFIER);
  Set_video_mode(VIDEO_MODE_320_200);
  Update_palette_cells();
  Redraw_picture();
  Draw_menu_bar();
  Release_button(BUTTON_SCREEN_SIZE);
  Show_cursor();
}

void Page_left() {
  Jump_to_spare_page();
  Hide_cursor();
  Release_button(BUTTON_PAGE);
  Show_cursor();
}

// Sets the pixels of the main page but does not redraw; the callers do that.
void Clear_picture(byte color) {
  // Without a backup the clearing could not be undone, so the picture is left as it is.
  if (!Backup_main_page()) return;
  // The product is taken in 64 bits: 50000 x 50000 pixels is 2500000000, more than a 32-bit int
  // holds.
  int64_t n = (int64_t)Main_page.Width * Main_page.Height;
  byte* p = Main_page.Pixels;
  // With both switches on, only pixels whose present colour has a non-zero Stencil entry are
  // replaced. Otherwise the whole page is filled in one go, at one byte per pixel.
  if (Stencil_on && Settings.Clear_with_stencil) {
    for (int64_t i = 0; i < n; i++)
      if (Stencil[p[i]]) p[i] = color;
  } else {
    memset(p, color, (size_t)n);
  }
}
void Clear_left() {
  Hide_cursor();
  Clear_picture(0);
  Redraw_picture();
  Release_button(BUTTON_CLEAR);
  Show_cursor();
}
void Clear_right() {
  Hide_cursor();
  // Same steps as Clear_left, with the colour taken from Back_color at the moment of the click.
  Clear_picture(Back_color);
  Redraw_picture();
  Release_button(BUTTON_CLEAR);
  Show_cursor();
}

// After a page change the magnifier button follows the magnifier's state.
static void Magnifier_button_in_step() {
  // While the magnifier is on, or its operation is still the current one, the button has to stay
  // pressed.
  if (!Magnifier_on && Current_operation != OP_MAGNIFIER) Release_button(BUTTON_MAGNIFIER);
}
void Undo_left() {
  Undo_command();
  Hide_cursor();
  Magnifier_button_in_step();
  Release_button(BUTTON_UNDO);
  Show_cursor();
}
void Undo_right() {
  Redo_command();
  Hide_cursor();
  Magnifier_button_in_step();
  Release_button(BUTTON_UNDO);
  Show_cursor();
}
void Kill_action() {
  Kill_page();
  Hide_cursor();
  Magnifier_button_in_step();
  Release_button(BUTTON_KILL);
  Show_cursor();
}

void Palette_left_column() {
  // A column of the palette area holds eight colours; the fast variant moves by Palette_cells, all
  // the cells shown.
  Scroll_palette(-8);
  Release_self(BUTTON_PALETTE_LEFT);
}
void Palette_left_page() {
  Scroll_palette(-Palette_cells);
  Release_self(BUTTON_PALETTE_LEFT);
}
void Palette_right_column() {
  Scroll_palette(8);
  Release_self(BUTTON_PALETTE_RIGHT);
}
void Palette_right_page() {
  Scroll_palette(Palette_cells);
  Release_self(BUTTON_PALETTE_RIGHT);
}

void Colors_left() {
  int color = Palette_color_under_pointer();
  // A negative answer means that no colour lies under the pointer. Colour 0 is a valid choice,
  // hence the test for >= 0. The button is released in either case.
  if (color >= 0) Set_fore_color(color);
  Release_self(BUTTON_COLORS);
}
void Colors_right() {
  int color = Palette_color_under_pointer();
  if (color >= 0) Set_back_color(color);
  Release_self(BUTTON_COLORS);
}

// ---------------------------------------------------------------- the table

struct Button_row {
  // Text for the status line, before padding; Init_buttons makes the padded copy.
  const char* Label;
  int X, Y, Width, Height;
  byte Shape, Family;
  // Null where leaving the button needs no clearing up of its own.
  Button_action Release;  // when the button is released
};

// A row belongs to a button by its position alone, so the rows must stand in the order of the
// BUTTON_ numbers. UPPER_LEFT and LOWER_RIGHT rows come in pairs that share one 16 x 16 square:
// polylines at 51, 18 and polyfill at 52, 19, each 15 x 15.
static const Button_row Button_rows[BUTTON_COUNT] = {
    /* BUTTON_PAINTBRUSH */ {"Paintbrush choice", 0, 1, 16, 16, RECTANGLE, FAMILY_COMMAND, nullptr},
    /* BUTTON_ADJUST */ {"Adjust picture / Effects", 0, 18, 16, 16, RECTANGLE, FAMILY_TOOL, nullptr},
    /* BUTTON_FREEHAND */ {"Freehand draw. / Toggle", 17, 1, 16, 16, RECTANGLE, FAMILY_TOOL, nullptr},
    /* BUTTON_SPLINES */ {"Splines / Toggle", 17, 18, 16, 16, RECTANGLE, FAMILY_TOOL, nullptr},
    /* BUTTON_LINES */ {"Lines / Toggle", 34, 1, 16, 16, RECTANGLE, FAMILY_TOOL, nullptr},
    /* BUTTON_SPRAY */ {"Spray / Menu", 34, 18, 16, 16, RECTANGLE, FAMILY_TOOL, nullptr},
    /* BUTTON_FLOODFILL */ {"Floodfill / Replace col.", 51, 1, 16, 16, RECTANGLE, FAMILY_TOOL, Fill_release},
    /* BUTTON_POLYLINES */ {"Polylines / Polyforms", 51, 18, 15, 15, UPPER_LEFT, FAMILY_TOOL, nullptr},
    /* BUTTON_POLYFILL */ {"Polyfill / Filled Pforms", 52, 19, 15, 15, LOWER_RIGHT, FAMILY_TOOL, nullptr},
    /* BUTTON_EMPTY_RECTANGLES */ {"Empty rectangles", 68, 1, 15, 15, UPPER_LEFT, FAMILY_TOOL, nullptr},
    /* BUTTON_FILLED_RECTANGLES */ {"Filled rectangles", 69, 2, 15, 15, LOWER_RIGHT, FAMILY_TOOL, nullptr},
    /* BUTTON_EMPTY_CIRCLES */ {"Empty circles / ellipses", 68, 18, 15, 15, UPPER_LEFT, FAMILY_TOOL, nullptr},
    /* BUTTON_FILLED_CIRCLES */ {"Filled circles / ellips.", 69, 19, 15, 15, LOWER_RIGHT, FAMILY_TOOL, nullptr},
    /* BUTTON_GRAD_RECTANGLES */ {"Grad. rectangles", 85, 1, 15, 15, UPPER_LEFT, FAMILY_TOOL, nullptr},
    /* BUTTON_GRADATION */ {"Gradation menu", 86, 2, 15, 15, LOWER_RIGHT, FAMILY_COMMAND, nullptr},
    /* BUTTON_GRAD_SPHERES */ {"Grad. spheres / ellipses", 85, 18, 16, 16, RECTANGLE, FAMILY_TOOL, nullptr},
    /* BUTTON_BRUSH_GRAB */ {"Brush grab. / Restore", 106, 1, 15, 15, UPPER_LEFT, FAMILY_TEMPORARY, Grab_release},
    /* BUTTON_LASSO */ {"Lasso / Restore brush", 107, 2, 15, 15, LOWER_RIGHT, FAMILY_TEMPORARY, Lasso_release},
    /* BUTTON_BRUSH_EFFECTS */ {"Brush effects", 106, 18, 16, 16, RECTANGLE, FAMILY_COMMAND, nullptr},
    /* BUTTON_DRAWING_MODES */ {"Drawing modes (effects)", 123, 1, 16, 16, RECTANGLE, FAMILY_EFFECTS, nullptr},
    /* BUTTON_TEXT */ {"Text", 123, 18, 16, 16, RECTANGLE, FAMILY_COMMAND, nullptr},
    /* BUTTON_MAGNIFIER */
    {"Magnify mode / Menu", 140, 1, 16, 16, RECTANGLE, FAMILY_TEMPORARY, Magnifier_button_release},
    /* BUTTON_PIPETTE */ {"Pipette / Invert colors", 140, 18, 16, 16, RECTANGLE, FAMILY_TEMPORARY, Pipette_release},
    /* BUTTON_SCREEN_SIZE */ {"Screen size / Safe. res.", 161, 1, 16, 16, RECTANGLE, FAMILY_COMMAND, nullptr},
    /* BUTTON_PAGE */ {"Go / Copy to other page", 161, 18, 16, 16, RECTANGLE, FAMILY_COMMAND, nullptr},
    /* BUTTON_SAVE */ {"Save as / Save", 178, 1, 15, 15, UPPER_LEFT, FAMILY_COMMAND, nullptr},
    /* BUTTON_LOAD */ {"Load / Re-load", 179, 2, 15, 15, LOWER_RIGHT, FAMILY_COMMAND, nullptr},
    /* BUTTON_SETTINGS */ {"Settings / Keyboard", 178, 18, 16, 16, RECTANGLE, FAMILY_COMMAND, nullptr},
    /* BUTTON_CLEAR */ {"Clear / with backcolor", 195, 1, 17, 16, RECTANGLE, FAMILY_COMMAND, nullptr},
    /* BUTTON_HELP */ {"Help / Statistics", 195, 18, 17, 16, RECTANGLE, FAMILY_COMMAND, nullptr},
    /* BUTTON_UNDO */ {"Undo / Redo", 213, 1, 19, 12, RECTANGLE, FAMILY_COMMAND, nullptr},
    /* BUTTON_KILL */ {"Kill current page", 213, 14, 19, 7, RECTANGLE, FAMILY_COMMAND, nullptr},
    /* BUTTON_QUIT */ {"Quit", 213, 22, 19, 12, RECTANGLE, FAMILY_COMMAND, nullptr},
    /* BUTTON_PALETTE */ {"Palette editor", 237, 9, 16, 8, RECTANGLE, FAMILY_COMMAND, nullptr},
    /* BUTTON_PALETTE_LEFT */ {"Scroll pal. left / Fast", 237, 18, 15, 15, UPPER_LEFT, FAMILY_COMMAND, nullptr},
    /* BUTTON_PALETTE_RIGHT */ {"Scroll pal. right / Fast", 238, 19, 15, 15, LOWER_RIGHT, FAMILY_COMMAND, nullptr},
    /* BUTTON_COLORS */ {"", 255, 2, 386, 32, AREA, FAMILY_COMMAND, nullptr},
    /* BUTTON_HIDE */ {"Hide tool bar", 0, 35, 16, 9, RECTANGLE, FAMILY_HIDE, nullptr},
};
static_assert(sizeof Button_rows / sizeof Button_rows[0] == BUTTON_COUNT, "one row per button");

// Labels padded to 24 characters, so that a shorter one covers a longer.
static char Padded_labels[BUTTON_COUNT][LABEL_SIZE + 1];

bool Is_button_key(int index, int which, int key) {
  // Init_buttons marks empty key slots with NO_SHORTCUT or 0. Without this test such a value would
  // match every button that has no key.
  if (key == 0 || key == NO_SHORTCUT) return false;
  const Button& b = Button_table[index];
  return which == 1 ? (b.Left_shortcut == key || b.Left_shortcut2 == key)
                    : (b.Right_shortcut == key || b.Right_shortcut2 == key);
}

// Fills Button_table from the rows above and the command table. It also empties all key slots, so
// shortcuts have to be assigned after it, and again if it is called again.
void Init_buttons() {
  for (int i = 0; i < BUTTON_COUNT; i++) {
    const Button_row& r = Button_rows[i];
    Button& b = Button_table[i];
    b.X = r.X;
    b.Y = r.Y;
    b.Width = r.Width;
    b.Height = r.Height;
    b.Pressed = false;
    b.Shape = r.Shape;
    // 1 asks for the left side's command, 2 for the right side's.
    b.Left_command = Button_command(i, 1);
    b.Right_command = Button_command(i, 2);
    b.Left_shortcut = NO_SHORTCUT;
    b.Right_shortcut = NO_SHORTCUT;
    b.Left_shortcut2 = b.Right_shortcut2 = 0;
    b.Release_action = r.Release;
    b.Family = r.Family;
    // Pads with spaces and cuts at 24 characters: "Quit" is followed by 20 spaces. The copy is
    // static, so the Label pointer set below stays valid.
    snprintf(Padded_labels[i], sizeof Padded_labels[i], "%-24.24s", r.Label);
    b.Label = i == BUTTON_COLORS ? "" : Padded_labels[i];
  }
  // The palette cells depend on the screen's size, so this waits until there is one;
  // Safe_resolution makes the same call after it sets its mode.
  if (Screen_width > 0) Update_palette_cells();
}
