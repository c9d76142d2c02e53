// ctest-labels: unit asan
// Worker processes: every task runs once and its report comes back, a
// worker that dies is replaced and its task reported lost; an interrupt
// removes the temporary file noted, and only while it is noted.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/workers.h"
#include "tests/support/fixtures.h"
#include "tests/support/harness.h"

namespace {

std::vector<int> Started;
std::vector<std::string> Reports;
std::vector<int> Lost;
int Dying_task = -1;

void Square(int index, std::string* report) {
  if (index == Dying_task) _exit(3);
  *report = std::to_string(index * index) + (index % 7 ? "" : std::string(9000, 'x'));  // some beyond a pipe's buffer
}
void Note_start(int index) { Started.push_back(index); }
void Note_end(int index, bool ran, const std::string& report) {
  if (!ran) Lost.push_back(index);
  Reports[(size_t)index] = ran ? report : "lost";
}

TEST(Workers, EveryTaskRunsOnceAndADeadWorkerIsReplaced) {
  const struct { int Count, Workers, Dying; } cases[] = {{1, 4, -1}, {50, 1, -1}, {50, 4, -1}, {50, 4, 17}, {3, 8, 0}};
  for (const auto& c : cases) {
    Started.clear();
    Lost.clear();
    Reports.assign((size_t)c.Count, "");
    Dying_task = c.Dying;
    if (c.Workers == 1 && c.Dying >= 0) continue;  // in this process it would end the test
    EXPECT_TRUE(Run_in_workers(c.Count, c.Workers, Square, Note_start, Note_end));
    ASSERT_EQ((int)Started.size(), c.Count);
    for (int i = 0; i < c.Count; i++) {
      EXPECT_EQ(Started[(size_t)i], i);  // handed out in order
      if (i == c.Dying) {
        EXPECT_EQ(Reports[(size_t)i], "lost");
      } else {
        EXPECT_EQ(Reports[(size_t)i], std::to_string(i * i) + (i % 7 ? "" : std::string(9000, 'x'))) << i;
      }
    }
    EXPECT_EQ(Lost, c.Dying >= 0 ? std::vector<int>{c.Dying} : std::vector<int>{});
  }
  Dying_task = -1;
}

TEST(Workers, AnInterruptRemovesTheNotedTemporaryAndEndsByItsSignal) {
  std::string dir = Harness_temporary_directory();
  for (int signal_number : {SIGINT, SIGTERM}) {
    for (bool forgotten : {false, true}) {
      std::string name = dir + ".out." + std::to_string(signal_number) + (forgotten ? "f" : "");
      int ready[2];
      ASSERT_EQ(pipe(ready), 0);
      pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        End_at_once_on_interrupt();
        Hold_interrupts();
        FILE* f = fopen(name.c_str(), "wb");
        Note_temporary_file(name.c_str());
        Release_interrupts();
        if (forgotten) Note_temporary_file(nullptr);  // renamed or removed: not to be touched
        if (!f || write(ready[1], "x", 1) != 1) _exit(1);
        for (;;) pause();
      }
      close(ready[1]);
      char c;
      ASSERT_EQ(read(ready[0], &c, 1), 1);
      close(ready[0]);
      EXPECT_EQ(access(name.c_str(), F_OK), 0);
      kill(pid, signal_number);
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
      EXPECT_EQ(access(name.c_str(), F_OK) == 0, forgotten) << name;
      unlink(name.c_str());
    }
  }
  rmdir(dir.c_str());
}

}  // namespace
