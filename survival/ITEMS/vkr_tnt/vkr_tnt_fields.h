// The explosion service's names and options that other packages use: the TNT block and
// the options of one explosion.
#pragma once

#include <string>

namespace survival {

namespace vkr_tnt {
// The TNT block and the primed TNT entity.
inline constexpr const char* kTnt = "vkr_tnt:tnt";
}  // namespace vkr_tnt

// The options of one explosion.
struct ExplosionInfo {
  int radius = 3;            // blocks cleared
  double damage_radius = 3;  // objects pushed or hurt
  std::string sound = "tnt_explode";
};

}  // namespace survival
