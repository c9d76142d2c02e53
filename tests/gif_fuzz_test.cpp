// ctest-labels: unit asan
// Bad GIF input: truncated, bit-flipped and hostile files (codes beyond the
// table, endless extension blocks, zero and huge sizes, strings as long as
// the table allows) end in File_error 1 or 2, never in a crash or a read or
// write outside a buffer.  Run under AddressSanitizer too.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "display/screen.h"
#include "files/file_io.h"
#include "files/format.h"
#include "files/formats/gif.h"
#include "platform/platform.h"
#include "tests/support/fixtures.h"

namespace {

struct Lcg {
  uint32_t State;
  uint32_t Next() {
    State = State * 214013u + 2531011u;
    return (State >> 16) & 32767;
  }
};

std::vector<byte> Header(int width, int height, int code_size, bool interlaced = false, int table_bits = 7) {
  std::vector<byte> f = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, (byte)(0xF0 | table_bits), 0, 0};
  Put_le16(&f[6], width);
  Put_le16(&f[8], height);
  for (int i = 0; i < (2 << table_bits); i++) f.insert(f.end(), {(byte)i, (byte)(i * 3), (byte)(i * 7)});
  byte image[11] = {','};
  Put_le16(image + 5, width);
  Put_le16(image + 7, height);
  image[9] = interlaced ? 0x40 : 0;
  image[10] = (byte)code_size;
  f.insert(f.end(), image, image + 11);
  return f;
}

// `data` cut into sub-blocks, the terminator and the trailer.
void Append_data(std::vector<byte>* f, const std::vector<byte>& data) {
  for (size_t at = 0; at < data.size(); at += 255) {
    size_t n = std::min<size_t>(255, data.size() - at);
    f->push_back((byte)n);
    f->insert(f->end(), data.begin() + at, data.begin() + at + n);
  }
  f->insert(f->end(), {0, ';'});
}

struct Packer {
  std::vector<byte> Bytes;
  uint32_t Bits = 0;
  int Count = 0;
  void Put(int code, int width) {
    Bits |= (uint32_t)code << Count;
    Count += width;
    while (Count >= 8) {
      Bytes.push_back((byte)Bits);
      Bits >>= 8;
      Count -= 8;
    }
  }
  std::vector<byte> Done() {
    if (Count > 0) Bytes.push_back((byte)Bits);
    Count = 0;
    return Bytes;
  }
};

class Gif_bad_input_test : public Files_test {
 protected:
  void SetUp() override {
    Files_test::SetUp();
    // Enough for every honest picture here, far too little for a lying header.
    Available_memory_override = 256 << 20;
    Screen_width = 640;
    Screen_height = 480;
    Set_main_picture(37, 23, F_picture(37, 23));
  }
  void TearDown() override {
    Available_memory_override = -1;
    Files_test::TearDown();
  }
  static void Expect_failed_or_damaged(int error) {
    EXPECT_TRUE(error == 1 || error == 2) << "File_error " << error;
    Expect_sane_page();
  }
  std::vector<std::vector<byte>> Seeds() {
    std::vector<std::vector<byte>> seeds;
    Set_main_picture(37, 23, F_picture(37, 23));
    for (int i = 0; i < 256; i++) Main_page.Palette[i] = {(byte)i, (byte)(i * 5), (byte)(i * 11)};
    Save_gif(Path("f.gif").c_str());
    seeds.push_back(Read_file(Path("f.gif")));
    Lcg r = {17};
    std::vector<byte> noise(61 * 45);
    for (byte& b : noise) b = (byte)r.Next();
    Set_main_picture(61, 45, noise);
    Save_gif(Path("n.gif").c_str());
    seeds.push_back(Read_file(Path("n.gif")));
    // Interlaced, code size 2, local table, extensions; literal codes.
    std::vector<byte> f = Header(9, 7, 2, true, 1);
    f.insert(f.begin() + 13 + 12, {0x21, 0xF9, 4, 1, 0, 0, 2, 0, 0x21, 0xFE, 3, 'a', 'b', 'c', 0});
    f[f.size() - 2] = 0xC1;  // local table of 4 entries, interlaced
    f.insert(f.end() - 1, {9, 9, 9, 8, 8, 8, 7, 7, 7, 6, 6, 6});
    Packer p;
    p.Put(4, 3);
    int width = 3, next_free = 6;
    for (int i = 0; i < 63; i++) {
      p.Put(i % 4, width);
      if (i > 0 && ++next_free > (1 << width) - 1 && width < 12) width++;
    }
    p.Put(5, width);
    Append_data(&f, p.Done());
    seeds.push_back(f);
    return seeds;
  }
};

TEST_F(Gif_bad_input_test, SeedsLoadCleanly) {
  for (const auto& seed : Seeds()) {
    EXPECT_EQ(Load_memory(Load_gif_file, seed), 0);
    Expect_sane_page();
  }
}

TEST_F(Gif_bad_input_test, EveryTruncationFailsOrIsDamaged) {
  for (const auto& seed : Seeds()) {
    // The last two bytes (terminator and trailer) are never read.
    for (size_t keep = 0; keep + 2 < seed.size(); keep += seed.size() > 2000 ? 3 : 1) {
      int error = Load_memory(Load_gif_file, std::vector<byte>(seed.begin(), seed.begin() + keep));
      ASSERT_TRUE(error == 1 || error == 2) << "kept " << keep << " of " << seed.size() << ": " << error;
      Expect_sane_page();
    }
  }
}

TEST_F(Gif_bad_input_test, BitFlipsNeverCrash) {
  Lcg r = {99};
  for (const auto& seed : Seeds()) {
    for (int round = 0; round < 1500; round++) {
      std::vector<byte> f = seed;
      int flips = 1 + (int)(r.Next() % 4);
      for (int i = 0; i < flips; i++) {
        // Half of the flips hit the headers and the first data, where they do most.
        size_t limit = (r.Next() & 1) ? std::min<size_t>(f.size(), 13 + 768 + 40) : f.size();
        size_t at = ((size_t)r.Next() << 15 | r.Next()) % limit;
        f[at] ^= (byte)(1 << (r.Next() % 8));
      }
      int error = Load_memory(Load_gif_file, f);
      ASSERT_GE(error, 0);
      ASSERT_LE(error, 2);
      Expect_sane_page();
    }
  }
}

// Random code streams after a valid header: codes beyond the table, clears
// anywhere, end codes missing.
TEST_F(Gif_bad_input_test, RandomCodeStreams) {
  Lcg r = {4242};
  for (int round = 0; round < 400; round++) {
    int code_size = 1 + (int)(r.Next() % 8);
    int width = 1 + (int)(r.Next() % 300), height = 1 + (int)(r.Next() % 300);
    std::vector<byte> f = Header(width, height, code_size, r.Next() & 1);
    std::vector<byte> data(r.Next() % 3000);
    for (byte& b : data) b = (byte)r.Next();
    Append_data(&f, data);
    int error = Load_memory(Load_gif_file, f);
    ASSERT_TRUE(error == 0 || error == 2) << "round " << round << ": " << error;
    Expect_sane_page();
  }
}

TEST_F(Gif_bad_input_test, HostileStructure) {
  std::vector<byte> empty_data = Header(10, 10, 8);
  Append_data(&empty_data, {});
  std::vector<byte> endless = Header(10, 10, 8);
  endless.resize(13 + 768);
  for (int i = 0; i < 200000; i++) endless.insert(endless.end(), {0x21, 0xFE, 1, 'x', 0});
  std::vector<byte> unterminated = Header(10, 10, 8);
  unterminated.resize(13 + 768);
  unterminated.insert(unterminated.end(), {0x21, 0x01});
  for (int i = 0; i < 5000; i++) {
    unterminated.push_back(255);
    unterminated.insert(unterminated.end(), 255, 0x2C);
  }
  std::vector<byte> zero_blocks = Header(10, 10, 8);
  zero_blocks.insert(zero_blocks.end(), 1000, 0);
  std::vector<byte> huge = Header(65535, 65535, 8);
  Append_data(&huge, {0x00, 0x01});
  std::vector<byte> huge_screen = Header(4, 4, 8);
  Put_le16(&huge_screen[6], 65535);
  Put_le16(&huge_screen[8], 65535);
  Append_data(&huge_screen, {0x00, 0x01});
  std::vector<byte> wide = Header(65535, 1, 8);
  Append_data(&wide, {0x00, 0x01});
  std::vector<byte> big_code_size = Header(10, 10, 200);
  Append_data(&big_code_size, {0x00, 0x01});
  struct Case {
    const char* Name;
    const std::vector<byte>* File;
    int Error;
  } cases[] = {
      {"no data at all", &empty_data, 2},
      {"200000 extension blocks and no image", &endless, 2},
      {"an extension that never ends", &unterminated, 2},
      {"only empty sub-blocks", &zero_blocks, 2},
      {"65535 x 65535", &huge, 1},
      {"huge screen, small image", &huge_screen, 2},
      {"65535 x 1 with almost no data", &wide, 1},
      {"code size 200", &big_code_size, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Set_main_picture(37, 23, F_picture(37, 23));
    EXPECT_EQ(Load_memory(Load_gif_file, *c.File), c.Error);
    Expect_sane_page();
  }
  // The pictures larger than their data can fill are refused from the
  // header: no page is asked for.
  EXPECT_EQ(Out_of_memory_notices, 0);
}

// Every code names the entry being made (the longest string the table can
// build): strings grow to nearly 4096 pixels and the output stack stays in
// bounds; then the table is full and the same code keeps coming.
TEST_F(Gif_bad_input_test, LongestStringsStayInBounds) {
  for (bool clear_first : {true, false}) {
    std::vector<byte> f = Header(65535, 200, 8);
    Packer p;
    if (clear_first) p.Put(256, 9);
    p.Put(7, 9);
    int width = 9, next_free = 258;
    for (int i = 0; i < 5000; i++) {
      int code = next_free < 4096 ? next_free : 4095;
      p.Put(code, width);
      if (next_free < 4096 && ++next_free > (1 << width) - 1 && width < 12) width++;
    }
    p.Put(257, width);
    Append_data(&f, p.Done());
    EXPECT_EQ(Load_memory(Load_gif_file, f), 2);  // rows left over
    Expect_sane_page();
    // Strings 1, 2, 3 ... pixels long, all colour 7.
    EXPECT_EQ(Main_page.Pixels[0], 7);
    EXPECT_EQ(Main_page.Pixels[(int64_t)65535 * 100], 7);
  }
}

}  // namespace
