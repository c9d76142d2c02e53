// Start of the program in a window, as the user sees it: the time from
// starting the process to its first drawn frame (the first non-black pixel
// in the window's bottom row, where the status line is), how many windows
// it maps, and then, idle, its resident memory and threads.
// Usage: window_start PROGRAM [RUNS]   (DISPLAY set; bench/window_bench.sh)
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using Clock = std::chrono::steady_clock;

struct Run {
  double Map_ms = -1, Frame_ms = -1;
  double Cpu_ms = -1;  // the program's time on a processor until its first frame
  int Maps = 0;
  long Rss_kib = -1;
  int Threads = -1;
};

static double Since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// "VmRSS" and "Threads" of /proc/PID/status.
static void Read_status(pid_t pid, Run* run) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) run->Rss_kib = std::atol(line.c_str() + 6);
    if (line.rfind("Threads:", 0) == 0) run->Threads = std::atoi(line.c_str() + 8);
  }
}

// Nanoseconds on a processor, the first field of /proc/PID/schedstat: a
// figure that a loaded machine inflates far less than the wall clock.
static double Cpu_ms(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = -1;
  in >> ns;
  return ns < 0 ? -1 : ns / 1e6;
}

static bool Bottom_row_drawn(Display* x, Window window) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(x, window, &a) || a.map_state != IsViewable || a.width <= 0 || a.height <= 1) return false;
  XImage* row = XGetImage(x, window, 0, a.height - 2, a.width, 1, AllPlanes, ZPixmap);
  if (!row) return false;
  bool drawn = false;
  for (int i = 0; i < a.width && !drawn; i++) drawn = (XGetPixel(row, i, 0) & 0xFFFFFF) != 0;
  XDestroyImage(row);
  return drawn;
}

static int Ignore_errors(Display*, XErrorEvent*) { return 0; }

static Run Measure(const char* program, bool memory) {
  Run run;
  // A busy server may turn a connection away for a moment.
  Display* x = nullptr;
  for (int i = 0; i < 100 && !x; i++)
    if (!(x = XOpenDisplay(nullptr))) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (!x) {
    std::fprintf(stderr, "window_start: cannot open the display\n");
    return run;
  }
  XSetErrorHandler(Ignore_errors);
  XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
  XSync(x, False);
  Clock::time_point start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    execl(program, program, (char*)nullptr);
    _exit(127);
  }
  Window mapped = 0;
  Clock::time_point first_map;
  while (Since(start) < 10000) {
    while (XPending(x)) {
      XEvent event;
      XNextEvent(x, &event);
      if (event.type != MapNotify) continue;
      run.Maps++;
      // A program that maps a second window draws in that one.
      if (!mapped) {
        run.Map_ms = Since(start);
        first_map = Clock::now();
      }
      mapped = event.xmap.window;
    }
    if (mapped && run.Frame_ms < 0 && Bottom_row_drawn(x, mapped)) {
      run.Frame_ms = Since(start);
      run.Cpu_ms = Cpu_ms(pid);
    }
    // After the first frame, a second window would come within a second.
    if (run.Frame_ms >= 0 && Since(first_map) > 1000) break;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  if (run.Frame_ms < 0) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid)
      std::fprintf(stderr, "window_start: the program ended (status %d) without a frame\n", status);
    else std::fprintf(stderr, "window_start: the program runs but shows no frame\n");
  }
  if (memory) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    Read_status(pid, &run);
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  XCloseDisplay(x);
  return run;
}

static double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

int main(int argc, char** argv) {
  if (argc < 2 || !std::getenv("DISPLAY")) {
    std::fprintf(stderr, "usage: window_start PROGRAM [RUNS]   (with DISPLAY set)\n");
    return 2;
  }
  int runs = argc > 2 ? std::atoi(argv[2]) : 11;
  std::vector<double> maps_ms, frames_ms, cpu_ms;
  int most_maps = 0;
  for (int i = 0; i < runs; i++) {
    Run r = Measure(argv[1], false);
    std::printf("run %2d: mapped %6.1f ms, first frame %6.1f ms (%5.1f ms on a processor), %d window(s) mapped\n",
                i + 1, r.Map_ms, r.Frame_ms, r.Cpu_ms, r.Maps);
    if (r.Frame_ms < 0) {
      std::fprintf(stderr, "window_start: no frame within 10 s\n");
      return 1;
    }
    maps_ms.push_back(r.Map_ms);
    frames_ms.push_back(r.Frame_ms);
    cpu_ms.push_back(r.Cpu_ms);
    most_maps = std::max(most_maps, r.Maps);
  }
  Run idle = Measure(argv[1], true);
  std::printf(
      "median of %d: mapped %.1f ms, first frame %.1f ms (fastest %.1f ms), %.1f ms on a processor; "
      "at most %d window(s) mapped\n",
      runs, Median(maps_ms), Median(frames_ms), *std::min_element(frames_ms.begin(), frames_ms.end()), Median(cpu_ms),
      most_maps);
  std::printf("idle after 1.5 s: %.1f MiB resident, %d thread(s)\n", idle.Rss_kib / 1024.0, idle.Threads);
  return 0;
}
