// The file selector: the modal window through which every load and save
// chooses a file.  It lists one directory (directories first, then the files
// of the chosen format), moves through places and directories, takes a typed
// name, deletes files and empty directories, edits the comment of formats
// that carry one, and previews the highlighted file through Preview_sink.
#pragma once
#include "files/file_selector.h"

// ---------------------------------------------------------------- the window
extern bool File_selector_open;
// Runs the selector.  True when a file was confirmed: File_name holds the
// name, Directory the selector's directory and, in save mode, File_format
// the filter's format.  In save mode the name offered is the page's own
// (its extension following the filter), highlighted when listed, until the
// user highlights or types another; entering a directory keeps it.  Comment holds the comment as edited (save mode) or
// as last previewed; on Cancel it gets its old value back.
bool Run_file_selector(bool save_mode, bool brush);
// The same for the palette editor's palette files, titled "Load palette" and
// "Save palette"; previews do not change the page's format, and saving
// offers only the palette formats.
bool Run_palette_selector(bool save_mode);
// Save mode for the cycling window's animation: "Save animation", GIF alone.
bool Run_animation_selector();
