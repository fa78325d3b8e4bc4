// The map generator: chunks generated on demand from the world seed and the registered biomes, ores and decorations.
#pragma once

namespace engine {

class Server;

// Stub: filled in by the module that owns it.
class Mapgen {
 public:
  explicit Mapgen(Server& server) : server_(server) {}

 private:
  [[maybe_unused]] Server& server_;
};

}  // namespace engine
