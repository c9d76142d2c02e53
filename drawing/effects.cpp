#include "drawing/effects.h"

bool Shade_on, Quick_shade_on, Transparency_on, Smooth_on, Tiling_on;
bool Smear_on, Stencil_on, Mask_on, Sieve_on, Grid_on;
Color_effect_routine Color_effect = Effect_identity;
Shade_table Shade_tables[SHADE_TABLE_COUNT];
int Current_shade_table;
byte Shade_forward[256];
byte Shade_backward[256];
byte* Active_shade_lookup = Shade_forward;
byte Quick_shade_step;
byte Quick_shade_mode = NORMAL;
int Transparency_opacity = 50;
int Transparency_mode = INTERPOLATE;
uint32_t Opacity_table[256];
uint32_t Inverse_opacity_table[256];
byte Smooth_matrix[9];
const byte Smooth_presets[4][9] = {
    {1, 2, 1, 2, 4, 2, 1, 2, 1},
    {1, 3, 1, 3, 9, 3, 1, 3, 1},
    {0, 1, 0, 1, 2, 1, 0, 1, 0},
    {2, 3, 2, 3, 1, 3, 2, 3, 2},
};
int Tiling_offset_x, Tiling_offset_y;
bool Stencil[256];
bool Mask[256];
byte Sieve[SIEVE_SIZE][SIEVE_SIZE];
int Sieve_width = SIEVE_SIZE, Sieve_height = SIEVE_SIZE;
uint16_t Sieve_presets[SIEVE_PRESET_COUNT][SIEVE_SIZE];
int Grid_step_x = 8, Grid_step_y = 8;
int Grid_offset_x, Grid_offset_y;

// Placeholder bodies: the real pipeline follows in the next commit.
byte Effect_identity(int, int, byte c) { return c; }
byte Effect_shade(int, int, byte c) { return c; }
byte Effect_quick_shade(int, int, byte c) { return c; }
byte Effect_transparency_interpolate(int, int, byte c) { return c; }
byte Effect_transparency_additive(int, int, byte c) { return c; }
byte Effect_transparency_subtractive(int, int, byte c) { return c; }
byte Effect_smooth(int, int, byte c) { return c; }
byte Effect_tiling(int, int, byte c) { return c; }
void Build_shade_lookups(const Shade_table*) {}
void Set_transparency_opacity(int) {}
void Set_transparency_mode(int) {}
void Choose_sieve_preset(int) {}
void Invert_sieve() {}
void Snap_to_grid(int*, int*) {}
bool Pixel_allowed(int, int) { return true; }
byte Apply_color_effect(int x, int y, byte c) { return Color_effect(x, y, c); }
void Draw_pixel(int x, int y, byte c) { Main_page.Pixels[y * Main_page.Width + x] = c; }
const byte* Effect_pixels() { return Main_page.Pixels; }
void Switch_shade(bool) {}
void Switch_quick_shade(bool) {}
void Switch_transparency(bool) {}
void Switch_smooth(bool) {}
void Switch_tiling(bool) {}
void Switch_smear(bool) {}
void Switch_stencil(bool) {}
void Switch_mask(bool) {}
void Switch_sieve(bool) {}
void Switch_grid(bool) {}
void Toggle_shade() {}
void Toggle_quick_shade() {}
void Toggle_transparency() {}
void Toggle_smooth() {}
void Toggle_smear() {}
void Toggle_tiling() {}
void Toggle_stencil() {}
void Toggle_mask() {}
void Toggle_sieve() {}
void Toggle_grid() {}
void Effects_all_off() {}
void Toggle_feedback() {}
bool Any_drawing_effect_on() { return false; }
void Init_effects() {}
