// The portal package's interface; for now only the Nether portal lighting that fire calls
// (the package's code joins this header later).
#pragma once

#include <functional>

#include "engine/core/geometry.h"

namespace survival {

class VkrPortals {
 public:
  // Opens the Nether portal whose obsidian frame holds pos in its frame or its inside;
  // true when it did.
  std::function<bool(engine::v3i pos)> light_nether_portal;
};

}  // namespace survival
