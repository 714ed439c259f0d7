// What the keys are asked for on the command line: the key script.
#pragma once

#include <string>

#include "frontend/keys/keyscript.h"

namespace host::keys {

struct KeySettings {
  std::string keysText;  // --keys as given
  KeyScript keys;        // and as parsed
};

}  // namespace host::keys
