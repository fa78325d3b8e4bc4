/*
 * Runs the two tree generators on arrays of block ids and the sapling rule on the map itself. The
 * generators write only to the array they are given and use the buffer for bounds and indexes, so
 * each test works on copies of the array read in SetUp and the map stays as it was. The last test
 * places real blocks instead, runs the registered rule by its label and reads the map afterwards.
 */
#include <gtest/gtest.h>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/map/voxel_buffer.h"
#include "engine/server/rules.h"
#include "tutorial/default/default.h"
#include "tutorial/testing/tutorial_world.h"

namespace tutorial {
namespace {

using engine::v3i;

class Trees : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.ok());
    w.world().activate_area({-32, -16, -32}, {31, 47, 31});
    // The box spans y 8 to 26 and 8 cells to each side. The tallest jungle trunk, 12 cells, ends
    // at y 21 and its leaves at y 23, 3 cells to each side, so a whole tree fits.
    buffer.read_box(pos - v3i{8, 2, 8}, pos + v3i{8, 16, 8});
    buffer.read_ids(air);
  }
  // The trunk cells straight up from pos.
  int trunk_height(const std::vector<uint16_t>& data, engine::ContentId trunk) const {
    // The count has no bound of its own; it ends at the first cell with another id, which the
    // space above the trunk provides.
    int h = 0;
    while (data[buffer.index(pos + v3i{0, h, 0})] == trunk) ++h;
    return h;
  }
  static testing::TutorialWorldOptions options() {
    testing::TutorialWorldOptions o;
    o.extra = {testing::standin_package()};
    return o;
  }
  Default& d() { return *w.game().default_; }
  testing::TutorialWorld w{options()};
  const v3i pos{0, 10, 0};
  // Members are initialised in declaration order, so this must stay below w, whose map it uses.
  engine::VoxelBuffer buffer{w.server().map()};
  std::vector<uint16_t> air;
};

TEST_F(Trees, TheSameSeedAndBufferGiveTheSameTree) {
  for (int64_t seed : {1, 77, 99999}) {
    SCOPED_TRACE(seed);
    std::vector<uint16_t> a = air, b = air;
    // With apples on, each leaf cell filled takes one more random draw, so equality also depends
    // on visiting the cells in a fixed order.
    d().grow_tree(a, buffer, pos, true, seed);
    d().grow_tree(b, buffer, pos, true, seed);
    EXPECT_EQ(a, b);
    std::vector<uint16_t> ja = air, jb = air;
    d().grow_jungletree(ja, buffer, pos, seed);
    d().grow_jungletree(jb, buffer, pos, seed);
    EXPECT_EQ(ja, jb);
  }
}

TEST_F(Trees, TrunksHaveTheirHeights) {
  // The jungle blocks are registered by no tutorial package: stand-ins here.
  Default::TreeIds& id = d().tree_ids;
  // The two ids must differ. The cell above the trunk always lies in the marked leaf cube, and
  // with one shared placeholder id trunk_height would count leaves as trunk.
  id.jungletree = w.server().registry().content_id("default:wood");
  id.jungleleaves = w.server().registry().content_id("default:cobble");
  std::set<int> trees, jungles;
  // Heights are drawn from 4 to 5 and from 8 to 12; many seeds are tried so that both ends of each
  // range turn up.
  for (int64_t seed = 1; seed <= 60; ++seed) {
    std::vector<uint16_t> t = air, j = air;
    d().grow_tree(t, buffer, pos, false, seed);
    trees.insert(trunk_height(t, id.tree));
    d().grow_jungletree(j, buffer, pos, seed);
    jungles.insert(trunk_height(j, id.jungletree));
  }
  EXPECT_EQ(trees, (std::set<int>{4, 5}));
  EXPECT_EQ(*jungles.begin(), 8);
  EXPECT_EQ(*jungles.rbegin(), 12);
}

TEST_F(Trees, LeavesTakeOnlyAirOrIgnoreAndTheLowestTrunkCellTakesAnything) {
  const Default::TreeIds& id = d().tree_ids;
  const engine::ContentId cobble = w.server().registry().content_id("default:cobble");
  // Every other cell holds cobblestone, the sapling's own cell too.
  std::vector<uint16_t> start = air;
  for (size_t i = 0; i < start.size(); i += 2) start[i] = cobble;
  // Set separately because the index of pos may be odd and so missed by the loop.
  start[buffer.index(pos)] = cobble;
  // Gathered over all seeds, since a leaf cell becomes an apple with a chance of 10 in 100 and a
  // single tree may have none. Leaves are required of each tree.
  bool apple = false;
  for (int64_t seed = 1; seed <= 20; ++seed) {
    std::vector<uint16_t> t = start;
    d().grow_tree(t, buffer, pos, true, seed);
    EXPECT_EQ(t[buffer.index(pos)], id.tree);
    bool leaves = false;
    for (size_t i = 0; i < t.size(); ++i) {
      // The sapling's own cell is the one place where cobblestone is replaced, so it is left out
      // of the comparison.
      if (i == buffer.index(pos)) continue;
      if (start[i] == cobble) {
        ASSERT_EQ(t[i], cobble) << i;
      }
      leaves = leaves || t[i] == id.leaves;
      apple = apple || t[i] == id.apple;
    }
    EXPECT_TRUE(leaves);
  }
  EXPECT_TRUE(apple);
}

TEST_F(Trees, ASaplingGrowsOnlyOnSoil) {
  engine::Map& map = w.server().map();
  // The jungle names are unregistered: their ids are the placeholder and the start went on.
  EXPECT_EQ(d().tree_ids.jungletree, engine::kIdUnknown);
  // The places are 8 apart in x and z, and leaves reach only 2 cells sideways, so the tree on soil
  // cannot touch the other sapling.
  const v3i on_stone{4, 10, 4}, on_soil{-4, 10, -4};
  map.set_block(on_stone - v3i{0, 1, 0}, {"default:stone", 0, 0});
  map.set_block(on_stone, {"default:sapling", 0, 0});
  map.set_block(on_soil - v3i{0, 1, 0}, {"test:soil", 0, 0});
  map.set_block(on_soil, {"default:sapling", 0, 0});
  engine::Rules& rules = w.server().rules();
  // A run counts as successful even though the action returns early on ground without the soil
  // group.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(rules.run_rule_now("default:sapling growth", on_stone));
  EXPECT_EQ(map.get_block(on_stone).name, "default:sapling");
  ASSERT_TRUE(rules.run_rule_now("default:sapling growth", on_soil));
  EXPECT_EQ(map.get_block(on_soil).name, "default:tree");
  // The seed is random here. A trunk of 4 fills offsets 0 to 3 and one of 5 also covers offset 3,
  // so this is the highest cell certain to be trunk.
  EXPECT_EQ(map.get_block(on_soil + v3i{0, 3, 0}).name, "default:tree");
  EXPECT_TRUE(
      w.world().logged("A sapling grows into a tree at (-4,10,-4)", engine::LogLevel::Action));
}

}  // namespace
}  // namespace tutorial
