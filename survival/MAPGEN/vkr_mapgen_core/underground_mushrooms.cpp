// Small mushrooms in the dark caves of the overworld: on stone, dirt and ore blocks with air
// above, in the band from just above the lava seas up to height 0, where the light at noon
// is 12 or less, from a generator of their own that runs on from chunk to chunk.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/map/map.h"
#include "engine/server/server.h"
#include "engine/world/light.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/MAPGEN/vkr_mapgen_core/decoration_fixes.h"
#include "survival/game.h"

namespace survival {

namespace {

const std::vector<std::string> kCaveFloors = {
    "vkr_core:stone",           "vkr_core:dirt",
    "vkr_core:mycelium",        "vkr_core:podzol",
    "vkr_core:andesite",        "vkr_core:diorite",
    "vkr_core:granite",         "vkr_core:stone_with_coal",
    "vkr_core:stone_with_iron", "vkr_core:stone_with_gold"};

}  // namespace

LiveMapPass make_underground_mushroom_pass(Game& game) {
  engine::Server& s = game.server();
  auto random =
      std::make_shared<engine::Pcg32>(static_cast<int64_t>(s.clock().wall_clock_seconds()) - 24359);
  return [&game, random](engine::v3i minp, engine::v3i maxp, uint32_t) {
    engine::Server& s = game.server();
    engine::Registry& reg = s.registry();
    const engine::NodeDef* brown = reg.block("vkr_mushrooms:mushroom_brown");
    const engine::NodeDef* red = reg.block("vkr_mushrooms:mushroom_red");
    if (!brown || !red) return;
    // The band starts 4 above the top of the lava seas (in the classic superflat world
    // above the ground, so that it is empty).
    const int32_t bottom = game.vkr_vars->mg_lava_overworld_max + 4;
    if (minp.y > 0 || maxp.y < bottom) return;
    const engine::Node mushrooms[] = {engine::Node{brown->name}, engine::Node{red->name}};
    // Only the floors whose cell above lies in the band.
    const engine::v3i lo{minp.x, std::max(minp.y, bottom - 1), minp.z},
        hi{maxp.x, std::min(maxp.y, -1), maxp.z};
    for (const engine::v3i& c : find_blocks(s, lo, hi, kCaveFloors, true)) {
      const engine::v3i a{c.x, c.y + 1, c.z};
      // The chance first: the light is looked up for the few floors it lets through.
      if (random->next(1, 1000) >= 4) continue;
      const std::optional<int> light = s.light().light_at(a, 0.5);
      if (!light || *light > 12) continue;
      s.map().set_block(a, mushrooms[random->next(1, 2) - 1]);
    }
  };
}

}  // namespace survival
