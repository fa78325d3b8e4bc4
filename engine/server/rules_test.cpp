#include "engine/server/rules.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/map/map.h"
#include "engine/map/voxel_buffer.h"
#include "engine/testing/fixtures.h"

namespace engine {
namespace {

using testing::TestWorld;

// Blocks "test:a" (group g), "test:b", "test:n" and whatever rules the test adds.
struct RuleWorld {
  // Read by the package loader inside open, so a rule added later never reaches the server.
  std::vector<TimedRule> rules;
  // Indexing with [] inserts a zero entry for a missing position. Tests that compare the whole
  // map, or ask whether a position is absent, must not index it first.
  std::map<v3i, int> fired;  // per position
  std::vector<int> chances;  // the chance' handed to the dice
  // Declared last, so it is destroyed first: the server and the rule actions it holds are gone
  // before the counters those actions write to. A pointer, because the server can be built only
  // after the rules are known.
  std::unique_ptr<TestWorld> world;

  // Makes a complete rule that counts its runs per position; tests then change single fields. The
  // action captures this, so the RuleWorld has to stay at its address while the rule is in use.
  TimedRule rule(std::string label, std::vector<std::string> nodes, double interval, int chance) {
    TimedRule r;
    r.label = std::move(label);
    r.nodes = std::move(nodes);
    r.interval = interval;
    r.chance = chance;
    r.action = [this](v3i p, const Node&, int, int) { ++fired[p]; };
    return r;
  }

  // Builds the server with the three blocks and the collected rules. A failed ASSERT leaves only
  // this function, not the calling test.
  void open(std::map<std::string, std::string> settings = {}) {
    PackageSpec pkg = testing::test_package("test", [this](Server& s) {
      // Membership in group g lets a rule select this block as "group:g" as well as by name.
      s.registry().register_block(testing::test_block("test:a", {{"g", 1}}));
      s.registry().register_block(testing::test_block("test:b"));
      s.registry().register_block(testing::test_block("test:n"));
      for (const TimedRule& r : rules) s.rules().register_timed_rule(r);
    });
    world = std::make_unique<TestWorld>(std::vector<PackageSpec>{pkg}, std::move(settings));
    ASSERT_TRUE(world->ok()) << world->server().start_error();
  }
  Server& server() { return world->server(); }
  void set(v3i p, const char* name) { ASSERT_TRUE(server().map().set_block(p, Node{name, 0, 0})); }
  int total() const {
    int n = 0;
    for (const auto& [p, c] : fired) n += c;
    return n;
  }
};

TEST(TimedRules, IntervalTwoChanceOneFiresEveryTwoSecondsOnlyInTheActiveArea) {
  RuleWorld rw;
  rw.rules.push_back(rw.rule("every2", {"test:a"}, 2, 1));
  rw.open();
  rw.world->activate_area({0, 0, 0}, {31, 15, 15});  // sections (0,0,0) and (1,0,0)
  rw.server().map().prepare_section({3, 0, 0});      // loaded, but not active
  // The cells x = 15 and x = 16 sit on either side of the section border, and x = 31 is in the
  // last column of the active box.
  const std::vector<v3i> inside = {{1, 2, 3}, {15, 15, 15}, {16, 0, 0}, {31, 8, 2}};
  const v3i outside{50, 2, 2};
  for (v3i p : inside) rw.set(p, "test:a");
  rw.set(outside, "test:a");

  rw.world->step(3, 0.5);  // 1.5 s
  EXPECT_EQ(rw.total(), 0);
  rw.world->step(1, 0.5);  // 2 s
  for (v3i p : inside) EXPECT_EQ(rw.fired[p], 1);
  // Eight more seconds hold four intervals of 2 s, so the count goes from 1 to 1 + 4 = 5.
  rw.world->step(16, 0.5);  // 10 s
  for (v3i p : inside) EXPECT_EQ(rw.fired[p], 5);
  // Uses count, since indexing would create the entry it is looking for. x = 50 lies in section 3
  // (48 to 63), which is loaded but not active.
  EXPECT_EQ(rw.fired.count(outside), 0u);

  // Releasing the area stops the rule there.
  rw.server().unforce_active({0, 0, 0}, {31, 15, 15});
  // These 4 s would bring two more runs if the sections were still active.
  rw.world->step(8, 0.5);
  for (v3i p : inside) EXPECT_EQ(rw.fired[p], 5);
}

TEST(TimedRules, ChanceFiveActsOnAboutAFifthWithTheSeededRuleGenerator) {
  RuleWorld rw;
  rw.rules.push_back(rw.rule("fifth", {"group:g"}, 1, 5));
  rw.open();
  rw.world->activate_area({0, 0, 0}, {15, 15, 15});
  for (int x = 0; x < 10; ++x)
    for (int y = 0; y < 10; ++y)
      for (int z = 0; z < 10; ++z) rw.set({x, y, z}, "test:a");
  rw.world->step(10, 1.0);  // 10 runs over 1000 blocks: 2000 expected, sd 40
  // The bounds lie 200 from the expected 2000, five standard deviations on each side, so an
  // outcome outside them points to a wrong chance and not to bad luck.
  EXPECT_GT(rw.total(), 1800);
  EXPECT_LT(rw.total(), 2200);

  // The same seed gives the same cells.
  RuleWorld again;
  // The rule comes from again.rule, so that its action counts into again.fired; a copy of the
  // first rule would count into rw.
  again.rules.push_back(again.rule("fifth", {"group:g"}, 1, 5));
  again.open();
  again.world->activate_area({0, 0, 0}, {15, 15, 15});
  for (int x = 0; x < 10; ++x)
    for (int y = 0; y < 10; ++y)
      for (int z = 0; z < 10; ++z) again.set({x, y, z}, "test:a");
  again.world->step(10, 1.0);
  // Compares positions and counts, not just totals, so the dice have to give the same results for
  // the same cells in both worlds.
  EXPECT_EQ(again.fired, rw.fired);
}

// Many cells beside a neighbour block, in several sections: the share acted on follows the
// chance, and every layer of cells gets its share (whole rows of candidates are passed over
// at once between the cells acted on).
TEST(TimedRules, ChanceFourWithANeighbourConditionActsOnAboutAQuarterOfEveryLayer) {
  RuleWorld rw;
  TimedRule r = rw.rule("quarter", {"test:a"}, 1, 4);
  r.neighbors = {"test:n"};
  rw.rules = {r};
  rw.open();
  rw.world->activate_area({0, 0, 0}, {31, 15, 15});
  for (int x = 0; x < 32; ++x)
    for (int y = 0; y < 16; ++y)
      for (int z = 0; z < 16; ++z) rw.set({x, y, z}, y % 2 == 0 ? "test:a" : "test:n");
  rw.world->step(10, 1.0);  // 10 runs over 4096 cells: 10240 expected, sd 88
  EXPECT_GT(rw.total(), 9800);
  EXPECT_LT(rw.total(), 10700);
  std::map<int, int> per_layer;
  for (const auto& [p, n] : rw.fired) per_layer[p.y] += n;
  ASSERT_EQ(per_layer.size(), 8u);
  for (const auto& [y, n] : per_layer) {
    EXPECT_EQ(y % 2, 0);
    EXPECT_GT(n, 1100) << "layer " << y;  // 1280 expected, sd 31
    EXPECT_LT(n, 1460) << "layer " << y;
  }
}

TEST(TimedRules, ALongStepRunsARuleOnceAndKeepsAtMostOneIntervalInHand) {
  RuleWorld rw;
  rw.rules.push_back(rw.rule("lag", {"test:a"}, 2, 1));
  rw.open();
  // A box of one cell activates the whole section around it, which is why the block at (1,1,1) is
  // covered.
  rw.world->activate_area({0, 0, 0}, {0, 0, 0});
  rw.set({1, 1, 1}, "test:a");
  rw.world->step(1, 100);  // 50 intervals behind: one run, not fifty
  EXPECT_EQ(rw.total(), 1);
  rw.world->step(1, 0.5);  // the accumulator kept one whole interval
  EXPECT_EQ(rw.total(), 2);
  // The run before used 2 of the 2.5 s in hand and left 0.5; this step makes it 1.0, short of the
  // interval.
  rw.world->step(1, 0.5);
  EXPECT_EQ(rw.total(), 2);
  // The accumulator goes 1.5, 2.0, 0.5: the second of the three steps reaches the interval and
  // gives the third run.
  rw.world->step(3, 0.5);
  EXPECT_EQ(rw.total(), 3);
}

// A section coming back after T seconds gets one first run with chance / (T / interval + 1).
TEST(TimedRules, ASectionThatReturnsGetsOneCatchUpRunWithALowerChance) {
  RuleWorld rw;
  // Both rules share interval and chance, so a difference between their draws can come only from
  // catch_up.
  TimedRule with = rw.rule("with", {"test:a"}, 10, 8);
  TimedRule without = rw.rule("without", {"test:a"}, 10, 8);
  without.catch_up = false;
  rw.rules = {with, without};
  rw.open();
  std::vector<std::pair<std::string, int>> draws;
  // Replaces the random draw: it records the chance a rule is tried with and returns false, so no
  // action runs.
  rw.server().rules().set_rule_dice([&](const TimedRule& r, v3i, int chance) {
    draws.emplace_back(r.label, chance);
    return false;
  });
  rw.world->activate_area({0, 0, 0}, {0, 0, 0});
  rw.set({1, 1, 1}, "test:a");
  rw.world->step(10, 1.0);  // t = 10: both rules run once
  rw.server().unforce_active({0, 0, 0}, {0, 0, 0});
  rw.world->step(1, 1.0);   // t = 11: the section leaves the active area
  rw.world->step(34, 1.0);  // t = 45
  // Drops the draws of the run at t = 10, leaving only those made after the section returns.
  draws.clear();
  rw.server().force_active({0, 0, 0}, {0, 0, 0});
  rw.world->step(5,
                 1.0);  // back at t = 46 after missing the steps of t = 11 ... 45; runs at t = 50
  // T = 35 s, k = floor(35 / 10) + 1 = 4: chance 8 / 4 = 2 for the rule with catch-up.
  EXPECT_EQ(draws, (std::vector<std::pair<std::string, int>>{{"with", 2}, {"without", 8}}));
  // The next run is at t = 60. The catch-up applies to the first run after the return only, so
  // "with" is back at its full chance of 8.
  rw.world->step(10, 1.0);
  EXPECT_EQ(draws.size(), 4u);
  // Draws come in registration order within a run, so index 2 is the "with" rule in the second
  // run.
  EXPECT_EQ(draws[2], (std::pair<std::string, int>{"with", 8}));
}

TEST(TimedRules, NeighboursAreTheTwentySixSurroundingCellsAndUnloadedOnesReadIgnore) {
  RuleWorld rw;
  TimedRule near = rw.rule("near", {"test:a"}, 1, 1);
  near.neighbors = {"test:n"};
  TimedRule edge = rw.rule("edge", {"test:b"}, 1, 1);
  // An unloaded cell reads as "ignore", so naming it as a neighbour matches blocks at the edge of
  // the loaded area.
  edge.neighbors = {"ignore"};
  rw.rules = {near, edge};
  rw.open();
  rw.world->activate_area({0, 0, 0}, {31, 15, 15});
  rw.set({2, 2, 2}, "test:a");  // corner neighbour
  rw.set({3, 3, 3}, "test:n");
  rw.set({8, 8, 8}, "test:a");  // two cells away: no
  rw.set({10, 8, 8}, "test:n");
  rw.set({15, 2, 2}, "test:a");  // across a section border
  rw.set({16, 3, 1}, "test:n");
  rw.set({5, 5, 5}, "test:a");   // alone
  rw.set({31, 4, 4}, "test:b");  // next to the unloaded section (2,0,0)
  rw.set({20, 4, 4}, "test:b");  // inside the loaded area
  rw.world->step(1, 1.0);
  // Comparing the whole map also proves that (8,8,8), (5,5,5) and (20,4,4) did not fire. The pair
  // (15,2,2) and (16,3,1) differs by one on each axis, so it counts although the cells are in
  // different sections.
  EXPECT_EQ(rw.fired, (std::map<v3i, int>{{{2, 2, 2}, 1}, {{15, 2, 2}, 1}, {{31, 4, 4}, 1}}));
}

TEST(TimedRules, MinAndMaxYBoundTheCells) {
  RuleWorld rw;
  TimedRule r = rw.rule("band", {"test:a"}, 1, 1);
  r.min_y = 5;
  r.max_y = 6;
  rw.rules = {r};
  rw.open();
  rw.world->activate_area({0, 0, 0}, {0, 15, 0});
  // Fills y = 3 to 8, two cells beyond the band on both sides. Both limits are inclusive, so 5 and
  // 6 fire and 4 and 7 do not.
  for (int y = 3; y <= 8; ++y) rw.set({1, y, 1}, "test:a");
  rw.world->step(1, 1.0);
  EXPECT_EQ(rw.fired, (std::map<v3i, int>{{{1, 5, 1}, 1}, {{1, 6, 1}, 1}}));
}

TEST(TimedRules, TheActionSeesBlocksAsEarlierActionsOfTheRunLeftThem) {
  RuleWorld rw;
  TimedRule r = rw.rule("spread", {"test:a"}, 1, 1);
  std::vector<v3i> acted;
  // The action is built before the server exists, so it captures this pointer by reference; it is
  // set after open and before the first step.
  Server* server = nullptr;
  r.action = [&](v3i p, const Node& node, int, int) {
    EXPECT_EQ(node.name, "test:a");
    acted.push_back(p);
    server->map().set_block(p, Node{"test:b", 0, 0});
    // Also turns the next cell along x into "test:b", so that cell no longer matches when the run
    // gets to it.
    server->map().set_block(p + v3i{1, 0, 0}, Node{"test:b", 0, 0});
  };
  rw.rules = {r};
  rw.open();
  server = &rw.server();
  rw.world->activate_area({0, 0, 0}, {0, 0, 0});
  for (int x = 0; x < 4; ++x) rw.set({x, 1, 1}, "test:a");
  rw.world->step(1, 1.0);
  // Acting at x = 0 converts 0 and 1, then acting at x = 2 converts 2 and 3. Four matching blocks
  // therefore give two actions.
  EXPECT_EQ(acted, (std::vector<v3i>{{0, 1, 1}, {2, 1, 1}}));
}

// A section whose rows of a rule's blocks were read by an earlier run: blocks written since,
// in those rows or in rows that held none, by an action of the run or between runs, are
// found; blocks written away are not acted on.
TEST(TimedRules, BlocksWrittenIntoASectionReadBeforeAreFoundInTheirRows) {
  RuleWorld rw;
  TimedRule r = rw.rule("b", {"test:b"}, 1, 1);
  Server* server = nullptr;
  bool write_in_run = false;
  r.action = [&](v3i p, const Node&, int, int) {
    ++rw.fired[p];
    if (write_in_run && p == v3i{1, 1, 1}) {
      write_in_run = false;
      server->map().set_block({9, 1, 1}, Node{"test:b", 0, 0});   // later in the same row
      server->map().set_block({4, 12, 3}, Node{"test:b", 0, 0});  // a later row without any
      server->map().set_block({5, 14, 9}, Node{"test:a", 0, 0});  // one of the run's cells
    }
  };
  rw.rules = {r};
  rw.open();
  server = &rw.server();
  rw.world->activate_area({0, 0, 0}, {15, 15, 15});
  rw.set({1, 1, 1}, "test:b");
  rw.set({5, 14, 9}, "test:b");
  rw.world->step(1, 1.0);
  EXPECT_EQ(rw.fired, (std::map<v3i, int>{{{1, 1, 1}, 1}, {{5, 14, 9}, 1}}));

  rw.fired.clear();
  write_in_run = true;
  rw.world->step(1, 1.0);
  EXPECT_EQ(rw.fired, (std::map<v3i, int>{{{1, 1, 1}, 1}, {{9, 1, 1}, 1}, {{4, 12, 3}, 1}}));

  // Between runs: beside a block of the row, and in a row of its own.
  rw.set({2, 1, 1}, "test:b");
  rw.set({7, 3, 2}, "test:b");
  rw.fired.clear();
  rw.world->step(1, 1.0);
  EXPECT_EQ(rw.fired,
            (std::map<v3i, int>{
                {{1, 1, 1}, 1}, {{2, 1, 1}, 1}, {{9, 1, 1}, 1}, {{4, 12, 3}, 1}, {{7, 3, 2}, 1}}));
}

// A block of the rule that an action writes into a later section, which held none before,
// is acted on in the same run; the sections the next run visits include it.
TEST(TimedRules, ABlockAnActionWritesIntoALaterSectionIsFoundInTheSameRun) {
  RuleWorld rw;
  TimedRule r = rw.rule("seed", {"test:a"}, 1, 1);
  std::vector<v3i> acted;
  Server* server = nullptr;
  const v3i first{1, 1, 1}, planted{20, 1, 1};  // sections (0,0,0) and (1,0,0)
  r.action = [&](v3i p, const Node&, int, int) {
    acted.push_back(p);
    if (p == first && server->map().get_block(planted).name != "test:a")
      server->map().set_block(planted, Node{"test:a", 0, 0});
  };
  rw.rules = {r};
  rw.open();
  server = &rw.server();
  rw.world->activate_area({0, 0, 0}, {31, 15, 15});
  rw.set(first, "test:a");
  rw.world->step(1, 1.0);
  EXPECT_EQ(acted, (std::vector<v3i>{first, planted}));
  acted.clear();
  rw.world->step(1, 1.0);
  EXPECT_EQ(acted, (std::vector<v3i>{first, planted}));
}

// A section with many cells of a rule with a neighbour condition: the cells beside a block of
// the condition, inside the section or across its face, are acted on, and a block of the
// condition that an action writes or removes counts for the cells visited after it.
TEST(TimedRules, ManyCellsWithANeighbourConditionSeeTheBlocksActionsWriteOrRemove) {
  struct Case {
    const char* name;
    const char* first_action_writes;  // at `at`; nullptr: nothing
    v3i at;
    std::set<v3i> fired;
  };
  auto square = [](int32_t cx, int32_t cz) {
    std::set<v3i> out;
    for (int32_t z = cz - 1; z <= cz + 1; ++z)
      for (int32_t x = cx - 1; x <= cx + 1; ++x) out.insert({x, 8, z});
    return out;
  };
  auto join = [](std::set<v3i> a, const std::set<v3i>& b) {
    a.insert(b.begin(), b.end());
    return a;
  };
  const std::set<v3i> across{{15, 8, 0}, {15, 8, 1}};
  const Case cases[] = {
      {"blocks as they stand", nullptr, {}, join(square(5, 5), across)},
      {"a block written", "test:n", {10, 9, 10}, join(join(square(5, 5), across), square(10, 10))},
      {"a block removed", "test:b", {5, 9, 5}, join(across, {{4, 8, 4}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RuleWorld rw;
    TimedRule r = rw.rule("near", {"test:a"}, 1, 1);
    r.neighbors = {"test:n"};
    Server* server = nullptr;
    bool written = false;
    std::set<v3i> fired;
    r.action = [&](v3i p, const Node&, int, int) {
      fired.insert(p);
      if (c.first_action_writes && !written && p.x < 15) {
        written = true;
        server->map().set_block(c.at, Node{c.first_action_writes, 0, 0});
      }
    };
    rw.rules = {r};
    rw.open();
    server = &rw.server();
    rw.world->activate_area({0, 0, 0}, {31, 15, 15});
    // A layer of the rule's blocks across the whole section, more than a few to test.
    for (int32_t z = 0; z < 16; ++z)
      for (int32_t x = 0; x < 16; ++x) rw.set({x, 8, z}, "test:a");
    rw.set({5, 9, 5}, "test:n");   // above the layer
    rw.set({16, 8, 0}, "test:n");  // in the next section, beside the layer's edge
    rw.world->step(1, 1.0);
    EXPECT_EQ(fired, c.fired);
  }
}

// Two rules with the same neighbour list over many cells: the second sees the blocks of the
// condition as the first one's actions left them, and both see the blocks written between
// steps by the map's writers.
TEST(TimedRules, RulesWithTheSameNeighbourListSeeBlocksWrittenBeforeTheirRun) {
  RuleWorld rw;
  TimedRule first = rw.rule("first", {"test:a"}, 1, 1);
  first.neighbors = {"test:n"};
  TimedRule second = rw.rule("second", {"test:a"}, 1, 1);
  second.neighbors = {"test:n"};
  Server* server = nullptr;
  bool moved = false;
  std::set<v3i> fired_second;
  first.action = [&](v3i, const Node&, int, int) {
    if (moved) return;
    moved = true;  // the block of the condition moves from above (5, 5) to above (10, 10)
    server->map().set_block({5, 9, 5}, Node{"test:b", 0, 0});
    server->map().set_block({10, 9, 10}, Node{"test:n", 0, 0});
  };
  second.action = [&](v3i p, const Node&, int, int) { fired_second.insert(p); };
  rw.rules = {first, second};
  rw.open();
  server = &rw.server();
  rw.world->activate_area({0, 0, 0}, {15, 15, 15});
  for (int32_t z = 0; z < 16; ++z)
    for (int32_t x = 0; x < 16; ++x) rw.set({x, 8, z}, "test:a");
  rw.set({5, 9, 5}, "test:n");
  auto square = [](int32_t cx, int32_t cz) {
    std::set<v3i> out;
    for (int32_t z = cz - 1; z <= cz + 1; ++z)
      for (int32_t x = cx - 1; x <= cx + 1; ++x) out.insert({x, 8, z});
    return out;
  };
  rw.world->step(1, 1.0);
  EXPECT_EQ(fired_second, square(10, 10));

  // Between steps: a raw write adds one, a voxel buffer removes the other.
  Map& map = rw.server().map();
  ASSERT_TRUE(map.set_raw({2, 9, 12}, rw.server().registry().content_id("test:n"), 0));
  VoxelBuffer buffer(map);
  buffer.read_box({10, 9, 10}, {10, 9, 10});
  buffer.ids()[buffer.index({10, 9, 10})] = rw.server().registry().content_id("test:b");
  ASSERT_EQ(buffer.write_back(false), 1u);
  fired_second.clear();
  rw.world->step(1, 1.0);
  EXPECT_EQ(fired_second, square(2, 12));
}

// A run skips sections that hold none of a rule's blocks; a block written after an earlier
// run, by any of the map's writers, is still found.
TEST(TimedRules, BlocksWrittenByEveryWriterAreFoundByTheNextRun) {
  RuleWorld rw;
  TimedRule find_b = rw.rule("b", {"test:b"}, 1, 1);
  TimedRule near_n = rw.rule("near", {"test:a"}, 1, 1);
  near_n.neighbors = {"test:n"};
  rw.rules = {find_b, near_n};
  rw.open();
  rw.world->activate_area({0, 0, 0}, {31, 15, 15});
  // This block stays as it is; only its neighbour changes later, and that write lands in section
  // (1,0,0) while the block is in (0,0,0).
  rw.set({15, 8, 8}, "test:a");  // its neighbour condition lies across the section border
  rw.world->step(1, 1.0);        // both sections are visited once and found wanting
  EXPECT_TRUE(rw.fired.empty());

  Map& map = rw.server().map();
  const ContentId b = rw.server().registry().content_id("test:b");
  const v3i by_set{1, 1, 1}, by_swap{2, 2, 2}, by_raw{3, 3, 3}, by_buffer{4, 4, 4};
  ASSERT_TRUE(map.set_block(by_set, Node{"test:b", 0, 0}));
  ASSERT_TRUE(map.swap_block(by_swap, Node{"test:b", 0, 0}));
  ASSERT_TRUE(map.set_raw(by_raw, b, 0));
  // The buffer holds a copy of the one-cell box; the changed id reaches the map through
  // write_back.
  VoxelBuffer buffer(map);
  buffer.read_box(by_buffer, by_buffer);
  buffer.ids()[buffer.index(by_buffer)] = b;
  ASSERT_EQ(buffer.write_back(false), 1u);
  ASSERT_TRUE(map.swap_block({16, 9, 9}, Node{"test:n", 0, 0}));
  rw.world->step(1, 1.0);
  EXPECT_EQ(rw.fired,
            (std::map<v3i, int>{
                {by_set, 1}, {by_swap, 1}, {by_raw, 1}, {by_buffer, 1}, {{15, 8, 8}, 1}}));
}

// Rules that act on few of many cells pass over sections by counts of the cells that pass
// their tests, kept between runs and shared by rules with the same lists: a block written
// between runs, by a writer of either list, is still found, and no cell without the
// condition is acted on.
TEST(TimedRules, RulesWithALargeChanceFindTheCellsOfBlocksWrittenBetweenRuns) {
  struct Case {
    const char* name;
    const char* writes;  // over the layer y = 9 of the first section, or beside it
    v3i from, to;
  };
  const Case cases[] = {
      {"the condition written above the layer", "test:n", {0, 9, 0}, {15, 9, 15}},
      {"the condition written in the next section", "test:n", {16, 8, 0}, {16, 8, 15}},
      {"the rule's blocks written beside the condition", "test:a", {0, 10, 0}, {15, 10, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RuleWorld rw;
    TimedRule first = rw.rule("first", {"test:a"}, 1, 300);
    first.neighbors = {"test:n"};
    TimedRule second = first;
    second.label = "second";
    rw.rules = {first, second};
    rw.open();
    rw.world->activate_area({0, 0, 0}, {31, 15, 15});
    // A layer of the rule's blocks, at first beside none of the condition (the layer
    // y = 11 holds it: the cells of y = 10, when written, are beside it).
    for (int32_t z = 0; z < 16; ++z)
      for (int32_t x = 0; x < 16; ++x) {
        rw.set({x, 8, z}, "test:a");
        rw.set({x, 11, z}, "test:n");
      }
    rw.world->step(20, 1.0);
    EXPECT_EQ(rw.total(), 0);
    for (int32_t z = c.from.z; z <= c.to.z; ++z)
      for (int32_t y = c.from.y; y <= c.to.y; ++y)
        for (int32_t x = c.from.x; x <= c.to.x; ++x) rw.set({x, y, z}, c.writes);
    // 2 rules x 100 runs over 256 or 16 cells at 1/300: about 170 or 11 expected.
    rw.world->step(100, 1.0);
    EXPECT_GT(rw.total(), 0);
    for (const auto& [p, n] : rw.fired) {
      const bool beside_written = c.writes == std::string("test:a") ? p.y == 10
                                  : c.from.x == 16                  ? p.x == 15 && p.y == 8
                                                                    : p.y == 8;
      EXPECT_TRUE(beside_written) << p.x << " " << p.y << " " << p.z;
    }
  }
}

// A rule with a long interval has its sections' row bits, maps of cells beside the condition
// and counts worked out in the steps before it falls due; blocks written after that and
// before the run are seen by the run: every cell beside the condition at the run, and only
// those, is acted on.
TEST(TimedRules, BlocksWrittenAfterTheStepsBeforeARunAreSeenByIt) {
  struct Case {
    const char* name;
    int chance;
    int32_t condition_y;  // a layer of the condition at first
    const char* writes;   // a layer of it, at y, between the steps before and the run
    int32_t y;
    int32_t beside;  // the layer beside the condition at the run (-1: none)
  };
  const Case cases[] = {
      {"the condition written beside the layer", 1, 11, "test:n", 9, 8},
      {"the condition removed", 1, 9, "test:b", 9, -1},
      {"the rule's blocks written beside the condition", 1, 11, "test:a", 12, 12},
      {"a large chance, the condition written", 300, 11, "test:n", 9, 8},
      {"a large chance, the rule's blocks written", 300, 11, "test:a", 12, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RuleWorld rw;
    TimedRule r = rw.rule("slow", {"test:a"}, 20, c.chance);
    r.neighbors = {"test:n"};
    rw.rules = {r};
    rw.open();
    rw.world->activate_area({0, 0, 0}, {31, 31, 31});
    // Layers of the rule's blocks at y = 8 and of the condition, in all eight sections.
    for (int32_t z = 0; z < 32; ++z)
      for (int32_t x = 0; x < 32; ++x) {
        rw.set({x, 8, z}, "test:a");
        rw.set({x, c.condition_y, z}, "test:n");
      }
    rw.world->step(30, 0.5);  // 15 s: worked out ahead
    EXPECT_EQ(rw.total(), 0);
    for (int32_t z = 0; z < 32; ++z)
      for (int32_t x = 0; x < 32; ++x) rw.set({x, c.y, z}, c.writes);
    rw.world->step(10, 0.5);  // the run at 20 s
    if (c.chance == 1) {
      std::map<v3i, int> want;
      if (c.beside >= 0)
        for (int32_t z = 0; z < 32; ++z)
          for (int32_t x = 0; x < 32; ++x) want[{x, c.beside, z}] = 1;
      EXPECT_EQ(rw.fired, want);
    } else {
      // 1,024 cells at 1/300: about 3 a run.
      rw.world->step(400, 0.5);  // ten more runs
      EXPECT_GT(rw.total(), 0);
      for (const auto& [p, n] : rw.fired) EXPECT_EQ(p.y, c.beside) << p.x << " " << p.z;
    }
  }
}

TEST(TimedRules, ObjectCountsComeFromTheInstalledCounter) {
  RuleWorld rw;
  TimedRule r = rw.rule("count", {"test:a"}, 1, 1);
  std::vector<std::pair<int, int>> seen;
  r.action = [&](v3i, const Node&, int aoc, int aoc_wider) { seen.emplace_back(aoc, aoc_wider); };
  rw.rules = {r};
  rw.open();
  // Two objects in section (0,0,0), one in each other section.
  rw.server().rules().set_object_counter([](v3i s) { return s == v3i{0, 0, 0} ? 2 : 1; });
  rw.world->activate_area({0, 0, 0}, {0, 0, 0});
  rw.set({1, 1, 1}, "test:a");
  rw.world->step(1, 1.0);
  // The wider count covers the section and its 26 neighbours: 2 + 26 * 1 = 28.
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{2, 28}}));
}

TEST(TimedRules, RunRuleNowSkipsTheChance) {
  RuleWorld rw;
  // No step is run in this test, and the long interval and tiny chance underline that the action
  // can come only from the direct call.
  rw.rules.push_back(rw.rule("rare", {"test:a"}, 1000, 1000000));
  rw.open();
  rw.world->activate_area({0, 0, 0}, {0, 0, 0});
  rw.set({1, 1, 1}, "test:a");
  EXPECT_TRUE(rw.server().rules().run_rule_now("rare", {1, 1, 1}));
  EXPECT_EQ(rw.fired[v3i(1, 1, 1)], 1);
  EXPECT_FALSE(rw.server().rules().run_rule_now("no such rule", {1, 1, 1}));
  EXPECT_TRUE(rw.world->logged("no timed rule \"no such rule\"", LogLevel::Warning));
}

TEST(TimedRules, IncompleteRulesStopTheStartNamingTheField) {
  // One way to break a valid rule, with a part of the error text it must produce.
  struct Case {
    const char* what;
    std::function<void(TimedRule&)> spoil;
    const char* message;
  };
  const Case cases[] = {
      {"no nodes", [](TimedRule& r) { r.nodes.clear(); },
       "timed rule \"bad\": field \"nodes\" is required"},
      {"zero interval", [](TimedRule& r) { r.interval = 0; }, "field \"interval\""},
      {"zero chance", [](TimedRule& r) { r.chance = 0; }, "field \"chance\""},
      {"no action", [](TimedRule& r) { r.action = nullptr; }, "field \"action\" is required"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RuleWorld rw;
    TimedRule r = rw.rule("bad", {"test:a"}, 1, 1);
    c.spoil(r);
    rw.rules = {r};
    // Registers the rule through its own package, because open asserts a successful start. Here rw
    // only supplies the valid rule that spoil then damages.
    PackageSpec pkg =
        testing::test_package("test", [&](Server& s) { s.rules().register_timed_rule(r); });
    TestWorld w({pkg});
    EXPECT_TRUE(w->start_failed());
    // A substring search, so a case may name just the field; the first case also pins the rule's
    // label in the message.
    EXPECT_NE(w->start_error().find(c.message), std::string::npos) << w->start_error();
  }
}

TEST(TimedRules, RegistrationAfterLoadingIsRefused) {
  RuleWorld rw;
  rw.open();
  // A late registration does not throw: it logs an error and leaves the list of rules empty.
  rw.server().rules().register_timed_rule(rw.rule("late", {"test:a"}, 1, 1));
  EXPECT_TRUE(rw.server().rules().timed_rules().empty());
  EXPECT_TRUE(rw.world->logged("register_timed_rule after loading refused", LogLevel::Error));
}

}  // namespace
}  // namespace engine
