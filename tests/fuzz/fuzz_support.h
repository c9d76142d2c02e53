// Shared start of the fuzz targets: the real program, started once per
// process through the headless test harness, with a memory budget small
// enough that a lying header cannot make a run allocate gigabytes.
#pragma once
#include <cstddef>
#include <cstdint>

// The name the loaders are given; no such file exists, Memory_input serves it.
extern const char* const FUZZ_INPUT_PATH;

// Starts the program the first time (later calls do nothing).  Windows that
// would wait for a click (the no-memory box, the error window) are replaced
// by no-ops, and error lines are not printed.
void Fuzz_start();

// Whatever a load did, the page and the brush are still consistent: sizes
// of at least 1 and buffers that hold them (their last bytes are read, so a
// short buffer is a sanitizer report).  Aborts with a message otherwise.
void Fuzz_check_pages();

// Aborts with `what` when `condition` is false (an oracle failed).
void Fuzz_require(bool condition, const char* what);
