// --convert's argument handling: the input, one argument a line, as the
// words after "--convert", run in a scratch directory that holds a few
// pictures, a folder of them and a file that is none.  The exit status is
// 0, 1 or 2.  Names cannot leave the directory: "/" becomes "_" but after a
// leading "d", and ".." a plain name; the given files are put back after
// each run (converting onto one of them is allowed) and the outputs removed.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/convert.h"
#include "core/state.h"
#include "files/format.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::string Directory;

std::vector<byte> Read_file(const std::string& path) {
  std::vector<byte> data;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return data;
  byte buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) data.insert(data.end(), buffer, buffer + n);
  fclose(f);
  return data;
}

bool Write_file(const std::string& path, const std::vector<byte>& data) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(data.data(), 1, data.size(), f) == data.size();
  return fclose(f) == 0 && ok;
}
const char* const INPUTS[] = {"a.png", "b.gif", "c.pcx", "d/e.bmp", "d/f.png", "not.png"};
std::vector<std::vector<byte>> Contents;

// Files of the directory and its folders that were not given: outputs.
void Remove_outputs(const std::string& dir, const std::string& prefix) {
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  std::vector<std::string> names;
  while (dirent* e = readdir(d))
    if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
  closedir(d);
  for (const std::string& name : names) {
    std::string path = dir + "/" + name, relative = prefix + name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      Remove_outputs(path, relative + "/");
      if (relative != "d") rmdir(path.c_str());
      continue;
    }
    bool given = false;
    for (const char* input : INPUTS) given = given || relative == input;
    if (!given) unlink(path.c_str());
  }
}

// The whole scratch directory, when the fuzzer ends.
void Remove_directory() {
  Remove_outputs(Directory, "");
  for (const char* input : INPUTS) unlink((Directory + "/" + input).c_str());
  rmdir((Directory + "/d").c_str());
  rmdir(Directory.c_str());
}

// A small picture saved by the program in `format`.
std::vector<byte> Picture_file(int format, const std::string& path) {
  Main_page.File_format = (byte)format;
  for (int i = 0; i < Main_page.Width * Main_page.Height; i++) Main_page.Pixels[i] = (byte)(i * 7);
  Save_picture_file(path.c_str(), true);
  return Read_file(path);
}

void Make_directory() {
  char pattern[] = "/tmp/vemra_fuzz_convert_XXXXXX";
  Fuzz_require(mkdtemp(pattern) != nullptr, "no scratch directory");
  Directory = pattern;
  Fuzz_require(mkdir((Directory + "/d").c_str(), 0755) == 0, "no folder");
  const int formats[] = {FORMAT_PNG, FORMAT_GIF, FORMAT_PCX, FORMAT_BMP, FORMAT_PNG};
  for (int i = 0; i < 5; i++) Contents.push_back(Picture_file(formats[i], Directory + "/" + INPUTS[i]));
  Contents.push_back({'n', 'o', 't', '\n'});
  Fuzz_require(Write_file(Directory + "/" + INPUTS[5], Contents.back()), "cannot write a file");
  std::atexit(Remove_directory);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fuzz_start();
  if (Directory.empty()) Make_directory();
  std::vector<std::string> words = {"--convert"};
  std::string word;
  for (size_t i = 0; i <= size && words.size() < 64; i++) {
    if (i < size && data[i] != '\n') {
      word += data[i] ? (char)data[i] : '_';
      continue;
    }
    size_t kept = word.rfind("d/", 0) == 0 ? 2 : 0;
    for (size_t k = kept; k < word.size(); k++)
      if (word[k] == '/') word[k] = '_';
    if (word.compare(kept, std::string::npos, "..") == 0) word.replace(kept, 2, "_.");
    words.push_back(word);
    word.clear();
  }
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(&w[0]);
  argv.push_back(nullptr);
  // In the scratch directory for the command alone: the fuzzer's own paths
  // are relative to where it started.
  int here = open(".", O_RDONLY | O_DIRECTORY);
  Fuzz_require(here >= 0 && chdir(Directory.c_str()) == 0, "cannot enter the scratch directory");
  int status = Convert_command((int)words.size(), argv.data());
  Fuzz_require(fchdir(here) == 0 && close(here) == 0, "cannot go back");
  Fuzz_require(status == 0 || status == 1 || status == 2, "an exit status other than 0, 1 and 2");
  Remove_outputs(Directory, "");
  for (size_t i = 0; i < Contents.size(); i++)
    if (Read_file(Directory + "/" + INPUTS[i]) != Contents[i])
      Fuzz_require(Write_file(Directory + "/" + INPUTS[i], Contents[i]), "cannot put a file back");
  return 0;
}
