/*
 * Runs a furnace block in a live server and checks cooking, fuel, slot rules, drops and its form.
 * The fixture places an idle furnace and joins a player. Tests fill the slots either through the
 * player's requests, which pass the furnace's guards and start its timer, or directly in the
 * inventory, after which they start the timer themselves. World time is then stepped, and the
 * results are read from the slots, the block name and the metadata. The timer works in steps of
 * one second, so the waits end slightly past a whole second.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/players/inventories.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"
#include "survival/HELP/vkr_craftguide/vkr_craftguide.h"
#include "survival/ITEMS/vkr_buckets/vkr_buckets.h"
#include "survival/ITEMS/vkr_furnaces/vkr_furnaces.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

constexpr const char* kOre = "vkr_core:stone_with_iron";
constexpr const char* kIngot = "vkr_core:iron_ingot";
constexpr const char* kCoal = "vkr_core:coal_lump";
constexpr const char* kTwig = "test_furnace:twig";  // burns 5 s
constexpr const char* kWetSponge = "vkr_sponges:sponge_wet";
constexpr const char* kWetRiverSponge = "vkr_sponges:sponge_wet_river_water";

// A short fuel.
engine::PackageSpec furnace_standins() {
  // Registers the twig as an item and as a fuel of 5 s. That is half the 10 s an ore needs, so a
  // single twig cannot finish one.
  return engine::testing::test_package("test_furnace", [](engine::Server& s) {
    engine::ItemDef twig;
    twig.name = kTwig;
    s.registry().register_craft_item(twig);
    s.crafting().register_craft(engine::CraftRecipe::fuel(kTwig, 5));
  });
}

class Furnace : public ::testing::Test {
 protected:
  Furnace()
      : w([] {
          // The extra package has to be in the options before the world is built, hence the
          // function called in the initializer.
          testing::SurvivalWorldOptions o = testing::with_standins();
          o.inserted.push_back(furnace_standins());
          return o;
        }()) {}
  void SetUp() override {
    ASSERT_TRUE(w.ok());
    p = &testing::join_on_floor(w, "ana");
    w.server().map().set_block(pos, engine::Node{kFurnace, 0, 0});
  }
  // Fetched anew on each call, because a test may dig the furnace and place another one at the
  // same cell.
  engine::Inventory& inv() { return w.server().map().meta(pos)->inventory(); }
  engine::ItemStack slot(const char* list) { return inv().get_stack(list, 0); }
  std::string block() { return w.server().map().get_block(pos).name; }
  // The definition of the idle furnace, through which tests call its callbacks directly, without a
  // player's request.
  const engine::NodeDef& def() { return *w.server().registry().block(kFurnace); }
  double meta_float(const char* key) { return w.server().map().meta(pos)->get_float(key); }
  // The player opens the furnace and moves a stack from the first main slot into a list.
  bool put(const char* list, const engine::ItemStack& stack) {
    p->inventory().set_stack("main", 0, stack);
    w.server().interact().secondary(*p,
                                    engine::PointedThing::node(pos, pos + engine::v3i{0, 1, 0}));
    return w.server().inventories().inventory_move(*p, "current_player", "main", 0, loc, list, 0);
  }
  testing::SurvivalWorld w;
  engine::Player* p = nullptr;
  const engine::v3i pos{2, 1, 0};
  // Names the same cell as pos in the text form of inventory locations; the two must be changed
  // together.
  const std::string loc = "block:(2,1,0)";
};

TEST_F(Furnace, IronOreAndCoalMakeAnIngotAfterTenSecondsOfBurning) {
  EXPECT_FALSE(w.server().map().timer(pos).is_started()) << "an idle furnace does no work";
  ASSERT_TRUE(put("fuel", engine::ItemStack(kCoal, 3)));
  // One timer interval passes with fuel but no source. The furnace stays unlit and the timer stops
  // again, so the later put has to restart it.
  w.step_seconds(1.1);
  EXPECT_EQ(block(), kFurnace) << "nothing to cook: no fuel taken";
  EXPECT_FALSE(w.server().map().timer(pos).is_started());
  ASSERT_TRUE(put("src", engine::ItemStack(kOre, 2)));
  EXPECT_TRUE(w.server().map().timer(pos).is_started());
  // Just over one second lets the timer fire once. That step lights the furnace without progress,
  // so the ingot needs 10 more: after 9 further seconds src_time is short of 10, and the next
  // second completes it.
  w.step_seconds(1.02);
  // The first step recorded the source; its next pass took one coal.
  EXPECT_EQ(block(), kFurnaceActive);
  EXPECT_EQ(w.server().registry().block(kFurnaceActive)->light_source, 13);
  EXPECT_EQ(slot("fuel").to_string(), std::string(kCoal) + " 2");
  EXPECT_EQ(meta_float("src_time"), 0);
  w.step_seconds(9.0);
  EXPECT_TRUE(slot("dst").is_empty());
  w.step_seconds(1.0);
  EXPECT_EQ(slot("dst").to_string(), kIngot);
  EXPECT_EQ(slot("src").to_string(), kOre);
}

// A long pause must not be caught up with in one go. The 5000 s would be enough for 500 ores of 10
// s each, yet one ingot is made and the twigs go from 4 to 3.
TEST_F(Furnace, AStepWithAHugeElapsedTimeMakesOneItemAndTakesOneFuel) {
  // Writing to the inventory directly does not go through the player's put, so the timer is
  // started by hand below.
  inv().set_stack("src", 0, engine::ItemStack(kOre, 5));
  inv().set_stack("fuel", 0, engine::ItemStack(kTwig, 5));
  w.server().map().timer(pos).start(1.0);
  w.step_seconds(1.02);
  ASSERT_EQ(block(), kFurnaceActive);
  ASSERT_EQ(slot("fuel").get_count(), 4);
  // Sets a 1 s timeout with 5000 s already elapsed, so the timer is due at the next server step
  // and 0.05 s is enough.
  w.server().map().timer(pos).set(1.0, 5000);
  w.step_seconds(0.05);
  EXPECT_EQ(slot("dst").to_string(), kIngot);
  EXPECT_EQ(slot("fuel").get_count(), 3);
  EXPECT_EQ(meta_float("fuel_totaltime"), 5) << "the new fuel starts with its own burn time";
}

TEST_F(Furnace, AnItemHalfDoneWhenTheFuelRunsOutLosesItsProgress) {
  inv().set_stack("src", 0, engine::ItemStack(kOre));
  inv().set_stack("fuel", 0, engine::ItemStack(kTwig));
  w.server().map().timer(pos).start(1.0);
  // The only twig burns 5 s, so the ore has gained over 3 s of its 10 when the first check is
  // made. Two seconds later the fire is out and the progress is back to 0, not kept for the next
  // fuel.
  w.step_seconds(5.5);
  EXPECT_GT(meta_float("src_time"), 3);
  w.step_seconds(2.0);
  EXPECT_EQ(block(), kFurnace);
  EXPECT_FALSE(w.server().map().timer(pos).is_started());
  EXPECT_EQ(meta_float("src_time"), 0);
  EXPECT_TRUE(slot("dst").is_empty());
}

// The guard's answer is the number of items it accepts. Buckets, lava or empty, enter the fuel
// slot one at a time and only when no bucket is there: 3 lava buckets give 1, and a second empty
// bucket gives 0. Stone is no fuel and gives 0. The source takes coal as well, and the output
// takes nothing from a player.
TEST_F(Furnace, FuelGuard) {
  struct Case {
    const char* list;
    engine::ItemStack in_slot;
    engine::ItemStack stack;
    int accepted;
  };
  const Case cases[] = {
      {"fuel", {}, engine::ItemStack(kBucketLava, 3), 1},
      {"fuel", engine::ItemStack(kCoal), engine::ItemStack(kBucketLava), 0},
      {"fuel", {}, engine::ItemStack(kBucketEmpty, 2), 1},
      {"fuel", engine::ItemStack(kBucketEmpty), engine::ItemStack(kBucketEmpty), 0},
      {"fuel", {}, engine::ItemStack(kCoal, 10), 10},
      {"fuel", {}, engine::ItemStack("vkr_core:stone", 10), 0},
      {"src", {}, engine::ItemStack(kCoal, 10), 10},
      {"dst", {}, engine::ItemStack(kIngot), 0},
  };
  const engine::ObjectRef player = p->shared_from_this();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.list) + " " + c.stack.to_string());
    inv().set_stack(c.list, 0, c.in_slot);
    EXPECT_EQ(def().allow_put(pos, c.list, 0, c.stack, player), c.accepted);
    // Leaves the slot empty for the next case and for the put after the loop, which needs a free
    // fuel slot.
    inv().set_stack(c.list, 0, {});
  }
  // Through the player's request only one lava bucket of a stack moves in.
  ASSERT_TRUE(put("fuel", engine::ItemStack(kBucketLava, 2)));
  EXPECT_EQ(slot("fuel").to_string(), kBucketLava);
  // When its burn starts the slot holds the empty bucket.
  inv().set_stack("src", 0, engine::ItemStack(kOre));
  // The bucket is handed back when the burn starts, not when it ends: after one step the slot
  // holds the empty bucket while 1000 s of burn time are recorded.
  w.server().map().timer(pos).start(1.0);
  w.step_seconds(1.02);
  EXPECT_EQ(slot("fuel").to_string(), kBucketEmpty);
  EXPECT_EQ(meta_float("fuel_totaltime"), 1000);
}

// An empty bucket in the fuel slot is filled when a wet sponge has dried, and the kind of sponge
// decides the kind of water.
TEST_F(Furnace, WetSpongesFillTheEmptyBucketWaitingInTheFuelSlot) {
  struct Case {
    const char* sponge;
    const char* bucket;
  };
  for (const Case& c : {Case{kWetSponge, kBucketWater}, Case{kWetRiverSponge, kBucketRiverWater}}) {
    SCOPED_TRACE(c.sponge);
    inv().set_stack("src", 0, engine::ItemStack(c.sponge));
    inv().set_stack("fuel", 0, engine::ItemStack(kBucketEmpty));
    inv().set_stack("dst", 0, {});
    engine::BlockMeta* meta = w.server().map().meta(pos);
    // The metadata describes a furnace already burning with this sponge as its known source. No
    // step is spent on recording it, so 10 steps finish the item and 10.5 s suffice. The 100 s of
    // burn time outlast the cooking. Setting the times again also clears what the first case left
    // behind.
    meta->set_string("src_item", c.sponge);
    meta->set_float("fuel_totaltime", 100);
    meta->set_float("fuel_time", 0);
    meta->set_float("src_time", 0);
    w.server().map().timer(pos).start(1.0);
    w.step_seconds(10.5);
    EXPECT_EQ(slot("fuel").to_string(), c.bucket);
    EXPECT_EQ(slot("dst").to_string(), "vkr_sponges:sponge");
  }
}

TEST_F(Furnace, AFullOutputKeepsBurningWithoutProgress) {
  // A stack of 64 leaves no room for another ingot. The fire goes on using up twigs, 3 becoming 1,
  // while the ore stays whole and its progress stays at 0.
  inv().set_stack("dst", 0, engine::ItemStack(kIngot, 64));
  inv().set_stack("src", 0, engine::ItemStack(kOre));
  inv().set_stack("fuel", 0, engine::ItemStack(kTwig, 3));
  w.server().map().timer(pos).start(1.0);
  w.step_seconds(12.5);
  EXPECT_EQ(block(), kFurnaceActive);
  EXPECT_EQ(meta_float("src_time"), 0);
  EXPECT_EQ(slot("fuel").get_count(), 0 + 1) << "two twigs burnt in 12 s";
  EXPECT_EQ(slot("src").to_string(), kOre);
}

TEST_F(Furnace, ShiftClickingCoalFromThePlayerGoesIntoTheSource) {
  p->inventory().set_stack("main", 3, engine::ItemStack(kCoal, 5));
  // The shift request names only the player's slot, so the furnace has to be opened first to be
  // its target.
  w.server().interact().secondary(*p, engine::PointedThing::node(pos, pos + engine::v3i{0, 1, 0}));
  ASSERT_TRUE(w.server().inventories().inventory_shift(*p, "current_player", "main", 3));
  EXPECT_EQ(slot("src").to_string(), std::string(kCoal) + " 5");
  EXPECT_TRUE(slot("fuel").is_empty());
}

TEST_F(Furnace, TakingIronIngotsUnlocksTheAchievement) {
  // Gold comes first to show that taking just any output does not unlock it. The second move uses
  // another player slot, since slot 5 now holds the gold.
  inv().set_stack("dst", 0, engine::ItemStack("vkr_core:gold_ingot"));
  w.server().interact().secondary(*p, engine::PointedThing::node(pos, pos + engine::v3i{0, 1, 0}));
  ASSERT_TRUE(
      w.server().inventories().inventory_move(*p, loc, "dst", 0, "current_player", "main", 5));
  EXPECT_FALSE(w.server().screens().has_achievement("ana", "vkr:acquireIron"));
  inv().set_stack("dst", 0, engine::ItemStack(kIngot, 2));
  ASSERT_TRUE(
      w.server().inventories().inventory_move(*p, loc, "dst", 0, "current_player", "main", 6));
  EXPECT_TRUE(w.server().screens().has_achievement("ana", "vkr:acquireIron"));
}

TEST_F(Furnace, DiggingOrABlastThrowsSourceOutputAndFuelInOrder) {
  const auto fill = [&] {
    inv().set_stack("src", 0, engine::ItemStack(kOre, 2));
    inv().set_stack("dst", 0, engine::ItemStack(kIngot, 3));
    inv().set_stack("fuel", 0, engine::ItemStack(kCoal, 4));
  };
  const std::vector<std::string> expected = {std::string(kOre) + " 2", std::string(kIngot) + " 3",
                                             std::string(kCoal) + " 4"};
  // Leaves out the furnace's own item, which digging drops as well. The list is not sorted, so
  // comparing it with the expected one also checks the order: source, output, fuel.
  auto contents = [&] {
    std::vector<std::string> out;
    for (const std::string& s : testing::dropped_items(w, pos, 1.0))
      if (s != kFurnace) out.push_back(s);
    return out;
  };
  fill();
  ASSERT_TRUE(w.server().interact().dig_block(pos));
  EXPECT_EQ(contents(), expected);
  EXPECT_EQ(w.server().map().find_meta(pos), nullptr);
  // Without this the items from digging would be counted again after the blast. Digging also
  // removed the block, so it is placed and filled anew.
  testing::clear_dropped_items(w);
  w.server().map().set_block(pos, engine::Node{kFurnace, 0, 0});
  fill();
  // The blast callback is called directly. It must throw out the contents and also empty the three
  // lists, or the items would exist twice.
  def().on_blast(pos, 1.0);
  EXPECT_EQ(contents(), expected);
  EXPECT_TRUE(inv().is_empty("src") && inv().is_empty("dst") && inv().is_empty("fuel"));
}

TEST_F(Furnace, AFurnaceWithoutMetadataStartsIdle) {
  const engine::v3i bare{-2, 1, 0};
  // Writes the active furnace straight into the map to get one without metadata. The timer step
  // then has to cope with the absent lists and values, turn the block idle and stop.
  w.server().map().set_raw(bare, w.server().registry().content_id(kFurnaceActive), 0);
  w.server().map().timer(bare).start(1.0);
  w.step_seconds(1.1);
  EXPECT_EQ(w.server().map().get_block(bare).name, kFurnace);
  EXPECT_FALSE(w.server().map().timer(bare).is_started());
}

TEST_F(Furnace, TheRecipeBookButtonOpensTheBook) {
  engine::Screens& screens = w.server().screens();
  w.server().interact().secondary(*p, engine::PointedThing::node(pos, pos + engine::v3i{0, 1, 0}));
  ASSERT_TRUE(screens.open_form("ana")) << "the furnace form is open";
  // Other fields leave the furnace form open.
  EXPECT_TRUE(screens.submit_form(*p, "", {{"src", "x"}}));
  ASSERT_TRUE(screens.open_form("ana"));
  EXPECT_NE(screens.open_form("ana")->name, vkr_craftguide::kFormName);
  EXPECT_TRUE(screens.submit_form(*p, "", {{"craftguide", ""}}));
  ASSERT_TRUE(screens.open_form("ana"));
  EXPECT_EQ(screens.open_form("ana")->name, vkr_craftguide::kFormName);
}

}  // namespace
}  // namespace survival
