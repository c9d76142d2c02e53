// The reduction of a 1920 x 1080 photo-like true-colour picture to 256
// colours, beside ImageMagick's "convert IN -dither FloydSteinberg -colors
// 256 OUT" on the same picture, run as a process and timed whole (start-up,
// reading and writing PPM files included; "convert IN OUT" alone is timed
// too, to show that share).  After the cases, prints the time ratio (the
// goal is at most 0.2) and the PSNR of both results.  The ImageMagick cases
// are skipped when convert is missing.  The picture is made here
// (Photo_like_rgb: smooth gradients and blobs, shaded shapes with sharp
// edges, fine texture and noise), the same on every run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/state.h"
#include "palette/reduction.h"
#include "tests/support/fixtures.h"
#include "tests/support/harness.h"
#include "tests/support/interop.h"
#include "tests/support/photo.h"

namespace {

const int WIDTH = 1920, HEIGHT = 1080;

std::vector<byte> Photo;
std::string Scratch_dir, Input_path, Output_path, Copy_path;
bool Imagemagick = false;

// Best time of each side, in milliseconds (0 when not run).
double Vemra_ms = 0, Imagemagick_ms = 0, Imagemagick_copy_ms = 0;
double Vemra_psnr = 0, Imagemagick_psnr = 0;
Palette Photo_palette;

void Setup() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  Photo = Photo_like_rgb(WIDTH, HEIGHT, 1);
  Scratch_dir = Harness_temporary_directory();
  Input_path = Scratch_dir + "in.ppm";
  Output_path = Scratch_dir + "out.ppm";
  Copy_path = Scratch_dir + "copy.ppm";
  Imagemagick = Have_imagemagick() && Write_ppm(Input_path, WIDTH, HEIGHT, Photo);
}

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void Keep_best(double* best, double ms) {
  if (*best == 0 || ms < *best) *best = ms;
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
      return;
    }
    Keep_best(&Vemra_ms, Since(start));
  }
  Vemra_psnr = Psnr(Photo, Indexes_to_rgb(indexes, Photo_palette));
  state.SetItemsProcessed((int64_t)state.iterations() * WIDTH * HEIGHT);
}

// The inverse map alone, at the finest cube, for the photo's palette.
void Nearest_map(benchmark::State& state) {
  Setup();
  if (Vemra_ms == 0) {
    std::vector<byte> work = Photo, indexes((size_t)WIDTH * HEIGHT);
    Reduce_true_color(indexes.data(), work.data(), WIDTH, HEIGHT, Photo_palette);
  }
  const Cube_depth& depth = Cube_depths[0];
  std::vector<byte> map((size_t)1 << (depth.Red + depth.Green + depth.Blue));
  bool reference = state.range(0) != 0;
  for (auto _ : state) {
    if (reference)
      Nearest_color_map_reference(map.data(), depth, Photo_palette, 256);
    else
      Nearest_color_map(map.data(), depth, Photo_palette, 256);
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
    int status = Run_command(command + " 2>&1", &said);
    double ms = Since(start);
    if (status != 0) {
      state.SkipWithError(("convert failed: " + said).c_str());
      return;
    }
    state.SetIterationTime(ms / 1000);
    Keep_best(best, ms);
  }
}

void Imagemagick_reduction(benchmark::State& state) {
  Setup();
  Run_imagemagick(state, "convert '" + Input_path + "' -dither FloydSteinberg -colors 256 '" + Output_path + "'",
                  &Imagemagick_ms);
  int w = 0, h = 0;
  std::vector<byte> out = Read_ppm(Output_path, &w, &h);
  if (w == WIDTH && h == HEIGHT) Imagemagick_psnr = Psnr(Photo, out);
}

void Imagemagick_copy(benchmark::State& state) {
  Setup();
  Run_imagemagick(state, "convert '" + Input_path + "' '" + Copy_path + "'", &Imagemagick_copy_ms);
}

BENCHMARK(Vemra_reduction)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(Nearest_map)->ArgName("reference")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Imagemagick_reduction)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Imagemagick_copy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void Print_comparison() {
  printf("\nReduction of a %d x %d photo-like picture to 256 colours (best of the runs):\n", WIDTH, HEIGHT);
  if (Vemra_ms > 0) printf("  Vemra        %8.1f ms   PSNR %.2f dB\n", Vemra_ms, Vemra_psnr);
  if (Imagemagick_ms > 0) {
    printf("  ImageMagick  %8.1f ms   PSNR %.2f dB   (convert IN OUT alone: %.1f ms)\n", Imagemagick_ms, Imagemagick_psnr,
           Imagemagick_copy_ms);
    if (Vemra_ms > 0) {
      printf("  time ratio Vemra / ImageMagick: %.3f (goal: at most 0.2)\n", Vemra_ms / Imagemagick_ms);
      if (Imagemagick_copy_ms > 0 && Imagemagick_ms > Imagemagick_copy_ms)
        printf("  against ImageMagick's reduction without its start-up and files: %.3f\n",
               Vemra_ms / (Imagemagick_ms - Imagemagick_copy_ms));
    }
  } else {
    printf("  ImageMagick: not run (convert missing, or its cases filtered out)\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Print_comparison();
  unlink(Input_path.c_str());
  unlink(Output_path.c_str());
  unlink(Copy_path.c_str());
  if (!Scratch_dir.empty()) rmdir(Scratch_dir.c_str());
  return 0;
}
