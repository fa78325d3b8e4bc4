/*
 * Tests the daylight sensors in a small simulated world. The fixture builds a sensor in a chosen
 * light setting and can run the one rule that applies to its current state at once, so the light
 * and time cases need no waiting. The other tests let the world advance, to cover the rule
 * interval and the lamp fed by the sensor, and use the sensor by hand to switch its kind. Time of
 * day is shared by all sensors in a scene, so it has to be set before a rule is run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"
#include "survival/ITEMS/REDSTONE/ohmlinks_lightstone/ohmlinks_lightstone.h"
#include "survival/ITEMS/REDSTONE/ohmlinks_solarpanel/ohmlinks_solarpanel.h"
#include "survival/testing/signal_scene.h"

namespace survival {
namespace {

using engine::v3i;
using namespace ohmlinks_solarpanel;

// The rule that looks at each block.
const char* rule_for(const std::string& block) {
  if (block == kSensorOff) return "Daylight turns on solar panels";
  if (block == kSensorOn) return "Darkness turns off solar panels";
  if (block == kInvertedOff) return "Darkness turns on inverted solar panels";
  return "Daylight turns off inverted solar panels";
}

// Sensors stand in the open air on stone, in a stone box (shade), or beside a lit lamp.
class Sensor : public testing::SignalScene {
 protected:
  enum class Spot { Open, Shade, Lamp };
  v3i put(int n, const char* block, Spot spot) {
    // Lays sensors out four to a row, 6 blocks apart, so that shade walls, one block out, never
    // touch the next sensor. For n = 5 the offset is x = 6 * 1 - 8 = -2 and z = 6 * 1 - 8 = -2.
    const v3i p = kBase + v3i{6 * (n % 4) - 8, 0, 6 * (n / 4) - 8};
    set(p - kY, "vkr_core:stone");
    // Four sides and the top; the stone set below closes the box.
    if (spot == Spot::Shade)
      for (v3i d : {kX, -kX, kZ, -kZ, kY}) set(p + d, "vkr_core:stone");
    if (spot == Spot::Lamp) set(p + kX, ohmlinks_lightstone::kLampOn);
    set(p, block);
    return p;
  }
  // The rule is chosen from the block as it stands before the run, and the result is read back
  // afterwards.
  std::string check(v3i p) {
    s().rules().run_rule_now(rule_for(at(p)), p);
    return at(p);
  }
};

TEST_F(Sensor, LightAndTheDayWindowSwitchEachKind) {
  struct Case {
    const char* what;
    double time;
    const char* block;
    Spot spot;
    const char* after;
  };
  // Turning on a normal sensor or turning off an inverted one takes both light and a time strictly
  // between 0.2 and 0.8. The opposite switches depend on light alone, so a lamp at night holds a
  // lit sensor on. The lamp keeps light present at the edges of the window, leaving time as the
  // deciding factor.
  const Case cases[] = {
      {"noon, open", 0.5, kSensorOff, Spot::Open, kSensorOn},
      {"the window's start is outside it", 0.2, kSensorOff, Spot::Lamp, kSensorOff},
      {"just inside the window", 0.21, kSensorOff, Spot::Lamp, kSensorOn},
      {"the window's end is outside it", 0.8, kSensorOff, Spot::Lamp, kSensorOff},
      {"night, lamp: an off sensor stays off", 0.9, kSensorOff, Spot::Lamp, kSensorOff},
      {"night, lamp: an on sensor stays on", 0.9, kSensorOn, Spot::Lamp, kSensorOn},
      {"night, open: off", 0.9, kSensorOn, Spot::Open, kSensorOff},
      {"noon, shade: off", 0.5, kSensorOn, Spot::Shade, kSensorOff},
      {"inverted, noon, shade: on", 0.5, kInvertedOff, Spot::Shade, kInvertedOn},
      {"inverted, noon, open: stays off", 0.5, kInvertedOff, Spot::Open, kInvertedOff},
      {"inverted, night, lamp: stays on", 0.9, kInvertedOn, Spot::Lamp, kInvertedOn},
      {"inverted, at 0.8, lamp: stays on", 0.8, kInvertedOn, Spot::Lamp, kInvertedOn},
      {"inverted, noon, open: off", 0.5, kInvertedOn, Spot::Open, kInvertedOff},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh spot for each case keeps blocks of earlier cases out of the result.
    const v3i p = put(n++, c.block, c.spot);
    s().clock().set_time_of_day(c.time);
    EXPECT_EQ(check(p), c.after);
  }
}

TEST_F(Sensor, TheRulesLookOnceASecondAndTheOutputFollows) {
  s().clock().set_time_of_day(0.5);
  const v3i p = put(0, kSensorOff, Spot::Open);
  set(p + kZ, ohmlinks_lightstone::kLampOff);
  // The rule runs through normal stepping here, not through check, so 1.05 leaves just over one
  // interval of a second.
  EXPECT_TRUE(step_until(p, kSensorOn, 1.05));
  EXPECT_TRUE(step_until(p + kZ, ohmlinks_lightstone::kLampOn, 0.2));
  // The sensor powers through the block it stands on (its downward link is strong).
  EXPECT_TRUE(o().is_powered(p - kY).spread);
}

TEST_F(Sensor, UsingItTogglesTheKindAndTheOutputTogether) {
  s().clock().set_time_of_day(0.5);
  struct Case {
    const char* from;
    const char* to;
  };
  const Case cases[] = {{kSensorOn, kInvertedOff},
                        {kSensorOff, kInvertedOn},
                        {kInvertedOn, kSensorOff},
                        {kInvertedOff, kSensorOn}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    const v3i p = put(n++, c.from, Spot::Open);
    set(p + kZ, ohmlinks_lightstone::kLampOff);
    flip(p);
    // Tested before the world advances, so that only the toggle can have changed the block.
    EXPECT_EQ(at(p), c.to);
    const bool on = o().is_receptor_on(c.to);
    w->world().step(3);
    EXPECT_EQ(at(p + kZ), on ? ohmlinks_lightstone::kLampOn : ohmlinks_lightstone::kLampOff);
    // In daylight the rules leave a sensor that the toggle turned off (normal to
    // inverted) or on (inverted to normal) as it is.
    if (std::string(c.to) == kInvertedOff || std::string(c.to) == kSensorOn) {
      // The other two results are left out because at noon the rules would switch them: an
      // inverted sensor that is on goes off, and a normal one that is off goes on.
      EXPECT_EQ(check(p), c.to);
    }
  }
  // A refused protection check changes nothing.
  s().interact().set_protection_check([](v3i, const std::string&) { return true; });
  const v3i p = put(n, kSensorOn, Spot::Open);
  flip(p);
  EXPECT_EQ(at(p), kSensorOn);
  // Whatever its kind or output, a dug sensor drops as the normal one in its off state.
  for (const char* name : {kSensorOff, kSensorOn, kInvertedOff, kInvertedOn})
    EXPECT_EQ(s().interact().drops_for({name, 0, 0}, ""), (std::vector<std::string>{kSensorOff}));
  EXPECT_EQ(s().registry().resolve_alias("ohmlinks:solarpanel"), kSensorOff);
}

}  // namespace
}  // namespace survival
