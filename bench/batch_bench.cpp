// The batch conversion of 300 pictures of 320 x 200 (GIF, PCX, LBM, BMP and
// PKM in turn, pixel art of 256 colours made here, the same on every run)
// into PNG: "vemra --convert --format PNG IN OUT" as a process, on one
// processor (-j 1, and under taskset on one processor), on 2 and 4
// processors (taskset, when there are that many) and on all of them.  The
// processors taskset takes are the first of --cpus LIST (the first four
// this process may run on by default): on a shared machine, name idle ones.  Prints the median of the
// runs (--runs N, 5 by default) of each, the ratios to one processor against
// their goals (at most 0.6 on 2, at most 0.35 on 4), and whether every
// output is byte-identical to -j 1's; the exit status is 1 when a goal is
// missed or an output differs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sched.h>
#include <unistd.h>
#include <vector>

#include "core/settings.h"
#include "display/screen.h"
#include "files/format.h"
#include "history/backup.h"
#include "platform/file_tree.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "platform/workers.h"
#include "tests/support/bench_pictures.h"
#include "tests/support/fixtures.h"

namespace {

const int FILES = 300, WIDTH = 320, HEIGHT = 200;

bool Make_inputs(const std::string& directory) {
  if (!Start_file_bench("bench.png", FORMAT_PNG, WIDTH, HEIGHT)) return false;
  Main_page.Width = WIDTH;
  Main_page.Height = HEIGHT;
  const int formats[] = {FORMAT_GIF, FORMAT_PCX, FORMAT_LBM, FORMAT_BMP, FORMAT_PKM};
  const char* extensions[] = {"gif", "pcx", "lbm", "bmp", "pkm"};
  uint32_t state = 11;
  for (int i = 0; i < 256; i++) Main_page.Palette[i] = {(byte)(i * 5), (byte)(255 - i), (byte)(i * 37)};
  for (int f = 0; f < FILES; f++) {
    for (int y = 0; y < HEIGHT; y++)
      for (int x = 0; x < WIDTH; x++) {
        byte c;
        if (y < HEIGHT / 2) {
          c = (byte)((x / 16 + y / 16 + f) % 16);
        } else if (y < HEIGHT * 3 / 4) {
          c = (byte)(32 + ((x + ((x ^ y) & 3) + f) >> 3) % 64);
        } else {
          state = state * 1103515245 + 12345;
          c = (byte)(state >> 24);
        }
        Main_page.Pixels[(size_t)y * WIDTH + x] = c;
      }
    char name[64];
    snprintf(name, sizeof name, "/picture%03d.%s", f, extensions[f % 5]);
    Main_page.File_format = (byte)formats[f % 5];
    if (Save_picture_file((directory + name).c_str(), true) != 0) return false;
  }
  return true;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Median wall-clock time of the command, in ms; 0 when it failed.
double Time_runs(const std::string& command, int runs) {
  std::vector<double> times;
  for (int i = 0; i < runs; i++) {
    auto start = std::chrono::steady_clock::now();
    if (Run_command(command + " >/dev/null 2>&1") != 0) return 0;
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  return Median(times);
}

bool Same_outputs(const std::string& a, const std::string& b) {
  std::vector<std::string> names = Files_in_directory(a, false);
  if (names != Files_in_directory(b, false) || names.size() != (size_t)FILES) return false;
  for (const std::string& name : names)
    if (Read_file(a + "/" + name) != Read_file(b + "/" + name)) return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  std::vector<std::string> cpus;
  for (int i = 1; i + 1 < argc; i++) {
    if (!strcmp(argv[i], "--runs")) runs = atoi(argv[i + 1]);
    if (!strcmp(argv[i], "--cpus")) {
      std::string list = argv[i + 1];
      for (size_t at = 0; at <= list.size();) {
        size_t comma = list.find(',', at);
        if (comma == std::string::npos) comma = list.size();
        if (comma > at) cpus.push_back(list.substr(at, comma - at));
        at = comma + 1;
      }
    }
  }
  if (cpus.empty()) {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
      for (int c = 0; c < CPU_SETSIZE && cpus.size() < 4; c++)
        if (CPU_ISSET(c, &set)) cpus.push_back(std::to_string(c));
  }
  if (runs < 1) runs = 1;
  std::string vemra = Program_beside_me("vemra");
  std::string root = Scratch_path("vemra", "batch") + "/";
  std::string in = root + "in", reference = root + "one";
  if (!Make_directories(in) || !Make_directories(reference) || !Make_inputs(in)) {
    fprintf(stderr, "batch_bench: cannot make the pictures under %s\n", root.c_str());
    return 1;
  }
  int processors = Processor_count();
  bool taskset = Run_command("command -v taskset >/dev/null 2>&1") == 0;
  struct Row {
    std::string Label, Prefix, Jobs;
    int Cores;
    double Goal;
    double Ms;
  };
  std::vector<Row> rows = {{"1 process (-j 1)", "", "-j 1", 1, 0, 0}};
  auto first = [&](size_t n) {
    std::string list;
    for (size_t i = 0; i < n; i++) list += (i ? "," : "") + cpus[i];
    return list;
  };
  if (taskset && !cpus.empty()) {
    rows.push_back({"1 processor (taskset -c " + first(1) + ")", "taskset -c " + first(1) + " ", "", 1, 0, 0});
    if (cpus.size() >= 2)
      rows.push_back({"2 processors (taskset -c " + first(2) + ")", "taskset -c " + first(2) + " ", "", 2, 0.6, 0});
    if (cpus.size() >= 4)
      rows.push_back({"4 processors (taskset -c " + first(4) + ")", "taskset -c " + first(4) + " ", "", 4, 0.35, 0});
  }
  rows.push_back({"all " + std::to_string(processors) + " processors", "", "", processors, 0, 0});
  bool ok = true, identical = true;
  for (size_t r = 0; r < rows.size(); r++) {
    std::string out = r == 0 ? reference : root + "out" + std::to_string(r);
    Make_directories(out);
    rows[r].Ms = Time_runs(rows[r].Prefix + "'" + vemra + "' --convert --format PNG " + rows[r].Jobs + " '" + in +
                               "' '" + out + "'",
                           runs);
    if (rows[r].Ms == 0) ok = false;
    if (r > 0 && !Same_outputs(reference, out)) identical = false;
  }
  double one = taskset && rows.size() > 1 ? rows[1].Ms : rows[0].Ms;
  printf("Batch of %d pictures of %d x %d into PNG, median of %d runs:\n", FILES, WIDTH, HEIGHT, runs);
  for (const Row& row : rows) {
    printf("  %-36s %8.1f ms", row.Label.c_str(), row.Ms);
    if (one > 0 && row.Cores > 1) printf("   %.3f x one processor", row.Ms / one);
    if (row.Goal > 0) {
      printf(" (goal: at most %.2f)", row.Goal);
      if (one <= 0 || row.Ms / one > row.Goal) ok = false;
    }
    printf("\n");
  }
  printf("  outputs byte-identical to -j 1's: %s\n", identical ? "yes" : "NO");
  Run_command("rm -rf '" + root + "'");
  return ok && identical ? 0 : 1;
}
