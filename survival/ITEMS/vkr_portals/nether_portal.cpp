// The Nether portal: the frame search and lighting, the destination, the teleport rule with
// the arrival portal it builds, and the destruction of a portal.
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/noise.h"
#include "engine/core/pos_text.h"
#include "engine/core/registry.h"
#include "engine/core/settings.h"
#include "engine/map/map.h"
#include "engine/map/voxel_buffer.h"
#include "engine/objects/object.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "engine/world/area_loader.h"
#include "engine/world/entities.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/CORE/vkr_worlds/vkr_worlds.h"
#include "survival/HELP/doc/doc.h"
#include "survival/ITEMS/vkr_portals/vkr_portals.h"
#include "survival/game.h"

namespace survival {

using engine::v3i;
namespace vp = vkr_portals;

namespace {

// Heights whose noise value is above this are passed over by find_nether_target_y on its way down;
// raising it makes the search stop sooner, at the same height or a higher one.
constexpr double kCavernThreshold = 0.6;
// Half the edge, in cells, of the cube requested around a destination. build_portal tries spots up
// to 3 cells higher, lower or aside along z and clears 2 cells before and behind, so it touches
// cells from 4 below to 6 above the destination and up to 5 away along z. A radius of 7 covers
// that; spot_is_free refuses cells that are not loaded, so wider search offsets need a larger
// radius.
constexpr int kBuildLoadRadius = 7;

// Describes the field that find_nether_target_y samples. The vertical spread is a third of the
// horizontal one (128 against 384), so values change faster with height than sideways. Changing a
// number here moves the heights at which new Nether destinations are put.
engine::NoiseSpec cavern_noise() {
  engine::NoiseSpec n;
  n.offset = 0;
  n.scale = 1;
  n.spread_x = 384;
  n.spread_y = 128;
  n.spread_z = 384;
  n.seed = 59033;
  n.octaves = 5;
  n.persistence = 0.7;
  return n;
}

// Reads a position stored as text in a block's metadata. Yields nothing when the block has no
// metadata or the text does not parse, which is how the callers tell a block that belongs to a
// portal from one that does not. Coordinates are rounded to the nearest cell.
std::optional<v3i> read_pos(engine::Map& map, v3i p, const char* key) {
  const engine::BlockMeta* meta = map.find_meta(p);
  if (!meta) return std::nullopt;
  const auto pos = engine::text_to_pos(meta->get_string(key));
  if (!pos) return std::nullopt;
  return v3i{static_cast<int32_t>(std::lround((*pos)[0])),
             static_cast<int32_t>(std::lround((*pos)[1])),
             static_cast<int32_t>(std::lround((*pos)[2]))};
}

// The cells of the 4 by 5 rectangle from the lower corner, in the plane of the axis.
v3i along(v3i lower, int facing, int across, int up) {
  // Facing 0 lays the width along x, other values lay it along z. With facing 1, across 2 and up 3
  // give lower + (0, 3, 2).
  return facing == 0 ? lower + v3i{across, up, 0} : lower + v3i{0, up, across};
}
// Corners need not be obsidian and get no marks, so digging one leaves the portal standing.
bool is_corner(int across, int up) { return (across == 0 || across == 3) && (up == 0 || up == 4); }
// The opening is 2 wide and 3 high, which makes 6 portal blocks.
bool is_inside(int across, int up) { return across >= 1 && across <= 2 && up >= 1 && up <= 3; }

// Deferred work keeps an object's id instead of a reference, because the object may be gone by the
// time the work runs. The scan goes through all objects and gives null when no valid one has the
// id.
engine::ObjectRef find_object(engine::Server& s, uint32_t id) {
  for (const engine::ObjectRef& o : s.entities().all_objects())
    if (o->id() == id && o->is_valid()) return o;
  return nullptr;
}

}  // namespace

VkrPortals::VkrPortals(Game& game) : game_(game) {}
VkrPortals::~VkrPortals() = default;

// An object that never travelled has no entry, and one whose wait is over has a false entry; both
// count as ready to travel.
bool VkrPortals::cooling_off(uint32_t object_id) const {
  auto it = cooloff_.find(object_id);
  return it != cooloff_.end() && it->second;
}

// Tests one candidate rectangle, given by two opposite corners, without looking at its inside;
// light_nether_portal checks that separately. The corners must differ in x or in z, since that
// picks the plane, and equal x and z are refused.
bool VkrPortals::check_portal(v3i lower, v3i upper) {
  int axis;  // 0 x, 2 z
  if (lower.x != upper.x)
    axis = 0;
  else if (lower.z != upper.z)
    axis = 2;
  else
    return false;
  engine::Map& map = game_.server().map();
  // One edge from `from` to `to` (along one axis): the cells strictly between are obsidian,
  // and no obsidian met belongs to a portal already. Stops at the first failing block.
  auto walk = [&](v3i from, v3i to) {
    const v3i d = to - from;
    // Only one coordinate of d differs from zero, so this sum is the length of the edge and d / n
    // is a step of one cell. For d = (0, -4, 0), n is 4 and the step is (0, -1, 0). A zero length
    // would divide by zero and gets a zero step instead.
    const int n = std::abs(d.x) + std::abs(d.y) + std::abs(d.z);
    const v3i step = n == 0 ? v3i{0, 0, 0} : v3i{d.x / n, d.y / n, d.z / n};
    v3i p = from;
    for (int i = 0; i <= n; ++i, p = p + step) {
      const bool obsidian = map.get_block(p).name == vp::kObsidian;
      // The first and last cells are corners, which may hold another block or air.
      if (!obsidian && i != 0 && i != n) return false;
      // This also applies to the two ends: an obsidian block marked by a lit portal cannot serve
      // as a corner of a new frame. It is also what makes a second lighting of the same portal
      // fail.
      if (obsidian && read_pos(map, p, vp::kFrame1)) return false;
    }
    return true;
  };
  const v3i bottom_end =
      axis == 0 ? v3i{upper.x, lower.y, lower.z} : v3i{lower.x, lower.y, upper.z};
  const v3i top_end = axis == 0 ? v3i{lower.x, upper.y, upper.z} : v3i{upper.x, upper.y, lower.z};
  // Two edges start at the lower corner and two at the upper one, which closes the rectangle; each
  // corner is visited by two walks.
  return walk(lower, bottom_end) && walk(upper, top_end) &&
         walk(lower, v3i{lower.x, upper.y, lower.z}) && walk(upper, v3i{upper.x, lower.y, upper.z});
}

// Tries rectangles whose lower corner lies up to 3 cells along the axis and 4 cells in height from
// pos, and returns the first that fits. From a cell just before the frame, the corner is at d = 1
// and is found; from a cell just past the far side, it is at d = -4 and is missed. For the same
// offsets the x plane is tried before the z plane.
std::optional<VkrPortals::Frame> VkrPortals::is_portal(v3i pos) {
  for (int d = -3; d <= 3; ++d)
    for (int y = -4; y <= 4; ++y) {
      const v3i along_x = pos + v3i{d, y, 0};
      if (check_portal(along_x, along_x + v3i{3, 4, 0}))
        return Frame{along_x, along_x + v3i{3, 4, 0}, 0};
      const v3i along_z = pos + v3i{0, y, d};
      if (check_portal(along_z, along_z + v3i{0, 4, 3}))
        return Frame{along_z, along_z + v3i{0, 4, 3}, 1};
    }
  return std::nullopt;
}

// The upper corner is left out because the lower corner and the facing determine it for the fixed
// 4 by 5 size.
std::optional<std::pair<v3i, int>> VkrPortals::find_frame(v3i pos) {
  const auto frame = is_portal(pos);
  if (!frame) return std::nullopt;
  return std::pair{frame->lower, frame->facing};
}

// Picks a height for a portal in the Nether at this column. A flat Nether has a known floor and
// needs no search; otherwise one random start is drawn and the noise is followed downwards from
// there.
int VkrPortals::find_nether_target_y(int x, int z) {
  const VkrVars& v = *game_.vkr_vars;
  if (v.mg_flat_nether_floor) return *v.mg_flat_nether_floor + 1;
  engine::Server& s = game_.server();
  const int start = static_cast<int>(
      s.random().next_int(v.mg_lava_nether_max + 1, v.mg_bedrock_nether_top_min - 5));
  // The generator is made at the first search and kept in noise_ for later ones, so the world seed
  // is read once.
  if (!noise_)
    noise_ = std::make_unique<engine::Noise3D>(cavern_noise(), engine::SeedMode::WorldService,
                                               s.world_seed());
  // The result lies 2 above the first height whose value is 0.6 or less. If that is already so at
  // a start of 50, the answer is 52, so the result can exceed the start. With no such height above
  // the lava limit, the start itself is returned.
  for (int y = start; y >= v.mg_lava_nether_max + 1; --y)
    if (noise_->get(x, y, z) <= kCavernThreshold) return y + 2;
  return start;
}

// Chooses where a portal with this lower corner leads. x and z carry over unscaled, with x moved
// by 1 whichever way the frame faces; only the height depends on the dimension. A frame between
// the Nether limits leads to the overworld, others lead to the Nether.
v3i VkrPortals::destination_of(v3i lower) {
  const VkrVars& v = *game_.vkr_vars;
  engine::Server& s = game_.server();
  v3i dest{lower.x + 1, 0, lower.z};
  if (lower.y > v.mg_nether_min && lower.y < v.mg_nether_max) {
    const std::string mg = s.generator_setting("mg_name").value_or("");
    const bool classic =
        mg == "flat" && s.generator_setting("vkr_superflat_classic").value_or("") == "true";
    if (classic) {
      dest.y = v.mg_bedrock_overworld_max + 5;
    } else if (mg == "flat") {
      // A missing or unreadable ground level counts as 8, which gives a height of 10; a level of
      // 20 gives 22.
      const double ground =
          engine::Settings::parse_number(s.generator_setting("mgflat_ground_level").value_or(""))
              .value_or(8);
      dest.y = static_cast<int32_t>(std::floor(ground)) + 2;
    } else {
      // Other generators give no ground height here, so one is drawn at random; build_portal later
      // makes room by clearing ground blocks around the spot.
      dest.y = static_cast<int32_t>(
          s.random().next_int(v.mg_overworld_min + 40, v.mg_overworld_min + 96));
    }
  } else {
    dest.y = find_nether_target_y(dest.x, dest.z);
  }
  return dest;
}

// Turns a checked frame into a lit portal. Both corners and the target are written into 16 of the
// 20 cells, so destroy_portal can start from whichever marked block goes, and teleport_rule can
// read the target from the portal block it fires for.
void VkrPortals::mark_frame(const Frame& frame, v3i target) {
  engine::Map& map = game_.server().map();
  const std::string f1 = engine::text_of(frame.lower), f2 = engine::text_of(frame.upper),
                    t = engine::text_of(target);
  for (int across = 0; across <= 3; ++across)
    for (int up = 0; up <= 4; ++up) {
      if (is_corner(across, up)) continue;
      const v3i p = along(frame.lower, frame.facing, across, up);
      // The portal block is placed first and marked afterwards, with the facing stored as its
      // state. Whatever stood inside, such as a fire, is replaced.
      if (is_inside(across, up))
        map.set_block(p, engine::Node{vp::kPortal, 0, static_cast<uint8_t>(frame.facing)});
      engine::BlockMeta* meta = map.meta(p);
      if (!meta) continue;
      meta->set_string(vp::kFrame1, f1);
      meta->set_string(vp::kFrame2, f2);
      meta->set_string(vp::kTarget, t);
    }
}

// Lights a frame near pos without logging or rewards, which ignite adds for players. Nothing in
// the world changes until the dimension, the frame and the inside have all passed their checks.
bool VkrPortals::light_nether_portal(v3i pos) {
  if (!game_.vkr_worlds || !game_.vkr_vars) return false;
  const std::string dim = game_.vkr_worlds->pos_to_dimension(engine::v3f(pos));
  if (dim != "overworld" && dim != "nether") return false;
  const auto frame = is_portal(pos);
  if (!frame) return false;
  engine::Server& s = game_.server();
  for (int across = 1; across <= 2; ++across)
    for (int up = 1; up <= 3; ++up) {
      const std::string name =
          s.map().get_block(along(frame->lower, frame->facing, across, up)).name;
      // A fire may stand inside because a fire block can itself be what starts the lighting.
      if (name != "air" && s.registry().group_rating(name, "fire") != 1) return false;
    }
  mark_frame(*frame, destination_of(frame->lower));
  return true;
}

// The result tells the caller whether a portal was lit; on false the fire starter can go on with
// its own action. An empty player name still lights the portal and logs it, but reveals and
// unlocks nothing.
bool VkrPortals::ignite(const std::string& player, v3i pointed) {
  if (!light_nether_portal(pointed)) return false;
  engine::Server& s = game_.server();
  s.log().action("[vkr_portal] Nether portal activated at " + engine::text_of(pointed) + ".");
  if (!player.empty() && game_.doc) game_.doc->mark_entry_as_revealed(player, "nodes", vp::kPortal);
  // vkr_worlds needs no null check here, because light_nether_portal returns false without it.
  if (!player.empty() && game_.vkr_worlds->pos_to_dimension(engine::v3f(pointed)) != "nether")
    s.screens().unlock_achievement(player, "vkr:buildNetherPortal");
  return true;
}

// Takes down the whole portal that the block at pos belongs to, using the corners stored there. An
// unmarked block, such as a corner or plain obsidian, ends it at once.
void VkrPortals::destroy_portal(v3i pos) {
  engine::Map& map = game_.server().map();
  const auto lower = read_pos(map, pos, vp::kFrame1), upper = read_pos(map, pos, vp::kFrame2);
  if (!lower || !upper) return;
  const v3i a{std::min(lower->x, upper->x), std::min(lower->y, upper->y),
              std::min(lower->z, upper->z)};
  const v3i b{std::max(lower->x, upper->x), std::max(lower->y, upper->y),
              std::max(lower->z, upper->z)};
  // Counts cells in loop order, with z running fastest. Index 1 is therefore the block above the
  // lower corner in an x frame and the bottom block next to it in a z frame; changing the loop
  // order would move the guard to another cell.
  int index = 0;
  for (int x = a.x; x <= b.x; ++x)
    for (int y = a.y; y <= b.y; ++y)
      for (int z = a.z; z <= b.z; ++z, ++index) {
        const v3i p{x, y, z};
        // The guard: the frame block beside the lower corner is cleared before any portal
        // block, so the destruct handlers of the portal blocks removed below stop here.
        if (index == 1 && !read_pos(map, p, vp::kFrame1)) return;
        const std::string name = map.get_block(p).name;
        // Cells that have become something else since the lighting keep their metadata.
        if (name != vp::kObsidian && name != vp::kPortal) continue;
        if (engine::BlockMeta* meta = map.meta(p)) {
          meta->set_string(vp::kFrame1, "");
          meta->set_string(vp::kFrame2, "");
          meta->set_string(vp::kTarget, "");
        }
        // Marks are cleared before the removal. The block at pos is left out, since this call is
        // already dealing with it; obsidian stays and can be lit again.
        if (name == vp::kPortal && p != pos) map.remove_block(p);
      }
}

// Runs for one portal block: shows particles, then looks at the objects within 1 cell. An object
// is never moved here directly; it is either scheduled at once or has to wait for the arrival
// area.
void VkrPortals::teleport_rule(v3i pos) {
  engine::Server& s = game_.server();
  engine::ParticleSpawnerDef particles;
  particles.amount = 32;
  particles.time = 4;
  particles.min_pos = engine::v3f(pos) - engine::v3f{0.25, 0.25, 0.25};
  particles.max_pos = engine::v3f(pos) + engine::v3f{0.25, 0.25, 0.25};
  particles.min_vel = {-0.8, -0.8, -0.8};
  particles.max_vel = {0.8, 0.8, 0.8};
  particles.min_exp_time = 0.5;
  particles.max_exp_time = 1;
  particles.min_size = 1;
  particles.max_size = 2;
  particles.texture = "vkr_particles_teleport.png";
  s.screens().add_particle_spawner(particles);

  for (const engine::ObjectRef& object : s.entities().objects_in_radius(engine::v3f(pos), 1)) {
    if (!object->is_valid()) continue;
    if (cooling_off(object->id())) return;
    const auto target = read_pos(s.map(), pos, vp::kTarget);
    if (!target) continue;
    // Bring the destination into memory from the saved map.
    engine::VoxelBuffer(s.map()).read_box(*target, *target);
    const auto at = s.map().get_block_or_absent(*target);
    // A portal block already stands at the destination, so nothing has to be loaded or built.
    if (at && at->name == vp::kPortal) {
      schedule_teleport(object->id(), *target);
      continue;
    }
    // The arrival portal is built (and the object moved) once the area around the
    // destination is there; until then the object stays where it is.
    s.log().verbose("[vkr_portal] Emerging area for destination Nether portal ...");
    // The callback may run much later, so it takes the id and the portal's position;
    // arrival_loaded looks up both again.
    const uint32_t id = object->id();
    const v3i r{kBuildLoadRadius, kBuildLoadRadius, kBuildLoadRadius};
    s.area_loader().request_area(
        *target - r, *target + r, [this, id, pos](v3i, engine::AreaOutcome outcome, int64_t left) {
          game_.server().log().verbose("[vkr_portal] emerge_callack called! action=" +
                                       std::to_string(static_cast<int>(outcome)));
          // The callback acts when nothing is left to load, so the portal is built after the last
          // part of the area has arrived.
          if (left != 0 || outcome == engine::AreaOutcome::Cancelled ||
              outcome == engine::AreaOutcome::Errored)
            return;
          arrival_loaded(id, pos);
        });
  }
}

// Continues a journey once the destination is loaded. The source portal may have been destroyed
// meanwhile, so its block and target are read anew.
void VkrPortals::arrival_loaded(uint32_t object_id, v3i block) {
  engine::Server& s = game_.server();
  if (s.map().get_block(block).name != vp::kPortal) return;
  const auto target = read_pos(s.map(), block, vp::kTarget);
  if (!target) return;
  // Several objects or firings may have asked for the same area. The first callback builds the
  // portal and later ones find it here, which keeps a second one from being built.
  if (s.map().get_block(*target).name == vp::kPortal) {
    schedule_teleport(object_id, *target);
    return;
  }
  s.log().verbose("[vkr_portal] Area for destination Nether portal emerged!");
  const engine::ObjectRef object = find_object(s, object_id);
  // An object that has vanished gives an empty name; the portal is still built, and the later
  // teleport then finds nobody to move.
  const std::string player = object ? object->player_name() : std::string();
  const auto built = build_portal(*target, block, player);
  if (!built) {
    s.log().warning("[vkr_portal] no room for a destination Nether portal near " +
                    engine::text_of(*target));
    return;
  }
  // build_portal returns the target itself when its first spot was free. Otherwise the source
  // portal's marks must follow, or later travellers would be sent to the old place and start
  // another search there.
  if (*built != *target) {
    // The portal leads to where its arrival portal stands.
    const auto lower = read_pos(s.map(), block, vp::kFrame1);
    const auto upper = read_pos(s.map(), block, vp::kFrame2);
    if (lower && upper)
      for (int x = std::min(lower->x, upper->x); x <= std::max(lower->x, upper->x); ++x)
        for (int y = std::min(lower->y, upper->y); y <= std::max(lower->y, upper->y); ++y)
          for (int z = std::min(lower->z, upper->z); z <= std::max(lower->z, upper->z); ++z)
            if (read_pos(s.map(), {x, y, z}, vp::kFrame1) == lower)
              s.map().meta({x, y, z})->set_string(vp::kTarget, engine::text_of(*built));
  }
  schedule_teleport(object_id, *built);
}

// The cells an arrival portal with this lower corner sets (its rectangle) and clears (in
// front and behind) are free: loaded, holding air or ground content without a block
// inventory, belonging to no portal, and not protected from the traveller.
bool VkrPortals::spot_is_free(v3i lower, const std::string& player) {
  engine::Server& s = game_.server();
  engine::Map& map = s.map();
  // With must_take the cell becomes part of the frame and has to be replaceable. Without it the
  // cell lies in front or behind, where other content may simply stay.
  auto usable = [&](v3i p, bool must_take) {
    const std::optional<engine::Node> node = map.get_block_or_absent(p);
    if (!node) return false;
    const engine::NodeDef* def = s.registry().block(node->name);
    const bool ground = def && def->ground_content;
    if (!ground) return !must_take;  // a cell in front that is not ground content stays
    if (node->name == "air") return true;
    if (node->name == vp::kPortal || read_pos(map, p, vp::kFrame1)) return false;
    const engine::BlockMeta* meta = map.find_meta(p);
    if (meta && !meta->inventory().empty()) return false;
    return !s.interact().is_protected(p, player);
  };
  for (int across = 0; across <= 3; ++across)
    for (int up = 0; up <= 4; ++up) {
      const v3i p = along(lower, 0, across, up);
      if (!usable(p, true)) return false;
      // Air is accepted above before protection is asked about, so this check is needed for
      // rectangle cells that hold air.
      if (s.interact().is_protected(p, player)) return false;
      // The bottom row is not cleared in front or behind, which leaves the ground beside the frame
      // in place.
      if (up == 0) continue;
      for (int dz : {-2, -1, 1, 2})
        if (!usable(p + v3i{0, 0, dz}, false)) return false;
    }
  return true;
}

// Builds an arrival portal along x whose lower inside cell is at or near dest and whose marks lead
// to back. Returns that inside cell, or nothing, with the world unchanged, when none of the 21
// spots is free.
std::optional<v3i> VkrPortals::build_portal(v3i dest, v3i back, const std::string& player) {
  engine::Server& s = game_.server();
  engine::Map& map = s.map();
  std::optional<v3i> lower;
  // The unshifted spot comes first, then small height changes before larger ones, and only then
  // the planes 3 cells away along z.
  for (int dz : {0, 3, -3})
    for (int dy : {0, 1, -1, 2, -2, 3, -3}) {
      if (lower) break;
      // The shift by -1 in x and y places the lower inside cell on dest when dy and dz are 0.
      const v3i l = dest + v3i{-1, -1 + dy, dz};
      if (spot_is_free(l, player)) lower = l;
    }
  if (!lower) return std::nullopt;
  const v3i upper = *lower + v3i{3, 4, 0};
  // The rim, going up from the lower corner, along the top, down the far side, back along
  // the bottom.
  std::vector<v3i> rim;
  for (int up = 0; up <= 4; ++up) rim.push_back(along(*lower, 0, 0, up));
  for (int across = 1; across <= 3; ++across) rim.push_back(along(*lower, 0, across, 4));
  for (int up = 3; up >= 0; --up) rim.push_back(along(*lower, 0, 3, up));
  for (int across = 2; across >= 1; --across) rim.push_back(along(*lower, 0, across, 0));
  for (const v3i& p : rim) map.set_block(p, engine::Node{vp::kObsidian, 0, 0});
  // The rim must stand before this call, since mark_frame places only the inside blocks and writes
  // marks on the rest.
  mark_frame(Frame{*lower, upper, 0}, back);
  // Opens 2 cells on both sides, over the full width and 4 high, so a traveller can step out.
  for (int x = lower->x; x <= upper.x; ++x)
    for (int y = lower->y + 1; y <= upper.y; ++y)
      for (int dz : {-2, -1, 1, 2}) {
        const v3i p{x, y, lower->z + dz};
        const engine::NodeDef* def = s.registry().block(map.get_block(p).name);
        if (def && def->ground_content && map.get_block(p).name != "air") map.remove_block(p);
      }
  s.log().action("[vkr_portal] Destination Nether portal generated at " + engine::text_of(upper) +
                 "!");
  return *lower + v3i{1, 1, 0};
}

// Each firing may add another pending journey for the same object; teleport sorts out the surplus
// ones.
void VkrPortals::schedule_teleport(uint32_t object_id, v3i dest) {
  game_.server().scheduler().defer(vp::kTeleportDelay,
                                   [this, object_id, dest] { teleport(object_id, dest); });
}

// Conditions are checked again after the delay: the object must still exist, must not have
// travelled through another pending call, and must still stand in a portal block.
void VkrPortals::teleport(uint32_t object_id, v3i dest) {
  engine::Server& s = game_.server();
  const engine::ObjectRef object = find_object(s, object_id);
  if (!object || !object->is_valid() || cooling_off(object_id)) return;
  const engine::v3f pos = object->get_pos();
  // Feet rest half a cell below the centre of the cell they are in, on the border to the one
  // beneath. A height of 1.5 is raised to 2, which picks the portal cell and not the frame under
  // it.
  const v3i cell = engine::cell_of(engine::v3f{pos.x, std::ceil(pos.y), pos.z});
  if (s.map().get_block(cell).name != vp::kPortal) return;
  object->set_pos(engine::v3f(dest));
  if (engine::Player* player = object->as_player()) {
    if (game_.vkr_worlds)
      game_.vkr_worlds->dimension_change(*player,
                                         game_.vkr_worlds->pos_to_dimension(engine::v3f(dest)));
    engine::SoundParams at;
    at.pos = engine::v3f(dest);
    at.distance = 16;
    s.screens().play_sound({"vkr_portals_teleport", 0.5}, at);
  }
  // The object now stands in the arrival portal, whose rule would send it straight back without
  // this wait.
  cooloff_[object_id] = true;
  s.scheduler().defer(vp::kTeleportCooloff, [this, object_id] { cooloff_[object_id] = false; });
  if (object->is_player())
    s.log().action("[vkr_portal] " + object->player_name() + " teleported to Nether portal at " +
                   engine::text_of(dest) + ".");
}

}  // namespace survival
