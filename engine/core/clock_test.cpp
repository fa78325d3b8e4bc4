/*
 * Checks the clock's arithmetic at its edges (midnight, several days in one step, negative and
 * whole-number times) and that injected functions replace the outside clocks.
 */
#include "engine/core/clock.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(ClockTest, TimeOfDayWrapsAndCountsMidnights) {
  Clock c;
  c.restore(0, 0.9, 0);
  c.advance(240, 1200);  // +0.2 of a day
  EXPECT_NEAR(c.time_of_day(), 0.1, 1e-12);
  EXPECT_EQ(c.day_count(), 1);
  c.advance(2400, 1200);  // two whole days
  EXPECT_EQ(c.day_count(), 3);
  EXPECT_EQ(c.game_time(), 2640);
  // Half a second changes the precise time but not the floored one.
  c.advance(0.5, 1200);
  EXPECT_EQ(c.game_time(), 2640);
  EXPECT_DOUBLE_EQ(c.game_time_precise(), 2640.5);
}

TEST(ClockTest, SetTimeOfDayTakesTheValueModOne) {
  struct Case {
    double in, out;
  };
  // The last input is too small to change 1.0 when added to it, so it reaches the step that turns
  // 1 back into 0.
  const Case cases[] = {{0.25, 0.25}, {1.5, 0.5}, {-0.25, 0.75}, {3, 0}, {-1e-18, 0}};
  for (const Case& c : cases) {
    Clock clock;
    clock.set_time_of_day(c.in);
    EXPECT_DOUBLE_EQ(clock.time_of_day(), c.out) << c.in;
    EXPECT_LT(clock.time_of_day(), 1.0);
  }
}

TEST(ClockTest, OutsideClocksAreInjectable) {
  Clock c;
  c.set_wall_clock([] { return int64_t{1000}; });
  c.set_processor_clock([] { return 2.5; });
  c.set_monotonic_clock([] { return uint64_t{77}; });
  EXPECT_EQ(c.wall_clock_seconds(), 1000);
  EXPECT_EQ(c.processor_seconds(), 2.5);
  EXPECT_EQ(c.monotonic_us(), 77u);
}

}  // namespace
}  // namespace engine
