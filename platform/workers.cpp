/*
 * Spreads numbered tasks over forked child processes, and lets SIGINT and SIGTERM remove a noted
 * temporary file and end those children before the process itself. Run_in_workers fills a pool,
 * sends each child one index at a time through a pipe and polls the report pipes, so a child gets
 * its next task only after its last report has been read. The child pids and the temporary path
 * are shared with the signal handler, so code that changes them blocks both signals meanwhile. The
 * handler acts only once End_at_once_on_interrupt has installed it.
 */
#include "platform/workers.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// What the interrupt handler needs, in forms it may touch.
char Temporary_path[4096];
volatile sig_atomic_t Temporary_noted = 0;
enum { MAX_WORKERS = 512 };
pid_t Worker_pids[MAX_WORKERS];
volatile sig_atomic_t Worker_slots = 0;  // entries of Worker_pids in use; a 0 pid is a free one

void End_now(int signal_number) {
  if (Temporary_noted) unlink(Temporary_path);
  int slots = Worker_slots;
  for (int i = 0; i < slots; i++)
    if (Worker_pids[i] > 0) kill(Worker_pids[i], SIGTERM);
  // Their temporaries are gone once they have ended.
  for (int i = 0; i < slots; i++)
    if (Worker_pids[i] > 0)
      while (waitpid(Worker_pids[i], nullptr, 0) < 0 && errno == EINTR) {}
  signal(signal_number, SIG_DFL);
  raise(signal_number);  // delivered as the handler returns: the process ends by it
}

// There is room for one saved mask, so Hold_interrupts must be released before it is called again.
sigset_t Mask_before_hold;

void Hold_signals(sigset_t* old) {
  sigset_t held;
  sigemptyset(&held);
  sigaddset(&held, SIGINT);
  sigaddset(&held, SIGTERM);
  sigprocmask(SIG_BLOCK, &held, old);
}

// Restores the earlier mask instead of unblocking, so Note_temporary_file can run between
// Hold_interrupts and Release_interrupts without ending the hold.
void Release_signals(const sigset_t* old) { sigprocmask(SIG_SETMASK, old, nullptr); }

// A pipe may deliver fewer bytes than asked, hence the loop. The end of the stream gives false,
// even after part of the data; size 0 succeeds at once, as an empty report needs.
bool Read_all(int fd, void* data, size_t size) {
  char* at = (char*)data;
  while (size > 0) {
    ssize_t n = read(fd, at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    size -= (size_t)n;
  }
  return true;
}

bool Write_all(int fd, const void* data, size_t size) {
  const char* at = (const char*)data;
  while (size > 0) {
    ssize_t n = write(fd, at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    size -= (size_t)n;
  }
  return true;
}

struct Worker {
  pid_t Pid;      // 0 when this slot has no live worker
  int Task_fd;    // parent to worker: task numbers; closed when no more come
  int Report_fd;  // worker to parent: a task number, a length, the report
  int Current;    // the task it runs, -1 when idle
};

// Runs in the child until the parent closes the task pipe or a report cannot be written. _exit
// skips the exit handlers and the stdio buffers copied from the parent, which would otherwise be
// flushed twice.
[[noreturn]] void Serve(int tasks, int reports, Worker_task task) {
  int32_t index;
  while (Read_all(tasks, &index, sizeof index)) {
    std::string report;
    task(index, &report);
    uint32_t header[2] = {(uint32_t)index, (uint32_t)report.size()};
    if (!Write_all(reports, header, sizeof header) || !Write_all(reports, report.data(), report.size())) break;
  }
  _exit(0);
}

bool Spawn(std::vector<Worker>& workers, int slot, Worker_task task) {
  int to_worker[2], to_parent[2];
  if (pipe(to_worker) != 0) return false;
  if (pipe(to_parent) != 0) {
    close(to_worker[0]);
    close(to_worker[1]);
    return false;
  }
  sigset_t old;
  // Held across the fork so that the handler cannot run before the parent has recorded the new
  // pid, or before the child has dropped its inherited list.
  Hold_signals(&old);
  pid_t pid = fork();
  if (pid == 0) {
    Worker_slots = 0;  // a worker has no workers of its own to end
    // An inherited copy of another worker's task pipe would keep that worker from seeing the end
    // when the parent closes its own copy.
    for (const Worker& other : workers)
      if (other.Pid > 0) {
        close(other.Task_fd);
        close(other.Report_fd);
      }
    close(to_worker[1]);
    close(to_parent[0]);
    Release_signals(&old);
    Serve(to_worker[0], to_parent[1], task);
  }
  if (pid > 0) {
    Worker_pids[slot] = pid;
    if (slot >= Worker_slots) Worker_slots = slot + 1;
  }
  Release_signals(&old);
  // With the parent's copy of the write end closed, the report pipe hangs up when the worker dies.
  close(to_worker[0]);
  close(to_parent[1]);
  if (pid < 0) {
    close(to_worker[1]);
    close(to_parent[0]);
    return false;
  }
  workers[slot] = {pid, to_worker[1], to_parent[0], -1};
  return true;
}

// The task pipe is closed before the wait: an idle worker ends only when its read meets the end of
// the pipe, so the other order would wait forever.
void Forget_worker(std::vector<Worker>& workers, int slot) {
  Worker& w = workers[slot];
  if (w.Task_fd >= 0) close(w.Task_fd);
  close(w.Report_fd);
  while (waitpid(w.Pid, nullptr, 0) < 0 && errno == EINTR) {}
  sigset_t old;
  Hold_signals(&old);
  Worker_pids[slot] = 0;
  Release_signals(&old);
  w = {0, -1, -1, -1};
}

}  // namespace

void End_at_once_on_interrupt() {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = End_now;
  sigemptyset(&action.sa_mask);
  // Each signal also blocks the other while the handler runs, so the cleanup is not entered twice.
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

void Hold_interrupts() { Hold_signals(&Mask_before_hold); }

void Release_interrupts() { Release_signals(&Mask_before_hold); }

void Note_temporary_file(const char* path) {
  sigset_t old;
  Hold_signals(&old);
  Temporary_noted = 0;
  // A null path, or one that does not fit with its terminator, leaves nothing noted.
  if (path && strlen(path) < sizeof Temporary_path) {
    strcpy(Temporary_path, path);
    Temporary_noted = 1;
  }
  Release_signals(&old);
}

int Processor_count() {
#ifdef __EMSCRIPTEN__
  return 1;  // the browser runs no processes of ours
#else
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? (int)n : 1;
#endif
}

bool Error_output_is_terminal() { return isatty(STDERR_FILENO) == 1; }

double Seconds_now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

bool Run_in_workers(int count, int workers, Worker_task task, Worker_started started, Worker_finished finished) {
  // next is the first task not yet handed out; done counts those reported or lost. run_here goes
  // on from next, so it also serves when the pool dies midway.
  int next = 0, done = 0;
  auto run_here = [&]() {
    for (; next < count; next++, done++) {
      if (started) started(next);
      std::string report;
      task(next, &report);
      if (finished) finished(next, true, report);
    }
  };
  if (workers > count) workers = count;
  if (workers > MAX_WORKERS) workers = MAX_WORKERS;
#ifdef __EMSCRIPTEN__
  workers = 1;
#endif
  if (workers <= 1) {
    run_here();
    return true;
  }
  std::vector<Worker> pool((size_t)workers, Worker{0, -1, -1, -1});
  auto hand_out = [&](Worker& w) {
    if (next >= count) {
      if (w.Task_fd >= 0) close(w.Task_fd);  // the worker ends once it reads this
      w.Task_fd = -1;
      return;
    }
    int32_t index = next++;
    w.Current = index;
    if (started) started(index);
    // A worker that is gone shows as its report pipe closing.
    Write_all(w.Task_fd, &index, sizeof index);
  };
  // Writing to a worker that died must not end this process.
  signal(SIGPIPE, SIG_IGN);
  int live = 0;
  for (int i = 0; i < workers; i++) live += Spawn(pool, i, task);
  if (live == 0) {
    run_here();
    return false;
  }
  for (Worker& w : pool)
    if (w.Pid > 0) hand_out(w);
  std::vector<pollfd> polled;
  std::vector<int> slot_of;
  while (done < count) {
    polled.clear();
    slot_of.clear();
    // Rebuilt each round because a replaced worker has new pipes. Free slots are skipped, so
    // slot_of leads from a poll entry back to its slot.
    for (int i = 0; i < workers; i++)
      if (pool[i].Pid > 0) {
        polled.push_back({pool[i].Report_fd, POLLIN, 0});
        slot_of.push_back(i);
      }
    if (polled.empty()) {  // every worker died and none could be started again
      run_here();
      break;
    }
    if (poll(polled.data(), polled.size(), -1) < 0) continue;
    for (size_t p = 0; p < polled.size(); p++) {
      if (!(polled[p].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      int slot = slot_of[p];
      Worker& w = pool[slot];
      uint32_t header[2];
      std::string report;
      bool got = Read_all(w.Report_fd, header, sizeof header);
      if (got) {
        report.resize(header[1]);
        got = Read_all(w.Report_fd, &report[0], header[1]);
      }
      if (got) {
        w.Current = -1;
        done++;
        if (finished) finished((int)header[0], true, report);
        hand_out(w);
        continue;
      }
      // Read before Forget_worker resets it. A worker that ended while idle has -1 here and loses
      // no task.
      int lost = w.Current;
      Forget_worker(pool, slot);
      // A lost task counts as done and is not tried again; without that the loop would never reach
      // count.
      if (lost >= 0) {
        done++;
        if (finished) finished(lost, false, std::string());
      }
      if (next < count && Spawn(pool, slot, task)) hand_out(pool[slot]);
    }
  }
  for (int i = 0; i < workers; i++)
    if (pool[i].Pid > 0) Forget_worker(pool, i);
  signal(SIGPIPE, SIG_DFL);
  return true;
}
