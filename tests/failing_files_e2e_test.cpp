// Saving and quitting where the file system says no: a full disk, a
// read-only directory or file system, a write-protected file, a directory
// removed meanwhile, unwritable settings files.  In every case the old file
// stays byte for byte, no temporary is left, the error box says what failed
// and why, and an unsaved picture stays marked as modified.
//
// Root may write any file: the refusals a user meets are tested with the
// effective user switched to "nobody" for the save; full and read-only file
// systems are small tmpfs mounts, made only where the test runs as root.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <pwd.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/state.h"
#include "app/convert.h"
#include "files/file_io.h"
#include "files/format.h"
#include "platform/headless.h"
#include "tests/support/fixtures.h"
#include "tests/support/harness.h"

namespace {

const int MENU_TOP = 480 - 44;

// While it lives, the effective user is an ordinary one: "nobody" when the
// test runs as root, else the test's own user.
class Ordinary_user {
 public:
  Ordinary_user() {
    if (geteuid() != 0) return;
    struct passwd* nobody = getpwnam("nobody");
    uid_t uid = nobody ? nobody->pw_uid : 65534;
    Switched = seteuid(uid) == 0;
    Failed = !Switched;
  }
  ~Ordinary_user() {
    if (Switched && seteuid(0) != 0) std::abort();
  }
  bool Failed = false;

 private:
  bool Switched = false;
};

// A small tmpfs at `dir` (root only); false when it cannot be mounted.
bool Mount_tmpfs(const std::string& dir, const char* size) {
  std::string options = std::string("size=") + size + ",mode=0777";
  return geteuid() == 0 && mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

// Fills the file system of `dir` to the last byte with a file "filler".
void Fill(const std::string& dir) {
  FILE* f = fopen((dir + "filler").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  setvbuf(f, nullptr, _IONBF, 0);
  std::vector<char> block(4096, 'f');
  while (fwrite(block.data(), 1, block.size(), f) == block.size()) {}
  while (fwrite(block.data(), 1, 1, f) == 1) {}
  fclose(f);
}

class Failing_files : public ::testing::Test {
 protected:
  void SetUp() override { Dir = Harness_temporary_directory(); }
  void TearDown() override {
    if (Started) {
      chmod(Harness_program_dir.c_str(), 0700);
      Harness_stop();
    }
    for (const std::string& m : Mounts) umount2(m.c_str(), MNT_DETACH);
    Run_command("chmod -R u+rwx '" + Dir + "'; rm -rf '" + Dir + "'");
  }
  // A directory `name` inside the scratch directory, ending with "/";
  // with a tmpfs of `size` on it when `size` is given (else the test skips).
  std::string Folder(const std::string& name, const char* size = nullptr) {
    std::string dir = Dir + name + "/";
    EXPECT_EQ(mkdir(dir.c_str(), 0777), 0);
    chmod(dir.c_str(), 0777);
    if (size) {
      if (!Mount_tmpfs(dir, size)) return "";
      Mounts.push_back(dir);
    }
    return dir;
  }
  void Start(const Harness_options& options = Harness_options()) {
    Harness_start(options);
    Started = true;
    // "nobody" reaches the scratch directory.
    chmod(Dir.c_str(), 0777);
  }
  // The page is `dir` + "pic.png", modified by a dot; when `old` is set an
  // old file of that name holds it.
  void Page_in(const std::string& dir, bool old) {
    Copy_text(Main_page.Directory, dir.c_str(), PATH_SIZE);
    Copy_text(Main_page.File_name, "pic.png", PATH_SIZE);
    Main_page.File_format = FORMAT_PNG;
    if (old) { ASSERT_TRUE(Write_file(dir + "pic.png", Old_bytes)); }
    Harness_press(1, 10, 10);
    Harness_release(1);
    Harness_drain();
    ASSERT_TRUE(Main_modified);
  }
  // A quick save (the Save button's right click, "Erase old file ?" when the
  // file is there) fails with `reason`, changing nothing.  `ordinary`: made
  // by an ordinary user (the file system cases save as whoever runs them).
  void Expect_quick_save_fails(const std::string& dir, const std::string& reason, bool ordinary) {
    std::vector<std::string> before = List_directory(dir);
    bool old = File_exists((dir + "pic.png").c_str());
    Headless_error_boxes.clear();
    {
      std::unique_ptr<Ordinary_user> user(ordinary ? new Ordinary_user : nullptr);
      if (user && user->Failed) GTEST_SKIP() << "cannot switch to an ordinary user";
      Harness_press(2, 180, MENU_TOP + 3);
      Harness_release(2);
      if (old) Harness_tap('Y');
      Harness_tap(KEY_ENTER);  // the error window's OK
      Harness_drain();
    }
    ASSERT_FALSE(Headless_error_boxes.empty());
    EXPECT_EQ(Headless_error_boxes.back(), "Error: Cannot save pic.png: cannot write: " + reason);
    if (old) { EXPECT_EQ(Read_file(dir + "pic.png"), Old_bytes); }
    EXPECT_EQ(List_directory(dir), before);  // no temporary, no new file
    EXPECT_TRUE(Main_modified);
    EXPECT_STREQ(Main_page.File_name, "pic.png");
  }
  std::string Dir;
  bool Started = false;
  std::vector<std::string> Mounts;
  const std::vector<byte> Old_bytes = std::vector<byte>{'o', 'l', 'd', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
};

TEST_F(Failing_files, SaveOntoAFullFileSystem) {
  std::string dir = Folder("full", "64k");
  if (dir.empty()) GTEST_SKIP() << "no tmpfs (needs root)";
  Start();
  Page_in(dir, true);
  Fill(dir);
  Expect_quick_save_fails(dir, "no space left", false);
}

TEST_F(Failing_files, SaveOntoAReadOnlyFileSystem) {
  std::string dir = Folder("readonly", "64k");
  if (dir.empty()) GTEST_SKIP() << "no tmpfs (needs root)";
  Start();
  Page_in(dir, true);
  ASSERT_EQ(mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
  Expect_quick_save_fails(dir, "read-only file system", false);
}

TEST_F(Failing_files, SaveIntoAReadOnlyDirectory) {
  std::string dir = Folder("locked");
  Start();
  Page_in(dir, true);
  chmod(dir.c_str(), 0555);
  Expect_quick_save_fails(dir, "permission denied", true);
}

// The directory itself may be written: renaming the temporary over the
// file would replace it, as the user may not.
TEST_F(Failing_files, SaveOverAWriteProtectedFile) {
  std::string dir = Folder("open");
  Start();
  Page_in(dir, true);
  chmod((dir + "pic.png").c_str(), 0444);
  Expect_quick_save_fails(dir, "permission denied", true);
}

TEST_F(Failing_files, SaveIntoADirectoryRemovedMeanwhile) {
  std::string dir = Folder("gone");
  Start();
  Page_in(dir, false);
  ASSERT_EQ(rmdir(dir.c_str()), 0);
  Headless_error_boxes.clear();
  Harness_press(2, 180, MENU_TOP + 3);
  Harness_release(2);
  Harness_tap(KEY_ENTER);  // the error window's OK
  Harness_drain();
  ASSERT_FALSE(Headless_error_boxes.empty());
  EXPECT_EQ(Headless_error_boxes.back(), "Error: Cannot save pic.png: cannot write: directory gone");
  EXPECT_FALSE(File_exists(dir.c_str()));
  EXPECT_TRUE(Main_modified);
}

// Quitting writes both configuration files; each that cannot be written
// stays as it was, and the box names both.
class Failing_quit : public Failing_files {
 protected:
  void Expect_quit_fails(const std::string& reason, bool ordinary) {
    const std::string program = Harness_program_dir;
    std::vector<byte> settings = Read_file(program + "VMR2.INI");
    std::vector<byte> shortcuts = Read_file(program + "Vmr2Keyboard.ini");
    ASSERT_FALSE(settings.empty());
    ASSERT_FALSE(shortcuts.empty());
    std::vector<std::string> before = List_directory(program);
    Headless_error_boxes.clear();
    {
      std::unique_ptr<Ordinary_user> user(ordinary ? new Ordinary_user : nullptr);
      if (user && user->Failed) GTEST_SKIP() << "cannot switch to an ordinary user";
      Harness_tap(KEY_ENTER);  // the error window's OK
      Harness_quit();
    }
    ASSERT_EQ(Headless_error_boxes.size(), 1u);
    EXPECT_EQ(Headless_error_boxes[0], "Error: Cannot write " + program + "VMR2.INI: " + reason + "; Cannot write " +
                                           program + "Vmr2Keyboard.ini: " + reason);
    EXPECT_EQ(Read_file(program + "VMR2.INI"), settings);
    EXPECT_EQ(Read_file(program + "Vmr2Keyboard.ini"), shortcuts);
    EXPECT_EQ(List_directory(program), before);
  }
};

TEST_F(Failing_quit, WriteProtectedSettingsFiles) {
  Start();
  chmod(Harness_program_dir.c_str(), 0777);
  chmod((Harness_program_dir + "VMR2.INI").c_str(), 0444);
  chmod((Harness_program_dir + "Vmr2Keyboard.ini").c_str(), 0444);
  Expect_quit_fails("permission denied", true);
}

TEST_F(Failing_quit, ReadOnlyProgramDirectory) {
  Start();
  chmod(Harness_program_dir.c_str(), 0555);
  Expect_quit_fails("permission denied", true);
}

TEST_F(Failing_quit, FullFileSystem) {
  std::string dir = Folder("program", "256k");
  if (dir.empty()) GTEST_SKIP() << "no tmpfs (needs root)";
  ASSERT_TRUE(
      Write_file(dir + "VMR2.INI", std::vector<byte>{'[', 'M', 'I', 'S',  'C', 'E', 'L', 'L', 'A', 'N', 'E', 'O',
                                                     'U', 'S', ']', '\n', 'O', 'p', 'e', 'n', 'i', 'n', 'g', '_',
                                                     'm', 'e', 's', 's',  'a', 'g', 'e', '=', 'n', 'o', '\n'}));
  ASSERT_TRUE(Write_file(dir + "Vmr2Keyboard.ini", Read_file(VEMRA_BINARY_DIR "/Vmr2Keyboard.ini")));
  Harness_options options;
  options.Directory = dir;
  Start(options);
  Fill(dir);
  Expect_quit_fails("no space left on device", false);
}

// The command-line conversion refuses a write-protected output the same way.
class Failing_convert : public Files_test {};

TEST_F(Failing_convert, WriteProtectedOutputIsRefused) {
  Set_main_picture(8, 8, F_picture(8, 8));
  Main_page.File_format = FORMAT_PNG;
  ASSERT_EQ(Save_picture_file(Path("in.png").c_str(), true), 0);
  const std::vector<byte> old = {'o', 'l', 'd'};
  ASSERT_TRUE(Write_file(Path("out.gif"), old));
  chmod(Path("out.gif").c_str(), 0444);
  chmod(Dir.c_str(), 0777);
  std::string in = Path("in.png"), out = Path("out.gif");
  std::vector<char*> argv = {(char*)"--convert", &in[0], &out[0]};
  int status;
  std::string err;
  {
    Ordinary_user user;
    if (user.Failed) GTEST_SKIP() << "cannot switch to an ordinary user";
    testing::internal::CaptureStderr();
    status = Convert_command((int)argv.size(), argv.data());
    err = testing::internal::GetCapturedStderr();
  }
  EXPECT_EQ(status, 1);
  EXPECT_NE(err.find("Cannot write " + out + ": permission denied"), std::string::npos) << err;
  EXPECT_EQ(Read_file(out), old);
  for (const std::string& name : List_directory(Path(""))) EXPECT_NE(name[0], '.') << name;
}

}  // namespace
