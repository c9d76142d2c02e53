// ctest-labels: unit asan
// The INI reader and writer: lookups, value rules, in-place rewriting, and
// files that are not what they should be.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/file_output.h"
#include "core/ini.h"
#include "tests/support/fixtures.h"

namespace {

class Ini : public Scratch_ini_test {
 protected:
  std::string Path(const char* name = "test.ini") { return Scratch_ini_test::Path(name); }
  void Put(const std::string& text, const char* name = "test.ini") {
    Put_file(text, name);
    Ini_forget();
  }
  std::string Get(const char* name = "test.ini") { return Get_file(name); }
  std::string Text(const char* section, const char* key) {
    char value[INI_VALUE_SIZE];
    if (!Ini_read(section, key, Path().c_str(), value, sizeof value)) return "<absent>";
    return value;
  }
  std::string After_write(const std::string& before, const char* section, const char* key, const char* value) {
    Put(before);
    Ini_write(section, key, Path().c_str(), value);
    EXPECT_TRUE(Ini_write());
    return Get();
  }
};

// File is a std::string because one case holds a zero byte, which a plain C string could not
// carry.
struct Lookup_case {
  std::string File;
  const char* Section;
  const char* Key;
  const char* Expected;  // "<absent>" when not found
};

TEST_F(Ini, FindsValuesAsTheReaderSeesThem) {
  const Lookup_case cases[] = {
      {"[mouse]\nx_SENSITIVITY = 7\n", "Mouse", "X_sensitivity", "7"},
      {"[LOADING] ; options\nClear_palette=no\n", "LOADING", "Clear_palette", "no"},
      {"[  Menu\t]\nDark_color=1,2,3\n", "MENU", "Dark_color", "1,2,3"},
      {"[A]\nk=1\n[B]\nj=2\n", "A", "j", "<absent>"},
      {"[A]\nk=1\n[B]\nj=2\n", "B", "k", "<absent>"},
      {"[A]\nk=1\n", "C", "k", "<absent>"},
      {"[A]\nBackup = yes # keep old\n", "A", "Backup", "yes "},
      {"[A]\nBackup=yes# keep old\n", "A", "Backup", "yes"},
      {"[A]\nk = 12 ; my note\n", "A", "k", "12 "},
      {"[A]\nk=ab\tcd\n", "A", "k", "ab"},
      {"[A]\nk=\t  v\n", "A", "k", "v"},
      {"[A]\nk=\n", "A", "k", ""},
      {"[A]\nk=yes\r\nj=no\r\n", "A", "k", "yes"},
      {"[A]\nk=yes\r\nj=no\r\n", "A", "j", "no"},
      {"[A]\nk=0123456789012345678901234567890123456789\n", "A", "k", "0123456789012345678901234567890"},
      // A quoted bracket in a shortcut text does not start a section.
      {"[A]\nShortCut='['\nInfo=x\n", "A", "Info", "x"},
      {"[A]\n[B]\nk=1\n", "A", "k", "<absent>"},
      // Keys are whole names at the start of a line, never inside others.
      {"[A]\nDPShortCut=F1\nShortCut=F2\n", "A", "ShortCut", "F2"},
      {"[A]\nk2=5\nk=6\n", "A", "k", "6"},
      {"[A]\n; Backup=yes\nBackup=no\n", "A", "Backup", "no"},
      {"[A]\nx=1 Backup=yes\n", "A", "Backup", "<absent>"},
      {"[A]\n  k  =  3\n", "A", "k", "3"},
      {"[A]\nk 3\nk=4\n", "A", "k", "4"},
      {"[A]\nk=1\n[A]\nk=2\n", "A", "k", "1"},
      {"[A]\nk=1", "A", "k", "1"},
      {"[A]", "A", "k", "<absent>"},
      {"", "A", "k", "<absent>"},
      {std::string("[A]\nk=a\0b\n", 10), "A", "k", "a"},
      // A header answers to what stands before any "]" of its line.
      {"[a]b]\nk=1\n", "A]B", "k", "1"},
      {"[a]b]\nk=1\n", "a", "k", "1"},
      {"[ a  ] x]\nk=2\n", "a", "k", "2"},
      {"[a] x ]\nk=2\n", "A] X", "k", "2"},
      {"[ab]\nk=3\n", "a", "k", "<absent>"},
      {"[a]\nk=3\n", "ab", "k", "<absent>"},
  };
  for (const Lookup_case& c : cases) {
    Put(c.File);
    EXPECT_EQ(Text(c.Section, c.Key), c.Expected) << c.File;
  }
}

TEST_F(Ini, ReadsBinaryZeroBytesWithoutStopping) {
  // The explicit length keeps the text whole; without it the string would end at the first zero
  // byte and be empty.
  Put(std::string("\0\0[A]\0\n[B]\nk=9\n", 15));
  EXPECT_EQ(Text("B", "k"), "9");
}

TEST_F(Ini, ReadsLaterSectionsOfTheSameName) {
  Put("[P]\nk=1\n[Q]\nk=2\n[p]\nk=3\n");
  char value[INI_VALUE_SIZE];
  // The last argument says how many sections of that name to pass over: 1 reaches [p], since [Q]
  // does not count, and 2 finds nothing.
  ASSERT_TRUE(Ini_read("P", "k", Path().c_str(), value, sizeof value, 1));
  EXPECT_STREQ(value, "3");
  EXPECT_FALSE(Ini_read("P", "k", Path().c_str(), value, sizeof value, 2));
}

TEST_F(Ini, BooleanForms) {
  const struct {
    const char* Value;
    bool Expected;
  } cases[] = {{"yes", true}, {"YES", true},   {"True", true}, {"1", true},  {"no", false},  {"0", false},
               {"2", false},  {"yes ", false}, {"", false},    {"y", false}, {"yess", false}};
  for (auto c : cases) {
    Put(std::string("[S]\nb=") + c.Value + "\n");
    EXPECT_EQ(Ini_read("S", "b", Path().c_str(), !c.Expected), c.Expected) << c.Value;
  }
  Put("[S]\n");
  EXPECT_TRUE(Ini_read("S", "b", Path().c_str(), true));
  EXPECT_FALSE(Ini_read("S", "b", Path().c_str(), false));
}

TEST_F(Ini, IntegerForms) {
  const struct {
    const char* Value;
    int Expected;
  } cases[] = {{"12", 12},
               {"-12abc", -12},
               {"+7", 7},
               {"abc", 0},
               {"", 0},
               {"12 ", 12},
               {"99999999999999999999", INT_MAX},
               {"-99999999999999999999", INT_MIN},
               {"- 5", 0},
               {"007", 7}};
  for (auto c : cases) {
    Put(std::string("[S]\nn=") + c.Value + "\n");
    EXPECT_EQ(Ini_read("S", "n", Path().c_str(), 42), c.Expected) << c.Value;
  }
  Put("[S]\n");
  EXPECT_EQ(Ini_read("S", "n", Path().c_str(), 42), 42);
}

TEST_F(Ini, TripletForms) {
  const struct {
    const char* Value;
    int Expected;
  } cases[] = {{"1,2,3", Pack_triplet(1, 2, 3)},   {"300,-5", Pack_triplet(255, 0, 0)},
               {"10", Pack_triplet(10, 0, 0)},     {"abc", 0},
               {"1, 2, 3", Pack_triplet(1, 2, 3)}, {"255,255,255,9", 0xFFFFFF},
               {"1,,3", Pack_triplet(1, 0, 3)},    {"", 0}};
  for (auto c : cases) {
    Put(std::string("[S]\nc=") + c.Value + "\n");
    EXPECT_EQ(Ini_read_triplet("S", "c", Path().c_str(), 0x123456), c.Expected) << c.Value;
  }
  Put("[S]\n");
  EXPECT_EQ(Ini_read_triplet("S", "c", Path().c_str(), 0x123456), 0x123456);
}

TEST_F(Ini, MissingFileGivesDefaults) {
  EXPECT_EQ(Ini_read("S", "n", Path("none.ini").c_str(), 5), 5);
  // A file that does not exist is not "unreadable": it reads as having no keys and may be created
  // by a later write.
  EXPECT_FALSE(Ini_unreadable(Path("none.ini").c_str()));
  EXPECT_EQ(Ini_read("S", "n", (Dir + "/no/dir/x.ini").c_str(), 6), 6);
}

TEST_F(Ini, UnreadableFileIsReportedAndNeverRewritten) {
  // A directory of that name exists but cannot be read as a file. Removing permission bits would
  // not do, since they do not stop a test run as root.
  ASSERT_EQ(mkdir(Path("dir.ini").c_str(), 0755), 0);
  EXPECT_TRUE(Ini_unreadable(Path("dir.ini").c_str()));
  EXPECT_EQ(Ini_read("S", "n", Path("dir.ini").c_str(), 5), 5);
  Ini_write("S", "n", Path("dir.ini").c_str(), 3);
  EXPECT_FALSE(Ini_write());
  // The failed write must leave the directory in place rather than put a file over it.
  struct stat st;
  ASSERT_EQ(stat(Path("dir.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

struct Write_case {
  std::string Before;
  const char* Section;
  const char* Key;
  const char* Value;
  const char* After;
};

TEST_F(Ini, RewritesInPlace) {
  const Write_case cases[] = {
      {"[MISC]\nUndo_pages = 12 ; my note\n", "MISC", "Undo_pages", "64", "[MISC]\nUndo_pages = 64; my note\n"},
      {"; head\n[a]\n# c\nk=1\t# tab\nj = old\n\n[b]\nk=2\n", "A", "K", "9",
       "; head\n[a]\n# c\nk=9\t# tab\nj = old\n\n[b]\nk=2\n"},
      // A new key goes right after the section's last non-empty line, one
      // entry a line; the blank lines before the next section stay.
      {"[A]\nx=1\n\n\n[B]\ny=2\n", "A", "z", "5", "[A]\nx=1\nz=5\n\n\n[B]\ny=2\n"},
      {"[A]\nx=1\n[B]\ny=2\n", "B", "z", "5", "[A]\nx=1\n[B]\ny=2\nz=5\n"},
      {"[A]\nx=1", "A", "y", "2", "[A]\nx=1\ny=2\n"},
      {"[A]", "A", "y", "2", "[A]\ny=2\n"},
      {"", "S", "k", "v", "[S]\nk=v\n"},
      // A new section follows an empty line.
      {"[A]\nx=1\n", "B", "k", "v", "[A]\nx=1\n\n[B]\nk=v\n"},
      {"x", "B", "k", "v", "x\n[B]\nk=v\n"},
      {"[A]\r\nx=1\r\n", "A", "y", "2", "[A]\r\nx=1\r\ny=2\r\n"},
      {"[A]\nk=\n", "A", "k", "new", "[A]\nk=new\n"},
      {"[A]\nk=old\n", "A", "k", "", "[A]\nk=\n"},
      {"[A]\nk=a\nb\n", "A", "k", "line\nbreak", "[A]\nk=line\nb\n"},
      {"[A]\nk=1\n[A]\nk=2\n", "A", "k", "3", "[A]\nk=3\n[A]\nk=2\n"},
      {"[A]\nShortCut='['\n[B]\n", "A", "Info", "x", "[A]\nShortCut='['\nInfo=x\n[B]\n"},
      // A value read as empty at a zero byte, written back empty: what
      // followed its tab must not become the value.
      {std::string("[A]\nk=\0x\tlater\n", 15), "A", "k", "", "[A]\nk=\n"},
      {"[A]\nk=v\t# note\n", "A", "k", "", "[A]\nk=\t# note\n"},
  };
  for (const Write_case& c : cases) EXPECT_EQ(After_write(c.Before, c.Section, c.Key, c.Value), c.After) << c.Before;
}

// Many edits of one pending file: each finds its section where the edits
// before it left it (longer and shorter values, a new key, a new section).
TEST_F(Ini, EditsFollowTheEditsBeforeThem) {
  Put("[A]\nk=1\n[B]\nk=2\n[C]\nk=3\n");
  std::string p = Path();
  Ini_write("A", "k", p.c_str(), "one hundred");
  Ini_write("C", "k", p.c_str(), "");
  Ini_write("B", "j", p.c_str(), "new");
  Ini_write("D", "k", p.c_str(), "4");
  Ini_write("B", "k", p.c_str(), "22");
  Ini_write("C", "k", p.c_str(), "33");
  Ini_write("D", "k", p.c_str(), "44");
  ASSERT_TRUE(Ini_write());
  EXPECT_EQ(Get(), "[A]\nk=one hundred\n[B]\nk=22\nj=new\n[C]\nk=33\n\n[D]\nk=44\n");
}

// A new key that reads as a header (its line starts the section's next
// line, with no empty line before it) is one for the edits after it, as
// for a reader of the file.
TEST_F(Ini, ANewKeyThatReadsAsAHeaderIsOneForTheNextEdits) {
  Put("[A]\nk=1\n");
  std::string p = Path();
  Ini_write("A", "[B]", p.c_str(), "x");
  Ini_write("B", "k", p.c_str(), "2");
  ASSERT_TRUE(Ini_write());
  EXPECT_EQ(Get(), "[A]\nk=1\n[B]=x\nk=2\n");
}

TEST_F(Ini, WritesTypedForms) {
  Put("");
  std::string p = Path();
  Ini_write("S", "b", p.c_str(), true);
  Ini_write("S", "c", p.c_str(), false);
  Ini_write("S", "n", p.c_str(), -5);
  Ini_write_triplet("S", "t", p.c_str(), Pack_triplet(168, 0, 7));
  ASSERT_TRUE(Ini_write());
  EXPECT_EQ(Get(), "[S]\nb=yes\nc=no\nn=-5\nt=168,0,7\n");
}

TEST_F(Ini, WritesLaterSectionsOfTheSameName) {
  Put("[P]\nk=1\n");
  Ini_write("P", "k", Path().c_str(), "2", 1);
  ASSERT_TRUE(Ini_write());
  EXPECT_EQ(Get(), "[P]\nk=1\n\n[P]\nk=2\n");
}

TEST_F(Ini, WritesOnlyWhenAnotherPathOrNoArgumentsCome) {
  Put("[S]\nk=1\n", "a.ini");
  Put("[S]\nk=1\n", "b.ini");
  Ini_write("S", "k", Path("a.ini").c_str(), 2);
  Ini_write("S", "j", Path("a.ini").c_str(), 3);
  EXPECT_EQ(Get("a.ini"), "[S]\nk=1\n");
  Ini_write("S", "k", Path("b.ini").c_str(), 4);
  EXPECT_EQ(Get("a.ini"), "[S]\nk=2\nj=3\n");
  EXPECT_EQ(Get("b.ini"), "[S]\nk=1\n");
  EXPECT_TRUE(Ini_write());
  EXPECT_EQ(Get("b.ini"), "[S]\nk=4\n");
  EXPECT_TRUE(Ini_write());  // nothing pending
}

TEST_F(Ini, ReaderSeesWhatTheWriterWrote) {
  Put("[S]\nk=1\n");
  // This read gives the reader the old text to remember. Ini_forget is not called afterwards, so
  // the write itself must make the new value visible.
  EXPECT_EQ(Ini_read("S", "k", Path().c_str(), 0), 1);
  Ini_write("S", "k", Path().c_str(), 2);
  ASSERT_TRUE(Ini_write());
  EXPECT_EQ(Ini_read("S", "k", Path().c_str(), 0), 2);
}

TEST_F(Ini, FailedWriteKeepsTheOldFileAndDropsTheEdit) {
  Put("[S]\nk=1\n");
  Put("mine", "test.ini.tmp");  // a user's file, not the writer's temporary
  // Files cannot grow past 4 bytes: the new text does not fit.
  struct rlimit old_limit;
  getrlimit(RLIMIT_FSIZE, &old_limit);
  void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old_limit;
  small.rlim_cur = 4;
  setrlimit(RLIMIT_FSIZE, &small);
  Ini_write("S", "k", Path().c_str(), 2);
  Clear_write_failures();
  bool written = Ini_write();
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(written);
  EXPECT_EQ(Write_failure_text(), "Cannot write " + Path() + ": file too large");
  EXPECT_EQ(Get(), "[S]\nk=1\n");
  Ini_write("S", "j", Path().c_str(), 3);
  ASSERT_TRUE(Ini_write());
  EXPECT_EQ(Get(), "[S]\nk=1\nj=3\n");  // the dropped edit is gone
  EXPECT_EQ(Get("test.ini.tmp"), "mine");
  std::string listing;
  ASSERT_EQ(Run_command("ls -A '" + Dir + "'", &listing), 0);
  EXPECT_EQ(listing, "test.ini\ntest.ini.tmp\n");  // no temporary left

  Clear_write_failures();
  Ini_write("S", "k", (Dir + "/no/such/dir.ini").c_str(), 1);
  EXPECT_FALSE(Ini_write());
  EXPECT_EQ(Write_failure_text(), "Cannot write " + Dir + "/no/such/dir.ini: no such file or directory");
}

// Whatever a file holds, reading stays inside it, and a value written into
// it reads back unchanged while every byte outside the edit is kept.
TEST_F(Ini, RandomFilesReadAndRewriteSafely) {
  // The fixed seed makes every run use the same files, so a failure can be repeated.
  std::mt19937 random(1234);
  const char alphabet[] = "[]=#;' \t\r\nabkAB01,+-\xF8";
  const char* sections[] = {"a", "B", "ab", "A B"};
  const char* keys[] = {"a", "b", "k", "ab"};
  for (int round = 0; round < 400; round++) {
    std::string text;
    int length = random() % 300;
    // Every fourth round takes any byte value. The others draw from characters that matter in INI
    // text, which gives sections and keys far more often. The "- 1" leaves out the literal's
    // closing zero.
    for (int i = 0; i < length; i++)
      text += round % 4 == 0 ? char(random() & 255) : alphabet[random() % (sizeof alphabet - 1)];
    const char* section = sections[random() % 4];
    const char* key = keys[random() % 4];
    Put(text);
    char value[INI_VALUE_SIZE];
    Ini_read(section, key, Path().c_str(), value, sizeof value);
    ASSERT_LT(strlen(value), size_t(INI_VALUE_SIZE));
    Ini_read_triplet(section, key, Path().c_str(), 0);
    Ini_read(section, key, Path().c_str(), 0);

    // The value differs in every round and is short enough to be read back whole.
    std::string written = "v" + std::to_string(round);
    Ini_write(section, key, Path().c_str(), written.c_str());
    ASSERT_TRUE(Ini_write());
    std::string after = Get();
    ASSERT_EQ(Text(section, key), written) << text;
    // Only growth or an in-place replacement: the text before the change
    // and after it are the old file's.
    size_t head = 0;
    while (head < text.size() && head < after.size() && text[head] == after[head]) head++;
    // Counts equal bytes from the end, but not into the part already matched from the start. With
    // "k=1\n" turned into "k=v7\n", head is 2 and tail is 1, so 4 - 2 - 1 = 1 old byte was
    // replaced.
    size_t tail = 0;
    while (tail < text.size() - head && tail < after.size() - head &&
           text[text.size() - 1 - tail] == after[after.size() - 1 - tail])
      tail++;
    // The old bytes replaced may not exceed the 31 characters of one value; a purely added line
    // replaces none.
    ASSERT_LE(text.size() - head - tail, 31u) << "more than one value changed in: " << text;
  }
}

}  // namespace
