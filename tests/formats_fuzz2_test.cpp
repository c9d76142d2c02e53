// ctest-labels: asan
// Bad input for LBM, BMP and PCX: truncated, bit-flipped and oversized-header
// files, impossible plane and bit counts, runs and deltas that overshoot,
// and random data behind every header layout must end in File_error 0, 1
// or 2 with a consistent page, never in a crash or a read outside a buffer.
// Run under AddressSanitizer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "display/screen.h"
#include "files/file_io.h"
#include "files/format.h"
#include "files/formats/bmp.h"
#include "files/formats/lbm.h"
#include "files/formats/pcx.h"
#include "history/backup.h"
#include "platform/platform.h"
#include "tests/support/fixtures.h"
#include "display/hooks.h"

namespace {

// Builds LBM, BMP and PCX files field by field, so that one header value can lie while the rest
// stays well formed, and feeds them to the loaders. Most tests pass the bytes straight to a loader
// through Load_memory; the oversized headers go through real files and Load_picture_file, into the
// page, the brush and a preview. Direct loads may leave Rgb_buffer allocated, which Drop_rgb
// releases. After the loads Expect_sane_page checks the page, and fixed generator seeds bring a
// failing case back unchanged.
typedef std::vector<byte> Bytes;
typedef void (*Memory_loader)(FILE*, int64_t);

// Save produces a well-formed file to damage, and Load is called directly, without the format
// detection that would turn many damaged files away before the loader saw them.
struct Format_case {
  const char* Name;
  void (*Save)(const char*);
  Memory_loader Load;
  size_t Header_size;  // shorter files are refused (1)
};
// The header sizes are FORM, length and type for LBM (4 + 4 + 4), the file header and info header
// for BMP (14 + 40), and the fixed PCX header.
const Format_case Formats[] = {
    {"lbm", Save_lbm, Load_lbm_file, 12},
    {"bmp", Save_bmp, Load_bmp_file, 54},
    {"pcx", Save_pcx, Load_pcx_file, 128},
};

// The state is passed by pointer, so successive calls continue one sequence.
Bytes Random_bytes(size_t n, uint32_t* state) {
  Bytes b(n);
  for (byte& x : b) {
    *state = *state * 1103515245 + 12345;
    // The low bits of such a generator repeat after a few steps, so the byte is taken from bits 16
    // to 23.
    x = (byte)(*state >> 16);
  }
  return b;
}

// The length field gives the data without padding, while an odd chunk still gets a zero byte so
// that the next one starts at an even offset. Three bytes of data give length 3 and a chunk of 12
// bytes.
Bytes Iff_chunk(const char* id, const Bytes& data) {
  Bytes c(id, id + 4);
  Put_be32(c, (uint32_t)data.size());
  c.insert(c.end(), data.begin(), data.end());
  if (data.size() & 1) c.push_back(0);
  return c;
}

// An IFF picture with the given header fields, a map of `colors` entries
// and `body` as its BODY.
Bytes Lbm(const char* type, int width, int height, int planes, int masking, int compression, int colors,
          const Bytes& body, int camg = -1) {
  Bytes bmhd;
  Put_be16(bmhd, width);
  Put_be16(bmhd, height);
  Put_be32(bmhd, 0);
  // After the planes, masking and compression come a pad byte, the two-byte transparent colour and
  // the aspect ratio; with the page size below, the BMHD is the standard 20 bytes.
  bmhd.insert(bmhd.end(), {(byte)planes, (byte)masking, (byte)compression, 0, 0, 0, 1, 1});
  Put_be16(bmhd, 320);
  Put_be16(bmhd, 200);
  Bytes form(type, type + 4), c = Iff_chunk("BMHD", bmhd);
  form.insert(form.end(), c.begin(), c.end());
  // A negative camg leaves the chunk out. Otherwise it comes before the BODY, so the mode is known
  // by the time the pixels are decoded.
  if (camg >= 0) {
    Bytes mode;
    Put_be32(mode, (uint32_t)camg);
    c = Iff_chunk("CAMG", mode);
    form.insert(form.end(), c.begin(), c.end());
  }
  Bytes map;
  for (int i = 0; i < colors * 3; i++) map.push_back((byte)(i * 7));
  c = Iff_chunk("CMAP", map);
  form.insert(form.end(), c.begin(), c.end());
  c = Iff_chunk("BODY", body);
  form.insert(form.end(), c.begin(), c.end());
  Bytes f = {'F', 'O', 'R', 'M'};
  // The FORM length counts the type and the chunks but not the 8 bytes of "FORM" and the length
  // itself.
  Put_be32(f, (uint32_t)form.size());
  f.insert(f.end(), form.begin(), form.end());
  return f;
}

Bytes Pcx(int version, int encoding, int bits, int planes, int width, int height, int line_bytes, const Bytes& rest) {
  Bytes h(128, 0);
  h[0] = 10;
  h[1] = (byte)version;
  h[2] = (byte)encoding;
  h[3] = (byte)bits;
  // PCX stores the last column and row, not the size: 21 wide is stored as 20, and 65536 is the
  // largest width that 16 bits can express. The first column and row stay 0.
  Put_le16(&h[8], width - 1);
  Put_le16(&h[10], height - 1);
  h[65] = (byte)planes;
  Put_le16(&h[66], line_bytes);
  h.insert(h.end(), rest.begin(), rest.end());
  return h;
}

int Preview_prepares = 0;
long Preview_pixels = 0;
// Preview hooks that store no pixel, so even a header announcing billions of them costs no memory
// here.
void Count_preview_pixel(int, int, byte) { Preview_pixels++; }
void Count_prepare(int, int, int64_t, int) { Preview_prepares++; }

class Bad_input2_test : public Files_test {
 protected:
  void SetUp() override {
    Files_test::SetUp();
    // Enough for every honest picture here, far too little for a lying header.
    Available_memory_override = 256 << 20;
    Screen_width = 640;
    Screen_height = 480;
    // A known 37 x 23 page, so that a refused load can be recognised by the size it leaves.
    Set_main_picture(37, 23, F_picture(37, 23));
    for (int i = 0; i < 256; i++) Main_page.Palette[i] = {(byte)i, (byte)(i * 5), (byte)(i * 11)};
  }
  void TearDown() override {
    // Both globals are put back here, or the limit and a leftover buffer would reach the tests
    // that follow.
    Available_memory_override = -1;
    Drop_rgb();
    Files_test::TearDown();
  }
  // The saver is given only a path and writes the page as it is at the time of the call.
  Bytes Saved(const Format_case& format) {
    std::string path = Path(std::string("base.") + format.Name);
    format.Save(path.c_str());
    EXPECT_EQ(File_error, 0);
    return Read_file(path);
  }
  // A direct load leaves the true-colour buffer to its caller.
  static void Drop_rgb() {
    // Can be called at any time: free accepts a null pointer, and clearing the pointer keeps a
    // second call from freeing the buffer twice.
    free(Rgb_buffer);
    Rgb_buffer = nullptr;
    Rgb_buffer_used = false;
  }
  // Loads `data` from memory; returns File_error.
  static int Load_and_drop(Memory_loader load, Bytes data) {
    int result = Load_memory(load, data);
    Drop_rgb();
    return result;
  }
  // `length` must not exceed the size of the data, because it is added to the iterator unchecked.
  static int Load_trimmed(Memory_loader load, const Bytes& data, size_t length) {
    return Load_and_drop(load, Bytes(data.begin(), data.begin() + length));
  }
  // Every picture file this test makes of one format: the saved one and the
  // other layouts its loader decodes.
  std::vector<Bytes> Bases(const Format_case& format) {
    std::vector<Bytes> bases = {Saved(format)};
    // Seeded anew on each call, so the hand-built files are the same in every test that uses them.
    uint32_t state = 5;
    if (std::string(format.Name) == "lbm") {
      bases.push_back(Lbm("ILBM", 21, 5, 5, 1, 1, 32, Random_bytes(40, &state)));
      // A plane row is padded to 16-bit words: 19 pixels take 4 bytes, and 6 planes of 4 rows make
      // the 96 bytes exactly.
      bases.push_back(Lbm("ILBM", 19, 4, 6, 0, 0, 16, Random_bytes(4 * 6 * 4, &state)));  // hold-and-modify
      bases.push_back(Lbm("ILBM", 16, 3, 8, 0, 0, 64, Random_bytes(3 * 8 * 2, &state), 0x800));
      bases.push_back(Lbm("PBM ", 7, 3, 8, 0, 0, 256, Random_bytes(24, &state)));
    } else if (std::string(format.Name) == "bmp") {
      Bytes table = Random_bytes(16 * 4, &state);
      Bytes rle8 = table;
      // In order: three pixels of 1, four literal pixels, end of line, a delta of one right and
      // one up, two pixels of 5, end of picture. The colours stay below the 16 table entries.
      rle8.insert(rle8.end(), {3, 1, 0, 4, 9, 8, 7, 6, 0, 0, 0, 2, 1, 1, 2, 5, 0, 1});
      bases.push_back(Bmp_file(9, 4, 8, 1, 16, rle8));
      Bytes rle4 = table;
      // Five literal pixels fill two and a half bytes, rounded up to three, and a zero pads them
      // to an even count before the end-of-line code 0 0.
      rle4.insert(rle4.end(), {5, 0x12, 0, 5, 0x34, 0x56, 0x70, 0, 0, 0, 3, 0x9A, 0, 1});
      bases.push_back(Bmp_file(9, 4, 4, 2, 16, rle4));
      // The negative height stores the rows top down. Five pixels of 3 bytes are 15, padded to 16
      // per row.
      bases.push_back(Bmp_file(5, -3, 24, 0, 0, Random_bytes(16 * 3, &state)));
      // The 5-6-5 channel masks that compression 3 expects between the header and the pixels.
      Bytes fields;
      Put_le32(fields, 0xF800);
      Put_le32(fields, 0x07E0);
      Put_le32(fields, 0x001F);
      Bytes sixteen = fields, more = Random_bytes(8 * 3, &state);
      sixteen.insert(sixteen.end(), more.begin(), more.end());
      bases.push_back(Bmp_file(3, 3, 16, 3, 0, sixteen));
      // Two table entries of 4 bytes, then five rows of 13 bits, each padded to 4 bytes.
      Bytes one = Random_bytes(8 + 4 * 5, &state);
      bases.push_back(Bmp_file(13, 5, 1, 0, 0, one));
    } else {
      bases.push_back(Pcx(5, 1, 1, 4, 21, 5, 4, Random_bytes(90, &state)));
      bases.push_back(Pcx(5, 1, 8, 3, 7, 4, 8, Random_bytes(110, &state)));
      // Stored without run lengths: 9 pixels of 2 bits need 3 bytes, rounded up to an even 4,
      // times 3 rows gives the 12 bytes.
      bases.push_back(Pcx(5, 0, 2, 1, 9, 3, 4, Random_bytes(12, &state)));
      bases.push_back(Pcx(5, 1, 4, 1, 9, 3, 6, Random_bytes(30, &state)));
    }
    return bases;
  }
};

TEST_F(Bad_input2_test, TruncatedFiles) {
  for (const Format_case& format : Formats)
    for (const Bytes& base : Bases(format)) {
      SCOPED_TRACE(format.Name);
      // The undamaged file comes first. Up to 2 is allowed rather than 0, because the random
      // bodies need not decode completely.
      ASSERT_LE(Load_and_drop(format.Load, base), 2);
      for (size_t length = 0; length < base.size(); length++) {
        int result = Load_trimmed(format.Load, base, length);
        // A file cut inside its header must be refused with exactly 1; beyond that the result
        // depends on where the cut falls.
        if (length < format.Header_size) EXPECT_EQ(result, 1) << length;
        else EXPECT_TRUE(result >= 0 && result <= 2) << length << " gave " << result;
        Expect_sane_page();
      }
    }
}

TEST_F(Bad_input2_test, BitFlippedFiles) {
  // Flipped size bits make pictures of hundreds of megabytes that would
  // only be cleared and filled slowly: a smaller budget refuses them at once.
  Available_memory_override = 8 << 20;
  for (const Format_case& format : Formats)
    for (const Bytes& base : Bases(format)) {
      SCOPED_TRACE(format.Name);
      for (size_t at = 0; at < base.size(); at++)
        for (int bit : {0, 3, 7}) {
          Bytes bad = base;
          // Bits 0, 3 and 7 change a byte by 1, 8 or 128. In the high byte of a 16-bit size that
          // is 256, 2048 or 32768 pixels.
          bad[at] ^= (byte)(1 << bit);
          int result = Load_and_drop(format.Load, bad);
          EXPECT_TRUE(result >= 0 && result <= 2) << at << ":" << bit << " gave " << result;
          Expect_sane_page();
        }
    }
}

TEST_F(Bad_input2_test, OversizedHeadersAreRefusedWithThePageKept) {
  uint32_t state = 9;
  // The sizes are chosen to break careless arithmetic: 65536 * 65536 is 0 in 32 bits, and a height
  // of 0x80000000 has no positive counterpart in 32 bits when a top-down picture is turned round.
  const std::vector<std::pair<const char*, Bytes>> files = {
      {"huge.lbm", Lbm("PBM ", 65535, 65535, 8, 0, 1, 256, Random_bytes(100, &state))},
      {"huge.lbm", Lbm("ILBM", 65535, 65535, 8, 1, 0, 256, Random_bytes(100, &state))},
      {"huge.lbm", Lbm("ILBM", 65535, 65535, 6, 0, 1, 16, Random_bytes(100, &state))},  // true colour
      {"huge.bmp", Bmp_file(0x7FFFFFFF, 0x7FFFFFFF, 8, 0, 0, Random_bytes(1100, &state))},
      {"huge.bmp", Bmp_file(1, 0x7FFFFFFF, 8, 1, 0, Random_bytes(1100, &state))},
      {"huge.bmp", Bmp_file(0x7FFFFFFF, 1, 32, 0, 0, Random_bytes(100, &state))},
      {"huge.bmp", Bmp_file(50000, -50000, 24, 0, 0, Random_bytes(100, &state))},
      {"huge.bmp", Bmp_file(4, (int32_t)0x80000000u, 8, 0, 0, Random_bytes(1100, &state))},
      {"huge.pcx", Pcx(5, 1, 8, 1, 65536, 65536, 65534, Random_bytes(100, &state))},
      {"huge.pcx", Pcx(5, 1, 8, 3, 65534, 65536, 65534, Random_bytes(100, &state))},
      {"huge.pcx", Pcx(5, 0, 1, 8, 65536, 65536, 8192, Random_bytes(100, &state))},
  };
  for (const auto& [name, data] : files) {
    // Several files share a name, so the first 30 bytes are added to the message to tell them
    // apart. All the files here are longer than that.
    SCOPED_TRACE(testing::Message() << name << " " << testing::PrintToString(Bytes(data.begin(), data.begin() + 30)));
    // Comparing the pointer shows that the page was not even reallocated, which equal sizes alone
    // would not prove.
    byte* pixels = Main_page.Pixels;
    Write_file(Path(name), data);
    EXPECT_EQ(Load_picture_file(Path(name).c_str(), true), 1);
    EXPECT_EQ(Main_page.Pixels, pixels);
    EXPECT_EQ(Main_page.Width, 37);
    EXPECT_EQ(Rgb_buffer, nullptr);
    Expect_sane_page();
    // Into the brush: refused as no memory for the brush (or as an impossible header).
    Pixel_sink = Brush_sink;
    int result = Load_picture_file(Path(name).c_str(), false);
    Pixel_sink = Picture_sink;
    EXPECT_TRUE(result == 1 || result == 3) << result;
    // As a preview nothing is allocated: the data simply runs out.
    Upper_hooks.Preview_sink = Count_preview_pixel;
    Upper_hooks.Preview_prepare = Count_prepare;
    // The same function as in Preview_sink, so that the load counts as a preview.
    Pixel_sink = Count_preview_pixel;
    result = Load_picture_file(Path(name).c_str(), false);
    Pixel_sink = Picture_sink;
    Upper_hooks.Preview_sink = nullptr;
    Upper_hooks.Preview_prepare = nullptr;
    EXPECT_TRUE(result >= 0 && result <= 2) << result;
    // A preview may leave the announced size in Main_page although the pixels are still those of
    // the 37 x 23 page. The size is put back before the check and the next file.
    Main_page.Width = 37;
    Main_page.Height = 23;
    Expect_sane_page();
  }
}

TEST_F(Bad_input2_test, ImpossiblePlaneAndBitCounts) {
  uint32_t state = 3;
  for (int planes = 9; planes < 256; planes += 7)
    EXPECT_EQ(Load_memory(Load_lbm_file, Lbm("ILBM", 16, 2, planes, 0, 0, 256, Random_bytes(600, &state))), 1)
        << planes;
  for (int masking : {1, 2, 255})
    EXPECT_LE(Load_memory(Load_lbm_file, Lbm("ILBM", 16, 2, 8, masking, 1, 256, Random_bytes(60, &state))), 2);
  // Chunky rows are bytes whatever the plane count says.
  EXPECT_LE(Load_memory(Load_lbm_file, Lbm("PBM ", 16, 2, 255, 0, 0, 256, Random_bytes(32, &state))), 2);
  for (int planes = 0; planes < 256; planes++) {
    // These counts are passed over because they are not refused for the count alone.
    if (planes == 1 || planes == 2 || planes == 3 || planes == 4 || planes == 8) continue;
    EXPECT_EQ(Load_memory(Load_pcx_file, Pcx(5, 1, 8, planes, 8, 2, 8, Random_bytes(40, &state))), 1) << planes;
  }
  for (int bits = 0; bits < 256; bits++) {
    if (bits == 1 || bits == 2 || bits == 4 || bits == 8) continue;
    EXPECT_EQ(Load_memory(Load_pcx_file, Pcx(5, 1, bits, 1, 8, 2, 8, Random_bytes(40, &state))), 1) << bits;
  }
  for (int bits : {0, 3, 5, 7, 9, 15, 17, 23, 31, 33, 64, 255, 65535}) {
    // Room for 256 table entries of 4 bytes and for 4 x 4 pixels of 32 bits, so that a refusal is
    // due to the bit count and not to missing data.
    Bytes table = Random_bytes(1024 + 64, &state);
    EXPECT_EQ(Load_memory(Load_bmp_file, Bmp_file(4, 4, bits, 0, 0, table)), 1) << bits;
  }
  Expect_sane_page();
}

TEST_F(Bad_input2_test, OvershootingRunsAndDeltas) {
  // ByteRun1 counts of every value at the end of a row.
  for (int count = 0; count < 256; count++) {
    // Counts up to 127 copy count + 1 literal bytes, and those from 129 repeat one byte 257 -
    // count times. So 127 asks for 128 literals where three are left, and 129 writes 128 bytes
    // into a row of a few.
    Bytes body = {(byte)count, 9, 9, 9};
    EXPECT_LE(Load_memory(Load_lbm_file, Lbm("ILBM", 8, 2, 3, 0, 1, 8, body)), 2);
    EXPECT_LE(Load_memory(Load_lbm_file, Lbm("PBM ", 3, 2, 8, 0, 1, 256, body)), 2);
  }
  // RLE deltas and runs far outside the picture, both ways up.
  for (int32_t height : {3, -3}) {
    Bytes table(1024, 7);
    Bytes data = table;
    // Each group holds a delta of 255 both ways, a run of 255, an end of line and the start of 255
    // literals. Those literals with their pad byte take 256 bytes and a group has 11, so a decoder
    // that gets this far swallows later groups and comes out at another offset.
    for (int i = 0; i < 500; i++) data.insert(data.end(), {0, 2, 255, 255, 255, 4, 0, 0, 0, 255, 1});
    // This inserts 255 copies of 1, not the two values 255 and 1.
    data.insert(data.end(), 255, 1);
    EXPECT_LE(Load_memory(Load_bmp_file, Bmp_file(5, height, 8, 1, 0, data)), 2);
    EXPECT_LE(Load_memory(Load_bmp_file, Bmp_file(5, height, 4, 2, 256, data)), 2);
  }
  // PCX counts of every value across the end of the line and of the picture.
  for (int count = 192; count < 256; count++) {
    // The low six bits are the count: 197 means five copies, one more than the 4-byte line holds.
    Bytes data = {(byte)count, 5, (byte)count, 6};
    for (auto [bits, planes] : std::vector<std::pair<int, int>>{{8, 1}, {1, 4}, {2, 1}, {8, 3}, {8, 4}})
      for (int encoding : {0, 1})
        EXPECT_LE(Load_memory(Load_pcx_file, Pcx(5, encoding, bits, planes, 3, 2, 4, data)), 2);
  }
  Expect_sane_page();
}

TEST_F(Bad_input2_test, RandomDataBehindEveryHeaderLayout) {
  uint32_t state = 77;
  for (int round = 0; round < 3; round++) {
    for (const char* type : {"ILBM", "PBM "})
      for (int planes : {1, 4, 5, 6, 8})
        for (int compression : {0, 1})
          for (int masking : {0, 1}) {
            // One to 256 map entries, so the pixels may refer to colours the map does not have.
            int colors = (int)(Random_bytes(1, &state)[0]) + 1;
            Bytes body = Random_bytes(50 + round * 40, &state);
            EXPECT_LE(Load_memory(Load_lbm_file, Lbm(type, 13 + round, 4, planes, masking, compression, colors, body,
                                                     round == 1   ? 0x800
                                                     : round == 2 ? 0x80
                                                                  : -1)),
                      2);
          }
    for (int bits : {1, 2, 4, 8, 16, 24, 32})
      for (uint32_t compression : {0u, 1u, 2u, 3u, 4u})
        for (int32_t height : {5, -5}) {
          // No count given, then three entries, then 300, which is more than 8-bit pixels can
          // address.
          uint32_t colors = round == 2 ? 300 : round * 3;
          EXPECT_LE(Load_memory(Load_bmp_file, Bmp_file(11, height, bits, compression, colors,
                                                        Random_bytes(1300 + round * 50, &state))),
                    2);
        }
    for (int bits : {1, 2, 4, 8})
      for (int planes : {1, 2, 3, 4, 8})
        for (int encoding : {0, 1})
          for (int version : {3, 5}) {
            Bytes rest = Random_bytes(200 + round * 600, &state);
            // A 256-colour PCX palette is the byte 12 and 768 colour bytes at the end of the file.
            // Only rounds with at least 769 bytes can carry the mark; here the rest has 800, so it
            // goes to index 31.
            if (round == 1) rest[rest.size() - 769] = 12;
            EXPECT_LE(Load_memory(Load_pcx_file,
                                  Pcx(version, encoding, bits, planes, 9 + round, 5, 10 + 2 * round, rest)),
                      2);
          }
  }
  Expect_sane_page();
}

}  // namespace
