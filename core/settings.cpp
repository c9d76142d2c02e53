/*
 * Loads the program's settings from an INI file into a Settings_record and saves them back, both
 * driven by one table that ties each key to its type, default and record member. Load_settings
 * fills the record with defaults, then calls a reader chosen by type for each entry. Values the
 * readers object to are collected as texts, which Settings_file_notice joins for display until the
 * next load clears them. Save_settings walks the same table, gathers the values in the INI
 * writer's pending edit and writes them out with one final call. Both then hand over to the
 * shortcut hooks.
 */
#include "core/settings.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/file_output.h"
#include "core/hooks.h"
#include "core/ini.h"

const char* const SETTINGS_FILE_NAME = "VMR2.INI";
// A word's position is the value kept in the record, so the order must agree with the constants
// the table uses as defaults, such as REDUCTION_BEST. The null ends the list for the loops that
// walk it.
const char* const Reduction_words[] = {"classic", "best", nullptr};
const char* const Dither_words[] = {"none", "fs", nullptr};

// Returns the position of the matching word, or -1. Only `word` is folded to lower case, so the
// list itself must be in lower case: "FS" finds "fs" in Dither_words and gives 1.
int Setting_word_value(const char* const* words, const char* word) {
  for (int v = 0; words[v]; v++) {
    const char *a = words[v], *b = word;
    while (*a && *b && (*a == *b || (*b >= 'A' && *b <= 'Z' && *b - 'A' + 'a' == *a))) a++, b++;
    // Both texts must end together, so a mere beginning such as "cl" for "classic" does not match.
    if (!*a && !*b) return v;
  }
  return -1;
}

namespace {

enum Setting_type { SETTING_BOOLEAN, SETTING_INTEGER, SETTING_TRIPLET, SETTING_SERIES, SETTING_PATH, SETTING_WORD };

// How a value is kept in the file.
enum Stored_form {
  STORED_AS_IS,
  STORED_MINUS_ONE,  // file value = value - 1
  STORED_TWO_MINUS,  // file value = 2 - value
};

// Type decides which member pointer is set: Color for a triplet, Series for a series, Path for a
// path, and Field for the rest. The others are null and must not be applied to a record.
struct Setting_entry {
  // Lookups ignore case, so "Mouse" finds a section written as "MOUSE"; the two names differ only
  // in what a newly added header looks like.
  const char* Read_section;   // the name the reader asks for
  const char* Write_section;  // the name the writer writes
  const char* Key;
  byte Type;  // Setting_type
  byte Form;  // Stored_form
  int Settings_record::*Field;
  Rgb Settings_record::*Color;
  int Default;           // packed for a triplet
  // In the record's terms, not the file's, and consulted only for integer entries.
  int Minimum, Maximum;  // a value read outside these takes the default
  Color_series Settings_record::*Series;
  char (Settings_record::*Path)[PATH_SIZE];
  const char* const* Words;  // a word setting's words, by value
};

// The macro argument names both the record member and the key in the file. Renaming a member
// therefore renames its key, and values already saved under the old name are no longer found.
#define BOOLEAN(rs, ws, key, def) \
  { rs, ws, #key, SETTING_BOOLEAN, STORED_AS_IS, &Settings_record::key, nullptr, def, 0, 1, nullptr, nullptr, nullptr }
#define INTEGER(rs, ws, key, form, def, low, high) \
  { rs, ws, #key, SETTING_INTEGER, form, &Settings_record::key, nullptr, def, low, high, nullptr, nullptr, nullptr }
#define TRIPLET(rs, ws, key, def)                                                                                    \
  {                                                                                                                  \
    rs, ws, #key, SETTING_TRIPLET, STORED_AS_IS, nullptr, &Settings_record::key, def, 0, 0xFFFFFF, nullptr, nullptr, \
        nullptr                                                                                                      \
  }
// Empty by default.
#define SERIES(rs, ws, key) \
  { rs, ws, #key, SETTING_SERIES, STORED_AS_IS, nullptr, nullptr, 0, 0, 0, &Settings_record::key, nullptr, nullptr }
// A folder, empty by default.
#define PATH(rs, ws, key) \
  { rs, ws, #key, SETTING_PATH, STORED_AS_IS, nullptr, nullptr, 0, 0, 0, nullptr, &Settings_record::key, nullptr }
// The default must be a valid position in `words`: both the reader and the writer index the list
// with it when the value at hand is unusable.
#define WORD(rs, ws, key, words, def) \
  { rs, ws, #key, SETTING_WORD, STORED_AS_IS, &Settings_record::key, nullptr, def, 0, 0, nullptr, nullptr, words }

// In the order the keys are written.
const Setting_entry Setting_table[] = {
    INTEGER("Mouse", "MOUSE", X_sensitivity, STORED_AS_IS, 3, 1, 255),
    INTEGER("Mouse", "MOUSE", Y_sensitivity, STORED_AS_IS, 3, 1, 255),
    INTEGER("Mouse", "MOUSE", X_correction_factor, STORED_AS_IS, 3, INT_MIN, INT_MAX),
    INTEGER("Mouse", "MOUSE", Y_correction_factor, STORED_AS_IS, 3, INT_MIN, INT_MAX),
    INTEGER("Mouse", "MOUSE", Cursor_aspect, STORED_MINUS_ONE, 1, 1, 3),
    TRIPLET("Menu", "MENU", Light_color, 0xA8A8A8),
    TRIPLET("Menu", "MENU", Dark_color, 0x6C6C6C),
    INTEGER("Menu", "MENU", Menu_ratio, STORED_AS_IS, 1, INT_MIN, INT_MAX),
    BOOLEAN("FILE_SELECTOR", "FILE_SELECTOR", Show_hidden_files, 0),
    BOOLEAN("FILE_SELECTOR", "FILE_SELECTOR", Show_hidden_directories, 0),
    BOOLEAN("FILE_SELECTOR", "FILE_SELECTOR", Show_system_directories, 0),
    INTEGER("FILE_SELECTOR", "FILE_SELECTOR", Preview_delay, STORED_AS_IS, 8, 0, 1000),
    BOOLEAN("FILE_SELECTOR", "FILE_SELECTOR", Maximize_preview, 0),
    INTEGER("FILE_SELECTOR", "FILE_SELECTOR", Find_file_fast, STORED_AS_IS, 0, 0, 2),
    PATH("FILE_SELECTOR", "FILE_SELECTOR", Last_directory),
    BOOLEAN("LOADING", "LOADING", Auto_set_resolution, 0),
    INTEGER("LOADING", "LOADING", Set_resolution_according_to, STORED_AS_IS, 1, 1, 2),
    BOOLEAN("LOADING", "LOADING", Clear_palette, 1),
    WORD("LOADING", "LOADING", Reduction, Reduction_words, REDUCTION_BEST),
    WORD("LOADING", "LOADING", Dither, Dither_words, DITHER_FS),
    BOOLEAN("MISCELLANEOUS", "MISCELLANEOUS", FullScreen, 0),  // a first start is windowed
    BOOLEAN("MISCELLANEOUS", "MISCELLANEOUS", Draw_limits, 1),
    BOOLEAN("MISCELLANEOUS", "MISCELLANEOUS", Adjust_brush_pick, 1),
    INTEGER("MISCELLANEOUS", "MISCELLANEOUS", Coordinates, STORED_TWO_MINUS, 1, 1, 2),
    BOOLEAN("MISCELLANEOUS", "MISCELLANEOUS", Backup, 0),
    INTEGER("MISCELLANEOUS", "MISCELLANEOUS", Undo_pages, STORED_AS_IS, 64, 1, 256),
    INTEGER("MISCELLANEOUS", "MISCELLANEOUS", Gauges_scrolling_speed_Left, STORED_AS_IS, 10, 0, 1000),
    INTEGER("MISCELLANEOUS", "MISCELLANEOUS", Gauges_scrolling_speed_Right, STORED_AS_IS, 3, 0, 1000),
    BOOLEAN("MISCELLANEOUS", "MISCELLANEOUS", Auto_save, 1),
    INTEGER("MISCELLANEOUS", "MISCELLANEOUS", Vertices_per_polygon, STORED_AS_IS, 1024, 1, 65536),
    BOOLEAN("MISCELLANEOUS", "MISCELLANEOUS", Fast_zoom, 1),
    BOOLEAN("MISCELLANEOUS", "MISCELLANEOUS", Separate_colors, 1),
    BOOLEAN("MISCELLANEOUS", "MISCELLANEOUS", FX_feedback, 1),
    BOOLEAN("MISCELLANEOUS", "MISCELLANEOUS", Safety_colors, 1),
    BOOLEAN("MISCELLANEOUS", "MISCELLANEOUS", Opening_message, 1),
    BOOLEAN("MISCELLANEOUS", "MISCELLANEOUS", Clear_with_stencil, 1),
    BOOLEAN("MISCELLANEOUS", "MISCELLANEOUS", Auto_discontinuous, 0),
    BOOLEAN("MISCELLANEOUS", "MISCELLANEOUS", Save_screen_size_in_GIF, 0),
    BOOLEAN("MISCELLANEOUS", "MISCELLANEOUS", Auto_nb_colors_used, 1),
    INTEGER("MISCELLANEOUS", "MISCELLANEOUS", Default_video_mode, STORED_AS_IS, 0, INT_MIN, INT_MAX),
    SERIES("MISCELLANEOUS", "MISCELLANEOUS", User_color_series),
    INTEGER("MISCELLANEOUS", "MISCELLANEOUS", Window_scale, STORED_AS_IS, 0, 0, 8),
    BOOLEAN("MISCELLANEOUS", "MISCELLANEOUS", PNG_minimal_depth, 1),
    INTEGER("MISCELLANEOUS", "MISCELLANEOUS", Bits_per_channel, STORED_AS_IS, 8, 1, 8),
    BOOLEAN("DRAWING_AIDS", "DRAWING_AIDS", Symmetry_left_right, 0),
    BOOLEAN("DRAWING_AIDS", "DRAWING_AIDS", Symmetry_top_bottom, 0),
    INTEGER("DRAWING_AIDS", "DRAWING_AIDS", Symmetry_rotation, STORED_AS_IS, 0, 0, 8),
    BOOLEAN("DRAWING_AIDS", "DRAWING_AIDS", Wrap_around, 0),
    BOOLEAN("DRAWING_AIDS", "DRAWING_AIDS", Pixel_grid, 0),
    INTEGER("DRAWING_AIDS", "DRAWING_AIDS", Pixel_grid_zoom, STORED_AS_IS, 4, 2, 20),
    BOOLEAN("DRAWING_AIDS", "DRAWING_AIDS", Pixel_perfect, 0),
};
enum { SETTING_COUNT = sizeof Setting_table / sizeof Setting_table[0] };
// Adding or removing an entry stops the build until this number is changed as well.
static_assert(SETTING_COUNT == 51, "every key of the settings file has one entry");

#undef BOOLEAN
#undef INTEGER
#undef TRIPLET
#undef SERIES
#undef WORD
#undef PATH

// Room for 256 indexes of three digits and their commas.
enum { SERIES_TEXT_SIZE = COLOR_SERIES_SIZE * 4 + 1 };

// Cursor_aspect 1 to 3 is kept in the file as 0 to 2. Coordinates 1 and 2 are kept as 1 and 0, so
// that form also reverses the order of a range.
long long To_file(int form, long long value) {
  return form == STORED_MINUS_ONE ? value - 1 : form == STORED_TWO_MINUS ? 2 - value : value;
}
// The exact inverse of To_file. Working in long long leaves room for the saturated numbers
// Whole_number can return.
long long From_file(int form, long long stored) {
  return form == STORED_MINUS_ONE ? stored + 1 : form == STORED_TWO_MINUS ? 2 - stored : stored;
}

// Undoes Pack_triplet for parts within 0 to 255; 0xA8A8A8 gives 168 for each part.
Rgb Unpack(int packed) { return Rgb{byte((packed >> 16) & 255), byte((packed >> 8) & 255), byte(packed & 255)}; }

Settings_record Default_record() {
  Settings_record record;
  Default_settings(&record);
  return record;
}

// What the last Load_settings found wrong, one text per key.
std::vector<std::string> Problems;
// Empty unless the last load met a file that exists but could not be read; a missing file leaves
// it empty.
std::string Unreadable_reason;

bool Blank(char c) { return c == ' ' || c == '\t'; }

// The text without the blanks that may follow it before a comment.
std::string Trimmed(const char* text) {
  // The INI reader has already skipped leading blanks but runs on to the comment sign, so "8  ;
  // note" arrives as "8" with two blanks after it.
  std::string t(text);
  while (!t.empty() && Blank(t.back())) t.pop_back();
  return t;
}

// A whole decimal number with an optional sign, saturated far beyond the
// int range; false for anything else.
bool Whole_number(const std::string& text, long long* value) {
  // Stricter than the INI reader's own number parsing, which stops at the first non-digit: "12abc"
  // is refused here instead of giving 12. On failure *value is left unset, so callers must test
  // the result first.
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Refuses an empty text and a lone sign.
  if (i == text.size()) return false;
  long long v = 0;
  for (; i < text.size(); i++) {
    if (text[i] < '0' || text[i] > '9') return false;
    // Once v reaches ten thousand million, further digits are still checked but no longer added. v
    // thus stays below ten times that and cannot overflow, yet lies outside the int range, so the
    // range check in Read_integer rejects it.
    if (v < 10000000000LL) v = v * 10 + (text[i] - '0');
  }
  *value = negative ? -v : v;
  return true;
}

// Long values are shown by their start.
std::string Shown_value(const std::string& value) { return value.size() > 40 ? value.substr(0, 37) + "..." : value; }

// `used` is the value now in force, spelled as it would stand in the file. A finished text reads
// "Undo_pages=999 is out of range 1 to 256; 64 used".
void Note_problem(const Setting_entry& entry, const std::string& value, const std::string& why,
                  const std::string& used) {
  Problems.push_back(std::string(entry.Key) + "=" + Shown_value(value) + " " + why + "; " + used + " used");
}

}  // namespace

// Keeps the order of the text and drops repeats silently. "3, 5,3,300" gives the series 3, 5 and
// puts "300" in `bad`, which may be null when the caller does not want the rejects.
void Parse_color_series(const char* text, Color_series* series, std::string* bad) {
  series->Count = 0;
  if (bad) bad->clear();
  bool seen[256] = {};
  const char* p = text;
  // The count test keeps the writes within Colors. When the series is full the rest of the text is
  // not looked at, so bad entries there are not reported.
  while (*p && series->Count < COLOR_SERIES_SIZE) {
    while (*p == ' ' || *p == ',') p++;
    if (!*p) break;
    const char* start = p;
    while (*p && *p != ',') p++;
    std::string entry(start, p);
    while (!entry.empty() && entry.back() == ' ') entry.pop_back();
    // Set only when Whole_number succeeds, so that call has to stand first in the test below; it
    // also guarantees that entry[0] exists. A leading plus sign, which Whole_number accepts, is
    // refused for a series.
    long long value;
    // A bad entry is left out; the others stand.
    if (!Whole_number(entry, &value) || entry[0] == '+' || value < 0 || value > 255) {
      if (bad) *bad += (bad->empty() ? "" : ", ") + Shown_value(entry);
      continue;
    }
    if (seen[value]) continue;
    seen[value] = true;
    series->Colors[series->Count++] = (byte)value;
  }
}

void Format_color_series(const Color_series& series, char* text, int size) {
  int used = 0;
  if (size > 0) text[0] = 0;
  for (int i = 0; i < series.Count && i < COLOR_SERIES_SIZE; i++) {
    // The comma goes before every index but the first, so the text has no trailing comma and
    // Parse_color_series can read it back.
    int n = snprintf(text + used, static_cast<size_t>(size - used), i ? ",%d" : "%d", series.Colors[i]);
    // snprintf returns the length it wanted, so this detects a number that did not fit. Loading
    // and saving pass SERIES_TEXT_SIZE bytes, four for each index, and do not run out.
    if (n < 0 || used + n >= size) break;
    used += n;
  }
}

// Holds the defaults before Load_settings is first called. It is filled by code at start-up, so
// initialisers of globals in other source files may still see it zeroed.
Settings_record Settings = Default_record();

void Default_settings(Settings_record* record) {
  // Gives members without a table entry a defined value of 0. This requires the record to stay
  // plain data, with no strings or other class objects in it.
  memset(record, 0, sizeof *record);
  for (const Setting_entry& entry : Setting_table) {
    // Entries of these three types have a null Field, so they must be caught before the last
    // branch. A new type with its own member pointer needs its own branch here.
    if (entry.Type == SETTING_TRIPLET) record->*entry.Color = Unpack(entry.Default);
    else if (entry.Type == SETTING_SERIES) (record->*entry.Series).Count = 0;
    else if (entry.Type == SETTING_PATH) (record->*entry.Path)[0] = 0;
    else record->*entry.Field = entry.Default;
  }
  // Black and white have no key in the table, so loading resets them to these values and saving
  // does not write them.
  record->Black_color = Rgb{0, 0, 0};
  record->White_color = Rgb{255, 255, 255};
}

char Config_directory_path[PATH_SIZE];

const char* Configuration_directory() {
  // An empty Config_directory_path means none was chosen, and the program's own directory serves
  // instead.
  return Config_directory_path[0] ? Config_directory_path : Program_directory_path;
}

void Settings_file_path(char* path, int size) {
  // The two parts are joined with nothing between them, so the directory must already end in a
  // separator.
  snprintf(path, static_cast<size_t>(size), "%s%s", Configuration_directory(), SETTINGS_FILE_NAME);
}

// The file's value of an integer entry, or its default with the reason.
static void Read_integer(const Setting_entry& entry, const char* path, Settings_record* record) {
  // Set first, so that each early return below leaves the default in place.
  record->*entry.Field = entry.Default;
  char text[INI_VALUE_SIZE];
  if (!Ini_read(entry.Read_section, entry.Key, path, text, sizeof text)) return;
  std::string value = Trimmed(text);
  long long stored;
  // The default is converted to the file's form, so the notice names a value the user could type:
  // Cursor_aspect defaults to 1 but is shown as 0.
  std::string used = std::to_string(To_file(entry.Form, entry.Default));
  if (!Whole_number(value, &stored)) {
    Note_problem(entry, value, value.empty() ? "has no value" : "is not a number", used);
    return;
  }
  // Converted before the check because the limits are in the record's terms. Coordinates=0 becomes
  // 2 and is accepted, while 5 becomes -3 and is refused.
  long long v = From_file(entry.Form, stored);
  if (v < entry.Minimum || v > entry.Maximum) {
    long long low = To_file(entry.Form, entry.Minimum), high = To_file(entry.Form, entry.Maximum);
    // A STORED_TWO_MINUS range comes out reversed: 1 to 2 turns into 1 to 0, which has to be shown
    // as 0 to 1.
    if (low > high) std::swap(low, high);
    Note_problem(entry, value, "is out of range " + std::to_string(low) + " to " + std::to_string(high), used);
    return;
  }
  record->*entry.Field = static_cast<int>(v);
}

static void Read_boolean(const Setting_entry& entry, const char* path, Settings_record* record) {
  // The comparison with 0 makes the argument a bool and so selects the boolean Ini_read; a plain
  // int would select the integer one. A key that is present but not understood gives off, even
  // where the default is on.
  bool on = Ini_read(entry.Read_section, entry.Key, path, entry.Default != 0);
  record->*entry.Field = on ? 1 : 0;
  char text[INI_VALUE_SIZE];
  // The text is read a second time only to explain the result; the value stored above stays as it
  // is.
  if (!Ini_read(entry.Read_section, entry.Key, path, text, sizeof text)) return;
  static const char* const words[] = {"yes", "true", "1", "no", "false", "0", nullptr};
  std::string value = Trimmed(text);
  // Tested untrimmed, as the boolean reader does. "yes  ; note" arrives with its blanks and counts
  // as off, and the trimmed test below then picks the reason that names the blanks.
  if (Setting_word_value(words, text) >= 0) return;
  // The reader takes the value up to a comment, blanks included.
  Note_problem(entry, value, Setting_word_value(words, value.c_str()) >= 0 ? "has blanks after it" : "is not yes or no",
               on ? "yes" : "no");
}

static void Read_word(const Setting_entry& entry, const char* path, Settings_record* record) {
  record->*entry.Field = entry.Default;
  char text[INI_VALUE_SIZE];
  if (!Ini_read(entry.Read_section, entry.Key, path, text, sizeof text)) return;
  std::string value = Trimmed(text);
  // Trimmed first, so unlike a boolean a word may have blanks between it and a comment.
  int found = Setting_word_value(entry.Words, value.c_str());
  if (found >= 0) {
    record->*entry.Field = found;
    return;
  }
  std::string choices;
  // Builds the list from the table's words; for Dither the reason becomes "is not none or fs".
  for (int v = 0; entry.Words[v]; v++) choices += std::string(v ? " or " : "") + entry.Words[v];
  Note_problem(entry, value, "is not " + choices, entry.Words[entry.Default]);
}

static void Read_triplet(const Setting_entry& entry, const char* path, Settings_record* record) {
  // This tolerant result is kept even if the check below complains. "300,10" is stored as 255,10,0
  // and noted as such, where an integer out of range would fall back to its default.
  Rgb c = Unpack(Ini_read_triplet(entry.Read_section, entry.Key, path, entry.Default));
  record->*entry.Color = c;
  char text[INI_VALUE_SIZE];
  if (!Ini_read(entry.Read_section, entry.Key, path, text, sizeof text)) return;
  std::string value = Trimmed(text);
  int parts = 0;
  bool good = true;
  size_t start = 0;
  // Splits at each comma and leaves after the last part, so empty parts count too: "1,,3" has
  // three parts with a bad one, and "1,2,3," has four.
  for (;;) {
    size_t comma = value.find(',', start);
    std::string part = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    while (!part.empty() && Blank(part.front())) part.erase(0, 1);
    while (!part.empty() && Blank(part.back())) part.pop_back();
    long long v;
    // v is looked at only after Whole_number has set it. A bad part does not end the loop, since
    // the parts are still being counted.
    if (!Whole_number(part, &v) || v < 0 || v > 255) good = false;
    parts++;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (!good || parts != 3) {
    char used[16];
    snprintf(used, sizeof used, "%d,%d,%d", c.R, c.G, c.B);
    Note_problem(entry, value, "is not three numbers 0 to 255", used);
  }
}

static void Read_series(const Setting_entry& entry, const char* path, Settings_record* record) {
  char text[SERIES_TEXT_SIZE];
  // The result can be ignored: an absent key leaves the text empty, which parses to an empty
  // series without a complaint.
  Ini_read_long(entry.Read_section, entry.Key, path, text, sizeof text);
  std::string bad;
  Color_series& series = record->*entry.Series;
  // Goes straight into the record, so the good entries are kept even when others are reported as
  // bad.
  Parse_color_series(text, &series, &bad);
  if (bad.empty()) return;
  char used[SERIES_TEXT_SIZE];
  Format_color_series(series, used, sizeof used);
  Note_problem(entry, Trimmed(text), "has entries that are not colour numbers 0 to 255 (" + bad + ")",
               used[0] ? Shown_value(used) : std::string("none"));
}

static void Read_path(const Setting_entry& entry, const char* path, Settings_record* record) {
  // Taken without any check or trimming. An absent key empties the text, which is also the
  // default.
  Ini_read_long(entry.Read_section, entry.Key, path, record->*entry.Path, PATH_SIZE);
}

// Returns 1 only when the file exists but cannot be read. A missing file and rejected values both
// give 0; the latter show up only in Settings_file_notice.
int Load_settings(Settings_record* record) {
  char path[PATH_SIZE + 32];
  Settings_file_path(path, sizeof path);
  Default_settings(record);
  Problems.clear();
  Unreadable_reason.clear();
  Ini_forget();  // take the file as it is on disk now
  // This first request makes the INI reader fetch the file, and the lookups in the loop then reuse
  // that text. The loop runs even after a failure: keys read as absent, or come from a text given
  // to Ini_set_fallback for this path.
  int result = Ini_unreadable(path) ? 1 : 0;
  if (result) Unreadable_reason = Reason_text(Ini_read_error(path));
  for (const Setting_entry& entry : Setting_table) {
    switch (entry.Type) {
      case SETTING_BOOLEAN: Read_boolean(entry, path, record); break;
      case SETTING_INTEGER: Read_integer(entry, path, record); break;
      case SETTING_TRIPLET: Read_triplet(entry, path, record); break;
      case SETTING_SERIES: Read_series(entry, path, record); break;
      case SETTING_WORD: Read_word(entry, path, record); break;
      case SETTING_PATH: Read_path(entry, path, record); break;
    }
  }
  Core_hooks.Load_shortcuts();
  return result;
}

std::string Settings_file_notice() {
  // An unreadable file takes precedence, and the problems of single keys are then not listed.
  if (!Unreadable_reason.empty())
    return std::string(SETTINGS_FILE_NAME) + ": " + Unreadable_reason + "; the default settings apply";
  if (Problems.empty()) return "";
  std::string text = SETTINGS_FILE_NAME;
  // The first text follows the file name after a colon and later ones start after a full stop. An
  // empty result means there is nothing to report.
  for (size_t i = 0; i < Problems.size(); i++) text += (i ? ". " : ": ") + Problems[i];
  return text;
}

// Returns 0 when both the settings and the shortcuts were written, otherwise 1.
int Save_settings(const Settings_record* record) {
  char path[PATH_SIZE + 32];
  Settings_file_path(path, sizeof path);
  // Must come before the first Ini_write, since that call may flush the pending edit of another
  // file and note a failure.
  Clear_write_failures();
  for (const Setting_entry& entry : Setting_table) {
    switch (entry.Type) {
      // The comparison selects the overload that writes "yes" or "no"; passing the int itself
      // would write a number.
      case SETTING_BOOLEAN: Ini_write(entry.Write_section, entry.Key, path, record->*entry.Field != 0); break;
      case SETTING_INTEGER:
        Ini_write(entry.Write_section, entry.Key, path, static_cast<int>(To_file(entry.Form, record->*entry.Field)));
        break;
      case SETTING_TRIPLET: {
        Rgb c = record->*entry.Color;
        Ini_write_triplet(entry.Write_section, entry.Key, path, Pack_triplet(c.R, c.G, c.B));
        break;
      }
      case SETTING_SERIES: {
        char text[SERIES_TEXT_SIZE];
        Format_color_series(record->*entry.Series, text, sizeof text);
        Ini_write(entry.Write_section, entry.Key, path, static_cast<const char*>(text));
        break;
      }
      case SETTING_WORD: {
        // Counting the words first lets a value outside the list be written as the default word
        // instead of reading past the end.
        int value = record->*entry.Field, words = 0;
        while (entry.Words[words]) words++;
        Ini_write(entry.Write_section, entry.Key, path,
                  entry.Words[value >= 0 && value < words ? value : entry.Default]);
        break;
      }
      case SETTING_PATH:
        Ini_write(entry.Write_section, entry.Key, path, static_cast<const char*>(record->*entry.Path));
        break;
    }
  }
  // The calls above only changed the text in memory, and their results concern a previously
  // pending file. Whether the settings reached the disk is known only here.
  bool settings_written = Ini_write();
  // Called in its own statement so that the shortcuts are saved even when the settings could not
  // be; joining both calls with && would skip it.
  bool shortcuts_written = Core_hooks.Save_shortcuts();
  return settings_written && shortcuts_written ? 0 : 1;
}
