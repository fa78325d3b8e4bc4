// Clay patches under shallow water: diamonds of dirt and sand turned to clay around
// candidate centres that lie right below a water source, drawn from the general random
// generator.
#include <cstdlib>
#include <vector>

#include "engine/core/registry.h"
#include "engine/server/server.h"
#include "survival/MAPGEN/vkr_mapgen_core/decoration_fixes.h"
#include "survival/game.h"

namespace survival {

ClayPass make_clay_pass(Game& game) {
  // Blocks of group `sand` 1, by content id, filled on the first chunk (the registry is
  // complete by then).
  auto sand = std::make_shared<std::vector<bool>>();
  return [&game, sand](engine::v3i minp, engine::v3i maxp, uint32_t, std::vector<uint16_t>& ids,
                       const BufferArea& area, bool changed) {
    const CoreBlockIds& b = game.vkr_mapgen_core->blocks;
    if (maxp.y < -5 || minp.y > 0) return changed;
    if (b.clay == engine::kIdAir || b.water == engine::kIdAir) return changed;
    engine::Server& s = game.server();
    engine::Registry& reg = s.registry();
    if (sand->size() != reg.block_count()) {
      sand->assign(reg.block_count(), false);
      for (size_t id = 0; id < sand->size(); ++id)
        (*sand)[id] = reg.content_def(static_cast<engine::ContentId>(id)).group("sand") == 1;
    }
    auto clayable = [&](size_t i) {
      const uint16_t id = ids[i];
      return id == b.dirt || (id < sand->size() && (*sand)[id]);
    };
    engine::RandomSource& random = s.random();
    const int32_t w = maxp.x - minp.x;
    const int32_t divisions = w / 4 - 1;
    for (int32_t y = 0; y >= -8; --y)
      for (int32_t i = 1; i <= divisions; ++i)
        for (int32_t j = 1; j <= divisions; ++j) {
          const int32_t cx = minp.x + static_cast<int32_t>((i + 0.5) * 4) +
                             static_cast<int32_t>(random.next(-1, 1));
          const int32_t cz = minp.z + static_cast<int32_t>((j + 0.5) * 4) +
                             static_cast<int32_t>(random.next(-1, 1));
          const int64_t g = random.next(1, 20);
          const engine::v3i centre{cx, y, cz}, above{cx, y + 1, cz};
          if (g != 1 || !area.contains(centre) || !area.contains(above)) continue;
          if (ids[area.index(above)] != b.water || !clayable(area.index(centre))) continue;
          const int32_t d = static_cast<int32_t>(random.next(1, 3));
          for (int32_t a = -d; a <= d; ++a)
            for (int32_t c = -d; c <= d; ++c) {
              const engine::v3i p{cx + a, y, cz + c};
              if (std::abs(a) + std::abs(c) > d || !area.contains(p)) continue;
              const size_t k = area.index(p);
              if (!clayable(k)) continue;
              ids[k] = b.clay;
              changed = true;
            }
        }
    return changed;
  };
}

}  // namespace survival
