/*
 * Fires natural spawn rules in a test world and checks the registered rule, the log and the
 * creatures that result. SpawnWorld registers its creatures and one rule for each name on stone,
 * after letting the test change the rule's values. Its run method then triggers a rule by label on
 * a chosen stone, without waiting for the timer. Table tests build a new world for each row, so
 * creatures, blocks and log lines don't carry over. Log texts are compared word for word, so a
 * change of wording in spawn_action has to be made here as well.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/server/rules.h"
#include "survival/ENTITIES/vkr_mobs/mobs_testing.h"

namespace survival {
namespace {

using namespace mobs_testing;
using engine::v3f;
using engine::v3i;

constexpr const char* kBig = "test_game:big";      // 1.8 wide, 2.7 tall, walker as alternative
constexpr const char* kLoop = "test_game:loop";    // its own smaller alternative
constexpr const char* kGhost = "test_game:ghost";  // a rule without a creature kind
constexpr const char* kStone = "vkr_core:stone";

// Has to match the label that spawn_specific gives its timed rule, since both the lookup and the
// manual run go through it.
std::string label(const std::string& name) { return name + " spawning"; }

// Null means that no rule was registered for the name, which is how the tests recognise disabled
// spawning.
const engine::TimedRule* rule_of(engine::Server& s, const std::string& name) {
  for (const engine::TimedRule& r : s.rules().timed_rules())
    if (r.label == label(name)) return &r;
  return nullptr;
}

// The creatures of a kind in the world.
std::vector<engine::ObjectRef> all_of(MobWorld& w, const std::string& name) {
  std::vector<engine::ObjectRef> out;
  for (const engine::ObjectRef& o : w.s().entities().all_objects())
    if (o->kind_name() == name && w.mobs().creature(*o)) out.push_back(o);
  return out;
}

// A world whose walker spawns on stone by rule (chance 5000, limit 1, every height and
// light), with `rule` changing the rule's values first.
struct SpawnWorld {
  // The callback given to MobWorld registers the creatures first and their rules after. The rule
  // change is applied to all four names, not just the walker, so a limit set by a test also holds
  // for the big creature's rule.
  explicit SpawnWorld(Settings settings = {}, std::function<void(MobSpawn&)> rule = {}) {
    w = std::make_unique<MobWorld>(std::move(settings), [rule](Mobs& mobs) {
      MobDef big = walker_def();
      // The width of 1.8 rounds up to two cells on x and z, and the height of 2.7 to three, so
      // this box needs twelve free cells.
      big.collisionbox = {{-0.9, 0, -0.9}, {0.9, 2.7, 0.9}};
      big.spawn_small_alternative = kWalker;
      mobs.register_mob(kBig, big);
      MobDef loop = walker_def();
      loop.collisionbox = big.collisionbox;
      loop.spawn_small_alternative = kLoop;
      mobs.register_mob(kLoop, loop);
      // The ghost gets a rule here but no register_mob call above, which is what leads its rule to
      // the unknown entity warning.
      for (const char* name : {kWalker, kBig, kLoop, kGhost}) {
        MobSpawn def;
        def.name = name;
        def.nodes = {kStone};
        if (rule) rule(def);
        mobs.spawn(def);
      }
    });
  }
  // Runs the rule of `name` on the stone at `ground`.
  void run(const std::string& name, v3i ground = {0, -1, 0}) {
    w->s().rules().run_rule_now(label(name), ground);
  }
  bool logged(const std::string& text) const { return w->w->world().logged(text); }
  std::unique_ptr<MobWorld> w;
};

// Checks the number that reaches the timed rule, after scaling and rounding down: 333 times 0.5 is
// 166.5 and becomes 166.
TEST(CreatureSpawning, TheRulesChanceIsScaledAndNeverBelowOne) {
  struct Case {
    double chance;
    const char* scale;  // mobs_spawn_chance; null: the default 2.5
    int want;
  };
  const Case cases[] = {
      {5000, nullptr, 12500},
      {0.1, nullptr, 1},
      {5000, "1", 5000},
      {333, "0.5", 166},
  };
  for (const Case& c : cases) {
    Settings settings;
    // With a null scale the setting is left out altogether, so that the default applies.
    if (c.scale) settings["mobs_spawn_chance"] = c.scale;
    SpawnWorld sw(settings, [&c](MobSpawn& r) { r.chance = c.chance; });
    ASSERT_TRUE(sw.w->ok());
    const engine::TimedRule* r = rule_of(sw.w->s(), kWalker);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->chance, c.want) << c.chance;
    EXPECT_EQ(r->interval, 30);
    EXPECT_FALSE(r->catch_up);
    EXPECT_EQ(r->neighbors, std::vector<std::string>{"air"});
  }
  // With spawning switched off spawn_specific returns before it registers anything, so there is no
  // rule to find.
  SpawnWorld off(Settings{{"mobs_spawn", "false"}});
  ASSERT_TRUE(off.w->ok());
  EXPECT_EQ(rule_of(off.w->s(), kWalker), nullptr);
}

// The rows cover each way of reading the setting. In "0,5" the zero disables the rule whatever the
// limit says. In "many,3" the first part is no number, so the chance stays 5000 and scales to
// 12500, while the limit still becomes 3.
TEST(CreatureSpawning, ASettingNamedAfterTheCreatureChangesOrDisablesItsRule) {
  struct Case {
    const char* setting;
    bool registered;
    int chance;  // of the registered rule
    const char* log;
  };
  const Case cases[] = {
      {"0,5", false, 0, "[mobs] test_game:walker has spawning disabled"},
      {"1000", true, 2500, "[mobs] Chance setting for test_game:walker changed to 1000 (total: 1)"},
      {"1000,7", true, 2500,
       "[mobs] Chance setting for test_game:walker changed to 1000 (total: 7)"},
      {"many,3", true, 12500,
       "[mobs] Chance setting for test_game:walker changed to 5000 (total: 3)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    SpawnWorld sw(Settings{{kWalker, c.setting}});
    ASSERT_TRUE(sw.w->ok());
    const engine::TimedRule* r = rule_of(sw.w->s(), kWalker);
    ASSERT_EQ(r != nullptr, c.registered);
    // A disabled creature has no rule to read, so its row ends with the log check.
    if (r) {
      EXPECT_EQ(r->chance, c.chance);
    }
    // The level is part of the check: a changed chance is logged as an action, a disabled creature
    // as a warning.
    EXPECT_TRUE(sw.w->w->world().logged(
        c.log, c.registered ? engine::LogLevel::Action : engine::LogLevel::Warning));
  }

  // "1000" alone keeps the call's limit of 1: with one walker about, the next is refused.
  SpawnWorld sw(Settings{{kWalker, "1000"}});
  ASSERT_TRUE(sw.w->ok());
  // This walker stands about 28 blocks from the matched stone and still counts towards the limit.
  sw.w->spawn(kWalker, {20, -0.49, 20});
  sw.run(kWalker);
  EXPECT_EQ(all_of(*sw.w, kWalker).size(), 1u);
  EXPECT_TRUE(sw.logged("Mob spawn of test_game:walker at (0,-1,0) failed, too crowded!"));
}

// Each refusal row spoils one condition and leaves the others passing. The position in the text
// shows how far the tests got: (0,-1,0) is the matched stone, used up to the time of day, and
// (0,0,0) the spawn cell, used from the player test on.
TEST(CreatureSpawning, EachRefusalNamesItsReasonAndTheSpotTested) {
  struct Case {
    const char* name;
    std::function<void(MobSpawn&)> rule;
    Settings settings;
    std::function<void(SpawnWorld&)> scene;
    const char* refusal;  // null: the creature spawns
  };
  // The distances 9 and 11 lie on either side of the limit of 10. The small height difference adds
  // only about 0.01 to them.
  const auto player_at = [](double d) {
    return [d](SpawnWorld& sw) { sw.w->w->join("ana", {0, -0.49, d}); };
  };
  const auto at_time = [](double t) {
    return [t](SpawnWorld& sw) { sw.w->s().clock().set_time_of_day(t); };
  };
  // False means night only; a rule that leaves the toggle unset ignores the hour.
  const auto by_night = [](MobSpawn& r) { r.day_toggle = false; };
  const auto protect_all = [](SpawnWorld& sw) {
    sw.w->s().interact().set_protection_check([](v3i, const std::string&) { return true; });
  };
  // The row at t 4500 checks the exclusive bound: 4500 / 24000 is 0.1875, which scales back to
  // exactly 4500 and still counts as night. The two height rows miss by a single block, as the
  // spawn cell is at y 0.
  const Case cases[] = {
      {"player at 9", {}, {}, player_at(9), "at (0,0,0) failed, player too close!"},
      {"player at 11", {}, {}, player_at(11), nullptr},
      {"night rule at noon", by_night, {}, at_time(0.5), "at (0,-1,0) failed, mob needs light!"},
      {"night rule late", by_night, {}, at_time(0.9), nullptr},
      {"night rule at t 4500", by_night, {}, at_time(4500.0 / 24000), nullptr},
      {"day rule late",
       [](MobSpawn& r) { r.day_toggle = true; },
       {},
       at_time(0.9),
       "at (0,-1,0) failed, mob needs daylight!"},
      {"protected, spawning allowed there", {}, {}, protect_all, nullptr},
      {"protected, spawning refused there",
       {},
       {{"mobs_spawn_protected", "false"}},
       protect_all,
       "at (0,0,0) failed, position is protected!"},
      {"above the band",
       [](MobSpawn& r) { r.max_height = -1; },
       {},
       {},
       "at (0,0,0) failed, out of height limit!"},
      {"below the band",
       [](MobSpawn& r) { r.min_height = 1; },
       {},
       {},
       "at (0,0,0) failed, out of height limit!"},
      {"too bright",
       [](MobSpawn& r) { r.max_light = 7; },
       {},
       at_time(0.5),
       "at (0,0,0) failed, bad light!"},
      {"too dark",
       [](MobSpawn& r) { r.min_light = 8; },
       {},
       at_time(0),
       "at (0,0,0) failed, bad light!"},
      {"crowded",
       {},
       {},
       [](SpawnWorld& sw) {
         sw.w->spawn(kWalker, {30, -0.49, 30});
       },
       "at (0,-1,0) failed, too crowded!"},
      {"no room",
       {},
       {},
       [](SpawnWorld& sw) {
         sw.w->set({0, 0, 0}, kStone);
       },
       "at (0,0,0) failed, too little space!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpawnWorld sw(c.settings, c.rule);
    ASSERT_TRUE(sw.w->ok());
    if (c.scene) c.scene(sw);
    // Counted after the scene is set, so that the walker placed by the crowded row isn't taken for
    // a spawned one.
    const size_t before = all_of(*sw.w, kWalker).size();
    sw.run(kWalker);
    const size_t after = all_of(*sw.w, kWalker).size();
    if (c.refusal) {
      EXPECT_EQ(after, before);
      EXPECT_TRUE(sw.logged(std::string("Mob spawn of test_game:walker ") + c.refusal));
    } else {
      EXPECT_EQ(after, before + 1);
      // The y of 0.5 is the half block added to the spawn cell. The walker's box spans an odd
      // number of cells, so x and z stay at 0.
      EXPECT_TRUE(sw.logged("Mob spawned: test_game:walker at (0,0.5,0)"));
    }
  }
}

TEST(CreatureSpawning, TheCheapTestsComeFirst) {
  // Spots failing several tests at once report the first of them in the fixed order.
  struct Case {
    const char* name;
    std::function<void(SpawnWorld&)> scene;
    const char* refusal;
  };
  // Stone in the spawn cell makes the space test fail in every row, so a row passes only if an
  // earlier test stops the spawn first.
  const auto walled = [](SpawnWorld& sw) { sw.w->set({0, 0, 0}, kStone); };
  const Case cases[] = {
      {"hook before crowd",
       [walled](SpawnWorld& sw) {
         walled(sw);
         sw.w->spawn(kWalker, {30, -0.49, 30});
         // The hook returns true to reject the spot. It runs before the creatures are counted, so
         // the walker placed above must not show up as the reason.
         sw.w->mobs().spawn_abm_check = [](v3i, const engine::Node&, const std::string&) {
           return true;
         };
       },
       "at (0,-1,0) failed, spawn check rejected it!"},
      {"crowd before the player",
       [walled](SpawnWorld& sw) {
         walled(sw);
         sw.w->spawn(kWalker, {30, -0.49, 30});
         sw.w->w->join("ana", {0, -0.49, 2});
       },
       "at (0,-1,0) failed, too crowded!"},
      {"player before the blocks",
       [walled](SpawnWorld& sw) {
         walled(sw);
         sw.w->w->join("ana", {0, -0.49, 2});
       },
       "at (0,0,0) failed, player too close!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpawnWorld sw;
    ASSERT_TRUE(sw.w->ok());
    c.scene(sw);
    sw.run(kWalker);
    EXPECT_TRUE(sw.logged(std::string("Mob spawn of test_game:walker ") + c.refusal));
    // The missing space message shows that the action returned at the first failure rather than
    // going on to the blocks.
    EXPECT_FALSE(sw.logged("too little space!"));
  }
}

TEST(CreatureSpawning, TheSpaceTestCoversTheCollisionBoxAroundTheSpawnCell) {
  // 1.8 wide: x and z offsets 0 and 1; 2.7 tall: y offsets 0, 1 and 2.
  struct Case {
    v3i block;  // relative to the spawn cell (0, 0, 0)
    bool room;
  };
  // The first row of blocks lies inside the box, with {1, 2, 1} as its far upper corner. The
  // second lies one step outside: below 0 on x or z, past 1 on x, or above 2 on y.
  const Case cases[] = {
      {{1, 2, 1}, false}, {{0, 2, 0}, false}, {{1, 0, 0}, false}, {{0, 1, 1}, false},
      {{-1, 0, 0}, true}, {{0, 0, -1}, true}, {{2, 0, 0}, true},  {{0, 3, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.block.x << "," << c.block.y << "," << c.block.z);
    SpawnWorld sw({}, [](MobSpawn& r) { r.active_object_count = 5; });
    ASSERT_TRUE(sw.w->ok());
    sw.w->set(c.block, kStone);
    sw.w->spawn(kWalker, {30, -0.49, 30});  // the smaller alternative has no room for two
    sw.run(kBig);
    // Only the big kind is counted, so a walker placed by the alternative in a blocked row makes
    // no difference.
    const auto big = all_of(*sw.w, kBig);
    // Has to be an ASSERT, because the lines below read the first element.
    ASSERT_EQ(big.size(), c.room ? 1u : 0u);
    if (c.room) {
      // Placed on the border of its four cells, half a block up.
      EXPECT_EQ(big[0]->get_pos(), (v3f{0.5, 0.5, 0.5}));
      EXPECT_TRUE(sw.logged("Mob spawned: test_game:big at (0.5,0.5,0.5)"));
    } else {
      EXPECT_TRUE(sw.logged("Mob spawn of test_game:big at (0,0,0) failed, too little space!"));
    }
  }
}

// The stone at (1, 1, 1) is inside the big creature's box but leaves both the spawn cell and the
// walker's space free, so the big one fails and the walker is tried.
TEST(CreatureSpawning, ASmallAlternativeRunsAllTestsAgainOnTheSameBlock) {
  struct Case {
    const char* name;
    int limit;
    bool walker_about;
    bool spawned;
  };
  const Case cases[] = {
      {"room for the small one", 1, false, true},
      // The limit counts the alternative's kind.
      {"the small one's kind is crowded", 1, true, false},
      {"the small one's kind below its limit", 2, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The alternative is judged by the big creature's rule, so this limit is compared with the
    // number of walkers.
    SpawnWorld sw({}, [&c](MobSpawn& r) { r.active_object_count = c.limit; });
    ASSERT_TRUE(sw.w->ok());
    sw.w->set({1, 1, 1}, kStone);
    if (c.walker_about) sw.w->spawn(kWalker, {30, -0.49, 30});
    sw.run(kBig);
    EXPECT_TRUE(sw.logged("Trying to spawn smaller alternative mob: test_game:walker"));
    EXPECT_TRUE(all_of(*sw.w, kBig).empty());
    // Adds the walker placed by the scene to the one expected from the rule: in the last row 1 + 1
    // = 2.
    EXPECT_EQ(all_of(*sw.w, kWalker).size(), (c.walker_about ? 1u : 0u) + (c.spawned ? 1u : 0u));
    EXPECT_EQ(sw.logged("Mob spawn of test_game:walker at (0,-1,0) failed, too crowded!"),
              !c.spawned);
  }

  // No alternative while the spawn cell itself is blocked, and a kind that names itself is
  // tried once.
  SpawnWorld sw;
  ASSERT_TRUE(sw.w->ok());
  sw.w->set({1, 1, 1}, kStone);
  // The loop creature's own name is already in the tried list when the space test fails, so no
  // second attempt is logged.
  sw.run(kLoop);
  EXPECT_EQ(sw.w->w->world().log_count("Trying to spawn smaller alternative mob"), 0u);
  // The big creature does have an untried alternative, so only the blocked spawn cell can hold it
  // back here.
  sw.w->set({0, 0, 0}, kStone);
  sw.run(kBig);
  EXPECT_EQ(sw.w->w->world().log_count("Trying to spawn smaller alternative mob"), 0u);
  EXPECT_TRUE(all_of(*sw.w, kWalker).empty());
}

// The rule is registered without complaint, and the missing kind is noticed only when it fires.
// Two runs must give two warnings, so the message isn't limited to the first time.
TEST(CreatureSpawning, ARuleForAnUnknownCreatureWarnsEachTimeItFires) {
  SpawnWorld sw;
  ASSERT_TRUE(sw.w->ok());
  sw.run(kGhost);
  sw.run(kGhost);
  EXPECT_EQ(sw.w->w->world().log_count("Mob spawn of test_game:ghost failed, unknown entity or "
                                       "mob is not registered for spawning!",
                                       engine::LogLevel::Warning),
            2u);
}

TEST(CreatureSpawning, TheTimedRuleActsOnItsBlocksWithAnAirNeighbourEvery30Seconds) {
  SpawnWorld sw({}, [](MobSpawn& r) { r.active_object_count = 100; });
  ASSERT_TRUE(sw.w->ok());
  engine::Server& s = sw.w->s();
  // Only the top layer of the stone floor touches the air; the dice lets one block act.
  int draws = 0;
  bool buried = false;
  // Replaces the random draw. The label is checked first so that draws for the other creatures'
  // rules aren't counted, and a single position is let through to make the result predictable.
  s.rules().set_rule_dice([&](const engine::TimedRule& r, v3i p, int) {
    if (r.label != label(kWalker)) return false;
    ++draws;
    // A draw at any other height would mean that the rule had picked stone without air beside it.
    if (p.y != -1) buried = true;
    return p == v3i{3, -1, 3};
  });
  // The steps of 29 and 2 seconds stop just before and just after the interval of 30, so the rule
  // comes due once.
  sw.w->w->step_seconds(29);
  EXPECT_EQ(draws, 0);
  sw.w->w->step_seconds(2);
  EXPECT_GT(draws, 0);
  EXPECT_FALSE(buried);
  const auto walkers = all_of(*sw.w, kWalker);
  ASSERT_EQ(walkers.size(), 1u);
  EXPECT_TRUE(sw.logged("Mob spawned: test_game:walker at (3,0.5,3)"));
}

}  // namespace
}  // namespace survival
