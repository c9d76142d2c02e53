// Program entry: no arguments opens the window; `--script FILE` runs a
// script headless; `--window-script FILE` runs it in a real window;
// `--convert` converts picture files without a display.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/startup.h"
#include "app/convert.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "platform/script.h"

static int Usage()
{
  std::fprintf(stderr,
               "usage: vemra                       open the program's window\n"
               "       vemra --script FILE         run an input script without a display\n"
               "       vemra --window-script FILE  run an input script in the window\n"
               "       vemra --convert [--format NAME] IN OUT\n"
               "       vemra --convert --format NAME IN... DIRECTORY\n"
               "                                   convert pictures without a display\n");
  return 2;
}

// Further command-line modes register here (see Command_line_modes).
struct Command_line_mode {
  const char* Option;
  int (*Run)(int argc, char** argv);  // argv[0] is the option itself
};

static int Run_script(const char* path, Platform_backend* backend)
{
  std::string error;
  if (!Script_load_file(path, &error)) {
    std::fprintf(stderr, "vemra: %s: %s\n", path, error.c_str());
    return 2;
  }
  if (!Platform_init(backend)) {
    std::fprintf(stderr, "vemra: the display could not be opened\n");
    return 1;
  }
  Install_script_hooks();
  Script_start();
  int status = Run_program();
  Platform_shutdown();
  return status;
}

static int Headless_script_mode(int argc, char** argv)
{
  if (argc != 2) return Usage();
  return Run_script(argv[1], &Headless_backend);
}

static int Window_script_mode(int argc, char** argv)
{
  if (argc != 2) return Usage();
  return Run_script(argv[1], &Sdl_backend);
}

static const Command_line_mode Command_line_modes[] = {
  {"--script", Headless_script_mode},
  {"--window-script", Window_script_mode},
  {"--convert", Convert_command},
};

int main(int argc, char** argv)
{
  if (argc <= 1) {
    if (!Platform_init(&Sdl_backend)) {
      std::fprintf(stderr, "vemra: the display could not be opened\n");
      return 1;
    }
    Install_script_hooks();
    int status = Run_program();
    Platform_shutdown();
    return status;
  }
  for (const Command_line_mode& mode : Command_line_modes)
    if (std::strcmp(argv[1], mode.Option) == 0) return mode.Run(argc - 1, argv + 1);
  return Usage();
}
