// The owner-teleport hook of tamed creatures: a creature left far behind by its owner joins
// the owner again, on a free cell with a floor beside the owner.
#include <array>
#include <cmath>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/server/server.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/zuva_da_gameconfig/zuva_da_gameconfig.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr double kDefaultDist = 12;
constexpr double kDefaultInterval = 4;
constexpr int kSide = 5;  // the square of candidate cells around the owner
constexpr int kCandidates = kSide * kSide;

// Whether the block at pos stops a body; a cell that is not loaded or holds an unknown
// block counts as one that does (no creature is moved into it, it can be a floor).
bool blocks_movement(engine::Server& s, engine::v3i pos) {
  const engine::ContentId id = s.map().get_id(pos);
  if (id == engine::kIdIgnore || id == engine::kIdUnknown) return true;
  const engine::NodeDef& def = s.registry().content_def(id);
  return def.name == "unknown" || def.blocks_movement;
}

}  // namespace

ZuvaDa::OwnerTeleport ZuvaDa::make_owner_teleport_function(
    std::optional<double> dist, std::optional<double> teleport_check_interval) {
  return [this, dist, teleport_check_interval](engine::Entity& self, const std::string& owner_name,
                                               const std::string& order, double dtime) {
    const double range = dist.value_or(kDefaultDist);
    const double interval = teleport_check_interval.value_or(kDefaultInterval);
    if (!game_ || owner_name.empty() || order == "sit") return true;
    if (!zuva_da::kTeleportTimer.has(self)) {
      zuva_da::kTeleportTimer.set(self, interval);
      return true;
    }
    const double left = zuva_da::kTeleportTimer.get(self) - dtime;
    zuva_da::kTeleportTimer.set(self, left);
    if (left > 0) return true;
    zuva_da::kTeleportTimer.set(self, interval);

    engine::Server& s = game_->server();
    engine::Player* owner = s.players().player(owner_name);
    if (!owner) return true;
    const engine::v3f at = owner->get_pos();
    if (engine::distance(at, self.get_pos()) <= range) return true;

    std::array<engine::v3i, kCandidates> offsets;
    for (int i = 0; i < kCandidates; ++i) offsets[i] = {i % kSide - 2, 0, i / kSide - 2};
    for (int left_over = kCandidates; left_over > 0; --left_over) {
      const auto pick = static_cast<size_t>(teleport_random.next_int(0, left_over - 1));
      const engine::v3i offset = offsets[pick];
      offsets[pick] = offsets[left_over - 1];
      const engine::v3f to = at + engine::v3f(offset);
      const engine::v3i cell = engine::cell_of(to);
      if (blocks_movement(s, cell)) continue;
      if (!blocks_movement(s, cell - engine::v3i{0, 1, 0})) continue;
      self.set_pos(to);
      return true;
    }
    return true;
  };
}

}  // namespace survival
