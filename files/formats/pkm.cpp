#include "files/formats/pkm.h"

#include "files/file_io.h"
#include "files/format.h"

void Test_pkm(const char*) { File_error = 1; }
void Load_pkm(const char*) { File_error = 1; }
void Save_pkm(const char*) { File_error = 1; }
void Load_pkm_file(FILE*, int64_t) { File_error = 1; }
