// File access for the formats: buffered byte reading and writing through
// 64000-byte buffers, single-request reads, atomic creation of saved files,
// file paths of the current page.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include "core/file_output.h"
#include "core/state.h"

enum { FILE_BUFFER_SIZE = 64000 };

// ---------------------------------------------------------------- paths
// Main_page.Directory, a "/" unless it already ends with one, then
// Main_page.File_name, into `out` (truncated to `size`).  In the saving form
// a final "?" of File_name is first replaced, in File_name itself, by the
// letter Main_page.Width selects (I, Q, F, N, O; lower case after a lower-case letter).
void Build_file_path(char* out, int size, bool saving_form);
// Opens `path` for reading in byte mode; every loader and test opens its
// input through this.  While Memory_input.Data is set, every open gives a
// stream over that buffer instead (fuzzing and in-memory tests need no file).
FILE* Open_input(const char* path);
struct Memory_input_record {
  const byte* Data;  // null: open real files
  size_t Size;
};
extern Memory_input_record Memory_input;
// Where the loader stopped reading the file it last opened through
// Open_input, in bytes from its start; -1 while it is open or unknown.
extern int64_t Input_stop_offset;
// The system error (errno) of the last failed open for reading or of the
// first failed call of the last save; 0 when none.
extern int File_errno;

// What went wrong, for the error window and standard error.
enum File_failure_kind {
  FAILURE_UNKNOWN_FORMAT,  // "not a picture in any known format"
  FAILURE_DAMAGED,         // "damaged at or after byte N", N = Input_stop_offset
  FAILURE_UNSUPPORTED,     // "damaged or of an unsupported kind": its format's test passed
  FAILURE_MEMORY,          // "too large for the memory"
  FAILURE_READ,            // "cannot read: ..." from the system error
  FAILURE_WRITE,           // "cannot write: no space left", "permission denied",
                           // "read-only file system", "directory gone", ...
};
// The reason text of a failure; `error_number` (an errno value) explains
// FAILURE_READ and FAILURE_WRITE.
std::string File_failure_reason(int kind, int error_number);

// The file can be opened for reading.
bool File_exists(const char* path);
// Size of an open file in bytes (-1 when it cannot be told); the position is kept.
int64_t File_size(FILE* file);

// ---------------------------------------------------------------- single requests
// Reads exactly `count` bytes in one request; false when fewer came.
bool Read_block(FILE* file, void* data, size_t count);
// Writes `count` bytes in one request; a short write sets File_error 1
// (and is the open output's failure, Replacement_error).
bool Write_block(FILE* file, const void* data, size_t count);
// Little-endian 16-bit value from two bytes.
inline int Get_le16(const byte* p) { return p[0] | (p[1] << 8); }
inline void Put_le16(byte* p, int v) {
  p[0] = (byte)v;
  p[1] = (byte)(v >> 8);
}

// ---------------------------------------------------------------- declared sizes
// A header may promise a picture far larger than its file could describe;
// loaders bound what the data can give before anything is allocated.
//
// Bytes from the file's position to its end (0 when that cannot be told).
int64_t Bytes_left(FILE* file, int64_t file_size);
// The most a stream of `bytes` bytes gives when each `packet` bytes give at
// most `yield` (a packet cut short counted whole).
int64_t Most_from_packets(int64_t bytes, int64_t packet, int64_t yield);
// The most pixels `bytes` of raw rows of `row_bytes` bytes and `width`
// pixels can give, in whole rows.  A file cut short to a sixteenth of its
// rows still counts, so that what it holds loads as damage.
int64_t Most_from_rows(int64_t bytes, int64_t row_bytes, int64_t width);
// A width x height picture can come from data that gives at most `most`
// pixels; otherwise File_error 1 and false.
bool Picture_fits(int64_t width, int64_t height, int64_t most);

// ---------------------------------------------------------------- File_reader
// One 64000-byte buffer and a position; created right before a loader reads
// its pixel data and released when it ends.  Process-wide: one load at a time.
struct File_reader_state {
  FILE* File;
  byte* Buffer;
  int Position;  // next byte in Buffer
  int Filled;    // bytes in Buffer
};
extern File_reader_state File_reader;

// Creates the reader for `file`, empty with its position at the end; false
// (and File_error 1) when the buffer cannot be allocated.
bool Open_reader(FILE* file);
// Next byte; refills with one request per 64000 bytes.  A request that
// returns nothing sets File_error 2 and returns 0.
byte Read_byte();
// Releases the reader's buffer.
void Close_reader();

// ---------------------------------------------------------------- File_writer
struct File_writer_state {
  FILE* File;
  byte* Buffer;
  int Filled;
};
extern File_writer_state File_writer;

// Creates the writer for `file`; false (and File_error 1) without memory.
bool Open_writer(FILE* file);
// Appends a byte; a full buffer is written in one request.  A write that
// does not store all bytes sets File_error 1 (later bytes are then dropped).
void Write_byte(byte value);
// Writes what is left and releases the buffer.
void Flush_writer();

// ---------------------------------------------------------------- atomic output
// Saving never destroys the old file: the saver writes a temporary file in
// the target's directory (Begin_replacement), and the temporary replaces the
// target only when the save succeeded.  Failures are noted for the user
// (Note_write_failure).
//
// Creates the temporary file for `path`; null (and File_error 1) on failure,
// a file the user may not write included.
FILE* Begin_output(const char* path);
// Closes the file from Begin_output.  When File_error is 0 and the close
// succeeded, the temporary is renamed over `path` (after
// Upper_hooks.Keep_old_file, when set and the target exists: false from it
// abandons the save with File_error 1); otherwise the temporary is removed,
// File_error becomes (or stays) non-zero and the target is left exactly as
// it was.
void End_output(FILE* file);

// ---------------------------------------------------------------- plain pictures
// For the formats that are a fixed header and then one byte a pixel.
//
// File_error 0 when `path` opens and its first `size` bytes pass
// `header_ok`, else 1.
void Test_header(const char* path, size_t size, bool (*header_ok)(const byte* header));
// Fills `data` with `count` bytes from the reader; false (File_error 2) when
// the file ends first.
bool Read_bytes(byte* data, int count);
// Reads rows of `width` bytes from the reader into Pixel_sink, stopping
// where the file ends (File_error 2).
void Read_pixel_rows(int width, int height);
// Saves `header` and then Pixel_source's Main_page.Width x Main_page.Height
// pixels, row by row, through Begin_output / End_output.
void Save_header_and_pixels(const char* path, const byte* header, size_t size);
