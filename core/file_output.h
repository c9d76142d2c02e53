// Replacing a file without ever destroying it: the new content goes to a
// temporary file beside the target, which replaces the target only when it
// was written completely; and the one text the user is told when a file
// could not be written.
#pragma once
#include <cstdio>
#include <string>

// ---------------------------------------------------------------- replacement
// Creates the temporary file for `path` (one replacement at a time); null
// on failure, which is noted.  An existing file that the user may not write
// is refused as opening it for writing would refuse it (permission denied,
// read-only file system); saving through a symbolic link replaces the file
// it points to.
FILE* Begin_replacement(const char* path);
// Notes `error` (an errno value) as the reason the open replacement fails;
// the first one counts.
void Replacement_error(int error);
// Closes the file from Begin_replacement.  When `written` is true, no error
// was noted and the data reached the disk, the temporary is renamed over the
// target (after keep_old_file, when given and the target exists; its false
// abandons the replacement); otherwise the temporary is removed and the
// target left exactly as it was.  True when the target was replaced; a
// failure is noted.
bool End_replacement(FILE* file, bool written, bool (*keep_old_file)(const char* target));
// The mkstemp pattern of a hidden temporary beside `path` (".NAME.XXXXXX"),
// NAME shortened when needed so that names up to the longest a directory
// takes still get a temporary.
std::string Temporary_pattern(const std::string& path);

// ---------------------------------------------------------------- write failures
// What the user is told when files could not be written: one text for every
// failure noted since Clear_write_failures, "Cannot write PATH: REASON"
// (the reason as the system words it, "permission denied"), several joined
// by "; ".  A command that writes files clears the list first and shows the
// text when it failed.
void Clear_write_failures();
// `error` is an errno value; 0 when the reason is not known (the text then
// names only the file).
void Note_write_failure(const char* path, int error);
// "" when nothing failed.
std::string Write_failure_text();
// The errno value of the last failure noted (0 when none or not known).
int Last_write_error();
// Tells the user: Error_box titled "Error" with Write_failure_text, or with
// "Error" when no failure was noted.
void Show_write_failure();
// An errno value in words as the system gives them, starting in lower case
// ("permission denied").
std::string Reason_text(int error);
