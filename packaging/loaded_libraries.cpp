// Built for the Debian package alone, never installed: the libraries the
// program loads at run time by soname (frontend/capture/picture_libraries.h)
// are no NEEDED entry of any file it ships, so dpkg-shlibdeps reads them, and
// the versions their functions need, from this library, which links them and
// takes the address of every function the program calls.
#include "frontend/capture/picture_libraries.h"

#define VORLUND_ADDRESS(field, function) reinterpret_cast<const void*>(&::function),

extern "C" __attribute__((visibility("default"))) const void* const kVorlundLoadedFunctions[] = {
    VORLUND_PNG_FUNCTIONS(VORLUND_ADDRESS) VORLUND_GIF_FUNCTIONS(VORLUND_ADDRESS)};
