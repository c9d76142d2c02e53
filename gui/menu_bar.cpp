// Menu bar and status line (being filled in).
#include "gui/menu_bar.h"

Button Button_table[BUTTON_COUNT];
byte Menu_picture[MENU_PICTURE_WIDTH * MENU_HEIGHT];
int Palette_offset;
int Palette_cells = 256;

void Init_buttons() {}
void Update_palette_cells() {}
int Button_under_pointer() { return -1; }
void Run_button(int, int) {}
void Release_button(int) {}
void Draw_button_state(int, bool) {}
void Draw_menu_bar() {}
void Draw_palette_area() {}
void Mark_fore_color(byte) {}
void Draw_color_box() {}
void Show_fore_color() {}
int Palette_color_under_pointer() { return -1; }
void Print_status(const char*, int) {}
void Print_button_label(int) {}
void Clear_status_label() {}
void Print_coordinates() {}
void Print_file_name() {}
void Toggle_menu_bar() {}
