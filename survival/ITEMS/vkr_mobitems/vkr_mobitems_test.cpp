/*
 * These tests run the creature items in a whole survival world. Some only read the registry or ask
 * crafting for a result; the others put an item in the hand of the one player, "ana", use it, and
 * read back what the hand holds, the hunger or the poison. Hunger is set beforehand through the
 * player's meta. Time between meals is the fixture's `now`, which stands still until a test moves
 * it, so the wait between meals is tested without sleeping.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/registry.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"
#include "survival/ITEMS/vkr_buckets/vkr_buckets.h"
#include "survival/ITEMS/vkr_mobitems/vkr_mobitems.h"
#include "survival/ITEMS/vkr_totems/vkr_totems.h"
#include "survival/PLAYER/vkr_hunger/vkr_hunger.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

constexpr const char* kPufferfish = "vkr_fishing:pufferfish_raw";

// The pufferfish and the totem until their packages are in the game.
engine::PackageSpec mobitem_standins() {
  return engine::testing::test_package("test_mobitems", [](engine::Server& s) {
    engine::Registry& reg = s.registry();
    if (!reg.item(kPufferfish)) {
      engine::ItemDef fish;
      // The prefix is not this package's own `test_mobitems`, hence the leading colon; lookups
      // such as `reg.item(kPufferfish)` use the name without it.
      fish.name = std::string(":") + kPufferfish;
      fish.on_secondary_use = s.interact().eat_handler(1, "");
      reg.register_craft_item(fish);
    }
    if (!reg.item(kTotem)) {
      engine::ItemDef totem;
      totem.name = std::string(":") + kTotem;
      // Both groups differ from what `TheTotemIsOnlyACombatItem` expects: the rating has to go
      // from 2 to 1 and the second group has to vanish. If this definition stayed as it is, that
      // test would fail.
      totem.groups = {{"combat_item", 2}, {"not_in_creative_inventory", 1}};
      reg.register_craft_item(totem);
    }
  });
}

class Mobitems : public ::testing::Test {
 protected:
  Mobitems()
      : w([] {
          testing::SurvivalWorldOptions o = testing::with_standins();
          o.inserted.push_back(mobitem_standins());
          return o;
        }()) {}
  void SetUp() override {
    ASSERT_TRUE(w.ok());
    // The clock reads `now` through `this` at each call, so a later `now += 2` is seen at once.
    w.server().clock().set_wall_clock([this] { return now; });
    p = &testing::join_on_floor(w, "ana");
  }
  // Uses the item while pointing at nothing and returns what the hand holds afterwards. A refused
  // meal gives back the same item; an accepted one gives what it leaves behind, such as an empty
  // bucket or a bowl.
  engine::ItemStack drink(const std::string& item) {
    testing::wield(*p, engine::ItemStack(item));
    w.server().interact().secondary(*p, engine::PointedThing{});
    return p->wielded();
  }
  // Members are initialised in this order, so the world exists before `now` has its 1000; the
  // clock is therefore hooked up in `SetUp` and not in the constructor.
  testing::SurvivalWorld w;
  int64_t now = 1000;
  engine::Player* p = nullptr;
};

TEST_F(Mobitems, TheFoodsAndCraftItemsExist) {
  const char* foods[] = {"mutton",      "cooked_mutton",  "beef",         "cooked_beef",
                         "chicken",     "cooked_chicken", "porkchop",     "cooked_porkchop",
                         "rabbit",      "cooked_rabbit",  "rotten_flesh", "spider_eye",
                         "rabbit_stew", "milk_bucket"};
  const char* items[] = {"bone",          "string",      "blaze_rod",   "blaze_powder",
                         "magma_cream",   "ghast_tear",  "nether_star", "leather",
                         "feather",       "rabbit_hide", "rabbit_foot", "saddle",
                         "shulker_shell", "slimeball",   "gunpowder",   "carrot_on_a_stick"};
  engine::Registry& reg = w.server().registry();
  for (const char* f : foods) {
    SCOPED_TRACE(f);
    const engine::ItemDef* def = reg.item(std::string("vkr_mobitems:") + f);
    ASSERT_NE(def, nullptr);
    EXPECT_TRUE(def->on_place && def->on_secondary_use) << "eaten with the place key";
    // Either group will do: milk has no `eatable` rating, as checked below, and passes through
    // `can_eat_when_full` alone.
    EXPECT_GT(def->group("eatable") + def->group("can_eat_when_full"), 0);
  }
  for (const char* i : items) {
    SCOPED_TRACE(i);
    ASSERT_NE(reg.item(std::string("vkr_mobitems:") + i), nullptr);
  }
  EXPECT_EQ(reg.stack_max("vkr_mobitems:rabbit_stew"), 1);
  EXPECT_EQ(reg.stack_max("vkr_mobitems:saddle"), 1);
  EXPECT_EQ(reg.item_type("vkr_mobitems:carrot_on_a_stick"), "tool");
  EXPECT_EQ(reg.group_rating(kMilkBucket, "eatable"), 0);
}

TEST_F(Mobitems, RecipesMakeTheItems) {
  engine::Crafting& c = w.server().crafting();
  auto st = [](const char* n) { return engine::ItemStack(std::string("vkr_mobitems:") + n); };
  struct Case {
    const char* method;
    int width;
    std::vector<engine::ItemStack> grid;
    std::string result;
    // In seconds, and compared only when above 0; a 0 in a row means that the time is not checked.
    double time;
  };
  const engine::ItemStack hide = st("rabbit_hide"), ball = st("slimeball");
  const Case cases[] = {
      {"normal", 2, {hide, hide, hide, hide}, "vkr_mobitems:leather", 0},
      {"normal", 3, {st("blaze_rod")}, "vkr_mobitems:blaze_powder 2", 0},
      {"normal", 3, {st("blaze_powder"), ball}, "vkr_mobitems:magma_cream", 0},
      {"normal", 3, {engine::ItemStack("vkr_core:slimeblock")}, "vkr_mobitems:slimeball 9", 0},
      {"normal",
       3,
       {ball, ball, ball, ball, ball, ball, ball, ball, ball},
       "vkr_core:slimeblock",
       0},
      {"cooking", 1, {st("beef")}, "vkr_mobitems:cooked_beef", 10},
      {"cooking", 1, {st("rabbit")}, "vkr_mobitems:cooked_rabbit", 10},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.result);
    // The grid is read row by row at the given width and may stop early: four hides at width 2
    // make a 2 x 2 square, while a lone blaze rod at width 3 leaves the other cells out.
    auto r = c.craft_result(k.method, k.width, k.grid);
    EXPECT_EQ(r.first.item.to_string(), k.result);
    if (k.time > 0) {
      EXPECT_EQ(r.first.time, k.time);
    }
  }
  // For the `fuel` method the time is how long the item burns, and there is no result item to
  // compare.
  EXPECT_EQ(c.craft_result("fuel", 1, {st("blaze_rod")}).first.time, 120);
  EXPECT_EQ(c.recipes_for("vkr_mobitems:rabbit_stew").size(), 2u);
  // The helper recipes that name these items now make registered items.
  for (const char* out : {"vkr_mobitems:carrot_on_a_stick", "vkr_mobitems:shulker_shell"}) {
    EXPECT_FALSE(c.recipes_for(out).empty()) << out;
    EXPECT_NE(w.server().registry().item(out), nullptr) << out;
  }
}

TEST_F(Mobitems, MilkCuresPoisoningUnlessTheMealWaitRefusesIt) {
  VkrHunger& h = *w.game().vkr_hunger;
  // Ten leaves room in the bar of 20, so the pufferfish is not refused for being full.
  p->meta().set_string(VkrHunger::kHungerKey, "10");
  drink(kPufferfish);
  ASSERT_EQ(h.poison_damage["ana"], 1);
  // Within the 2 s wait the milk is refused: it stays milk and the poison runs on.
  EXPECT_EQ(drink(kMilkBucket).to_string(), kMilkBucket);
  EXPECT_EQ(h.poison_damage["ana"], 1);
  // From 1000 to 1002: a wait of exactly 2 s is already enough.
  now += 2;
  EXPECT_EQ(drink(kMilkBucket).to_string(), kBucketEmpty);
  EXPECT_EQ(h.poison_damage["ana"], 0);
  // Milk needs no hunger room.
  p->meta().set_string(VkrHunger::kHungerKey, "20");
  // Moving past the wait leaves the full bar as the one thing that could refuse this drink.
  now += 2;
  EXPECT_EQ(drink(kMilkBucket).to_string(), kBucketEmpty);
  // Raw chicken with a full bar is refused.
  now += 2;
  // The wait is over here too, so this refusal comes from the full bar, unlike the first refused
  // milk.
  EXPECT_EQ(drink("vkr_mobitems:chicken").to_string(), "vkr_mobitems:chicken");
}

TEST_F(Mobitems, RabbitStewLeavesABowl) {
  p->meta().set_string(VkrHunger::kHungerKey, "5");
  EXPECT_EQ(drink("vkr_mobitems:rabbit_stew").to_string(), "vkr_core:bowl");
  // The stew is worth 10 points: 5 + 10 = 15, short of the full 20, so no cap hides the amount.
  EXPECT_EQ(w.game().vkr_hunger->get_hunger(*p), 15);
}

TEST_F(Mobitems, TheTotemIsOnlyACombatItem) {
  // The whole group map is compared, so an extra group fails the test as surely as a wrong rating.
  EXPECT_EQ(w.server().registry().item(kTotem)->groups, (engine::Groups{{"combat_item", 1}}));
}

}  // namespace
}  // namespace survival
