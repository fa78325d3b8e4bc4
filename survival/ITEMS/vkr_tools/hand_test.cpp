/*
 * Checks the tool profile that register_hand builds, then digs and points with it as a player.
 * Creative mode is decided when the world loads, so each mode needs a world of its own, made with
 * the `creative_mode` setting. The survival test compares the hand with the autogroup's digging
 * times, the creative test checks which blocks go at once, and the last test compares the reach of
 * both modes on the same distant block.
 */
#include <gtest/gtest.h>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/dig_params.h"
#include "engine/players/interact.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

// The hand is registered as ":" but looked up by the empty name. The result is dereferenced
// without a null check, so callers first assert that the world loaded.
const engine::ItemDef& hand(testing::SurvivalWorld& w) { return *w.server().registry().item(""); }

TEST(BareHand, SurvivalHandReachesFourAndDigsWithTheHandTimes) {
  testing::SurvivalWorld w(testing::with_standins());
  ASSERT_TRUE(w.ok());
  const engine::ItemDef& h = hand(w);
  EXPECT_EQ(h.kind, engine::ItemKind::None);
  EXPECT_EQ(h.range, 4);
  EXPECT_EQ(h.wield_image, "wieldhand.png");
  EXPECT_EQ(h.wield_scale, (engine::v3f{1, 1, 2}));
  ASSERT_TRUE(h.tool.has_value());
  EXPECT_EQ(h.tool->full_punch_time, 0.25);
  EXPECT_EQ(h.tool->drop_tier, 0);
  EXPECT_EQ(h.tool->damage.at("fleshy"), 1);
  // The survival hand has `handy_dig` and nothing else; the creative groups must not leak into it.
  ASSERT_EQ(h.tool->dig.size(), 1u);
  const engine::DigAbility& handy = h.tool->dig.at("handy_dig");
  // Zero uses means no wear: wear_of returns 0 before it would divide by the number of uses.
  EXPECT_EQ(handy.uses, 0);
  // The times are the digging-time list as it stands.
  const std::vector<double>& list = w.game().vkr_autogroup->digtimes.at("handy_dig");
  ASSERT_EQ(handy.times.size(), list.size());
  // The list counts from 0 but the ability's times count from 1, so list[0] must be found under
  // times key 1.
  for (size_t i = 0; i < list.size(); ++i)
    EXPECT_EQ(handy.times.at(static_cast<int>(i + 1)), list[i]);
  EXPECT_EQ(doc_items::kLongdesc.get(h),
            "You use your bare hand whenever you are not wielding any item. With your hand you can "
            "mine most blocks, "
            "but this is the slowest method and only the weakest blocks will yield their useful "
            "drop. The hand also "
            "deals minor damage by punching. Using the hand is often a last resort, as proper "
            "mining tools and weapons "
            "are much better.\nWhen you are wielding an item which is not a mining tool or a "
            "weapon, it will behave as "
            "if it were the hand when you start mining or punching.\nIn Creative Mode, the hand is "
            "able to break all "
            "blocks instantly.");
  // The grass block is `handy`: the hand digs it and gets its drop.
  engine::Player& p = testing::join_on_floor(w);
  const engine::v3i pos{2, 1, 0};
  w.server().map().set_block(pos, engine::Node{"vkr_core:dirt_with_grass", 0, 0});
  const testing::DigOutcome dug = testing::dig_as_player(w, p, pos);
  EXPECT_DOUBLE_EQ(dug.time, 0.9);  // hardness 0.6 with an eligible hand
  ASSERT_TRUE(dug.dug);
  // One stack is expected because digging in survival mode leaves the block's drop, unlike the
  // creative digs in the next test.
  EXPECT_EQ(testing::dropped_items(w, pos).size(), 1u);
}

TEST(BareHand, CreativeHandReachesTenAndDigsEveryDiggableBlockAtOnce) {
  testing::SurvivalWorld w(testing::with_standins({{"creative_mode", "true"}}));
  ASSERT_TRUE(w.ok());
  const engine::ItemDef& h = hand(w);
  EXPECT_EQ(h.range, 10);
  ASSERT_TRUE(h.tool.has_value());
  EXPECT_EQ(h.tool->dig.size(), 21u);  // the 20 generated dig groups and creative_breakable
  const engine::Registry& reg = w.server().registry();
  struct Case {
    const char* block;
    bool diggable;
  };
  // Bedrock and the barrier count as diggable here because the creative hand also has
  // `creative_breakable`. The last two blocks must match none of its abilities, which guards
  // against a profile that digs simply everything.
  const Case cases[] = {
      {"vkr_core:stone", true},           {"vkr_core:obsidian", true},
      {"vkr_core:bedrock", true},         {"vkr_core:barrier", true},
      {"vkr_core:dirt_with_grass", true}, {"vkr_core:realm_barrier", false},
      {"vkr_core:water_source", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    const engine::DigParams d = engine::dig_params(*reg.block(c.block), *h.tool);
    EXPECT_EQ(d.diggable, c.diggable);
    if (d.diggable) {
      // Time and wear are both exactly 0: the abilities of the creative hand are built with a time
      // of 0.0 or the creative times, and with 0 uses.
      EXPECT_EQ(d.time, 0);
      EXPECT_EQ(d.wear, 0);
    }
  }
  // As a player: the barrier goes with the first punch and drops nothing.
  engine::Player& p = testing::join_on_floor(w);
  const engine::v3i pos{2, 1, 0};
  // Both blocks use the same position in turn; this works because the first one must have become
  // air before the second is set.
  for (const char* block : {"vkr_core:barrier", "vkr_core:obsidian"}) {
    SCOPED_TRACE(block);
    w.server().map().set_block(pos, engine::Node{block, 0, 0});
    testing::look_at(p, engine::v3f(pos));
    // A single dig call is enough, with no waiting, since the digging time is 0.
    ASSERT_TRUE(w.server().interact().dig(p, pos));
    EXPECT_EQ(w.server().map().get_block(pos).name, "air");
    EXPECT_TRUE(testing::dropped_items(w, pos).empty());
  }
}

TEST(BareHand, ReachDecidesWhatThePlayerCanPoint) {
  for (const bool creative : {false, true}) {
    SCOPED_TRACE(creative);
    testing::SurvivalWorld w(
        testing::with_standins({{"creative_mode", creative ? "true" : "false"}}));
    ASSERT_TRUE(w.ok());
    engine::Player& p = testing::join_on_floor(w);
    const engine::v3i far{7, 1, 0};  // about 7.3 from the eye
    w.server().map().set_block(far, engine::Node{"vkr_core:stone", 0, 0});
    testing::look_at(p, engine::v3f(far));
    const engine::PointedThing pointed = w.server().interact().pointed_from_player(p);
    // The block lies between the two reaches, 4 < 7.3 < 10, so only the creative hand may point at
    // it. Changing either reach past 7.3 would break one of the two rounds.
    EXPECT_EQ(pointed.is_node(), creative);
  }
}

}  // namespace
}  // namespace survival
