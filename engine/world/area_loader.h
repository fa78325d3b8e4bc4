// Area loading requests worked a few sections per step, with outcome callbacks.
#pragma once

namespace engine {

class Server;

// Stub: filled in by the module that owns it.
class AreaLoader {
 public:
  explicit AreaLoader(Server& server) : server_(server) {}
  void step() {}

 private:
  [[maybe_unused]] Server& server_;
};

}  // namespace engine
