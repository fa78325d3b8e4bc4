/*
 * Loads a world up to the layout package with chosen generator settings and compares the resulting
 * heights with worked-out numbers. The layouts covered are the one without settings, flat without
 * the classic switch, and classic superflat at several ground levels. The last test checks the
 * default stack sizes that the same package sets.
 */
#include "survival/CORE/vkr_init/vkr_init.h"

#include <gtest/gtest.h>

#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using testing::SurvivalWorld;
using testing::SurvivalWorldOptions;

// An empty map leaves the generator settings unset, which selects the normal layout.
SurvivalWorldOptions layout(std::map<std::string, std::string> settings) {
  SurvivalWorldOptions o;
  o.stop_after = "vkr_init";
  o.settings = std::move(settings);
  return o;
}

TEST(WorldLayout, NormalLayout) {
  SurvivalWorld w(layout({}));
  ASSERT_TRUE(w.ok());
  const VkrVars& v = *w.game().vkr_vars;
  EXPECT_EQ(v.mg_overworld_min, -62);
  EXPECT_EQ(v.mg_overworld_max, 31000);
  // The official height of 256 is counted from the bottom: -62 + 256 = 194.
  EXPECT_EQ(v.mg_overworld_max_official, 194);
  EXPECT_EQ(v.mg_bedrock_overworld_max, -58);
  EXPECT_EQ(v.mg_lava_overworld_max, -52);
  EXPECT_TRUE(v.mg_lava);
  EXPECT_TRUE(v.mg_bedrock_is_rough);
  EXPECT_EQ(v.mg_nether_max, -28939);
  EXPECT_EQ(v.mg_bedrock_nether_bottom_max, -29063);
  EXPECT_EQ(v.mg_bedrock_nether_top_min, -28943);
  EXPECT_EQ(v.mg_lava_nether_max, -29036);
  EXPECT_FALSE(v.mg_flat_nether_floor);
  EXPECT_FALSE(v.mg_flat_nether_ceiling);
  // The End's top lies 2000 below the overworld's bottom, and the barrier reaches from 11 below
  // that top up to it: -62 - 2000 = -2062, then -2062 - 11 = -2073.
  EXPECT_EQ(v.mg_end_max, -2062);
  EXPECT_EQ(v.mg_end_max_official, -26817);
  EXPECT_EQ(v.mg_end_platform_pos, (engine::v3i{100, -26999, 0}));
  EXPECT_EQ(v.mg_realm_barrier_overworld_end_min, -2073);
  EXPECT_EQ(v.mg_realm_barrier_overworld_end_max, -2062);
  EXPECT_EQ(v.gui_nonbg, v.gui_slots);
  EXPECT_EQ(v.inventory_header, v.gui_bg);
  EXPECT_EQ(v.gui_bg_img, "");
}

TEST(WorldLayout, FlatWithoutClassicSwitchKeepsTheNormalLayoutWithAFlatNetherBand) {
  SurvivalWorld w(layout({{"mg_name", "flat"}, {"vkr_superflat_classic", "false"}}));
  ASSERT_TRUE(w.ok());
  const VkrVars& v = *w.game().vkr_vars;
  EXPECT_EQ(v.mg_overworld_min, -62);
  // The band is measured from the Nether's lava limit of -29036: 4 up for the floor, 52 up for the
  // ceiling.
  EXPECT_EQ(v.mg_flat_nether_floor, -29032);
  EXPECT_EQ(v.mg_flat_nether_ceiling, -28984);
}

struct SuperflatCase {
  const char* ground;  // nullptr: unset
  int overworld_min, end_max, barrier_min;
};

TEST(WorldLayout, ClassicSuperflatFollowsTheGroundLevel) {
  // An unset level and one that is not a number both fall back to 8, so those rows match the
  // explicit 8: 8 - 3 = 5, 5 - 2000 = -1995, -1995 - 11 = -2006.
  const SuperflatCase cases[] = {{nullptr, 5, -1995, -2006},
                                 {"abc", 5, -1995, -2006},
                                 {"0", -3, -2003, -2014},
                                 {"8", 5, -1995, -2006}};
  for (const SuperflatCase& c : cases) {
    std::map<std::string, std::string> settings{{"mg_name", "flat"},
                                                {"vkr_superflat_classic", "true"}};
    if (c.ground) settings["mgflat_ground_level"] = c.ground;
    SurvivalWorld w(layout(settings));
    ASSERT_TRUE(w.ok());
    const VkrVars& v = *w.game().vkr_vars;
    SCOPED_TRACE(c.ground ? c.ground : "unset");
    EXPECT_EQ(v.mg_overworld_min, c.overworld_min);
    EXPECT_EQ(v.mg_end_max, c.end_max);
    EXPECT_EQ(v.mg_realm_barrier_overworld_end_min, c.barrier_min);
    EXPECT_EQ(v.mg_realm_barrier_overworld_end_max, c.end_max);
    EXPECT_FALSE(v.mg_lava);
    EXPECT_FALSE(v.mg_bedrock_is_rough);
    // The bedrock is a single layer in this layout, so its top equals the overworld's bottom.
    EXPECT_EQ(v.mg_bedrock_overworld_max, c.overworld_min);
    EXPECT_EQ(v.mg_lava_overworld_max, c.overworld_min);
    // The Nether, the End's bottom and the platform do not move.
    EXPECT_EQ(v.mg_nether_min, -29067);
    EXPECT_EQ(v.mg_end_min, -27073);
    EXPECT_EQ(v.mg_end_platform_pos, (engine::v3i{100, -26999, 0}));
    EXPECT_EQ(v.mg_lava_nether_max, -29065);
    EXPECT_EQ(v.mg_flat_nether_floor, -29063);
    EXPECT_EQ(v.mg_flat_nether_ceiling, -29015);
  }
}

TEST(WorldLayout, BlocksAndCraftItemsStackTo64ToolsStayAt1) {
  SurvivalWorld w(layout({}));
  ASSERT_TRUE(w.ok());
  engine::Registry& reg = w.server().registry();
  EXPECT_EQ(reg.default_stack_max(engine::ItemKind::Block), 64);
  EXPECT_EQ(reg.default_stack_max(engine::ItemKind::Craft), 64);
  // The package sets no default for tools, so they keep the registry's own value.
  EXPECT_EQ(reg.default_stack_max(engine::ItemKind::Tool), 1);
}

}  // namespace
}  // namespace survival
