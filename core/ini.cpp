#include "core/ini.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/file_output.h"
#include "platform/files.h"

namespace {

// Larger files are not settings files: they count as unreadable, read as
// empty and are never rewritten.
const long INI_MAX_FILE_SIZE = 16L << 20;

struct Ini_text {
  bool Valid;
  int Error;      // why the file could not be read (Read_file), 0 when it was
  bool Unusable;  // the file exists but could not be read: never rewrite it
  std::string Path;
  std::string Text;
  // While Indexed: where the section header lines of Text start, and for
  // each name a header answers to (in lower case), the numbers of those
  // headers in order, so that a lookup reads neither the lines nor the
  // other headers of a long file.
  std::vector<size_t> Headers;
  std::unordered_map<std::string, std::vector<size_t>> Names;
  bool Indexed;
};

Ini_text Reader;  // the last file read
Ini_text Writer;  // the pending edit

// What a file that cannot be used reads as, and what its first edit starts
// from when it is missing.
struct {
  std::string Path;
  std::string Text;
} Fallback;

bool Missing(int error) { return error == ENOENT || error == ENOTDIR; }

// The whole file into `text`; 0, or why not: an errno value (ENOENT or
// ENOTDIR when there is no file, EFBIG when it is too large).
int Read_file(const char* path, std::string* text) {
  text->clear();
  int refused = 0;
  if (!Settings_file_usable(path, &refused)) return refused;
  FILE* file = fopen(path, "rb");
  if (!file) return errno ? errno : EIO;
  // A directory opens, and then seems to be a file of endless size.
  File_status status;
  if (Open_file_status(file, &status) && status.Type == FILE_DIRECTORY) {
    fclose(file);
    return EISDIR;
  }
  if (fseek(file, 0, SEEK_END) != 0) {
    int error = errno ? errno : EIO;
    fclose(file);
    return error;
  }
  long size = ftell(file);
  if (size < 0 || size > INI_MAX_FILE_SIZE || fseek(file, 0, SEEK_SET) != 0) {
    fclose(file);
    return size > INI_MAX_FILE_SIZE ? EFBIG : EIO;
  }
  text->resize(static_cast<size_t>(size));
  size_t got = size > 0 ? fread(&(*text)[0], 1, static_cast<size_t>(size), file) : 0;
  bool failed = ferror(file) != 0;
  int error = errno ? errno : EIO;
  fclose(file);
  if (failed) {
    text->clear();
    return error;
  }
  text->resize(got);
  return 0;
}

bool Is_blank(char c) { return c == ' ' || c == '\t'; }
bool Is_line_end(char c) { return c == '\n' || c == '\r'; }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

// Case-insensitive match of `name` at text[pos].
bool Name_at(const std::string& text, size_t pos, const char* name) {
  size_t n = strlen(name);
  if (n == 0 || pos + n > text.size()) return false;
  for (size_t i = 0; i < n; i++)
    if (Lower(text[pos + i]) != Lower(name[i])) return false;
  return true;
}

size_t Skip_blanks(const std::string& text, size_t pos) {
  while (pos < text.size() && Is_blank(text[pos])) pos++;
  return pos;
}

// Position just after the line that holds `pos` (after its "\n"), or the end.
size_t Next_line(const std::string& text, size_t pos) {
  size_t end = text.find('\n', pos);
  return end == std::string::npos ? text.size() : end + 1;
}

// A line whose first non-blank character is "[" not followed by a quote
// starts a section (a quoted "[" in a shortcut text does not).
bool Section_line(const std::string& text, size_t line) {
  size_t p = Skip_blanks(text, line);
  return p < text.size() && text[p] == '[' && !(p + 1 < text.size() && text[p + 1] == '\'');
}

std::string Lower_name(const std::string& text, size_t begin, size_t end) {
  while (end > begin && Is_blank(text[end - 1])) end--;
  std::string name = text.substr(begin, end - begin);
  for (char& c : name) c = Lower(c);
  return name;
}

// A header "[ NAME ]" answers to NAME, and to every text before a later "]"
// of its line ("[a]b]" to "a" and to "a]b"), without regard to case.
void Index_header(Ini_text& file, size_t line) {
  const std::string& text = file.Text;
  const size_t number = file.Headers.size();
  file.Headers.push_back(line);
  const size_t p = Skip_blanks(text, Skip_blanks(text, line) + 1);
  for (size_t q = p; q < text.size() && !Is_line_end(text[q]); q++) {
    if (text[q] != ']') continue;
    std::string name = Lower_name(text, p, q);
    if (name.empty()) continue;
    std::vector<size_t>& list = file.Names[name];
    if (list.empty() || list.back() != number) list.push_back(number);
  }
}

void Index_headers(Ini_text& file) {
  file.Headers.clear();
  file.Names.clear();
  for (size_t line = 0; line < file.Text.size(); line = Next_line(file.Text, line))
    if (Section_line(file.Text, line)) Index_header(file, line);
  file.Indexed = true;
}

// Finds the body of the section's header number `occurrence` (0 = the
// first): from the line after the header to the next section start.
bool Find_section(Ini_text& file, const char* name, int occurrence, size_t* body_begin, size_t* body_end) {
  if (!file.Indexed) Index_headers(file);
  const std::string& text = file.Text;
  const std::string wanted = name;
  auto found = file.Names.find(Lower_name(wanted, 0, wanted.size()));
  if (found == file.Names.end()) return false;
  // The headers of that name, blanks aside; the name as given decides.
  for (size_t h : found->second) {
    size_t p = Skip_blanks(text, Skip_blanks(text, file.Headers[h]) + 1);
    if (!Name_at(text, p, name)) continue;
    p = Skip_blanks(text, p + wanted.size());
    if (p < text.size() && text[p] == ']' && occurrence-- == 0) {
      *body_begin = Next_line(text, file.Headers[h]);
      *body_end = h + 1 < file.Headers.size() ? file.Headers[h + 1] : text.size();
      return true;
    }
  }
  return false;
}

// Finds the value of `key` in a body: the first line that starts (after
// blanks) with the key's name, blanks and "=".  The value starts after "="
// and blanks and runs to the first tab, line end, "#" or ";".
bool Find_key(const std::string& text, size_t body_begin, size_t body_end, const char* key, size_t* value_begin,
              size_t* value_end) {
  for (size_t line = body_begin; line < body_end; line = Next_line(text, line)) {
    size_t p = Skip_blanks(text, line);
    if (!Name_at(text, p, key)) continue;
    p = Skip_blanks(text, p + strlen(key));
    if (p >= text.size() || text[p] != '=') continue;
    p = Skip_blanks(text, p + 1);
    size_t end = p;
    while (end < text.size() && text[end] != '\t' && !Is_line_end(text[end]) && text[end] != '#' && text[end] != ';')
      end++;
    *value_begin = p;
    *value_end = end;
    return true;
  }
  return false;
}

Ini_text* Reader_text(const char* path) {
  if (!Reader.Valid || Reader.Path != path) {
    Reader.Valid = true;
    Reader.Indexed = false;
    Reader.Path = path;
    if (Ini_memory_input.Data && Ini_memory_input.Path && strcmp(Ini_memory_input.Path, path) == 0) {
      bool too_large = Ini_memory_input.Size > static_cast<size_t>(INI_MAX_FILE_SIZE);
      Reader.Text.assign(too_large ? "" : Ini_memory_input.Data, too_large ? 0 : Ini_memory_input.Size);
      Reader.Error = too_large ? EFBIG : 0;
    } else {
      Reader.Error = Read_file(path, &Reader.Text);  // missing or unreadable: empty
      if (Reader.Error != 0 && Fallback.Path == path) Reader.Text = Fallback.Text;
    }
  }
  return &Reader;
}

// Parses an optional sign and leading digits (0 when there are none); the
// magnitude saturates far beyond the int range.  *end is set after what was
// used.
long long Parse_number(const char* p, const char** end) {
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  long long value = 0;
  while (*p >= '0' && *p <= '9') {
    if (value < 10000000000LL) value = value * 10 + (*p - '0');
    p++;
  }
  if (end) *end = p;
  return negative ? -value : value;
}

int Clamp(long long v, long long low, long long high) { return static_cast<int>(v < low ? low : v > high ? high : v); }

const char* Line_break_of(const std::string& text) {
  size_t n = text.find('\n');
  return (n != std::string::npos && n > 0 && text[n - 1] == '\r') ? "\r\n" : "\n";
}

// Whether the line at `line` holds something other than blanks.
bool Line_has_text(const std::string& text, size_t line) {
  for (size_t p = line; p < text.size() && text[p] != '\n'; p++)
    if (!Is_blank(text[p]) && text[p] != '\r') return true;
  return false;
}

void Edit(Ini_text& file, const char* section, int occurrence, const char* key, const std::string& value) {
  std::string& text = file.Text;
  const char* line_break = Line_break_of(text);
  size_t body_begin, body_end;
  // Missing headers up to the wanted occurrence are appended.
  while (!Find_section(file, section, occurrence, &body_begin, &body_end)) {
    if (!text.empty()) text += line_break;
    const size_t line = text.size();
    text += "[";
    text += section;
    text += "]";
    text += line_break;
    if (Section_line(text, line)) Index_header(file, line);
  }
  size_t value_begin, value_end;
  if (Find_key(text, body_begin, body_end, key, &value_begin, &value_end)) {
    // Within one line: the headers after it only move.
    size_t old_length = value_end - value_begin;
    // An empty value before a tab would let what follows the tab read as
    // the value: the rest of the line goes with it.
    if (value.empty()) {
      size_t p = Skip_blanks(text, value_end);
      if (p < text.size() && !Is_line_end(text[p]) && text[p] != '#' && text[p] != ';')
        while (value_begin + old_length < text.size() && !Is_line_end(text[value_begin + old_length])) old_length++;
    }
    if (text.compare(value_begin, old_length, value) == 0) return;
    text.replace(value_begin, old_length, value);
    for (size_t& h : file.Headers)
      if (h > value_begin) h = h + value.size() - old_length;
    return;
  }
  // Right after the body's last non-empty line: one entry a line, empty
  // lines only between sections.
  size_t insert = body_begin;
  for (size_t line = body_begin; line < body_end; line = Next_line(text, line))
    if (Line_has_text(text, line)) insert = Next_line(text, line);
  std::string added;
  if (insert > 0 && text[insert - 1] != '\n') added += line_break;  // last line had no line end
  added += key;
  added += "=";
  added += value;
  added += line_break;
  text.insert(insert, added);
  // The headers after it move; a key that looks like a header makes one.
  for (size_t& h : file.Headers)
    if (h >= insert) h += added.size();
  for (size_t i = 0; i < added.size(); i++) {
    bool line_start = i == 0 ? insert == 0 || text[insert - 1] == '\n' : added[i - 1] == '\n';
    if (line_start && Section_line(text, insert + i)) file.Indexed = false;
  }
}

}  // namespace

Ini_memory_input_record Ini_memory_input = {nullptr, nullptr, 0};

static bool Read_value(const char* section, const char* key, const char* path, char* value, int size, int occurrence,
                       size_t limit) {
  if (size > 0) value[0] = 0;
  Ini_text& file = *Reader_text(path);
  const std::string& text = file.Text;
  size_t body_begin, body_end, value_begin, value_end;
  if (!Find_section(file, section, occurrence, &body_begin, &body_end) ||
      !Find_key(text, body_begin, body_end, key, &value_begin, &value_end))
    return false;
  size_t length = value_end - value_begin;
  if (length > limit) length = limit;
  if (size <= 0) return true;
  if (length > static_cast<size_t>(size - 1)) length = static_cast<size_t>(size - 1);
  // A zero byte inside a binary file's value ends the text there.
  memcpy(value, text.data() + value_begin, length);
  value[length] = 0;
  return true;
}

bool Ini_read(const char* section, const char* key, const char* path, char* value, int size, int occurrence) {
  return Read_value(section, key, path, value, size, occurrence, INI_VALUE_SIZE - 1);
}

bool Ini_read_long(const char* section, const char* key, const char* path, char* value, int size) {
  return Read_value(section, key, path, value, size, 0, static_cast<size_t>(-1));
}

bool Ini_read(const char* section, const char* key, const char* path, bool default_value) {
  char value[INI_VALUE_SIZE];
  if (!Ini_read(section, key, path, value, sizeof value)) return default_value;
  const char* yes[] = {"yes", "true", "1"};
  for (const char* word : yes) {
    size_t i = 0;
    while (word[i] && Lower(value[i]) == word[i]) i++;
    if (!word[i] && !value[i]) return true;
  }
  return false;
}

int Ini_read(const char* section, const char* key, const char* path, int default_value) {
  char value[INI_VALUE_SIZE];
  if (!Ini_read(section, key, path, value, sizeof value)) return default_value;
  return Clamp(Parse_number(value, nullptr), -2147483647LL - 1, 2147483647LL);
}

int Ini_read_triplet(const char* section, const char* key, const char* path, int default_packed) {
  char value[INI_VALUE_SIZE];
  if (!Ini_read(section, key, path, value, sizeof value)) return default_packed;
  int part[3] = {0, 0, 0};
  const char* p = value;
  for (int i = 0; i < 3; i++) {
    while (Is_blank(*p)) p++;
    part[i] = Clamp(Parse_number(p, &p), 0, 255);
    while (Is_blank(*p)) p++;
    if (*p != ',') break;  // the missing parts stay 0
    p++;
  }
  return Pack_triplet(part[0], part[1], part[2]);
}

bool Ini_unreadable(const char* path) {
  Reader_text(path);
  return Reader.Error != 0 && !Missing(Reader.Error);
}

int Ini_read_error(const char* path) {
  Reader_text(path);
  return Reader.Error;
}

void Ini_set_fallback(const char* path, const char* text, size_t size) {
  Fallback.Path = path ? path : "";
  Fallback.Text.assign(text ? text : "", text ? size : 0);
  if (Reader.Valid && Reader.Path == Fallback.Path) Ini_forget();
}

void Ini_forget() {
  Reader.Valid = false;
  Reader.Indexed = false;
  Reader.Text.clear();
  Reader.Path.clear();
}

bool Ini_write(const char* section, const char* key, const char* path, const char* text, int occurrence) {
  bool ok = true;
  if (Writer.Valid && Writer.Path != path) ok = Ini_write();
  if (!Writer.Valid) {
    Writer.Valid = true;
    Writer.Indexed = false;
    Writer.Path = path;
    Writer.Error = Read_file(path, &Writer.Text);
    Writer.Unusable = Writer.Error != 0 && !Missing(Writer.Error);
    if (Missing(Writer.Error) && Fallback.Path == path) Writer.Text = Fallback.Text;
  }
  // A line end inside a value would break the file's lines.
  std::string value(text);
  size_t cut = value.find_first_of("\r\n");
  if (cut != std::string::npos) value.resize(cut);
  if (!Writer.Unusable && occurrence >= 0) Edit(Writer, section, occurrence, key, value);
  return ok;
}

bool Ini_write(const char* section, const char* key, const char* path, bool value) {
  return Ini_write(section, key, path, value ? "yes" : "no");
}

bool Ini_write(const char* section, const char* key, const char* path, int value) {
  char text[16];
  snprintf(text, sizeof text, "%d", value);
  return Ini_write(section, key, path, static_cast<const char*>(text));
}

bool Ini_write_triplet(const char* section, const char* key, const char* path, int packed) {
  char text[16];
  snprintf(text, sizeof text, "%d,%d,%d", (packed >> 16) & 255, (packed >> 8) & 255, packed & 255);
  return Ini_write(section, key, path, static_cast<const char*>(text));
}

bool Ini_write() {
  if (!Writer.Valid) return true;
  Writer.Valid = false;
  std::string path;
  path.swap(Writer.Path);
  std::string text;
  text.swap(Writer.Text);
  if (Writer.Unusable) {
    Note_write_failure(path.c_str(), Writer.Error);
    return false;
  }
  if (Reader.Valid && Reader.Path == path) Ini_forget();  // its copy is stale now

  // A failed write keeps the old file, and a file the user may not write
  // is not replaced.
  FILE* file = Begin_replacement(path.c_str(), OWN_LINKS_ONLY);
  if (!file) return false;
  bool written = text.empty() || fwrite(text.data(), 1, text.size(), file) == text.size();
  if (!written) Replacement_error(errno);
  return End_replacement(file, written, nullptr);
}
