/*
 * Plays the llama's hooks through real secondary clicks in a whole game world. The fixture builds
 * a fresh world with two players, its helpers put llama, player and held item in place, and the
 * scenes then read the creature's fields and the player's attachment. State builds up within a
 * scene: a llama has to be tamed before a click can seat its owner, and the riding values are read
 * only after a step.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/item_stack.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/server/commands.h"
#include "survival/ENTITIES/zuva_da/zuva_da_testing.h"

namespace survival {
namespace {

using engine::v3f;
using zuva_da_testing::PackWorld;

constexpr const char* kLlama = "zuva_da:llama";
constexpr const char* kHay = "vkr_farming:hay_block";
constexpr const char* kApple = "vkr_core:apple";

class Llama : public ::testing::Test {
 protected:
  void SetUp() override {
    w = std::make_unique<PackWorld>();
    ASSERT_TRUE(w->ok());
    ana = &w->w->join("ana", {0, -0.49, -2});
    bob = &w->w->join("bob", {3, -0.49, -2});
    // A feeding is expected to use up one item, 3 held to 2 left, so neither player may count as
    // creative.
    w->s().commands().revoke("ana", {"creative"});
    w->s().commands().revoke("bob", {"creative"});
  }
  Mob& llama(v3f at = {0, -0.49, 0}) {
    Mob& m = w->mob(w->spawn(kLlama, at));
    m.delay = 0;
    return m;
  }
  // An empty `item` means an empty hand. The player is moved beside the llama before the click, so
  // a seated rider has to click without this helper.
  void click(engine::Player& p, Mob& m, const std::string& item = "") {
    p.set_wielded(item.empty() ? engine::ItemStack() : engine::ItemStack(item, 3));
    p.set_pos(m.object->get_pos() + v3f{1.2, 0, 0});
    w->s().interact().secondary(p, engine::PointedThing::obj(m.object->shared_from_this()));
  }
  bool rides(engine::Player& p, Mob& m) {
    return p.attachment() && p.attachment()->parent.lock().get() == m.object;
  }
  std::unique_ptr<PackWorld> w;
  engine::Player* ana = nullptr;
  engine::Player* bob = nullptr;
};

TEST_F(Llama, AHayBaleMakesItReadyToBreedAndTwoReadyLlamasHaveAChild) {
  Mob& a = llama({0, -0.49, 0});
  Mob& b = llama({1, -0.49, 0});
  click(*ana, a, kHay);
  click(*ana, b, kHay);
  EXPECT_TRUE(a.horny);
  EXPECT_TRUE(b.horny);
  // The hay bale breeds; it does not tame.
  EXPECT_FALSE(a.tamed);
  EXPECT_EQ(ana->wielded().get_count(), 2);
  w->w->step_seconds(12);
  int children = 0;
  for (const engine::ObjectRef& o : w->all_of(kLlama))
    if (w->mob(o).child()) ++children;
  EXPECT_EQ(children, 1);
}

TEST_F(Llama, ItsOtherFoodTamesItAndOnlyTheOwnerRidesATamedAdult) {
  Mob& m = llama();
  // Untamed: a click with an empty hand does nothing.
  click(*ana, m);
  EXPECT_FALSE(rides(*ana, m));
  // The hook passes an apple as taming food, and a click that fed returns before the seat is
  // reached, so this one tames without mounting.
  click(*ana, m, kApple);
  EXPECT_TRUE(m.tamed);
  EXPECT_EQ(m.owner(), "ana");
  EXPECT_FALSE(m.horny);
  EXPECT_FALSE(rides(*ana, m));

  click(*bob, m);
  EXPECT_FALSE(rides(*bob, m));
  click(*ana, m);
  ASSERT_TRUE(rides(*ana, m));
  EXPECT_DOUBLE_EQ(m.object->get_properties().step_height, 1.1);
  // The speeds and the driver's scale are set by the llama's own step, not by the click that seats
  // the rider.
  w->step();
  EXPECT_EQ(m.max_speed_forward, 4);
  EXPECT_EQ(m.max_speed_reverse, 2);
  EXPECT_EQ(m.accel, 4);
  EXPECT_EQ(m.terrain_type, 3);
  ASSERT_TRUE(m.driver_scale);
  // The scale is 1 over the llama's visual width, so a width of 3 gives a third.
  EXPECT_NEAR(m.driver_scale->x, 1.0 / 3, 1e-9);

  // Feeding from the seat keeps the rider on; an empty hand gets off beside the llama.
  ana->set_wielded(engine::ItemStack(kApple, 2));
  w->s().interact().secondary(*ana, engine::PointedThing::obj(m.object->shared_from_this()));
  EXPECT_TRUE(rides(*ana, m));
  EXPECT_EQ(ana->wielded().get_count(), 1);
  ana->set_wielded(engine::ItemStack());
  // Noted while still seated, because getting off puts the player at an offset of {1, 0, 1}.
  const v3f seat = ana->get_pos();
  w->s().interact().secondary(*ana, engine::PointedThing::obj(m.object->shared_from_this()));
  EXPECT_FALSE(rides(*ana, m));
  w->w->step_seconds(0.3);
  EXPECT_NEAR(ana->get_pos().x, seat.x + 1, 0.3);
  EXPECT_NEAR(ana->get_pos().z, seat.z + 1, 0.3);
}

TEST_F(Llama, ALlamaThatDiesWithARiderUnseatsIt) {
  Mob& m = llama();
  // Ownership is written directly, so the first click already mounts.
  m.tamed = true;
  m.owner_own = "ana";
  click(*ana, m);
  ASSERT_TRUE(rides(*ana, m));
  engine::ToolProfile kill;
  kill.full_punch_time = 1;
  kill.damage["fleshy"] = 100;
  const v3f seat = ana->get_pos();
  m.object->punch(bob->shared_from_this(), 1, kill, {0, 0, 0});
  w->w->step_seconds(2);
  EXPECT_FALSE(ana->attachment());
  // Put down beside the seat.
  EXPECT_NEAR(ana->get_pos().x, seat.x + 1, 0.3);
  EXPECT_NEAR(ana->get_pos().z, seat.z + 1, 0.3);
}

TEST_F(Llama, ASneakPlacedEggGivesAnUntamedLlama) {
  for (const bool sneak : {false, true}) {
    // The test framework has already run this once; running it again for each case replaces the
    // world, so exactly one llama is found after each placement.
    SetUp();
    ana->set_wielded(engine::ItemStack(kLlama, 1));
    engine::Controls c;
    c.sneak = sneak;
    ana->set_controls(c);
    w->s().interact().secondary(*ana, engine::PointedThing::node({0, -1, 2}, {0, 0, 2}));
    ASSERT_EQ(w->all_of(kLlama).size(), 1u) << sneak;
    Mob& m = w->mob(w->all_of(kLlama)[0]);
    EXPECT_EQ(m.tamed, !sneak);
    // Nobody rides an untamed llama.
    ana->set_controls({});
    click(*ana, m);
    EXPECT_EQ(rides(*ana, m), !sneak);
  }
}

}  // namespace
}  // namespace survival
