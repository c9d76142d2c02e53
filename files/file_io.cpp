/*
 * Carries bytes between picture files and the format code through one shared read buffer and one
 * shared write buffer. A buffered load calls Open_input, Open_reader, then Read_byte; a buffered
 * save runs Begin_output, Open_writer, Write_byte, Flush_writer and End_output in that order.
 * Failures gather in the global File_error, which End_output passes on as the verdict on the new
 * file. Input_stop_offset remembers where a load ended, so that File_failure_reason can name the
 * place.
 */
#include "files/file_io.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/format.h"
#include "platform/files.h"
#include "display/hooks.h"

File_reader_state File_reader = {nullptr, nullptr, 0, 0};
File_writer_state File_writer = {nullptr, nullptr, 0};
int File_errno = 0;
int64_t Input_stop_offset = -1;

// The first system error of a save is the one that explains it.
static void Note_errno() {
  if (File_errno == 0) File_errno = errno;
}

// ---------------------------------------------------------------- paths
static char Letter_for_width(int width, bool lower) {
  // Each bound is inclusive: 320 gives I, 321 gives Q, and anything above 800 gives O.
  char c = width <= 320 ? 'I' : width <= 360 ? 'Q' : width <= 640 ? 'F' : width <= 800 ? 'N' : 'O';
  return lower ? (char)(c - 'A' + 'a') : c;
}

// The saving form rewrites Main_page.File_name itself, not just the built path, so a later call no
// longer finds the '?'. With a width of 640, "pic?" becomes "picf".
void Build_file_path(char* out, int size, bool saving_form) {
  if (size <= 0) return;
  if (saving_form) {
    char* name = Main_page.File_name;
    size_t n = strlen(name);
    if (n > 0 && name[n - 1] == '?') {
      // The letter follows the case of the last letter before it.
      bool lower = false;
      // The test lowers i before the body runs, so the search begins just before the '?'. A name
      // without letters gets an upper-case one.
      for (size_t i = n - 1; i-- > 0;) {
        char c = name[i];
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
          lower = c >= 'a';
          break;
        }
      }
      name[n - 1] = Letter_for_width(Main_page.Width, lower);
    }
  }
  std::string path = Main_page.Directory;
  if (!path.empty() && path.back() != '/') path += '/';
  path += Main_page.File_name;
  Copy_text(out, path.c_str(), size);
}

Memory_input_record Memory_input = {nullptr, 0};

// A real input file goes through a buffered stream over an unbuffered one
// (a 64 KiB request at a time), so that where the loader stopped reading is
// known when it closes the file: the close asks the outer stream, whose
// buffer glibc keeps until the cookie's close has run.
enum { INPUT_BUFFER_SIZE = 65536 };
struct Counted_input {
  FILE* Inner;
  FILE* Outer;
};
// A short count is no error here: 0 tells the outer stream that the file has ended, and -1 is kept
// for real read errors.
static ssize_t Counted_read(void* cookie, char* data, size_t size) {
  FILE* inner = ((Counted_input*)cookie)->Inner;
  size_t got = fread(data, 1, size, inner);
  return ferror(inner) ? -1 : (ssize_t)got;
}
static int Counted_seek(void* cookie, off64_t* offset, int whence) {
  FILE* f = ((Counted_input*)cookie)->Inner;
  if (fseeko(f, (off_t)*offset, whence) != 0) return -1;
  *offset = ftello(f);
  return 0;
}
static int Counted_close(void* cookie) {
  Counted_input* input = (Counted_input*)cookie;
  // Inner may be a whole buffer ahead. After a loader takes 100 bytes of a large file, Outer
  // stands at 100 and Inner at 65536.
  Input_stop_offset = input->Outer ? ftello(input->Outer) : ftello(input->Inner);
  int result = fclose(input->Inner);
  free(input);
  return result;
}

FILE* Open_input(const char* path) {
  Input_stop_offset = -1;
  // Memory input takes precedence over the path. It bypasses Counted_close, so Input_stop_offset
  // stays -1.
  if (Memory_input.Data) return fmemopen((void*)Memory_input.Data, Memory_input.Size, "rb");
  FILE* inner = Open_for_reading(path);
  if (!inner) {
    File_errno = errno;
    return nullptr;
  }
  Counted_input* input = (Counted_input*)malloc(sizeof(Counted_input));
  // Without the cookie the plain stream still serves the load; only the stop offset remains
  // unknown. The same holds when fopencookie fails below.
  if (!input) return inner;
  *input = {inner, nullptr};
  cookie_io_functions_t io = {Counted_read, nullptr, Counted_seek, Counted_close};
  FILE* f = fopencookie(input, "rb", io);
  if (!f) {
    free(input);
    return inner;
  }
  // Both setvbuf calls must come before the first read on their streams.
  setvbuf(inner, nullptr, _IONBF, 0);
  setvbuf(f, nullptr, _IOFBF, INPUT_BUFFER_SIZE);
  input->Outer = f;
  return f;
}

// Goes through Open_input, so it changes Input_stop_offset, and a failed open sets File_errno.
bool File_exists(const char* path) {
  FILE* f = Open_input(path);
  if (!f) return false;
  fclose(f);
  return true;
}

int64_t File_size(FILE* file) {
  long here = ftell(file);
  if (here < 0 || fseek(file, 0, SEEK_END) != 0) return -1;
  long end = ftell(file);
  fseek(file, here, SEEK_SET);
  return end;
}

// ---------------------------------------------------------------- single requests
bool Read_block(FILE* file, void* data, size_t count) { return count == 0 || fread(data, 1, count, file) == count; }

// File_errno keeps the first error of the save, while Replacement_error is given the error of this
// write.
bool Write_block(FILE* file, const void* data, size_t count) {
  if (count == 0 || fwrite(data, 1, count, file) == count) return true;
  Note_errno();
  Replacement_error(errno);
  File_error = 1;
  return false;
}

// ---------------------------------------------------------------- declared sizes
// How much shorter than its rows a file may be and still count as cut short.
enum { CUT_SHORT_FACTOR = 16 };

// An unknown size of -1 from File_size also yields 0, as no valid position lies below it.
int64_t Bytes_left(FILE* file, int64_t file_size) {
  long here = ftell(file);
  return here < 0 || file_size <= here ? 0 : file_size - here;
}

// a * b, held at INT64_MAX instead of overflowing (both non-negative).
static int64_t Held_product(int64_t a, int64_t b) {
  if (a <= 0 || b <= 0) return 0;
  return a > INT64_MAX / b ? INT64_MAX : a * b;
}

// A started packet counts as a full one: 10 bytes in packets of 4 yielding 128 pixels make 3
// packets, hence at most 384.
int64_t Most_from_packets(int64_t bytes, int64_t packet, int64_t yield) {
  if (bytes <= 0 || packet <= 0) return 0;
  return Held_product(bytes / packet + (bytes % packet != 0), yield);
}

int64_t Most_from_rows(int64_t bytes, int64_t row_bytes, int64_t width) {
  // Whole rows only: a part of one row must not let a single row of
  // gigabytes through.
  if (row_bytes <= 0) return 0;
  // Multiplying before dividing keeps the allowance for short files. With rows of 300 bytes and a
  // width of 200, 100 bytes allow 1600 / 300 = 5 rows, or 1000 pixels, but 10 bytes allow none.
  return Held_product(Held_product(bytes, CUT_SHORT_FACTOR) / row_bytes, width);
}

bool Picture_fits(int64_t width, int64_t height, int64_t most) {
  // The signs are tested first because Held_product turns a negative size into 0, which would pass
  // as fitting.
  if (width >= 0 && height >= 0 && Held_product(width, height) <= most) return true;
  Refuse_load("declared size %lld x %lld larger than the data", (long long)width, (long long)height);
  return false;
}

// ---------------------------------------------------------------- File_reader
bool Open_reader(FILE* file) {
  Close_reader();
  File_reader.Buffer = (byte*)malloc(FILE_BUFFER_SIZE);
  if (!File_reader.Buffer) {
    File_error = 1;
    return false;
  }
  File_reader.File = file;
  File_reader.Position = 0;
  File_reader.Filled = 0;
  return true;
}

// A returned 0 may be data or the end of the file; only File_error tells them apart. Refilling
// reads ahead, so the stream's own position is usually past the last byte handed out.
byte Read_byte() {
  if (File_reader.Position >= File_reader.Filled) {
    size_t got = File_reader.Buffer ? fread(File_reader.Buffer, 1, FILE_BUFFER_SIZE, File_reader.File) : 0;
    File_reader.Position = 0;
    File_reader.Filled = (int)got;
    if (got == 0) {
      File_error = 2;
      return 0;
    }
  }
  return File_reader.Buffer[File_reader.Position++];
}

void Close_reader() {
  free(File_reader.Buffer);
  File_reader.Buffer = nullptr;
  File_reader.File = nullptr;
  File_reader.Position = File_reader.Filled = 0;
}

// ---------------------------------------------------------------- File_writer
bool Open_writer(FILE* file) {
  free(File_writer.Buffer);
  File_writer.Buffer = (byte*)malloc(FILE_BUFFER_SIZE);
  File_writer.File = file;
  File_writer.Filled = 0;
  if (!File_writer.Buffer) {
    File_error = 1;
    return false;
  }
  return true;
}

static void Drain_writer() {
  // After an error the bytes are dropped but Filled still returns to 0, so callers may go on
  // writing without overrunning the buffer.
  if (File_writer.Filled > 0 && File_error == 0) Write_block(File_writer.File, File_writer.Buffer, File_writer.Filled);
  File_writer.Filled = 0;
}

void Write_byte(byte value) {
  if (!File_writer.Buffer) return;
  File_writer.Buffer[File_writer.Filled++] = value;
  if (File_writer.Filled == FILE_BUFFER_SIZE) Drain_writer();
}

// Must run before End_output, or the last partly filled buffer never reaches the file.
void Flush_writer() {
  if (File_writer.Buffer) Drain_writer();
  free(File_writer.Buffer);
  File_writer.Buffer = nullptr;
  File_writer.File = nullptr;
  File_writer.Filled = 0;
}

// ---------------------------------------------------------------- atomic output
FILE* Begin_output(const char* path) {
  // Cleared so that Note_errno can catch this save's first error. File_error is left alone: the
  // caller resets it beforehand, as Save_header_and_pixels does.
  File_errno = 0;
  FILE* f = Begin_replacement(path);
  if (!f) {
    File_errno = Last_write_error();
    File_error = 1;
  }
  return f;
}

void End_output(FILE* file) {
  if (!file) return;
  if (!End_replacement(file, File_error == 0, Upper_hooks.Keep_old_file)) {
    File_error = 1;
    if (File_errno == 0) File_errno = Last_write_error();
  }
}

// ---------------------------------------------------------------- plain pictures
void Test_header(const char* path, size_t size, bool (*header_ok)(const byte* header)) {
  // Failure is assumed until the header has been read in full and accepted, so a missing, short or
  // foreign file all leave 1.
  File_error = 1;
  FILE* f = Open_input(path);
  if (!f) return;
  std::vector<byte> h(size);
  if (Read_block(f, h.data(), size) && header_ok(h.data())) File_error = 0;
  fclose(f);
}

// A File_error already set on entry also stops it, after one byte.
bool Read_bytes(byte* data, int count) {
  for (int i = 0; i < count; i++) {
    data[i] = Read_byte();
    if (File_error != 0) return false;
  }
  return true;
}

void Read_pixel_rows(int width, int height) {
  std::vector<byte> row(width);
  // A row reaches Pixel_sink only once it is complete, so a file cut in mid-row delivers just the
  // rows above.
  for (int y = 0; y < height && Read_bytes(row.data(), width); y++)
    for (int x = 0; x < width; x++) Pixel_sink(x, y, row[x]);
}

void Save_header_and_pixels(const char* path, const byte* header, size_t size) {
  const int width = Main_page.Width, height = Main_page.Height;
  File_error = 0;
  FILE* f = Begin_output(path);
  if (!f) return;
  // The header goes straight to the stream, ahead of any buffered pixel. If either step fails
  // there is nothing to flush, but End_output must still finish the replacement.
  if (Write_block(f, header, size) && Open_writer(f)) {
    for (int y = 0; y < height && File_error == 0; y++)
      for (int x = 0; x < width; x++) Write_byte(Pixel_source(x, y));
    Flush_writer();
  }
  End_output(f);
}

// ---------------------------------------------------------------- reasons
std::string File_failure_reason(int kind, int error_number) {
  switch (kind) {
    case FAILURE_UNKNOWN_FORMAT: return "not a picture in any known format";
    case FAILURE_DAMAGED:
      if (Input_stop_offset < 0) return "damaged";
      return "damaged at or after byte " + std::to_string((long long)Input_stop_offset);
    case FAILURE_UNSUPPORTED: return "damaged or of an unsupported kind";
    case FAILURE_MEMORY: return "too large for the memory";
    default: break;
  }
  std::string reason = kind == FAILURE_WRITE ? "cannot write" : "cannot read";
  switch (error_number) {
    case 0: return reason;
    // This text stands alone, without the "cannot read" or "cannot write" in front.
    case NOT_A_REGULAR_FILE: return Reason_text(error_number);
    case ENOSPC:
    case EDQUOT: return reason + ": no space left";
    case EACCES:
    case EPERM: return reason + ": permission denied";
    case EROFS: return reason + ": read-only file system";
    case ENOENT:
    // A save creates its file, so a missing path then points to the directory rather than the
    // file.
    case ENOTDIR: return reason + (kind == FAILURE_WRITE ? ": directory gone" : ": no such file");
    default: break;
  }
  return reason + ": " + Reason_text(error_number);
}
