// Text for the text tool: UTF-8 decoding and encoding, the TrueType and
// OpenType fonts installed on the system, and their rendering (SDL2_ttf) as
// a coverage mask.  Works without a display, so the headless backend uses
// the same code.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The code point at text[*index], *index moved past it; malformed or
// truncated sequences give 0xFFFD and move one byte.  0 at the end.
int Utf8_next(const std::string& text, size_t* index);
// Appends code point `cp` in UTF-8 (an invalid one as 0xFFFD).
void Utf8_append(std::string* text, int cp);

// Font files (.ttf, .otf, .ttc, any case) under /usr/share/fonts,
// ~/.local/share/fonts and ~/.fonts, searched recursively, sorted by file
// name and then by path.  Empty when there are none.
std::vector<std::string> List_font_files();

// Why the font file at `path` cannot serve, "" when it can: the system's
// reason when it cannot be read ("permission denied"), "the file is
// empty", or that it is no font or a damaged one (its glyphs cannot be
// drawn).
std::string Font_file_problem(const char* path);

// Renders one line of `utf8` in the font file at `size` pixels: *width x
// *height coverage values in `mask`, row-major, 0 (paper) .. 255 (ink); only
// 0 and 255 unless `antialias`.  The height is the font's line height.
// False (nothing changed) when the font cannot be opened or rendered, the
// text is empty, or the size is outside 1..1000.
bool Render_text_mask(const char* font_path, int size, const char* utf8, bool antialias, int* width, int* height,
                      std::vector<uint8_t>* mask);
