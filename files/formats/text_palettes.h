// The palette files that palette sites and other editors exchange, each a
// palette-only format: JASC (format 14, the "JASC-PAL" text with a count),
// GPL (15, a header, Name, Columns, comments and "R G B name" lines), HEX
// (16, one RRGGBB a line), TXT (17, AARRGGBB lines and ";" comments) and
// ACT (18, 768 bytes of colours, or 772 with a colour count and a
// transparent index).  Recognised by content, not by name.
//
// Loading sets entries 0 to N - 1 of Main_page.Palette and leaves the
// others; Loaded_palette_colors becomes N.  Junk lines, values out of
// 0..255, colours past 256, a missing header or a wrong count leave the
// readable colours loaded with File_error 2 and File_problem saying what
// ("line 7: not a colour"); a file with no readable colour is refused
// (File_error 1, the reason in File_problem).  Saving writes entries 0 to
// Palette_entries_to_save() - 1.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include "core/state.h"

// Text palettes larger than this are refused before anything is read.
enum { TEXT_PALETTE_MAX_BYTES = 1 << 20 };

enum Text_palette_kind {
  TEXT_PALETTE_NONE,
  TEXT_PALETTE_JASC,
  TEXT_PALETTE_GPL,
  TEXT_PALETTE_HEX,
  TEXT_PALETTE_TXT,
};
// The kind of text palette the first `size` bytes of a file begin like.
int Text_palette_kind_of(const byte* data, size_t size);

// What a text palette gave: its colours in file order, and the first problem.
struct Parsed_palette {
  Rgb Colors[256];
  int Count;
  int Problems;         // lines or values that were not taken
  std::string Problem;  // the first of them ("line 7: not a colour"), empty when none
};
// Parses the whole text of a palette file of the kind given.
void Parse_text_palette(int kind, const char* text, size_t size, Parsed_palette* out);
// The text of `count` colours in the kind given (`name` for GPL's Name line).
std::string Text_palette_text(int kind, const Rgb* colors, int count, const char* name);

void Test_jasc(const char* path);
void Load_jasc(const char* path);
void Save_jasc(const char* path);
void Test_gpl(const char* path);
void Load_gpl(const char* path);
void Save_gpl(const char* path);
void Test_hex(const char* path);
void Load_hex(const char* path);
void Save_hex(const char* path);
void Test_txt(const char* path);
void Load_txt(const char* path);
void Save_txt(const char* path);

// ACT: File_error 0 for a file of 768 or 772 bytes.  A transparent index
// in a 772-byte file is the loaded transparency (Set_loaded_transparent);
// saving writes 772 bytes when fewer than 256 colours are saved or the
// page has a transparent colour, else 768.
void Test_act(const char* path);
void Load_act(const char* path);
void Save_act(const char* path);

// Loads from an open file of `file_size` bytes (the fuzz targets).
void Load_text_palette_file(int kind, FILE* file, int64_t file_size);
void Load_act_file(FILE* file, int64_t file_size);
