#include "tests/support/view_fixture.h"

#include "display/screen.h"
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
