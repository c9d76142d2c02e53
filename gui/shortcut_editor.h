// The "Keyboard shortcuts settings" window: the list of the shortcut
// records, the key of the selected one, and assigning, resetting or
// cancelling keys.
#pragma once

enum { SHORTCUT_LIST_LINES = 8 };

// Menu button 27, right click.  Assign takes the next key press; a key
// another command has is named and moved from it only when the user says
// so (else nothing changes); Reset gives the record its default key; Clear
// empties its keys; OK keeps the changes; Cancel (or Esc) puts back every
// key and text as they were when the window opened.  An assigned, reset or
// cleared key is also what the next start-up reads.  Releases the button.
void Shortcut_editor();

// Applies a list key (Up, Down, Page Up, Page Down, Home, End: virtual-key
// numbers) to the first shown record and the selected line (0..7) of the
// list of all the records; false, with nothing changed, for any other key.
bool Shortcut_list_move(int key, int* first, int* line);

// Gives record `record` the key: its ShortCut and start-up texts become the
// key's text and its destination gets the key at once (key 0: none).
void Assign_shortcut(int record, int key);
// The same for its second key (ShortCut2).
void Assign_second_shortcut(int record, int key);
// Gives record `record` its DefaultShortCut and DefaultShortCut2 texts and
// their keys.
void Reset_shortcut(int record);
