// Routines of the layers above that the core must call: the shortcut file
// is read and written together with the settings file, but belongs to the
// menu bar's layer.  Filled at start-up (Install_hooks); until then they do
// nothing.
#pragma once

struct Core_hooks_record {
  void (*Load_shortcuts)();
  bool (*Save_shortcuts)();  // false when the file could not be written
};
extern Core_hooks_record Core_hooks;
