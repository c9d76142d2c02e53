// A low layer's unit with two planted upward uses (a routine and a variable
// of gui) and one legal path up: a slot that gui fills.
void High_routine(int);
extern int High_count;
void (*Redraw_slot)() = nullptr;

int Low_routine(int n) {
  High_routine(n);
  if (Redraw_slot) Redraw_slot();
  return n + High_count;
}
