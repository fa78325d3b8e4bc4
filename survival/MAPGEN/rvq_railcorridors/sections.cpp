// Corridor sections: a plain passage three cells high for each section.
#include "engine/server/server.h"
#include "survival/MAPGEN/rvq_railcorridors/props.h"
#include "survival/MAPGEN/rvq_railcorridors/rvq_railcorridors.h"
#include "survival/game.h"

namespace survival {

using engine::v3i;

RvqRailcorridors::SectionResult RvqRailcorridors::create_corridor_section(const Section& sec) {
  const int32_t d = sec.sign ? -1 : 1;
  const v3i step = sec.axis == 0 ? v3i{d, 0, 0} : v3i{0, 0, d};
  const int n = static_cast<int>(corridor_random().next(4, 6));
  v3i p = sec.waypoint;
  for (int k = 0; k < 3 * n; ++k) {
    p += step;
    for (int32_t y = -1; y <= 1; ++y) set_id(p + v3i{0, y, 0}, engine::kIdAir);
  }
  return {p, sec.spawner_placed};
}

void RvqRailcorridors::WoodBulk(v3i, int, const std::string&) {}
void RvqRailcorridors::spawn_carts() { cart_list.clear(); }

}  // namespace survival
