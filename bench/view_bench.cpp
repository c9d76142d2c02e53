// A full redraw of both views with the magnifier on, at the largest and the
// smallest zoom factor, on a 1280 x 1024 screen, beside the redraw of the
// normal view alone and the per-pixel display hook of each variant.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/settings.h"
#include "core/state.h"
#include "display/screen.h"
#include "display/view.h"
#include "platform/headless.h"
#include "platform/platform.h"

namespace {

const int MODE_1280_1024 = 60;
std::vector<byte> Pixels;

void Start(int width, int height) {
  Headless_reset();
  Platform_init(&Headless_backend);
  Build_video_modes();
  Build_zoom_multiples();
  Menu_visible = true;
  Settings.Draw_limits = 1;
  Pixels.assign(size_t(width) * height, 0);
  for (size_t i = 0; i < Pixels.size(); i++) Pixels[i] = byte(i * 7 + i / 13);
  Main_page.Pixels = Pixels.data();
  Main_page.Width = width;
  Main_page.Height = height;
  Set_video_mode(MODE_1280_1024);
  Reset_view();
}

void Magnify(int zoom_index) {
  Set_zoom(zoom_index);
  Saved_scroll_x = Scroll_x;
  Saved_scroll_y = Scroll_y;
  Compute_magnifier_layout();
  Magnifier_on_at(Screen_width / 4, Menu_top / 2);
}

void BM_Redraw_magnifier(benchmark::State& state) {
  Start(2000, 1600);
  Magnify(int(state.range(0)));
  for (auto _ : state) {
    Redraw_picture();
    benchmark::ClobberMemory();
  }
  state.SetLabel("zoom " + std::to_string(Zoom_factor));
  state.SetItemsProcessed(int64_t(state.iterations()) * Screen_width * Menu_top);
}
BENCHMARK(BM_Redraw_magnifier)->Arg(ZOOM_FACTOR_COUNT - 1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_Redraw_normal(benchmark::State& state) {
  Start(2000, 1600);
  for (auto _ : state) {
    Redraw_picture();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * Screen_width * Menu_top);
}
BENCHMARK(BM_Redraw_normal)->Unit(benchmark::kMicrosecond);

// A small picture: the limits and the fills around it dominate.
void BM_Redraw_small_picture_magnifier(benchmark::State& state) {
  Start(200, 150);
  Magnify(int(state.range(0)));
  for (auto _ : state) {
    Redraw_picture();
    benchmark::ClobberMemory();
  }
  state.SetLabel("zoom " + std::to_string(Zoom_factor));
}
BENCHMARK(BM_Redraw_small_picture_magnifier)->Arg(ZOOM_FACTOR_COUNT - 1)->Arg(0)->Unit(benchmark::kMicrosecond);

// What a freehand stroke pays per pixel shown: the hook in both variants.
void BM_Display_hook(benchmark::State& state) {
  Start(2000, 1600);
  if (state.range(0)) Magnify(ZOOM_FACTOR_COUNT - 1);
  int x0 = Magnifier_on ? Magnifier_offset_x : Scroll_x, y0 = Magnifier_on ? Magnifier_offset_y : Scroll_y;
  int i = 0;
  for (auto _ : state) {
    Display_picture_pixel(x0 + (i & 31), y0 + ((i >> 5) & 15), byte(i));
    i++;
  }
  state.SetLabel(Magnifier_on ? "magnifier x20" : "normal");
}
BENCHMARK(BM_Display_hook)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
