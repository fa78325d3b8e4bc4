/*
 * Checks the registered craft items from outside, through the registry of a fully loaded game. A
 * list of full item names drives the general checks on stack size, help text, image and help
 * visibility, so it does not depend on the table the items are built from. The apples are also
 * eaten by a joined player, which covers the path from the item's handler to the hunger value. The
 * last test reads the repair bonus that the core package publishes.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/players/interact.h"
#include "engine/server/server.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_core/vkr_core.h"
#include "survival/PLAYER/vkr_hunger/vkr_hunger.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

// A new craft item is covered by the loops below only once it is added here.
constexpr const char* kCraftItems[] = {
    "vkr_core:stick",       "vkr_core:paper",       "vkr_core:coal_lump", "vkr_core:charcoal_lump",
    "vkr_core:iron_nugget", "vkr_core:gold_nugget", "vkr_core:diamond",   "vkr_core:clay_lump",
    "vkr_core:iron_ingot",  "vkr_core:gold_ingot",  "vkr_core:emerald",   "vkr_core:brick",
    "vkr_core:flint",       "vkr_core:sugar",       "vkr_core:bowl",      "vkr_core:apple",
    "vkr_core:apple_gold",
};

class CraftItems : public ::testing::Test {
 protected:
  // A fatal failure here skips the test body, so no test runs on a world that did not load.
  void SetUp() override { ASSERT_TRUE(w.ok()); }
  // Dereferences the lookup unchecked, so the name must be a registered craft item.
  const engine::ItemDef& def(const char* name) { return *w.server().registry().craft_item(name); }
  testing::SurvivalWorld w;
};

TEST_F(CraftItems, SeventeenCraftItemsStackTo64) {
  const engine::Registry& reg = w.server().registry();
  for (const char* name : kCraftItems) {
    SCOPED_TRACE(name);
    // Has to come before the calls of def() below, which would dereference null for a missing
    // item.
    ASSERT_NE(reg.craft_item(name), nullptr);
    EXPECT_EQ(reg.stack_max(name), 64);
    EXPECT_FALSE(doc_items::kLongdesc.get(def(name)).empty());
    EXPECT_FALSE(def(name).inventory_image.empty());
  }
  EXPECT_EQ(def("vkr_core:stick").group("stick"), 1);
  EXPECT_EQ(def("vkr_core:charcoal_lump").group("coal"), 1);
  EXPECT_EQ(def("vkr_core:clay_lump").description, "Clay Ball");
  EXPECT_EQ(def("vkr_core:bowl").group("craftitem"), 1);
  // The apples list their own groups, which replaces the default craftitem group.
  EXPECT_EQ(def("vkr_core:apple").group("craftitem"), 0);
}

TEST_F(CraftItems, OnlyStickCoalCharcoalAndClayAreInTheHelpFromTheStart) {
  const std::set<std::string> shown = {"vkr_core:stick", "vkr_core:coal_lump",
                                       "vkr_core:charcoal_lump", "vkr_core:clay_lump"};
  for (const char* name : kCraftItems) {
    // Reads the raw value because an unset field and an explicit false must be told apart.
    const engine::Value& hidden = doc_items::kHidden.value(def(name));
    if (shown.count(name)) {
      EXPECT_TRUE(hidden.is_bool() && !hidden.as_bool()) << name;
    } else {
      EXPECT_TRUE(hidden.is_nil()) << name;  // the help's default: hidden
    }
  }
}

TEST_F(CraftItems, ApplesAreFood) {
  struct Row {
    const char* name;
    int points;
    double saturation;
    int when_full;
    std::string description;
  };
  const Row rows[] = {
      {"vkr_core:apple", 4, 2.4, 0, "Apple"},
      {"vkr_core:apple_gold", 8, 9.6, 1, engine::colorize("#55FFFF", "Golden Apple")},
  };
  engine::Player& p = testing::join_on_floor(w);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const engine::ItemDef& food = def(r.name);
    EXPECT_EQ(food.group("food"), 2);
    EXPECT_EQ(food.group("eatable"), r.points);
    EXPECT_EQ(food.group("can_eat_when_full"), r.when_full);
    EXPECT_EQ(vkr_hunger::kSaturation.get(food), r.saturation);
    EXPECT_EQ(food.description, r.description);
    EXPECT_EQ(food.wield_image, food.inventory_image);
    // The place key eats it, pointing at nothing, with its food points (the game's eat
    // procedure feeds the hunger; the meal delay is cleared between the rows).
    VkrHunger& h = *w.game().vkr_hunger;
    // Starting at 10 makes the gain readable: the apple must lead to 14 and the golden apple to
    // 18.
    h.set_hunger(p, 10);
    h.last_eat[p.name()] = -1;
    // Three are held so that eating one leaves a stack of two to count.
    testing::wield(p, w.server().registry().make_stack(std::string(r.name) + " 3"));
    ASSERT_TRUE(w.server().interact().secondary(p, engine::PointedThing()));
    EXPECT_EQ(p.wielded().get_count(), 2);
    EXPECT_EQ(h.get_hunger(p), 10 + r.points);
  }
}

TEST_F(CraftItems, TheRepairBonusIsKeptOnTheInterfaceObject) {
  ASSERT_NE(w.game().vkr_core, nullptr);
  // A share of the full wear range: 0.05 of 65535 is about 3277 uses added to each repair.
  EXPECT_EQ(w.game().vkr_core->repair, 0.05);
}

}  // namespace
}  // namespace survival
