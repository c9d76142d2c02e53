/*
 * Feeds a loader the same bytes three times, with the program set up for the picture, the brush
 * and a preview, and checks after each that it refused without replacing anything. Loaders report
 * through globals, so each pass restores what it changed before judging the result, and a failure
 * ends the run early.
 */
#include "tests/support/refusal.h"

#include "files/format.h"
#include "history/backup.h"
#include "display/hooks.h"

namespace {
int Preview_prepared = 0;
void Preview_nothing(int, int, byte) {}
void Count_preview(int, int, int64_t, int) { Preview_prepared++; }
}  // namespace

int Load_from_memory(File_loader load, std::vector<byte> file) {
  // Taken before the padding byte, so an empty file is still announced to the loader as 0 bytes.
  const int64_t size = (int64_t)file.size();
  if (file.empty()) file.push_back(0);  // fmemopen needs a buffer
  FILE* f = fmemopen(file.data(), file.size(), "rb");
  // -1 tells a stream that could not be opened from the 1 expected of a refusal.
  if (!f) return -1;
  load(f, size);
  fclose(f);
  return File_error;
}

testing::AssertionResult Refused_before_allocating(File_loader load, const std::vector<byte>& file) {
  const Page before = Main_page;
  const int backups = Main_backups.Count;
  int result = Load_from_memory(load, file);
  // Width and Height are the loader's to set once it accepted the header.
  const bool page_kept = Main_page.Pixels == before.Pixels && Main_backups.Count == backups;
  Main_page.Width = before.Width;
  Main_page.Height = before.Height;
  if (result != 1 || !page_kept)
    return testing::AssertionFailure() << "into the picture: File_error " << result
                                       << (page_kept ? "" : ", a new page was made");

  Pixel_sink_routine sink = Pixel_sink;
  const byte* brush = Brush;
  const int brush_width = Brush_width, brush_height = Brush_height;
  Pixel_sink = Brush_sink;
  result = Load_from_memory(load, file);
  Pixel_sink = sink;
  Main_page.Width = before.Width;
  Main_page.Height = before.Height;
  // Compares the brush's address, not its contents: a new buffer counts as a failure even with
  // equal pixels.
  const bool brush_kept = Brush == brush && Brush_width == brush_width && Brush_height == brush_height;
  if (result != 1 || !brush_kept)
    return testing::AssertionFailure() << "into the brush: File_error " << result
                                       << (brush_kept ? "" : ", the brush was made anew");

  const Upper_hooks_record hooks = Upper_hooks;
  Upper_hooks.Preview_sink = Preview_nothing;
  Upper_hooks.Preview_prepare = Count_preview;
  Pixel_sink = Preview_nothing;
  // The counter outlives a call, so an earlier count must not leak into this pass.
  Preview_prepared = 0;
  result = Load_from_memory(load, file);
  Pixel_sink = sink;
  Upper_hooks = hooks;
  Main_page.Width = before.Width;
  Main_page.Height = before.Height;
  if (result != 1 || Preview_prepared != 0)
    return testing::AssertionFailure() << "as a preview: File_error " << result
                                       << (Preview_prepared ? ", the preview was prepared" : "");
  return testing::AssertionSuccess();
}
