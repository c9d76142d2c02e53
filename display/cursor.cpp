// The program's mouse cursor.
#include "display/cursor.h"

#include "display/screen.h"
#include "display/view.h"

int Cursor_shape = 1;
bool Cursor_hidden = false;
bool Cursor_held = false;
bool Paintbrush_preview_off = false;
bool Cursor_shown = false;
byte Cursor_bitmaps[CURSOR_BITMAP_COUNT][CURSOR_BITMAP_SIZE][CURSOR_BITMAP_SIZE];
bool Cursor_bitmaps_loaded = false;
const int Cursor_hot_spot[CURSOR_BITMAP_COUNT][2] = {{0, 0}, {7, 7}, {7, 7}, {7, 7}, {7, 7}, {7, 3}, {7, 7}, {7, 7}};
void (*Cursor_preview_draw)(int x, int y) = nullptr;
void (*Cursor_preview_erase)(int x, int y) = nullptr;
void (*Cursor_rotation_outline)(int px, int py) = nullptr;

// Filled in by the next commit.
void Show_cursor() {}
void Hide_cursor() {}
int Effective_cursor_shape() { return Cursor_shape; }
bool Mouse_in_menu_zone() { return Mouse_y >= Menu_top || (Magnifier_on && Mouse_x >= Split_x && Mouse_x < Magnifier_x); }
void Invert_picture_line(int, int, int, int) {}
