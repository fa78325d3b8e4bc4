/*
 * Checks how one vertical axis is divided into dimensions and what follows from a height: the
 * layer in its dimension, the void, compass, clock and weather. Each case gets its own world from
 * the fixture and puts its questions to the same module object. The first three cases are plain
 * look-ups on a height, while the last one joins a player, moves them and steps the server so that
 * the poll can run.
 */
#include "survival/CORE/vkr_worlds/vkr_worlds.h"

#include <gtest/gtest.h>

#include "engine/players/player.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using testing::SurvivalWorld;

class Dimensions : public ::testing::Test {
 protected:
  SurvivalWorld w{testing::up_to("vkr_worlds")};
  VkrWorlds& worlds() { return *w.game().vkr_worlds; }
};

TEST_F(Dimensions, YToLayer) {
  ASSERT_TRUE(w.ok());
  struct Case {
    double y;
    std::optional<double> layer;
    const char* dim;
  };
  // A layer is y minus the dimension's floor: 40000 + 62 = 40062, -28939 + 29067 = 128 and -2062 +
  // 27073 = 25011. The pairs -62/-63, -29067/-29068 and -2062/-2061 stand on either side of a
  // border.
  const Case cases[] = {{-62, 0, "overworld"},       {40000, 40062, "overworld"},
                        {-63, std::nullopt, "void"}, {-28939, 128, "nether"},
                        {-29067, 0, "nether"},       {-29068, std::nullopt, "void"},
                        {-2062, 25011, "end"},       {-2061, std::nullopt, "void"}};
  for (const Case& c : cases) {
    auto [layer, dim] = worlds().y_to_layer(c.y);
    EXPECT_EQ(layer, c.layer) << c.y;
    EXPECT_EQ(dim, c.dim) << c.y;
  }
  // With no dimension given the overworld is meant: 127 - 62 = 65.
  EXPECT_EQ(worlds().layer_to_y(127), 65);
  EXPECT_EQ(worlds().layer_to_y(0, "nether"), -29067);
  EXPECT_EQ(worlds().layer_to_y(10, "end"), -27063);
  EXPECT_FALSE(worlds().layer_to_y(5, "void"));
}

TEST_F(Dimensions, VoidAndItsDeadlyPart) {
  ASSERT_TRUE(w.ok());
  struct Case {
    double y;
    bool in_void, deadly;
  };
  // Height -62 is layer 0 for y_to_layer and yet counts as void here, so the two queries do not
  // share that border.
  const Case cases[] = {{-62, true, false},    {-61.5, false, false}, {-126.5, true, true},
                        {-126, true, false},   {-27100, true, false}, {-28000, true, true},
                        {-28900, true, false}, {31000, true, false},  {35000, true, false},
                        {-29200, true, true},  {-29100, true, false}, {-1000, true, true}};
  for (const Case& c : cases) {
    auto [in_void, deadly] = worlds().is_in_void({0, c.y, 0});
    EXPECT_EQ(in_void, c.in_void) << c.y;
    EXPECT_EQ(deadly, c.deadly) << c.y;
  }
}

TEST_F(Dimensions, CompassClockAndWeather) {
  ASSERT_TRUE(w.ok());
  // The overworld reaches below its floor for the compass: -100 still works, -127 does not.
  EXPECT_TRUE(worlds().compass_works({0, -100, 0}));
  EXPECT_FALSE(worlds().compass_works({0, -127, 0}));
  EXPECT_FALSE(worlds().compass_works({0, -29000, 0}));
  EXPECT_FALSE(worlds().clock_works({0, -27000, 0}));
  EXPECT_TRUE(worlds().compass_works({0, 50000, 0}));
  EXPECT_TRUE(worlds().has_weather({0, -126, 0}));
  EXPECT_FALSE(worlds().has_weather({0, -127, 0}));
  EXPECT_FALSE(worlds().has_weather({0, 31001, 0}));
}

TEST_F(Dimensions, PollTellsListenersOnceAndJoinTellsNobody) {
  ASSERT_TRUE(w.ok());
  std::vector<std::string> calls;
  worlds().register_on_dimension_change(
      [&](engine::Player&, const std::string& d) { calls.push_back("a:" + d); });
  worlds().register_on_dimension_change(
      [&](engine::Player&, const std::string& d) { calls.push_back("b:" + d); });
  engine::Player& p = w.join("ana", {0, -29000, 0});
  // As a player whose saved position lies in the Nether: the join hook records it.
  worlds().on_join(p);
  EXPECT_TRUE(calls.empty());  // joined in the Nether: recorded, nobody told
  EXPECT_EQ(worlds().last_dimension("ana"), "nether");

  // A portal moves the player and calls dimension_change itself: the poll finds nothing new.
  p.set_pos({0, 10, 0});
  worlds().dimension_change(p, "overworld");
  w.step_seconds(1.2);
  EXPECT_EQ(calls, (std::vector<std::string>{"a:overworld", "b:overworld"}));

  // A move nobody reports is found by the poll.
  p.set_pos({0, -1000, 0});
  w.step_seconds(1.2);
  EXPECT_EQ(calls.back(), "b:void");
  // Two listeners times two changes; a repeat by the poll after the direct call would raise the
  // count.
  EXPECT_EQ(calls.size(), 4u);
}

}  // namespace
}  // namespace survival
