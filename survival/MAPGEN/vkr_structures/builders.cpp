// The builders: each style's schematic, corner, rotation and force, and the work done after
// placing the desert temple (chests, plates), the portal shrine (spawners, bricks, stairs,
// eyes) and the igloo (shaft, basement, chest).
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/defs.h"
#include "engine/core/registry.h"
#include "engine/map/inventory.h"
#include "engine/map/map.h"
#include "engine/server/server.h"
#include "engine/world/queries.h"
#include "engine/world/schematics.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/CORE/vkr_loot/vkr_loot.h"
#include "survival/ITEMS/vkr_mobspawners/vkr_mobspawners.h"
#include "survival/MAPGEN/vkr_structures/vkr_structures.h"
#include "survival/game.h"

namespace survival {

using engine::v3i;

namespace {

constexpr const char* kChest = "vkr_chests:chest";
constexpr const char* kPlate = "ohmlinks_pressureplates:pressure_plate_stone_off";
constexpr const char* kStonebrick = "vkr_core:stonebrick";
constexpr const char* kFrame = "vkr_portals:end_portal_frame";
constexpr const char* kFrameEye = "vkr_portals:end_portal_frame_eye";

// generate_fossil draws an index from 0 to 7, so a changed number of names needs a changed draw.
constexpr const char* kFossils[] = {
    "fossil_skull_1", "fossil_skull_2", "fossil_skull_3", "fossil_skull_4",
    "fossil_spine_1", "fossil_spine_2", "fossil_spine_3", "fossil_spine_4",
};
// generate_igloo_top draws an index from 0 to 3, and the igloo's hatch and chest tables are
// matched against these exact strings.
constexpr const char* kRotations[] = {"0", "90", "180", "270"};

// The stone-brick stairs of the shrine and what each becomes when it turns mossy or cracked.
struct StairRow {
  const char* plain;
  const char* mossy;
  const char* cracked;
};
constexpr StairRow kStairs[] = {
    {"vkr_stairs:stair_stonebrick", "vkr_stairs:stair_stonebrickmossy",
     "vkr_stairs:stair_stonebrickcracked"},
    {"vkr_stairs:stair_stonebrick_outer", "vkr_stairs:stair_stonebrickmossy_outer",
     "vkr_stairs:stair_stonebrickcracked_outer"},
    {"vkr_stairs:stair_stonebrick_inner", "vkr_stairs:stair_stonebrickmossy_inner",
     "vkr_stairs:stair_stonebrickcracked_inner"},
};

// Where the igloo's hatch lies from pos, and which way its trapdoor and ladder point, by the
// top's rotation.
struct HatchRow {
  const char* rotation;
  v3i hatch;
  v3i trapdoor, ladder;
};
// The hatch is one below pos, level with the corner at which the igloo's top is placed. With
// rotation "90" and pos at 100, 10, 100 it lies at 103, 9, 101.
constexpr HatchRow kHatches[] = {
    {"0", {7, -1, 3}, {-1, 0, 0}, {1, 0, 0}},
    {"90", {3, -1, 1}, {0, 0, -1}, {0, 0, -1}},
    {"180", {1, -1, 3}, {1, 0, 0}, {-1, 0, 0}},
    {"270", {3, -1, 7}, {0, 0, 1}, {0, 0, 1}},
};

// Where the basement's chest lies from its corner, by its rotation.
struct ChestRow {
  const char* rotation;
  v3i offset;
};
constexpr ChestRow kBasementChests[] = {
    {"0", {5, 1, 5}}, {"90", {5, 1, 3}}, {"180", {3, 1, 1}}, {"270", {1, 1, 5}}};

engine::v3f as_dir(v3i v) {
  return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

}  // namespace

// Source for the work done after placing: loot, plates, bricks, stairs and eyes. An override, when
// set, replaces it for every draw.
engine::RandomSource& VkrStructures::library() {
  return library_random_override ? *library_random_override : library_random;
}

// Source for what is built and how: files, rotations, the igloo's depth and shaft, and the draws
// of the schematic placement. Without an override it is the server's shared generator.
engine::RandomSource& VkrStructures::choice() {
  return choice_random_override ? *choice_random_override : game_.server().random();
}

// All styles are placed through here, from a file named after the structure. An empty result means
// nothing was placed, and the builders with later work return early on it.
VkrStructures::Placed VkrStructures::place(v3i corner, const std::string& name,
                                           std::string_view rotation, bool force) {
  const std::filesystem::path path = schematics_folder / ("vkr_structures_" + name + ".tvxs");
  return game_.server().schematics().place_schematic(corner, path, rotation, {}, force, {},
                                                     &choice());
}

// Runs the block's construct handler by hand for a block already in the map. Returns false if the
// block is not registered or has no such handler.
bool VkrStructures::init_node_construct(v3i pos) {
  engine::Map& map = game_.server().map();
  const engine::NodeDef* def = game_.server().registry().block(map.get_block(pos).name);
  if (!def || !def->on_construct) return false;
  def->on_construct(pos);
  return true;
}

// The construct handler runs before the metadata is fetched, so that what it sets up is there to
// be filled. Without metadata or the loot package the chest is left as it is.
void VkrStructures::fill_chest(v3i pos, const std::vector<std::string>& stacks) {
  init_node_construct(pos);
  engine::BlockMeta* meta = game_.server().map().meta(pos);
  if (!meta || !game_.vkr_loot) return;
  game_.vkr_loot->fill_inventory(meta->inventory(), "main", stacks);
}

// Keeps the registered names in their order. An unknown name is logged once per object and
// remembered in unknown_logged_, so repeated structures do not flood the log.
std::vector<std::string> VkrStructures::known_blocks(const std::vector<std::string>& names) {
  engine::Server& s = game_.server();
  std::vector<std::string> known;
  for (const std::string& name : names) {
    if (s.registry().block(name)) {
      known.push_back(name);
    } else if (std::find(unknown_logged_.begin(), unknown_logged_.end(), name) ==
               unknown_logged_.end()) {
      unknown_logged_.push_back(name);
      s.log().info("[vkr_structures] no block " + name + ": structures skip it");
    }
  }
  return known;
}

// Only "witch_hut" uses the rotation passed in, and only "igloo" writes rotation_used. "igloo"
// places the top alone; shaft and basement come from generate_igloo. An unknown style gives an
// empty result.
VkrStructures::Placed VkrStructures::call_struct(v3i pos, std::string_view style,
                                                 std::string_view rotation,
                                                 std::string* rotation_used) {
  if (style == "village") return generate_village(pos);
  if (style == "desert_temple") return generate_desert_temple(pos);
  if (style == "desert_well") return generate_desert_well(pos);
  if (style == "igloo") return generate_igloo_top(pos, rotation_used);
  if (style == "witch_hut") return generate_witch_hut(pos, rotation);
  if (style == "ice_spike_small") return generate_ice_spike_small(pos);
  if (style == "ice_spike_large") return generate_ice_spike_large(pos);
  if (style == "boulder") return generate_boulder(pos);
  if (style == "fossil") return generate_fossil(pos);
  if (style == "end_exit_portal") return generate_end_exit_portal(pos);
  if (style == "end_portal_shrine") return generate_end_portal_shrine(pos);
  return std::nullopt;
}

VkrStructures::Placed VkrStructures::generate_village(v3i pos) {
  return place(pos - v3i{0, 1, 0}, "village", "random", true);
}

VkrStructures::Placed VkrStructures::generate_desert_well(v3i pos) {
  return place(pos - v3i{0, 2, 0}, "desert_well", "0", true);
}

// Draws the rotation itself instead of passing "random", because generate_igloo needs to know it
// to place the hatch and turn the basement.
VkrStructures::Placed VkrStructures::generate_igloo_top(v3i pos, std::string* rotation_used) {
  const char* rotation = kRotations[choice().next(0, 3)];
  if (rotation_used) *rotation_used = rotation;
  return place(pos - v3i{0, 1, 0}, "igloo_top", rotation, true);
}

VkrStructures::Placed VkrStructures::generate_witch_hut(v3i pos, std::string_view rotation) {
  return place(pos, "witch_hut", rotation, true);
}

// Both ice spikes are placed without force, unlike the other styles.
VkrStructures::Placed VkrStructures::generate_ice_spike_small(v3i pos) {
  return place(pos, "ice_spike_small", "random", false);
}

VkrStructures::Placed VkrStructures::generate_ice_spike_large(v3i pos) {
  return place(pos, "ice_spike_large", "random", false);
}

VkrStructures::Placed VkrStructures::generate_boulder(v3i pos) {
  // Three of ten draws give the small boulder.
  const char* file = choice().next(1, 10) <= 3 ? "boulder_small" : "boulder";
  return place(pos - v3i{0, 1, 0}, file, "0", true);
}

VkrStructures::Placed VkrStructures::generate_fossil(v3i pos) {
  const char* file = kFossils[choice().next(0, 7)];
  return place(pos - v3i{0, 1, 0}, file, "random", true);
}

VkrStructures::Placed VkrStructures::generate_end_exit_portal(v3i pos) {
  return place(pos, "end_exit_portal", "0", true);
}

VkrStructures::Placed VkrStructures::generate_desert_temple(v3i pos) {
  const v3i corner = pos - v3i{0, 12, 0};
  const Placed placed = place(corner, "desert_temple", "random", true);
  if (!placed) return placed;
  engine::Server& s = game_.server();
  // The box spans 22 blocks to each side of the corner, as the rotation was left to the placement
  // and is not known here. Any chest or plate found in it is treated as the temple's.
  const v3i p1 = corner - v3i{22, 0, 22}, p2 = corner + v3i{22, 24, 22};

  for (const v3i& chest : s.queries().find_in_area(p1, p2, {kChest}).positions) {
    const std::vector<std::string> stacks =
        game_.vkr_loot ? game_.vkr_loot->get_multi_loot(desert_temple_loot(), library())
                       : std::vector<std::string>{};
    fill_chest(chest, stacks);
  }

  int budget = 5;
  for (const v3i& plate : s.queries().find_in_area(p1, p2, {kPlate}).positions) {
    // Removes a plate on 50 to 100, that is 51 times in 100, until five are gone. Once the budget
    // is spent the roll is skipped and the remaining plates are only constructed.
    if (budget > 0 && library().next(1, 100) >= 50) {
      s.map().remove_block(plate);
      --budget;
    } else {
      init_node_construct(plate);
    }
  }
  return placed;
}

// Takes the shrine's middle in x and z, 6 blocks in from the corner. The stronghold planner's
// reach of 6 relies on this offset. The steps after placing share library(), so their order
// decides the outcome for a given seed.
VkrStructures::Placed VkrStructures::generate_end_portal_shrine(v3i pos) {
  const v3i corner = pos - v3i{6, 0, 6};
  const Placed placed = place(corner, "end_portal_room_simple", "0", true);
  if (!placed) return placed;
  engine::Server& s = game_.server();
  engine::Map& map = s.map();
  engine::Queries& q = s.queries();
  const v3i p1 = corner, p2 = corner + v3i{13, 8, 13};

  for (const v3i& spawner : q.find_in_area(p1, p2, {VkrMobspawners::kSpawner}).positions) {
    SpawnerSettings settings;
    settings.mob = "zuva_da:silverfish";
    if (game_.vkr_mobspawners) game_.vkr_mobspawners->setup_spawner(spawner, settings);
  }

  for (const v3i& brick : q.find_in_area(p1, p2, {kStonebrick}).positions) {
    // Both numbers are drawn for every brick, whatever they decide, so each brick uses up two
    // draws. Kind 40 with infest 3 gives the cracked monster egg, kind 40 with infest 60 the plain
    // cracked brick, and kind 80 with infest 60 leaves the brick alone.
    const int64_t kind = library().next(1, 100);
    const int64_t infest = library().next(1, 100);
    const char* to = nullptr;
    if (infest <= 5)
      to = kind <= 30   ? "vkr_monster_eggs:monster_egg_stonebrickmossy"
           : kind <= 50 ? "vkr_monster_eggs:monster_egg_stonebrickcracked"
                        : "vkr_monster_eggs:monster_egg_stonebrick";
    else if (kind <= 30)
      to = "vkr_core:stonebrickmossy";
    else if (kind <= 50)
      to = "vkr_core:stonebrickcracked";
    // The old state is carried over. If the target is not registered the brick stays, and
    // known_blocks is called just for its log line.
    if (to && s.registry().block(to))
      map.swap_block(brick, {to, 0, map.get_state(brick)});
    else if (to)
      known_blocks({to});
  }

  std::vector<std::string> plain;
  for (const StairRow& row : kStairs) plain.push_back(row.plain);
  // Filtered first, so the search is made only with registered names and is skipped if none is
  // left.
  const std::vector<std::string> stairs = known_blocks(plain);
  if (!stairs.empty()) {
    for (const v3i& stair : q.find_in_area(p1, p2, stairs).positions) {
      // Read before the swap, since both the name to match and the state that keeps the stair's
      // orientation come from the old node.
      const engine::Node node = map.get_block(stair);
      const int64_t roll = library().next(1, 100);
      // Half of the stairs stay plain; 1 to 30 turn mossy and 31 to 50 cracked.
      if (roll > 50) continue;
      for (const StairRow& row : kStairs) {
        if (node.name != row.plain) continue;
        const std::string to = roll <= 30 ? row.mossy : row.cracked;
        if (!known_blocks({to}).empty()) map.swap_block(stair, {to, 0, node.state});
      }
    }
  }

  const std::vector<v3i> frames = q.find_in_area(p1, p2, {kFrame}).positions;
  size_t eyes = 0;
  for (const v3i& frame : frames) {
    if (library().next(1, 10) != 1) continue;
    ++eyes;
    // Keeps the portal from being completed by chance: if all 12 frames roll an eye, the twelfth
    // brings eyes to 12, the test 12 < 12 fails and that frame stays empty.
    if (eyes < frames.size()) map.set_block(frame, {kFrameEye, 0, map.get_state(frame)});
  }
  return placed;
}

VkrStructures::Placed VkrStructures::generate_igloo(v3i pos) {
  std::string rotation;
  const Placed top = generate_igloo_top(pos, &rotation);
  if (!top) return top;
  // The room between pos and a level 10 above the lava top. With pos.y 10 and a lava top of -50 it
  // is 10 - (-40) = 50, so the depth is drawn from 19 to 50 and the basement's corner never goes
  // below that level. With 19 or less only the top is built.
  const int32_t free_depth = pos.y - (game_.vkr_vars->mg_lava_overworld_max + 10);
  if (free_depth <= 19) return top;
  const auto depth = static_cast<int32_t>(choice().next(19, free_depth));
  const HatchRow* row = nullptr;
  for (const HatchRow& r : kHatches)
    if (rotation == r.rotation) row = &r;
  if (!row) return top;

  engine::Server& s = game_.server();
  engine::Map& map = s.map();
  const v3i hatch = pos + row->hatch;
  map.set_block(hatch, {"vkr_doors:trapdoor", 0,
                        static_cast<uint8_t>(20 + engine::dir_to_facing(as_dir(row->trapdoor)))});
  const uint8_t ladder_mount = engine::dir_to_wallmount(as_dir(row->ladder));
  // The ladder ends above the basement: at depth 19 it has 14 rungs, the last at pos.y - 15, while
  // the basement's corner is at pos.y - 19.
  for (int32_t y = 1; y <= depth - 5; ++y) {
    const v3i cell = hatch - v3i{0, y, 0};
    // The four walls of a level are set before its ladder, so the block it is mounted on is
    // already there.
    for (const v3i side : {v3i{-1, 0, 0}, v3i{1, 0, 0}, v3i{0, 0, -1}, v3i{0, 0, 1}})
      map.set_block(cell + side, {shaft_brick(), 0, 0});
    map.set_block(cell, {"vkr_core:ladder", 0, ladder_mount});
  }
  // Placed after the shaft and with force, so the basement wins where the two meet. It gets the
  // top's rotation, which the hatch was chosen by.
  generate_igloo_basement(pos - v3i{0, depth, 0}, rotation);
  return top;
}

// Draws twice on each call, so one shaft level takes eight draws. One brick in three is cracked
// and, independently, one in ten is infested.
std::string VkrStructures::shaft_brick() {
  const int64_t crack = choice().next(1, 3);
  const int64_t infest = choice().next(1, 10);
  if (infest == 1)
    return crack == 1 ? "vkr_monster_eggs:monster_egg_stonebrickcracked"
                      : "vkr_monster_eggs:monster_egg_stonebrick";
  return crack == 1 ? "vkr_core:stonebrickcracked" : kStonebrick;
}

// The orientation must be one of the four fixed strings for the chest to be filled; "random" would
// match no row of the table.
VkrStructures::Placed VkrStructures::generate_igloo_basement(v3i pos,
                                                             std::string_view orientation) {
  const Placed placed = place(pos, "igloo_basement", orientation, true);
  if (!placed) return placed;
  for (const ChestRow& row : kBasementChests) {
    if (orientation != row.rotation) continue;
    const std::vector<std::string> stacks =
        game_.vkr_loot ? game_.vkr_loot->get_multi_loot(igloo_basement_loot(), library())
                       : std::vector<std::string>{};
    // The offset counts from the basement's corner, so rotation "180" with the corner at 0, -20, 0
    // fills the chest at 3, -19, 1.
    fill_chest(pos + row.offset, stacks);
  }
  return placed;
}

}  // namespace survival
