#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"
#include "survival/ITEMS/REDSTONE/ohmlinks_delayer/ohmlinks_delayer.h"
#include "survival/ITEMS/REDSTONE/ohmlinks_lightstone/ohmlinks_lightstone.h"
#include "survival/ITEMS/REDSTONE/ohmlinks_torch/ohmlinks_torch.h"
#include "survival/ITEMS/REDSTONE/vkr_comparators/vkr_comparators.h"
#include "survival/testing/signal_scene.h"

namespace survival {
namespace {

using engine::v3i;
using namespace vkr_comparators;
using ohmlinks_lightstone::kLampOff;
using ohmlinks_lightstone::kLampOn;
constexpr const char* kChest = "vkr_chests:chest";
constexpr const char* kLeverOff = "ohmlinks_walllever:wall_lever_off";

// Stand-ins for blocks of later packages: a filled cauldron and an item frame.
engine::PackageSpec standins() {
  return engine::testing::test_package("test_comparator_inputs", [](engine::Server& s) {
    // The leading colon belongs to the registration only: the scenes set this block as
    // "test:cauldron_3".
    s.registry().register_block(
        engine::testing::test_block(":test:cauldron_3", {{"comparator_signal", 3}}));
    engine::NodeDef frame = engine::testing::test_block(":test:item_frame", {{"container", 7}});
    // Without this one-slot list fill() would have no slot 0 to write to.
    frame.on_construct = [&s](v3i pos) { s.map().meta(pos)->inventory().set_size("main", 1); };
    s.registry().register_block(frame);
  });
}

// The comparator at kBase faces 0: main input at -Z, sides at -X and +X, a lamp at its
// output (+Z).
class Comparator : public testing::SignalScene {
 protected:
  const v3i kC = kBase, kBack = kBase - kZ, kOut = kBase + kZ;
  void SetUp() override {
    testing::SurvivalWorldOptions o = testing::up_to("vkr_tools");
    o.insert_before = "vkr_autogroup";
    o.inserted.push_back(standins());
    open(o);
    set(kOut, kLampOff);
  }
  void put() { place(kC, kComparator, 0); }
  // Puts sticks into slot 0 of the block at p, which must already have a "main" list. A count of 0
  // writes an empty stack and so clears the slot.
  void fill(v3i p, int count) {
    s().map().meta(p)->inventory().set_stack(
        "main", 0, count ? engine::ItemStack("vkr_core:stick", count) : engine::ItemStack());
  }
  void lever_on(v3i p) {
    lever(p);
    flip(p);
  }
};

TEST_F(Comparator, AChestWithAnItemBehindSwitchesItAndTheOutputFollows) {
  set(kBack, kChest);
  put();
  // Longer than the 1.05 s allowed below for noticing an item, so a comparator still off here has
  // really judged the chest empty.
  w->step_seconds(1.5);
  EXPECT_EQ(at(kC), kComparator);  // an empty chest

  fill(kBack, 1);
  // A changed chest is noticed by a timed look, not at once, hence the wait of up to 1.05 s.
  EXPECT_TRUE(step_until(kC, kOnComp, 1.05));
  EXPECT_EQ(at(kOut), kLampOff);  // the output 0.1 s later
  EXPECT_TRUE(step_until(kOut, kLampOn, 0.2));
  fill(kBack, 0);
  EXPECT_TRUE(step_until(kC, kComparator, 1.05));
  EXPECT_TRUE(step_until(kOut, kLampOff, 0.2));

  // Filled before the comparator is placed: on at once.
  s().map().remove_block(kC);
  fill(kBack, 1);
  put();
  EXPECT_EQ(at(kC), kOnComp);

  // A chest with an item beside or in front of it is no main input.
  for (v3i chest : {kC + kX, kOut}) {
    // The chest behind still holds the stick from the step above and would switch the new
    // comparator on, hiding what the other chest does.
    s().map().remove_block(kBack);
    s().map().remove_block(kC);
    set(chest, kChest);
    fill(chest, 5);
    put();
    w->step_seconds(1.5);
    EXPECT_EQ(at(kC), kComparator) << chest.x << "," << chest.z;
    s().map().remove_block(chest);
  }
}

TEST_F(Comparator, WhatCountsAsAPoweredMainInput) {
  struct Case {
    const char* what;
    std::function<void()> setup;
    bool on;
  };
  const Case cases[] = {
      {"a lever", [&] { lever_on(kBack); }, true},
      {"a lit torch", [&] { place(kBack, ohmlinks_torch::kTorchOn, 1); }, true},
      {"a powered repeater facing sideways",
       [&] { set(kBack, ohmlinks_delayer::delayer_name(true, 1), 1); }, true},
      {"a lit wire", [&] { set(kBack, "ohmlinks:wire_00000000_on"); }, true},
      {"a strongly powered stone block",
       [&] {
         set(kBack, "vkr_core:stone");
         set(kBack - kZ, kLeverOff, 0);  // on the stone's -Z face, facing +Z into it
         flip(kBack - kZ);
       },
       false},
      {"a cake", [&] { place(kBack, "vkr_cake:cake"); }, true},
      {"a filled cauldron", [&] { set(kBack, "test:cauldron_3"); }, true},
      {"an item frame holding an item",
       [&] {
         set(kBack, "test:item_frame");
         fill(kBack, 1);
       },
       true},
      {"an empty item frame", [&] { set(kBack, "test:item_frame"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The stone case puts its lever at kBack - kZ, one cell beyond the input, so clearing kBack
    // alone would leave it standing for the later cases.
    for (v3i p : {kC, kBack, kBack - kZ, kBack - kY}) s().map().remove_block(p);
    c.setup();
    // Lets the input settle first. No step follows put(), so the check below sees the state chosen
    // at placement.
    w->world().step(2);
    put();
    EXPECT_EQ(at(kC), c.on ? kOnComp : kComparator);
  }
}

TEST_F(Comparator, SubtractModeLetsASideInputSwitchItOff) {
  put();
  lever_on(kBack);
  lever_on(kC + kX);                          // a side input
  ASSERT_TRUE(step_until(kC, kOnComp, 0.3));  // compare mode ignores the side
  flip(kC);                                   // to subtract mode
  // Both inputs are still on, so only the mode has changed: the side input now cancels the main
  // one.
  EXPECT_TRUE(step_until(kC, kOffSub, 1.05));
  EXPECT_TRUE(step_until(kOut, kLampOff, 0.3));
  // Back to compare mode with both inputs on: on again at once, no container nearby.
  flip(kC);
  EXPECT_EQ(at(kC), kOnComp);
  EXPECT_TRUE(step_until(kOut, kLampOn, 0.3));
}

TEST_F(Comparator, AnOutputChangePendingAtShutdownIsCompletedAfterTheRestart) {
  set(kBack, kChest);
  fill(kBack, 1);
  put();
  ASSERT_EQ(at(kC), kOnComp);
  // No time is stepped since put(), so the lamp's change is still waiting when the server stops.
  ASSERT_TRUE(restart());
  EXPECT_EQ(at(kOut), kLampOff);
  // Together with the 0.3 s below, the resumed change has at most 4.35 s after the restart to
  // reach the lamp.
  w->step_seconds(4.05);
  EXPECT_TRUE(step_until(kOut, kLampOn, 0.3));
}

TEST_F(Comparator, EveryMemberDropsTheCompareBlock) {
  for (const char* name : {kComparator, kOnComp, kOffSub, kOnSub})
    EXPECT_EQ(s().interact().drops_for({name, 0, 0}, ""), (std::vector<std::string>{kComparator}))
        << name;
  EXPECT_EQ(s().registry().item_definition(kOnSub).description,
            "Redstone Comparator (Subtract, Powered)");
}

TEST(ComparatorWip, MarkedOnceTheItemsBeforeItInTheListExist) {
  testing::SurvivalWorldOptions o = testing::up_to("vkr_wip");
  o.insert_before = "vkr_wip";
  o.inserted.push_back(engine::testing::test_package("test_wip_items", [](engine::Server& s) {
    for (const char* name : {"vkr_fishing:fishing_rod", "vkr_maps:empty_map"}) {
      // An item that is already registered keeps its own definition.
      if (s.registry().item(name)) continue;
      engine::ItemDef item;
      item.name = std::string(":") + name;
      item.description = "stand-in";
      s.registry().register_craft_item(item);
    }
  }));
  testing::SurvivalWorld w(o);
  ASSERT_TRUE(w.ok()) << w.server().start_error();
  const engine::ItemDef& def = w.server().registry().item_definition(kComparator);
  // Only the first line is compared, as the mark adds text to the description. Without a newline,
  // find gives npos and substr returns the whole text.
  EXPECT_EQ(def.description.substr(0, def.description.find('\n')), "Redstone Comparator");
  EXPECT_NE(def.description.find("(WIP)"), std::string::npos);
  EXPECT_EQ(w.server().registry().group_rating(kComparator, "not_in_craft_guide"), 1);
}

}  // namespace
}  // namespace survival
