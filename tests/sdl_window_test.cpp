// ctest-labels: window asan
// The SDL2 backend in a real window: a private Xvfb, the program run from a
// temporary program directory with a short script, the window found by its
// title and its pixels compared with the program's own screenshot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/state.h"
#include "gui/window.h"
#include "platform/keys.h"
#include "tests/support/harness.h"
#include "tests/support/session.h"

extern char** environ;
namespace fs = std::filesystem;

static bool Have(const char* program) {
  std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

static pid_t Spawn(const std::vector<std::string>& args, const std::string& display, const char* log) {
  std::vector<std::string> env_text;
  for (char** e = environ; *e; e++)
    if (std::string(*e).rfind("DISPLAY=", 0) != 0) env_text.push_back(*e);
  if (!display.empty()) env_text.push_back("DISPLAY=" + display);
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (std::string& e : env_text) envp.push_back(&e[0]);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

static std::string Output_of(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  pclose(p);
  return out;
}

static bool Wait_for_file(const std::string& path, int ms, bool any_kind = false) {
  for (int i = 0; i < ms / 20; i++) {
    std::error_code ec;
    if (any_kind ? fs::exists(path, ec) : (fs::is_regular_file(path, ec) && fs::file_size(path, ec) > 0)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Waits for a child up to `ms`; -1 when it is still running.
static int Wait_child(pid_t pid, int ms) {
  for (int i = 0; i < ms / 20; i++) {
    int status;
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

struct Image {
  int Width = 0, Height = 0;
  std::vector<uint32_t> Pixels;  // 0x00RRGGBB
};

static Image Read_ppm(const std::string& path) {
  Image image;
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int max;
  in >> magic >> image.Width >> image.Height >> max;
  in.get();
  if (magic != "P6") return Image();
  image.Pixels.resize((size_t)image.Width * image.Height);
  for (uint32_t& p : image.Pixels) {
    unsigned char rgb[3];
    in.read((char*)rgb, 3);
    p = (uint32_t)rgb[0] << 16 | rgb[1] << 8 | rgb[2];
  }
  return in ? image : Image();
}

// An X window dump (ZPixmap, 32 bits a pixel, as Xvfb at depth 24 gives).
static Image Read_xwd(const std::string& bytes) {
  Image image;
  auto card = [&](size_t i) -> uint32_t {
    if (bytes.size() < (i + 1) * 4) return 0;
    const unsigned char* p = (const unsigned char*)bytes.data() + i * 4;
    return (uint32_t)p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3];
  };
  uint32_t header = card(0), format = card(2), width = card(4), height = card(5), order = card(7);
  uint32_t bpp = card(11), line = card(12), red = card(14), green = card(15), blue = card(16), colors = card(19);
  if (format != 2 || bpp != 32 || width == 0 || width > 8192 || height > 8192) return image;
  size_t offset = header + (size_t)colors * 12;
  if (bytes.size() < offset + (size_t)line * height) return image;
  auto shift_of = [](uint32_t mask) {
    int s = 0;
    while (mask && !(mask & 1)) {
      mask >>= 1;
      s++;
    }
    return s;
  };
  image.Width = (int)width;
  image.Height = (int)height;
  image.Pixels.resize((size_t)width * height);
  for (uint32_t y = 0; y < height; y++)
    for (uint32_t x = 0; x < width; x++) {
      const unsigned char* p = (const unsigned char*)bytes.data() + offset + (size_t)y * line + x * 4;
      uint32_t v = order == 0 ? (uint32_t)p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24
                              : (uint32_t)p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3];
      uint32_t r = (v & red) >> shift_of(red), g = (v & green) >> shift_of(green), b = (v & blue) >> shift_of(blue);
      image.Pixels[(size_t)y * width + x] = r << 16 | g << 8 | b;
    }
  return image;
}

class Real_window : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Have("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb): the window test cannot run";
    // Xvfb picks a free display itself and writes its number to the pipe.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The read end first: it may be fd 3 itself.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    // No reset when the last client leaves: a keyboard layout set before
    // the program starts stays.
    const char* argv[] = {"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset", nullptr};
    if (posix_spawnp(&xvfb, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0) xvfb = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string number;
    char c;
    while (xvfb > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty() && xvfb > 0) {
      kill(xvfb, SIGTERM);
      waitpid(xvfb, nullptr, 0);
      xvfb = -1;
    }
    display = ":" + number;
    ASSERT_GT(xvfb, 0) << "Xvfb did not start";
    dir = Harness_temporary_directory();
    fs::copy_file(fs::path(VEMRA_BINARY_DIR) / "vemra", dir + "vemra");
    std::error_code ec;
    fs::copy(fs::path(VEMRA_BINARY_DIR) / "Skin", dir + "Skin", fs::copy_options::recursive, ec);
    fs::copy_file(fs::path(VEMRA_BINARY_DIR) / "Vmr2Keyboard.ini", dir + "Vmr2Keyboard.ini", ec);
    std::ofstream(dir + "VMR2.INI") << "[MISCELLANEOUS]\nOpening_message = no\nFullScreen = no\n";
  }
  void TearDown() override {
    if (program > 0 && Wait_child(program, 10) == -1) {
      kill(program, SIGKILL);
      waitpid(program, nullptr, 0);
    }
    if (xvfb > 0) {
      kill(xvfb, SIGTERM);
      waitpid(xvfb, nullptr, 0);
    }
    if (!dir.empty()) fs::remove_all(dir);
  }
  std::string display, dir;
  pid_t xvfb = -1, program = -1;
  const char* screen = "1024x768x24";  // the desktop Xvfb makes
};

TEST_F(Real_window, ScriptDrivesARealWindowThatShowsTheScreen) {
  std::string shot = dir + "shot.ppm", ready = dir + "ready.ppm";
  std::ofstream(dir + "run.vms") << "move 100 100\n"
                                    "drag left 100 100 300 200 10\n"
                                    "move 320 240\n"
                                    "idle 10\n"
                                    "screenshot "
                                 << shot
                                 << "\n"
                                    "screenshot "
                                 << ready
                                 << "\n"
                                    "idle 150\n"
                                    "close\n"
                                    "key d\n"
                                    "idle 20\n";
  program = Spawn({dir + "vemra", "--window-script", dir + "run.vms"}, display, (dir + "log.txt").c_str());
  ASSERT_GT(program, 0);
  ASSERT_TRUE(Wait_for_file(ready, 20000)) << "no screenshot; log: " << Output_of("cat " + dir + "log.txt");

  if (Have("xdotool")) {
    std::string id = Output_of("DISPLAY=" + display + " xdotool search --name ' - Vemra$' 2>/dev/null");
    ASSERT_FALSE(id.empty()) << "no window with the program's title";
    std::string name = Output_of("DISPLAY=" + display + " xdotool getwindowname " + id);
    // The drawn line is an unsaved change: the title marks it.
    EXPECT_EQ(name, "*Untitled.png - Vemra\n");
    if (Have("xprop")) {
      // One identity for the desktop (the desktop entry's StartupWMClass),
      // and an icon drawn at several sizes.
      std::string window = id.substr(0, id.find('\n'));
      EXPECT_EQ(Output_of("DISPLAY=" + display + " xprop -id " + window + " WM_CLASS"),
                "WM_CLASS(STRING) = \"vemra\", \"Vemra\"\n");
      std::string icons = Output_of("DISPLAY=" + display + " xprop -id " + window + " _NET_WM_ICON");
      for (const char* size : {"Icon (16 x 16)", "Icon (32 x 32)", "Icon (48 x 48)", "Icon (64 x 64)"})
        EXPECT_NE(icons.find(size), std::string::npos) << size << " missing from the window's icons";
    }
    if (Have("xwd")) {
      Image expected = Read_ppm(shot);
      Image window = Read_xwd(Output_of("DISPLAY=" + display + " xwd -silent -id " + id.substr(0, id.find('\n'))));
      ASSERT_EQ(expected.Width, 640);
      ASSERT_GE(window.Width, 640) << "window dump unreadable";
      ASSERT_GE(window.Height, 480);
      int differ = 0;
      for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++)
          if (window.Pixels[(size_t)y * window.Width + x] != expected.Pixels[(size_t)y * 640 + x]) differ++;
      EXPECT_EQ(differ, 0) << "the window does not show the screen buffer";
    }
  }
  int status = Wait_child(program, 20000);
  ASSERT_NE(status, -1) << "the program did not end; log: " << Output_of("cat " + dir + "log.txt");
  program = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Output_of("cat " + dir + "log.txt");
  EXPECT_TRUE(fs::exists(dir + "VMR2.INI"));
  EXPECT_NE(Output_of("cat " + dir + "VMR2.INI").find("Undo_pages"), std::string::npos) << "settings not written";
  EXPECT_TRUE(fs::exists(dir + "Vmr2Keyboard.ini"));
}

// The status line of /proc/PID/status that starts with `key`, as a number.
static long Process_status(pid_t pid, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
  return -1;
}

// Without a GPU the window goes through SDL's software renderer, not an
// OpenGL that renders in software: the waiting program holds a few threads
// and little memory (not some thirty threads and 100 MiB).
TEST_F(Real_window, WithoutAGpuTheWaitingProgramStaysSmall) {
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator("/dev/dri", ec))
    if (e.path().filename().string().rfind("renderD", 0) == 0) GTEST_SKIP() << "a GPU is present";
  if (std::getenv("SDL_RENDER_DRIVER")) GTEST_SKIP() << "SDL_RENDER_DRIVER names the renderer";
  std::string ready = dir + "ready.ppm";
  std::ofstream(dir + "run.vms") << "idle 5\n"
                                    "screenshot "
                                 << ready
                                 << "\n"
                                    "idle 100\n"
                                    "quit\n";
  program = Spawn({dir + "vemra", "--window-script", dir + "run.vms"}, display, (dir + "log.txt").c_str());
  ASSERT_GT(program, 0);
  ASSERT_TRUE(Wait_for_file(ready, 20000)) << "no screenshot; log: " << Output_of("cat " + dir + "log.txt");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const long threads = Process_status(program, "Threads:"), resident_kb = Process_status(program, "VmRSS:");
  ASSERT_GT(threads, 0);
  EXPECT_LE(threads, 4);
#ifndef __SANITIZE_ADDRESS__
  // The sanitizer's own memory would count in an AddressSanitizer build.
  EXPECT_LT(resident_kb, 40 * 1024);
#endif
  int status = Wait_child(program, 20000);
  ASSERT_NE(status, -1) << "the program did not end; log: " << Output_of("cat " + dir + "log.txt");
  program = -1;
}

// Real key presses through the X server: Ctrl+H ("Show/hide cursor" in the
// shipped shortcut file) hides the cursor, Q ("Quit program") ends the run
// before the script is used up.
TEST_F(Real_window, RealKeysReachTheShortcuts) {
  if (!Have("xdotool")) GTEST_SKIP() << "xdotool is not installed: no real key presses can be sent";
  std::string a = dir + "a.ppm", b = dir + "b.ppm";
  std::ofstream(dir + "keys.vms") << "move 320 240\nidle 10\nscreenshot " << a << "\nidle 100\nscreenshot " << b
                                  << "\nidle 500\n";
  program = Spawn({dir + "vemra", "--window-script", dir + "keys.vms"}, display, (dir + "log.txt").c_str());
  ASSERT_GT(program, 0);
  ASSERT_TRUE(Wait_for_file(a, 20000)) << Output_of("cat " + dir + "log.txt");
  std::string x = "DISPLAY=" + display + " xdotool ";
  std::string id = Output_of(x + "search --name ' - Vemra$' | head -1");
  ASSERT_FALSE(id.empty());
  id = id.substr(0, id.find('\n'));
  Output_of(x + "windowfocus " + id + " 2>&1");
  Output_of(x + "key ctrl+h");
  ASSERT_TRUE(Wait_for_file(b, 20000));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  Image shown = Read_ppm(a), hidden = Read_ppm(b);
  ASSERT_EQ(shown.Width, 640);
  ASSERT_EQ(hidden.Width, 640);
  int differ = 0;
  for (size_t i = 0; i < shown.Pixels.size(); i++)
    if (shown.Pixels[i] != hidden.Pixels[i]) {
      differ++;
      int px = (int)(i % 640), py = (int)(i / 640);
      EXPECT_TRUE(std::abs(px - 320) <= 16 && std::abs(py - 240) <= 16) << px << "," << py << " changed";
    }
  EXPECT_GT(differ, 0) << "Ctrl+H did not hide the cursor";
  Output_of(x + "key q");
  int status = Wait_child(program, 20000);
  ASSERT_NE(status, -1);
  program = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "Q did not quit: " << Output_of("cat " + dir + "log.txt");
}

// A German keyboard layout on the X server: the help names the punctuation
// keys by their German caps ("\xC3\x9F" on the key of "-", the dead acute on
// that of "="), the key labelled "+" runs the command of "]" (the next
// foreground colour), and so does AltGr+9, which types "]".
TEST_F(Real_window, AGermanLayoutNamesItsKeysAndAltGrTypesTheirCharacters) {
  if (!Have("xdotool") || !Have("setxkbmap") || !fs::exists("/usr/share/X11/xkb/symbols/de"))
    GTEST_SKIP() << "xdotool, setxkbmap or the German layout (xkb-data) is missing";
  std::string on = "DISPLAY=" + display + " ";
  Output_of(on + "setxkbmap de 2>&1");
  ASSERT_NE(Output_of(on + "setxkbmap -query").find("layout:     de"), std::string::npos)
      << "the X server kept its layout";
  std::string help = dir + "help.ppm", page = dir + "page.ppm";
  std::ofstream(dir + "de.vms") << "move 320 240\nidle 10\nkey F1\nidle 10\nscreenshot " << help
                                << "\nidle 150\nclick left 100 100\nidle 5\ndump " << page << "\nquit\n";
  program = Spawn({dir + "vemra", "--window-script", dir + "de.vms"}, display, (dir + "log.txt").c_str());
  ASSERT_GT(program, 0);
  ASSERT_TRUE(Wait_for_file(help, 20000)) << Output_of("cat " + dir + "log.txt");
  std::string id = Output_of(on + "xdotool search --name ' - Vemra$' | head -1");
  ASSERT_FALSE(id.empty());
  Output_of(on + "xdotool windowfocus " + id.substr(0, id.find('\n')) + " 2>&1");
  // Keys that come while the help is still open belong to it: each waits
  // for the one before to have been taken.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Output_of(on + "xdotool key Escape");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Output_of(on + "xdotool key plus");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Output_of(on + "xdotool keydown ISO_Level3_Shift key 9 keyup ISO_Level3_Shift");
  ASSERT_TRUE(Wait_for_file(page, 20000)) << Output_of("cat " + dir + "log.txt");
  int status = Wait_child(program, 20000);
  ASSERT_NE(status, -1);
  program = -1;

  // The same help drawn here with the German caps given by hand.
  Harness_start();
  for (auto cap : std::vector<std::pair<int, int>>{{KEY_MINUS, 0xDF},
                                                   {KEY_EQUALS, 0xB4},
                                                   {KEY_OPEN_BRACKET, 0xDC},
                                                   {KEY_CLOSE_BRACKET, '+'},
                                                   {KEY_SEMICOLON, 0xD6},
                                                   {KEY_APOSTROPHE, 0xC4},
                                                   {KEY_BACKSLASH, '#'},
                                                   {KEY_GRAVE, '^'},
                                                   {KEY_COMMA, ','},
                                                   {KEY_PERIOD, '.'},
                                                   {KEY_SLASH, '-'}})
    Layout_key_character[cap.first] = cap.second;
  Image shown = Read_ppm(help);
  ASSERT_EQ(shown.Width, 640);
  int differ = 0, compared = 0;
  When_waiting([&] {
    for (int y = Window_y; y < Window_y + Window_height; y++)
      for (int x = Window_x; x < Window_x + Window_width; x++) {
        if (std::abs(x - 320) <= 16 && std::abs(y - 240) <= 16) continue;  // the cursor
        compared++;
        differ += Harness_frame(x, y) != shown.Pixels[(size_t)y * 640 + x];
      }
    Harness_tap(KEY_ESC);
  });
  Harness_move(320, 240);
  Harness_tap(KEY_F1);
  Harness_drain();
  for (int& c : Layout_key_character) c = 0;
  Rgb next = Main_page.Palette[17];
  Harness_stop();
  EXPECT_GT(compared, 100000);
  EXPECT_EQ(differ, 0) << "the help does not name the keys as the German layout does";

  // Two steps from colour 15: the key of "+" and AltGr+9.
  Image picture = Read_ppm(page);
  ASSERT_GT(picture.Width, 100);
  EXPECT_EQ(picture.Pixels[(size_t)100 * picture.Width + 100], (uint32_t)next.R << 16 | next.G << 8 | next.B);
}

// After a switch to full screen the cursor is drawn where the pointer is at
// once, not where it was in the window, before the mouse moves again.
TEST_F(Real_window, TheCursorFollowsThePointerIntoFullScreenAtOnce) {
  if (!Have("xdotool")) GTEST_SKIP() << "xdotool is not installed: the pointer cannot be placed";
  std::string a = dir + "a.ppm", b = dir + "b.ppm";
  std::ofstream(dir + "full.vms") << "idle 5\nscreenshot " << a << "\nidle 100\nfullscreen\nidle 30\nscreenshot " << b
                                  << "\nidle 5\nquit\n";
  program = Spawn({dir + "vemra", "--window-script", dir + "full.vms"}, display, (dir + "log.txt").c_str());
  ASSERT_GT(program, 0);
  ASSERT_TRUE(Wait_for_file(a, 20000)) << Output_of("cat " + dir + "log.txt");
  // With the window at the desktop's corner the pointer at (300, 200) is at
  // (300, 200) of the window, and at (108, 56) of the screen centred in
  // full screen on 1024 x 768.
  std::string x = "DISPLAY=" + display + " xdotool ";
  std::string id = Output_of(x + "search --name ' - Vemra$' | head -1");
  ASSERT_FALSE(id.empty());
  Output_of(x + "windowmove " + id.substr(0, id.find('\n')) + " 0 0");
  Output_of(x + "mousemove 300 200");
  ASSERT_TRUE(Wait_for_file(b, 20000)) << Output_of("cat " + dir + "log.txt");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  Image shot = Read_ppm(b);
  ASSERT_EQ(shot.Width, 640);
  auto drawn_near = [&](int cx, int cy) {
    int lit = 0;
    for (int y = cy - 8; y <= cy + 8; y++)
      for (int x = cx - 8; x <= cx + 8; x++) lit += shot.Pixels[(size_t)y * 640 + x] != 0;
    return lit;
  };
  EXPECT_GT(drawn_near(108, 56), 0) << "no cursor where the pointer is";
  EXPECT_EQ(drawn_near(300, 200), 0) << "the cursor stayed where the pointer was in the window";
  int status = Wait_child(program, 20000);
  program = -1;
  EXPECT_NE(status, -1);
}

#ifdef VEMRA_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xatom.h>

// What a window manager sends when the user clicks the close button.
static bool Send_close_request(const std::string& display, unsigned long window) {
  Display* x = XOpenDisplay(display.c_str());
  if (!x) return false;
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = (long)XInternAtom(x, "WM_DELETE_WINDOW", False);
  event.xclient.data.l[1] = CurrentTime;
  bool ok = XSendEvent(x, window, False, NoEventMask, &event) != 0;
  XCloseDisplay(x);
  return ok;
}

// What a window manager does when the user clicks the maximise button: it
// marks the window maximised and makes it larger.
static bool Maximise(const std::string& display, unsigned long window, int width, int height) {
  Display* x = XOpenDisplay(display.c_str());
  if (!x) return false;
  Atom state[2] = {XInternAtom(x, "_NET_WM_STATE_MAXIMIZED_VERT", False),
                   XInternAtom(x, "_NET_WM_STATE_MAXIMIZED_HORZ", False)};
  XChangeProperty(x, window, XInternAtom(x, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                  (unsigned char*)state, 2);
  XMoveResizeWindow(x, window, 0, 0, width, height);
  XSync(x, False);
  XCloseDisplay(x);
  return true;
}

// Maximise makes the window larger and leaves it a window: the screen is
// shown at the largest whole scale that fits, centred, and full screen
// stays for Alt+Enter and the setting.
TEST_F(Real_window, MaximiseEnlargesTheWindowWithoutFullScreen) {
  if (!Have("xdotool") || !Have("xwd")) GTEST_SKIP() << "xdotool or xwd is not installed";
  std::string a = dir + "a.ppm", b = dir + "b.ppm";
  std::ofstream(dir + "max.vms") << "idle 5\nscreenshot " << a << "\nidle 150\nscreenshot " << b << "\nidle 5\nquit\n";
  program = Spawn({dir + "vemra", "--window-script", dir + "max.vms"}, display, (dir + "log.txt").c_str());
  ASSERT_GT(program, 0);
  ASSERT_TRUE(Wait_for_file(a, 20000)) << Output_of("cat " + dir + "log.txt");
  std::string x = "DISPLAY=" + display + " xdotool ";
  std::string id = Output_of(x + "search --name ' - Vemra$' | head -1");
  ASSERT_FALSE(id.empty());
  unsigned long window = std::stoul(id);
  ASSERT_TRUE(Maximise(display, window, 1000, 740));
  ASSERT_TRUE(Wait_for_file(b, 20000)) << Output_of("cat " + dir + "log.txt");
  std::string geometry = Output_of(x + "getwindowgeometry " + std::to_string(window));
  EXPECT_NE(geometry.find("Geometry: 1000x740"), std::string::npos) << geometry;
  // Scale 1 in 1000 x 740: the screen at (180, 130), black around it.
  Image dump = Read_xwd(Output_of("DISPLAY=" + display + " xwd -silent -id " + std::to_string(window)));
  Image shot = Read_ppm(b);
  ASSERT_EQ(dump.Width, 1000);
  ASSERT_EQ(shot.Width, 640);
  int differ = 0, lit_border = 0;
  for (int y = 0; y < 480; y++)
    for (int x = 0; x < 640; x++)
      differ += dump.Pixels[(size_t)(y + 130) * 1000 + x + 180] != shot.Pixels[(size_t)y * 640 + x];
  for (int y = 0; y < 740; y++)
    for (int x = 0; x < 180; x++) lit_border += dump.Pixels[(size_t)y * 1000 + x] != 0;
  EXPECT_EQ(differ, 0) << "the screen is not centred in the maximised window";
  EXPECT_EQ(lit_border, 0);
  int status = Wait_child(program, 20000);
  program = -1;
  ASSERT_NE(status, -1);
  EXPECT_EQ(Output_of("grep -i '^FullScreen' " + dir + "VMR2.INI").find("yes"), std::string::npos)
      << "maximise turned full screen on";
}

// The program started plainly, as a user starts it: the close button ends
// it, the configuration files appear, and the next start reads them.
TEST_F(Real_window, CloseButtonEndsItAndTheNextStartReadsTheFiles) {
  if (!Have("xdotool")) GTEST_SKIP() << "xdotool is not installed: the window cannot be found";
  fs::remove(dir + "VMR2.INI");
  std::string x = "DISPLAY=" + display + " xdotool ";
  auto find_window = [&]() {
    for (int i = 0; i < 250; i++) {
      std::string id = Output_of(x + "search --name ' - Vemra$' 2>/dev/null | head -1");
      if (!id.empty()) return std::stoul(id);
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    return 0ul;
  };

  program = Spawn({dir + "vemra"}, display, (dir + "log.txt").c_str());
  ASSERT_GT(program, 0);
  unsigned long id = find_window();
  ASSERT_NE(id, 0ul) << Output_of("cat " + dir + "log.txt");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // A first start is windowed: the window does not cover the desktop.
  std::string first = Output_of(x + "getwindowgeometry " + std::to_string(id));
  EXPECT_NE(first.find("Geometry: "), std::string::npos) << first;
  EXPECT_EQ(first.find("Geometry: 1024x768"), std::string::npos) << first;
  // The opening message is on by default; Return closes it.
  Output_of(x + "windowfocus " + std::to_string(id) + " 2>&1");
  Output_of(x + "key Return");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(Send_close_request(display, id));
  int status = Wait_child(program, 10000);
  ASSERT_NE(status, -1) << "the close request did not end the program";
  program = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(fs::exists(dir + "VMR2.INI")) << "settings not written";
  ASSERT_TRUE(fs::exists(dir + "Vmr2Keyboard.ini"));
  std::string settings = Output_of("cat " + dir + "VMR2.INI");
  EXPECT_NE(settings.find("FullScreen"), std::string::npos);

  // Started again with the written file, changed to full screen and no
  // opening message: the window covers the desktop.
  std::string edited = Output_of(
      "sed -e 's/^\\(FullScreen *= *\\)[a-zA-Z]*/\\1yes/' -e "
      "'s/^\\(Opening_message *= *\\)[a-zA-Z]*/\\1no/' " +
      dir + "VMR2.INI");
  ASSERT_NE(edited.find("no"), std::string::npos);
  std::ofstream(dir + "VMR2.INI", std::ios::trunc) << edited;
  program = Spawn({dir + "vemra"}, display, (dir + "log.txt").c_str());
  id = find_window();
  ASSERT_NE(id, 0ul);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  std::string geometry = Output_of(x + "getwindowgeometry " + std::to_string(id));
  EXPECT_NE(geometry.find("Geometry: 1024x768"), std::string::npos) << geometry;
  ASSERT_TRUE(Send_close_request(display, id));
  status = Wait_child(program, 10000);
  ASSERT_NE(status, -1) << "the second run did not end on the close request";
  program = -1;
}
#endif

// ---------------------------------------------------------------- a large desktop

struct Area {
  int Left, Top, Right, Bottom;
};

class Large_desktop : public Real_window {
 protected:
  Large_desktop() { screen = "1920x1080x24"; }
  // The window of the program started plainly; 0 when none appears.
  unsigned long Start_and_find() {
    program = Spawn({dir + "vemra"}, display, (dir + "log.txt").c_str());
    if (program <= 0) return 0;
    for (int i = 0; i < 250; i++) {
      std::string id = Output_of(X() + "search --name ' - Vemra$' 2>/dev/null | head -1");
      if (!id.empty()) return std::stoul(id);
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    return 0;
  }
  std::string X() const { return "DISPLAY=" + display + " xdotool "; }
  Image Dump(unsigned long id) const {
    return Read_xwd(Output_of("DISPLAY=" + display + " xwd -silent -id " + std::to_string(id)));
  }
  Image Dump_with_cursor(unsigned long id, Area area, int x, int y, int* cx, int* cy) const;
  // Waits until the window has this size (a resize takes a moment).
  bool Wait_geometry(unsigned long id, const std::string& size) const {
    for (int i = 0; i < 100; i++) {
      if (Output_of(X() + "getwindowgeometry " + std::to_string(id)).find("Geometry: " + size) != std::string::npos)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
};

// Where the drawn cursor is in a dump: the middle of the non-black pixels
// above the menu bar (the picture is black).
static bool Cursor_middle(const Image& image, int left, int top, int right, int bottom, int* x, int* y) {
  int x0 = right, y0 = bottom, x1 = -1, y1 = -1;
  for (int py = top; py < bottom; py++)
    for (int px = left; px < right; px++)
      if (image.Pixels[(size_t)py * image.Width + px] != 0) {
        x0 = std::min(x0, px);
        x1 = std::max(x1, px);
        y0 = std::min(y0, py);
        y1 = std::max(y1, py);
      }
  if (x1 < 0) return false;
  *x = (x0 + x1) / 2;
  *y = (y0 + y1) / 2;
  return true;
}

// A dump of the window once the drawn cursor in `area` has come near
// (x, y) (the program takes a moment to follow the pointer), or the last
// one tried; *cx, *cy the cursor's middle (-1 when none is drawn).
Image Large_desktop::Dump_with_cursor(unsigned long id, Area area, int x, int y, int* cx, int* cy) const {
  Image image;
  for (int i = 0; i < 40; i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    image = Dump(id);
    *cx = *cy = -1;
    if (image.Width < area.Right || image.Height < area.Bottom) continue;
    if (Cursor_middle(image, area.Left, area.Top, area.Right, area.Bottom, cx, cy) && std::abs(*cx - x) <= 4 &&
        std::abs(*cy - y) <= 4)
      break;
  }
  return image;
}

// On 1920 x 1080 the window opens at scale 2 (1280 x 960); resized to
// 1000 x 800 it shows the screen at scale 1, centred on black.  In both the
// pointer lands on the screen pixel under it: the drawn cursor is where the
// real pointer is.
TEST_F(Large_desktop, WindowScalesAndTheMouseMapsThroughScaleAndBorders) {
  if (!Have("xdotool") || !Have("xwd"))
    GTEST_SKIP() << "xdotool and xwd (x11-apps) are needed to drive and see the window";
  unsigned long id = Start_and_find();
  ASSERT_NE(id, 0ul) << Output_of("cat " + dir + "log.txt");
  ASSERT_TRUE(Wait_geometry(id, "1280x960")) << Output_of(X() + "getwindowgeometry " + std::to_string(id));
  std::string window = std::to_string(id);

  Output_of(X() + "mousemove --window " + window + " 401 301");
  int cx = 0, cy = 0;
  Image big = Dump_with_cursor(id, {0, 0, 1280, 436 * 2}, 401, 301, &cx, &cy);
  ASSERT_EQ(big.Width, 1280);
  ASSERT_EQ(big.Height, 960);
  EXPECT_NEAR(cx, 401, 4);
  EXPECT_NEAR(cy, 301, 4);
  // The menu bar fills the bottom 88 rows, every pixel doubled.
  for (int y = 436 * 2; y < 960; y += 2)
    for (int x = 0; x < 1280; x += 2) {
      uint32_t p = big.Pixels[(size_t)y * 1280 + x];
      ASSERT_EQ(big.Pixels[(size_t)y * 1280 + x + 1], p) << x << "," << y;
      ASSERT_EQ(big.Pixels[(size_t)(y + 1) * 1280 + x + 1], p) << x << "," << y;
    }

  Output_of(X() + "windowsize " + window + " 1000 800");
  ASSERT_TRUE(Wait_geometry(id, "1000x800"));
  Output_of(X() + "mousemove --window " + window + " 480 360");
  // Screen pixel (300, 200) under the pointer: 180 and 160 of border.
  Image small = Dump_with_cursor(id, {180, 160, 820, 160 + 436}, 480, 360, &cx, &cy);
  ASSERT_EQ(small.Width, 1000);
  ASSERT_EQ(small.Height, 800);
  EXPECT_NEAR(cx, 480, 2);
  EXPECT_NEAR(cy, 360, 2);
  int lit_border = 0;
  for (int y = 0; y < 800; y++)
    for (int x = 0; x < 1000; x++)
      if ((x < 180 || x >= 820 || y < 160 || y >= 640) && small.Pixels[(size_t)y * 1000 + x] != 0) lit_border++;
  EXPECT_EQ(lit_border, 0) << "the borders are not black";
  // The menu bar's last rows end at the bottom border.
  EXPECT_NE(small.Pixels[(size_t)639 * 1000 + 500], 0u);
  EXPECT_NE(small.Pixels[(size_t)(160 + 437) * 1000 + 181], 0u);
}

#ifdef VEMRA_HAVE_X11
// The window is mapped once, already at its final size: no first window
// at 640 x 480 that is then resized or made again.
TEST_F(Large_desktop, OneWindowIsMappedOnceAtItsFinalSize) {
  Display* x = XOpenDisplay(display.c_str());
  ASSERT_NE(x, nullptr);
  XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
  XSync(x, False);
  program = Spawn({dir + "vemra"}, display, (dir + "log.txt").c_str());
  ASSERT_GT(program, 0);
  int maps = 0;
  std::vector<std::string> sizes;
  std::map<unsigned long, std::string> size_of;
  auto start = std::chrono::steady_clock::now();
  auto first_map = start;
  while (std::chrono::steady_clock::now() - (maps ? first_map : start) <
         std::chrono::milliseconds(maps ? 1500 : 10000)) {
    if (!XPending(x)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    XEvent event;
    XNextEvent(x, &event);
    // The size each window had when it was mapped, from the events before.
    if (event.type == CreateNotify)
      size_of[event.xcreatewindow.window] = std::to_string(event.xcreatewindow.width) + "x" +
                                            std::to_string(event.xcreatewindow.height);
    if (event.type == ConfigureNotify)
      size_of[event.xconfigure.window] = std::to_string(event.xconfigure.width) + "x" +
                                         std::to_string(event.xconfigure.height);
    if (event.type != MapNotify) continue;
    if (!maps) first_map = std::chrono::steady_clock::now();
    maps++;
    sizes.push_back(size_of[event.xmap.window]);
  }
  XCloseDisplay(x);
  EXPECT_EQ(maps, 1) << Output_of("cat " + dir + "log.txt");
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(sizes[0], "1280x960");
}
#endif
