/*
 * Turns the alias names a game registers into a table of content ids, indexed by role, for the
 * generator to read. One static table drives it, giving each role its alias and its substitute.
 * Resolution runs in three steps whose order matters: look up the aliases, settle air, stone and
 * water source, then copy substitutes into the roles still unmapped. The last step reads ids
 * written by the first two, so it has to come after them.
 */
#include "engine/mapgen/roles.h"

namespace engine {

namespace {

// Each role with its alias and the role it falls back to when the alias names no block
// (Count: air, or "unknown" for the two roles the terrain cannot do without).
struct RoleRow {
  Role role;
  const char* alias;
  Role fallback;
};

// Count is no real role, so it can mark "no substitute" in the table. It must not be used as an
// index, since it is one past the last id.
constexpr Role kAirFallback = Role::Count;

// Rows must stand in the order of the Role enum, because role_alias() and the error text index
// this table by role number. The size check below catches a missing row but not two swapped ones.
constexpr RoleRow kRoles[] = {
    {Role::Air, "mapgen_air", kAirFallback},
    {Role::Stone, "mapgen_stone", kAirFallback},
    {Role::Tree, "mapgen_tree", kAirFallback},
    {Role::Leaves, "mapgen_leaves", kAirFallback},
    {Role::JungleTree, "mapgen_jungletree", kAirFallback},
    {Role::JungleLeaves, "mapgen_jungleleaves", kAirFallback},
    {Role::PineTree, "mapgen_pine_tree", kAirFallback},
    {Role::PineNeedles, "mapgen_pine_needles", kAirFallback},
    {Role::Apple, "mapgen_apple", kAirFallback},
    {Role::WaterSource, "mapgen_water_source", kAirFallback},
    {Role::Dirt, "mapgen_dirt", kAirFallback},
    {Role::DirtWithGrass, "mapgen_dirt_with_grass", kAirFallback},
    {Role::DirtWithSnow, "mapgen_dirt_with_snow", Role::DirtWithGrass},
    {Role::Sand, "mapgen_sand", kAirFallback},
    {Role::Gravel, "mapgen_gravel", kAirFallback},
    {Role::Clay, "mapgen_clay", kAirFallback},
    {Role::MossyCobble, "mapgen_mossycobble", kAirFallback},
    {Role::StoneWithCoal, "mapgen_stone_with_coal", kAirFallback},
    {Role::StoneWithIron, "mapgen_stone_with_iron", kAirFallback},
    {Role::DesertSand, "mapgen_desert_sand", Role::Sand},
    {Role::DesertStone, "mapgen_desert_stone", Role::Stone},
    {Role::Sandstone, "mapgen_sandstone", Role::Stone},
    {Role::RiverWaterSource, "mapgen_river_water_source", Role::WaterSource},
    {Role::Snow, "mapgen_snow", kAirFallback},
    {Role::SnowBlock, "mapgen_snowblock", kAirFallback},
    {Role::Ice, "mapgen_ice", kAirFallback},
    {Role::StairCobble, "mapgen_stair_cobble", kAirFallback},
    {Role::SandstoneBrick, "mapgen_sandstonebrick", kAirFallback},
    {Role::StairSandstoneBrick, "mapgen_stair_sandstonebrick", kAirFallback},
    {Role::StairSandstoneBlock, "mapgen_stair_sandstone_block", kAirFallback},
    {Role::StairDesertStone, "mapgen_stair_desert_stone", kAirFallback},
    {Role::LavaSource, "mapgen_lava_source", kAirFallback},
    {Role::Cobble, "mapgen_cobble", kAirFallback},
    {Role::JungleGrass, "mapgen_junglegrass", kAirFallback},
};
static_assert(std::size(kRoles) == kRoleCount, "every role has a row");

}  // namespace

const char* role_alias(Role role) { return kRoles[static_cast<size_t>(role)].alias; }

void RoleIds::resolve(Registry& registry, const std::function<void(const std::string&)>& error) {
  std::array<bool, kRoleCount> mapped{};
  for (const RoleRow& row : kRoles) {
    const size_t i = static_cast<size_t>(row.role);
    const std::string name = registry.resolve_alias(row.alias);
    mapped[i] = registry.block(name) != nullptr;
    ids_[i] = mapped[i] ? registry.content_id(name) : kIdAir;
  }
  // Air is fixed whatever its alias names, so a game cannot map it to another block.
  ids_[static_cast<size_t>(Role::Air)] = kIdAir;
  mapped[static_cast<size_t>(Role::Air)] = true;
  // Marking these two as mapped keeps the last loop away from them, and roles that fall back to
  // them then inherit "unknown": with no aliases at all, Sandstone ends as kIdUnknown while Dirt
  // stays air.
  for (Role must : {Role::Stone, Role::WaterSource}) {
    const size_t i = static_cast<size_t>(must);
    if (mapped[i]) continue;
    ids_[i] = kIdUnknown;
    mapped[i] = true;
    if (error)
      error(std::string("the generator role alias ") + kRoles[i].alias +
            " names no block; \"unknown\" is used instead");
  }
  // Fallbacks point at roles resolved above (stone, sand, water source, dirt with grass).
  for (const RoleRow& row : kRoles) {
    // One pass is enough because no substitute has a substitute of its own; a row that broke this
    // would make the result depend on row order.
    const size_t i = static_cast<size_t>(row.role);
    if (!mapped[i] && row.fallback != kAirFallback)
      ids_[i] = ids_[static_cast<size_t>(row.fallback)];
  }
}

}  // namespace engine
