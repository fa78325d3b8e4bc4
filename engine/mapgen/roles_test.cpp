// Generator roles: aliases resolved to blocks, the fallbacks of unmapped roles, and the
// error for an unmapped stone or water source.
#include <gtest/gtest.h>

#include "engine/mapgen/roles.h"
#include "engine/testing/fixtures.h"

namespace engine {
namespace {

TEST(Roles, AliasesResolveAndUnmappedRolesFallBack) {
  Logger log;
  log.set_stderr_enabled(false);
  Registry reg(log);
  reg.set_current_package("r");
  for (const char* n : {"r:stone", "r:water", "r:grass", "r:sand", "r:tree"})
    reg.register_block(testing::test_block(n));
  reg.register_alias("mapgen_stone", "r:stone");
  reg.register_alias("mapgen_water_source", "r:water");
  reg.register_alias("mapgen_dirt_with_grass", "r:grass");
  reg.register_alias("mapgen_sand", "r:sand");
  reg.register_alias("mapgen_tree", "r:tree");
  reg.register_alias("mapgen_leaves", "r:nothing");  // names no block
  std::vector<std::string> errors;
  RoleIds ids;
  ids.resolve(reg, [&](const std::string& e) { errors.push_back(e); });
  // Leaves, dirt and lava are unmapped here too, yet they stay silent: only stone and water source
  // are reported.
  EXPECT_TRUE(errors.empty());
  struct Case {
    Role role;
    const char* block;
  };
  // The cases cover four routes: a direct alias, a substitute (RiverWaterSource has no alias and
  // takes r:water), air for an alias that names no block (Leaves) or was not registered (Dirt,
  // LavaSource), and Air itself, which needs no alias.
  const Case cases[] = {
      {Role::Stone, "r:stone"},        {Role::WaterSource, "r:water"},
      {Role::Tree, "r:tree"},          {Role::RiverWaterSource, "r:water"},
      {Role::DirtWithSnow, "r:grass"}, {Role::DesertSand, "r:sand"},
      {Role::DesertStone, "r:stone"},  {Role::Sandstone, "r:stone"},
      {Role::Leaves, "air"},           {Role::Dirt, "air"},
      {Role::LavaSource, "air"},       {Role::Air, "air"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(reg.content_name(ids[c.role]), c.block) << role_alias(c.role);
}

TEST(Roles, UnmappedStoneAndWaterAreUnknownWithAnError) {
  Logger log;
  log.set_stderr_enabled(false);
  Registry reg(log);
  std::vector<std::string> errors;
  RoleIds ids;
  // Nothing was registered for any role, so this resolves from an empty set of aliases.
  ids.resolve(reg, [&](const std::string& e) { errors.push_back(e); });
  EXPECT_EQ(ids[Role::Stone], kIdUnknown);
  EXPECT_EQ(ids[Role::WaterSource], kIdUnknown);
  EXPECT_EQ(ids[Role::RiverWaterSource], kIdUnknown);  // falls back to the water source
  EXPECT_EQ(ids[Role::Sandstone], kIdUnknown);         // falls back to stone
  EXPECT_EQ(ids[Role::Dirt], kIdAir);
  // Four roles end up unknown but two messages are sent, since inherited ids are not reported. The
  // assertion stops the test before the lines below index a shorter list. Their order, stone
  // before water source, is the order in which resolve() checks the two.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("mapgen_stone"), std::string::npos);
  EXPECT_NE(errors[1].find("mapgen_water_source"), std::string::npos);
}

}  // namespace
}  // namespace engine
