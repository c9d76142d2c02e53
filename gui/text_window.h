// The text tool (menu button 20): a window to type one line of text and
// choose its font (the program's own 8 x 8 font or a TrueType/OpenType font
// of the system), size and anti-aliasing; OK makes the text the user brush.
#pragma once
#include <string>
#include <vector>
#include "core/state.h"
#include "display/glyphs.h"

// What the window showed when OK was last used (the next opening starts
// from it): the text in UTF-8, the font file ("" for the built-in font), the
// size in pixels and the anti-aliasing switch.  Cancel keeps them.
extern std::string Text_tool_text;
extern std::string Text_tool_font;
extern int Text_tool_size;
extern bool Text_tool_antialias;

enum {
  TEXT_TOOL_MAX_CHARACTERS = 80,
  TEXT_TOOL_MIN_SIZE = 4,
  TEXT_TOOL_MAX_SIZE = 255,
};

// The text as brush pixels: Fore_color ink on Back_color paper.  The built-in
// font gives 8 x 8 cells, enlarged by size / 8 (at least 1); a font file is
// rendered at `size` pixels, and with `antialias` its edge pixels take the
// palette colour (Best_color) nearest to the mix of the fore and back
// colours.  False when there is nothing to show (empty text, a font that
// cannot be read).
bool Text_brush_pixels(const std::string& utf8, const std::string& font, int size, bool antialias,
                       std::vector<byte>* pixels, int* width, int* height);

// The window.  OK with some text: the text becomes the brush (attachment
// point at the centre, tiling offsets reset) and the brush is the paintbrush
// of the freehand tool, as after a grab.  Esc or Cancel changes nothing.
// Releases menu button 20.
void Text_window();
