// ctest-labels: unit asan
// Input scripts: the language, its pumps, output steps, running dry, and a
// scripted run through the real main loop.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "display/input.h"
#include "core/state.h"
#include "display/screen.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "platform/script.h"
#include "app/image_output.h"
#include "tests/support/harness.h"
#include "platform/hooks.h"

// Taken during static initialisation, before a test can swap the hook. Pumps leaves its own hook
// installed, so the test of the real one needs this copy.
static void (*const Default_dry)() = Platform_hooks.Script_out_of_input;
static bool Ran_dry = false;
static void Note_dry() { Ran_dry = true; }

// Every pump of a script as the list of events it delivers.
static std::vector<std::vector<Platform_event>> Pumps(const std::string& text, int max_pumps = 100) {
  std::string error;
  // An ASSERT would not compile here: it returns without a value, and this function has a result.
  EXPECT_TRUE(Script_load_text(text, &error)) << error;
  Platform_init(&Headless_backend);
  Headless_reset();
  Ran_dry = false;
  // Replaces the hook that would end the process, so running dry only sets a flag that a test can
  // read.
  Platform_hooks.Script_out_of_input = Note_dry;
  Script_start();
  std::vector<std::vector<Platform_event>> pumps;
  // One turn is one pump, drained until no event is left; an idle pump gives an empty list. The
  // limit stops a script that never finishes.
  for (int i = 0; i < max_pumps && !Script_finished(); i++) {
    std::vector<Platform_event> one;
    Platform_event e;
    while (Platform_next_event(&e)) one.push_back(e);
    pumps.push_back(one);
  }
  Script_stop();
  return pumps;
}

TEST(Script, KeysWithModifiersPressInOnePumpAndReleaseInTheNext) {
  auto pumps = Pumps("key Ctrl+Shift+z\nkey F12\nkey kp+\nkey '\nkey Alt+Return\n");
  // Five key lines, each with a press pump and a release pump: even indexes press, odd ones
  // release.
  ASSERT_EQ(pumps.size(), 10u);
  ASSERT_EQ(pumps[0].size(), 3u);
  EXPECT_EQ(pumps[0][0].Kind, EVENT_KEY_DOWN);
  EXPECT_EQ(pumps[0][0].Key, 17);
  EXPECT_EQ(pumps[0][1].Key, 16);
  EXPECT_EQ(pumps[0][2].Key, 'Z');
  ASSERT_EQ(pumps[1].size(), 3u);
  // Release runs backwards: the key first and Ctrl, which was pressed first, last. The modifiers
  // are thus still down when the key goes up.
  EXPECT_EQ(pumps[1][0].Kind, EVENT_KEY_UP);
  EXPECT_EQ(pumps[1][0].Key, 'Z');
  EXPECT_EQ(pumps[1][2].Key, 17);
  EXPECT_EQ(pumps[2][0].Key, 123);
  EXPECT_EQ(pumps[4][0].Key, 107);
  EXPECT_EQ(pumps[6][0].Key, 222);
  EXPECT_EQ(pumps[8][0].Key, 18);
  EXPECT_EQ(pumps[8][1].Key, 13);
}

TEST(Script, KeyCodesComposedFromScriptedKeys) {
  // Clears modifiers or keys left by earlier tests, which would otherwise mix into the composed
  // code.
  Reset_raw_input();
  auto pumps = Pumps("keydown Ctrl+Alt+'\n");
  ASSERT_EQ(pumps.size(), 1u);
  // Pumps only collects events, so they are handed to the input code here. keydown has no release
  // pump, which leaves the modifiers held when the key is composed.
  for (const Platform_event& e : pumps[0]) Handle_event(e);
  EXPECT_EQ(Raw.Pending_key, KEY_CTRL | KEY_ALT | 0xFD);
}

TEST(Script, TypedTextGivesKeysAndCharacters) {
  auto pumps = Pumps("type aB!\n");
  ASSERT_EQ(pumps.size(), 6u);
  // 'a': key A and the character.
  ASSERT_EQ(pumps[0].size(), 2u);
  EXPECT_EQ(pumps[0][0].Key, 'A');
  EXPECT_EQ(pumps[0][1].Kind, EVENT_TEXT);
  EXPECT_EQ(pumps[0][1].Text, 'a');
  // 'B' and '!' need Shift.
  ASSERT_EQ(pumps[2].size(), 3u);
  // A shifted character takes three events: Shift, the key, then the text. '!' is Shift with '1',
  // as on a US keyboard.
  EXPECT_EQ(pumps[2][0].Key, 16);
  EXPECT_EQ(pumps[2][2].Text, 'B');
  EXPECT_EQ(pumps[4][1].Key, '1');
  EXPECT_EQ(pumps[4][2].Text, '!');
}

// Beyond ASCII no US key types the character: it comes alone, decoded.
TEST(Script, TypedUnicodeComesAsCodePointsAlone) {
  // C3 A9 is U+00E9 and E2 88 91 is U+2211 in UTF-8. The literal is split because the 'a' would
  // otherwise be read as another hex digit of \x91.
  auto pumps = Pumps(
      "type \xC3\xA9\xE2\x88\x91"
      "a\n");
  // One pump for each of the two characters without a key, then press and release for the 'a'.
  ASSERT_EQ(pumps.size(), 4u);
  ASSERT_EQ(pumps[0].size(), 1u);
  EXPECT_EQ(pumps[0][0].Kind, EVENT_TEXT);
  EXPECT_EQ(pumps[0][0].Text, 0xE9);
  ASSERT_EQ(pumps[1].size(), 1u);
  EXPECT_EQ(pumps[1][0].Text, 0x2211);
  EXPECT_EQ(pumps[2][1].Text, 'a');
}

TEST(Script, MouseStepsIdleAndOtherEvents) {
  auto pumps = Pumps(
      "# a comment\n\nmove 10 20\nclick right 5 6\nidle 3\ndrag left 0 0 10 0 2\nclose\ndrop a.png b.png\n");
  // The terms are move, click, idle, drag, close and drop, in script order. The comment and the
  // empty line take no pump.
  ASSERT_EQ(pumps.size(), 1u + 2u + 3u + 4u + 1u + 1u);
  EXPECT_EQ(pumps[0][0].Kind, EVENT_MOUSE_MOVE);
  EXPECT_EQ(pumps[0][0].X, 10);
  EXPECT_EQ(pumps[0][0].Y, 20);
  EXPECT_EQ(pumps[1][1].Kind, EVENT_MOUSE_DOWN);
  EXPECT_EQ(pumps[1][1].Button, 2);
  EXPECT_EQ(pumps[2][0].Kind, EVENT_MOUSE_UP);
  EXPECT_TRUE(pumps[3].empty() && pumps[4].empty() && pumps[5].empty());
  // The drag presses in one pump, moves in two steps to x = 5 and x = 10, and releases in a
  // fourth.
  EXPECT_EQ(pumps[6][1].Kind, EVENT_MOUSE_DOWN);
  EXPECT_EQ(pumps[7][0].X, 5);
  EXPECT_EQ(pumps[8][0].X, 10);
  EXPECT_EQ(pumps[9][0].Kind, EVENT_MOUSE_UP);
  EXPECT_EQ(pumps[10][0].Kind, EVENT_CLOSE_REQUEST);
  // A drop delivers one event for each file and an end event, all in the same pump.
  ASSERT_EQ(pumps[11].size(), 3u);
  EXPECT_EQ(pumps[11][1].Path, "b.png");
  EXPECT_EQ(pumps[11][2].Kind, EVENT_DROP_END);
  EXPECT_FALSE(Ran_dry);
}

TEST(Script, BadLinesAreRejectedWithTheirNumber) {
  const char* bad[] = {"jump 1 2", "move 1",       "move a b",   "key Ctrl+Nothing", "press middle",
                       "idle -1",  "type caf\x7f", "screenshot", "drag left 1 2 3",  "active 2"};
  for (const char* line : bad) {
    std::string error;
    // A good line stands first, so the error must count lines and name the second.
    EXPECT_FALSE(Script_load_text(std::string("move 1 1\n") + line + "\n", &error)) << line;
    // rfind from position 0 can match only at the very start of the text.
    EXPECT_EQ(error.rfind("line 2:", 0), 0u) << error;
  }
}

TEST(Script, RunningDryWhileTheProgramWaitsFailsClearly) {
  // The block runs in a child process, so its exit does not end the test run. If the hook failed
  // to stop it, ten pumps would pass and _Exit(0) would give the wrong code instead of a hang.
  EXPECT_EXIT(
      {
        std::string error;
        Platform_hooks.Script_out_of_input = Default_dry;
        Script_load_text("move 1 1\n", &error);
        Platform_init(&Headless_backend);
        Script_start();
        for (int i = 0; i < 10; i++) Pump_events();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(3), "script ran out of input");
}

TEST(Script, DrivesTheMainLoopAndWritesItsOutputs) {
  Harness_start();
  std::string shot = Harness_program_dir + "shot.ppm";
  std::string page = Harness_program_dir + "page.ppm";
  // The two outputs have different sources: the screenshot shows the screen buffer through
  // Palette_32, the dump shows the page through its own palette. Each gets its own pixel of colour
  // 15.
  Main_page.Pixels[5 * Main_page.Width + 7] = 15;
  Fill_screen_block(0, 0, 4, 4, 15);
  std::string error;
  ASSERT_TRUE(
      Harness_run_script("move 200 100\nidle 2\nscreenshot " + shot + "\ndump " + page + "\nmove 210 110\n", &error))
      << error;
  // The last move comes after both outputs, so this position shows that the script ran to its end.
  EXPECT_EQ(Mouse_x, 210);
  EXPECT_EQ(Mouse_y, 110);

  std::ifstream in(shot, std::ios::binary);
  std::string magic;
  int w = 0, h = 0, max = 0;
  in >> magic >> w >> h >> max;
  // Reading max stops before the single white space that ends the header; this takes it, so the
  // next byte is pixel data.
  in.get();
  EXPECT_EQ(magic, "P6");
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  unsigned char rgb[3];
  in.read((char*)rgb, 3);
  uint32_t expected = Palette_32[15];
  EXPECT_EQ(rgb[0], (expected >> 16) & 255);
  EXPECT_EQ(rgb[1], (expected >> 8) & 255);
  EXPECT_EQ(rgb[2], expected & 255);

  std::ifstream dump(page, std::ios::binary);
  dump >> magic >> w >> h >> max;
  dump.get();
  EXPECT_EQ(w, Main_page.Width);
  // Moves on from the end of the header to pixel (7, 5), at three bytes per pixel.
  dump.seekg((std::streamoff)(5 * Main_page.Width + 7) * 3, std::ios::cur);
  dump.read((char*)rgb, 3);
  EXPECT_EQ(rgb[0], Main_page.Palette[15].R);
  EXPECT_EQ(rgb[1], Main_page.Palette[15].G);
  Harness_stop(false);
}

TEST(Script, PngOutputs) {
  std::string dir = Harness_temporary_directory();
  unsigned char rgb[2 * 2 * 3] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9};
  EXPECT_TRUE(Write_rgb_image((dir + "a.png").c_str(), 2, 2, rgb));
  unsigned char palette[768] = {0};
  unsigned char pixels[3] = {0, 1, 2};
  EXPECT_TRUE(Write_indexed_image((dir + "b.png").c_str(), 3, 1, pixels, (const Rgb*)palette));
  std::ifstream a(dir + "a.png", std::ios::binary);
  char sig[8];
  a.read(sig, 8);
  // The letters are bytes 1 to 3 of the PNG signature; byte 0 is not a letter.
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
  EXPECT_FALSE(Write_rgb_image("/nonexistent-dir/x.png", 2, 2, rgb));
  // The files go first, since a directory that still holds files cannot be removed.
  std::remove((dir + "a.png").c_str());
  std::remove((dir + "b.png").c_str());
  std::remove(dir.c_str());
}

TEST(Script, JunkIsRejectedWithoutHarm) {
  uint32_t seed = 7;
  for (int round = 0; round < 200; round++) {
    std::string junk;
    int n = round * 13 % 400;
    for (int i = 0; i < n; i++) {
      seed = seed * 1664525u + 1013904223u;
      junk += (char)(seed >> 24);
    }
    std::string error;
    // Junk may load by chance, as the empty text of round 0 might, so only the form of an error is
    // checked.
    if (!Script_load_text(junk, &error)) { EXPECT_EQ(error.rfind("line ", 0), 0u); }
  }
  std::string error;
  EXPECT_FALSE(Script_load_text("move 99999999999999999999 1\n", &error));
  // A huge step count has to be refused while loading, before it could turn into millions of
  // pumps.
  EXPECT_FALSE(Script_load_text("drag left 0 0 1 1 99999999\n", &error));
  // One comment of 100000 characters is valid: length alone is no error.
  EXPECT_TRUE(Script_load_text(std::string(100000, '#'), &error));
  EXPECT_FALSE(Script_load_file("/nonexistent/script", &error));
}
