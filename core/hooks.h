// The calls that run against the layers from the core: the shortcut file
// is read and written together with the settings file, but belongs to the
// menu bar's layer (gui/).  Filled at start-up (Install_hooks); until then
// they do nothing.
#pragma once

struct Core_hooks_record {
  // Reads the shortcut file after the settings file.
  void (*Load_shortcuts)();
  // Writes it with the settings; false when the file could not be written.
  bool (*Save_shortcuts)();
};
extern Core_hooks_record Core_hooks;
