// ctest-labels: unit
// The installation: `cmake --install` into a temporary prefix puts every
// file where a desktop looks for it; the installed program, run from that
// prefix made read-only, finds its data in share/vemra and keeps its
// settings under XDG_CONFIG_HOME; the desktop entry and the AppStream file
// pass their validators.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "tests/support/fixtures.h"
#include "tests/support/harness.h"

namespace fs = std::filesystem;

namespace {

bool Have(const std::string& program) { return Run_command("command -v " + program + " >/dev/null 2>&1") == 0; }

std::set<std::string> Files_under(const std::string& root) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) files.insert(entry.path().string());
  return files;
}

std::string Text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Root = Harness_temporary_directory();
    Prefix = Root + "prefix/";
    std::string output;
    Install_status = Run_command("cmake --install '" VEMRA_BINARY_DIR "' --prefix " + Prefix + " 2>&1", &output);
    if (Install_status != 0) std::fprintf(stderr, "%s", output.c_str());
  }
  static void TearDownTestSuite() {
    Run_command("chmod -R u+w " + Root);
    fs::remove_all(Root);
  }
  void SetUp() override { ASSERT_EQ(Install_status, 0) << "cmake --install failed"; }
  // Runs the installed program as a user who may not write the prefix: as
  // nobody when the tests run as root (root writes anywhere), with its
  // configuration under `config`.  Standard error in *err.
  static int Run_installed(const std::string& arguments, const std::string& config, std::string* err) {
    std::string as_user;
    if (geteuid() == 0 && Have("setpriv")) as_user = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    int status = Run_command("cd " + Root + " && env XDG_CONFIG_HOME=" + config + " HOME=" + Root + "home " + as_user +
                             Prefix + "bin/vemra " + arguments + " 2>" + Root + "err.txt");
    *err = Text(Root + "err.txt");
    return status;
  }
  static std::string Root, Prefix;
  static int Install_status;
};
std::string Installed::Root, Installed::Prefix;
int Installed::Install_status = -1;

TEST_F(Installed, EveryFileIsWhereTheDesktopLooks) {
  const char* files[] = {
      "bin/vemra",
      "share/vemra/Skin/Default.png",
      "share/vemra/Vmr2Keyboard.ini",
      "share/applications/vemra.desktop",
      "share/metainfo/io.github.vemra.vemra.metainfo.xml",
      "share/man/man1/vemra.1.gz",
      "share/icons/hicolor/scalable/apps/vemra.svg",
      // What the manual page points to, and the licences.
      "share/doc/vemra/README.md",
      "share/doc/vemra/docs/script.md",
      "share/doc/vemra/copyright",
      "share/doc/vemra/changelog.gz",
  };
  for (const char* f : files) EXPECT_TRUE(fs::is_regular_file(Prefix + f)) << f;
  for (int size : {16, 32, 48, 64, 128, 256}) {
    std::string icon = Prefix + "share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
                       "/apps/vemra.png";
    Read_png_result png = Read_test_png(icon);
    ASSERT_TRUE(png.Ok) << icon;
    EXPECT_EQ(png.Width, size);
    EXPECT_EQ(png.Height, size);
  }
  // The skin's sources stay in the tree.
  EXPECT_FALSE(fs::exists(Prefix + "share/vemra/Skin/src"));
  std::string desktop = Text(Prefix + "share/applications/vemra.desktop");
  for (const char* type : {"image/png;", "image/gif;", "image/bmp;", "image/x-pcx;", "image/x-ilbm;"})
    EXPECT_NE(desktop.find(type), std::string::npos) << type;
  // The window's class, so that the desktop groups the window with its entry.
  EXPECT_NE(desktop.find("\nStartupWMClass=Vemra\n"), std::string::npos) << desktop;
  // What the manual page names.
  std::string manual;
  Run_command("zcat " + Prefix + "share/man/man1/vemra.1.gz", &manual);
  EXPECT_NE(manual.find("/usr/share/doc/vemra/docs/script.md"), std::string::npos);
  EXPECT_NE(manual.find("\"Vemra " VEMRA_TEST_VERSION "\""), std::string::npos);
}

// A read-only prefix: the settings and shortcut files go to
// XDG_CONFIG_HOME/vemra, the shortcuts copied from the installed defaults,
// and nothing is written into the prefix.
TEST_F(Installed, ReadOnlyPrefixKeepsTheSettingsPerUser) {
  ASSERT_EQ(Run_command("chmod -R a-w " + Prefix + " && chmod 755 " + Root + " && mkdir -p -m 777 " + Root + "user"),
            0);
  std::ofstream(Root + "quit.vms") << "key Return\nscreenshot " << Root << "user/shot.png\nclose\n";
  std::set<std::string> before = Files_under(Prefix);
  std::string config = Root + "user/config";
  std::string err;
  ASSERT_EQ(Run_installed("--script " + Root + "quit.vms", config, &err), 0) << err;
  EXPECT_EQ(err, "") << "an error was reported";
  EXPECT_EQ(Files_under(Prefix), before);
  EXPECT_NE(Text(config + "/vemra/VMR2.INI").find("Undo_pages=64"), std::string::npos);
  EXPECT_EQ(Text(config + "/vemra/Vmr2Keyboard.ini"), Text(Prefix + "share/vemra/Vmr2Keyboard.ini"));
  // The skin was found: the menu bar is drawn.
  Read_png_result shot = Read_test_png(Root + "user/shot.png");
  ASSERT_TRUE(shot.Ok);
  EXPECT_EQ(shot.Width, 640);

  // The second start reads what the first wrote.
  std::string settings = Text(config + "/vemra/VMR2.INI");
  size_t at = settings.find("Opening_message=yes");
  ASSERT_NE(at, std::string::npos);
  settings.replace(at, 19, "Opening_message=no");
  std::ofstream(config + "/vemra/VMR2.INI", std::ios::trunc) << settings;
  std::ofstream(Root + "quit2.vms") << "close\n";
  ASSERT_EQ(Run_installed("--script " + Root + "quit2.vms", config, &err), 0)
      << "the opening message came again: " << err;

  // Settings that cannot be written are reported; the run still ends well.
  std::ofstream(Root + "user/file") << "x";
  // The reports are windows of the program's screen (the shortcut notice at
  // start, the failure at quit), the opening message another: Return for each.
  std::ofstream(Root + "quit3.vms") << "key Return\nkey Return\nclose\nkey Return\n";
  ASSERT_EQ(Run_installed("--script " + Root + "quit3.vms", Root + "user/file", &err), 0) << err;
  EXPECT_NE(err.find("Cannot write " + Root + "user/file/vemra/VMR2.INI: not a directory"), std::string::npos) << err;
}

TEST_F(Installed, DesktopEntryPassesItsValidator) {
  if (!Have("desktop-file-validate"))
    GTEST_SKIP() << "desktop-file-validate is missing (apt-get install desktop-file-utils)";
  std::string output;
  EXPECT_EQ(Run_command("desktop-file-validate " + Prefix + "share/applications/vemra.desktop 2>&1", &output), 0)
      << output;
  EXPECT_EQ(output, "");
}

TEST_F(Installed, AppStreamFilePassesItsValidator) {
  if (!Have("appstreamcli")) GTEST_SKIP() << "appstreamcli is missing (apt-get install appstream)";
  std::string output;
  EXPECT_EQ(Run_command("appstreamcli validate --pedantic --no-net " + Prefix +
                            "share/metainfo/io.github.vemra.vemra.metainfo.xml 2>&1",
                        &output),
            0)
      << output;
  // Not even a pedantic remark.
  EXPECT_EQ(output.find("P: "), std::string::npos) << output;
  std::string metainfo = Text(Prefix + "share/metainfo/io.github.vemra.vemra.metainfo.xml");
  EXPECT_NE(metainfo.find("<project_license>MIT</project_license>"), std::string::npos);
  EXPECT_NE(metainfo.find("<release version=\"" VEMRA_TEST_VERSION "\""), std::string::npos)
      << "the release is not the project's version";
}

// The Debian package: the same files under /usr, and Debian's runtime
// packages of the libraries as its dependencies.
TEST_F(Installed, DebianPackageDependsOnTheRuntimePackages) {
  if (!Have("cpack") || !Have("dpkg-deb")) GTEST_SKIP() << "cpack or dpkg-deb is missing";
  std::string out = Root + "deb";
  std::string output;
  ASSERT_EQ(Run_command("cd '" VEMRA_BINARY_DIR "' && cpack -G DEB -B " + out + " 2>&1", &output), 0) << output;
  std::string deb = out + "/vemra_" VEMRA_TEST_VERSION "_amd64.deb";
  if (!fs::exists(deb))
    for (const auto& entry : fs::directory_iterator(out))
      if (entry.path().extension() == ".deb") deb = entry.path().string();
  std::string depends, files;
  ASSERT_EQ(Run_command("dpkg-deb -f " + deb + " Depends", &depends), 0);
  for (const char* package : {"libsdl2-2.0-0", "libpng16-16", "zlib1g", "libc6"})
    EXPECT_NE(depends.find(package), std::string::npos) << package << " not in: " << depends;
  ASSERT_EQ(Run_command("dpkg-deb -c " + deb, &files), 0);
  for (const char* f :
       {"./usr/bin/vemra", "./usr/share/vemra/Skin/Default.png", "./usr/share/applications/vemra.desktop",
        "./usr/share/man/man1/vemra.1.gz", "./usr/share/doc/vemra/copyright"})
    EXPECT_NE(files.find(f), std::string::npos) << f;
  std::string version;
  ASSERT_EQ(Run_command("dpkg-deb -f " + deb + " Version", &version), 0);
  EXPECT_EQ(version, VEMRA_TEST_VERSION "\n");
  // What a distribution checks: a stripped, hardened program, a copyright
  // file, a changelog, a real description and maintainer.  Only the package's
  // own checks run, without its source: a few seconds.
  if (!Have("lintian")) {
    std::printf("lintian is missing (apt-get install lintian): the package's checks skipped\n");
    return;
  }
  std::string report;
  int status = Run_command("lintian --fail-on error,warning --no-tag-display-limit " + deb + " 2>&1", &report);
  EXPECT_EQ(status, 0) << report;
  report = "\n" + report;
  EXPECT_EQ(report.find("\nE: "), std::string::npos) << report;
  EXPECT_EQ(report.find("\nW: "), std::string::npos) << report;
}

}  // namespace
