#include <gtest/gtest.h>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_core/vkr_core.h"
#include "survival/ITEMS/vkr_fire/vkr_fire.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

constexpr const char* kBedrock = "vkr_core:bedrock";
constexpr const char* kEternalFire = "vkr_fire:eternal_fire";

engine::ObjectRef ref(engine::Player& p) { return p.shared_from_this(); }

TEST(Bedrock, IgnitionGivesEternalFireOnlyOnTheTopFaceInTheEnd) {
  testing::SurvivalWorld w(testing::with_standins());
  ASSERT_TRUE(w.ok());
  engine::Player& p = testing::join_on_floor(w);
  const int end_y = w.game().vkr_vars->mg_end_min + 100;
  // The active box spans 32 cells on each axis, from -16 to 15 on x and z, so it holds all the End
  // rocks of the table and the cells around them.
  w.world().activate_area({-16, end_y - 16, -16}, {15, end_y + 15, 15});
  const engine::v3i end_rock{0, end_y, 0};
  const engine::v3i overworld_rock{3, 1, 3};
  const engine::v3i up{0, 1, 0};
  const engine::v3i side{1, 0, 0};
  // This is the cell above the rock of the last table row, at z 5, so the protection rule touches
  // no other row.
  const engine::v3i protected_cell = end_rock + up + engine::v3i{0, 0, 5};
  // The check refuses only the name "ana", so the last row works only while the joined player
  // carries that name.
  w.server().interact().set_protection_check(
      [protected_cell](engine::v3i pos, const std::string& name) {
        return pos == protected_cell && name == "ana";
      });

  struct Case {
    const char* what;
    engine::v3i rock;
    engine::v3i face;   // from the bedrock to the cell in front of the pointed face
    const char* above;  // what the flame cell holds
    bool handled;
  };
  const Case cases[] = {
      {"top face in the End", end_rock, up, "air", true},
      {"side face in the End", end_rock + engine::v3i{0, 0, 2}, side, "air", false},
      {"top face in the End, stone above", end_rock + engine::v3i{0, 0, 3}, up, "vkr_core:stone",
       false},
      {"top face in the overworld", overworld_rock, up, "air", false},
      {"protected flame cell", end_rock + engine::v3i{0, 0, 5}, up, "air", false},
  };
  const OnIgnite* ignite = vkr_fire::kOnIgnite.get(*w.server().registry().block(kBedrock));
  ASSERT_NE(ignite, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w.server().map().set_block(c.rock, engine::Node{kBedrock, 0, 0});
    // The flame cell is filled before each call, so a refused ignition can be told by its
    // unchanged content.
    w.server().map().set_block(c.rock + up, engine::Node{c.above, 0, 0});
    const size_t violations = w.server().interact().protection_violations().size();
    // For the side row the front cell has the same y as the rock, which the hook reads as not the
    // top face.
    const bool handled = (*ignite)(ref(p), engine::PointedThing::node(c.rock, c.rock + c.face));
    EXPECT_EQ(handled, c.handled);
    EXPECT_EQ(w.server().map().get_block(c.rock + up).name, c.handled ? kEternalFire : c.above);
    const bool violated = c.rock + up == protected_cell;
    ASSERT_EQ(w.server().interact().protection_violations().size(),
              violations + (violated ? 1 : 0));
    if (violated) {
      EXPECT_EQ(w.server().interact().protection_violations().back().pos, protected_cell);
    }
  }
}

TEST(Bedrock, TheCreativeHandDigsItAtOnceAndPutsOutTheEternalFireAbove) {
  testing::SurvivalWorld w(testing::with_standins({{"creative_mode", "true"}}));
  ASSERT_TRUE(w.ok());
  engine::Player& p = testing::join_on_floor(w);
  const engine::v3i pos{2, 1, 0};
  w.server().map().set_block(pos, engine::Node{kBedrock, 0, 0});
  w.server().map().set_block(pos + engine::v3i{0, 1, 0}, engine::Node{kEternalFire, 0, 0});
  const testing::DigOutcome dug = testing::dig_as_player(w, p, pos);
  ASSERT_TRUE(dug.started);
  EXPECT_EQ(dug.time, 0);
  ASSERT_TRUE(dug.dug);
  EXPECT_EQ(w.server().map().get_block(pos).name, "air");
  EXPECT_EQ(w.server().map().get_block(pos + engine::v3i{0, 1, 0}).name, "air");
  EXPECT_TRUE(testing::dropped_items(w, pos).empty());
  // Other blocks above stay.
  w.server().map().set_block(pos, engine::Node{kBedrock, 0, 0});
  // The destruct callback compares the name of the cell above with the eternal fire, so stone
  // there must survive the same dig.
  w.server().map().set_block(pos + engine::v3i{0, 1, 0}, engine::Node{"vkr_core:stone", 0, 0});
  ASSERT_TRUE(testing::dig_as_player(w, p, pos).dug);
  EXPECT_EQ(w.server().map().get_block(pos + engine::v3i{0, 1, 0}).name, "vkr_core:stone");
}

TEST(Bedrock, HelpTextTellsOfTheEternalFire) {
  testing::SurvivalWorld w;
  ASSERT_TRUE(w.ok());
  EXPECT_EQ(doc_items::kLongdesc.get(*w.server().registry().block(kBedrock)),
            "Bedrock is a very hard type of rock. It can not be broken, destroyed, collected or "
            "moved by normal means, "
            "unless in Creative Mode.\nIn the End dimension, starting a fire on this block will "
            "create an eternal fire.");
}

}  // namespace
}  // namespace survival
