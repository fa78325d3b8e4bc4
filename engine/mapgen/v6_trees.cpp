/*
 * Plants trees and jungle grass on the grass of one chunk, square by square. V6Trees keeps two
 * world-seeded noises; place() turns them into a number of tries and a kind of tree, asks Grower
 * for the ground in a random column, and Grower writes block ids straight into the chunk's buffer.
 * The random numbers come from one generator seeded by the chunk, so the order of draws is part of
 * the result: an added or dropped draw shifts those that follow.
 */
#include "engine/mapgen/v6_trees.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/random.h"

namespace engine {

namespace {

NoiseSpec plane(double spread, double persistence, int32_t seed) {
  NoiseSpec s;
  s.spread_x = s.spread_y = s.spread_z = spread;
  s.octaves = 3;
  s.persistence = persistence;
  s.seed = seed;
  return s;
}

constexpr int32_t kSquare = 16;
constexpr double kJungle = 0.35;
constexpr int32_t kPineHeight = 24;

enum class Kind { Apple, Jungle, Pine };

struct Grower {
  ChunkCells& cells;
  const RoleIds& roles;
  Pcg32& rnd;
  std::vector<ContentId>& ids;

  size_t index(int32_t x, int32_t y, int32_t z) const { return cells.buffer.index(x, y, z); }
  // Held cells count as occupied even when they contain air.
  bool free(int32_t x, int32_t y, int32_t z) const {
    const v3i p{x, y, z};
    return cells.buffer.contains(p) && !cells.is_held(index(x, y, z)) &&
           ids[index(x, y, z)] == kIdAir;
  }
  void put(int32_t x, int32_t y, int32_t z, ContentId id) {
    if (free(x, y, z)) ids[index(x, y, z)] = id;
  }

  // The highest dirt-with-grass cell of the chunk column with air above.
  std::optional<int32_t> grass(int32_t x, int32_t z) const {
    const ContentId g = roles[Role::DirtWithGrass];
    // Scans from the top down, reading one layer above maxp.y at the start. A tree turns its grass
    // to dirt and a tuft fills the air above, so neither spot is picked again.
    for (int32_t y = cells.maxp.y; y >= cells.minp.y; --y)
      if (ids[index(x, y, z)] == g && ids[index(x, y + 1, z)] == kIdAir) return y;
    return std::nullopt;
  }

  bool trunk(int32_t x, int32_t y, int32_t z, int32_t height, ContentId wood) {
    if (wood == kIdAir) return false;
    // The box has room for the widest crown: jungle leaves reach 3 sideways and 2 above the trunk.
    cells.touch({x - 3, y, z - 3}, {x + 3, y + height + 3, z + 3});
    // The whole trunk is checked before the first write, so a blocked tree leaves no stump.
    for (int32_t k = 1; k <= height; ++k)
      if (!free(x, y + k, z)) return false;
    if (!cells.is_held(index(x, y, z))) ids[index(x, y, z)] = roles[Role::Dirt];
    for (int32_t k = 1; k <= height; ++k) ids[index(x, y + k, z)] = wood;
    return true;
  }

  void apple_tree(int32_t x, int32_t y, int32_t z) {
    const int32_t t = static_cast<int32_t>(4 + rnd.next(0, 1));
    if (!trunk(x, y, z, t, roles[Role::Tree])) return;
    for (int32_t dy = t - 2; dy <= t + 1; ++dy) {
      const int32_t r = dy == t + 1 ? 1 : 2;
      for (int32_t dz = -r; dz <= r; ++dz)
        for (int32_t dx = -r; dx <= r; ++dx) {
          // For t = 4 the layers are 2 to 5: the corners go at 2 and 4 and stay at 3.
          if (r == 2 && std::abs(dx) == 2 && std::abs(dz) == 2 && (dy == t - 2 || dy == t))
            continue;
          // The draw stands before the role test, so the sequence stays the same when there is no
          // apple block.
          const bool apple = rnd.next(0, 9) == 0 && roles[Role::Apple] != kIdAir;
          put(x + dx, y + dy, z + dz, apple ? roles[Role::Apple] : roles[Role::Leaves]);
        }
    }
  }

  void jungle_tree(int32_t x, int32_t y, int32_t z) {
    const int32_t t = static_cast<int32_t>(8 + rnd.next(0, 4));
    if (!trunk(x, y, z, t, roles[Role::JungleTree])) return;
    // At dy 0 the offset (3, 1) fits with 10 and (3, 2) fails with 13; at dy 2 just the inner 3 x
    // 3 is left.
    for (int32_t dy = -2; dy <= 2; ++dy)
      for (int32_t dz = -3; dz <= 3; ++dz)
        for (int32_t dx = -3; dx <= 3; ++dx)
          if (dx * dx + dz * dz + 2 * dy * dy <= 10)
            put(x + dx, y + t + dy, z + dz, roles[Role::JungleLeaves]);
  }

  void pine(int32_t x, int32_t y, int32_t z) {
    const int32_t t = static_cast<int32_t>(6 + rnd.next(0, 3));
    if (!trunk(x, y, z, t, roles[Role::PineTree])) return;
    const ContentId needles = roles[Role::PineNeedles];
    for (int32_t dy = 3; dy <= t; ++dy) {
      // With t = 7, dy 3 to 7 gives the radii 2, 1, 2, 1, 1.
      const int32_t r = (dy >= t - 1 || (t - dy) % 2 == 1) ? 1 : 2;
      for (int32_t dz = -r; dz <= r; ++dz)
        for (int32_t dx = -r; dx <= r; ++dx)
          if (!(r == 2 && std::abs(dx) == 2 && std::abs(dz) == 2))
            put(x + dx, y + dy, z + dz, needles);
    }
    put(x, y + t + 1, z, needles);
  }
};

}  // namespace

V6Trees::V6Trees(uint64_t world_seed, int water_level)
    : forest_(plane(250, 0.6, 7141), SeedMode::WorldService, world_seed),
      jungle_(plane(500, 0.5, 7142), SeedMode::WorldService, world_seed),
      water_level_(water_level) {}

void V6Trees::place(ChunkCells& cells, const RoleIds& roles) const {
  // With air as the grass id, grass() would take air above air for ground.
  if (roles[Role::DirtWithGrass] == kIdAir) return;
  Pcg32 rnd(static_cast<int64_t>(cells.chunk_seed) + 6700417);
  Grower g{cells, roles, rnd, cells.buffer.ids()};
  for (int32_t z0 = cells.minp.z; z0 <= cells.maxp.z; z0 += kSquare)
    for (int32_t x0 = cells.minp.x; x0 <= cells.maxp.x; x0 += kSquare) {
      const int32_t x1 = std::min(x0 + kSquare - 1, cells.maxp.x),
                    z1 = std::min(z0 + kSquare - 1, cells.maxp.z);
      const double cx = x0 + kSquare / 2, cz = z0 + kSquare / 2;
      const bool jungle = jungle_.get(cx, cz) > kJungle;
      // Noise of 0.5 gives 6 tries, or 12 in a jungle square; negative noise adds none.
      const int64_t trees =
          static_cast<int64_t>(std::floor(std::max(0.0, forest_.get(cx, cz)) * 12)) +
          (jungle ? 6 : 0);
      for (int64_t t = 0; t < trees; ++t) {
        const int32_t x = static_cast<int32_t>(rnd.next(x0, x1));
        const int32_t z = static_cast<int32_t>(rnd.next(z0, z1));
        const std::optional<int32_t> y = g.grass(x, z);
        if (!y) continue;
        if (jungle) {
          g.jungle_tree(x, *y, z);
        } else if (*y >= water_level_ + kPineHeight) {
          g.pine(x, *y, z);
        } else {
          g.apple_tree(x, *y, z);
        }
      }
      if (!jungle || roles[Role::JungleGrass] == kIdAir) continue;
      for (int t = 0; t < 16; ++t) {
        const int32_t x = static_cast<int32_t>(rnd.next(x0, x1));
        const int32_t z = static_cast<int32_t>(rnd.next(z0, z1));
        if (const std::optional<int32_t> y = g.grass(x, z))
          g.put(x, *y + 1, z, roles[Role::JungleGrass]);
      }
    }
}

}  // namespace engine
