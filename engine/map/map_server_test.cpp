// The map inside a running server: what a restart and a killed process keep.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/sqlite_db.h"
#include "engine/core/table_text.h"
#include "engine/map/map.h"
#include "engine/map/map_database.h"
#include "engine/server/active_area.h"
#include "engine/server/rules.h"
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

// Everything a save keeps of a section's cells: blocks, light and state bytes, metadata with
// inventories, timers.
std::string section_text(Map& map, v3i section) {
  std::string out;
  const v3i o = section_origin(section);
  for (int32_t i = 0; i < kSectionVolume; ++i) {
    const v3i p = o + v3i{i % 16, (i / 16) % 16, i / 256};
    const Node n = map.get_block(p);
    out += n.name + " " + std::to_string(n.light) + " " + std::to_string(n.state) + ";";
    if (const BlockMeta* m = map.find_meta(p)) out += serialize(m->to_table()).value_or("?");
    if (const BlockTimer* t = map.timer_state(p, false))
      out += "timer " + std::to_string(t->timeout) + " " + std::to_string(t->elapsed);
  }
  return out;
}

// Sections just generated, which the steps copy ahead of the next save once they stay
// unchanged (after no step, a first look, a copy, or the round's looks; and while an earlier
// save is being written or not), each then changed in one of the ways a save stores (one
// dropped and loaded again in between): the background save writes each as it stood when
// the save started.
TEST(MapInServer, ABackgroundSaveWritesChangesMadeAfterItsCopiesWereMadeAhead) {
  struct Change {
    const char* what;
    std::function<void(Map& map, v3i p)> apply;
  };
  const Change changes[] = {
      {"nothing", [](Map&, v3i) {}},
      {"a block",
       [](Map& m, v3i p) {
         m.set_block(p + v3i{1, 0, 0}, Node{"t:a", 0, 2});
       }},
      {"a state byte",
       [](Map& m, v3i p) {
         m.swap_block(p, Node{"t:a", 0, 9});
       }},
      {"a light byte", [](Map& m, v3i p) { m.set_light_byte(p, 0x35); }},
      {"metadata", [](Map& m, v3i p) { m.meta(p)->set_string("infotext", "changed"); }},
      {"an inventory",
       [](Map& m, v3i p) {
         Inventory& inv = m.meta(p)->inventory();
         inv.set_size("main", 2);
         inv.set_stack("main", 1, ItemStack("t:a", 3));
       }},
      {"a timer", [](Map& m, v3i p) { m.timer(p).start(7); }},
      {"dropped and loaded again",
       [](Map& m, v3i p) {
         m.unload_section(section_of(p));
         m.load_section(section_of(p));
         // As many changes as before it was dropped: its new record may lie where the old
         // one did.
         m.set_block(p, Node{"t:a", 0, 4});
         m.set_block(p, Node{"t:a", 0, 5});
       }},
  };
  for (const int steps : {0, 1, 2, 8})
    for (const bool earlier_save : {false, true}) {
      SCOPED_TRACE(std::to_string(steps) + " steps" +
                   (earlier_save ? ", an earlier save writing" : ""));
      TestWorld w({one_block()},
                  {{"map_save_interval", "1000"}, {"map_save_in_background", "true"}});
      ASSERT_TRUE(w.ok());
      Map& map = w->map();
      if (earlier_save) {
        ASSERT_NE(map.prepare_section(section_of(kP - v3i{16, 0, 0})), nullptr);
        ASSERT_TRUE(map.start_background_save());
      }
      auto cell = [](size_t k) { return kP + v3i{static_cast<int32_t>(k) * 16, 0, 0}; };
      for (size_t k = 0; k < std::size(changes); ++k) {
        ASSERT_NE(map.prepare_section(section_of(cell(k))), nullptr);
        ASSERT_TRUE(map.set_block(cell(k), Node{"t:a", 0, 1}));
      }
      w.step(steps);  // the sections wait for a save, unchanged: they are copied ahead
      for (size_t k = 0; k < std::size(changes); ++k) changes[k].apply(map, cell(k));
      ASSERT_TRUE(map.wait_background_save());
      ASSERT_TRUE(map.start_background_save());
      std::vector<std::string> expected;
      for (size_t k = 0; k < std::size(changes); ++k)
        expected.push_back(section_text(map, section_of(cell(k))));
      ASSERT_TRUE(map.wait_background_save());
      ASSERT_TRUE(w.reopen_without_shutdown());
      for (size_t k = 0; k < std::size(changes); ++k) {
        ASSERT_NE(w->map().load_section(section_of(cell(k))), nullptr) << changes[k].what;
        EXPECT_EQ(section_text(w->map(), section_of(cell(k))), expected[k]) << changes[k].what;
      }
      EXPECT_FALSE(w.logged("", LogLevel::Error));
    }
}

// At shutdown a section stored as it stands is left as it is; a changed one is written, and
// so is one that was active since the last save, whose stored times would otherwise make it
// seem away for that while when it comes back (its rules' catch-up).
TEST(MapInServer, TheSaveAtShutdownWritesWhatChangedSinceTheLastSave) {
  std::vector<std::pair<v3i, int>> chances;  // the catch-up chance of each run on a cell
  auto pkg = engine::testing::test_package("t", [&](Server& s) {
    s.registry().register_block(engine::testing::test_block("t:a"));
    TimedRule r;
    r.label = "rare";
    r.nodes = {"t:a"};
    r.interval = 1;
    r.chance = 1000;
    r.action = [](v3i, const Node&, int, int) {};
    s.rules().register_timed_rule(r);
  });
  TestWorld w({pkg}, {{"map_save_interval", "1000"}, {"section_unload_timeout", "1000"}});
  ASSERT_TRUE(w.ok());
  const v3i unchanged = kP, changed = kP + v3i{32, 0, 0}, active = kP + v3i{64, 0, 0};
  w.activate_area(active, active);
  for (v3i p : {unchanged, changed, active}) {
    ASSERT_NE(w->map().prepare_section(section_of(p)), nullptr);
    ASSERT_TRUE(w->map().set_block(p, Node{"t:a", 0, 1}));
  }
  w.step();
  ASSERT_TRUE(w->save());
  const MapDatabase::Record stored = w->map().database().load(section_of(unchanged));
  ASSERT_EQ(stored.found, MapDatabase::Found::Yes);
  w.step_seconds(30, 0.5);  // `active` stays active all the while, unchanged
  ASSERT_TRUE(w->map().set_block(changed, Node{"t:a", 0, 2}));
  ASSERT_TRUE(w.restart());

  const MapDatabase::Record after = w->map().database().load(section_of(unchanged));
  EXPECT_EQ(after.data, stored.data);
  w->map().load_section(section_of(changed));
  EXPECT_EQ(w->map().get_state(changed), 2);
  w->rules().set_rule_dice([&](const TimedRule&, v3i pos, int chance) {
    chances.emplace_back(pos, chance);
    return false;
  });
  w.activate_area(active, active);
  w.step_seconds(1.5, 0.5);
  ASSERT_FALSE(chances.empty());
  EXPECT_EQ(chances.front(), std::make_pair(active, 1000));  // back after no time away
  EXPECT_FALSE(w.logged("", LogLevel::Error));
}

// The save at shutdown keeps the record of an active section that did not change and stores
// only its times beside it: the section comes back with the times of that save. A record
// written later (by a background save, which leaves the old times in the file) holds its own
// times over those.
TEST(MapInServer, TimesStoredAtShutdownHoldUntilALaterRecordOfTheSection) {
  auto pkg = engine::testing::test_package(
      "t", [](Server& s) { s.registry().register_block(engine::testing::test_block("t:a")); });
  TestWorld w({pkg}, {{"map_save_interval", "5"},
                      {"map_save_in_background", "true"},
                      {"section_unload_timeout", "1000"}});
  ASSERT_TRUE(w.ok());
  const v3i sp = section_of(kP);
  auto written_in_background = [&](uint8_t state) {
    EXPECT_TRUE(w->map().set_block(kP, Node{"t:a", 0, state}));
    w.step_seconds(6);  // one periodic save
    while (w->map().background_save_running()) w.step(1, 0.001);
    EXPECT_FALSE(w->map().loaded_section(sp)->modified);
  };
  w.activate_area(kP, kP);
  w.step();
  written_in_background(1);
  const std::string record = w->map().database().load(sp).data;
  w.step_seconds(30);  // active all the while, unchanged
  const double shut_at = w->clock().game_time_precise();
  ASSERT_TRUE(w.restart());

  EXPECT_EQ(w->map().database().load(sp).data, record);
  const Section* s = w->map().load_section(sp);
  ASSERT_NE(s, nullptr);
  EXPECT_DOUBLE_EQ(s->timestamp, shut_at);
  EXPECT_DOUBLE_EQ(s->inactive_since, shut_at);

  w.activate_area(kP, kP);
  w.step();
  const double changed_at = w->clock().game_time_precise();
  written_in_background(2);
  w->active_area().unforce_active(kP, kP);
  w.step();
  ASSERT_TRUE(w->map().unload_section(sp));
  ASSERT_TRUE(w.restart());
  s = w->map().load_section(sp);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(w->map().get_state(kP), 2);
  EXPECT_GT(s->timestamp, changed_at);
  EXPECT_GT(s->inactive_since, changed_at);
  EXPECT_FALSE(w.logged("", LogLevel::Error));
}

}  // namespace
}  // namespace engine
