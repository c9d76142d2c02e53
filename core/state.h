// Program-wide state: the picture pages, colours, user brush, input snapshot
// and operation state.  Read and written directly by every subsystem; the
// behaviour built on it belongs to the units named beside each item.
#pragma once
#include <cstdint>
#include "platform/keys.h"

typedef uint8_t byte;

struct Rgb {
  byte R, G, B;
};
// 256 entries, 768 bytes, entry after entry, red first.
typedef Rgb Palette[256];
static_assert(sizeof(Palette) == 768, "palette must be 768 packed bytes");

enum { COMMENT_SIZE = 33, PATH_SIZE = 260 };

// One colour-cycling range of a picture: the displayed colours of
// First..Last rotate by one place at every step.  A range with First >= Last
// cycles nothing.
enum { CYCLE_RANGE_COUNT = 16 };
// Rate unit of the picture files that carry ranges: 16384 is 60 steps a second.
enum { CYCLE_RATE_60_STEPS = 16384 };
struct Cycle_range {
  byte First, Last;
  uint16_t Rate;  // steps a second = Rate x 60 / 16384
  bool Reverse;   // colours move towards lower indexes
  bool Active;
};

// One header per picture, copied whole between a page and its backups.
struct Page {
  byte* Pixels;  // Width x Height bytes, row-major, top row first
  int32_t Width;
  int32_t Height;
  ::Palette Palette;
  char Comment[COMMENT_SIZE];  // at most 32 characters and a zero byte
  char Directory[PATH_SIZE];   // zero-terminated
  char File_name[PATH_SIZE];   // zero-terminated, no directory
  byte File_format;            // 1-based index into Format_table, 13 = PNG
  // Slots with First >= Last are unused; a new picture has all zero.
  Cycle_range Cycles[CYCLE_RANGE_COUNT];
  // The colour index that files with transparency show as transparent;
  // a new picture has none.
  bool Has_transparent;
  byte Transparent_color;
};

// A blank header: no pixels, zero sizes, all-zero texts and palette, PNG.
void Blank_page(Page* page);

// Memory a page is charged in every memory check.
inline int64_t Page_cost(int64_t width, int64_t height) { return width * height + 1342; }

extern Page Main_page;   // the picture every tool edits
extern Page Spare_page;  // the second picture
extern bool Main_modified;
extern bool Spare_modified;

// Colours (palette indexes).
extern byte Fore_color;  // 15 at start
extern byte Back_color;  // 0 at start; also the user brush's transparent colour

// The user brush.
extern byte* Brush;
extern int Brush_width, Brush_height;
extern int Brush_offset_x, Brush_offset_y;

// Input snapshot, published once per turn by Poll_input.
extern int Mouse_x, Mouse_y;            // screen pixels
extern int Mouse_buttons;               // bit 0 left, bit 1 right
extern int Paintbrush_x, Paintbrush_y;  // picture point under the mouse
extern int Key;                         // key code taken this turn, 0 for none

extern bool Quit_requested;

// Directory of the program's data files, ending with "/": the executable's,
// or "../share/vemra/" beside it in an installation.
extern char Program_directory_path[PATH_SIZE];

// Copies at most size-1 bytes and always terminates.
void Copy_text(char* dest, const char* src, int size);
// The width x height pixels of `from` enlarged `scale` times into `to`
// (width * scale by height * scale): each pixel a square block.
void Enlarge_pixels(const byte* from, int width, int height, int scale, byte* to);
