// Sponges as a player places them at water, as water reaches them, and as the furnace
// dries them.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "survival/ITEMS/vkr_sponges/vkr_sponges.h"
#include "survival/ITEMS/vkrx_core/vkrx_core.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

using engine::v3i;
using namespace vkr_sponges;

constexpr const char* kWater = "vkr_core:water_source";
constexpr const char* kStone = "vkr_core:stone";
constexpr const char* kGrass = "vkr_flowers:tallgrass";

// The player stands at the origin; the sponge is placed against the west face of a stone
// block at (3, 1, 0), so it lands in (2, 1, 0) unless the pointed block is replaceable.
constexpr v3i kWall{3, 1, 0};
constexpr v3i kFront{2, 1, 0};

class Sponges : public ::testing::Test {
 protected:
  void start(std::map<std::string, std::string> settings = {},
             std::vector<std::string> without = {}) {
    testing::SurvivalWorldOptions o = testing::with_standins(std::move(settings));
    o.without = std::move(without);
    w = std::make_unique<testing::SurvivalWorld>(o);
    ASSERT_TRUE(w->ok()) << w->server().start_error();
    p = &testing::join_on_floor(*w, "ana");
  }
  engine::Server& s() { return w->server(); }
  engine::Map& map() { return s().map(); }
  std::string at(v3i pos) { return map().get_block(pos).name; }
  void set(v3i pos, const std::string& name) { map().set_block(pos, engine::Node{name, 0, 0}); }
  bool place(engine::PointedThing pointed, int count = 5) {
    p->set_wielded(engine::ItemStack(kSponge, count));
    return s().interact().secondary(*p, pointed);
  }

  std::unique_ptr<testing::SurvivalWorld> w;
  engine::Player* p = nullptr;
};

// What one placement finds and leaves.
struct PlaceCase {
  const char* name = "";
  std::vector<v3i> water = {};
  std::vector<v3i> blocks = {};                        // stone, set after the water
  std::function<bool(v3i, std::string)> protect = {};  // null: nothing protected
  bool creative = false;
  bool point_at_grass = false;  // tall grass in the front cell, pointed at from above
  const char* landed = "";      // the block in the front cell afterwards
  int left = 0;                 // sponges left in the stack
  std::vector<v3i> drained = {}, kept = {};
  bool violation = false;
};

TEST_F(Sponges, PlacingAtWaterDrainsTheCubeAroundTheCellTheSpongeLandsIn) {
  const PlaceCase cases[] = {
      {.name = "water in the front cell: the whole 7x7x7 cube, corners included",
       .water = {kFront, {5, 4, 3}, {-1, -2, -3}, {6, 1, 0}, {2, 1, 4}},
       .landed = kSpongeWet,
       .left = 4,
       .drained = {{5, 4, 3}, {-1, -2, -3}},
       .kept = {{6, 1, 0}, {2, 1, 4}}},
      {.name = "water among the 26 neighbours of the front cell",
       .water = {{1, 2, 1}, {-1, 1, 0}},
       .landed = kSpongeWet,
       .left = 4,
       .drained = {{1, 2, 1}, {-1, 1, 0}}},
      {.name = "water two cells away: a plain placement",
       .water = {{2, 1, 2}, {4, 1, 0}},
       .blocks = {kWall},
       .landed = kSponge,
       .left = 4,
       .kept = {{2, 1, 2}}},
      {.name = "creative mode keeps the stack",
       .water = {kFront},
       .creative = true,
       .landed = kSpongeWet,
       .left = 5},
      {.name = "a protected landing cell: nothing placed, nothing drained, nothing taken",
       .water = {{2, 2, 0}, {1, 1, 0}},
       .protect = [](v3i pos, const std::string& n) { return !n.empty() && pos == kFront; },
       .landed = "air",
       .left = 5,
       .kept = {{2, 2, 0}, {1, 1, 0}},
       .violation = true},
      {.name = "an occupied landing cell: nothing placed, nothing drained, nothing taken",
       .water = {{2, 2, 0}, {1, 1, 1}},
       .blocks = {kFront},
       .landed = kStone,
       .left = 5,
       .kept = {{2, 2, 0}, {1, 1, 1}}},
      {.name = "water in cells protected against the player stays",
       .water = {{2, 2, 0}, {2, 1, 2}, {3, 1, 3}},
       .protect = [](v3i pos, const std::string& n) { return !n.empty() && pos.z >= 2; },
       .landed = kSpongeWet,
       .left = 4,
       .drained = {{2, 2, 0}},
       .kept = {{2, 1, 2}, {3, 1, 3}}},
      // Pointed at from above, the tall grass is replaced: the sponge lands in the grass's
      // cell, and the cube centres there, not on the cell above it.
      {.name = "a replaceable pointed block",
       .water = {{3, 0, 0}, {2, -2, 0}, {2, 5, 0}},
       .point_at_grass = true,
       .landed = kSpongeWet,
       .left = 4,
       .drained = {{3, 0, 0}, {2, -2, 0}},
       .kept = {{2, 5, 0}}},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    start({{"creative_mode", c.creative ? "true" : "false"}});
    set(kWall, kStone);
    for (v3i pos : c.water) set(pos, kWater);
    for (v3i pos : c.blocks) set(pos, kStone);
    if (c.protect) s().interact().set_protection_check(c.protect);
    engine::PointedThing pointed = engine::PointedThing::node(kWall, kFront);
    if (c.point_at_grass) {
      set(kFront, kGrass);
      pointed = engine::PointedThing::node(kFront, kFront + v3i{0, 1, 0});
    }
    const size_t violations = s().interact().protection_violations().size();
    place(pointed);
    EXPECT_EQ(at(kFront), c.landed);
    EXPECT_EQ(p->wielded(), engine::ItemStack(kSponge, c.left));
    for (v3i pos : c.drained) EXPECT_EQ(at(pos), "air") << pos.x << "," << pos.y << "," << pos.z;
    for (v3i pos : c.kept) EXPECT_EQ(at(pos), kWater) << pos.x << "," << pos.y << "," << pos.z;
    EXPECT_EQ(s().interact().protection_violations().size() > violations, c.violation);
  }
}

// Eleven water cells in the cube around the front cell, one of them beside it.
std::vector<v3i> water_cells(int n) {
  std::vector<v3i> cells;
  for (int i = 0; i < n; ++i) cells.push_back({-1 + i % 7, 2 + i / 7, 1});
  return cells;
}

TEST_F(Sponges, MoreRiverWaterThanOtherWaterMakesARiverwaterloggedSponge) {
  struct Case {
    int river, plain;
    const char* wet;
  } cases[] = {{6, 5, kSpongeWetRiverWater}, {5, 5, kSpongeWet}, {5, 6, kSpongeWet}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.river) + " river, " + std::to_string(c.plain) + " plain");
    start();
    set(kWall, kStone);
    const std::vector<v3i> cells = water_cells(c.river + c.plain);
    for (size_t i = 0; i < cells.size(); ++i)
      set(cells[i], static_cast<int>(i) < c.river ? kRiverWaterSource : kWater);
    place(engine::PointedThing::node(kWall, kFront));
    EXPECT_EQ(at(kFront), c.wet);
    for (v3i pos : cells) EXPECT_EQ(at(pos), "air");
  }
}

TEST_F(Sponges, WithoutRiverWaterThereIsNoRiverwaterloggedSponge) {
  start({}, {"vkrx_core"});
  EXPECT_FALSE(s().registry().item(kSpongeWetRiverWater));
  EXPECT_TRUE(s().registry().block(kSpongeWet));
  set(kWall, kStone);
  for (v3i pos : water_cells(11)) set(pos, kWater);
  place(engine::PointedThing::node(kWall, kFront));
  EXPECT_EQ(at(kFront), kSpongeWet);
}

// A dry sponge that water reaches later drains the cube within the next second, whether or
// not the cells are protected (the rule acts for nobody).
TEST_F(Sponges, WaterReachingADrySpongeIsDrainedWithinASecond) {
  start();
  s().interact().set_protection_check([](v3i pos, const std::string&) { return pos.z >= 2; });
  set(kFront, kSponge);
  const v3i beside{3, 1, 1}, far_corner{5, 4, 3}, outside{2, 1, -4};
  w->step_seconds(1.1);
  EXPECT_EQ(at(kFront), kSponge) << "no water beside it yet";
  for (v3i pos : {beside, far_corner, outside}) set(pos, kWater);
  w->step_seconds(1.1);
  EXPECT_EQ(at(kFront), kSpongeWet);
  EXPECT_EQ(at(beside), "air");
  EXPECT_EQ(at(far_corner), "air");
  EXPECT_EQ(at(outside), kWater);
}

TEST_F(Sponges, TheFurnaceDriesBothWetSpongesInTenSeconds) {
  start();
  for (const char* wet : {kSpongeWet, kSpongeWetRiverWater}) {
    SCOPED_TRACE(wet);
    const auto [result, rest] =
        s().crafting().craft_result(engine::CraftMethod::Cooking, 1, {engine::ItemStack(wet)});
    EXPECT_EQ(result.item, engine::ItemStack(kSponge));
    EXPECT_EQ(result.time, 10);
  }
}

}  // namespace
}  // namespace survival
