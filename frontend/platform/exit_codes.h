// Exit codes of the host, chosen so that they never clash with the program's
// own: 0 after Esc, 203 out of memory, 255 Ctrl-Break at the credit line, and
// the DOS codes of a failed credit-line write (5, 6, 101, 160); nor with those
// of a run ended by a signal, 128 + the signal (129 to 192).
#pragma once

namespace host {

inline constexpr int kExitInternal = 1;     // a host fault that should not happen
inline constexpr int kExitUsage = 2;        // bad option or value
inline constexpr int kExitOutput = 3;       // an output could not be written (files, --help)
inline constexpr int kExitNoDisplay = 4;    // no display to open, or the display went away
inline constexpr int kExitNoKeystroke = 7;  // headless: the program waits for a key never scripted
inline constexpr int kExitPowerOff = 8;     // the window was closed: the PC was switched off
inline constexpr int kExitHangUp = 129;     // SIGHUP (128 + 1)
inline constexpr int kExitInterrupt = 130;  // SIGINT (128 + 2)
inline constexpr int kExitQuit = 131;       // SIGQUIT (128 + 3)
inline constexpr int kExitTerminate = 143;  // SIGTERM (128 + 15)

}  // namespace host
