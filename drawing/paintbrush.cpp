#include "drawing/paintbrush.h"

byte Paintbrush_shape = DISC;
byte Paintbrush_bitmap[PAINTBRUSH_MAX * PAINTBRUSH_MAX] = {1};
int Paintbrush_width = 1, Paintbrush_height = 1;
int Paintbrush_offset_x, Paintbrush_offset_y;
byte Shape_to_restore = DISC;
byte* Smear_buffer;
int Smear_buffer_width, Smear_buffer_height;
bool Smear_restart;
Smear_rectangle Smear_area;
Paintbrush_preset Paintbrush_presets[PAINTBRUSH_PRESET_COUNT];
void (*Paintbrush_indicator_changed)();

// Placeholder bodies: the real paintbrush follows in the next commit.
void Init_paintbrush_presets() {}
bool Init_paintbrush() { return true; }
void Release_paintbrush() {}
bool Resize_smear_buffer() { return true; }
void Set_paintbrush_size(int, int) {}
void Set_paintbrush_shape(int kind) { Paintbrush_shape = (byte)kind; }
void Generate_paintbrush() {}
void Shrink_paintbrush() {}
void Enlarge_paintbrush() {}
void Single_pixel_paintbrush() {}
void Choose_paintbrush_preset(int) {}
bool Paintbrush_indicator_cells(byte*) { return false; }
void Draw_paintbrush(int, int, byte, bool) {}
void Erase_paintbrush_preview(int, int) {}
