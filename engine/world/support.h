// The replaceable support check for falling and attached blocks.
#pragma once

#include "engine/core/geometry.h"

namespace engine {

class Server;

// Stub: filled in by the module that owns it.
class Support {
 public:
  explicit Support(Server& server) : server_(server) {}

  // Minimal defaults until the world simulation provides the support check (same
  // signatures): nothing falls or drops; true would mean a block was changed.
  bool check_around(v3i pos) { return false; }
  bool check_single(v3i pos) { return false; }

 private:
  [[maybe_unused]] Server& server_;
};

}  // namespace engine
