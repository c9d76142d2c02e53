// The command table (see commands.h).
#include "gui/commands.h"
#include "gui/buttons.h"

#include "display/cursor.h"
#include "drawing/brush.h"
#include "drawing/effects.h"
#include "drawing/engine.h"
#include "drawing/paintbrush.h"
#include "gui/aids_window.h"
#include "gui/button_actions.h"
#include "gui/effect_windows.h"
#include "gui/file_commands.h"
#include "gui/help_window.h"
#include "gui/info_windows.h"
#include "gui/key_commands.h"
#include "gui/menu_bar.h"
#include "gui/page_commands.h"
#include "gui/palette_editor.h"
#include "gui/settings_screen.h"
#include "gui/shortcut_editor.h"
#include "gui/spare_window.h"
#include "gui/text_window.h"
#include "gui/tool_windows.h"

// Record numbers and section names are those of the shortcut files in use:
// a new command takes the next record number and a section name of its
// own; the label is free to change.
// {record, section, label, on, SPECIAL_ or BUTTON_, help group, operation,
//  routine, routine on the right}
// clang-format off
const Command Commands[] = {
    // Special shortcuts: records 0..71 are their numbers.  The first six act
    // inside the poll and run nothing here.
    {0, "Move mouse cursor 1 pixel up", "Move mouse cursor 1 pixel up", COMMAND_SPECIAL, SPECIAL_MOUSE_UP, HELP_VIEW, NO_OPERATION, nullptr, nullptr},
    {1, "Move mouse cursor 1 pixel down", "Move mouse cursor 1 pixel down", COMMAND_SPECIAL, SPECIAL_MOUSE_DOWN, HELP_VIEW, NO_OPERATION, nullptr, nullptr},
    {2, "Move mouse cursor 1 pixel left", "Move mouse cursor 1 pixel left", COMMAND_SPECIAL, SPECIAL_MOUSE_LEFT, HELP_VIEW, NO_OPERATION, nullptr, nullptr},
    {3, "Move mouse cursor 1 pixel right", "Move mouse cursor 1 pixel right", COMMAND_SPECIAL, SPECIAL_MOUSE_RIGHT, HELP_VIEW, NO_OPERATION, nullptr, nullptr},
    {4, "Simulate left mouse click", "Simulate left mouse click", COMMAND_SPECIAL, SPECIAL_CLICK_LEFT, HELP_VIEW, NO_OPERATION, nullptr, nullptr},
    {5, "Simulate right mouse click", "Simulate right mouse click", COMMAND_SPECIAL, SPECIAL_CLICK_RIGHT, HELP_VIEW, NO_OPERATION, nullptr, nullptr},
    {6, "Next foreground color", "Next foreground color", COMMAND_SPECIAL, SPECIAL_NEXT_FORE_COLOR, HELP_COLOURS, NO_OPERATION, Next_fore_color, nullptr},
    {7, "Previous foreground color", "Previous foreground color", COMMAND_SPECIAL, SPECIAL_PREVIOUS_FORE_COLOR, HELP_COLOURS, NO_OPERATION, Previous_fore_color, nullptr},
    {8, "Next background color", "Next background color", COMMAND_SPECIAL, SPECIAL_NEXT_BACK_COLOR, HELP_COLOURS, NO_OPERATION, Next_back_color, nullptr},
    {9, "Previous background color", "Previous background color", COMMAND_SPECIAL, SPECIAL_PREVIOUS_BACK_COLOR, HELP_COLOURS, NO_OPERATION, Previous_back_color, nullptr},
    {10, "Shrink paintbrush", "Shrink paintbrush", COMMAND_SPECIAL, SPECIAL_SHRINK_PAINTBRUSH, HELP_BRUSH, NO_OPERATION, Shrink_paintbrush, nullptr},
    {11, "Enlarge paintbrush", "Enlarge paintbrush", COMMAND_SPECIAL, SPECIAL_ENLARGE_PAINTBRUSH, HELP_BRUSH, NO_OPERATION, Enlarge_paintbrush, nullptr},
    {12, "Next user-defined forecolor", "Next user-defined forecolor", COMMAND_SPECIAL, SPECIAL_NEXT_USER_FORE_COLOR, HELP_COLOURS, NO_OPERATION, Next_user_fore_color, nullptr},
    {13, "Previous user-defined forecolor", "Previous user-defined forecolor", COMMAND_SPECIAL, SPECIAL_PREVIOUS_USER_FORE_COLOR, HELP_COLOURS, NO_OPERATION, Previous_user_fore_color, nullptr},
    {14, "Next user-defined backcolor", "Next user-defined backcolor", COMMAND_SPECIAL, SPECIAL_NEXT_USER_BACK_COLOR, HELP_COLOURS, NO_OPERATION, Next_user_back_color, nullptr},
    {15, "Previous user-defined backcolor", "Previous user-defined backcolor", COMMAND_SPECIAL, SPECIAL_PREVIOUS_USER_BACK_COLOR, HELP_COLOURS, NO_OPERATION, Previous_user_back_color, nullptr},
    {16, "Scroll Up", "Scroll up", COMMAND_SPECIAL, SPECIAL_SCROLL_UP, HELP_VIEW, NO_OPERATION, Scroll_up, nullptr},
    {17, "Scroll Down", "Scroll down", COMMAND_SPECIAL, SPECIAL_SCROLL_DOWN, HELP_VIEW, NO_OPERATION, Scroll_down, nullptr},
    {18, "Scroll Left", "Scroll left", COMMAND_SPECIAL, SPECIAL_SCROLL_LEFT, HELP_VIEW, NO_OPERATION, Scroll_left, nullptr},
    {19, "Scroll Right", "Scroll right", COMMAND_SPECIAL, SPECIAL_SCROLL_RIGHT, HELP_VIEW, NO_OPERATION, Scroll_right, nullptr},
    {20, "Faster Scroll Up", "Faster scroll up", COMMAND_SPECIAL, SPECIAL_FASTER_SCROLL_UP, HELP_VIEW, NO_OPERATION, Faster_scroll_up, nullptr},
    {21, "Faster Scroll Down", "Faster scroll down", COMMAND_SPECIAL, SPECIAL_FASTER_SCROLL_DOWN, HELP_VIEW, NO_OPERATION, Faster_scroll_down, nullptr},
    {22, "Faster Scroll Left", "Faster scroll left", COMMAND_SPECIAL, SPECIAL_FASTER_SCROLL_LEFT, HELP_VIEW, NO_OPERATION, Faster_scroll_left, nullptr},
    {23, "Faster Scroll Right", "Faster scroll right", COMMAND_SPECIAL, SPECIAL_FASTER_SCROLL_RIGHT, HELP_VIEW, NO_OPERATION, Faster_scroll_right, nullptr},
    {24, "Slower Scroll Up", "Slower scroll up", COMMAND_SPECIAL, SPECIAL_SLOWER_SCROLL_UP, HELP_VIEW, NO_OPERATION, Slower_scroll_up, nullptr},
    {25, "Slower Scroll Down", "Slower scroll down", COMMAND_SPECIAL, SPECIAL_SLOWER_SCROLL_DOWN, HELP_VIEW, NO_OPERATION, Slower_scroll_down, nullptr},
    {26, "Slower Scroll Left", "Slower scroll left", COMMAND_SPECIAL, SPECIAL_SLOWER_SCROLL_LEFT, HELP_VIEW, NO_OPERATION, Slower_scroll_left, nullptr},
    {27, "Slower Scroll Right", "Slower scroll right", COMMAND_SPECIAL, SPECIAL_SLOWER_SCROLL_RIGHT, HELP_VIEW, NO_OPERATION, Slower_scroll_right, nullptr},
    {28, "Show/hide cursor", "Show/hide cursor", COMMAND_SPECIAL, SPECIAL_SHOW_HIDE_CURSOR, HELP_VIEW, NO_OPERATION, Toggle_cursor_hidden, nullptr},
    {29, "Single Pixel Paintbrush", "Single-pixel paintbrush", COMMAND_SPECIAL, SPECIAL_SINGLE_PIXEL_PAINTBRUSH, HELP_BRUSH, NO_OPERATION, Single_pixel_paintbrush, nullptr},
    {30, "Continus Freehand drawing", "Continuous freehand drawing", COMMAND_SPECIAL, SPECIAL_CONTINUOUS_FREEHAND, HELP_TOOLS, NO_OPERATION, Continuous_freehand, nullptr},
    {31, "Horizontal brush flipping", "Flip brush horizontally", COMMAND_SPECIAL, SPECIAL_FLIP_X, HELP_BRUSH, NO_OPERATION, Flip_horizontally_shortcut, nullptr},
    {32, "Vertical brush flipping", "Flip brush vertically", COMMAND_SPECIAL, SPECIAL_FLIP_Y, HELP_BRUSH, NO_OPERATION, Flip_vertically_shortcut, nullptr},
    {33, "90 degree brush rotation", "Rotate brush by 90\xF8", COMMAND_SPECIAL, SPECIAL_ROTATE_90, HELP_BRUSH, NO_OPERATION, Transpose_shortcut, nullptr},
    {34, "180 degree brush rotation", "Rotate brush by 180\xF8", COMMAND_SPECIAL, SPECIAL_ROTATE_180, HELP_BRUSH, NO_OPERATION, Turn_180_shortcut, nullptr},
    {35, "Stretch brush", "Stretch brush", COMMAND_SPECIAL, SPECIAL_STRETCH, HELP_BRUSH, OP_STRETCH_BRUSH, nullptr, nullptr},
    {36, "Distort brush", "Distort brush", COMMAND_SPECIAL, SPECIAL_DISTORT, HELP_BRUSH, OP_DISTORT_BRUSH, nullptr, nullptr},
    {37, "Outline brush", "Outline brush", COMMAND_SPECIAL, SPECIAL_OUTLINE, HELP_BRUSH, NO_OPERATION, Outline_shortcut, nullptr},
    {38, "Nibble brush", "Nibble brush", COMMAND_SPECIAL, SPECIAL_NIBBLE, HELP_BRUSH, NO_OPERATION, Nibble_shortcut, nullptr},
    {39, "Get colors from brush", "Get colors from brush", COMMAND_SPECIAL, SPECIAL_GET_BRUSH_COLORS, HELP_BRUSH, NO_OPERATION, Get_brush_colors_shortcut, nullptr},
    {40, "Recolorize brush", "Recolorize brush", COMMAND_SPECIAL, SPECIAL_RECOLORIZE_BRUSH, HELP_BRUSH, NO_OPERATION, Recolorize_shortcut, nullptr},
    {41, "Rotate by any angle", "Rotate brush by any angle", COMMAND_SPECIAL, SPECIAL_ROTATE_ANY_ANGLE, HELP_BRUSH, OP_ROTATE_BRUSH, nullptr, nullptr},
    {42, "Load brush", "Load brush", COMMAND_SPECIAL, SPECIAL_LOAD_BRUSH, HELP_FILES, NO_OPERATION, Load_brush, nullptr},
    {43, "Save brush", "Save brush", COMMAND_SPECIAL, SPECIAL_SAVE_BRUSH, HELP_FILES, NO_OPERATION, Save_brush, nullptr},
    {44, "Invert sieve", "Invert sieve", COMMAND_SPECIAL, SPECIAL_INVERT_SIEVE, HELP_EFFECTS, NO_OPERATION, Invert_sieve, nullptr},
    {45, "Zoom in", "Zoom in", COMMAND_SPECIAL, SPECIAL_ZOOM_IN, HELP_VIEW, NO_OPERATION, Zoom_in, nullptr},
    {46, "Zoom out", "Zoom out", COMMAND_SPECIAL, SPECIAL_ZOOM_OUT, HELP_VIEW, NO_OPERATION, Zoom_out, nullptr},
    {47, "Center brush attachment point", "Brush attachment: center", COMMAND_SPECIAL, SPECIAL_CENTER_ATTACHMENT, HELP_BRUSH, NO_OPERATION, Center_attachment, nullptr},
    {48, "Top-left brush attachment point", "Brush attachment: top-left", COMMAND_SPECIAL, SPECIAL_TOP_LEFT_ATTACHMENT, HELP_BRUSH, NO_OPERATION, Top_left_attachment, nullptr},
    {49, "Top-right brush attachment point", "Brush attachment: top-right", COMMAND_SPECIAL, SPECIAL_TOP_RIGHT_ATTACHMENT, HELP_BRUSH, NO_OPERATION, Top_right_attachment, nullptr},
    {50, "Bottom-left brush attachment point", "Brush attachment: bottom-left", COMMAND_SPECIAL, SPECIAL_BOTTOM_LEFT_ATTACHMENT, HELP_BRUSH, NO_OPERATION, Bottom_left_attachment, nullptr},
    {51, "Bottom-right brush attachment point", "Brush attachment: bottom-right", COMMAND_SPECIAL, SPECIAL_BOTTOM_RIGHT_ATTACHMENT, HELP_BRUSH, NO_OPERATION, Bottom_right_attachment, nullptr},
    {52, "Exclude colors menu", "Exclude colors menu", COMMAND_SPECIAL, SPECIAL_EXCLUDE_COLORS_MENU, HELP_COLOURS, NO_OPERATION, Exclude_colors_menu, nullptr},
    {53, "Shade mode", "Shade mode", COMMAND_SPECIAL, SPECIAL_SHADE, HELP_EFFECTS, NO_OPERATION, Toggle_shade, nullptr},
    {54, "Shade menu", "Shade menu", COMMAND_SPECIAL, SPECIAL_SHADE_MENU, HELP_EFFECTS, NO_OPERATION, Shade_menu, nullptr},
    {55, "Quick-shade mode", "Quick-shade mode", COMMAND_SPECIAL, SPECIAL_QUICK_SHADE, HELP_EFFECTS, NO_OPERATION, Toggle_quick_shade, nullptr},
    {56, "Quick-shade menu", "Quick-shade menu", COMMAND_SPECIAL, SPECIAL_QUICK_SHADE_MENU, HELP_EFFECTS, NO_OPERATION, Quick_shade_menu, nullptr},
    {57, "Stencil mode", "Stencil mode", COMMAND_SPECIAL, SPECIAL_STENCIL, HELP_EFFECTS, NO_OPERATION, Toggle_stencil, nullptr},
    {58, "Stencil menu", "Stencil menu", COMMAND_SPECIAL, SPECIAL_STENCIL_MENU, HELP_EFFECTS, NO_OPERATION, Stencil_menu, nullptr},
    {59, "Mask mode", "Mask mode", COMMAND_SPECIAL, SPECIAL_MASK, HELP_EFFECTS, NO_OPERATION, Toggle_mask, nullptr},
    {60, "Mask menu", "Mask menu", COMMAND_SPECIAL, SPECIAL_MASK_MENU, HELP_EFFECTS, NO_OPERATION, Mask_menu, nullptr},
    {61, "Grid mode", "Grid mode", COMMAND_SPECIAL, SPECIAL_GRID, HELP_EFFECTS, NO_OPERATION, Toggle_grid, nullptr},
    {62, "Grid menu", "Grid menu", COMMAND_SPECIAL, SPECIAL_GRID_MENU, HELP_EFFECTS, NO_OPERATION, Grid_menu, nullptr},
    {63, "Sieve mode", "Sieve mode", COMMAND_SPECIAL, SPECIAL_SIEVE, HELP_EFFECTS, NO_OPERATION, Toggle_sieve, nullptr},
    {64, "Sieve menu", "Sieve menu", COMMAND_SPECIAL, SPECIAL_SIEVE_MENU, HELP_EFFECTS, NO_OPERATION, Sieve_menu, nullptr},
    {65, "Colorize mode", "Colorize mode", COMMAND_SPECIAL, SPECIAL_COLORIZE, HELP_EFFECTS, NO_OPERATION, Toggle_transparency, nullptr},
    {66, "Colorize menu", "Colorize menu", COMMAND_SPECIAL, SPECIAL_COLORIZE_MENU, HELP_EFFECTS, NO_OPERATION, Transparency_menu, nullptr},
    {67, "Smooth mode", "Smooth mode", COMMAND_SPECIAL, SPECIAL_SMOOTH, HELP_EFFECTS, NO_OPERATION, Toggle_smooth, nullptr},
    {68, "Smooth menu", "Smooth menu", COMMAND_SPECIAL, SPECIAL_SMOOTH_MENU, HELP_EFFECTS, NO_OPERATION, Smooth_menu, nullptr},
    {69, "Smear mode", "Smear mode", COMMAND_SPECIAL, SPECIAL_SMEAR, HELP_EFFECTS, NO_OPERATION, Toggle_smear, nullptr},
    {70, "Tiling mode", "Tiling mode", COMMAND_SPECIAL, SPECIAL_TILING, HELP_EFFECTS, NO_OPERATION, Toggle_tiling, nullptr},
    {71, "Tiling menu", "Tiling menu", COMMAND_SPECIAL, SPECIAL_TILING_MENU, HELP_EFFECTS, NO_OPERATION, Tiling_menu, nullptr},
    // Menu-bar buttons: records 72..131.
    {72, "Paintbrush choice", "Paintbrush menu", COMMAND_LEFT, BUTTON_PAINTBRUSH, HELP_BRUSH, NO_OPERATION, Paintbrush_menu, nullptr},
    {73, "Paintbrush choice", "Monochrome paintbrush", COMMAND_RIGHT, BUTTON_PAINTBRUSH, HELP_BRUSH, NO_OPERATION, Paintbrush_right, nullptr},
    {74, "Adjust picture", "Adjust picture", COMMAND_BOTH, BUTTON_ADJUST, HELP_TOOLS, OP_ADJUST_PICTURE, nullptr, nullptr},
    {75, "Freehand drawing", "Freehand drawing", COMMAND_BOTH, BUTTON_FREEHAND, HELP_TOOLS, NO_OPERATION, Freehand_left, Freehand_right},
    {76, "Switch freehand drawing mode", "Switch freehand drawing mode", COMMAND_RIGHT, BUTTON_FREEHAND, HELP_TOOLS, NO_OPERATION, Freehand_right, nullptr},
    {77, "Bezier's curves", "Curves", COMMAND_LEFT, BUTTON_SPLINES, HELP_TOOLS, NO_OPERATION, Curve_left, nullptr},
    {78, "Bezier's curve with 3 or 4 points", "Switch curve: 3 or 4 points", COMMAND_RIGHT, BUTTON_SPLINES, HELP_TOOLS, NO_OPERATION, Curve_right, nullptr},
    {79, "Line", "Lines", COMMAND_LEFT, BUTTON_LINES, HELP_TOOLS, NO_OPERATION, Line_left, nullptr},
    {80, "Knotted lines", "Switch line mode", COMMAND_RIGHT, BUTTON_LINES, HELP_TOOLS, NO_OPERATION, Line_right, nullptr},
    {81, "Spray", "Spray", COMMAND_LEFT, BUTTON_SPRAY, HELP_TOOLS, OP_SPRAY, nullptr, nullptr},
    {82, "Spray menu", "Spray menu", COMMAND_RIGHT, BUTTON_SPRAY, HELP_TOOLS, NO_OPERATION, Spray_window, nullptr},
    {83, "Flood-fill", "Flood fill / Replace color", COMMAND_BOTH, BUTTON_FLOODFILL, HELP_TOOLS, NO_OPERATION, Fill_left, Fill_right},
    {84, "Empty polygon", "Empty polygon", COMMAND_LEFT, BUTTON_POLYLINES, HELP_TOOLS, OP_POLYGON, nullptr, nullptr},
    {85, "Empty polyform", "Empty polyform", COMMAND_RIGHT, BUTTON_POLYLINES, HELP_TOOLS, OP_POLYFORM, nullptr, nullptr},
    {86, "Filled polygon", "Filled polygon", COMMAND_LEFT, BUTTON_POLYFILL, HELP_TOOLS, OP_FILLED_POLYGON, nullptr, nullptr},
    {87, "Filled polyform", "Filled polyform", COMMAND_RIGHT, BUTTON_POLYFILL, HELP_TOOLS, OP_FILLED_POLYFORM, nullptr, nullptr},
    {88, "Empty rectangle", "Empty rectangle", COMMAND_BOTH, BUTTON_EMPTY_RECTANGLES, HELP_TOOLS, OP_EMPTY_RECTANGLE, nullptr, nullptr},
    {89, "Filled rectangle", "Filled rectangle", COMMAND_BOTH, BUTTON_FILLED_RECTANGLES, HELP_TOOLS, OP_FILLED_RECTANGLE, nullptr, nullptr},
    {90, "Empty circle", "Empty circle", COMMAND_LEFT, BUTTON_EMPTY_CIRCLES, HELP_TOOLS, OP_EMPTY_CIRCLE, nullptr, nullptr},
    {91, "Empty ellipse", "Empty ellipse", COMMAND_RIGHT, BUTTON_EMPTY_CIRCLES, HELP_TOOLS, OP_EMPTY_ELLIPSE, nullptr, nullptr},
    {92, "Filled circle", "Filled circle", COMMAND_LEFT, BUTTON_FILLED_CIRCLES, HELP_TOOLS, OP_FILLED_CIRCLE, nullptr, nullptr},
    {93, "Filled ellipse", "Filled ellipse", COMMAND_RIGHT, BUTTON_FILLED_CIRCLES, HELP_TOOLS, OP_FILLED_ELLIPSE, nullptr, nullptr},
    {94, "Rectangle with gradation", "Gradient rectangle", COMMAND_BOTH, BUTTON_GRAD_RECTANGLES, HELP_TOOLS, OP_GRADIENT_RECTANGLE, nullptr, nullptr},
    {95, "Gradation menu", "Gradient menu", COMMAND_BOTH, BUTTON_GRADATION, HELP_TOOLS, NO_OPERATION, Gradation_window, nullptr},
    {96, "Sphere with gradation", "Gradient sphere", COMMAND_LEFT, BUTTON_GRAD_SPHERES, HELP_TOOLS, OP_GRADIENT_SPHERE, nullptr, nullptr},
    {97, "Ellipse with gradation", "Gradient ellipse", COMMAND_RIGHT, BUTTON_GRAD_SPHERES, HELP_TOOLS, OP_GRADIENT_ELLIPSE, nullptr, nullptr},
    {98, "Classical brush grabbing", "Grab brush", COMMAND_LEFT, BUTTON_BRUSH_GRAB, HELP_BRUSH, NO_OPERATION, Grab_left, nullptr},
    // This record has always been the lasso button's right click (Restore brush).
    {99, "Lasso brush grabbing", "Restore brush", COMMAND_RIGHT, BUTTON_LASSO, HELP_BRUSH, NO_OPERATION, Restore_brush, nullptr},
    {100, "Brush effects menu", "Brush effects menu", COMMAND_BOTH, BUTTON_BRUSH_EFFECTS, HELP_BRUSH, NO_OPERATION, Brush_effects_window, nullptr},
    {101, "Drawing effects", "Drawing effects menu", COMMAND_BOTH, BUTTON_DRAWING_MODES, HELP_EFFECTS, NO_OPERATION, Drawing_modes_window, nullptr},
    {102, "Text", "Text", COMMAND_BOTH, BUTTON_TEXT, HELP_TOOLS, NO_OPERATION, Text_window, nullptr},
    {103, "Magnifier mode", "Magnifier", COMMAND_LEFT, BUTTON_MAGNIFIER, HELP_VIEW, NO_OPERATION, Magnifier_button_press, nullptr},
    {104, "Zoom factor menu", "Zoom factor menu", COMMAND_RIGHT, BUTTON_MAGNIFIER, HELP_VIEW, NO_OPERATION, Zoom_window, nullptr},
    {105, "Pipette", "Pipette", COMMAND_LEFT, BUTTON_PIPETTE, HELP_COLOURS, NO_OPERATION, Pipette_left, nullptr},
    {106, "Swap foreground/background colors", "Swap fore and back colors", COMMAND_RIGHT, BUTTON_PIPETTE, HELP_COLOURS, NO_OPERATION, Pipette_right, nullptr},
    {107, "Screen resolution menu", "Picture and screen sizes", COMMAND_LEFT, BUTTON_SCREEN_SIZE, HELP_VIEW, NO_OPERATION, Screen_size_window, nullptr},
    {108, "Safety resolution", "Safe resolution", COMMAND_RIGHT, BUTTON_SCREEN_SIZE, HELP_VIEW, NO_OPERATION, Safe_resolution, nullptr},
    {109, "Jump to spare page", "Jump to spare page", COMMAND_LEFT, BUTTON_PAGE, HELP_PAGES, NO_OPERATION, Page_left, nullptr},
    {110, "Copy current page to spare page", "Copy page to spare page", COMMAND_RIGHT, BUTTON_PAGE, HELP_PAGES, NO_OPERATION, Copy_to_spare_page, nullptr},
    {111, "Save picture as", "Save picture as", COMMAND_LEFT, BUTTON_SAVE, HELP_FILES, NO_OPERATION, Save_picture, nullptr},
    {112, "Save picture", "Save picture", COMMAND_RIGHT, BUTTON_SAVE, HELP_FILES, NO_OPERATION, Quick_save, nullptr},
    {113, "Load picture", "Load picture", COMMAND_LEFT, BUTTON_LOAD, HELP_FILES, NO_OPERATION, Load_picture, nullptr},
    {114, "Re-load picture", "Reload picture", COMMAND_RIGHT, BUTTON_LOAD, HELP_FILES, NO_OPERATION, Reload_picture, nullptr},
    {115, "Settings", "Settings / Keyboard shortcuts", COMMAND_BOTH, BUTTON_SETTINGS, HELP_FILES, NO_OPERATION, Settings_screen, Shortcut_editor},
    {116, "Clear Page", "Clear page", COMMAND_LEFT, BUTTON_CLEAR, HELP_PAGES, NO_OPERATION, Clear_left, nullptr},
    {117, "Clear page with backcolor", "Clear page with back color", COMMAND_RIGHT, BUTTON_CLEAR, HELP_PAGES, NO_OPERATION, Clear_right, nullptr},
    {118, "Help and credits", "Help and credits", COMMAND_LEFT, BUTTON_HELP, HELP_FILES, NO_OPERATION, Help_window, nullptr},
    {119, "Statistics", "Statistics", COMMAND_RIGHT, BUTTON_HELP, HELP_FILES, NO_OPERATION, Statistics_window, nullptr},
    {120, "Undo", "Undo", COMMAND_LEFT, BUTTON_UNDO, HELP_PAGES, NO_OPERATION, Undo_left, nullptr},
    {121, "Redo", "Redo", COMMAND_RIGHT, BUTTON_UNDO, HELP_PAGES, NO_OPERATION, Undo_right, nullptr},
    {122, "Kill", "Kill", COMMAND_BOTH, BUTTON_KILL, HELP_PAGES, NO_OPERATION, Kill_action, nullptr},
    {123, "Quit program", "Quit program", COMMAND_BOTH, BUTTON_QUIT, HELP_FILES, NO_OPERATION, Quit_command, nullptr},
    {124, "Palette menu", "Palette editor", COMMAND_LEFT, BUTTON_PALETTE, HELP_COLOURS, NO_OPERATION, Palette_editor, nullptr},
    {125, "Secondary palette menu", "Secondary palette menu", COMMAND_RIGHT, BUTTON_PALETTE, HELP_COLOURS, NO_OPERATION, Palettes_window, nullptr},
    {126, "Scroll palette to the left", "Scroll palette left", COMMAND_LEFT, BUTTON_PALETTE_LEFT, HELP_COLOURS, NO_OPERATION, Palette_left_column, nullptr},
    {127, "Scroll palette to the left faster", "Scroll palette left faster", COMMAND_RIGHT, BUTTON_PALETTE_LEFT, HELP_COLOURS, NO_OPERATION, Palette_left_page, nullptr},
    {128, "Scroll palette to the right", "Scroll palette right", COMMAND_LEFT, BUTTON_PALETTE_RIGHT, HELP_COLOURS, NO_OPERATION, Palette_right_column, nullptr},
    {129, "Scroll palette to the right faster", "Scroll palette right faster", COMMAND_RIGHT, BUTTON_PALETTE_RIGHT, HELP_COLOURS, NO_OPERATION, Palette_right_page, nullptr},
    {130, "Color Choice???", "Fore color from the palette", COMMAND_LEFT, BUTTON_COLORS, HELP_COLOURS, NO_OPERATION, Colors_left, nullptr},
    {131, "Hide ???", "Hide menu bar", COMMAND_LEFT, BUTTON_HIDE, HELP_VIEW, NO_OPERATION, Toggle_menu_bar, nullptr},
    // Added after the original file's records.
    {132, "Color cycling", "Color cycling", COMMAND_SPECIAL, SPECIAL_COLOR_CYCLING, HELP_COLOURS, NO_OPERATION, Toggle_color_cycling, nullptr},
    {133, "Toggle left-right symmetry", "Toggle left-right symmetry", COMMAND_SPECIAL, SPECIAL_LEFT_RIGHT_SYMMETRY, HELP_TOOLS, NO_OPERATION, Left_right_symmetry_key, nullptr},
    {134, "Toggle top-bottom symmetry", "Toggle top-bottom symmetry", COMMAND_SPECIAL, SPECIAL_TOP_BOTTOM_SYMMETRY, HELP_TOOLS, NO_OPERATION, Top_bottom_symmetry_key, nullptr},
    {135, "Toggle wrap-around drawing", "Toggle wrap-around drawing", COMMAND_SPECIAL, SPECIAL_WRAP_AROUND, HELP_TOOLS, NO_OPERATION, Wrap_around_key, nullptr},
    {136, "Toggle pixel grid", "Toggle pixel grid", COMMAND_SPECIAL, SPECIAL_PIXEL_GRID, HELP_VIEW, NO_OPERATION, Pixel_grid_key, nullptr},
    {137, "Toggle pixel-perfect freehand", "Toggle pixel-perfect freehand", COMMAND_SPECIAL, SPECIAL_PIXEL_PERFECT, HELP_TOOLS, NO_OPERATION, Pixel_perfect_key, nullptr},
    {138, "Scale brush 2x (Scale2x)", "Scale brush 2x (Scale2x)", COMMAND_SPECIAL, SPECIAL_SCALE2X, HELP_BRUSH, NO_OPERATION, Scale2x_shortcut, nullptr},
    {139, "Scale brush 3x (Scale3x)", "Scale brush 3x (Scale3x)", COMMAND_SPECIAL, SPECIAL_SCALE3X, HELP_BRUSH, NO_OPERATION, Scale3x_shortcut, nullptr},
    {140, "Drawing aids", "Drawing aids", COMMAND_SPECIAL, SPECIAL_DRAWING_AIDS, HELP_TOOLS, NO_OPERATION, Drawing_aids_window, nullptr},
    // Button sides without a key of their own.
    {NO_RECORD, nullptr, "Restore brush", COMMAND_RIGHT, BUTTON_BRUSH_GRAB, HELP_BRUSH, NO_OPERATION, Restore_brush, nullptr},
    {NO_RECORD, nullptr, "Lasso", COMMAND_LEFT, BUTTON_LASSO, HELP_BRUSH, NO_OPERATION, Lasso_left, nullptr},
    {NO_RECORD, nullptr, "Back color from the palette", COMMAND_RIGHT, BUTTON_COLORS, HELP_COLOURS, NO_OPERATION, Colors_right, nullptr},
    {NO_RECORD, nullptr, "Hide menu bar", COMMAND_RIGHT, BUTTON_HIDE, HELP_VIEW, NO_OPERATION, Toggle_menu_bar, nullptr},
};
// clang-format on
const int COMMAND_COUNT = int(sizeof Commands / sizeof Commands[0]);

namespace {

// Each record's command, and each button side's and special shortcut's,
// found once.
struct Command_index {
  // Indexed by record number, the number by which the shortcut files know a command. An entry
  // stays null when no command carries that record, so whoever reads it has to expect null.
  const Command* Of_record[SHORTCUT_COUNT];
  // Indexed by BUTTON_ number, then by side: 0 is the left button and 1 the right. The callers'
  // numbering is different, 1 for left and 2 for right, and Button_command translates between the
  // two.
  const Command* Of_side[BUTTON_COUNT][2];
  // Indexed by SPECIAL_ number. The six mouse entries are found here too, although they have
  // neither a routine nor an operation.
  const Command* Of_special[SPECIAL_SHORTCUT_COUNT];
};

// Gives the three lookup arrays, filling them on the first call by one pass over Commands. Later
// calls return the same object, so a lookup costs one array access instead of a search through the
// table. Filling on demand spares the program a separate set-up call: Init_buttons can ask for its
// commands through Button_command without anything having been prepared before. The entries point
// into Commands itself, which is constant and lives as long as the program, so the pointers may be
// kept, as Button_table does.
const Command_index& Index() {
  // A static object starts out zeroed, so all pointers are null before the loop. The "first one
  // wins" tests below rely on this, and so does the null answer for a number that no command uses.
  static Command_index index;
  static bool built = false;
  if (built) return index;
  // May be set before the loop because nothing in the loop calls back into this function.
  built = true;
  // The walk goes from the top of the table down, so the order of the rows decides which command
  // gets a place that two of them claim.
  for (int i = 0; i < COMMAND_COUNT; i++) {
    const Command& c = Commands[i];
    // One command can enter two arrays: here by its record, and below by its button side or
    // special number. Rows marked NO_RECORD are meant to be reached only by the second way. If two
    // rows carried the same record, the upper one would keep it and the lower one could not be
    // found by record, which is why a new command needs a number of its own.
    if (c.Record >= 0 && c.Record < SHORTCUT_COUNT && !index.Of_record[c.Record]) index.Of_record[c.Record] = &c;
    // Kind tells how Index is to be read: as a SPECIAL_ number for COMMAND_SPECIAL, otherwise as a
    // BUTTON_ number. The two number ranges overlap, so an entry with the wrong Kind would land in
    // another command's place.
    if (c.Kind == COMMAND_SPECIAL) {
      // Only the upper end is tested, so the table must hold no negative Index. An index beyond
      // the array is passed over without a message, and the command can then be found by its
      // record alone.
      if (c.Index < SPECIAL_SHORTCUT_COUNT && !index.Of_special[c.Index]) index.Of_special[c.Index] = &c;
    } else if (c.Index < BUTTON_COUNT) {
      // Where two commands reach one side the first decides (the table test
      // checks that they run the same).
      if ((c.Kind & COMMAND_LEFT) && !index.Of_side[c.Index][0]) index.Of_side[c.Index][0] = &c;
      // The side tests are separate and not an else-if, because a COMMAND_BOTH row fills both
      // places. Record 75 does so for the freehand button, left and right. Record 76 names the
      // right side of the same button, finds it taken and stays reachable by its record only. The
      // click still does the same as the key, since record 75 has Freehand_right as its right-hand
      // routine and record 76 has it as its plain one.
      if ((c.Kind & COMMAND_RIGHT) && !index.Of_side[c.Index][1]) index.Of_side[c.Index][1] = &c;
    }
  }
  return index;
}

}  // namespace

// Finds a command from the number used in the shortcut files: 120 gives Undo, 121 Redo. A number
// outside the range, as a damaged or foreign file might hold, gives null just as an unused one
// does, and Run_command accepts that null.
const Command* Command_of_record(int record) {
  // The range is tested before Index() is called, so a bad number neither reads outside the array
  // nor causes it to be built.
  return record >= 0 && record < SHORTCUT_COUNT ? Index().Of_record[record] : nullptr;
}

// Finds what a click on one side of a button runs. Init_buttons calls it twice for each button and
// stores the answers in Button_table. For the lasso button, which = 1 gives the "Lasso" row, which
// has no record, and which = 2 gives record 99, "Restore brush". A button number out of range, or
// a side that no row names, gives null.
const Command* Button_command(int button, int which) {
  // Every value of which other than 1 counts as the right side, the same reading as in
  // Is_button_key and Run_command. The three must agree, or a key would run the command of the
  // other side.
  return button >= 0 && button < BUTTON_COUNT ? Index().Of_side[button][which == 1 ? 0 : 1] : nullptr;
}

// Takes a SPECIAL_ number, not a record. For the first 72 commands the two are the same, but the
// special commands added later have records from 132 on, behind those of the buttons, so a record
// must not be passed here in their place. A command of that later group is found by its own
// SPECIAL_ constant, or by its record through Command_of_record.
const Command* Special_command(int index) {
  // The same guard as in the two lookups above: a number outside the array gives null instead of a
  // read past its end.
  return index >= 0 && index < SPECIAL_SHORTCUT_COUNT ? Index().Of_special[index] : nullptr;
}

// Carries out one command, whether it was found by record, by button side or by special number. A
// routine goes before an operation: the Operation field is looked at only when no routine was
// chosen, so a row that has both would never select its operation. A row with neither, such as the
// six mouse entries, does nothing here. The parameter which is 1 for left; anything else means
// right.
void Run_command(const Command* command, int which) {
  // The lookups answer null for an unknown number, so their result can be passed on without a test
  // at each call.
  if (!command) return;
  // The right-hand routine is used only when the right side is asked for and the row has one.
  // Record 83 thus runs Fill_left for 1 and Fill_right for 2. Record 119 belongs to the right side
  // but keeps Statistics_window in its plain Run field, so it runs with either value. Record 122
  // serves both sides with one routine. A right-side row should therefore put its routine in Run;
  // placed in Run_right alone, it would do nothing when called with 1.
  Command_routine run = which != 1 && command->Run_right ? command->Run_right : command->Run;
  if (run) {
    // The cursor is left alone here because the routines look after it themselves, as Clear_left
    // does by hiding it around its drawing. They take no argument, so a routine cannot tell which
    // side or key started it; where the sides differ, the row needs two routines.
    run();
  } else if (command->Operation != NO_OPERATION) {
    // The state is noted before hiding, because this path can also be taken while the cursor is
    // not on the screen. Showing it regardless would bring up a cursor that the caller had put
    // away.
    bool shown = Cursor_shown;
    Hide_cursor();
    // Reached by rows such as record 74, "Adjust picture", or record 35, "Stretch brush", which
    // only switch to an operation. The side plays no part here: a COMMAND_BOTH row selects the
    // same operation with either click. A button whose sides select different operations has two
    // rows, as the empty circle and the empty ellipse do with records 90 and 91.
    Select_operation(command->Operation);
    // Puts the cursor back only if it was there on entry, so the call leaves its visibility as it
    // found it.
    if (shown) Show_cursor();
  }
}
