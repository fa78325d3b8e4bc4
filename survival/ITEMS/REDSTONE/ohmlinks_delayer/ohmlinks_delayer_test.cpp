#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/server/server.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"
#include "survival/ITEMS/REDSTONE/ohmlinks_delayer/ohmlinks_delayer.h"
#include "survival/ITEMS/REDSTONE/ohmlinks_lightstone/ohmlinks_lightstone.h"
#include "survival/testing/signal_scene.h"

namespace survival {
namespace {

using engine::v3i;
using namespace ohmlinks_delayer;
using ohmlinks_lightstone::kLampOff;
using ohmlinks_lightstone::kLampOn;

// The repeater under test stands at kBase facing 0 (input at -Z, output +Z) with a lamp at
// its output; `left` points into its -X side, `right` into its +X side, each with a
// lever at its own input.
class Repeater : public testing::SignalScene {
 protected:
  const v3i kR = kBase, kIn = kBase - kZ, kOut = kBase + kZ;
  const v3i kLeft = kBase - kX, kRight = kBase + kX;
  void SetUp() override {
    SignalScene::SetUp();
    set(kOut, kLampOff);
  }
  void put(v3i p, uint8_t facing) { place(p, kDelayerItem, facing); }
  // Powers (or unpowers) a side repeater through the lever at its input and waits for it.
  void side(v3i p, bool on) {
    const v3i input = p + (p == kLeft ? -kX : kX);
    if (at(input) == "air") lever(input);
    const bool is_on = at(input) != "ohmlinks_walllever:wall_lever_off";
    if (is_on != on) flip(input);
    w->world().step(8);
  }
  void input(bool on) {
    if (at(kIn) == "air") lever(kIn);
    const bool is_on = at(kIn) != "ohmlinks_walllever:wall_lever_off";
    if (is_on != on) flip(kIn);
  }
  std::string delay_meta() {
    const engine::BlockMeta* m = s().map().find_meta(kR);
    return m ? m->get_string(kDelayKey) : "";
  }
};

TEST_F(Repeater, RightClicksCycleTheDelayAndTheOutputFollowsAfterIt) {
  put(kR, 0);
  for (int step = 1; step <= 4; ++step) {
    SCOPED_TRACE(step);
    ASSERT_EQ(at(kR), delayer_name(false, step));
    input(true);
    ASSERT_TRUE(step_until(kR, delayer_name(true, step), 0.2));
    double t = 0;
    while (at(kOut) != kLampOn && t < 1) {
      w->world().step(1, 0.05);
      t += 0.05;
    }
    const double delay = 0.1 * step;
    EXPECT_GE(t, delay - 1e-9);
    EXPECT_LE(t, delay + 0.15 + 1e-9);  // then one hop to the lamp
    input(false);
    ASSERT_TRUE(step_until(kOut, kLampOff, 1));
    flip(kR);  // the next step; 4 goes back to 1
  }
  EXPECT_EQ(at(kR), delayer_name(false, 1));
}

TEST_F(Repeater, APulseShorterThanTheDelayStillLeavesAsAPulse) {
  put(kR, 0);
  for (int i = 0; i < 3; ++i) flip(kR);  // 0.4 s
  input(true);
  w->world().step(3);
  input(false);
  bool lit = false;
  for (int i = 0; i < 30; ++i) {
    w->world().step(1, 0.05);
    lit = lit || at(kOut) == kLampOn;
  }
  EXPECT_TRUE(lit);
  EXPECT_EQ(at(kOut), kLampOff);
}

TEST_F(Repeater, EveryMemberDropsTheDelayOneRepeater) {
  std::vector<std::string> names = {kOffLocked, kOnLocked};
  for (int step = 1; step <= 4; ++step)
    for (bool on : {false, true}) names.push_back(delayer_name(on, step));
  for (const std::string& name : names) {
    EXPECT_EQ(s().interact().drops_for({name, 0, 0}, ""), (std::vector<std::string>{kDelayerItem}))
        << name;
    EXPECT_EQ(s().registry().group_rating(name, "not_in_creative_inventory"),
              name == kDelayerItem ? 0 : 1);
  }
  EXPECT_EQ(s().registry().resolve_alias("ohmlinks:delayer"), kDelayerItem);
}

TEST_F(Repeater, PlacedBesideAPoweredSideRepeaterItIsLocked) {
  put(kLeft, 1);  // points +X, into the repeater's side
  side(kLeft, true);
  put(kR, 0);
  EXPECT_EQ(at(kR), kOffLocked);
  EXPECT_EQ(delay_meta(), "");
  s().map().remove_block(kR);

  input(true);
  w->world().step(2);
  put(kR, 0);
  EXPECT_EQ(at(kR), kOnLocked);
  EXPECT_TRUE(step_until(kOut, kLampOn, 0.2));

  // Beside an unpowered repeater it stays unlocked.
  side(kLeft, false);
  s().map().remove_block(kR);
  put(kR, 0);
  EXPECT_EQ(at(kR), delayer_name(false, 1));
  EXPECT_TRUE(step_until(kR, delayer_name(true, 1), 0.1));
}

TEST_F(Repeater, LockedFromBothSidesItUnlocksWhenTheLastOneGoesOff) {
  put(kR, 0);
  flip(kR);
  flip(kR);  // delay step 3
  put(kLeft, 1);
  put(kRight, 3);
  side(kLeft, true);
  EXPECT_EQ(at(kR), kOffLocked);
  EXPECT_EQ(delay_meta(), "3");
  side(kRight, true);
  input(true);  // ignored while locked
  w->world().step(8);
  EXPECT_EQ(at(kR), kOffLocked);
  EXPECT_EQ(at(kOut), kLampOff);

  side(kLeft, false);
  EXPECT_EQ(at(kR), kOffLocked);
  side(kRight, false);  // unlocks, reading the input that came on meanwhile
  EXPECT_EQ(at(kR), delayer_name(true, 3));
  EXPECT_TRUE(step_until(kOut, kLampOn, 0.3));
}

TEST_F(Repeater, ALockAtPlacementUnlocksToDelayOne) {
  put(kLeft, 1);
  side(kLeft, true);
  put(kR, 0);
  ASSERT_EQ(at(kR), kOffLocked);
  side(kLeft, false);
  EXPECT_EQ(at(kR), delayer_name(false, 1));
}

TEST_F(Repeater, HeadToHeadRepeatersNeverLockEachOther) {
  put(kR, 2);   // points -Z
  put(kIn, 0);  // points +Z, into the repeater's front
  lever(kIn - kZ);
  flip(kIn - kZ);
  w->world().step(8);
  EXPECT_EQ(at(kIn), delayer_name(true, 1));
  EXPECT_EQ(at(kR), delayer_name(false, 1));
}

TEST_F(Repeater, DiggingAPoweredRepeaterUnlocksTheOneItLockedAnUnpoweredOneNothing) {
  put(kR, 0);
  put(kLeft, 1);
  put(kRight, 3);  // unpowered
  side(kLeft, true);
  ASSERT_EQ(at(kR), kOffLocked);
  ASSERT_TRUE(s().interact().dig_block(kRight));
  EXPECT_EQ(at(kR), kOffLocked);
  ASSERT_TRUE(s().interact().dig_block(kLeft));
  EXPECT_EQ(at(kR), delayer_name(false, 1));
}

TEST_F(Repeater, AnOutputPendingAtShutdownIsCompletedAfterTheRestart) {
  put(kR, 0);
  for (int i = 0; i < 3; ++i) flip(kR);  // 0.4 s
  input(true);
  ASSERT_TRUE(step_until(kR, delayer_name(true, 4), 0.2));
  ASSERT_EQ(at(kOut), kLampOff);
  ASSERT_TRUE(restart());
  EXPECT_EQ(at(kOut), kLampOff);
  w->step_seconds(4.05);  // the queue's pause after the start
  EXPECT_TRUE(step_until(kOut, kLampOn, 0.6));
}

}  // namespace
}  // namespace survival
