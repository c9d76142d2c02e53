// The high layer's unit: calling down and filling a slot are allowed.
int Low_routine(int n);
extern void (*Redraw_slot)();

int High_count = 1;
static void Redraw() {}
void High_routine(int n) { High_count += n; }
void Install_slot() {
  Redraw_slot = Redraw;
  Low_routine(2);
}
