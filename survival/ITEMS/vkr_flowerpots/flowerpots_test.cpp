/*
 * Checks flower pots by clicking and digging them in a live server and reading back the map, the
 * wielded stack and the dropped items. The fixture starts a world and joins one player before each
 * test; its helpers set a block, click it and collect the drops around it. One table covers
 * planting and taking back. Later tests cover creative mode, protection, and pots that are dug or
 * lose their support.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/ITEMS/vkr_flowerpots/vkr_flowerpots.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

using engine::ItemStack;
using engine::v3i;
using vkr_flowerpots::kFlowerPot;

const v3i kPot{0, 1, 2};
const std::string kPoppyPot = std::string(vkr_flowerpots::kPottedPrefix) + "poppy";
const std::string kCactusPot = std::string(vkr_flowerpots::kPottedPrefix) + "cactus";

class FlowerPots : public ::testing::Test {
 protected:
  // The world starts in the constructor, but its success is asserted in SetUp, because a fatal
  // assertion has to return from a void function.
  FlowerPots() : w(testing::with_standins()) {}
  void SetUp() override {
    ASSERT_TRUE(w.ok()) << w.server().start_error();
    p = &testing::join_on_floor(w, "ana");
  }
  engine::Server& s() { return w.server(); }
  std::string at(v3i pos) { return s().map().get_block(pos).name; }
  void set(v3i pos, const std::string& name) { s().map().set_block(pos, engine::Node{name, 0, 0}); }
  // Returns what the player holds after the click, so a caller can tell whether the pot took an
  // item: 3 poppies held come back as 2.
  ItemStack click(const ItemStack& held, v3i pos = kPot) {
    testing::wield(*p, held);
    // The pointed face is the pot's top. The cell above it is where an ordinary placement would
    // land, which is why the first test also checks that cell.
    s().interact().secondary(*p, engine::PointedThing::node(pos, pos + v3i{0, 1, 0}));
    return p->wielded();
  }
  // The dropped items with their heights above the cell's centre.
  std::vector<std::pair<std::string, double>> dropped(v3i pos) {
    std::vector<std::pair<std::string, double>> out;
    // The radius of 1.5 reaches the spawn point half a block above the centre. Entities without a
    // string in their itemstring field are skipped, so the player is not counted unless it has
    // one.
    for (const engine::ObjectRef& o : s().entities().objects_in_radius(engine::v3f(pos), 1.5))
      if (engine::Entity* e = o->entity(); e && o->is_valid())
        if (const engine::Value& item = e->field("itemstring"); item.is_string())
          out.push_back({item.as_string(), o->get_pos().y - pos.y});
    return out;
  }
  testing::SurvivalWorld w;
  engine::Player* p = nullptr;
};

TEST_F(FlowerPots, PlantsGoInAndComeBackAndOtherItemsDoNothing) {
  struct Case {
    std::string pot, held;
    std::string after;    // the block afterwards
    std::string left;     // the wielded stack afterwards
    std::string dropped;  // the dropped item, "" for none
  } cases[] = {
      {kFlowerPot, "vkr_flowers:poppy 3", kPoppyPot, "vkr_flowers:poppy 2", ""},
      {kFlowerPot, "vkr_core:sapling", std::string(vkr_flowerpots::kPottedPrefix) + "sapling", "",
       ""},
      {kFlowerPot, "vkr_mushrooms:mushroom_red 2",
       std::string(vkr_flowerpots::kPottedPrefix) + "mushroom_red", "vkr_mushrooms:mushroom_red",
       ""},
      // A stone block is neither potted nor placed.
      {kFlowerPot, "vkr_core:stone 5", kFlowerPot, "vkr_core:stone 5", ""},
      {kFlowerPot, "", kFlowerPot, "", ""},
      // A potted plant comes back whatever is held, and the held stack stays.
      {kPoppyPot, "vkr_core:stone 5", kFlowerPot, "vkr_core:stone 5", "vkr_flowers:poppy"},
      {kCactusPot, "", kFlowerPot, "", "vkr_core:cactus"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pot + " with " + c.held);
    set(kPot, c.pot);
    set(kPot + v3i{0, 1, 0}, "air");
    // Drops of earlier cases lie at the same cell. Without this the cactus case would also find
    // the poppy of the case before it and count 2 items.
    testing::clear_dropped_items(w);
    EXPECT_EQ(click(ItemStack::from_string(c.held)).to_string(), c.left);
    EXPECT_EQ(at(kPot), c.after);
    EXPECT_EQ(at(kPot + v3i{0, 1, 0}), "air");
    const auto got = dropped(kPot);
    if (c.dropped.empty()) {
      EXPECT_TRUE(got.empty());
    } else {
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0].first, c.dropped);
      EXPECT_NEAR(got[0].second, 0.5, 0.05);  // 0.5 above the pot's centre
    }
  }
}

TEST_F(FlowerPots, CreativeModeKeepsThePlantAndProtectionRefuses) {
  // Creative mode is a setting given when the world starts, so this half needs its own world. The
  // protection half goes back to the fixture's world.
  testing::SurvivalWorld creative(testing::with_standins({{"creative_mode", "true"}}));
  ASSERT_TRUE(creative.ok());
  engine::Player& ana = testing::join_on_floor(creative, "ana");
  creative.server().map().set_block(kPot, engine::Node{kFlowerPot, 0, 0});
  testing::wield(ana, ItemStack("vkr_flowers:poppy", 3));
  creative.server().interact().secondary(ana,
                                         engine::PointedThing::node(kPot, kPot + v3i{0, 1, 0}));
  EXPECT_EQ(creative.server().map().get_block(kPot).name, kPoppyPot);
  EXPECT_EQ(ana.wielded().to_string(), "vkr_flowers:poppy 3");

  // True means that the cell is protected from that player. Only this one cell and this one name
  // are refused.
  s().interact().set_protection_check(
      [](v3i pos, const std::string& name) { return pos == kPot && name == "ana"; });
  // The empty pot runs the planting handler and the potted one the taking handler, so both have to
  // ask for protection.
  for (const std::string& pot : {std::string(kFlowerPot), kPoppyPot}) {
    SCOPED_TRACE(pot);
    set(kPot, pot);
    testing::clear_dropped_items(w);
    // The list of violations grows over the loop, so each pass compares with its own starting size
    // and expects one more.
    const size_t before = s().interact().protection_violations().size();
    EXPECT_EQ(click(ItemStack("vkr_flowers:poppy")).to_string(), "vkr_flowers:poppy");
    EXPECT_EQ(s().interact().protection_violations().size(), before + 1);
    EXPECT_EQ(at(kPot), pot);
    EXPECT_TRUE(testing::dropped_items(w, kPot).empty());
  }
}

TEST_F(FlowerPots, DiggingAPottedPlantDropsPotAndPlantAndPotsFallWithTheirSupport) {
  set(kPot, kPoppyPot);
  ASSERT_TRUE(s().interact().dig_block(kPot));
  std::vector<std::string> got = testing::dropped_items(w, kPot);
  // Sorting makes the comparison independent of the order in which pot and plant are dropped. The
  // pot's name sorts first, as \"flowerpots\" comes before \"flowers\".
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{kFlowerPot, "vkr_flowers:poppy"}));

  // A pot on a block that is dug goes with it (group attached_node).
  const v3i base{3, 1, 3}, pot = base + v3i{0, 1, 0};
  set(base, "vkr_core:dirt");
  set(pot, kFlowerPot);
  testing::clear_dropped_items(w);
  ASSERT_TRUE(s().interact().dig_block(base));
  EXPECT_EQ(at(pot), "air");
  EXPECT_EQ(testing::dropped_items(w, pot, 0.9), std::vector<std::string>{kFlowerPot});
}

}  // namespace
}  // namespace survival
