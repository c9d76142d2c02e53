// ctest-labels: unit asan
// GIF's LZW data beside plain references: the saver's bytes against an
// encoder that searches its table by walking children, the page's direct
// decoding against the per-pixel sink, minimum code sizes up to 11 against
// other decoders, and headers that announce more pixels than the file's
// data can give.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings.h"
#include "display/screen.h"
#include "files/file_io.h"
#include "files/format.h"
#include "files/formats/gif.h"
#include "history/backup.h"
#include "tests/support/fixtures.h"
#include "tests/support/interop.h"
#include "display/hooks.h"

namespace {

// ---------------------------------------------------------------- the reference encoder
// The plain form of the saver's LZW: the string table is a first-child and a
// next-sibling link per code, walked for every pixel.  `code_size` 8 is what
// the saver writes; the others make files of wider literal codes.
std::vector<byte> Reference_lzw(const std::vector<byte>& pixels, int code_size) {
  const int clear = 1 << code_size, end = clear + 1, first_free = clear + 2, none = 4096;
  const int start_width = code_size + 1;
  std::vector<int> child(4096, none), sibling(4096, none), suffix(4096, 0);
  std::vector<byte> data;
  uint32_t bits = 0;
  int count = 0, width = start_width, max = (1 << width) - 1, next_free = first_free;
  auto put = [&](int code) {
    bits |= (uint32_t)code << count;
    count += width;
    while (count >= 8) {
      data.push_back((byte)bits);
      bits >>= 8;
      count -= 8;
    }
  };
  auto reset = [&]() {
    for (int i = 0; i < first_free; i++) child[i] = none;
    width = start_width;
    max = (1 << width) - 1;
    next_free = first_free;
  };
  reset();
  put(clear);
  int string = pixels[0];
  for (size_t i = 1; i < pixels.size(); i++) {
    int c = pixels[i];
    int k = child[string];
    while (k != none && suffix[k] != c) k = sibling[k];
    if (k != none) {
      string = k;
      continue;
    }
    suffix[next_free] = c;
    child[next_free] = none;
    sibling[next_free] = child[string];
    child[string] = next_free;
    next_free++;
    put(string);
    string = c;
    if (next_free < 4096) {
      if (next_free > max + 1) {
        width++;
        max = (1 << width) - 1;
      }
    } else {
      put(clear);
      reset();
    }
  }
  put(string);
  if (next_free > max && width < 12) width++;
  put(end);
  if (count > 0) data.push_back((byte)bits);
  return data;
}

// A whole file as the saver lays it out: GIF87a, one 256-colour table, one
// image at (0, 0), the data in sub-blocks of 255 bytes, the trailer.
std::vector<byte> Reference_file(int width, int height, const std::vector<byte>& pixels, const Rgb* palette,
                                 int code_size = 8) {
  std::vector<byte> f = {'G', 'I', 'F', '8', '7', 'a', 0, 0, 0, 0, 0x97, 0, 0};
  Put_le16(&f[6], width);
  Put_le16(&f[8], height);
  for (int i = 0; i < 256; i++) f.insert(f.end(), {palette[i].R, palette[i].G, palette[i].B});
  byte image[11] = {','};
  Put_le16(image + 5, width);
  Put_le16(image + 7, height);
  image[9] = 0x07;
  image[10] = (byte)code_size;
  f.insert(f.end(), image, image + 11);
  std::vector<byte> data = Reference_lzw(pixels, code_size);
  for (size_t at = 0; at < data.size(); at += 255) {
    size_t n = std::min<size_t>(255, data.size() - at);
    f.push_back((byte)n);
    f.insert(f.end(), data.begin() + at, data.begin() + at + n);
  }
  f.insert(f.end(), {0x00, ';'});
  return f;
}

// ---------------------------------------------------------------- pictures
struct Picture {
  const char* Name;
  int Width, Height;
  std::vector<byte> Pixels;
};

// Flat areas, smooth gradients with grain, noise of few and of all colours,
// and sizes that end a row inside a string or make the table fill many times.
std::vector<Picture> Pictures() {
  std::vector<Picture> list;
  auto add = [&](const char* name, int w, int h, auto color) {
    Picture p = {name, w, h, std::vector<byte>((size_t)w * h)};
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) p.Pixels[(size_t)y * w + x] = (byte)color(x, y);
    list.push_back(p);
  };
  std::vector<byte> noise = Noise(1 << 20, 77, 256);
  add("one pixel", 1, 1, [](int, int) { return 200; });
  add("one row", 300, 1, [](int x, int) { return x / 7; });
  add("one column", 1, 300, [](int, int y) { return y % 3; });
  add("flat", 700, 500, [](int, int) { return 9; });
  add("bands", 257, 129, [](int x, int y) { return (x / 16 + y / 8) % 16; });
  add("photo-like", 640, 400, [&](int x, int y) {
    double v = 128 + 60 * std::sin(x / 47.0) * std::cos(y / 31.0) + 50 * std::sin((x + y) / 113.0);
    return (int)v + (int)(noise[(size_t)y * 640 + x] % 5) - 2;
  });
  add("sixteen-colour noise", 333, 211, [&](int x, int y) { return noise[(size_t)y * 333 + x] & 15; });
  add("noise", 1024, 1024, [&](int x, int y) { return noise[(size_t)y * 1024 + x]; });
  return list;
}

class Gif_lzw_test : public Files_test {
 protected:
  void SetUp() override {
    Files_test::SetUp();
    Settings.Save_screen_size_in_GIF = 0;
    for (int i = 0; i < 256; i++) Main_page.Palette[i] = {(byte)i, (byte)(i * 7), (byte)(255 - i)};
  }
  int Load_bytes(const std::vector<byte>& file) {
    EXPECT_TRUE(Write_file(Path("t.gif"), file));
    return Load_picture_file(Path("t.gif").c_str(), true);
  }
};

// ---------------------------------------------------------------- saving
TEST_F(Gif_lzw_test, SavedBytesAreThoseOfThePlainEncoder) {
  for (const Picture& p : Pictures()) {
    SCOPED_TRACE(p.Name);
    Set_main_picture(p.Width, p.Height, p.Pixels);
    Main_page.File_format = FORMAT_GIF;
    std::vector<byte> expected = Reference_file(p.Width, p.Height, p.Pixels, Main_page.Palette);
    ASSERT_EQ(Save_picture_file(Path("page.gif").c_str(), true), 0);
    EXPECT_TRUE(Read_file(Path("page.gif")) == expected);
    // The brush goes through the pixel source a row at a time.
    free(Brush);
    Brush = (byte*)malloc(p.Pixels.size());
    memcpy(Brush, p.Pixels.data(), p.Pixels.size());
    Brush_width = p.Width;
    Brush_height = p.Height;
    ASSERT_EQ(Save_picture_file(Path("brush.gif").c_str(), false), 0);
    EXPECT_TRUE(Read_file(Path("brush.gif")) == expected);
  }
}

// ---------------------------------------------------------------- loading
// The page is written straight from the table; the brush gets every pixel
// through its sink.  Both must end the same, whole, cut short or over-long.
TEST_F(Gif_lzw_test, PageAndSinkDecodeAlike) {
  for (const Picture& p : Pictures()) {
    std::vector<byte> whole = Reference_file(p.Width, p.Height, p.Pixels, Main_page.Palette);
    std::vector<byte> cut(whole.begin(), whole.begin() + (long)(whole.size() * 2 / 3));
    // The same data under a descriptor one row shorter: the last string
    // runs past the picture's end.
    std::vector<byte> shorter = whole;
    if (p.Height > 1) Put_le16(&shorter[13 + 768 + 7], p.Height - 1);
    // The same data read as interlaced rows: row pieces land in the passes.
    std::vector<byte> interlaced = whole;
    interlaced[13 + 768 + 9] |= 0x40;
    std::vector<byte> interlaced_cut(interlaced.begin(), interlaced.begin() + (long)cut.size());
    const std::vector<byte>* files[] = {&whole, &cut, &shorter, &interlaced, &interlaced_cut};
    const char* names[] = {"whole", "cut", "shorter", "interlaced", "interlaced, cut"};
    for (int f = 0; f < 5; f++) {
      const std::vector<byte>* file = files[f];
      SCOPED_TRACE(testing::Message() << p.Name << ", " << names[f]);
      Set_main_picture(8, 8, std::vector<byte>(64, 1));
      int page_error = Load_bytes(*file);
      std::vector<byte> page = Main_pixels();
      Pixel_sink = Brush_sink;
      int brush_error = Load_picture_file(Path("t.gif").c_str(), false);
      Pixel_sink = Picture_sink;
      EXPECT_EQ(page_error, brush_error);
      if (page_error == 1) continue;  // refused from the header: nothing to compare
      ASSERT_EQ(page.size(), (size_t)Brush_width * Brush_height);
      EXPECT_TRUE(std::vector<byte>(Brush, Brush + page.size()) == page);
      if (file == &whole) {
        EXPECT_EQ(page_error, 0);
        EXPECT_TRUE(page == p.Pixels);
      }
      if (file == &shorter && p.Height > 1) { EXPECT_TRUE(std::equal(page.begin(), page.end(), p.Pixels.begin())); }
    }
  }
}

// Minimum code sizes 9, 10 and 11 are valid: literal codes are wider than
// a pixel, and an 11-bit code size starts at 12-bit codes.
TEST_F(Gif_lzw_test, WideMinimumCodeSizesLoad) {
  const int w = 100, h = 100;
  std::vector<byte> pixels((size_t)w * h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) pixels[(size_t)y * w + x] = (byte)((x * 7 + y * 13) % 256);
  std::vector<byte> noise = Noise((size_t)w * h, 3, 256);
  std::string python = Python_with_pil();
  const std::string program = std::string(VEMRA_BINARY_DIR) + "/vemra";
  for (int code_size : {9, 10, 11}) {
    for (const std::vector<byte>* picture : {&pixels, &noise}) {
      SCOPED_TRACE(testing::Message() << "code size " << code_size << (picture == &noise ? ", noise" : ", ramp"));
      std::vector<byte> file = Reference_file(w, h, *picture, Main_page.Palette, code_size);
      ASSERT_EQ(Load_bytes(file), 0);
      EXPECT_TRUE(Main_pixels() == *picture);
      // What the other decoders make of the same file.
      std::vector<byte> rgb = Main_rgb();
      std::string out;
      if (Have_imagemagick()) {
        ASSERT_EQ(Imagemagick_to_rgb(Path("t.gif"), Path("im.rgb"), &out), 0) << out;
        EXPECT_TRUE(Read_file(Path("im.rgb")) == rgb);
      }
      if (!python.empty()) {
        ASSERT_EQ(Pillow_to_rgb(python, Path("t.gif"), Path("pil.rgb"), w, h, &out), 0) << out;
        EXPECT_TRUE(Read_file(Path("pil.rgb")) == rgb);
      }
      if (File_exists(program.c_str())) {
        EXPECT_EQ(Run_command("'" + program + "' --convert '" + Path("t.gif") + "' '" + Path("t.png") + "' 2>&1", &out),
                  0)
            << out;
      }
    }
  }
}

// ---------------------------------------------------------------- oversize headers
int Prepared_previews = 0;
void Ignore_preview_pixel(int, int, byte) {}
void Count_preview_prepare(int, int, int64_t, int) { Prepared_previews++; }

// A picture larger than the pixels its remaining bytes can give is refused
// from the header: no page, no preview, no memory asked for.
TEST_F(Gif_lzw_test, PicturesLargerThanTheirDataAreRefused) {
  // 24 bytes announcing 65535 x 65535.
  std::vector<byte> tiny = {'G', 'I', 'F', '8', '9', 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, ','};
  tiny.insert(tiny.end(), {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 8});
  ASSERT_EQ(tiny.size(), 24u);
  // 100 KB of data under a descriptor of 65308 x 65386.
  std::vector<byte> broken = Reference_file(64, 64, Noise(64 * 64, 5, 256), Main_page.Palette);
  Put_le16(&broken[13 + 768 + 5], 65308);
  Put_le16(&broken[13 + 768 + 7], 65386);
  std::vector<byte> junk = Noise(100000, 9, 256);
  for (size_t at = 0; at < junk.size(); at += 256) junk[at] = 255;  // sub-block sizes
  broken.insert(broken.end() - 2, junk.begin(), junk.end());
  // A real picture cut right after its first sub-block's size byte.
  std::vector<byte> real = Reference_file(64, 64, Noise(64 * 64, 5, 256), Main_page.Palette);
  std::vector<byte> cut(real.begin(), real.begin() + 13 + 768 + 11 + 1);
  // 65535 x 1 with the data of a few codes.
  std::vector<byte> wide = Reference_file(3, 1, {1, 2, 3}, Main_page.Palette);
  Put_le16(&wide[13 + 768 + 5], 65535);
  for (const std::vector<byte>* file : {&tiny, &broken, &cut, &wide}) {
    SCOPED_TRACE(file == &tiny ? "tiny" : file == &broken ? "broken" : file == &cut ? "cut" : "wide");
    Set_main_picture(5, 5, std::vector<byte>(25, 4));
    int backups = Main_backups.Count;
    EXPECT_EQ(Load_bytes(*file), 1);
    EXPECT_EQ(Main_backups.Count, backups);
    EXPECT_EQ(Main_page.Width, 5);
    EXPECT_TRUE(Main_pixels() == std::vector<byte>(25, 4));
    Upper_hooks.Preview_sink = Ignore_preview_pixel;
    Upper_hooks.Preview_prepare = Count_preview_prepare;
    Pixel_sink = Ignore_preview_pixel;
    Prepared_previews = 0;
    EXPECT_EQ(Load_picture_file(Path("t.gif").c_str(), false), 1);
    EXPECT_EQ(Prepared_previews, 0);
    Pixel_sink = Picture_sink;
    Upper_hooks.Preview_sink = nullptr;
    Upper_hooks.Preview_prepare = nullptr;
  }
  EXPECT_EQ(Out_of_memory_notices, 0);

  // A picture of one colour is the data's best case: it still loads.
  const int side = 2000;
  std::vector<byte> flat((size_t)side * side, 6);
  ASSERT_EQ(Load_bytes(Reference_file(side, side, flat, Main_page.Palette)), 0);
  EXPECT_TRUE(Main_pixels() == flat);
}

}  // namespace
