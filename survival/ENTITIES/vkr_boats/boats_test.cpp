/*
 * Runs boats through a server session on a small walled pool and checks their motion, seating,
 * placing, breaking, dispensing and saving. A test places or spawns a boat, clicks it to seat a
 * player, holds keys and advances the server by steps. Results are read back from the boat's
 * fields, velocity, animation and position, and from the dropped items. Order matters: a boat is
 * clicked before keys are held, and a punch breaks it when the puncher drives it or nobody does. A
 * second fixture opens a creative world, where a broken boat goes into the inventory instead of
 * dropping.
 */
#include "survival/ENTITIES/vkr_boats/vkr_boats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/inventory.h"
#include "engine/players/player.h"
#include "survival/ENTITIES/vkr_minecarts/minecarts_testing.h"
#include "survival/ITEMS/REDSTONE/vkr_dispensers/vkr_dispensers_fields.h"
#include "survival/PLAYER/vkr_player/vkr_player.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

using engine::v3f;
using engine::v3i;
using namespace vkr_boats;

constexpr const char* kWater = "vkr_core:water_source";

// A pool one deep on the floor from x = -12 to 12 and z = -3 to 3 around kBase, walled with
// stone, with one cell two deep at kDeep.
class Boats : public testing::RailScene {
 protected:
  void SetUp() override {
    testing::RailScene::SetUp();
    for (int x = -13; x <= 13; ++x)
      for (int z = -4; z <= 4; ++z) {
        // The loops reach one cell past the water on each side, so x of 13 and z of 4, either way,
        // become the stone rim; the water covers 25 by 7 cells.
        const bool wall = std::abs(x) == 13 || std::abs(z) == 4;
        set(kBase + v3i{x, 0, z}, wall ? "vkr_core:stone" : kWater);
      }
    set(kDeep, kWater);
    set(kDeep - kY, "vkr_core:stone");
  }
  // One below the pool's water cell at (8, 0, 2), so a boat here has water above it too. SetUp
  // puts stone beneath it to close the bottom.
  static constexpr v3i kDeep = kBase + v3i{8, -1, 2};

  // Collects afresh at each call, so a broken boat is missing from the next result. A pointer
  // taken earlier must not be used once its boat is removed.
  std::vector<engine::Entity*> boats() {
    std::vector<engine::Entity*> out;
    for (const engine::ObjectRef& o : s().entities().all_objects())
      if (engine::Entity* e = o->entity(); e && e->kind_name() == kBoat) out.push_back(e);
    return out;
  }
  // A player places a boat of `item` on the water cell at `at`, looking along +x.
  engine::Entity* place_boat(v3i at, const std::string& item = kBoat) {
    engine::Player& p = player();
    p.set_pos(v3f(at + v3i{0, 1, -3}));
    p.set_yaw(-std::numbers::pi / 2);
    p.set_wielded(engine::ItemStack(item));
    // The count tells whether the placement worked. The last boat listed is taken as the new one,
    // which relies on new objects being listed after older ones.
    const size_t before = boats().size();
    s().interact().secondary(p, engine::PointedThing::node(at, at + kY));
    return boats().size() > before ? boats().back() : nullptr;
  }
  // Skips the item and its water rule, so a boat can start in the air, under water or on land.
  engine::Entity* spawn(v3f pos) {
    engine::ObjectRef o = s().entities().spawn_entity(pos, kBoat);
    return o ? o->entity() : nullptr;
  }
  void click(engine::Player& p, engine::Entity* e) {
    s().interact().secondary(p, engine::PointedThing::obj(ref(e)));
  }
  // Builds a fresh set of controls, so keys not passed count as released; hold(p, false, false)
  // lets go of everything.
  void hold(engine::Player& p, bool up, bool down, bool left = false, bool right = false) {
    engine::Controls c;
    c.up = up;
    c.down = down;
    c.left = left;
    c.right = right;
    p.set_controls(c);
  }
  double v(engine::Entity* b) { return b->field(kV).as_number(); }
};

TEST_F(Boats, HoldingForwardGainsEightHundredthsAStepUpToFive) {
  engine::Entity* boat = place_boat(kBase + v3i{-10, 0, 0});
  ASSERT_NE(boat, nullptr);
  engine::Player& p = player();
  click(p, boat);
  hold(p, true, false);
  double last = 0;
  int steps = 0;
  while (last < 5 && steps < 100) {
    step();
    ++steps;
    const double now = v(boat);
    // The step that reaches the cap gains less than 0.08, so the gain is compared below 5 alone.
    if (now < 5) {
      EXPECT_NEAR(now - last, 0.08, 1e-6) << steps;
    }
    last = now;
  }
  EXPECT_DOUBLE_EQ(last, 5);
  // 62 steps of 0.08 give 4.96; the 63rd would give 5.04 and is cut to 5.
  EXPECT_EQ(steps, 63);
  step(3);
  EXPECT_DOUBLE_EQ(v(boat), 5);
  EXPECT_EQ(boat->get_animation().speed, 22);
}

TEST_F(Boats, ReleasedItLosesTwoHundredthsAStepAndStopsDeadBeforeZero) {
  engine::Entity* boat = place_boat(kBase + v3i{-10, 0, 0});
  engine::Player& p = player();
  click(p, boat);
  hold(p, true, false);
  step(10);
  ASSERT_NEAR(v(boat), 0.8, 1e-9);
  hold(p, false, false);
  double last = v(boat);
  int steps = 0;
  // Waits on the entity's velocity, not on `_v`, so the boat must really stand still; the limit of
  // 100 ends the loop if it never does.
  while (boat->get_velocity() != v3f{0, 0, 0} && steps < 100) {
    step();
    ++steps;
    // The stopping step is left out of the comparison, since it may drop whatever speed remains.
    if (v(boat) != 0) {
      EXPECT_NEAR(last - v(boat), 0.02, 1e-6) << steps;
    }
    last = v(boat);
  }
  // Losing 0.8 at 0.02 a step takes 40 steps. One more or less is accepted because repeated
  // subtraction of 0.02 is not exact in floating point.
  EXPECT_GE(steps, 39);
  EXPECT_LE(steps, 41);
  EXPECT_EQ(v(boat), 0);
  EXPECT_EQ(boat->get_animation().speed, 0);
  const v3f at = boat->get_pos();
  step(5);
  EXPECT_EQ(boat->get_pos(), at);  // left on the water it stays where it is
}

TEST_F(Boats, SteeringTurnsTheYawTheOtherWayWhenPaddlingBackwards) {
  struct Case {
    const char* keys;
    bool up, down, left, right;
    double sign;
  };
  const Case cases[] = {{"forward and left", true, false, true, false, 1},
                        {"forward and right", true, false, false, true, -1},
                        {"backward and left", false, true, true, false, -1},
                        {"backward and right", false, true, false, true, 1}};
  engine::Player& p = player();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    engine::Entity* boat = place_boat(kBase);
    click(p, boat);
    hold(p, c.up, c.down, c.left, c.right);
    const double before = boat->yaw();
    step(1, 0.05);
    // One step turns the boat by 1.05 * 0.03 = 0.0315 radians; left is positive when paddling
    // forwards and negative when paddling backwards.
    EXPECT_NEAR(boat->yaw() - before, c.sign * (1 + 0.05) * 0.03, 1e-9);
    hold(p, false, false);
    // Breaking the boat frees the player and the cell, so the next case starts with a new boat at
    // rest.
    s().interact().punch_object(p, ref(boat));  // the driver breaks it
    ASSERT_TRUE(boats().empty());
  }
}

TEST_F(Boats, FloatingSinkingRisingAndStandingOnLand) {
  struct Case {
    const char* where;
    v3f pos;
    v3f vel;
    double speed;  // _v
    v3f acc;
    v3f vel_after;  // the vertical part; the horizontal part when `speed` is 0
    // NAN marks a row whose height is not checked.
    double y_after;
  };
  const v3f deep = v3f(kDeep) + v3f{0, 0.35, 0};
  const v3f surface = v3f(kBase + v3i{-6, 0, 0}) + v3f{0, 0.35, 0};
  const v3f land = v3f(kBase + v3i{0, -1, 6}) + v3f{0, 0.35, 0};
  const v3f air = v3f(kBase + v3i{0, 4, 6});
  // Paired rows sit on either side of a limit. Under water a rise of 2 is still pushed up by 5,
  // while a rise of 6 is cut to 5 without a push. At the surface a rise of 0.5 is stopped and the
  // boat set to its resting height, while 1.5 carries on.
  const Case cases[] = {
      {"on land", land, {2, 0, 0}, 2, {0, 1, 0}, {0, 0, 0}, NAN},
      {"in the air", air, {0, -1, 0}, 0, {0, -9.8, 0}, {0, -1, 0}, NAN},
      {"under water, sinking", deep, {0, -1, 0}, 0, {0, 20, 0}, {0, -1, 0}, NAN},
      {"under water, rising", deep, {0, 2, 0}, 0, {0, 5, 0}, {0, 2, 0}, NAN},
      {"under water, rising at the most", deep, {0, 6, 0}, 0, {0, 0, 0}, {0, 5, 0}, NAN},
      {"at the surface, slow",
       surface + v3f{0, 0.2, 0},
       {0, 0.5, 0},
       0,
       {0, 0, 0},
       {0, 0, 0},
       surface.y},
      {"at the surface, fast",
       surface + v3f{0, 0.2, 0},
       {0, 1.5, 0},
       0,
       {0, 0, 0},
       {0, 1.5, 0},
       NAN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    engine::Entity* boat = spawn(c.pos);
    ASSERT_NE(boat, nullptr);
    boat->set_velocity(c.vel);
    boat->set_field(kV, c.speed);
    // In the air row -9.8 over 0.01 s would change the velocity by 0.098, yet -1 is expected: the
    // acceleration set in this step must not show in the velocity until later.
    step(1, 0.01);
    EXPECT_EQ(boat->get_acceleration(), c.acc);
    EXPECT_NEAR(boat->get_velocity().y, c.vel_after.y, 1e-9);
    // Just the land row starts with a speed, 2, and one step on land must clear both `_v` and the
    // sideways velocity.
    if (c.speed != 0) {
      EXPECT_EQ(v(boat), 0);
      EXPECT_EQ(boat->get_velocity().x, 0);
    }
    if (!std::isnan(c.y_after)) {
      EXPECT_DOUBLE_EQ(boat->get_pos().y, c.y_after);
    }
    // Removed so that the next row's boat is alone.
    boat->remove();
  }
}

TEST_F(Boats, TheDriversPunchBreaksItAnotherPlayersDoesNot) {
  engine::Player& ana = player();
  engine::Player& bo = player("bo");
  engine::Entity* boat = place_boat(kBase);
  click(bo, boat);
  s().interact().punch_object(ana, ref(boat));
  EXPECT_EQ(boats().size(), 1u);  // bo drives it
  click(bo, boat);                // bo leaves
  EXPECT_FALSE(bo.attachment().has_value());
  EXPECT_EQ(w->game().vkr_player->animation_of(bo), "stand");
  click(ana, boat);
  EXPECT_TRUE(ana.attachment().has_value());
  EXPECT_TRUE(w->game().vkr_player->player_attached["ana"]);
  // A seated player is drawn at a third of the size, which breaking the boat must set back to 1.
  EXPECT_DOUBLE_EQ(ana.get_properties().visual_size.x, 1.0 / 3);
  // The driver breaks the boat while sitting in it, so the attachment, the `player_attached` entry
  // and the size all have to be undone along with the removal.
  s().interact().punch_object(ana, ref(boat));
  EXPECT_TRUE(boats().empty());
  EXPECT_FALSE(ana.attachment().has_value());
  EXPECT_FALSE(w->game().vkr_player->player_attached["ana"]);
  EXPECT_DOUBLE_EQ(ana.get_properties().visual_size.x, 1);
  // Exactly one item lies there, so the earlier punch at bo's boat dropped nothing.
  EXPECT_EQ(dropped_items(), std::vector<std::string>{kBoat});
}

TEST_F(Boats, FromAMinecartIntoABoat) {
  set(kBase + v3i{0, 0, 6}, vkr_minecarts::kRail);
  engine::Entity* cart = place_cart(kBase + v3i{0, 0, 6});
  ASSERT_NE(cart, nullptr);
  engine::Player& p = player();
  click(p, cart);
  ASSERT_EQ(cart->field("_driver").as_string(), "ana");
  engine::Entity* boat = spawn(v3f(kBase) + v3f{0, 0.35, 2});
  // Clicked while still seated in the cart: the boat has to release the cart's `_driver` before
  // taking the player, or two vehicles would claim him.
  click(p, boat);
  EXPECT_TRUE(cart->field("_driver").is_nil());
  EXPECT_EQ(boat->field(kDriver).as_string(), "ana");
  ASSERT_TRUE(p.attachment().has_value());
  EXPECT_EQ(p.attachment()->parent.lock()->id(), boat->id());
}

TEST_F(Boats, PlacedOnlyOnWaterAndDispensedAsItsOwnWood) {
  engine::Player& p = player();
  EXPECT_EQ(place_boat(kBase + v3i{0, 0, 4}), nullptr);  // the wall
  // A refused placement leaves the item in the hand.
  EXPECT_EQ(p.wielded().get_name(), kBoat);
  engine::Entity* boat = place_boat(kBase + v3i{2, 0, 0}, "vkr_boats:boat_birch");
  ASSERT_NE(boat, nullptr);
  EXPECT_EQ(boat->get_pos(), (v3f(kBase + v3i{2, 0, 0}) + v3f{0, 0.35, 0}));
  EXPECT_EQ(boat->field(kItemstring).as_string(), "vkr_boats:boat_birch");
  EXPECT_TRUE(p.wielded().is_empty());
  // The dispenser cases below count boats from zero.
  boat->remove();

  struct Case {
    const char* where;
    v3i drop;
    bool boat;
  };
  const OnDispense* hook =
      vkr_dispensers::kOnDispense.get(*s().registry().item("vkr_boats:boat_spruce"));
  ASSERT_NE(hook, nullptr);
  for (const Case& c : {Case{"water", kBase + v3i{-4, 0, 0}, true},
                        Case{"air over water", kBase + v3i{-4, 1, 0}, true},
                        Case{"air over land", kBase + v3i{0, 1, 6}, false}}) {
    SCOPED_TRACE(c.where);
    const engine::ItemStack stack("vkr_boats:boat_spruce");
    // The hook is given the cell behind the drop cell as its own position, in line with the
    // direction {1, 0, 0}. An absent result is expected whether a boat or an item comes out.
    EXPECT_FALSE((*hook)(stack, c.drop - kX, c.drop, s().map().get_block(c.drop), {1, 0, 0}, "")
                     .has_value());
    ASSERT_EQ(boats().size(), c.boat ? 1u : 0u);
    if (!c.boat) {
      EXPECT_EQ(dropped_items(), std::vector<std::string>{"vkr_boats:boat_spruce"});
      // The land case comes last, so its dropped item needs no clearing; the other cases clear
      // theirs because the whole list is compared.
      continue;
    }
    engine::Entity* b = boats().front();
    // A dispensed boat sits at the drop cell's own position, without the 0.35 lift of one placed
    // by hand.
    EXPECT_EQ(b->get_pos(), v3f(c.drop));
    EXPECT_EQ(b->get_properties().textures,
              std::vector<std::string>{"vkr_boats_texture_spruce_boat.png"});
    s().interact().punch_object(p, ref(b));
    EXPECT_TRUE(boats().empty());
    EXPECT_EQ(dropped_items(), std::vector<std::string>{"vkr_boats:boat_spruce"});
    testing::clear_dropped_items(*w);
  }
}

TEST_F(Boats, ASavedBoatKeepsItsWoodAndSpeed) {
  engine::Entity* boat = place_boat(kBase, "vkr_boats:boat_jungle");
  boat->set_field(kV, 1.5);
  const std::string saved = boat->saved_data();
  engine::ObjectRef again = s().entities().spawn_entity(v3f(kBase), kBoat, saved);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->entity()->field(kItemstring).as_string(), "vkr_boats:boat_jungle");
  EXPECT_EQ(again->entity()->field(kV).as_number(), 1.5);
  EXPECT_EQ(again->get_properties().textures,
            std::vector<std::string>{"vkr_boats_texture_jungle_boat.png"});
  // Empty data, unreadable data and an item that is no boat must each still give a boat, of the
  // default oak item.
  for (const char* bad : {"", "garbage{", "{itemstring = \"vkr_core:stone\"}"}) {
    engine::ObjectRef b = s().entities().spawn_entity(v3f(kBase), kBoat, bad);
    ASSERT_TRUE(b) << bad;
    EXPECT_EQ(b->entity()->field(kItemstring).as_string(), kBoat) << bad;
  }
}

class CreativeBoats : public Boats {
 protected:
  // Does not call Boats::SetUp, because the world has to be opened with the creative setting; five
  // water cells in a row stand in for the pool.
  void SetUp() override {
    testing::SurvivalWorldOptions o;
    o.settings = {{"creative_mode", "true"}};
    open_rails(o);
    for (int x = -2; x <= 2; ++x) set(kBase + v3i{x, 0, 0}, kWater);
  }
};

TEST_F(CreativeBoats, ABrokenBoatGoesIntoMainOnlyWhenMainHoldsNoneYet) {
  engine::Player& p = player();
  // Main is emptied first, so that a boat found there can only come from the punch.
  p.inventory().set_list("main", {});
  p.inventory().set_size("main", 36);
  engine::Entity* boat = spawn(v3f(kBase) + v3f{0, 0.35, 0});
  s().interact().punch_object(p, ref(boat));
  EXPECT_TRUE(p.inventory().contains_item("main", engine::ItemStack(kBoat)));
  boat = spawn(v3f(kBase) + v3f{1, 0.35, 0});
  // Main already holds a boat, so this one vanishes: it is neither added nor dropped.
  s().interact().punch_object(p, ref(boat));
  int held = 0;
  for (const engine::ItemStack& st : p.inventory().get_list("main")) held += st.get_name() == kBoat;
  EXPECT_EQ(held, 1);
  EXPECT_TRUE(dropped_items().empty());
}

}  // namespace
}  // namespace survival
