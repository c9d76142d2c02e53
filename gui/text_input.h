// The one-line text editor of input zones and the stock message windows.
#pragma once

// FILE_PATH: a FILENAME that may be a path ("~/pics/cat.png", "../x.gif").
enum Input_kind { TEXT, NUMBER, FILENAME, FILE_PATH };

// Edits buffer (at most max_length characters and a zero) in a field of
// `visible` cells at window position (x, y).  True when ended with Enter
// (and, for FILENAME, the name was valid); Esc restores the text.
// A mouse press ends the edit as Enter would and stays for the window's
// loop (a press outside the window is dropped); Line_ended_by_press then
// tells the caller that the user went elsewhere rather than confirming.
bool Read_line(int x, int y, char* buffer, int max_length, int visible, int kind);
extern bool Line_ended_by_press;

// Read_line of kind NUMBER on an input zone of `characters` cells starting
// from `value`; the result brought into lo..hi is reprinted right-aligned
// and returned.
int Edit_number_zone(int zone_x, int zone_y, int characters, int value, int lo, int hi);
// Prints a number right-aligned in an input zone of `characters` cells.
void Print_number_zone(int zone_x, int zone_y, int characters, int value);

// True when a FILENAME text is an acceptable file name.
bool Valid_file_name(const char* name);
// True when a FILE_PATH text is: non-empty, without control characters,
// its last component (after the last "/") empty or an acceptable name.
bool Valid_file_path(const char* path);

// "Confirmation" window with Yes and No; true for Yes (or Enter).
bool Confirm_box(const char* message);
// Width of a message window for the message (8 * length + 20, at least 120).
int Message_box_width(const char* message);
void Warning_box(const char* message);
void Out_of_memory_box();
// The loop of a window with one button: shows the pointer, waits for the
// button, Esc or O, closes the window and shows the pointer again.
void Wait_ok();
