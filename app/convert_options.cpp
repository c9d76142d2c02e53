/*
 * Parses the options that alter a picture during conversion and applies them around each load. The
 * parsed values sit in one shared record; the colours to remap onto are read once by
 * Begin_convert_options and kept here for every input. True-colour pictures meet those colours
 * during the load, through the True_color_reduction slot, and indexed ones afterwards in
 * Apply_convert_options. A flag passed between the two keeps a picture from being remapped twice.
 * Begin must follow the default settings, and End puts the usual reduction back.
 */
#include "app/convert_options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/settings.h"
#include "core/state.h"
#include "files/cycle_gif.h"
#include "files/format.h"
#include "history/backup.h"
#include "palette/color_depth.h"
#include "palette/cycle_animation.h"
#include "palette/reduction.h"
#include "palette/remap.h"

Convert_option_record Convert_options;

// The values follow the record's field order. Dither uses -1 and Transparent -2 for "not given",
// because 0 and, for Transparent, -1 are real choices.
void Reset_convert_options() { Convert_options = {std::string(), -1, 0, -2, 1, 0}; }

bool Whole_number(const char* text, long low, long high, long* value) {
  char* end = nullptr;
  long v = strtol(text, &end, 10);
  // "12x" fails because the parse stops at the x. strtol clamps an overflowing number to the
  // limits of long, which the range test refuses as long as low and high lie inside them.
  if (!text[0] || *end || v < low || v > high) return false;
  *value = v;
  return true;
}

int Take_convert_option(int argc, char** argv, int* i, std::string* problem) {
  std::string option = argv[*i];
  static const char* const with_value[] = {"--palette",     "--dither", "--palette-bits",
                                           "--transparent", "--scale",  "--cycle"};
  bool ours = false;
  for (const char* o : with_value) ours = ours || option == o;
  if (!ours) return 0;
  if (*i + 1 >= argc) {
    *problem = option + " needs a value";
    return -1;
  }
  // Moves the caller's index onto the value, so its loop steps past both words.
  const char* value = argv[++*i];
  long n;
  if (option == "--palette") {
    Convert_options.Palette_path = value;
  } else if (option == "--dither") {
    if (strcmp(value, "fs") == 0) Convert_options.Dither = 1;
    else if (strcmp(value, "none") == 0) Convert_options.Dither = 0;
    else return *problem = "--dither takes fs or none", -1;
  } else if (option == "--palette-bits") {
    // The comma expression stores the message first, then returns -1.
    if (!Whole_number(value, 1, 8, &n)) return *problem = "--palette-bits takes 1 to 8", -1;
    Convert_options.Palette_bits = (int)n;
  } else if (option == "--transparent") {
    if (strcmp(value, "none") == 0) Convert_options.Transparent = -1;
    else if (Whole_number(value, 0, 255, &n)) Convert_options.Transparent = (int)n;
    else return *problem = "--transparent takes an index 0 to 255 or none", -1;
  } else if (option == "--scale") {
    if (!Whole_number(value, 1, 16, &n)) return *problem = "--scale takes 1 to 16", -1;
    Convert_options.Scale = (int)n;
  } else {
    char* end = nullptr;
    double s = strtod(value, &end);
    // Written as !(s > 0) so that NaN is refused too; infinity fails the upper limit.
    if (!value[0] || *end || !(s > 0) || s > CYCLE_ANIMATION_MOST_SECONDS)
      return *problem = "--cycle takes a number of seconds above 0, at most 600", -1;
    Convert_options.Cycle_seconds = s;
  }
  return 1;
}

// ---------------------------------------------------------------- the remap
static Rgb Given_colors[256];
static int Given_count = 0;
static int Given_transparent = -1;
static bool Reduced_onto_given = false;

// True colour is reduced onto the given colours, diffused unless told otherwise.
static int Reduce_onto_given(byte* destination, byte* rgb, int width, int height, Palette palette) {
  // Only the first Given_count entries are replaced, and the remap is confined to them.
  memcpy(palette, Given_colors, (size_t)Given_count * sizeof(Rgb));
  Reduced_onto_given = true;
  // Dither -1 diffuses here, while Apply_convert_options needs an explicit 1. Success becomes 0
  // and failure 1.
  return Remap_rgb(rgb, width, height, palette, 0, Given_count - 1, Convert_options.Dither != 0, destination) ? 0 : 1;
}

bool Begin_convert_options(std::string* reason) {
  Reduced_onto_given = false;
  Given_count = 0;
  // Set before the early return, so the depth counts without a palette too.
  if (Convert_options.Palette_bits) Settings.Bits_per_channel = Convert_options.Palette_bits;
  if (Convert_options.Palette_path.empty()) return true;
  bool more = false;
  if (!Read_palette_file(Convert_options.Palette_path.c_str(), Given_colors, &Given_count, &Given_transparent, &more) ||
      Given_count < 1) {
    *reason = Convert_options.Palette_path + ": " + (File_problem.empty() ? "no colours could be read" : File_problem);
    return false;
  }
  // The palette was read, so a remaining problem is only a warning.
  if (!File_problem.empty())
    fprintf(stderr, "vemra: %s: %s\n", Convert_options.Palette_path.c_str(), File_problem.c_str());
  if (more)
    fprintf(stderr, "vemra: %s: more than 256 colours, the first 256 taken\n", Convert_options.Palette_path.c_str());
  // Snapped before any remap, so nearest colours are sought among those the depth allows.
  Snap_palette(Given_colors, 0, Given_count - 1, Palette_bits());
  True_color_reduction = Reduce_onto_given;
  return true;
}

void End_convert_options() { True_color_reduction = Reduce_true_color; }

static bool Enlarge_page(int scale, std::string* reason) {
  const int64_t width = (int64_t)Main_page.Width * scale, height = (int64_t)Main_page.Height * scale;
  // Each side is tested before the product, which therefore fits in 64 bits. A 40000 x 40000
  // picture at scale 2 would need 6.4 billion pixels, above the 2^31 limit, and is refused.
  if (width > 0x7FFFFFFF / 2 || height > 0x7FFFFFFF / 2 || width * height > ((int64_t)1 << 31)) {
    *reason = "too large once enlarged";
    return false;
  }
  // Pixels and size are saved first, since the page is made anew at the larger size before the old
  // pixels are enlarged into it.
  std::vector<byte> was(Main_page.Pixels, Main_page.Pixels + (size_t)Main_page.Width * Main_page.Height);
  const int old_width = Main_page.Width, old_height = Main_page.Height;
  if (!New_main_page((int)width, (int)height)) {
    *reason = "not enough memory for the enlarged picture";
    return false;
  }
  Enlarge_pixels(was.data(), old_width, old_height, scale, Main_page.Pixels);
  return true;
}

bool Apply_convert_options(bool has_picture, std::string* reason) {
  bool reduced = Reduced_onto_given;
  Reduced_onto_given = false;
  if (has_picture && Given_count > 0) {
    if (!reduced) {
      Palette target;
      // Starting from the page's own palette keeps the entries past the given ones: with 16 given
      // colours, 16 to 255 stay as loaded.
      memcpy(target, Main_page.Palette, sizeof target);
      memcpy(target, Given_colors, (size_t)Given_count * sizeof(Rgb));
      if (!Remap_indexed(Main_page.Pixels, Main_page.Width, Main_page.Height, Main_page.Palette, target, 0,
                         Given_count - 1, Convert_options.Dither == 1, Main_page.Pixels)) {
        *reason = "not enough memory for the remap";
        return false;
      }
      // Copied only now, because the remap reads the old palette as its source.
      memcpy(Main_page.Palette, target, sizeof target);
    }
    // The old transparent index means another colour now: the palette's counts.
    Main_page.Has_transparent = Given_transparent >= 0;
    Main_page.Transparent_color = (byte)(Given_transparent >= 0 ? Given_transparent : 0);
  }
  // Comes after the palette's transparency, so an explicit option wins; -2 changes nothing.
  if (Convert_options.Transparent != -2) {
    Main_page.Has_transparent = Convert_options.Transparent >= 0;
    Main_page.Transparent_color = (byte)(Convert_options.Transparent >= 0 ? Convert_options.Transparent : 0);
  }
  // With --cycle the animation writer gets the scale itself; enlarging here as well would turn 3
  // into 9.
  if (has_picture && Convert_options.Scale > 1 && Convert_options.Cycle_seconds <= 0)
    return Enlarge_page(Convert_options.Scale, reason);
  return true;
}

int Write_cycle_output(const std::string& input, const std::string& output, std::string* reason) {
  bool still = false;
  if (!Save_cycle_animation(output.c_str(), Convert_options.Cycle_seconds, Convert_options.Scale, &still)) {
    *reason = "could not write the animation " + output;
    return 1;
  }
  // A picture without active cycling is still written, so this is a note and the status stays 0.
  if (still) fprintf(stderr, "vemra: %s: no active cycling range; %s holds one frame\n", input.c_str(), output.c_str());
  return 0;
}
