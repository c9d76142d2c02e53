/*
 * Turns the main page's colour cycling into frames and hands them to the GIF writer with one full
 * picture. The picture is enlarged at most once, while each frame carries a rectangle, a delay and
 * its colours, the rectangle scaled by the same factor.
 */
#include "files/cycle_gif.h"

#include <cstring>
#include <vector>

#include "core/state.h"
#include "files/format.h"
#include "files/formats/gif.h"
#include "palette/cycle_animation.h"
#include "palette/cycling.h"

bool Save_cycle_animation(const char* path, double seconds, int scale, bool* still) {
  *still = !Any_active_range(Main_page.Cycles);
  if (scale < 1 || scale > 16 || !Main_page.Pixels) return false;
  // Widening before the multiplication keeps the true size for the 65535 test: 5000 pixels at
  // scale 16 make 80000 and are refused.
  const int64_t width = (int64_t)Main_page.Width * scale, height = (int64_t)Main_page.Height * scale;
  if (width < 1 || height < 1 || width > 65535 || height > 65535) return false;
  std::vector<Cycle_frame> frames = Cycle_animation(Main_page.Pixels, Main_page.Width, Main_page.Height,
                                                    Main_page.Palette, Main_page.Cycles, seconds);
  std::vector<byte> pixels;
  const byte* source = Main_page.Pixels;
  if (scale > 1) {
    try {
      pixels.resize((size_t)(width * height));
    } catch (...) { return false; }
    Enlarge_pixels(Main_page.Pixels, Main_page.Width, Main_page.Height, scale, pixels.data());
    source = pixels.data();
  }
  std::vector<Gif_frame> out;
  for (const Cycle_frame& f : frames)
    out.push_back({f.Left * scale, f.Top * scale, f.Width * scale, f.Height * scale, f.Delay, f.Colors});
  return Write_gif_animation(path, (int)width, (int)height, source, Saving_transparent(), out.data(), (int)out.size());
}
