// libpng and giflib, reached through tables of their functions. On Linux the
// executable does not link them: each is loaded (by its soname, found as the
// dynamic loader finds a linked library) the first time a run needs it, so a
// run that writes no PNG and no GIF maps neither, nor zlib. A build that links
// them (Windows, statically) fills the tables with their own addresses.
#pragma once

#include <gif_lib.h>
#include <png.h>

#include "frontend/platform/result.h"

namespace host::capture {

// The libpng functions png_writer.cpp calls: (field, function).
#define VORLUND_PNG_FUNCTIONS(X)                    \
  X(createWriteStruct, png_create_write_struct)     \
  X(createInfoStruct, png_create_info_struct)       \
  X(destroyWriteStruct, png_destroy_write_struct)   \
  X(setLongjmpFn, png_set_longjmp_fn)               \
  X(longJump, png_longjmp)                          \
  X(error, png_error)                               \
  X(getErrorPtr, png_get_error_ptr)                 \
  X(getIoPtr, png_get_io_ptr)                       \
  X(setWriteFn, png_set_write_fn)                   \
  X(setCompressionLevel, png_set_compression_level) \
  X(setIhdr, png_set_IHDR)                          \
  X(setPlte, png_set_PLTE)                          \
  X(setPhys, png_set_pHYs)                          \
  X(writeInfo, png_write_info)                      \
  X(writeImage, png_write_image)                    \
  X(writeEnd, png_write_end)

// The giflib functions gif_encoder.cpp calls.
#define VORLUND_GIF_FUNCTIONS(X)                  \
  X(open, EGifOpen)                               \
  X(closeFile, EGifCloseFile)                     \
  X(setGifVersion, EGifSetGifVersion)             \
  X(putScreenDesc, EGifPutScreenDesc)             \
  X(putExtensionLeader, EGifPutExtensionLeader)   \
  X(putExtensionBlock, EGifPutExtensionBlock)     \
  X(putExtensionTrailer, EGifPutExtensionTrailer) \
  X(gcbToExtension, EGifGCBToExtension)           \
  X(putExtension, EGifPutExtension)               \
  X(putImageDesc, EGifPutImageDesc)               \
  X(putLine, EGifPutLine)                         \
  X(makeMapObject, GifMakeMapObject)              \
  X(freeMapObject, GifFreeMapObject)              \
  X(errorString, GifErrorString)

#define VORLUND_LIBRARY_FIELD(field, function) decltype(&::function) field = nullptr;

struct PngLibrary {
  VORLUND_PNG_FUNCTIONS(VORLUND_LIBRARY_FIELD)
};

struct GifLibrary {
  VORLUND_GIF_FUNCTIONS(VORLUND_LIBRARY_FIELD)
};

#undef VORLUND_LIBRARY_FIELD

// The library, loaded on the first call; later calls give the same table, or
// the same error: a usage error (exit 2) naming the library and the loader's
// reason, as for a module this build or machine lacks.
Result<const PngLibrary*> LoadPng();
Result<const GifLibrary*> LoadGif();

}  // namespace host::capture
