// GIF (format 3): the first image of a GIF87a or GIF89a file, interlaced or
// not, through the variable-length LZW decoder; saving writes a GIF87a file
// with one 256-colour global table, one non-interlaced image and codes of at
// most 12 bits.
#pragma once
#include <cstdint>
#include <cstdio>

// File_error 0 when the file starts with "GIF87a" or "GIF89a", else 1.
void Test_gif(const char* path);
// Loads through Prepare_picture and Pixel_sink (rows straight into the page
// when Pixel_sink is Picture_sink).  File_error 1 for an unreadable
// signature, screen descriptor or global table, and for an image larger than
// the rest of the file can fill (refused before anything is allocated); 2
// when the image is missing, damaged or ends early (the pixels decoded so
// far stay).
void Load_gif(const char* path);
// Saves Main_page's size and palette, pixels from Pixel_source (rows read
// from the page itself when Pixel_source is Picture_source); the logical
// screen is the program's screen with Save_screen_size_in_GIF on.  File_error 0 or 1.
void Save_gif(const char* path);
// Load from an open file of `file_size` bytes positioned at its start (the
// file stays open).
void Load_gif_file(FILE* file, int64_t file_size);
