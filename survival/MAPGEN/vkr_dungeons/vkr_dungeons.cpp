#include "survival/MAPGEN/vkr_dungeons/vkr_dungeons.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "engine/map/inventory.h"
#include "engine/map/map.h"
#include "engine/map/voxel_buffer.h"
#include "engine/mapgen/generation_context.h"
#include "engine/mapgen/mapgen.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/ITEMS/vkr_chests/vkr_chests.h"
#include "survival/ITEMS/vkr_mobspawners/vkr_mobspawners.h"
#include "survival/MAPGEN/vkr_mapgen_core/vkr_mapgen_core.h"
#include "survival/game.h"

namespace survival {

using engine::ContentId;
using engine::v3i;

namespace {

// Interior sizes (dx, dz), one drawn uniformly.
constexpr std::pair<int32_t, int32_t> kSizes[] = {{5, 5}, {5, 7}, {7, 5}, {7, 7}};
// Upper limit for the wall columns that may stand open; a room with more is refused, and the
// widening of corner openings stops here.
constexpr int kMaxOpenings = 5;

// Rounds up for the sizes used here: 5 gives 3 and 7 gives 4, the middle of an interior whose
// cells are counted from 1.
int32_t ceil_half(int32_t n) { return (n + 1) / 2; }

}  // namespace

// One attempt's room: its corner and interior size.
struct VkrDungeons::Room {
  // The corner belongs to the wall ring: walls stand at x and x + dx + 1, the interior runs from x
  // + 1 to x + dx, and z works alike. y is the floor layer.
  int32_t x, y, z, dx, dz;
};

// `pools_` is built from `v6`, which works only because the class declares `v6` before `pools_`;
// members are initialized in declaration order, not in the order of this list.
VkrDungeons::VkrDungeons(Game& game)
    : loot_random(game.server().clock().wall_clock_seconds()),
      v6(read_mapgen_mode(game).mg_name == "v6"),
      game_(game),
      pools_(loot_pools(v6)) {}

engine::RandomSource& VkrDungeons::random() {
  return room_random ? *room_random : game_.server().random();
}

// Sizes both tables to the registry's block count, which `generate` compares to tell whether they
// are still valid.
void VkrDungeons::index_blocks() {
  engine::Registry& reg = game_.server().registry();
  const size_t n = reg.block_count();
  walkable_.assign(n, 0);
  ground_.assign(n, 0);
  for (size_t id = 0; id < n; ++id) {
    const auto cid = static_cast<ContentId>(id);
    // These two ids keep 0 in both tables, so they count neither as floor or ceiling nor as ground
    // that a room may replace.
    if (cid == engine::kIdUnknown || cid == engine::kIdIgnore) continue;
    const engine::NodeDef& def = reg.content_def(cid);
    walkable_[id] = def.blocks_movement ? 1 : 0;
    ground_[id] = def.is_ground_content() ? 1 : 0;
  }
  auto id_of = [&reg](const char* name) {
    return reg.item(name) ? reg.content_id(name) : engine::kIdUnknown;
  };
  cobble_ = id_of("vkr_core:cobble");
  mossycobble_ = id_of("vkr_core:mossycobble");
  chest_ = id_of(kChest);
}

bool VkrDungeons::try_room(const Room& r) {
  const int32_t x1 = r.x + r.dx + 1, z1 = r.z + r.dz + 1;
  // Floor and ceiling: every column of x..x+dx by z..z+dz.
  for (int32_t x = r.x; x <= r.x + r.dx; ++x)
    for (int32_t z = r.z; z <= r.z + r.dz; ++z)
      if (!blocks_movement(id_at({x, r.y, z})) || !blocks_movement(id_at({x, r.y + 5, z})))
        return false;

  // Openings of the wall ring, by column (index (x - r.x) + (z - r.z) * (dx + 2)).
  const int32_t w = r.dx + 2;
  std::vector<uint8_t> opening(static_cast<size_t>(w * (r.dz + 2)), 0);
  auto column = [&](int32_t x, int32_t z) -> uint8_t& {
    return opening[static_cast<size_t>((x - r.x) + (z - r.z) * w)];
  };
  int count = 0;
  std::vector<std::pair<int32_t, int32_t>> corners;
  auto visit = [&](int32_t x, int32_t z) {
    if (id_at({x, r.y + 1, z}) != engine::kIdAir || id_at({x, r.y + 2, z}) != engine::kIdAir)
      return;
    column(x, z) = 1;
    ++count;
    if ((x == r.x || x == x1) && (z == r.z || z == z1)) corners.emplace_back(x, z);
  };
  for (int32_t x = r.x; x <= x1; ++x) visit(x, r.z);
  for (int32_t x = r.x; x <= x1; ++x) visit(x, z1);
  for (int32_t z = r.z + 1; z <= r.z + r.dz; ++z) visit(r.x, z);
  for (int32_t z = r.z + 1; z <= r.z + r.dz; ++z) visit(x1, z);

  // A room entered only at its corners gets the columns beside them opened too.
  if (count > 0 && static_cast<size_t>(count) == corners.size()) {
    for (const auto& [cx, cz] : corners) {
      if (count >= kMaxOpenings) break;
      column(cx, cz == r.z ? cz + 1 : cz - 1) = 1;
      ++count;
      if (count < kMaxOpenings) {
        column(cx == r.x ? cx + 1 : cx - 1, cz) = 1;
        ++count;
      }
    }
  }
  if (count < 1 || count > kMaxOpenings) return false;

  engine::RandomSource& rng = random();
  const int64_t slots = 2 * r.dx + 2 * r.dz - 4;
  int64_t first = rng.next(1, slots), second = rng.next(1, slots);
  if (second == first) second = rng.next(1, slots);
  if (second < first) std::swap(first, second);
  spawners_.push_back({r.x + ceil_half(r.dx), r.y + 1, r.z + ceil_half(r.dz)});

  int64_t slot = 0;
  for (int32_t x = r.x; x <= x1; ++x) {
    for (int32_t z = r.z; z <= z1; ++z) {
      const bool wall = x == r.x || x == x1 || z == r.z || z == z1;
      const bool touches_wall = x == r.x + 1 || x == r.x + r.dx || z == r.z + 1 || z == r.z + r.dz;
      for (int32_t y = r.y; y <= r.y + 4; ++y) {
        const v3i p{x, y, z};
        const ContentId id = id_at(p);
        if (id != cobble_ && id != mossycobble_ && !ground_content(id)) continue;
        if (y == r.y) {
          carve(p, rng.next(1, 4) == 1 ? cobble_ : mossycobble_);
        } else if (wall) {
          if (y == r.y + 4 || !column(x, z)) {
            carve(p, cobble_);
          } else if (y <= r.y + 2) {
            carve(p, engine::kIdAir);
          } else if (id != engine::kIdAir) {
            carve(p, cobble_);
          }
        } else if (y == r.y + 1 && touches_wall) {
          ++slot;
          if (slot == first || slot == second)
            chests_.push_back(p);
          else
            carve(p, engine::kIdAir);
        } else {
          carve(p, engine::kIdAir);
        }
      }
    }
  }
  return true;
}

uint8_t VkrDungeons::chest_facing(v3i pos) {
  // Neighbours in the order -x, +x, -z, +z, with the facing that looks from each to the chest.
  struct Side {
    v3i step;
    uint8_t facing;
  };
  constexpr Side kSides[] = {{{-1, 0, 0}, 1}, {{1, 0, 0}, 3}, {{0, 0, -1}, 0}, {{0, 0, 1}, 2}};
  // The chests of this chunk are set on the map only after the rooms are written; their
  // cells still hold what they held before. They are chests all the same: a
  // chest beside this one is no wall to turn its back to, nor an open side.
  auto at = [this](v3i p) {
    return std::find(chests_.begin(), chests_.end(), p) != chests_.end() ? chest_ : id_at(p);
  };
  uint8_t candidates[4];
  int n = 0;
  for (const Side& side : kSides) {
    const ContentId front = at(pos + side.step);
    const ContentId back = at(pos - side.step);
    if (!blocks_movement(front) && blocks_movement(back) && back != chest_)
      candidates[n++] = side.facing;
  }
  if (n == 0) return 0;
  return candidates[random().next(0, n - 1)];
}

ContentId VkrDungeons::id_at(v3i p) {
  if (!carved_.empty()) {
    const auto it = carved_.find(engine::pos_key(p));
    if (it != carved_.end()) return it->second.second;
  }
  return cells_ ? cells_->id(p) : engine::kIdIgnore;
}

void VkrDungeons::carve(v3i p, ContentId id) { carved_[engine::pos_key(p)] = {p, id}; }

void VkrDungeons::generate(v3i minp, v3i maxp) {
  engine::Server& s = game_.server();
  const VkrVars& v = *game_.vkr_vars;
  if (maxp.y < v.mg_overworld_min || minp.y > v.mg_overworld_max) return;
  engine::GenerationContext* ctx = s.mapgen().generation_context();
  if (!ctx) {
    s.log().error("[vkr_dungeons] the dungeon hook ran outside chunk generation");
    return;
  }
  const int32_t bedrock = v.mg_bedrock_overworld_max;
  const int32_t low = std::min(v.mg_overworld_max, std::max(minp.y, bedrock) + 7);
  const int32_t high = std::min(v.mg_overworld_max, std::max(maxp.y, bedrock) - 4);
  // Small chunks near the bedrock can leave no height for a room.
  if (low > high) return;
  if (walkable_.size() != s.registry().block_count()) index_blocks();

  // The attempts read the chunk and its margin of 16, as the generation hooks' buffer holds
  // them: sections stored but not in memory are loaded first.
  engine::Map& map = s.map();
  const v3i emin = ctx->emin(), emax = ctx->emax();
  {
    const v3i smin = engine::section_of(emin), smax = engine::section_of(emax);
    bool absent = false;
    for (int32_t z = smin.z; z <= smax.z && !absent; ++z)
      for (int32_t y = smin.y; y <= smax.y && !absent; ++y)
        for (int32_t x = smin.x; x <= smax.x && !absent; ++x)
          absent =
              map.in_limits(engine::section_origin({x, y, z})) && !map.loaded_section({x, y, z});
    if (absent) {
      std::vector<engine::SectionState> states;
      map.section_states(smin, smax, states);
      size_t i = 0;
      for (int32_t z = smin.z; z <= smax.z; ++z)
        for (int32_t y = smin.y; y <= smax.y; ++y)
          for (int32_t x = smin.x; x <= smax.x; ++x, ++i)
            if (i < states.size() && states[i] == engine::SectionState::Stored)
              map.load_section({x, y, z});
    }
  }
  cells_ = std::make_unique<engine::CellReader>(map);
  carved_.clear();
  chests_.clear();
  spawners_.clear();

  const int64_t volume =
      int64_t{maxp.x - minp.x + 1} * (maxp.y - minp.y + 1) * (maxp.z - minp.z + 1);
  const int64_t attempts = (volume * 8 + 65535) / 65536;
  engine::RandomSource& rng = random();
  bool built = false;
  v3i lo = maxp, hi = minp;
  for (int64_t a = 0; a < attempts; ++a) {
    Room r{};
    r.x = static_cast<int32_t>(rng.next(minp.x + 7, maxp.x - 7));
    r.y = static_cast<int32_t>(rng.next(low, high));
    r.z = static_cast<int32_t>(rng.next(minp.z + 7, maxp.z - 7));
    const auto& size = kSizes[rng.next(0, 3)];
    r.dx = size.first;
    r.dz = size.second;
    if (!try_room(r)) continue;
    built = true;
    lo = {std::min(lo.x, r.x), std::min(lo.y, r.y), std::min(lo.z, r.z)};
    hi = {std::max(hi.x, r.x + r.dx + 1), std::max(hi.y, r.y + 4), std::max(hi.z, r.z + r.dz + 1)};
  }
  if (!built) {
    cells_.reset();
    return;
  }

  std::vector<uint8_t> facings;
  facings.reserve(chests_.size());
  for (const v3i& p : chests_) facings.push_back(chest_facing(p));
  // Whether each spawner's cell is still ground content (a later room may have carved it).
  std::vector<uint8_t> spawner_ok;
  for (const v3i& p : spawners_) spawner_ok.push_back(ground_content(id_at(p)) ? 1 : 0);
  cells_.reset();

  // The rooms into a buffer of the box around them, lit with the cells around them; the
  // buffer reaches a light's range past that box (within the chunk's margin), so that the
  // light computed is the one the whole margin would give.
  const v3i one{1, 1, 1}, reach{16, 16, 16};
  auto clamp = [&](v3i p) {
    return v3i{std::clamp(p.x, emin.x, emax.x), std::clamp(p.y, emin.y, emax.y),
               std::clamp(p.z, emin.z, emax.z)};
  };
  engine::VoxelBuffer buf(map);
  buf.read_box(clamp(lo - one - reach), clamp(hi + one + reach));
  for (const auto& [key, cell] : carved_) {
    if (!buf.contains(cell.first)) continue;
    buf.ids()[buf.index(cell.first)] = cell.second;
  }
  carved_.clear();
  buf.compute_light(lo - one, hi + one);
  buf.write_back(false);
  buf.start_liquids();

  for (size_t i = 0; i < chests_.size(); ++i) {
    map.set_block(chests_[i], {kChest, 0, facings[i]});
    engine::BlockMeta* meta = map.meta(chests_[i]);
    if (!meta || !game_.vkr_loot) continue;
    game_.vkr_loot->fill_inventory(meta->inventory(), "main",
                                   game_.vkr_loot->get_multi_loot(pools_, loot_random));
  }
  for (size_t i = 0; i < spawners_.size(); ++i) {
    const v3i p = spawners_[i];
    if (!spawner_ok[i]) continue;
    map.set_block(p, {VkrMobspawners::kSpawner, 0, 0});
    SpawnerSettings settings;
    settings.mob = kSpawnerMobs[rng.next(0, 3)];
    settings.min_light = 0;
    settings.max_light = 7;
    if (game_.vkr_mobspawners) game_.vkr_mobspawners->setup_spawner(p, settings);
  }
}

// The hook keeps a reference to `game`, which must outlive it, and looks the module up on each
// call, so it does nothing once `game.vkr_dungeons` is reset.
void load_vkr_dungeons(Game& game) {
  game.vkr_dungeons = std::make_unique<VkrDungeons>(game);
  game.server().hooks().generated.push_back([&game](v3i minp, v3i maxp, uint32_t) {
    if (game.vkr_dungeons) game.vkr_dungeons->generate(minp, maxp);
  });
}

}  // namespace survival
