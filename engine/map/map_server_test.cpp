// The map inside a running server: what a restart and a killed process keep.
#include <gtest/gtest.h>

#include <vector>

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

}  // namespace
}  // namespace engine
