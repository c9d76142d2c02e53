// PNG (format 13) through libpng: palette and grey pictures of 1, 2, 4, 8
// and 16 bits load as one index per pixel (16-bit samples keep their high
// byte), truecolour pictures through the colour reduction; saving writes an
// 8-bit palette picture with a "comments" text.
#pragma once
#include <cstdint>
#include <cstdio>
#include "core/state.h"

// File_error 0 when the file starts with the PNG signature's first 4 bytes.
void Test_png(const char* path);
// File_error 1 when the header is refused, or announces more rows than the
// rest of the file can inflate to (nothing is allocated then); 2 when the
// data breaks after the picture was prepared (the rows read so far stay).
void Load_png(const char* path);
void Save_png(const char* path);
// Load from an open file of `file_size` bytes positioned at its start.
void Load_png_file(FILE* file, int64_t file_size);

// A whole image as PNG, written atomically: `data` is row-major palette
// indexes with `palette` (256 entries), or red, green, blue triplets when
// `palette` is null.  File_error is left as it was.
bool Write_png_image(const char* path, int width, int height, const byte* data, const Rgb* palette);
