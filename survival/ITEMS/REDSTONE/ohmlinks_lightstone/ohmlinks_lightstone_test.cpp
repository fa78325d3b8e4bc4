#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/server/server.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"
#include "survival/ITEMS/REDSTONE/ohmlinks_lightstone/ohmlinks_lightstone.h"
#include "survival/testing/signal_scene.h"

namespace survival {
namespace {

using engine::v3i;
using namespace ohmlinks_lightstone;

using Lamp = testing::SignalScene;

TEST_F(Lamp, LightsInTheQueueRunAfterItIsPoweredWhileAnyNeighbourPowersIt) {
  const v3i l = kBase;
  set(l, kLampOff);
  lever(l + kX);
  lever(l - kX);
  flip(l + kX);
  w->world().step();  // the lever's turn-on runs and queues the lamp's activation
  EXPECT_EQ(at(l), kLampOff);
  w->world().step();
  EXPECT_EQ(at(l), kLampOn);
  EXPECT_EQ(s().registry().block(kLampOn)->light_source, 14);

  flip(l - kX);
  flip(l + kX);  // one lever still powers it
  w->world().step(4);
  EXPECT_EQ(at(l), kLampOn);
  flip(l - kX);
  EXPECT_TRUE(step_until(l, kLampOff, 0.2));

  EXPECT_EQ(s().interact().drops_for({kLampOn, 0, 0}, ""), (std::vector<std::string>{kLampOff}));
}

TEST_F(Lamp, ALitLampStaysAnOpaqueBlockThatCarriesPower) {
  const v3i l = kBase;
  set(l, kLampOff);
  set(l + kY + kX, "ohmlinks_torch:redstoneblock");
  place(l + kY, "ohmlinks:wire_00000000_off");  // powered by the block beside it
  ASSERT_TRUE(step_until(l, kLampOn, 0.2));
  EXPECT_EQ(s().registry().group_rating(kLampOn, "opaque"), 1);
  // A lamp placed beside the lit one is powered through it by the wire on top.
  place(l + kZ, kLampOff);
  EXPECT_TRUE(step_until(l + kZ, kLampOn, 0.2));
}

TEST_F(Lamp, GlowstoneAndFourRedstoneMakeALamp) {
  const engine::ItemStack dust("ohmlinks:redstone"), none;
  const std::vector<engine::ItemStack> grid = {
      none, dust, none, dust, engine::ItemStack("vkr_nether:glowstone"), dust, none, dust, none};
  EXPECT_EQ(
      s().crafting().craft_result(engine::CraftMethod::Normal, 3, grid).first.item.to_string(),
      kLampOff);
}

}  // namespace
}  // namespace survival
