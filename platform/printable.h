// Text shown to the user with its control characters made visible.
#pragma once
#include <string>

// `text` with every control character (C0, DEL, and C1 written in UTF-8)
// as "\xHH" of its bytes, so that a file name cannot move the cursor of a
// terminal, recolour it or break a message's line.  Other bytes stay.
std::string Printable_text(const std::string& text);
