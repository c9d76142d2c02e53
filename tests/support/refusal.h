// Checks that a loader refuses a file whose header promises more than the
// file holds before it allocates anything.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/state.h"

typedef void (*File_loader)(FILE* file, int64_t file_size);

// Loads `file` from memory through `load` into the picture, into the brush
// and as a file selector preview.  Success when each load gives File_error 1
// and none reached Prepare_picture: the page, its backups and the brush are
// the buffers they were, and the preview was never set up.
testing::AssertionResult Refused_before_allocating(File_loader load, const std::vector<byte>& file);
// Loads `file` from memory through `load` into the picture; File_error.
int Load_from_memory(File_loader load, std::vector<byte> file);
