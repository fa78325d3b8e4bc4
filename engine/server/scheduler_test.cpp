/*
 * Exercises the Scheduler through whole server steps, so the clock, the deferred pass and the
 * per-step callbacks work together as they do in a running server. Jobs and callbacks append to
 * local vectors, whose order is then compared. Game time advances only through step, which makes
 * it exact which jobs are due in a pass.
 */
#include "engine/server/scheduler.h"

#include <gtest/gtest.h>

#include "engine/map/map.h"
#include "engine/server/rules.h"
#include "engine/testing/fixtures.h"

namespace engine {
namespace {

using testing::TestWorld;

// One step of 0.5 s makes all five jobs due. "b" and "c" get the same due time, so the smaller id
// decides, while "e" runs first although it was scheduled last.
TEST(Scheduler, DeferredCallsRunInDueOrderWithTiesInSchedulingOrder) {
  TestWorld w;
  std::vector<std::string> ran;
  Scheduler& s = w->scheduler();
  s.defer(0.3, [&] { ran.push_back("a 0.3"); });
  s.defer(0.1, [&] { ran.push_back("b 0.1"); });
  s.defer(0.1, [&] { ran.push_back("c 0.1"); });
  s.defer(0.2, [&] { ran.push_back("d 0.2"); });
  s.defer(0, [&] { ran.push_back("e 0"); });
  w.step(1, 0.5);
  EXPECT_EQ(ran, (std::vector<std::string>{"e 0", "b 0.1", "c 0.1", "d 0.2", "a 0.3"}));
  EXPECT_EQ(s.pending_jobs(), 0u);
}

TEST(Scheduler, ACallWaitsForItsDueTime) {
  TestWorld w;
  int ran = 0;
  w->scheduler().defer(1.0, [&] { ++ran; });
  w.step(1, 0.5);
  EXPECT_EQ(ran, 0);
  // run_deferred stops at the first due time greater than now, so a job due exactly now still
  // runs.
  w.step(1, 0.5);  // due exactly now
  EXPECT_EQ(ran, 1);
  w.step(4, 0.5);
  EXPECT_EQ(ran, 1);
}

TEST(Scheduler, ACallScheduledDuringThePassRunsInALaterStep) {
  TestWorld w;
  std::vector<int> ran;
  Scheduler& s = w->scheduler();
  // The pass notes the next free id before it starts; both inner jobs get ids at or above that
  // limit and are left for the next pass.
  s.defer(0, [&] {
    ran.push_back(1);
    s.defer(0, [&] { ran.push_back(2); });
    // Even a due time in the past waits for the next pass.
    s.defer(-1, [&] { ran.push_back(3); });
  });
  w.step(1, 0.1);
  EXPECT_EQ(ran, (std::vector<int>{1}));
  w.step(1, 0.1);
  // The delay of -1 is taken as 0, so both inner jobs have the same due time and run in id order,
  // 2 before 3.
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(w.logged("defer: bad delay", LogLevel::Warning));
}

TEST(Scheduler, CancelRemovesAJobOnceEvenDuringThePass) {
  TestWorld w;
  Scheduler& s = w->scheduler();
  std::vector<int> ran;
  // Captured by reference, because the first job is created before the id it cancels is known.
  JobId later = 0;
  s.defer(0.1, [&] {
    ran.push_back(1);
    // Both keys are already on the pass's list of due jobs. Cancelling erases the job from the
    // map, so the pass finds nothing under the second key and goes on.
    EXPECT_TRUE(s.cancel(later));  // due in the same pass, not run yet
  });
  later = s.defer(0.2, [&] { ran.push_back(2); });
  JobId other = s.defer(0.3, [&] { ran.push_back(3); });
  // The first cancel removes the job and its id entry, so the second finds no entry and returns
  // false, as does an id that was never handed out.
  EXPECT_TRUE(s.cancel(other));
  EXPECT_FALSE(s.cancel(other));
  EXPECT_FALSE(s.cancel(12345));
  w.step(1, 1);
  EXPECT_EQ(ran, (std::vector<int>{1}));
  EXPECT_FALSE(s.cancel(later));
}

TEST(Scheduler, StepCallbacksRunInRegistrationOrderWithDtime) {
  TestWorld w;
  std::vector<std::string> ran;
  // std::to_string writes a double with six decimals, hence "0.250000" below.
  w->scheduler().on_step([&](double dt) { ran.push_back("first " + std::to_string(dt)); });
  w->scheduler().on_step([&](double dt) {
    // The size is 2 only in the first step, so "third" is registered once. The pass fixed its
    // callback count beforehand and reaches it in the second step.
    ran.push_back("second");
    // Registered during the pass: runs from the next step on.
    if (ran.size() == 2) w->scheduler().on_step([&](double) { ran.push_back("third"); });
  });
  w.step(1, 0.25);
  w.step(1, 0.25);
  EXPECT_EQ(ran, (std::vector<std::string>{"first 0.250000", "second", "first 0.250000", "second",
                                           "third"}));
}

TEST(Scheduler, ShutdownDropsDeferredCalls) {
  TestWorld w;
  int ran = 0;
  w->scheduler().defer(5, [&] { ++ran; });
  // The job is due in 5 s and no step has run, so shutdown has to discard it without calling it.
  w->shutdown();
  EXPECT_EQ(w->scheduler().pending_jobs(), 0u);
  EXPECT_EQ(ran, 0);
}

// Deferred calls, then per-step callbacks, then block timers, then timed rules.
TEST(Scheduler, AStepRunsItsPartsInTheContractOrder) {
  std::vector<std::string> order;
  PackageSpec pkg = testing::test_package("test", [&](Server& s) {
    NodeDef timed = testing::test_block("test:timed");
    timed.on_timer = [&](v3i, double) {
      order.push_back("timer");
      return true;
    };
    s.registry().register_block(timed);
    TimedRule r;
    r.label = "order";
    r.nodes = {"test:timed"};
    r.interval = 0.1;
    r.action = [&](v3i, const Node&, int, int) { order.push_back("rule"); };
    s.rules().register_timed_rule(r);
  });
  TestWorld w({pkg});
  ASSERT_TRUE(w.ok());
  w.activate_area({0, 0, 0}, {0, 0, 0});
  ASSERT_TRUE(w->map().set_block({1, 1, 1}, Node{"test:timed", 0, 0}));
  w->map().timer({1, 1, 1}).start(0.1);
  w->scheduler().on_step([&](double) { order.push_back("on_step"); });
  w->scheduler().defer(0, [&] { order.push_back("deferred"); });
  // One step of 0.1 s makes the timer, the rule's interval and the zero delay due together.
  // on_step was registered before the deferred call, so the expected order comes from the server
  // loop and not from registration.
  w.step(1, 0.1);
  EXPECT_EQ(order, (std::vector<std::string>{"deferred", "on_step", "timer", "rule"}));
}

}  // namespace
}  // namespace engine
