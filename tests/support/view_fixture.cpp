/*
 * Brings the global display and page state to a known start on the headless platform. Both
 * functions reset and install the platform before they build the mode and zoom tables. The drawing
 * start then sets up pages, view and video mode, and returns before the limits and effects are set
 * when the backup pages cannot be allocated.
 */
#include "tests/support/view_fixture.h"

#include "display/screen.h"
#include "drawing/effects.h"
#include "history/backup.h"
#include "display/view.h"
#include "palette/color_match.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "display/status.h"

void Start_headless_view() {
  Headless_reset();
  Platform_init(&Headless_backend);
  Build_video_modes();
  Build_zoom_multiples();
  Menu_visible = true;
  Menu_black = 0;
  Menu_dark = 25;
  Menu_light = 7;
  Menu_white = 15;
  Menu_trans = 1;
}

bool Start_drawing_page(int width, int height, int pages, bool grey_ramp) {
  Headless_reset();
  Available_memory_override = 1LL << 30;
  Platform_init(&Headless_backend);
  Build_video_modes();
  Build_zoom_multiples();
  Blank_page(&Main_page);
  if (grey_ramp) {
    Blank_page(&Spare_page);
    for (int i = 0; i < 256; i++) Main_page.Palette[i] = Rgb{byte(i), byte(i), byte(i)};
  }
  View_state fresh;
  Default_view(&fresh);
  Load_view(&fresh);
  Set_video_mode(VIDEO_MODE_640_480);
  if (!Allocate_backup_lists(pages, width, height)) return false;
  Compute_limits();
  Init_effects();
  return true;
}
