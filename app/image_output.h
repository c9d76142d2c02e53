// Images the input scripts write (screenshots and page dumps): a name ending
// in ".ppm" gives binary PPM, anything else PNG through the PNG format.
#pragma once
#include "core/state.h"

// Red, green, blue triplets, row-major.
bool Write_rgb_image(const char* path, int width, int height, const unsigned char* rgb);
// Palette indexes with their 256-entry palette (an indexed PNG, or PPM
// through the palette).
bool Write_indexed_image(const char* path, int width, int height, const byte* pixels, const Rgb* palette);
