// The process itself: its command line as UTF-8, and what the system is told
// before anything else happens.
#pragma once

#include <string>
#include <vector>

namespace host {

// The arguments after the program's name, as UTF-8: argv itself on Linux; on
// Windows the wide command line, converted, whatever the code page.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// First thing in main. Windows: DLLs that anything loads by name come from the
// system folder and the program's own only, never the current folder or PATH,
// and a missing disk or DLL is an error, not a dialog box. Linux: nothing.
void PrepareProcess();

// Blocks the calling thread until another one ends the process.
[[noreturn]] void WaitForTheEnd();

}  // namespace host
