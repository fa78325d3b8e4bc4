// The map inside a running server: what a restart and a killed process keep.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "engine/core/sqlite_db.h"
#include "engine/map/map.h"
#include "engine/testing/fixtures.h"

namespace engine {
namespace {

using engine::testing::TestWorld;

constexpr v3i kP{2, 3, 4};

TEST(MapInServer, BlockTimerFiresAfterARestartAtTheRemainingTime) {
  std::vector<double> fired;
  auto pkg = engine::testing::test_package("t", [&](Server& s) {
    NodeDef d = engine::testing::test_block("t:timed");
    d.on_timer = [&](v3i, double elapsed) {
      fired.push_back(elapsed);
      return false;
    };
    s.registry().register_block(d);
  });
  TestWorld w({pkg});
  ASSERT_TRUE(w.ok());
  w.activate_area(kP, kP);
  ASSERT_TRUE(w->map().set_block(kP, Node{"t:timed", 0, 0}));
  w->map().timer(kP).start(10);
  w.step_seconds(4, 0.5);
  ASSERT_TRUE(w.restart());
  w.activate_area(kP, kP);
  EXPECT_EQ(w->map().get_block(kP).name, "t:timed");
  EXPECT_DOUBLE_EQ(w->map().timer(kP).get_elapsed(), 4);
  w.step_seconds(5.5, 0.5);
  EXPECT_TRUE(fired.empty());
  w.step_seconds(0.5, 0.5);
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_DOUBLE_EQ(fired[0], 10);
}

TEST(MapInServer, AKilledServerKeepsWhatTheLastPeriodicSaveWrote) {
  auto pkg = engine::testing::test_package(
      "t", [](Server& s) { s.registry().register_block(engine::testing::test_block("t:a")); });
  TestWorld w({pkg}, {{"map_save_interval", "10"}});
  ASSERT_TRUE(w.ok());
  w.activate_area(kP, kP);
  ASSERT_TRUE(w->map().set_block(kP, Node{"t:a", 0, 1}));
  w.step_seconds(10.5, 0.5);  // one periodic save
  ASSERT_TRUE(w->map().set_block(kP + v3i{1, 0, 0}, Node{"t:a", 0, 2}));
  ASSERT_TRUE(w.reopen_without_shutdown());
  w.activate_area(kP, kP);
  EXPECT_EQ(w->map().get_block(kP).name, "t:a");
  EXPECT_EQ(w->map().get_state(kP), 1);
  EXPECT_EQ(w->map().get_block(kP + v3i{1, 0, 0}).name, "air");  // after the last save: lost
}

// Steps with a little real time between until the background save has been taken in.
void finish_background_save(TestWorld& w) {
  while (w->map().background_save_running()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    w->step(0.001);
  }
}

PackageSpec one_block() {
  return engine::testing::test_package(
      "t", [](Server& s) { s.registry().register_block(engine::testing::test_block("t:a")); });
}

TEST(MapInServer, ABackgroundSaveWritesWhatTheSectionsHeldWhenItStarted) {
  TestWorld w({one_block()}, {{"map_save_interval", "10"}, {"map_save_in_background", "true"}});
  ASSERT_TRUE(w.ok());
  w.activate_area(kP, kP);
  ASSERT_TRUE(w->map().set_block(kP, Node{"t:a", 0, 1}));
  w.step_seconds(10, 0.5);  // the step at 10 s starts the save
  ASSERT_TRUE(w->map().background_save_running());
  // A change after the copies were made belongs to the next save.
  ASSERT_TRUE(w->map().set_block(kP, Node{"t:a", 0, 2}));
  finish_background_save(w);
  EXPECT_TRUE(w->map().loaded_section(section_of(kP))->modified);
  ASSERT_TRUE(w.reopen_without_shutdown());
  w.activate_area(kP, kP);
  EXPECT_EQ(w->map().get_state(kP), 1);

  ASSERT_TRUE(w->map().set_block(kP, Node{"t:a", 0, 3}));
  w.step_seconds(10, 0.5);
  finish_background_save(w);
  ASSERT_TRUE(w.reopen_without_shutdown());
  w.activate_area(kP, kP);
  EXPECT_EQ(w->map().get_state(kP), 3);
  EXPECT_FALSE(w.logged("", LogLevel::Error));
}

TEST(MapInServer, SectionsBeingWrittenInTheBackgroundStayLoaded) {
  TestWorld w({one_block()}, {{"section_unload_timeout", "0"}});
  ASSERT_TRUE(w.ok());
  Map& map = w->map();
  const v3i copied{200, 1, 1}, changed_later{300, 1, 1}, clean{400, 1, 1};
  for (v3i p : {copied, changed_later, clean})
    ASSERT_NE(map.prepare_section(section_of(p)), nullptr);
  ASSERT_TRUE(map.save(false));
  ASSERT_TRUE(map.set_block(copied, Node{"t:a", 0, 7}));
  ASSERT_TRUE(map.start_background_save());
  ASSERT_TRUE(map.set_block(changed_later, Node{"t:a", 0, 8}));
  // Only the section that needs no saving goes while the writer owns the database.
  EXPECT_EQ(map.unload_unused({}, 0), 1u);
  EXPECT_EQ(map.loaded_section(section_of(clean)), nullptr);
  EXPECT_NE(map.loaded_section(section_of(copied)), nullptr);
  EXPECT_NE(map.loaded_section(section_of(changed_later)), nullptr);
  EXPECT_FALSE(map.start_background_save());  // one at a time

  EXPECT_TRUE(map.wait_background_save());
  EXPECT_EQ(map.unload_unused({}, 0), 2u);
  for (v3i p : {copied, changed_later}) ASSERT_NE(map.load_section(section_of(p)), nullptr);
  EXPECT_EQ(map.get_state(copied), 7);
  EXPECT_EQ(map.get_state(changed_later), 8);
}

TEST(MapInServer, ALaterBackgroundSaveWritesEachSectionAsItIsNotAsAnEarlierCopyWas) {
  TestWorld w({one_block()});
  ASSERT_TRUE(w.ok());
  Map& map = w->map();
  // Two sections in save order; the second carries metadata.
  const v3i first = kP, second = kP + v3i{0, 0, 32};
  w.activate_area(first, second);
  ASSERT_TRUE(map.set_block(first, Node{"t:a", 0, 1}));
  ASSERT_TRUE(map.set_block(second, Node{"t:a", 0, 2}));
  map.meta(second)->set_string("infotext", "second");
  ASSERT_TRUE(map.start_background_save());
  ASSERT_TRUE(map.wait_background_save());
  // The next save copies only the first section, into memory an earlier copy used.
  ASSERT_TRUE(map.set_block(first, Node{"t:a", 0, 3}));
  ASSERT_TRUE(map.start_background_save());
  ASSERT_TRUE(map.wait_background_save());
  ASSERT_TRUE(w.reopen_without_shutdown());
  w.activate_area(first, second);
  EXPECT_EQ(w->map().get_state(first), 3);
  EXPECT_EQ(w->map().get_state(second), 2);
  EXPECT_EQ(w->map().find_meta(first), nullptr);
  const BlockMeta* m = w->map().find_meta(second);
  EXPECT_EQ(m ? m->get_string("infotext") : "", "second");
  EXPECT_FALSE(w.logged("", LogLevel::Error));
}

TEST(MapInServer, AFailedBackgroundSaveLeavesTheSectionsModifiedForTheNextSave) {
  TestWorld w({one_block()});
  ASSERT_TRUE(w.ok());
  Map& map = w->map();
  ASSERT_NE(map.prepare_section(section_of(kP)), nullptr);
  ASSERT_TRUE(map.save(false));
  ASSERT_TRUE(map.set_block(kP, Node{"t:a", 0, 5}));
  {
    // Another writer holds the database past the writer's busy timeout.
    SqliteDb other(w->log());
    ASSERT_TRUE(other.open(w.path() / "map.sqlite"));
    ASSERT_TRUE(other.exec("BEGIN IMMEDIATE"));
    ASSERT_TRUE(map.start_background_save());
    EXPECT_FALSE(map.wait_background_save());
    other.exec("ROLLBACK");
  }
  EXPECT_TRUE(map.loaded_section(section_of(kP))->modified);
  EXPECT_TRUE(w.logged("saving the map failed", LogLevel::Error));
  ASSERT_TRUE(map.save(false));
  ASSERT_TRUE(w.reopen_without_shutdown());
  w.activate_area(kP, kP);
  EXPECT_EQ(w->map().get_state(kP), 5);
}

}  // namespace
}  // namespace engine
