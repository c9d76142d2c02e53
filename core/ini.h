// Reader and writer of the INI-style settings and shortcut files: sections
// in brackets, key=value lines, "#" and ";" comments.  The writer rewrites a
// file in place, changing only the values it writes.
#pragma once
#include <cstddef>

enum { INI_VALUE_SIZE = 32 };  // a value holds at most 31 characters

// Text form: copies the value of `key` in `section` of the file at `path`
// into `value` (size bytes, always terminated; at most 31 characters).
// Returns false, with `value` empty, when the file, section or key is absent.
// Sections and keys match without regard to case; `occurrence` picks a later
// section of the same name (0 = the first).  The text of the last file read
// is kept and reused while the same path is asked for.
bool Ini_read(const char* section, const char* key, const char* path, char* value, int size, int occurrence = 0);
// The same without the 31-character limit, for the one list the settings
// keep (at most size - 1 characters).
bool Ini_read_long(const char* section, const char* key, const char* path, char* value, int size);
// Boolean form: true for "yes", "true" or "1" in any case; the default when
// the key is absent; false for any other value.
bool Ini_read(const char* section, const char* key, const char* path, bool default_value);
// Integer form: optional sign and leading decimal digits (0 when there are
// none, clamped to the int range); the default when the key is absent.
int Ini_read(const char* section, const char* key, const char* path, int default_value);
// Colour triplet form: "r,g,b", each clamped to 0..255, a missing part 0;
// packed red * 65536 + green * 256 + blue; the default when the key is absent.
int Ini_read_triplet(const char* section, const char* key, const char* path, int default_packed);

// Whether the file exists but could not be read (or is too large to be a
// settings file); its keys then read as absent.
bool Ini_unreadable(const char* path);
// 0 when the file at `path` was read, else why not as an errno value:
// ENOENT or ENOTDIR when there is none, EFBIG when it is too large to be a
// settings file, another value when it could not be read.
int Ini_read_error(const char* path);

// From now on a file at `path` that cannot be read (missing, unreadable or
// too large) reads as `text` instead, and the first edit of a missing one
// starts from `text`; an existing file that cannot be read is still never
// rewritten.  One path at a time; a null path ends it.
void Ini_set_fallback(const char* path, const char* text, size_t size);

// While Data is set, the reader takes this text for the file at Path
// instead of reading it (fuzzing and in-memory tests need no file).
struct Ini_memory_input_record {
  const char* Path;
  const char* Data;  // null: read real files
  size_t Size;
};
extern Ini_memory_input_record Ini_memory_input;

// Drops the reader's copy of the last file read, so that the next read takes
// the file from disk again.
void Ini_forget();

// Sets `key` in `section` of the file at `path` to `text` in the pending
// edit of that file: an existing value is replaced (a comment after it
// stays), a missing key is added at the end of its section after an empty
// line, a missing section is appended; `occurrence` as for Ini_read.  The
// pending text is written out when another path is given or Ini_write() is
// called.  Returns false when the write of a previous file that this call
// triggered failed.
bool Ini_write(const char* section, const char* key, const char* path, const char* text, int occurrence = 0);
bool Ini_write(const char* section, const char* key, const char* path, bool value);          // "yes"/"no"
bool Ini_write(const char* section, const char* key, const char* path, int value);           // "%d"
bool Ini_write_triplet(const char* section, const char* key, const char* path, int packed);  // "%d,%d,%d"
// Writes the pending text to its file (through Begin_replacement:
// a failed write leaves the old file as it was, and a file the user may not
// write is not replaced) and ends the edit.  True when nothing was pending or
// the file was written; a failed write drops the pending text and is noted
// with Note_write_failure (so is a file that could not be read, which is
// never rewritten).
bool Ini_write();

// Packing of colour triplets.
inline int Pack_triplet(int red, int green, int blue) { return red * 65536 + green * 256 + blue; }
