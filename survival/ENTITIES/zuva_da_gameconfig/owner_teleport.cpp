// The owner-teleport hook of tamed creatures: a creature left far behind by its owner joins
// the owner again, on a free cell with a floor beside the owner.
#include <array>
#include <cmath>

#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/server/server.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/vkr_mobs/vkr_mobs.h"
#include "survival/ENTITIES/zuva_da/zuva_da.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr double kDefaultDist = 12;
constexpr double kDefaultInterval = 4;
constexpr int kSide = 5;  // the square of candidate cells around the owner
constexpr int kCandidates = kSide * kSide;

}  // namespace

std::function<bool(Mob&, double)> ZuvaDa::make_owner_teleport_function(
    std::optional<double> dist, std::optional<double> teleport_check_interval) {
  return [this, dist, teleport_check_interval](Mob& m, double dtime) {
    const double range = dist.value_or(kDefaultDist);
    const double interval = teleport_check_interval.value_or(kDefaultInterval);
    if (!game_ || !game_->mobs || m.owner().empty() || m.order() == "sit") return true;
    engine::Entity& self = *m.object;
    if (!zuva_da::kTeleportTimer.has(self)) {
      zuva_da::kTeleportTimer.set(self, interval);
      return true;
    }
    const double left = zuva_da::kTeleportTimer.get(self) - dtime;
    zuva_da::kTeleportTimer.set(self, left);
    if (left > 0) return true;
    zuva_da::kTeleportTimer.set(self, interval);

    engine::Server& s = game_->server();
    engine::Player* owner = s.players().player(m.owner());
    if (!owner) return true;
    const engine::v3f at = owner->get_pos();
    if (Mobs::get_distance(at, self.get_pos()) <= range) return true;

    std::array<engine::v3i, kCandidates> offsets;
    for (int i = 0; i < kCandidates; ++i) offsets[i] = {i % kSide - 2, 0, i / kSide - 2};
    Mobs& mobs = *game_->mobs;
    for (int left_over = kCandidates; left_over > 0; --left_over) {
      const auto pick = static_cast<size_t>(teleport_random.next_int(0, left_over - 1));
      const engine::v3i offset = offsets[pick];
      offsets[pick] = offsets[left_over - 1];
      const engine::v3f to = at + engine::v3f(offset);
      const engine::v3i cell = engine::cell_of(to);
      if (mobs.node_ok(cell).blocks_movement) continue;
      if (!mobs.node_ok(cell - engine::v3i{0, 1, 0}).blocks_movement) continue;
      self.set_pos(to);
      return true;
    }
    return true;
  };
}

}  // namespace survival
