// The code folders are layers in the order the README's Tree lists them: a
// file includes only its own folder and the folders below it.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The folder of a quoted include ("display" in #include "display/x.h"), or
// "" when the line is no such include.
std::string Included_folder(const std::string& line) {
  // Blanks are allowed before the '#', between it and the word, and after the word, so an indented
  // include is found as well. An include in angle brackets stops at the test for the opening
  // quote.
  size_t p = line.find_first_not_of(" \t");
  if (p == std::string::npos || line[p] != '#') return "";
  p = line.find_first_not_of(" \t", p + 1);
  if (p == std::string::npos || line.compare(p, 7, "include") != 0) return "";
  p = line.find_first_not_of(" \t", p + 7);
  if (p == std::string::npos || line[p] != '"') return "";
  // A slash counts only inside the quotes: in `"x.h"  // a/b` the first slash comes after the
  // closing quote, so the include has no folder.
  size_t slash = line.find('/', p + 1), quote = line.find('"', p + 1);
  if (slash == std::string::npos || slash > quote) return "";
  std::string folder = line.substr(p + 1, slash - p - 1);
  // Layer folders are lower-case letters and underscores, so "../x.h" gives "..", which is
  // refused. The cast is needed because islower is undefined for a negative char.
  for (char c : folder)
    if (!(islower((unsigned char)c) || c == '_')) return "";
  return folder;
}

// A file that cannot be opened reads as an empty string; callers that must notice check the
// result, as the tests do with the layer order.
std::string Read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Folder names of the Tree's numbered list, bottom layer first.
std::vector<std::string> Layer_order(const std::string& readme) {
  std::vector<std::string> order;
  size_t tree = readme.find("## Tree");
  if (tree == std::string::npos) return order;
  std::istringstream lines(readme.substr(tree));
  std::string line;
  while (std::getline(lines, line)) {
    // "N. `folder/` ..."
    size_t digits = 0;
    while (digits < line.size() && isdigit((unsigned char)line[digits])) digits++;
    // For "3. `display/`" one digit is counted, the name starts at index 4 and "/`" is found at
    // 11, so seven characters are taken.
    if (digits > 0 && line.compare(digits, 3, ". `") == 0) {
      size_t end = line.find("/`", digits + 3);
      if (end != std::string::npos) order.push_back(line.substr(digits + 3, end - digits - 3));
    }
    // The text starts at the "## Tree" line itself, which must not end the loop. A "### "
    // subheading does not match the prefix, so the list may continue below one.
    if (line.rfind("## ", 0) == 0 && line != "## Tree") break;
  }
  return order;
}

// One line per include of `text` (the file `name`, in folder layer
// `name`'s first component) that reaches a folder above its own.
std::vector<std::string> Upward_includes(const std::string& name, const std::string& text,
                                         const std::vector<std::string>& order) {
  // The position in the list is the height of the layer: a larger rank lies further up.
  std::map<std::string, int> rank;
  for (size_t i = 0; i < order.size(); i++) rank[order[i]] = (int)i;
  std::vector<std::string> found;
  std::string own = name.substr(0, name.find('/'));
  // Past this point `own` is known to be in the map, so rank[own] below reads an entry and never
  // inserts one.
  if (!rank.count(own)) return found;
  std::istringstream lines(text);
  std::string line;
  // The count advances in the loop header, so lines skipped by `continue` are numbered too.
  for (int number = 1; std::getline(lines, line); number++) {
    std::string folder = Included_folder(line);
    if (folder.empty()) continue;
    auto target = rank.find(folder);
    if (target != rank.end() && target->second > rank[own])
      found.push_back(name + ":" + std::to_string(number) + ": " + line);
  }
  return found;
}

// Walks the tree below root + relative and appends paths relative to `root`. `relative` is empty
// or ends in a slash. A directory that cannot be opened adds nothing, and the order is whatever
// readdir gives, so a caller that wants a stable order sorts.
void Source_files(const std::string& root, const std::string& relative, std::vector<std::string>* out) {
  DIR* dir = opendir((root + relative).c_str());
  if (!dir) return;
  while (dirent* e = readdir(dir)) {
    std::string n = e->d_name;
    // Following "." or ".." would make the recursion run in circles or leave the tree.
    if (n == "." || n == "..") continue;
    std::string path = relative + n;
    struct stat st;
    if (stat((root + path).c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      Source_files(root, path + "/", out);
    } else if (n.size() > 2 && (n.compare(n.size() - 2, 2, ".h") == 0 ||
                                (n.size() > 4 && n.compare(n.size() - 4, 4, ".cpp") == 0))) {
      out->push_back(path);
    }
  }
  closedir(dir);
}

const std::string ROOT = std::string(VEMRA_SOURCE_DIR) + "/";

TEST(Layers, ReadmeGivesTheOrder) {
  std::vector<std::string> order = Layer_order(Read_file(ROOT + "README.md"));
  std::vector<std::string> expected = {"platform", "core", "display", "palette", "history",
                                       "drawing", "files", "gui", "app"};
  EXPECT_EQ(order, expected);
}

TEST(Layers, NoIncludeRunsUpward) {
  std::vector<std::string> order = Layer_order(Read_file(ROOT + "README.md"));
  // With an empty order the loop below would visit nothing and find no violation.
  ASSERT_FALSE(order.empty());
  std::vector<std::string> violations;
  int files = 0;
  for (const std::string& layer : order) {
    std::vector<std::string> names;
    Source_files(ROOT, layer + "/", &names);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      files++;
      for (const std::string& v : Upward_includes(name, Read_file(ROOT + name), order)) violations.push_back(v);
    }
  }
  // Guards against passing on a walk that found few or no sources, for instance after a wrong
  // root.
  EXPECT_GT(files, 50);
  for (const std::string& v : violations) ADD_FAILURE() << "includes a layer above its own: " << v;
}

// Stricter than the upward rule: a folder outside the layer list, such as tests, is an error here
// as well.
TEST(Layers, PlatformIncludesNothingOfOurs) {
  std::vector<std::string> names;
  Source_files(ROOT, "platform/", &names);
  for (const std::string& name : names) {
    std::istringstream lines(Read_file(ROOT + name));
    std::string line;
    for (int number = 1; std::getline(lines, line); number++) {
      std::string folder = Included_folder(line);
      if (!folder.empty() && folder != "platform")
        ADD_FAILURE() << name << ":" << number << ": " << line;
    }
  }
}

TEST(Layers, APlantedWrongIncludeIsNamedWithItsLine) {
  std::vector<std::string> order = {"platform", "core", "display", "gui"};
  std::string text =
      "// a unit\n"
      "#include \"core/state.h\"\n"
      "#include \"display/screen.h\"\n"
      "#include <cstdio>\n"
      "  #include \"gui/menu_bar.h\"\n";
  std::vector<std::string> found = Upward_includes("core/sample.cpp", text, order);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], "core/sample.cpp:3: #include \"display/screen.h\"");
  EXPECT_EQ(found[1], "core/sample.cpp:5:   #include \"gui/menu_bar.h\"");
  EXPECT_TRUE(Upward_includes("gui/sample.cpp", text, order).empty());
  // Folders outside the layers (tests, tools) are not judged.
  EXPECT_TRUE(Upward_includes("tests/sample.cpp", text, order).empty());
}

}  // namespace
