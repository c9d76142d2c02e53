#include "core/file_output.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/files.h"
#include "platform/platform.h"

// ---------------------------------------------------------------- write failures
static std::vector<std::string> Write_failures;
static int Last_error = 0;

void Clear_write_failures() {
  Write_failures.clear();
  Last_error = 0;
}

int Last_write_error() { return Last_error; }

std::string Reason_text(int error) {
  std::string reason = strerror(error);
  if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z') reason[0] = (char)(reason[0] - 'A' + 'a');
  return reason;
}

void Note_write_failure(const char* path, int error) {
  Last_error = error;
  std::string text = std::string("Cannot write ") + path;
  if (error != 0) text += ": " + Reason_text(error);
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
// One replacement runs at a time: the temporary, its target and the first
// error met are remembered here between Begin_replacement and End_replacement.
static FILE* Output_file = nullptr;
static std::string Output_temp, Output_target, Output_path;
static int Output_error = 0;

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

FILE* Begin_replacement(const char* path) {
  if (Output_file) {  // a replacement that never ended: drop its temporary
    fclose(Output_file);
    Remove_file(Output_temp.c_str());
    Output_file = nullptr;
  }
  std::string target = path;
  std::string real;
  File_status link;
  if (Real_path(path, &real) && Link_status_of(path, &link) && link.Type == FILE_LINK) target = real;
  if (target.empty() || target.back() == '/') return Refuse(path, EISDIR);
  // The rename would replace a file that the user may not write; the
  // effective ids decide, as they do for an open.
  File_status old;
  bool exists = File_status_of(target.c_str(), &old);
  if (exists && !Can_access_as_effective(target.c_str(), ACCESS_WRITE)) return Refuse(path, errno);
  std::string name;
  FILE* f = Create_temporary_file(Temporary_pattern(target), &name);
  if (!f) return Refuse(path, errno);
  // A new file gets the usual mode; a replaced one keeps its own.
  Change_open_file_mode(f, exists ? old.Mode : New_file_mode());
  Output_file = f;
  Output_temp = name;
  Output_target = target;
  Output_path = path;
  Output_error = 0;
  return f;
}

bool End_replacement(FILE* file, bool written, bool (*keep_old_file)(const char* target)) {
  if (!file || file != Output_file) return false;
  // On disk before the rename, so that a crash cannot leave an empty file
  // where the old one was.
  if (fflush(file) != 0 || ferror(file)) Replacement_error(errno);
  else if (written && !Sync_file(file)) Replacement_error(errno);
  if (fclose(file) != 0) Replacement_error(errno);
  Output_file = nullptr;
  bool failed = !written || Output_error != 0;
  if (!failed && keep_old_file && Can_access(Output_target.c_str(), ACCESS_EXISTS) &&
      !keep_old_file(Output_target.c_str())) {
    failed = true;
    Output_error = errno;
  }
  if (!failed && !Rename_file(Output_temp.c_str(), Output_target.c_str())) {
    failed = true;
    Output_error = errno;
  }
  if (!failed) return true;
  Remove_file(Output_temp.c_str());
  Note_write_failure(Output_path.c_str(), Output_error);
  return false;
}
