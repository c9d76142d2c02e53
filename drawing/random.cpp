/*
 * Steps one shared state, so call order decides the results.
 */
#include "drawing/random.h"

uint32_t Random_state = 1;

int Random() {
  Random_state = Random_state * 214013u + 2531011u;
  // First call from state 1: 2745024 >> 16 gives 41.
  return (int)((Random_state >> 16) & 32767u);
}
