// The format tests' exchanges with other programs: which of them are
// installed, running them, and the pictures and files passed between.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/state.h"

// n pseudo-random values below `levels`, the same for the same seed.
std::vector<byte> Noise(size_t n, uint32_t seed, int levels);
// Main_page's pixels through its palette, as RGB triplets.
std::vector<byte> Main_rgb();
// RGB triplets of a picture of `colors` colours, colour k being
// (k * 67 + 1, k * 29 + 3, 255 - k); the first pixels show each colour once.
std::vector<byte> Case_rgb(int width, int height, int colors);
// Makes each pixel black or white by the lowest bit of its blue.
void Make_two_level(std::vector<byte>* rgb);

// Whether `tool` is on the command path.
bool Have_program(const char* tool);
bool Have_imagemagick();

// A binary PPM with maxval 255.
bool Write_ppm(const std::string& path, int width, int height, const std::vector<byte>& rgb);
// The RGB triplets of a binary PPM (its size in *width and *height when
// given), or nothing.
std::vector<byte> Read_ppm(const std::string& path, int* width = nullptr, int* height = nullptr);

// Each runs a program and returns its exit status, with its messages in
// *output.  Pillow opens `file`, checks that it is w x h and writes its RGB
// triplets to `rgb_path`.
int Pillow_to_rgb(const std::string& python, const std::string& file, const std::string& rgb_path, int width,
                  int height, std::string* output);
// ImageMagick writes `file`'s RGB triplets, 8 bits each, to `rgb_path`.
int Imagemagick_to_rgb(const std::string& file, const std::string& rgb_path, std::string* output);
// Pillow saves the picture of a Case_rgb PPM as `file` (format by its
// extension) in `mode`: "P" (indexes 255 - blue with Case_rgb's palette),
// "1" (two levels, undithered) or "RGB".  Scratch files go beside `file`.
int Pillow_save(const std::string& python, const std::string& ppm, const std::string& file, const std::string& mode,
                std::string* output);
