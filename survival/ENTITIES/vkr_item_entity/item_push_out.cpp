// Pushing a dropped item out of a solid opaque block: the way out it takes, and the
// follow-up that turns physics back on once a sideways push has cleared the block.
#include <array>
#include <cmath>
#include <optional>

#include "engine/map/map.h"
#include "engine/server/server.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/vkr_item_entity/item_fields.h"
#include "survival/ENTITIES/vkr_item_entity/vkr_item_entity.h"

namespace survival {

namespace f = item_fields;

namespace {

constexpr double kPushSpeed = 3;
constexpr double kPushTime = 1;  // seconds a sideways push has to clear the block

// The four horizontal ways out in the order they are tried: the axis with the larger
// fractional part first; on each axis the positive side first unless the fractional part
// is exactly 0.
std::array<engine::v3i, 4> ways_out(engine::v3f pos) {
  const double fx = pos.x - std::floor(pos.x);
  const double fz = pos.z - std::floor(pos.z);
  auto pair = [](double frac, engine::v3i plus) {
    return frac > 0 ? std::array<engine::v3i, 2>{plus, -plus}
                    : std::array<engine::v3i, 2>{-plus, plus};
  };
  const auto x = pair(fx, {1, 0, 0});
  const auto z = pair(fz, {0, 0, 1});
  if (fx > fz) return {x[0], x[1], z[0], z[1]};
  return {z[0], z[1], x[0], x[1]};
}

}  // namespace

void VkrItemEntity::push_out(engine::Entity& self) {
  const engine::v3f pos = self.get_pos();
  engine::Map& map = server_.map();
  std::optional<engine::v3i> way;
  for (const engine::v3i& d : ways_out(pos)) {
    const engine::ContentId id = map.get_id(engine::cell_of(pos + engine::v3f(d)));
    const BlockTraits& block = traits(id);
    if (block.defined && !block.blocks && id != engine::kIdIgnore) {
      way = d;
      break;
    }
  }
  if (!way) {
    // Never into map that is not loaded: buried under it, the item stays.
    if (map.get_id(engine::cell_of(pos + engine::v3f{0, 1, 0})) == engine::kIdIgnore) return;
    way = engine::v3i{0, 1, 0};
  }
  const engine::v3f velocity = engine::v3f(*way) * kPushSpeed;
  self.set_acceleration({0, 0, 0});
  self.set_velocity(velocity);
  disable_physics(self, false, false);
  if (way->y != 0) return;
  f::set_vector(self, f::kForce, velocity);
  f::set_vector(self, f::kForceStart, engine::floor(pos));
  f::put(self, f::kForceTimer, kPushTime);
}

bool VkrItemEntity::follow_push(engine::Entity& self, double dtime) {
  const std::optional<engine::v3f> force = f::vector(self, f::kForce);
  if (f::number(self, f::kForceTimer) > 0) {
    const engine::v3f pos = self.get_pos();
    const engine::v3f start = f::vector(self, f::kForceStart).value_or(engine::floor(pos));
    const engine::Box& box = self.get_properties().collision_box;
    const double hx = (box.max.x - box.min.x) / 2;
    const double hz = (box.max.z - box.min.z) / 2;
    const engine::v3f push = force.value_or(engine::v3f{});
    const bool cleared =
        (push.x > 0 && pos.x > start.x + 0.5 + hx) || (push.x < 0 && pos.x < start.x + 0.5 - hx) ||
        (push.z > 0 && pos.z > start.z + 0.5 + hz) || (push.z < 0 && pos.z < start.z + 0.5 - hz);
    if (cleared) {
      f::put(self, f::kForceTimer, -1.0);
      f::set_vector(self, f::kForce, std::nullopt);
      enable_physics(self);
    } else {
      f::put(self, f::kForceTimer, f::number(self, f::kForceTimer) - dtime);
    }
    return true;
  }
  if (!force) return false;
  f::set_vector(self, f::kForce, std::nullopt);
  enable_physics(self);
  return true;
}

}  // namespace survival
