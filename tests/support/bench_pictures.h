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
// A scratch file's path, "PREFIX_PID_NAME": in /dev/shm when it is there and
// writable, so that the disk does not dominate, else in $TMPDIR or /tmp.
std::string Scratch_path(const char* prefix, const char* name);
