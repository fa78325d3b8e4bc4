/*
 * Sends primary and secondary requests to a small world and checks the slots, health and handler
 * calls that result. The fixture registers items and a mob whose handlers write to shared logs, so
 * a test can tell which handler ran and in what order. Tests of punches step the world between
 * hits, because damage depends on the time since the last punch. The damage formula is also
 * checked by itself, without a world.
 */
#include <gtest/gtest.h>

#include "engine/objects/punch_damage.h"
#include "engine/players/interact.h"
#include "engine/players/interact_test_support.h"
#include "engine/world/entities.h"

namespace engine {
namespace {

using testing::interact_package;
using testing::TestWorld;

// The handlers capture this and write to members declared after world_, so building the world may
// register them but must not call them.
class UseTest : public ::testing::Test {
 protected:
  // Settings are passed in here because the world takes them at construction; a derived fixture
  // supplies its own.
  explicit UseTest(std::map<std::string, std::string> settings = {})
      : world_({interact_package([this](Server& s) {
                 Registry& reg = s.registry();
                 ItemDef wand;
                 wand.name = "t:wand";
                 // Moves the wield away during the call; the result still goes back to slot 0.
                 wand.on_use = [this](ItemStack stack, const ObjectRef& user,
                                      const PointedThing& pt) {
                   uses_.push_back(pt.is_node() ? "node" : (pt.is_object() ? "object" : "nothing"));
                   user->as_player()->set_wield_index(3);
                   // Only the name changes, so the count carries over: two wands come back as two
                   // sticks.
                   stack.set_name("t:stick");
                   return std::optional<ItemStack>(stack);
                 };
                 wand.on_secondary_use = [this](ItemStack stack, const ObjectRef&,
                                                const PointedThing&) {
                   uses_.push_back("secondary");
                   // An absent result, which leaves the wielded slot untouched.
                   return std::optional<ItemStack>();
                 };
                 reg.register_craft_item(wand);
                 ItemDef apple;
                 apple.name = "t:apple";
                 // This handler is made during registration, before a test can replace the eat
                 // procedure; ReplacedProcedureServesHandlersMadeBeforeIt relies on that.
                 apple.on_use = s.interact().eat_handler(4, "");
                 reg.register_craft_item(apple);
                 ItemDef soup;
                 soup.name = "t:soup";
                 soup.on_use = s.interact().eat_handler(6, "t:bowl");
                 reg.register_craft_item(soup);
                 ItemDef bowl;
                 bowl.name = "t:bowl";
                 reg.register_craft_item(bowl);
                 EntityKind mob;
                 mob.on_punch = [this](Entity&, const ObjectRef& puncher, double,
                                       const ToolProfile&, v3f, double damage) {
                   trace_.push_back("on_punch " + std::to_string(int(damage)));
                   // True means the kind has dealt with the punch itself, and the mob then loses
                   // no health.
                   return shield_;
                 };
                 mob.on_death = [this](Entity&, const ObjectRef& killer) {
                   trace_.push_back("on_death by " + killer->player_name());
                 };
                 mob.on_right_click = [this](Entity&, const ObjectRef& clicker) {
                   trace_.push_back("on_right_click " + clicker->player_name());
                 };
                 s.entities().register_entity("t:mob", mob);
               })},
               std::move(settings)) {
    testing::make_floor(world_);
    player_ = &testing::join_at(world_, "ana");
  }
  Server& s() { return world_.server(); }
  Interact& interact() { return s().interact(); }
  Player& p() { return *player_; }
  // Fills the slot wielded at the moment. After a wand was used that is slot 3, so tests set the
  // index back to 0 before calling this again.
  void wield(const ItemStack& stack) {
    p().inventory().set_stack("main", p().wield_index(), stack);
  }
  ItemStack slot(int i) { return p().inventory().get_stack("main", i); }

  TestWorld world_;
  Player* player_ = nullptr;
  std::vector<std::string> uses_, trace_;
  bool shield_ = false;
};

TEST_F(UseTest, UseResultGoesBackToTheSlotWieldedWhenTheRequestBegan) {
  wield(ItemStack("t:wand", 2));
  ASSERT_TRUE(interact().primary(p(), PointedThing{}));
  EXPECT_EQ(uses_, std::vector<std::string>{"nothing"});
  // Both wands were turned into sticks and returned to slot 0.
  EXPECT_EQ(slot(0), ItemStack("t:stick", 2));
  // Slot 3 is wielded once the handler has run; it would hold the sticks if the result followed
  // the current index.
  EXPECT_TRUE(slot(3).is_empty());
  // A use on a block neither punches it nor starts a dig.
  p().set_wield_index(0);
  wield(ItemStack("t:wand"));
  ASSERT_TRUE(interact().primary(p(), PointedThing::node({1, 0, 0}, {1, 1, 0})));
  EXPECT_FALSE(p().dig.has_value());
  EXPECT_EQ(uses_.back(), "node");
}

TEST_F(UseTest, OnlyAUseHandlerIsHandedACellThatIsNotLoaded) {
  // Unloads the section holding x = -1, right beside the player, so the cell is missing yet within
  // reach.
  ASSERT_TRUE(s().map().unload_section({-1, 0, 0}));
  const v3i gone{-1, 1, 0};
  ASSERT_EQ(s().map().get_block(gone).name, "ignore");
  wield(ItemStack("t:wand"));
  ASSERT_TRUE(interact().primary(p(), PointedThing::node(gone, {0, 1, 0})));
  EXPECT_EQ(uses_, std::vector<std::string>{"node"});
  // Out of reach or not next to `above`, it is refused all the same.
  p().set_wield_index(0);
  wield(ItemStack("t:wand"));
  EXPECT_FALSE(interact().primary(p(), PointedThing::node({-14, 1, 0}, {-13, 1, 0})));
  // From x = -1 to x = 1 is two cells, one more than check_pointed allows.
  EXPECT_FALSE(interact().primary(p(), PointedThing::node(gone, {1, 1, 0})));
  // A punch of such a cell is refused; so is a placement.
  wield(ItemStack());
  EXPECT_FALSE(interact().primary(p(), PointedThing::node(gone, {0, 1, 0})));
  EXPECT_FALSE(interact().secondary(p(), PointedThing::node(gone, {0, 1, 0})));
  // Still the single entry from the first request, so none of the refused ones reached the wand.
  EXPECT_EQ(uses_.size(), 1u);
}

TEST_F(UseTest, SecondaryUseOnlyWhenPointingAtNothing) {
  wield(ItemStack("t:wand"));
  ASSERT_TRUE(interact().secondary(p(), PointedThing{}));
  EXPECT_EQ(uses_, std::vector<std::string>{"secondary"});
  EXPECT_EQ(slot(0), ItemStack("t:wand"));  // nothing returned: the stack stays
}

TEST_F(UseTest, DefaultEatingHealsTakesOneAndGivesTheReplacement) {
  p().set_health(10);
  wield(ItemStack("t:apple", 3));
  ASSERT_TRUE(interact().primary(p(), PointedThing{}));
  // 10 + 4 from the apple.
  EXPECT_EQ(p().health(), 14);
  EXPECT_EQ(slot(0), ItemStack("t:apple", 2));
  // The last soup becomes its bowl; with more left, the bowl goes into the main list.
  p().inventory().set_stack("main", 0, ItemStack("t:soup", 2));
  ASSERT_TRUE(interact().primary(p(), PointedThing{}));
  // 14 + 6 from the soup.
  EXPECT_EQ(p().health(), 20);
  EXPECT_EQ(slot(0), ItemStack("t:soup", 1));
  // Slot 0 still holds a soup, so the bowl goes to the next free slot.
  EXPECT_EQ(slot(1), ItemStack("t:bowl"));
  ASSERT_TRUE(interact().primary(p(), PointedThing{}));
  // The last soup's slot takes the bowl directly; it is not added to the bowl already in slot 1.
  EXPECT_EQ(slot(0), ItemStack("t:bowl"));
  EXPECT_EQ(slot(1), ItemStack("t:bowl"));
}

TEST_F(UseTest, EatHooksSeeBothStacksAndMayEndEating) {
  p().set_health(10);
  std::vector<std::string> seen;
  // A returned stack ends the eating and becomes the result; an absent one lets it go on.
  s().hooks().eat.push_back([&](double hp, const std::string& rep, const ItemStack& before,
                                const ItemStack& after, const ObjectRef& user,
                                const PointedThing&) -> std::optional<ItemStack> {
    seen.push_back(before.to_string() + " > " + after.to_string());
    if (before.get_count() == 3) return ItemStack("t:stick");
    return std::nullopt;
  });
  // The hook was added through the server's list, so this shows that both names lead to the same
  // hooks.
  EXPECT_EQ(interact().eat_hooks().size(), 1u);
  wield(ItemStack("t:apple", 3));
  ASSERT_TRUE(interact().primary(p(), PointedThing{}));
  EXPECT_EQ(slot(0), ItemStack("t:stick"));  // the hook's result, nothing eaten
  EXPECT_EQ(p().health(), 10);
  wield(ItemStack("t:apple", 2));
  ASSERT_TRUE(interact().primary(p(), PointedThing{}));
  EXPECT_EQ(p().health(), 14);
  // The first entry comes from the meal that was stopped, so the hook is given the stack as it
  // would be after eating. A count of 1 is left out of the text.
  EXPECT_EQ(seen, (std::vector<std::string>{"t:apple 3 > t:apple 2", "t:apple 2 > t:apple"}));
}

TEST_F(UseTest, ReplacedProcedureServesHandlersMadeBeforeIt) {
  // Kept so that the replacement can hand the work on to the procedure it displaces.
  Interact::EatProcedure previous = interact().eat_procedure();
  std::vector<double> asked;
  interact().set_eat_procedure([&, previous](double hp, const std::string& rep, ItemStack stack,
                                             const ObjectRef& user, const PointedThing& pt) {
    asked.push_back(hp);
    return previous(hp * 2, rep, std::move(stack), user, pt);
  });
  p().set_health(2);
  wield(ItemStack("t:apple"));
  ASSERT_TRUE(interact().primary(p(), PointedThing{}));
  // The wrapper sees the 4 the apple was registered with and passes on 8, which takes health from
  // 2 to 10.
  EXPECT_EQ(asked, std::vector<double>{4});
  EXPECT_EQ(p().health(), 10);
  EXPECT_TRUE(slot(0).is_empty());
  // A user that is not a player gets the stack back.
  EXPECT_EQ(interact().default_eat(4, "", ItemStack("t:apple"), nullptr, PointedThing{}),
            ItemStack("t:apple"));
}

TEST(PunchDamage, ScalesWithTimeAndArmor) {
  ToolProfile p;
  p.full_punch_time = 1.0;
  p.damage = {{"fleshy", 5}, {"snappy", 2}};
  // One punch: seconds since the last one, the target's armor groups and the expected damage.
  struct Case {
    double t;
    std::map<std::string, double> armor;
    double damage;
  };
  // The expected values follow one rule: each damage group is scaled by the elapsed share of
  // full_punch_time, at most 1, and by the armor percentage, then the sum is rounded. A group that
  // the armor lacks adds nothing, and immortal armor brings the result to 0.
  const Case cases[] = {
      {1e6, {{"fleshy", 100}}, 5},
      {0.5, {{"fleshy", 100}}, 3},  // 2.5 rounds away from zero
      {0.0, {{"fleshy", 100}}, 0},
      {1.0, {{"fleshy", 50}, {"snappy", 100}}, 5},  // 2.5 + 2 = 4.5 -> 5
      {1.0, {{"fleshy", 30}}, 2},                   // 1.5 -> 2
      {1.0, {{"fleshy", 100}, {"immortal", 1}}, 0},
      {1.0, {}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(punch_damage(p, c.t, c.armor), c.damage) << c.t;
}

TEST_F(UseTest, PunchingAPlayerUsesTheWieldAndTheTimeSinceTheLastPunch) {
  Player& bob = testing::join_at(world_, "bob", {1.5, 0.5, 0});
  // A pointed object is held by a shared handle, which is taken here from the player's weak one.
  ObjectRef bob_ref = bob.weak_from_this().lock();
  std::vector<double> damages;
  s().hooks().punch_player.push_back([&](Player& victim, const ObjectRef& puncher, double t,
                                         const ToolProfile&, v3f dir, double damage) {
    damages.push_back(damage);
    EXPECT_EQ(puncher.get(), &p());
    // Bob stands 1.5 along +X from ana, so the punch direction is the X unit vector.
    EXPECT_NEAR(dir.x, 1, 1e-9);
    return false;
  });
  wield(ItemStack("t:pick"));  // fleshy 4
  ASSERT_TRUE(interact().primary(p(), PointedThing::obj(bob_ref)));
  // With no earlier punch to wait for, the first one does its full 4: 20 - 4 = 16.
  EXPECT_EQ(bob.health(), 16);
  ASSERT_TRUE(interact().primary(p(), PointedThing::obj(bob_ref)));  // at once: t = 0
  world_.step(10);                                                   // 0.5 s
  ASSERT_TRUE(interact().primary(p(), PointedThing::obj(bob_ref)));
  // The hook also sees the punch of 0 damage. Half a second later half the strength is back: 4 *
  // 0.5 = 2.
  EXPECT_EQ(damages, (std::vector<double>{4, 0, 2}));
  // 16 - 0 - 2.
  EXPECT_EQ(bob.health(), 14);
  // A hook returning true cancels the damage.
  s().hooks().punch_player.push_back(
      [](Player&, const ObjectRef&, double, const ToolProfile&, v3f, double) { return true; });
  world_.step(20);
  ASSERT_TRUE(interact().primary(p(), PointedThing::obj(bob_ref)));
  EXPECT_EQ(bob.health(), 14);
  // Punching oneself, or from too far, is refused.
  EXPECT_FALSE(interact().primary(p(), PointedThing::obj(p().weak_from_this().lock())));
  // At 7 along X bob is beyond the player's reach even with the extra 2 allowed for objects.
  bob.set_pos({7, 0.5, 0});
  EXPECT_FALSE(interact().primary(p(), PointedThing::obj(bob_ref)));
  EXPECT_EQ(p().last_refusal(), "pointed object out of reach");
}

TEST_F(UseTest, PunchingAnEntityRunsItsKindAndTakesHp) {
  ObjectRef mob = s().entities().spawn_entity({2, 1, 0}, "t:mob");
  ASSERT_TRUE(mob);
  EXPECT_EQ(mob->health(), 10);
  wield(ItemStack("t:pick"));  // fleshy 4
  shield_ = true;
  ASSERT_TRUE(interact().primary(p(), PointedThing::obj(mob)));
  EXPECT_EQ(mob->health(), 10);  // handled by the kind: no damage taken
  shield_ = false;
  // 20 steps make one second, enough for the next punch to be at full strength again.
  world_.step(20);
  ASSERT_TRUE(interact().primary(p(), PointedThing::obj(mob)));
  // 10 - 4 = 6. The two later punches leave 2 and then bring the mob below zero, which removes it.
  EXPECT_EQ(mob->health(), 6);
  ASSERT_TRUE(interact().secondary(p(), PointedThing::obj(mob)));
  world_.step(20);
  ASSERT_TRUE(interact().primary(p(), PointedThing::obj(mob)));
  world_.step(20);
  ASSERT_TRUE(interact().primary(p(), PointedThing::obj(mob)));
  EXPECT_FALSE(mob->is_valid());
  // The shielded punch is logged with its 4 as well, since the kind is told the damage before
  // deciding. In the last punch on_punch comes before on_death.
  EXPECT_EQ(trace_, (std::vector<std::string>{"on_punch 4", "on_punch 4", "on_right_click ana",
                                              "on_punch 4", "on_punch 4", "on_death by ana"}));
  // A removed object is no target any more.
  EXPECT_FALSE(interact().primary(p(), PointedThing::obj(mob)));
  EXPECT_EQ(p().last_refusal(), "pointed object does not exist");
}

// The same world and items with damage switched off by the setting.
class NoDamageTest : public UseTest {
 protected:
  NoDamageTest() : UseTest({{"enable_damage", "false"}}) {}
};

TEST_F(NoDamageTest, PunchesHurtNobodyWithDamageOff) {
  Player& bob = testing::join_at(world_, "bob", {1.5, 0.5, 0});
  wield(ItemStack("t:pick"));
  // The request itself still succeeds; only the loss of health is left out.
  ASSERT_TRUE(interact().primary(p(), PointedThing::obj(bob.weak_from_this().lock())));
  EXPECT_EQ(bob.health(), 20);
}

}  // namespace
}  // namespace engine
