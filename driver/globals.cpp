/*
 * Defines the one state object the header's global names alias.
 */
#include "driver/globals.h"

ProgramState programState;
