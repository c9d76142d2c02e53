#include "files/formats/png.h"

#include "files/file_io.h"
#include "files/format.h"

void Test_png(const char*) { File_error = 1; }
void Load_png(const char*) { File_error = 1; }
void Save_png(const char*) { File_error = 1; }
void Load_png_file(FILE*, int64_t) { File_error = 1; }
