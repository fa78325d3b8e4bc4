// The procedural tree shapes of the "v6" generator: the oak built block by block, the
// spruce and the jungle tree built in a voxel buffer. Their leaves carry state byte 0.
#include <algorithm>
#include <string>

#include "engine/core/random.h"
#include "engine/map/map.h"
#include "engine/map/voxel_buffer.h"
#include "engine/server/server.h"
#include "survival/ITEMS/vkr_core/tree_shapes.h"
#include "survival/game.h"

namespace survival {

namespace {

using engine::v3i;

// Grows three trees out of random draws, all taken from the server's one generator, so a changed
// number or order of draws changes what later draws give. The oak tests its trunk column first and
// then writes straight to the map. The spruce and the jungle tree copy a box around the trunk base
// into a Canvas, change cells there and send it back with one write_back at the end. Apart from
// the base cell, these two ask free_or before each write, so foreign blocks stay.
engine::Pcg32& rng(Game& game) { return game.server().random(); }
int draw(Game& game, int from, int to) { return static_cast<int>(rng(game).next(from, to)); }
bool chance(Game& game, double p) { return rng(game).next_float() < p; }

}  // namespace

bool generate_v6_oak_tree(Game& game, v3i pos) {
  engine::Map& map = game.server().map();
  // This runs before any write, so a refusal leaves the map untouched. The base cell is not
  // tested: when it isn't air the tree still grows, and the trunk loop leaves that block in place.
  for (int dy = 1; dy <= 4; ++dy)
    if (map.get_block(pos + v3i{0, dy, 0}).name != "air") return false;
  const engine::Node trunk{"vkr_core:tree", 0, 0};
  const engine::Node leaves{"vkr_core:leaves", 0, 0};
  for (int dy = 0; dy <= 4; ++dy)
    if (map.get_block(pos + v3i{0, dy, 0}).name == "air") map.set_block(pos + v3i{0, dy, 0}, trunk);
  for (int dy = 3; dy <= 6; ++dy) {
    for (int dz = -2; dz <= 2; ++dz) {
      for (int dx = -2; dx <= 2; ++dx) {
        const bool corner = std::abs(dx) == 2 && std::abs(dz) == 2;
        if (corner) continue;
        const bool inner = std::abs(dx) <= 1 && std::abs(dz) <= 1;
        const bool top_centre = dy == 6 && dx == 0 && dz == 0;
        bool chosen = inner && !top_centre;
        // The 3x3 core starts chosen, the outer ring and the top centre pass 4 times in 5, and
        // every chosen cell is then dropped 1 time in 51: about 98% for the core and 78% for the
        // rest.
        if (!chosen) chosen = draw(game, 1, 5) != 1;  // 4 in 5
        if (chosen && draw(game, 0, 50) == 3) chosen = false;
        const v3i p = pos + v3i{dx, dy, dz};
        if (chosen && map.get_block(p).name == "air") map.set_block(p, leaves);
      }
    }
  }
  return true;
}

namespace {

// Reads the box into a buffer; cells are written with state byte 0.
struct Canvas {
  engine::VoxelBuffer buffer;
  std::string trunk, leaves;
  Canvas(engine::Server& s, v3i p1, v3i p2, const char* trunk_name, const char* leaves_name)
      : buffer(s.map()), trunk(trunk_name), leaves(leaves_name) {
    buffer.read_box(p1, p2);
  }
  // Checks only the bounds and overwrites whatever the cell holds; callers that must spare blocks
  // ask free_or first.
  void put(v3i p, const std::string& name) {
    if (buffer.contains(p)) buffer.set_block_at(p, engine::Node{name, 0, 0});
  }
  // True when the cell lies in the buffer and holds "air", "ignore" or one of the extras.
  bool free_or(v3i p, const std::string& extra1 = "air", const std::string& extra2 = "air") const {
    if (!buffer.contains(p)) return false;
    const std::string name = buffer.get_block_at(p).name;
    return name == "air" || name == "ignore" || name == extra1 || name == extra2;
  }
};

constexpr const char* kTopSnow = "vkr_core:snow";

}  // namespace

bool generate_v6_spruce_tree(Game& game, v3i pos) {
  engine::Server& s = game.server();
  const int top = pos.y + draw(game, 9, 13);
  Canvas c(s, pos + v3i{-3, 0, -3}, v3i{pos.x + 3, top + 3, pos.z + 3}, "vkr_core:sprucetree",
           "vkr_core:spruceleaves");
  auto leaf = [&](v3i p) {
    if (c.free_or(p, kTopSnow)) c.put(p, c.leaves);
  };
  auto layer = [&](int y, int half) {
    // Wider layers are sparser: half 1 gives 0.90 per cell, half 3 gives 0.80.
    const double p = 0.95 - 0.05 * half;
    for (int dz = -half; dz <= half; ++dz)
      for (int dx = -half; dx <= half; ++dx)
        if (chance(game, p)) leaf(v3i{pos.x + dx, y, pos.z + dz});
  };
  layer(top - 1, 3);
  layer(top, 2);
  layer(top + 1, 1);
  leaf(v3i{pos.x, top + 1, pos.z});
  leaf(v3i{pos.x, top + 2, pos.z});
  // Starts at the lowest height a clump can take, since b is -6 or -5. It ends at top - 5 if any
  // clump drew -5, which puts the two layers below at top - 4 and top - 3.
  int highest = top - 6;
  for (int i = 0; i < 20; ++i) {
    const int a = draw(game, -3, 2), b = draw(game, -6, -5), cz = draw(game, -3, 2);
    const int y = top + b;
    highest = std::max(highest, y);
    for (int dz = 0; dz <= 1; ++dz)
      for (int dx = 0; dx <= 1; ++dx) leaf(v3i{pos.x + a + dx, y, pos.z + cz + dz});
  }
  layer(highest + 1, 2);
  layer(highest + 2, 1);
  c.put(pos, c.trunk);
  // The trunk comes after the leaves, so it must accept leaves and snow as free or the crown would
  // leave gaps in it.
  for (int y = pos.y + 1; y <= top; ++y) {
    const v3i p{pos.x, y, pos.z};
    if (c.free_or(p, c.leaves, kTopSnow)) c.put(p, c.trunk);
  }
  c.buffer.write_back();
  return true;
}

bool generate_v6_jungle_tree(Game& game, v3i pos) {
  engine::Server& s = game.server();
  const int height = draw(game, 8, 12);
  Canvas c(s, pos + v3i{-3, -1, -3}, pos + v3i{3, height + 1, 3}, "vkr_core:jungletree",
           "vkr_core:jungleleaves");
  c.put(pos, c.trunk);
  for (int dy = 1; dy <= height - 1; ++dy) {
    const v3i p = pos + v3i{0, dy, 0};
    if (c.free_or(p, c.leaves)) c.put(p, c.trunk);
  }
  auto leaf = [&](v3i p) {
    if (c.free_or(p)) c.put(p, c.leaves);
  };
  for (int dy = height - 3; dy <= height + 1; ++dy)
    for (int dz = -1; dz <= 1; ++dz)
      for (int dx = -1; dx <= 1; ++dx) leaf(pos + v3i{dx, dy, dz});
  for (int i = 0; i < 30; ++i) {
    const int a = draw(game, -3, 2), b = draw(game, -3, 0), cz = draw(game, -3, 2);
    for (int dy = 0; dy <= 1; ++dy)
      for (int dz = 0; dz <= 1; ++dz)
        for (int dx = 0; dx <= 1; ++dx) leaf(pos + v3i{a + dx, height + b + dy, cz + dz});
  }
  for (int dz = -1; dz <= 1; ++dz) {
    for (int dx = -1; dx <= 1; ++dx) {
      // Each of the nine cells gets a root 2 times in 3, below ground level if that cell is free,
      // otherwise beside the trunk base.
      if (draw(game, 1, 3) < 2) continue;
      const v3i below = pos + v3i{dx, -1, dz};
      const v3i level = pos + v3i{dx, 0, dz};
      if (c.free_or(below))
        c.put(below, c.trunk);
      else if (c.free_or(level))
        c.put(level, c.trunk);
    }
  }
  c.buffer.write_back();
  return true;
}

}  // namespace survival
