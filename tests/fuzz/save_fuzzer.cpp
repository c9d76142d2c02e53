// The savers: the input after its first byte is loaded as a picture of any
// format; when it loads whole, it is saved in the format the first byte
// picks and loaded back, and then once more.  A save either fails leaving
// no file, or gives a file that loads; the second round trip gives the same
// page as the first, and a format that can hold any page gives back the
// page it was given on the first.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/state.h"
#include "files/file_io.h"
#include "files/format.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// What a load gave: the page's size, pixels and palette.
struct Snapshot {
  int Width = 0, Height = 0;
  std::vector<byte> Pixels;
  Palette Colors;
};

Snapshot Take() {
  Snapshot s;
  s.Width = Main_page.Width;
  s.Height = Main_page.Height;
  s.Pixels.assign(Main_page.Pixels, Main_page.Pixels + (size_t)Main_page.Width * Main_page.Height);
  memcpy(s.Colors, Main_page.Palette, sizeof s.Colors);
  return s;
}

// Says what differs, for the report of a failure.  `colors`: how many
// palette entries count.
bool Same(const Snapshot& a, const Snapshot& b, bool pixels, int colors = 256) {
  for (int i = 0; i < colors; i++)
    if (memcmp(&a.Colors[i], &b.Colors[i], sizeof(Rgb)) != 0) {
      fprintf(stderr, "fuzz: colour %d was %d,%d,%d, is %d,%d,%d\n", i, a.Colors[i].R, a.Colors[i].G, a.Colors[i].B,
              b.Colors[i].R, b.Colors[i].G, b.Colors[i].B);
      return false;
    }
  if (!pixels) return true;
  if (a.Width != b.Width || a.Height != b.Height) {
    fprintf(stderr, "fuzz: %d x %d became %d x %d\n", a.Width, a.Height, b.Width, b.Height);
    return false;
  }
  for (size_t i = 0; i < a.Pixels.size(); i++)
    if (a.Pixels[i] != b.Pixels[i]) {
      fprintf(stderr, "fuzz: pixel %zu was %d, is %d\n", i, a.Pixels[i], b.Pixels[i]);
      return false;
    }
  return true;
}

// The formats that keep any page they can save: 8-bit pixels of any size
// and 256 colours of 8 bits each (PKM keeps 6 bits a component; PNG keeps
// the colours up to the highest one the pixels use).
bool Keeps_any_page(int format) {
  return format == FORMAT_GIF || format == FORMAT_BMP || format == FORMAT_PCX || format == FORMAT_PNG;
}

int Colors_kept(int format, const Snapshot& page) {
  if (format != FORMAT_PNG) return 256;
  int highest = 0;
  for (byte p : page.Pixels) highest = p > highest ? p : highest;
  return highest + 1;
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Saves the page as `path` in `format` and loads it back; false when the
// saver refused it (no file then).
bool Round_trip(int format, const std::string& path) {
  unlink(path.c_str());
  Pixel_source = Picture_source;
  File_error = 0;
  Format_of(format)->Save(path.c_str());
  if (File_error != 0) {
    Fuzz_require(!Exists(path), "a failed save left a file");
    return false;
  }
  Format_filter = format;
  Pixel_sink = Picture_sink;
  Load_picture_file(path.c_str(), true);
  Fuzz_require(File_error == 0, "a saved file does not load whole");
  Fuzz_check_pages();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fuzz_start();
  static std::string directory;
  if (directory.empty()) {
    char pattern[] = "/tmp/vemra_fuzz_save_XXXXXX";
    Fuzz_require(mkdtemp(pattern) != nullptr, "no scratch directory");
    directory = pattern;
    std::atexit([] { rmdir(directory.c_str()); });
  }
  if (size < 2) return 0;
  const int format = 1 + data[0] % FORMAT_COUNT;
  const bool has_picture = Format_of(format)->Has_picture;
  Memory_input = {data + 1, size - 1};
  Format_filter = 0;
  Pixel_sink = Picture_sink;
  Load_picture_file(FUZZ_INPUT_PATH, true);
  Memory_input = {nullptr, 0};
  if (File_error != 0 || !Main_page.Pixels) return 0;
  Fuzz_check_pages();
  Snapshot given = Take();

  const std::string first = directory + "/first", second = directory + "/second";
  if (Round_trip(format, first)) {
    Snapshot once = Take();
    if (Keeps_any_page(format))
      Fuzz_require(Same(given, once, true, Colors_kept(format, given)), "the page changed on its way through the file");
    Fuzz_require(Round_trip(format, second), "a page loaded from a saved file cannot be saved again");
    Fuzz_require(Same(once, Take(), has_picture), "the page changed on the second round trip");
  }
  unlink(first.c_str());
  unlink(second.c_str());
  Format_filter = 0;
  return 0;
}
