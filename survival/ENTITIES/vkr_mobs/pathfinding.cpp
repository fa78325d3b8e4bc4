// Path finding of chasing creatures: noticing that the creature is stuck or lost sight of
// its target, asking the path finder, and digging through or building up where no path
// exists and griefing is allowed.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/item_stack.h"
#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "engine/world/queries.h"
#include "engine/world/raycast.h"
#include "survival/ENTITIES/vkr_mobs/vkr_mobs.h"

namespace survival {

namespace {

// Seconds without progress before a new search; a creature already following a path gets the
// longer time, to let it work its way along.
constexpr double kStuckTime = 3;
constexpr double kStuckTimeFollowing = 10;
constexpr int kSearchDistance = 16;
constexpr int kDefaultDrop = 6;
constexpr const char* kAlgorithm = "A*_noprefetch";

// A half rounds up, as the cells do.
double round_half_up(double c) { return std::floor(c + 0.5); }

}  // namespace

// Digs one cell and drops the block itself as an item, returning whether anything was dug. It does
// not ask for protection; callers have to do that first.
bool Mobs::dig_for_path(engine::v3i pos) {
  engine::Server& s = server();
  const engine::ContentId id = s.map().get_id(pos);
  const engine::NodeDef& def = s.registry().content_def(id);
  // A block of no registered kind, or one that is not loaded, counts as air.
  if (id == engine::kIdIgnore || id == engine::kIdUnknown || id == engine::kIdAir ||
      def.name == "air" || def.name == "ignore" || def.name == "unknown")
    return false;
  // Blocks with a level, unbreakable ones and liquids stay in place.
  if (def.group("level") != 0 || def.group("unbreakable") != 0 || def.group("liquid") != 0)
    return false;
  s.entities().spawn_item(engine::v3f(pos), engine::ItemStack(def.name));
  s.map().set_block(pos, engine::Node{"air", 0, 0});
  return true;
}

// Last resort when no path was found. Below the goal, the creature fills the cell at its feet,
// opens the one above its head and moves up two blocks; otherwise it digs the two cells in front
// of it.
void Mobs::dig_or_build(Mob& m, engine::v3f s, engine::v3f goal) {
  engine::Server& srv = server();
  engine::Interact& interact = srv.interact();
  const engine::v3i at = engine::cell_of(s);
  if (s.y < goal.y) {
    if (!interact.is_protected(at, "")) {
      const engine::NodeDef* in = srv.registry().block(m.standing_in);
      // Only air-like, replaceable or liquid surroundings are built over, judged by the block the
      // creature stands in.
      if (in && (in->replaceable || in->group("liquid") != 0))
        srv.map().set_block(at, engine::Node{fallback_node, 0, 0});
    }
    // The cell just above the head: a box top of 1.0 gives 2, so from cell y 0 the cell at y 2 is
    // dug.
    const int h = static_cast<int>(std::ceil(m.collisionbox.max.y)) + 1;
    const engine::v3i above = at + engine::v3i{0, h, 0};
    if (!interact.is_protected(above, "")) dig_for_path(above);
    // The creature goes up only into cells it can stand in.
    const engine::v3f up{s.x, s.y + 2, s.z};
    const double height = m.collisionbox.max.y - m.collisionbox.min.y;
    // A box 1.01 high needs two free cells, here y 2 and 3 when starting at y 0. A cell that stays
    // solid, because it is protected or can't be dug, keeps the creature where it is.
    const int cells = std::max(1, static_cast<int>(std::ceil(height)));
    const engine::v3i base = engine::cell_of(up);
    for (int i = 0; i < cells; ++i)
      if (node_ok(base + engine::v3i{0, i, 0}).blocks_movement) return;
    m.object->set_pos(up);
    return;
  }
  const double yaw = m.object->yaw();
  const engine::v3f ahead{s.x - std::sin(yaw), s.y, s.z + std::cos(yaw)};
  const engine::v3i cell = engine::cell_of(ahead);
  // Each cell dug asks the protection for itself.
  if (!interact.is_protected(cell, "")) dig_for_path(cell);
  const engine::v3i above = cell + engine::v3i{0, 1, 0};
  if (!interact.is_protected(above, "")) dig_for_path(above);
}

// Each call updates the stuck timer and then looks for a reason to search: sight lost, stuck too
// long, or a height difference above the step height. Without one it returns before any costly
// path finding.
void Mobs::smart_mobs(Mob& m, engine::v3f s, engine::v3f, double, double dtime) {
  const MobDef& def = *m.def;
  std::shared_ptr<engine::Object> target = m.attack.lock();
  if (!target || !target->is_valid()) return;
  MobPath& path = m.path;

  // Progress is the sum of the x and z shifts since the previous call; moving up or down does not
  // count.
  if (std::abs(path.lastpos.x - s.x) + std::abs(path.lastpos.z - s.z) < 0.5)
    path.stuck_timer += dtime;
  else
    path.stuck_timer = 0;
  path.lastpos = s;

  const engine::v3f tpos = target->get_pos();
  const bool seen =
      engine::line_of_sight(server(), {s.x, s.y + 0.5, s.z}, {tpos.x, tpos.y + 1.5, tpos.z}).clear;

  // A deferred check that stops following the stored path a second later.
  std::weak_ptr<engine::Object> weak = m.object->weak_from_this();
  // The creature may be removed within that second, so it is looked up again through a weak
  // pointer instead of keeping the Mob reference.
  auto clear_following_later = [this, weak](bool clear) {
    server().scheduler().defer(1, [this, weak, clear] {
      std::shared_ptr<engine::Object> o = weak.lock();
      Mob* mob = o && o->is_valid() ? creature(*o) : nullptr;
      if (mob && clear) mob->path.following = false;
    });
  };

  bool search = false;
  if (!seen) {
    // The switch makes a loss of sight ask for one search rather than one per call; seeing the
    // target arms it again. It isn't part of the creature's own path data, so creatures share it,
    // as they do the height switch.
    if (path_sight_switch) {
      search = true;
      path_sight_switch = false;
    }
  } else if (!path_sight_switch) {
    path_sight_switch = true;
    search = false;
    clear_following_later(true);
  }

  if ((path.stuck_timer > kStuckTime && !path.following) ||
      (path.stuck_timer > kStuckTimeFollowing && path.following)) {
    search = true;
    path.stuck_timer = 0;
    clear_following_later(seen);
  }

  if (std::abs(s.y - tpos.y) > def.stepheight) {
    if (path_height_switch) {
      search = true;
      path_height_switch = false;
    }
  } else if (!path_height_switch) {
    // Being level with the target again also cancels a search decided on earlier in the same call.
    search = false;
    path_height_switch = true;
  }

  if (!search) return;

  // The search works from cell centres. The start is put on the first block found within 4 below:
  // with stone at y -1 a position of -0.49 becomes 0. If there is none, the height stays as it
  // was.
  s.x = round_half_up(s.x);
  s.z = round_half_up(s.z);
  const engine::SightResult down = engine::line_of_sight(server(), s, {s.x, s.y - 4, s.z});
  if (!down.clear && down.blocking) s.y = down.blocking->y + 1;
  const engine::v3f goal{round_half_up(tpos.x), round_half_up(tpos.y), round_half_up(tpos.z)};
  // The fear height doubles as the deepest drop a path may take. A step height of 1.1 is rounded
  // down to a jump of 1.
  const int drop = def.fear_height != 0 ? static_cast<int>(def.fear_height) : kDefaultDrop;
  const int jump = static_cast<int>(std::floor(def.stepheight));
  // A function set in find_path replaces the engine's path finder, which the tests use to record
  // requests.
  path.way = find_path
                 ? find_path(s, goal, kSearchDistance, jump, drop, kAlgorithm)
                 : server().queries().find_path(s, goal, kSearchDistance, jump, drop, kAlgorithm);

  // do_attack ignores a creature already in state "attack", so the state is cleared for it to take
  // effect.
  m.state = "";
  do_attack(m, target);
  if (path.way) {
    set_velocity(m, def.walk_velocity);
    path.following = true;
    return;
  }
  path.following = false;
  if (def.pathfinding == 2 && mobs_griefing) dig_or_build(m, s, goal);
  // Starting from 1 instead of 0 brings the next search after about 2 more seconds stuck rather
  // than 3.
  path.stuck_timer = 1;
}

}  // namespace survival
