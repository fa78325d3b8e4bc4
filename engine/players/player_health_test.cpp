// Health changes through the filters and hooks, death, respawn and the spawn rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/players/players_test_support.h"

namespace engine::testing {
namespace {

using Filter = std::function<double(Player&, double, const HpReason&)>;

// Each case: the filters, the health asked for from 20, the health after, the change the
// plain hooks see (absent: they do not run) and whether the death hooks run.
TEST(PlayerHealth, FiltersRunBeforeThePlainHooks) {
  struct Case {
    const char* what;
    std::vector<Filter> filters;
    double ask;
    double after;
    std::optional<double> plain_change;
    bool death;
  };
  auto halve = [](Player&, double c, const HpReason&) { return c / 2; };
  auto zero = [](Player&, double, const HpReason&) { return 0.0; };
  auto never = [](Player&, double c, const HpReason&) -> double {
    ADD_FAILURE() << "a filter after a 0 result ran";
    return c;
  };
  const Case cases[] = {
      {"plain change, truncated", {}, 15.7, 15, -5, false},
      {"a negative request truncates toward zero", {}, -0.9, 0, -20, true},
      {"above the maximum: no change at all", {}, 25, 20, std::nullopt, false},
      {"a filter halves the change", {halve}, 10, 15, -5, false},
      {"filters chain", {halve, halve}, 0, 15, -5, false},
      {"a 0 result ends the change", {zero, never}, 0, 20, std::nullopt, false},
      {"a filter may make it deadly",
       {[](Player&, double, const HpReason&) { return -30.0; }},
       19,
       0,
       -30,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld w({players_package()});
    Player& p = join(w, "ana");
    std::vector<std::string> order;
    std::optional<double> seen;
    int deaths = 0;
    for (const Filter& f : c.filters)
      w->hooks().health_filter.push_back([&order, f](Player& pl, double ch, const HpReason& r) {
        order.push_back("filter");
        return f(pl, ch, r);
      });
    w->hooks().health_change.push_back([&](Player& pl, double ch, const HpReason&) {
      order.push_back("plain");
      seen = ch;
      EXPECT_EQ(pl.health(), 20) << "the plain hooks run before the change";
    });
    w->hooks().player_death.push_back([&](Player&, const HpReason&) { ++deaths; });
    p.set_health(c.ask);
    EXPECT_EQ(p.health(), c.after);
    EXPECT_EQ(seen, c.plain_change);
    EXPECT_EQ(deaths, c.death ? 1 : 0);
    if (seen) {
      EXPECT_EQ(order.back(), "plain");
    }
  }
}

// The death hooks get the reason of the killing change; a dead player does not die again.
TEST(PlayerHealth, DeathCarriesTheCause) {
  TestWorld w({players_package()});
  Player& p = join(w, "ana");
  std::vector<std::string> causes;
  w->hooks().player_death.push_back(
      [&](Player&, const HpReason& r) { causes.push_back(r.type + " " + r.node); });
  HpReason lava;
  lava.type = "node_damage";
  lava.node = "t:lava";
  p.set_health(5);
  p.set_health(-3, lava);
  HpReason fall;
  fall.type = "fall";
  p.set_health(-10, fall);  // already dead: no change
  EXPECT_EQ(causes, (std::vector<std::string>{"node_damage t:lava"}));
  EXPECT_TRUE(p.is_dead());
}

TEST(PlayerRespawn, HooksPlaceThePlayerOrTheSpawnRuleDoes) {
  TestWorld w({players_package()});
  Player& p = join(w, "ana");
  w->settings().set("static_spawnpoint", "(5, 6, -7)");
  EXPECT_FALSE(w->players().respawn(p));
  EXPECT_EQ(p.last_refusal(), "not dead");

  std::vector<std::string> seen;
  bool place = true;
  w->hooks().health_change.push_back([&](Player&, double ch, const HpReason& r) {
    seen.push_back(r.type + " " + std::to_string(static_cast<int>(ch)));
  });
  w->hooks().respawn.push_back([&](Player& pl) {
    seen.push_back("hook 1");
    if (place) pl.set_pos({1, 2, 3});
    return place;
  });
  w->hooks().respawn.push_back([&](Player&) {
    seen.push_back("hook 2");
    return false;
  });
  p.set_breath(0);
  p.set_health(0);
  ASSERT_TRUE(w->players().respawn(p));
  EXPECT_EQ(p.health(), 20);
  EXPECT_EQ(p.breath(), 11);
  EXPECT_EQ(p.get_pos(), (v3f{1, 2, 3}));
  EXPECT_EQ(seen, (std::vector<std::string>{"direct -20", "respawn 20", "hook 1", "hook 2"}));

  place = false;
  p.set_health(0);
  ASSERT_TRUE(w->players().respawn(p));
  EXPECT_EQ(p.get_pos(), (v3f{5, 6, -7}));
}

// The search goes outward over growing squares, (z, x) order within one square.
TEST(SpawnRule, FirstColumnWithASpawnLevel) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> columns;  // (x, z) with a level
    v3f expected;
  };
  const Case cases[] = {
      {"the origin first", {{0, 0}, {1, 0}}, {0, 40, 0}},
      {"lowest z of the first square", {{-1, 1}, {1, -1}, {-1, 0}}, {1, 40, -1}},
      {"x fastest within a row", {{1, 1}, {-1, 1}}, {-1, 40, 1}},
      {"edges of a row between the corner rows", {{1, 0}, {0, 1}}, {1, 40, 0}},
      {"a farther square", {{-3, 2}, {7, 7}}, {-3, 40, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld w({players_package()});
    std::vector<std::pair<int, int>> asked;
    w->players().set_spawn_level([&](int x, int z) -> std::optional<int> {
      asked.emplace_back(x, z);
      for (auto [cx, cz] : c.columns)
        if (cx == x && cz == z) return 40;
      return std::nullopt;
    });
    EXPECT_EQ(w->players().spawn_position(), c.expected);
    // No column is asked twice.
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(std::adjacent_find(asked.begin(), asked.end()), asked.end());
  }
}

TEST(SpawnRule, StaticSpawnpointThenTheSurface) {
  TestWorld w({players_package()});
  load_origin(w);
  w->settings().set("static_spawnpoint", "1.5,2,3");
  EXPECT_EQ(w->players().spawn_position(), (v3f{1.5, 2, 3}));
  w->settings().set("static_spawnpoint", "up there");
  // The default generator's surface at the origin is -1.
  EXPECT_EQ(w->players().spawn_position(), (v3f{0, 0, 0}));
  EXPECT_TRUE(w.logged("static_spawnpoint \"up there\" is not a position", LogLevel::Warning));
  // A tower at the origin: the player starts on top of it, never inside.
  w->map().set_block({0, 10, 0}, Node{"t:stone", 0, 0});
  EXPECT_EQ(w->players().spawn_position(), (v3f{0, 11, 0}));
  // A column without any block in its chunk (a singlenode world): s = 0.
  for (int y = -32; y <= 47; ++y) w->map().set_block({0, y, 0}, Node{"air", 0, 0});
  EXPECT_EQ(w->players().spawn_position(), (v3f{0, 1, 0}));
}

// A generator's estimate of the surface makes the chunk there exist before the read.
TEST(SpawnRule, SurfaceEstimatePreparesItsChunk) {
  TestWorld w({players_package()});
  w->players().set_surface_estimate([](int, int) { return 200; });
  w->players().spawn_position();
  EXPECT_NE(w->map().loaded_section(section_of({0, 200, 0})), nullptr);
}

}  // namespace
}  // namespace engine::testing
