// Storage of the skin's graphics (filled by the skin loader).
#include "display/skin_data.h"

#include <cstdlib>

byte Skin_menu_image[MENU_PICTURE_WIDTH * MENU_HEIGHT];
int Skin_loads = 0;
byte Effect_sprites[EFFECT_SPRITE_COUNT][SPRITE_SIZE * SPRITE_SIZE];
byte Menu_sprites[MENU_SPRITE_COUNT][SPRITE_SIZE * SPRITE_SIZE];
byte Drive_icons[DRIVE_ICON_COUNT][DRIVE_ICON_SIZE * DRIVE_ICON_SIZE];
byte* Logo;
byte Font[GLYPH_COUNT * GLYPH_BYTES];
Palette Default_palette;

const int Effect_sprite_of_mode[10] = {
    EFFECT_SPRITE_SHADE,         // Shade
    EFFECT_SPRITE_SHADE,         // Quick-shade
    EFFECT_SPRITE_TRANSPARENCY,  // Transparency
    EFFECT_SPRITE_SMOOTH,        // Smooth
    EFFECT_SPRITE_SMEAR,         // Smear
    EFFECT_SPRITE_STENCIL,       // Stencil
    EFFECT_SPRITE_MASK,          // Mask
    EFFECT_SPRITE_SIEVE,         // Sieve
    EFFECT_SPRITE_GRID,          // Grid
    EFFECT_SPRITE_TILING,        // Tiling
};

void Release_logo() {
  free(Logo);
  Logo = nullptr;
}
