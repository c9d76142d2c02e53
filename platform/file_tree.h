// The files of a folder, or of a folder tree, for commands that take a
// folder as a list of files.
#pragma once
#include <string>
#include <vector>

// The visible regular files of `directory` ("." names are hidden), as paths
// relative to it, sorted by name; with `recursive`, those of its visible
// subfolders too, as "sub/name" (symbolic links to folders are not
// followed, so a tree with a loop ends), except the folder `left_out`
// names (the output of a conversion made inside its input tree).
std::vector<std::string> Files_in_directory(const std::string& directory, bool recursive,
                                            const std::string& left_out = std::string());
