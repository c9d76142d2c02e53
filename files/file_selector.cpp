// The file selector's list, places, position rules and texts (see
// file_selector.h).
#include "files/file_selector.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings.h"
#include "display/skin_data.h"
#include "display/input.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "files/format.h"
#include "files/formats/palette_files.h"
#include "palette/color_match.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "display/status.h"
#include "display/hooks.h"

// Keeps one directory's entries in a doubly linked list held in globals, together with the
// position shown and the spare page's copy of that position. Reading a directory frees the old
// list and puts each kept entry at the head, so the list must be sorted before an index means a
// line on screen. Lookups by index, by name and by typed letters all walk this list and count from
// 0. The position rules work only on the count, first and line they are given, where first + line
// is the highlighted entry. The text routines fill fixed-width fields and shorten what does not
// fit.
File_entry* File_list = nullptr;
int File_list_directories = 0, File_list_files = 0, File_list_count = 0;

char Selector_directory[PATH_SIZE];
int List_first = 0, List_line = 0;
Selector_memory Spare_selector;

Selector_place Places[PLACE_MAX];
int Place_count = 0;

// ---------------------------------------------------------------- the list

void Free_file_list() {
  while (File_list) {
    // Next is read before the delete, since the entry is gone afterwards.
    File_entry* next = File_list->Next;
    delete File_list;
    File_list = next;
  }
  File_list_directories = File_list_files = File_list_count = 0;
}

static char Lower(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }
static char Upper(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c; }
static bool Is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// One pattern of a format's extension list against an extension ('?' any letter).
static bool Pattern_matches(const char* pattern, size_t length, const char* extension) {
  // Equal lengths are required, so "sc?" takes "scx" but neither "sc" nor "scxx".
  if (strlen(extension) != length) return false;
  for (size_t i = 0; i < length; i++) {
    if (pattern[i] == '?') {
      if (!Is_letter(extension[i])) return false;
    } else if (Lower(extension[i]) != pattern[i]) {
      // Only the file's letter is lowered; the patterns in the format table must therefore be in
      // lower case.
      return false;
    }
  }
  return true;
}

bool Extension_matches(const char* name, int filter) {
  const Format_entry* format = Format_of(filter);
  if (!format) return true;
  const char* dot = strrchr(name, '.');
  // A name whose only dot comes first, such as ".gif", is a hidden name without an extension and
  // fits no format.
  if (!dot || dot == name) return false;
  const char* extension = dot + 1;
  for (const char* p = format->Extensions; *p;) {
    while (*p == ' ') p++;
    const char* end = p;
    while (*end && *end != ' ') end++;
    // The test end > p skips the empty pattern that trailing spaces would give, which would
    // otherwise match a name ending in a dot.
    if (end > p && Pattern_matches(p, (size_t)(end - p), extension)) return true;
    p = end;
  }
  return false;
}

static void Add_entry(const char* name, bool directory) {
  File_entry* entry = new File_entry;
  Copy_text(entry->Name, name, LIST_NAME_SIZE);
  entry->Directory = directory;
  entry->Previous = nullptr;
  // Putting the entry at the head needs no walk to the end, but leaves the list in the reverse of
  // the reading order until Sort_file_list runs.
  entry->Next = File_list;
  if (File_list) File_list->Previous = entry;
  File_list = entry;
  File_list_count++;
  if (directory) File_list_directories++;
  else File_list_files++;
}

void Read_file_list(const char* directory, int filter) {
  Free_file_list();
  std::vector<Directory_entry> entries;
  // The old list is already freed here, so a failure leaves an empty list with zero counts rather
  // than the previous directory's entries.
  if (!Read_directory(directory, &entries)) return;
  bool root = strcmp(directory, "/") == 0;
  for (const Directory_entry& d : entries) {
    const char* name = d.Name.c_str();
    if (strcmp(name, ".") == 0) continue;
    bool up = strcmp(name, "..") == 0;
    if (up && root) continue;  // "/" has no parent to go to
    // Links count as what they point to.
    bool is_directory = d.Type == FILE_DIRECTORY;
    // ".." starts with a dot too, but must stay reachable whatever the hidden settings say.
    bool hidden = name[0] == '.' && !up;
    if (is_directory) {
      if (hidden && !Settings.Show_hidden_directories) continue;
      Add_entry(name, true);
    } else {
      if (hidden && !Settings.Show_hidden_files) continue;
      // The format filter is asked for files only; directories stay listed under every filter, so
      // the user can still move through them.
      if (!Extension_matches(name, filter)) continue;
      Add_entry(name, false);
    }
  }
}

static bool Entry_before(const File_entry* a, const File_entry* b) {
  // When the kinds differ, a goes first exactly if it is the directory.
  if (a->Directory != b->Directory) return a->Directory;
  // Bytes are compared, so "Z" comes before "a". ".." has no special rank: a directory named
  // "-old" sorts above it, as "-" is a lower byte than ".".
  return strcmp(a->Name, b->Name) < 0;
}

void Sort_file_list() {
  // The order the neighbour-exchanging passes would reach, without their
  // quadratic cost on large directories.
  std::vector<File_entry*> entries;
  for (File_entry* e = File_list; e; e = e->Next) entries.push_back(e);
  std::sort(entries.begin(), entries.end(), Entry_before);
  File_list = nullptr;
  // Relinking runs from the last entry to the first, because each one is put at the head. Both
  // links are rewritten, and the counts stay valid since no entry is added or dropped.
  for (size_t i = entries.size(); i-- > 0;) {
    File_entry* e = entries[i];
    e->Previous = nullptr;
    e->Next = File_list;
    if (File_list) File_list->Previous = e;
    File_list = e;
  }
}

const File_entry* File_entry_at(int index) {
  if (index < 0) return nullptr;
  const File_entry* e = File_list;
  // An index past the end runs out of entries and gives null.
  for (; e && index > 0; index--) e = e->Next;
  return e;
}

int Find_file_entry(const char* name) {
  int i = 0;
  for (const File_entry* e = File_list; e; e = e->Next, i++)
    if (strcmp(e->Name, name) == 0) return i;
  return -1;
}

// ---------------------------------------------------------------- selector memory

void Init_selector_memory(const char* directory) {
  Copy_text(Selector_directory, directory, PATH_SIZE);
  List_first = List_line = 0;
  Format_filter = 0;
  // The spare page gets a copy of the state just set, so the first page jump finds a valid
  // directory.
  Store_selector(&Spare_selector);
}

void Store_selector(Selector_memory* memory) {
  Copy_text(memory->Directory, Selector_directory, PATH_SIZE);
  memory->Format_filter = Format_filter;
  memory->First = List_first;
  memory->Line = List_line;
}

void Load_selector(const Selector_memory* memory) {
  Copy_text(Selector_directory, memory->Directory, PATH_SIZE);
  Format_filter = memory->Format_filter;
  List_first = memory->First;
  List_line = memory->Line;
}

void Exchange_page_selectors() {
  // A third record is needed because loading the spare memory overwrites the globals that are to
  // be kept.
  Selector_memory current;
  Store_selector(&current);
  Load_selector(&Spare_selector);
  Spare_selector = current;
}

// ---------------------------------------------------------------- places

int Place_shortcut(char label) {
  int key;
  // Letter and digit keys have the code of their capital or digit, so only small letters need
  // converting. "~" and "`" share key 192 and differ by Shift alone.
  if (label >= 'A' && label <= 'Z') key = label;
  else if (label >= 'a' && label <= 'z') key = label - 'a' + 'A';
  else if (label >= '0' && label <= '9') key = label;
  else if (label == '/') key = 191;
  else if (label == '~') key = KEY_SHIFT | 192;
  else if (label == '`') key = 192;
  else if (label == '-') key = 189;
  else if (label == '.') key = 190;
  else return 0xFFFF;
  return KEY_ALT | key;
}

void Build_place_list() {
  std::vector<Place> places = List_places();
  Place_count = 0;
  for (const Place& p : places) {
    // Places beyond the 26 buttons are dropped, in the order the platform lists them.
    if (Place_count >= PLACE_MAX) break;
    Selector_place& s = Places[Place_count++];
    s.Label = p.Label;
    s.Kind = p.Kind;
    Copy_text(s.Path, p.Path.c_str(), PATH_SIZE);
  }
}

// ---------------------------------------------------------------- position rules

void Place_found_entry(int index, int count, int* first, int* line) {
  if (count <= SELECTOR_LINES || index < 5) {
    *first = 0;
    *line = index;
  } else if (index >= count - 5) {
    *first = count - SELECTOR_LINES;
    *line = index - (count - SELECTOR_LINES);
  } else {
    *first = index - 4;
    *line = 4;
  }
}

bool List_move(int key, int count, int* first, int* line) {
  int index = *first + *line;
  switch (key) {
    case KEY_UP:
      if (count == 0) break;
      if (*line > 0) (*line)--;
      else if (*first > 0) (*first)--;
      break;
    case KEY_DOWN:
      // This also covers an empty list, where count - 1 is -1.
      if (index >= count - 1) break;
      if (*line < SELECTOR_LINES - 1) (*line)++;
      else (*first)++;
      break;
    case KEY_PAGE_UP:
      if (index <= 0) break;
      // The first press goes to the top line, the next ones scroll by 9, so the former top entry
      // stays in view at the bottom: first 20 becomes 11.
      if (*line > 0) *line = 0;
      else *first = *first < SELECTOR_LINES ? 0 : *first - (SELECTOR_LINES - 1);
      break;
    case KEY_PAGE_DOWN:
      if (index >= count - 1) break;
      if (count < SELECTOR_LINES) {
        *line = count - 1;
      } else if (*line < SELECTOR_LINES - 1) {
        *line = SELECTOR_LINES - 1;
      } else {
        *first += SELECTOR_LINES - 1;
        if (*first > count - SELECTOR_LINES) *first = count - SELECTOR_LINES;
      }
      break;
    case KEY_HOME: *first = *line = 0; break;
    case KEY_END:
      // Without this test an empty list would get line -1.
      if (count == 0) break;
      if (count >= SELECTOR_LINES) {
        *first = count - SELECTOR_LINES;
        *line = SELECTOR_LINES - 1;
      } else {
        *first = 0;
        *line = count - 1;
      }
      break;
    default: return false;
  }
  // A list key counts as handled even when the position could not change.
  return true;
}

void Position_after_delete(int count, int* first, int* line) {
  int index = *first + *line;
  if (index == count - 1) {
    if (*first > 0) (*first)--;
    else if (*line > 0) (*line)--;
  } else if (*first > 0 && *first + SELECTOR_LINES >= count) {
    (*first)--;
    (*line)++;
  }
}

// ---------------------------------------------------------------- texts

void Path_display_text(const char* path, char out[38]) {
  size_t length = strlen(path);
  if (length <= 37) {
    memcpy(out, path, length + 1);
    return;
  }
  // Three leading characters, three dots and at most 31 of the tail make 37, plus the final zero.
  memcpy(out, path, 3);
  memcpy(out + 3, "...", 4);
  for (size_t i = 3; i < length; i++) {
    // The first slash whose tail fits keeps the most whole components.
    if (path[i] == '/' && length - i <= 31) {
      memcpy(out + 6, path + i, length - i + 1);
      return;
    }
  }
  // A last part too long for the line (long names are allowed): its end,
  // rather than nothing of where the user is.
  memcpy(out + 6, path + length - 31, 32);
}

void Entry_path_text(const char* directory, const char* name, char out[38]) {
  std::string folder = directory;
  // The trailing slash goes, except for "/" itself, which would become empty.
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (!name[0]) {
    Path_display_text(folder.c_str(), out);
    return;
  }
  std::string whole = folder == "/" ? "/" + std::string(name) : folder + "/" + name;
  size_t length = strlen(name);
  // A name of up to 30 characters fits with its slash into the 31-character tail, so shortening
  // the path cannot cut it. Names of 31 to 37 are shown without the folder when the whole is too
  // long.
  if (whole.size() <= 37 || length <= 30) {
    Path_display_text(whole.c_str(), out);
  } else if (length <= 37) {
    memcpy(out, name, length + 1);
  } else {
    memcpy(out, name, 36);
    out[36] = '~';
    out[37] = 0;
  }
}

void Image_size_text(int width, int height, char out[16]) {
  char t[48];
  // Five digits would break the 9-character field, which this text fills exactly.
  if (width >= 10000 || height >= 10000) snprintf(t, sizeof t, "VERY BIG!");
  else snprintf(t, sizeof t, "%4dx%4d", width, height);
  Copy_text(out, t, 16);
}

void File_size_text(int64_t size, char out[16]) {
  char t[48];
  int64_t kb = size / 1024;
  // Each form is 9 characters wide: 1048576 bytes give "   1024Kb", and 10000000 Kb would need an
  // eighth digit. Kilobytes are rounded down.
  if (size < 1048576) snprintf(t, sizeof t, "%9lld", (long long)size);
  else if (kb >= 10000000) snprintf(t, sizeof t, "TOO BIG!!");
  else snprintf(t, sizeof t, "%7lldKb", (long long)kb);
  Copy_text(out, t, 16);
}

void Preview_steps(int width, int height, bool maximize, int* step_x, int* step_y) {
  // Rounding up makes the result fit a box of 122 x 82: width 122 gives step 1, 123 gives 2. A 640
  // x 200 picture gives 6 and 3, and without maximize 6 for both, which keeps its proportions.
  int sx = (width + 121) / 122, sy = (height + 81) / 82;
  // A size of 0 would give step 0, so 1 is the least.
  if (sx < 1) sx = 1;
  if (sy < 1) sy = 1;
  if (!maximize) sx = sy = std::max(sx, sy);
  *step_x = sx;
  *step_y = sy;
}

// A negative setting counts as no wait; 50 gives 500 ms.
uint32_t Preview_wait_ms() { return (uint32_t)(Settings.Preview_delay < 0 ? 0 : Settings.Preview_delay) * 10u; }

// ---------------------------------------------------------------- type-ahead

int Type_ahead_find(const char* buffer, int find_file_fast) {
  size_t wanted = strlen(buffer);
  if (wanted == 0) return -1;
  int best = -1;
  size_t best_length = 0;
  int i = 0;
  for (const File_entry* e = File_list; e; e = e->Next, i++) {
    // Skipped entries still advance i, so the result is an index into the whole list.
    if (find_file_fast == 1 && e->Directory) continue;
    if (find_file_fast == 2 && !e->Directory) continue;
    char squeezed[LIST_NAME_SIZE];
    size_t n = 0;
    for (const char* p = e->Name; *p; p++)
      if (*p != ' ') squeezed[n++] = Upper(*p);
    squeezed[n] = 0;
    if (n == 0 || squeezed[0] != Upper(buffer[0])) continue;
    size_t common = 0;
    while (common < n && common < wanted && squeezed[common] == Upper(buffer[common])) common++;
    // Strictly longer, so an earlier entry keeps its place on a tie.
    if (common > best_length) {
      best = i;
      best_length = common;
    }
  }
  // A partial match is refused: "CAX" does not find "cat.png", though two letters agree.
  return best_length == wanted ? best : -1;
}

// `name` with its extension turned into format `filter`'s when it is the
// extension of another format (the case of its letters kept when they were
// all capitals); other names stay as they are.
void Name_for_format(char* name, int size, int filter) {
  const Format_entry* wanted = Format_of(filter);
  char* dot = strrchr(name, '.');
  if (!wanted || !dot || dot == name || Extension_matches(name, filter)) return;
  // Digits do not count against capitals, so "PC1" is a capital extension, while a name ending in
  // a bare dot takes lower case.
  bool capitals = dot[1] != 0;
  for (const char* p = dot + 1; *p; p++)
    if (*p >= 'a' && *p <= 'z') capitals = false;
  int at = (int)(dot + 1 - name);
  std::string extension = Format_extension(filter);
  // Whatever follows the last dot is overwritten, stopping in time for the final zero. The "?" of
  // "sc?" is copied as it is; the saving form of Build_file_path turns it into a letter.
  for (size_t i = 0; i < extension.size() && at < size - 1; i++)
    name[at++] = capitals ? Upper(extension[i]) : extension[i];
  name[at] = 0;
}

// ---------------------------------------------------------------- typed paths

bool Resolve_typed_path(const char* typed, const char* current, const char* home, std::string* directory,
                        std::string* name) {
  std::string path = typed;
  // Both home and current must end with "/", since the rest is appended directly. "~name" is not
  // expanded and counts as a relative path.
  if (path == "~" || path.rfind("~/", 0) == 0) path = std::string(home) + (path.size() > 1 ? path.substr(2) : "");
  else if (path.empty() || path[0] != '/') path = std::string(current) + path;
  size_t slash = path.rfind('/');
  std::string last = path.substr(slash + 1);
  std::string where = path.substr(0, slash + 1);
  // "." and ".." name directories even without a final slash, so they join the directory part and
  // leave no file name.
  if (last == "." || last == "..") {
    where = path + "/";
    last.clear();
  }
  std::string resolved;
  // Only the directory part must exist; the name is not checked, so a new file can be typed. The
  // outputs are written only after this succeeds.
  if (!Real_path(where.c_str(), &resolved) || !Is_directory(resolved)) return false;
  if (resolved.empty() || resolved.back() != '/') resolved += '/';
  *directory = resolved;
  *name = last;
  return true;
}

std::string List_name_text(const char* name, int width) {
  std::string n = name;
  if ((int)n.size() <= width) return n;
  // The extension, when it is short, whole at the end; else the name's tail.
  size_t dot = n.rfind('.');
  // In 12 characters "holiday_photo.png" keeps the 4 of ".png" and 7 at the start: "holiday~.png".
  // An extension longer than half the width gets no special treatment, and the tail is then 5.
  int tail = (dot != std::string::npos && dot > 0 && (int)(n.size() - dot) <= width / 2) ? (int)(n.size() - dot)
                                                                                         : (width - 1) / 2;
  int head = width - 1 - tail;
  return n.substr(0, head) + "~" + n.substr(n.size() - tail);
}
