// Independent tasks run in worker processes forked from this one, and the
// end at once that SIGINT and SIGTERM bring: the temporary file being
// written is removed first, and the workers end with the process.
#pragma once
#include <string>

// SIGINT and SIGTERM end the process at once, as their default action does
// (even when started from a shell that had them ignored), after removing
// the temporary file noted below and ending the workers of Run_in_workers.
void End_at_once_on_interrupt();

// SIGINT and SIGTERM wait (they are held) between these two calls, so that
// making, renaming or removing a temporary file and noting it are one step.
void Hold_interrupts();
void Release_interrupts();
// The temporary file an interrupt removes (its path is copied); null when
// there is none any more.  One at a time.
void Note_temporary_file(const char* path);

// The number of processors this process may run on (at least 1).
int Processor_count();
// Standard error is a terminal.
bool Error_output_is_terminal();
// A monotonic clock, in seconds.
double Seconds_now();

// Runs task(i) for i = 0 .. count-1, each once, spread over `workers`
// processes forked from this one (workers <= 1, or a single task: in this
// process).  A task fills `report`; the parent gets it through finished(i,
// true, report), in the order the tasks end, and started(i) when a task is
// handed out (either may be null).  A worker that dies during a task gives
// finished(i, false, "") and is replaced.  False when no worker process
// could be started (the tasks then ran here).
typedef void (*Worker_task)(int index, std::string* report);
typedef void (*Worker_started)(int index);
typedef void (*Worker_finished)(int index, bool ran, const std::string& report);
bool Run_in_workers(int count, int workers, Worker_task task, Worker_started started, Worker_finished finished);
