// Schematic files: loading, placing with rotation and replacements, writing from a box.
#pragma once

namespace engine {

class Server;

// Stub: filled in by the module that owns it.
class Schematics {
 public:
  explicit Schematics(Server& server) : server_(server) {}

 private:
  [[maybe_unused]] Server& server_;
};

}  // namespace engine
