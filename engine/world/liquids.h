// Liquid flow: the liquid tick over queued cells, renewal, flooding and the flow direction.
#pragma once

namespace engine {

class Server;

// Stub: filled in by the module that owns it.
class Liquids {
 public:
  explicit Liquids(Server& server) : server_(server) {}
  void step(double dtime) {}

 private:
  [[maybe_unused]] Server& server_;
};

}  // namespace engine
