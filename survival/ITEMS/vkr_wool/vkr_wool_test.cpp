// Wool and carpets: their recipes, their burn times, and carpets losing their support or
// meeting flowing water.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "survival/ITEMS/vkr_colorblocks/colour_test_support.h"

namespace survival {
namespace {

using engine::v3i;

constexpr const char* kWhite = "vkr_wool:white";
constexpr const char* kString = "vkr_mobitems:string";

class Wool : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.ok()) << w.server().start_error();
    p = &testing::join_on_floor(w, "ana");
  }
  engine::Server& s() { return w.server(); }
  engine::Map& map() { return s().map(); }
  // Starts each try from a stack of three, so the wielded count tells afterwards whether a block
  // was used up. The result is what `secondary` reports, which is true even for a carpet that
  // found no support.
  bool place(const std::string& item, v3i under, v3i above) {
    p->set_wielded(engine::ItemStack(item, 3));
    return s().interact().secondary(*p, engine::PointedThing::node(under, above));
  }

  testing::SurvivalWorld w{colour_test::colour_world()};
  engine::Player* p = nullptr;
};

TEST_F(Wool, Recipes) {
  // `cells` fill the grid row by row, `width` to a row, with "" for an empty cell; an empty
  // `result` means that nothing can be crafted. At width 2 the cells cyan, "", cyan, "" therefore
  // form a column, which the carpet recipe rejects, while dye and wool lying diagonally still
  // match because dyeing is shapeless.
  struct Case {
    const char* what;
    int width;
    std::vector<std::string> cells;
    const char* result;
  } cases[] = {
      {"white wool from string", 2, {kString, kString, kString, kString}, "vkr_wool:white"},
      {"dyed from white", 2, {"vkr_dye:violet", "", "", kWhite}, "vkr_wool:purple"},
      {"lime from green dye", 2, {kWhite, "vkr_dye:green"}, "vkr_wool:lime"},
      {"no white dye recipe", 2, {kWhite, "vkr_dye:white"}, ""},
      {"coloured wool is not dyed again", 2, {"vkr_wool:red", "vkr_dye:blue"}, ""},
      {"carpets", 2, {"vkr_wool:cyan", "vkr_wool:cyan"}, "vkr_wool:cyan_carpet 3"},
      {"white carpets", 3, {"", "", "", "", "", "", kWhite, kWhite, ""}, "vkr_wool:white_carpet 3"},
      {"carpets need one colour", 2, {"vkr_wool:cyan", "vkr_wool:red"}, ""},
      {"carpets lie in a row", 2, {"vkr_wool:cyan", "", "vkr_wool:cyan", ""}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(colour_test::craft(s(), *p, c.width, c.cells), c.result);
  }
}

// Fuel is registered by group, so a second colour of each kind shows that more than the white
// blocks burn. Concrete stands for a block that is no fuel and reports a time of 0.
TEST_F(Wool, BurnTimes) {
  struct Case {
    const char* item;
    double time;
  } cases[] = {{kWhite, 5},
               {"vkr_wool:black", 5},
               {"vkr_wool:white_carpet", 3},
               {"vkr_wool:light_blue_carpet", 3},
               {"vkr_colorblocks:concrete_red", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    EXPECT_EQ(s().crafting()
                  .craft_result(engine::CraftMethod::Fuel, 1, {engine::ItemStack(c.item)})
                  .first.time,
              c.time);
  }
}

TEST_F(Wool, ACarpetDropsWhenItsSupportGoes) {
  const std::string carpet = "vkr_wool:red_carpet";
  map().set_block({2, 1, 2}, engine::Node{"vkr_colorblocks:concrete_red", 0, 0});
  ASSERT_TRUE(place(carpet, {2, 1, 2}, {2, 2, 2}));
  ASSERT_EQ(map().get_block({2, 2, 2}).name, carpet);
  EXPECT_EQ(p->wielded(), engine::ItemStack(carpet, 2));
  // Against a side over a gap there is nothing to lie on.
  map().set_block({-2, 3, 2}, engine::Node{"vkr_core:stone", 0, 0});
  // The carpet is aimed at the cell beside the stone, with nothing beneath it. The call succeeds,
  // yet the cell stays air and all three carpets remain in hand.
  ASSERT_TRUE(place(carpet, {-2, 3, 2}, {-1, 3, 2}));
  EXPECT_EQ(map().get_block({-1, 3, 2}).name, "air");
  EXPECT_EQ(p->wielded(), engine::ItemStack(carpet, 3));

  // Items from before are cleared so that a carpet found afterwards comes from the digging. It is
  // searched for among the drops, since the dug concrete may leave an item too.
  testing::clear_dropped_items(w);
  ASSERT_TRUE(s().interact().dig_block({2, 1, 2}));
  EXPECT_EQ(map().get_block({2, 2, 2}).name, "air");
  const std::vector<std::string> dropped = testing::dropped_items(w, {2, 2, 2});
  EXPECT_NE(std::find(dropped.begin(), dropped.end(), carpet), dropped.end());
}

TEST_F(Wool, FlowingWaterWashesACarpetAway) {
  const std::string carpet = "vkr_wool:blue_carpet";
  ASSERT_TRUE(place(carpet, {2, 0, 2}, {2, 1, 2}));
  ASSERT_EQ(map().get_block({2, 1, 2}).name, carpet);
  testing::clear_dropped_items(w);
  // The player steps away from the water's way, so that the washed-away item, carried
  // along by the flow, is not picked up.
  p->set_pos({-6, 0.5, -6});
  // The source stands two blocks from the carpet, so the water has to spread through x = 3 to
  // reach it, which is why the world is stepped for some seconds.
  map().set_block({4, 1, 2}, engine::Node{"vkr_core:water_source", 0, 0});
  w.step_seconds(4);
  // Only the carpet's absence is checked, as water may now fill the cell.
  EXPECT_NE(map().get_block({2, 1, 2}).name, carpet);
  const std::vector<std::string> dropped = testing::dropped_items(w, {2, 1, 2}, 3);
  EXPECT_NE(std::find(dropped.begin(), dropped.end(), carpet), dropped.end());
  // Wool itself stands in water.
  map().set_block({2, 1, -2}, engine::Node{"vkr_wool:blue", 0, 0});
  // This source touches the wool directly. Wool lacks the `dig_by_water` group that carpets have,
  // and it must still be there after three seconds.
  map().set_block({3, 1, -2}, engine::Node{"vkr_core:water_source", 0, 0});
  w.step_seconds(3);
  EXPECT_EQ(map().get_block({2, 1, -2}).name, "vkr_wool:blue");
}

}  // namespace
}  // namespace survival
