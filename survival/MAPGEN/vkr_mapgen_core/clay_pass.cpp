// Clay patches under shallow water: diamonds of dirt and sand turned to clay around
// candidate centres that lie right below a water source, inside the chunk, drawn from a
// generator seeded with the chunk's random seed.
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/mapgen/local_chunk.h"
#include "engine/server/server.h"
#include "survival/MAPGEN/vkr_mapgen_core/decoration_fixes.h"
#include "survival/game.h"

namespace survival {

namespace {

// Added to the chunk's random seed, so that the clay's draws are not the bedrock's.
constexpr uint64_t kClaySeedOffset = 0x636c6179;

}  // namespace

LocalPass make_clay_pass(Game& game) {
  // Blocks of group `sand` 1, by content id, made once by the first chunk that needs them
  // (the registry is complete by then; the chunks may be on several threads).
  struct State {
    std::once_flag made;
    std::vector<bool> sand;
  };
  auto st = std::make_shared<State>();
  return [&game, st](engine::LocalChunk& chunk) {
    const CoreBlockIds& b = game.vkr_mapgen_core->blocks;
    const engine::v3i minp = chunk.minp(), maxp = chunk.maxp();
    if (maxp.y < -5 || minp.y > 0) return;
    if (b.clay == engine::kIdAir || b.water == engine::kIdAir) return;
    std::call_once(st->made, [&] {
      const engine::Registry& reg = game.server().registry();
      st->sand.assign(reg.block_count(), false);
      for (size_t id = 0; id < st->sand.size(); ++id)
        st->sand[id] = reg.content_def(static_cast<engine::ContentId>(id)).group("sand") == 1;
    });
    const std::vector<bool>& sand = st->sand;
    const std::vector<engine::ContentId>& ids = chunk.ids();
    auto clayable = [&](engine::v3i p) {
      const engine::ContentId id = ids[chunk.index(p)];
      return id == b.dirt || (id < sand.size() && sand[id]);
    };
    engine::Pcg32 random(static_cast<int64_t>(chunk.random_seed() + kClaySeedOffset));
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
          // The centre in the chunk (a chunk whose heights end below 0 leaves the cells
          // above its top to the chunk above), the water above it in the buffer.
          if (g != 1 || !chunk.in_chunk(centre) || !chunk.contains(above)) continue;
          if (ids[chunk.index(above)] != b.water || !clayable(centre)) continue;
          const int32_t d = static_cast<int32_t>(random.next(1, 3));
          for (int32_t a = -d; a <= d; ++a)
            for (int32_t c = -d; c <= d; ++c) {
              const engine::v3i p{cx + a, y, cz + c};
              if (std::abs(a) + std::abs(c) > d || !chunk.in_chunk(p) || !clayable(p)) continue;
              chunk.set_id(p, b.clay);
            }
        }
  };
}

}  // namespace survival
