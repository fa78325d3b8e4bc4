/*
 * Records who fills a slot, and logs the change only when somebody already owned it.
 */
#include "engine/core/replaceable.h"

#include "engine/core/log.h"

namespace engine {

void SlotOwner::replace(Logger& log, const std::string& package) {
  const std::string by = package.empty() ? "engine" : package;
  if (!owner_.empty()) log.verbose("[engine] " + slot_ + " of " + owner_ + " replaced by " + by);
  owner_ = by;
}

}  // namespace engine
