/*
 * Lets the user pick what to copy to the spare page and carries it out; the window only yields a
 * number, so the copying half also runs without it, and a modified spare page is copied to only
 * after a Yes.
 */
#include "gui/spare_window.h"
#include "gui/buttons.h"

#include "display/cursor.h"
#include "gui/effect_windows.h"
#include "gui/menu_bar.h"
#include "gui/text_input.h"
#include "gui/window.h"
#include "history/spare.h"
#include "display/status.h"

static const char* const SPARE_MODIFIED_QUESTION = "Spare page was modified. Proceed?";

void Copy_to_spare_page() {
  Open_window(168, 137, "Copy to spare page");
  // Gadget numbers follow Copy_choice.
  Add_button(10, 20, 148, 14, "Pixels + palette", 0, true, KEY_ENTER);
  Add_button(10, 37, 148, 14, "Pixels only", 3, true, 'X');
  Add_button(10, 54, 148, 14, "Palette only", 1, true, 'P');
  Add_button(10, 71, 148, 14, "Some colors only", 6, true, 'C');
  Add_button(10, 88, 148, 14, "Palette and remap", 13, true, 'R');
  Add_button(44, 114, 80, 14, "Cancel", 0, true, KEY_ESC);
  Show_cursor();
  int choice = Wait_gadget();
  // Closed before the copy runs, so its tag window and boxes don't open on top of this one.
  Close_window();
  Run_copy_choice(choice);
}

void Run_copy_choice(int choice) {
  switch (choice) {
    case COPY_SOME_COLORS:
      Tag_window("Tag colors to copy", Copy_tags, nullptr, false);
      // Asked after the tagging: a No skips only the copy.
      if (!Spare_modified || Confirm_box(SPARE_MODIFIED_QUESTION)) Copy_some_colors();
      break;
    case COPY_PIXELS_AND_PALETTE:
    case COPY_PIXELS_ONLY:
    case COPY_PALETTE_ONLY:
    case COPY_PALETTE_AND_REMAP:
      if (Spare_modified && !Confirm_box(SPARE_MODIFIED_QUESTION)) break;
      if (choice == COPY_PALETTE_ONLY) {
        Copy_palette_only();
      } else if (choice == COPY_PALETTE_AND_REMAP) {
        Copy_palette_and_remap();
      } else {
        bool copied = choice == COPY_PIXELS_AND_PALETTE ? Copy_pixels_and_palette() : Copy_pixels_only();
        if (!copied) Out_of_memory_box();
      }
      break;
    // Cancel, the sixth button, ends here with nothing copied.
    default: break;
  }
  // Cancelled and refused copies get here too, since each break leaves only the switch.
  Release_button(BUTTON_PAGE);
  Show_cursor();
}
