/*
 * Sprays bursts of paintbrush dots at random places around the paintbrush position, and edits the
 * table of how many dots each colour gets. The settings are globals that Spray_once reads at each
 * burst, so an edit shows in the next one. A flow of 0 means an unmarked colour, which adding,
 * doubling and halving leave alone.
 */
#include "drawing/spray.h"

#include <cstring>

#include "display/cursor.h"
#include "drawing/paintbrush.h"
#include "drawing/random.h"
#include "platform/platform.h"

int Spray_size = 31;
int Spray_mode = MONO;
int Spray_mono_flow = 10;
int Spray_delay = 1;
int Spray_init = 0;
byte Spray_flow[256];

void Init_spray() {
  Spray_size = 31;
  Spray_mode = MONO;
  Spray_mono_flow = 10;
  Spray_delay = 1;
  Spray_init = 0;
  std::memset(Spray_flow, 0, sizeof Spray_flow);
}

// `count` dots of colour c at random offsets within the spray disc.
static void Dots(int count, byte c) {
  const int size = Spray_size < 1 ? 1 : Spray_size;
  const int r = size / 2;
  for (int i = 0; i < count; i++) {
    const int dx = Random() % size - r;
    const int dy = Random() % size - r;
    // Points in the corners of the square are dropped, not drawn again, so at most count dots are
    // stamped.
    if (dx * dx + dy * dy <= r * r) Draw_paintbrush(Paintbrush_x + dx, Paintbrush_y + dy, c, false);
  }
}

void Spray_once(int button) {
  Hide_cursor();
  if (Spray_mode == MONO) {
    Dots(Spray_mono_flow, button == 1 ? Fore_color : Back_color);
  } else {
    const bool upwards = (Random() & 1) != 0;
    int k = Random() & 255;
    for (int i = 0; i < 256; i++) {
      Dots(Spray_flow[k], button == 1 ? byte(k) : Back_color);
      // Adding 255 modulo 256 steps down by one, so 0 is followed by 255.
      k = (k + (upwards ? 1 : 255)) & 255;
    }
  }
  Show_cursor();
  if (Spray_delay > 0) Sleep_ms(uint32_t(Spray_delay) * SPRAY_DELAY_STEP_MS);
}

void Spray_mark_color(int k) {
  if (k >= 0 && k < 256 && Spray_flow[k] == 0) Spray_flow[k] = byte(Spray_init);
}

void Spray_unmark_color(int k) {
  if (k >= 0 && k < 256) Spray_flow[k] = 0;
}

void Spray_add_to_flows(int d) {
  for (byte& f : Spray_flow) {
    if (f == 0) continue;
    int v = f + d;
    // The floor of 1 keeps a marked colour marked.
    f = byte(v < 1 ? 1 : v > SPRAY_FLOW_MAX ? SPRAY_FLOW_MAX : v);
  }
}

void Spray_double_flows() {
  for (byte& f : Spray_flow)
    if (f) f = byte(f * 2 > SPRAY_FLOW_MAX ? SPRAY_FLOW_MAX : f * 2);
}

void Spray_halve_flows() {
  for (byte& f : Spray_flow)
    if (f > 1) f = byte(f / 2);
}

void Spray_clear_flows() { std::memset(Spray_flow, 0, sizeof Spray_flow); }
