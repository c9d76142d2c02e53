// ctest-labels: unit
// The command line of the built program: help and version on standard
// output, wrong command lines answered with the usage on standard error and
// status 2, and pictures named after a script opened on both pages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/image_output.h"
#include "tests/support/fixtures.h"
#include "tests/support/harness.h"

namespace fs = std::filesystem;

namespace {

struct Run_result {
  int Status = -1;
  std::string Out, Err;
};

class Command_line : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = Harness_temporary_directory();
    // A portable copy: the settings it writes stay in the directory.
    fs::copy_file(fs::path(VEMRA_BINARY_DIR) / "vemra", Dir + "vemra");
    fs::copy(fs::path(VEMRA_BINARY_DIR) / "Skin", Dir + "Skin", fs::copy_options::recursive);
    fs::copy_file(fs::path(VEMRA_BINARY_DIR) / "Vmr2Keyboard.ini", Dir + "Vmr2Keyboard.ini");
    std::ofstream(Dir + "VMR2.INI") << "[MISCELLANEOUS]\nOpening_message = no\n";
  }
  void TearDown() override { fs::remove_all(Dir); }
  Run_result Run(const std::string& arguments) {
    Run_result r;
    r.Status = Run_command("cd " + Dir + " && ./vemra " + arguments + " >out.txt 2>err.txt; exit $?");
    r.Out = Text("out.txt");
    r.Err = Text("err.txt");
    return r;
  }
  std::string Text(const std::string& name) {
    std::ifstream in(Dir + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string Dir;
};

TEST_F(Command_line, HelpAndVersionGoToStandardOutput) {
  for (const char* option : {"--help", "-h"}) {
    Run_result help = Run(option);
    EXPECT_EQ(help.Status, 0) << option;
    EXPECT_EQ(help.Out.rfind("usage: vemra [PICTURE [SPARE_PICTURE]]\n", 0), 0u) << help.Out;
    EXPECT_NE(help.Out.find("--version"), std::string::npos);
    EXPECT_EQ(help.Err, "");
  }
  Run_result version = Run("--version");
  EXPECT_EQ(version.Status, 0);
  // The project's version, the one the package and the windows show.
  EXPECT_EQ(version.Out, "Vemra " VEMRA_TEST_VERSION "\n");
  EXPECT_EQ(version.Err, "");
}

TEST_F(Command_line, WrongCommandLinesPrintTheUsageOnStandardError) {
  const char* wrong[] = {
      "--bogus",
      "-x",
      "a.png --bogus",
      "a.png b.png c.png",
      "--help extra",
      "--version extra",
      "--script",
      "--script s.vms a.png b.png c.png",
      "--script s.vms --bogus",
  };
  for (const char* arguments : wrong) {
    Run_result r = Run(arguments);
    EXPECT_EQ(r.Status, 2) << arguments;
    EXPECT_EQ(r.Out, "") << arguments;
    // The first line says what is wrong, the usage follows.
    size_t line_end = r.Err.find('\n');
    ASSERT_NE(line_end, std::string::npos) << arguments;
    EXPECT_EQ(r.Err.rfind("vemra: ", 0), 0u) << arguments << ": " << r.Err;
    EXPECT_EQ(r.Err.compare(line_end + 1, 12, "usage: vemra"), 0) << arguments << ": " << r.Err;
  }
  // An unknown option is named.
  struct Named {
    const char* Arguments;
    const char* First_line;
  };
  const Named named[] = {
      {"--bogus", "vemra: unknown option --bogus"},
      {"a.png -x", "vemra: unknown option -x"},
      {"--script s.vms --bogus", "vemra: unknown option --bogus"},
      {"a.png b.png c.png", "vemra: at most two pictures, a main and a spare one"},
      {"--help extra", "vemra: --help takes nothing after it"},
      {"--script", "vemra: --script needs a script FILE"},
  };
  for (const Named& n : named) {
    Run_result r = Run(n.Arguments);
    EXPECT_EQ(r.Err.substr(0, r.Err.find('\n')), n.First_line) << n.Arguments;
  }
  // Nothing was started, so nothing was written.
  EXPECT_EQ(Text("VMR2.INI"), "[MISCELLANEOUS]\nOpening_message = no\n");
}

// Without a display the window is not tried: one line says so at once.
// The drivers that show nothing are taken only when asked for by name.
TEST_F(Command_line, WithoutADisplayTheWindowModesSaySoAndEnd) {
  std::ofstream(Dir + "q.vms") << "quit\n";
  const std::string no_display = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 ";
  for (const char* arguments : {"", "a.png", "--window-script q.vms"}) {
    Run_result r;
    r.Status = Run_command("cd " + Dir + " && " + no_display + "./vemra " + arguments + " >out.txt 2>err.txt; exit $?");
    r.Err = Text("err.txt");
    EXPECT_EQ(r.Status, 1) << arguments;
    EXPECT_EQ(r.Err, "vemra: no display (DISPLAY is not set); --convert and --script work without one\n") << arguments;
  }
  int status = Run_command("cd " + Dir + " && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy timeout 20 " +
                           "./vemra --window-script q.vms >out.txt 2>err.txt; exit $?");
  EXPECT_EQ(status, 0) << Text("err.txt");
  EXPECT_EQ(Text("err.txt").find("no display"), std::string::npos);
}

// The second picture is on the spare page: Tab jumps to it.  "--" lets a
// name start with "-".
TEST_F(Command_line, PicturesAfterAScriptOpenOnBothPages) {
  std::vector<byte> a(24 * 16, 3), b(10 * 6, 9);
  std::vector<Rgb> palette(256, Rgb{10, 20, 30});
  ASSERT_TRUE(Write_indexed_image((Dir + "first.png").c_str(), 24, 16, a.data(), palette.data()));
  ASSERT_TRUE(Write_indexed_image((Dir + "-second.png").c_str(), 10, 6, b.data(), palette.data()));
  std::ofstream(Dir + "s.vms") << "dump main.png\nkey Tab\nidle 2\ndump spare.png\nquit\n";
  Run_result r = Run("--script s.vms -- first.png -second.png");
  ASSERT_EQ(r.Status, 0) << r.Err;
  Read_png_result main = Read_test_png(Dir + "main.png"), spare = Read_test_png(Dir + "spare.png");
  ASSERT_TRUE(main.Ok);
  ASSERT_TRUE(spare.Ok);
  EXPECT_EQ(main.Width, 24);
  EXPECT_EQ(main.Height, 16);
  EXPECT_EQ(main.Pixels, a);
  EXPECT_EQ(spare.Width, 10);
  EXPECT_EQ(spare.Height, 6);
  EXPECT_EQ(spare.Pixels, b);

  // A picture that does not exist leaves the blank page and a report.
  std::ofstream(Dir + "t.vms") << "dump none.png\nquit\n";
  Run_result missing = Run("--script t.vms nothing-here.png");
  EXPECT_EQ(missing.Status, 0);
  Read_png_result none = Read_test_png(Dir + "none.png");
  ASSERT_TRUE(none.Ok);
  EXPECT_EQ(none.Width, 640);
  EXPECT_NE(missing.Err, "");
}

}  // namespace
