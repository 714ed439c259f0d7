/* The table of the vorlund-video module, which writes AVI, MP4, MKV and WebM
   through FFmpeg's libraries: the program hands it whole frames in order,
   either graphics memory and the DAC as 8-bit colours or the picture it
   scaled to the frame's size. Plain C, like every
   module's table (frontend/platform/module_table.h). */
#ifndef VORLUND_FRONTEND_CAPTURE_VIDEO_TABLE_H
#define VORLUND_FRONTEND_CAPTURE_VIDEO_TABLE_H

#include "frontend/platform/module_table.h"

#ifdef __cplusplus
extern "C" {
#endif

#define VORLUND_VIDEO_INTERFACE 2u
#define VORLUND_VIDEO_MODULE "vorlund-video"

/* The formats, as in --record-format. */
#define VORLUND_VIDEO_AVI 1u
#define VORLUND_VIDEO_MP4 2u
#define VORLUND_VIDEO_MKV 3u
#define VORLUND_VIDEO_WEBM 4u

typedef struct VorlundVideoSettings {
  uint32_t format;   /* VORLUND_VIDEO_AVI, ... */
  int32_t quality;   /* H.264 and VP9: constant rate factor, 0 (lossless) to 51 */
  uint32_t realTime; /* non-zero: a window's recording, favour speed where there is a choice */
  int32_t width;     /* the frame: even, at most 7680 x 4320 */
  int32_t height;
  uint32_t scaled;   /* non-zero: frames come as pictures of width x height; else
                        320 x 200 indices (AVI, MKV only) */
  int32_t aspectNum; /* the shape of a pixel (5:6 for the native picture shown 4:3) */
  int32_t aspectDen;
  int32_t rateNum; /* frames a second, exactly */
  int32_t rateDen;
} VorlundVideoSettings;

/* One recording, opaque to the program. */
typedef struct VorlundVideoEncoder VorlundVideoEncoder;

/* Functions that can fail return non-zero on success, and zero with a
   one-line reason in `error`. None of them throws or ends the process. */
typedef struct VorlundVideoTable {
  VorlundModuleHeader header; /* VORLUND_MODULE_VIDEO, VORLUND_VIDEO_INTERFACE */
  /* A new encoder, or NULL with the reason. */
  VorlundVideoEncoder* (*create)(const VorlundVideoSettings* settings, VorlundModuleError* error);
  /* Starts writing into `fd`: an empty file, open for reading and writing,
     that stays the caller's (the encoder writes it, never closes it, and never
     opens a file by name). */
  int (*open)(VorlundVideoEncoder* encoder, int fd, VorlundModuleError* error);
  /* One frame: 320 x 200 palette indices, row by row, and 256 RGB colours;
     and, when the settings say scaled, the picture: width x height pixels
     0xFFRRGGBB, row by row (else NULL). */
  int (*write)(VorlundVideoEncoder* encoder, const uint8_t* pixels, const uint8_t* palette,
               const uint32_t* picture, VorlundModuleError* error);
  /* Writes what is left; the file plays only after this. */
  int (*close)(VorlundVideoEncoder* encoder, VorlundModuleError* error);
  void (*destroy)(VorlundVideoEncoder* encoder);
} VorlundVideoTable;

#ifdef __cplusplus
}
#endif

#endif
