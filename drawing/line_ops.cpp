#include "drawing/line.h"

void Register_line_operations() {}
