// LBM (format 2): IFF pictures of the interleaved-bitplane kind ("ILBM") and
// of the chunky kind ("PBM "), packed with ByteRun1 or not, with plain,
// Extra-Half-Brite and hold-and-modify palettes.  Saving always writes a
// chunky 8-plane ByteRun1 file.
#pragma once
#include <cstdint>
#include <cstdio>

#include "core/state.h"

// File_error 0 when the file starts with "FORM", a length and the form type
// "ILBM" or "PBM ", else 1.
void Test_lbm(const char* path);
// Loads through Prepare_picture and Pixel_sink (hold-and-modify pictures
// through Rgb_sink, as true colour).  File_error 1 for a missing or
// impossible header or colour map, or a picture larger than the body could
// give (nothing changed); 2 when the body is
// missing, damaged or ends early (the rows decoded so far stay).
void Load_lbm(const char* path);
// Saves Main_page's size and palette and Back_color as a "PBM " file, pixels
// from Pixel_source; the page size is the program's screen.  The padding
// pixel of an odd-width row repeats the row's last pixel.  File_error 0 or 1.
void Save_lbm(const char* path);
// Load from an open file of `file_size` bytes positioned at its start (the
// file stays open).
void Load_lbm_file(FILE* file, int64_t file_size);

// Sends row y of planar data to Pixel_sink: pixel x (0 .. width - 1) gathers
// bit 7 - x mod 8 of byte (p * stride_bits + x) / 8 of `row` into bit p of
// its index, for planes p = 0 .. planes - 1 (at most 8).  `row` holds
// planes * stride_bits / 8 bytes, stride_bits >= width and a multiple of 8.
void Planar_to_pixels(const byte* row, int y, int width, int planes, int stride_bits);
