#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"
#include "engine/world/support.h"
#include "survival/testing/dig_session.h"
#include "survival/testing/ground_scene.h"

namespace survival {
namespace {

constexpr const char* kLever = "test:lever";
constexpr const char* kHanging = "test:hanging";  // face-attached and attached below as well
constexpr const char* kWater = "test:water";
constexpr const char* kPlant = "test:plant";
const engine::v3i kStonePos{0, 30, 0};
// A lever with facing 1 hangs on the block at x + 1.
const engine::v3i kLeverPos = kStonePos + engine::v3i{-1, 0, 0};
constexpr uint8_t kFacingPlusX = 1;

// What the support check that ran before the face-attached rule saw at each position.
struct Seen {
  engine::v3i pos;
  std::string block;
};

class FaceAttached : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::SurvivalWorldOptions options;
    options.settings = {{"mg_name", "flat"}};
    // Loaded right before the package, so its check is the previous one.
    options.insert_before = "vkr_attached";
    options.inserted.push_back(testing::ground_biome_package("medium"));
    options.inserted.push_back(
        engine::testing::test_package("test_attached", [this](engine::Server& s) {
          engine::NodeDef lever = engine::testing::test_block(
              std::string(":") + kLever, {{"handy", 1}, {"attached_node_facedir", 1}});
          lever.state_mode = engine::StateMode::Facing;
          lever.blocks_movement = false;
          lever.carries_light = true;
          // A pickaxe would get a diamond; the bare hand gets two sticks.
          engine::DropTable drops;
          drops.max_items = 1;
          engine::DropEntry with_pick;
          with_pick.items = {"vkr_core:diamond"};
          with_pick.tools = std::vector<std::string>{"vkr_tools:pick_iron"};
          engine::DropEntry by_hand;
          by_hand.items = {"vkr_core:stick 2"};
          drops.items = {with_pick, by_hand};
          lever.drop = engine::Drop(drops);
          s.registry().register_block(lever);
          engine::NodeDef hanging = lever;
          hanging.name = std::string(":") + kHanging;
          hanging.groups["attached_node"] = 1;
          hanging.drop = engine::Drop(std::string("vkr_core:stick"));
          s.registry().register_block(hanging);
          engine::NodeDef water =
              engine::testing::test_block(std::string(":") + kWater, {{"liquid", 3}});
          water.diggable = false;
          water.blocks_movement = false;
          water.liquid.kind = engine::LiquidKind::Source;
          water.liquid.source = kWater;
          water.liquid.range = 0;
          water.liquid.renewable = false;
          s.registry().register_block(water);
          engine::NodeDef plant =
              engine::testing::test_block(std::string(":") + kPlant, {{"handy", 1}});
          plant.blocks_movement = false;
          s.registry().register_block(plant);
          engine::Support& support = s.support();
          engine::SupportCheck previous = support.support_check();
          support.set_support_check([this, &s, previous](engine::v3i pos) {
            seen.push_back({pos, s.map().get_block(pos).name});
            return previous(pos);
          });
        }));
    w = std::make_unique<testing::SurvivalWorld>(options);
    ASSERT_TRUE(w->ok()) << w->server().start_error();
    testing::clear_scene(*w, kStonePos);
    s().map().set_block(kStonePos, engine::Node{"vkr_core:stone", 0, 0});
    s().map().set_block(kLeverPos, engine::Node{kLever, 0, kFacingPlusX});
  }
  engine::Server& s() { return w->server(); }
  std::string at(engine::v3i pos) { return s().map().get_block(pos).name; }

  std::unique_ptr<testing::SurvivalWorld> w;
  std::vector<Seen> seen;
};

TEST_F(FaceAttached, DiggingTheSupportDropsTheBareHandDrops) {
  engine::Player& p = w->join("ana", engine::v3f(kStonePos + engine::v3i{1, -1, -2}));
  testing::wield(p, engine::ItemStack("vkr_tools:pick_iron"));
  ASSERT_TRUE(testing::dig_as_player(*w, p, kStonePos).dug);
  EXPECT_EQ(at(kStonePos), "air");
  EXPECT_EQ(at(kLeverPos), "air");
  const std::vector<std::string> near_lever = testing::dropped_items(*w, kLeverPos, 0.1);
  EXPECT_EQ(near_lever, std::vector<std::string>{"vkr_core:stick 2"});
  // The previous check ran first: it saw the lever still in place.
  const auto lever_check =
      std::find_if(seen.begin(), seen.end(), [](const Seen& x) { return x.pos == kLeverPos; });
  ASSERT_NE(lever_check, seen.end());
  EXPECT_EQ(lever_check->block, kLever);
}

TEST_F(FaceAttached, OnlyASolidSupportHoldsTheBlock) {
  struct Case {
    const char* support;
    bool stays;
  };
  const Case cases[] = {
      {"vkr_core:cobble", true}, {"vkr_core:sandstone", true},   {"air", false},
      {kWater, false},           {"vkr_core:grass_path", false},  // not a full cube: no `solid`
      {kPlant, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.support);
    testing::clear_dropped_items(*w);
    s().map().set_block(kLeverPos, engine::Node{kLever, 0, kFacingPlusX});
    s().map().set_block(kStonePos, engine::Node{c.support, 0, 0});
    s().support().check_around(kStonePos);
    EXPECT_EQ(at(kLeverPos), c.stays ? kLever : "air");
    EXPECT_EQ(testing::dropped_items(*w, kLeverPos, 0.1).size(), c.stays ? 0u : 1u);
  }
}

TEST_F(FaceAttached, TheFacingNamesTheSupport) {
  // Facing 8 points up: the block hangs from the ceiling. Stone beside it does not hold it.
  const engine::v3i pos = kStonePos + engine::v3i{0, -1, 0};
  s().map().set_block(pos, engine::Node{kLever, 0, 8});
  EXPECT_FALSE(s().support().check_single(pos));
  s().map().set_block(kStonePos, engine::Node{"air", 0, 0});
  EXPECT_TRUE(s().support().check_single(pos));
  EXPECT_EQ(at(pos), "air");
  EXPECT_EQ(at(kLeverPos), kLever);  // not checked yet: it stays until its own check runs
}

TEST_F(FaceAttached, ASupportThatIsNotLoadedKeepsTheBlock) {
  // Facing 8: the support is the cell above, at the bottom of a section that is unloaded.
  const engine::v3i top{0, 47, 0};
  s().map().set_block(top, engine::Node{kLever, 0, 8});
  const engine::v3i above_section = engine::section_of(top + engine::v3i{0, 1, 0});
  s().map().unload_section(above_section);
  ASSERT_EQ(at(top + engine::v3i{0, 1, 0}), "ignore");
  EXPECT_FALSE(s().support().check_single(top));
  EXPECT_EQ(at(top), kLever);
  EXPECT_TRUE(testing::dropped_items(*w, top, 0.5).empty());
}

TEST_F(FaceAttached, ABlockThatThePreviousCheckRemovedIsNotHandledAgain) {
  // Hanging on the stone beside it, but also resting on the cell below, which is air: the
  // platform's own rule drops it first.
  s().map().set_block(kLeverPos, engine::Node{kHanging, 0, kFacingPlusX});
  s().map().set_block(kStonePos, engine::Node{"air", 0, 0});
  EXPECT_TRUE(s().support().check_single(kLeverPos));
  EXPECT_EQ(at(kLeverPos), "air");
  EXPECT_EQ(testing::dropped_items(*w, kLeverPos, 0.1), std::vector<std::string>{"vkr_core:stick"});
}

}  // namespace
}  // namespace survival
