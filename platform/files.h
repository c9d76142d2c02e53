// Files and directories: what the layers above need of the operating
// system's file status, permissions, temporary files, renames, links and
// directory listing, in plain records.  A call that fails returns false (or
// null) and leaves the system's reason in errno, which the caller words.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

enum File_type {
  FILE_MISSING,  // nothing there, or its status cannot be read
  FILE_REGULAR,
  FILE_DIRECTORY,
  FILE_LINK,   // a symbolic link (only Link_status_of sees one)
  FILE_OTHER,  // a device, a FIFO, a socket
};

struct File_status {
  File_type Type = FILE_MISSING;
  unsigned Mode = 0;               // permission bits (07777)
  unsigned Owner = 0, Group = 0;   // user and group ids
  uint64_t Links = 0;              // hard links to the file
  int64_t Size = 0;                // bytes
  int64_t Modified = 0;            // seconds since 1970
  uint64_t Device = 0, Inode = 0;  // two names with the same pair are one file
};

// ---------------------------------------------------------------- status
// The status of what `path` names, symbolic links followed.
bool File_status_of(const char* path, File_status* status);
// The same for the name itself: a symbolic link is FILE_LINK.
bool Link_status_of(const char* path, File_status* status);
// The status of an open file.
bool Open_file_status(FILE* file, File_status* status);
// The system's words for an errno value, starting in lower case ("no such
// file or directory"), to follow a colon.
std::string Errno_text(int error);
// The last part of `path`: what follows its last "/" (all of it without one).
std::string Base_name(const std::string& path);
// `path` is a directory, or a regular file (links followed).
bool Is_directory(const std::string& path);
bool Is_regular_file(const std::string& path);
// The absolute path with every symbolic link, "." and ".." resolved; the
// path must exist.
bool Real_path(const char* path, std::string* resolved);

// ---------------------------------------------------------------- permissions
enum Access_mode {
  ACCESS_EXISTS = 0,
  ACCESS_SEARCH = 1,  // execute a file, enter a directory
  ACCESS_WRITE = 2,
  ACCESS_READ = 4,
};
// The real user may use `path` in all the ways of `modes` (an OR of
// Access_mode).
bool Can_access(const char* path, int modes);
// The same judged by the effective ids, as an open judges it.
bool Can_access_as_effective(const char* path, int modes);
// The permission bits a file created now gets: 0666 less the creation mask.
unsigned New_file_mode();
bool Change_mode(const char* path, unsigned mode);
bool Change_open_file_mode(FILE* file, unsigned mode);
bool Change_owner(const char* path, unsigned owner, unsigned group);
// Gives an open file the owner and group ids; where the process may not
// give the owner, at least the group.  False when neither could be given.
bool Change_open_file_owner(FILE* file, unsigned owner, unsigned group);
// The user id that owns what the process creates.
unsigned Effective_user();

// ---------------------------------------------------------------- temporary files, renames, links
// Creates a new file whose name is `pattern` with its final "XXXXXX"
// replaced by a text that no file of that directory has, readable and
// writable by the user alone, and opens it for writing and reading in
// binary; its name goes to *name.  Null when it cannot be made (nothing is
// left behind).  The file is marked in use for as long as it stays open in
// any process (a lock that dies with its holder): Remove_abandoned_file
// leaves it alone.
FILE* Create_temporary_file(const std::string& pattern, std::string* name);
// Removes `path` when it is a regular file that no process holds open as a
// temporary of Create_temporary_file; false (nothing removed) otherwise,
// and when that cannot be told.
bool Remove_abandoned_file(const char* path);
// Opens `path` for reading in binary, as fopen(path, "rb") but without
// waiting for a writer: a FIFO nobody writes to reads as empty instead of
// holding the program in the open.  Null (errno set) when it cannot be opened.
FILE* Open_for_reading(const char* path);
// A stream for writing that lives in memory only: after a flush, *data
// and *size hold what was written; once the stream is closed, *data is the
// caller's to free.
FILE* Open_memory_file(char** data, size_t* size);
// Rewrites the regular file `path` in place with `size` bytes of `data`
// (the file keeps its identity, and so its other names, its owner and its
// mode), cut to that length and made to reach the disk.  The file must
// still be the one `expected` describes (its Device and Inode).  On
// failure *touched says whether the file was changed already.
bool Overwrite_file(const char* path, const void* data, size_t size, const File_status& expected, bool* touched);
// The text of the symbolic link `path` (where it points, as written).
bool Read_link(const char* path, std::string* text);
// Makes what was written to `file` reach the disk; flush the stream first.
bool Sync_file(FILE* file);
// Gives the file `from` the name `to`, replacing what `to` named in one step.
bool Rename_file(const char* from, const char* to);
// Removes a name (the file goes with its last name).
bool Remove_file(const char* path);
// Removes an empty directory.
bool Remove_directory(const char* path);
// Gives the file `existing` a second name `name` (a hard link).
bool Make_hard_link(const char* existing, const char* name);
// Copies `from` byte for byte into a new file `to` (which must not exist)
// with the permission bits of `from`, and makes it reach the disk; false
// and no file at `to` when anything fails.
bool Copy_to_new_file(const char* from, const char* to);

// ---------------------------------------------------------------- directories
struct Directory_entry {
  std::string Name;
  File_type Type = FILE_MISSING;  // of what the name leads to, links followed
                                  // (FILE_MISSING for a link that leads nowhere)
  bool Link = false;              // the name is a symbolic link
  int64_t Size = 0;
  int64_t Modified = 0;  // seconds since 1970
};
// Every entry of `directory`, "." and ".." among them, in the order the
// system gives, or only those whose names start with `prefix`; false (and
// no entries) when it cannot be read.
bool Read_directory(const std::string& directory, std::vector<Directory_entry>* entries,
                    const std::string& prefix = std::string());
