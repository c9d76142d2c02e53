#include "drawing/effects.h"
#include "drawing/aids.h"

#include <cassert>
#include <cstring>

#include "core/settings.h"
#include "display/input.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "display/view.h"
#include "history/backup.h"
#include "palette/color_match.h"
#include "display/status.h"

// The switches below leave at most one of these five colour effects on. Smear can be on beside
// transparency, but not beside the other four.
bool Shade_on, Quick_shade_on, Transparency_on, Smooth_on, Tiling_on;
bool Smear_on, Stencil_on, Mask_on, Sieve_on, Grid_on;
Color_effect_routine Color_effect = Effect_identity;

Shade_table Shade_tables[SHADE_TABLE_COUNT];
int Current_shade_table;
byte Shade_forward[256];
byte Shade_backward[256];
// Points to one of the two lookups above, so the direction of shading changes without rebuilding
// either.
byte* Active_shade_lookup = Shade_forward;

byte Quick_shade_step;
byte Quick_shade_mode = NORMAL;

int Transparency_opacity = 50;
int Transparency_mode = INTERPOLATE;
// Entry i holds i times the opacity factor, scaled by 256, so an interpolated component costs two
// lookups, an addition and a shift.
uint32_t Opacity_table[256];
uint32_t Inverse_opacity_table[256];

// Stored column by column: the weight of the neighbour at (x + dx, y + dy) is entry 3 * (dx + 1) +
// (dy + 1).
byte Smooth_matrix[9];
// Symmetric, so the row-by-row listing equals the column-by-column storage.
const byte Smooth_presets[4][9] = {
    {1, 2, 1, 2, 4, 2, 1, 2, 1},
    {1, 3, 1, 3, 9, 3, 1, 3, 1},
    {0, 1, 0, 1, 2, 1, 0, 1, 0},
    {2, 3, 2, 3, 1, 3, 2, 3, 2},
};

int Tiling_offset_x, Tiling_offset_y;

// Both are indexed by colour, and true means protected. Stencil is looked up with the main page's
// pixel, Mask with the spare page's pixel at the same place.
bool Stencil[256];
bool Mask[256];

// Indexed [column][row]; a nonzero cell lets the pixel through.
byte Sieve[SIEVE_SIZE][SIEVE_SIZE];
uint16_t Sieve_presets[SIEVE_PRESET_COUNT][SIEVE_SIZE];
// Pixel_allowed divides by these, so neither may be 0 while the sieve is on.
int Sieve_width = SIEVE_SIZE, Sieve_height = SIEVE_SIZE;

// Snap_to_grid divides by the steps, so they must stay nonzero.
int Grid_step_x = 8, Grid_step_y = 8;
int Grid_offset_x, Grid_offset_y;

// ---------------------------------------------------------------- helpers

const byte* Effect_pixels() {
  // Before the first backup of a page (or with no undo page to hold one)
  // there is no earlier state: the picture itself is the only source.
  return Effect_source ? Effect_source : Main_page.Pixels;
}

static inline byte Source_pixel(int x, int y) { return Effect_pixels()[(int64_t)y * Main_page.Width + x]; }

// ---------------------------------------------------------------- colour effects

byte Effect_identity(int x, int y, byte c) { return c; }

// The drawn colour is ignored: the result depends on the source pixel alone. While the source is
// an earlier state, passing over a pixel twice gives the same shade rather than a further step.
byte Effect_shade(int x, int y, byte c) { return Active_shade_lookup[Source_pixel(x, y)]; }

byte Effect_quick_shade(int x, int y, byte c) {
  int s = Source_pixel(x, y);
  int lo = Fore_color < Back_color ? Fore_color : Back_color;
  int hi = Fore_color < Back_color ? Back_color : Fore_color;
  if (s < lo || s > hi || lo == hi) return (byte)s;
  int n = hi - lo + 1;
  int d = Quick_shade_step % n;
  bool towards_lower;  // the move lowers the index
  if (Mouse_buttons == 1) towards_lower = Back_color >= Fore_color;
  else if (Mouse_buttons == 2) towards_lower = Back_color < Fore_color;
  else towards_lower = false;  // drawn at a release: always upwards
  int m = towards_lower ? s - d : s + d;
  if (m < lo) {
    if (Quick_shade_mode == LOOP) return (byte)(m + n);
    if (Quick_shade_mode == NO_SAT) return (byte)s;
    return (byte)lo;
  }
  if (m > hi) {
    if (Quick_shade_mode == LOOP) return (byte)(m - n);
    if (Quick_shade_mode == NO_SAT) return (byte)s;
    return (byte)hi;
  }
  return (byte)m;
}

// The blend of a tool colour over a picture colour, found by a search of the
// whole palette.
static byte Blend_plain(int mode, byte tool, byte picture) {
  const Rgb n = Main_page.Palette[tool];
  const Rgb o = Main_page.Palette[picture];
  switch (mode) {
    case ADDITIVE: return Best_color(n.R > o.R ? n.R : o.R, n.G > o.G ? n.G : o.G, n.B > o.B ? n.B : o.B);
    case SUBTRACTIVE: return Best_color(n.R < o.R ? n.R : o.R, n.G < o.G ? n.G : o.G, n.B < o.B ? n.B : o.B);
    default:
      return Best_color((byte)((Opacity_table[n.R] + Inverse_opacity_table[o.R]) >> 8),
                        (byte)((Opacity_table[n.G] + Inverse_opacity_table[o.G]) >> 8),
                        (byte)((Opacity_table[n.B] + Inverse_opacity_table[o.B]) >> 8));
  }
}

// Blends already found, by (tool colour, picture colour): a fill covers
// millions of pixels but meets few pairs.  An entry holds only for the
// palette, exclusions, opacity and variant it was found with.  Palettes
// change in many places, so the memo compares its basis with them: before
// the first blend of every operation step and wherever a blend does not
// continue the row of the one before (comparing on every pixel would cost
// more than the search it saves on a fill).
static struct {
  // An entry means something only where Known is set for the same key.
  byte Result[256 * 256];
  bool Known[256 * 256];
  // Lets Forget_blends skip clearing the 64K flags when nothing was stored since the last
  // clearing.
  bool Any;
  bool Check_pending;
  int Mode, Opacity;
  int Last_x, Last_y;
  Palette Colors;
  bool Excluded[256];
} Blends = {{0}, {false}, false, true, 0, 0, -2, -2, {}, {false}};

static void Forget_blends() {
  if (!Blends.Any) return;
  memset(Blends.Known, 0, sizeof Blends.Known);
  Blends.Any = false;
}

// Only marks the memo; the comparison itself waits for the next Blend, so calling this costs
// nothing when no blending follows.
void Recheck_blends() { Blends.Check_pending = true; }

// The tool colour is part of the key, so changing it needs no flush. Mode and opacity are cheap to
// compare and are tested on every call, while the palette and exclusions are compared only after a
// break in the row or a call to Recheck_blends.
static byte Blend(int mode, int x, int y, byte tool) {
  const byte picture = Source_pixel(x, y);
  const bool continues_row = y == Blends.Last_y && x == Blends.Last_x + 1;
  Blends.Last_x = x;
  Blends.Last_y = y;
  if (Blends.Mode != mode || Blends.Opacity != Transparency_opacity || Blends.Check_pending || !continues_row) {
    Blends.Check_pending = false;
    // Mode and opacity are tested again because a pending check or a new row also leads here, and
    // then the stored blends are kept if nothing has changed.
    if (Blends.Mode != mode || Blends.Opacity != Transparency_opacity ||
        memcmp(Blends.Colors, Main_page.Palette, sizeof(Palette)) != 0 ||
        memcmp(Blends.Excluded, Excluded_colors, sizeof Blends.Excluded) != 0) {
      Forget_blends();
      Blends.Mode = mode;
      Blends.Opacity = Transparency_opacity;
      memcpy(Blends.Colors, Main_page.Palette, sizeof(Palette));
      memcpy(Blends.Excluded, Excluded_colors, sizeof Blends.Excluded);
    }
  }
  // Tool colour in the high byte, picture colour in the low one: tool 2 over picture 5 is entry
  // 517.
  const int key = tool << 8 | picture;
  if (!Blends.Known[key]) {
    Blends.Result[key] = Blend_plain(mode, tool, picture);
    Blends.Known[key] = true;
    Blends.Any = true;
  }
  return Blends.Result[key];
}

byte Effect_transparency_interpolate(int x, int y, byte c) { return Blend(INTERPOLATE, x, y, c); }
byte Effect_transparency_additive(int x, int y, byte c) { return Blend(ADDITIVE, x, y, c); }
byte Effect_transparency_subtractive(int x, int y, byte c) { return Blend(SUBTRACTIVE, x, y, c); }

byte Effect_smooth(int x, int y, byte c) {
  const byte* source = Effect_pixels();
  const int width = Main_page.Width;
  int sum_r = 0, sum_g = 0, sum_b = 0, weights = 0;
  for (int k = 0; k < 9; k++) {
    int nx = x + k / 3 - 1;
    int ny = y + k % 3 - 1;
    if (nx < 0 || ny < 0 || nx >= width || ny >= Main_page.Height) continue;
    int w = Smooth_matrix[k];
    const Rgb p = Main_page.Palette[source[(int64_t)ny * width + nx]];
    sum_r += w * p.R;
    sum_g += w * p.G;
    sum_b += w * p.B;
    weights += w;
  }
  if (weights == 0) return Main_page.Pixels[(int64_t)y * width + x];
  // The odd-divisor rounding can carry a full 255 to 256, which a component
  // byte would wrap to 0 and turn white into black: keep it at 255.
  int r = Div_plus_odd(sum_r, weights), g = Div_plus_odd(sum_g, weights), b = Div_plus_odd(sum_b, weights);
  return Best_color((byte)(r > 255 ? 255 : r), (byte)(g > 255 ? 255 : g), (byte)(b > 255 ? 255 : b));
}

byte Effect_tiling(int x, int y, byte c) {
  // A brush that could not be allocated has no pixel to tile with.
  if (!Brush || Brush_width <= 0 || Brush_height <= 0) return c;
  int bx = Wrapped(x - Tiling_offset_x, Brush_width);
  int by = Wrapped(y - Tiling_offset_y, Brush_height);
  return Brush[by * Brush_width + bx];
}

// ---------------------------------------------------------------- shade lookups

void Build_shade_lookups(const Shade_table* table) {
  for (int c = 0; c < 256; c++) Shade_forward[c] = Shade_backward[c] = (byte)c;
  const uint32_t* e = table->Entries;
  const int s = table->Step;
  int i = 0;
  while (i < SHADE_TABLE_SIZE) {
    if (e[i] > 255) {
      i++;
      continue;
    }
    int j = i;
    while (j + 1 < SHADE_TABLE_SIZE && e[j + 1] <= 255) j++;
    const int n = j - i + 1;
    for (int k = i; k <= j; k++) {
      byte v = (byte)e[k];
      switch (table->Mode) {
        case LOOP:
          Shade_forward[v] = (byte)e[i + Wrapped(k - i + s, n)];
          Shade_backward[v] = (byte)e[i + Wrapped(k - i - s, n)];
          break;
        case NO_SAT:
          if (k + s <= j) Shade_forward[v] = (byte)e[k + s];
          if (k - s >= i) Shade_backward[v] = (byte)e[k - s];
          break;
        default:  // NORMAL
          Shade_forward[v] = (byte)e[k + s < j ? k + s : j];
          Shade_backward[v] = (byte)e[k - s > i ? k - s : i];
          break;
      }
    }
    i = j + 2;  // past the entry that ended the range
  }
}

// ---------------------------------------------------------------- transparency

static Color_effect_routine Transparency_routine() {
  switch (Transparency_mode) {
    case ADDITIVE: return Effect_transparency_additive;
    case SUBTRACTIVE: return Effect_transparency_subtractive;
    default: return Effect_transparency_interpolate;
  }
}

// Percentages outside 0 to 100 are clamped. Changing Transparency_opacity directly would leave the
// two tables at the old factors.
void Set_transparency_opacity(int percent) {
  if (percent < 0) percent = 0;
  if (percent > 100) percent = 100;
  Transparency_opacity = percent;
  // Truncated separately, so the factors add up to 255 or 256.
  const uint32_t factor = (uint32_t)(percent * 256 / 100);
  // For 30 percent the factors are 76 and 179, which add up to 255, so interpolating 255 with 255
  // gives 254.
  const uint32_t inverse = (uint32_t)((100 - percent) * 256 / 100);
  for (uint32_t i = 0; i < 256; i++) {
    Opacity_table[i] = i * factor;
    Inverse_opacity_table[i] = i * inverse;
  }
  Forget_blends();
}

void Set_transparency_mode(int mode) {
  if (mode < INTERPOLATE || mode > SUBTRACTIVE) mode = INTERPOLATE;
  Transparency_mode = mode;
  // Drawing follows the pointer and does not look at Transparency_mode, so an active effect must
  // be repointed at once.
  if (Transparency_on) Color_effect = Transparency_routine();
}

// ---------------------------------------------------------------- sieve and grid

void Choose_sieve_preset(int k) {
  // A preset number out of range leaves the sieve as it is.
  if (k < 0 || k >= SIEVE_PRESET_COUNT) return;
  // Each preset row is one word with column 0 in bit 15, so 0x8000 opens only the leftmost cell of
  // its row.
  for (int row = 0; row < SIEVE_SIZE; row++)
    for (int column = 0; column < SIEVE_SIZE; column++)
      Sieve[column][row] = (Sieve_presets[k][row] >> (15 - column)) & 1;
  Sieve_width = Sieve_height = SIEVE_SIZE;
}

void Invert_sieve() {
  // Flips the whole array, including cells beyond Sieve_width and Sieve_height. It relies on the
  // cells being 0 or 1.
  for (int column = 0; column < SIEVE_SIZE; column++)
    for (int row = 0; row < SIEVE_SIZE; row++) Sieve[column][row] ^= 1;
}

// Rounds to the nearest grid point by adding half a step before dividing. With step 8 and offset
// 0, 11 goes to 8 and 12 goes to 16.
void Snap_to_grid(int* x, int* y) {
  if (!Grid_on) return;
  *x = Grid_offset_x + Grid_step_x * (((Grid_step_x >> 1) + *x - Grid_offset_x) / Grid_step_x);
  *y = Grid_offset_y + Grid_step_y * (((Grid_step_y >> 1) + *y - Grid_offset_y) / Grid_step_y);
}

// ---------------------------------------------------------------- the pipeline

bool Pixel_allowed(int x, int y) {
  if (Sieve_on && !Sieve[x % Sieve_width][y % Sieve_height]) return false;
  // Tests the page as it is now, not the effect source, so a pixel just painted in a stencilled
  // colour is protected from the next one drawn there.
  if (Stencil_on && Stencil[Main_page.Pixels[(int64_t)y * Main_page.Width + x]]) return false;
  // Where the spare page has no pixel there is no colour to protect.
  if (Mask_on && Spare_page.Pixels && x < Spare_page.Width && y < Spare_page.Height &&
      Mask[Spare_page.Pixels[(int64_t)y * Spare_page.Width + x]])
    return false;
  return true;
}

// Gives the colour only: sieve, stencil and mask are not consulted, and nothing is written.
byte Apply_color_effect(int x, int y, byte c) { return Color_effect(x, y, c); }

void Draw_pixel(int x, int y, byte c) {
  if (Aided_pixels) {
    Draw_aided_pixel(x, y, c);
    return;
  }
  Write_pixel(x, y, c);
}

// ---------------------------------------------------------------- switches

// Every colour effect but the one being switched on goes off.
static void Colour_effects_off() { Shade_on = Quick_shade_on = Transparency_on = Smooth_on = Tiling_on = false; }

// Switching on clears all five flags, this one included, so the flag is set only afterwards.
static void Switch_colour_effect(bool* flag, bool on, Color_effect_routine routine, bool keeps_smear) {
  if (on) {
    Colour_effects_off();
    if (!keeps_smear) Smear_on = false;
    *flag = true;
    Color_effect = routine;
  } else {
    *flag = false;
    Color_effect = Effect_identity;
  }
}

void Switch_shade(bool on) { Switch_colour_effect(&Shade_on, on, Effect_shade, false); }
void Switch_quick_shade(bool on) { Switch_colour_effect(&Quick_shade_on, on, Effect_quick_shade, false); }
// The routine for the current mode is chosen at the time of the call; Set_transparency_mode
// replaces it if the mode changes later.
void Switch_transparency(bool on) { Switch_colour_effect(&Transparency_on, on, Transparency_routine(), true); }
void Switch_smooth(bool on) { Switch_colour_effect(&Smooth_on, on, Effect_smooth, false); }
void Switch_tiling(bool on) { Switch_colour_effect(&Tiling_on, on, Effect_tiling, false); }

// Switching smear off leaves the colour effects alone. Switching it on ends all but transparency,
// so Color_effect is set again from what remains.
void Switch_smear(bool on) {
  Smear_on = on;
  if (!on) return;
  Shade_on = Quick_shade_on = Smooth_on = Tiling_on = false;
  Color_effect = Transparency_on ? Transparency_routine() : Effect_identity;
}

void Switch_stencil(bool on) { Stencil_on = on; }
void Switch_mask(bool on) { Mask_on = on; }
void Switch_sieve(bool on) { Sieve_on = on; }

void Switch_grid(bool on) {
  Grid_on = on;
  // The paintbrush position must only change while the cursor is off screen.
  bool shown = Cursor_shown;
  // Hidden and shown again only if it was visible, so a cursor the caller has hidden stays hidden.
  if (shown) Hide_cursor();
  Screen_to_picture();
  if (shown) Show_cursor();
}

void Toggle_shade() { Switch_shade(!Shade_on); }
void Toggle_quick_shade() { Switch_quick_shade(!Quick_shade_on); }
void Toggle_transparency() { Switch_transparency(!Transparency_on); }
void Toggle_smooth() { Switch_smooth(!Smooth_on); }
void Toggle_smear() { Switch_smear(!Smear_on); }
void Toggle_tiling() { Switch_tiling(!Tiling_on); }
void Toggle_stencil() { Switch_stencil(!Stencil_on); }
void Toggle_mask() { Switch_mask(!Mask_on); }
void Toggle_sieve() { Switch_sieve(!Sieve_on); }
void Toggle_grid() { Switch_grid(!Grid_on); }

void Effects_all_off() {
  Colour_effects_off();
  Smear_on = Stencil_on = Mask_on = Sieve_on = false;
  Color_effect = Effect_identity;
  // The grid goes through its switch because the paintbrush position has to be worked out again
  // without it.
  if (Grid_on) Switch_grid(false);
}

void Toggle_feedback() {
  // Flipped before the pointers are updated, so that they are derived from the new setting.
  Settings.FX_feedback = !Settings.FX_feedback;
  Update_derived_pointers();
}

bool Any_drawing_effect_on() {
  return Shade_on || Quick_shade_on || Stencil_on || Mask_on || Grid_on || Sieve_on || Transparency_on || Smooth_on ||
         Smear_on || Tiling_on;
}

bool Run_effect_shortcut(int index) {
  switch (index) {
    case SPECIAL_INVERT_SIEVE: Invert_sieve(); return true;
    case SPECIAL_SHADE: Toggle_shade(); break;
    case SPECIAL_QUICK_SHADE: Toggle_quick_shade(); break;
    case SPECIAL_STENCIL: Toggle_stencil(); break;
    case SPECIAL_MASK: Toggle_mask(); break;
    case SPECIAL_GRID: Toggle_grid(); break;
    case SPECIAL_SIEVE: Toggle_sieve(); break;
    case SPECIAL_COLORIZE: Toggle_transparency(); break;
    case SPECIAL_SMOOTH: Toggle_smooth(); break;
    case SPECIAL_SMEAR: Toggle_smear(); break;
    case SPECIAL_TILING: Toggle_tiling(); break;
    default: return false;
  }
  return true;
}

void Init_effects() {
  Colour_effects_off();
  Smear_on = Stencil_on = Mask_on = Sieve_on = Grid_on = false;
  Color_effect = Effect_identity;
  Grid_step_x = Grid_step_y = 8;
  Grid_offset_x = Grid_offset_y = 0;
  // Blank cells: colours inserted into a fresh table make a range that ends
  // with them.
  for (Shade_table& t : Shade_tables) {
    for (uint32_t& e : t.Entries) e = BLANK;
    t.Step = 0;
    t.Mode = NORMAL;
  }
  Current_shade_table = 0;
  Quick_shade_step = 0;
  Quick_shade_mode = NORMAL;
  Transparency_mode = INTERPOLATE;
  Set_transparency_opacity(50);
  memset(Smooth_matrix, 0, sizeof Smooth_matrix);
  Tiling_offset_x = Tiling_offset_y = 0;
  memset(Stencil, 0, sizeof Stencil);
  memset(Mask, 0, sizeof Mask);
  // Shade switched on before its window was ever confirmed must not paint
  // colour 0: the blank start table gives identity lookups.
  Build_shade_lookups(&Shade_tables[Current_shade_table]);
  Active_shade_lookup = Shade_forward;
}
