// The generator roles: the alias names by which a game names the blocks the generator
// uses, and their resolution to content ids with the rules for roles left unmapped.
// Part of the engine's surface for games.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>

#include "engine/core/registry.h"

namespace engine {

enum class Role : size_t {
  Air,
  Stone,
  Tree,
  Leaves,
  JungleTree,
  JungleLeaves,
  PineTree,
  PineNeedles,
  Apple,
  WaterSource,
  Dirt,
  DirtWithGrass,
  DirtWithSnow,
  Sand,
  Gravel,
  Clay,
  MossyCobble,
  StoneWithCoal,
  StoneWithIron,
  DesertSand,
  DesertStone,
  Sandstone,
  RiverWaterSource,
  Snow,
  SnowBlock,
  Ice,
  StairCobble,
  SandstoneBrick,
  StairSandstoneBrick,
  StairSandstoneBlock,
  StairDesertStone,
  LavaSource,
  Cobble,
  JungleGrass,
  Count
};

constexpr size_t kRoleCount = static_cast<size_t>(Role::Count);

// The alias name of a role ("mapgen_stone", ...).
const char* role_alias(Role role);

// The content id of every role, resolved once.
class RoleIds {
 public:
  ContentId operator[](Role r) const { return ids_[static_cast<size_t>(r)]; }
  // Resolves every role through the registry's aliases. A role whose alias names no block
  // takes its fallback role (river water -> water source, dirt with snow -> dirt with grass,
  // desert sand -> sand, desert stone and sandstone -> stone) or air; an unmapped stone or
  // water source gives "unknown" and is reported through `error` (once per call).
  void resolve(Registry& registry, const std::function<void(const std::string&)>& error);

 private:
  std::array<ContentId, kRoleCount> ids_{};
};

}  // namespace engine
