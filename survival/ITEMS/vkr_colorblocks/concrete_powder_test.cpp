// Concrete powder as a player places it and as it meets water in the world.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "survival/ITEMS/vkr_colorblocks/colour_test_support.h"
#include "survival/ITEMS/vkr_colorblocks/vkr_colorblocks.h"
#include "survival/testing/standin_blocks.h"

namespace survival {
namespace {

using engine::v3i;

constexpr const char* kPowder = "vkr_colorblocks:concrete_powder_red";
constexpr const char* kConcrete = "vkr_colorblocks:concrete_red";
constexpr const char* kWater = "vkr_core:water_source";
constexpr const char* kStone = "vkr_core:stone";
constexpr const char* kPlainPowder = "test:plain_powder";

class ConcretePowder : public ::testing::Test {
 protected:
  void start(std::map<std::string, std::string> settings = {}) {
    testing::SurvivalWorldOptions o = colour_test::colour_world(std::move(settings));
    // A block of the powder group without a concrete to harden into.
    o.inserted.push_back(engine::testing::test_package("test_powder", [](engine::Server& s) {
      s.registry().register_block(
          engine::testing::test_block(std::string(":") + kPlainPowder, {{"concrete_powder", 1}}));
    }));
    w = std::make_unique<testing::SurvivalWorld>(o);
    ASSERT_TRUE(w->ok()) << w->server().start_error();
    p = &testing::join_on_floor(*w, "ana");
  }
  engine::Server& s() { return w->server(); }
  engine::Map& map() { return s().map(); }
  void set(v3i pos, const std::string& name, uint8_t state = 0) {
    map().set_block(pos, engine::Node{name, 0, state});
  }
  bool place(v3i under, v3i above, int count = 5) {
    p->set_wielded(engine::ItemStack(kPowder, count));
    return s().interact().secondary(*p, engine::PointedThing::node(under, above));
  }
  bool watery(v3i pos) {
    return s().registry().group_rating(map().get_block(pos).name, "water") != 0;
  }

  std::unique_ptr<testing::SurvivalWorld> w;
  engine::Player* p = nullptr;
};

// Placed against a block whose front cell holds water, the concrete goes down at once and
// the stack still holds the powder: one fewer, or as many in creative mode.
TEST_F(ConcretePowder, PlacedAgainstWaterIsConcrete) {
  struct Case {
    const char* creative;
    int left;
  } cases[] = {{"false", 4}, {"true", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.creative);
    start({{"creative_mode", c.creative}});
    const v3i wall{3, 1, 0}, front{2, 1, 0};
    set(wall, kStone);
    set(front, kWater);
    ASSERT_TRUE(place(wall, front));
    EXPECT_EQ(map().get_block(front).name, kConcrete);
    EXPECT_EQ(p->wielded(), engine::ItemStack(kPowder, c.left));
  }
}

TEST_F(ConcretePowder, PlacedAwayFromWaterIsPowderAndFalls) {
  start();
  // On the floor it stays.
  ASSERT_TRUE(place({2, 0, 2}, {2, 1, 2}));
  EXPECT_EQ(map().get_block({2, 1, 2}).name, kPowder);
  EXPECT_EQ(p->wielded(), engine::ItemStack(kPowder, 4));
  // Against the side of a block over a gap it falls.
  set({-3, 3, 0}, kStone);
  ASSERT_TRUE(place({-3, 3, 0}, {-2, 3, 0}));
  EXPECT_NE(map().get_block({-2, 3, 0}).name, kPowder);
  w->step_seconds(3);
  EXPECT_EQ(map().get_block({-2, 1, 0}).name, kPowder);
  // The last item goes down as concrete too and leaves the slot empty.
  set({3, 1, -3}, kStone);
  set({2, 1, -3}, kWater);
  ASSERT_TRUE(place({3, 1, -3}, {2, 1, -3}, 1));
  EXPECT_EQ(map().get_block({2, 1, -3}).name, kConcrete);
  EXPECT_TRUE(p->wielded().is_empty());
}

TEST_F(ConcretePowder, ARightClickHandlerTakesTheClick) {
  start();
  set({2, 1, 2}, testing::kClickable);
  set({1, 1, 2}, kWater);
  ASSERT_TRUE(place({2, 1, 2}, {1, 1, 2}));
  EXPECT_EQ(p->wielded(), engine::ItemStack("vkr_core:stick"));
  EXPECT_EQ(map().get_block({1, 1, 2}).name, kWater);
  // Sneaking, the powder is placed.
  engine::Controls sneaking;
  sneaking.sneak = true;
  p->set_controls(sneaking);
  ASSERT_TRUE(place({2, 1, 2}, {1, 1, 2}));
  EXPECT_EQ(map().get_block({1, 1, 2}).name, kConcrete);
  EXPECT_EQ(p->wielded(), engine::ItemStack(kPowder, 4));
}

// Powder on the floor at P hardens within about a second when water lies among its 26
// neighbours, keeping its state byte; flowing water counts as well as sources, and river
// water as water.
TEST_F(ConcretePowder, HardensBesideAnyWater) {
  const v3i at{0, 1, 4};
  struct Case {
    const char* what;
    const char* source;
    v3i water;  // where the source is set, from P (below P: into the floor, where it stays)
    const char* beside;  // what lies at P + (1, 0, 0) when it hardens ("" not checked)
    double seconds;
  } cases[] = {
      {"source beside a face", kWater, {1, 0, 0}, kWater, 1.1},
      {"source at an edge", kWater, {1, -1, 0}, "", 1.1},
      {"source at a corner", kWater, {1, -1, 1}, "", 1.1},
      {"flowing water", kWater, {3, 0, 0}, "vkr_core:water_flowing", 3.1},
      {"river water",
       "vkrx_core:river_water_source",
       {1, 0, 0},
       "vkrx_core:river_water_source",
       1.1},
      {"flowing river water",
       "vkrx_core:river_water_source",
       {3, 0, 0},
       "vkrx_core:river_water_flowing",
       3.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start();
    set(at, kPowder, 5);
    set(at + c.water, c.source);
    // Only diagonal water: none of the six face neighbours ever holds water.
    bool face_water = false;
    for (int step = 0; step * 0.1 < c.seconds; ++step) {
      w->step_seconds(0.1);
      for (const v3i d :
           {v3i{1, 0, 0}, v3i{-1, 0, 0}, v3i{0, 1, 0}, v3i{0, -1, 0}, v3i{0, 0, 1}, v3i{0, 0, -1}})
        face_water = face_water || watery(at + d);
      if (map().get_block(at).name != kPowder) break;
    }
    EXPECT_EQ(map().get_block(at), (engine::Node{kConcrete, map().get_block(at).light, 5}));
    if (*c.beside) {
      EXPECT_EQ(map().get_block(at + v3i{1, 0, 0}).name, c.beside);
    } else {
      EXPECT_FALSE(face_water);
    }
  }
}

TEST_F(ConcretePowder, StaysPowderWithoutWaterOrWithoutAConcrete) {
  start();
  const v3i at{0, 1, 4}, walled{0, 1, -4};
  // Water two cells away (in the floor, where it stays) is no neighbour.
  set(at, kPowder);
  set(at + v3i{2, -1, 0}, kWater);
  // A block of the group without the field stays what it is beside water.
  set(walled, kPlainPowder, 3);
  set(walled + v3i{-1, -1, 0}, kWater);
  w->step_seconds(3);
  EXPECT_EQ(map().get_block(at).name, kPowder);
  EXPECT_EQ(map().get_block(walled),
            (engine::Node{kPlainPowder, map().get_block(walled).light, 3}));
}

}  // namespace
}  // namespace survival
