// The program's icon as pixels, for the window.
#pragma once
#include <cstdint>
#include <vector>

// The icon at `size` x `size` pixels, 0xAARRGGBB row by row: 16, 32 and
// their whole multiples (48, 64, ...); false for other sizes.
bool Icon_pixels(int size, std::vector<uint32_t>* argb);
