#pragma once

// Gives the program's state (driver/globals.h) the value it has when the
// program is loaded, so that a PC booted again runs the program exactly as the
// first boot did: its globals and the renderer's tables and scratch alike.
void ResetProgram();
