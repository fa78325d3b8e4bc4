// Area searches, the nearest block, raycasts, line of sight and path finding.
#pragma once

namespace engine {

class Server;

// Stub: filled in by the module that owns it.
class Queries {
 public:
  explicit Queries(Server& server) : server_(server) {}

 private:
  [[maybe_unused]] Server& server_;
};

}  // namespace engine
