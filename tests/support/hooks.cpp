// Tests that drive single units without the start-up still get the slots
// of the layers above filled, as the program has them.
#include "app/startup.h"

static const bool Hooks_installed = (Install_hooks(), true);
