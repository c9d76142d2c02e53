// The keyboard shortcut file "Vmr2Keyboard.ini" in the configuration directory:
// the texts of each command's record (gui/commands.h gives its section and
// what its key drives) and the text form of key codes.
#pragma once
#include <cstddef>
#include <string>
#include "core/ini.h"
#include "core/state.h"
#include "gui/commands.h"

enum { KEY_NAME_COUNT = 45 };

// The texts of record n (the command with Record n) as read from the file.
struct Shortcut_record {
  // Texts read from the file, empty when absent.
  char Description[INI_VALUE_SIZE];
  char Info[INI_VALUE_SIZE];
  char ShortCut[INI_VALUE_SIZE];
  char DefaultShortCut[INI_VALUE_SIZE];
  char DPShortCut[INI_VALUE_SIZE];
  // The second key: ShortCut2 is read at start-up and written by the
  // editor, DefaultShortCut2 is what Reset and Cancel give back.
  char ShortCut2[INI_VALUE_SIZE];
  char DefaultShortCut2[INI_VALUE_SIZE];
  bool Has_default;  // a DefaultShortCut text is held (always after a load)
};

extern Shortcut_record Shortcut_table[SHORTCUT_COUNT];

// What the help and the editor show for record n: its command's label.
const char* Shortcut_label(int record);

struct Key_name {
  int Code;
  const char* Name;
};
// Searched in this order, so "F12" is found before "F1".
extern const Key_name Key_names[KEY_NAME_COUNT];

extern const char* const SHORTCUT_FILE_NAME;  // "Vmr2Keyboard.ini"

// Full path of the shortcut file: Configuration_directory() + "Vmr2Keyboard.ini".
void Shortcut_file_path(char* path, int size);

// Key code of a shortcut text: tokens separated by spaces, tabs or "+";
// "Shift", "Ctrl", "Alt" add 256, 512, 1024, any other key name its code
// (names match as prefixes without regard to case), a quoted character its
// upper-case code, a lone quote at the end 39.  Unknown tokens are skipped.
// The empty text gives 0.
int Decode_shortcut(const char* text);

// Text of a key code: "Shift+", "Ctrl+", "Alt+" as set, then the key's name
// or its upper-case character in quotes.  "" for a code without a key.
void Encode_shortcut(int key, char* text, int size);
// A shortcut text as the user sees it: the semicolon key, which the file
// must name "Semicolon", shows as its key cap ';'.
void Shown_shortcut_text(const char* text, char* shown, int size);
// A key code as the help, the shortcut editor and the status line show it.
std::string Shown_key(int key);

// Current key code of a record's destination (the left side for a button
// record that drives both), and setting it (both sides for COMMAND_BOTH).
int Shortcut_destination(int record);
void Set_shortcut_destination(int record, int key);
// The same for the second key (0 = none).
int Second_destination(int record);
void Set_second_destination(int record, int key);

// The record's destination answers `key`.
bool Shortcut_matches(int record, int key);

// The shipped shortcut file, compiled in from data/Vmr2Keyboard.ini.
extern const char Shipped_shortcut_file[];
extern const size_t Shipped_shortcut_file_size;

// Reads the five texts of every record from the shortcut file (absent keys
// give empty texts) and puts the decoding of each record's DPShortCut into
// its destination, in table order.  A file that is missing, unreadable or
// too large is replaced by the shipped file.
void Load_shortcuts();
// What the user is told after a load that took the shipped shortcuts
// ("Vmr2Keyboard.ini: REASON; the default shortcuts apply"); "" when the
// file was read.
std::string Shortcut_file_notice();
// Shows that notice in an error box, once per run; nothing when the file
// was read.  Called when the program's window is up.
void Report_shortcut_file();

// Writes every record's texts into its section of the shortcut file and
// writes the file (a missing one is written from the shipped file, so that
// it holds what was in force).  Returns false when the file could not be
// written (noted with Note_write_failure).
bool Save_shortcuts();

// The key code of a punctuation key by the character on its US key cap
// ("]" gives KEY_CLOSE_BRACKET), 0 for any other character.
int Punctuation_key_of(int c);

// Current key code of the first record with that section name, 0 for none.
int Shortcut_of(const char* section);
