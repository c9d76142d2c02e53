// The effect pipeline: every pixel a drawing tool writes into Main_page goes
// through the sieve, stencil and mask tests and the one colour effect in
// force.  Owns every effect switch, parameter and table, the exclusion rules
// between the switches, the shade lookups and grid snapping.
#pragma once
#include <cassert>
#include <cstdint>
#include "core/state.h"
#include "display/screen.h"

// ---------------------------------------------------------------- switches
// All off at start.  Change them through the Switch_/Toggle_ routines below,
// which keep Color_effect and the exclusion rules in step.
extern bool Shade_on, Quick_shade_on, Transparency_on, Smooth_on, Tiling_on;
extern bool Smear_on, Stencil_on, Mask_on, Sieve_on, Grid_on;

// ---------------------------------------------------------------- colour effect slot
// The one colour transformation in force: returns the colour to write at
// (x, y) for the colour c the tool wants.  Effect_identity is tested for
// explicitly so that no effect code runs when nothing is on.
typedef byte (*Color_effect_routine)(int x, int y, byte c);
extern Color_effect_routine Color_effect;  // Effect_identity at start

byte Effect_identity(int x, int y, byte c);
byte Effect_shade(int x, int y, byte c);
byte Effect_quick_shade(int x, int y, byte c);
byte Effect_transparency_interpolate(int x, int y, byte c);
byte Effect_transparency_additive(int x, int y, byte c);
byte Effect_transparency_subtractive(int x, int y, byte c);
byte Effect_smooth(int x, int y, byte c);
byte Effect_tiling(int x, int y, byte c);

// ---------------------------------------------------------------- shade
enum Shade_mode { NORMAL = 0, LOOP = 1, NO_SAT = 2 };
enum { BLANK = 256, DISABLED = 32768 };  // flags of a Shade_table entry
enum { SHADE_TABLE_COUNT = 8, SHADE_TABLE_SIZE = 512 };

struct Shade_table {
  uint32_t Entries[SHADE_TABLE_SIZE];  // bits 0..7 a colour; above 255 is not a colour
  byte Step;                           // 1..255 when set by the shade window
  byte Mode;                           // Shade_mode
};
extern Shade_table Shade_tables[SHADE_TABLE_COUNT];  // every cell BLANK at start
extern int Current_shade_table;                      // 0..7

extern byte Shade_forward[256];
extern byte Shade_backward[256];
// Shade_forward when the left button started the operation, Shade_backward
// for the right one; the paintbrush also reads it to tell the two apart.
extern byte* Active_shade_lookup;

// Rebuilds Shade_forward and Shade_backward from one table: identity first,
// then every run of colour entries maps by Step in the table's Mode; a colour
// in several runs takes the last one.
void Build_shade_lookups(const Shade_table* table);

// ---------------------------------------------------------------- quick-shade
extern byte Quick_shade_step;  // 0 at start: leaves every pixel unchanged
extern byte Quick_shade_mode;  // Shade_mode, NORMAL at start

// ---------------------------------------------------------------- transparency
enum Transparency_variant { INTERPOLATE = 0, ADDITIVE = 1, SUBTRACTIVE = 2 };
extern int Transparency_opacity;             // percent 0..100, 50 at start
extern int Transparency_mode;                // Transparency_variant, INTERPOLATE at start
extern uint32_t Opacity_table[256];          // i * floor(opacity * 256 / 100)
extern uint32_t Inverse_opacity_table[256];  // i * floor((100 - opacity) * 256 / 100)

// Clamps to 0..100, stores it and rebuilds both opacity tables.
void Set_transparency_opacity(int percent);
// Stores the variant; when Transparency is on, installs it at once.
void Set_transparency_mode(int mode);
// Transparency remembers the colour found for each (tool colour, picture
// colour) pair and checks that the palette and Excluded_colors are still
// those it found them with wherever a blend does not continue the row of
// the previous one.  The operation engine calls this before every action so
// that a palette changed between two steps is noticed even then.
void Recheck_blends();

// ---------------------------------------------------------------- smooth
// Column by column: weight k is the neighbour at column offset k/3 - 1 and
// row offset k%3 - 1; weight 4 is the centre.
extern byte Smooth_matrix[9];
extern const byte Smooth_presets[4][9];

// ---------------------------------------------------------------- tiling
extern int Tiling_offset_x, Tiling_offset_y;  // 0..brush size - 1

// ---------------------------------------------------------------- stencil, mask
extern bool Stencil[256];  // a marked colour of Main_page is never overwritten
extern bool Mask[256];     // a marked colour of Spare_page protects its position

// ---------------------------------------------------------------- sieve
enum { SIEVE_SIZE = 16, SIEVE_PRESET_COUNT = 12 };
extern byte Sieve[SIEVE_SIZE][SIEVE_SIZE];  // [column][row]; 1 lets the pixel through
extern int Sieve_width, Sieve_height;       // 1..16 each

// 16 rows of 16 bits each, most significant bit = column 0; filled by the
// skin loader.
extern uint16_t Sieve_presets[SIEVE_PRESET_COUNT][SIEVE_SIZE];

// Copies preset k (0..11) into Sieve and sets both sizes to 16.
void Choose_sieve_preset(int k);
// Flips every cell of the 16 x 16 pattern.
void Invert_sieve();

// ---------------------------------------------------------------- grid
extern int Grid_step_x, Grid_step_y;      // 8, 8 at start
extern int Grid_offset_x, Grid_offset_y;  // 0, 0 at start
// When Grid_on, moves (x, y) to the nearest grid point (half-way rounds up).
void Snap_to_grid(int* x, int* y);

// ---------------------------------------------------------------- the pipeline
// The sieve, stencil and mask tests for a Main_page position, in that order;
// true when the pixel may be written.  Positions outside a smaller spare page
// are not masked.
bool Pixel_allowed(int x, int y);

// Colour effect of Color_effect at (x, y) for the tool's colour c.
byte Apply_color_effect(int x, int y, byte c);

// The one way the tools write Main_page: Write_pixel at every position the
// drawing aids give for (x, y) (drawing/aids.h), or at (x, y) itself when
// none is on, which must then lie inside the picture.
void Draw_pixel(int x, int y, byte c);
// The pipeline for one Main_page pixel: the three tests, the colour effect,
// store and show.  (x, y) must lie inside the picture.  Inline: the drawing
// aids call it for every copy.
inline void Write_pixel(int x, int y, byte c);

// The picture effects read: Main_page's own pixels with feedback on, else
// the picture as it was before the operation.  Falls back to Main_page when
// no earlier state exists.
const byte* Effect_pixels();

// ---------------------------------------------------------------- switch operations
// Each follows the exclusion rules: switching a colour effect on switches the
// others (and smear, except for transparency) off; off restores IDENTITY.
void Switch_shade(bool on);
void Switch_quick_shade(bool on);
void Switch_transparency(bool on);
void Switch_smooth(bool on);
void Switch_tiling(bool on);
void Switch_smear(bool on);
void Switch_stencil(bool on);
void Switch_mask(bool on);
void Switch_sieve(bool on);
void Switch_grid(bool on);  // also recomputes the snapped paintbrush position

void Toggle_shade();
void Toggle_quick_shade();
void Toggle_transparency();
void Toggle_smooth();
void Toggle_smear();
void Toggle_tiling();
void Toggle_stencil();
void Toggle_mask();
void Toggle_sieve();
void Toggle_grid();
// Every effect off and IDENTITY; FX_feedback is left alone.
void Effects_all_off();
// Flips FX_feedback and re-points Effect_source at once.
void Toggle_feedback();

// True when any of the ten drawing effects is on (menu button 19's state).
bool Any_drawing_effect_on();
// Special shortcuts 44 ("Invert sieve") and the effect toggles 53, 55, 57,
// 59, 61, 63, 65, 67, 69, 70 (the menu bar follows on its own).  False
// (nothing done) for any other index, the effect menus included.
bool Run_effect_shortcut(int index);

// Every switch off and every parameter and table at its start value (all
// shade tables zero, opacity 50 %, grid 8 x 8 at 0, 0, ...); the shade
// lookups are built from that zero table, so Shade switched on before the
// shade window was ever confirmed is identity.  Start-up, once; the sieve
// takes preset 0 once the skin has filled Sieve_presets.
void Init_effects();

// ---------------------------------------------------------------- shared arithmetic
// a / b truncated toward zero, plus 1 when b is odd.
inline int Div_plus_odd(int a, int b) { return a / b + (b % 2 != 0 ? 1 : 0); }

// ---------------------------------------------------------------- inline

inline void Write_pixel(int x, int y, byte c) {
  assert(x >= 0 && y >= 0 && x < Main_page.Width && y < Main_page.Height);
  if ((Sieve_on || Stencil_on || Mask_on) && !Pixel_allowed(x, y)) return;
  if (Color_effect != Effect_identity) c = Color_effect(x, y, c);
  Main_page.Pixels[(int64_t)y * Main_page.Width + x] = c;
  Display_picture_pixel(x, y, c);
}
