/* What every vorlund module and the program agree on, in plain C: a module
   exports one function, VorlundModule, that returns its table of functions.
   The table starts with this header, which says what kind of table follows,
   the version of that kind's interface it was built against and its size;
   the program refuses a module whose header does not match its own. Nothing
   else of either side is visible to the other: no C++ type, no exception and
   no symbol of the executable crosses, only these tables, plain data and
   opaque handles. */
#ifndef VORLUND_FRONTEND_PLATFORM_MODULE_TABLE_H
#define VORLUND_FRONTEND_PLATFORM_MODULE_TABLE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The one symbol a module exports. */
#define VORLUND_MODULE_ENTRY "VorlundModule"
/* "VRLD", the first field of every table. */
#define VORLUND_MODULE_MAGIC 0x444C5256u

/* The kinds of table. */
#define VORLUND_MODULE_VIDEO 1u
#define VORLUND_MODULE_FRONT_END 2u

typedef struct VorlundModuleHeader {
  uint32_t magic;   /* VORLUND_MODULE_MAGIC */
  uint32_t kind;    /* VORLUND_MODULE_VIDEO, ... */
  uint32_t version; /* of that kind's interface */
  uint32_t size;    /* of the whole table, this header included */
} VorlundModuleHeader;

typedef const VorlundModuleHeader* (*VorlundModuleFunction)(void);
/* Before a module's VorlundModule: everything else of it stays hidden (on
   Windows, a DLL with one symbol marked for export exports that one alone). */
#ifdef _WIN32
#define VORLUND_MODULE_EXPORT __declspec(dllexport)
#else
#define VORLUND_MODULE_EXPORT __attribute__((visibility("default")))
#endif

/* A one-line reason a module's function gives for a failure, NUL-terminated
   (cut short, never overrun, when longer). */
#define VORLUND_MODULE_ERROR_BYTES 512
typedef struct VorlundModuleError {
  char text[VORLUND_MODULE_ERROR_BYTES];
} VorlundModuleError;

#ifdef __cplusplus
}
#endif

#endif
