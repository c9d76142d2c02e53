#include "platform/file_tree.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

static void Collect(const std::string& root, const std::string& relative, bool recursive,
                    std::vector<std::string>* files) {
  std::string directory = root + (root.empty() || root.back() == '/' ? "" : "/") + relative;
  DIR* d = opendir(directory.c_str());
  if (!d) return;
  std::vector<std::string> folders;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    std::string name = relative + e->d_name;
    std::string path = root + (root.empty() || root.back() == '/' ? "" : "/") + name;
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      files->push_back(name);
    } else if (recursive && lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      folders.push_back(name + "/");
    }
  }
  closedir(d);
  for (const std::string& folder : folders) Collect(root, folder, recursive, files);
}

std::vector<std::string> Files_in_directory(const std::string& directory, bool recursive) {
  std::vector<std::string> files;
  Collect(directory, "", recursive, &files);
  std::sort(files.begin(), files.end());
  return files;
}
