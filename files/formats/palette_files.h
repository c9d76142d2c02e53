// The palette-only formats: KCF (format 11), the palettes of the KiSS
// paper-doll format, in the old headerless kind (320 bytes, 10 groups of 16
// colours of 4-bit components, loaded at entries 16 to 175 with 0 to 15
// copying 16 to 31) and the "KiSS" kind (12- or 24-bit colours); and PAL
// (format 12), a bare 768-byte palette.  Loading either changes only
// Main_page.Palette: no page is made and no pixel is sent.
#pragma once
#include <cstdint>
#include <cstdio>

// File_error 0 for a 320-byte file whose bytes 1, 3, ... have a zero high
// nibble, or a file starting with "KiSS" and 16; else 1.
void Test_kcf(const char* path);
// Loads the colours into Main_page.Palette (black first with Clear_palette
// on).  File_error 1 for a short or foreign header, 2 when the colours end
// early (those read stay).  Colours that would go beyond entry 255 are ignored.
void Load_kcf(const char* path);
// The old kind (entries 16 to 175) when the pixels being saved use only
// colours 0 to 15, else a 24-bit "KiSS" palette of all 256 entries.
// File_error 0 or 1.
void Save_kcf(const char* path);
void Load_kcf_file(FILE* file, int64_t file_size);

// File_error 0 for a file of exactly 768 bytes, else 1.
void Test_pal(const char* path);
// Reads the 768 bytes into Main_page.Palette; File_error 2 when they are not all there.
void Load_pal(const char* path);
// Writes Main_page.Palette as 768 bytes; File_error 0 or 1.
void Save_pal(const char* path);
void Load_pal_file(FILE* file, int64_t file_size);

// During a preview load (Loading_preview), runs Upper_hooks.Palette_preview
// (the file selector's drawing of Main_page.Palette as a 16 x 16 grid of
// 5 x 5 blocks in its preview box) when set; otherwise nothing.  The KCF and PAL loaders call it after a
// successful load.
void Show_palette_preview();
