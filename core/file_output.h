// Replacing a file without ever destroying it: the new content goes to a
// temporary file beside the target, which replaces the target only when it
// was written completely; and the one text the user is told when a file
// could not be written.
#pragma once
#include <cstdio>
#include <string>

// ---------------------------------------------------------------- replacement
// Which symbolic links a save follows.
enum Link_rule {
  LINKS_FOLLOWED,
  // Only the user's own links and those of the folder's owner: the
  // configuration files, which another user's link must not redirect.
  OWN_LINKS_ONLY,
};
// The reason (in place of an errno value) that a device, a FIFO or a
// socket is not saved over.
enum { NOT_A_REGULAR_FILE = -1 };
// Opens the output for `path` (one replacement at a time); null on
// failure, which is noted.  An existing file that the user may not write is
// refused as opening it for writing would refuse it (permission denied,
// read-only file system), and so is one that is not a regular file.
// Saving through a symbolic link replaces the file it points to (not
// through another user's link in a folder that all may write and only
// owners may delete from, such as /tmp, the rule of the system's protected
// links).  The new
// content goes to a temporary beside the target (".NAME.XXXXXX"), which
// gets the target's mode and, where the process may, its owner and group;
// temporaries of the same target that earlier saves left behind when they
// were killed are removed first.  A target with several names, or in a
// folder where no file may be made, is rewritten in place instead, once its
// new content is complete (in the temporary, or in memory).
FILE* Begin_replacement(const char* path, Link_rule links = LINKS_FOLLOWED);
// True when a configuration file may be read through `path`: it is no
// symbolic link that OWN_LINKS_ONLY refuses, nor a device or a FIFO; else
// the reason goes to *error.
bool Settings_file_usable(const char* path, int* error);
// Notes `error` (an errno value) as the reason the open replacement fails;
// the first one counts.
void Replacement_error(int error);
// Closes the file from Begin_replacement.  When `written` is true, no error
// was noted and the data reached the disk, the new content replaces the
// target (after keep_old_file, when given and the target exists; its false
// abandons the replacement); otherwise the temporary is removed and the
// target left exactly as it was.  True when the target was replaced; a
// failure is noted.
bool End_replacement(FILE* file, bool written, bool (*keep_old_file)(const char* target));
// Copies the file `from` byte for byte to `to` through a replacement;
// false (a failure noted, `to` as it was) when it fails.
bool Save_copy(const char* from, const char* to, Link_rule links);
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
// What the last failed replacement left of its target when it had to be
// rewritten in place and failed half way ("the file is only partly
// rewritten", and where the saved content is when it was kept); "" when
// the target is as it was.
std::string Last_write_aftermath();
// Tells the user: Error_box titled "Error" with Write_failure_text, or with
// "Error" when no failure was noted.
void Show_write_failure();
// An errno value in words as the system gives them, starting in lower case
// ("permission denied"); NOT_A_REGULAR_FILE in words too.
std::string Reason_text(int error);
