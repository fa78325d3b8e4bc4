/*
 * Compares nether lava with the ordinary lava it is copied from, first as registered definitions
 * and then as liquid on the map. The definition test reads the registry without placing blocks;
 * the others place sources and let time pass or run one rule directly. Together they pin what the
 * copy changes, which is range, liquid names and help fields, and what it must keep, such as
 * groups, light, damage and cooling.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_core/vkr_core.h"
#include "survival/ITEMS/vkr_nether/vkr_nether.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

TEST(NetherLava, IsTheOrdinaryLavaWithALongerFlowAndNoHelpEntryOfItsOwn) {
  testing::SurvivalWorld w(testing::up_to("vkr_nether"));
  ASSERT_TRUE(w.ok());
  const engine::Registry& reg = w.server().registry();
  const engine::NodeDef& lava = *reg.block(kLavaSource);
  for (const char* name : {vkr_nether::kNetherLavaSource, vkr_nether::kNetherLavaFlowing}) {
    SCOPED_TRACE(name);
    const engine::NodeDef& def = *reg.block(name);
    EXPECT_EQ(def.liquid.range, 7);
    EXPECT_EQ(def.liquid.source, vkr_nether::kNetherLavaSource);
    EXPECT_EQ(def.liquid.flowing, vkr_nether::kNetherLavaFlowing);
    // The groups are not set by the nether code; they arrive with the copy, and the cooling and
    // flow behaviour may depend on them.
    EXPECT_EQ(def.group("lava"), 3);
    EXPECT_EQ(def.group("liquid"), 2);
    EXPECT_EQ(def.light_source, lava.light_source);
    EXPECT_EQ(def.damage_per_second, lava.damage_per_second);
    // The fallback passed is true, so this holds only if false was really stored on the block.
    EXPECT_FALSE(doc_items::kCreateEntry.get(def, true));
    EXPECT_FALSE(doc_items::kLongdesc.has(def));
    EXPECT_FALSE(doc_items::kEntryName.has(def));
    const auto aliases = vkr_nether::help_aliases();
    // Both nether blocks, the flowing one too, must be paired with the ordinary source, whose help
    // entry they share.
    EXPECT_NE(std::find_if(aliases.begin(), aliases.end(),
                           [&](const auto& a) {
                             return std::string(a.first) == kLavaSource &&
                                    std::string(a.second) == name;
                           }),
              aliases.end());
  }
  EXPECT_EQ(reg.block(vkr_nether::kNetherLavaSource)->description, "Nether Lava Source");
  EXPECT_EQ(reg.block(vkr_nether::kNetherLavaFlowing)->description, "Flowing Nether Lava");
  // The ordinary lava keeps its own.
  EXPECT_EQ(lava.liquid.range, 3);
  EXPECT_TRUE(doc_items::kLongdesc.has(lava));
}

// A source on open flat ground: the last flowing cell lies `range` cells away.
TEST(NetherLava, FlowsSevenCellsWhereOrdinaryLavaFlowsThree) {
  testing::SurvivalWorld w(testing::with_standins());
  ASSERT_TRUE(w.ok());
  engine::Server& s = w.server();
  struct Case {
    const char* source;
    engine::v3i pos;
    int range;
  };
  const Case cases[] = {
      {vkr_nether::kNetherLavaSource, {0, 1, 0}, 7},
      {kLavaSource, {0, 1, 24}, 3},
  };
  // One active area covers both platforms. They span z from -10 to 10 and from 14 to 34, so the
  // two flows, 7 and 3 cells long, cannot meet.
  w.world().activate_area({-12, -2, -12}, {12, 4, 36});
  for (const Case& c : cases) {
    for (int x = -10; x <= 10; ++x)
      for (int z = -10; z <= 10; ++z)
        s.map().set_block(c.pos + engine::v3i{x, -1, z}, engine::Node{"vkr_core:stone", 0, 0});
    s.map().set_block(c.pos, engine::Node{c.source, 0, 0});
  }
  // Both flows must have come to rest by now, or the checks on the last cell would read a
  // half-spread liquid.
  w.step_seconds(80, 0.5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    for (int d = 1; d <= c.range; ++d)
      EXPECT_NE(s.map().get_block(c.pos + engine::v3i{d, 0, 0}).name, "air") << d;
    // For nether lava this is x = 8 and for ordinary lava x = 4, the first cells that must stay
    // dry.
    EXPECT_EQ(s.map().get_block(c.pos + engine::v3i{c.range + 1, 0, 0}).name, "air");
  }
  EXPECT_EQ(s.map().get_block({7, 1, 0}).name, vkr_nether::kNetherLavaFlowing);
}

TEST(NetherLava, CoolsWithWaterAsOrdinaryLavaDoes) {
  testing::SurvivalWorld w(testing::with_standins());
  ASSERT_TRUE(w.ok());
  engine::Server& s = w.server();
  w.world().activate_area({-4, -2, -4}, {4, 4, 4});
  const engine::v3i lava{0, 1, 0};
  s.map().set_block(lava, engine::Node{vkr_nether::kNetherLavaSource, 0, 0});
  s.map().set_block(lava + engine::v3i{1, 0, 0}, engine::Node{kWaterSource, 0, 0});
  // Runs the rule on this one cell directly, so the test depends on neither its interval nor its
  // chance.
  ASSERT_TRUE(s.rules().run_rule_now("Lava cooling", lava));
  EXPECT_EQ(s.map().get_block(lava).name, "vkr_core:obsidian");
}

}  // namespace
}  // namespace survival
