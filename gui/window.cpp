// Window toolkit (being filled in).
#include "gui/window.h"

int Window_x, Window_y, Window_width, Window_height;
bool Window_open;
int Gadget_count;
Window_button* Window_buttons;
Window_palette* Window_palettes;
Window_scroller* Window_scrollers;
Window_zone* Window_zones;
int Click_detail;
int Scroller_value;

void Frame(int, int, int, int, byte, byte, byte, byte, byte) {}
void Plain_frame(int, int, int, int, byte) {}
void Sunken_frame(int, int, int, int) {}
void Raised_frame(int, int, int, int) {}
void Double_frame(int, int, int, int) {}
void Window_block(int, int, int, int, byte) {}
void Window_pixel(int, int, byte) {}
void Print_text(int, int, const char*, byte, byte) {}
void Print_window_text(int, int, const char*, byte, byte) {}
void Print_char(int, int, byte, byte, byte) {}
void Open_window(int, int, const char*) {}
void Close_window() {}
void Add_button(int, int, int, int, const char*, int, bool, int) { Gadget_count++; }
void Draw_button(int, int, int, int, const char*, int, bool) { Gadget_count++; }
Window_palette* Add_palette(int, int) { return nullptr; }
void Draw_palette(int, int) {}
Window_scroller* Add_scroller(int, int, int, int, int, int) { return nullptr; }
void Compute_scroller_cursor(Window_scroller*) {}
void Draw_scroller_cursor(Window_scroller*) {}
Window_zone* Add_zone(int, int, int, int) { return nullptr; }
Window_zone* Add_input_zone(int, int, int) { return nullptr; }
void Print_in_zone(Window_zone*, const char*) {}
void Palette_marks(Window_palette*, int, int) {}
void Clear_palette_marks(Window_palette*) {}
int Palette_cell_under_pointer(Window_palette*) { return -1; }
int Window_event() { return 0; }
void Move_window(int, int) {}
int Wait_palette_click(Window_palette*) { return -1; }
int Pick_screen_color(int* button) { *button = 0; return 0; }
