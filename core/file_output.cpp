#include "core/file_output.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/platform.h"
#include "platform/workers.h"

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

// Removes the temporary, and the note that an interrupt should.
static void Remove_temporary() {
  Hold_interrupts();
  unlink(Output_temp.c_str());
  Note_temporary_file(nullptr);
  Release_interrupts();
}

FILE* Begin_replacement(const char* path) {
  if (Output_file) {  // a replacement that never ended: drop its temporary
    fclose(Output_file);
    Remove_temporary();
    Output_file = nullptr;
  }
  std::string target = path;
  char* real = realpath(path, nullptr);
  struct stat link;
  if (real && lstat(path, &link) == 0 && S_ISLNK(link.st_mode)) target = real;
  free(real);
  if (target.empty() || target.back() == '/') return Refuse(path, EISDIR);
  // The rename would replace a file that the user may not write; the
  // effective ids decide, as they do for an open.
  struct stat old;
  bool exists = stat(target.c_str(), &old) == 0;
  if (exists && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return Refuse(path, errno);
  std::string temp = Temporary_pattern(target);
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back(0);
  // Noted in the same step, so that an interrupt removes it.
  Hold_interrupts();
  int fd = mkstemp(name.data());
  if (fd >= 0) Note_temporary_file(name.data());
  Release_interrupts();
  if (fd < 0) return Refuse(path, errno);
  // A new file gets the usual mode; a replaced one keeps its own.
  mode_t mode;
  if (exists) {
    mode = old.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(fd, mode);
  FILE* f = fdopen(fd, "wb");
  if (!f) {
    int error = errno;
    close(fd);
    Output_temp = name.data();
    Remove_temporary();
    return Refuse(path, error);
  }
  Output_file = f;
  Output_temp = name.data();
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
  else if (written && fsync(fileno(file)) != 0) Replacement_error(errno);
  if (fclose(file) != 0) Replacement_error(errno);
  Output_file = nullptr;
  bool failed = !written || Output_error != 0;
  if (!failed && keep_old_file && access(Output_target.c_str(), F_OK) == 0 && !keep_old_file(Output_target.c_str())) {
    failed = true;
    Output_error = errno;
  }
  if (!failed) {
    Hold_interrupts();
    if (rename(Output_temp.c_str(), Output_target.c_str()) != 0) {
      failed = true;
      Output_error = errno;
    } else {
      Note_temporary_file(nullptr);
    }
    Release_interrupts();
  }
  if (!failed) return true;
  Remove_temporary();
  Note_write_failure(Output_path.c_str(), Output_error);
  return false;
}
