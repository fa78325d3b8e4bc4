/*
 * Runs carts on real track in a test world and checks speed, detector rails, breaking, placing,
 * saving, fuel and seating. A typical test lays rails, places a cart, pushes it with a punch and
 * then steps the world, because a punch only stores fields and the cart moves from the next step
 * on. Steps last 0.05 seconds unless a test passes another length, so expected speeds follow from
 * the step count. The second fixture repeats the breaking rules in creative mode.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/inventory.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/testing/player_fixtures.h"
#include "survival/ENTITIES/vkr_minecarts/minecarts_testing.h"
#include "survival/ITEMS/REDSTONE/vkr_dispensers/vkr_dispensers_fields.h"
#include "survival/PLAYER/vkr_player/vkr_player.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

using engine::v3f;
using engine::v3i;
using namespace vkr_minecarts;

// A straight track along +x over the whole floor.
class Carts : public testing::RailScene {
 protected:
  // The low end of the floor along x; a track of 2 * kReach + 1 cells from here ends at +kReach.
  v3i start() const { return kBase + v3i{-kReach, 0, 0}; }
  void lay_track(const std::string& rail = kRail) { track(start(), kX, 2 * kReach + 1, rail); }
  double speed(engine::Entity* c) { return c->get_velocity().x; }
  // Steps until the cart stands (at most `seconds`); the seconds it took.
  double run_until_standing(engine::Entity* c, double seconds) {
    double t = 0;
    // The t == 0 test forces the first step: a cart that was just pushed still has zero velocity
    // until then and would count as standing.
    while (t < seconds && (t == 0 || c->get_velocity() != v3f{0, 0, 0})) {
      step();
      t += 0.05;
    }
    return t;
  }
};

// Friction takes 0.4 per second from a start of 3, so the cart falls below 0.9 after (3 - 0.9) /
// 0.4 = 5.25 seconds. It stops only at the next cell change, where cart_step looks at the speed
// again.
TEST_F(Carts, AFullPunchStartsAtThreeAndFrictionStopsItBelowNinetenths) {
  lay_track();
  engine::Entity* cart = place_cart(start());
  ASSERT_NE(cart, nullptr);
  engine::Player& p = player();
  punch_as(p, cart, {1, 0, 0});
  step();
  EXPECT_DOUBLE_EQ(speed(cart), 3);
  step(20);
  EXPECT_NEAR(speed(cart), 3 - 0.4, 1e-9);
  // Below 0.9 after 5.25 s; standing at the next cell change.
  std::vector<double> speeds;
  // One step plus twenty have run so far, which makes 1.05 seconds.
  double t = 1.05;
  while (t < 12 && cart->get_velocity().x != 0) {
    speeds.push_back(speed(cart));
    step();
    t += 0.05;
  }
  EXPECT_GE(t, 5.25);
  ASSERT_FALSE(speeds.empty());
  EXPECT_LT(speeds.back(), 0.9);
  EXPECT_EQ(cart->get_velocity(), (v3f{0, 0, 0}));
  const double x = cart->get_pos().x;
  // Below 0.9 a step covers less than 0.045 of a cell, so a cart stopped on entering a cell is
  // within 0.05 of its edge.
  EXPECT_NEAR(x - std::floor(x), 0, 0.05) << x;  // stopped where it entered a cell
}

// The change per second is the rail's own acceleration, or -0.4 where it has none, less 1.8 times
// the rise. Uphill that is -2.2, so half a second takes 3 down to 1.9; downhill it is +1.4, which
// gives 3.7.
TEST_F(Carts, RailPowerFrictionAndSlopesChangeTheSpeedPerSecond) {
  struct Case {
    const char* what;
    const char* rail;
    int slope;  // rise per cell along +x
    double change;
  };
  const Case cases[] = {
      {"level rail", kRail, 0, -0.4},
      {"powered rail with power", kGoldenRailOn, 0, 4},
      {"powered rail without power", kGoldenRail, 0, -3},
      {"uphill", kRail, 1, -0.4 - 1.8},
      {"downhill", kRail, -1, -0.4 + 1.8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh row of track for each case.
    const v3i first = start() + v3i{0, 0, 2 * static_cast<int>(&c - cases) - 8};
    const int n = 6;
    for (int k = 0; k < n; ++k) {
      // Uphill the heights run from 0 to 5 along +x, downhill from 5 to 0, so none is negative and
      // every row can be built up from the floor.
      const int h = c.slope >= 0 ? c.slope * k : -c.slope * (n - 1 - k);
      set(first + v3i{k, h, 0}, c.rail);
      if (h > 0) set(first + v3i{k, h - 1, 0}, "vkr_core:stone");
    }
    // The downhill cart has to start at the top, five blocks up, to be on its first rail.
    const v3i at = first + v3i{0, c.slope < 0 ? n - 1 : 0, 0};
    engine::Entity* cart = place_cart(at);
    ASSERT_NE(cart, nullptr);
    shove(cart);
    step();
    ASSERT_DOUBLE_EQ(speed(cart), 3);
    // Ten steps are half a second, hence the factor 0.5 below.
    step(10);
    EXPECT_NEAR(speed(cart), 3 + c.change * 0.5, 1e-6);
    EXPECT_NEAR(cart->get_velocity().y, c.slope * speed(cart), 1e-6) << "along the slope";
    cart->remove();
  }
}

// From 3 at 4 per second the cart needs 1.75 seconds, or 35 steps, to reach 10; the 60 steps leave
// time to see the limit hold.
TEST_F(Carts, PoweredRailsSpeedUpToTenPerAxis) {
  lay_track(kGoldenRailOn);
  engine::Entity* cart = place_cart(start());
  shove(cart);
  double top = 0;
  for (int k = 0; k < 60; ++k) {
    step();
    top = std::max(top, speed(cart));
  }
  // Held at 10 at every cell change, so it never gains more than one cell's worth.
  EXPECT_GE(top, 10);
  EXPECT_LE(top, 10 + 4 * 0.15);
}

// Four rails fill the offsets 0 to 3. On entering the last one the track offers no way on, so
// cart_step sets the velocity to zero there.
TEST_F(Carts, TheEndOfTheTrackStopsTheCartOnItsLastRail) {
  track(start(), kX, 4);
  engine::Entity* cart = place_cart(start());
  shove(cart);
  run_until_standing(cart, 5);
  EXPECT_EQ(cart->get_velocity(), (v3f{0, 0, 0}));
  EXPECT_EQ(engine::cell_of(cart->get_pos()), start() + kX * 3);
}

// A long step at speed 3 carries the cart about 2.5 cells, more than the 1.1 that cart_step
// accepts as normal. On the straight the track goes on from there and the cart stays. Past the
// curve it does not, so the cart returns to its old position, offset 0, plus one block.
TEST_F(Carts, ACartThatSkipsPastACurveGoesBackOneBlockPastItsLastPosition) {
  struct Case {
    const char* layout;
    bool curve;
    // Compared only for the curve; the straight case just checks that the cart was not pulled
    // back.
    double x;  // where the cart is after the long step, from the start
  };
  for (const Case& c : {Case{"curve after two cells", true, 1}, Case{"straight", false, -1}}) {
    SCOPED_TRACE(c.layout);
    const v3i first = start() + v3i{0, 0, c.curve ? -6 : 6};
    track(first, kX, c.curve ? 3 : 8);
    if (c.curve) track(first + v3i{2, 0, 1}, kZ, 3);
    engine::Entity* cart = place_cart(first);
    shove(cart);
    step();        // worked out at the start
    step(1, 0.9);  // about 2.7 cells in one step
    const double moved = cart->get_pos().x - first.x;
    if (c.curve)
      EXPECT_DOUBLE_EQ(moved, c.x);
    else
      EXPECT_GT(moved, 2.5);
    cart->remove();
  }
}

TEST_F(Carts, DetectorRailsSwitchOnWhileACartIsInTheirCellAndPowerTheirNeighbours) {
  lay_track();
  const v3i detector = start() + kX * 3;
  set(detector, kDetectorRail);
  set(detector + kZ, kGoldenRail);  // powered through the detector's face rule
  engine::Entity* cart = place_cart(start());
  shove(cart);
  bool seen_on = false;
  // Ends as soon as the lit rail is seen with the cart in its cell, and gives up after 40 steps,
  // or 2 seconds.
  for (int k = 0; k < 40 && !seen_on; ++k) {
    step();
    if (engine::cell_of(cart->get_pos()) == detector) seen_on = at(detector) == kDetectorRailOn;
  }
  EXPECT_TRUE(seen_on);
  EXPECT_TRUE(step_until(detector + kZ, kGoldenRailOn, 0.5));
  // Into the next cell: off again, and the neighbour loses its power.
  EXPECT_TRUE(step_until(detector, kDetectorRail, 2));
  // The rail goes off at the cell change, so by then the cart must be at least one whole block
  // past it.
  EXPECT_GE(cart->get_pos().x, detector.x + 1);
  EXPECT_TRUE(step_until(detector + kZ, kGoldenRail, 0.5));
}

// A removed cart makes no further cell change, so the punch itself has to switch the detector off.
// The command block cart is the one special kind that drops no second part.
TEST_F(Carts, SneakPunchingBreaksTheCartSwitchesItsDetectorOffAndDropsItsParts) {
  struct Case {
    const char* kind;
    std::vector<std::string> drops;
  };
  const Case cases[] = {
      {kMinecart, {kMinecart}},
      {kChestMinecart, {kMinecart, "vkr_chests:chest"}},
      {kFurnaceMinecart, {kMinecart, "vkr_furnaces:furnace"}},
      {kHopperMinecart, {kMinecart, "vkr_hoppers:hopper"}},
      {kTntMinecart, {kMinecart, "vkr_tnt:tnt"}},
      {kCommandBlockMinecart, {kMinecart}},
  };
  const v3i at = kBase;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    set(at, kDetectorRail);
    engine::Entity* cart = place_cart(at, c.kind);
    ASSERT_NE(cart, nullptr);
    EXPECT_EQ(this->at(at), kDetectorRailOn);  // placing a cart switches it on
    punch_as(player(), cart, {1, 0, 0}, true);
    EXPECT_TRUE(carts().empty());
    EXPECT_EQ(this->at(at), kDetectorRail);
    std::vector<std::string> drops = dropped_items();
    // Both lists are sorted, as the order in which the dropped items are found does not matter.
    std::sort(drops.begin(), drops.end());
    std::vector<std::string> expected = c.drops;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(drops, expected);
    // Otherwise the drops of this case would be counted in the next.
    testing::clear_dropped_items(*w);
  }
}

TEST_F(Carts, DiggingTheRailUnderACartBreaksItOnItsNextStep) {
  set(kBase, kRail);
  engine::Entity* cart = place_cart(kBase);
  ASSERT_NE(cart, nullptr);
  step();
  ASSERT_TRUE(dig_rail(player(), kBase));
  ASSERT_FALSE(carts().empty());
  // Digging the rail has set the timer to the limit, so the next step runs the rail check at once
  // instead of up to 15 seconds later.
  EXPECT_EQ(carts().front()->field("_last_float_check").as_number(), 15);
  step();
  EXPECT_TRUE(carts().empty());
  std::vector<std::string> drops = dropped_items();
  // Counts the cart alone, so the result does not depend on what the dug rail drops.
  EXPECT_EQ(std::count(drops.begin(), drops.end(), kMinecart), 1);
}

TEST_F(Carts, WithoutANearbyDigTheRailCheckRunsEveryFifteenSeconds) {
  set(kBase, kRail);
  engine::Entity* cart = place_cart(kBase);
  // The first step starts the timer at 0. After 14 more seconds the check is not yet due; another
  // 1.1 take it past 15.
  step();
  s().map().swap_block(kBase, {"air", 0, 0});  // no destruct handlers run
  w->step_seconds(14);
  EXPECT_FALSE(carts().empty());
  w->step_seconds(1.1);
  EXPECT_TRUE(carts().empty());
  (void)cart;
}

TEST_F(Carts, PlacedOnlyOnRailsAndDispensedOntoThem) {
  const v3i rail = kBase + v3i{2, 0, 0};
  set(rail, kRail);
  set(rail + kX, kRail);
  struct Case {
    const char* pointed;
    v3i under;
    bool placed;
  };
  // The three cases take the three branches of place_minecart: no rail at all, a rail in the cell
  // above the pointed block, and a rail in the pointed block itself.
  for (const Case& c :
       {Case{"stone", kBase + v3i{-2, -1, 0}, false},
        Case{"the block under a rail", rail - kY, true}, Case{"the rail", rail, true}}) {
    SCOPED_TRACE(c.pointed);
    engine::Player& p = player();
    p.set_pos(v3f(c.under + v3i{0, 1, -3}));
    p.set_wielded(engine::ItemStack(kMinecart));
    s().interact().secondary(p, engine::PointedThing::node(c.under, c.under + kY));
    ASSERT_EQ(carts().size(), c.placed ? 1u : 0u);
    // A stack holds one cart, so placing it empties the hand, while a refused placing keeps it.
    EXPECT_EQ(p.wielded().is_empty(), c.placed);
    if (!c.placed) continue;
    engine::Entity* cart = carts().front();
    EXPECT_EQ(cart->get_pos(), v3f(rail));
    EXPECT_DOUBLE_EQ(cart->yaw(), 3 * std::numbers::pi / 2);  // along +x
    // A punch looking across the track finds no way and does nothing.
    punch_as(p, cart, {0, 0, 1});
    EXPECT_FALSE(cart->field("_punched").as_bool(false));
    cart->remove();
  }
  const OnDispense* hook = vkr_dispensers::kOnDispense.get(*s().registry().item(kChestMinecart));
  ASSERT_NE(hook, nullptr);
  // The hook hands back no stack in either case. On the rail the cart appears as its own kind; in
  // the air the chest cart is thrown out as one whole item, not as its parts.
  for (const Case& c : {Case{"a rail", rail, true}, Case{"air", rail + kY, false}}) {
    SCOPED_TRACE(c.pointed);
    EXPECT_FALSE((*hook)(engine::ItemStack(kChestMinecart), c.under - kZ, c.under,
                         s().map().get_block(c.under), {0, 0, 1}, "")
                     .has_value());
    ASSERT_EQ(carts().size(), c.placed ? 1u : 0u);
    if (c.placed) {
      EXPECT_EQ(carts().front()->kind_name(), kChestMinecart);
      carts().front()->remove();
    } else {
      EXPECT_EQ(dropped_items(), std::vector<std::string>{kChestMinecart});
    }
  }
}

TEST_F(Carts, OnlyTheRailTypeIsSaved) {
  set(kBase, kRail);
  engine::Entity* cart = place_cart(kBase);
  ASSERT_NE(cart, nullptr);
  // Gives the cart a driver, and the push gives it speed, so the test can show that neither comes
  // back from the saved text.
  s().interact().secondary(player(), engine::PointedThing::obj(ref(cart)));
  shove(cart);
  step();
  const std::string saved = cart->saved_data();
  engine::ObjectRef again = s().entities().spawn_entity(v3f(kBase), kMinecart, saved);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->entity()->field("_railtype").as_number(), 1);
  EXPECT_TRUE(again->entity()->field("_driver").is_nil());
  EXPECT_EQ(again->get_velocity(), (v3f{0, 0, 0}));
  EXPECT_EQ(again->armor_group("immortal"), 1);
  // No data, text that cannot be read, a type that is no number, and a value that is no table must
  // all still give a working cart.
  for (const char* bad : {"", "garbage{", "{_railtype = \"one\"}", "7"}) {
    engine::ObjectRef b = s().entities().spawn_entity(v3f(kBase), kMinecart, bad);
    ASSERT_TRUE(b) << bad;
    EXPECT_TRUE(b->entity()->field("_railtype").is_nil()) << bad;
    // A cart without a rail type takes it from the rail it is punched on.
    shove(b->entity());
    EXPECT_EQ(b->entity()->field("_railtype").as_number(), 1) << bad;
    b->remove();
  }
}

// The mode is passed in as a setting when the world is opened, so these tests need a fixture of
// their own.
class CreativeCarts : public testing::RailScene {
 protected:
  void SetUp() override {
    testing::SurvivalWorldOptions o;
    o.settings = {{"creative_mode", "true"}};
    open_rails(o);
  }
};

TEST_F(CreativeCarts, BrokenCartsDropNothingAndAPunchGivesTheCartOnlyOnce) {
  set(kBase, kRail);
  engine::Entity* cart = place_cart(kBase);
  ASSERT_NE(cart, nullptr);
  engine::Player& p = player();
  EXPECT_EQ(p.wielded().get_name(), kMinecart);  // placing kept the stack
  // Starts from an empty list so that the cart given by the punch must land in the first slot.
  p.inventory().set_list("main", {});
  p.inventory().set_size("main", 36);
  punch_as(p, cart, {1, 0, 0}, true);
  EXPECT_EQ(p.inventory().get_stack("main", 0).get_name(), kMinecart);
  cart = place_cart(kBase);  // from the stack just given
  punch_as(p, cart, {1, 0, 0}, true);
  int held = 0;
  for (const engine::ItemStack& st : p.inventory().get_list("main"))
    held += st.get_name() == kMinecart;
  // The second cart is not given, because the first is still in the list: creative placing took
  // nothing from it.
  EXPECT_EQ(held, 1);
  // Rails gone: broken without drops.
  cart = place_cart(kBase);
  step();
  s().map().swap_block(kBase, {"air", 0, 0});
  // Puts the timer at its limit so that the very next step makes the rail check.
  cart->set_field("_last_float_check", 15.0);
  step();
  EXPECT_TRUE(carts().empty());
  EXPECT_TRUE(dropped_items().empty());
}

TEST_F(Carts, TheFurnaceCartCountsFuelButTakesNoCoal) {
  set(kBase, kRail);
  engine::Entity* cart = place_cart(kBase, kFurnaceMinecart);
  ASSERT_NE(cart, nullptr);
  engine::Player& p = player();
  p.set_wielded(engine::ItemStack("vkr_core:coal_lump", 5));
  for (int k = 0; k < 2; ++k) s().interact().secondary(p, engine::PointedThing::obj(ref(cart)));
  const std::vector<std::string> chat = engine::testing::chat_of(s(), "ana");
  ASSERT_GE(chat.size(), 2u);
  // Read from the end of the chat, as other lines may have come before. Each lump adds 180, and
  // the count of five lumps checked below stays as it was.
  EXPECT_EQ(chat[chat.size() - 2], "Fuel: 180");
  EXPECT_EQ(chat.back(), "Fuel: 360");
  EXPECT_EQ(p.wielded().get_count(), 5);
  // Anything else is no fuel.
  p.set_wielded(engine::ItemStack("vkr_core:stick"));
  s().interact().secondary(p, engine::PointedThing::obj(ref(cart)));
  EXPECT_EQ(engine::testing::chat_of(s(), "ana").size(), chat.size());
}

TEST_F(Carts, ADriverSitsDownAndGetsUpByRightClicks) {
  set(kBase, kRail);
  engine::Entity* cart = place_cart(kBase);
  engine::Player& p = player();
  engine::Player& other = player("bo");
  s().interact().secondary(p, engine::PointedThing::obj(ref(cart)));
  EXPECT_EQ(cart->field("_driver").as_string(), "ana");
  EXPECT_TRUE(p.attachment().has_value());
  EXPECT_TRUE(w->game().vkr_player->player_attached["ana"]);
  // Longer than the 0.2 second delay after which the pose and the eye offset are set.
  w->step_seconds(0.25);
  EXPECT_EQ(w->game().vkr_player->animation_of(p), "sit");
  EXPECT_EQ(p.eye_offset().first, (v3f{0, -5.5, 0}));
  EXPECT_EQ(p.eye_offset().second, (v3f{0, -4, 0}));
  s().interact().secondary(other, engine::PointedThing::obj(ref(cart)));
  EXPECT_EQ(cart->field("_driver").as_string(), "ana");  // the seat is taken
  s().interact().secondary(p, engine::PointedThing::obj(ref(cart)));
  EXPECT_TRUE(cart->field("_driver").is_nil());
  EXPECT_FALSE(p.attachment().has_value());
  EXPECT_EQ(p.eye_offset().first, (v3f{0, 0, 0}));
  EXPECT_FALSE(w->game().vkr_player->player_attached["ana"]);
}

// The limit is exclusive and works on the size of the speed: 7.5 and -8 are refused, 7 still
// counts.
TEST_F(Carts, TheDriversPunchIsIgnoredAboveSevenAndOnARailTheAchievementAtAThousand) {
  struct Case {
    double speed;
    bool punch_counts;
  };
  lay_track();
  engine::Entity* cart = place_cart(start());
  engine::Player& p = player();
  s().interact().secondary(p, engine::PointedThing::obj(ref(cart)));
  for (const Case& c : {Case{7.5, false}, Case{7, true}, Case{-8, false}}) {
    SCOPED_TRACE(c.speed);
    // Cleared for each case, since an accepted punch leaves the flag set while no step runs.
    cart->set_field("_punched", false);
    cart->set_velocity({c.speed, 0, 0});
    punch_as(p, cart, {1, 0, 0});
    EXPECT_EQ(cart->field("_punched").as_bool(false), c.punch_counts);
  }
  cart->set_velocity({0, 0, 0});
  cart->set_field("_punched", false);
  struct Ride {
    double distance;
    bool unlocked;
  };
  // The shorter ride has to come first, because an achievement once unlocked would stay so.
  for (const Ride& r : {Ride{999, false}, Ride{1000, true}}) {
    SCOPED_TRACE(r.distance);
    // The cart stands far along its track from where the driver sat down.
    const v3f from = v3f(start());
    // The cart is put 2 blocks along the track, so the + 2 makes the distance exactly 999 or 1000.
    cart->set_field("_start_pos", engine::Value::list({from.x - r.distance + 2, from.y, from.z}));
    cart->set_pos(v3f(start() + kX * 2));
    // A standing cart leaves cart_step before the distance is measured, so it needs a push.
    shove(cart);
    step();
    EXPECT_EQ(s().screens().has_achievement("ana", "vkr:onARail"), r.unlocked);
  }
}

}  // namespace
}  // namespace survival
