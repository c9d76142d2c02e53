// PCX (format 5): the 128-byte header, run-length or raw lines, and the
// optional 256-colour palette at the end.  Palette pictures of 1 to 8 planes
// of 1 bit and single planes of 2, 4 or 8 bits; true colour as three planes
// of 8 bits (a fourth plane, alpha, is ignored).  Saving writes one plane of
// 8 bits, run-length coded, with the 256-colour palette.
#pragma once
#include <cstdint>
#include <cstdio>

// File_error 0 when the file holds a 128-byte header with manufacturer 10,
// encoding 0 or 1, 1, 2, 4 or 8 bits per pixel, 1, 2, 3, 4 or 8 planes, a
// window whose maximum is not below its minimum and a line length that is
// even or covers the row (odd widths get odd lengths from some writers); else 1.
void Test_pcx(const char* path);
// Loads through Prepare_picture and Pixel_sink (true colour through
// Rgb_sink).  File_error 1 for a short or impossible header or a picture
// larger than the data could give (nothing changed); 2 when the lines are short, a run goes past a line or the
// picture, or the data ends early (the pixels decoded so far stay).
void Load_pcx(const char* path);
// Saves Main_page's size and palette, pixels from Pixel_source; the screen
// size fields hold the program's screen.  The padding pixel of an odd-width
// line repeats the line's last pixel.  File_error 0 or 1.
void Save_pcx(const char* path);
// Load from an open file of `file_size` bytes positioned at its start (the
// file stays open).
void Load_pcx_file(FILE* file, int64_t file_size);
