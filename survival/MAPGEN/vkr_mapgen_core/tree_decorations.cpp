// Cocoa pods and vines on the trees of a new chunk: jungle trunks (and, where a swamp column
// lies in the chunk, oak trunks and leaves) found by searches of the map as the generator
// left it, dressed in the chunk's arrays.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/noise.h"
#include "engine/mapgen/mapgen.h"
#include "engine/server/server.h"
#include "engine/world/light.h"
#include "engine/world/queries.h"
#include "survival/ITEMS/vkr_core/vkr_core.h"
#include "survival/MAPGEN/vkr_mapgen_core/decoration_fixes.h"
#include "survival/game.h"

namespace survival {

namespace {

using engine::v3i;

enum class Family : uint8_t { None = 0, Swamp = 1, Jungle = 2, Dense = 4 };

constexpr const char* kSwamp[] = {"Swampland", "Swampland_shore"};
constexpr const char* kJungle[] = {"Jungle",        "Jungle_shore", "JungleM",
                                   "JungleM_shore", "JungleEdge",   "JungleEdgeM"};
constexpr const char* kDense[] = {"JungleM", "JungleM_shore"};

engine::NoiseSpec vine_noise(int32_t seed, int octaves, double spread) {
  engine::NoiseSpec n;
  n.offset = 0;
  n.scale = 1;
  n.spread_x = n.spread_y = n.spread_z = spread;
  n.seed = seed;
  n.octaves = octaves;
  n.persistence = 0.6;
  return n;
}

// The vine noises, made on the first chunk that reaches the vine step and kept.
struct VineNoises {
  VineNoises(uint64_t world_seed)
      : presence(vine_noise(555, 4, 500), engine::SeedMode::WorldService, world_seed),
        fine(vine_noise(43000, 3, 1), engine::SeedMode::WorldService, world_seed),
        length(vine_noise(435, 4, 75), engine::SeedMode::WorldService, world_seed),
        upward(vine_noise(436, 3, 10), engine::SeedMode::WorldService, world_seed),
        density(vine_noise(436, 3, 500), engine::SeedMode::WorldService, world_seed) {}
  engine::Noise2D presence;
  engine::Noise3D fine, length, upward;
  engine::Noise2D density;
};

struct TreeState {
  std::unique_ptr<VineNoises> noises;
  // Per biome id, the families it belongs to (bits of Family); made on the first chunk.
  std::vector<uint8_t> families;
  // Per content id: 1 when the block supports vines, 0 when not, -1 not asked yet.
  std::vector<int8_t> supports;
};

void classify_biomes(engine::Mapgen& mapgen, std::vector<uint8_t>& families) {
  auto mark = [&](const auto& names, Family f) {
    for (const char* name : names)
      if (std::optional<engine::BiomeId> id = mapgen.biome_id(name)) {
        if (*id >= families.size()) families.resize(*id + 1u, 0);
        families[*id] |= static_cast<uint8_t>(f);
      }
  };
  families.assign(1, 0);
  mark(kSwamp, Family::Swamp);
  mark(kJungle, Family::Jungle);
  mark(kDense, Family::Dense);
}

bool supports_vines(Game& game, TreeState& st, uint16_t id) {
  engine::Registry& reg = game.server().registry();
  if (st.supports.size() != reg.block_count()) st.supports.assign(reg.block_count(), -1);
  if (id >= st.supports.size()) return false;
  int8_t& known = st.supports[id];
  if (known < 0) {
    const engine::NodeDef* def = reg.block_of(id);
    known = def && game.vkr_core && game.vkr_core->supports_vines &&
                    game.vkr_core->supports_vines(def->name)
                ? 1
                : 0;
  }
  return known == 1;
}

// The four sides in the order +x, -x, +z, -z, each with the wall mount of a vine on that
// side of a block, pointing back to it.
struct Side {
  v3i d;
  uint8_t mount;
};
constexpr Side kSides[] = {{{1, 0, 0}, 3}, {{-1, 0, 0}, 2}, {{0, 0, 1}, 5}, {{0, 0, -1}, 4}};

// The cocoa sides in draw order (k = 1..4), each with the facing from the pod to the trunk.
constexpr Side kCocoaSides[] = {{{0, 0, 1}, 2}, {{0, 0, -1}, 0}, {{1, 0, 0}, 3}, {{-1, 0, 0}, 1}};

}  // namespace

TreeDecorationPass make_tree_decoration_pass(Game& game) {
  auto st = std::make_shared<TreeState>();
  return [&game, st](v3i minp, v3i maxp, uint32_t, std::vector<uint16_t>& ids,
                     std::vector<uint8_t>& states, const BufferArea& area,
                     const std::vector<engine::BiomeId>* biome_map, bool changed) {
    if (maxp.y < 0) return changed;
    engine::Server& s = game.server();
    const CoreBlockIds& b = game.vkr_mapgen_core->blocks;

    bool swamp = false, jungle = false, dense = false;
    if (biome_map) {
      if (st->families.empty()) classify_biomes(s.mapgen(), st->families);
      for (engine::BiomeId id : *biome_map) {
        const uint8_t f = id < st->families.size() ? st->families[id] : 0;
        swamp |= (f & static_cast<uint8_t>(Family::Swamp)) != 0;
        jungle |= (f & static_cast<uint8_t>(Family::Jungle)) != 0;
        dense |= (f & static_cast<uint8_t>(Family::Dense)) != 0;
        if (swamp && jungle && dense) break;
      }
    } else {
      jungle = true;
    }
    auto find = [&](const char* name) { return find_blocks(s, minp, maxp, {name}); };
    std::vector<v3i> jungle_trunks, jungle_leaves, oak_trunks, oak_leaves;
    if (jungle) {
      jungle_trunks = find("vkr_core:jungletree");
      jungle_leaves = find("vkr_core:jungleleaves");
    }
    if (swamp) {
      oak_trunks = find("vkr_core:tree");
      oak_leaves = find("vkr_core:leaves");
    }

    // Cocoa pods first.
    const bool cocoa = b.cocoa_1 != engine::kIdAir && b.cocoa_2 != engine::kIdAir &&
                       b.cocoa_3 != engine::kIdAir && b.jungleleaves != engine::kIdAir;
    if (cocoa && !jungle_trunks.empty()) {
      engine::RandomSource& random = s.random();
      const int64_t n = dense ? 32 : 40;
      const std::array<engine::ContentId, 3> pods{b.cocoa_1, b.cocoa_2, b.cocoa_3};
      for (const v3i& t : jungle_trunks) {
        bool leaves = false;
        for (int32_t dz = -1; dz <= 1 && !leaves; ++dz)
          for (int32_t dy = -1; dy <= 1 && !leaves; ++dy)
            for (int32_t dx = -1; dx <= 1 && !leaves; ++dx)
              leaves = s.map().get_id({t.x + dx, t.y + dy, t.z + dz}) == b.jungleleaves;
        if (!leaves) continue;
        const int64_t k = random.next(1, n);
        if (k > 4) continue;
        const Side& side = kCocoaSides[k - 1];
        const v3i p = t + side.d;
        if (!area.contains(p) || ids[area.index(p)] != engine::kIdAir) continue;
        const std::optional<int> light = s.light().light_at(p);
        if (!light || *light <= 12) continue;
        const size_t i = area.index(p);
        ids[i] = pods[static_cast<size_t>(random.next(1, 3) - 1)];
        states[i] = side.mount;
        changed = true;
      }
    }

    // Vines second.
    if (b.vine == engine::kIdAir) return changed;
    if (jungle_trunks.empty() && jungle_leaves.empty() && oak_trunks.empty() && oak_leaves.empty())
      return changed;
    if (!st->noises) st->noises = std::make_unique<VineNoises>(s.world_seed());
    const VineNoises& nz = *st->noises;
    const int32_t longest = dense ? 14 : 7;
    auto air_at = [&](v3i p) { return area.contains(p) && ids[area.index(p)] == engine::kIdAir; };
    auto dress = [&](const std::vector<v3i>& list, bool trunk_list) {
      for (const v3i& block : list)
        for (const Side& side : kSides) {
          const v3i c = block + side.d;
          double t = std::max(0.33333, nz.density.get(c.x, c.y));
          if (dense) t *= 2.0 / 3.0;
          if (nz.presence.get(c.x, c.y) <= -1.0) continue;
          // The fine noise has a spread of one cell: it is read at the cell's centre, since
          // the gradient noise is 0 at every whole-number position.
          if (nz.fine.get(c.x + 0.5, c.y + 0.5, c.z + 0.5) <= t) continue;
          if (!air_at(c)) continue;
          const double len = std::abs(nz.length.get(c.x, c.y, c.z));
          if (trunk_list && nz.upward.get(c.x, c.y, c.z) > 0.8) {
            const int32_t n = static_cast<int32_t>(std::ceil(len * 4));
            for (int32_t k = 0; k < n; ++k) {
              const v3i p{c.x, c.y + k, c.z}, beside{block.x, block.y + k, block.z};
              if (!area.contains(p) || !area.contains(beside)) break;
              const size_t i = area.index(p);
              const uint16_t here = ids[i];
              if (here != engine::kIdAir && here != b.jungleleaves && here != b.leaves) break;
              if (!supports_vines(game, *st, ids[area.index(beside)])) break;
              ids[i] = b.vine;
              states[i] = side.mount;
              changed = true;
            }
          } else {
            const int32_t n = static_cast<int32_t>(std::ceil(len * longest));
            for (int32_t k = 0; k < n; ++k) {
              const v3i p{c.x, c.y - k, c.z};
              if (!air_at(p)) break;
              const size_t i = area.index(p);
              ids[i] = b.vine;
              states[i] = side.mount;
              changed = true;
            }
          }
        }
    };
    dress(jungle_trunks, true);
    dress(jungle_leaves, false);
    dress(oak_trunks, false);
    dress(oak_leaves, false);
    return changed;
  };
}

}  // namespace survival
