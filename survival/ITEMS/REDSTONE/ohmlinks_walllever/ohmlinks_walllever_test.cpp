/*
 * Runs the lever through a small survival world: the facing it is placed with, the flip and the
 * power it gives, the blocks that can hold it, and its drop when the support goes. A new world is
 * built for each test, with one player joined and the extra blocks registered first. Placing and
 * flipping both go through the server's secondary interaction, as a player's click would, and the
 * results are read back from the map, the wielded stack, the sound log and the signal core.
 */
#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"
#include "engine/world/support.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"
#include "survival/ITEMS/REDSTONE/ohmlinks_walllever/ohmlinks_walllever.h"
#include "survival/testing/standin_blocks.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using engine::Node;
using engine::v3i;

constexpr const char* kOff = "ohmlinks_walllever:wall_lever_off";
constexpr const char* kOn = "ohmlinks_walllever:wall_lever_on";
const v3i kBase{4, 24, 8};
const v3i kX{1, 0, 0}, kY{0, 1, 0}, kZ{0, 0, 1};

// A player floating beside a scene in the air, with a lamp-like block and a glass-like
// block (not opaque) besides the game's own.
class Lever : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::SurvivalWorldOptions options = testing::up_to("vkr_autogroup");
    // The extra packages go in ahead of vkr_autogroup, so their blocks are already registered when
    // that package loads.
    options.insert_before = "vkr_autogroup";
    options.inserted.push_back(testing::standin_package());
    options.inserted.push_back(engine::testing::test_package("test_blocks", [](engine::Server& s) {
      // The leading colon is not part of the final name: the tests place this block as test:glass.
      engine::NodeDef glass = engine::testing::test_block(":test:glass", {{"handy", 1}});
      glass.carries_light = true;
      glass.sunlight_passes = true;
      s.registry().register_block(glass);
      engine::NodeDef grass = engine::testing::test_block(":test:tall_grass", {{"handy", 1}});
      // Being replaceable makes the place handler look one step further for the support.
      grass.replaceable = true;
      grass.blocks_movement = false;
      s.registry().register_block(grass);
    }));
    w = std::make_unique<testing::SurvivalWorld>(options);
    // A failed fatal assertion in SetUp makes gtest skip the test body, so no test runs on a world
    // that did not start.
    ASSERT_TRUE(w->ok()) << w->server().start_error();
    w->world().activate_area(kBase - v3i{16, 16, 16}, kBase + v3i{16, 16, 16});
    p = &w->join("singleplayer", {static_cast<float>(kBase.x) - 1.0f,
                                  static_cast<float>(kBase.y) + 0.5f, static_cast<float>(kBase.z)});
  }
  engine::Server& s() { return w->server(); }
  void set(v3i at, const char* name, uint8_t state = 0) {
    s().map().set_block(at, {name, 0, state});
  }
  std::string at(v3i pos) { return s().map().get_block(pos).name; }
  // The player points at the face of `under` toward `above` holding levers.
  bool place(v3i under, v3i above, double yaw = 0, bool sneaking = false) {
    p->set_yaw(yaw);
    engine::Controls c = p->controls();
    c.sneak = sneaking;
    p->set_controls(c);
    // The stack is refilled to five on each call, so a count of 4 afterwards means a lever was
    // placed and 5 means it was refused.
    p->set_wielded(engine::ItemStack(kOff, 5));
    return s().interact().secondary(*p, engine::PointedThing::node(under, above));
  }
  // Counts over the whole log and does not clear it, so a second flip is expected to bring the
  // total to 2.
  size_t sounds(const std::string& name) {
    size_t n = 0;
    for (const engine::SoundEvent& e : s().screens().sound_log().items())
      if (e.spec.name == name) ++n;
    return n;
  }

  std::unique_ptr<testing::SurvivalWorld> w;
  engine::Player* p = nullptr;
};

// Checks the function on its own first, then one real placement, to show that the placer's yaw and
// the step toward the support reach it.
TEST_F(Lever, FacingFollowsTheSupportAndTheLook) {
  constexpr double pi = std::numbers::pi;
  struct Case {
    const char* what;
    v3i toward;  // the step toward the support
    double yaw;
    uint8_t facing;
  };
  const Case cases[] = {
      {"floor, looking along x", {0, -1, 0}, pi / 2, 13},
      {"floor, looking along -x", {0, -1, 0}, 3 * pi / 2, 13},
      {"floor, looking along z", {0, -1, 0}, 0, 10},
      {"floor, at exactly a quarter of pi", {0, -1, 0}, pi / 4, 10},
      {"ceiling, looking along x", {0, 1, 0}, pi / 2, 15},
      {"ceiling, looking along z", {0, 1, 0}, pi, 8},
      {"wall toward +x", {1, 0, 0}, 0, 1},
      {"wall toward -z", {0, 0, -1}, 0, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(lever_facing(c.toward, c.yaw), c.facing) << c.what;

  set(kBase, "vkr_core:stone");
  ASSERT_TRUE(place(kBase, kBase + kY, pi / 2));
  // The expected light is read from the map itself, so the comparison really tests only the name
  // and the state byte.
  EXPECT_EQ(s().map().get_block(kBase + kY),
            (Node{kOff, s().map().get_block(kBase + kY).light, 13}));
  EXPECT_EQ(p->wielded().get_count(), 4);
}

TEST_F(Lever, AnyPlayerFlipsItAndItStronglyPowersItsSupport) {
  Ohmlink& o = *w->game().ohmlink;
  const v3i stone = kBase, lever = kBase + kY;
  set(stone, "vkr_core:stone");
  ASSERT_TRUE(place(stone, lever));
  w->step_seconds(4.05);
  engine::Player& other =
      w->join("other", {static_cast<float>(kBase.x) + 2.0f, static_cast<float>(kBase.y) + 1.5f,
                        static_cast<float>(kBase.z)});
  // With an empty hand the click can flip the lever but has nothing to place.
  other.set_wielded(engine::ItemStack());
  ASSERT_TRUE(s().interact().secondary(other, engine::PointedThing::node(lever, lever + kY)));
  EXPECT_EQ(at(lever), kOn);
  EXPECT_EQ(sounds("ohmlinks_lever"), 1u);
  Ohmlink::Powered powered = o.is_powered(stone);
  // The lever must be the stone's only source, and spread must be set, which is how strong power
  // shows here.
  EXPECT_EQ(powered.sources, (std::vector<v3i>{lever}));
  EXPECT_TRUE(powered.spread);
  ASSERT_TRUE(s().interact().secondary(other, engine::PointedThing::node(lever, lever + kY)));
  EXPECT_EQ(at(lever), kOff);
  EXPECT_EQ(sounds("ohmlinks_lever"), 2u);
}

TEST_F(Lever, OnlyASolidOpaqueFullBlockHoldsIt) {
  struct Case {
    const char* support;
    bool placed;
  };
  const Case cases[] = {{"test:glass", false}, {"vkr_core:stone", true}};
  int x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.support);
    const v3i support = kBase + v3i{x, 0, 0};
    // Steps of two leave an empty column between the supports, so one case cannot touch the next.
    x += 2;
    set(support, c.support);
    // The result is not asserted because one case is meant to be refused; the map and the stack
    // count decide.
    place(support, support + kY);
    EXPECT_EQ(at(support + kY), c.placed ? kOff : "air");
    EXPECT_EQ(p->wielded().get_count(), c.placed ? 4 : 5);
  }

  // Pointed at tall grass on stone: the lever takes the grass's cell.
  const v3i stone = kBase + v3i{0, 0, 2}, grass = stone + kY;
  set(stone, "vkr_core:stone");
  set(grass, "test:tall_grass");
  // The step is (0,-1,0), so the stone below the grass is the support, and yaw 0 then gives state
  // 10.
  ASSERT_TRUE(place(grass, grass + kY));
  EXPECT_EQ(at(grass), kOff);
  EXPECT_EQ(s().map().get_block(grass).state, 10);

  // A block with a right-click handler is used unless the player sneaks.
  const v3i clickable = kBase + v3i{0, 0, -2};
  set(clickable, testing::kClickable);
  // The click counts as handled although no lever appears, because the block's own handler took
  // it.
  ASSERT_TRUE(place(clickable, clickable + kY));
  EXPECT_EQ(at(clickable + kY), "air");
  ASSERT_TRUE(place(clickable, clickable + kY, 0, true));
  EXPECT_EQ(at(clickable + kY), kOff);
}

TEST_F(Lever, ALeverWhoseSupportIsNoLongerSolidDrops) {
  const v3i stone = kBase, lever = kBase + kY;
  set(stone, "vkr_core:stone");
  ASSERT_TRUE(place(stone, lever));
  set(stone, "test:tall_grass");
  // The check is run directly on the lever's cell once tall grass has replaced the stone.
  s().support().check_single_support(lever);
  EXPECT_EQ(at(lever), "air");
}

}  // namespace
}  // namespace survival
