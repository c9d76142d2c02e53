/*
 * Gives the hooks defaults, callable without a null check.
 */
#include "core/hooks.h"

static void Nothing() {}
// False would report a failed write.
static bool Written() { return true; }

Core_hooks_record Core_hooks = {
    Nothing,  // Load_shortcuts
    Written,  // Save_shortcuts
};
