// The 8 x 8 font's glyphs for Unicode text: the font is laid out as code
// page 437, the text the user types and the names of files are UTF-8.
#pragma once
#include <string>
#include "core/state.h"

// The code page 437 glyph of a Unicode character; '?' when the font has none.
byte Cp437_glyph(int code_point);
// UTF-8 text as a string of glyph numbers, one a character ('?' for a
// character the font lacks and for bytes that are no UTF-8), ready for the
// text routines of the font.
std::string Glyph_text(const std::string& utf8);
