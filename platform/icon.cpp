// The program's icon, drawn pixel by pixel at 16 and 32 pixels: a "V" whose
// rows run through the spectrum over a strip of palette cells, on a dark
// tile.  packaging/icons/vemra.svg is the same design for larger sizes.
#include "platform/icon.h"

#include <cstddef>

namespace {

struct Icon_colour {
  char Code;
  uint32_t Argb;
};

// clang-format off
const Icon_colour Colours[] = {
    {'.', 0x00000000}, {'k', 0xFF10121E}, {'b', 0xFF262B48}, {'r', 0xFFE8413C}, {'o', 0xFFF08C2A},
    {'y', 0xFFF4D63A}, {'g', 0xFF5CC84A}, {'c', 0xFF38C0D8}, {'p', 0xFF4A6CF0}, {'m', 0xFFB84AE8},
    {'w', 0xFFF0F0F0},
};
// clang-format on

// clang-format off
const char* const Icon_16[16] = {
    ".kkkkkkkkkkkkkk.",
    "kbbbbbbbbbbbbbbk",
    "kbrrbbbbbbbbrrbk",
    "kbrrbbbbbbbbrrbk",
    "kbboobbbbbboobbk",
    "kbbyybbbbbbyybbk",
    "kbbbggbbbbggbbbk",
    "kbbbbggbbggbbbbk",
    "kbbbbccbbccbbbbk",
    "kbbbbbppppbbbbbk",
    "kbbbbbbmmbbbbbbk",
    "kbbbbbbbbbbbbbbk",
    "kbrryyggccppmmbk",
    "kbrryyggccppmmbk",
    "kbbbbbbbbbbbbbbk",
    ".kkkkkkkkkkkkkk.",
};
// clang-format on

// clang-format off
const char* const Icon_32[32] = {
    "..kkkkkkkkkkkkkkkkkkkkkkkkkkkk..",
    ".kbbbbbbbbbbbbbbbbbbbbbbbbbbbbk.",
    "kbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbk",
    "kbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbk",
    "kbbbbrrrrbbbbbbbbbbbbbbrrrrbbbbk",
    "kbbbbrrrrbbbbbbbbbbbbbbrrrrbbbbk",
    "kbbbbbrrrrbbbbbbbbbbbbrrrrbbbbbk",
    "kbbbbboooobbbbbbbbbbbboooobbbbbk",
    "kbbbbbboooobbbbbbbbbboooobbbbbbk",
    "kbbbbbboooobbbbbbbbbboooobbbbbbk",
    "kbbbbbbbyyyybbbbbbbbyyyybbbbbbbk",
    "kbbbbbbbyyyybbbbbbbbyyyybbbbbbbk",
    "kbbbbbbbbyyyybbbbbbyyyybbbbbbbbk",
    "kbbbbbbbbggggbbbbbbggggbbbbbbbbk",
    "kbbbbbbbbbggggbbbbggggbbbbbbbbbk",
    "kbbbbbbbbbggggbbbbggggbbbbbbbbbk",
    "kbbbbbbbbbbccccbbccccbbbbbbbbbbk",
    "kbbbbbbbbbbccccbbccccbbbbbbbbbbk",
    "kbbbbbbbbbbbccccccccbbbbbbbbbbbk",
    "kbbbbbbbbbbbppppppppbbbbbbbbbbbk",
    "kbbbbbbbbbbbbppppppbbbbbbbbbbbbk",
    "kbbbbbbbbbbbbbmmmmbbbbbbbbbbbbbk",
    "kbbbbbbbbbbbbbbmmbbbbbbbbbbbbbbk",
    "kbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbk",
    "kbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbk",
    "kbbbrrroooyyygggcccpppmmmwwwbbbk",
    "kbbbrrroooyyygggcccpppmmmwwwbbbk",
    "kbbbrrroooyyygggcccpppmmmwwwbbbk",
    "kbbbrrroooyyygggcccpppmmmwwwbbbk",
    "kbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbk",
    ".kbbbbbbbbbbbbbbbbbbbbbbbbbbbbk.",
    "..kkkkkkkkkkkkkkkkkkkkkkkkkkkk..",
};
// clang-format on

uint32_t Colour_of(char code) {
  for (const Icon_colour& c : Colours)
    if (c.Code == code) return c.Argb;
  return 0;
}

}  // namespace

bool Icon_pixels(int size, std::vector<uint32_t>* argb) {
  // Larger sizes are whole multiples of the nearest design, so they stay
  // as crisp as it.
  const char* const* rows = size % 32 == 0 ? Icon_32 : size % 16 == 0 ? Icon_16 : nullptr;
  if (!rows || size <= 0) return false;
  int design = size % 32 == 0 ? 32 : 16, scale = size / design;
  argb->assign((std::size_t)size * size, 0);
  for (int y = 0; y < size; y++)
    for (int x = 0; x < size; x++) (*argb)[(std::size_t)y * size + x] = Colour_of(rows[y / scale][x / scale]);
  return true;
}
