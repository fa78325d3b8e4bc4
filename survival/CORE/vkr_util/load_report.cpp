/*
 * Reports a package's loading time as the difference of two processor clock readings, so each
 * line() call gives the total since construction.
 */
#include "survival/CORE/vkr_util/vkr_util.h"

#include "engine/core/format.h"
#include "engine/server/server.h"

namespace survival {

LoadTimer::LoadTimer(engine::Server& server)
    : server_(server), start_(server.clock().processor_seconds()) {}

std::string LoadTimer::line(std::string_view package) const {
  const double seconds = server_.clock().processor_seconds() - start_;
  return "[MOD] " + std::string(package) + " loaded in " + engine::fmt_fixed(seconds, 4) + " s";
}

}  // namespace survival
