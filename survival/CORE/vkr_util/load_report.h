// The load report of a package: the processor time from the start of its loading, as the
// line "[MOD] <package> loaded in <seconds, four decimals> s".
#pragma once

#include <string>
#include <string_view>

namespace engine {
class Server;
}

namespace survival {

class LoadTimer {
 public:
  // Starts timing now, on the server's processor clock.
  explicit LoadTimer(engine::Server& server);
  // The report line of the processor seconds since the start.
  std::string line(std::string_view package) const;

 private:
  engine::Server& server_;
  double start_;
};

}  // namespace survival
