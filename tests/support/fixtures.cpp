/*
 * Supplies the file tests with scratch directories, known pictures, hand-built image files and
 * ways to run the converter. The fixtures reset the program's globals before each test and delete
 * their directory after it, so tests do not inherit each other's pages, hooks or files. PNG files
 * are written and read here through libpng directly, which gives the program's own loaders and
 * savers an independent partner to be checked against. The check methods start from the picture in
 * Main_page, save it, replace it and compare what comes back.
 */
#include "tests/support/fixtures.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/settings.h"
#include "app/convert.h"
#include "core/ini.h"
#include "files/file_io.h"
#include "files/format.h"
#include "history/backup.h"
#include "palette/reduction.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "tests/support/interop.h"
#include "display/hooks.h"

int Out_of_memory_notices = 0;
static void Count_out_of_memory() { Out_of_memory_notices++; }
// The notice as it was before a files test counted it instead.
static void (*Saved_out_of_memory_box)() = nullptr;

// Empties a directory before removing it, since rmdir refuses one that still has entries. lstat
// does not follow links, so a link to a directory is unlinked and its target stays untouched.
static void Remove_tree(const std::string& dir) {
  for (const std::string& name : List_directory(dir)) {
    std::string path = dir + "/" + name;
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) Remove_tree(path);
    else unlink(path.c_str());
  }
  rmdir(dir.c_str());
}

void Files_test::SetUp() {
  Platform_init(&Headless_backend);
  Headless_reset();
  Default_settings(&Settings);
  Free_backup_lists();
  Blank_page(&Main_page);
  Blank_page(&Spare_page);
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vemra_files_XXXXXX";
  // mkdtemp overwrites the six X's in place, so it needs a writable buffer with a terminating
  // zero.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back(0);
  ASSERT_NE(mkdtemp(name.data()), nullptr);
  Dir = name.data();
  Copy_text(Main_page.Directory, (Dir + "/").c_str(), PATH_SIZE);
  Copy_text(Main_page.File_name, "Untitled.png", PATH_SIZE);
  Main_page.File_format = FORMAT_PNG;
  // Copied after the directory, name and format are set but before the lists are allocated, while
  // the pages still hold no pixels to share.
  Spare_page = Main_page;
  ASSERT_TRUE(Allocate_backup_lists(4, 8, 8));
  free(Brush);
  // Allocated with calloc because the brush is released with free, here and in TearDown.
  Brush = (byte*)calloc(1, 1);
  Brush_width = Brush_height = 1;
  Pixel_sink = Picture_sink;
  Pixel_source = Picture_source;
  Upper_hooks.Preview_sink = nullptr;
  Upper_hooks.Preview_prepare = nullptr;
  Format_filter = 0;
  File_error = 0;
  File_screen_width = File_screen_height = 0;
  Upper_hooks.Keep_old_file = nullptr;
  // Must be saved before the counter is installed, or TearDown would restore the counter instead
  // of the former notice.
  Saved_out_of_memory_box = Upper_hooks.Out_of_memory_box;
  Upper_hooks.Out_of_memory_box = Count_out_of_memory;
  Out_of_memory_notices = 0;
  Reduction_first_depth = 0;
  Back_color = 0;
}

void Files_test::TearDown() {
  Free_backup_lists();
  free(Brush);
  // Cleared so that the free in the next SetUp does not release the same block twice.
  Brush = nullptr;
  Brush_width = Brush_height = 0;
  Pixel_sink = Picture_sink;
  // The same slot serves the pages' and the tools' notices.
  if (Saved_out_of_memory_box) Upper_hooks.Out_of_memory_box = Saved_out_of_memory_box;
  // Dir stays empty when no directory could be made, and then there is nothing to remove.
  if (!Dir.empty()) Remove_tree(Dir);
}

std::string Files_test::Path(const std::string& name) const { return Dir + "/" + name; }

// Returns an empty vector for a file that cannot be opened, which looks the same as an empty file.
std::vector<byte> Read_file(const std::string& path) {
  std::vector<byte> data;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return data;
  byte buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0) data.insert(data.end(), buffer, buffer + n);
  fclose(f);
  return data;
}

bool Write_file(const std::string& path, const std::vector<byte>& data) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = data.empty() || fwrite(data.data(), 1, data.size(), f) == data.size();
  // fclose stands first so that it runs even after a short write; its result counts too, because
  // buffered bytes may fail only then.
  return fclose(f) == 0 && ok;
}

// Names come in the order the system gives them, unsorted, and a directory that cannot be opened
// gives an empty list.
std::vector<std::string> List_directory(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (!d) return names;
  while (dirent* e = readdir(d))
    if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..")) names.push_back(e->d_name);
  closedir(d);
  return names;
}

// Draws a letter F, whose shape shows up any flip or quarter turn, with a different value for each
// stroke. At 12 by 16 the stem is x 2 to 4, y 2 to 13; the top bar runs on to x 10 in rows 2 to 4,
// and the middle bar to x 7 in rows 7 to 9. The stem is tested first, so it wins where strokes
// cross.
static int F_stroke(int x, int y, int width, int height) {
  int stem = width / 6 + 1, bar = height / 6 + 1;
  int left = width / 5, top = height / 8;
  if (x >= left && x < left + stem && y >= top && y < height - top) return 1;
  if (y >= top && y < top + bar && x >= left && x < width - width / 8) return 2;
  int middle = height / 2 - bar / 2;
  if (y >= middle && y < middle + bar && x >= left && x < left + (width - left) * 2 / 3) return 3;
  return 0;
}

std::vector<byte> F_picture(int width, int height) {
  std::vector<byte> p((size_t)width * height);
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) p[(size_t)y * width + x] = (byte)F_stroke(x, y, width, height);
  return p;
}

std::vector<byte> F_rgb(int width, int height) {
  // Indexed by stroke value, so this picture has the same shape as F_picture with red, green and
  // blue for 1, 2 and 3.
  static const byte colors[4][3] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  std::vector<byte> p((size_t)width * height * 3);
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) memcpy(&p[((size_t)y * width + x) * 3], colors[F_stroke(x, y, width, height)], 3);
  return p;
}

void Set_main_picture(int width, int height, const std::vector<byte>& pixels) {
  ASSERT_TRUE(New_main_page(width, height));
  // Checked before the copy, which takes its length from the vector. A failed ASSERT leaves only
  // this function, and the caller carries on.
  ASSERT_EQ(pixels.size(), (size_t)width * height);
  memcpy(Main_page.Pixels, pixels.data(), pixels.size());
}

// Takes a copy, so the result stays valid after the page is replaced.
std::vector<byte> Main_pixels() {
  return std::vector<byte>(Main_page.Pixels, Main_page.Pixels + (size_t)Main_page.Width * Main_page.Height);
}

// Samples per pixel by PNG colour type: RGB, grey with alpha, and RGBA; grey and palette images
// fall to the default of one.
int Png_channels(int color_type) {
  switch (color_type) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 1;
  }
}

// Samples holds one number per channel, row by row with the channels interleaved, and must cover
// the full Width x Height x channels, since its size is not checked.
bool Write_test_png(const std::string& path, const Png_layout& t) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  int channels = Png_channels(t.Color_type);
  // Rounds each row up to whole bytes: 9 pixels of 2 bits are 18 bits and take 3 bytes.
  size_t row_bytes = ((size_t)t.Width * channels * t.Bit_depth + 7) / 8;
  std::vector<byte> image(row_bytes * t.Height);
  std::vector<png_bytep> rows(t.Height);
  // libpng reports an error by jumping back to this point, where its structures and the file are
  // released.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    fclose(f);
    return false;
  }
  for (int y = 0; y < t.Height; y++) {
    byte* row = &image[row_bytes * y];
    rows[y] = row;
    for (int i = 0; i < t.Width * channels; i++) {
      int v = t.Samples[(size_t)y * t.Width * channels + i];
      if (t.Bit_depth == 16) {
        // PNG stores 16-bit samples with the high byte first.
        row[2 * i] = (byte)(v >> 8);
        row[2 * i + 1] = (byte)v;
      } else if (t.Bit_depth == 8) {
        row[i] = (byte)v;
      } else {
        int bit = i * t.Bit_depth;
        // Packs small samples from the high bits down: at 2 bits, sample 5 starts at bit 10, so it
        // goes into byte 1 shifted left by 4. The bits are ORed into a zeroed image, and a value
        // too large for the depth would spill into its neighbour.
        row[bit / 8] |= (byte)(v << (8 - t.Bit_depth - bit % 8));
      }
    }
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, t.Width, t.Height, t.Bit_depth, t.Color_type,
               t.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> colors;
  for (const Rgb& c : t.Palette) colors.push_back({c.R, c.G, c.B});
  if (!colors.empty()) png_set_PLTE(png, info, colors.data(), (int)colors.size());
  if (!t.Trns.empty()) {
    // A palette image has one alpha byte per entry. The other types have a single transparent
    // colour, given as high-byte-first pairs: two bytes for grey, six for RGB.
    if (t.Color_type == 3) {
      png_set_tRNS(png, info, t.Trns.data(), (int)t.Trns.size(), nullptr);
    } else {
      png_color_16 value;
      memset(&value, 0, sizeof(value));
      // The first pair fills both grey and red, so one path serves both types; it needs at least
      // two bytes. The bytes 1, 2 give 258.
      value.gray = value.red = (png_uint_16)(t.Trns[0] << 8 | t.Trns[1]);
      if (t.Trns.size() >= 6) {
        value.green = (png_uint_16)(t.Trns[2] << 8 | t.Trns[3]);
        value.blue = (png_uint_16)(t.Trns[4] << 8 | t.Trns[5]);
      }
      png_set_tRNS(png, info, nullptr, 0, &value);
    }
  }
  std::vector<png_text> texts;
  for (const auto& kv : t.Texts) {
    png_text text;
    memset(&text, 0, sizeof(text));
    text.compression = PNG_TEXT_COMPRESSION_NONE;
    // These pointers lead into t.Texts, which stays alive for the whole call.
    text.key = const_cast<char*>(kv.first.c_str());
    text.text = const_cast<char*>(kv.second.c_str());
    text.text_length = kv.second.size();
    texts.push_back(text);
  }
  if (!texts.empty()) png_set_text(png, info, texts.data(), (int)texts.size());
  // Writes the chunks that precede the image data, so the palette, transparency and texts all have
  // to be set by now.
  png_write_info(png, info);
  if (t.Interlaced) png_set_interlace_handling(png);
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return fclose(f) == 0;
}

Read_png_result Read_test_png(const std::string& path) {
  Read_png_result r;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return r;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(f);
    r.Ok = false;
    return r;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  png_uint_32 w, h;
  png_get_IHDR(png, info, &w, &h, &r.Bit_depth, &r.Color_type, &r.Interlace, nullptr, nullptr);
  r.Width = (int)w;
  r.Height = (int)h;
  // Spreads samples of under 8 bits to one per byte, while Bit_depth in the result keeps the
  // file's own value. It has to be requested before png_read_update_info, so that the row size
  // below allows for it: 10 one-bit pixels then take 10 bytes instead of 2.
  if (r.Bit_depth < 8) png_set_packing(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  size_t row_bytes = png_get_rowbytes(png, info);
  r.Pixels.resize(row_bytes * h);
  rows.resize(h);
  // The row pointers lead into Pixels, so they are taken only after it has its final size.
  for (png_uint_32 y = 0; y < h; y++) rows[y] = &r.Pixels[row_bytes * y];
  png_read_image(png, rows.data());
  // Reads on to the end of the file, so texts stored behind the image are found below as well.
  png_read_end(png, info);
  png_colorp colors;
  int count;
  if (png_get_PLTE(png, info, &colors, &count))
    for (int i = 0; i < count; i++) r.Palette.push_back({colors[i].red, colors[i].green, colors[i].blue});
  png_bytep alpha;
  int alpha_count;
  // Only a palette image's alpha bytes are passed on; the transparent colour of a grey or RGB
  // image is not.
  if (png_get_tRNS(png, info, &alpha, &alpha_count, nullptr) && r.Color_type == 3)
    r.Trns.assign(alpha, alpha + alpha_count);
  png_textp texts;
  int text_count = png_get_text(png, info, &texts, nullptr);
  // Keys and texts are copied into strings here, because libpng frees its own when the structure
  // is destroyed.
  for (int i = 0; i < text_count; i++) r.Texts.push_back({texts[i].key, texts[i].text ? texts[i].text : ""});
  png_destroy_read_struct(&png, &info, nullptr);
  fclose(f);
  r.Ok = true;
  return r;
}

// Takes the arguments by value because it adds one in front and hands out writable pointers into
// them.
int Run_convert(std::vector<std::string> args, std::string* err) {
  args.insert(args.begin(), "--convert");
  std::vector<char*> argv;
  // The pointers are taken after the insertion, which would otherwise move the strings away from
  // under them.
  for (std::string& a : args) argv.push_back(&a[0]);
  testing::internal::CaptureStderr();
  int status = Convert_command((int)argv.size(), argv.data());
  std::string text = testing::internal::GetCapturedStderr();
  if (err) *err = text;
  return status;
}

// Returns the command's exit code, or -1 if it could not be started or did not exit normally. Only
// standard output is collected, unless the command itself redirects its errors there.
int Run_command(const std::string& command, std::string* output) {
  FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), p)) > 0) text.append(buffer, n);
  int status = pclose(p);
  if (output) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Python_with_pil() {
  // The interpreter on the path is tried first, then the system's; the first that can import PIL
  // is taken, and an empty string means neither can.
  for (const char* python : {"python3", "/usr/bin/python3"})
    if (Run_command(std::string(python) + " -c 'import PIL' >/dev/null 2>&1") == 0) return python;
  return "";
}

void Files_test::Check_loads_into_brush(const std::string& name, int format) {
  const int width = Main_page.Width, height = Main_page.Height;
  std::vector<byte> pixels = Main_pixels();
  Main_page.File_format = format;
  EXPECT_EQ(Save_picture_file(Path(name).c_str(), true), 0);
  // The page becomes 8 by 8 pixels of value 2, so that the last check can tell whether loading
  // into the brush touched the picture.
  Set_main_picture(8, 8, std::vector<byte>(64, 2));
  Pixel_sink = Brush_sink;
  // If this fails the test returns with the brush sink still set, and TearDown puts the picture
  // sink back.
  ASSERT_EQ(Load_picture_file(Path(name).c_str(), false), 0);
  Pixel_sink = Picture_sink;
  ASSERT_EQ(Brush_width, width);
  ASSERT_EQ(Brush_height, height);
  EXPECT_TRUE(std::vector<byte>(Brush, Brush + (size_t)width * height) == pixels);
  EXPECT_EQ(std::vector<byte>(Main_page.Pixels, Main_page.Pixels + 64), std::vector<byte>(64, 2));
}

// Converts a.png to the format under test and that file back to b.png, then loads both results. A
// loss on the way out shows in the first file, one on the way back in the second.
void Files_test::Check_converts_through_png(const std::string& name) {
  const int width = Main_page.Width;
  std::vector<byte> pixels = Main_pixels();
  Palette palette;
  memcpy(palette, Main_page.Palette, sizeof(palette));
  Main_page.File_format = FORMAT_PNG;
  ASSERT_EQ(Save_picture_file(Path("a.png").c_str(), true), 0);
  for (auto [from, to] : std::vector<std::pair<std::string, std::string>>{{"a.png", name}, {name, "b.png"}}) {
    // The strings are held in an array because argv needs writable characters that live until the
    // command returns.
    std::string args[] = {"--convert", Path(from), Path(to)};
    char* argv[] = {&args[0][0], &args[1][0], &args[2][0]};
    ASSERT_EQ(Convert_command(3, argv), 0) << from;
  }
  for (const std::string& file : {name, std::string("b.png")}) {
    // Each load starts from a blank page and new lists, so pixels left by the previous file cannot
    // satisfy the comparison.
    Free_backup_lists();
    Blank_page(&Main_page);
    ASSERT_TRUE(Allocate_backup_lists(4, 8, 8));
    ASSERT_EQ(Load_picture_file(Path(file).c_str(), true), 0) << file;
    EXPECT_EQ(Main_page.Width, width);
    EXPECT_TRUE(Main_pixels() == pixels) << file;
    EXPECT_EQ(memcmp(Main_page.Palette, palette, sizeof(palette)), 0) << file;
  }
}

// Calls one loader directly on the given bytes and returns its RGB pixels, three bytes each. The
// result is empty if the loader set File_error or did not use the RGB buffer.
std::vector<byte> Files_test::Load_rgb_with(void (*load)(FILE* file, int64_t file_size), const std::string& name,
                                            const std::vector<byte>& file) {
  Write_file(Path(name), file);
  FILE* f = fopen(Path(name).c_str(), "rb");
  load(f, (int64_t)file.size());
  fclose(f);
  std::vector<byte> rgb;
  if (File_error == 0 && Rgb_buffer_used)
    rgb.assign(Rgb_buffer, Rgb_buffer + (size_t)Main_page.Width * Main_page.Height * 3);
  // Released whether or not the load worked, and cleared so that the next call does not see an old
  // buffer.
  free(Rgb_buffer);
  Rgb_buffer = nullptr;
  Rgb_buffer_used = false;
  return rgb;
}

// Leaves File_format set on the page. A failed save is recorded, but the test goes on with
// whatever bytes can be read.
std::vector<byte> Files_test::Save_as(const std::string& name, int format) {
  Main_page.File_format = format;
  EXPECT_EQ(Save_picture_file(Path(name).c_str(), true), 0);
  return Read_file(Path(name));
}

void Files_test::Make_noise_picture(int width, int height, uint32_t seed) {
  Set_main_picture(width, height, Noise((size_t)width * height, seed, 256));
  // 7 and 13 are odd, so each component takes all 256 values once and no two entries are alike.
  // Entry 100 is 188, 155, 21.
  for (int i = 0; i < 256; i++) Main_page.Palette[i] = {(byte)(i * 7), (byte)(255 - i), (byte)(i * 13 + 1)};
}

// Also expects silence on the error stream, so it suits only conversions that should succeed
// without a message.
int Convert(std::vector<std::string> args) {
  std::string err;
  int status = Run_convert(args, &err);
  EXPECT_EQ(err, "");
  return status;
}

void Put_be16(std::vector<byte>& v, int x) {
  v.push_back((byte)(x >> 8));
  v.push_back((byte)x);
}

// High byte first: 0x01020304 is appended as 1, 2, 3, 4.
void Put_be32(std::vector<byte>& v, uint32_t x) {
  for (int s = 24; s >= 0; s -= 8) v.push_back((byte)(x >> s));
}

// Low byte first: 258 is appended as 2, 1.
void Put_le16(std::vector<byte>& v, int x) {
  v.push_back((byte)x);
  v.push_back((byte)(x >> 8));
}

void Put_le32(std::vector<byte>& v, uint32_t x) {
  for (int s = 0; s < 32; s += 8) v.push_back((byte)(x >> s));
}

// Builds a 14-byte file header and a 40-byte info header, so rest starts at byte 54 and must bring
// any palette and the pixels. The file size and pixel offset fields stay zero.
std::vector<byte> Bmp_file(int32_t width, int32_t height, int bits, uint32_t compression, uint32_t colors_used,
                           const std::vector<byte>& rest) {
  std::vector<byte> f = {'B', 'M'};
  Put_le32(f, 0);
  Put_le32(f, 0);
  Put_le32(f, 0);
  Put_le32(f, 40);
  Put_le32(f, (uint32_t)width);
  // The cast keeps the bits of a negative height, which in a BMP marks rows stored from the top
  // down.
  Put_le32(f, (uint32_t)height);
  f.insert(f.end(), {1, 0, (byte)bits, (byte)(bits >> 8)});
  Put_le32(f, compression);
  Put_le32(f, 0);
  Put_le32(f, 0);
  Put_le32(f, 0);
  Put_le32(f, colors_used);
  Put_le32(f, 0);
  f.insert(f.end(), rest.begin(), rest.end());
  return f;
}

uint32_t Be32(const std::vector<byte>& v, size_t at) {
  // Bytes are widened to unsigned before the shift, so one of 128 or more does not overflow an
  // int. The caller must make sure that four bytes are there.
  return ((uint32_t)v[at] << 24) | ((uint32_t)v[at + 1] << 16) | ((uint32_t)v[at + 2] << 8) | v[at + 3];
}

// Runs a loader on bytes in memory and returns File_error, or -1 if no stream could be opened.
// Empty input reaches the loader as a single zero byte with size 1.
int Load_memory(void (*load)(FILE* file, int64_t file_size), std::vector<byte> data) {
  if (data.empty()) data.push_back(0);  // fmemopen needs a buffer
  FILE* f = fmemopen(data.data(), data.size(), "rb");
  if (!f) return -1;
  load(f, (int64_t)data.size());
  fclose(f);
  return File_error;
}

void Expect_sane_page(bool brush) {
  ASSERT_NE(Main_page.Pixels, nullptr);
  ASSERT_GE(Main_page.Width, 1);
  ASSERT_GE(Main_page.Height, 1);
  unsigned sum = 0;
  // Touches every pixel the page's size promises, so a buffer that is too short shows up under a
  // memory checker. The 64-bit product keeps large sizes from overflowing.
  for (int64_t i = 0; i < (int64_t)Main_page.Width * Main_page.Height; i++) sum += Main_page.Pixels[i];
  if (brush) {
    ASSERT_NE(Brush, nullptr);
    for (int64_t i = 0; i < (int64_t)Brush_width * Brush_height; i++) sum += Brush[i];
  }
  (void)sum;
}

void Scratch_ini_test::SetUp() {
  char name[] = "/tmp/vemra_ini_XXXXXX";
  ASSERT_NE(mkdtemp(name), nullptr);
  Dir = name;
  Copy_text(Program_directory_path, (Dir + "/").c_str(), PATH_SIZE);
  Ini_write();
  Ini_forget();
}

void Scratch_ini_test::TearDown() {
  // Both calls come before the directory is deleted and while Program_directory_path still names
  // it.
  Ini_write();
  Ini_forget();
  Program_directory_path[0] = 0;
  std::string command = "rm -rf '" + Dir + "'";
  ASSERT_EQ(system(command.c_str()), 0);
}

// Replaces the whole file. Binary mode keeps the line endings exactly as given.
void Scratch_ini_test::Put_file(const std::string& text, const std::string& name) {
  FILE* f = fopen(Path(name).c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
}

std::string Scratch_ini_test::Get_file(const std::string& name) const {
  std::string text;
  FILE* f = fopen(Path(name).c_str(), "rb");
  // A marker instead of an empty string, so that a test can tell a missing file from an empty one.
  if (!f) return "<missing>";
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  fclose(f);
  return text;
}
