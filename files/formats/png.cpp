#include "files/formats/png.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <png.h>

#include "core/settings.h"
#include "core/state.h"
#include "files/file_io.h"
#include "files/format.h"

// libpng reports errors by jumping back to the point set with setjmp; the
// handler keeps its words as the refusal's and jumps at once instead of
// printing first.  Warnings are dropped.
static char Png_message[128];
static void Png_error(png_structp png, png_const_charp message) {
  snprintf(Png_message, sizeof Png_message, "%s", message ? message : "unknown error");
  Refuse_load("damaged (%s)", Png_message);
  png_longjmp(png, 1);
}
static void Png_warning(png_structp, png_const_charp) {}

void Test_png(const char* path) {
  File_error = 1;
  FILE* f = Open_input(path);
  if (!f) return;
  png_byte signature[4];
  if (Read_block(f, signature, 4) && png_sig_cmp(signature, 0, 4) == 0) File_error = 0;
  fclose(f);
}

// ---------------------------------------------------------------- loading
// Kept outside the routine that calls setjmp, so nothing it needs after a
// jump lives in a local variable.
static struct {
  png_structp Png;
  png_infop Info;
  png_bytep Pixels;
  png_bytepp Rows;
  bool Delivering;  // the picture was prepared: an error now is damage
} Reading;

static void End_reading() {
  if (Reading.Png) png_destroy_read_struct(&Reading.Png, Reading.Info ? &Reading.Info : nullptr, nullptr);
  free(Reading.Rows);
  free(Reading.Pixels);
  Reading.Png = nullptr;
  Reading.Info = nullptr;
  Reading.Rows = nullptr;
  Reading.Pixels = nullptr;
  Reading.Delivering = false;
}

// Deflate gives at most 1032 bytes for one byte of its stream (a 258-byte
// match in two bits); the rows need a filter byte and their packed samples.
static bool Data_can_fill(int64_t remaining, png_uint_32 width, png_uint_32 height, int bits_per_pixel) {
  int64_t row_bytes = 1 + ((int64_t)width * bits_per_pixel + 7) / 8;
  int64_t most = (remaining + 1) * 1032;
  return row_bytes <= most && (int64_t)height <= most / row_bytes;
}

// Sends row `y` of `width` decoded pixels to the current sink.
static void Deliver_row(const png_byte* row, png_uint_32 width, png_uint_32 y, bool true_color) {
  if (true_color) {
    for (png_uint_32 x = 0; x < width; x++, row += 3) Rgb_sink((int)x, (int)y, row[0], row[1], row[2]);
  } else {
    for (png_uint_32 x = 0; x < width; x++) Pixel_sink((int)x, (int)y, row[x]);
  }
}

void Load_png_file(FILE* f, int64_t file_size) {
  File_error = 1;
  End_reading();
  Reading.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Png_error, Png_warning);
  if (!Reading.Png) return;
  Reading.Info = png_create_info_struct(Reading.Png);
  if (!Reading.Info) {
    End_reading();
    return;
  }
  if (setjmp(png_jmpbuf(Reading.Png))) {
    // Rows read before the error stay where they went.
    File_error = Reading.Delivering ? 2 : 1;
    if (Reading.Delivering) File_problem = Png_message;
    End_reading();
    return;
  }
  png_structp png = Reading.Png;
  png_infop info = Reading.Info;
  png_init_io(png, f);
  png_set_sig_bytes(png, 0);
  // The ancillary chunks but transparency change nothing here, and libpng
  // would hold each one whole: a length in a damaged file made it ask for
  // gigabytes.  Passed over, they cost nothing.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_read_info(png, info);
  png_uint_32 width, height;
  int bit_depth, color_type, interlace;
  png_get_IHDR(png, info, &width, &height, &bit_depth, &color_type, &interlace, nullptr, nullptr);
  const int bits_per_pixel = bit_depth * png_get_channels(png, info);
  // Palette and grey pictures arrive as one byte per pixel holding the index
  // or the grey level (0 to 2^depth - 1, which the grey ramp below shows):
  // no inversion, no filler, transparency ignored.  Truecolour arrives as
  // red, green, blue with any alpha dropped.  16-bit samples keep their
  // high byte.
  bool true_color = (color_type & PNG_COLOR_MASK_COLOR) && color_type != PNG_COLOR_TYPE_PALETTE;
  bool grey = !(color_type & PNG_COLOR_MASK_COLOR);
  if (bit_depth == 16) png_set_strip_16(png);
  if (bit_depth < 8) png_set_packing(png);
  if (color_type & PNG_COLOR_MASK_ALPHA) png_set_strip_alpha(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);

  size_t row_bytes = png_get_rowbytes(png, info);
  size_t pixel_bytes = true_color ? 3 : 1;
  if (width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff ||
      row_bytes != (size_t)width * pixel_bytes) {
    Refuse_load("damaged header field: size %u x %u", (unsigned)width, (unsigned)height);
    End_reading();
    return;
  }
  // A header that announces more rows than the rest of the file can
  // inflate to is refused before anything is allocated.
  const int64_t position = ftell(f);
  if (file_size >= 0 && position >= 0 && !Data_can_fill(file_size - position, width, height, bits_per_pixel)) {
    Refuse_load("declared size %u x %u larger than the data", (unsigned)width, (unsigned)height);
    End_reading();
    return;
  }

  File_screen_width = (int32_t)width;
  File_screen_height = (int32_t)height;
  Prepare_picture((int)width, (int)height, file_size, FORMAT_PNG | (true_color ? TRUE_COLOR : 0));
  if (File_error != 0) {
    End_reading();
    return;
  }
  // Only now: a refused page must keep the size that matches its pixels.
  Main_page.Width = (int32_t)width;
  Main_page.Height = (int32_t)height;
  png_colorp colors;
  int color_count;
  if (!true_color && png_get_PLTE(png, info, &colors, &color_count) && color_count > 0) {
    Clear_palette_if_set();
    if (color_count > 256) color_count = 256;
    for (int i = 0; i < color_count; i++) {
      Main_page.Palette[i].R = colors[i].red;
      Main_page.Palette[i].G = colors[i].green;
      Main_page.Palette[i].B = colors[i].blue;
    }
    Show_loaded_palette();
  } else if (grey) {
    // A grey file has no palette: its levels index a ramp from black to white.
    Clear_palette_if_set();
    const int levels = 1 << (bit_depth > 8 ? 8 : bit_depth);
    for (int i = 0; i < levels; i++) {
      byte v = (byte)(i * 255 / (levels - 1));
      Main_page.Palette[i] = {v, v, v};
    }
    Show_loaded_palette();
  }
  // The entry of lowest alpha is the transparent colour, when it is below 255.
  png_bytep alpha;
  int alpha_count;
  if (color_type == PNG_COLOR_TYPE_PALETTE && png_get_tRNS(png, info, &alpha, &alpha_count, nullptr) &&
      alpha_count > 0) {
    int lowest = 0;
    for (int i = 1; i < alpha_count && i < 256; i++)
      if (alpha[i] < alpha[lowest]) lowest = i;
    if (alpha[lowest] < 255) Set_loaded_transparent(lowest);
  }
  Reading.Delivering = true;
  Reading.Rows = (png_bytepp)malloc(sizeof(png_bytep) * (size_t)height);
  if (!Reading.Rows) png_error(png, "no memory");
  if (!true_color && Pixel_sink == Picture_sink && Main_page.Pixels) {
    // The plain page sink: libpng writes the rows into the page itself (the
    // interlace passes merge there as in any row buffer).
    for (png_uint_32 y = 0; y < height; y++) Reading.Rows[y] = Main_page.Pixels + (size_t)y * width;
    png_read_image(png, Reading.Rows);
  } else if (interlace == PNG_INTERLACE_NONE) {
    // Previews, the brush and truecolour take every pixel through their
    // sink, from one row at a time.
    Reading.Pixels = (png_bytep)malloc(row_bytes);
    if (!Reading.Pixels) png_error(png, "no memory");
    for (png_uint_32 y = 0; y < height; y++) {
      png_read_row(png, Reading.Pixels, nullptr);
      Deliver_row(Reading.Pixels, width, y, true_color);
    }
  } else {
    // The passes are merged in a whole picture before it is sent.
    int64_t total = (int64_t)row_bytes * height;
    if (!Can_hold_temporary(total)) png_error(png, "no memory");
    Reading.Pixels = (png_bytep)malloc((size_t)total);
    if (!Reading.Pixels) png_error(png, "no memory");
    for (png_uint_32 y = 0; y < height; y++) Reading.Rows[y] = Reading.Pixels + (size_t)y * row_bytes;
    png_read_image(png, Reading.Rows);
    for (png_uint_32 y = 0; y < height; y++) Deliver_row(Reading.Rows[y], width, y, true_color);
  }
  png_read_end(png, nullptr);
  End_reading();
  File_error = 0;
}

void Load_png(const char* path) {
  File_error = 1;
  FILE* f = Open_input(path);
  if (!f) return;
  Load_png_file(f, File_size(f));
  fclose(f);
}

// ---------------------------------------------------------------- saving
static struct {
  png_structp Png;
  png_infop Info;
  png_bytep Row;
} Writing;

static void End_writing() {
  if (Writing.Png) png_destroy_write_struct(&Writing.Png, Writing.Info ? &Writing.Info : nullptr);
  free(Writing.Row);
  Writing.Png = nullptr;
  Writing.Info = nullptr;
  Writing.Row = nullptr;
}

// How a palette picture is written: PLTE entries 0..Entries-1 at Depth
// bits a pixel, and the transparent index (-1 none) as tRNS.
struct Png_palette_form {
  int Entries, Depth, Transparent;
};

// Writes the open file, rows from `row` (palette indexes when `colors` is
// set, one byte each, packed to form->Depth; else red, green, blue
// triplets); File_error 1 on any libpng error.
static void Write_png(FILE* f, int width, int height, const png_color* colors, const Png_palette_form* form,
                      const char* comment, void (*row)(int y, png_bytep out, void* context), void* context) {
  End_writing();
  if (width < 1 || height < 1) {
    File_error = 1;
    return;
  }
  Writing.Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Png_error, Png_warning);
  if (Writing.Png) Writing.Info = png_create_info_struct(Writing.Png);
  Writing.Row = (png_bytep)malloc((size_t)width * (colors ? 1 : 3));
  if (!Writing.Png || !Writing.Info || !Writing.Row) {
    End_writing();
    File_error = 1;
    return;
  }
  if (setjmp(png_jmpbuf(Writing.Png))) {
    End_writing();
    File_error = 1;
    return;
  }
  png_structp png = Writing.Png;
  png_infop info = Writing.Info;
  png_init_io(png, f);
  const int depth = colors ? form->Depth : 8;
  png_set_IHDR(png, info, (png_uint_32)width, (png_uint_32)height, depth,
               colors ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_byte alpha[256];
  if (colors) {
    png_set_PLTE(png, info, colors, form->Entries);
    if (form->Transparent >= 0 && form->Transparent < form->Entries) {
      memset(alpha, 255, sizeof alpha);
      alpha[form->Transparent] = 0;
      png_set_tRNS(png, info, alpha, form->Transparent + 1, nullptr);
    }
  }
  char text_buffer[COMMENT_SIZE];
  Copy_text(text_buffer, comment ? comment : "", COMMENT_SIZE);
  char key[] = "comments";
  png_text text;
  memset(&text, 0, sizeof(text));
  if (text_buffer[0]) {
    text.compression = PNG_TEXT_COMPRESSION_NONE;
    text.key = key;
    text.text = text_buffer;
    text.text_length = strlen(text_buffer);
    png_set_text(png, info, &text, 1);
  }
  png_write_info(png, info);
  // Rows are handed over a byte a pixel; libpng packs them to the depth.
  if (depth < 8) png_set_packing(png);
  for (int y = 0; y < height; y++) {
    row(y, Writing.Row, context);
    png_write_row(png, Writing.Row);
  }
  png_write_end(png, info);
  End_writing();
}

static void Palette_colors(const Rgb* palette, png_color colors[256]) {
  for (int i = 0; i < 256; i++) {
    colors[i].red = palette[i].R;
    colors[i].green = palette[i].G;
    colors[i].blue = palette[i].B;
  }
}

static void Source_row(int y, png_bytep out, void*) {
  for (int x = 0; x < Main_page.Width; x++) out[x] = Pixel_source(x, y);
}

struct Image_rows {
  const byte* Data;
  size_t Stride;
};

static void Image_row(int y, png_bytep out, void* context) {
  const Image_rows* rows = (const Image_rows*)context;
  memcpy(out, rows->Data + (size_t)y * rows->Stride, rows->Stride);
}

bool Write_png_image(const char* path, int width, int height, const byte* data, const Rgb* palette) {
  if (!path || !data || width < 1 || height < 1) return false;
  int saved_error = File_error;
  File_error = 0;
  png_color colors[256];
  if (palette) Palette_colors(palette, colors);
  Image_rows rows = {data, (size_t)width * (palette ? 1 : 3)};
  FILE* f = Begin_output(path);
  const Png_palette_form whole = {256, 8, -1};
  if (f) {
    Write_png(f, width, height, palette ? colors : nullptr, &whole, nullptr, Image_row, &rows);
    End_output(f);
  }
  bool ok = f && File_error == 0;
  File_error = saved_error;
  return ok;
}

// With PNG_minimal_depth: entries up to the highest index the picture uses
// (at least those of a palette file loaded into the page, and the
// transparent one, so that they survive), at the smallest depth that holds
// them; otherwise all 256 at 8 bits.
static Png_palette_form Saving_form() {
  Png_palette_form form = {256, 8, Saving_transparent()};
  if (!Settings.PNG_minimal_depth) return form;
  form.Entries = Palette_entries_to_save();
  if (form.Transparent >= form.Entries) form.Entries = form.Transparent + 1;
  form.Depth = form.Entries <= 2 ? 1 : form.Entries <= 4 ? 2 : form.Entries <= 16 ? 4 : 8;
  return form;
}

void Save_png(const char* path) {
  File_error = 0;
  const Png_palette_form form = Saving_form();
  FILE* f = Begin_output(path);
  if (!f) return;
  png_color colors[256];
  Palette_colors(Main_page.Palette, colors);
  Write_png(f, Main_page.Width, Main_page.Height, colors, &form, Main_page.Comment, Source_row, nullptr);
  End_output(f);
}
