/*
 * Checks where a chorus flower may be placed and which parts of a plant fall when a stem or its
 * end stone is dug. Plants are built by setting blocks directly; the placing or digging under test
 * then goes through the server's interaction code or a player's dig, so the blocks' own handlers
 * run. The fixture adds a small package to the world that records the position of every dig, and
 * two tests read the order and number of digs from it. The others look at the blocks left
 * standing, the wielded stack and the dropped items.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/hooks.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "engine/testing/player_fixtures.h"
#include "survival/ITEMS/vkr_end/vkr_end.h"
#include "survival/testing/dig_session.h"
#include "survival/testing/standin_blocks.h"

namespace survival {
namespace {

using engine::v3i;
constexpr v3i kUp{0, 1, 0};

class ChorusPlant : public ::testing::Test {
 protected:
  // The recording package has to be in the options before the world is built from them. Opening
  // again replaces the world and the player but keeps the digs recorded so far, so a test that
  // reads them clears the list first.
  void open(std::map<std::string, std::string> settings = {}) {
    testing::SurvivalWorldOptions o = testing::with_standins(std::move(settings));
    // Every dig of a block, in order.
    o.inserted.push_back(engine::testing::test_package("test_digs", [this](engine::Server& s) {
      s.hooks().dig_block.push_back(
          [this](v3i pos, const engine::Node&, const engine::ObjectRef&) { digs.push_back(pos); });
    }));
    w = std::make_unique<testing::SurvivalWorld>(o);
    ASSERT_TRUE(w->ok());
    p = &testing::join_on_floor(*w);
  }
  engine::Server& s() { return w->server(); }
  std::string at(v3i pos) { return s().map().get_block(pos).name; }
  void set(v3i pos, const char* name) { s().map().set_block(pos, engine::Node{name, 0, 0}); }
  void set_all(const std::vector<v3i>& cells, const char* name) {
    for (const v3i& c : cells) set(c, name);
  }
  std::unique_ptr<testing::SurvivalWorld> w;
  engine::Player* p = nullptr;
  std::vector<v3i> digs;
};

TEST_F(ChorusPlant, AFlowerStandsOnEndStoneOrAStemOrBesideExactlyOneStem) {
  struct Case {
    const char* what;
    const char* pointed;
    v3i face;
    std::vector<v3i> stems;  // more stems, relative to the pointed block
    bool placed;
  };
  // The flower's cell lies south of the pointed block, at z 1. The extra stem at z 2 is thus on
  // the cell's other side, which gives it two stem neighbours instead of one.
  const v3i south{0, 0, 1};
  const Case cases[] = {
      {"on end stone", vkr_end::kEndStone, kUp, {}, true},
      {"on a stem", vkr_end::kChorusPlant, kUp, {}, true},
      {"on a live flower", vkr_end::kChorusFlower, kUp, {}, false},
      {"on a dead flower", vkr_end::kChorusFlowerDead, kUp, {}, false},
      {"on stone", "vkr_core:stone", kUp, {}, false},
      {"in the air beside one stem", vkr_end::kChorusPlant, south, {}, true},
      {"in the air beside two stems", vkr_end::kChorusPlant, south, {{0, 0, 2}}, false},
      {"in the air beside no stem", "vkr_core:stone", south, {}, false},
  };
  open();
  const v3i block{2, 3, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const v3i cell = block + c.face;
    set(block, c.pointed);
    for (const v3i& d : c.stems) set(block + d, vkr_end::kChorusPlant);
    testing::wield(*p, engine::ItemStack::from_string(std::string(vkr_end::kChorusFlower) + " 5"));
    // The log keeps growing over the cases, so only its growth during this one use tells whether a
    // placing sound was played.
    const size_t sounds = s().screens().sound_log().size();
    s().interact().secondary(*p, engine::PointedThing::node(block, cell));
    EXPECT_EQ(at(cell), c.placed ? vkr_end::kChorusFlower : "air");
    EXPECT_EQ(p->wielded().get_count(), c.placed ? 4 : 5);
    EXPECT_EQ(s().screens().sound_log().size() > sounds, c.placed);
    // All cases share one world. The pointed block is overwritten by the next case, but extra
    // stems and a placed flower would count as neighbours there and must go.
    for (const v3i& d : c.stems) set(block + d, "air");
    set(cell, "air");
  }
}

// A column on end stone E: stems S1 to S3 and a dead flower on top; beside S2 a branch of
// three stems and a dead flower, which touches the column only at S2.
struct Scene {
  v3i e{2, 1, 0};
  std::vector<v3i> column{{2, 2, 0}, {2, 3, 0}, {2, 4, 0}};
  v3i top{2, 5, 0};
  // The order matters to the tests: the first stem is the only link to the column, and the second
  // is the one that can get end stone below it.
  std::vector<v3i> branch{{3, 3, 0}, {4, 3, 0}, {4, 4, 0}};
  v3i branch_top{4, 5, 0};
};

// Digging S2 splits the plant in three. S1 still stands on the end stone; S3 with its flower is
// cut off; the branch is a body of its own and stays only if it touches other end stone. Each body
// is therefore judged separately.
TEST_F(ChorusPlant, CuttingAStemDigsWhatNoLongerTouchesEndStone) {
  struct Case {
    const char* what;
    bool end_stone_under_branch;
    bool creative;
  };
  const Case cases[] = {
      {"nothing else holds it", false, false},
      {"end stone under the branch holds the branch", true, false},
      {"creative mode drops nothing", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open({{"creative_mode", c.creative ? "true" : "false"}});
    const Scene sc;
    set(sc.e, vkr_end::kEndStone);
    set_all(sc.column, vkr_end::kChorusPlant);
    set_all(sc.branch, vkr_end::kChorusPlant);
    set(sc.top, vkr_end::kChorusFlowerDead);
    set(sc.branch_top, vkr_end::kChorusFlowerDead);
    // This is the cell (2, 1, 0) to the right of S1's level: at (4, 2, 0) it touches the branch's
    // second stem but no part of the column, so it cannot hold up S3.
    if (c.end_stone_under_branch) set(sc.branch[1] - kUp, vkr_end::kEndStone);
    testing::wield(*p, engine::ItemStack("vkr_tools:axe_iron"));
    ASSERT_TRUE(testing::dig_as_player(*w, *p, sc.column[1]).dug);

    const bool branch_falls = !c.end_stone_under_branch;
    EXPECT_EQ(at(sc.column[0]), vkr_end::kChorusPlant);
    EXPECT_EQ(at(sc.column[2]), "air");
    EXPECT_EQ(at(sc.top), "air");
    for (const v3i& b : sc.branch) EXPECT_EQ(at(b), branch_falls ? "air" : vkr_end::kChorusPlant);
    EXPECT_EQ(at(sc.branch_top), branch_falls ? "air" : vkr_end::kChorusFlowerDead);

    std::vector<std::string> drops;
    // The listed cells lie at least 1 apart, so with a radius of 0.9 an item resting at the centre
    // of its cell is found for that cell alone.
    for (const v3i& cell : {sc.column[2], sc.top, sc.branch[0], sc.branch[2], sc.branch_top}) {
      const std::vector<std::string> here = testing::dropped_items(*w, cell, 0.9);
      drops.insert(drops.end(), here.begin(), here.end());
    }
    if (c.creative) {
      // A radius of 6 around the dug stem takes in the whole scene, whose farthest part is under 3
      // away, so the dug stem itself must have dropped nothing either.
      EXPECT_TRUE(testing::dropped_items(*w, sc.column[1], 6).empty());
      continue;
    }
    // Dead flowers give a fresh flower, stems a fruit or nothing.
    const auto flowers = std::count(drops.begin(), drops.end(), vkr_end::kChorusFlower);
    const auto fruits = std::count(drops.begin(), drops.end(), vkr_end::kChorusFruit);
    // One flower comes from the top of the column and, if the branch falls, one from the branch's
    // top. The number of fruits is left to chance, so only the kinds of the drops are checked, by
    // the sum below.
    EXPECT_EQ(flowers, branch_falls ? 2 : 1);
    EXPECT_EQ(flowers + fruits, static_cast<long>(drops.size()));
  }
}

TEST_F(ChorusPlant, DiggingTheEndStoneDigsAPlantThatTouchesNoOtherEndStone) {
  struct Case {
    const char* what;
    bool more_end_stone;  // beside the highest stem
    bool falls;
  };
  const Case cases[] = {
      {"only the dug end stone", false, true},
      {"another end stone beside a stem", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open();
    const Scene sc;
    set(sc.e, vkr_end::kEndStone);
    set_all(sc.column, vkr_end::kChorusPlant);
    set(sc.top, vkr_end::kChorusFlowerDead);
    // The second end stone touches S3 from the side, not from below. It holds the whole column,
    // since S1 and S2 are joined to it through S3.
    if (c.more_end_stone) set(sc.column[2] + v3i{-1, 0, 0}, vkr_end::kEndStone);
    testing::wield(*p, engine::ItemStack("vkr_tools:pick_iron"));
    ASSERT_TRUE(testing::dig_as_player(*w, *p, sc.e).dug);
    for (const v3i& stem : sc.column) EXPECT_EQ(at(stem), c.falls ? "air" : vkr_end::kChorusPlant);
    EXPECT_EQ(at(sc.top), c.falls ? "air" : vkr_end::kChorusFlowerDead);
  }
}

TEST_F(ChorusPlant, TheBodiesAroundTheDugCellAreDugInTheOrderOfItsSides) {
  open();
  // The six cells around the centre share no face with each other, so once the stem is gone no
  // flower is connected to another.
  const v3i centre{2, 4, 0};
  // One dead flower on every side of a stem, each a body of its own.
  const v3i sides[] = {{0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}, {1, 0, 0}, {0, -1, 0}};
  set(centre, vkr_end::kChorusPlant);
  // The order of this list is the expected order of the digs, so changing it changes what the test
  // asks for.
  for (const v3i& d : sides) set(centre + d, vkr_end::kChorusFlowerDead);
  digs.clear();
  // The block is dug without a player, so the chain of digs must not depend on a digger.
  ASSERT_TRUE(s().interact().dig_block(centre));
  // The detachment runs in the stem's after-dig handler, before the dig hooks of the stem.
  std::vector<v3i> expected;
  for (const v3i& d : sides) expected.push_back(centre + d);
  expected.push_back(centre);
  EXPECT_EQ(digs, expected);
}

TEST_F(ChorusPlant, AHugeDetachedBodyIsDugWholeAndEveryPartOnce) {
  open({{"creative_mode", "true"}});
  // A creative build of 20 by 20 by 20 dead flowers on one end stone.
  const v3i corner{-10, 2, -10}, stone{5, 1, 5};
  // Loads one cell or more beyond the cube on every side, down to height 1, where the end stone
  // lies.
  w->world().activate_area(corner - v3i{1, 1, 1}, corner + v3i{21, 21, 21});
  for (int x = 0; x < 20; ++x)
    for (int y = 0; y < 20; ++y)
      for (int z = 0; z < 20; ++z) set(corner + v3i{x, y, z}, vkr_end::kChorusFlowerDead);
  set(stone, vkr_end::kEndStone);
  digs.clear();
  ASSERT_TRUE(s().interact().dig_block(stone));
  // 20 * 20 * 20 = 8000 flowers and the end stone itself. The set then shows that no position was
  // recorded twice, which the count alone would not prove.
  EXPECT_EQ(digs.size(), 8001u);
  const std::set<v3i> once(digs.begin(), digs.end());
  EXPECT_EQ(once.size(), digs.size());
  // The corner (9, 21, 9) is 27 steps through the cube from the flower above the end stone, so the
  // search must not stop at a short distance.
  EXPECT_EQ(at(corner + v3i{19, 19, 19}), "air");
}

}  // namespace
}  // namespace survival
