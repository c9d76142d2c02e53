#include "files/format.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/settings.h"
#include "display/screen.h"
#include "files/file_io.h"
#include "files/formats/pkm.h"
#include "files/formats/gif.h"
#include "files/formats/png.h"
#include "files/formats/lbm.h"
#include "files/formats/bmp.h"
#include "files/formats/pcx.h"
#include "files/formats/img.h"
#include "files/formats/sc.h"
#include "files/formats/atari.h"
#include "files/formats/cel.h"
#include "files/formats/palette_files.h"
#include "files/formats/text_palettes.h"
#include "history/backup.h"
#include "palette/color_match.h"
#include "palette/color_depth.h"
#include "palette/reduction.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "display/hooks.h"

#include <algorithm>

// The sink of Collect_picture_colors.
void Collect_sink(int x, int y, byte color);
static void Report_failure(const char* verb, const char* path, int kind, const char* aftermath = nullptr);

// ---------------------------------------------------------------- registry
void Reject_test(const char*) { File_error = 1; }
void Reject_load(const char*) { File_error = 1; }
void Reject_save(const char*) { File_error = 1; }

// A format that lands replaces the three Reject_ routines of its row.
const Format_entry Format_table[FORMAT_COUNT] = {
    /* FORMAT_PKM */ {"PKM", "pkm", Test_pkm, Load_pkm, Save_pkm, true, true},
    /* FORMAT_LBM */ {"LBM", "lbm pbm", Test_lbm, Load_lbm, Save_lbm, true, false},
    /* FORMAT_GIF */ {"GIF", "gif", Test_gif, Load_gif, Save_gif, true, false},
    /* FORMAT_BMP */ {"BMP", "bmp", Test_bmp, Load_bmp, Save_bmp, true, false},
    /* FORMAT_PCX */ {"PCX", "pcx", Test_pcx, Load_pcx, Save_pcx, true, false},
    /* FORMAT_IMG */ {"IMG", "img", Test_img, Load_img, Save_img, true, false},
    /* FORMAT_SCX */ {"SC?", "sc?", Test_sc, Load_sc, Save_sc, true, false},
    /* FORMAT_PI1 */ {"PI1", "pi1", Test_pi1, Load_pi1, Save_pi1, true, false},
    /* FORMAT_PC1 */ {"PC1", "pc1", Test_pc1, Load_pc1, Save_pc1, true, false},
    /* FORMAT_CEL */ {"CEL", "cel", Test_cel, Load_cel, Save_cel, true, false},
    /* FORMAT_KCF */ {"KCF", "kcf", Test_kcf, Load_kcf, Save_kcf, false, false},
    /* FORMAT_PAL */ {"PAL", "pal", Test_pal, Load_pal, Save_pal, false, false},
    /* FORMAT_PNG */ {"PNG", "png", Test_png, Load_png, Save_png, true, true},
    /* FORMAT_JASC */ {"JAS", "pal", Test_jasc, Load_jasc, Save_jasc, false, false},
    /* FORMAT_GPL */ {"GPL", "gpl", Test_gpl, Load_gpl, Save_gpl, false, false},
    /* FORMAT_HEX */ {"HEX", "hex", Test_hex, Load_hex, Save_hex, false, false},
    /* FORMAT_TXT */ {"TXT", "txt", Test_txt, Load_txt, Save_txt, false, false},
    /* FORMAT_ACT */ {"ACT", "act", Test_act, Load_act, Save_act, false, false},
};
static_assert(sizeof(Format_table) / sizeof(Format_table[0]) == FORMAT_COUNT, "one row per format");

const Format_entry* Format_of(int number) {
  if (number < 1 || number > FORMAT_COUNT) return nullptr;
  return &Format_table[number - 1];
}

std::string Format_extension(int number) {
  const Format_entry* f = Format_of(number);
  if (!f) return std::string();
  std::string patterns = f->Extensions;
  return patterns.substr(0, patterns.find(' '));
}

// ---------------------------------------------------------------- state
int File_error = 0;
bool Load_made_picture;

void Refuse_load(const char* format, ...) {
  File_error = 1;
  char text[160];
  va_list arguments;
  va_start(arguments, format);
  vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  File_problem = text;
}
byte Format_filter = 0;
int32_t File_screen_width = 0, File_screen_height = 0;

Pixel_sink_routine Pixel_sink = Picture_sink;
Rgb_sink_routine Rgb_sink = Rgb_buffer_sink;
Pixel_source_routine Pixel_source = Picture_source;

byte* Rgb_buffer = nullptr;
bool Rgb_buffer_used = false;
// The size Rgb_buffer was allocated for; the sink never writes past it even
// if a loader changes Main_page's size afterwards.
static int64_t Rgb_buffer_width = 0, Rgb_buffer_height = 0;

bool Loading_preview() { return Upper_hooks.Preview_sink && Pixel_sink == Upper_hooks.Preview_sink; }

// ---------------------------------------------------------------- sinks and sources
void Picture_sink(int x, int y, byte color) {
  if (x < 0 || y < 0 || x >= Main_page.Width || y >= Main_page.Height || !Main_page.Pixels) return;
  Main_page.Pixels[(int64_t)y * Main_page.Width + x] = color;
}

void Brush_sink(int x, int y, byte color) {
  if (x < 0 || y < 0 || x >= Brush_width || y >= Brush_height || !Brush) return;
  Brush[(int64_t)y * Brush_width + x] = color;
}

void Rgb_buffer_sink(int x, int y, byte red, byte green, byte blue) {
  if (x < 0 || y < 0 || x >= Main_page.Width || y >= Main_page.Height || !Rgb_buffer) return;
  if (x >= Rgb_buffer_width || y >= Rgb_buffer_height) return;
  byte* p = Rgb_buffer + 3 * ((int64_t)y * Rgb_buffer_width + x);
  p[0] = red;
  p[1] = green;
  p[2] = blue;
}

void Rgb_preview_sink(int x, int y, byte red, byte green, byte blue) {
  if (Upper_hooks.Preview_sink) Upper_hooks.Preview_sink(x, y, (byte)((red & 224) | ((green >> 5) << 2) | (blue >> 6)));
}

byte Picture_source(int x, int y) { return Main_page.Pixels[(int64_t)y * Main_page.Width + x]; }
byte Brush_source(int x, int y) { return Brush[(int64_t)y * Brush_width + x]; }

// ---------------------------------------------------------------- loader services
static void Release_rgb_buffer() {
  free(Rgb_buffer);
  Rgb_buffer = nullptr;
  Rgb_buffer_width = Rgb_buffer_height = 0;
}

static bool Allocate_rgb_buffer(int width, int height) {
  Release_rgb_buffer();
  int64_t bytes = (int64_t)width * height * 3;
  Rgb_buffer = Allocate_with_discard(bytes);
  if (!Rgb_buffer) return false;
  memset(Rgb_buffer, 0, (size_t)bytes);
  Rgb_buffer_width = width;
  Rgb_buffer_height = height;
  return true;
}

int Reduced_colors = 0;
int (*True_color_reduction)(byte*, byte*, int, int, Palette) = Reduce_true_color;
std::string File_problem;
int Loaded_palette_colors = 256;
int Palette_file_colors = 0;
int Palette_entries_wanted = 0;
int Loaded_transparent = -1;

void Set_loaded_transparent(int index) {
  Loaded_transparent = index >= 0 && index <= 255 ? index : -1;
  if (Pixel_sink != Picture_sink) return;
  Main_page.Has_transparent = Loaded_transparent >= 0;
  Main_page.Transparent_color = (byte)(Loaded_transparent >= 0 ? Loaded_transparent : 0);
}

int Saving_transparent() { return Main_page.Has_transparent ? Main_page.Transparent_color : -1; }

int Palette_entries_to_save() {
  if (Palette_entries_wanted >= 1 && Palette_entries_wanted <= 256) return Palette_entries_wanted;
  int highest = 0;
  if (Main_page.Width > 0 && Main_page.Height > 0 && (Pixel_source != Picture_source || Main_page.Pixels))
    for (int y = 0; y < Main_page.Height && highest < 255; y++)
      for (int x = 0; x < Main_page.Width; x++) {
        int c = Pixel_source(x, y);
        if (c > highest) highest = c;
      }
  int count = highest + 1;
  return Palette_file_colors > count ? (Palette_file_colors > 256 ? 256 : Palette_file_colors) : count;
}

// ---------------------------------------------------------------- a picture as a palette
// The first place in reading order of every colour met, while
// Collect_picture_colors loads; a picture of millions of colours keeps
// only the first of them that the tracking can hold.
enum { COLLECT_MOST_TRACKED = 1 << 16 };
static struct {
  int64_t Width, Height;
  std::unordered_map<uint32_t, int64_t> First_place;
  bool Prepared;
} Collected;

static void Collect_rgb_sink(int x, int y, byte red, byte green, byte blue);

static void Start_collecting(int width, int height, bool true_color) {
  Collected.Width = width;
  Collected.Height = height;
  Collected.First_place.clear();
  Collected.Prepared = true;
  if (true_color) Rgb_sink = Collect_rgb_sink;
}

static void Collect_rgb_sink(int x, int y, byte red, byte green, byte blue) {
  if (x < 0 || y < 0 || x >= Collected.Width || y >= Collected.Height) return;
  uint32_t key = (uint32_t)red << 16 | (uint32_t)green << 8 | blue;
  int64_t place = (int64_t)y * Collected.Width + x;
  auto found = Collected.First_place.find(key);
  if (found != Collected.First_place.end()) {
    if (place < found->second) found->second = place;
  } else if (Collected.First_place.size() < COLLECT_MOST_TRACKED) {
    Collected.First_place.emplace(key, place);
  }
}

void Collect_sink(int x, int y, byte color) {
  const Rgb& c = Main_page.Palette[color];
  Collect_rgb_sink(x, y, c.R, c.G, c.B);
}

int Detect_file_format(const char* path) {
  for (int n = 1; n <= FORMAT_COUNT; n++) {
    Format_of(n)->Test(path);
    if (File_error == 0) return n;
  }
  return 0;
}

bool Read_palette_file(const char* path, Rgb colors[256], int* count, int* transparent, bool* more) {
  *count = 0;
  *transparent = -1;
  *more = false;
  File_problem.clear();
  int format = Detect_file_format(path);
  if (!format) {
    File_error = 1;
    File_problem = "not a palette or picture in any known format";
    if (Pixel_sink == Picture_sink) Report_failure("load", path, FAILURE_UNKNOWN_FORMAT);
    return false;
  }
  if (Format_of(format)->Has_picture) return Collect_picture_colors(path, colors, count, more);
  Page kept = Main_page;
  byte filter = Format_filter;
  Format_filter = (byte)format;
  Load_picture_file(path, false);
  Format_filter = filter;
  bool ok = File_error == 0 || File_error == 2;
  if (ok) {
    *count = Loaded_palette_colors;
    memcpy(colors, Main_page.Palette, (size_t)*count * sizeof(Rgb));
    *transparent = Loaded_transparent;
  }
  Main_page = kept;
  return ok;
}

bool Collect_picture_colors(const char* path, Rgb colors[256], int* count, bool* more) {
  *count = 0;
  *more = false;
  // The loaders write the size, the palette and the transparency of the
  // page whatever the sink: they are given back.
  Page kept = Main_page;
  int kept_transparent = Loaded_transparent;
  Pixel_sink_routine kept_sink = Pixel_sink;
  Collected.Prepared = false;
  Pixel_sink = Collect_sink;
  Load_picture_file(path, false);
  Pixel_sink = kept_sink;
  Rgb_sink = Rgb_buffer_sink;
  Main_page = kept;
  Loaded_transparent = kept_transparent;
  bool ok = Collected.Prepared && File_error != 1 && File_error != 3 && !Collected.First_place.empty();
  if (ok) {
    std::vector<std::pair<int64_t, uint32_t>> order;
    order.reserve(Collected.First_place.size());
    for (const auto& e : Collected.First_place) order.push_back({e.second, e.first});
    std::sort(order.begin(), order.end());
    *more = order.size() > 256;
    for (size_t i = 0; i < order.size() && i < 256; i++) {
      uint32_t key = order[i].second;
      colors[i] = Rgb{(byte)(key >> 16), (byte)(key >> 8), (byte)key};
    }
    *count = order.size() > 256 ? 256 : (int)order.size();
  } else if (File_error == 0 || File_error == 2) {
    File_error = 1;
    if (File_problem.empty()) File_problem = "no pixel in it";
    if (Pixel_sink == Picture_sink) Report_failure("load", path, FAILURE_UNSUPPORTED);
  }
  Collected.First_place.clear();
  Collected.Prepared = false;
  return ok;
}

// Prepare_picture refused the picture for want of memory (and said so).
static bool Memory_refused = false;

void Prepare_picture(int width, int height, int64_t file_size, int format) {
  File_error = 0;
  if (width < 1 || height < 1) {
    File_error = 1;
    return;
  }
  bool true_color = (format & TRUE_COLOR) != 0;
  if (Pixel_sink == Collect_sink) {
    Start_collecting(width, height, true_color);
    return;
  }
  if (Loading_preview()) {
    if (Upper_hooks.Preview_prepare) Upper_hooks.Preview_prepare(width, height, file_size, format);
  } else if (Pixel_sink == Picture_sink) {
    // The true-colour buffer comes first: when it cannot be had, the
    // previous page must still be the current one.
    if (true_color && !Allocate_rgb_buffer(width, height)) {
      Derive_menu_colors(Main_page.Palette);
      Upper_hooks.Out_of_memory_box();
      Memory_refused = true;
      File_error = 1;
      return;
    }
    if (!New_main_page(width, height)) {
      Release_rgb_buffer();
      Derive_menu_colors(Main_page.Palette);
      Upper_hooks.Out_of_memory_box();
      Memory_refused = true;
      File_error = 1;
      return;
    }
    Load_made_picture = true;
    // Cycling ranges and transparency come only from the file that carries them.
    memset(Main_page.Cycles, 0, sizeof Main_page.Cycles);
    Main_page.Has_transparent = false;
    if (true_color) {
      Rgb_sink = Rgb_buffer_sink;
      Rgb_buffer_used = true;
    }
    return;
  } else {
    // The brush and every other sink (the skin) load into the brush buffer.
    // A size that memory cannot hold is refused before anything is touched,
    // so a lying header cannot make the program allocate and clear gigabytes.
    if (!Can_hold_temporary((int64_t)width * height)) {
      File_error = 3;
      return;
    }
    // The brush is a malloc'd buffer (start-up allocates it so).
    free(Brush);
    Brush = (byte*)malloc((size_t)width * (size_t)height);
    if (!Brush) {
      Brush_width = Brush_height = 0;
      File_error = 3;
      return;
    }
    memset(Brush, 0, (size_t)width * (size_t)height);
    Brush_width = width;
    Brush_height = height;
    Load_made_picture = true;
  }
  if (!true_color) return;
  if (Loading_preview()) {
    Rgb_sink = Rgb_preview_sink;
    for (int i = 0; i < 256; i++) {
      Main_page.Palette[i].R = (byte)(((i >> 5) & 7) << 5);
      Main_page.Palette[i].G = (byte)(((i >> 2) & 7) << 5);
      Main_page.Palette[i].B = (byte)((i & 3) << 6);
    }
    Upload_palette(Main_page.Palette);
    Derive_menu_colors(Main_page.Palette);
    Upper_hooks.Window_colors_changed();
    return;
  }
  Rgb_sink = Rgb_buffer_sink;
  if (!Allocate_rgb_buffer(width, height)) {
    Derive_menu_colors(Main_page.Palette);
    Upper_hooks.Out_of_memory_box();
    File_error = 3;
    return;
  }
  Rgb_buffer_used = true;
}

bool Sink_starts_blank() { return Pixel_sink == Picture_sink || Pixel_sink == Brush_sink; }

void Palette_loaded() {
  if (!Loading_preview()) return;
  Derive_menu_colors(Main_page.Palette);
  Upper_hooks.Window_colors_changed();
}

void Show_loaded_palette() {
  Upload_palette(Main_page.Palette);
  Palette_loaded();
}

bool Clear_palette_on() { return Settings.Clear_palette != 0; }

void Clear_palette_if_set() {
  if (Clear_palette_on()) memset(Main_page.Palette, 0, sizeof(Main_page.Palette));
}

bool Can_hold_temporary(int64_t bytes) { return bytes >= 0 && bytes <= Available_memory() - 262144; }

int Saving_screen_width() { return Screen_width; }
int Saving_screen_height() { return Screen_height; }

// ---------------------------------------------------------------- generic operations
// "Cannot load NAME: reason" in the error window and on standard error.
static void Report_failure(const char* verb, const char* path, int kind, const char* aftermath) {
  std::string reason = kind != FAILURE_WRITE && !File_problem.empty() ? File_problem
                                                                      : File_failure_reason(kind, File_errno);
  std::string text = std::string("Cannot ") + verb + " " + Base_name(path) + ": " + reason;
  if (aftermath) text += std::string("; ") + aftermath;
  Error_box(text.c_str(), "Error");
}

// After a load that its format's test let through.  What was decoded stays
// (File_error 2 and 3): the user is told the rest is missing.  A file that
// could not be loaded at all holds impossible values or a variant the
// loader does not take, which the loader named; a refusal for memory was
// already told.
static void Report_load_failure(const char* path) {
  if (Loading_preview()) return;
  if (File_error == 1 && !Memory_refused) Report_failure("load", path, FAILURE_UNSUPPORTED);
  if (File_error == 2 && Load_made_picture) {
    // The loader's words, when it has some, say what the damage is.
    std::string text = Base_name(path) + ": damaged";
    if (Input_stop_offset >= 0) text += " after byte " + std::to_string((long long)Input_stop_offset);
    if (!File_problem.empty()) text += " (" + File_problem + ")";
    Error_box((text + "; what came before is shown").c_str(), "Error");
  } else if (File_error == 2) {
    Report_failure("load", path, FAILURE_DAMAGED);
  }
  if (File_error == 3) Report_failure("load", path, FAILURE_MEMORY);
}

// The true-colour buffer reduced into the picture or the brush; File_error
// 2 when that fails.
static void Reduce_rgb_buffer() {
  bool to_picture = Pixel_sink == Picture_sink;
  byte* dest = to_picture ? Main_page.Pixels : Brush;
  int w = to_picture ? Main_page.Width : Brush_width;
  int h = to_picture ? Main_page.Height : Brush_height;
  // The buffer holds Rgb_buffer_width x Rgb_buffer_height triplets; the
  // destination must be that size, or the reduction would read past it.
  if (!dest || w != Rgb_buffer_width || h != Rgb_buffer_height ||
      True_color_reduction(dest, Rgb_buffer, w, h, Main_page.Palette) != 0) {
    File_error = 2;
  } else {
    bool used[256] = {};
    for (size_t i = 0, n = (size_t)w * h; i < n; i++) used[dest[i]] = true;
    for (bool u : used) Reduced_colors += u;
  }
}

int Load_picture_file(const char* path, bool update_page) {
  char built[PATH_SIZE * 2];
  if (!path) {
    Build_file_path(built, sizeof(built), false);
    path = built;
  }
  File_error = 1;
  File_errno = 0;
  Reduced_colors = 0;
  File_problem.clear();
  Loaded_palette_colors = 256;
  Loaded_transparent = -1;
  Load_made_picture = false;
  int chosen = 0;
  if (const Format_entry* filter = Format_of(Format_filter)) {
    filter->Test(path);
    if (File_error == 0) chosen = Format_filter;
  }
  if (!chosen) chosen = Detect_file_format(path);
  if (!chosen) {
    if (!Loading_preview()) Report_failure("load", path, File_errno ? FAILURE_READ : FAILURE_UNKNOWN_FORMAT);
    File_error = 1;
    return 1;
  }
  Rgb_buffer_used = false;
  Release_rgb_buffer();
  Memory_refused = false;
  Format_of(chosen)->Load(path);
  // What a damaged true-colour file gave before the damage is reduced as a
  // whole file is, so that it shows.
  if (File_error == 2 && Rgb_buffer_used && Load_made_picture) Reduce_rgb_buffer();
  Report_load_failure(path);
  if (File_error > 0) {
    // The buffer dies with the load whatever happened.
    Release_rgb_buffer();
    Rgb_buffer_used = false;
    return File_error;
  }
  if (Rgb_buffer_used) Reduce_rgb_buffer();
  Release_rgb_buffer();
  Rgb_buffer_used = false;
  if (File_error == 2) Report_load_failure(path);
  // Colours loaded for the picture or the brush are those the chosen
  // hardware can show (not the skin's, nor a preview's).
  if (Pixel_sink == Picture_sink || Pixel_sink == Brush_sink) Snap_palette(Main_page.Palette, 0, 255, Palette_bits());
  if (update_page) {
    const Format_entry* format = Format_of(chosen);
    if (format->Has_picture) {
      Main_modified = false;
      if (Main_page.Width < 1) Main_page.Width = 1;
      if (Main_page.Height < 1) Main_page.Height = 1;
    } else {
      Main_modified = true;
    }
    Main_page.File_format = (byte)chosen;
    Palette_file_colors = format->Has_picture ? 0 : Loaded_palette_colors;
  }
  return File_error;
}

int Save_picture_file(const char* path, bool from_picture) {
  char built[PATH_SIZE * 2];
  if (!path) {
    Build_file_path(built, sizeof(built), true);
    path = built;
  }
  File_error = 1;
  Pixel_source = from_picture ? Picture_source : Brush_source;
  const Format_entry* format = Format_of(Main_page.File_format);
  Clear_write_failures();
  if (format) format->Save(path);
  // The savers write through Begin_output / End_output, which already left
  // any old file as it was when the save failed.
  if (File_error != 0) {
    File_error = 1;
    std::string aftermath = Last_write_aftermath();
    Report_failure("save", path, FAILURE_WRITE, aftermath.empty() ? nullptr : aftermath.c_str());
  } else if (from_picture && format->Has_picture) {
    Main_modified = false;
  }
  return File_error;
}
