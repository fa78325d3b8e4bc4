/*
 * Checks when using a shovel on a grass block makes a grass path, and when it must leave the block
 * alone. The table test builds a new world for each case, so the sound log, the violation list and
 * the tool's wear start fresh and can be compared with exact values. A shovel's use runs from
 * interact().secondary into use_tool_on_block, which goes through the block's own right-click
 * handler, the target check, protection, wear, sound and swap, in that order. The other tests
 * cover unsuitable blocks and items, and who goes first when the block has its own handler.
 */
#include <gtest/gtest.h>

#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/testing/dig_session.h"
#include "survival/testing/standin_blocks.h"

namespace survival {
namespace {

constexpr const char* kGrass = "vkr_core:dirt_with_grass";
constexpr const char* kPath = "vkr_core:grass_path";

enum class Face { Top, Side, Bottom };

struct Case {
  const char* what;
  const char* tool;
  Face face;
  const char* above;  // the block above the grass block
  bool creative;
  bool protect;
  bool changes;
  // Wear on a new tool after one use, as wear_of computes it: 1093 fits 60 uses, since 65535 / 60
  // = 1092.25 is rounded up. It stays 0 when the use is refused before the wear step, or in
  // creative mode, which skips that step.
  int wear;
};

// The face is encoded only by the cell in front of it: for pos {2, 1, 0}, Side gives above {1, 1,
// 0} and Bottom gives {2, 0, 0}. The handler refuses the latter because above.y is less than
// under.y.
engine::PointedThing pointed_at(engine::v3i pos, Face face) {
  const engine::v3i front = face == Face::Top    ? engine::v3i{0, 1, 0}
                            : face == Face::Side ? engine::v3i{-1, 0, 0}
                                                 : engine::v3i{0, -1, 0};
  return engine::PointedThing::node(pos, pos + front);
}

// Counts over the whole log of the server, so an exact count needs a world in which no earlier use
// has played the sound.
int footsteps(engine::Server& s) {
  int n = 0;
  for (const engine::SoundEvent& e : s.screens().sound_log().items())
    if (e.spec.name == "default_grass_footstep") ++n;
  return n;
}

TEST(GrassPath, AShovelTurnsAGrassBlockWithAirAboveIntoAGrassPath) {
  const Case cases[] = {
      {"top, wooden shovel", "vkr_tools:shovel_wood", Face::Top, "air", false, false, true, 1093},
      {"side, diamond shovel", "vkr_tools:shovel_diamond", Face::Side, "air", false, false, true,
       42},
      {"top, golden shovel", "vkr_tools:shovel_gold", Face::Top, "air", false, false, true, 1986},
      {"bottom face", "vkr_tools:shovel_iron", Face::Bottom, "air", false, false, false, 0},
      {"stone above", "vkr_tools:shovel_iron", Face::Top, "vkr_core:stone", false, false, false, 0},
      {"creative mode: no wear", "vkr_tools:shovel_stone", Face::Top, "air", true, false, true, 0},
      {"protected", "vkr_tools:shovel_stone", Face::Top, "air", false, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::SurvivalWorld w(
        testing::with_standins({{"creative_mode", c.creative ? "true" : "false"}}));
    ASSERT_TRUE(w.ok());
    engine::Server& s = w.server();
    engine::Player& p = testing::join_on_floor(w);
    const engine::v3i pos{2, 1, 0};
    // Capturing c by reference is fine here because the world that holds the check is destroyed at
    // the end of the same iteration.
    s.interact().set_protection_check([&c, pos](engine::v3i at, const std::string& name) {
      return c.protect && at == pos && name == "ana";
    });
    s.map().set_block(pos, engine::Node{kGrass, 0, 0});
    s.map().set_block(pos + engine::v3i{0, 1, 0}, engine::Node{c.above, 0, 0});
    testing::wield(p, engine::ItemStack(c.tool));
    ASSERT_TRUE(s.interact().secondary(p, pointed_at(pos, c.face)));
    EXPECT_EQ(s.map().get_block(pos).name, c.changes ? kPath : kGrass);
    EXPECT_EQ(p.wielded().get_name(), c.tool);
    EXPECT_EQ(p.wielded().get_wear(), c.wear);
    EXPECT_EQ(footsteps(s), c.changes ? 1 : 0);
    if (c.changes) {
      const engine::SoundEvent& sound = s.screens().sound_log().items().back();
      EXPECT_EQ(sound.spec.gain, 1.0);
      // The sound comes from the cell above the grass block whichever face was used: a side use at
      // {2, 1, 0} points to {1, 1, 0} but sounds at {2, 2, 0}.
      EXPECT_EQ(sound.pos, engine::v3f(pos + engine::v3i{0, 1, 0}));
    }
    // A refused use must be recorded exactly once. The "protected" row also shows that the
    // placer's name reaches the check, as only "ana" is refused.
    EXPECT_EQ(s.interact().protection_violations().size(), c.protect ? 1u : 0u);
  }
}

TEST(GrassPath, OtherBlocksAndOtherItemsStayAsTheyAre) {
  testing::SurvivalWorld w(testing::with_standins());
  ASSERT_TRUE(w.ok());
  engine::Server& s = w.server();
  engine::Player& p = testing::join_on_floor(w);
  const engine::v3i pos{2, 1, 0};
  s.map().set_block(pos, engine::Node{"vkr_core:stone", 0, 0});
  testing::wield(p, engine::ItemStack("vkr_tools:shovel_iron"));
  ASSERT_TRUE(s.interact().secondary(p, pointed_at(pos, Face::Top)));
  EXPECT_EQ(s.map().get_block(pos).name, "vkr_core:stone");
  // Comparing whole stacks shows that a refused target costs no wear either.
  EXPECT_EQ(p.wielded(), engine::ItemStack("vkr_tools:shovel_iron"));
  // A pickaxe has no such use.
  s.map().set_block(pos, engine::Node{kGrass, 0, 0});
  testing::wield(p, engine::ItemStack("vkr_tools:pick_iron"));
  ASSERT_TRUE(s.interact().secondary(p, pointed_at(pos, Face::Top)));
  EXPECT_EQ(s.map().get_block(pos).name, kGrass);
}

TEST(GrassPath, TheRightClickHandlerOfTheBlockGoesFirstUnlessThePlayerSneaks) {
  testing::SurvivalWorld w(testing::with_standins());
  ASSERT_TRUE(w.ok());
  engine::Server& s = w.server();
  engine::Player& p = testing::join_on_floor(w);
  const engine::v3i pos{2, 1, 0};
  // This block must also rate 1 in the group `grass_block`, or the sneaking half of the test could
  // not turn it into a path.
  s.map().set_block(pos, engine::Node{testing::kClickable, 0, 0});
  testing::wield(p, engine::ItemStack("vkr_tools:shovel_iron"));
  ASSERT_TRUE(s.interact().secondary(p, pointed_at(pos, Face::Top)));
  EXPECT_EQ(p.wielded(), engine::ItemStack("vkr_core:stick"));  // the handler's answer
  EXPECT_EQ(s.map().get_block(pos).name, testing::kClickable);
  // Sneaking skips the handler and makes the grass path.
  testing::wield(p, engine::ItemStack("vkr_tools:shovel_iron"));
  // The shovel has to be wielded again before this, as the handler's stick replaced it in the
  // first half.
  engine::Controls sneak;
  sneak.sneak = true;
  p.set_controls(sneak);
  ASSERT_TRUE(s.interact().secondary(p, pointed_at(pos, Face::Top)));
  EXPECT_EQ(s.map().get_block(pos).name, kPath);
  EXPECT_EQ(p.wielded().get_wear(), 262);
}

}  // namespace
}  // namespace survival
