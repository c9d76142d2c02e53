// Vemra beside its yardsticks, in one process: each row times Vemra and the
// peer on the same input, in pairs, and prints the median of each and the
// median of the pairs' ratios against the row's goal.  Exit status 1 when a
// row is over its goal (or its results differ from the peer's), else 0.
//
//   build/compare [--pairs N] [--only TEXT] [--slack F]
//
// --slack F multiplies every goal by F (CI runs on loaded machines with 2).
// Files go to /dev/shm when it is there, so that the disk does not count.
// Every load row reads its file from there through Load_picture_file, the
// path of the load command and of --convert.
#include <gif_lib.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/state.h"
#include "display/screen.h"
#include "display/view.h"
#include "drawing/effects.h"
#include "drawing/fill.h"
#include "files/file_io.h"
#include "files/format.h"
#include "files/formats/gif.h"
#include "files/formats/png.h"
#include "history/backup.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "tests/support/bench_pictures.h"
#include "tests/support/fixtures.h"
#include "tests/support/harness.h"

namespace {

const int SIDE = 4096;
const size_t BYTES = (size_t)SIDE * SIDE;

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// ---------------------------------------------------------------- pictures
// A photograph reduced to 256 colours: smooth shapes of light and grain.
std::vector<byte> Photo_like(int side) {
  std::vector<byte> p((size_t)side * side);
  uint32_t state = 11;
  for (int y = 0; y < side; y++)
    for (int x = 0; x < side; x++) {
      state = state * 1103515245 + 12345;
      double v = 128 + 70 * std::sin(x / 301.0) * std::cos(y / 217.0) + 40 * std::sin((x + 2 * y) / 533.0);
      int grain = (int)((state >> 24) % 7) - 3;
      p[(size_t)y * side + x] = (byte)std::min(255, std::max(0, (int)v + grain));
    }
  return p;
}

// Even rows are corridor; odd rows are wall with one gap, alternately at the
// right and the left end: one corridor through the whole picture.
std::vector<byte> Maze() {
  std::vector<byte> p(BYTES, 0);
  for (int y = 1; y < SIDE; y += 2) {
    byte* row = &p[(size_t)y * SIDE];
    memset(row, 1, SIDE);
    row[(y / 2) % 2 == 0 ? SIDE - 1 : 0] = 0;
  }
  return p;
}

// ---------------------------------------------------------------- program state
void Start_program_state() {
  Platform_init(&Headless_backend);
  Headless_reset();
  Available_memory_override = (int64_t)1 << 33;
  Build_video_modes();
  Build_zoom_multiples();
  Default_settings(&Settings);
  Blank_page(&Main_page);
  Blank_page(&Spare_page);
  Copy_text(Main_page.File_name, "compare.gif", PATH_SIZE);
  Main_page.File_format = FORMAT_GIF;
  Spare_page = Main_page;
  Set_video_mode(VIDEO_MODE_640_480);
  if (!Allocate_backup_lists(2, SIDE, SIDE)) {
    fprintf(stderr, "compare: no memory for two %d x %d pages\n", SIDE, SIDE);
    exit(1);
  }
  for (int i = 0; i < 256; i++) Main_page.Palette[i] = {(byte)i, (byte)(i * 3), (byte)(255 - i)};
  Pixel_sink = Picture_sink;
  Pixel_source = Picture_source;
}

void Show_picture(const std::vector<byte>& p) {
  if (Main_page.Width != SIDE || Main_page.Height != SIDE) New_main_page(SIDE, SIDE);
  memcpy(Main_page.Pixels, p.data(), BYTES);
}

// ---------------------------------------------------------------- PNG load
std::string Png_path;
std::vector<byte> Png_picture;
std::vector<byte> Peer_rows;

void Png_setup(std::vector<byte> (*make)(int side)) {
  Png_picture = make(SIDE);
  Show_picture(Png_picture);
  Png_path = Scratch_path("vemra_compare", "load.png");
  Save_png(Png_path.c_str());
  if (File_error != 0) exit(1);
  Peer_rows.clear();
}
void Png_art_setup() { Png_setup(Pixel_art); }
void Png_photo_setup() { Png_setup(Photo_like); }
void Png_noise_setup() { Png_setup(Noise_picture); }

void Png_vemra() {
  if (Load_picture_file(Png_path.c_str(), true) != 0) exit(1);
}

// A plain libpng reader: the rows of the file into one buffer of memory.
void Png_peer() {
  FILE* f = fopen(Png_path.c_str(), "rb");
  if (!f) exit(1);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) exit(1);
  png_init_io(png, f);
  png_read_info(png, info);
  png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  png_set_packing(png);
  png_read_update_info(png, info);
  size_t row_bytes = png_get_rowbytes(png, info);
  byte* pixels = (byte*)malloc(row_bytes * height);
  std::vector<png_bytep> rows(height);
  for (png_uint_32 y = 0; y < height; y++) rows[y] = pixels + y * row_bytes;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  fclose(f);
  if (Peer_rows.empty()) Peer_rows.assign(pixels, pixels + row_bytes * height);
  free(pixels);
  (void)width;
}

bool Png_same() {
  return Main_page.Width == SIDE && memcmp(Main_page.Pixels, Png_picture.data(), BYTES) == 0 &&
         Peer_rows == Png_picture;
}

// ---------------------------------------------------------------- GIF encode
std::vector<byte> Encode_picture;
std::string Vemra_gif, Peer_gif;
GifFileType* Peer_out = nullptr;

void Encode_setup(std::vector<byte> (*make)(int side)) {
  Encode_picture = make(SIDE);
  Show_picture(Encode_picture);
  Vemra_gif = Scratch_path("vemra_compare", "vemra.gif");
  Peer_gif = Scratch_path("vemra_compare", "giflib.gif");
}
void Encode_photo_setup() { Encode_setup(Photo_like); }
void Encode_noise_setup() { Encode_setup(Noise_picture); }

void Encode_vemra() {
  Save_gif(Vemra_gif.c_str());
  if (File_error != 0) exit(1);
}

// The same file built for EGifSpew, which owns and frees the picture's copy.
void Encode_peer_prepare() {
  int error = 0;
  Peer_out = EGifOpenFileName(Peer_gif.c_str(), false, &error);
  if (!Peer_out) exit(1);
  GifColorType colors[256];
  for (int i = 0; i < 256; i++) colors[i] = {Main_page.Palette[i].R, Main_page.Palette[i].G, Main_page.Palette[i].B};
  Peer_out->SWidth = SIDE;
  Peer_out->SHeight = SIDE;
  Peer_out->SColorResolution = 8;
  Peer_out->SBackGroundColor = 0;
  Peer_out->SColorMap = GifMakeMapObject(256, colors);
  SavedImage* image = GifMakeSavedImage(Peer_out, nullptr);
  image->ImageDesc.Left = image->ImageDesc.Top = 0;
  image->ImageDesc.Width = image->ImageDesc.Height = SIDE;
  image->ImageDesc.Interlace = false;
  image->ImageDesc.ColorMap = nullptr;
  image->RasterBits = (GifByteType*)malloc(BYTES);
  memcpy(image->RasterBits, Encode_picture.data(), BYTES);
}

void Encode_peer() {
  if (EGifSpew(Peer_out) != GIF_OK) exit(1);
  Peer_out = nullptr;
}

// Both files hold the picture.
bool Encode_same() {
  for (const std::string* path : {&Vemra_gif, &Peer_gif}) {
    std::vector<byte> data = Read_file(*path);
    FILE* f = fmemopen(data.data(), data.size(), "rb");
    Load_gif_file(f, (int64_t)data.size());
    fclose(f);
    if (File_error != 0 || memcmp(Main_page.Pixels, Encode_picture.data(), BYTES) != 0) return false;
  }
  return true;
}

// ---------------------------------------------------------------- GIF decode
std::vector<byte> Decode_picture;
std::string Decode_path;
bool Peer_decoded_same = false;

void Decode_setup() {
  Decode_picture = Noise_picture(SIDE);
  Show_picture(Decode_picture);
  Decode_path = Scratch_path("vemra_compare", "decode.gif");
  Save_gif(Decode_path.c_str());
  if (File_error != 0) exit(1);
}

void Decode_vemra() {
  if (Load_picture_file(Decode_path.c_str(), true) != 0) exit(1);
}

void Decode_peer() {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(Decode_path.c_str(), &error);
  if (!gif || DGifSlurp(gif) != GIF_OK) exit(1);
  Peer_decoded_same = gif->ImageCount >= 1 && memcmp(gif->SavedImages[0].RasterBits, Decode_picture.data(), BYTES) == 0;
  DGifCloseFile(gif, &error);
}

bool Decode_same() { return Peer_decoded_same && memcmp(Main_page.Pixels, Decode_picture.data(), BYTES) == 0; }

// ---------------------------------------------------------------- flood fill
std::vector<byte> Maze_picture, Peer_page;
int Fill_round = 0;

void Fill_setup() {
  Maze_picture = Maze();
  Show_picture(Maze_picture);
  Reset_view();
  Init_effects();
  // The whole picture counts as visible, so every filled pixel is drawn.
  Limit_left = Limit_top = 0;
  Limit_right = Limit_visible_right = SIDE - 1;
  Limit_bottom = Limit_visible_bottom = SIDE - 1;
  Paintbrush_x = SIDE / 2;
  Paintbrush_y = 0;
  Peer_page = Maze_picture;
}

void Fill_vemra_prepare() { memcpy(Main_page.Pixels, Maze_picture.data(), BYTES); }
void Fill_vemra() { Flood_fill((byte)(2 + Fill_round++ % 250)); }

void Fill_peer_prepare() { memcpy(Peer_page.data(), Maze_picture.data(), BYTES); }

// The textbook scanline fill: a stack of seeds; each seed's run is filled
// and the rows above and below are searched for new seeds.
void Fill_peer() {
  byte* p = Peer_page.data();
  const byte old = p[SIDE / 2], color = 2;
  std::vector<std::pair<int, int>> stack = {{SIDE / 2, 0}};
  while (!stack.empty()) {
    auto [x, y] = stack.back();
    stack.pop_back();
    byte* row = p + (size_t)y * SIDE;
    if (row[x] != old) continue;
    int left = x, right = x;
    while (left > 0 && row[left - 1] == old) left--;
    while (right < SIDE - 1 && row[right + 1] == old) right++;
    memset(row + left, color, (size_t)(right - left + 1));
    for (int ny : {y - 1, y + 1}) {
      if (ny < 0 || ny >= SIDE) continue;
      const byte* next = p + (size_t)ny * SIDE;
      for (int i = left; i <= right; i++)
        if (next[i] == old && (i == left || next[i - 1] != old)) stack.push_back({i, ny});
    }
  }
}

bool Fill_same() {
  for (size_t i = 0; i < BYTES; i++)
    if ((Main_page.Pixels[i] == Maze_picture[i]) != (Peer_page[i] == Maze_picture[i])) return false;
  return true;
}

// ---------------------------------------------------------------- undo backup
std::vector<byte> Copy_from, Copy_to;

void Backup_setup() {
  Show_picture(Maze_picture);
  // Steady state: the list is full, so each backup reuses the oldest buffer.
  for (int i = 0; i < 3; i++) Backup_main_page();
  Copy_from.assign(BYTES, 1);
  Copy_to.assign(BYTES, 2);
}
void Backup_vemra() { Backup_main_page(); }
void Backup_peer() { memcpy(Copy_to.data(), Copy_from.data(), BYTES); }

// ---------------------------------------------------------------- present
std::vector<byte> Peer_screen;
std::vector<uint32_t> Peer_table, Peer_frame, Peer_upload;

bool Harness_running = false;

void Present_setup() {
  Free_backup_lists();
  Harness_start();
  Harness_running = true;
  Peer_screen.assign((size_t)Screen_width * Screen_height, 0);
  for (int y = 0; y < Screen_height; y++)
    memcpy(&Peer_screen[(size_t)y * Screen_width], Screen_buffer + (size_t)y * Screen_pitch, Screen_width);
  Peer_table.resize(256);
  for (int i = 0; i < 256; i++)
    Peer_table[i] = 0xFF000000u | (uint32_t)i << 16 | (uint32_t)(i * 3 & 255) << 8 | (uint32_t)(255 - i);
  Peer_frame.resize(Peer_screen.size());
  Peer_upload.resize(Peer_screen.size());
}

// As the present benchmark measures it: the whole screen marked, so every
// row is converted and uploaded.
void Present_vemra_prepare() { Mark_dirty(0, 0, Screen_width, Screen_height); }
void Present_vemra() { Present(); }

// The plain program: each pixel through the table into a frame, and the
// frame handed to the display (a copy, as a texture update makes).
void Present_peer() {
  const byte* in = Peer_screen.data();
  uint32_t* out = Peer_frame.data();
  for (size_t i = 0, n = Peer_screen.size(); i < n; i++) out[i] = Peer_table[in[i]];
  memcpy(Peer_upload.data(), out, Peer_frame.size() * sizeof(uint32_t));
}

bool Present_same() { return Last_uploaded_rows == Screen_height; }

// ---------------------------------------------------------------- the rows
struct Row {
  const char* Name;
  const char* Peer;
  double Goal;  // the ratio Vemra's time must not pass
  void (*Setup)();
  void (*Vemra_prepare)();  // untimed, before each Vemra run (may be null)
  void (*Vemra)();
  void (*Peer_prepare)();
  void (*Peer_run)();
  bool (*Same)();  // after the last pair: both did the same work
};

const Row Rows[] = {
    {"PNG load 4096x4096 pixel art", "libpng rows into memory", 1.2, Png_art_setup, nullptr, Png_vemra, nullptr,
     Png_peer, Png_same},
    {"PNG load 4096x4096 photo-like", "libpng rows into memory", 1.2, Png_photo_setup, nullptr, Png_vemra, nullptr,
     Png_peer, Png_same},
    {"PNG load 4096x4096 noise", "libpng rows into memory", 1.2, Png_noise_setup, nullptr, Png_vemra, nullptr, Png_peer,
     Png_same},
    {"GIF encode 4096x4096 photo-like", "giflib EGifSpew", 1.0, Encode_photo_setup, nullptr, Encode_vemra,
     Encode_peer_prepare, Encode_peer, Encode_same},
    {"GIF encode 4096x4096 noise", "giflib EGifSpew", 1.0, Encode_noise_setup, nullptr, Encode_vemra,
     Encode_peer_prepare, Encode_peer, Encode_same},
    {"GIF decode 4096x4096 noise, new page", "giflib DGifSlurp from the file", 1.0, Decode_setup, nullptr, Decode_vemra,
     nullptr, Decode_peer, Decode_same},
    {"Flood fill 4096x4096 maze, whole tool", "plain scanline fill", 8.0, Fill_setup, Fill_vemra_prepare, Fill_vemra,
     Fill_peer_prepare, Fill_peer, Fill_same},
    {"Undo backup 4096x4096", "memcpy", 1.5, Backup_setup, nullptr, Backup_vemra, nullptr, Backup_peer, nullptr},
    {"Present 640x480, whole screen", "table loop and frame copy", 2.0, Present_setup, Present_vemra_prepare,
     Present_vemra, nullptr, Present_peer, Present_same},
};

double Timed(void (*prepare)(), void (*run)()) {
  if (prepare) prepare();
  double start = Now();
  run();
  return Now() - start;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  int pairs = 7;
  const char* only = nullptr;
  double slack = 1;
  for (int i = 1; i < argc; i++) {
    if (strcmp(argv[i], "--pairs") == 0 && i + 1 < argc) pairs = std::max(1, atoi(argv[++i]));
    else if (strcmp(argv[i], "--only") == 0 && i + 1 < argc) only = argv[++i];
    else if (strcmp(argv[i], "--slack") == 0 && i + 1 < argc && atof(argv[i + 1]) >= 1) slack = atof(argv[++i]);
    else {
      fprintf(stderr, "usage: %s [--pairs N] [--only TEXT] [--slack F]\n", argv[0]);
      return 2;
    }
  }
  Start_program_state();
  printf("%-40s %10s %10s %7s %6s  %s\n", "row", "Vemra ms", "peer ms", "ratio", "goal", "peer");
  bool all_good = true;
  for (const Row& row : Rows) {
    if (only && !strstr(row.Name, only)) continue;
    if (row.Setup) row.Setup();
    // One untimed pair first: caches, page buffers and files exist.
    Timed(row.Vemra_prepare, row.Vemra);
    Timed(row.Peer_prepare, row.Peer_run);
    std::vector<double> ours, theirs, ratios;
    for (int i = 0; i < pairs; i++) {
      double v = Timed(row.Vemra_prepare, row.Vemra);
      double p = Timed(row.Peer_prepare, row.Peer_run);
      ours.push_back(v);
      theirs.push_back(p);
      ratios.push_back(v / p);
    }
    double ratio = Median(ratios);
    bool same = !row.Same || row.Same();
    double goal = row.Goal * slack;
    bool good = same && ratio <= goal;
    all_good = all_good && good;
    printf("%-40s %10.2f %10.2f %6.2fx %5.2fx  %s%s%s\n", row.Name, Median(ours) * 1e3, Median(theirs) * 1e3, ratio,
           goal, row.Peer, same ? "" : "  RESULTS DIFFER", ratio <= goal ? "" : "  OVER GOAL");
    fflush(stdout);
  }
  for (const char* name : {"load.png", "decode.gif", "vemra.gif", "giflib.gif"})
    unlink(Scratch_path("vemra_compare", name).c_str());
  if (Harness_running) Harness_stop(false);
  return all_good ? 0 : 1;
}
