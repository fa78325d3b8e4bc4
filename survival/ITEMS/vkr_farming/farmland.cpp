// Dry and hydrated farmland, and the hydration rule that wets it near water, dries it
// without water and turns it back into dirt when nothing grows on it.
#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "engine/world/queries.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_farming/farming_internal.h"
#include "survival/ITEMS/vkr_farming/vkr_farming.h"
#include "survival/game.h"

namespace survival {

namespace {

using vkr_farming::kSoil;
using vkr_farming::kSoilWet;
using vkr_farming::kWetKey;

// Registers two farmland blocks from one table and a timed rule that moves a position between them
// and dirt. The state they share is a wetness counter in the block's metadata: the construct
// handler writes its starting value, and hydrate reads it and counts it down. Each run checks in a
// fixed order, and the first check that applies ends it: a solid block above, water in the box,
// rain, cells that are not loaded, and last the drying itself.
constexpr const char* kDirt = "vkr_core:dirt";
// The search box around a farmland block: x and z within 4, its own level and the one above.
constexpr int kReach = 4;

struct FarmlandRow {
  const char* name;
  const char* description;
  const char* top;
  // Starting value of the counter: 0 for the dry block, kWetFull for the hydrated one.
  int wet;
  engine::Groups groups;
  const char* longdesc;
};

const FarmlandRow kFarmland[] = {
    {kSoil,
     "Farmland",
     "vkr_farming_farmland_dry.png",
     0,
     {{"handy", 1},
      {"shovely", 1},
      {"dirtifies_below_solid", 1},
      {"dirtifier", 1},
      {"soil", 2},
      {"soil_sapling", 1},
      {"deco_block", 1}},
     "Farmland is used for farming, a necessary surface to plant crops. It is created when a hoe "
     "is used on dirt or a similar block. Plants are able to grow on farmland, but slowly. "
     "Farmland will become hydrated farmland (on which plants grow faster) when it rains or a "
     "water source is nearby. This block will turn back to dirt when a solid block appears above "
     "it or a piston arm extends above it."},
    {kSoilWet,
     "Hydrated Farmland",
     "vkr_farming_farmland_wet.png",
     vkr_farming::kWetFull,
     {{"handy", 1},
      {"shovely", 1},
      {"not_in_creative_inventory", 1},
      {"dirtifies_below_solid", 1},
      {"dirtifier", 1},
      {"soil", 3},
      {"soil_sapling", 1}},
     "Hydrated farmland is used in farming, this is where you can plant and grow some plants. "
     "It is created when farmland is under rain or near water. Without water, this block will "
     "dry out eventually. This block will turn back to dirt when a solid block appears above it "
     "or a piston arm extends above it."},
};

engine::NodeDef farmland_def(Game& game, const FarmlandRow& row) {
  const engine::Translator tr = game.server().translator("vkr_farming");
  engine::NodeDef def;
  def.name = row.name;
  def.description = tr(row.description);
  def.tiles = {row.top, "default_dirt.png"};
  def.drawtype = "nodebox";
  // The top lies 1/16 below the cell's upper face, at 0.5 - 0.0625 = 0.4375 above the centre.
  def.box =
      engine::NodeBox::fixed_boxes({engine::Box{{-0.5, -0.5, -0.5}, {0.5, 0.5 - 1.0 / 16.0, 0.5}}});
  def.carries_light = true;
  def.drop = engine::Drop(std::string(kDirt));
  def.groups = row.groups;
  def.sounds = VkrSounds::node_sound_dirt_defaults();
  vkr_autogroup::kHardness.set(def, 0.6);
  vkr_autogroup::kBlastResistance.set(def, 3.0);
  doc_items::kLongdesc.set(def, tr(row.longdesc));
  engine::Server& s = game.server();
  const int wet = row.wet;
  // Runs when set_block places the block, so changing dry farmland to hydrated that way also
  // refills the counter. The server is held by reference and must outlive the block definition.
  def.on_construct = [&s, wet](engine::v3i pos) {
    if (engine::BlockMeta* meta = s.map().meta(pos)) meta->set_int(kWetKey, wet);
  };
  return def;
}

// Whether rain falls on the farmland from the open sky (the weather answers).
bool rained_on(Game& game, engine::v3i pos) {
  // Both the package and its rain callback may be unset; either case counts as no rain.
  return game.vkr_farming && game.vkr_farming->rained_on && game.vkr_farming->rained_on(pos);
}

// Keeps the state byte of the farmland on the dirt that replaces it.
void to_dirt(engine::Server& s, engine::v3i pos, const engine::Node& node) {
  s.map().set_block(pos, engine::Node{kDirt, 0, node.state});
}

void hydrate(Game& game, engine::v3i pos, const engine::Node& node) {
  engine::Server& s = game.server();
  engine::Map& map = s.map();
  // Missing metadata reads as 0, the same as farmland that has dried out completely.
  const engine::BlockMeta* meta = map.find_meta(pos);
  const int64_t wet = meta ? meta->get_int(kWetKey) : 0;

  const engine::v3i up = pos + engine::v3i{0, 1, 0};
  const std::optional<engine::Node> above = map.get_block_or_absent(up);
  // Tested before the water search, so that a covered block becomes dirt even beside water.
  if (above && s.registry().group_rating(above->name, "solid") != 0) {
    to_dirt(s, pos, node);
    return;
  }

  const engine::v3i p1 = pos - engine::v3i{kReach, 0, kReach};
  const engine::v3i p2 = pos + engine::v3i{kReach, 1, kReach};
  // The box is 9 by 2 by 9 cells, and a single water block in it is enough.
  if (!s.queries().find_in_area(p1, p2, {"group:water"}).positions.empty()) {
    // Only the dry block is replaced; the hydrated one stays untouched with its counter still
    // full.
    if (node.name == kSoil) map.set_block(pos, engine::Node{kSoilWet, 0, node.state});
    return;
  }
  if (rained_on(game, pos)) return;
  // A cell that is not loaded may hold water: nothing dries until it is known.
  if (!s.queries().find_in_area(p1, p2, {"ignore"}).positions.empty()) return;

  // The counter has run out, so the block becomes dirt unless a plant stands on it. An
  // unregistered block above has no definition and leaves the farmland as it is.
  if (wet <= 0) {
    if (!above) return;
    const engine::NodeDef* def = s.registry().block(above->name);
    if (def && def->group("plant") == 0) to_dirt(s, pos, node);
    return;
  }
  // The look changes at the first dry run, while the counter is still full. Swapping keeps the
  // metadata, where set_block would start the block afresh and lose other keys stored there.
  if (wet == vkr_farming::kWetFull) map.swap_block(pos, engine::Node{kSoil, 0, node.state});
  // From 7 the first run stores 6 and the seventh stores 0; the eighth then takes the branch
  // above.
  if (engine::BlockMeta* m = map.meta(pos)) m->set_int(kWetKey, wet - 1);
}

}  // namespace

void register_farmland(Game& game) {
  engine::Server& s = game.server();
  for (const FarmlandRow& row : kFarmland) s.registry().register_block(farmland_def(game, row));
  engine::TimedRule rule;
  rule.label = vkr_farming::kHydrationRule;
  rule.nodes = {kSoil, kSoilWet};
  rule.interval = 15;
  // With a chance of 1 in 4 every 15 seconds, a block is visited about once a minute on average,
  // so full drying takes around eight minutes.
  rule.chance = 4;
  rule.catch_up = true;
  // Holds the game by reference, so the game must outlive the rule.
  rule.action = [&game](engine::v3i pos, const engine::Node& node, int, int) {
    hydrate(game, pos, node);
  };
  s.rules().register_timed_rule(std::move(rule));
}

}  // namespace survival
