// BMP (format 4): Windows and OS/2 bitmaps, with information headers of
// 12, 16, 40, 52, 56, 64, 108 and 124 bytes.  Palette pictures of 1, 2, 4
// and 8 bits, uncompressed, RLE8 or RLE4, and true-colour pictures of 16,
// 24 and 32 bits (bit-field masks or the usual layouts), bottom-up or
// top-down.  Saving writes an uncompressed 8-bit picture with the 40-byte
// header and a 256-entry colour table.
#pragma once
#include <cstdint>
#include <cstdio>

// File_error 0 when the file starts with the signature "BM" and a whole
// information header of one of the known sizes with a non-zero width and
// height, else 1.
void Test_bmp(const char* path);
// Loads through Prepare_picture and Pixel_sink (true colour through
// Rgb_sink).  The colour table follows the information header and the
// pixels start at the file header's data offset.  File_error 1 for a short
// or impossible header or colour table, an unknown compression or a picture
// larger than the data could give (nothing changed); 2 when the pixel data
// is short or ends early (the pixels decoded so far stay).
void Load_bmp(const char* path);
// Saves Main_page's size and palette, pixels from Pixel_source; rows are
// padded with 0 to whole 32-bit words.  File_error 0 or 1.
void Save_bmp(const char* path);
// Load from an open file of `file_size` bytes positioned at its start (the
// file stays open).
void Load_bmp_file(FILE* file, int64_t file_size);
