#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"
#include "survival/ITEMS/REDSTONE/ohmlinks_lightstone/ohmlinks_lightstone.h"
#include "survival/ITEMS/REDSTONE/vkr_observers/vkr_observers.h"
#include "survival/testing/signal_scene.h"

namespace survival {
namespace {

using engine::v3i;
using namespace vkr_observers;
using ohmlinks_lightstone::kLampOff;
using ohmlinks_lightstone::kLampOn;

// The observer at kBase faces 0: it watches +Z and outputs into a lamp at -Z.
class Observer : public testing::SignalScene {
 protected:
  const v3i kO = kBase, kWatched = kBase + kZ, kOut = kBase - kZ;
  void SetUp() override {
    SignalScene::SetUp();
    set(kOut, kLampOff);
    place(kO, kObserver, 0);
  }
  // Steps for the given time and counts the pulses the observer sends (and whether the
  // lamp at its output lit).
  int pulses(double seconds, bool* lit = nullptr) {
    int n = 0;
    bool was_on = false;
    for (double t = 0; t < seconds; t += 0.05) {
      w->world().step(1, 0.05);
      const bool on = at(kO) == kObserverOn;
      if (on && !was_on) ++n;
      was_on = on;
      if (lit && at(kOut) == kLampOn) *lit = true;
    }
    return n;
  }
  std::string meta(const char* key) {
    const engine::BlockMeta* m = s().map().find_meta(kO);
    return m ? m->get_string(key) : "";
  }
};

TEST_F(Observer, PlacingItAndEndingAPulseNeverPulse) {
  EXPECT_EQ(meta(kNodeName), "air");
  EXPECT_EQ(meta(kNodeParam2), "0");
  EXPECT_EQ(pulses(2.5), 0);
  set(kWatched, "vkr_core:stone");
  bool lit = false;
  EXPECT_EQ(pulses(3, &lit), 1);  // the end of the pulse starts no second one
  EXPECT_TRUE(lit);
  EXPECT_EQ(at(kOut), kLampOff);
  EXPECT_EQ(meta(kNodeName), "vkr_core:stone");
}

TEST_F(Observer, ChangesBetweenTwoLooksGiveAtMostOnePulse) {
  set(kWatched, "vkr_core:stone");
  ASSERT_EQ(pulses(1.2), 1);  // a look has just been made
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, uint8_t>> changes;
    int pulses;
  };
  const Case cases[] = {
      {"two names", {{"vkr_core:dirt", 0}, {"vkr_core:cobble", 0}}, 1},
      {"the state byte only", {{"vkr_core:cobble", 1}}, 1},
      {"away and back", {{"vkr_core:dirt", 0}, {"vkr_core:cobble", 1}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [name, state] : c.changes) {
      set(kWatched, name, state);
      w->world().step(2);
    }
    // Up to the look after the next one, which lies 1 s after the last.
    EXPECT_EQ(pulses(1.6), c.pulses);
    pulses(0.4);  // back in step with the looks
  }
}

TEST_F(Observer, LostMetadataIsStoredAtTheNextLookWithoutAPulse) {
  engine::BlockMeta* m = s().map().meta(kO);
  m->set_string(kNodeName, "");
  m->set_string(kNodeParam2, "");
  set(kWatched, "vkr_core:stone");
  EXPECT_EQ(pulses(1.5), 0);
  EXPECT_EQ(meta(kNodeName), "vkr_core:stone");
  set(kWatched, "air");
  EXPECT_EQ(pulses(1.5), 1);
}

TEST_F(Observer, ASteepLookDownPlacesTheDownwardObserver) {
  s().map().remove_block(kO);
  engine::Player& p = w->join("ana", engine::v3f(kBase + v3i{2, 1, 0}));
  struct Case {
    double degrees;
    const char* placed;
  };
  for (const Case c : {Case{55, kObserver}, Case{56, kDownOff}, Case{-56, kUpOff}}) {
    SCOPED_TRACE(c.degrees);
    s().map().remove_block(kO);
    p.set_pitch(c.degrees * std::numbers::pi / 180);
    p.set_wielded(engine::ItemStack(kObserver));
    ASSERT_TRUE(s().interact().secondary(p, engine::PointedThing::node(kO - kY, kO)));
    EXPECT_EQ(at(kO), c.placed);
    if (c.placed != kObserver) {
      EXPECT_EQ(s().map().get_block(kO).state, 0);
    }
  }
  // The upward observer watches above and outputs below.
  s().map().remove_block(kO - kY);
  set(kO - kY, kLampOff);
  set(kO + kY, "vkr_core:stone");
  bool lit = false;
  int n = 0;
  for (int i = 0; i < 30; ++i) {
    w->world().step(1, 0.05);
    n += at(kO) == kUpOn;
    lit = lit || at(kO - kY) == kLampOn;
  }
  EXPECT_GT(n, 0);
  EXPECT_TRUE(lit);

  for (const char* name : {kObserver, kObserverOn, kDownOff, kDownOn, kUpOff, kUpOn})
    EXPECT_EQ(s().interact().drops_for({name, 0, 0}, ""), (std::vector<std::string>{kObserver}))
        << name;
  EXPECT_EQ(s().registry().group_rating(kObserver, "opaque"), 0);
}

}  // namespace
}  // namespace survival
