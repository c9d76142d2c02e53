// The format registry and the pixel transport between files and pictures:
// the thirteen formats in their fixed order, the result of the last file
// operation, the pixel sinks and sources the loaders and savers go through,
// and the two generic operations that load and save a picture file.
#pragma once
#include <cstdint>
#include "core/state.h"

// ---------------------------------------------------------------- registry
enum Format_number {
  FORMAT_NONE = 0,  // never a format; as a filter value: all formats ("*.*")
  FORMAT_PKM = 1,
  FORMAT_LBM,
  FORMAT_GIF,
  FORMAT_BMP,
  FORMAT_PCX,
  FORMAT_IMG,
  FORMAT_SCX,
  FORMAT_PI1,
  FORMAT_PC1,
  FORMAT_CEL,
  FORMAT_KCF,
  FORMAT_PAL,
  FORMAT_PNG,
  FORMAT_COUNT = FORMAT_PNG
};

// Added to the format number given to Prepare_picture when the loader will
// deliver red, green, blue triplets through Rgb_sink.
enum { TRUE_COLOR = 256 };

struct Format_entry {
  const char* Name;        // three characters: shown in the selector, default extension
  const char* Extensions;  // lower-case patterns the selector's filter accepts, space-separated ('?' any letter)
  // Each routine sets File_error: Test 0 when the file is of this format,
  // else 1; Load and Save as the transport contract below says.
  void (*Test)(const char* path);
  void (*Load)(const char* path);
  void (*Save)(const char* path);
  bool Has_picture;  // false for the palette-only formats (KCF, PAL)
  bool Has_comment;  // the format carries Main_page.Comment
};

// Row i holds format number i + 1; use Format_of to index by number.
extern const Format_entry Format_table[FORMAT_COUNT];

// The row of format `number` (1..13); null for 0 and anything out of range.
const Format_entry* Format_of(int number);

// Test, load and save of a format that is not built yet: each sets File_error 1.
void Reject_test(const char* path);
void Reject_load(const char* path);
void Reject_save(const char* path);

// ---------------------------------------------------------------- results and file context
// Result of the last test, load or save: 0 success, 1 failed with nothing
// changed, 2 damaged (data loaded as far as it went), 3 no memory for the brush.
extern int File_error;

// After a load of a true-colour file reduced to the palette: how many
// colours the picture uses; 0 after any other load.
extern int Reduced_colors;

// The format chosen in the file selector's list (0 = all formats).
extern byte Format_filter;
// Screen size stored in the file last loaded; 0 when the file stores none.
extern int32_t File_screen_width, File_screen_height;

// ---------------------------------------------------------------- sinks and sources
typedef void (*Pixel_sink_routine)(int x, int y, byte color);
typedef void (*Rgb_sink_routine)(int x, int y, byte red, byte green, byte blue);
typedef byte (*Pixel_source_routine)(int x, int y);

// The current callbacks (exactly one of each kind is current).  Coordinates
// given to a sink may lie outside the picture: sinks clip.
extern Pixel_sink_routine Pixel_sink;      // Picture_sink at start and between commands
extern Rgb_sink_routine Rgb_sink;          // chosen by Prepare_picture for true-colour loads
extern Pixel_source_routine Pixel_source;  // chosen by Save_picture_file

// Stores into Main_page.Pixels, ignoring points outside Main_page's size.
void Picture_sink(int x, int y, byte color);
// Stores into Brush, ignoring points outside Brush_width x Brush_height.
void Brush_sink(int x, int y, byte color);
// Stores into Rgb_buffer at 3*(y*Width+x), ignoring points outside Main_page's size.
void Rgb_buffer_sink(int x, int y, byte red, byte green, byte blue);
// Converts to the 3-3-2 index and hands it to Upper_hooks.Preview_sink.
void Rgb_preview_sink(int x, int y, byte red, byte green, byte blue);
byte Picture_source(int x, int y);  // Main_page.Pixels[y*Width+x]
byte Brush_source(int x, int y);    // Brush[y*Brush_width+x]

// The file selector's preview: the selector fills Upper_hooks.Preview_sink
// and Preview_prepare before it installs the sink as Pixel_sink; while
// Pixel_sink is that sink, loads count as previews: Prepare_picture calls
// Preview_prepare instead of allocating, and no "Error" box is shown for
// unrecognised files.
// True while a preview load is running (Pixel_sink is the selector's sink).
bool Loading_preview();

// ---------------------------------------------------------------- true-colour buffer
// Width x Height x 3 bytes (red first) for a true-colour load bound for the
// picture or the brush; lives only inside one Load_picture_file.
extern byte* Rgb_buffer;
extern bool Rgb_buffer_used;  // set by Prepare_picture when it allocated Rgb_buffer

// ---------------------------------------------------------------- loader services
// Makes room for a width x height picture in whatever the current sink fills
// (new main page, brush buffer, or the preview) and, with TRUE_COLOR in
// `format`, installs the right Rgb_sink; sets File_error (0, 1 or 3).
void Prepare_picture(int width, int height, int64_t file_size, int format);
// The current sink's destination starts cleared to colour 0 after
// Prepare_picture (the main page and the brush), so that blank parts of a
// picture need not be sent pixel by pixel.
bool Sink_starts_blank();
// During a preview: re-derives the interface colours for the new palette; otherwise nothing.
void Palette_loaded();
// Uploads Main_page.Palette to the display and calls Palette_loaded: what
// every loader does right after storing a palette.
void Show_loaded_palette();
// The Clear_palette setting: blacken the palette before loading a file that
// defines fewer than 256 colours.
bool Clear_palette_on();
// Sets all 256 entries of Main_page.Palette to black when Clear_palette_on().
void Clear_palette_if_set();
// A loader's temporary buffer of `bytes` could be had now (decoded rows of
// a file whose header announces a larger picture than memory holds are refused).
bool Can_hold_temporary(int64_t bytes);
// The program's screen size at the time of saving (stored by PKM).
int Saving_screen_width();
int Saving_screen_height();

// ---------------------------------------------------------------- generic operations
// Finds the format of the file (the filter's format first, then table order)
// and loads it.  `path` null: the path Build_file_path gives.  With
// `update_page`, Main_modified and File_format follow the load.  Returns File_error.
int Load_picture_file(const char* path, bool update_page);
// Saves the picture (from_picture) or the brush in Main_page.File_format.
// `path` null: Build_file_path's saving form.  Atomic: a failure leaves any
// old file untouched and shows the "Error" box.  Returns File_error.
int Save_picture_file(const char* path, bool from_picture);

