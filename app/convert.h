// Conversion from the command line, without a window:
//   vemra --convert [--format NAME] [--dither none|fs] [--reduction best|classic] IN OUT
//   vemra --convert --format NAME [-j N] [-r] [--dither ...] [--reduction ...] IN... DIRECTORY
// Each input is loaded through Load_picture_file (detection in table order,
// true colour reduced to 256 colours as the two options say) and saved
// atomically through Save_picture_file in the format OUT's extension names,
// or NAME (a Format_table name).  An input that is a directory stands for
// the picture files in it, and with -r for those of its subfolders too,
// which go into the same subfolders of DIRECTORY.  Several files are
// converted by N worker processes (by default one per processor).
#pragma once
#include <string>

// Runs the command; argv[0] is the option "--convert" itself.  Returns the
// exit status: 0 every input converted, 2 an input was damaged but what it
// held was saved, 1 a failure (each failure and damage gets one line on
// standard error).
int Convert_command(int argc, char** argv);

// The format number whose extension patterns match the extension of the
// file name in `path` (case ignored, "?" matches a letter); 0 for none.
int Format_for_extension(const std::string& path);
// The format number whose Name is `name` (case ignored); 0 for none.
int Format_named(const std::string& name);

// Converts one file into `format`: 0, 1 or 2 as above; on failure or damage
// `reason` says why.  Needs the state Convert_command sets up (headless
// platform, default settings, quiet notices).
int Convert_file(const std::string& input, const std::string& output, int format, std::string* reason);
