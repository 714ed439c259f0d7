#pragma once

// Gives the program's globals (the three blocks, the camera angle, the pulse
// and the random state) the values they have when the program is loaded, so
// that a PC booted again runs the program exactly as the first boot did. The
// blocks themselves go with the PC's memory; only the pointers are cleared.
void ResetProgram();
