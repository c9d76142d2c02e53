/*
 * Exchanges pictures with other image programs, run as shell commands, so that tests can compare
 * what each side writes and reads. Pictures travel as RGB triplets: Case_rgb makes them, Write_ppm
 * stores them for a peer, Peer_write has the peer save them in a format, and Peer_rgb returns what
 * a peer sees in a file. Program_convert runs the built program on such files. Helper files are
 * left beside the picture, so paths belong in a scratch directory.
 */
#include "tests/support/interop.h"

#include <cctype>
#include <cstdio>

#include "tests/support/fixtures.h"

// A linear congruential generator, so a seed gives the same bytes on every machine. The result is
// taken from bit 16 up because the low bits repeat quickly. Seed 1 with 10 levels begins with
// 16838 % 10 = 8. levels must be 1 to 256.
std::vector<byte> Noise(size_t n, uint32_t seed, int levels) {
  std::vector<byte> p(n);
  for (byte& b : p) {
    seed = seed * 1103515245 + 12345;
    b = (byte)((seed >> 16) % levels);
  }
  return p;
}

std::vector<byte> Main_rgb() {
  std::vector<byte> rgb;
  for (byte i : Main_pixels())
    rgb.insert(rgb.end(), {Main_page.Palette[i].R, Main_page.Palette[i].G, Main_page.Palette[i].B});
  return rgb;
}

std::vector<byte> Case_rgb(int width, int height, int colors) {
  std::vector<byte> k = Noise((size_t)width * height, width * 7 + colors, colors), rgb;
  for (size_t i = 0; i < k.size(); i++) {
    // The first pixels run through the colours in order, so each colour occurs if the picture has
    // at least that many pixels; noise fills the rest. Colour 5 becomes 80, 148, 250, the first
    // two wrapping at 256. Blue alone identifies the colour, which Pillow_save relies on.
    int c = i < (size_t)colors ? (int)i : k[i];
    rgb.insert(rgb.end(), {(byte)(c * 67 + 1), (byte)(c * 29 + 3), (byte)(255 - c)});
  }
  return rgb;
}

void Make_two_level(std::vector<byte>* rgb) {
  for (size_t i = 0; i + 2 < rgb->size(); i += 3) {
    // The lowest bit of blue decides: in a Case_rgb picture, colour 0 has blue 255 and turns
    // white, colour 1 has 254 and turns black.
    byte v = (*rgb)[i + 2] & 1 ? 255 : 0;
    (*rgb)[i] = (*rgb)[i + 1] = (*rgb)[i + 2] = v;
  }
}

bool Have_program(const char* tool) { return Run_command(std::string("command -v ") + tool + " >/dev/null 2>&1") == 0; }

// Another program may go by the name convert, so the version text has to name ImageMagick too.
bool Have_imagemagick() {
  std::string text;
  return Run_command("convert -version 2>/dev/null", &text) == 0 && text.find("ImageMagick") != std::string::npos;
}

bool Write_ppm(const std::string& path, int width, int height, const std::vector<byte>& rgb) {
  std::string head = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  std::vector<byte> file(head.begin(), head.end());
  file.insert(file.end(), rgb.begin(), rgb.end());
  return Write_file(path, file);
}

// Returns nothing unless the file starts with P6. The third header field, the maximum value, is
// read but not checked, and neither is the number of pixel bytes.
std::vector<byte> Read_ppm(const std::string& path, int* width, int* height) {
  std::vector<byte> f = Read_file(path);
  int fields[3] = {0, 0, 0}, n = 0;
  size_t i = 2;
  if (f.size() < 2 || f[0] != 'P' || f[1] != '6') return {};
  while (n < 3 && i < f.size()) {
    while (i < f.size() && isspace(f[i])) i++;
    if (i < f.size() && f[i] == '#') {
      while (i < f.size() && f[i] != '\n') i++;
      continue;
    }
    int v = 0;
    while (i < f.size() && isdigit(f[i])) v = v * 10 + (f[i++] - '0');
    // Counted even when no digit was found, so a malformed header gives 0 and the loop still ends.
    fields[n++] = v;
  }
  // Exactly one byte separates the header from the pixels. Skipping all white space here would
  // swallow pixels with values such as 10 or 32.
  i++;
  if (width) *width = fields[0];
  if (height) *height = fields[1];
  // A header that ends with the file leaves i one past the size, which must not reach the iterator
  // below.
  if (i > f.size()) return {};
  return std::vector<byte>(f.begin() + i, f.end());
}

// A picture of the wrong size fails the assert before anything is written, so it shows as a
// non-zero status with the message in output.
int Pillow_to_rgb(const std::string& python, const std::string& file, const std::string& rgb_path, int width,
                  int height, std::string* output) {
  return Run_command(python +
                         " -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
                         "assert im.size == (int(sys.argv[3]), int(sys.argv[4])); "
                         "open(sys.argv[2], 'wb').write(im.convert('RGB').tobytes())\" '" +
                         file + "' '" + rgb_path + "' " + std::to_string(width) + " " + std::to_string(height) +
                         " 2>&1",
                     output);
}

int Imagemagick_to_rgb(const std::string& file, const std::string& rgb_path, std::string* output) {
  // The rgb: prefix asks for bare triplets without a header, and the depth of 8 for one byte per
  // sample.
  return Run_command("convert '" + file + "' -depth 8 'rgb:" + rgb_path + "' 2>&1", output);
}

// Mode "P" works only for pictures with the colours of Case_rgb, as the index comes from blue: 250
// gives 5. Mode "1" converts without dithering, and other modes save the picture as it was opened.
int Pillow_save(const std::string& python, const std::string& ppm, const std::string& file, const std::string& mode,
                std::string* output) {
  // The palette picture from its indexes and colours, exactly.
  std::vector<byte> rgb = Read_ppm(ppm), indexes, palette;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) indexes.push_back((byte)(255 - rgb[i + 2]));  // blue is 255 - k
  for (int k = 0; k < 256; k++)
    palette.insert(palette.end(), {(byte)(k * 67 + 1), (byte)(k * 29 + 3), (byte)(255 - k)});
  const std::string idx = file + ".idx", pal = file + ".pal";
  if (!Write_file(idx, indexes) || !Write_file(pal, palette)) {
    if (output) *output = "cannot write " + idx;
    return -1;
  }
  return Run_command(python +
                         " -c \"import sys; from PIL import Image; m = sys.argv[3]; im = Image.open(sys.argv[1]); "
                         "p = Image.frombytes('P', im.size, open(sys.argv[4], 'rb').read()); "
                         "p.putpalette(open(sys.argv[5], 'rb').read()); "
                         "im = im.convert('1', dither=Image.NONE) if m == '1' else p if m == 'P' else im; "
                         "im.save(sys.argv[2])\" '" +
                         ppm + "' '" + file + "' " + mode + " '" + idx + "' '" + pal + "' 2>&1",
                     output);
}

// ---------------------------------------------------------------- peers
const char* Peer_name(Peer peer) {
  switch (peer) {
    case PEER_PILLOW: return "Pillow";
    case PEER_IMAGEMAGICK: return "ImageMagick";
    case PEER_GRAPHICSMAGICK: return "GraphicsMagick";
    case PEER_NETPBM: return "netpbm";
  }
  return "?";
}

bool Have_peer(Peer peer) {
  switch (peer) {
    case PEER_PILLOW: return !Python_with_pil().empty();
    case PEER_IMAGEMAGICK: return Have_imagemagick();
    case PEER_GRAPHICSMAGICK: return Have_program("gm");
    // netpbm is a set of separate programs, so all six have to be found.
    case PEER_NETPBM:
      return Have_program("bmptopnm") && Have_program("ppmtobmp") && Have_program("pcxtoppm") &&
             Have_program("ppmtopcx") && Have_program("ppmtoppm") && Have_program("pamdepth");
  }
  return false;
}

// The text must not contain a single quote, which would end the quoting early.
static std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The meaning of options depends on the peer: a mode for Pillow, command-line options for
// ImageMagick and GraphicsMagick, and the whole converter command for netpbm.
int Peer_write(Peer peer, const std::string& ppm, const std::string& output_name, const std::string& options,
               std::string* output) {
  switch (peer) {
    case PEER_PILLOW: return Pillow_save(Python_with_pil(), ppm, output_name, options, output);
    case PEER_IMAGEMAGICK:
      return Run_command("convert " + Quoted(ppm) + " " + options + " " + Quoted(output_name) + " 2>&1", output);
    case PEER_GRAPHICSMAGICK:
      return Run_command("gm convert " + Quoted(ppm) + " " + options + " " + Quoted(output_name) + " 2>&1", output);
    // The picture itself comes through standard output, so messages are dropped instead of being
    // mixed into it.
    case PEER_NETPBM: return Run_command(options + " " + Quoted(ppm) + " 2>/dev/null > " + Quoted(output_name), output);
  }
  return -1;
}

std::vector<byte> Peer_rgb(Peer peer, const std::string& file, int width, int height, std::string* output) {
  const std::string rgb = file + ".rgb";
  // Removes the result of an earlier run, which could otherwise pass for this one.
  remove(rgb.c_str());
  int status = -1;
  switch (peer) {
    case PEER_PILLOW: status = Pillow_to_rgb(Python_with_pil(), file, rgb, width, height, output); break;
    case PEER_IMAGEMAGICK: status = Imagemagick_to_rgb(file, rgb, output); break;
    case PEER_GRAPHICSMAGICK:
      status = Run_command("gm convert " + Quoted(file) + " -depth 8 " + Quoted("rgb:" + rgb) + " 2>&1", output);
      break;
    case PEER_NETPBM: {
      // Two-level and grey pictures come out as PBM or PGM: made PPM of maxval 255.
      const bool pcx = file.size() > 4 && file.compare(file.size() - 4, 4, ".pcx") == 0;
      const std::string ppm = file + ".ppm";
      status = Run_command(std::string(pcx ? "pcxtoppm " : "bmptopnm ") + Quoted(file) +
                               " 2>/dev/null | ppmtoppm | pamdepth 255 > " + Quoted(ppm),
                           output);
      int w = 0, h = 0;
      std::vector<byte> triplets = Read_ppm(ppm, &w, &h);
      // The status is that of pamdepth, the last program in the pipe, so the size is checked as
      // well.
      if (status != 0 || w != width || h != height) return {};
      return triplets;
    }
  }
  std::vector<byte> triplets = Read_file(rgb);
  // The file has no header, so its length is the only check on the size: 8 x 8 pixels must give
  // 192 bytes.
  if (status != 0 || triplets.size() != (size_t)width * height * 3) return {};
  return triplets;
}

// Runs the built program as a process of its own. Returns -1 without running it when there is no
// executable.
int Program_convert(const std::string& input, const std::string& output_file, std::string* output) {
  const std::string program = std::string(VEMRA_BINARY_DIR) + "/vemra";
  if (Run_command("test -x " + Quoted(program)) != 0) return -1;
  return Run_command(Quoted(program) + " --convert " + Quoted(input) + " " + Quoted(output_file) + " 2>&1", output);
}
