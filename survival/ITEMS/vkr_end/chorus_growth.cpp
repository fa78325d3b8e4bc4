// The chorus plant's growth: one step of a live flower (climb, branch or die) and the growth
// of a whole plant at once, step by step from its first flower.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/map/map.h"
#include "engine/server/server.h"
#include "survival/ITEMS/vkr_end/vkr_end.h"
#include "survival/game.h"

namespace survival {

namespace {

using engine::v3i;

constexpr v3i kUp{0, 1, 0};
constexpr std::array<v3i, 4> kHorizontal = {v3i{1, 0, 0}, v3i{-1, 0, 0}, v3i{0, 0, 1},
                                            v3i{0, 0, -1}};
// Stems below a flower that are counted at most.
constexpr int kMaxStemsBelow = 4;
constexpr int kNoChance = -1;

// The chance (of 100) to climb, by the stems below (0 to 4) and whether any of them has a
// stem beside it; kNoChance: the flower cannot grow.
constexpr int kClimbChance[5][2] = {{100, 100}, {100, 100}, {60, 50}, {40, 25}, {20, kNoChance}};

bool is_flower(const std::string& name) {
  return name == vkr_end::kChorusFlower || name == vkr_end::kChorusFlowerDead;
}

}  // namespace

std::vector<v3i> VkrEnd::grow_chorus_plant_step(v3i pos, const engine::Node& node) {
  engine::Server& s = game_.server();
  engine::Map& map = s.map();
  const engine::Node dead{vkr_end::kChorusFlowerDead, 0, 0};
  const v3i above = pos + kUp;
  bool room = map.get_block(above).name == "air";
  for (const v3i& d : kHorizontal) room = room && map.get_block(above + d).name == "air";
  if (!room) {
    map.set_block(pos, dead);
    return {};
  }

  int stems = 0;
  bool branching = false;
  for (int i = 1; i <= kMaxStemsBelow; ++i) {
    const v3i below = pos - v3i{0, i, 0};
    if (map.get_block(below).name != vkr_end::kChorusPlant) break;
    ++stems;
    for (const v3i& d : kHorizontal)
      branching = branching || map.get_block(below + d).name == vkr_end::kChorusPlant;
  }
  const int chance = kClimbChance[stems][branching ? 1 : 0];
  if (chance == kNoChance) {
    map.set_block(pos, dead);
    return {};
  }

  int age = node.state;
  std::vector<v3i> cells;
  if (s.random().next_int(1, 100) <= chance) {
    cells.push_back(above);
  } else {
    ++age;
    const int tries = branching ? static_cast<int>(s.random().next_int(0, 3))
                                : static_cast<int>(s.random().next_int(1, 4));
    for (int i = 0; i < tries; ++i) {
      const v3i cell = pos + kHorizontal[static_cast<size_t>(s.random().next_int(0, 3))];
      if (map.get_block(cell - kUp).name == "air") cells.push_back(cell);
    }
  }
  if (cells.empty()) {
    map.set_block(pos, dead);
    return {};
  }

  std::vector<v3i> set;
  for (const v3i& cell : cells) {
    if (is_flower(map.get_block(cell).name)) continue;
    if (age >= vkr_end::kMaxFlowerAge) {
      map.set_block(cell, dead);
    } else {
      map.set_block(cell, engine::Node{vkr_end::kChorusFlower, 0, static_cast<uint8_t>(age)});
      set.push_back(cell);
    }
  }
  map.set_block(pos, engine::Node{vkr_end::kChorusPlant, 0, 0});
  return set;
}

void VkrEnd::grow_chorus_plant(v3i pos, std::optional<engine::Node> node) {
  engine::Map& map = game_.server().map();
  if (!node) node = map.get_block(pos);
  if (node->name != vkr_end::kChorusFlower)
    map.set_block(pos, engine::Node{vkr_end::kChorusFlower, 0, 0});
  std::vector<v3i> buds{pos};
  while (!buds.empty()) {
    std::vector<v3i> next;
    for (const v3i& bud : buds) {
      const std::vector<v3i> grown = grow_chorus_plant_step(bud, map.get_block(bud));
      next.insert(next.end(), grown.begin(), grown.end());
    }
    buds = std::move(next);
  }
}

}  // namespace survival
