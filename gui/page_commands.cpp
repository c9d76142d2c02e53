// The commands on the pages and their view (see page_commands.h).
#include "gui/page_commands.h"
#include "gui/buttons.h"

#include "core/operation.h"
#include "core/settings.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "display/status.h"
#include "display/view.h"
#include "drawing/brush.h"
#include "drawing/engine.h"
#include "files/file_selector.h"
#include "gui/menu_bar.h"
#include "gui/text_input.h"
#include "history/backup.h"
#include "history/spare.h"
#include "palette/color_match.h"

// The commands here change the pages or the view through lower layers, then redraw the screen and
// the bar with the cursor hidden. Undo, redo, killing and jumping share Show_new_state for that.
// The magnifier's two functions are a pair: a press while it is active goes through
// Release_button, which runs the release action.
bool Ignore_fast_zoom_once = false;

// What the screen needs after the main page was exchanged for another one.
static void Show_new_state(int button) {
  Upload_palette(Main_page.Palette);
  // Must come before the button is released, because bevels are drawn with these menu colours.
  Derive_menu_colors(Main_page.Palette);
  Redraw_picture();
  Release_button(button);
  // This puts the magnifier's present state into Menu_picture, which Draw_menu_bar then copies to
  // the screen.
  Draw_button_state(BUTTON_MAGNIFIER, Magnifier_on);
  Draw_menu_bar();
}

void Undo_command() {
  Hide_cursor();
  Undo();
  Show_new_state(BUTTON_UNDO);
  Show_cursor();
}

void Redo_command() {
  Hide_cursor();
  Redo();
  Show_new_state(BUTTON_UNDO);
  Show_cursor();
}

void Kill_page() {
  if (Main_backups.Count <= 1) {
    Warning_box("You can't delete the last page.");
  } else if (Confirm_box("Delete the current page?")) {
    Hide_cursor();
    Discard_current_page();
    Show_new_state(BUTTON_KILL);
  }
  // Serves the refused and declined cases; after a deletion the button is already up and this
  // returns at once.
  Release_button(BUTTON_KILL);
  Show_cursor();
}

void Jump_to_spare_page() {
  Hide_cursor();
  Exchange_pages();
  Exchange_page_selectors();
  Show_new_state(BUTTON_PAGE);
  Show_cursor();
}

void Get_brush_colors() {
  if (!Brush) return;
  if (!Confirm_box("Modify current palette ?")) return;
  if (!Take_brush_colors()) return;
  Hide_cursor();
  Upload_palette(Main_page.Palette);
  Derive_menu_colors(Main_page.Palette);
  Redraw_picture();
  Draw_menu_bar();
  Show_cursor();
  Main_modified = true;
}

void Get_brush_colors_shortcut() { Get_brush_colors(); }

void Magnifier_button_press() {
  bool fast_allowed = !Ignore_fast_zoom_once;
  // Cleared before the early return, so even a press that ends the magnifier uses the flag up.
  Ignore_fast_zoom_once = false;
  if (Magnifier_on || Current_operation == OP_MAGNIFIER) {
    Release_button(BUTTON_MAGNIFIER);
    return;
  }
  bool was_shown = Cursor_shown;
  Hide_cursor();
  Saved_scroll_x = Scroll_x;
  Saved_scroll_y = Scroll_y;
  Compute_magnifier_layout();
  // A pointer still in the bar after a click is not above Menu_top, so that press goes to placing
  // by click.
  if (fast_allowed && Settings.Fast_zoom && Mouse_y < Menu_top) Magnifier_on_at(Mouse_x, Mouse_y);
  else Select_operation(OP_MAGNIFIER);
  if (was_shown) Show_cursor();
}

void Magnifier_button_release() {
  bool was_shown = Cursor_shown;
  Hide_cursor();
  if (Magnifier_on) Magnifier_off();
  else if (Current_operation == OP_MAGNIFIER) Select_operation(Previous_operation);
  if (was_shown) Show_cursor();
}
