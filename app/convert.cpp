#include "app/convert.h"
#include "app/convert_options.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "core/settings.h"
#include "core/state.h"
#include "files/file_io.h"
#include "files/format.h"
#include "history/backup.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "platform/file_tree.h"
#include "platform/platform.h"
#include "platform/workers.h"
#include "platform/printable.h"
#include "display/hooks.h"

// ---------------------------------------------------------------- names
static char Lower(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }
static bool Is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The extension of the file name, without the dot; empty when there is none.
static std::string Extension(const std::string& path) {
  std::string base = Base_name(path);
  size_t dot = base.rfind('.');
  // A dot in first place marks a hidden file, not an extension: ".png" gives an empty string,
  // while "a.b.png" gives "png".
  return dot == std::string::npos || dot == 0 ? std::string() : base.substr(dot + 1);
}

// Lengths must agree first, so each "?" stands for exactly one character and the loop can index
// both strings alike.
static bool Extension_matches(const std::string& extension, const std::string& pattern) {
  if (extension.size() != pattern.size()) return false;
  for (size_t i = 0; i < pattern.size(); i++) {
    char p = Lower(pattern[i]), e = Lower(extension[i]);
    // A "?" in the pattern takes a letter or a literal "?", so an output named "pic.sc?" still
    // finds its format; a digit there does not match.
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
    // Walks the space-separated patterns. For "ab cd", `at` goes 0, 3, 6, and 6 is past the size
    // of 5, which ends the loop. The first match in table order wins.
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
    // Equal lengths are required before the loop, which keeps own[i] within the table's string.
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
// Set by the out-of-memory notice during a load and cleared before each one, so Convert_file can
// tell lack of memory from an unreadable file.
static bool Memory_refused = false;

static void Silent_error_box(const char*, const char*) {}
static void Note_out_of_memory() { Memory_refused = true; }

// ---------------------------------------------------------------- one file
static int Detect_format(const std::string& path) { return Detect_file_format(path.c_str()); }

static bool Can_save(int format) {
  // A format that cannot be written has Reject_save as its save function; an unknown number has no
  // entry and is refused as well.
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
    *reason = std::string("saving ") + (Format_of(format) ? Format_of(format)->Name : "this") +
              " files is not supported";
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
    *reason = Memory_refused ? "not enough memory for the picture"
                             : std::string("unreadable ") + Format_of(detected)->Name + " file";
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
          "vemra --convert: %s (usage: vemra --convert [--format NAME] [OPTION VALUE]... IN OUT, or --format NAME "
          "[-j N] [-r] [OPTION VALUE]... IN... DIRECTORY)\n",
          Printable_text(problem).c_str());
  return 1;
}

static std::string Output_in(const std::string& directory, const std::string& input, int format) {
  std::string base = Base_name(input);
  size_t dot = base.rfind('.');
  if (dot != std::string::npos && dot > 0) base.resize(dot);
  std::string extension = Format_extension(format);
  return directory + (directory.back() == '/' ? "" : "/") + base + "." + extension;
}

// ---------------------------------------------------------------- the batch
// Files are independent, so a batch runs in worker processes, each file
// through the same Convert_file as alone, and the parent tells what
// happened in the order of the inputs.
struct Batch_file {
  std::string Input, Target;
  bool From_directory;  // met in a folder: passed over when it is no picture
  char Status;          // once ended: '0', '1', '2', or 's' passed over
  std::string Reason;
  bool Ended;
};

static struct {
  std::vector<Batch_file> Files;
  // Files with the same target make one task, run in input order: only the
  // first of them is converted, the others would overwrite it.
  std::vector<std::vector<int>> Tasks;
  int Format;
  int Told;  // files whose outcome is printed, in input order
  int Done;
  std::string Current;
  double Start;
  bool Progress;
} Batch;

static void Run_batch_task(int index, std::string* report) {
  bool claimed = false;
  for (int f : Batch.Tasks[index]) {
    const Batch_file& file = Batch.Files[f];
    std::string reason;
    char status;
    if (file.From_directory && !Detect_format(file.Input)) {
      status = 's';
      reason = "skipped, not a picture or palette file";
    } else if (claimed) {
      status = '1';
      reason = "would overwrite " + file.Target + ", converted from an earlier input";
    } else {
      claimed = true;
      std::string folder = file.Target.substr(0, file.Target.rfind('/') + 1);
      if (!folder.empty() && !Make_directories(folder)) {
        status = '1';
        reason = "cannot make the folder " + folder;
      } else {
        status = (char)('0' + Convert_file(file.Input, file.Target, Batch.Format, &reason));
      }
    }
    report->push_back(status);
    report->append(reason);
    report->push_back('\0');
  }
}

// The progress line: files done of all, the current file, the time left.
static void Show_progress(bool clear_only) {
  if (!Batch.Progress) return;
  if (clear_only) {
    fputs("\r\033[K", stderr);
    return;
  }
  int all = (int)Batch.Files.size();
  char left[48] = "";
  if (Batch.Done > 0 && Batch.Done < all) {
    double seconds = (Seconds_now() - Batch.Start) / Batch.Done * (all - Batch.Done);
    snprintf(left, sizeof left, ", about %.0f s left", seconds + 0.5);
  }
  std::string name = Printable_text(Base_name(Batch.Current));
  if (name.size() > 40) name = name.substr(0, 37) + "...";
  fprintf(stderr, "\r\033[K%d of %d done, %s%s", Batch.Done, all, name.c_str(), left);
}

static void Batch_task_started(int index) {
  Batch.Current = Batch.Files[Batch.Tasks[index][0]].Input;
  Show_progress(false);
}

static void Batch_task_ended(int index, bool ran, const std::string& report) {
  size_t at = 0;
  for (int f : Batch.Tasks[index]) {
    Batch_file& file = Batch.Files[f];
    size_t end = ran ? report.find('\0', at) : std::string::npos;
    if (end != std::string::npos && end > at) {
      file.Status = report[at];
      file.Reason = report.substr(at + 1, end - at - 1);
      at = end + 1;
    } else {
      file.Status = '1';
      file.Reason = "the conversion ended abnormally";
    }
    file.Ended = true;
    Batch.Done++;
  }
  Show_progress(true);
  while (Batch.Told < (int)Batch.Files.size() && Batch.Files[Batch.Told].Ended) {
    const Batch_file& file = Batch.Files[Batch.Told++];
    if (file.Status != '0')
      fprintf(stderr, "vemra: %s: %s\n", Printable_text(file.Input).c_str(), Printable_text(file.Reason).c_str());
  }
  Show_progress(Batch.Done == (int)Batch.Files.size());
}

static int Run_batch(const std::vector<std::string>& inputs, const std::string& out, int format, int jobs,
                     bool recursive) {
  Batch.Files.clear();
  Batch.Tasks.clear();
  Batch.Format = format;
  Batch.Told = Batch.Done = 0;
  std::map<std::string, int> task_of_target;
  for (const std::string& in : inputs) {
    bool from_directory = Is_directory(in);
    // An output folder inside the tree is not an input.
    std::vector<std::string> files = from_directory ? Files_in_directory(in, recursive, out)
                                                    : std::vector<std::string>{""};
    for (const std::string& relative : files) {
      std::string input = relative.empty() ? in : in + (in.back() == '/' ? "" : "/") + relative;
      // A file of a subfolder goes to the same subfolder under the output.
      std::string folder = out;
      size_t slash = relative.rfind('/');
      if (slash != std::string::npos) folder += (out.back() == '/' ? "" : "/") + relative.substr(0, slash);
      std::string target = Output_in(folder, input, format);
      auto task = task_of_target.emplace(target, (int)Batch.Tasks.size());
      if (task.second) Batch.Tasks.emplace_back();
      Batch.Tasks[task.first->second].push_back((int)Batch.Files.size());
      Batch.Files.push_back({input, target, from_directory, 0, std::string(), false});
    }
  }
  Batch.Start = Seconds_now();
  Batch.Progress = Error_output_is_terminal();
  Run_in_workers((int)Batch.Tasks.size(), jobs > 0 ? jobs : Processor_count(), Run_batch_task, Batch_task_started,
                 Batch_task_ended);
  int status = 0;
  for (const Batch_file& file : Batch.Files) {
    if (file.Status == '1') status = 1;
    if (file.Status == '2' && status == 0) status = 2;
  }
  return status;
}

static int Run_conversions(const std::vector<std::string>& paths, int named_format, int jobs, bool recursive) {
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
    if (status != 0)
      fprintf(stderr, "vemra: %s: %s\n", Printable_text(inputs[0]).c_str(), Printable_text(reason).c_str());
    return status;
  }

  if (!Is_directory(out)) return Usage((out + " is not a directory").c_str());
  if (!named_format) return Usage("converting into a directory needs --format NAME");
  return Run_batch(inputs, out, named_format, jobs, recursive);
}

int Convert_command(int argc, char** argv) {
  int named_format = 0, jobs = 0, reduction = -1;
  bool recursive = false;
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
    } else if (options && (arg == "-j" || (arg.size() > 2 && arg.compare(0, 2, "-j") == 0))) {
      std::string number = arg.size() > 2 ? arg.substr(2) : i + 1 < argc ? argv[++i] : "";
      long n = 0;
      if (!Whole_number(number.c_str(), 1, 4096, &n)) return Usage("-j needs a number of processes, 1 or more");
      jobs = (int)n;
    } else if (options && (arg == "-r" || arg == "--recursive")) {
      recursive = true;
    } else if (options && arg == "--reduction") {
      reduction = i + 1 < argc ? Setting_word_value(Reduction_words, argv[++i]) : -1;
      if (reduction < 0) return Usage("--reduction takes best or classic");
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

  // --dither chooses for the reduction of true colour too.
  if (Convert_options.Dither >= 0) Settings.Dither = Convert_options.Dither == 1 ? DITHER_FS : DITHER_NONE;
  if (reduction >= 0) Settings.Reduction = reduction;
  std::string reason;
  int status = Begin_convert_options(&reason) ? Run_conversions(paths, named_format, jobs, recursive)
                                              : Usage(reason.c_str());
  End_convert_options();

  Upper_hooks.Out_of_memory_box = previous_notice;
  Settings = previous_settings;
  if (previous_backend) Platform_init(previous_backend);
  return status;
}
