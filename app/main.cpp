// Program entry: the command line.  Pictures named on it open in the window;
// `--script FILE` runs a script headless, `--window-script FILE` in a real
// window; `--convert` converts picture files without a display.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/startup.h"
#include "app/convert.h"
#include "core/version.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "platform/printable.h"
#include "platform/script.h"

// Every option; the README's command-line section lists the same.
static const char USAGE_TEXT[] =
    "usage: vemra [PICTURE [SPARE_PICTURE]]\n"
    "                                   open the window, with PICTURE on the main page\n"
    "                                   and SPARE_PICTURE on the spare page\n"
    "       vemra --script FILE [PICTURE [SPARE_PICTURE]]\n"
    "                                   run an input script without a display\n"
    "       vemra --window-script FILE [PICTURE [SPARE_PICTURE]]\n"
    "                                   run an input script in the window\n"
    "       vemra --convert [--format NAME] [OPTIONS] IN OUT\n"
    "       vemra --convert --format NAME [-j N] [-r] [OPTIONS] IN... DIRECTORY\n"
    "                                   convert pictures and palettes without a display\n"
    "         --palette FILE            remap onto FILE's colours (a palette or a picture)\n"
    "         --dither fs|none          diffusion for --palette (fs for true colour) and for\n"
    "                                   the reduction of true colour (fs)\n"
    "         --reduction best|classic  the method of that reduction (best)\n"
    "         -j N                      N processes for several files (all processors)\n"
    "         -r                        folders with their subfolders, into the same tree\n"
    "         --palette-bits N          N bits per channel, 1 to 8\n"
    "         --transparent N|none      the transparent index PNG and GIF write\n"
    "         --scale N                 enlarge by whole pixels, 1 to 16\n"
    "         --cycle SECONDS           OUT.gif: the colour cycling as a looping animation\n"
    "       vemra --help                print this text\n"
    "       vemra --version             print the program's name and version\n";

// What is wrong, on a line of its own, then the usage.
static int Usage(const std::string& problem) {
  std::fprintf(stderr, "vemra: %s\n", Printable_text(problem).c_str());
  std::fputs(USAGE_TEXT, stderr);
  return 2;
}

static int Nothing_after(const char* option) { return Usage(std::string(option) + " takes nothing after it"); }

static int Help(int argc, char** argv) {
  if (argc != 1) return Nothing_after(argv[0]);
  std::fputs(USAGE_TEXT, stdout);
  return 0;
}

static int Version(int argc, char** argv) {
  if (argc != 1) return Nothing_after(argv[0]);
  std::printf("Vemra %s\n", Program_version);
  return 0;
}

// Takes the picture arguments from argv[0] on: at most two, and no option
// among them ("--" ends the options, for a name that starts with "-").
// Empty, or what is wrong with them.
static std::string Take_pictures(int argc, char** argv) {
  int first = 0;
  if (argc > 0 && std::strcmp(argv[0], "--") == 0) first = 1;
  else
    for (int i = 0; i < argc; i++)
      if (argv[i][0] == '-' && argv[i][1]) return std::string("unknown option ") + argv[i];
  int count = argc - first;
  if (count > 2) return "at most two pictures, a main and a spare one";
  Set_start_files(count >= 1 ? argv[first] : nullptr, count >= 2 ? argv[first + 1] : nullptr);
  return "";
}

static int Run_window(Platform_backend* backend) {
  // The backend says why it failed.
  if (!Platform_init(backend)) return 1;
  Install_script_hooks();
  int status = Run_program();
  Platform_shutdown();
  return status;
}

static int Run_script(int argc, char** argv, Platform_backend* backend) {
  if (argc < 2) return Usage(std::string(argv[0]) + " needs a script FILE");
  std::string problem = Take_pictures(argc - 2, argv + 2);
  if (!problem.empty()) return Usage(problem);
  std::string error;
  if (!Script_load_file(argv[1], &error)) {
    std::fprintf(stderr, "vemra: %s: %s\n", Printable_text(argv[1]).c_str(), Printable_text(error).c_str());
    return 2;
  }
  // The backend says why it failed.
  if (!Platform_init(backend)) return 1;
  Install_script_hooks();
  Script_start();
  int status = Run_program();
  Platform_shutdown();
  return status;
}

static int Headless_script_mode(int argc, char** argv) { return Run_script(argc, argv, &Headless_backend); }
static int Window_script_mode(int argc, char** argv) { return Run_script(argc, argv, &Sdl_backend); }

// The modes an option selects; argv[0] is the option itself.
struct Command_line_mode {
  const char* Option;
  int (*Run)(int argc, char** argv);
};

static const Command_line_mode Command_line_modes[] = {
    {"--script", Headless_script_mode},
    {"--window-script", Window_script_mode},
    {"--convert", Convert_command},
    {"--help", Help},
    {"-h", Help},
    {"--version", Version},
};

int main(int argc, char** argv) {
  if (argc > 1)
    for (const Command_line_mode& mode : Command_line_modes)
      if (std::strcmp(argv[1], mode.Option) == 0) return mode.Run(argc - 1, argv + 1);
  std::string problem = Take_pictures(argc - 1, argv + 1);
  if (!problem.empty()) return Usage(problem);
  return Run_window(&Sdl_backend);
}
