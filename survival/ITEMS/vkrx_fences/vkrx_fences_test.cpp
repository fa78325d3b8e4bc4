/*
 * Starts whole survival worlds to check the extra fences from both sides. With the full game, the
 * registered blocks must carry the hardness and blast resistance of the Nether blocks, and the
 * supplemental names must resolve to the new ones. With the Nether package left out, the start
 * itself must fail with an error that names the cause.
 */
#include "survival/ITEMS/vkrx_fences/vkrx_fences.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup.h"
#include "survival/game.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

TEST(ExtraFences, TakeTheNetherBlocksStrengthAndResolveOlderNames) {
  testing::SurvivalWorld w;
  ASSERT_TRUE(w.ok()) << w.server().start_error();
  const engine::Registry& reg = w.server().registry();
  for (const char* block :
       {"vkrx_fences:red_nether_brick_fence", "vkrx_fences:red_nether_brick_fence_gate",
        "vkrx_fences:nether_brick_fence_gate_open"}) {
    // Stops the test on a missing block, because the field reads below dereference the pointer.
    const engine::NodeDef* def = reg.block(block);
    ASSERT_TRUE(def) << block;
    EXPECT_EQ(vkr_autogroup::kHardness.get(*def), 2) << block;
    EXPECT_EQ(vkr_autogroup::kBlastResistance.get(*def), 30) << block;
  }
  for (const char* id :
       {"red_nether_brick_fence", "red_nether_brick_fence_gate", "red_nether_brick_fence_gate_open",
        "nether_brick_fence_gate", "nether_brick_fence_gate_open"})
    EXPECT_EQ(reg.resolve_alias(std::string("vkr_supplemental:") + id),
              std::string("vkrx_fences:") + id);
}

TEST(ExtraFences, StopTheStartWithoutTheNetherBlocks) {
  // The game up to the extra fences, without the Nether package.
  Game game;
  std::vector<engine::PackageSpec> packages;
  // Filters the package list that ends at vkrx_fences; vkr_portals is dropped together with
  // vkr_nether.
  for (engine::PackageSpec& spec : game.packages(Game::default_root(), "vkrx_fences"))
    if (spec.name != "vkr_nether" && spec.name != "vkr_portals") packages.push_back(spec);
  engine::testing::TestWorldOptions o;
  o.packages = packages;
  o.game = "survival";
  engine::testing::TestWorld world(o);
  EXPECT_FALSE(world.ok());
  // The colon matters: it matches a block name such as vkr_nether:red_nether_brick, as thrown by
  // the strength lookup.
  EXPECT_NE(world->start_error().find("vkr_nether:"), std::string::npos) << world->start_error();
}

}  // namespace
}  // namespace survival
