// The 8-bit screen buffer, its primitives, dirty-row tracking, the display
// palette tables, presenting and the video mode table.  Every other unit
// draws through these primitives only.
#pragma once
#include <cstdint>
#include <vector>
#include "core/state.h"

extern byte* Screen_buffer;  // Screen_width x Screen_height, row-major
extern int Screen_width, Screen_height;
extern int Screen_pitch;   // bytes per row; kept apart from the width
extern bool Menu_visible;  // on at start
extern int Menu_top;       // Screen_height - 44 with the menu bar, else Screen_height
extern int Status_y;       // Screen_height - 8
extern byte* Line_buffer;  // scratch row of max(Screen_width, picture width) bytes
extern int Line_buffer_size;

// ---------------------------------------------------------------- change tracking
struct Dirty_row {
  int First;   // first column
  int Length;  // 0 = clean
};
extern Dirty_row* Dirty_rows;  // one per screen row
extern bool Full_refresh;      // the whole screen is converted at the next present

// Marks every row of the rectangle inside the screen as wholly dirty; the
// exact full-screen rectangle sets Full_refresh instead.
void Mark_dirty(int x, int y, int w, int h);

// ---------------------------------------------------------------- palette
extern uint32_t Palette_15[256], Palette_16[256], Palette_32[256];
// Rebuilds the three conversion tables from a 768-byte palette and marks a
// full refresh (windowed display).
void Upload_palette(const Palette palette);
void Set_palette_entry(int index, byte r, byte g, byte b);

// Converts the dirty rows (or everything after a full-refresh mark) through
// the 32-bit table and hands the rows that differ from what is shown to the
// platform; nothing is converted when nothing was marked, and nothing is
// uploaded or shown when no pixel changed.  A full refresh uploads all.
void Present();
// Rows converted / uploaded by the last Present (for tests and benches).
extern int Last_present_rows;
extern int Last_uploaded_rows;

// ---------------------------------------------------------------- primitives
void Put_screen_pixel(int x, int y, byte c);
byte Get_screen_pixel(int x, int y);
void Fill_screen_block(int x, int y, int w, int h, byte c);
void Invert_horizontal_line(int x, int y, int n);
void Invert_vertical_line(int x, int y, int n);
void Put_screen_line(int x, int y, int n, const byte* bytes);
void Get_screen_line(int x, int y, int n, byte* bytes);
void Remap_screen_block(int x, int y, int w, int h, const byte* table);
// Copies the w x h picture block at (Scroll_x, Scroll_y) to screen (0, 0).
void Display_picture_block(int w, int h, int picture_width);
// The display hook, switched by the view (normal or magnifier variant).
extern void (*Display_picture_pixel)(int x, int y, byte c);
void Display_brush_color(int x, int y, int bx, int by, int w, int h, byte transparent, int brush_width);
void Display_brush_mono(int x, int y, int bx, int by, int w, int h, byte transparent, byte c, int brush_width);
void Clear_brush(int x, int y, int w, int h, int picture_width);
void Display_zoomed_picture(int w, int h, int picture_width, byte* line_buffer);
// The zoomed brush primitives: (x, y) is the screen point of the block's
// top-left cell in the magnified view, w x h are brush (or picture) pixels;
// each source row is widened Zoom_factor times onto Zoom_factor screen rows
// until `rows` screen rows are written.  Clear_brush_zoomed reads the
// picture pixels shown in those cells (from Magnifier_offset_x/y).
void Display_brush_color_zoomed(int x, int y, int bx, int by, int w, int h, byte transparent, int brush_width,
                                int rows);
void Display_brush_mono_zoomed(int x, int y, int bx, int by, int w, int h, byte transparent, byte c, int brush_width,
                               int rows);
void Clear_brush_zoomed(int x, int y, int w, int h, int picture_width, int rows);
// Every primitive clips to the screen: nothing outside it is read or written
// (Get_screen_pixel answers 0 there).

// The screen through Palette_32 as red, green, blue triplets, row-major
// (Screen_width x Screen_height); false before the screen exists.
bool Screen_rgb(std::vector<unsigned char>* rgb);

// ---------------------------------------------------------------- video modes
struct Video_mode {
  int32_t Width;
  int32_t Height;
  byte Kind;                 // 0 MCGA, 1 ModeX, 2 VESA, 3 XVESA
  int32_t Scale_x, Scale_y;  // kept, never applied
  char Ratio[5];             // pixel aspect label, e.g. "1.00"
  int32_t Refresh;
  int32_t Mode_number;
  byte State;  // low 2 bits the user's rating; bit 7 = not offered
};
enum { VIDEO_MODE_COUNT = 61, VIDEO_MODE_640_480 = 53, VIDEO_MODE_320_200 = 0 };
extern Video_mode Video_modes[VIDEO_MODE_COUNT];
extern int Current_video_mode;  // -1 before the first mode is set
extern bool Display_full_screen;
extern bool Display_ready;

// Fills the 61 rows, then Mark_offered_modes.
void Build_video_modes();
// Bit 7 of State set for the rows larger than the desktop, cleared for the others.
void Mark_offered_modes();
// Sets row `row` (see the mode-switch rules); the same row again only resets
// the view (display hook, scroll, magnifier layout, limits).  A new screen
// opens full screen when the FullScreen setting says so.
void Set_video_mode(int row);
// Counts the video modes set (a new screen each), for whoever lays itself
// out by the screen.
extern int Video_mode_changes;
// Grows Line_buffer to at least `size` bytes; false when memory is short.
bool Ensure_line_buffer(int size);
// Shut-down: closes the display, frees Screen_buffer and Line_buffer.
void Close_screen();
// Alt+Enter, maximise, or a change of the FullScreen setting.
void Toggle_full_screen();
void Set_window_title(const char* file_name);
