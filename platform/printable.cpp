// Control characters made visible (see printable.h).
#include "platform/printable.h"

#include <cstdio>

// Copies text byte by byte, writing each control byte as four visible characters, so a line feed
// becomes \x0A.
static void Escape_byte(std::string* out, unsigned char c) {
  char hex[5];
  std::snprintf(hex, sizeof hex, "\\x%02X", c);
  *out += hex;
}

std::string Printable_text(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); i++) {
    unsigned char c = (unsigned char)text[i];
    if (c < 32 || c == 127) {
      Escape_byte(&out, c);
    } else if (c == 0xC2 && i + 1 < text.size() && (unsigned char)text[i + 1] >= 0x80 &&
               (unsigned char)text[i + 1] <= 0x9F) {
      // U+0080..U+009F, among them the one-character CSI.
      Escape_byte(&out, c);
      // Takes the second byte along, so U+009B, stored as C2 9B, comes out as \xC2\x9B with no
      // stray half left.
      Escape_byte(&out, (unsigned char)text[++i]);
    } else {
      out += (char)c;
    }
  }
  return out;
}
