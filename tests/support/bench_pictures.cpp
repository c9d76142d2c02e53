/*
 * Sets just enough global state for file benchmarks to load and save without a full program start,
 * and makes repeatable pictures and file paths for them. Both pictures step the same generator
 * from the same seed, so timings from different runs work on equal data.
 */
#include "tests/support/bench_pictures.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "core/settings.h"
#include "display/screen.h"
#include "history/backup.h"
#include "platform/headless.h"
#include "platform/platform.h"

bool Start_file_bench(const char* file_name, int format, int width, int height) {
  Platform_init(&Headless_backend);
  Headless_reset();
  Default_settings(&Settings);
  Blank_page(&Main_page);
  Blank_page(&Spare_page);
  Copy_text(Main_page.File_name, file_name, PATH_SIZE);
  Main_page.File_format = (byte)format;
  // Copied once the name and format are set and while Pixels is still null, so the pages share no
  // pixels.
  Spare_page = Main_page;
  Screen_width = 640;
  Screen_height = 480;
  return Allocate_backup_lists(2, width, height);
}

std::string Program_beside_me(const char* name) {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return name;
  // readlink adds no terminating zero, so the length it returns has to be passed on.
  std::string path(self, (size_t)n);
  return path.substr(0, path.rfind('/') + 1) + name;
}

std::vector<byte> Pixel_art(int side) {
  std::vector<byte> p((size_t)side * side);
  uint32_t state = 7;
  for (int y = 0; y < side; y++)
    for (int x = 0; x < side; x++) {
      byte c;
      state = state * 1103515245 + 12345;
      if (y >= side * 3 / 4) c = (byte)(state >> 24);
      else if (y < side / 2) c = (byte)((x / 64 + y / 64) % 16);
      else c = (byte)(32 + ((x + ((x ^ y) & 3)) >> 4) % 64);
      p[(size_t)y * side + x] = c;
    }
  return p;
}

std::vector<byte> Noise_picture(int side) {
  std::vector<byte> p((size_t)side * side);
  uint32_t state = 7;
  for (byte& b : p) {
    state = state * 1103515245 + 12345;
    b = (byte)(state >> 24);
  }
  return p;
}

std::string Scratch_path(const char* prefix, const char* name) {
  struct stat st;
  std::string dir = stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && access("/dev/shm", W_OK) == 0 ? "/dev/shm"
                                                                                                       : "";
  if (dir.empty()) {
    const char* tmp = getenv("TMPDIR");
    dir = tmp && *tmp ? tmp : "/tmp";
  }
  return dir + "/" + prefix + "_" + std::to_string(getpid()) + "_" + name;
}
