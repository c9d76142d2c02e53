/*
 * Gives the hook table its starting values by position: null for the upper layers' slots, defaults
 * for running out of input.
 */
#include "platform/hooks.h"

#include "platform/headless.h"
#include "platform/script.h"

Platform_hooks_record Platform_hooks = {
    nullptr,                        // Screen_error_box
    nullptr,                        // Screenshot
    nullptr,                        // Dump_page
    Script_default_out_of_input,    // Script_out_of_input
    Headless_default_out_of_input,  // Headless_out_of_input
};
