/*
 * Runs the signal core in small test worlds and checks its rule lists, pair and multi-state
 * registration, action queue and settings. Plain helpers such as rotation or digit handling are
 * called directly, while the rest needs a started world whose test packages register blocks or
 * queue functions through game.ohmlink. In the queue tests a fixture's "record" function notes
 * what ran and where, so a test adds actions, steps the world and compares the notes. The restart
 * tests depend on how the world is closed: a clean restart saves the pending actions, while a
 * reopen without shutdown leaves the queue file as it lies on disk.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/table_text.h"
#include "engine/map/map.h"
#include "engine/server/server.h"
#include "engine/server/storage.h"
#include "engine/testing/fixtures.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using engine::v3i;
using engine::Value;
using ohmlinks::make_rule;

// (x, y, z, spread) of every rule of a list.
std::vector<std::array<int, 4>> rows_of(const Value& rules) {
  std::vector<std::array<int, 4>> out;
  for (const Value& r : rules.list_items()) {
    v3i p = ohmlinks::rule_offset(r);
    // The optional spread flag becomes 0 or 1, so a rule without the field and one with spread
    // false give the same row. A rule's name is not part of the row and has to be checked
    // separately.
    out.push_back({p.x, p.y, p.z, ohmlinks::rule_spread(r) ? 1 : 0});
  }
  return out;
}

// The core alone, with test packages loaded after it.
testing::SurvivalWorldOptions core_options(std::vector<engine::PackageSpec> inserted = {},
                                           std::map<std::string, std::string> settings = {}) {
  testing::SurvivalWorldOptions o = testing::up_to("ohmlinks");
  o.insert_before = "vkr_autogroup";
  o.inserted = std::move(inserted);
  o.settings = std::move(settings);
  return o;
}

// Every expected list has exactly one spread rule, and it points along the case's own vector: it
// stands last in the buttonlike list and fourth in the wallmounted one. The order of the other
// rules counts too, because the vectors are compared element by element and the core walks rules
// in list order.
TEST(OhmlinkRules, DirectionListsFollowTheFacingAndAreShared) {
  testing::SurvivalWorld w(core_options());
  ASSERT_TRUE(w.ok());
  Ohmlink& o = *w.game().ohmlink;
  using Rows = std::vector<std::array<int, 4>>;
  struct Case {
    const char* vector;
    uint8_t facing, wallmount;
    Rows buttonlike, wallmounted;
  };
  // Facings 1, 3, 8, 10, 0, 2 point +x, -x, +y, -y, +z, -z; wall mounts 2, 3, 0, 1, 4, 5.
  const Case cases[] = {
      {"+x",
       1,
       2,
       {{0, 0, -1, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}, {1, 0, 0, 1}},
       {{0, 1, 0, 0}, {0, -1, 0, 0}, {-1, 0, 0, 0}, {1, 0, 0, 1}, {0, 0, 1, 0}, {0, 0, -1, 0}}},
      {"-x",
       3,
       3,
       {{0, 0, 1, 0}, {0, 0, -1, 0}, {0, -1, 0, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {-1, 0, 0, 1}},
       {{0, -1, 0, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {-1, 0, 0, 1}, {0, 0, 1, 0}, {0, 0, -1, 0}}},
      {"+y",
       8,
       0,
       {{0, 0, -1, 0}, {0, 0, 1, 0}, {1, 0, 0, 0}, {-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 1, 0, 1}},
       {{-1, 0, 0, 0}, {1, 0, 0, 0}, {0, -1, 0, 0}, {0, 1, 0, 1}, {0, 0, 1, 0}, {0, 0, -1, 0}}},
      {"-y",
       10,
       1,
       {{0, 0, -1, 0}, {0, 0, 1, 0}, {-1, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, -1, 0, 1}},
       {{1, 0, 0, 0}, {-1, 0, 0, 0}, {0, 1, 0, 0}, {0, -1, 0, 1}, {0, 0, 1, 0}, {0, 0, -1, 0}}},
      {"+z",
       0,
       4,
       {{1, 0, 0, 0}, {-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}, {0, 0, 1, 1}},
       {{0, -1, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}, {0, 0, 1, 1}, {1, 0, 0, 0}, {-1, 0, 0, 0}}},
      {"-z",
       2,
       5,
       {{-1, 0, 0, 0}, {1, 0, 0, 0}, {0, -1, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, -1, 1}},
       {{0, -1, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, -1, 1}, {-1, 0, 0, 0}, {1, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vector);
    // The third member is the state byte, which the rule function reads to choose a direction.
    // State 1, for example, must give the +x list, whose spread rule is (1, 0, 0).
    engine::Node lever{"test:lever", 0, c.facing};
    Value b = o.rules.buttonlike_get(lever);
    EXPECT_EQ(rows_of(b), c.buttonlike);
    // Made once: every call returns the same shared list.
    EXPECT_TRUE(b == o.rules.buttonlike_get(lever));
    engine::Node mounted{"test:lever", 0, c.wallmount};
    EXPECT_EQ(rows_of(o.rules.wallmounted_get(mounted)), c.wallmounted);
    // Identity matters beyond saving memory: the core caches compiled rules by the address of the
    // list's table, so a function that built a new list on each call would add a cache entry each
    // time.
    EXPECT_TRUE(o.rules.wallmounted_get(mounted) == o.rules.wallmounted_get(mounted));
  }
  // The named presets are the same tables as entries of the direction arrays, not equal copies.
  // These arrays are C++ containers indexed from 0, unlike the rule lists, which are indexed from
  // 1.
  EXPECT_TRUE(o.rules.buttonlike_dirs[0] == o.rules.buttonlike);
  EXPECT_TRUE(o.rules.wallmounted_dirs[3] == o.rules.floor);
}

TEST(OhmlinkRules, RotationKeepsOrderSpreadAndNames) {
  testing::SurvivalWorld w(core_options());
  ASSERT_TRUE(w.ok());
  Ohmlink& o = *w.game().ohmlink;
  Value plate = o.rules.pplate;
  // The name is put on one rule to show that rotation carries extra fields along. plate[1] is the
  // first rule, the one that rows_of returns at index 0.
  plate[1].set("name", "first");
  // A right turn sends +x to +z, so the first rule goes from (1, 0, 0) to (0, 0, 1). Vertical
  // rules keep their offset, and the spread flag stays with the fourth rule.
  Value right = Ohmlink::rotate_rules_right(plate);
  EXPECT_EQ(
      rows_of(right),
      (std::vector<std::array<int, 4>>{
          {0, 0, 1, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}, {0, -1, 0, 1}, {-1, 0, 0, 0}, {1, 0, 0, 0}}));
  EXPECT_EQ(right[1]["name"].as_string(), "first");
  // The input list stays as it was.
  EXPECT_EQ(rows_of(plate)[0], (std::array<int, 4>{1, 0, 0, 0}));
  // Left undoes right, up undoes down.
  EXPECT_EQ(rows_of(Ohmlink::rotate_rules_left(right)), rows_of(plate));
  EXPECT_EQ(rows_of(Ohmlink::rotate_rules_up(Ohmlink::rotate_rules_down(plate))), rows_of(plate));
  // plate refers to the preset's own table, so the name set above is taken off again before the
  // presets are used further.
  plate[1].set("name", Value());

  // Flattening: a flat list is itself, groups are joined, nothing gives nothing.
  EXPECT_TRUE(Ohmlink::flattenrules(o.rules.flat) == o.rules.flat);
  EXPECT_EQ(Ohmlink::flattenrules(Value::table()).length(), 0u);
  // Two groups: the flat preset with its four rules, then a single upward rule, hence five rules
  // once joined.
  Value groups = Value::list({o.rules.flat, Value::list({make_rule(0, 1, 0)})});
  EXPECT_EQ(Ohmlink::flattenrules(groups).length(), 5u);
  // The bit is the 1-based number of the group that holds the rule, so the upward rule in the
  // second group gives 2. A flat list counts as one group and gives 1, yet it has no group index,
  // which is why rule2metaindex returns nothing for it. A rule found in no group gives an empty
  // list.
  EXPECT_EQ(Ohmlink::rule2bit(make_rule(0, 1, 0), groups), 2);
  EXPECT_EQ(Ohmlink::rule2bit(make_rule(0, 1, 0), o.rules.flat), 1);
  EXPECT_FALSE(Ohmlink::rule2metaindex(make_rule(0, 1, 0), o.rules.flat).has_value());
  EXPECT_EQ(Ohmlink::rule2meta(make_rule(5, 5, 5), groups).length(), 0u);

  // Inverting negates the offset and keeps spread: the fourth rule (0, -1, 0) with spread becomes
  // (0, 1, 0) with spread.
  Value inverted = Ohmlink::invertRule(o.rules.pplate[4]);
  EXPECT_EQ(rows_of(Value::list({inverted}))[0], (std::array<int, 4>{0, 1, 0, 1}));
  EXPECT_EQ(o.rules.default_.length(), 14u);
  std::vector<Ohmlink::Neighbor> n = o.vkr_get_neighbors({5, 5, 5});
  ASSERT_EQ(n.size(), 6u);
  // The order of the neighbours is fixed as well as their number: +x comes first and -z last.
  EXPECT_EQ(n[0].pos, (v3i{6, 5, 5}));
  EXPECT_EQ(n[5].pos, (v3i{5, 5, 4}));
}

TEST(OhmlinkTables, CmpAnyIsOneSidedAndMergeKeepsTheCommonDropOverFalse) {
  Value bare = make_rule(1, 0, 0);
  Value spread = make_rule(1, 0, 0, true);
  // Each field of the first value must be found equal in the second, but not the reverse. The bare
  // rule's x, y and z are all in the spread rule, while the spread rule's flag is missing from the
  // bare one. Types must agree as well, so the text "1" does not match the number 1, and nested
  // lists are compared by the same principle.
  EXPECT_TRUE(Ohmlink::cmpAny(bare, spread));
  EXPECT_FALSE(Ohmlink::cmpAny(spread, bare));
  EXPECT_FALSE(Ohmlink::cmpAny(Value("1"), Value(1)));
  EXPECT_TRUE(Ohmlink::cmpAny(Value::list({bare}), Value::list({spread})));

  Value common = Value::table();
  common.set("drop", "x:item");
  common.set("description", "Common");
  Value on = Value::table();
  on.set("drop", false);
  on.set("description", "On");
  // The second table wins for ordinary fields such as the description, but a false drop does not
  // replace a drop the common table already has.
  Value merged = Ohmlink::mergetable(common, on);
  EXPECT_EQ(merged["drop"].as_string(), "x:item");
  EXPECT_EQ(merged["description"].as_string(), "On");
  // Neither input changed.
  EXPECT_FALSE(on["drop"].truthy());
}

// A package that registers pairs and a multi-state family through the core.
void register_pairs(Game& game) {
  Ohmlink& o = *game.ohmlink;
  engine::NodeDef common = engine::testing::test_block(":test:plain", {{"handy", 1}});
  // Neither state gets changes of its own here, so this pair shows what registration adds by
  // itself, including the drop.
  o.register_node(":test:plain", common, {}, {});
  engine::NodeDef dropping = engine::testing::test_block(":test:dropping", {{"handy", 1}});
  dropping.drop = engine::Drop(std::string("test:common_drop"));
  // The off changes come before the on changes. The off block's false drop leaves the common drop
  // in force, while the on block's own drop replaces it.
  o.register_node(
      ":test:dropping", dropping, {.apply = {}, .drop = Value(false)},
      {.apply = [](engine::NodeDef& d) { d.description = "Lit"; }, .drop = Value("test:on_drop")});
  o.register_node(":test:falsedrop", dropping, {}, {.apply = {}, .drop = Value(false)});

  // Two sections: +x/-x is group 1, +z/-z group 2.
  Value groups = Value::list({Value::list({make_rule(1, 0, 0), make_rule(-1, 0, 0)}),
                              Value::list({make_rule(0, 0, 1), make_rule(0, 0, -1)})});
  // The position in this list encodes which groups are on: position minus one, read in binary,
  // with group 1 as the lowest digit. test:multi_a is 0 (none on), test:multi_b is 1 (group 1 on)
  // and test:multi_d is binary 11 (both on).
  std::vector<std::string> states = {"test:multi_a", "test:multi_b", "test:multi_c",
                                     "test:multi_d"};
  for (const std::string& name : states) {
    engine::NodeDef d = engine::testing::test_block(":" + name);
    ohmlinks::SignalDef sig;
    // An empty state is what marks the conductor as multi-state; a non-empty one would make the
    // core treat it as a simple on/off conductor. Each block carries the full list with its own
    // name in it, as the check after loading demands.
    sig.conductor = ohmlinks::Conductor{
        .state = "", .rules = {groups, {}}, .onstate = "", .offstate = "", .states = states};
    ohmlinks::kOhmlinks.set(d, sig);
    game.server().registry().register_block(d);
  }
}

TEST(OhmlinkRegistration, PairsRegisterOnFirstAndDropTheOffBlock) {
  testing::SurvivalWorldOptions options = core_options();
  // The package function uses game.ohmlink, so it has to run after the core has created that
  // object.
  options.game_packages.push_back({"test_pairs", register_pairs});
  testing::SurvivalWorld w(options);
  ASSERT_TRUE(w.ok()) << w.server().start_error();
  engine::Registry& reg = w.server().registry();
  std::vector<std::string> order;
  for (const engine::NodeDef* d : reg.registered_blocks())
    if (d->name.rfind("test:plain", 0) == 0) order.push_back(d->name);
  EXPECT_EQ(order, (std::vector<std::string>{"test:plain_on", "test:plain_off"}));

  auto drop_of = [&](const char* name) {
    // std::get throws if the drop holds something other than an item name, so an unexpected kind
    // of drop fails the test instead of passing as text.
    const engine::NodeDef* d = reg.block(name);
    return d && d->drop ? std::get<std::string>(*d->drop) : std::string("(none)");
  };
  struct Case {
    const char* block;
    const char* drop;
  };
  const Case cases[] = {
      {"test:plain_on", "test:plain_off"},       {"test:plain_off", "test:plain_off"},
      {"test:dropping_on", "test:on_drop"},      {"test:dropping_off", "test:common_drop"},
      {"test:falsedrop_on", "test:common_drop"}, {"test:falsedrop_off", "test:common_drop"},
  };
  for (const Case& c : cases) EXPECT_EQ(drop_of(c.block), c.drop) << c.block;
  EXPECT_EQ(reg.block("test:dropping_on")->description, "Lit");
  EXPECT_EQ(ohmlinks::kBasename.get(*reg.block("test:plain_on")), "test:plain");
  EXPECT_EQ(ohmlinks::kPairState.get(*reg.block("test:plain_on")), "on");
  EXPECT_EQ(ohmlinks::kPairState.get(*reg.block("test:plain_off")), "off");

  // Flipping swaps for the partner and keeps the state byte.
  const v3i at{0, 5, 0};
  w.world().activate_area(at, at);
  w.server().map().set_block(at, {"test:plain_off", 0, 3});
  // The return value names the new state, not the old one. State byte 3 must survive because for
  // many blocks it holds the facing.
  EXPECT_EQ(w.game().ohmlink->flipstate(at, w.server().map().get_block(at)), "on");
  EXPECT_EQ(w.server().map().get_block(at).name, "test:plain_on");
  EXPECT_EQ(w.server().map().get_block(at).state, 3);
}

TEST(OhmlinkBits, DigitsAndMultiStateSections) {
  struct GetCase {
    const char* digits;
    int bit;
    bool set;
  };
  // Bits are counted from 1 at the right-hand end: in "100" bit 3 is set and bit 1 is not. A bit
  // beyond the text, such as bit 3 of "1", reads as not set.
  const GetCase gets[] = {{"1", 3, false}, {"100", 3, true}, {"100", 1, false}, {"1", 1, true}};
  for (const GetCase& c : gets) EXPECT_EQ(Ohmlink::get_bit(c.digits, c.bit), c.set) << c.digits;
  struct SetCase {
    const char* digits;
    int bit;
    const char* value;
    const char* result;
  };
  // Setting a bit beyond the text pads it with zeros, so "0" with bit 2 set becomes "10". Writing
  // the value a bit already has changes nothing, as the last two cases show.
  const SetCase sets[] = {
      {"0", 2, "1", "10"}, {"11", 1, "0", "10"}, {"10", 2, "1", "10"}, {"10", 1, "0", "10"}};
  for (const SetCase& c : sets)
    EXPECT_EQ(Ohmlink::set_bit(c.digits, c.bit, c.value), c.result) << c.digits << " " << c.bit;
  EXPECT_EQ(Ohmlink::dec2bin(0), "0");
  EXPECT_EQ(Ohmlink::dec2bin(6), "110");

  testing::SurvivalWorldOptions options = core_options();
  options.game_packages.push_back({"test_pairs", register_pairs});
  testing::SurvivalWorld w(options);
  ASSERT_TRUE(w.ok()) << w.server().start_error();
  Ohmlink& o = *w.game().ohmlink;
  engine::Node a{"test:multi_a", 0, 0}, b{"test:multi_b", 0, 0};
  Value group1 = make_rule(1, 0, 0), group2 = make_rule(0, 0, -1);
  // test:multi_b stands second, so its number is 1, digits "1". Turning group 2 on sets bit 2 and
  // gives "11", which is 3, the fourth state.
  EXPECT_EQ(o.get_conductor_on(b, group2), "test:multi_d");
  EXPECT_TRUE(o.is_conductor_on(&b, group1));
  EXPECT_FALSE(o.is_conductor_on(&b, group2));
  // Clearing bit 1 of "1" leaves 0, which is the first state.
  EXPECT_EQ(o.get_conductor_off(b, group1), "test:multi_a");
  // Without a link, one powered group is enough for the conductor to count as on.
  EXPECT_TRUE(o.is_conductor_on(&b));
  EXPECT_TRUE(o.is_conductor_off(&a));
  EXPECT_FALSE(o.is_conductor_on(nullptr));
}

// The check runs once all packages are loaded and throws a registration error, so the world does
// not start and the text ends up in start_error.
TEST(OhmlinkBits, AStatesListWithoutItsOwnNameStopsTheStart) {
  testing::SurvivalWorldOptions options = core_options();
  auto bad_states = [](Game& game) {
    engine::NodeDef d = engine::testing::test_block(":test:lost");
    ohmlinks::SignalDef sig;
    sig.conductor = ohmlinks::Conductor{.state = "",
                                        .rules = {},
                                        .onstate = "",
                                        .offstate = "",
                                        .states = {"test:one", "test:two"}};
    ohmlinks::kOhmlinks.set(d, sig);
    game.server().registry().register_block(d);
  };
  options.game_packages.push_back({"test_bad_states", bad_states});
  testing::SurvivalWorld w(options);
  EXPECT_FALSE(w.ok());
  EXPECT_NE(w.server().start_error().find(
                "test:lost doesn't mention itself in {\"test:one\", \"test:two\"}"),
            std::string::npos)
      << w.server().start_error();
}

// A world with the core and a test function "record" that notes its calls.
class OhmlinkQueue : public ::testing::Test {
 protected:
  void open(std::map<std::string, std::string> settings = {}) {
    testing::SurvivalWorldOptions options = core_options({}, std::move(settings));
    options.game_packages.push_back(
        {"test_queue", [this](Game& game) {
           // The third argument checks the parameters of entries restored from disk. It is
           // registered while packages load, so it is already known when the saved queue is
           // checked after loading.
           game.ohmlink->queue.add_function(
               "record",
               [this](v3i pos, const Value& params) {
                 calls.push_back(params[1].as_string("?"));
                 positions.push_back(pos);
               },
               [](const Value& params) { return params[1].is_string(); });
         }});
    w = std::make_unique<testing::SurvivalWorld>(options);
    ASSERT_TRUE(w->ok()) << w->server().start_error();
  }
  Ohmlink& o() { return *w->game().ohmlink; }
  void record(v3i pos, const char* tag, double delay = 0, double priority = 1) {
    // The nil value is the overwrite key: without a key an action never replaces a pending one, so
    // recorded calls are not folded.
    o().queue.add_action(pos, "record", Value::list({Value(tag)}), delay, Value(), priority);
  }
  // Past the pause at the start.
  void resume() { w->step_seconds(4.05); }

  std::unique_ptr<testing::SurvivalWorld> w;
  std::vector<std::string> calls;
  std::vector<v3i> positions;
};

TEST_F(OhmlinkQueue, OverwriteKeysFoldPendingActions) {
  open();
  const v3i at{1, 2, 3};
  Value rules = o().rules.alldirs;
  o().receptor_on(at, rules);
  record(at, "between");
  o().receptor_on(at, rules);
  // The second turn-on removes the first and is added at the end, so it now stands after "between"
  // instead of keeping its old place.
  ASSERT_EQ(o().queue.actions().size(), 2u);
  EXPECT_EQ(o().queue.actions()[0].func, "record");
  EXPECT_EQ(o().queue.actions()[1].func, "receptor_on");

  // The turn-off replaces the pending turn-on of the same rules.
  o().receptor_off(at, rules);
  ASSERT_EQ(o().queue.actions().size(), 2u);
  EXPECT_EQ(o().queue.actions()[1].func, "receptor_off");

  // Without rules nothing is folded.
  o().receptor_on(at);
  o().receptor_on(at);
  EXPECT_EQ(o().queue.actions().size(), 4u);

  // The key matches one way only, and only at the same position.
  o().queue.set_actions({});
  o().queue.add_action(at, "activate", Value::list({make_rule(1, 0, 0, true)}), 0,
                       make_rule(1, 0, 0, true));
  o().queue.add_action(at, "deactivate", Value::list({make_rule(1, 0, 0)}), 0, make_rule(1, 0, 0));
  // Every field of the new bare key is found in the pending spread key, so the new action replaces
  // the old one. The function name takes no part in the comparison, which lets a turn-off cancel a
  // pending turn-on.
  ASSERT_EQ(o().queue.actions().size(), 1u);
  EXPECT_EQ(o().queue.actions()[0].func, "deactivate");
  o().queue.add_action(at, "activate", Value(), 0, make_rule(1, 0, 0, true));
  // Here the new key has a spread flag that the pending bare key lacks, so nothing is replaced and
  // both stay.
  EXPECT_EQ(o().queue.actions().size(), 2u);
  o().queue.add_action(at + v3i{1, 0, 0}, "activate", Value(), 0, make_rule(1, 0, 0));
  EXPECT_EQ(o().queue.actions().size(), 3u);
  // A change notice's key never matches a bare link.
  o().queue.add_action(at, "change", Value(), 0,
                       Value::list({Value("change"), make_rule(1, 0, 0)}));
  EXPECT_EQ(o().queue.actions().size(), 4u);
}

TEST_F(OhmlinkQueue, DueActionsRunByPriorityAndDelaysCountOneStepAtATime) {
  open();
  resume();
  record({0, 0, 0}, "first", 0, 1);
  record({0, 0, 0}, "second", 0, 0.5);
  record({0, 0, 0}, "third", 0, 1);
  w->world().step(1, 0.09);
  // A higher priority runs first, and equal priorities keep the order in which they were added.
  // Notices use 1 / depth as priority, so those found deeper in a search run later.
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "third", "second"}));

  // Queued by a running action: with delay 0.1 it runs in the third step after, with
  // delay 0 in the next one.
  struct Case {
    double delay;
    int step;
  };
  // Steps last 0.09 seconds, and an action runs only in a step that finds its time already used
  // up. A delay of 0.1 falls to 0.01 in the first step and below zero in the second, so it runs in
  // the third.
  for (const Case c : {Case{0.1, 3}, Case{0.0, 1}}) {
    SCOPED_TRACE(c.delay);
    calls.clear();
    // The second pass registers "chain" again, which replaces the handler of the first pass. The
    // case is captured by value, so the handler keeps its own delay.
    o().queue.add_function("chain",
                           [this, c](v3i pos, const Value&) { record(pos, "chained", c.delay); });
    o().queue.add_action({0, 0, 0}, "chain");
    w->world().step(1, 0.09);  // runs "chain"
    int ran_at = 0;
    // ran_at stays 0 if nothing ran within five steps, which matches neither expected step.
    for (int i = 1; i <= 5 && ran_at == 0; ++i) {
      w->world().step(1, 0.09);
      if (!calls.empty()) ran_at = i;
    }
    EXPECT_EQ(ran_at, c.step);
  }
}

TEST_F(OhmlinkQueue, NothingRunsOrCountsDownDuringThePauseAtTheStart) {
  open();
  record({0, 0, 0}, "early");
  record({0, 0, 0}, "delayed", 0.5);
  w->step_seconds(3.9);
  EXPECT_TRUE(calls.empty());
  // The delay is untouched after 3.9 of the 4 seconds, so a delayed action waits its full time
  // after the pause.
  EXPECT_EQ(o().queue.actions()[1].time, 0.5);
  // This brings the total to 4.05 seconds, just past the pause: the undelayed action runs, and the
  // other only begins to count.
  w->step_seconds(0.15);
  EXPECT_EQ(calls, (std::vector<std::string>{"early"}));
  w->step_seconds(0.6);
  EXPECT_EQ(calls, (std::vector<std::string>{"early", "delayed"}));

  // An unregistered name is dropped when due, without a message.
  w->world().clear_log();
  o().queue.add_action({0, 0, 0}, "no_such_action");
  w->world().step(1);
  EXPECT_TRUE(o().queue.actions().empty());
  EXPECT_FALSE(w->world().logged("no_such_action"));
}

TEST_F(OhmlinkQueue, AShorterResumeTimeFromTheSettings) {
  open({{"ohmlink.resumetime", "1"}});
  record({0, 0, 0}, "soon");
  w->step_seconds(1.05);
  EXPECT_EQ(calls, (std::vector<std::string>{"soon"}));
}

TEST_F(OhmlinkQueue, PendingActionsSurviveACleanRestartOnce) {
  open();
  // 2.5 and 0.25 are exact in binary, so they can be compared for equality after the trip through
  // the text file.
  record({4, 5, 6}, "saved", 2.5, 0.25);
  o().queue.add_action({1, 1, 1}, "record", Value::list({Value("keyed")}), 0,
                       make_rule(0, 1, 0, true));
  ASSERT_TRUE(w->restart());
  ASSERT_EQ(o().queue.actions().size(), 2u);
  const ohmlinks::PendingAction& a = o().queue.actions()[0];
  EXPECT_EQ(a.pos, (v3i{4, 5, 6}));
  EXPECT_EQ(a.func, "record");
  EXPECT_EQ(a.time, 2.5);
  EXPECT_EQ(a.priority, 0.25);
  // rules_equal looks at the offset only, so the flag needs the separate test that follows.
  EXPECT_TRUE(ohmlinks::rules_equal(o().queue.actions()[1].owcheck, make_rule(0, 1, 0)));
  EXPECT_TRUE(ohmlinks::rule_spread(o().queue.actions()[1].owcheck));

  // The file was emptied once read: a stop without shutdown does not bring them back.
  std::optional<std::string> text = w->server().storage().read_file("ohmlink_actionqueue");
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, "return {}");
  ASSERT_TRUE(w->world().reopen_without_shutdown());
  EXPECT_TRUE(o().queue.actions().empty());

  // Restored actions run after the pause, in their saved order.
  record({4, 5, 6}, "again");
  ASSERT_TRUE(w->restart());
  resume();
  EXPECT_EQ(calls, (std::vector<std::string>{"again"}));
}

TEST_F(OhmlinkQueue, AMissingFileGivesAnEmptyQueue) {
  open();
  // Loading empties the queue file only if there was one, so a new world has none until its first
  // shutdown.
  EXPECT_FALSE(w->server().storage().file_exists("ohmlink_actionqueue"));
  EXPECT_TRUE(o().queue.actions().empty());
}

TEST_F(OhmlinkQueue, DamagedEntriesAreDroppedOneByOneWithTheirIndex) {
  open();
  // A good entry between damaged ones, written by hand as a damaged file would be.
  const char* text =
      "return {"
      "{pos = {x = 1, y = 2, z = 3}, func = \"record\", params = {\"kept\"}, time = 0, priority = "
      "1},"
      "{pos = {x = 1, y = 2}, func = \"record\", params = {\"a\"}, time = 0, priority = 1},"
      "{pos = {x = 1, y = 2, z = 3}, func = 7, params = {}, time = 0, priority = 1},"
      "{pos = {x = 1, y = 2, z = 3}, func = \"record\", params = {\"b\"}, time = \"x\", priority = "
      "1},"
      "{pos = {x = 1, y = 2, z = 3}, func = \"record\", params = {\"c\"}, time = 0, priority = -1},"
      "{pos = {x = 1, y = 2, z = 3}, func = \"record\", params = {5}, time = 0, priority = 1},"
      "{pos = {x = 1, y = 2, z = 3}, func = \"receptor_on\", params = {{\"bad\"}}, time = 0},"
      "\"junk\""
      "}";
  ASSERT_TRUE(w->server().storage().write_file("ohmlink_actionqueue", text));
  // A clean shutdown would write the live queue over the hand-made file, so the world is reopened
  // without one.
  w->world().reopen_without_shutdown();
  ASSERT_TRUE(w->ok());
  ASSERT_EQ(o().queue.actions().size(), 1u);
  EXPECT_EQ(o().queue.actions()[0].params[1].as_string(), "kept");
  // Entry 2 lacks z, 3 has a number as function name, 4 a text as time, 5 a negative priority; 6
  // fails the check given with "record", 7 has a text where a rule is needed, and 8 is no table.
  // Each warning uses the entry's place in the file, not its place after earlier ones were
  // dropped.
  for (int i = 2; i <= 8; ++i)
    EXPECT_EQ(w->world().log_count("[ohmlinks] Dropped entry " + std::to_string(i) + " ",
                                   engine::LogLevel::Warning),
              1u)
        << i;
  EXPECT_EQ(w->world().log_count("[ohmlinks] Dropped entry 1 "), 0u);

  // A file that is no table text at all.
  ASSERT_TRUE(w->server().storage().write_file("ohmlink_actionqueue", "return {{{"));
  w->world().reopen_without_shutdown();
  ASSERT_TRUE(w->ok());
  EXPECT_TRUE(o().queue.actions().empty());
  EXPECT_TRUE(w->world().logged("[ohmlinks] The saved action queue"));
}

// A saved queue that cannot be read (no table text, a folder in its place) is kept as
// ohmlink_actionqueue.bad, and the queue starts empty; the next shutdown writes a new file.
TEST_F(OhmlinkQueue, AnUnreadableQueueIsKeptAsideAndANewOneWritten) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path& world)> damage;
    bool folder;
  };
  const Case cases[] = {
      {"no table text",
       [](const std::filesystem::path& w) {
         std::ofstream(w / "ohmlink_actionqueue") << "return {{{";
       },
       false},
      {"a folder",
       [](const std::filesystem::path& w) {
         // The inner folder serves as a mark: finding it under the new name shows that the folder
         // was moved with its contents.
         std::filesystem::create_directories(w / "ohmlink_actionqueue" / "inner");
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open();
    const std::filesystem::path world = w->server().world_path();
    c.damage(world);
    w->world().reopen_without_shutdown();
    ASSERT_TRUE(w->ok());
    EXPECT_TRUE(o().queue.actions().empty());
    EXPECT_TRUE(w->world().logged("it is kept as ohmlink_actionqueue.bad"));
    if (c.folder)
      EXPECT_TRUE(std::filesystem::is_directory(world / "ohmlink_actionqueue.bad" / "inner"));
    else
      EXPECT_EQ(engine::read_whole_file(world / "ohmlink_actionqueue.bad"), "return {{{");
    record({1, 2, 3}, "after");
    // Moving the damaged item aside leaves its path free, which matters most for the folder, since
    // a file could not be written in its place.
    EXPECT_TRUE(w->server().shutdown());
    const std::optional<std::string> text = engine::read_whole_file(world / "ohmlink_actionqueue");
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("after"), std::string::npos);
  }
}

TEST(OhmlinkSettings, DefaultsSettingsAndTheLoadLine) {
  {
    testing::SurvivalWorld w(core_options());
    ASSERT_TRUE(w.ok());
    Ohmlink& o = *w.game().ohmlink;
    EXPECT_EQ(o.queue.resumetime, 4);
    EXPECT_EQ(o.overheat_max, 8);
    EXPECT_EQ(o.cooldown_time, 3.0);
    EXPECT_EQ(o.cooldown_granularity, 0.5);
    std::vector<std::string> printed = w.world().printed();
    EXPECT_NE(std::find(printed.begin(), printed.end(), "[OK] Ohmlinks"), printed.end());
  }
  testing::SurvivalWorld w(core_options({}, {{"ohmlink.resumetime", "2.5"},
                                             {"ohmlink.overheat_max", "12"},
                                             {"ohmlink.cooldown_time", "not a number"},
                                             {"ohmlink.cooldown_granularity", "0.25"}}));
  ASSERT_TRUE(w.ok());
  Ohmlink& o = *w.game().ohmlink;
  EXPECT_EQ(o.queue.resumetime, 2.5);
  EXPECT_EQ(o.overheat_max, 12);
  // A setting that cannot be read as a number falls back to the default instead of stopping the
  // load.
  EXPECT_EQ(o.cooldown_time, 3.0);
  EXPECT_EQ(o.cooldown_granularity, 0.25);
  // The type of the fallback selects the kind of reading: a text fallback returns the raw setting,
  // here "2.5", where a number would return it parsed.
  EXPECT_EQ(o.setting("resumetime", std::string("x").c_str()), "2.5");
}

}  // namespace
}  // namespace survival
