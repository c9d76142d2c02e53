// The help window: every command with its current keys, read from the live
// shortcut records, in groups, scrollable, with how the buttons work; a key
// pressed in it highlights the command that key runs.
#pragma once
#include <string>
#include <vector>

#include "gui/commands.h"

// One line of the list: a group heading (Record -1) or a command.
struct Help_line {
  int Record;
  std::string Text;
};

// The group of shortcut record `record`: its command's (HELP_FILES out of
// range).
int Help_group_of(int record);
// The list as it stands now: for each group its heading, then its commands,
// each with its current keys cut to `columns` characters.
std::vector<Help_line> Help_lines(int columns);
// Record of the command `key` runs (the special shortcut before the
// buttons, as the main loop dispatches), or -1.
int Record_of_key(int key);

// Menu button 29, left click (and its key): the window; Escape, Enter or OK
// closes it.
void Help_window();
