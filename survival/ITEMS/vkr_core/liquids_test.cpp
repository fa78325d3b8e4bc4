#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/screens.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_core/base_blocks.h"
#include "survival/ITEMS/vkr_core/ice_trees_test_support.h"
#include "survival/ITEMS/vkr_core/liquids.h"
#include "survival/ITEMS/vkrx_core/vkrx_core.h"
#include "survival/PLAYER/vkr_death_messages/vkr_death_messages.h"

namespace survival {
namespace {

using engine::v3i;
// Registration below uses these names with a leading colon, while the map and the registry lookups
// use them without it.
constexpr const char* kWashable = "test:washable";
constexpr const char* kBurnable = "test:burnable";

void register_liquid_standins(engine::Server& s) {
  engine::Registry& reg = s.registry();
  for (const auto& [name, group] : {std::pair{":test:washable", "dig_by_water"},
                                    std::pair{":test:burnable", "destroy_by_lava_flow"}}) {
    engine::NodeDef def = engine::testing::test_block(name, {{"dig_immediate", 3}, {group, 1}});
    def.blocks_movement = false;
    reg.register_block(def);
  }
}

// Owns one world per test. A test that needs other settings, or a clean map, calls start again.
class Liquids : public ::testing::Test {
 protected:
  void SetUp() override { start({}); }
  // Replaces the current world, so references from def() and marks taken before the call must not
  // be used after it. The ASSERT ends this function but not the calling test.
  void start(std::map<std::string, std::string> settings) {
    testing::SurvivalWorldOptions o = testing::cold_trees_options(std::move(settings));
    o.inserted.push_back(
        engine::testing::test_package("liquid_standins", register_liquid_standins));
    w = std::make_unique<testing::SurvivalWorld>(o);
    ASSERT_TRUE(w->ok()) << w->server().start_error();
    testing::join_on_floor(*w);
  }
  engine::Server& s() { return w->server(); }
  engine::Map& map() { return s().map(); }
  // Dereferences the lookup without a check, so the name must be registered.
  const engine::NodeDef& def(const std::string& n) { return *s().registry().block(n); }
  std::string name(v3i p) { return map().get_block(p).name; }
  // A failed ASSERT here returns from the helper and is recorded, but the test body goes on.
  void set(v3i p, const std::string& n, uint8_t state = 0) {
    ASSERT_TRUE(map().set_block(p, engine::Node{n, 0, state}));
  }
  // Sounds of that name and gain played since `from` (a sequence number of the sound log).
  int sounds(uint64_t from, const std::string& sound, double gain) {
    const auto& log = s().screens().sound_log();
    int n = 0;
    // The log may have dropped its oldest entries, so counting starts at the first one it still
    // holds. With first_seq 10 and from 7, the unsigned subtraction below would otherwise wrap
    // around.
    for (uint64_t i = std::max(from, log.first_seq()); i < log.next_seq(); ++i) {
      const engine::SoundEvent& e = log.items()[i - log.first_seq()];
      // The exact comparison of gains works because 0.25 has an exact binary form.
      if (e.kind == engine::SoundEvent::Kind::Play && e.spec.name == sound && e.spec.gain == gain)
        ++n;
    }
    return n;
  }
  // Gives the number the next sound will get, so sounds already logged stay out of a later count.
  uint64_t mark() { return s().screens().sound_log().next_seq(); }
  std::unique_ptr<testing::SurvivalWorld> w;
};

// Runs the same checks on both forms of each liquid, since a pair must agree in everything but its
// kind and its state mode.
TEST_F(Liquids, DefinitionsSteerTheFlow) {
  struct Row {
    const char* source;
    const char* flowing;
    int range;
    bool renewable;
    int viscosity, light, damage;
    const char* group;
  };
  const Row rows[] = {
      {kWaterSource, kWaterFlowing, 7, true, 1, 0, 0, "water"},
      {kLavaSource, kLavaFlowing, 3, false, 7, 14, 8, "lava"},
      {kRiverWaterSource, kRiverWaterFlowing, 2, false, 1, 0, 0, "water"},
  };
  for (const Row& r : rows) {
    for (const char* n : {r.source, r.flowing}) {
      SCOPED_TRACE(n);
      const engine::NodeDef& d = def(n);
      // This compares pointers, not text. It works because n was copied from one of the two fields
      // of this same row.
      EXPECT_EQ(d.liquid.kind,
                n == r.source ? engine::LiquidKind::Source : engine::LiquidKind::Flowing);
      EXPECT_EQ(d.liquid.source, r.source);
      EXPECT_EQ(d.liquid.flowing, r.flowing);
      EXPECT_EQ(d.liquid.range, r.range);
      EXPECT_EQ(d.liquid.renewable, r.renewable);
      EXPECT_EQ(d.liquid.viscosity, r.viscosity);
      EXPECT_EQ(d.light_source, r.light);
      EXPECT_EQ(d.damage_per_second, r.damage);
      EXPECT_EQ(d.drowning, 4);
      EXPECT_FALSE(d.pointable);
      EXPECT_FALSE(d.diggable);
      EXPECT_TRUE(d.replaceable);
      EXPECT_FALSE(d.blocks_movement);
      EXPECT_EQ(d.group(r.group), 3);
      EXPECT_EQ(d.group("not_in_creative_inventory"), 1);
      EXPECT_EQ(vkr_autogroup::kHardness.get(d), -1);
      EXPECT_EQ(vkr_autogroup::kBlastResistance.get(d), 500);
      // Only the flowing form stores a level in its state; the later rows that pass a state to
      // set() rely on this.
      EXPECT_EQ(d.state_mode,
                n == r.source ? engine::StateMode::None : engine::StateMode::LiquidLevel);
    }
  }
  // River water is the water with its own tint; the lava alone carries death messages.
  EXPECT_EQ(def(kRiverWaterSource).groups, def(kWaterSource).groups);
  EXPECT_EQ(def(kRiverWaterFlowing).sounds, def(kWaterFlowing).sounds);
  EXPECT_NE(def(kRiverWaterSource).post_effect_color, def(kWaterSource).post_effect_color);
  EXPECT_TRUE(vkr_death_messages::kNodeDeathMessage.value(def(kLavaSource)).is_table());
  EXPECT_FALSE(vkr_death_messages::kNodeDeathMessage.has(def(kWaterSource)));
}

TEST_F(Liquids, HelpEntriesOfTheSources) {
  struct Row {
    const char* source;
    const char* entry;
    bool hidden;
  };
  for (const Row& r : {Row{kWaterSource, "Water", false}, Row{kLavaSource, "Lava", true},
                       Row{kRiverWaterSource, "River Water", true}}) {
    SCOPED_TRACE(r.source);
    EXPECT_EQ(doc_items::kEntryName.get(def(r.source)), r.entry);
    EXPECT_EQ(doc_items::kHidden.get(def(r.source)), r.hidden);
  }
  // The flowing forms have no entry of their own: their help opens the sources' entries.
  for (const char* n : {kWaterFlowing, kLavaFlowing, kRiverWaterFlowing})
    EXPECT_FALSE(doc_items::kCreateEntry.get(def(n))) << n;
  // Copied into pairs of strings so that std::find can compare entry and alias together.
  std::vector<std::pair<std::string, std::string>> aliases;
  for (const HelpAlias& a : base_help_aliases()) aliases.emplace_back(a.entry, a.alias);
  EXPECT_NE(std::find(aliases.begin(), aliases.end(),
                      std::pair<std::string, std::string>(kWaterSource, kWaterFlowing)),
            aliases.end());
  EXPECT_NE(std::find(aliases.begin(), aliases.end(),
                      std::pair<std::string, std::string>(kLavaSource, kLavaFlowing)),
            aliases.end());
}

// The same entry is hidden in the default world of the test above, so the map generator setting
// alone makes the difference here.
TEST_F(Liquids, RiverWaterEntryIsVisibleFromTheStartOnValleys) {
  start({{"mg_name", "valleys"}});
  EXPECT_FALSE(doc_items::kHidden.get(def(kRiverWaterSource)));
}

// For each liquid, measures how far one source reaches and whether two sources turn the cell
// between them into a third.
TEST_F(Liquids, FlowDistancesAndRenewal) {
  struct Row {
    const char* source;
    int range;
    bool renewable;
  };
  const Row rows[] = {
      {kWaterSource, 7, true}, {kLavaSource, 3, false}, {kRiverWaterSource, 2, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.source);
    start({});  // a world of its own for each liquid, so that they never meet
    // A source to measure the flow from, and two sources with one cell between them.
    set({-7, 1, -6}, r.source);
    set({-7, 1, -3}, r.source);
    set({-5, 1, -3}, r.source);
    // Nothing has flowed before this point. The time must be enough for lava too, which has
    // viscosity 7 against 1 for water.
    w->step_seconds(40, 0.5);
    for (int d = 1; d <= r.range; ++d) EXPECT_NE(name({-7 + d, 1, -6}), "air") << d;
    // The cell just past the range must stay dry. For water that is x = -7 + 7 + 1 = 1. The pair
    // of sources at z = -3 cannot wet it: the nearer one is 6 + 3 = 9 cells away along the axes,
    // more than the range of 7.
    EXPECT_EQ(name({-7 + r.range + 1, 1, -6}), "air");
    // The cell between the two sources becomes a source for a renewable liquid. For the others it
    // may hold flowing liquid, but no source.
    EXPECT_EQ(name({-6, 1, -3}) == r.source, r.renewable);
  }
}

// The offset leads from the lava to the water. Water beside or above a lava source makes obsidian.
// Flowing lava turns to cobble beside water or under flowing water, but stays under a water
// source. Water below lava becomes stone and leaves the lava as it was. Diagonal neighbours do
// nothing.
TEST_F(Liquids, LavaCooling) {
  struct Row {
    const char* lava;
    v3i offset;
    const char* water;
    uint8_t water_state;
    const char* at_lava;   // what the lava cell holds after the rule
    const char* at_water;  // what the water cell holds after the rule
  };
  const Row rows[] = {
      {kLavaSource, {0, 1, 0}, kWaterSource, 0, "vkr_core:obsidian", kWaterSource},
      {kLavaSource, {1, 0, 0}, kWaterFlowing, 3, "vkr_core:obsidian", kWaterFlowing},
      {kLavaSource, {0, 0, -1}, kRiverWaterSource, 0, "vkr_core:obsidian", kRiverWaterSource},
      {kLavaFlowing, {-1, 0, 0}, kWaterSource, 0, "vkr_core:cobble", kWaterSource},
      {kLavaFlowing, {0, 1, 0}, kWaterFlowing, 7, "vkr_core:cobble", kWaterFlowing},
      {kLavaFlowing, {0, 1, 0}, kWaterSource, 0, kLavaFlowing, kWaterSource},
      {kLavaSource, {0, -1, 0}, kWaterSource, 0, kLavaSource, "vkr_core:stone"},
      {kLavaFlowing, {0, -1, 0}, kWaterFlowing, 5, kLavaFlowing, "vkr_core:stone"},
      {kLavaSource, {1, 0, 1}, kWaterSource, 0, kLavaSource, kWaterSource},
      {kLavaFlowing, {1, 1, 0}, kWaterSource, 0, kLavaFlowing, kWaterSource},
  };
  const v3i p{3, 5, 3};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.lava) + " / " + r.water);
    set(p, r.lava, r.lava == kLavaFlowing ? 2 : 0);
    set(p + r.offset, r.water, r.water_state);
    const uint64_t before = mark();
    // The rule is called directly, without a world step, so the case is judged on exactly the
    // blocks placed above.
    ASSERT_TRUE(s().rules().run_rule_now(kLavaCoolingRule, p));
    EXPECT_EQ(name(p), r.at_lava);
    EXPECT_EQ(name(p + r.offset), r.at_water);
    // Converted to strings so that the text is compared and not the addresses of the literals.
    const bool changed = std::string(r.at_lava) != r.lava || std::string(r.at_water) != r.water;
    EXPECT_EQ(sounds(before, "fire_extinguish_flame", 0.25), changed ? 1 : 0);
    set(p, "air");
    set(p + r.offset, "air");
  }
}

// Water below, beside and above one lava source must give three reactions in a single run. The
// first makes stone, and the other two both make obsidian. If the lava were read again after it
// had turned to obsidian, a later water block would find no lava and the sound count would fall
// below 3.
TEST_F(Liquids, LavaCoolingJudgesEveryWaterBlockAgainstTheKindReadFirst) {
  const v3i p{3, 5, 3};
  set(p, kLavaSource);
  set(p + v3i{0, -1, 0}, kWaterSource);
  set(p + v3i{1, 0, 0}, kWaterSource);
  set(p + v3i{0, 1, 0}, kWaterFlowing, 7);
  const uint64_t before = mark();
  ASSERT_TRUE(s().rules().run_rule_now(kLavaCoolingRule, p));
  EXPECT_EQ(name(p), "vkr_core:obsidian");
  EXPECT_EQ(name(p + v3i{0, -1, 0}), "vkr_core:stone");
  EXPECT_EQ(sounds(before, "fire_extinguish_flame", 0.25), 3);
}

// Beside a block, flowing water counts from level 2 up to 8, while 9 and 15 do not. The lowest
// level that counts fits 9 minus the range of the liquid: 9 - 7 = 2 for water, 9 - 2 = 7 for river
// water and 9 - 3 = 6 for lava. From above, level 1 is enough; from below, even a source does
// nothing.
TEST_F(Liquids, WaterWashesAwayAndLavaBurnsAway) {
  struct Row {
    const char* block;
    const char* liquid;
    uint8_t state;
    v3i offset;
    bool removed;
  };
  const Row rows[] = {
      {kWashable, kWaterFlowing, 1, {1, 0, 0}, false},
      {kWashable, kWaterFlowing, 2, {-1, 0, 0}, true},
      {kWashable, kWaterFlowing, 8, {0, 0, 1}, true},
      {kWashable, kWaterFlowing, 9, {0, 0, -1}, false},
      {kWashable, kWaterFlowing, 15, {1, 0, 0}, false},
      {kWashable, kWaterSource, 0, {1, 0, 0}, true},
      {kWashable, kWaterSource, 0, {0, -1, 0}, false},
      {kWashable, kWaterFlowing, 1, {0, 1, 0}, true},
      {kWashable, kRiverWaterFlowing, 6, {1, 0, 0}, false},
      {kWashable, kRiverWaterFlowing, 7, {1, 0, 0}, true},
      {kWashable, kLavaSource, 0, {1, 0, 0}, false},
      {kBurnable, kLavaFlowing, 5, {1, 0, 0}, false},
      {kBurnable, kLavaFlowing, 6, {1, 0, 0}, true},
      {kBurnable, kLavaSource, 0, {0, 0, 1}, true},
      {kBurnable, kWaterSource, 0, {0, 0, 1}, false},
      {"vkr_core:vine", kLavaFlowing, 8, {0, 1, 0}, true},
  };
  const v3i p{3, 5, 3};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.block) + " / " + r.liquid + " " + std::to_string(r.state));
    // All rows use the same cell, so an item left by the row before would be found again in the
    // radius below.
    testing::clear_dropped_items(*w);
    set(p, r.block);
    set(p + r.offset, r.liquid, r.state);
    const uint64_t before = mark();
    // The group of the block picks the rule, not the liquid in the row. A washable block beside
    // lava thus runs the water rule and must survive it.
    const bool lava = s().registry().group_rating(r.block, "destroy_by_lava_flow") != 0;
    ASSERT_TRUE(s().rules().run_rule_now(lava ? kLavaBurnRule : kWashAwayRule, p));
    EXPECT_EQ(name(p), r.removed ? "air" : r.block);
    const std::vector<std::string> drops = testing::dropped_items(*w, p, 2);
    if (lava) {
      // Burning destroys the block without an item and plays a sound, whereas washing leaves the
      // item.
      EXPECT_TRUE(drops.empty());
      EXPECT_EQ(sounds(before, "builtin_item_lava", 0.25), r.removed ? 1 : 0);
    } else {
      EXPECT_EQ(drops,
                r.removed ? std::vector<std::string>{kWashable} : std::vector<std::string>{});
      // Every object found must lie close to the middle of the cell, so nothing else may be near
      // it.
      for (const engine::ObjectRef& o : s().entities().objects_in_radius(engine::v3f(p), 2)) {
        const engine::v3f at = o->get_pos();
        EXPECT_LE(std::abs(at.x - p.x), 0.25);
        EXPECT_LE(std::abs(at.y - p.y), 0.25);
        EXPECT_LE(std::abs(at.z - p.z), 0.25);
      }
    }
    set(p, "air");
    set(p + r.offset, "air");
  }
}

// Both liquids would remove the block on their own. Once the first has done so, the second must
// not drop it again, so one item is expected and not two.
TEST_F(Liquids, TwoFlowsWashOneBlockAwayOnce) {
  const v3i p{3, 5, 3};
  set(p, kWashable);
  set(p + v3i{1, 0, 0}, kWaterSource);
  set(p + v3i{0, 1, 0}, kWaterFlowing, 3);
  ASSERT_TRUE(s().rules().run_rule_now(kWashAwayRule, p));
  EXPECT_EQ(testing::dropped_items(*w, p, 2), std::vector<std::string>{kWashable});
}

TEST_F(Liquids, RulesAreRegisteredWithTheirTimes) {
  struct Row {
    const char* label;
    double interval;
    int chance;
  };
  const Row rows[] = {{kLavaCoolingRule, 1, 1},
                      {kWashAwayRule, 1, 1},
                      {kLavaBurnRule, 1, 1},
                      {kCactusGrowthRule, 25, 10},
                      {kReedsGrowthRule, 25, 10}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    int found = 0;
    // The whole list is searched instead of stopping at the first match, so a rule registered
    // twice under one label is caught as well.
    for (const engine::TimedRule& rule : s().rules().timed_rules()) {
      if (rule.label != r.label) continue;
      ++found;
      EXPECT_EQ(rule.interval, r.interval);
      EXPECT_EQ(rule.chance, r.chance);
      EXPECT_TRUE(rule.catch_up);
    }
    EXPECT_EQ(found, 1);
  }
}

}  // namespace
}  // namespace survival
