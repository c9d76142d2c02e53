// ctest-labels: unit asan
// Saving onto what is on disk: devices, FIFOs and sockets refused, links
// followed to the file they name, owners and modes kept, shared files and
// files in locked folders rewritten in place, the temporaries of killed
// saves cleared, configuration files not redirected by another user's link.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

#include "app/convert.h"
#include "app/image_output.h"
#include "core/file_output.h"
#include "core/ini.h"
#include "core/settings.h"
#include "display/hooks.h"
#include "files/file_io.h"
#include "files/format.h"
#include "files/formats/png.h"
#include "gui/file_commands.h"
#include "platform/headless.h"
#include "tests/support/fixtures.h"
#include "tests/support/harness.h"

namespace {

const uid_t NOBODY = 65534;
const gid_t NOGROUP = 65534;

// Names of the directory that look like temporaries (".NAME.XXXXXX").
std::vector<std::string> Temporaries(const std::string& dir) {
  std::vector<std::string> found;
  for (const std::string& name : List_directory(dir))
    if (name.size() > 1 && name[0] == '.') found.push_back(name);
  return found;
}

// Runs `body` in a forked child and gives its exit status (-1 when it did
// not exit).  Failures inside are told by the status, since the child's
// test results are not the parent's.
int In_child(const std::function<int()>& body) {
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Becomes the unprivileged user when running as root: folder permissions
// do not hold root back.  False when that failed.
bool Drop_privileges() {
  if (geteuid() != 0) return true;
  return setgroups(0, nullptr) == 0 && setgid(NOGROUP) == 0 && setuid(NOBODY) == 0;
}

int64_t Inode_of(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? (int64_t)st.st_ino : -1;
}

// Sets the file's times back by `seconds`.
void Age(const std::string& path, int seconds) {
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  struct utimbuf times = {st.st_atime - seconds, st.st_mtime - seconds};
  ASSERT_EQ(utime(path.c_str(), &times), 0);
}

class Saving_test : public Files_test {
 protected:
  void SetUp() override {
    Files_test::SetUp();
    Set_main_picture(40, 30, F_picture(40, 30));
    Main_page.File_format = FORMAT_PNG;
    Old = std::vector<byte>{'o', 'l', 'd'};
  }
  void TearDown() override {
    Upper_hooks.Keep_old_file = nullptr;
    Files_test::TearDown();
  }
  bool Holds_new_picture(const std::string& path) { return Read_test_png(path).Pixels == F_picture(40, 30); }
  std::vector<byte> Old;
};

// ---------------------------------------------------------------- not regular files
TEST_F(Saving_test, DevicesFifosAndSocketsAreRefusedAndStayWhatTheyWere) {
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0644), 0);
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  std::string socket_path = Path("socket");
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  strcpy(address.sun_path, socket_path.c_str());
  ASSERT_EQ(bind(sock, (sockaddr*)&address, sizeof address), 0);
  std::vector<std::string> nodes = {"fifo", "socket"};
  // A device of our own, where the process may make one (a copy of the
  // null device: the real one is not put at risk).
  if (mknod(Path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) nodes.push_back("null");
  else printf("no device node could be made here; devices are not tried\n");
  ASSERT_EQ(symlink("fifo", Path("to_fifo").c_str()), 0);
  nodes.push_back("to_fifo");

  for (const std::string& node : nodes) {
    struct stat before, after;
    ASSERT_EQ(stat(Path(node).c_str(), &before), 0);
    Headless_error_boxes.clear();
    for (int format : {FORMAT_PNG, FORMAT_PKM, FORMAT_GIF}) {
      Main_page.File_format = (byte)format;
      EXPECT_EQ(Save_picture_file(Path(node).c_str(), true), 1) << node;
    }
    ASSERT_EQ(stat(Path(node).c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << node;
    EXPECT_EQ(after.st_mode, before.st_mode) << node;
    ASSERT_EQ(Headless_error_boxes.size(), 3u) << node;
    EXPECT_EQ(Headless_error_boxes[0], "Error: Cannot save " + node + ": not a regular file");
    // The screenshot writer and the settings go the same way.
    Clear_write_failures();
    EXPECT_FALSE(Write_indexed_image(Path(node).c_str(), 40, 30, Main_page.Pixels, Main_page.Palette)) << node;
    EXPECT_EQ(Write_failure_text(), "Cannot write " + Path(node) + ": not a regular file");
  }
  EXPECT_TRUE(Temporaries(Dir).empty());
  close(sock);
}

TEST_F(Saving_test, ConvertRefusesAFifoAsItsOutput) {
  Save_png(Path("in.png").c_str());
  ASSERT_EQ(File_error, 0);
  ASSERT_EQ(mkfifo(Path("out.png").c_str(), 0644), 0);
  std::vector<std::string> args = {"--convert", Path("in.png"), Path("out.png")};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  testing::internal::CaptureStderr();
  int status = Convert_command((int)argv.size(), argv.data());
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1);
  EXPECT_NE(err.find("not a regular file"), std::string::npos) << err;
  struct stat st;
  ASSERT_EQ(lstat(Path("out.png").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// The Save button's quick save in the running program: "Erase old file ?"
// is asked without opening the FIFO (which would wait), then the refusal.
TEST(Saving_session, QuickSaveOntoAFifoIsRefusedInAWindow) {
  std::string dir = Harness_start_in_scratch_directory();
  ASSERT_EQ(mkfifo((dir + "pipe.png").c_str(), 0644), 0);
  Copy_text(Main_page.Directory, dir.c_str(), PATH_SIZE);
  Copy_text(Main_page.File_name, "pipe.png", PATH_SIZE);
  Main_page.File_format = FORMAT_PNG;
  alarm(30);        // an open that waits for a writer ends the run
  Harness_tap(13);  // "Erase old file ?" Yes
  Harness_tap(27);  // the error window
  Quick_save();
  alarm(0);
  EXPECT_EQ(Headless_error_boxes, std::vector<std::string>{"Error: Cannot save pipe.png: not a regular file"});
  struct stat st;
  EXPECT_EQ(lstat((dir + "pipe.png").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  Harness_stop();
  Run_command("rm -rf '" + dir + "'");
}

// ---------------------------------------------------------------- links
TEST_F(Saving_test, LinksLeadToTheFileTheyName) {
  ASSERT_EQ(mkdir(Path("sub").c_str(), 0755), 0);
  Write_file(Path("sub/pic.png"), Old);
  struct Case {
    const char* Link;
    const char* Points_to;  // as written in the link
    const char* Target;     // the file that gets the picture
  };
  const Case cases[] = {
      {"rel.png", "sub/pic.png", "sub/pic.png"},
      {"sub/up.png", "../sub/pic.png", "sub/pic.png"},
      {"chain.png", "rel.png", "sub/pic.png"},
      // A link that leads nowhere yet: the file it names is made.
      {"dangling.png", "sub/new.png", "sub/new.png"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(symlink(c.Points_to, Path(c.Link).c_str()), 0);
    Write_file(Path("sub/pic.png"), Old);
    EXPECT_EQ(Save_picture_file(Path(c.Link).c_str(), true), 0) << c.Link;
    struct stat st;
    ASSERT_EQ(lstat(Path(c.Link).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << c.Link;
    EXPECT_TRUE(Holds_new_picture(Path(c.Target))) << c.Link;
  }
  EXPECT_TRUE(Temporaries(Path("sub")).empty());
}

TEST_F(Saving_test, AnotherUsersLinkInASharedFolderIsNotFollowed) {
  if (geteuid() != 0) {
    printf("not root: a link of another user cannot be made, it is not tried\n");
    return;
  }
  // A folder like /tmp, and one that only its owner writes.
  for (unsigned mode : {01777u, 0755u}) {
    std::string folder = Path(mode == 01777u ? "shared" : "own");
    ASSERT_EQ(mkdir(folder.c_str(), mode), 0);
    ASSERT_EQ(chmod(folder.c_str(), mode), 0);
    Write_file(folder + "/victim", Old);
    ASSERT_EQ(symlink("victim", (folder + "/pic.png").c_str()), 0);
    ASSERT_EQ(lchown((folder + "/pic.png").c_str(), NOBODY, NOGROUP), 0);
    Headless_error_boxes.clear();
    int result = Save_picture_file((folder + "/pic.png").c_str(), true);
    if (mode == 01777u) {
      EXPECT_EQ(result, 1);
      EXPECT_EQ(Read_file(folder + "/victim"), Old);
      EXPECT_EQ(Headless_error_boxes,
                std::vector<std::string>{"Error: Cannot save pic.png: cannot write: permission denied"});
    } else {
      EXPECT_EQ(result, 0);
      EXPECT_TRUE(Holds_new_picture(folder + "/victim"));
    }
    struct stat st;
    ASSERT_EQ(lstat((folder + "/pic.png").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
  }
}

TEST_F(Saving_test, ReplacedFileKeepsItsModeOwnerAndGroup) {
  Write_file(Path("pic.png"), Old);
  ASSERT_EQ(chmod(Path("pic.png").c_str(), 0604), 0);
  bool root = geteuid() == 0;
  if (root) { ASSERT_EQ(chown(Path("pic.png").c_str(), NOBODY, NOGROUP), 0); }
  ASSERT_EQ(Save_picture_file(Path("pic.png").c_str(), true), 0);
  struct stat st;
  ASSERT_EQ(stat(Path("pic.png").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  EXPECT_TRUE(Holds_new_picture(Path("pic.png")));
  if (!root) {
    printf("not root: a file of another user cannot be made, its owner is not tried\n");
    return;
  }
  EXPECT_EQ(st.st_uid, NOBODY);
  EXPECT_EQ(st.st_gid, NOGROUP);
}

TEST_F(Saving_test, FileWithSeveralNamesIsRewrittenInPlaceForAllOfThem) {
  Write_file(Path("pic.png"), Old);
  ASSERT_EQ(link(Path("pic.png").c_str(), Path("other.png").c_str()), 0);
  int64_t inode = Inode_of(Path("pic.png"));
  for (bool backup : {false, true}) {
    Upper_hooks.Keep_old_file = backup ? Make_backup_file : nullptr;
    Write_file(Path("pic.png"), Old);
    ASSERT_EQ(Save_picture_file(Path("pic.png").c_str(), true), 0);
    EXPECT_EQ(Inode_of(Path("pic.png")), inode);
    EXPECT_TRUE(Holds_new_picture(Path("other.png"))) << backup;
    if (backup) {
      // The backup is a copy: the rewrite did not reach it.
      EXPECT_EQ(Read_file(Path("pic.bak")), Old);
      EXPECT_NE(Inode_of(Path("pic.bak")), inode);
    }
  }
  // A smaller picture cuts the file to its length.
  Set_main_picture(6, 6, F_picture(6, 6));
  ASSERT_EQ(Save_picture_file(Path("pic.png").c_str(), true), 0);
  EXPECT_EQ(Read_test_png(Path("other.png")).Pixels, F_picture(6, 6));
  EXPECT_TRUE(Temporaries(Dir).empty());
}

class Settings_link_test : public Scratch_ini_test {
 protected:
  void SetUp() override {
    Scratch_ini_test::SetUp();
    Config_directory_path[0] = 0;  // a session before may have set it: the files are the scratch folder's
  }
};

TEST_F(Settings_link_test, AnotherUsersLinkIsNotFollowedTheUsersOwnIs) {
  Put_file("[MISCELLANEOUS]\nUndo_pages=7\n", "elsewhere.ini");
  ASSERT_EQ(symlink("elsewhere.ini", Path("VMR2.INI").c_str()), 0);
  // The user's own link is followed both ways.
  Settings_record record;
  Load_settings(&record);
  EXPECT_EQ(record.Undo_pages, 7);
  record.Undo_pages = 9;
  Save_settings(&record);
  Ini_write();
  EXPECT_NE(Get_file("elsewhere.ini").find("Undo_pages=9"), std::string::npos);
  struct stat st;
  ASSERT_EQ(lstat(Path("VMR2.INI").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  if (geteuid() != 0) {
    printf("not root: a link of another user cannot be made, it is not tried\n");
    return;
  }
  // Another user's, in a folder that is not theirs: neither read nor written.
  Put_file("[MISCELLANEOUS]\nUndo_pages=7\n", "elsewhere.ini");
  ASSERT_EQ(lchown(Path("VMR2.INI").c_str(), NOBODY, NOGROUP), 0);
  unlink(Path("Vmr2Keyboard.ini").c_str());
  ASSERT_EQ(symlink("elsewhere.ini", Path("Vmr2Keyboard.ini").c_str()), 0);
  ASSERT_EQ(lchown(Path("Vmr2Keyboard.ini").c_str(), NOBODY, NOGROUP), 0);
  Load_settings(&record);
  EXPECT_EQ(record.Undo_pages, 64);
  record.Undo_pages = 9;
  EXPECT_NE(Save_settings(&record), 0);
  Ini_write();
  EXPECT_EQ(Get_file("elsewhere.ini"), "[MISCELLANEOUS]\nUndo_pages=7\n");
  EXPECT_NE(Write_failure_text().find("VMR2.INI: permission denied"), std::string::npos) << Write_failure_text();
  ASSERT_EQ(lstat(Path("VMR2.INI").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(Settings_link_test, AFifoInPlaceOfTheSettingsIsLeftAlone) {
  ASSERT_EQ(mkfifo(Path("VMR2.INI").c_str(), 0644), 0);
  alarm(30);  // an open that waits for a writer ends the run
  Settings_record record;
  Load_settings(&record);
  EXPECT_EQ(record.Undo_pages, 64);
  EXPECT_NE(Save_settings(&record), 0);
  Ini_write();
  struct stat st;
  ASSERT_EQ(lstat(Path("VMR2.INI").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  alarm(0);
}

// ---------------------------------------------------------------- stale temporaries
// A save of `path` in a child that stops half way: killed, or waiting for
// a byte on `hold` (a pipe) before it is killed.  Its temporary's name.
std::string Half_save(const std::string& dir, const std::string& path, int hold = -1, pid_t* child = nullptr) {
  int ready[2];
  if (pipe(ready) != 0) return "";
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    FILE* f = Begin_replacement(path.c_str());
    if (f) fwrite("half a picture", 1, 14, f), fflush(f);
    if (write(ready[1], "x", 1) != 1) _exit(1);
    char c;
    if (hold >= 0 && read(hold, &c, 1) < 0) _exit(1);
    raise(SIGKILL);
  }
  close(ready[1]);
  char c;
  bool started = read(ready[0], &c, 1) == 1;
  close(ready[0]);
  if (child) *child = pid;
  if (hold < 0) waitpid(pid, nullptr, 0);
  std::vector<std::string> temps = Temporaries(dir);
  return started && temps.size() == 1 ? temps[0] : "";
}

TEST_F(Saving_test, NextSaveRemovesTheTemporariesOfKilledSaves) {
  Write_file(Path("pic.png"), Old);
  std::string temp = Half_save(Dir, Path("pic.png"));
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.compare(0, 9, ".pic.png."), 0) << temp;
  // Files that are not its temporaries, and one that is being written by
  // another program right now.
  const char* others[] = {".other.png.abcdef", ".pic.png.abcde", ".pic.png.abcdefg", "pic.png.abcdef"};
  for (const char* other : others) {
    Write_file(Path(other), Old);
    Age(Path(other), 600);
  }
  Write_file(Path(".pic.png.fresh1"), Old);
  // Killed just now: it may be another program's that is still writing.
  EXPECT_EQ(Save_picture_file(Path("pic.png").c_str(), true), 0);
  EXPECT_TRUE(File_exists(Path(temp).c_str()));
  Age(Path(temp), 120);
  EXPECT_EQ(Save_picture_file(Path("pic.png").c_str(), true), 0);
  EXPECT_FALSE(File_exists(Path(temp).c_str()));
  EXPECT_TRUE(Holds_new_picture(Path("pic.png")));
  for (const char* other : others) EXPECT_TRUE(File_exists(Path(other).c_str())) << other;
  EXPECT_TRUE(File_exists(Path(".pic.png.fresh1").c_str()));
}

TEST_F(Saving_test, ATemporaryWhoseWriterLivesIsKept) {
  Write_file(Path("pic.png"), Old);
  int hold[2];
  ASSERT_EQ(pipe(hold), 0);
  pid_t child = 0;
  std::string temp = Half_save(Dir, Path("pic.png"), hold[0], &child);
  ASSERT_FALSE(temp.empty());
  Age(Path(temp), 3600);
  EXPECT_EQ(Save_picture_file(Path("pic.png").c_str(), true), 0);
  EXPECT_TRUE(File_exists(Path(temp).c_str())) << "a live writer's temporary was removed";
  // Once the writer is gone it is.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(hold[1]);
  close(hold[0]);
  Age(Path(temp), 3600);
  EXPECT_EQ(Save_picture_file(Path("pic.png").c_str(), true), 0);
  EXPECT_FALSE(File_exists(Path(temp).c_str()));
}

// ---------------------------------------------------------------- folders that may not be written
// A folder the unprivileged user may not write, holding a file they may.
class Locked_folder_test : public Saving_test {
 protected:
  void SetUp() override {
    Saving_test::SetUp();
    Folder = Path("locked");
    ASSERT_EQ(chmod(Dir.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(Folder.c_str(), 0755), 0);
    Target = Folder + "/pic.png";
    Write_file(Target, Old);
    ASSERT_EQ(chmod(Target.c_str(), 0666), 0);
    if (geteuid() == 0) {
      ASSERT_EQ(chown(Target.c_str(), NOBODY, NOGROUP), 0);
    } else {
      ASSERT_EQ(chmod(Folder.c_str(), 0555), 0);
    }
  }
  void TearDown() override {
    chmod(Folder.c_str(), 0755);
    Saving_test::TearDown();
  }
  std::string Folder, Target;
};

TEST_F(Locked_folder_test, WritableFileIsRewrittenInPlace) {
  int64_t inode = Inode_of(Target);
  int status = In_child([&] {
    if (!Drop_privileges()) return 10;
    if (Save_picture_file(Target.c_str(), true) != 0) return 11;
    return Headless_error_boxes.empty() ? 0 : 12;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Inode_of(Target), inode);
  EXPECT_TRUE(Holds_new_picture(Target));
  EXPECT_EQ(List_directory(Folder), std::vector<std::string>{"pic.png"});
}

TEST_F(Locked_folder_test, FailureHalfWayIsToldAsSuch) {
  std::vector<byte> noise(200 * 200);
  uint32_t state = 99;
  for (byte& b : noise) {
    state = state * 1103515245 + 12345;
    b = (byte)(state >> 16);
  }
  Set_main_picture(200, 200, noise);
  Write_file(Target, std::vector<byte>(8000, 'o'));
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  int status = In_child([&] {
    if (!Drop_privileges()) return 10;
    signal(SIGXFSZ, SIG_IGN);
    // Files may not reach past 4 KiB: the first 4 KiB of the old 8000
    // bytes are rewritten, then the write fails.
    struct rlimit small = {4096, 4096};
    setrlimit(RLIMIT_FSIZE, &small);
    int result = Save_picture_file(Target.c_str(), true);
    std::string box = Headless_error_boxes.empty() ? "" : Headless_error_boxes[0];
    if (write(pipe_ends[1], box.data(), box.size()) < 0) return 13;
    return result == 1 ? 0 : 11;
  });
  close(pipe_ends[1]);
  char buffer[512];
  ssize_t n = read(pipe_ends[0], buffer, sizeof buffer);
  close(pipe_ends[0]);
  std::string told(buffer, n > 0 ? (size_t)n : 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(told, "Error: Cannot save pic.png: cannot write: file too large; the file is only partly rewritten");
  EXPECT_EQ(List_directory(Folder), std::vector<std::string>{"pic.png"});
}

TEST_F(Locked_folder_test, NoNewFileAndNoUnwritableFile) {
  ASSERT_EQ(chmod(Target.c_str(), 0444), 0);
  int status = In_child([&] {
    if (!Drop_privileges()) return 10;
    if (Save_picture_file((Folder + "/new.png").c_str(), true) != 1) return 11;
    if (Save_picture_file(Target.c_str(), true) != 1) return 12;
    return 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Read_file(Target), Old);
  EXPECT_EQ(List_directory(Folder), std::vector<std::string>{"pic.png"});
}

}  // namespace
