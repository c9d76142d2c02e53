#include "app/convert.h"
#include "app/convert_options.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include "core/settings.h"
#include "core/state.h"
#include "files/file_io.h"
#include "files/format.h"
#include "history/backup.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "platform/printable.h"
#include "display/hooks.h"

// ---------------------------------------------------------------- names
static char Lower(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }
static bool Is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

static std::string Base_name(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The extension of the file name, without the dot; empty when there is none.
static std::string Extension(const std::string& path) {
  std::string base = Base_name(path);
  size_t dot = base.rfind('.');
  return dot == std::string::npos || dot == 0 ? std::string() : base.substr(dot + 1);
}

static bool Extension_matches(const std::string& extension, const std::string& pattern) {
  if (extension.size() != pattern.size()) return false;
  for (size_t i = 0; i < pattern.size(); i++) {
    char p = Lower(pattern[i]), e = Lower(extension[i]);
    if (p == '?' ? !Is_letter(e) && e != '?' : p != e) return false;
  }
  return true;
}

int Format_for_extension(const std::string& path) {
  std::string extension = Extension(path);
  if (extension.empty()) return 0;
  for (int n = 1; n <= FORMAT_COUNT; n++) {
    std::string patterns = Format_of(n)->Extensions;
    size_t at = 0;
    while (at < patterns.size()) {
      size_t space = patterns.find(' ', at);
      if (space == std::string::npos) space = patterns.size();
      if (Extension_matches(extension, patterns.substr(at, space - at))) return n;
      at = space + 1;
    }
  }
  return 0;
}

int Format_named(const std::string& name) {
  for (int n = 1; n <= FORMAT_COUNT; n++) {
    const char* own = Format_of(n)->Name;
    if (strlen(own) != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < name.size(); i++) same = same && Lower(own[i]) == Lower(name[i]);
    if (same) return n;
  }
  return 0;
}

// ---------------------------------------------------------------- quiet platform
// The headless backend, but the boxes that the load and save paths show
// ("Error") stay silent: the command gives its own one-line reasons.
static Platform_backend Convert_backend;
static bool Memory_refused = false;

static void Silent_error_box(const char*, const char*) {}
static void Note_out_of_memory() { Memory_refused = true; }

// ---------------------------------------------------------------- one file
static int Detect_format(const std::string& path) { return Detect_file_format(path.c_str()); }

static bool Can_save(int format) {
  const Format_entry* entry = Format_of(format);
  return entry && entry->Save != Reject_save;
}

// Both pages as a blank 1 x 1 picture with a single list entry each: a load
// that delivers a picture is the only thing that adds a second main entry.
static bool Fresh_pages() {
  Free_backup_lists();
  Blank_page(&Main_page);
  Blank_page(&Spare_page);
  Copy_text(Main_page.File_name, "Untitled.png", PATH_SIZE);
  Main_page.File_format = FORMAT_PNG;
  Spare_page = Main_page;
  Palette_file_colors = 0;
  return Allocate_backup_lists(2, 1, 1);
}

int Convert_file(const std::string& input, const std::string& output, int format, std::string* reason) {
  reason->clear();
  if (!Can_save(format)) {
    *reason = std::string("saving ") + (Format_of(format) ? Format_of(format)->Name : "this") + " files is not supported";
    return 1;
  }
  if (!Is_regular_file(input) || !File_exists(input.c_str())) {
    *reason = "cannot be read";
    return 1;
  }
  int detected = Detect_format(input);
  if (!detected) {
    *reason = "not a picture or palette file in any known format";
    return 1;
  }
  if (!Fresh_pages()) {
    *reason = "not enough memory";
    return 1;
  }
  Memory_refused = false;
  Pixel_sink = Picture_sink;
  Format_filter = 0;
  int loaded = Load_picture_file(input.c_str(), true);
  if (loaded != 0 && loaded != 2) {
    *reason = Memory_refused ? "not enough memory for the picture" : std::string("unreadable ") + Format_of(detected)->Name + " file";
    if (!Memory_refused && !File_problem.empty()) *reason += ": " + File_problem;
    return 1;
  }
  // The save below may not clear it, but it is the load's.
  std::string problem = File_problem;
  // A palette-only file leaves the blank picture with its palette; a picture
  // file that stopped before its picture was made has nothing to save.
  bool has_picture = Main_backups.Count >= 2;
  if (loaded == 2 && Format_of(detected)->Has_picture && !has_picture) {
    *reason = std::string("damaged ") + Format_of(detected)->Name + " file, no picture in it";
    return 1;
  }

  if (!Apply_convert_options(Format_of(detected)->Has_picture, reason)) return 1;
  if (Convert_options.Cycle_seconds > 0) {
    if (format != FORMAT_GIF) {
      *reason = "--cycle writes a GIF";
      return 1;
    }
    int status = Write_cycle_output(input, output, reason);
    return status == 0 && loaded == 2 ? 2 : status;
  }

  // A palette file has no pixels to choose the KCF kind by; the blank pixel
  // would choose the 16-colour kind and lose most of the palette.
  if (!Format_of(detected)->Has_picture && format == FORMAT_KCF && Main_page.Pixels) Main_page.Pixels[0] = 255;

  Main_page.File_format = (byte)format;
  int saved;
  std::string name = Base_name(output);
  if (!name.empty() && name.back() == '?') {
    // "pic.sc?" gets its letter from the width, as when saving in the program.
    std::string directory = output.substr(0, output.size() - name.size());
    if (directory.empty()) directory = "./";
    if (directory.size() >= PATH_SIZE || name.size() >= PATH_SIZE) {
      *reason = "the output name is too long";
      return 1;
    }
    Copy_text(Main_page.Directory, directory.c_str(), PATH_SIZE);
    Copy_text(Main_page.File_name, name.c_str(), PATH_SIZE);
    saved = Save_picture_file(nullptr, true);
  } else {
    saved = Save_picture_file(output.c_str(), true);
  }
  if (saved != 0) {
    *reason = Write_failure_text();
    if (reason->empty()) *reason = std::string("could not write ") + output;
    return 1;
  }
  if (loaded == 2) {
    *reason = (problem.empty() ? std::string("damaged") : problem) + "; what could be read was saved as " + output;
    return 2;
  }
  return 0;
}

// ---------------------------------------------------------------- the command
static int Usage(const char* problem) {
  fprintf(stderr,
          "vemra --convert: %s (usage: vemra --convert [--format NAME] [OPTION VALUE]... IN OUT, or --format NAME IN... "
          "DIRECTORY)\n",
          Printable_text(problem).c_str());
  return 1;
}

// The picture files of a directory: visible regular files, sorted by name.
static std::vector<std::string> Directory_files(const std::string& directory) {
  std::vector<std::string> files;
  std::vector<Directory_entry> entries;
  Read_directory(directory, &entries);
  for (const Directory_entry& e : entries) {
    if (e.Name[0] == '.' || e.Type != FILE_REGULAR) continue;
    files.push_back(directory + (directory.back() == '/' ? "" : "/") + e.Name);
  }
  std::sort(files.begin(), files.end());
  return files;
}

static std::string Output_in(const std::string& directory, const std::string& input, int format) {
  std::string base = Base_name(input);
  size_t dot = base.rfind('.');
  if (dot != std::string::npos && dot > 0) base.resize(dot);
  std::string extension = Format_extension(format);
  return directory + (directory.back() == '/' ? "" : "/") + base + "." + extension;
}

static int Run_conversions(const std::vector<std::string>& paths, int named_format) {
  const std::string& out = paths.back();
  std::vector<std::string> inputs(paths.begin(), paths.end() - 1);
  bool into_directory = inputs.size() > 1 || Is_directory(out) || out.back() == '/';
  for (const std::string& in : inputs)
    if (Is_directory(in)) into_directory = true;

  if (!into_directory) {
    int format = named_format ? named_format : Format_for_extension(out);
    if (!format) return Usage(("no format is known for " + out + "; name one with --format").c_str());
    std::string reason;
    int status = Convert_file(inputs[0], out, format, &reason);
    if (status != 0) fprintf(stderr, "vemra: %s: %s\n", Printable_text(inputs[0]).c_str(), Printable_text(reason).c_str());
    return status;
  }

  if (!Is_directory(out)) return Usage((out + " is not a directory").c_str());
  if (!named_format) return Usage("converting into a directory needs --format NAME");
  int status = 0;
  std::set<std::string> written;
  for (const std::string& in : inputs) {
    bool from_directory = Is_directory(in);
    std::vector<std::string> files = from_directory ? Directory_files(in) : std::vector<std::string>{in};
    for (const std::string& file : files) {
      // Other files in a directory are passed over, not failures.
      if (from_directory && !Detect_format(file)) {
        fprintf(stderr, "vemra: %s: skipped, not a picture or palette file\n", Printable_text(file).c_str());
        continue;
      }
      std::string target = Output_in(out, file, named_format);
      std::string reason;
      int result;
      if (!written.insert(target).second) {
        reason = "would overwrite " + target + ", converted from an earlier input";
        result = 1;
      } else {
        result = Convert_file(file, target, named_format, &reason);
      }
      if (result != 0) fprintf(stderr, "vemra: %s: %s\n", Printable_text(file).c_str(), Printable_text(reason).c_str());
      if (result == 1) status = 1;
      if (result == 2 && status == 0) status = 2;
    }
  }
  return status;
}

int Convert_command(int argc, char** argv) {
  int named_format = 0;
  std::vector<std::string> paths;
  bool options = true;
  std::string problem;
  Reset_convert_options();
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i];
    if (options && arg == "--") {
      options = false;
    } else if (options && arg == "--format") {
      if (i + 1 >= argc) return Usage("--format needs a format name");
      named_format = Format_named(argv[++i]);
      if (!named_format) return Usage((std::string("unknown format ") + argv[i]).c_str());
    } else if (int taken = options ? Take_convert_option(argc, argv, &i, &problem) : 0) {
      if (taken < 0) return Usage(problem.c_str());
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      return Usage(("unknown option " + arg).c_str());
    } else if (!arg.empty()) {
      paths.push_back(arg);
    }
  }
  if (paths.size() < 2) return Usage("give an input and an output");

  // Only what loading and saving need: the headless platform (no window, no
  // screen), the default settings, the pages and their lists.
  Platform_backend* previous_backend = Backend;
  Settings_record previous_settings = Settings;
  void (*previous_notice)() = Upper_hooks.Out_of_memory_box;
  Convert_backend = Headless_backend;
  Convert_backend.Error_box = Silent_error_box;
  Platform_init(&Convert_backend);
  Default_settings(&Settings);
  Upper_hooks.Out_of_memory_box = Note_out_of_memory;
  Upper_hooks.Keep_old_file = nullptr;
  Upper_hooks.Preview_sink = nullptr;
  Upper_hooks.Preview_prepare = nullptr;

  std::string reason;
  int status = Begin_convert_options(&reason) ? Run_conversions(paths, named_format) : Usage(reason.c_str());
  End_convert_options();

  Upper_hooks.Out_of_memory_box = previous_notice;
  Settings = previous_settings;
  if (previous_backend) Platform_init(previous_backend);
  return status;
}
