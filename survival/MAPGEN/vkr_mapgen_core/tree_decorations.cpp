// Vines and cocoa pods on the trees of a new chunk: jungle trunks (and, where a swamp column
// lies in the chunk, oak trunks and leaves). The vines are hung in the chunk's generation
// buffer on the generator's threads, inside the chunk (the noises they follow are the
// world's); the cocoa pods, which need the light, on the live map once the chunk is in.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/noise.h"
#include "engine/map/map.h"
#include "engine/mapgen/id_rows.h"
#include "engine/mapgen/local_chunk.h"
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

// What the vines need of the game, made once by the first chunk that reaches the vine step
// (the chunks may be on several threads).
struct TreeState {
  std::once_flag made;
  std::unique_ptr<VineNoises> noises;
  // Per biome id, the families it belongs to (bits of Family).
  std::vector<uint8_t> families;
  // Per content id: whether the block supports vines.
  std::vector<uint8_t> supports;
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

void make_tree_state(Game& game, TreeState& st) {
  engine::Server& s = game.server();
  const engine::Registry& reg = s.registry();
  st.noises = std::make_unique<VineNoises>(s.world_seed());
  classify_biomes(s.mapgen(), st.families);
  st.supports.assign(reg.block_count(), 0);
  for (size_t id = 0; id < st.supports.size(); ++id) {
    const engine::NodeDef* def = reg.block_of(static_cast<engine::ContentId>(id));
    st.supports[id] = def && game.vkr_core && game.vkr_core->supports_vines &&
                              game.vkr_core->supports_vines(def->name)
                          ? 1
                          : 0;
  }
}

// The tree families whose columns the biome map holds (without a biome map: jungle).
struct Families {
  bool swamp = false, jungle = false, dense = false;
};

Families families_of(Game& game, const std::vector<uint8_t>* known,
                     const std::vector<engine::BiomeId>* biome_map) {
  Families f;
  if (!biome_map) {
    f.jungle = true;
    return f;
  }
  std::vector<uint8_t> made;
  if (!known) {
    classify_biomes(game.server().mapgen(), made);
    known = &made;
  }
  for (engine::BiomeId id : *biome_map) {
    const uint8_t bits = id < known->size() ? (*known)[id] : 0;
    f.swamp |= (bits & static_cast<uint8_t>(Family::Swamp)) != 0;
    f.jungle |= (bits & static_cast<uint8_t>(Family::Jungle)) != 0;
    f.dense |= (bits & static_cast<uint8_t>(Family::Dense)) != 0;
    if (f.swamp && f.jungle && f.dense) break;
  }
  return f;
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

LocalPass make_tree_decoration_pass(Game& game) {
  auto st = std::make_shared<TreeState>();
  return [&game, st](engine::LocalChunk& chunk) {
    const v3i minp = chunk.minp(), maxp = chunk.maxp();
    if (maxp.y < 0) return;
    const CoreBlockIds& b = game.vkr_mapgen_core->blocks;
    if (b.vine == engine::kIdAir) return;
    std::call_once(st->made, [&] { make_tree_state(game, *st); });
    const Families fam = families_of(game, &st->families, chunk.biome_map());
    if (!fam.jungle && !fam.swamp) return;

    // The dressed blocks of the chunk, each kind in (z, y, x) order.
    const std::vector<engine::ContentId>& ids = chunk.ids();
    std::vector<v3i> jungle_trunks, jungle_leaves, oak_trunks, oak_leaves;
    // The blocks looked for: a row holding none of them is passed over with one test.
    std::vector<engine::ContentId> dressed;
    if (fam.jungle) dressed.insert(dressed.end(), {b.jungletree, b.jungleleaves});
    if (fam.swamp) dressed.insert(dressed.end(), {b.tree, b.leaves});
    const size_t width = static_cast<size_t>(maxp.x - minp.x + 1);
    for (int32_t z = minp.z; z <= maxp.z; ++z)
      for (int32_t y = minp.y; y <= maxp.y; ++y) {
        const size_t row = chunk.index(minp.x, y, z);
        if (!engine::ids_hold_any(ids.data() + row, width, dressed.data(), dressed.size()))
          continue;
        for (int32_t x = minp.x; x <= maxp.x; ++x) {
          const engine::ContentId id = ids[row + static_cast<size_t>(x - minp.x)];
          if (id == engine::kIdAir) continue;
          if (fam.jungle && id == b.jungletree) jungle_trunks.push_back({x, y, z});
          if (fam.jungle && id == b.jungleleaves) jungle_leaves.push_back({x, y, z});
          if (fam.swamp && id == b.tree) oak_trunks.push_back({x, y, z});
          if (fam.swamp && id == b.leaves) oak_leaves.push_back({x, y, z});
        }
      }
    if (jungle_trunks.empty() && jungle_leaves.empty() && oak_trunks.empty() && oak_leaves.empty())
      return;
    const VineNoises& nz = *st->noises;
    const int32_t longest = fam.dense ? 14 : 7;
    auto air_at = [&](v3i p) { return chunk.in_chunk(p) && ids[chunk.index(p)] == engine::kIdAir; };
    auto supports = [&](engine::ContentId id) {
      return id < st->supports.size() && st->supports[id] != 0;
    };
    auto dress = [&](const std::vector<v3i>& list, bool trunk_list) {
      for (const v3i& block : list)
        for (const Side& side : kSides) {
          const v3i c = block + side.d;
          // Vines of the chunk only: a block at its border leaves the side beyond alone.
          if (!chunk.in_chunk(c)) continue;
          double t = std::max(0.33333, nz.density.get(c.x, c.y));
          if (fam.dense) t *= 2.0 / 3.0;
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
              if (!chunk.in_chunk(p) || !chunk.contains(beside)) break;
              const engine::ContentId here = ids[chunk.index(p)];
              if (here != engine::kIdAir && here != b.jungleleaves && here != b.leaves) break;
              if (!supports(ids[chunk.index(beside)])) break;
              chunk.set(p, b.vine, side.mount);
            }
          } else {
            const int32_t n = static_cast<int32_t>(std::ceil(len * longest));
            for (int32_t k = 0; k < n; ++k) {
              const v3i p{c.x, c.y - k, c.z};
              if (!air_at(p)) break;
              chunk.set(p, b.vine, side.mount);
            }
          }
        }
    };
    dress(jungle_trunks, true);
    dress(jungle_leaves, false);
    dress(oak_trunks, false);
    dress(oak_leaves, false);
  };
}

CocoaPass make_cocoa_pass(Game& game) {
  return [&game](v3i minp, v3i maxp, const std::vector<engine::BiomeId>* biome_map) {
    if (maxp.y < 0) return;
    engine::Server& s = game.server();
    const CoreBlockIds& b = game.vkr_mapgen_core->blocks;
    const bool cocoa = b.cocoa_1 != engine::kIdAir && b.cocoa_2 != engine::kIdAir &&
                       b.cocoa_3 != engine::kIdAir && b.jungleleaves != engine::kIdAir;
    if (!cocoa) return;
    const Families fam = families_of(game, nullptr, biome_map);
    if (!fam.jungle) return;
    const std::vector<v3i> trunks = find_blocks(s, minp, maxp, {"vkr_core:jungletree"});
    if (trunks.empty()) return;
    engine::Map& map = s.map();
    engine::Registry& reg = s.registry();
    engine::RandomSource& random = s.random();
    const int64_t n = fam.dense ? 32 : 40;
    const std::array<engine::ContentId, 3> pods{b.cocoa_1, b.cocoa_2, b.cocoa_3};
    const v3i emin = minp - v3i{16, 16, 16}, emax = maxp + v3i{16, 16, 16};
    for (const v3i& t : trunks) {
      bool leaves = false;
      for (int32_t dz = -1; dz <= 1 && !leaves; ++dz)
        for (int32_t dy = -1; dy <= 1 && !leaves; ++dy)
          for (int32_t dx = -1; dx <= 1 && !leaves; ++dx)
            leaves = map.get_id({t.x + dx, t.y + dy, t.z + dz}) == b.jungleleaves;
      if (!leaves) continue;
      const int64_t k = random.next(1, n);
      if (k > 4) continue;
      const Side& side = kCocoaSides[k - 1];
      const v3i p = t + side.d;
      const bool near = p.x >= emin.x && p.y >= emin.y && p.z >= emin.z && p.x <= emax.x &&
                        p.y <= emax.y && p.z <= emax.z;
      if (!near || map.get_id(p) != engine::kIdAir) continue;
      const std::optional<int> light = s.light().light_at(p);
      if (!light || *light <= 12) continue;
      const engine::ContentId pod = pods[static_cast<size_t>(random.next(1, 3) - 1)];
      map.set_block(p, engine::Node{reg.content_name(pod), 0, side.mount});
    }
  };
}

}  // namespace survival
