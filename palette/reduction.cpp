#include "palette/reduction.h"

const Cube_depth Cube_depths[CUBE_DEPTH_COUNT] = {
    {6, 6, 5}, {5, 6, 5}, {5, 5, 5}, {5, 5, 4}, {4, 5, 4},
    {4, 4, 4}, {4, 4, 3}, {3, 4, 3}, {3, 3, 3}, {3, 3, 2},
};
int Last_reduction_depth = -1;
int Reduction_first_depth = 0;

int Reduce_true_color(byte*, byte*, int, int, Palette) { return 1; }
