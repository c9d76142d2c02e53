// Files and directories over POSIX (see files.h).
#include "platform/files.h"

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

static_assert(ACCESS_EXISTS == F_OK && ACCESS_SEARCH == X_OK && ACCESS_WRITE == W_OK && ACCESS_READ == R_OK,
              "the access modes are the system's");

static File_type Type_of(mode_t mode) {
  if (S_ISREG(mode)) return FILE_REGULAR;
  if (S_ISDIR(mode)) return FILE_DIRECTORY;
  if (S_ISLNK(mode)) return FILE_LINK;
  return FILE_OTHER;
}

static void Fill_status(const struct stat& st, File_status* status) {
  status->Type = Type_of(st.st_mode);
  status->Mode = st.st_mode & 07777;
  status->Owner = st.st_uid;
  status->Group = st.st_gid;
  status->Links = st.st_nlink;
  status->Size = st.st_size;
  status->Modified = st.st_mtime;
  status->Device = st.st_dev;
  status->Inode = st.st_ino;
}

// ---------------------------------------------------------------- status

bool File_status_of(const char* path, File_status* status) {
  struct stat st;
  *status = File_status();
  if (stat(path, &st) != 0) return false;
  Fill_status(st, status);
  return true;
}

bool Link_status_of(const char* path, File_status* status) {
  struct stat st;
  *status = File_status();
  if (lstat(path, &st) != 0) return false;
  Fill_status(st, status);
  return true;
}

bool Open_file_status(FILE* file, File_status* status) {
  struct stat st;
  *status = File_status();
  if (fstat(fileno(file), &st) != 0) return false;
  Fill_status(st, status);
  return true;
}

std::string Errno_text(int error) {
  std::string reason = strerror(error);
  if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z') reason[0] = (char)(reason[0] - 'A' + 'a');
  return reason;
}

std::string Base_name(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool Is_directory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Is_regular_file(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Real_path(const char* path, std::string* resolved) {
  char* real = realpath(path, nullptr);
  if (!real) return false;
  *resolved = real;
  free(real);
  return true;
}

// ---------------------------------------------------------------- permissions

bool Can_access(const char* path, int modes) { return access(path, modes) == 0; }

bool Can_access_as_effective(const char* path, int modes) { return faccessat(AT_FDCWD, path, modes, AT_EACCESS) == 0; }

unsigned New_file_mode() {
  // The mask can only be read by setting it.
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

bool Change_mode(const char* path, unsigned mode) { return chmod(path, mode) == 0; }

bool Change_open_file_mode(FILE* file, unsigned mode) { return fchmod(fileno(file), mode) == 0; }

bool Change_owner(const char* path, unsigned owner, unsigned group) { return chown(path, owner, group) == 0; }

bool Change_open_file_owner(FILE* file, unsigned owner, unsigned group) {
  int fd = fileno(file);
  return fchown(fd, owner, group) == 0 || fchown(fd, (uid_t)-1, group) == 0;
}

unsigned Effective_user() { return geteuid(); }

// ---------------------------------------------------------------- temporary files, renames, links

// The in-use mark of a temporary: a write lock on the whole file that
// belongs to the open file itself, so it lasts while any descriptor of it
// is open (a forked child's too) and goes with the last one, however the
// process ends.
static bool Lock_whole_file(int fd, short type) {
#ifdef __EMSCRIPTEN__
  // The browser's runtime has no such locks, and its file system is the
  // page's own: no other process writes there.
  (void)fd;
  (void)type;
  return true;
#endif
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

FILE* Open_for_reading(const char* path) {
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  // Reads wait again as usual: a FIFO with no writer gives end of file.
  int flags = fcntl(fd, F_GETFL);
  if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  FILE* file = fdopen(fd, "rb");
  if (!file) {
    int error = errno;
    close(fd);
    errno = error;
  }
  return file;
}

FILE* Create_temporary_file(const std::string& pattern, std::string* name) {
  for (int attempt = 0; attempt < 100; attempt++) {
    std::string text = pattern;
    int fd = mkostemp(&text[0], O_CLOEXEC);
    if (fd < 0) return nullptr;
    // Between its creation and the lock another save may have taken the
    // file for abandoned and removed it: then it has no name left.
    struct stat st;
    if (!Lock_whole_file(fd, F_WRLCK) || fstat(fd, &st) != 0) {
      int error = errno;
      close(fd);
      unlink(text.c_str());
      errno = error;
      return nullptr;
    }
    if (st.st_nlink == 0) {
      close(fd);
      continue;
    }
    FILE* file = fdopen(fd, "w+b");
    if (!file) {
      int error = errno;
      close(fd);
      unlink(text.c_str());
      errno = error;
      return nullptr;
    }
    *name = text;
    return file;
  }
  errno = EEXIST;
  return nullptr;
}

bool Remove_abandoned_file(const char* path) {
  // A read lock is enough to meet a writer's lock, and reading is all that
  // a file of another user may allow.
  int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat held, named;
  bool removed = fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && Lock_whole_file(fd, F_RDLCK) &&
                 lstat(path, &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino &&
                 unlink(path) == 0;
  close(fd);
  return removed;
}

FILE* Open_memory_file(char** data, size_t* size) {
  *data = nullptr;
  *size = 0;
  return open_memstream(data, size);
}

bool Overwrite_file(const char* path, const void* data, size_t size, const File_status& expected, bool* touched) {
  *touched = false;
  int fd = open(path, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != expected.Device || st.st_ino != expected.Inode) {
    close(fd);
    errno = ESTALE;
    return false;
  }
  bool ok = true;
  int error = 0;
  const char* bytes = (const char*)data;
  for (size_t done = 0; done < size;) {
    *touched = true;
    ssize_t w = write(fd, bytes + done, size - done);
    if (w <= 0) {
      ok = false;
      error = w < 0 ? errno : ENOSPC;
      break;
    }
    done += (size_t)w;
  }
  // Cut only after the new content is in, so that the file is never empty.
  if (ok && (uint64_t)st.st_size > size) {
    *touched = true;
    if (ftruncate(fd, (off_t)size) != 0) {
      ok = false;
      error = errno;
    }
  }
  if (ok && fsync(fd) != 0) {
    ok = false;
    error = errno;
  }
  if (close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) errno = error ? error : EIO;
  return ok;
}

bool Read_link(const char* path, std::string* text) {
  std::vector<char> buffer(256);
  for (;;) {
    ssize_t n = readlink(path, buffer.data(), buffer.size());
    if (n < 0) return false;
    if ((size_t)n < buffer.size()) {
      text->assign(buffer.data(), (size_t)n);
      return true;
    }
    buffer.resize(buffer.size() * 2);
  }
}

bool Sync_file(FILE* file) { return fsync(fileno(file)) == 0; }

bool Rename_file(const char* from, const char* to) { return rename(from, to) == 0; }

bool Remove_file(const char* path) { return unlink(path) == 0; }

bool Remove_directory(const char* path) { return rmdir(path) == 0; }

bool Make_hard_link(const char* existing, const char* name) { return link(existing, name) == 0; }

bool Copy_to_new_file(const char* from, const char* to) {
  int in = open(from, O_RDONLY);
  if (in < 0) return false;
  struct stat st;
  mode_t mode = fstat(in, &st) == 0 ? (st.st_mode & 0777) : 0644;
  int out = open(to, O_WRONLY | O_CREAT | O_EXCL, mode);
  if (out < 0) {
    close(in);
    return false;
  }
  bool ok = true;
  std::vector<char> buffer(1 << 16);
  for (;;) {
    ssize_t n = read(in, buffer.data(), buffer.size());
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(out, buffer.data() + done, n - done);
      if (w <= 0) {
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  if (fsync(out) != 0) ok = false;
  if (close(out) != 0) ok = false;
  close(in);
  if (!ok) unlink(to);
  return ok;
}

// ---------------------------------------------------------------- directories

bool Read_directory(const std::string& directory, std::vector<Directory_entry>* entries, const std::string& prefix) {
  entries->clear();
  DIR* dir = opendir(directory.c_str());
  if (!dir) return false;
  std::string base = directory;
  if (base.empty() || base.back() != '/') base += '/';
  while (struct dirent* d = readdir(dir)) {
    // The names are filtered before their status is asked: a large folder
    // costs one status a match, not one a file.
    if (std::strncmp(d->d_name, prefix.c_str(), prefix.size()) != 0) continue;
    Directory_entry e;
    e.Name = d->d_name;
    std::string path = base + e.Name;
    struct stat st;
    if (d->d_type == DT_LNK) {
      e.Link = true;
    } else if (d->d_type == DT_UNKNOWN) {
      e.Link = lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    }
    if (stat(path.c_str(), &st) == 0) {
      e.Type = Type_of(st.st_mode);
      e.Size = st.st_size;
      e.Modified = st.st_mtime;
    }
    entries->push_back(e);
  }
  closedir(dir);
  return true;
}
