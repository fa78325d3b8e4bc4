// The effects of the surroundings pass: soul sand, suffocation, cactus, air bubbles and
// the barrier markers.
#include <cmath>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/map/voxel_buffer.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/commands.h"
#include "engine/server/server.h"
#include "survival/ITEMS/vkr_nether/vkr_nether.h"
#include "survival/PLAYER/vkr_death_messages/vkr_death_messages.h"
#include "survival/PLAYER/vkr_playerinfo/vkr_playerinfo.h"
#include "survival/PLAYER/vkr_playerplus/vkr_playerplus.h"
#include "survival/game.h"

namespace survival {

namespace {

using vkr_nether::kSoulSand;
constexpr double kSoulSandSlow = 0.4, kSoulSandSlower = 0.1;
// Under soul sand these make walking slower still.
constexpr const char* kSlipperyBelow[] = {"vkr_core:ice", "vkr_core:packed_ice",
                                          "vkr_core:slimeblock", "vkr_core:water_source"};
// Measured in blocks from the centre of the cactus cell to the player's position or to the point 1
// below it.
constexpr double kCactusReach = 1.1;
// Blocks searched each way from the player's cell, both ends included: 17 cells per axis, 4913 in
// the box.
constexpr int kMarkerRange = 8;

struct MarkerRow {
  const char* block;
  const char* texture;
};
constexpr MarkerRow kMarkers[] = {
    {"vkr_core:barrier", "vkr_core_barrier.png"},
    {"vkr_core:realm_barrier", "vkr_core_barrier.png^[colorize:#FF00FF:127^[transformFX"},
};

// A definition without a box counts as a full cube, so a plain block that sets none can still
// suffocate.
bool full_cube(const std::optional<engine::NodeBox>& box) {
  return !box || box->type == engine::NodeBox::Type::Regular;
}

}  // namespace

// Takes one health point, so a condition that holds through both passes of a second costs 2. A
// player at 0 health is left alone. The death message is handed over before the health drops, so
// it is already pending if this point is the last one.
void VkrPlayerplus::hurt(engine::Player& p, const char* message) {
  if (p.health() <= 0) return;
  if (game_.vkr_death_messages)
    game_.vkr_death_messages->player_damage(p, tr_(message, {p.name()}));
  p.set_health(p.health() - 1);
}

// Keeps one factor under the key kSurfaceFactor, set or removed on each pass. Setting it again
// replaces the old value instead of multiplying: going from ice below to dirt below turns 0.1 into
// 0.4, and stepping off the sand ends the slowdown.
void VkrPlayerplus::soul_sand(engine::Player& p, const PlayerInfo& info) {
  engine::Screens& screens = game_.server().screens();
  if (info.node_stand != kSoulSand) {
    screens.movement_factor_remove(p, "speed", kSurfaceFactor);
    return;
  }
  double factor = kSoulSandSlow;
  for (const char* name : kSlipperyBelow)
    if (info.node_stand_below == name) factor = kSoulSandSlower;
  screens.movement_factor_set(p, "speed", kSurfaceFactor, factor);
}

void VkrPlayerplus::suffocation(engine::Player& p, const PlayerInfo& info) {
  const engine::NodeDef* head = game_.server().registry().block(info.node_head);
  if (!head || !head->blocks_movement) return;
  // Both boxes must be full cubes, so a slab that shrinks only `box` does no harm.
  if (!full_cube(head->collision_box) || !full_cube(head->box)) return;
  if (head->group("disable_suffocation") == 1 || head->group("opaque") != 1) return;
  if (game_.server().commands().has_priv(p.name(), "noclip")) return;
  hurt(p, "@1 suffocated to death.");
}

void VkrPlayerplus::cactus(engine::Player& p) {
  engine::Server& server = game_.server();
  const engine::v3f pos = p.get_pos();
  const engine::v3f below = pos - engine::v3f{0, 1, 0};
  // The nearest cactus within 1 block on each axis of the point.
  auto nearest = [&server](engine::v3f at) -> std::optional<engine::v3f> {
    const engine::v3i c = engine::cell_of(at);
    std::optional<engine::v3f> best;
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dz = -1; dz <= 1; ++dz) {
          const engine::v3i q{c.x + dx, c.y + dy, c.z + dz};
          if (server.map().get_block(q).name != "vkr_core:cactus") continue;
          const engine::v3f centre{static_cast<double>(q.x), static_cast<double>(q.y),
                                   static_cast<double>(q.z)};
          if (!best || engine::distance(centre, at) < engine::distance(*best, at)) best = centre;
        }
    return best;
  };
  // The cells around the position are searched first; those around the point 1 below only when the
  // first search finds nothing.
  std::optional<engine::v3f> found = nearest(pos);
  if (!found) found = nearest(below);
  if (!found) return;
  // With the player at (0.1, 0.5, 0) and a cactus at (1, 1, 0), the distance is sqrt(0.81 + 0.25),
  // about 1.03, which hurts; at x = -0.1 it is about 1.21, which does not.
  if (engine::distance(*found, pos) < kCactusReach ||
      engine::distance(*found, below) < kCactusReach)
    hurt(p, "@1 was prickled to death by a cactus.");
}

void VkrPlayerplus::bubbles(engine::Player& p, const PlayerInfo& info) {
  const engine::NodeDef* head = game_.server().registry().block(info.node_head);
  if (!head || head->group("water") == 0) return;
  engine::ParticleSpawnerDef sp;
  sp.amount = 10;
  // Shorter than the 0.5 s between passes, so bubbles come in bursts, renewed while the head stays
  // in water.
  sp.time = 0.15;
  sp.min_pos = {-0.25, 0.3, -0.25};
  sp.max_pos = {0.25, 0.7, 0.75};
  sp.min_vel = {-0.2, 0, -0.2};
  sp.max_vel = {0.5, 0, 0.5};
  sp.min_acc = {-0.4, 4, -0.4};
  sp.max_acc = {0.5, 1, 0.5};
  sp.min_exp_time = 0.3;
  sp.max_exp_time = 0.8;
  sp.min_size = 0.7;
  sp.max_size = 2.4;
  sp.texture = "vkr_particles_bubble.png";
  sp.attached = p.shared_from_this();
  game_.server().screens().add_particle_spawner(sp);
}

void VkrPlayerplus::barrier_markers(engine::Player& p) {
  engine::Server& server = game_.server();
  const std::string wielded = p.wielded().get_name();
  bool holds = false;
  for (const MarkerRow& row : kMarkers)
    if (wielded == row.block) holds = true;
  // Leaves before the costly box read when neither marker block is held; holding either one shows
  // both kinds.
  if (!holds) return;
  struct Wanted {
    engine::ContentId id;
    const char* texture;
  };
  std::vector<Wanted> wanted;
  // Ids are looked up once, so the box scan compares ids instead of names; rows whose block is not
  // registered are dropped.
  for (const MarkerRow& row : kMarkers)
    if (server.registry().block(row.block))
      wanted.push_back({server.registry().content_id(row.block), row.texture});
  const engine::v3i c = engine::cell_of(p.get_pos());
  const engine::v3i lo{c.x - kMarkerRange, c.y - kMarkerRange, c.z - kMarkerRange};
  const engine::v3i hi{c.x + kMarkerRange, c.y + kMarkerRange, c.z + kMarkerRange};
  engine::VoxelBuffer vb(server.map());
  vb.read_box(lo, hi);
  // z is the outermost loop, so particles are added by rising z, then y, then x; the test relies
  // on that order.
  for (int z = lo.z; z <= hi.z; ++z)
    for (int y = lo.y; y <= hi.y; ++y)
      for (int x = lo.x; x <= hi.x; ++x) {
        const engine::ContentId id = vb.get_id_at({x, y, z});
        for (const Wanted& w : wanted) {
          if (id != w.id) continue;
          engine::ParticleDef def;
          def.pos = {static_cast<double>(x), static_cast<double>(y), static_cast<double>(z)};
          // Twice the pass interval, so a new marker appears before the old one expires and the
          // display has no gaps.
          def.expiration_time = 1;
          def.size = 8;
          def.glow = 14;
          def.texture = w.texture;
          def.player = p.name();
          server.screens().add_particle(def);
        }
      }
}

}  // namespace survival
