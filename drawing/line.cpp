#include "drawing/line.h"

// Placeholder bodies: the real plotters follow in the next commit.
static void Plot_nothing(int, int, byte) {}
const Plot_routine Plotters[PLOTTER_COUNT] = {Plot_nothing, Plot_nothing, Plot_nothing,
                                              Plot_nothing, Plot_nothing, Plot_nothing};
void Draw_line(int, int, int, int, byte, Plotter) {}
void Draw_curve(int, int, int, int, int, int, int, int, byte, Plotter) {}
int Round_nearest(double v) { return (int)(v < 0 ? v - 0.5 : v + 0.5); }
void Draw_marker(int, int) {}
void Curve_3_control_points(int, int, int, int, int, int, int*, int*, int*, int*) {}
void Curve_4_control_points(int, int, int, int, int*, int*, int*, int*) {}
