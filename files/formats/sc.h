// SC? (format 7): "RIX3", the size, a palette kind and a storage byte, a
// palette of 0..255 components, then the pixels, one byte each or in 1 to 8
// bit planes per row.  The saved file's extension is "SC" and a letter that
// the picture width selects (Build_file_path's saving form).
#pragma once
#include <cstdint>
#include <cstdio>

// File_error 0 when the file starts with "RIX" and a non-zero width and
// height (10 bytes read), else 1.
void Test_sc(const char* path);
// Loads through Prepare_picture and Pixel_sink.  File_error 1 for a short
// header or palette, a storage byte above 8 or a picture larger than its
// rows could give (nothing changed), 2 when the pixel rows end early (the
// rows read stay).
void Load_sc(const char* path);
// Saves Main_page's size and 256-colour palette and one byte per pixel from
// Pixel_source; File_error 0 or 1 (also 1 beyond 65535 pixels a side).
void Save_sc(const char* path);
// Load from an open file of `file_size` bytes positioned at its start (the
// file stays open).
void Load_sc_file(FILE* file, int64_t file_size);
