// The shortcut file: any text loads (each shortcut the decoding of its
// DPShortCut text).  With FUZZ_SHORTCUTS_WRITE (the writer's target, slower),
// saving into that text and loading again gives the same texts and keys.
#include <cstdio>
#include <cstring>

#include "core/ini.h"
#include "gui/shortcuts.h"
#include "tests/fuzz/fuzz_support.h"

struct Loaded {
  char Texts[SHORTCUT_COUNT][5][INI_VALUE_SIZE];
  int Keys[SHORTCUT_COUNT];
};

static void Take(Loaded* out) {
  memset(out, 0, sizeof *out);
  for (int i = 0; i < SHORTCUT_COUNT; i++) {
    const Shortcut_record& r = Shortcut_table[i];
    const char* texts[5] = {r.Description, r.Info, r.ShortCut, r.DefaultShortCut, r.DPShortCut};
    for (int t = 0; t < 5; t++) strncpy(out->Texts[i][t], texts[t], INI_VALUE_SIZE - 1);
    out->Keys[i] = Shortcut_destination(i);
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fuzz_start();
  char path[PATH_SIZE + 32];
  Shortcut_file_path(path, sizeof path);
  Ini_memory_input = {path, (const char*)data, size};
  Load_shortcuts();
  Ini_memory_input = {nullptr, nullptr, 0};
  static Loaded first, again;
  Take(&first);
  for (int i = 0; i < SHORTCUT_COUNT; i++) {
    const Shortcut_record& r = Shortcut_table[i];
    Fuzz_require(strlen(r.DPShortCut) < INI_VALUE_SIZE, "a text longer than a value holds");
    // Where two records drive the same side, the later decides, and
    // Shortcut_destination reads the side each record owns alone.
    Fuzz_require(Shortcut_destination(i) == Decode_shortcut(r.DPShortCut),
                 "a shortcut is not the decoding of its DPShortCut");
  }

  if (!FUZZ_SHORTCUTS_WRITE) return 0;
  // The file starts as the input, so the writer edits that text in place.
  FILE* file = fopen(path, "wb");
  Fuzz_require(file && fwrite(data, 1, size, file) == size && fclose(file) == 0, "cannot write the input file");
  Fuzz_require(Save_shortcuts(), "the shortcut file was not written");
  Load_shortcuts();
  Take(&again);
  Fuzz_require(memcmp(&first, &again, sizeof first) == 0, "the shortcut file read back differs from the one written");
  return 0;
}
