/*
 * Walks a folder tree depth first, collecting paths relative to the starting folder, then sorts
 * the complete list once.
 */
#include "platform/file_tree.h"

#include <algorithm>

#include "platform/files.h"

static void Collect(const std::string& root, const std::string& relative, bool recursive, const File_status* left_out,
                    std::vector<std::string>* files) {
  std::string folder = root + (root.empty() || root.back() == '/' ? "" : "/") + relative;
  std::vector<Directory_entry> entries;
  // An unreadable folder adds no files, and the walk goes on with its siblings.
  if (!Read_directory(folder, &entries)) return;
  for (const Directory_entry& e : entries) {
    if (e.Name.empty() || e.Name[0] == '.') continue;
    if (e.Type == FILE_REGULAR) {
      files->push_back(relative + e.Name);
      continue;
    }
    // Type describes a link's target, so a linked folder also reads as FILE_DIRECTORY; the Link
    // test is what keeps loops out.
    if (!recursive || e.Type != FILE_DIRECTORY || e.Link) continue;
    File_status status;
    std::string sub = folder + (folder.back() == '/' ? "" : "/") + e.Name;
    // Matching device and inode recognises the folder however its path is spelled.
    if (left_out && File_status_of(sub.c_str(), &status) && status.Device == left_out->Device &&
        status.Inode == left_out->Inode)
      continue;
    Collect(root, relative + e.Name + "/", recursive, left_out, files);
  }
}

std::vector<std::string> Files_in_directory(const std::string& directory, bool recursive, const std::string& left_out) {
  std::vector<std::string> files;
  File_status out;
  bool leave = !left_out.empty() && File_status_of(left_out.c_str(), &out);
  Collect(directory, "", recursive, leave ? &out : nullptr, &files);
  std::sort(files.begin(), files.end());
  return files;
}
