// Virtual-key numbers and the modifier bits of a key code.  The numbering is
// the one the shortcut file stores (letters and digits are their upper-case
// characters, 'A' to 'Z' and '0' to '9'); both backends deliver it.
#pragma once

enum Virtual_key {
  KEY_BACKSPACE = 8,
  KEY_TAB = 9,
  KEY_ENTER = 13,  // Return and keypad Enter
  KEY_SHIFT_KEY = 16,
  KEY_CTRL_KEY = 17,
  KEY_ALT_KEY = 18,
  KEY_ESC = 27,
  KEY_SPACE = 32,
  KEY_PAGE_UP = 33,
  KEY_PAGE_DOWN = 34,
  KEY_END = 35,
  KEY_HOME = 36,
  KEY_LEFT = 37,
  KEY_UP = 38,
  KEY_RIGHT = 39,
  KEY_DOWN = 40,
  KEY_INSERT = 45,
  KEY_DELETE = 46,
  KEY_PAD_0 = 96,
  KEY_PAD_1,
  KEY_PAD_2,
  KEY_PAD_3,
  KEY_PAD_4,
  KEY_PAD_5,
  KEY_PAD_6,
  KEY_PAD_7,
  KEY_PAD_8,
  KEY_PAD_9,
  KEY_PAD_MULTIPLY = 106,
  KEY_PAD_PLUS = 107,
  KEY_PAD_MINUS = 109,
  KEY_PAD_POINT = 110,
  KEY_PAD_DIVIDE = 111,
  KEY_F1 = 112,
  KEY_F2,
  KEY_F3,
  KEY_F4,
  KEY_F5,
  KEY_F6,
  KEY_F7,
  KEY_F8,
  KEY_F9,
  KEY_F10,
  KEY_F11,
  KEY_F12,
  KEY_SEMICOLON = 186,
  KEY_EQUALS = 187,
  KEY_COMMA = 188,
  KEY_MINUS = 189,
  KEY_PERIOD = 190,
  KEY_SLASH = 191,
  KEY_GRAVE = 192,
  KEY_OPEN_BRACKET = 219,
  KEY_BACKSLASH = 220,
  KEY_CLOSE_BRACKET = 221,
  KEY_APOSTROPHE = 0xFD,  // 222 is stored as 0xFD
};
static_assert(KEY_PAD_9 == 105 && KEY_F12 == 123, "keypad and function keys run in sequence");

// Added to the virtual-key number in a key code.
enum Key_code_bits {
  KEY_SHIFT = 0x100,
  KEY_CTRL = 0x200,
  KEY_ALT = 0x400,
  KEY_RELEASE = 0x10000,
};

// The character the keyboard layout in use puts on each key, by virtual-key
// number, for the punctuation keys, whose numbers are those of their places
// on a US keyboard ("+" on the key of "]" in a German layout); 0 where the
// backend does not know it (the US key cap is shown).  The backend fills it
// when the window opens and when the layout changes.
extern int Layout_key_character[256];
