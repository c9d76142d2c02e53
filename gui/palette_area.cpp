// The palette area of the menu bar and the colour box (see palette_area.h).
#include "gui/palette_area.h"
#include "gui/buttons.h"

#include "core/settings.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "display/status.h"
#include "gui/menu_bar.h"

// Draws the palette as columns of eight cells, maps the pointer back to a colour and keeps the
// mark on Fore_color. Palette_offset and Palette_cells describe the visible range and are shared
// by drawing, marking, scrolling and hit test. They are recomputed on demand, when
// Check_palette_cells sees a new screen width or mode.
int Palette_offset;
int Palette_cells = 256;

// The screen width and the video-mode change Palette_cells was last
// computed for.
static int Cells_width = -1;
static int Cells_mode_change = -1;

void Update_palette_cells() {
  // Only whole columns count: with PALETTE_LEFT at 255, a width of 320 gives 65 / 8 = 8 columns,
  // so 64 cells.
  int cells = 8 * ((Screen_width - PALETTE_LEFT) / 8);
  if (cells > 256) cells = 256;
  if (cells < 8) cells = 8;
  Palette_cells = cells;
  // Rounding down to a column start lets the steps of 8 keep the alignment. With 64 cells, offset
  // 0 and Fore_color 100, the offset ends at 40, showing 40 to 103.
  Palette_offset &= ~7;
  while (Fore_color < Palette_offset) Palette_offset -= 8;
  while (Fore_color >= Palette_offset + Palette_cells) Palette_offset += 8;
  if (Palette_offset > 256 - Palette_cells) Palette_offset = 256 - Palette_cells;
  if (Palette_offset < 0) Palette_offset = 0;
  Cells_width = Screen_width;
  Cells_mode_change = Video_mode_changes;
  Button_table[BUTTON_COLORS].Width = Screen_width - 254;
}

void Check_palette_cells() {
  if (Cells_width != Screen_width || Cells_mode_change != Video_mode_changes) Update_palette_cells();
}

// ---------------------------------------------------------------- drawing

void Draw_palette_area() {
  if (!Bar_on_screen()) return;
  Check_palette_cells();
  Fill_screen_block(254, Menu_top, Screen_width - 254, 35, Menu_black);
  // Separated cells keep the 8 x 4 spacing but lose a pixel each way, which leaves the gaps the
  // mark is drawn in.
  int size_x = Settings.Separate_colors ? 7 : 8, size_y = Settings.Separate_colors ? 3 : 4;
  for (int i = 0; i < Palette_cells && Palette_offset + i < 256; i++)
    Fill_screen_block(PALETTE_LEFT + 8 * (i / 8), Menu_top + 2 + 4 * (i % 8), size_x, size_y,
                      (byte)(Palette_offset + i));
  Mark_fore_color(Menu_white);
}

void Mark_fore_color(byte color) { Mark_color_cell(Fore_color, color); }

void Mark_color_cell(int cell, byte color) {
  if (!Bar_on_screen()) return;
  int n = cell - Palette_offset;
  if (n < 0 || n >= Palette_cells) return;
  int cx = 8 * (n / 8), ry = 4 * (n % 8);
  int top = Menu_top;
  if (Settings.Separate_colors) {
    // The frame lies wholly in the gaps, so drawing it in black erases it without touching a cell.
    // For n = 10 it spans x 262 to 270 around a cell at 263 to 269.
    for (int x = 254 + cx; x <= 262 + cx; x++) {
      Put_screen_pixel(x, top + ry + 1, color);
      Put_screen_pixel(x, top + ry + 5, color);
    }
    for (int r = 2; r <= 4; r++) {
      Put_screen_pixel(254 + cx, top + ry + r, color);
      Put_screen_pixel(262 + cx, top + ry + r, color);
    }
  } else if (color == Menu_black) {
    // Without gaps the mark covers the cell's own edge, so erasing means refilling the cell with
    // its colour.
    Fill_screen_block(255 + cx, top + 2 + ry, 8, 4, (byte)cell);
  } else {
    // Alternating white and black keeps the mark visible on any cell colour; `color` itself is not
    // used here.
    for (int x = 255 + cx; x <= 262 + cx; x++) {
      Put_screen_pixel(x, top + ry + 2, (x & 1) ? Menu_white : Menu_black);
      Put_screen_pixel(x, top + ry + 5, (x & 1) ? Menu_black : Menu_white);
    }
    for (int r = ry + 3; r <= ry + 4; r++) {
      int xs[2] = {255 + cx, 262 + cx};
      for (int x : xs) Put_screen_pixel(x, top + r, ((r + x) & 1) ? Menu_white : Menu_black);
    }
  }
}

void Draw_color_box() {
  if (!Bar_on_screen()) return;
  Fill_screen_block(237, Menu_top + 1, 16, 7, Back_color);
  Fill_screen_block(241, Menu_top + 2, 8, 5, Fore_color);
}

void Show_fore_color() {
  Check_palette_cells();
  int offset = Palette_offset;
  if (Palette_cells >= 256) {
    offset = 0;
  } else {
    while (Fore_color < offset) offset -= 8;
    while (Fore_color >= offset + Palette_cells) offset += 8;
  }
  if (offset != Palette_offset) {
    Palette_offset = offset;
    Hide_cursor();
    Draw_palette_area();
    Show_cursor();
  }
}

void Scroll_palette(int colors) {
  Check_palette_cells();
  if (Palette_cells < 256) {
    // With 64 cells the last offset is 192, so 184 + 16 stops there. Both limits are multiples of
    // 8 and keep the columns aligned.
    int offset = Palette_offset + colors;
    if (offset > 256 - Palette_cells) offset = 256 - Palette_cells;
    if (offset < 0) offset = 0;
    if (offset != Palette_offset) {
      Palette_offset = offset;
      Hide_cursor();
      Draw_palette_area();
      Show_cursor();
    }
  }
}

int Palette_color_under_pointer() {
  Check_palette_cells();
  int px = Mouse_x - PALETTE_LEFT, py = Mouse_y - Menu_top - 2;
  // Negative px must be refused before the division, which rounds towards zero and would put -1 in
  // column 0.
  if (px < 0 || py < 0 || py >= 32) return -1;
  // A gap between separated cells takes the cell the status line names.
  int color = Palette_offset + 8 * (px / 8) + py / 4;
  if (px / 8 >= Palette_cells / 8 || color > 255) return -1;
  return color;
}

void Set_fore_color(int color) {
  Hide_cursor();
  // Erases the old mark, so it has to run while Fore_color still holds the old colour.
  Mark_fore_color(Menu_black);
  Fore_color = (byte)color;
  Show_fore_color();
  Draw_color_box();
  Mark_fore_color(Menu_white);
  Show_cursor();
}

void Set_back_color(int color) {
  Back_color = (byte)color;
  Hide_cursor();
  Draw_color_box();
  Show_cursor();
}
