// Test helpers of the creative inventory: a creative world with test items that probe
// the tab rules (loaded right before the inventory package), and readers of a player's
// creative record, creative list and screen.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/registry.h"
#include "engine/players/inventories.h"
#include "engine/testing/fixtures.h"
#include "survival/PLAYER/vkr_inventory/creative.h"
#include "survival/PLAYER/vkr_inventory/inventory_test_support.h"
#include "survival/PLAYER/vkr_inventory/vkr_inventory.h"
#include "survival/testing/survival_world.h"

namespace survival::creative_test {

// A test item: its name, description, groups and whether it has a tool profile with or
// without hit damage.
struct TestItem {
  const char* name;
  const char* description;
  engine::Groups groups;
  enum class Profile { None, NoDamage, Damage } profile = Profile::None;
  bool signal = false;  // carries a signal definition (`ohmlinks`)
};

inline const std::vector<TestItem>& test_items() {
  using P = TestItem::Profile;
  static const std::vector<TestItem> items = {
      {"test:brew_food", "Brew Food", {{"food", 2}, {"brewitem", 1}}},
      {"test:brew_eatable", "Brew Eatable", {{"food", 2}, {"brewitem", 1}, {"eatable", 3}}},
      {"test:plain_food", "Plain Food", {{"food", 2}}},
      {"test:dig_only", "Dig Only", {}, P::NoDamage},
      {"test:hitter", "Hitter", {}, P::Damage},
      {"test:egg", "Test Egg", {{"spawn_egg", 1}}},
      {"test:egg_two", "Second Egg", {{"spawn_egg", 2}}},
      {"test:cap", "Cap", {{"armor_head", 1}}},
      {"test:mask", "Mask", {{"armor_head", 1}, {"non_combat_armor", 1}}},
      {"test:saddle", "Saddle", {{"horse_armor", 1}}},
      {"test:arrowish", "Arrowish", {{"ammo", 1}}},
      {"test:both", "Both Blocks", {{"building_block", 1}, {"deco_block", 1}}},
      {"test:plain", "Plain", {}},
      {"test:hidden", "Hidden", {{"not_in_creative_inventory", 1}, {"building_block", 1}}},
      {"test:nameless", "", {{"building_block", 1}}},
      {"test:signal", "Signal Thing", {}, P::None, true},
      {"test:wire", "Wire", {{"ohmlink", 1}}},
      {"test:cart", "Cart", {{"transport", 1}}},
      {"test:dust", "Dust", {{"craftitem", 1}}},
      {"test:paren", "Odd (Round) Thing", {}},
      {"test:percent", "Pure 100% Thing", {}},
      {"test:shouting", "Big STONE Statue", {}},
      {"test:shulker", "Test Shulker Box", {{"shulker_box", 1}}},
  };
  return items;
}

// How many extra building blocks the test package registers (more than a page).
inline constexpr int kManyBlocks = 50;

inline engine::PackageSpec creative_test_package() {
  return engine::testing::test_package("test", [](engine::Server& s) {
    engine::Registry& reg = s.registry();
    for (const TestItem& t : test_items()) {
      engine::NodeDef def = engine::testing::test_block(t.name, t.groups);
      def.description = t.description;
      if (t.profile != TestItem::Profile::None) {
        engine::ToolProfile profile;
        profile.dig["handy_dig"] = engine::DigAbility{};
        if (t.profile == TestItem::Profile::Damage) profile.damage["fleshy"] = 2;
        def.tool = profile;
      }
      if (t.signal) def.custom.set("ohmlinks", engine::Value::table());
      reg.register_block(def);
    }
    for (int i = 0; i < kManyBlocks; ++i) {
      engine::NodeDef def = engine::testing::test_block("test:block_" + std::to_string(100 + i),
                                                        {{"building_block", 1}});
      def.description = "Test Block " + std::to_string(i);
      reg.register_block(def);
    }
  });
}

inline testing::SurvivalWorldOptions creative_options(bool creative = true) {
  testing::SurvivalWorldOptions o;
  o.settings = {{"creative_mode", creative ? "true" : "false"}};
  // Without the fishing rod the work-in-progress marks stop at once, so that no "(WIP)"
  // line puts a bracket into the descriptions that the searches look through.
  o.without = {"vkr_fishing"};
  o.insert_before = "vkr_inventory";
  o.inserted = {creative_test_package()};
  return o;
}

inline CreativeInventory& creative_of(testing::SurvivalWorld& w) {
  return *w.game().vkr_inventory->creative();
}

// The item names of the player's creative list, in slot order.
inline std::vector<std::string> creative_list(testing::SurvivalWorld& w,
                                              const std::string& player) {
  std::vector<std::string> out;
  engine::Inventory* inv =
      w.server().inventories().standalone_inventory(CreativeInventory::creative_list_name(player));
  if (!inv) return out;
  for (const engine::ItemStack& s : inv->get_list("main")) out.push_back(s.get_name());
  return out;
}

// The start index of the creative list shown on the screen (absent on the survival page).
inline std::optional<int> shown_start(const inventory_test::Elements& e,
                                      const std::string& player) {
  std::optional<engine::FormElement> l = inventory_test::find_element(
      e, "list", 0, "standalone:" + CreativeInventory::creative_list_name(player));
  if (!l) return std::nullopt;
  return static_cast<int>(l->integer(4).value_or(-1));
}

// The text in the search field (absent when the page has none).
inline std::optional<std::string> search_text(const inventory_test::Elements& e) {
  std::optional<engine::FormElement> f = inventory_test::find_element(e, "field", 2, "suche");
  if (!f) return std::nullopt;
  return f->arg(4);
}

}  // namespace survival::creative_test
