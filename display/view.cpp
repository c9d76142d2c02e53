// Picture view and magnifier.
#include "display/view.h"

#include "display/screen.h"

const int Zoom_factor_table[ZOOM_FACTOR_COUNT] = {2, 3, 4, 5, 6, 8, 10, 12, 14, 16, 18, 20};
int Zoom_multiples[ZOOM_FACTOR_COUNT][ZOOM_MULTIPLE_COUNT];
const int* Current_zoom_multiples = Zoom_multiples[2];

int Scroll_x = 0, Scroll_y = 0;
bool Magnifier_on = false;
int Zoom_factor = 4;
float Magnifier_ratio = 0.3f;
int Split_x = 0, Magnifier_x = 0;
int Magnifier_width = 0, Magnifier_height = 0;
int Magnifier_offset_x = 0, Magnifier_offset_y = 0;
int Saved_scroll_x = 0, Saved_scroll_y = 0;

int Limit_top, Limit_bottom, Limit_left, Limit_right;
int Limit_visible_bottom, Limit_visible_right;
int Zoom_limit_top, Zoom_limit_bottom, Zoom_limit_left, Zoom_limit_right;
int Zoom_limit_visible_bottom, Zoom_limit_visible_right;

View_state Spare_view = {0, 0, false, 4, 0.3f, 0, 0, 0, 0, 0, 0, 0, 0};

// Filled in by the next commit.
void Build_zoom_multiples() {}
int Zoom_index() { return -1; }
void Default_view(View_state*) {}
void Store_view(View_state*) {}
void Load_view(const View_state*) {}
void Swap_spare_view() {}
void Compute_magnifier_layout() {}
void Center_view_on_magnifier() {}
void Compute_limits() {}
void Screen_to_picture() {}
void Screen_point_to_picture(int x, int y, int* px, int* py) { *px = x; *py = y; }
void Redraw_picture() {}
void Draw_separator() {}
void Draw_picture_limits() {}
void Scroll_view(int, int) {}
void Scroll_magnifier(int, int) {}
void Set_zoom(int) {}
void Zoom_step(int) {}
void Magnifier_on_at(int, int) {}
void Magnifier_off() {}
void Drag_separator() {}
void Reset_view() {}
void View_after_mode_change() {}
void Display_picture_pixel_normal(int, int, byte) {}
void Display_picture_pixel_magnifier(int, int, byte) {}
void Select_display_hook() {}
void Magnifier_button_press(bool) {}
void Register_magnifier_actions() {}
