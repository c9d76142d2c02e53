#include "core/file_output.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/files.h"
#include "platform/platform.h"
#include "platform/workers.h"

// ---------------------------------------------------------------- write failures
static std::vector<std::string> Write_failures;
static int Last_error = 0;
static std::string Last_aftermath;

void Clear_write_failures() {
  Write_failures.clear();
  Last_error = 0;
  Last_aftermath.clear();
}

int Last_write_error() { return Last_error; }

std::string Last_write_aftermath() { return Last_aftermath; }

std::string Reason_text(int error) {
  if (error == NOT_A_REGULAR_FILE) return "not a regular file";
  return Errno_text(error);
}

void Note_write_failure(const char* path, int error) {
  Last_error = error;
  std::string text = std::string("Cannot write ") + path;
  if (error != 0) text += ": " + Reason_text(error);
  if (!Last_aftermath.empty()) text += "; " + Last_aftermath;
  Write_failures.push_back(text);
}

std::string Write_failure_text() {
  std::string text;
  for (const std::string& failure : Write_failures) text += (text.empty() ? "" : "; ") + failure;
  return text;
}

void Show_write_failure() {
  std::string text = Write_failure_text();
  Error_box(text.empty() ? "Error" : text.c_str(), "Error");
}

// ---------------------------------------------------------------- replacement
// How the new content reaches the target.
enum Output_way {
  BY_RENAME,           // a temporary beside the target replaces it
  IN_PLACE_BY_TEMP,    // the target has other names: the complete temporary
                       // is copied into it, which all its names see
  IN_PLACE_BY_MEMORY,  // no file may be made in the target's folder: the
                       // complete content, held in memory, is copied into it
};

// One replacement runs at a time: the temporary, its target and the first
// error met are remembered here between Begin_replacement and End_replacement.
static FILE* Output_file = nullptr;
static std::string Output_temp, Output_target, Output_path;
static int Output_error = 0;
static Output_way Output_how = BY_RENAME;
static File_status Output_old;         // the target as it was, when it existed
static char* Output_memory = nullptr;  // IN_PLACE_BY_MEMORY's content
static size_t Output_memory_size = 0;

void Replacement_error(int error) {
  if (Output_file && Output_error == 0) Output_error = error != 0 ? error : EIO;
}

std::string Temporary_pattern(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t longest = 255 - strlen("..XXXXXX");
  if (base.size() > longest) base.resize(longest);
  return dir + "." + base + ".XXXXXX";
}

static FILE* Refuse(const char* path, int error) {
  Note_write_failure(path, error);
  return nullptr;
}

static std::string Folder_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// What `path` names once its symbolic links are followed, into *target;
// a link that leads nowhere leads to the file a save would create.  With
// `links` OWN_LINKS_ONLY a link is followed only when it is the user's own
// or its folder owner's (another user's link would steer the write into a
// file of their choosing); otherwise the reason goes to *error.  The
// rename goes round the system's own check of links, so it is made here.
static bool Follow_links(const char* path, Link_rule links, std::string* target, int* error) {
  std::string name = path;
  for (int hops = 0; hops < 40; hops++) {
    File_status link;
    if (!Link_status_of(name.c_str(), &link) || link.Type != FILE_LINK) {
      *target = name;
      return true;
    }
    if (link.Owner != Effective_user()) {
      // As the system's protected links have it, a link in a shared folder
      // (sticky and writable by all, like /tmp) is followed only when it is
      // the user's or the folder owner's; configuration files ask that
      // anywhere.
      File_status folder;
      bool known = File_status_of(Folder_of(name).c_str(), &folder);
      bool shared = known && (folder.Mode & 01002) == 01002;
      if ((links == OWN_LINKS_ONLY || shared) && (!known || folder.Owner != link.Owner)) {
        *error = EACCES;
        return false;
      }
    }
    std::string text;
    if (!Read_link(name.c_str(), &text) || text.empty()) {
      *error = errno ? errno : EINVAL;
      return false;
    }
    if (text[0] != '/') {
      size_t slash = name.rfind('/');
      text = (slash == std::string::npos ? std::string() : name.substr(0, slash + 1)) + text;
    }
    name = text;
  }
  *error = ELOOP;
  return false;
}

bool Settings_file_usable(const char* path, int* error) {
  std::string target;
  if (!Follow_links(path, OWN_LINKS_ONLY, &target, error)) return false;
  // Opening a FIFO would wait for a writer.
  File_status status;
  if (File_status_of(target.c_str(), &status) && status.Type == FILE_OTHER) {
    *error = NOT_A_REGULAR_FILE;
    return false;
  }
  return true;
}

// Temporaries of another program that names them the same way are left
// while they are being written: only a temporary unchanged this long counts.
static const int64_t ABANDONED_AFTER_SECONDS = 60;

// A save killed half way leaves its temporary; the next save of the same
// target removes those whose writer is gone (no process holds them).
static void Remove_stale_temporaries(const std::string& target) {
  std::string pattern = Temporary_pattern(target);
  size_t slash = pattern.rfind('/');
  std::string folder = slash == std::string::npos ? "." : pattern.substr(0, slash + 1);
  std::string prefix = pattern.substr(slash == std::string::npos ? 0 : slash + 1);
  prefix.resize(prefix.size() - strlen("XXXXXX"));
  std::vector<Directory_entry> entries;
  if (!Read_directory(folder, &entries, prefix)) return;
  int64_t now = (int64_t)std::time(nullptr);
  for (const Directory_entry& e : entries) {
    if (e.Name.size() != prefix.size() + 6 || e.Name.compare(0, prefix.size(), prefix) != 0) continue;
    bool random_part = true;
    for (size_t i = prefix.size(); i < e.Name.size(); i++) {
      char c = e.Name[i];
      random_part &= (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    }
    if (!random_part || e.Link || e.Type != FILE_REGULAR) continue;
    if (now - e.Modified < ABANDONED_AFTER_SECONDS) continue;
    std::string path = (slash == std::string::npos ? std::string() : folder) + e.Name;
    Remove_abandoned_file(path.c_str());
  }
}

// Drops the open replacement's temporary (while it is still held, so that
// no other save takes it for abandoned in between) and closes it.
static void Close_output(FILE* file, bool remove_temporary) {
  // From here on an interrupt leaves the temporary alone: it is gone, or
  // it holds what the user is told to take.
  Hold_interrupts();
  if (remove_temporary && Output_how != IN_PLACE_BY_MEMORY) Remove_file(Output_temp.c_str());
  Note_temporary_file(nullptr);
  Release_interrupts();
  fclose(file);
  free(Output_memory);
  Output_memory = nullptr;
  Output_memory_size = 0;
}

// The complete new content rewrites the target in place.
static bool Overwrite_target(FILE* file, bool* touched) {
  *touched = false;
  if (Output_how == IN_PLACE_BY_MEMORY)
    return Overwrite_file(Output_target.c_str(), Output_memory, Output_memory_size, Output_old, touched);
  std::vector<char> content;
  if (fseek(file, 0, SEEK_END) != 0) return false;
  long size = ftell(file);
  if (size < 0 || fseek(file, 0, SEEK_SET) != 0) return false;
  content.resize((size_t)size);
  if (size > 0 && fread(content.data(), 1, content.size(), file) != content.size()) {
    if (errno == 0) errno = EIO;
    return false;
  }
  return Overwrite_file(Output_target.c_str(), content.data(), content.size(), Output_old, touched);
}

FILE* Begin_replacement(const char* path, Link_rule links) {
  Last_aftermath.clear();
  if (Output_file) {  // a replacement that never ended: drop its temporary
    Close_output(Output_file, true);
    Output_file = nullptr;
  }
  std::string target;
  int error = 0;
  if (!Follow_links(path, links, &target, &error)) return Refuse(path, error);
  if (target.empty() || target.back() == '/') return Refuse(path, EISDIR);
  File_status old;
  bool exists = File_status_of(target.c_str(), &old);
  if (exists && old.Type == FILE_DIRECTORY) return Refuse(path, EISDIR);
  // A device or a FIFO would be replaced by a plain file.
  if (exists && old.Type != FILE_REGULAR) return Refuse(path, NOT_A_REGULAR_FILE);
  // The rename would replace a file that the user may not write; the
  // effective ids decide, as they do for an open.
  if (exists && !Can_access_as_effective(target.c_str(), ACCESS_WRITE)) return Refuse(path, errno);
  std::string folder = Folder_of(target);
  bool folder_writable = Can_access_as_effective(folder.c_str(), ACCESS_WRITE | ACCESS_SEARCH);
  Output_way how = BY_RENAME;
  std::string name;
  FILE* f = nullptr;
  if (exists && !folder_writable) {
    // As editors do: the file may be written, its folder not.
    how = IN_PLACE_BY_MEMORY;
    f = Open_memory_file(&Output_memory, &Output_memory_size);
  } else {
    Remove_stale_temporaries(target);
    // Noted in the same step, so that an interrupt removes it.
    Hold_interrupts();
    f = Create_temporary_file(Temporary_pattern(target), &name);
    if (f) Note_temporary_file(name.c_str());
    Release_interrupts();
    if (f && exists) {
      // The replaced file keeps its owner and group where the process may
      // give them, then its mode (a change of owner clears set-id bits).
      File_status made;
      if (Open_file_status(f, &made) && (made.Owner != old.Owner || made.Group != old.Group))
        Change_open_file_owner(f, old.Owner, old.Group);
      Change_open_file_mode(f, old.Mode);
      if (old.Links > 1) how = IN_PLACE_BY_TEMP;
    } else if (f) {
      Change_open_file_mode(f, New_file_mode());
    }
  }
  if (!f) return Refuse(path, errno);
  Output_file = f;
  Output_temp = name;
  Output_target = target;
  Output_path = path;
  Output_error = 0;
  Output_how = how;
  Output_old = old;
  return f;
}

bool End_replacement(FILE* file, bool written, bool (*keep_old_file)(const char* target)) {
  if (!file || file != Output_file) return false;
  Output_file = nullptr;
  // On disk before the rename, so that a crash cannot leave an empty file
  // where the old one was.
  if (fflush(file) != 0 || ferror(file)) Output_error = Output_error ? Output_error : (errno ? errno : EIO);
  else if (written && Output_how != IN_PLACE_BY_MEMORY && !Sync_file(file))
    Output_error = Output_error ? Output_error : (errno ? errno : EIO);
  bool failed = !written || Output_error != 0;
  if (!failed && keep_old_file && Can_access(Output_target.c_str(), ACCESS_EXISTS) &&
      !keep_old_file(Output_target.c_str())) {
    failed = true;
    Output_error = errno;
  }
  if (!failed && Output_how == BY_RENAME) {
    Hold_interrupts();
    if (Rename_file(Output_temp.c_str(), Output_target.c_str())) {
      Note_temporary_file(nullptr);
    } else {
      failed = true;
      Output_error = errno;
    }
    Release_interrupts();
  }
  bool touched = false;
  if (!failed && Output_how != BY_RENAME && !Overwrite_target(file, &touched)) {
    failed = true;
    Output_error = errno;
  }
  if (!failed) {
    if (Output_how == IN_PLACE_BY_TEMP) Remove_file(Output_temp.c_str());
    // Everything was flushed and synced: closing only lets go of the
    // temporary, after it has its final name.
    Close_output(file, false);
    return true;
  }
  if (touched) {
    Last_aftermath = "the file is only partly rewritten";
    // The complete new content stays where the user can take it from.
    if (Output_how == IN_PLACE_BY_TEMP) Last_aftermath += "; the saved content is in " + Output_temp;
  }
  Close_output(file, !touched);
  Note_write_failure(Output_path.c_str(), Output_error);
  return false;
}

bool Save_copy(const char* from, const char* to, Link_rule links) {
  FILE* in = fopen(from, "rb");
  if (!in) {
    Note_write_failure(to, errno);
    return false;
  }
  FILE* out = Begin_replacement(to, links);
  bool ok = out != nullptr;
  char buffer[8192];
  size_t n;
  while (ok && (n = fread(buffer, 1, sizeof buffer, in)) > 0) ok = fwrite(buffer, 1, n, out) == n;
  if (ok && ferror(in)) ok = false;
  if (!ok && out) Replacement_error(errno);
  fclose(in);
  return out && End_replacement(out, ok, nullptr);
}
