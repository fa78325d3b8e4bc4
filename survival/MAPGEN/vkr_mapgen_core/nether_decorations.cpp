// The Nether's decorations of a new chunk on the live map: eternal fire on netherrack and
// magma, mushrooms on dark netherrack (after the fires, whose light keeps them off the fire
// and its neighbours) and nether wart on soul sand, from a generator of their own that runs
// on from chunk to chunk.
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

LiveMapPass make_nether_decoration_pass(Game& game) {
  engine::Server& s = game.server();
  auto random =
      std::make_shared<engine::Pcg32>(static_cast<int64_t>(s.clock().wall_clock_seconds()) + 667);
  const int64_t wart_chance = game.vkr_mapgen_core->mode.mg_name == "v6" ? 85 : 170;
  return [&game, random, wart_chance](engine::v3i minp, engine::v3i maxp, uint32_t) {
    engine::Server& s = game.server();
    const VkrVars& v = *game.vkr_vars;
    if (maxp.y < v.mg_nether_min || minp.y > v.mg_nether_max) return;
    engine::Registry& reg = s.registry();
    auto registered = [&](const char* name) { return reg.block(name) != nullptr; };
    const std::vector<engine::v3i> netherrack =
        find_blocks(s, minp, maxp, {"vkr_nether:netherrack"}, true);
    const std::vector<engine::v3i> magma = find_blocks(s, minp, maxp, {"vkr_nether:magma"}, true);
    const std::vector<engine::v3i> soul_sand =
        find_blocks(s, minp, maxp, {"vkr_nether:soul_sand"}, true);
    auto above = [](engine::v3i p) { return engine::v3i{p.x, p.y + 1, p.z}; };

    if (registered("vkr_fire:eternal_fire")) {
      const engine::Node fire{"vkr_fire:eternal_fire"};
      for (const engine::v3i& p : netherrack)
        if (random->next(1, 100) <= 3) s.map().set_block(above(p), fire);
      for (const engine::v3i& p : magma)
        if (random->next(1, 150) == 1) s.map().set_block(above(p), fire);
    }
    if (registered("vkr_mushrooms:mushroom_brown") && registered("vkr_mushrooms:mushroom_red")) {
      const engine::Node mushrooms[] = {engine::Node{"vkr_mushrooms:mushroom_brown"},
                                        engine::Node{"vkr_mushrooms:mushroom_red"}};
      for (const engine::v3i& p : netherrack) {
        const engine::v3i a = above(p);
        if (a.y <= v.mg_lava_nether_max + 6) continue;
        // A fire placed above just now leaves no air there, and lights its neighbours.
        if (s.map().get_id(a) != engine::kIdAir) continue;
        const std::optional<int> light = s.light().light_at(a, 0.5);
        if (!light || *light > 12) continue;
        if (random->next(1, 1000) > 4) continue;
        s.map().set_block(a, mushrooms[random->next(1, 2) - 1]);
      }
    }
    if (registered("vkr_nether:nether_wart")) {
      const engine::Node wart{"vkr_nether:nether_wart"};
      for (const engine::v3i& p : soul_sand)
        if (random->next(1, wart_chance) == 1) s.map().set_block(above(p), wart);
    }
  };
}

}  // namespace survival
