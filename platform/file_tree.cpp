#include "platform/file_tree.h"

#include <algorithm>

#include "platform/files.h"

static void Collect(const std::string& root, const std::string& relative, bool recursive,
                    std::vector<std::string>* files) {
  std::string folder = root + (root.empty() || root.back() == '/' ? "" : "/") + relative;
  std::vector<Directory_entry> entries;
  if (!Read_directory(folder, &entries)) return;
  for (const Directory_entry& e : entries) {
    if (e.Name.empty() || e.Name[0] == '.') continue;
    if (e.Type == FILE_REGULAR) files->push_back(relative + e.Name);
    else if (recursive && e.Type == FILE_DIRECTORY && !e.Link) Collect(root, relative + e.Name + "/", recursive, files);
  }
}

std::vector<std::string> Files_in_directory(const std::string& directory, bool recursive) {
  std::vector<std::string> files;
  Collect(directory, "", recursive, &files);
  std::sort(files.begin(), files.end());
  return files;
}
