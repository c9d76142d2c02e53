// GIF (format 3): the first image of a GIF87a or GIF89a file, interlaced or
// not, through the variable-length LZW decoder; saving writes a GIF87a file
// with one 256-colour global table, one non-interlaced image and codes of at
// most 12 bits.
#pragma once
#include <cstdint>
#include <cstdio>
#include "core/state.h"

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

// One image of an animation: a rectangle of the picture shown for Delay
// hundredths of a second, with its own 256 colours.
struct Gif_frame {
  int Left, Top, Width, Height;
  int Delay;
  const Rgb* Colors;
};
// Writes a GIF89a that loops for ever: a logical screen of width x height
// with `frames[0].Colors` as its global table, then every frame in turn
// from the width x height indexes of `pixels`, each with a graphic control
// extension (its delay, left in place for the next, and `transparent`
// unless it is -1) and, after the first, its colours as a local table.
// Atomic like the savers; false when it could not be written.
bool Write_gif_animation(const char* path, int width, int height, const byte* pixels, int transparent,
                         const Gif_frame* frames, int count);
