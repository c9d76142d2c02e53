/*
 * Turns the VEMRA_VERSION macro into one array that other units link to.
 */
#include "core/version.h"

const char Program_version[] = VEMRA_VERSION;
