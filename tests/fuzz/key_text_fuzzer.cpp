// The key-text decoder: any text gives a key code of at most a key and the
// three modifiers, and the text of that code decodes to the same code.
#include <cstring>
#include <string>

#include "core/ini.h"
#include "gui/shortcuts.h"
#include "platform/keys.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text((const char*)data, size);  // a zero byte ends the text, as in a file's value
  int key = Decode_shortcut(text.c_str());
  Fuzz_require(key >= 0 && key <= (0xFF | KEY_SHIFT | KEY_CTRL | KEY_ALT), "a key code beyond a key and its modifiers");

  char encoded[INI_VALUE_SIZE];
  Encode_shortcut(key, encoded, sizeof encoded);
  Fuzz_require(strlen(encoded) < INI_VALUE_SIZE - 1, "the text of a key does not fit a value");
  int low = key & 0xFF;
  bool named = false;
  for (const Key_name& k : Key_names) named = named || k.Code == low;
  // No text names these codes: a line end cannot stand in quotes, the names
  // of 16 to 18 are the modifiers, and a quoted punctuation character is
  // its key's code, not the character's.
  if (low == '\n' || (low >= 16 && low <= 18) || (!named && strchr(";=,-./`[\\]'", low))) return 0;
  int want = low == 0 ? 0 : (key & ~0xFF) | (!named && low >= 'a' && low <= 'z' ? low - 32 : low);
  Fuzz_require(Decode_shortcut(encoded) == want, "the text of a key code decodes to another code");
  return 0;
}
