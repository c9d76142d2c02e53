// IMG (format 6): a 896-byte header with a six-byte signature, the size and
// a 768-byte palette of 0..255 components, then one byte per pixel.
#pragma once
#include <cstdint>
#include <cstdio>

// File_error 0 when the file holds a whole header with the signature and a
// non-zero width and height, else 1.
void Test_img(const char* path);
// Loads through Prepare_picture and Pixel_sink.  File_error 1 for a short
// or foreign header or a picture larger than its rows could give (nothing
// changed), 2 when the pixel rows end early (the rows read stay).
void Load_img(const char* path);
// Saves Main_page's size and palette, pixels from Pixel_source; File_error 0
// or 1 (also 1 for a picture wider or higher than 65535).
void Save_img(const char* path);
// Load from an open file of `file_size` bytes positioned at its start (the
// file stays open).
void Load_img_file(FILE* file, int64_t file_size);
