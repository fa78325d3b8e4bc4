/*
 * Checks when load rules run on a section's cells, which elapsed time they receive and which rule
 * names are refused. The package callback of LoadRuleGame registers blocks and rules according to
 * its flags, and the rule actions append to its records. The tests place blocks, then restart the
 * world or unload a section, load it again and compare the records. A once-per-world rule depends
 * on its introduction time against the section's timestamp, so the moments at which game time
 * advances matter.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/world_files.h"
#include "engine/map/map.h"
#include "engine/server/rules.h"
#include "engine/testing/fixtures.h"

namespace engine {
namespace {

using testing::TestWorld;

// A package whose load rules can be switched on between runs of the same world.
struct LoadRuleGame {
  // Read when the package loads, so a change takes effect at the next restart.
  bool with_once = false, with_every = false;
  std::vector<std::pair<std::string, v3i>> runs;  // rule name, position
  std::vector<double> dtimes;

  PackageSpec package() {
    // The callback keeps a pointer to this object, so the game is declared before its TestWorld
    // and outlives it.
    return testing::test_package("test", [this](Server& s) {
      s.registry().register_block(testing::test_block("test:a"));
      s.registry().register_block(testing::test_block("test:b"));
      if (with_every) {
        LoadRule r;
        r.name = "test:every";
        // Both blocks are listed so that a cell still counts after the once rule has turned test:a
        // into test:b.
        r.nodes = {"test:a", "test:b"};
        r.run_at_every_load = true;
        r.action = [this](v3i p, const Node&, double dtime) {
          runs.emplace_back("every", p);
          dtimes.push_back(dtime);
        };
        s.rules().register_load_rule(r);
      }
      if (with_once) {
        LoadRule r;
        r.name = "test:once";
        r.nodes = {"test:a"};
        r.action = [this, &s](v3i p, const Node& node, double) {
          EXPECT_EQ(node.name, "test:a");
          runs.emplace_back("once", p);
          s.map().swap_block(p, Node{"test:b", 0, 0});
        };
        s.rules().register_load_rule(r);
      }
    });
  }
  size_t count(const std::string& name) const {
    size_t n = 0;
    for (const auto& r : runs) n += r.first == name;
    return n;
  }
};

TEST(LoadRules, AOncePerWorldRuleRunsOnceOnSectionsStoredBeforeItAppeared) {
  LoadRuleGame game;
  TestWorld w({game.package()});
  ASSERT_TRUE(w.ok());
  // A section is 16 cells wide, so x = 1 and 3 fall in section 0 and x = 40 in section 2. Cells
  // are visited with x running fastest, which puts old_cell before old_cell2.
  const v3i old_cell{1, 1, 1}, old_cell2{3, 1, 1}, new_cell{40, 1, 1};
  ASSERT_NE(w->map().prepare_section({0, 0, 0}), nullptr);
  w->map().set_block(old_cell, Node{"test:a", 0, 0});
  w->map().set_block(old_cell2, Node{"test:a", 0, 0});
  w.step(20, 0.5);

  // The package now brings a once-per-world rule and an every-load rule.
  game.with_once = game.with_every = true;
  ASSERT_TRUE(w.restart());
  const double introduced = w->rules().introduced().at("test:once");
  EXPECT_EQ(introduced, w->clock().game_time_precise());
  ASSERT_NE(w->map().load_section({0, 0, 0}), nullptr);
  // Every-load rules first (in cell order), then the once-per-world rule.
  EXPECT_EQ(
      game.runs,
      (std::vector<std::pair<std::string, v3i>>{
          {"every", old_cell}, {"every", old_cell2}, {"once", old_cell}, {"once", old_cell2}}));
  EXPECT_EQ(w->map().get_block(old_cell).name, "test:b");
  // A section made after the rule appeared gets only the every-load rules.
  ASSERT_NE(w->map().prepare_section({2, 0, 0}), nullptr);
  w->map().set_block(new_cell, Node{"test:a", 0, 0});
  // Moves game time past the introduction time before the restart. With equal times, introduced >=
  // timestamp would hold and the once rule would run on new_cell.
  w.step(4, 0.5);

  game.runs.clear();
  ASSERT_TRUE(w.restart());
  EXPECT_EQ(w->rules().introduced().at("test:once"), introduced);  // kept, not renewed
  ASSERT_NE(w->map().load_section({0, 0, 0}), nullptr);
  ASSERT_NE(w->map().load_section({2, 0, 0}), nullptr);
  EXPECT_EQ(game.count("once"), 0u);
  // Two swapped test:b cells in section 0 plus the test:a cell in section 2.
  EXPECT_EQ(game.count("every"), 3u);
  const auto env = read_whole_file(w.path() / "environment.conf");
  ASSERT_TRUE(env);
  EXPECT_NE(env->find("test:once"), std::string::npos);
}

TEST(LoadRules, RulesOfANewWorldNeverRunOnItsOwnSections) {
  LoadRuleGame game;
  game.with_once = true;
  TestWorld w({game.package()});
  ASSERT_TRUE(w.ok());
  ASSERT_NE(w->map().prepare_section({0, 0, 0}), nullptr);
  w->map().set_block({1, 1, 1}, Node{"test:a", 0, 0});
  // Saved at game time 0, the time the rule was recorded: still made after it.
  ASSERT_TRUE(w.restart());
  // A new world records its rules at -1, so -1 >= 0 fails and the matching cell is passed over.
  ASSERT_NE(w->map().load_section({0, 0, 0}), nullptr);
  EXPECT_EQ(game.count("once"), 0u);
}

TEST(LoadRules, EveryLoadRulesGetTheTimeSinceTheSectionWasSaved) {
  LoadRuleGame game;
  game.with_every = true;
  TestWorld w({game.package()});
  ASSERT_NE(w->map().prepare_section({0, 0, 0}), nullptr);
  w->map().set_block({1, 1, 1}, Node{"test:a", 0, 0});
  w.step(2, 0.5);
  // Fixes the section's timestamp, from which the later load measures dtime.
  ASSERT_TRUE(w->save());
  const double saved_at = w->clock().game_time_precise();
  ASSERT_TRUE(w->map().unload_section({0, 0, 0}));
  w.step(14, 0.5);
  // Drops earlier records, so the one entry expected comes from the load below.
  game.dtimes.clear();
  ASSERT_NE(w->map().load_section({0, 0, 0}), nullptr);
  ASSERT_EQ(game.dtimes.size(), 1u);
  EXPECT_DOUBLE_EQ(game.dtimes[0], w->clock().game_time_precise() - saved_at);
}

TEST(LoadRules, NamesMustBeGivenAndUnique) {
  struct Case {
    const char* what;
    std::vector<std::string> names;
    const char* message;
  };
  // An empty name is refused before duplicates are looked for; test:x is accepted once and refused
  // the second time.
  const Case cases[] = {
      {"no name", {""}, "field \"name\" is required"},
      {"twice", {"test:x", "test:x"}, "load rule \"test:x\": field \"name\" is already registered"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PackageSpec pkg = testing::test_package("test", [&](Server& s) {
      for (const std::string& n : c.names) {
        LoadRule r;
        r.name = n;
        // Nodes and action are filled in so that only the name can be refused.
        r.nodes = {"air"};
        r.action = [](v3i, const Node&, double) {};
        s.rules().register_load_rule(r);
      }
    });
    TestWorld w({pkg});
    EXPECT_TRUE(w->start_failed());
    EXPECT_NE(w->start_error().find(c.message), std::string::npos) << w->start_error();
  }
}

}  // namespace
}  // namespace engine
