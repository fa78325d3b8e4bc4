/*
 * Runs whole servers in temporary world folders and checks what holds from opening to shutdown:
 * what a restart brings back, which folders are refused, how packages load, and when saves happen.
 * A TestWorld opens the world and loads the given packages, after which the server is reached
 * through its arrow operator. Time passes only through the step calls, so game times can be
 * calculated exactly. Tests that reopen a folder end the first world before starting the second.
 * Expected failures are read from the server's error texts and from the captured log.
 */
#include "engine/server/server.h"

#include <gtest/gtest.h>

#include "engine/core/world_files.h"
#include "engine/map/map.h"
#include "engine/players/players.h"
#include "engine/server/active_area.h"
#include "engine/server/rules.h"
#include "engine/server/scheduler.h"
#include "engine/server/storage.h"
#include "engine/testing/fixtures.h"

namespace engine {
namespace {

using testing::TempFolder;
using testing::TestWorld;
using testing::TestWorldOptions;

// A block whose timer records the game time it fires at.
struct TimerGame {
  std::vector<double> fired;
  PackageSpec package() {
    // The package function keeps a pointer to this TimerGame and runs again for a restarted
    // server. A TimerGame therefore has to be declared before its TestWorld and outlive it; fired
    // then collects across the restart.
    return testing::test_package("test", [this](Server& s) {
      s.registry().register_block(testing::test_block("test:block"));
      NodeDef timed = testing::test_block("test:timed");
      timed.on_timer = [this, &s](v3i, double) {
        fired.push_back(s.clock().game_time_precise());
        return false;
      };
      s.registry().register_block(timed);
    });
  }
};

TEST(Server, ARestartedWorldFindsBlocksTimeStorageAndFiles) {
  TimerGame game;
  TestWorld w({game.package()});
  ASSERT_TRUE(w.ok());
  w.activate_area({0, 0, 0}, {0, 0, 0});
  ASSERT_TRUE(w->map().set_block({5, 5, 5}, Node{"test:block", 0, 7}));
  ASSERT_TRUE(w->map().set_block({6, 6, 6}, Node{"test:timed", 0, 0}));
  w->map().timer({6, 6, 6}).start(10);
  w->storage().storage("test").set_string("answer", "42");
  ASSERT_TRUE(w->storage().write_file("notes.txt", "written before the shutdown\n"));
  w->clock().set_time_of_day(0.75);
  w.step(80, 0.05);  // 4 s
  const uint64_t seed = w->world_seed();

  ASSERT_TRUE(w.restart());
  EXPECT_NEAR(w->clock().game_time_precise(), 4.0, 1e-9);
  // A day lasts 1200 s at this setting, so the 4 s stepped move the time of day from 0.75 to about
  // 0.7533.
  EXPECT_NEAR(w->clock().time_of_day(), 0.75 + 4.0 / 1200, 1e-9);
  EXPECT_EQ(w->world_seed(), seed);
  EXPECT_EQ(w->storage().storage("test").get_string("answer"), "42");
  EXPECT_EQ(w->storage().read_file("notes.txt"), "written before the shutdown\n");
  w.activate_area({0, 0, 0}, {0, 0, 0});
  // The light is copied from the block that was read, since lighting may have changed the 0 it was
  // placed with. The comparison is therefore about the name and the last value, 7.
  EXPECT_EQ(w->map().get_block({5, 5, 5}),
            (Node{"test:block", w->map().get_block({5, 5, 5}).light, 7}));
  // The timer had 6 of its 10 seconds left.
  EXPECT_TRUE(game.fired.empty());
  // Game time goes from 4.0 to 9.9 here, just short of the timer's 10 s, and the next 0.2 s carry
  // it to 10.1.
  w.step_seconds(5.9);
  EXPECT_TRUE(game.fired.empty());
  w.step_seconds(0.2);
  ASSERT_EQ(game.fired.size(), 1u);
  // The timer fires in the first step that reaches 10 s, so the tolerance allows for one step of
  // 0.05 s.
  EXPECT_NEAR(game.fired[0], 10.0, 0.051);
}

TEST(Server, ANewWorldStoresItsGameSeedAndGeneratorSettings) {
  struct Case {
    std::optional<std::string> seed;
    uint64_t expected;
  };
  // "-1" wraps round to 2^64 - 1, and blanks around a number are ignored. The last case is 2^64,
  // one more than fits in 64 bits.
  const Case cases[] = {
      {"12345", 12345},
      {"-1", 18446744073709551615ULL},
      {"  77 ", 77},
      {"hello", 11831194018420276491ULL},                 // FNV-1a of the text
      {"18446744073709551616", 17145954108847178093ULL},  // too large: hashed as text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed.value_or("none"));
    TestWorldOptions o;
    o.seed = c.seed;
    o.settings = {{"mg_name", "flat"}};
    TestWorld w(o);
    ASSERT_TRUE(w.ok());
    EXPECT_EQ(w->world_seed(), c.expected);
    EXPECT_EQ(w->generator_setting("seed"), std::to_string(c.expected));
    EXPECT_EQ(w->generator_setting("mg_name"), "flat");
    // No setting names water_level, so this value comes from the generator defaults, while mg_name
    // shows a setting overriding one.
    EXPECT_EQ(w->generator_setting("water_level"), "1");
    auto gen = read_whole_file(w.path() / "generator.conf");
    ASSERT_TRUE(gen);
    EXPECT_NE(gen->find("seed = " + std::to_string(c.expected)), std::string::npos);
    EXPECT_NE(gen->find("mg_name = flat"), std::string::npos);
    auto conf = read_whole_file(w.path() / "world.conf");
    ASSERT_TRUE(conf);
    EXPECT_NE(conf->find("game = survival"), std::string::npos);
  }
}

TEST(Server, LaterRunsTakeTheSeedAndGameFromTheWorld) {
  // Declared outside the inner block so that the folder survives the first world, which has to be
  // closed before the second opens it.
  TempFolder dir;
  {
    TestWorldOptions o;
    o.folder = dir.path() / "w";
    o.seed = "5";
    o.game = "tutorial";
    TestWorld w(o);
    ASSERT_TRUE(w.ok());
  }
  TestWorldOptions again;
  again.folder = dir.path() / "w";
  again.seed = "999";
  again.game = "";  // the world's game
  again.settings = {{"mg_name", "v6"}};
  TestWorld w(again);
  ASSERT_TRUE(w.ok());
  EXPECT_EQ(w->world_seed(), 5u);
  EXPECT_EQ(w->game_name(), "tutorial");
  // The first run had no mg_name setting and stored the default, "terrain"; the "v6" given now
  // comes too late.
  EXPECT_EQ(w->generator_setting("mg_name"), "terrain");  // stored at creation
  EXPECT_EQ(w->generator_setting("no_such_setting"), std::nullopt);
}

TEST(Server, AWorldOfAnotherGameOrAnUnusableFolderIsRefused) {
  TempFolder dir;
  {
    // This world exists only to put a world.conf for "tutorial" into the folder; its destruction
    // releases the folder for the next attempt.
    TestWorldOptions o;
    o.folder = dir.path() / "w";
    o.game = "tutorial";
    TestWorld w(o);
  }
  {
    TestWorldOptions o;
    o.folder = dir.path() / "w";
    o.game = "survival";
    TestWorld w(o);
    EXPECT_TRUE(w->open_failed());
    EXPECT_NE(w->open_error().find("belongs to the game \"tutorial\", not \"survival\""),
              std::string::npos);
    // A server whose world did not open refuses to load even an empty list of packages, and counts
    // as failed to start.
    EXPECT_FALSE(w->load_packages({}));
    EXPECT_TRUE(w->start_failed());
  }
  ASSERT_TRUE(write_file_atomic(dir.path() / "plain", "not a folder"));
  TestWorldOptions o;
  o.folder = dir.path() / "plain";
  TestWorld w(o);
  EXPECT_TRUE(w->open_failed());
  EXPECT_NE(w->open_error().find("is not a folder"), std::string::npos);
  // A world.conf that names no game.
  std::filesystem::create_directories(dir.path() / "broken");
  // read_world gives up at the missing game name, before it looks for generator.conf, so no other
  // file is needed here.
  ASSERT_TRUE(write_file_atomic(dir.path() / "broken" / "world.conf", "created = 5\n"));
  o.folder = dir.path() / "broken";
  TestWorld b(o);
  EXPECT_TRUE(b->open_failed());
}

TEST(Server, PackagesLoadInOrderAndTheAllLoadedHooksRunOnceBeforeTheFirstStep) {
  std::vector<std::string> events;
  Server* server = nullptr;
  auto pkg = [&](std::string name) {
    // The name is copied into the function because the parameter of pkg is gone by the time the
    // package loads. The hook below copies it again, as it runs later still.
    return testing::test_package(name, [&, name](Server& s) {
      server = &s;
      events.push_back("load " + name + " current=" + s.current_package() +
                       " present(c)=" + std::to_string(s.package_present("c")) +
                       " loaded(a)=" + std::to_string(s.package_loaded("a")));
      s.hooks().all_loaded.push_back([&, name] { events.push_back("all loaded " + name); });
    });
  };
  TestWorldOptions o;
  o.packages = {pkg("a"), pkg("b"), pkg("c")};
  o.packages[1].folder = "/some/folder/b";
  TestWorld w(o);
  ASSERT_TRUE(w.ok());
  // All packages count as present before the first one loads, but a package counts as loaded only
  // after its own function has returned: a sees loaded(a)=0, b sees 1.
  EXPECT_EQ(events, (std::vector<std::string>{"load a current=a present(c)=1 loaded(a)=0",
                                              "load b current=b present(c)=1 loaded(a)=1",
                                              "load c current=c present(c)=1 loaded(a)=1",
                                              "all loaded a", "all loaded b", "all loaded c"}));
  EXPECT_EQ(w->current_package(), "");
  EXPECT_EQ(w->package_path("b"), std::filesystem::path("/some/folder/b"));
  EXPECT_EQ(w->package_path("zzz"), std::nullopt);
  EXPECT_FALSE(w->registry().window_open());
  EXPECT_FALSE(w->load_packages({}));  // only once
  w.step(3);
  // Three loads and three hooks make six events; the refused second load and the three steps added
  // none.
  EXPECT_EQ(events.size(), 6u);
}

TEST(Server, ARegistrationErrorStopsTheStartAndNothingFurtherLoads) {
  std::vector<std::string> loaded;
  TestWorldOptions o;
  o.packages = {
      testing::test_package("a",
                            [&](Server& s) {
                              loaded.push_back("a");
                              s.hooks().all_loaded.push_back(
                                  [&] { loaded.push_back("all loaded"); });
                            }),
      testing::test_package("b",
                            [&](Server& s) {
                              loaded.push_back("b");
                              NodeDef bad;
                              bad.name = "not-a-valid-name";
                              s.registry().register_block(bad);
                            }),
      testing::test_package("c", [&](Server&) { loaded.push_back("c"); }),
  };
  TestWorld w(o);
  EXPECT_TRUE(w->start_failed());
  EXPECT_FALSE(w->started());
  // The function of b runs to its end, as a bad registration does not interrupt it. The load stops
  // afterwards: c never runs, and neither does the hook that a had already added.
  EXPECT_EQ(loaded, (std::vector<std::string>{"a", "b"}));
  EXPECT_NE(w->start_error().find("Package b failed to load"), std::string::npos);
  EXPECT_TRUE(w.logged("Package b failed to load", LogLevel::Error));
  EXPECT_FALSE(w->package_loaded("b"));
  const double before = w->clock().game_time_precise();
  w.step(2);
  // A refused step leaves the clock alone, so game time has to be exactly equal, not merely close.
  EXPECT_EQ(w->clock().game_time_precise(), before);
  EXPECT_TRUE(w.logged("step refused: the start failed", LogLevel::Error));
}

TEST(Server, GeneratorSettingsAreWritableOnlyWhilePackagesLoad) {
  TestWorldOptions o;
  o.packages = {testing::test_package("a", [](Server& s) {
    EXPECT_TRUE(s.set_generator_setting("mg_name", "flat"));
    EXPECT_TRUE(s.set_generator_setting("seed", "42"));
  })};
  TestWorld w(o);
  ASSERT_TRUE(w.ok());
  EXPECT_EQ(w->generator_setting("mg_name"), "flat");
  // The world was created with a seed of its own before any package ran; setting "seed" during
  // loading changes the numeric world seed as well as the text.
  EXPECT_EQ(w->world_seed(), 42u);
  EXPECT_FALSE(w->set_generator_setting("mg_name", "v6"));
  EXPECT_EQ(w->generator_setting("mg_name"), "flat");
  // The file was first written at creation, so finding "flat" in it shows that changes made by
  // packages are written again by the end of the start.
  auto gen = read_whole_file(w.path() / "generator.conf");
  ASSERT_TRUE(gen);
  EXPECT_NE(gen->find("mg_name = flat"), std::string::npos);
}

TEST(Server, ShutdownRunsTheHooksThenThePlayersLeaveThenTheFinalSave) {
  std::vector<std::string> order;
  TimerGame game;
  TestWorld w({game.package()});
  ASSERT_TRUE(w.ok());
  // The section is prepared beforehand so that the shutdown hook can place a block in it.
  ASSERT_NE(w->map().prepare_section({0, 0, 0}), nullptr);
  w->hooks().shutdown.push_back([&] {
    order.push_back("shutdown hook");
    w->map().set_block({2, 2, 2}, Node{"test:block", 0, 0});  // saved by the final save
  });
  ASSERT_TRUE(w->players().join("p"));
  w->hooks().leave.push_back([&](Player&, bool) { order.push_back("players leave"); });
  w->add_saver([&] {
    order.push_back("save players");
    return true;
  });
  w->shutdown();
  w->shutdown();  // once only
  EXPECT_EQ(order, (std::vector<std::string>{"shutdown hook", "players leave", "save players"}));
  // After the shutdown a save is refused and reports failure rather than writing again.
  EXPECT_FALSE(w->save());
  ASSERT_TRUE(w.restart());
  ASSERT_NE(w->map().load_section({0, 0, 0}), nullptr);
  // The block was placed by the hook during the shutdown, so finding it after the restart proves
  // that the final save came after the hooks.
  EXPECT_EQ(w->map().get_block({2, 2, 2}).name, "test:block");
}

TEST(Server, ThePeriodicSaveFollowsMapSaveInterval) {
  TimerGame game;
  TestWorld w({game.package()}, {{"map_save_interval", "2"}});
  ASSERT_NE(w->map().prepare_section({0, 0, 0}), nullptr);
  w->map().set_block({1, 1, 1}, Node{"test:block", 0, 0});
  w.step(39, 0.05);  // 1.95 s: nothing saved yet
  auto before = read_whole_file(w.path() / "environment.conf");
  ASSERT_TRUE(before);
  // The zero was written when the world was created, so it is still there as long as no periodic
  // save has run.
  EXPECT_NE(before->find("game_time = 0\n"), std::string::npos) << *before;
  // 41 steps make 2.05 s, past the interval of 2 s with some room for rounding.
  w.step(2, 0.05);
  auto env = read_whole_file(w.path() / "environment.conf");
  ASSERT_TRUE(env);
  EXPECT_EQ(env->find("game_time = 0\n"), std::string::npos) << *env;
}

TEST(Server, ActiveAreaFollowsInstalledPlayerPositionsAndRange) {
  TimerGame game;
  TestWorld w({game.package()}, {{"active_block_range", "1"}});
  std::vector<v3f> players = {{40, 8, 8}};  // section (2,0,0) (cells 32..47)
  // Replaces the source the server installed for itself. The vector is captured by reference, so
  // clearing it below takes effect at the next step.
  w->active_area().set_player_positions([&] { return players; });
  w.step(1);
  // Keep range (active range + 1) is loaded, the active range is active.
  EXPECT_NE(w->map().loaded_section({4, 0, 0}), nullptr);
  // Around section (2,0,0) a range of 1 reaches x from 1 to 3 and y and z from -1 to 1, so (3,1,1)
  // is a corner inside it. Section (4,0,0) is two away: loaded, but not active.
  EXPECT_TRUE(w->active_area().is_active({3, 1, 1}));
  EXPECT_FALSE(w->active_area().is_active({4, 0, 0}));
  EXPECT_EQ(w->map().section_state({2, 0, 0}), SectionState::Active);
  players.clear();
  w.step(1);
  EXPECT_TRUE(w->active_area().sections().empty());
}

}  // namespace
}  // namespace engine
