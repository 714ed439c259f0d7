/* The table of a front-end module (vorlund-window, vorlund-terminal,
   vorlund-saver): the
   drawing and the events of a real-time front end, whose real-time host
   (realtime_host.h) stays in the program. The program calls the module's
   functions at the host's hooks; the module reaches the host only through the
   calls it is given at create. Plain C, like every module's table
   (frontend/platform/module_table.h).

   A run ends by unwinding the program's stack, which never crosses a module.
   So every function given an outcome may end the run: it returns at once with
   VORLUND_END (the module's own reason) or VORLUND_UNWIND (one of the host's
   calls ended it: the host knows how), and the program goes on from there. A
   host call that returns 0 has ended the run in that way; the module then
   returns VORLUND_UNWIND at once, calling nothing more. */
#ifndef VORLUND_FRONTEND_PLAYER_FRONT_END_TABLE_H
#define VORLUND_FRONTEND_PLAYER_FRONT_END_TABLE_H

#include "frontend/platform/module_table.h"

#ifdef __cplusplus
extern "C" {
#endif

#define VORLUND_FRONT_END_INTERFACE 2u
#define VORLUND_WINDOW_MODULE "vorlund-window"
#define VORLUND_TERMINAL_MODULE "vorlund-terminal"
#define VORLUND_SAVER_MODULE "vorlund-saver"

/* What the PC shows (pc/screen.h); valid for the call it is handed to. */
typedef struct VorlundScreen {
  uint32_t mode;
  const uint8_t* pixels;  /* 320 x 200 palette indices, row by row */
  const uint8_t* palette; /* 256 RGB colours, 8 bits each */
  uint64_t pixelsVersion;
  uint64_t paletteVersion;
  const uint16_t* textPage; /* 80 x 25 cells: character low, attribute high */
  uint8_t cursorColumn;
  uint8_t cursorRow;
  uint64_t textVersion;
} VorlundScreen;

/* The picture of the last retrace the host took (frame_cache.h); the pointers
   stay valid for the module's life. */
typedef struct VorlundPicture {
  int32_t have; /* non-zero: one has been taken since the last forget */
  const uint8_t* pixels;
  const uint8_t* palette;
} VorlundPicture;

/* The player's state (player.h); `note` is valid until the next call. */
typedef struct VorlundPlayerState {
  int32_t paused;
  int32_t unseen; /* running unseen towards the start frame */
  uint32_t speed; /* an index in the speeds, 3 being real time */
  int32_t fastForward;
  uint64_t frame;
  uint64_t startAt;
  const char* note;
  uint64_t noteSerial;
} VorlundPlayerState;

typedef struct VorlundKey {
  uint16_t usage; /* USB HID usage */
  uint8_t pressed;
  uint8_t ctrl;
  uint8_t alt;
} VorlundKey;

/* What an output had to say (capture_events.h); valid for the call. */
typedef struct VorlundCaptureEvent {
  uint32_t kind;
  int32_t failure;
  const char* text;
  const char* path;
  uint64_t lengthNs;
  uint64_t frames;
} VorlundCaptureEvent;

/* The command line's settings that the front ends read; the enumerations are
   the program's own values. */
typedef struct VorlundFrontEndSettings {
  /* The window. */
  int32_t noteRenderer; /* the path taken, noted at the end */
  int32_t scale;
  uint32_t aspect;
  uint32_t filter;
  uint32_t renderer;
  int32_t vsync;
  int32_t fullscreen;
  int32_t noLinger;
  /* The terminal. */
  uint32_t terminalMode;
  uint32_t terminalColors;
  uint32_t terminalFps;
  /* The screensaver. */
  int32_t saverRoot;    /* --root: XSCREENSAVER_WINDOW, else the root window */
  uint64_t saverWindow; /* --window-id; 0: none */
  int32_t showFps;
} VorlundFrontEndSettings;

/* What a call asks of the run. */
#define VORLUND_GO_ON 0u
#define VORLUND_NOTE 1u   /* go on; `message` is a note for standard error */
#define VORLUND_END 2u    /* end the run with `exitCode`, `message` its reason */
#define VORLUND_UNWIND 3u /* a host call has ended the run */
typedef struct VorlundOutcome {
  uint32_t kind;
  int32_t exitCode;
  VorlundModuleError message;
} VorlundOutcome;

typedef struct VorlundHost VorlundHost;

typedef struct VorlundHostCalls {
  VorlundHost* host;
  /* One line on standard error, "vorlund: " before it. */
  void (*report)(VorlundHost* host, const char* message);
  /* These return 0 when the run has ended within them (see the top). */
  int (*checkSignals)(VorlundHost* host);
  int (*key)(VorlundHost* host, const VorlundKey* key);
  int (*releaseKeys)(VorlundHost* host);
  /* The screen's picture, taken and shown as at a retrace. */
  int (*showScreen)(VorlundHost* host);
  /* A picture was handed to the display from `startNs` to `endNs`. */
  int (*presented)(VorlundHost* host, uint64_t startNs, uint64_t endNs);
  /* Ends the process: the run's files are finished, nothing is unwound. */
  void (*endNow)(VorlundHost* host, int32_t exitCode, const char* message);
  void (*playerState)(VorlundHost* host, VorlundPlayerState* state);
  /* Zero: the PC has not booted. */
  int (*screen)(VorlundHost* host, VorlundScreen* screen);
  void (*picture)(VorlundHost* host, VorlundPicture* picture);
  /* The next picture taken counts as the first; blank: black until then. */
  void (*forgetPicture)(VorlundHost* host);
  void (*blankPicture)(VorlundHost* host);
} VorlundHostCalls;

/* One front end, opaque to the program. */
typedef struct VorlundFrontEnd VorlundFrontEnd;

typedef struct VorlundFrontEndTable {
  VorlundModuleHeader header; /* VORLUND_MODULE_FRONT_END, VORLUND_FRONT_END_INTERFACE */
  /* `calls` outlives the front end. NULL with the reason on failure. */
  VorlundFrontEnd* (*create)(const VorlundFrontEndSettings* settings, const VorlundHostCalls* calls,
                             VorlundModuleError* error);
  void (*destroy)(VorlundFrontEnd* frontEnd);
  /* The run's hooks, as the host's (composed_host.h, realtime_host.h). */
  void (*prepare)(VorlundFrontEnd* frontEnd, VorlundOutcome* outcome);
  int (*noDisplay)(VorlundFrontEnd* frontEnd);
  void (*finish)(VorlundFrontEnd* frontEnd, int32_t exitCode, VorlundOutcome* outcome);
  void (*modeSet)(VorlundFrontEnd* frontEnd, const VorlundScreen* screen, VorlundOutcome* outcome);
  void (*powerOff)(VorlundFrontEnd* frontEnd, VorlundOutcome* outcome);
  void (*sleep)(VorlundFrontEnd* frontEnd, uint64_t untilNs, VorlundOutcome* outcome);
  void (*waitHeld)(VorlundFrontEnd* frontEnd, uint64_t untilNs, VorlundOutcome* outcome);
  void (*look)(VorlundFrontEnd* frontEnd, VorlundOutcome* outcome);
  /* Returns the latest host time to wake up at; may read `nowNs` again. */
  uint64_t (*pass)(VorlundFrontEnd* frontEnd, uint64_t* nowNs, VorlundOutcome* outcome);
  void (*lookUnseen)(VorlundFrontEnd* frontEnd, VorlundOutcome* outcome);
  void (*playerChanged)(VorlundFrontEnd* frontEnd, VorlundOutcome* outcome);
  void (*holdBegins)(VorlundFrontEnd* frontEnd, VorlundOutcome* outcome);
  void (*whileHeld)(VorlundFrontEnd* frontEnd, VorlundOutcome* outcome);
  void (*holdEnds)(VorlundFrontEnd* frontEnd, VorlundOutcome* outcome);
  void (*retraced)(VorlundFrontEnd* frontEnd, const VorlundScreen* screen, VorlundOutcome* outcome);
  int (*showing)(VorlundFrontEnd* frontEnd);
  void (*showPicture)(VorlundFrontEnd* frontEnd, int32_t pixelsChanged, int32_t paletteChanged,
                      VorlundOutcome* outcome);
  void (*toggleHelp)(VorlundFrontEnd* frontEnd, VorlundOutcome* outcome);
  void (*toggleFullscreen)(VorlundFrontEnd* frontEnd, VorlundOutcome* outcome);
  void (*captureEvent)(VorlundFrontEnd* frontEnd, const VorlundCaptureEvent* event);
} VorlundFrontEndTable;

#ifdef __cplusplus
}
#endif

#endif
