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

// ---------------------------------------------------------------- peers
// The programs whose files the format tests load and whose decoding they
// compare with.
enum Peer { PEER_PILLOW, PEER_IMAGEMAGICK, PEER_GRAPHICSMAGICK, PEER_NETPBM };
const char* Peer_name(Peer peer);
// The peer is installed (netpbm: its BMP and PCX programs).
bool Have_peer(Peer peer);
// `peer` writes the picture of the PPM `ppm` as `file`.  ImageMagick and
// GraphicsMagick run "convert PPM OPTIONS OUTPUT" (OUTPUT may carry a
// coder prefix such as "bmp3:"); netpbm runs OPTIONS, which start with the
// program's name, on the PPM into `file`; for Pillow OPTIONS is
// Pillow_save's mode.  Returns the exit status, messages in *output.
int Peer_write(Peer peer, const std::string& ppm, const std::string& output_name, const std::string& options,
               std::string* output);
// `peer`'s own decoding of `file` (a BMP or a PCX for netpbm) as RGB
// triplets of a width x height picture; empty when it fails.
std::vector<byte> Peer_rgb(Peer peer, const std::string& file, int width, int height, std::string* output);
// Runs the built program "vemra --convert INPUT OUTPUT"; its exit status,
// or -1 when the program is not built.  Standard error in *output.
int Program_convert(const std::string& input, const std::string& output_file, std::string* output);
