// PKM, the program's own format (format 1): a 780-byte header with two
// run-length markers and the palette, chunks for the comment, the screen
// size and the background colour, then run-length packed pixels.
#pragma once
#include <cstdint>
#include <cstdio>

// File_error 0 when the file holds a full header with the signature and a
// non-zero width and height, else 1.
void Test_pkm(const char* path);
// Loads through Prepare_picture and Pixel_sink.  File_error 1 for a short
// or foreign header or a picture larger than its data could give (nothing
// changed); 2 for damaged chunks (the picture untouched) or pixel data that
// ends before the last pixel (the pixels decoded so far stay).
void Load_pkm(const char* path);
// Saves Main_page's size, palette and comment and Back_color, pixels from Pixel_source.
void Save_pkm(const char* path);
// Load from an open file of `file_size` bytes positioned at its start (the
// file stays open).
void Load_pkm_file(FILE* file, int64_t file_size);
