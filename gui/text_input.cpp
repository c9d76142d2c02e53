// Text input line and message windows (being filled in).
#include "gui/text_input.h"

bool Read_line(int, int, char*, int, int, int) { return false; }
bool Valid_file_name(const char*) { return false; }
bool Confirm_box(const char*) { return false; }
int Message_box_width(const char*) { return 120; }
void Warning_box(const char*) {}
void Out_of_memory_box() {}
void Not_available_box() {}
