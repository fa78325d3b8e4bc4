// The world rules of ground cover: grass and mycelium spread onto dirt in light and die
// back under opaque blocks and liquids, grass paths turn to dirt under solid blocks (by a
// rule, and at once when a block is placed on them), top snow and ice melt near strong
// block light.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/hooks.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "engine/world/light.h"
#include "engine/world/queries.h"
#include "survival/ITEMS/vkr_core/ground_cover.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr engine::v3i kUp{0, 1, 0};
constexpr const char* kDirt = "vkr_core:dirt";
constexpr const char* kMycelium = "vkr_core:mycelium";

// Light needed above the dirt and above the spreading block.
constexpr int kSpreadLightAtDirt = 4;
constexpr int kSpreadLightAtSource = 9;
// Block light (at midnight, when daylight adds next to nothing) that melts top snow and ice.
constexpr int kMeltLight = 12;

bool opaque_or_liquid(const engine::Registry& reg, const std::string& name) {
  return reg.group_rating(name, "opaque") == 1 || reg.group_rating(name, "liquid") != 0;
}

// Dirt at pos takes the cover of a spreading block nearby when both are in light; the
// spreading block is chosen with the world's grass-spread generator.
void spread(Game& game, engine::Pcg32& generator, engine::v3i pos) {
  engine::Server& s = game.server();
  engine::Map& map = s.map();
  const engine::Registry& reg = s.registry();
  const engine::v3i above = pos + kUp;
  const engine::Node above_node = map.get_block(above);
  if (opaque_or_liquid(reg, above_node.name)) return;
  const std::optional<int> light_here = s.light().light_at(above);
  if (!light_here) return;

  const std::vector<engine::v3i> sources =
      s.queries()
          .find_in_area(pos + engine::v3i{-1, -1, -1}, pos + engine::v3i{1, 3, 1},
                        {"group:spreading_dirt_type"})
          .positions;
  if (sources.empty()) return;
  const engine::v3i source = sources[generator.next(1, static_cast<int64_t>(sources.size())) - 1];
  const std::optional<int> light_source = s.light().light_at(source + kUp);
  if (!light_source) return;
  if (*light_here < kSpreadLightAtDirt || *light_source < kSpreadLightAtSource) return;

  const engine::Node cover = map.get_block(source);
  const engine::Node grown = reg.group_rating(cover.name, "grass_block") != 0
                                 ? get_grass_block_type(game, pos)
                                 : engine::Node{cover.name, 0, 0};
  map.set_block(pos, grown);
  if (grown.name == kMycelium &&
      reg.group_rating(map.get_block(above).name, "non_mycelium_plant") != 0)
    s.interact().dig_block(above);
}

void darkness(engine::Server& s, engine::v3i pos) {
  const engine::Node above = s.map().get_block(pos + kUp);
  if (above.name == "ignore" || !opaque_or_liquid(s.registry(), above.name)) return;
  s.map().set_block(pos, engine::Node{kDirt, 0, 0});
}

void grass_path_below_solid(engine::Server& s, engine::v3i pos) {
  const engine::Node above = s.map().get_block(pos + kUp);
  if (above.name == "ignore" || !s.registry().block(above.name)) return;
  if (s.registry().group_rating(above.name, "solid") == 0) return;
  s.map().set_block(pos, engine::Node{kDirt, 0, 0});
}

void melt(engine::Server& s, engine::v3i pos) {
  const std::optional<int> light = s.light().light_at(pos, 0.0);
  if (light && *light >= kMeltLight) s.map().remove_block(pos);
}

engine::TimedRule rule(const char* label, std::vector<std::string> nodes,
                       std::vector<std::string> neighbors, double interval, int chance,
                       bool catch_up, std::function<void(engine::v3i)> action) {
  engine::TimedRule r;
  r.label = label;
  r.nodes = std::move(nodes);
  r.neighbors = std::move(neighbors);
  r.interval = interval;
  r.chance = chance;
  r.catch_up = catch_up;
  r.action = [action = std::move(action)](engine::v3i pos, const engine::Node&, int, int) {
    action(pos);
  };
  return r;
}

// A block placed through the place procedure that is solid or a dirtifier turns the grass
// path or farmland below it into dirt.
bool dirtify_below(engine::Server& s, engine::v3i pos, const engine::Node& placed) {
  const engine::Registry& reg = s.registry();
  if (reg.group_rating(placed.name, "solid") == 0 &&
      reg.group_rating(placed.name, "dirtifier") == 0)
    return false;
  const engine::v3i below = pos - kUp;
  if (reg.group_rating(s.map().get_block(below).name, "dirtifies_below_solid") == 1)
    s.map().set_block(below, engine::Node{kDirt, 0, 0});
  return false;
}

}  // namespace

void load_ground_cover_rules(Game& game) {
  engine::Server& s = game.server();
  // One generator for every run of the spread rule, seeded from the world seed.
  auto generator = std::make_shared<engine::Pcg32>(static_cast<int64_t>(s.world_seed()));
  engine::Rules& rules = s.rules();
  rules.register_timed_rule(
      rule(kSpreadRule, {kDirt}, {"air", "group:grass_block_no_snow", kMycelium}, 30, 20, false,
           [&game, generator](engine::v3i pos) { spread(game, *generator, pos); }));
  rules.register_timed_rule(rule(kDarknessRule, {"group:spreading_dirt_type"}, {}, 8, 50, false,
                                 [&s](engine::v3i pos) { darkness(s, pos); }));
  rules.register_timed_rule(rule(kGrassPathRule, {"vkr_core:grass_path"}, {"group:solid"}, 8, 50,
                                 true, [&s](engine::v3i pos) { grass_path_below_solid(s, pos); }));
  rules.register_timed_rule(rule(kMeltingRule, {"vkr_core:snow", "vkr_core:ice"}, {}, 16, 8, true,
                                 [&s](engine::v3i pos) { melt(s, pos); }));
  s.hooks().place_block.push_back(
      [&s](engine::v3i pos, const engine::Node& placed, const engine::ObjectRef&,
           const engine::Node&, const engine::ItemStack&,
           const engine::PointedThing&) { return dirtify_below(s, pos, placed); });
}

}  // namespace survival
