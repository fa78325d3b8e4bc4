#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "tutorial/testing/tutorial_world.h"

namespace tutorial {
namespace {

// The decorative packages: only the creative hand digs their blocks, each at once.
TEST(DecorativeBlocks, OnlyTheCreativeHandDigsThem) {
  for (const bool creative : {false, true}) {
    testing::TutorialWorldOptions o;
    o.settings = {{"creative_mode", creative ? "true" : "false"}};
    testing::TutorialWorld w(o);
    ASSERT_TRUE(w.ok());
    engine::Player& p = testing::join_on_floor(w, "ana");
    for (const char* package : {"castle", "cottages", "ombrith"}) {
      SCOPED_TRACE(std::string(package) + (creative ? " in creative mode" : ""));
      if (!creative) {
        for (const char* wield : {"", "default:pick_wood", "default:pick_stone",
                                  "default:pick_steel", "default:shovel_wood", "default:axe_steel"})
          EXPECT_EQ(testing::dig_times(w, p, package, wield), (std::map<std::string, double>{}))
              << wield;
        continue;
      }
      const std::map<std::string, double> times = testing::dig_times(w, p, package, "");
      EXPECT_FALSE(times.empty());
      for (const engine::NodeDef* def : w.server().registry().registered_blocks())
        if (def->origin_package == package) {
          EXPECT_EQ(times.count(def->name), 1u) << def->name;
          EXPECT_EQ(def->group("creative_breakable"), 1) << def->name;
        }
      for (const auto& [name, time] : times) EXPECT_EQ(time, 0) << name;
    }
  }
}

TEST(DecorativeBlocks, OmbrithSaysWhenItHasLoaded) {
  testing::TutorialWorld w;
  ASSERT_TRUE(w.ok());
  const std::vector<std::string> printed = w.world().printed();
  EXPECT_NE(
      std::find(printed.begin(), printed.end(), "Ombrith Tutorial Edition [ombrith] has loaded!"),
      printed.end());
}

// Both give light 14; the castle's light lets sunlight through and the lamp does not.
TEST(DecorativeBlocks, LampsLightTheirNeighboursAndOneLetsSunlightThrough) {
  struct Row {
    const char* block;
    // Under a roof of 7 x 7 whose middle block is the one tested: undimmed sunlight only
    // through a block that lets it through, one less through one that carries light.
    int sunlight_below;
    int block_light_below;
  };
  const Row rows[] = {
      {"castle:light", 15, 13}, {"ombrith:lamp", 13, 13}, {"ombrith:stone_brick", 11, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.block);
    testing::TutorialWorld w;
    ASSERT_TRUE(w.ok());
    testing::join_on_floor(w, "ana");
    w.fill({-3, 9, -3}, {3, 9, 3}, "ombrith:stone_brick");
    w.server().map().set_block({0, 9, 0}, {row.block, 0, 0});
    const uint8_t below = w.server().map().get_block({0, 8, 0}).light;
    EXPECT_EQ(below & 0x0F, row.sunlight_below);
    EXPECT_EQ(below >> 4, row.block_light_below);
  }
}

}  // namespace
}  // namespace tutorial
