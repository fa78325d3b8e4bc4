/*
 * Checks the registered castle and cottage blocks in a complete tutorial world. Two tests compare
 * tables of expected values with the definitions in the registry: the roofs' pictures and
 * descriptions, and which blocks stop a player. The third plays a dig and looks at the map and the
 * entities afterwards, to see that a wagon wheel does not outlive its wall.
 */
#include "tutorial/cottages/cottages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "tutorial/testing/tutorial_world.h"

namespace tutorial {
namespace {

TEST(Cottages, TheRoofsComeInThreesWithShinglesOnTopAndFront) {
  testing::TutorialWorld w;
  ASSERT_TRUE(w.ok());
  const engine::Registry& reg = w.server().registry();
  struct Row {
    const char* name;
    const char* description;
    std::vector<std::string> tiles;
  };
  const std::string black = "cottages_shingles_asphalt.png",
                    red = "cottages_shingles_terracotta.png", wood = "default_wood.png";
  // The pictures are in the order top, bottom, +X, -X, back, front. The roof and its connector
  // have shingles on the top and front only, the flat roof on each face but the bottom.
  const Row rows[] = {
      {"cottages:roof_black", "black roof", {black, wood, wood, wood, wood, black}},
      {"cottages:roof_connector_black",
       "black roof connector",
       {black, wood, wood, wood, wood, black}},
      {"cottages:roof_flat_black", "black flat roof", {black, wood, black, black, black, black}},
      {"cottages:roof_red", "red roof", {red, wood, wood, wood, wood, red}},
      {"cottages:roof_connector_red", "red roof connector", {red, wood, wood, wood, wood, red}},
      {"cottages:roof_flat_red", "red flat roof", {red, wood, red, red, red, red}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const engine::NodeDef* def = reg.block(row.name);
    ASSERT_TRUE(def);
    EXPECT_EQ(def->description, row.description);
    EXPECT_EQ(def->tiles, row.tiles);
    EXPECT_EQ(def->state_mode, engine::StateMode::Facing);
  }
}

TEST(Cottages, SomeBlocksAreWalkedThroughAndOthersBlock) {
  testing::TutorialWorld w;
  ASSERT_TRUE(w.ok());
  const engine::Registry& reg = w.server().registry();
  struct Row {
    const char* name;
    bool blocks_movement;
  };
  // The bench and the table name no value in their furniture rows, so they also test that the row
  // default is to block.
  const Row rows[] = {
      {"castle:shield_2", false},       {"cottages:sleeping_mat", false},
      {"cottages:straw_mat", false},    {"cottages:wagon_wheel", false},
      {"cottages:bench", true},         {"cottages:table", true},
      {"cottages:roof_red", true},      {"cottages:roof_connector_black", true},
      {"cottages:roof_flat_red", true}, {"castle:light", true},
  };
  for (const Row& row : rows) {
    ASSERT_TRUE(reg.block(row.name)) << row.name;
    EXPECT_EQ(reg.block(row.name)->blocks_movement, row.blocks_movement) << row.name;
  }
}

TEST(Cottages, TheWagonWheelFallsOffWithItsWall) {
  testing::TutorialWorld w;
  ASSERT_TRUE(w.ok());
  engine::Player& p = testing::join_on_floor(w, "ana");
  // On the east face of a cobblestone block: the support lies at -X (wall mount 3).
  w.server().map().set_block({3, 1, 0}, {"default:cobble", 0, 0});
  w.server().map().set_block({4, 1, 0}, {"cottages:wagon_wheel", 0, 3});
  testing::wield(p, engine::ItemStack("default:pick_stone"));
  // The player digs the support and never touches the wheel, so the wheel can only vanish through
  // the loss of its wall.
  ASSERT_TRUE(testing::dig_as_player(w, p, {3, 1, 0}).dug);
  EXPECT_EQ(w.server().map().get_block({4, 1, 0}).name, "air");
  std::vector<std::string> lying;
  // Objects without an entity are passed over, as they have no item text to read.
  for (const engine::ObjectRef& o : w.server().entities().objects_in_radius({4, 1, 0}, 1))
    if (o->entity()) lying.push_back(o->entity()->field("itemstring").as_string());
  // The whole list is compared, so a second wheel or a dropped cobblestone within the radius would
  // fail the test too.
  EXPECT_EQ(lying, std::vector<std::string>{"cottages:wagon_wheel"});
}

}  // namespace
}  // namespace tutorial
