// The code folders are layers in the order the README's Tree lists them: a
// file includes only its own folder and the folders below it, and each
// layer's library uses only symbols of its own layer and the layers below.
#include <gtest/gtest.h>

#include <cxxabi.h>
#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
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

void Source_files(const std::string& root, const std::string& relative, std::vector<std::string>* out) {
  DIR* dir = opendir((root + relative).c_str());
  if (!dir) return;
  while (dirent* e = readdir(dir)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    std::string path = relative + n;
    struct stat st;
    if (stat((root + path).c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      Source_files(root, path + "/", out);
    } else if (n.size() > 2 &&
               (n.compare(n.size() - 2, 2, ".h") == 0 || (n.size() > 4 && n.compare(n.size() - 4, 4, ".cpp") == 0))) {
      out->push_back(path);
    }
  }
  closedir(dir);
}

const std::string ROOT = std::string(VEMRA_SOURCE_DIR) + "/";

// ---------------------------------------------------------------- system headers
// The headers a layer above platform/ may include in angle brackets: the
// C++ standard library (less <filesystem>, which is the operating system's
// files by another road), the C library's own, and the picture libraries.
// Everything else (unistd.h, sys/..., linux/..., SDL) belongs to platform/.
const std::set<std::string> PORTABLE_HEADERS = {
    "algorithm", "any",       "array",         "atomic",        "bitset",       "cassert",    "cctype",
    "cerrno",    "cfenv",     "cfloat",        "charconv",      "chrono",       "cinttypes",  "climits",
    "clocale",   "cmath",     "complex",       "csetjmp",       "csignal",      "cstdarg",    "cstddef",
    "cstdint",   "cstdio",    "cstdlib",       "cstring",       "ctime",        "cuchar",     "cwchar",
    "cwctype",   "deque",     "exception",     "forward_list",  "fstream",      "functional", "initializer_list",
    "iomanip",   "ios",       "iosfwd",        "iostream",      "istream",      "iterator",   "limits",
    "list",      "locale",    "map",           "memory",        "new",          "numeric",    "optional",
    "ostream",   "queue",     "random",        "ratio",         "set",          "sstream",    "stack",
    "stdexcept", "streambuf", "string",        "string_view",   "system_error", "tuple",      "type_traits",
    "typeindex", "typeinfo",  "unordered_map", "unordered_set", "utility",      "valarray",   "variant",
    "vector",    "assert.h",  "ctype.h",       "errno.h",       "float.h",      "inttypes.h", "limits.h",
    "locale.h",  "math.h",    "setjmp.h",      "signal.h",      "stdarg.h",     "stddef.h",   "stdint.h",
    "stdio.h",   "stdlib.h",  "string.h",      "time.h",        "wchar.h",      "wctype.h",   "png.h",
    "zlib.h"};

// One line per include of `text` (the file `name`) of a header outside
// PORTABLE_HEADERS; none for a file of platform/.
std::vector<std::string> System_includes(const std::string& name, const std::string& text) {
  std::vector<std::string> found;
  if (name.rfind("platform/", 0) == 0) return found;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); number++) {
    size_t p = line.find_first_not_of(" \t");
    if (p == std::string::npos || line[p] != '#') continue;
    p = line.find_first_not_of(" \t", p + 1);
    if (p == std::string::npos || line.compare(p, 7, "include") != 0) continue;
    p = line.find_first_not_of(" \t", p + 7);
    if (p == std::string::npos || line[p] != '<') continue;
    size_t end = line.find('>', p);
    if (end == std::string::npos || !PORTABLE_HEADERS.count(line.substr(p + 1, end - p - 1)))
      found.push_back(name + ":" + std::to_string(number) + ": " + line);
  }
  return found;
}

// ---------------------------------------------------------------- calls
// A layer's static library, as the build made it.
struct Layer_library {
  std::string Layer;
  std::string Path;
};

// One global symbol of an object file in a library.
struct Symbol_record {
  int Rank;            // the layer's place in the order
  std::string Object;  // the member, "backup.cpp.o"
  std::string Name;    // as the object names it (mangled)
  char Type;           // nm's letter: U undefined, T, D, B, R ... defined
};

std::string Demangled(const std::string& name) {
  int status = 0;
  char* text = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
  std::string out = status == 0 && text ? text : name;
  free(text);
  return out;
}

// The global symbols of the libraries, read with nm's portable format
// ("LIBRARY[MEMBER]: NAME TYPE VALUE SIZE").  False when nm cannot be run
// or a library is missing.
bool Read_symbols(const std::vector<Layer_library>& libraries, const std::vector<std::string>& order,
                  std::vector<Symbol_record>* out, std::string* problem) {
  for (const Layer_library& library : libraries) {
    auto place = std::find(order.begin(), order.end(), library.Layer);
    if (place == order.end()) {
      *problem = "no layer " + library.Layer;
      return false;
    }
    std::string command = std::string(VEMRA_NM) + " -P -A '" + library.Path + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
      *problem = "cannot run " + command;
      return false;
    }
    std::string text;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    if (pclose(pipe) != 0) {
      *problem = "nm failed on " + library.Path;
      return false;
    }
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
      size_t open = line.find('['), close = line.find("]: ");
      if (open == std::string::npos || close == std::string::npos || close < open) continue;
      std::istringstream fields(line.substr(close + 3));
      Symbol_record r;
      std::string type;
      if (!(fields >> r.Name >> type) || type.size() != 1) continue;
      r.Rank = (int)(place - order.begin());
      r.Object = line.substr(open + 1, close - open - 1);
      r.Type = type[0];
      out->push_back(r);
    }
  }
  return true;
}

// One line per symbol that an object uses and only a layer above its own
// defines: "history (backup.cpp.o) uses Foo() of gui (bar.cpp.o)".  A use
// through a routine pointer that the higher layer fills is no link-level
// use and passes.
std::vector<std::string> Upward_uses(const std::vector<Symbol_record>& symbols, const std::vector<std::string>& order) {
  // Lowest layer defining each symbol in any way, and lowest with a strong
  // (non-weak) definition: inline and template copies are weak, and a weak
  // copy in a higher layer alone says nothing of a call.
  std::map<std::string, int> any_definition;
  std::map<std::string, const Symbol_record*> strong_definition;
  for (const Symbol_record& s : symbols) {
    if (s.Type == 'U') continue;
    auto a = any_definition.find(s.Name);
    if (a == any_definition.end() || s.Rank < a->second) any_definition[s.Name] = s.Rank;
    if (std::string("TDBRGSC").find(s.Type) == std::string::npos) continue;
    auto d = strong_definition.find(s.Name);
    if (d == strong_definition.end() || s.Rank < d->second->Rank) strong_definition[s.Name] = &s;
  }
  std::vector<std::string> found;
  for (const Symbol_record& s : symbols) {
    if (s.Type != 'U') continue;
    auto d = strong_definition.find(s.Name);
    if (d == strong_definition.end() || d->second->Rank <= s.Rank) continue;
    if (any_definition[s.Name] <= s.Rank) continue;
    const Symbol_record& def = *d->second;
    found.push_back(order[s.Rank] + " (" + s.Object + ") uses " + Demangled(s.Name) + " of " + order[def.Rank] + " (" +
                    def.Object + ")");
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

std::vector<Layer_library> Libraries_of(const char* list) {
  // "layer=path|layer=path..."
  std::vector<Layer_library> libraries;
  std::istringstream items(list);
  std::string item;
  while (std::getline(items, item, '|')) {
    size_t eq = item.find('=');
    if (eq != std::string::npos) libraries.push_back({item.substr(0, eq), item.substr(eq + 1)});
  }
  return libraries;
}

TEST(Layers, ReadmeGivesTheOrder) {
  std::vector<std::string> order = Layer_order(Read_file(ROOT + "README.md"));
  std::vector<std::string> expected = {"platform", "core",  "display", "palette", "history",
                                       "drawing",  "files", "gui",     "app"};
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

TEST(Layers, PlatformIncludesNothingOfOurs) {
  std::vector<std::string> names;
  Source_files(ROOT, "platform/", &names);
  for (const std::string& name : names) {
    std::istringstream lines(Read_file(ROOT + name));
    std::string line;
    for (int number = 1; std::getline(lines, line); number++) {
      std::string folder = Included_folder(line);
      if (!folder.empty() && folder != "platform") ADD_FAILURE() << name << ":" << number << ": " << line;
    }
  }
}

TEST(Layers, NoSystemHeaderOutsidePlatform) {
  std::vector<std::string> order = Layer_order(Read_file(ROOT + "README.md"));
  ASSERT_FALSE(order.empty());
  for (const std::string& layer : order) {
    std::vector<std::string> names;
    Source_files(ROOT, layer + "/", &names);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
      for (const std::string& v : System_includes(name, Read_file(ROOT + name)))
        ADD_FAILURE() << "includes a system header outside platform/: " << v;
  }
}

TEST(Layers, APlantedSystemHeaderIsNamedWithItsLine) {
  std::string text =
      "#include \"core/state.h\"\n"
      "#include <cstdio>\n"
      "#include <unistd.h>\n"
      "# include <sys/stat.h>\n"
      "#include <png.h>\n"
      "#include <linux/limits.h>\n"
      "#include <filesystem>\n";
  std::vector<std::string> found = System_includes("gui/sample.cpp", text);
  std::vector<std::string> expected = {"gui/sample.cpp:3: #include <unistd.h>",
                                       "gui/sample.cpp:4: # include <sys/stat.h>",
                                       "gui/sample.cpp:6: #include <linux/limits.h>",
                                       "gui/sample.cpp:7: #include <filesystem>"};
  EXPECT_EQ(found, expected);
  EXPECT_TRUE(System_includes("platform/sample.cpp", text).empty());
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

TEST(Layers, NoCallRunsUpward) {
  std::vector<std::string> order = Layer_order(Read_file(ROOT + "README.md"));
  std::vector<Layer_library> libraries = Libraries_of(VEMRA_LAYER_LIBRARIES);
  ASSERT_EQ(libraries.size(), order.size() + 1);  // platform's SDL2 backend is a library of its own
  std::vector<Symbol_record> symbols;
  std::string problem;
  ASSERT_TRUE(Read_symbols(libraries, order, &symbols, &problem)) << problem;
  EXPECT_GT(symbols.size(), 1000u);
  for (const std::string& v : Upward_uses(symbols, order)) ADD_FAILURE() << "a call runs upward: " << v;
}

// Two small libraries built from tests/layers_fixture: a core unit calls a
// gui routine directly (caught) and another through a slot gui fills
// (passes); gui calls core (passes).
TEST(Layers, APlantedUpwardCallIsNamedWithBothLayers) {
  std::vector<std::string> order = {"platform", "core", "display", "gui"};
  std::vector<Symbol_record> symbols;
  std::string problem;
  ASSERT_TRUE(Read_symbols(Libraries_of(VEMRA_FIXTURE_LIBRARIES), order, &symbols, &problem)) << problem;
  std::vector<std::string> found = Upward_uses(symbols, order);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], "core (low.cpp.o) uses High_count of gui (high.cpp.o)");
  EXPECT_EQ(found[1], "core (low.cpp.o) uses High_routine(int) of gui (high.cpp.o)");
}

}  // namespace
