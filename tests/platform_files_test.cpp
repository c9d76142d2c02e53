// ctest-labels: unit asan
// The platform's file calls: status through links, hard links, directory
// listing, temporary files, copies and renames.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files.h"

namespace {

// Each test runs the platform file calls on real files in a fresh directory under /tmp, then
// compares what they report with what was put there. SetUp makes the directory and leaves its
// path, with a final slash, in Dir, so a test names a file by appending to it; TearDown removes
// the whole tree. Put and Get write and read file contents directly through stdio, while Names
// lists the directory through Read_directory, one of the calls under test. The tests go from
// status and listing to temporaries, copies, access rights and rewriting in place, and often check
// errno straight after a failing call.
class Platform_files : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the six X's in place with the name it made.
    char pattern[] = "/tmp/vemra_files_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Dir = std::string(pattern) + "/";
  }
  void TearDown() override { ASSERT_EQ(system(("rm -rf '" + Dir + "'").c_str()), 0); }
  void Put(const std::string& name, const std::string& text) {
    FILE* f = fopen((Dir + name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
  }
  // Returns "<missing>" when the file cannot be opened, so a test can tell an absent file from an
  // empty one, which gives "".
  std::string Get(const std::string& name) {
    FILE* f = fopen((Dir + name).c_str(), "rb");
    if (!f) return "<missing>";
    std::string text;
    char buffer[256];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    fclose(f);
    return text;
  }
  // Sorted, since a directory is read in no promised order. "." and ".." are included and come
  // first for the names used here.
  std::vector<std::string> Names() {
    std::vector<Directory_entry> entries;
    Read_directory(Dir, &entries);
    std::vector<std::string> names;
    for (const Directory_entry& e : entries) names.push_back(e.Name);
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Dir;
};

TEST_F(Platform_files, StatusFollowsLinksOrNot) {
  Put("file", "abc");
  ASSERT_TRUE(Change_mode((Dir + "file").c_str(), 0640));
  ASSERT_TRUE(Make_hard_link((Dir + "file").c_str(), (Dir + "second").c_str()));
  ASSERT_EQ(symlink("file", (Dir + "link").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", (Dir + "dangling").c_str()), 0);

  File_status file, second, through, link;
  ASSERT_TRUE(File_status_of((Dir + "file").c_str(), &file));
  EXPECT_EQ(file.Type, FILE_REGULAR);
  EXPECT_EQ(file.Mode, 0640u);
  EXPECT_EQ(file.Size, 3);
  EXPECT_EQ(file.Links, 2u);
  EXPECT_EQ(file.Owner, (unsigned)getuid());
  ASSERT_TRUE(File_status_of((Dir + "second").c_str(), &second));
  // An inode number is unique only within its device, so both must match to prove the two names
  // are one file.
  EXPECT_TRUE(second.Device == file.Device && second.Inode == file.Inode);
  ASSERT_TRUE(File_status_of((Dir + "link").c_str(), &through));
  EXPECT_EQ(through.Inode, file.Inode);
  ASSERT_TRUE(Link_status_of((Dir + "link").c_str(), &link));
  EXPECT_EQ(link.Type, FILE_LINK);
  FILE* open = fopen((Dir + "file").c_str(), "rb");
  File_status opened;
  ASSERT_TRUE(Open_file_status(open, &opened));
  fclose(open);
  EXPECT_EQ(opened.Inode, file.Inode);

  File_status missing;
  EXPECT_FALSE(File_status_of((Dir + "dangling").c_str(), &missing));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(missing.Type, FILE_MISSING);
  EXPECT_TRUE(Link_status_of((Dir + "dangling").c_str(), &missing));

  std::string real, file_real;
  ASSERT_TRUE(Real_path((Dir + "link").c_str(), &real));
  // Two resolved paths are compared, not one with Dir + "file", so the test still holds where /tmp
  // is itself a link.
  ASSERT_TRUE(Real_path((Dir + "./file").c_str(), &file_real));
  EXPECT_EQ(real, file_real);
  // The last letter of "file"; an unresolved path would end in the 'k' of "link".
  EXPECT_EQ(real.back(), 'e');
  EXPECT_FALSE(Real_path((Dir + "dangling").c_str(), &real));
  EXPECT_TRUE(Is_directory(Dir) && !Is_directory(Dir + "link") && Is_regular_file(Dir + "link"));
  EXPECT_FALSE(Is_regular_file(Dir) || Is_regular_file(Dir + "dangling"));
}

TEST_F(Platform_files, DirectoryListsWhatEachNameLeadsTo) {
  Put("file", "abcd");
  ASSERT_EQ(mkdir((Dir + "sub").c_str(), 0755), 0);
  ASSERT_EQ(symlink("sub", (Dir + "to_sub").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", (Dir + "dangling").c_str()), 0);
  std::vector<Directory_entry> entries;
  ASSERT_TRUE(Read_directory(Dir, &entries));
  // Puts the entries in the order of the table below, which is matched by index.
  std::sort(entries.begin(), entries.end(),
            [](const Directory_entry& a, const Directory_entry& b) { return a.Name < b.Name; });
  struct Expected {
    const char* Name;
    File_type Type;
    bool Link;
  } expected[] = {{".", FILE_DIRECTORY, false},  {"..", FILE_DIRECTORY, false},  {"dangling", FILE_MISSING, true},
                  {"file", FILE_REGULAR, false}, {"sub", FILE_DIRECTORY, false}, {"to_sub", FILE_DIRECTORY, true}};
  // Must stop the test on a mismatch: the loop uses the index of entries to read expected.
  ASSERT_EQ(entries.size(), sizeof expected / sizeof expected[0]);
  for (size_t i = 0; i < entries.size(); i++) {
    EXPECT_EQ(entries[i].Name, expected[i].Name);
    EXPECT_EQ(entries[i].Type, expected[i].Type) << expected[i].Name;
    EXPECT_EQ(entries[i].Link, expected[i].Link) << expected[i].Name;
  }
  // Index 3 is "file" after the sort, holding the four bytes of "abcd".
  EXPECT_EQ(entries[3].Size, 4);
  EXPECT_GT(entries[3].Modified, 0);
  // Without the final slash too.
  std::vector<Directory_entry> again;
  ASSERT_TRUE(Read_directory(Dir.substr(0, Dir.size() - 1), &again));
  EXPECT_EQ(again.size(), entries.size());
  // again still holds the entries of the last listing, so this also shows that a failed read
  // empties the vector.
  EXPECT_FALSE(Read_directory(Dir + "missing/", &again));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_TRUE(again.empty());
}

TEST_F(Platform_files, TemporaryFilesCopiesAndRenames) {
  std::string name;
  FILE* temp = Create_temporary_file(Dir + ".pic.XXXXXX", &name);
  ASSERT_NE(temp, nullptr);
  EXPECT_EQ(name.compare(0, Dir.size() + 5, Dir + ".pic."), 0);
  // Five characters of ".pic." plus the six that replace the X's make 11.
  EXPECT_EQ(name.size(), Dir.size() + 11);
  fputs("new", temp);
  // Sync_file can only force out what has left the stdio buffer, so the flush comes first.
  fflush(temp);
  EXPECT_TRUE(Sync_file(temp));
  File_status status;
  ASSERT_TRUE(File_status_of(name.c_str(), &status));
  EXPECT_EQ(status.Mode, 0600u);
  EXPECT_TRUE(Change_open_file_mode(temp, New_file_mode()));
  fclose(temp);
  ASSERT_TRUE(File_status_of(name.c_str(), &status));
  EXPECT_EQ(status.Mode, New_file_mode());
  EXPECT_EQ(New_file_mode() & ~0666u, 0u);
  // Nothing is left where no temporary can be made.
  EXPECT_EQ(Create_temporary_file(Dir + "missing/.pic.XXXXXX", &name), nullptr);
  EXPECT_EQ(errno, ENOENT);

  Put("old", "old");
  ASSERT_TRUE(Change_mode((Dir + "old").c_str(), 0604));
  // ".pic." sorts before "old", so index 2 is the temporary. The target exists already and is
  // replaced.
  ASSERT_TRUE(Rename_file((Dir + Names()[2]).c_str(), (Dir + "old").c_str()));  // ".", "..", the temporary
  EXPECT_EQ(Get("old"), "new");
  EXPECT_EQ(Names(), (std::vector<std::string>{".", "..", "old"}));

  // Set again because the rename brought the temporary's own mode along; the 0604 given earlier
  // went with the replaced file.
  ASSERT_TRUE(Change_mode((Dir + "old").c_str(), 0604));
  EXPECT_TRUE(Copy_to_new_file((Dir + "old").c_str(), (Dir + "copy").c_str()));
  EXPECT_EQ(Get("copy"), "new");
  ASSERT_TRUE(File_status_of((Dir + "copy").c_str(), &status));
  // For example, if New_file_mode() is 0640, the copy gets 0604 & 0640 = 0600.
  EXPECT_EQ(status.Mode, 0604u & New_file_mode());  // the source's bits, less the creation mask
  // An existing target is never overwritten; a missing source makes nothing.
  Put("taken", "mine");
  EXPECT_FALSE(Copy_to_new_file((Dir + "old").c_str(), (Dir + "taken").c_str()));
  EXPECT_EQ(Get("taken"), "mine");
  EXPECT_FALSE(Copy_to_new_file((Dir + "none").c_str(), (Dir + "made").c_str()));
  EXPECT_EQ(Get("made"), "<missing>");

  EXPECT_TRUE(Remove_file((Dir + "copy").c_str()));
  EXPECT_FALSE(Remove_file((Dir + "copy").c_str()));
  EXPECT_EQ(errno, ENOENT);
  ASSERT_EQ(mkdir((Dir + "sub").c_str(), 0755), 0);
  Put("sub/inside", "x");
  EXPECT_FALSE(Remove_directory((Dir + "sub").c_str()));
  EXPECT_EQ(errno, ENOTEMPTY);
  // The order matters: && removes the file first, which leaves the directory empty enough to go.
  EXPECT_TRUE(Remove_file((Dir + "sub/inside").c_str()) && Remove_directory((Dir + "sub").c_str()));
  EXPECT_EQ(Names(), (std::vector<std::string>{".", "..", "old", "taken"}));
}

TEST_F(Platform_files, AccessByRealAndEffectiveIds) {
  Put("file", "x");
  std::string path = Dir + "file";
  EXPECT_TRUE(Can_access(path.c_str(), ACCESS_EXISTS));
  EXPECT_FALSE(Can_access((Dir + "none").c_str(), ACCESS_EXISTS));
  EXPECT_TRUE(Can_access(Dir.c_str(), ACCESS_SEARCH | ACCESS_WRITE));
  EXPECT_TRUE(Can_access_as_effective(path.c_str(), ACCESS_READ | ACCESS_WRITE));
  EXPECT_TRUE(Change_owner(path.c_str(), getuid(), getgid()));
  // Root passes read and write checks whatever the mode bits say, so refusal by mode can only be
  // tested directly as an ordinary user.
  if (geteuid() != 0) {
    ASSERT_TRUE(Change_mode(path.c_str(), 0400));
    EXPECT_TRUE(Can_access(path.c_str(), ACCESS_READ));
    EXPECT_FALSE(Can_access(path.c_str(), ACCESS_WRITE));
    EXPECT_FALSE(Can_access_as_effective(path.c_str(), ACCESS_WRITE));
    EXPECT_EQ(errno, EACCES);
    return;
  }
  // Root's file, readable by all: the real ids (root) may write it, the
  // effective ones of an ordinary user may only read it.
  ASSERT_TRUE(Change_mode(Dir.c_str(), 0755) && Change_mode(path.c_str(), 0644));
  struct passwd* nobody = getpwnam("nobody");
  // Only the effective id changes. The real id stays root, which is what allows the switch back
  // below.
  if (seteuid(nobody ? nobody->pw_uid : 65534) != 0) GTEST_SKIP() << "cannot switch to an ordinary user";
  // Results go into variables and are checked after root is restored, so that a failed check
  // cannot leave the process, and TearDown, under the other user.
  bool real_write = Can_access(path.c_str(), ACCESS_WRITE);
  bool effective_write = Can_access_as_effective(path.c_str(), ACCESS_WRITE);
  // Saved at once, before the next calls can overwrite errno.
  int error = errno;
  bool effective_read = Can_access_as_effective(path.c_str(), ACCESS_READ);
  ASSERT_EQ(seteuid(0), 0);
  EXPECT_TRUE(real_write);
  EXPECT_FALSE(effective_write);
  EXPECT_EQ(error, EACCES);
  EXPECT_TRUE(effective_read);
}

TEST_F(Platform_files, TemporariesAreHeldWhileOpenAndRewritesKeepTheFile) {
  std::string name;
  FILE* temp = Create_temporary_file(Dir + ".pic.XXXXXX", &name);
  ASSERT_NE(temp, nullptr);
  fputs("content", temp);
  // Held by its open stream: not abandoned, even to a second open here.
  EXPECT_FALSE(Remove_abandoned_file(name.c_str()));
  EXPECT_EQ(Get(name.substr(Dir.size())), "");  // not flushed yet, but there
  // Closing ends the hold, so the same removal that was just refused now succeeds.
  fclose(temp);
  EXPECT_TRUE(Remove_abandoned_file(name.c_str()));
  EXPECT_EQ(Names(), (std::vector<std::string>{".", ".."}));
  // Not through a link, and nothing that is not a regular file.
  Put("file", "x");
  ASSERT_EQ(symlink("file", (Dir + "link").c_str()), 0);
  // Opening a fifo to read normally blocks until a writer comes, so the call below must also
  // refuse it without hanging.
  ASSERT_EQ(mkfifo((Dir + "fifo").c_str(), 0644), 0);
  EXPECT_FALSE(Remove_abandoned_file((Dir + "link").c_str()));
  EXPECT_FALSE(Remove_abandoned_file((Dir + "fifo").c_str()));
  EXPECT_EQ(Names(), (std::vector<std::string>{".", "..", "fifo", "file", "link"}));

  // In place: longer, then shorter; the other name sees it; only the file
  // it was told of.
  ASSERT_TRUE(Make_hard_link((Dir + "file").c_str(), (Dir + "second").c_str()));
  File_status file;
  // Taken once and used for every overwrite below. It still matches after the file has grown from
  // 1 byte to 6, so a changed size does not count as another file.
  ASSERT_TRUE(File_status_of((Dir + "file").c_str(), &file));
  bool touched = false;
  EXPECT_TRUE(Overwrite_file((Dir + "file").c_str(), "longer", 6, file, &touched));
  EXPECT_EQ(Get("second"), "longer");
  // Going from six bytes to two needs the old tail cut off; without that the file would read
  // "abnger".
  EXPECT_TRUE(Overwrite_file((Dir + "file").c_str(), "ab", 2, file, &touched));
  EXPECT_TRUE(touched);
  EXPECT_EQ(Get("second"), "ab");
  Put("other", "mine");
  EXPECT_FALSE(Overwrite_file((Dir + "other").c_str(), "ab", 2, file, &touched));
  // It was true after the previous call, so the refused call must itself have set it back to
  // false.
  EXPECT_FALSE(touched);
  EXPECT_EQ(Get("other"), "mine");
  // Refused although the link leads to the very file that the status describes.
  EXPECT_FALSE(Overwrite_file((Dir + "link").c_str(), "ab", 2, file, &touched));

  std::string text;
  ASSERT_TRUE(Read_link((Dir + "link").c_str(), &text));
  EXPECT_EQ(text, "file");
  // Longer than the usual 255-byte limit for one file name, which is fine for link text that is
  // never followed. Read_link must return it whole.
  std::string long_name(300, 'n');
  ASSERT_EQ(symlink(long_name.c_str(), (Dir + "long").c_str()), 0);
  ASSERT_TRUE(Read_link((Dir + "long").c_str(), &text));
  EXPECT_EQ(text, long_name);
  EXPECT_FALSE(Read_link((Dir + "file").c_str(), &text));

  char* data = nullptr;
  size_t size = 0;
  FILE* memory = Open_memory_file(&data, &size);
  ASSERT_NE(memory, nullptr);
  fputs("held", memory);
  fflush(memory);
  // data and size are read only after the flush has brought them up to date.
  EXPECT_EQ(std::string(data, size), "held");
  fclose(memory);
  // The buffer outlives its stream and belongs to the caller, who frees it.
  free(data);
}

}  // namespace
