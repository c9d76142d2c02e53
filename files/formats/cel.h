// CEL (format 10): the cel pictures of the KiSS paper-doll format, the old
// kind (width, height, then two pixels per byte) and the "KiSS" kind (a
// 32-byte header with 4 or 8 bits per pixel and the cel's offset).  Cels
// hold no palette: loading one keeps the current palette.
#pragma once
#include <cstdint>
#include <cstdio>

// File_error 0 when the file's size is 4 + ceil(width / 2) x height of its
// first two words (and not 4), or when it starts with "KiSS" and 32; else 1.
void Test_cel(const char* path);
// Loads through Prepare_picture and Pixel_sink; a "KiSS" cel becomes a
// picture of (width + x offset) x (height + y offset), colour 0 above and
// left of it.  File_error 1 for a short or foreign header, bits per pixel
// other than 4 and 8 or a cel larger than its rows could give (nothing
// changed), 2 when the rows end early.
void Load_cel(const char* path);
// Saves the old kind when the pixels use only colours 0 to 15, else an
// 8-bit "KiSS" cel cropped to the first row and the first column holding a
// non-zero pixel.  File_error 0 or 1 (also 1 beyond 65535 pixels a side).
void Save_cel(const char* path);
// Load from an open file of `file_size` bytes positioned at its start (the
// file stays open).
void Load_cel_file(FILE* file, int64_t file_size);
