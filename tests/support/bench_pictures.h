// The benchmarks' square index pictures and scratch files.
#pragma once
#include <string>
#include <vector>

#include "core/state.h"

// side x side indexes, the same on every run: flat squares of 16 colours
// over the top half, a dithered gradient band, and a bottom quarter of noise.
std::vector<byte> Pixel_art(int side);
// side x side indexes of noise over 256 colours, the same on every run.
std::vector<byte> Noise_picture(int side);
// A headless program with default settings, a 640 x 480 screen and both
// pages named `file_name` in `format`, with room for two undo pages of
// width x height; false without the memory.
bool Start_file_bench(const char* file_name, int format, int width, int height);
// The program `name` in the folder of the running executable.
std::string Program_beside_me(const char* name);
// A scratch file's path, "PREFIX_PID_NAME": in /dev/shm when it is there and
// writable, so that the disk does not dominate, else in $TMPDIR or /tmp.
std::string Scratch_path(const char* prefix, const char* name);
