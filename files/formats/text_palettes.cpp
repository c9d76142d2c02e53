/*
 * Moves palettes between small files and Main_page.Palette, with File_error and File_problem
 * carrying the outcome. The text kinds share one path: a load reads the whole file, splits it with
 * Lines_of and lets the parser of its kind fill a Parsed_palette before the page is touched.
 * Unreadable lines are counted there instead of ending the parse, so a damaged file still gives
 * its readable colours. ACT is binary, is recognised by its size alone and has its own routines.
 * Both loads end in Store_colours followed by Show_palette_preview, and both saves take their
 * number of colours from Palette_entries_to_save.
 */
#include "files/formats/text_palettes.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/file_io.h"
#include "files/format.h"
#include "files/formats/palette_files.h"
#include "platform/files.h"

// ---------------------------------------------------------------- lines
static bool Is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// Gives 0 to 15, or -1 for any other character; callers must test for the negative value before
// shifting it into a number.
static int Hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Lines of the text with surrounding blanks removed (a final line without
// its newline included).
static std::vector<std::string> Lines_of(const char* text, size_t size) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < size) {
    size_t end = at;
    while (end < size && text[end] != '\n') end++;
    // A carriage return counts as a blank, so lines ended by CR LF compare equal to lines ended by
    // LF alone.
    size_t a = at, b = end;
    while (a < b && Is_space(text[a])) a++;
    while (b > a && Is_space(text[b - 1])) b--;
    // Blank lines are kept as empty strings, so that an index into the result plus one is the line
    // number Note reports.
    lines.emplace_back(text + a, b - a);
    // Steps over the newline. For "a\n" this makes `at` equal to the size and ends the loop with
    // one line, "a".
    at = end + 1;
  }
  return lines;
}

// `digits` hex digits (after an optional "#" when `hash`) and nothing else.
static bool Hex_colour_line(const std::string& line, size_t digits, bool hash, uint32_t* value) {
  size_t start = hash && !line.empty() && line[0] == '#' ? 1 : 0;
  // The length is tested before any digit is read, so with 6 or 8 digits the value fits 32 bits.
  // "#1A2B3C" has start 1 and 7 - 1 = 6 digits. *value is written only on success.
  if (line.size() - start != digits) return false;
  uint32_t v = 0;
  for (size_t i = start; i < line.size(); i++) {
    int d = Hex_digit(line[i]);
    if (d < 0) return false;
    // The first digit ends up highest: "1A2B3C" gives 0x1A2B3C, with red in bits 16 to 23.
    v = v << 4 | (uint32_t)d;
  }
  *value = v;
  return true;
}

// Up to `most` whole numbers at the start of the line, separated by blanks;
// `rest` is set when something else follows them.  Returns how many.
static int Leading_numbers(const std::string& line, long values[], int most, bool* rest) {
  int n = 0;
  size_t at = 0;
  *rest = false;
  while (n < most) {
    while (at < line.size() && Is_space(line[at])) at++;
    // The line ended before `most` numbers were found; `rest` stays false because nothing else
    // follows.
    if (at >= line.size()) return n;
    size_t start = at;
    if (line[at] == '-' || line[at] == '+') at++;
    // At most nine digits are taken, which keeps the value within a 32-bit long. A tenth digit
    // then stands where a blank is required, and the number is refused below.
    size_t digits = at;
    while (at < line.size() && line[at] >= '0' && line[at] <= '9' && at - digits < 9) at++;
    // A number must end at a blank or at the end of the line. "12abc", "1.5" and a lone "-" are
    // not counted but reported through `rest`.
    if (at == digits || (at < line.size() && !Is_space(line[at]))) {
      *rest = true;
      return n;
    }
    values[n++] = strtol(line.substr(start, at - start).c_str(), nullptr, 10);
  }
  while (at < line.size() && Is_space(line[at])) at++;
  *rest = at < line.size();
  return n;
}

// Counts every problem but keeps the text of the first only. `line_index` counts from 0, the
// message from 1.
static void Note(Parsed_palette* out, size_t line_index, const char* what) {
  out->Problems++;
  if (out->Problem.empty()) out->Problem = "line " + std::to_string(line_index + 1) + ": " + what;
}

static void Note_text(Parsed_palette* out, const std::string& what) {
  out->Problems++;
  if (out->Problem.empty()) out->Problem = what;
}

// Takes a colour unless 256 are there already.
static bool Add_colour(Parsed_palette* out, size_t line_index, long r, long g, long b) {
  // A colour out of range is noted and skipped; true tells the caller to go on with the next line.
  if (r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255) {
    Note(out, line_index, "a value out of 0..255");
    return true;
  }
  // False ends the caller's loop, so surplus colours count as one problem however many lines
  // follow.
  if (out->Count >= 256) {
    Note(out, line_index, "more than 256 colours");
    return false;
  }
  out->Colors[out->Count++] = Rgb{(byte)r, (byte)g, (byte)b};
  return true;
}

// "R G B" and, with `extra`, anything after the three numbers.
static bool Rgb_line(Parsed_palette* out, size_t i, const std::string& line, bool extra) {
  long v[3];
  bool rest;
  int n = Leading_numbers(line, v, 3, &rest);
  // With `extra` the name in "255 0 0 Red" is ignored. "255 0 0Red" is still refused, because
  // "0Red" is no number and only two are found.
  if (n < 3 || (rest && !extra)) {
    Note(out, i, "not a colour");
    return true;
  }
  return Add_colour(out, i, v[0], v[1], v[2]);
}

// compare clips to the length of the line, so a line shorter than the prefix is simply unequal.
static bool Starts_with(const std::string& line, const char* prefix) {
  return line.compare(0, strlen(prefix), prefix) == 0;
}

// Each header line is passed over only when it is recognised, so a missing one is noted and its
// line tried as the next part. A file that starts with "255 0 0" notes three problems (header,
// version, count) and then still takes that line as its first colour.
static void Parse_jasc(const std::vector<std::string>& lines, Parsed_palette* out) {
  size_t i = 0;
  if (lines.empty() || lines[0] != "JASC-PAL") Note_text(out, "line 1: not \"JASC-PAL\"");
  else i = 1;
  // A missing version line leaves the count where the version should be.
  if (i < lines.size() && lines[i] == "0100") i++;
  else if (i < lines.size()) Note(out, i, "not the version \"0100\"");
  // -1 stands for no count found, which switches off the comparison at the end.
  long count = -1;
  if (i < lines.size()) {
    long v[3];
    bool rest;
    if (Leading_numbers(lines[i], v, 3, &rest) == 1 && !rest) {
      count = v[0];
      if (count < 1 || count > 256) Note(out, i, "a colour count out of 1..256");
      // A lone number is passed over even when out of range; otherwise the loop below would note
      // it again as a bad colour.
      i++;
    } else {
      Note(out, i, "not a colour count");
    }
  }
  for (; i < lines.size(); i++) {
    if (lines[i].empty()) continue;
    if (!Rgb_line(out, i, lines[i], false)) break;
  }
  // A count out of 1..256 was noted above and is not reported twice. Count holds only colours
  // taken: with a header of 16 and one bad line among 16 it is 15, and both the line and the
  // difference are noted.
  if (count >= 1 && count <= 256 && count != out->Count)
    Note_text(out,
              "the header says " + std::to_string(count) + " colours, the file holds " + std::to_string(out->Count));
}

static void Parse_gpl(const std::vector<std::string>& lines, Parsed_palette* out) {
  size_t i = 0;
  if (lines.empty() || lines[0] != "GIMP Palette") Note_text(out, "line 1: not \"GIMP Palette\"");
  else i = 1;
  for (; i < lines.size(); i++) {
    const std::string& line = lines[i];
    // Comments and the two header fields are skipped wherever they stand, not only at the top.
    if (line.empty() || line[0] == '#' || Starts_with(line, "Name:") || Starts_with(line, "Columns:")) continue;
    if (!Rgb_line(out, i, line, true)) break;
  }
}

// One colour a line: RRGGBB (HEX, a "#" allowed) or AARRGGBB (TXT, with ";"
// comments, the alpha ignored).
static void Parse_hex_lines(const std::vector<std::string>& lines, bool argb, Parsed_palette* out) {
  for (size_t i = 0; i < lines.size(); i++) {
    const std::string& line = lines[i];
    if (line.empty() || (argb && line[0] == ';')) continue;
    uint32_t v;
    // A "#" is accepted for HEX only; TXT needs exactly eight digits.
    if (!Hex_colour_line(line, argb ? 8 : 6, !argb, &v)) {
      Note(out, i, "not a colour");
      continue;
    }
    // The shifts drop the alpha: FF102030 gives 16, 32, 48. The masks keep the values in range, so
    // false here can only mean that 256 colours are taken.
    if (!Add_colour(out, i, (v >> 16) & 255, (v >> 8) & 255, v & 255)) break;
  }
}

void Parse_text_palette(int kind, const char* text, size_t size, Parsed_palette* out) {
  // Colors is not cleared; only entries below Count mean anything afterwards.
  out->Count = 0;
  out->Problems = 0;
  out->Problem.clear();
  // A byte-order mark of UTF-8 is passed over.
  if (size >= 3 && memcmp(text, "\xEF\xBB\xBF", 3) == 0) {
    // This must come before the split, or the mark would stick to the first line and its header
    // would not match.
    text += 3;
    size -= 3;
  }
  std::vector<std::string> lines = Lines_of(text, size);
  // A final newline leaves an empty last line: not a problem in any kind.
  switch (kind) {
    case TEXT_PALETTE_JASC: Parse_jasc(lines, out); break;
    case TEXT_PALETTE_GPL: Parse_gpl(lines, out); break;
    case TEXT_PALETTE_HEX: Parse_hex_lines(lines, false, out); break;
    case TEXT_PALETTE_TXT: Parse_hex_lines(lines, true, out); break;
    default: Note_text(out, "not a palette"); break;
  }
}

// ---------------------------------------------------------------- recognising
// The first line (blanks trimmed) of the data, at most 64 characters.
static std::string First_line(const byte* data, size_t size, size_t* next) {
  size_t at = 0;
  // A byte-order mark of UTF-8 is passed over.
  if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) at = 3;
  size_t end = at;
  while (end < size && data[end] != '\n' && end - at < 64) end++;
  *next = end + 1;
  std::vector<std::string> l = Lines_of((const char*)data + at, end - at);
  // Lines_of gives no line at all for an empty range, which is the case when the data starts with
  // a newline.
  return l.empty() ? std::string() : l[0];
}

int Text_palette_kind_of(const byte* data, size_t size) {
  size_t next;
  std::string first = First_line(data, size, &next);
  // The headers must match exactly, case included, once the surrounding blanks are gone.
  if (first == "JASC-PAL") return TEXT_PALETTE_JASC;
  if (first == "GIMP Palette") return TEXT_PALETTE_GPL;
  uint32_t v;
  if (Hex_colour_line(first, 6, true, &v)) return TEXT_PALETTE_HEX;
  // Comments, then a first colour of eight digits.
  size_t at = 0;
  // The first line that is neither blank nor a comment decides. Data holding only such lines is no
  // palette.
  while (at < size) {
    std::string line = First_line(data + at, size - at, &next);
    if (!line.empty() && line[0] != ';')
      return Hex_colour_line(line, 8, false, &v) ? TEXT_PALETTE_TXT : TEXT_PALETTE_NONE;
    if (line.empty() && next > size - at) break;
    at += next;
  }
  return TEXT_PALETTE_NONE;
}

// Enough of the start of a file to recognise it.
enum { RECOGNISE_BYTES = 4096 };

static void Test_kind(const char* path, int kind) {
  // Set before the file is opened, so a file that cannot be opened counts as not recognised.
  File_error = 1;
  FILE* f = Open_input(path);
  if (!f) return;
  byte data[RECOGNISE_BYTES];
  // A short read is no failure here: palettes are often smaller than the buffer, and `got` bounds
  // the test.
  size_t got = fread(data, 1, sizeof data, f);
  if (Text_palette_kind_of(data, got) == kind) File_error = 0;
  fclose(f);
}

// ---------------------------------------------------------------- loading
static void Store_colours(const Rgb* colors, int count) {
  // `count` must not exceed 256; both loaders see to that before calling.
  memcpy(Main_page.Palette, colors, (size_t)count * sizeof(Rgb));
  Loaded_palette_colors = count;
  Show_loaded_palette();
}

void Load_text_palette_file(int kind, FILE* f, int64_t file_size) {
  File_error = 1;
  // A negative size is refused as well, since the cast to size_t below would make it huge.
  if (file_size < 0 || file_size > TEXT_PALETTE_MAX_BYTES) {
    File_problem = "too large for a palette file";
    return;
  }
  std::vector<char> text((size_t)file_size);
  // An empty file needs no read and is refused further down for having no colour.
  if (file_size > 0 && !Read_block(f, text.data(), text.size())) {
    File_problem = "cannot be read";
    return;
  }
  Parsed_palette parsed;
  Parse_text_palette(kind, text.data(), text.size(), &parsed);
  if (parsed.Count == 0) {
    File_problem = "no colour in it" + (parsed.Problem.empty() ? std::string() : " (" + parsed.Problem + ")");
    return;
  }
  File_error = parsed.Problems ? 2 : 0;
  if (parsed.Problems) {
    File_problem = parsed.Problem;
    if (parsed.Problems > 1) File_problem += " (and " + std::to_string(parsed.Problems - 1) + " more)";
  }
  Store_colours(parsed.Colors, parsed.Count);
  Show_palette_preview();
}

// Opens and closes the file itself; Load_text_palette_file leaves it open on all its paths.
static void Load_kind(const char* path, int kind) {
  File_error = 1;
  FILE* f = Open_input(path);
  if (!f) return;
  Load_text_palette_file(kind, f, File_size(f));
  fclose(f);
}

// ---------------------------------------------------------------- saving
// The file's name without its folder and extension.
static std::string Stem_of(const char* path) {
  std::string name = Base_name(path);
  size_t dot = name.rfind('.');
  // Only the last extension goes: "a.b.pal" becomes "a.b". A name whose only dot comes first, such
  // as ".pal", is kept whole.
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

// Writes what the parsers above accept, so a saved palette can be loaded again. An unknown kind
// gives an empty text.
std::string Text_palette_text(int kind, const Rgb* colors, int count, const char* name) {
  std::string text;
  char line[64];
  switch (kind) {
    case TEXT_PALETTE_JASC:
      // The form's own line ends.
      snprintf(line, sizeof line, "JASC-PAL\r\n0100\r\n%d\r\n", count);
      text = line;
      for (int i = 0; i < count; i++) {
        snprintf(line, sizeof line, "%d %d %d\r\n", colors[i].R, colors[i].G, colors[i].B);
        text += line;
      }
      break;
    case TEXT_PALETTE_GPL:
      text = "GIMP Palette\nName: ";
      // Line breaks in the name become blanks, because the rest of the name would otherwise be
      // parsed as a line of its own. A null name is written as an empty one.
      for (const char* p = name; p && *p; p++) text += *p == '\n' || *p == '\r' ? ' ' : *p;
      text += "\nColumns: 16\n#\n";
      for (int i = 0; i < count; i++) {
        // The tab ends the third number for Leading_numbers and sets off the name.
        snprintf(line, sizeof line, "%3d %3d %3d\tIndex %d\n", colors[i].R, colors[i].G, colors[i].B, i);
        text += line;
      }
      break;
    case TEXT_PALETTE_HEX:
      for (int i = 0; i < count; i++) {
        snprintf(line, sizeof line, "%02x%02x%02x\n", colors[i].R, colors[i].G, colors[i].B);
        text += line;
      }
      break;
    case TEXT_PALETTE_TXT:
      // The leading ";" makes this line a comment that both the parser and the recognition skip.
      snprintf(line, sizeof line, ";Palette: %d colours, AARRGGBB\n", count);
      text = line;
      for (int i = 0; i < count; i++) {
        // Each colour is written with an alpha of FF, giving the eight digits the parser demands.
        snprintf(line, sizeof line, "FF%02X%02X%02X\n", colors[i].R, colors[i].G, colors[i].B);
        text += line;
      }
      break;
    default: break;
  }
  return text;
}

static void Save_kind(const char* path, int kind) {
  int count = Palette_entries_to_save();
  std::string text = Text_palette_text(kind, Main_page.Palette, count, Stem_of(path).c_str());
  // Cleared before the output starts and not touched afterwards, so an error recorded by the
  // output calls is not overwritten.
  File_error = 0;
  FILE* f = Begin_output(path);
  if (!f) return;
  Write_block(f, text.data(), text.size());
  End_output(f);
}

void Test_jasc(const char* path) { Test_kind(path, TEXT_PALETTE_JASC); }
void Load_jasc(const char* path) { Load_kind(path, TEXT_PALETTE_JASC); }
void Save_jasc(const char* path) { Save_kind(path, TEXT_PALETTE_JASC); }
void Test_gpl(const char* path) { Test_kind(path, TEXT_PALETTE_GPL); }
void Load_gpl(const char* path) { Load_kind(path, TEXT_PALETTE_GPL); }
void Save_gpl(const char* path) { Save_kind(path, TEXT_PALETTE_GPL); }
void Test_hex(const char* path) { Test_kind(path, TEXT_PALETTE_HEX); }
void Load_hex(const char* path) { Load_kind(path, TEXT_PALETTE_HEX); }
void Save_hex(const char* path) { Save_kind(path, TEXT_PALETTE_HEX); }
void Test_txt(const char* path) { Test_kind(path, TEXT_PALETTE_TXT); }
void Load_txt(const char* path) { Load_kind(path, TEXT_PALETTE_TXT); }
void Save_txt(const char* path) { Save_kind(path, TEXT_PALETTE_TXT); }

// ---------------------------------------------------------------- ACT
enum { ACT_SIZE = 768, ACT_LONG_SIZE = 772, ACT_NO_TRANSPARENT = 0xFFFF };

void Test_act(const char* path) {
  File_error = 1;
  FILE* f = Open_input(path);
  if (!f) return;
  int64_t size = File_size(f);
  if (size == ACT_SIZE || size == ACT_LONG_SIZE) File_error = 0;
  fclose(f);
}

void Load_act_file(FILE* f, int64_t file_size) {
  File_error = 1;
  if (file_size != ACT_SIZE && file_size != ACT_LONG_SIZE) return;
  // Sized for the longer form. After a 768-byte read the last four bytes are unset, and only the
  // branch for 772 bytes uses them.
  byte data[ACT_LONG_SIZE];
  if (!Read_block(f, data, (size_t)file_size)) return;
  File_error = 0;
  int count = 256, transparent = -1;
  if (file_size == ACT_LONG_SIZE) {
    // Both numbers are stored high byte first: bytes 1, 0 give 256 and bytes 0, 16 give 16.
    count = data[768] << 8 | data[769];
    int t = data[770] << 8 | data[771];
    if (count < 1 || count > 256) {
      File_error = 2;
      File_problem = "a colour count of " + std::to_string(count) + ", out of 1..256: 256 colours taken";
      count = 256;
    }
    // The index is compared after the count has been corrected. With 16 colours, index 15 is
    // accepted, while 20 is noted and leaves `transparent` at -1.
    if (t != ACT_NO_TRANSPARENT && t < count) transparent = t;
    else if (t != ACT_NO_TRANSPARENT && File_problem.empty()) {
      File_error = 2;
      File_problem = "a transparent index of " + std::to_string(t) + ", beyond the colours";
    }
  }
  // Using the bytes in place relies on Rgb being exactly three bytes, red, green and blue, without
  // padding.
  Store_colours((const Rgb*)data, count);
  Set_loaded_transparent(transparent);
  Show_palette_preview();
}

void Load_act(const char* path) {
  File_error = 1;
  FILE* f = Open_input(path);
  if (!f) return;
  Load_act_file(f, File_size(f));
  fclose(f);
}

void Save_act(const char* path) {
  int count = Palette_entries_to_save();
  int transparent = Saving_transparent();
  // Zeroed because the colour block has a fixed length: entries from `count` to 255 are written as
  // black.
  byte data[ACT_LONG_SIZE] = {0};
  memcpy(data, Main_page.Palette, (size_t)count * sizeof(Rgb));
  size_t size = ACT_SIZE;
  // 16 colours without transparency end in the bytes 0, 16, 255, 255; 256 colours with index 5
  // transparent end in 1, 0, 0, 5.
  if (count < 256 || transparent >= 0) {
    size = ACT_LONG_SIZE;
    data[768] = (byte)(count >> 8);
    data[769] = (byte)count;
    int t = transparent >= 0 ? transparent : ACT_NO_TRANSPARENT;
    data[770] = (byte)(t >> 8);
    data[771] = (byte)t;
  }
  File_error = 0;
  FILE* f = Begin_output(path);
  if (!f) return;
  Write_block(f, data, size);
  End_output(f);
}
