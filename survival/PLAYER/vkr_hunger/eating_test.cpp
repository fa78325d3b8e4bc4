/*
 * Plays whole meals through the interaction layer of a test world and checks hunger, saturation,
 * stacks, bars, sounds and poison. The fixture joins one player and replaces the wall clock with a
 * variable, while poison ticks run on the world's stepped time. The two clocks are therefore moved
 * separately: changing the variable passes the meal delay, and stepping the world lets poison
 * work. Tests write the starting values first, eat from a fresh stack, then read the results back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/clock.h"
#include "engine/core/format.h"
#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"
#include "survival/HUD/pellusk/zq.h"
#include "survival/PLAYER/vkr_hunger/vkr_hunger.h"
#include "survival/testing/dig_session.h"
#include "survival/testing/standin_blocks.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using testing::SurvivalWorld;

// The poisonous foods of packages not built yet, registered only when missing.
engine::PackageSpec food_standins() {
  return engine::testing::test_package("test_foods", [](engine::Server& s) {
    const char* names[] = {"vkr_mobitems:spider_eye", "vkr_fishing:pufferfish_raw",
                           "vkr_mobitems:rotten_flesh"};
    for (const char* n : names) {
      // An item that is already registered is kept, so the real food is tested where it exists.
      if (s.registry().item(n)) continue;
      engine::ItemDef def;
      // The leading colon does not become part of the item's name; the tests wield these foods
      // without it.
      def.name = std::string(":") + n;
      def.inventory_image = "test_food.png";
      def.groups["food"] = 2;
      // The handler carries just 2 food points and no poison. The poison the tests expect has to
      // come from the food record under the same name, which eat prefers over these arguments.
      def.on_place = s.interact().eat_handler(2, "");
      def.on_secondary_use = s.interact().eat_handler(2, "");
      s.registry().register_craft_item(def);
    }
    engine::ItemDef odd;
    odd.name = ":test:odd_food";
    odd.inventory_image = "test_food.png";
    // This food needs to have no food record, as a record would be used before the check for a
    // finite number is reached.
    odd.on_secondary_use = s.interact().eat_handler(std::nan(""), "");
    s.registry().register_craft_item(odd);
  });
}

testing::SurvivalWorldOptions options(std::map<std::string, std::string> settings = {}) {
  testing::SurvivalWorldOptions o = testing::with_standins(std::move(settings));
  o.inserted.push_back(food_standins());
  return o;
}

class Eating : public ::testing::Test {
 protected:
  // Progress-bar mode: both the icon and the bar image of a bar are HUD elements.
  explicit Eating(std::map<std::string, std::string> settings = {{"pellusk_bar_type",
                                                                  "progress_bar"}})
      : w(options(std::move(settings))) {}
  void SetUp() override {
    ASSERT_TRUE(w.ok());
    // The clock reads the fixture's variable at each call, so adding to it takes effect at once.
    // Stepping the world does not change it.
    w.server().clock().set_wall_clock([this] { return now; });
    p = &testing::join_on_floor(w, "ana");
    h = w.game().vkr_hunger.get();
  }
  // Writes the metadata directly, past the limits of the setters and without redrawing a bar.
  void set_values(double hunger, double saturation) {
    p->meta().set_string(VkrHunger::kHungerKey, engine::fmt_plain(hunger));
    p->meta().set_string(VkrHunger::kSaturationKey, engine::fmt_plain(saturation));
  }
  // Eats the wielded stack with the secondary request, pointing at nothing.
  int eat(const std::string& item, int count = 5) {
    testing::wield(*p, engine::ItemStack(item, count));
    w.server().interact().secondary(*p, engine::PointedThing{});
    return p->wielded().get_count();
  }
  // Reads the image from the player's HUD element and not from the bar's definition. A missing
  // bar, element id or element gives "?", which fails the comparison instead of crashing the test.
  std::string bar_image(const std::string& bar, bool icon) {
    const Hudbar* b = w.game().zq->get_hudtable(bar);
    if (!b) return "?";
    auto ids = b->hudids.find("ana");
    if (ids == b->hudids.end()) return "?";
    std::optional<int> id = icon ? ids->second.icon : ids->second.bar;
    if (!id) return "?";
    auto el = w.server().screens().hud_read(*p, *id);
    return el ? el->text : "?";
  }
  SurvivalWorld w;
  int64_t now = 1000;
  engine::Player* p = nullptr;
  VkrHunger* h = nullptr;
};

TEST_F(Eating, MealsAreTwoClockSecondsApartAndNotWhenFull) {
  set_values(10, 0);
  EXPECT_EQ(eat("vkr_core:apple"), 4) << "first meal";
  EXPECT_EQ(eat("vkr_core:apple"), 5) << "same wall-clock second: refused";
  now += 1;
  EXPECT_EQ(eat("vkr_core:apple"), 5) << "one second later: still refused";
  now += 1;
  EXPECT_EQ(eat("vkr_core:apple"), 4) << "two seconds later";
  // Two of the four apples were eaten at 4 points apiece: 10, 14, 18.
  EXPECT_EQ(h->get_hunger(*p), 18);

  set_values(20, 5);
  // Moves well past the delay, so that fullness alone explains the refusal that follows.
  now += 5;
  EXPECT_EQ(eat("vkr_core:apple"), 5) << "full: an apple is refused";
  EXPECT_EQ(eat("vkr_core:apple_gold"), 4) << "a golden apple is eaten when full";
  EXPECT_EQ(h->get_hunger(*p), 20);
  // The golden apple adds 9.6 to the 5 already there, which fits within the room of 15 below a
  // hunger of 20.
  EXPECT_EQ(h->get_saturation(*p), 14.6) << "saturation rises at most to the hunger";
}

// With hunger 10 and saturation 2 the room is 8, so 9.6 is cut to 8 and saturation ends at 10,
// even though the same meal lifts hunger to 18.
TEST_F(Eating, GoldenAppleRaisesSaturationToTheOldHungerAndSetsTheBar) {
  set_values(10, 2);
  ASSERT_EQ(eat("vkr_core:apple_gold"), 4);
  EXPECT_EQ(h->get_saturation(*p), 10);
  EXPECT_EQ(h->get_hunger(*p), 18);
  std::optional<HudbarState> bar = w.game().zq->get_hudbar_state(p, "hunger");
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->value, 18);
  // Crumbs and a bite sound.
  std::vector<engine::SpawnerRecord> sp = w.server().screens().active_spawners();
  ASSERT_FALSE(sp.empty());
  // Two particles for each of the 8 hunger points.
  EXPECT_EQ(sp.back().def.amount, 16);
  EXPECT_EQ(sp.back().def.texture, "vkr_core_apple_golden.png");
  std::vector<engine::SoundEvent> heard = w.server().screens().sounds_heard("ana");
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.back().spec.name, "vkr_hunger_bite");
}

TEST_F(Eating, APointedBlockWithARightClickHandlerGoesFirstUnlessSneaking) {
  w.server().map().set_block({1, 1, 0}, engine::Node{testing::kClickable, 0, 0});
  set_values(10, 0);
  // The clock stands still between the two passes. The second meal is accepted because the first
  // request went to the block and recorded no meal time.
  for (bool sneak : {false, true}) {
    testing::wield(*p, engine::ItemStack("vkr_core:apple", 5));
    engine::Controls c;
    c.sneak = sneak;
    p->set_controls(c);
    w.server().interact().secondary(*p, engine::PointedThing::node({1, 1, 0}, {1, 2, 0}));
    EXPECT_EQ(h->get_hunger(*p), sneak ? 14 : 10) << sneak;
    if (!sneak)
      EXPECT_EQ(p->wielded().get_name(), "vkr_core:stick") << "the block's handler answered";
    else
      EXPECT_EQ(p->wielded().get_count(), 4);
  }
}

TEST_F(Eating, FoodPointsThatAreNotANumberEatAsOneWithAnErrorLine) {
  set_values(10, 0);
  EXPECT_EQ(eat("test:odd_food"), 4);
  EXPECT_EQ(h->get_hunger(*p), 11);
  bool logged = false;
  for (const auto& line : w.world().log_lines())
    if (line.find("Wrong on_use() definition for item 'test:odd_food'") != std::string::npos)
      logged = true;
  EXPECT_TRUE(logged);
}

TEST_F(Eating, PoisonTicksOncePerSecondAndNeverKills) {
  struct Case {
    const char* item;
    double hp;
    std::vector<double> hp_at;  // after 0, 1, 2, 3 s
    int ticks;                  // total ticks
    double exhaust_per_tick;
  };
  const Case cases[] = {
      {"vkr_mobitems:spider_eye", 3, {2, 1, 1, 1}, 4, 0},
      {"vkr_fishing:pufferfish_raw", 20, {19, 18, 17, 16}, 60, 300},
  };
  for (const Case& c : cases) {
    // Ends what the previous case left running, so its ticks cannot touch this case's health.
    h->stop_poison(*p);
    now += 10;
    set_values(10, 0);
    p->set_health(c.hp);
    p->meta().set_string(VkrHunger::kExhaustionKey, "0");
    eat(c.item);
    EXPECT_EQ(bar_image("health", true), VkrHunger::kHealthPoisonIcon) << c.item;
    EXPECT_EQ(bar_image("health", false), VkrHunger::kHealthPoisonBar) << c.item;
    w.step_seconds(0.5);  // checks half-way between two ticks
    for (size_t s = 0; s < c.hp_at.size(); ++s) {
      EXPECT_EQ(p->health(), c.hp_at[s]) << c.item << " at " << s;
      w.step_seconds(1.0);
    }
  }
  // The pufferfish runs its 60 s and stops at 1 health.
  w.step_seconds(60);
  EXPECT_EQ(p->health(), 1);
  EXPECT_EQ(h->poison_damage["ana"], 0);
  EXPECT_EQ(bar_image("health", true), "pellusk_icon_health.png");
  EXPECT_EQ(bar_image("health", false), "pellusk_bar_health.png");
}

TEST_F(Eating, RottenFleshPoisonsOnDrawsBelowEightyAndAddsThreeThousand) {
  // The draw of a copy of the poison generator tells whether this meal poisons.
  int poisoned = 0;
  for (int i = 0; i < 6; ++i) {
    h->stop_poison(*p);
    now += 10;
    set_values(10, 10);
    p->meta().set_string(VkrHunger::kExhaustionKey, "0");
    p->set_health(20);
    // Copying the generator shows the next draw without using it up. This holds as long as
    // start_poison makes the first draw after this point.
    engine::Pcg32 copy = h->poison_random;
    const bool expect = copy.next(0, 100) < 80;
    eat("vkr_mobitems:rotten_flesh");
    EXPECT_EQ(h->poison_hunger["ana"], expect ? 1 : 0);
    if (!expect) continue;
    ++poisoned;
    EXPECT_EQ(bar_image("hunger", true), "vkr_hunger_icon_foodpoison.png");
    // 30 ticks of 100 exhaustion, no damage: 3000 in all, below the 4000 threshold.
    w.step_seconds(31);
    EXPECT_EQ(h->get_exhaustion(*p), 3000);
    EXPECT_EQ(p->health(), 20);
    EXPECT_EQ(bar_image("hunger", true), VkrHunger::kHungerIcon);
  }
  // Without at least one poisoned meal the checks above would have been skipped in all six rounds.
  EXPECT_GT(poisoned, 0);
}

TEST_F(Eating, StopPoisonRestoresTheBarsAtOnceAndEndsTheDamage) {
  set_values(10, 0);
  p->set_health(20);
  eat("vkr_mobitems:spider_eye");
  // Passes the meal delay on the wall clock only; for the scheduler both poisonings begin at the
  // same moment.
  now += 3;
  eat("vkr_fishing:pufferfish_raw");
  EXPECT_EQ(h->poison_damage["ana"], 2);
  // The spider eye's four ticks are over by now, which lowers the count from 2 to 1 and must not
  // reset the bar.
  w.step_seconds(4.5);
  EXPECT_EQ(bar_image("health", true), VkrHunger::kHealthPoisonIcon) << "the pufferfish still runs";
  h->stop_poison(*p);
  EXPECT_EQ(bar_image("health", true), "pellusk_icon_health.png");
  const double hp = p->health();
  // The tick still waiting in the scheduler finds both counts at zero and takes no health.
  w.step_seconds(5);
  EXPECT_EQ(p->health(), hp);
}

class CreativeEating : public Eating {
 protected:
  CreativeEating() : Eating({{"creative_mode", "true"}, {"pellusk_bar_type", "progress_bar"}}) {}
};

// Both meals fall in the same clock second with a full food bar, so either check would refuse them
// outside creative mode. The stack count cannot show that they happened, hence the count of
// sounds.
TEST_F(CreativeEating, KeepsTheStackWithoutDelayAndWhenFull) {
  set_values(20, 5);
  EXPECT_EQ(eat("vkr_core:apple"), 5);
  EXPECT_EQ(eat("vkr_core:apple"), 5);
  EXPECT_EQ(w.server().screens().sounds_heard("ana").size(), 2u) << "both meals happened";
}

}  // namespace
}  // namespace survival
