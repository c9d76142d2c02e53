// PI1 (format 8) and PC1 (format 9): the 320 x 200 sixteen-colour pictures
// of the Atari ST low resolution, plain (four interleaved bit planes in
// groups of 16 pixels) and packed (one run-length stream of plane rows).
// Both carry 16 palette words of 4-bit components whose lowest bit is
// stored in bit 3, so files with 3-bit components load the same way.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/state.h"

enum { ATARI_WIDTH = 320, ATARI_HEIGHT = 200, ATARI_PICTURE_BYTES = 32000 };

// File_error 0 when the file is 32034 or 32066 bytes long and starts with
// the word 0, else 1.
void Test_pi1(const char* path);
// Loads a 320 x 200 picture through Prepare_picture and Pixel_sink;
// File_error 1 when the 32034 bytes cannot be read.
void Load_pi1(const char* path);
// Saves the top-left 320 x 200 pixels (0 outside the picture), the low 4
// bits of each colour, and palette entries 0 to 15; File_error 0 or 1.
void Save_pi1(const char* path);
void Load_pi1_file(FILE* file, int64_t file_size);

// File_error 0 when the file is at most 32066 bytes long, starts with the
// bytes 128 and 0, and, when its size is also that of a headerless CEL 128
// pixels wide, its packed data makes exactly the whole picture; else 1.
void Test_pc1(const char* path);
// Loads through Prepare_picture and Pixel_sink.  File_error 1 when the file
// cannot be read or a packet overruns the picture (nothing changed); 2 when
// the packed data ends before the picture is whole (the rows made stay).
void Load_pc1(const char* path);
// Saves as Save_pi1 does, the picture packed as one stream.
void Save_pc1(const char* path);
void Load_pc1_file(FILE* file, int64_t file_size);

// Packs the 32000-byte unpacked picture into `out` (room for 2 x 32000
// bytes); returns the packed size.
size_t Pack_pc1(const byte* picture, byte* out);
// Unpacks into `picture` (32000 bytes, zeroed by the caller); 0 when the
// picture is whole, 1 when a packet would overrun it (cut there), 2 when
// the data ends first.  *produced says how many bytes were made.
int Unpack_pc1(const byte* data, size_t size, byte* picture, int* produced);

// A 4-bit field of an Atari palette word as a 0..255 palette component, and back.
byte Atari_component(int field);
int Atari_field(byte component);
