// Shared support for the file format tests: a fixture with small pages and a
// scratch directory, file helpers, the asymmetric "F" test picture and a
// PNG writer for files of any colour type and bit depth.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/state.h"

// Headless platform, default settings, both pages w x h (8 x 8 here) with
// their backup lists, a 1 x 1 brush, the default sinks, and a fresh scratch
// directory removed afterwards.  Out-of-memory boxes are counted, not shown.
class Files_test : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A path inside the scratch directory.
  std::string Path(const std::string& name) const;
  // Main_page's picture saved as `name` in `format` and loaded into the
  // brush: the brush holds it exactly and the page is left alone.
  void Check_loads_into_brush(const std::string& name, int format);
  // Main_page's picture (saved as PNG) converted to `name` and back with
  // the command-line conversion: both files load as the picture and palette.
  void Check_converts_through_png(const std::string& name);
  // `file` written as `name` and read by `load`: the RGB triplets it
  // delivers before any reduction (nothing when it fails or is not true colour).
  std::vector<byte> Load_rgb_with(void (*load)(FILE* file, int64_t file_size), const std::string& name,
                                  const std::vector<byte>& file);
  // Main_page saved as `name` in `format` (expected to succeed); the file's bytes.
  std::vector<byte> Save_as(const std::string& name, int format);
  // Main_page becomes a w x h picture of noise from `seed` over a palette
  // of 256 different colours.
  static void Make_noise_picture(int width, int height, uint32_t seed);
  std::string Dir;
};
extern int Out_of_memory_notices;

// A scratch directory that is also the program's directory, for the tests of
// the INI files: pending INI edits are written and forgotten around each test.
class Scratch_ini_test : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string Path(const std::string& name) const { return Dir + "/" + name; }
  // Writes `text` as the file `name` of the directory.
  void Put_file(const std::string& text, const std::string& name);
  // The file's text, "<missing>" when it cannot be read.
  std::string Get_file(const std::string& name) const;
  std::string Dir;
};

std::vector<byte> Read_file(const std::string& path);
bool Write_file(const std::string& path, const std::vector<byte>& data);
// Names in a directory (without "." and "..").
std::vector<std::string> List_directory(const std::string& dir);

// An "F" on colour 0: a stem in colour 1, the top bar in 2, the middle bar
// in 3; any flip, turn or swapped row shows.  Indexes, w x h (w, h >= 6).
std::vector<byte> F_picture(int width, int height);
// The same shape in red, green and blue on black (triplets, red first).
std::vector<byte> F_rgb(int width, int height);

// Makes Main_page a w x h picture with `pixels` (through the backup lists).
void Set_main_picture(int width, int height, const std::vector<byte>& pixels);
// Main_page's pixels as a vector.
std::vector<byte> Main_pixels();

// A PNG to write: samples are unpacked, `channels` per pixel, row-major.
struct Png_layout {
  int Width = 1, Height = 1;
  int Color_type = 3;  // PNG colour type
  int Bit_depth = 8;
  bool Interlaced = false;
  std::vector<int> Samples;
  std::vector<Rgb> Palette;  // colour type 3
  std::vector<byte> Trns;    // palette alpha, or one grey/RGB value (as bytes of 16-bit numbers)
  std::vector<std::pair<std::string, std::string>> Texts;
};
int Png_channels(int color_type);
bool Write_test_png(const std::string& path, const Png_layout& png);

// What libpng reads from a PNG with no transformations but unpacking.
struct Read_png_result {
  bool Ok = false;
  int Width = 0, Height = 0, Color_type = -1, Bit_depth = 0, Interlace = 0;
  std::vector<byte> Pixels;  // one byte per sample (bit depths <= 8)
  std::vector<Rgb> Palette;
  std::vector<byte> Trns;  // the palette's alpha values of a tRNS chunk
  std::vector<std::pair<std::string, std::string>> Texts;
};
Read_png_result Read_test_png(const std::string& path);

// Loads `data` from memory with a loader of an open file; returns File_error.
int Load_memory(void (*load)(FILE* file, int64_t file_size), std::vector<byte> data);
// Whatever a load did, the page (and with `brush` the brush too) is still
// consistent: every pixel is touched, so AddressSanitizer sees a buffer
// smaller than its size.
void Expect_sane_page(bool brush = false);

// The command-line conversion with `args` after "--convert"; it must print
// nothing on standard error.  Returns its exit status.
int Convert(std::vector<std::string> args);

// Numbers appended to a file being built, big-endian (IFF chunks and the
// like) or little-endian.
void Put_be16(std::vector<byte>& v, int x);
void Put_be32(std::vector<byte>& v, uint32_t x);
void Put_le16(std::vector<byte>& v, int x);
void Put_le32(std::vector<byte>& v, uint32_t x);
// A BMP with the 40-byte information header (file size and data offset 0);
// `rest` (colour table and pixels) follows it.
std::vector<byte> Bmp_file(int32_t width, int32_t height, int bits, uint32_t compression, uint32_t colors_used,
                           const std::vector<byte>& rest);
// The big-endian 32-bit number at `at`.
uint32_t Be32(const std::vector<byte>& v, size_t at);

// Runs a shell command; returns its exit status and fills `output` with stdout.
int Run_command(const std::string& command, std::string* output = nullptr);
// Convert_command on "--convert" and `args`, in this process; its standard
// error into *err when given.  Returns its status.
int Run_convert(std::vector<std::string> args, std::string* err = nullptr);
// A python3 that can import PIL, or "" when none is installed.
std::string Python_with_pil();
