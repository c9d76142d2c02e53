// The program's only pseudo-random source: a linear congruential generator
// seeded with 1 at start and never reseeded.
#pragma once
#include <cstdint>

extern uint32_t Random_state;  // 1 at start

// state = state * 214013 + 2531011 (mod 2^32); returns (state >> 16) & 32767.
int Random();
