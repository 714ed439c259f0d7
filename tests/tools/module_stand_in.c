/* A module of another build of the program: its table has the header of kind
   STAND_IN_KIND at interface STAND_IN_VERSION and nothing after it. The
   program must refuse it before it calls anything in it. */
#include "frontend/capture/video_table.h"
#include "frontend/platform/module_table.h"
#include "frontend/player/front_end_table.h"

static const VorlundModuleHeader kHeader = {VORLUND_MODULE_MAGIC, STAND_IN_KIND, STAND_IN_VERSION,
                                            sizeof(VorlundModuleHeader)};

VORLUND_MODULE_EXPORT const VorlundModuleHeader* VorlundModule(void) {
  return &kHeader;
}
