// The file selector's logic: the list of one directory (directories first,
// then the files of the chosen format), the memory of each page, the places,
// the position rules, the texts and the type-ahead.  The window is
// gui/file_selector_window.h.
#pragma once
#include <cstdint>
#include <string>
#include "core/state.h"

enum {
  SELECTOR_LINES = 10,   // lines of the list shown at once
  LIST_NAME_SIZE = 260,  // a name and its zero
  PLACE_MAX = 26,        // two rows of 13 place buttons
  TYPE_AHEAD_MAX = 12,   // characters of the type-ahead buffer
};

// ---------------------------------------------------------------- the list
struct File_entry {
  char Name[LIST_NAME_SIZE];
  bool Directory;
  File_entry* Next;
  File_entry* Previous;
};
// Rebuilt whenever the directory or the filter changes.
extern File_entry* File_list;
extern int File_list_directories, File_list_files, File_list_count;

// Discards the list, then lists `directory` (ending with "/"): every
// directory but "." (".." too, except at "/"), then the files whose
// extension matches format `filter` without regard to case (0: all files).
// Names starting with "." are left out unless Show_hidden_files /
// Show_hidden_directories.  A directory that cannot be read gives an empty list.
void Read_file_list(const char* directory, int filter);
// Directories before files; names in ascending order of their bytes.
void Sort_file_list();
void Free_file_list();
// Entry `index` (0-based) of the list, or null.
const File_entry* File_entry_at(int index);
// Index of the entry named `name` (exact), or -1.
int Find_file_entry(const char* name);
// The name's extension is one of format `filter`'s (0 matches everything).
bool Extension_matches(const char* name, int filter);
// Unless it already is one of format `filter`'s, the extension `name`
// carries becomes that format's name (lower case, or capitals when it was
// in capitals); a name without an extension stays as it is.
void Name_for_format(char* name, int size, int filter);

// ---------------------------------------------------------------- selector memory
// Directory, filter and list position; one per page and one for the brush.
struct Selector_memory {
  char Directory[PATH_SIZE];  // ends with "/"
  byte Format_filter;
  int First;  // index of the first entry shown
  int Line;   // highlighted line among the shown ones, 0..9
};
// The memory of the page being edited: these globals and Format_filter.
extern char Selector_directory[PATH_SIZE];
extern int List_first, List_line;
// The spare page's memory, swapped in by the page jump.
extern Selector_memory Spare_selector;

// Both pages start in `directory`, all formats, at the top.
void Init_selector_memory(const char* directory);
// Copies the current memory out of / into a record.
void Store_selector(Selector_memory* memory);
void Load_selector(const Selector_memory* memory);
// Exchanges the current memory with Spare_selector (the page jump does it
// together with the pages).
void Exchange_page_selectors();

// ---------------------------------------------------------------- places
// The stand-ins for drive letters: "/", "~", then mounted removable,
// optical and network file systems.  Alt with the label selects one.
struct Selector_place {
  char Label;
  int Kind;  // drive kind: 0 removable, 2 fixed, 3 optical, 4 network
  char Path[PATH_SIZE];
};
extern Selector_place Places[PLACE_MAX];
extern int Place_count;
// Fills Places from the platform's list (start-up).
void Build_place_list();
// Key code of Alt with the label's key (0xFFFF when no key types it).
int Place_shortcut(char label);

// ---------------------------------------------------------------- position rules
// Shows entry `index` of `count`: list start and highlighted line.
void Place_found_entry(int index, int count, int* first, int* line);
// Applies a list key (Up, Down, Page Up, Page Down, Home, End: virtual-key
// numbers) to the position; false for any other key.
bool List_move(int key, int count, int* first, int* line);
// The position after the highlighted entry of `count` entries was deleted.
void Position_after_delete(int count, int* first, int* line);

// ---------------------------------------------------------------- typed paths
// A path typed into the name field ("~/pics/cat.png", "../x.gif", an
// absolute path, "sub/"): "~" is `home`, a relative path starts at
// `current`; *directory gets the existing directory it names (resolved,
// ending with "/") and *name the last component ("" when the path ends with
// "/" or names a directory with ".." or ".").  False when the directory
// does not exist.
bool Resolve_typed_path(const char* typed, const char* current, const char* home, std::string* directory,
                        std::string* name);

// ---------------------------------------------------------------- texts
// `name` in `width` characters for the list: a longer name is cut in the
// middle ("~" where the cut is), so that its end with the extension shows.
std::string List_name_text(const char* name, int width);
// The path as the 37-character line above the list shows it.
void Path_display_text(const char* path, char out[38]);
// The folder `directory` (ending with "/") and a file name in it, in the
// same 37 characters: the folder shortened first; a name too long alone
// shows its start and "~".  An empty name shows the folder alone.
void Entry_path_text(const char* directory, const char* name, char out[38]);
// "VERY BIG!" from 10000 on, else width and height right-aligned in 4, "x" between.
void Image_size_text(int width, int height, char out[16]);
// Bytes right-aligned in 9 below 1048576, else kilobytes in 7 and "Kb",
// "TOO BIG!!" from 10000000 Kb on.
void File_size_text(int64_t size, char out[16]);
// Decimation of the preview: each step the size over the box, rounded up;
// unless `maximize`, both the larger one.
void Preview_steps(int width, int height, bool maximize, int* step_x, int* step_y);
// Preview_delay is in hundredths of a second: the wait in milliseconds.
uint32_t Preview_wait_ms();

// ---------------------------------------------------------------- type-ahead
// The entry that `buffer` (upper case) finds: among the entries Find_file_fast
// admits (0 all, 1 files, 2 directories), names without their spaces are
// compared without regard to case; the longest common prefix wins (first on
// a tie) among those with the same first character.  -1 unless the whole
// buffer is a prefix of that name.
int Type_ahead_find(const char* buffer, int find_file_fast);
