// The format registry and the pixel transport between files and pictures:
// the thirteen formats in their fixed order, the result of the last file
// operation, the pixel sinks and sources the loaders and savers go through,
// and the two generic operations that load and save a picture file.
#pragma once
#include <cstdint>
#include <string>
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
  FORMAT_JASC,  // the palette files of files/formats/text_palettes.h
  FORMAT_GPL,
  FORMAT_HEX,
  FORMAT_TXT,
  FORMAT_ACT,
  FORMAT_COUNT = FORMAT_ACT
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

// The row of format `number` (1..FORMAT_COUNT); null for 0 and anything out of range.
const Format_entry* Format_of(int number);
// The extension a file of the format gets by default: the first of its
// Extensions ("pal" for JASC, whose Name is not an extension); empty for none.
std::string Format_extension(int number);

// Test, load and save of a format that is not built yet: each sets File_error 1.
void Reject_test(const char* path);
void Reject_load(const char* path);
void Reject_save(const char* path);

// ---------------------------------------------------------------- results and file context
// Result of the last test, load or save: 0 success, 1 failed with nothing
// changed, 2 damaged (data loaded as far as it went), 3 no memory for the brush.
extern int File_error;

// A loader's refusal in one line: File_error 1, and File_problem (below)
// the cause from a printf-style text ("declared size 4000 x 4000 larger
// than the data", "unsupported compression 4 (JPEG) for 8 bits a pixel",
// "damaged header field: ...").
void Refuse_load(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The picture (or brush) of the last load was made: what a damaged load
// read before the damage is there to be seen.
extern bool Load_made_picture;

// After a load of a true-colour file reduced to the palette: how many
// colours the picture uses; 0 after any other load.
extern int Reduced_colors;

// What was wrong with the file last loaded, in words, when its loader can
// say better than File_error ("line 7: not a colour"); empty otherwise.
// The failure reports use it as their reason.
extern std::string File_problem;

// Palette files.  A loader of a palette file sets Loaded_palette_colors to
// the number of entries it defined (256 unless it says otherwise); a load
// into the page keeps it in Palette_file_colors, which a picture load sets
// to 0.  The palette savers write entries 0 to Palette_entries_to_save() - 1:
// Palette_entries_wanted when it is set (1..256), else up to the highest
// index the pixels being saved use, and at least Palette_file_colors.
extern int Loaded_palette_colors;
extern int Palette_file_colors;
extern int Palette_entries_wanted;
int Palette_entries_to_save();

// Transparency read from a file: -1 for none, else the index.  Loaders call
// Set_loaded_transparent once they know it; the page takes it when the
// load is bound for the picture.  Reset to -1 by every Load_picture_file.
extern int Loaded_transparent;
void Set_loaded_transparent(int index);
// The index the savers write as transparent: Main_page's, -1 for none.
int Saving_transparent();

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

// How Load_picture_file turns a true-colour load into indexes and a
// palette: Reduce_true_color's contract (0 success, 1 failure).  A slot, so
// that the command line can reduce onto a palette it was given.
extern int (*True_color_reduction)(byte* destination, byte* rgb, int width, int height, Palette palette);

// ---------------------------------------------------------------- generic operations
// Finds the format of the file (the filter's format first, then table order)
// and loads it.  `path` null: the path Build_file_path gives.  With
// `update_page`, Main_modified and File_format follow the load.  Returns File_error.
int Load_picture_file(const char* path, bool update_page);
// Saves the picture (from_picture) or the brush in Main_page.File_format.
// `path` null: Build_file_path's saving form.  Atomic: a failure leaves any
// old file untouched and shows the "Error" box.  Returns File_error.
int Save_picture_file(const char* path, bool from_picture);

// The first format in table order whose test accepts the file; 0 for none.
int Detect_file_format(const char* path);

// Any file as a palette: a palette file's colours (entries 0 to N - 1 and
// its transparent index), or a picture's colours (Collect_picture_colors,
// no transparency).  Nothing of the page changes; the display may show the
// loaded colours.  False (File_error, File_problem) when nothing could be
// taken; File_error 2 with File_problem when part of it could.
bool Read_palette_file(const char* path, Rgb colors[256], int* count, int* transparent, bool* more);

// The colours of a picture file used as a palette: its distinct colours in
// reading order (rows top to bottom, each left to right), at most 256, into
// `colors` and `count`.  Nothing of the page changes.  False (and
// File_error, File_problem) when the file cannot be loaded or holds no
// pixel; `more` tells that it held more than 256 colours.
bool Collect_picture_colors(const char* path, Rgb colors[256], int* count, bool* more);
