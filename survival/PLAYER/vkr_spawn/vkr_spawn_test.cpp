// Respawn positions as players meet them: the world spawn search, bed spawns set and
// cleared, and respawning on a bed that is there and free, gone, or blocked.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/pos_text.h"
#include "engine/core/settings.h"
#include "engine/testing/player_fixtures.h"
#include "survival/PLAYER/vkr_spawn/spawn_test_support.h"
#include "survival/game.h"

namespace survival {
namespace {

using spawn_test::die_and_respawn;
using spawn_test::kBedBottom;
using spawn_test::kBedTop;
using spawn_test::set;

struct SearchCase {
  const char* label;
  int hit_at;  // the probe (1-based) whose column has a spawn level; 0: none has
  int probes_first, probes_second;  // probes made by the first and by a second call
  bool cached;
};

class WorldSpawn : public ::testing::TestWithParam<SearchCase> {};

TEST_P(WorldSpawn, ProbesUpToThirtyTwoColumnsAndKeepsOnlyAFind) {
  const SearchCase& c = GetParam();
  testing::SurvivalWorld w;
  ASSERT_TRUE(w.ok());
  std::vector<std::pair<int, int>> probed;
  w.server().players().set_spawn_level([&](int x, int z) -> std::optional<int> {
    probed.emplace_back(x, z);
    if (static_cast<int>(probed.size()) == c.hit_at) return 7;
    return std::nullopt;
  });
  VkrSpawn& spawn = *w.game().vkr_spawn;
  const engine::v3f first = spawn.get_world_spawn_pos();
  EXPECT_EQ(static_cast<int>(probed.size()), c.probes_first);
  ASSERT_FALSE(probed.empty());
  EXPECT_LE(std::abs(probed[0].first), 16);
  EXPECT_LE(std::abs(probed[0].second), 16);
  for (size_t i = 1; i < probed.size(); ++i) {  // a walk of steps of at most 64
    EXPECT_LE(std::abs(probed[i].first - probed[i - 1].first), 64);
    EXPECT_LE(std::abs(probed[i].second - probed[i - 1].second), 64);
  }
  if (c.cached) {
    const auto [x, z] = probed.back();
    EXPECT_EQ(first, (engine::v3f{double(x), 7, double(z)}));
    EXPECT_TRUE(w.world().logged("[vkr_spawn] Dynamic world spawn determined to be (" +
                                     std::to_string(x) + ",7," + std::to_string(z) + ")",
                                 engine::LogLevel::Action));
  } else {
    EXPECT_EQ(first.y, 8);
    EXPECT_LE(std::abs(first.x), 16);
    EXPECT_LE(std::abs(first.z), 16);
    EXPECT_EQ(first.x, std::trunc(first.x));
    EXPECT_TRUE(w.world().logged("[vkr_spawn] Failed to determine dynamic world spawn!",
                                 engine::LogLevel::Action));
  }
  EXPECT_EQ(spawn.cached_world_spawn().has_value(), c.cached);
  const engine::v3f second = spawn.get_world_spawn_pos();
  EXPECT_EQ(static_cast<int>(probed.size()), c.probes_first + c.probes_second);
  if (c.cached) {
    EXPECT_EQ(second, first);
  }
}

INSTANTIATE_TEST_SUITE_P(Searches, WorldSpawn,
                         ::testing::Values(SearchCase{"first_column", 1, 1, 0, true},
                                           SearchCase{"fifth_column", 5, 5, 0, true},
                                           SearchCase{"last_column", 32, 32, 0, true},
                                           SearchCase{"none", 0, 32, 32, false}),
                         [](const ::testing::TestParamInfo<SearchCase>& info) {
                           return std::string(info.param.label);
                         });

TEST(WorldSpawnSetting, StaticSpawnpointWinsEvenOverACachedSearch) {
  testing::SurvivalWorld w;
  ASSERT_TRUE(w.ok());
  int probes = 0;
  w.server().players().set_spawn_level([&probes](int, int) -> std::optional<int> {
    ++probes;
    return 3;
  });
  VkrSpawn& spawn = *w.game().vkr_spawn;
  ASSERT_EQ(spawn.get_world_spawn_pos().y, 3);
  w.server().settings().set("static_spawnpoint", "(10, 20.5, -30)");
  EXPECT_EQ(spawn.get_world_spawn_pos(), (engine::v3f{10, 20.5, -30}));
  // A setting that is no position is passed over.
  w.server().settings().set("static_spawnpoint", "north");
  EXPECT_EQ(spawn.get_world_spawn_pos().y, 3);
  EXPECT_EQ(probes, 1);
  // Nothing or an object that is not a player: the world spawn.
  const auto [pos, is_bed] = spawn.get_spawn_pos(nullptr);
  EXPECT_EQ(pos.y, 3);
  EXPECT_FALSE(is_bed);
}

struct SetCase {
  const char* label;
  std::optional<engine::v3f> pos;
  bool message;
  bool changed;
  std::string stored;  // the metadata afterwards
  std::string told;    // the chat line it gives ("" for none)
};

TEST(BedSpawn, SetAndClearTellOnlyOfChanges) {
  testing::SurvivalWorld w;
  ASSERT_TRUE(w.ok());
  engine::Player& p = w.join("ana");
  VkrSpawn& spawn = *w.game().vkr_spawn;
  const SetCase steps[] = {
      {"first", engine::v3f{1, 2.1, 3}, true, true, "(1,2.1,3)", "New respawn position set!"},
      {"within_0.1", engine::v3f{1.05, 2.1, 3}, true, false, "(1.05,2.1,3)", ""},
      {"moved_quietly", engine::v3f{4, 2.1, 3}, false, true, "(4,2.1,3)", ""},
      {"cleared", std::nullopt, true, true, "", "Respawn position cleared!"},
      {"cleared_again", std::nullopt, true, false, "", ""},
      {"set_again", engine::v3f{4, 2.1, 3}, true, true, "(4,2.1,3)", "New respawn position set!"},
  };
  for (const SetCase& c : steps) {
    SCOPED_TRACE(c.label);
    const size_t before = engine::testing::chat_of(w.server(), "ana").size();
    EXPECT_EQ(spawn.set_spawn_pos(p, c.pos, c.message), c.changed);
    EXPECT_EQ(p.meta().get_string(VkrSpawn::kSpawnKey), c.stored);
    const std::vector<std::string> chat = engine::testing::chat_of(w.server(), "ana");
    if (c.told.empty()) {
      EXPECT_EQ(chat.size(), before);
    } else {
      ASSERT_EQ(chat.size(), before + 1);
      EXPECT_EQ(chat.back(), c.told);
    }
  }
  const auto [pos, is_bed] = spawn.get_spawn_pos(&p);
  EXPECT_TRUE(is_bed);
  EXPECT_EQ(pos, (engine::v3f{4, 2.1, 3}));
  // Stored text that is no position counts as none.
  p.meta().set_string(VkrSpawn::kSpawnKey, "(4,,3)");
  EXPECT_FALSE(spawn.get_spawn_pos(&p).second);
  EXPECT_TRUE(spawn.set_spawn_pos(p, engine::v3f{4, 2.1, 3}));
}

struct RespawnCase {
  const char* label;
  const char* bed;     // the block in the bed cell
  const char* above1;  // the blocks 1 and 2 above it
  const char* above2;
  bool placed;      // back on the bed
  bool spawn_kept;  // the bed spawn stays stored
};

class BedRespawn : public ::testing::TestWithParam<RespawnCase> {};

// The bed lines ana got (the death messages go to the chat as well).
int bed_lines(testing::SurvivalWorld& w) {
  int n = 0;
  for (const std::string& line : engine::testing::chat_of(w.server(), "ana"))
    if (line == "Your spawn bed was missing or blocked.") ++n;
  return n;
}

TEST_P(BedRespawn, PutsThePlayerOnAFreeBedAndOtherwiseSaysSo) {
  const RespawnCase& c = GetParam();
  testing::SurvivalWorld w(spawn_test::spawn_options({{"static_spawnpoint", "(0,30,0)"}}));
  ASSERT_TRUE(w.ok());
  const engine::v3i bed{6, 3, 4};
  w.world().activate_area({-16, -16, -16}, {15, 15, 15});
  set(w, bed + engine::v3i{0, -1, 0}, "vkr_core:stone");
  set(w, bed, c.bed);
  set(w, bed + engine::v3i{0, 1, 0}, c.above1);
  set(w, bed + engine::v3i{0, 2, 0}, c.above2);
  engine::Player& p = w.join("ana", {0, 1.5, 0});
  const engine::v3f spawn_pos{6, 3.1, 4};
  ASSERT_TRUE(w.game().vkr_spawn->set_spawn_pos(p, spawn_pos));
  die_and_respawn(w, p);
  if (c.placed) {
    EXPECT_EQ(p.get_pos(), spawn_pos);
    EXPECT_EQ(bed_lines(w), 0);
  } else {
    EXPECT_EQ(p.get_pos(), (engine::v3f{0, 30, 0}));  // the platform's spawn rule
    EXPECT_EQ(bed_lines(w), 1);
    EXPECT_EQ(engine::testing::chat_of(w.server(), "ana").back(),
              "Your spawn bed was missing or blocked.");
  }
  EXPECT_EQ(p.meta().get_string(VkrSpawn::kSpawnKey), c.spawn_kept ? "(6,3.1,4)" : "");
  // The next death: without a bed spawn the platform's rule, and nothing said.
  if (!c.spawn_kept) {
    die_and_respawn(w, p);
    EXPECT_EQ(p.get_pos(), (engine::v3f{0, 30, 0}));
    EXPECT_EQ(bed_lines(w), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Beds, BedRespawn,
    ::testing::Values(RespawnCase{"free_bottom_half", kBedBottom, "air", "air", true, true},
                      RespawnCase{"free_top_half", kBedTop, "air", "air", true, true},
                      RespawnCase{"bed_dug", "air", "air", "air", false, false},
                      RespawnCase{"not_a_bed", "vkr_core:stone", "air", "air", false, false},
                      RespawnCase{"stone_above", kBedBottom, "vkr_core:stone", "air", false, true},
                      RespawnCase{"lava_two_above", kBedBottom, "air", "vkr_core:lava_source",
                                  false, true}),
    [](const ::testing::TestParamInfo<RespawnCase>& info) {
      return std::string(info.param.label);
    });

// A world whose dynamic world spawn lies apart from where the platform's spawn rule puts
// players: a respawn without a usable bed goes by the platform's rule, and the log says
// why it is not the world spawn that was logged before.
TEST(WorldSpawnRespawn, TheLogSaysWhyARespawnIsNotAtTheWorldSpawn) {
  struct Case {
    const char* label;
    const char* static_spawn;  // the setting static_spawnpoint ("" for none)
    bool bed;                  // a bed spawn whose bed is gone
    const char* logged;        // "" for no line
  };
  const Case cases[] = {
      {"no bed spawn", "", false, "no bed spawn"},
      {"a bed that is gone", "", true, "the bed spawn is not usable"},
      // Both the platform's rule and the world spawn take the setting: they agree.
      {"a static spawn point", "(0,2,0)", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::map<std::string, std::string> settings;
    if (*c.static_spawn) settings["static_spawnpoint"] = c.static_spawn;
    testing::SurvivalWorld w(spawn_test::spawn_options(settings));
    ASSERT_TRUE(w.ok());
    // Every column has a spawn level: the platform's rule takes the origin's, the world
    // spawn search the column of its random first probe.
    w.server().players().set_spawn_level(
        [](int x, int z) -> std::optional<int> { return x == 0 && z == 0 ? 2 : 9; });
    w.world().activate_area({-16, -16, -16}, {15, 15, 15});
    engine::Player& p = w.join("ana", {0, 1.5, 0});
    // Void damage or the End portal asked for the world spawn.
    const engine::v3f world_spawn = w.game().vkr_spawn->get_world_spawn_pos();
    if (c.bed) w.game().vkr_spawn->set_spawn_pos(p, engine::v3f{6, 3.1, 4});
    die_and_respawn(w, p);
    EXPECT_EQ(p.get_pos(), (engine::v3f{0, 2, 0})) << "the platform's spawn rule";
    const std::string line = std::string(
        "[vkr_spawn] ana respawns where the platform's spawn "
        "rule puts new players, not at the world spawn ");
    if (!*c.logged) {
      EXPECT_FALSE(w.world().logged(line));
      continue;
    }
    EXPECT_TRUE(
        w.world().logged(line + engine::pos_to_text({world_spawn.x, world_spawn.y, world_spawn.z}) +
                             " (that one serves void damage and the End portal): " + c.logged,
                         engine::LogLevel::Action));
    EXPECT_NE(world_spawn, p.get_pos());
  }
}

TEST(BedRespawnLoading, ABedInASectionNotInMemoryIsLoadedAndUsed) {
  testing::SurvivalWorld w(spawn_test::spawn_options({{"static_spawnpoint", "(0,30,0)"}}));
  ASSERT_TRUE(w.ok());
  const engine::v3i bed{200, 3, 200};
  w.world().activate_area({192, -16, 192}, {207, 15, 207});
  set(w, bed, kBedBottom);
  ASSERT_TRUE(w.server().save());
  engine::Map& map = w.server().map();
  ASSERT_TRUE(map.unload_section(engine::section_of(bed)));
  ASSERT_EQ(map.get_block(bed).name, "ignore");
  engine::Player& p = w.join("ana", {0, 1.5, 0});
  ASSERT_TRUE(w.game().vkr_spawn->set_spawn_pos(p, engine::v3f{200, 3.1, 200}));
  die_and_respawn(w, p);
  EXPECT_EQ(p.get_pos(), (engine::v3f{200, 3.1, 200}));
}

}  // namespace
}  // namespace survival
