// The program's version, set once in the build (the project's version) and
// shown by --version, the credits and statistics windows; the package and
// the AppStream release take the same.
#pragma once

extern const char Program_version[];
