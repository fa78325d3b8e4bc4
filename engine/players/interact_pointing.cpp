// What a player points at, and the check of a pointed thing that comes with a request.
#include <cmath>
#include <cstdlib>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/reach.h"
#include "engine/server/server.h"
#include "engine/world/raycast.h"

namespace engine {

namespace {

// How far an intersection point may lie outside its cell before it is replaced.
constexpr double kCellSlack = 0.51;

// An item with no registered definition counts as one that does not point at liquids.
bool wield_points_at_liquids(const Registry& reg, const Player& player) {
  const ItemDef* def = reg.item(player.wielded().get_name());
  return def && def->points_at_liquids;
}

bool finite(v3f p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Each axis is tested alone, so the accepted region is a cube around the cell's centre: for cell x
// = 3, a point at 3.5 passes and one at 3.52 does not.
bool inside_cell(v3f p, v3i cell) {
  return std::abs(p.x - cell.x) <= kCellSlack && std::abs(p.y - cell.y) <= kCellSlack &&
         std::abs(p.z - cell.z) <= kCellSlack;
}

}  // namespace

PointedThing Interact::pointed_from_player(Player& player) {
  const double range = player_reach(server_, player);
  // Negated so that a NaN range also ends here instead of producing a ray to nowhere.
  if (!(range > 0)) return {};
  const v3f eye = player.eye_pos();
  const v3f to = eye + player.look_dir() * range;
  const bool liquids = wield_points_at_liquids(server_.registry(), player);
  for (PointedThing& p : raycast(server_, eye, to, true, liquids)) {
    // The ray starts at the player's own eye, so a hit on the player is passed over.
    if (p.is_object() && p.object.get() == &player) continue;
    return p;
  }
  return {};
}

std::optional<std::string> Interact::check_pointed(Player& player, PointedThing& pointed,
                                                   bool unloaded_ok) {
  const double range = player_reach(server_, player);
  const v3f eye = player.eye_pos();
  if (pointed.is_node()) {
    const v3i u = pointed.under, a = pointed.above;
    std::optional<Node> node = server_.map().get_block_or_absent(u);
    const bool unloaded = !node || node->name == "ignore";
    if (unloaded && !unloaded_ok) return "pointed block not loaded";
    const v3i d = a - u;
    // The sum allows above to equal under (0) or to be one of its six face neighbours (1); a
    // diagonal such as (1, 1, 0) gives 2 and is refused.
    if (std::abs(d.x) + std::abs(d.y) + std::abs(d.z) > 1) return "above is not next to under";
    const NodeDef& def = server_.registry().content_def(server_.map().get_id(u));
    const bool liquid_ok = def.is_liquid() && wield_points_at_liquids(server_.registry(), player);
    // An unloaded cell gets this far only with unloaded_ok. It is excused from being pointable,
    // but not from the adjacency check above or the reach check below.
    if (!def.pointable && !liquid_ok && !unloaded) return "pointed block not pointable";
    // Measured to the cell's centre, which lies farther off than the face that was hit, hence the
    // extra 1.
    if (!(distance(eye, v3f(u)) <= range + 1)) return "pointed block out of reach";
    // The normal is derived from the two cells, whatever the request said. A bad point becomes the
    // middle of the face toward above: under (2, 0, 0) and above (2, 1, 0) give (2, 0.5, 0).
    pointed.intersection_normal = d;
    if (!finite(pointed.intersection_point) || !inside_cell(pointed.intersection_point, u))
      pointed.intersection_point = v3f(u) + v3f(d) * 0.5;
    return std::nullopt;
  }
  if (pointed.is_object()) {
    const ObjectRef& obj = pointed.object;
    if (!obj || !obj->is_valid()) return "pointed object does not exist";
    if (obj.get() == &player) return "pointed object is the player";
    if (!obj->get_properties().pointable) return "pointed object not pointable";
    if (!(distance(eye, obj->get_pos()) <= range + 2)) return "pointed object out of reach";
    return std::nullopt;
  }
  pointed.object = nullptr;
  return std::nullopt;
}

}  // namespace engine
