// The reduction of a 1920 x 1080 photo-like true-colour picture to 256
// colours, beside ImageMagick's "convert IN -dither FloydSteinberg -colors
// 256 OUT" and pngquant's "pngquant 256 IN" (dithered) on the same picture,
// each run as a process and timed whole (start-up, reading and writing the
// files included; "convert IN OUT" alone is timed too, to show that share).
// Vemra's classic method (the Reduction setting's "classic") is timed too.
// After the cases, prints the time ratios (the goals: the classic method at
// most 0.2 of ImageMagick's, the default at most 0.5 of pngquant's) and the
// PSNR and SSIM of the results.  A peer's cases are skipped when it is missing.
//
// With --photos DIR (the PNG files of tools/photo_set.sh), it instead reduces
// every picture of DIR and prints, per picture and as medians: PSNR, SSIM
// and time of Vemra's reduction in memory and of "vemra --convert IN
// OUT.png" as a process, beside pngquant dithered (and without dithering,
// for reference); the goals are a median PSNR within 1 dB of pngquant's,
// an SSIM at least as high, and at most 0.5 of its time.  --dither none|fs
// and --reduction best|classic set Vemra's settings for it.  The picture is made here
// (Photo_like_rgb: smooth gradients and blobs, shaded shapes with sharp
// edges, fine texture and noise), the same on every run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <dirent.h>
#include <unistd.h>
#include <vector>

#include "core/settings.h"
#include "tests/support/fixtures.h"

#include "core/state.h"
#include "palette/reduction.h"
#include "tests/support/bench_pictures.h"
#include "tests/support/fixtures.h"
#include "tests/support/harness.h"
#include "tests/support/interop.h"
#include "tests/support/photo.h"

namespace {

// Compares a palette reduction with external programs in speed and closeness to the source, in one
// of two modes. Normally the benchmark cases run on one generated picture, leave their best times
// and scores in the globals below, and Print_comparison reads these once all cases are done. With
// a photo directory, Compare_photo_set does its own timing and turns the goals into the exit
// status. A time of 0 means "not run" throughout, so cases can be filtered out or fail without
// spoiling the report.
const int WIDTH = 1920, HEIGHT = 1080;

// The source every score of the generated picture is measured against; the cases reduce copies and
// leave it unchanged.
std::vector<byte> Photo;
std::string Scratch_dir, Input_path, Output_path, Copy_path;
// True only when the program was found and its input file could be written.
bool Imagemagick = false;
bool Pngquant = false;
std::string Png_input_path, Png_output_path;
double Pngquant_ms = 0, Pngquant_psnr = 0, Pngquant_ssim = 0, Vemra_ssim = 0;

// Best time of each side, in milliseconds (0 when not run).
double Vemra_ms = 0, Imagemagick_ms = 0, Imagemagick_copy_ms = 0;
double Vemra_psnr = 0, Imagemagick_psnr = 0;
// Filled by Vemra_reduction, or by Nearest_map when that case has not run before it.
Palette Photo_palette;

// Each case calls this first, and only the first call does the work. If no case runs, Scratch_dir
// stays empty, which main checks before removing it.
void Setup() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  Photo = Photo_like_rgb(WIDTH, HEIGHT, 1);
  Scratch_dir = Harness_temporary_directory();
  // The names are appended without a separator, so the directory string has to end in a slash.
  Input_path = Scratch_dir + "in.ppm";
  Output_path = Scratch_dir + "out.ppm";
  Copy_path = Scratch_dir + "copy.ppm";
  Imagemagick = Have_imagemagick() && Write_ppm(Input_path, WIDTH, HEIGHT, Photo);
  Png_input_path = Scratch_dir + "in.png";
  Png_output_path = Scratch_dir + "out.png";
  Png_layout png;
  png.Width = WIDTH;
  png.Height = HEIGHT;
  // Colour type 2 is plain RGB, which matches the three bytes per pixel of Photo.
  png.Color_type = 2;
  png.Samples.assign(Photo.begin(), Photo.end());
  Pngquant = Have_program("pngquant") && Write_test_png(Png_input_path, png);
}

// A palette or RGB PNG as triplets; empty when it cannot be read.
std::vector<byte> Png_rgb(const std::string& path, int* width, int* height) {
  Read_png_result png = Read_test_png(path);
  std::vector<byte> rgb;
  // Returning here leaves width and height untouched, so callers set them to 0 first and can tell
  // failure by the size.
  if (!png.Ok || png.Bit_depth != 8) return rgb;
  *width = png.Width;
  *height = png.Height;
  size_t n = (size_t)png.Width * png.Height;
  if (png.Color_type == 3) {
    for (size_t i = 0; i < n; i++) {
      byte k = png.Pixels[i];
      // An index beyond a short palette becomes black instead of reading past its end.
      Rgb c = k < png.Palette.size() ? png.Palette[k] : Rgb{0, 0, 0};
      rgb.insert(rgb.end(), {c.R, c.G, c.B});
    }
  } else if (png.Color_type == 2 || png.Color_type == 6) {
    // Type 6 carries alpha as a fourth byte, which is dropped: pixel 2 then starts at byte 8 and
    // bytes 8 to 10 are copied.
    int channels = png.Color_type == 2 ? 3 : 4;
    for (size_t i = 0; i < n; i++)
      rgb.insert(rgb.end(), png.Pixels.begin() + i * channels, png.Pixels.begin() + i * channels + 3);
  } else if (png.Color_type == 0 || png.Color_type == 4) {
    int channels = png.Color_type == 0 ? 1 : 2;
    // One grey sample is repeated for red, green and blue; the alpha of type 4 is skipped by the
    // step of 2.
    for (size_t i = 0; i < n; i++) rgb.insert(rgb.end(), 3, png.Pixels[i * channels]);
  }
  return rgb;
}

double Since(std::chrono::steady_clock::time_point start) {
  // The steady clock never jumps back, so a change of the system time cannot produce a negative or
  // inflated duration.
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void Keep_best(double* best, double ms) {
  // 0 stands for "no time yet", so the first measurement is taken whatever its size: 0, then 52,
  // 48, 50 leaves 48.
  if (*best == 0 || ms < *best) *best = ms;
}

double Classic_ms = 0, Classic_psnr = 0;

// The classic method, whose goal beside ImageMagick was set first.
void Vemra_classic_reduction(benchmark::State& state) {
  Setup();
  std::vector<byte> work, indexes((size_t)WIDTH * HEIGHT);
  Palette palette;
  // The method is a global setting read by the other cases too, so it is put back after the loop.
  Settings.Reduction = REDUCTION_CLASSIC;
  for (auto _ : state) {
    state.PauseTiming();
    work = Photo;
    state.ResumeTiming();
    // The library reports an average over the iterations, while the comparison wants the fastest
    // one, hence a second clock inside the loop.
    auto start = std::chrono::steady_clock::now();
    Reduce_true_color(indexes.data(), work.data(), WIDTH, HEIGHT, palette);
    Keep_best(&Classic_ms, Since(start));
  }
  Settings.Reduction = REDUCTION_BEST;
  // Scores the indexes and palette left by the last iteration.
  Classic_psnr = Psnr(Photo, Indexes_to_rgb(indexes, palette));
}

void Vemra_reduction(benchmark::State& state) {
  Setup();
  std::vector<byte> work, indexes((size_t)WIDTH * HEIGHT);
  for (auto _ : state) {
    state.PauseTiming();
    work = Photo;
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    if (Reduce_true_color(indexes.data(), work.data(), WIDTH, HEIGHT, Photo_palette) != 0) {
      state.SkipWithError("the reduction failed");
      // Leaving here skips the scores below, since the indexes would not hold a finished picture.
      return;
    }
    Keep_best(&Vemra_ms, Since(start));
  }
  Vemra_psnr = Psnr(Photo, Indexes_to_rgb(indexes, Photo_palette));
  Vemra_ssim = Ssim(Photo, Indexes_to_rgb(indexes, Photo_palette), WIDTH, HEIGHT);
  state.SetItemsProcessed((int64_t)state.iterations() * WIDTH * HEIGHT);
}

// The inverse map alone, at the finest cube, for the photo's palette.
void Nearest_map(benchmark::State& state) {
  Setup();
  // Without an earlier Vemra_reduction the palette is not filled yet, so one untimed reduction
  // supplies it. Vemra_ms stays 0, and the report still treats that case as not run.
  if (Vemra_ms == 0) {
    std::vector<byte> work = Photo, indexes((size_t)WIDTH * HEIGHT);
    Reduce_true_color(indexes.data(), work.data(), WIDTH, HEIGHT, Photo_palette);
  }
  const Cube_depth& depth = Cube_depths[0];
  // One entry for each cell of the colour cube: depths of 5, 6 and 5 bits would need 1 << 16 =
  // 65536 bytes.
  std::vector<byte> map((size_t)1 << (depth.Red + depth.Green + depth.Blue));
  // Argument 0 times the normal map builder and 1 the reference one, on the same palette and
  // depth.
  bool reference = state.range(0) != 0;
  for (auto _ : state) {
    if (reference) Nearest_color_map_reference(map.data(), depth, Photo_palette, 256);
    else Nearest_color_map(map.data(), depth, Photo_palette, 256);
    benchmark::DoNotOptimize(map.data());
  }
}

// One ImageMagick process per iteration, timed from outside.
void Run_imagemagick(benchmark::State& state, const std::string& command, double* best) {
  if (!Imagemagick) {
    state.SkipWithError("ImageMagick's convert not found");
    return;
  }
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    std::string said;
    // Error output is merged into the captured text so that the skip message can say why the
    // program failed.
    int status = Run_command(command + " 2>&1", &said);
    double ms = Since(start);
    if (status != 0) {
      state.SkipWithError(("convert failed: " + said).c_str());
      return;
    }
    // The library expects seconds. It uses this value because the cases calling this function are
    // registered with UseManualTime.
    state.SetIterationTime(ms / 1000);
    Keep_best(best, ms);
  }
}

void Imagemagick_reduction(benchmark::State& state) {
  Setup();
  // The quotes keep a scratch path with spaces in one piece for the shell.
  Run_imagemagick(state, "convert '" + Input_path + "' -dither FloydSteinberg -colors 256 '" + Output_path + "'",
                  &Imagemagick_ms);
  int w = 0, h = 0;
  std::vector<byte> out = Read_ppm(Output_path, &w, &h);
  // Only a result of the full size is scored, since the two pictures are compared pixel by pixel.
  if (w == WIDTH && h == HEIGHT) Imagemagick_psnr = Psnr(Photo, out);
}

void Imagemagick_copy(benchmark::State& state) {
  Setup();
  // Its time stands for start-up plus reading and writing, which Print_comparison subtracts from
  // the full reduction time.
  Run_imagemagick(state, "convert '" + Input_path + "' '" + Copy_path + "'", &Imagemagick_copy_ms);
}

void Pngquant_reduction(benchmark::State& state) {
  Setup();
  if (!Pngquant) {
    state.SkipWithError("pngquant not found");
    return;
  }
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    std::string said;
    // --force lets each iteration overwrite the output of the one before.
    int status = Run_command("pngquant --force --output '" + Png_output_path + "' 256 '" + Png_input_path + "' 2>&1",
                             &said);
    double ms = Since(start);
    if (status != 0) {
      state.SkipWithError(("pngquant failed: " + said).c_str());
      return;
    }
    state.SetIterationTime(ms / 1000);
    Keep_best(&Pngquant_ms, ms);
  }
  int w = 0, h = 0;
  std::vector<byte> out = Png_rgb(Png_output_path, &w, &h);
  // The size stays 0 x 0 when the PNG could not be read, so the scores are then left alone.
  if (w == WIDTH && h == HEIGHT) {
    Pngquant_psnr = Psnr(Photo, out);
    Pngquant_ssim = Ssim(Photo, out, WIDTH, HEIGHT);
  }
}

// Cases run in the order registered, so Photo_palette is normally ready before Nearest_map. A
// fixed iteration count gives the best-of figures a known number of tries.
BENCHMARK(Vemra_reduction)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(Vemra_classic_reduction)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(Nearest_map)->ArgName("reference")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Imagemagick_reduction)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Imagemagick_copy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Pngquant_reduction)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void Print_comparison() {
  printf("\nReduction of a %d x %d photo-like picture to 256 colours (best of the runs):\n", WIDTH, HEIGHT);
  if (Vemra_ms > 0) printf("  Vemra        %8.1f ms   PSNR %.2f dB   SSIM %.4f\n", Vemra_ms, Vemra_psnr, Vemra_ssim);
  if (Classic_ms > 0) printf("  Vemra, classic method %8.1f ms   PSNR %.2f dB\n", Classic_ms, Classic_psnr);
  if (Imagemagick_ms > 0) {
    printf("  ImageMagick  %8.1f ms   PSNR %.2f dB   (convert IN OUT alone: %.1f ms)\n", Imagemagick_ms,
           Imagemagick_psnr, Imagemagick_copy_ms);
    if (Vemra_ms > 0) printf("  time ratio Vemra / ImageMagick: %.3f\n", Vemra_ms / Imagemagick_ms);
    if (Classic_ms > 0) {
      printf("  time ratio of the classic method / ImageMagick: %.3f (goal: at most 0.2)\n",
             Classic_ms / Imagemagick_ms);
      // The case must have run and the difference be positive before dividing. With 60 ms for the
      // classic method, 500 ms in all and 100 ms for the copy, the result is 60 / 400 = 0.150.
      if (Imagemagick_copy_ms > 0 && Imagemagick_ms > Imagemagick_copy_ms)
        printf("  against ImageMagick's reduction without its start-up and files: %.3f\n",
               Classic_ms / (Imagemagick_ms - Imagemagick_copy_ms));
    }
  } else {
    printf("  ImageMagick: not run (convert missing, or its cases filtered out)\n");
  }
  if (Pngquant_ms > 0) {
    printf("  pngquant     %8.1f ms   PSNR %.2f dB   SSIM %.4f\n", Pngquant_ms, Pngquant_psnr, Pngquant_ssim);
    // The differences are Vemra minus pngquant, so a plus sign means that Vemra's result is closer
    // to the source.
    if (Vemra_ms > 0)
      printf("  time ratio Vemra / pngquant: %.3f (goal: at most 0.5); PSNR %+.2f dB, SSIM %+.4f\n",
             Vemra_ms / Pngquant_ms, Vemra_psnr - Pngquant_psnr, Vemra_ssim - Pngquant_ssim);
  } else {
    printf("  pngquant: not run (missing, or its case filtered out)\n");
  }
}

// ---------------------------------------------------------------- the photo set
double Median(std::vector<double> v) {
  // An empty list must stop here, as m - 1 below would wrap around.
  if (v.empty()) return 0;
  // The vector is passed by value, so sorting leaves the caller's order alone.
  std::sort(v.begin(), v.end());
  size_t m = v.size() / 2;
  // An even count takes the mean of the middle two: 1, 2, 5, 9 gives (2 + 5) / 2 = 3.5.
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// Best of `runs` wall-clock times of a shell command, in ms; 0 when it failed.
double Time_command(const std::string& command, int runs) {
  double best = 0;
  for (int i = 0; i < runs; i++) {
    auto start = std::chrono::steady_clock::now();
    // One failed run discards the earlier good ones, so the result is either the best of all runs
    // or 0.
    if (Run_command(command + " >/dev/null 2>&1") != 0) return 0;
    Keep_best(&best, Since(start));
  }
  return best;
}

int Compare_photo_set(const std::string& directory) {
  std::vector<std::string> names;
  if (DIR* d = opendir(directory.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      // The match is case-sensitive, and a file called just ".png" is left out.
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) names.push_back(name);
    }
    closedir(d);
  }
  // readdir returns names in no set order; sorting keeps the table the same from run to run.
  std::sort(names.begin(), names.end());
  if (names.empty()) {
    fprintf(stderr, "reduction_compare: no PNG files in %s\n", directory.c_str());
    return 1;
  }
  bool pngquant = Have_program("pngquant");
  std::string vemra = Program_beside_me("vemra");
  std::string scratch = Harness_temporary_directory();
  std::string quantized = scratch + "pngquant.png", converted = scratch + "vemra.png";
  // Index 0 is Vemra, 1 is pngquant with dithering and 2 is pngquant with --nofs. The two ratio
  // lists hold one value per picture, so a large photo weighs no more than a small one.
  std::vector<double> psnr[3], ssim[3], ratio, convert_ratio;
  printf("\nPhotos of %s (%zu), reduced to 256 colours (times: best of 3):\n", directory.c_str(), names.size());
  printf("%-20s %11s | %-22s %7s | %-22s | %s\n", "picture", "size", "Vemra: PSNR SSIM ms", "convert",
         "pngquant: PSNR SSIM ms", "--nofs: PSNR SSIM");
  for (const std::string& name : names) {
    std::string path = directory + "/" + name;
    int w = 0, h = 0;
    std::vector<byte> rgb = Png_rgb(path, &w, &h);
    if (rgb.empty()) {
      printf("%-20s unreadable\n", name.c_str());
      // An unreadable picture is listed but adds nothing to the medians.
      continue;
    }
    std::vector<byte> indexes((size_t)w * h);
    Palette palette;
    double best = 0;
    for (int run = 0; run < 3; run++) {
      // A fresh copy for each run, made before the clock starts.
      std::vector<byte> work = rgb;
      auto start = std::chrono::steady_clock::now();
      Reduce_true_color(indexes.data(), work.data(), w, h, palette);
      Keep_best(&best, Since(start));
    }
    std::vector<byte> ours = Indexes_to_rgb(indexes, palette);
    double p0 = Psnr(rgb, ours), s0 = Ssim(rgb, ours, w, h);
    // The separate process gets the current settings as words, so it uses the same dithering and
    // method as the reduction in memory.
    double convert_ms = Time_command("'" + vemra + "' --convert --dither " + Dither_words[Settings.Dither] +
                                         " --reduction " + Reduction_words[Settings.Reduction] + " '" + path + "' '" +
                                         converted + "'",
                                     3);
    psnr[0].push_back(p0);
    ssim[0].push_back(s0);
    printf("%-20s %5d x %-4d | %6.2f %.4f %7.1f | %7.1f |", name.c_str(), w, h, p0, s0, best, convert_ms);
    if (pngquant) {
      double ms = Time_command("pngquant --force --output '" + quantized + "' 256 '" + path + "'", 3);
      int qw = 0, qh = 0;
      std::vector<byte> theirs = Png_rgb(quantized, &qw, &qh);
      double p1 = Psnr(rgb, theirs), s1 = Ssim(rgb, theirs, w, h);
      // Untimed, as it serves only for reference. It overwrites the dithered output, which has
      // already been read into theirs.
      Run_command("pngquant --nofs --force --output '" + quantized + "' 256 '" + path + "' >/dev/null 2>&1");
      std::vector<byte> plain = Png_rgb(quantized, &qw, &qh);
      double p2 = Psnr(rgb, plain), s2 = Ssim(rgb, plain, w, h);
      psnr[1].push_back(p1);
      ssim[1].push_back(s1);
      psnr[2].push_back(p2);
      ssim[2].push_back(s2);
      // A failed command has time 0 and is left out of the ratios. This one sets the reduction in
      // memory against pngquant's whole process, files included.
      if (ms > 0) ratio.push_back(best / ms);
      if (ms > 0 && convert_ms > 0) convert_ratio.push_back(convert_ms / ms);
      printf(" %6.2f %.4f %7.1f | %6.2f %.4f", p1, s1, ms, p2, s2);
    }
    printf("\n");
    // Shows each finished row at once even when the output goes to a pipe, as a large set takes a
    // while.
    fflush(stdout);
  }
  unlink(quantized.c_str());
  unlink(converted.c_str());
  // rmdir removes only an empty directory, so both files have to go first.
  rmdir(scratch.c_str());
  printf("medians: Vemra PSNR %.2f dB, SSIM %.4f", Median(psnr[0]), Median(ssim[0]));
  if (!pngquant) {
    printf("; pngquant not installed\n");
    // With nothing to compare against, the goals are not judged and the run counts as a success.
    return 0;
  }
  printf("; pngquant PSNR %.2f dB, SSIM %.4f; pngquant --nofs PSNR %.2f dB, SSIM %.4f\n", Median(psnr[1]),
         Median(ssim[1]), Median(psnr[2]), Median(ssim[2]));
  // Positive when Vemra's median is the lower one: 36.0 against 35.2 dB gives 0.8, within the
  // goal.
  double gap = Median(psnr[1]) - Median(psnr[0]);
  bool ssim_ok = Median(ssim[0]) >= Median(ssim[1]);
  printf("PSNR %.2f dB below pngquant's (goal: at most 1.0), SSIM %s (goal: at least as high)\n", gap,
         ssim_ok ? "as high or higher" : "lower");
  printf("time ratio to pngquant, median per picture: reduction %.3f, whole conversion %.3f (goal: at most 0.5)\n",
         Median(ratio), Median(convert_ratio));
  // All three goals must hold for status 0. The ratio of the whole conversion is printed but does
  // not affect the result.
  return gap <= 1.0 && ssim_ok && Median(ratio) <= 0.5 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string photos;
  // Steps one argument at a time, so the pairs may stand anywhere among the library's own options;
  // an option in last place has no value and is passed over.
  for (int i = 1; i + 1 < argc; i++) {
    std::string option = argv[i], value = argv[i + 1];
    if (option == "--photos") photos = value;
    // Vemra's settings for the photographs.
    if (option == "--dither")
      Settings.Dither = Setting_word_value(Dither_words, value.c_str()) == DITHER_NONE ? DITHER_NONE : DITHER_FS;
    if (option == "--reduction")
      Settings.Reduction = Setting_word_value(Reduction_words, value.c_str()) == REDUCTION_CLASSIC ? REDUCTION_CLASSIC
                                                                                                   : REDUCTION_BEST;
  }
  // This mode ends before the library sees the arguments, because the check for unrecognized ones
  // below would refuse --photos and its companions.
  if (!photos.empty()) return Compare_photo_set(photos);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Has to follow the run, since the cases fill the globals it prints.
  Print_comparison();
  // Some of these files may not exist, for instance when a peer is missing; unlink then just fails
  // and the clean-up goes on.
  unlink(Input_path.c_str());
  unlink(Output_path.c_str());
  unlink(Copy_path.c_str());
  unlink(Png_input_path.c_str());
  unlink(Png_output_path.c_str());
  if (!Scratch_dir.empty()) rmdir(Scratch_dir.c_str());
  return 0;
}
