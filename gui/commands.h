// The command table: one record per command of the program, tool or not.
// A record says what runs it (a special key, or a side of a menu-bar
// button), what it does (an operation to select, or a routine), where its
// key lives in the shortcut file and where the help lists it.  The menu bar,
// the shortcut file, the help, the shortcut editor and the main loop all
// walk this one table.
#pragma once
#include "gui/buttons.h"
#include "core/operation.h"
#include "core/state.h"
#include "display/input.h"
#include "display/status.h"

// Where the help lists a command.
enum Help_group {
  HELP_TOOLS,
  HELP_BRUSH,
  HELP_EFFECTS,
  HELP_COLOURS,
  HELP_VIEW,
  HELP_PAGES,
  HELP_FILES,
  HELP_GROUP_COUNT
};

// What a command is on: a special shortcut of its own, or the left, the
// right or both sides of a menu-bar button.  A record's key goes to the same
// place (both sides of its button for COMMAND_BOTH).
enum Command_kind {
  COMMAND_SPECIAL = 0,  // Special_shortcuts[Index]
  COMMAND_LEFT = 1,     // Button_table[Index], left click
  COMMAND_RIGHT = 2,    // right click
  COMMAND_BOTH = 3,     // both clicks
};

enum {
  // Records of the shortcut file: its sections in this order.  A new
  // command takes the next number (append, never renumber: existing files
  // find their sections by name and occurrence in this order).
  SHORTCUT_COUNT = 141,
  NO_RECORD = -1,  // a button side without a key of its own
  NO_OPERATION = -1,
};

typedef void (*Command_routine)();

struct Command {
  int Record;           // 0 .. SHORTCUT_COUNT - 1, or NO_RECORD
  const char* Section;  // its section in the shortcut file: fixed once shipped
  const char* Label;    // what the help and the shortcut editor show
  byte Kind;            // Command_kind
  byte Index;           // SPECIAL_ or BUTTON_ number
  byte Help_group;      // Help_group
  int Operation;        // the operation it selects, or NO_OPERATION
  // What it runs; null selects Operation.  Run_right, when set, is what a
  // COMMAND_BOTH record runs on the right click.
  Command_routine Run;
  Command_routine Run_right;
};

extern const Command Commands[];
extern const int COMMAND_COUNT;

// The command of shortcut record `record` (null out of range).
const Command* Command_of_record(int record);
// The command on button `button`'s left (which = 1) or right side, null for
// none.
const Command* Button_command(int button, int which);
// The command of special shortcut `index`, null for none.
const Command* Special_command(int index);

// Runs the command as clicked with `which` (1 left, any other value right):
// its routine, or, without one, selects its operation with the cursor off.
void Run_command(const Command* command, int which);
