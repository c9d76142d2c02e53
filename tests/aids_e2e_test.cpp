// ctest-labels: unit asan
// The drawing aids from the user's side: symmetry, wrap-around, the pixel
// grid and pixel-perfect freehand, driven through the real main loop with
// the mouse and keys, each checked against a small model of its own rule
// (mirrored and turned coordinates, wrapped coordinates, the L-corner rule).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/state.h"
#include "display/cursor.h"
#include "display/screen.h"
#include "display/status.h"
#include "display/view.h"
#include "drawing/aids.h"
#include "drawing/brush.h"
#include "drawing/effects.h"
#include "drawing/gradient.h"
#include "drawing/line.h"
#include "drawing/paintbrush.h"
#include "drawing/random.h"
#include "gui/buttons.h"
#include "gui/menu_bar.h"
#include "history/backup.h"
#include "platform/keys.h"
#include "tests/support/e2e.h"
#include "tests/support/harness.h"
#include "tests/support/idle_steps.h"

namespace {

const int LEFT = 1, RIGHT = 2;
typedef std::vector<byte> Picture;
typedef std::map<std::pair<int, int>, byte> Pixels;  // position -> colour

// Clicks the middle of menu button `index`.
void E2e_test_button(int index, int side) {
  Harness_click_button(index, side);
  Harness_drain();
}

// Queued only, for a window that waits (see Then).
void Queue_click(int button, int x, int y) {
  Harness_move(x, y);
  Harness_press(button, x, y);
  Harness_release(button);
}

// One batch each, run until the queue is drained.
void Move(int x, int y) {
  Harness_move(x, y);
  Harness_drain();
}
void Press(int button, int x, int y) {
  Harness_press(button, x, y);
  Harness_drain();
}
void Release(int button) {
  Harness_release(button);
  Harness_drain();
}
// Press and release in two batches queued together: a step that waits for
// the buttons to change finds the release.
void Click_at(int button, int x, int y) {
  Move(x, y);
  Harness_press(button, x, y);
  Harness_release(button);
  Harness_drain();
}
void Drag(int button, int x1, int y1, int x2, int y2) {
  Move(x1, y1);
  Press(button, x1, y1);
  Move((x1 + x2) / 2 + 3, (y1 + y2) / 2 - 2);
  Move(x2, y2);
  Release(button);
}
void Tap_key(int key) {
  Harness_tap(key);
  Harness_drain();
}

Picture Current() { return Picture(Main_page.Pixels, Main_page.Pixels + size_t(Main_page.Width) * Main_page.Height); }
void Set_picture(const Picture& p) {
  std::memcpy(Main_page.Pixels, p.data(), p.size());
  Hide_cursor();
  Redraw_picture();
  Show_cursor();
}
// What changed from `before` to now.
Pixels Changes(const Picture& before) {
  Pixels d;
  const int w = Main_page.Width;
  for (size_t i = 0; i < before.size(); i++)
    if (Main_page.Pixels[i] != before[i]) d[{int(i % w), int(i / w)}] = Main_page.Pixels[i];
  return d;
}
void Aids_off() {
  Settings.Symmetry_left_right = Settings.Symmetry_top_bottom = 0;
  Settings.Symmetry_rotation = 0;
  Settings.Wrap_around = Settings.Pixel_grid = Settings.Pixel_perfect = 0;
}

// Every screen pixel of both views shows the picture pixel the layout puts
// there (the cursor taken off for the comparison).
void Expect_screen_shows_picture_both_views() {
  Hide_cursor();
  const int view_width = Magnifier_on ? Split_x : Screen_width;
  for (int sy = 0; sy < Menu_top; sy++)
    for (int sx = 0; sx < view_width; sx++)
      ASSERT_EQ(Harness_screen(sx, sy), Harness_picture(sx + Scroll_x, sy + Scroll_y)) << sx << "," << sy;
  if (Magnifier_on)
    for (int sy = 0; sy < Menu_top; sy++)
      for (int sx = Magnifier_x; sx < Screen_width; sx++) {
        int px = (sx - Magnifier_x) / Zoom_factor + Magnifier_offset_x;
        int py = sy / Zoom_factor + Magnifier_offset_y;
        ASSERT_EQ(Harness_screen(sx, sy), Harness_picture(px, py)) << sx << "," << sy;
      }
  Show_cursor();
}

// The same, leaving out the symmetry guides and the centre's cross: no
// rubber band, marker or preview of a copy is left.
void Expect_screen_shows_picture_but_guides() {
  Move(Screen_width - 10, Screen_height - 4);
  Hide_cursor();
  const View_overlay_record& o = View_overlay;
  auto guide = [&o](int x, int y, int reach) {
    auto at = [](int a2) { return (a2 + 1) >> 1; };
    if (o.Axis_x2 >= 0 && x == at(o.Axis_x2)) return true;
    if (o.Axis_y2 >= 0 && y == at(o.Axis_y2)) return true;
    return o.Centre_x2 >= 0 && std::abs(x - at(o.Centre_x2)) <= reach && std::abs(y - at(o.Centre_y2)) <= reach;
  };
  const int view_width = Magnifier_on ? Split_x : Screen_width;
  for (int sy = 0; sy < Menu_top; sy++)
    for (int sx = 0; sx < view_width; sx++) {
      const int px = sx + Scroll_x, py = sy + Scroll_y;
      if (!guide(px, py, 2)) { ASSERT_EQ(Harness_screen(sx, sy), Harness_picture(px, py)) << sx << "," << sy; }
    }
  if (Magnifier_on)
    for (int sy = 0; sy < Menu_top; sy++)
      for (int sx = Magnifier_x; sx < Screen_width; sx++) {
        int px = (sx - Magnifier_x) / Zoom_factor + Magnifier_offset_x;
        int py = sy / Zoom_factor + Magnifier_offset_y;
        if (!guide(px, py, 1)) { ASSERT_EQ(Harness_screen(sx, sy), Harness_picture(px, py)) << sx << "," << sy; }
      }
  Show_cursor();
}

class Aids_e2e : public E2e_test {
 protected:
  void SetUp() override {
    Harness_start();
    Start_idle_steps();
    Fore_color = 15;
    Back_color = 9;
  }
  void TearDown() override { Harness_stop(); }
  static void Undo() { Click_button(BUTTON_UNDO, LEFT); }
};

// ---------------------------------------------------------------- models

// The mirror images of (x, y) across x = cx2 / 2 and y = cy2 / 2, the point
// itself included, those outside the picture left out.
std::set<std::pair<int, int>> Mirrored(int x, int y, bool lr, bool tb, int cx2, int cy2, int w, int h) {
  std::set<std::pair<int, int>> out;
  for (int mx = 0; mx <= (lr ? 1 : 0); mx++)
    for (int my = 0; my <= (tb ? 1 : 0); my++) {
      int px = mx ? cx2 - x : x, py = my ? cy2 - y : y;
      if (px >= 0 && py >= 0 && px < w && py < h) out.insert({px, py});
    }
  return out;
}

// The picture the model expects: `before` with every changed pixel of the
// plain drawing also at its images.
Picture Mirror_model(const Picture& before, const Pixels& plain, bool lr, bool tb, int cx2, int cy2) {
  Picture p = before;
  const int w = Main_page.Width, h = Main_page.Height;
  for (const auto& [at, colour] : plain)
    for (auto [x, y] : Mirrored(at.first, at.second, lr, tb, cx2, cy2, w, h)) p[size_t(y) * w + x] = colour;
  return p;
}

// Turned copies by the inverse rule: a pixel is drawn when its centre,
// turned back by one of the N turns, falls in a pixel the plain drawing drew.
Picture Turn_model(const Picture& before, const Pixels& plain, int n, int cx2, int cy2) {
  Picture p = before;
  const int w = Main_page.Width, h = Main_page.Height;
  for (const auto& [at, colour] : plain) p[size_t(at.second) * w + at.first] = colour;
  for (int k = 1; k < n; k++) {
    const double a = 2 * M_PI * k / n;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        double u = x - cx2 / 2.0, v = y - cy2 / 2.0;
        // Turned back by -a.
        double bx = u * std::cos(a) + v * std::sin(a) + cx2 / 2.0, by = -u * std::sin(a) + v * std::cos(a) + cy2 / 2.0;
        auto it = plain.find({int(std::floor(bx + 0.5)), int(std::floor(by + 0.5))});
        if (it != plain.end()) p[size_t(y) * w + x] = it->second;
      }
  }
  return p;
}

// ---------------------------------------------------------------- symmetry

struct Tool_case {
  const char* Name;
  std::function<void()> Draw;
};

// Each tool as a user draws with it; spray and gradients start from the same
// random state every time.
std::vector<Tool_case> Tool_cases() {
  auto button = [](int b, int side) { E2e_test_button(b, side); };
  return {
      {"freehand",
       [=] {
         button(BUTTON_FREEHAND, LEFT);
         Drag(LEFT, 40, 30, 90, 70);
       }},
      {"line",
       [=] {
         button(BUTTON_LINES, LEFT);
         Drag(RIGHT, 20, 100, 140, 60);
       }},
      {"empty rectangle",
       [=] {
         button(BUTTON_EMPTY_RECTANGLES, LEFT);
         Drag(LEFT, 30, 20, 80, 50);
       }},
      {"filled rectangle",
       [=] {
         button(BUTTON_FILLED_RECTANGLES, LEFT);
         Drag(LEFT, 30, 20, 80, 50);
       }},
      {"circle",
       [=] {
         button(BUTTON_EMPTY_CIRCLES, LEFT);
         Drag(LEFT, 100, 100, 120, 130);
       }},
      {"filled ellipse",
       [=] {
         button(BUTTON_FILLED_CIRCLES, RIGHT);
         Drag(LEFT, 100, 100, 140, 115);
       }},
      {"curve",
       [=] {
         button(BUTTON_SPLINES, LEFT);
         Drag(LEFT, 20, 150, 120, 160);
         Click_at(LEFT, 60, 110);
       }},
      {"filled polygon",
       [=] {
         button(BUTTON_POLYFILL, LEFT);
         Drag(LEFT, 20, 20, 90, 30);
         Drag(LEFT, 90, 30, 40, 100);
         Click_at(RIGHT, 40, 100);
       }},
      {"spray",
       [=] {
         Random_state = 7;
         button(BUTTON_SPRAY, LEFT);
         Move(60, 60);
         Press(LEFT, 60, 60);
         Harness_idle(6);
         Harness_drain();
         Release(LEFT);
       }},
      {"gradient sphere",
       [=] {
         Random_state = 7;
         Gradient_lower_bound = 16;
         Gradient_upper_bound = 31;
         Gradient_range = 16;
         button(BUTTON_GRAD_SPHERES, LEFT);
         Drag(LEFT, 70, 70, 90, 80);
         Click_at(LEFT, 65, 65);
       }},
      {"flood fill",
       [=] {
         button(BUTTON_FLOODFILL, LEFT);
         Click_at(LEFT, 12, 12);
       }},
  };
}

}  // namespace

namespace {

// An outline of colour 3 that the flood fill stays inside, and a few marks
// so that the picture is not symmetric.
Picture Base() {
  const int w = Main_page.Width, h = Main_page.Height;
  Picture p(size_t(w) * h, 0);
  for (int x = 5; x <= 30; x++) p[5 * w + x] = p[25 * w + x] = 3;
  for (int y = 5; y <= 25; y++) p[y * w + 5] = p[y * w + 30] = 3;
  p[200 * w + 600] = 4;
  p[410 * w + 17] = 4;
  return p;
}

struct Symmetry_mode {
  const char* Name;
  bool Left_right, Top_bottom;
  int Turns;
};
const Symmetry_mode MODES[] = {
    {"left-right", true, false, 0}, {"top-bottom", false, true, 0}, {"both", true, true, 0},
    {"2 turns", false, false, 2},   {"4 turns", false, false, 4},   {"3 turns", false, false, 3},
};

Picture Expected(const Symmetry_mode& m, const Picture& before, const Pixels& plain) {
  int cx2, cy2;
  Symmetry_centre(&cx2, &cy2);
  if (m.Turns) return Turn_model(before, plain, m.Turns, cx2, cy2);
  return Mirror_model(before, plain, m.Left_right, m.Top_bottom, cx2, cy2);
}

void Set_mode(const Symmetry_mode& m) {
  Aids_off();
  Settings.Symmetry_left_right = m.Left_right;
  Settings.Symmetry_top_bottom = m.Top_bottom;
  Settings.Symmetry_rotation = m.Turns;
}

}  // namespace

// Every tool, every kind of symmetry, in the normal view and with the
// magnifier on: what the tool draws without symmetry, at every copy; one
// undo takes all of it back.
TEST_F(Aids_e2e, SymmetryCopiesWhatEveryToolDraws) {
  ASSERT_GE(Main_page.Width, 620);
  ASSERT_GE(Main_page.Height, 420);
  const Picture base = Base();
  for (bool magnifier : {false, true}) {
    SCOPED_TRACE(magnifier ? "magnifier on" : "magnifier off");
    if (magnifier) {
      Click_button(BUTTON_MAGNIFIER, LEFT);
      Click_at(LEFT, 100, 100);
      ASSERT_TRUE(Magnifier_on);
      ASSERT_EQ(Magnifier_offset_x, 44);
    }
    std::vector<Tool_case> tools = Tool_cases();
    // In the magnified view too: screen (400, 100) is picture (44 + 52, 54 + 25).
    tools.push_back({"freehand in the magnifier", [] {
                       E2e_test_button(BUTTON_FREEHAND, LEFT);
                       Drag(LEFT, 400, 100, 460, 180);
                     }});
    for (const Tool_case& tool : tools) {
      SCOPED_TRACE(tool.Name);
      Aids_off();
      Set_picture(base);
      tool.Draw();
      const Pixels plain = Changes(base);
      ASSERT_FALSE(plain.empty());
      Undo();
      Expect_picture(base);
      for (const Symmetry_mode& m : MODES) {
        SCOPED_TRACE(m.Name);
        Set_mode(m);
        tool.Draw();
        Expect_picture(Expected(m, base, plain));
        Expect_screen_shows_picture_but_guides();
        Undo();
        Expect_picture(base);
      }
    }
  }
}

// While a shape is dragged its copies show too.
TEST_F(Aids_e2e, RubberBandsShowTheirCopies) {
  const int cx2 = Main_page.Width - 1;
  Settings.Symmetry_left_right = 1;
  Click_button(BUTTON_LINES, LEFT);
  Move(40, 50);
  Press(LEFT, 40, 50);
  Move(80, 50);
  Move(600, 50);  // the cursor away from the bands
  Move(80, 50);
  for (int x = 41; x <= 80; x += 13) {
    EXPECT_EQ(Harness_screen(x, 50), 15) << x;
    EXPECT_EQ(Harness_screen(cx2 - x, 50), 15) << cx2 - x;
  }
  Release(LEFT);
  Expect_screen_shows_picture_but_guides();
  Click_button(BUTTON_POLYFILL, LEFT);
  Drag(LEFT, 20, 20, 90, 30);
  EXPECT_NE(Harness_screen(cx2 - 60, 26), 0) << "the inverted edge of the copy";
  Drag(LEFT, 90, 30, 40, 100);
  Click_at(RIGHT, 40, 100);
  Expect_screen_shows_picture_but_guides();
}

// The same from an input script, as a user's session would run: the keys
// switch the aids, the strokes go through the normal view and the
// magnifier, and the last stroke, drawn with every aid off, is plain.
TEST_F(Aids_e2e, AScriptedSessionDrawsWithTheAids) {
  const int w = Main_page.Width, h = Main_page.Height;
  std::string error;
  ASSERT_TRUE(
      Harness_run_script("key Alt+X\n"
                         "key Alt+Y\n"
                         "key D\n"
                         "drag left 40 50 90 80 6\n"
                         "move 300 200\n"
                         "key M\n"
                         "drag left 400 100 480 140 6\n"
                         "key Alt+X\n"
                         "key Alt+Y\n"
                         "drag left 420 300 470 320 6\n"
                         "idle 2\n",
                         &error))
      << error;
  ASSERT_TRUE(Magnifier_on);
  // Both mirrors: the picture is its own mirror image but for the last
  // stroke, which lies in the magnified area's lower part and has no copies.
  const int z = Zoom_factor;
  const int last_top = Magnifier_offset_y + 300 / z - 2, last_bottom = Magnifier_offset_y + 320 / z + 2;
  ASSERT_LT(last_bottom, h - 1 - last_bottom) << "the last stroke's rows and their mirror images apart";
  int drawn = 0, last = 0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const byte p = Harness_picture(x, y);
      if (y >= last_top && y <= last_bottom) {
        last += p != 0;
        continue;
      }
      if (h - 1 - y >= last_top && h - 1 - y <= last_bottom) {
        ASSERT_EQ(p, 0) << "a copy of the last stroke at " << x << "," << y;
        continue;
      }
      drawn += p != 0;
      if (p) {
        ASSERT_EQ(Harness_picture(w - 1 - x, y), p) << x << "," << y;
        ASSERT_EQ(Harness_picture(x, h - 1 - y), p) << x << "," << y;
      }
    }
  EXPECT_GT(drawn, 4 * 50);
  EXPECT_GT(last, 10);
}

// The user brush: a mirrored copy stamps the mirrored brush.
TEST_F(Aids_e2e, MirroredCopiesStampTheMirroredBrush) {
  const int w = Main_page.Width;
  Picture base(Current().size(), 0);
  // An "L" of three colours grabbed as the brush.
  base[10 * w + 10] = 1;
  base[11 * w + 10] = 2;
  base[11 * w + 11] = 4;
  Set_picture(base);
  Click_button(BUTTON_BRUSH_GRAB, LEFT);
  Drag(LEFT, 10, 10, 11, 11);
  ASSERT_EQ(Brush_width, 2);
  ASSERT_EQ(Paintbrush_shape, COLOR_BRUSH);
  Back_color = 0;
  Settings.Symmetry_left_right = 1;
  Click_at(LEFT, 100, 50);
  const int cx2 = w - 1, ox = Brush_offset_x, oy = Brush_offset_y;
  // The brush at (100, 50) and its mirror image with its columns reversed.
  EXPECT_EQ(Harness_picture(100 - ox, 50 - oy), 1);
  EXPECT_EQ(Harness_picture(100 - ox, 51 - oy), 2);
  EXPECT_EQ(Harness_picture(101 - ox, 51 - oy), 4);
  EXPECT_EQ(Harness_picture(cx2 - (100 - ox), 50 - oy), 1);
  EXPECT_EQ(Harness_picture(cx2 - (100 - ox), 51 - oy), 2);
  EXPECT_EQ(Harness_picture(cx2 - (101 - ox), 51 - oy), 4);
}

// The stencil (and every effect) acts on each copy at its own place.
TEST_F(Aids_e2e, EffectsActOnEveryCopy) {
  const int w = Main_page.Width;
  Picture base(Current().size(), 0);
  const int cx2 = w - 1;
  // Protected pixels under where the mirror copy goes.
  for (int y = 20; y <= 40; y += 2) base[y * w + (cx2 - 50)] = 5;
  Set_picture(base);
  Stencil[5] = true;
  Switch_stencil(true);
  Settings.Symmetry_left_right = 1;
  Click_button(BUTTON_FILLED_RECTANGLES, LEFT);
  Drag(LEFT, 40, 20, 60, 40);
  for (int y = 20; y <= 40; y++)
    for (int x = 40; x <= 60; x++) {
      ASSERT_EQ(Harness_picture(x, y), 15) << x << "," << y;
      const byte want = base[y * w + (cx2 - x)] == 5 ? 5 : 15;
      ASSERT_EQ(Harness_picture(cx2 - x, y), want) << cx2 - x << "," << y;
    }
}

// A filled shape across the axes draws each pixel once, copies included:
// quick-shade (one step up each time a pixel is drawn) moves every pixel it
// reaches by one step exactly.
TEST_F(Aids_e2e, FilledShapesAcrossTheAxesDrawEachPixelOnce) {
  const int cx = (Main_page.Width - 1) / 2, cy = (Main_page.Height - 1) / 2;
  Picture base(Current().size(), 5);
  Set_picture(base);
  Back_color = 0;
  Quick_shade_step = 1;
  Switch_quick_shade(true);
  Settings.Symmetry_left_right = Settings.Symmetry_top_bottom = 1;
  const std::vector<Tool_case> shapes = {
      {"filled rectangle",
       [=] {
         E2e_test_button(BUTTON_FILLED_RECTANGLES, LEFT);
         Drag(LEFT, cx - 30, cy - 10, cx + 20, cy + 25);
       }},
      {"rectangle around the axes",
       [=] {
         E2e_test_button(BUTTON_FILLED_RECTANGLES, LEFT);
         Drag(LEFT, cx - 20, cy - 10, cx + 21 + (Main_page.Width - 1) % 2 - 1,
              cy + 11 + (Main_page.Height - 1) % 2 - 1);
       }},
      {"filled circle",
       [=] {
         E2e_test_button(BUTTON_FILLED_CIRCLES, LEFT);
         Drag(LEFT, cx - 5, cy + 3, cx + 20, cy + 3);
       }},
      {"filled polygon",
       [=] {
         E2e_test_button(BUTTON_POLYFILL, LEFT);
         Drag(LEFT, cx - 30, cy - 20, cx + 10, cy - 15);
         Drag(LEFT, cx + 10, cy - 15, cx - 5, cy + 30);
         Click_at(RIGHT, cx - 5, cy + 30);
       }},
      {"flood fill",
       [=] {
         E2e_test_button(BUTTON_FLOODFILL, LEFT);
         Click_at(LEFT, cx, cy);
       }},
  };
  for (const Tool_case& shape : shapes) {
    SCOPED_TRACE(shape.Name);
    shape.Draw();
    int moved = 0;
    for (byte p : Current()) {
      ASSERT_TRUE(p == 5 || p == 6) << int(p);
      moved += p == 6;
    }
    EXPECT_GT(moved, 100);
    Undo();
    Expect_picture(base);
  }
}

// Copies outside the picture are left out: a centre placed near the left
// edge mirrors most of a stroke beyond it.
TEST_F(Aids_e2e, CentreIsPlacedFromTheWindowAndRefusedOutsideThePicture) {
  const int wx = (Screen_width - 250) / 2, wy = (Screen_height - 176) / 2;
  Then([=] { Queue_click(LEFT, wx + 50, wy + 100); });  // "Place centre"
  Then([] {
    EXPECT_FALSE(Window_open);
    Queue_click(LEFT, 20, 30);
  });
  Then([] {
    EXPECT_TRUE(Window_open) << "the window comes back";
    Harness_tap(KEY_ESC);
  });
  Tap_key(KEY_ALT | 'A');
  ASSERT_FALSE(Window_open);
  int cx2, cy2;
  Symmetry_centre(&cx2, &cy2);
  EXPECT_EQ(cx2, 40);
  EXPECT_EQ(cy2, 60);

  // Copies outside the picture are left out.
  Settings.Symmetry_left_right = 1;
  Click_button(BUTTON_FILLED_RECTANGLES, LEFT);
  Drag(LEFT, 10, 100, 35, 102);
  for (int x = 0; x < 60; x++) {
    const bool plain = x >= 10 && x <= 35, copy = x >= 40 - 35 && x <= 40 - 10;
    EXPECT_EQ(Harness_picture(x, 101), plain || copy ? 15 : 0) << x;
  }

  // A smaller picture that leaves the centre outside mirrors around its middle.
  ASSERT_TRUE(New_main_page(16, 40));
  Symmetry_centre(&cx2, &cy2);
  EXPECT_EQ(cx2, 15);
  EXPECT_EQ(cy2, 39);
  ASSERT_TRUE(New_main_page(30, 40));
  Symmetry_centre(&cx2, &cy2);
  EXPECT_EQ(cx2, 40) << "inside again";
  EXPECT_EQ(cy2, 60);

  // On a picture smaller than the view, a click beyond it is refused.
  ASSERT_TRUE(New_main_page(64, 48));
  Hide_cursor();
  Redraw_picture();
  Show_cursor();
  Then([=] { Queue_click(LEFT, wx + 50, wy + 100); });
  Then([] { Queue_click(LEFT, 200, 200); });
  Then([] {
    EXPECT_TRUE(Window_open) << "the warning";
    Harness_tap(KEY_ENTER);
  });
  Then([=] { Queue_click(LEFT, wx + 140, wy + 100); });  // "Middle"
  Then([] { Harness_tap(KEY_ESC); });
  Tap_key(KEY_ALT | 'A');
  ASSERT_FALSE(Window_open);
  EXPECT_EQ(Unplanned_idles, 0);
  Symmetry_centre(&cx2, &cy2);
  EXPECT_EQ(cx2, 63);
  EXPECT_EQ(cy2, 47);
}

// The window's buttons switch the aids and the settings file keeps them.
TEST_F(Aids_e2e, WindowAndKeysSwitchTheAidsAndTheSettingsKeepThem) {
  const int wx = (Screen_width - 250) / 2, wy = (Screen_height - 176) / 2;
  Then([=] {
    Queue_click(LEFT, wx + 60, wy + 37);    // Left-right
    Queue_click(LEFT, wx + 60, wy + 69);    // Turned copies: 2, and the mirror goes
    Queue_click(LEFT, wx + 60, wy + 69);    // 3
    Queue_click(RIGHT, wx + 60, wy + 69);   // back to 2
    Queue_click(LEFT, wx + 60, wy + 129);   // Wrap-around
    Queue_click(LEFT, wx + 60, wy + 145);   // Pixel grid
    Queue_click(LEFT, wx + 200, wy + 145);  // from x5
    Queue_click(LEFT, wx + 60, wy + 161);   // Pixel-perfect
    Harness_tap(KEY_ENTER);
  });
  Tap_key(KEY_ALT | 'A');
  ASSERT_FALSE(Window_open);
  EXPECT_EQ(Unplanned_idles, 0);
  EXPECT_EQ(Settings.Symmetry_left_right, 0);
  EXPECT_EQ(Settings.Symmetry_rotation, 2);
  EXPECT_EQ(Settings.Wrap_around, 1);
  EXPECT_EQ(Settings.Pixel_grid, 1);
  EXPECT_EQ(Settings.Pixel_grid_zoom, 5);
  EXPECT_EQ(Settings.Pixel_perfect, 1);
  // The keys of the shipped shortcut file.
  const struct {
    int Key;
    int* Setting;
    int After;
  } keys[] = {
      {KEY_ALT | 'X', &Settings.Symmetry_left_right, 1}, {KEY_ALT | 'Y', &Settings.Symmetry_top_bottom, 1},
      {KEY_ALT | 'W', &Settings.Wrap_around, 0},         {KEY_ALT | 'G', &Settings.Pixel_grid, 0},
      {KEY_ALT | 'P', &Settings.Pixel_perfect, 0},
  };
  for (const auto& k : keys) {
    Move(300, 200);
    Tap_key(k.Key);
    EXPECT_EQ(*k.Setting, k.After) << k.Key;
  }
  EXPECT_EQ(Settings.Symmetry_rotation, 0) << "a mirror switches the turned copies off";
  Harness_quit();
  const std::string ini = Harness_read_file("VMR2.INI");
  EXPECT_NE(ini.find("[DRAWING_AIDS]"), std::string::npos);
  EXPECT_NE(ini.find("Symmetry_left_right=yes"), std::string::npos);
  EXPECT_NE(ini.find("Symmetry_top_bottom=yes"), std::string::npos);
  EXPECT_NE(ini.find("Pixel_grid_zoom=5"), std::string::npos);
  EXPECT_NE(ini.find("Wrap_around=no"), std::string::npos);
}

// An aid switched while a drag goes on changes the next drag only.
TEST_F(Aids_e2e, AnAidSwitchedMidDragActsAtTheNextDrag) {
  const int w = Main_page.Width, cx2 = w - 1;
  Click_button(BUTTON_FREEHAND, LEFT);
  Move(40, 40);
  Press(LEFT, 40, 40);
  Move(50, 40);
  Tap_key(KEY_ALT | 'X');
  ASSERT_EQ(Settings.Symmetry_left_right, 1);
  Move(60, 40);
  Release(LEFT);
  for (int x = 40; x <= 60; x++) {
    EXPECT_EQ(Harness_picture(x, 40), 15) << x;
    EXPECT_EQ(Harness_picture(cx2 - x, 40), 0) << x;
  }
  Drag(LEFT, 40, 60, 60, 60);
  int drawn = 0;
  for (int y = 50; y <= 70; y++)
    for (int x = 30; x <= 70; x++) {
      drawn += Harness_picture(x, y) == 15;
      EXPECT_EQ(Harness_picture(cx2 - x, y), Harness_picture(x, y)) << x << "," << y;
    }
  EXPECT_GT(drawn, 20);
}

// The guides: dashed in both views, on the axis column (or the one after an
// axis between two columns) and, in the magnifier, on the cell boundary.
TEST_F(Aids_e2e, GuidesShowInBothViews) {
  Settings.Symmetry_left_right = 1;
  Settings.Symmetry_top_bottom = 1;
  Move(300, 200);
  Harness_idle(1);
  Harness_drain();
  const int gx = (Main_page.Width - 1 + 1) / 2, gy = (Main_page.Height - 1 + 1) / 2;
  Move(600, 470);  // the cursor off the picture
  for (int sy = 0; sy < Menu_top; sy += 7)
    EXPECT_EQ(Harness_screen(gx, sy), (sy >> 1) & 1 ? Menu_black : Menu_white) << sy;
  for (int sx = 0; sx < Screen_width; sx += 7)
    if (sx != gx) { EXPECT_EQ(Harness_screen(sx, gy), (sx >> 1) & 1 ? Menu_black : Menu_white) << sx; }
  // Drawing over a guide leaves the guide shown.
  Click_button(BUTTON_FREEHAND, LEFT);
  Click_at(LEFT, gx, 100);
  Move(600, 470);
  EXPECT_EQ(Harness_picture(gx, 100), 15);
  EXPECT_EQ(Harness_screen(gx, 100), (100 >> 1) & 1 ? Menu_black : Menu_white);

  Click_button(BUTTON_MAGNIFIER, LEFT);
  Click_at(LEFT, gx, gy);
  ASSERT_TRUE(Magnifier_on);
  Move(600, 470);
  const int z = Zoom_factor;
  // The axis runs between two columns: the left column of the cell after it.
  ASSERT_EQ((Main_page.Width - 1) & 1, 1);
  const int sx = Magnifier_x + (gx - Magnifier_offset_x) * z;
  for (int sy = 0; sy < Menu_top; sy += 5)
    EXPECT_EQ(Harness_screen(sx, sy), (sy >> 1) & 1 ? Menu_black : Menu_white) << sy;
  EXPECT_EQ(Harness_screen(sx + 1, 2), Harness_picture(gx, Magnifier_offset_y)) << "beside the guide, the picture";
  Settings.Symmetry_left_right = Settings.Symmetry_top_bottom = 0;
  Move(300, 200);
  Move(600, 470);
  Expect_screen_shows_picture_both_views();
}

// ---------------------------------------------------------------- wrap-around

namespace {

// The 4-connected area of (x, y)'s colour on the picture seen as a torus,
// by a plain search.
std::set<std::pair<int, int>> Torus_area(const Picture& p, int w, int h, int x, int y) {
  std::set<std::pair<int, int>> area;
  std::vector<std::pair<int, int>> todo = {{x, y}};
  const byte c = p[y * w + x];
  while (!todo.empty()) {
    auto [px, py] = todo.back();
    todo.pop_back();
    px = (px % w + w) % w;
    py = (py % h + h) % h;
    if (p[py * w + px] != c || !area.insert({px, py}).second) continue;
    todo.insert(todo.end(), {{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}});
  }
  return area;
}

class Wrap_e2e : public Aids_e2e {
 protected:
  void SetUp() override {
    Aids_e2e::SetUp();
    ASSERT_TRUE(New_main_page(64, 48));
    Settings.Wrap_around = 1;
    Move(300, 300);
    Hide_cursor();
    Redraw_picture();
    Show_cursor();
  }
};

}  // namespace

// Strokes, shapes and stamps that leave one edge come back at the other:
// every pixel at (x mod 64, y mod 48), drawn where the view repeats the
// picture too.
TEST_F(Wrap_e2e, PixelsLandAtTheirWrappedPlace) {
  const int w = 64, h = 48;
  struct Case {
    const char* Name;
    std::function<void()> Draw;
    std::set<std::pair<int, int>> Unwrapped;  // what the tool draws on an endless plane
  };
  std::set<std::pair<int, int>> line, rect, brush;
  for (int x = 50; x <= 80; x++) line.insert({x, 10});
  for (int y = 40; y <= 52; y++)
    for (int x = 58; x <= 70; x++) rect.insert({x, y});
  for (int y = -2; y <= 2; y++)
    for (int x = -2; x <= 2; x++) brush.insert({1 + x, 1 + y});
  const Case cases[] = {
      {"line across the right edge",
       [] {
         E2e_test_button(BUTTON_LINES, LEFT);
         Drag(LEFT, 50, 10, 80, 10);
       },
       line},
      {"filled rectangle across a corner",
       [] {
         E2e_test_button(BUTTON_FILLED_RECTANGLES, LEFT);
         Drag(LEFT, 58, 40, 70, 52);
       },
       rect},
      {"square paintbrush at the corner",
       [] {
         Choose_paintbrush_preset(0);
         Paintbrush_shape = SQUARE;
         Set_paintbrush_size(5, 5);
         E2e_test_button(BUTTON_FREEHAND, LEFT);
         Click_at(LEFT, 1, 1);
         Set_paintbrush_size(1, 1);
         Paintbrush_shape = DISC;
       },
       brush},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Picture before = Current();
    c.Draw();
    Picture want = before;
    for (auto [x, y] : c.Unwrapped) want[((y % h + h) % h) * w + (x % w + w) % w] = 15;
    Expect_picture(want);
    Undo();
    Expect_picture(before);
  }
}

// Drawing on a repeat draws on the picture; the repeats show it dimmed
// (every other screen pixel in colour 0) and the picture itself plainly.
TEST_F(Wrap_e2e, TheViewRepeatsThePictureAndDrawingOnARepeatDrawsOnIt) {
  E2e_test_button(BUTTON_FREEHAND, LEFT);
  Click_at(LEFT, 64 * 3 + 5, 48 * 2 + 7);
  EXPECT_EQ(Harness_picture(5, 7), 15);
  Move(600, 470);
  for (int ry = 0; ry * 48 < Menu_top; ry++)
    for (int rx = 0; rx * 64 < Screen_width; rx++) {
      const int sx = rx * 64 + 5, sy = ry * 48 + 7;
      if (sy >= Menu_top) continue;
      const byte want = (rx == 0 && ry == 0) || ((sx + sy) & 1) ? 15 : 0;
      EXPECT_EQ(Harness_screen(sx, sy), want) << sx << "," << sy;
    }
  // Off again: colour 0 around the picture, as before.
  Tap_key(KEY_ALT | 'W');
  Move(600, 470);
  EXPECT_EQ(Harness_screen(64 * 3 + 5, 48 * 2 + 7), 0);
  EXPECT_EQ(Harness_screen(5, 7), 15);
}

// What the normal view shows of a wrapped small picture: the picture, and
// around it its repeats, dimmed.
void Expect_view_shows_repeats() {
  Move(600, 470);
  const int w = Main_page.Width, h = Main_page.Height;
  for (int sy = 0; sy < Menu_top; sy++)
    for (int sx = 0; sx < Screen_width; sx++) {
      const byte p = Harness_picture(sx % w, sy % h);
      const bool inside = sx < w && sy < h;
      // The dotted picture limits run along the picture's right and bottom edges.
      if ((sx == w && sy <= h) || (sy == h && sx < w)) continue;
      ASSERT_EQ(Harness_screen(sx, sy), inside || ((sx + sy) & 1) ? p : 0) << sx << "," << sy;
    }
}

// A line dragged on a repeat shows its rubber band there, leaves the repeat
// as it was, and lands wrapped on the picture.
TEST_F(Wrap_e2e, RubberBandsShowOnTheRepeats) {
  E2e_test_button(BUTTON_LINES, LEFT);
  Move(70, 60);
  Press(LEFT, 70, 60);
  Move(120, 60);
  EXPECT_EQ(Harness_screen(101, 60), 15) << "the band, undimmed";
  EXPECT_EQ(Harness_screen(100, 60), 15);
  Move(120, 80);
  Release(LEFT);
  // The line's points on an endless plane, through a scratch brush large
  // enough to hold them.
  std::vector<byte> plane(200 * 100, 0);
  byte* brush = Brush;
  const int bw = Brush_width, bh = Brush_height, ox = Brush_offset_x, oy = Brush_offset_y;
  Brush = plane.data();
  Brush_width = 200;
  Brush_height = 100;
  Brush_offset_x = Brush_offset_y = 0;
  Draw_line(70, 60, 120, 80, 1, INTO_BRUSH);
  Brush = brush;
  Brush_width = bw;
  Brush_height = bh;
  Brush_offset_x = ox;
  Brush_offset_y = oy;
  plane[60 * 200 + 70] = 1;
  Picture want(64 * 48, 0);
  for (int y = 0; y < 100; y++)
    for (int x = 0; x < 200; x++)
      if (plane[y * 200 + x]) want[(y % 48) * 64 + x % 64] = 15;
  Expect_picture(want);
  Expect_view_shows_repeats();
}

// The magnified view repeats the picture as well, and drawing on one of
// its repeats draws on the picture.
TEST_F(Wrap_e2e, TheMagnifierRepeatsThePictureToo) {
  Click_button(BUTTON_MAGNIFIER, LEFT);
  Click_at(LEFT, 10, 10);
  ASSERT_TRUE(Magnifier_on);
  ASSERT_EQ(Magnifier_offset_x, 0);
  ASSERT_GT(Magnifier_width, 64);
  const int z = Zoom_factor;
  E2e_test_button(BUTTON_FREEHAND, LEFT);
  Click_at(LEFT, Magnifier_x + (64 + 5) * z + 1, 7 * z + 1);
  EXPECT_EQ(Harness_picture(5, 7), 15);
  Move(600, 470);
  for (int sy = 0; sy < Menu_top; sy++)
    for (int sx = Magnifier_x; sx < Screen_width; sx++) {
      const int px = (sx - Magnifier_x) / z + Magnifier_offset_x, py = sy / z + Magnifier_offset_y;
      const byte p = Harness_picture(px % 64, py % 48);
      const bool inside = px < 64 && py < 48;
      // The dotted picture limits, magnified.
      if ((px == 64 && py <= 48) || (py == 48 && px < 64)) continue;
      ASSERT_EQ(Harness_screen(sx, sy), inside || ((sx + sy) & 1) ? p : 0) << sx << "," << sy;
    }
}

// A brush wider than the picture covers each picture pixel once per stamp:
// quick-shade (one step towards the fore colour each time a pixel is drawn)
// moves every pixel by one step exactly.
TEST_F(Wrap_e2e, ABrushWiderThanThePictureDrawsEachPixelOnce) {
  Picture start(64 * 48, 5);
  Set_picture(start);
  Settings.FX_feedback = 1;
  Back_color = 0;  // the range 0..15, each step one up
  Quick_shade_step = 1;
  Switch_quick_shade(true);
  Paintbrush_shape = SQUARE;
  Set_paintbrush_size(100, 70);
  E2e_test_button(BUTTON_FREEHAND, LEFT);
  Click_at(LEFT, 30, 20);
  Picture want(64 * 48, 6);
  Expect_picture(want);
}

// Flood fill spreads across the edges: a wall at column 10 no longer closes
// the area off, one from row 0 to the bottom with a gap does not either.
TEST_F(Wrap_e2e, FloodFillSpreadsAcrossTheEdges) {
  const int w = 64, h = 48;
  Picture p(w * h, 0);
  for (int y = 0; y < h; y++) p[y * w + 10] = 3;
  for (int x = 20; x < 40; x++) p[30 * w + x] = 3;
  for (int y = 0; y < 30; y++) p[y * w + 20] = p[y * w + 39] = 3;  // a pocket open only at the top
  Set_picture(p);
  for (auto [sx, sy] : std::vector<std::pair<int, int>>{{5, 5}, {30, 10}}) {
    SCOPED_TRACE(sx);
    E2e_test_button(BUTTON_FLOODFILL, LEFT);
    Click_at(LEFT, sx, sy);
    Picture want = p;
    for (auto [x, y] : Torus_area(p, w, h, sx, sy)) want[y * w + x] = 15;
    Expect_picture(want);
    Undo();
    Expect_picture(p);
  }
  // Seen as a torus the pocket opens into the rest through the top edge.
  EXPECT_TRUE(Torus_area(p, w, h, 30, 10).count({5, 5}));
  EXPECT_TRUE(Torus_area(p, w, h, 5, 5).count({50, 5}));
}

// Symmetry with wrap-around: the copies that leave the picture come back.
TEST_F(Wrap_e2e, SymmetryCopiesWrapOnlyWithWrapAround) {
  ASSERT_TRUE(Place_symmetry_centre(2, 2));
  Settings.Symmetry_left_right = 1;
  E2e_test_button(BUTTON_FREEHAND, LEFT);
  Click_at(LEFT, 10, 20);
  EXPECT_EQ(Harness_picture(10, 20), 15);
  EXPECT_EQ(Harness_picture(64 - 6, 20), 15) << "4 - 10 = -6 wraps to 58";
  Undo();
  Tap_key(KEY_ALT | 'W');
  ASSERT_EQ(Settings.Wrap_around, 0);
  Click_at(LEFT, 10, 20);
  EXPECT_EQ(Harness_picture(10, 20), 15);
  EXPECT_EQ(Harness_picture(64 - 6, 20), 0) << "clipped, not wrapped";
}

// ---------------------------------------------------------------- pixel grid

TEST_F(Aids_e2e, PixelGridLinesInTheMagnifierFromItsZoomUp) {
  Picture p(Current().size(), 0);
  const int w = Main_page.Width;
  for (size_t i = 0; i < p.size(); i++) p[i] = byte(40 + (i % w) % 7);
  Set_picture(p);
  Click_button(BUTTON_MAGNIFIER, LEFT);
  Click_at(LEFT, 100, 100);
  ASSERT_TRUE(Magnifier_on);
  ASSERT_EQ(Zoom_factor, 4);
  Move(300, 200);
  Tap_key(KEY_ALT | 'G');
  ASSERT_EQ(Settings.Pixel_grid, 1);
  Move(600, 470);
  const int z = Zoom_factor;
  for (int k = 0; k < 20; k++) {
    const int px = Magnifier_offset_x + k, py = Magnifier_offset_y + k;
    const int sx = Magnifier_x + k * z, sy = k * z;
    EXPECT_EQ(Harness_screen(sx, sy + 2), Menu_dark) << "left column of cell " << k;
    EXPECT_EQ(Harness_screen(sx + 2, sy), Menu_dark) << "top row of cell " << k;
    EXPECT_EQ(Harness_screen(sx + 1, sy + 1), Harness_picture(px, py)) << "inside cell " << k;
  }
  // A drawn pixel keeps its cell's lines.
  E2e_test_button(BUTTON_FREEHAND, LEFT);
  const int cell_x = Magnifier_x + 10 * z, cell_y = 10 * z;
  Click_at(LEFT, cell_x + 2, cell_y + 2);
  Move(600, 470);
  EXPECT_EQ(Harness_picture(Magnifier_offset_x + 10, Magnifier_offset_y + 10), 15);
  EXPECT_EQ(Harness_screen(cell_x, cell_y + 2), Menu_dark);
  EXPECT_EQ(Harness_screen(cell_x + 2, cell_y + 2), 15);
  // With the snap grid on, a stronger line every grid step.
  Switch_grid(true);
  Grid_step_x = Grid_step_y = 8;
  Grid_offset_x = Grid_offset_y = 0;
  Move(300, 200);
  Move(600, 470);
  for (int k = 0; k < 20; k++) {
    const int px = Magnifier_offset_x + k;
    EXPECT_EQ(Harness_screen(Magnifier_x + k * z, 3 * z + 2), px % 8 == 0 ? Menu_black : Menu_dark) << px;
  }
  Switch_grid(false);
  // Below the grid's zoom the cells are plain.
  Settings.Pixel_grid_zoom = 5;
  Move(300, 200);
  Move(600, 470);
  Expect_screen_shows_picture_both_views();
  Settings.Pixel_grid_zoom = 4;
  Tap_key(KEY_ALT | 'G');
  Move(600, 470);
  Expect_screen_shows_picture_both_views();
}

// ---------------------------------------------------------------- pixel-perfect

namespace {

// The L-corner rule on the points a stroke plots, in order: a point whose
// neighbours in the list touch each other diagonally while it touches both
// side by side is left out.
std::vector<std::pair<int, int>> Perfect_model(const std::vector<std::pair<int, int>>& points) {
  std::vector<std::pair<int, int>> kept;
  for (auto p : points) {
    if (kept.size() >= 2) {
      auto a = kept[kept.size() - 2], b = kept.back();
      auto side = [](std::pair<int, int> u, std::pair<int, int> v) {
        return std::abs(u.first - v.first) + std::abs(u.second - v.second) == 1;
      };
      if (std::abs(p.first - a.first) == 1 && std::abs(p.second - a.second) == 1 && side(b, a) && side(b, p))
        kept.pop_back();
    }
    kept.push_back(p);
  }
  return kept;
}

}  // namespace

TEST_F(Aids_e2e, PixelPerfectFreehandLeavesOutTheLCorners) {
  // A staircase the mouse walks one pixel at a time, over a picture with a
  // colour under one of the corners.
  std::vector<std::pair<int, int>> path = {{20, 20}, {21, 20}, {21, 21}, {22, 21}, {22, 22}, {23, 22},
                                           {24, 22}, {24, 23}, {24, 24}, {25, 25}, {26, 25}, {26, 26}};
  const int w = Main_page.Width;
  Picture base(Current().size(), 0);
  base[20 * w + 21] = 7;
  for (bool magnifier : {false, true}) {
    SCOPED_TRACE(magnifier ? "in the magnifier" : "in the normal view");
    Set_picture(base);
    Settings.Pixel_perfect = 1;
    E2e_test_button(BUTTON_FREEHAND, LEFT);
    auto screen = [&](std::pair<int, int> p) {
      if (!magnifier) return p;
      return std::pair<int, int>{Magnifier_x + (p.first - Magnifier_offset_x) * Zoom_factor + 1,
                                 (p.second - Magnifier_offset_y) * Zoom_factor + 1};
    };
    if (magnifier && !Magnifier_on) {
      Click_button(BUTTON_MAGNIFIER, LEFT);
      Click_at(LEFT, 20, 20);
      ASSERT_TRUE(Magnifier_on);
      E2e_test_button(BUTTON_FREEHAND, LEFT);
    }
    auto first = screen(path[0]);
    Move(first.first, first.second);
    Press(LEFT, first.first, first.second);
    for (size_t i = 1; i < path.size(); i++) {
      auto s2 = screen(path[i]);
      Move(s2.first, s2.second);
    }
    Release(LEFT);
    Picture want = base;
    for (auto [x, y] : Perfect_model(path)) want[y * w + x] = 15;
    Expect_picture(want);
    EXPECT_EQ(Harness_picture(21, 20), 7) << "the colour under a left-out corner is back";
    // Off: every point stays.
    Undo();
    Settings.Pixel_perfect = 0;
    Move(first.first, first.second);
    Press(LEFT, first.first, first.second);
    for (size_t i = 1; i < path.size(); i++) {
      auto s2 = screen(path[i]);
      Move(s2.first, s2.second);
    }
    Release(LEFT);
    want = base;
    for (auto [x, y] : path) want[y * w + x] = 15;
    Expect_picture(want);
    Undo();
  }
  // With a mirror, the copy of a left-out corner is taken back as well.
  Set_picture(base);
  Settings.Pixel_perfect = 1;
  Settings.Symmetry_left_right = 1;
  if (Magnifier_on) {
    Click_button(BUTTON_MAGNIFIER, LEFT);
    ASSERT_FALSE(Magnifier_on);
  }
  E2e_test_button(BUTTON_FREEHAND, LEFT);
  Move(path[0].first, path[0].second);
  Press(LEFT, path[0].first, path[0].second);
  for (size_t i = 1; i < path.size(); i++) Move(path[i].first, path[i].second);
  Release(LEFT);
  Picture want = base;
  for (auto [x, y] : Perfect_model(path)) want[y * w + x] = want[y * w + (w - 1 - x)] = 15;
  Expect_picture(want);
  Undo();
  Expect_picture(base);
  // The model on its own: an L is cut, a straight run and a diagonal stay.
  EXPECT_EQ(Perfect_model({{0, 0}, {1, 0}, {1, 1}}), (std::vector<std::pair<int, int>>{{0, 0}, {1, 1}}));
  EXPECT_EQ(Perfect_model({{0, 0}, {1, 0}, {2, 0}}).size(), 3u);
  EXPECT_EQ(Perfect_model({{0, 0}, {1, 1}, {2, 2}}).size(), 3u);
}

// Every aid together on pictures of odd sizes (down to one pixel), with
// random centres, tools and drags: nothing is written outside the picture
// (the sanitizer build watches), and nothing but the drawing colour.
TEST_F(Aids_e2e, RandomSessionsWithEveryAid) {
  unsigned state = 99;
  auto next = [&state](int n) { return int((state = state * 1103515245u + 12345u) >> 16) % n; };
  const int tools[] = {BUTTON_FREEHAND,      BUTTON_LINES,          BUTTON_FILLED_RECTANGLES,
                       BUTTON_EMPTY_CIRCLES, BUTTON_FILLED_CIRCLES, BUTTON_FLOODFILL,
                       BUTTON_SPRAY};
  for (int round = 0; round < 24; round++) {
    SCOPED_TRACE(round);
    const int w = 1 + next(70), h = 1 + next(50);
    ASSERT_TRUE(New_main_page(w, h));
    Hide_cursor();
    Redraw_picture();
    Show_cursor();
    Aids_off();
    Settings.Symmetry_left_right = next(2);
    Settings.Symmetry_top_bottom = next(2);
    if (next(2)) Settings.Symmetry_rotation = 2 + next(7);
    Settings.Wrap_around = next(2);
    Settings.Pixel_perfect = next(2);
    Settings.Pixel_grid = next(2);
    if (next(2)) Place_symmetry_centre(next(w), next(h));
    else Reset_symmetry_centre();
    Paintbrush_shape = SQUARE;
    Set_paintbrush_size(1 + next(9), 1 + next(9));
    if (next(3) == 0) {
      Click_button(BUTTON_MAGNIFIER, LEFT);
      Click_at(LEFT, next(w), next(h));
    }
    const int tool = tools[next(7)];
    E2e_test_button(tool, LEFT);
    const Picture before = Current();
    const int x1 = next(Magnifier_on ? Split_x : 640), y1 = next(430);
    // The fill waits for the button's release in its press.
    if (tool == BUTTON_FLOODFILL) Click_at(LEFT, x1, y1);
    else Drag(LEFT, x1, y1, next(640), next(430));
    if (Magnifier_on) {
      Click_button(BUTTON_MAGNIFIER, LEFT);
      ASSERT_FALSE(Magnifier_on);
    }
    ASSERT_EQ(Main_page.Width, w);
    ASSERT_EQ(Main_page.Height, h);
    // Only the fore colour was drawn.
    const Picture after = Current();
    for (size_t i = 0; i < after.size(); i++)
      if (after[i] != before[i]) { ASSERT_EQ(after[i], Fore_color) << i; }
  }
  Set_paintbrush_size(1, 1);
}
