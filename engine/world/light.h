// Sunlight and block light per cell, kept current on every change, and the light query.
#pragma once

namespace engine {

class Server;

// Stub: filled in by the module that owns it.
class Light {
 public:
  explicit Light(Server& server) : server_(server) {}

 private:
  [[maybe_unused]] Server& server_;
};

}  // namespace engine
