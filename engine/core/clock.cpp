/*
 * Turns elapsed seconds into game time, a day fraction kept in [0, 1) and a count of midnights
 * passed, and answers for the outside clocks from an injected function when one is set.
 */
#include "engine/core/clock.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace engine {

int64_t Clock::game_time() const { return static_cast<int64_t>(std::floor(game_time_)); }

void Clock::set_time_of_day(double t) {
  if (!std::isfinite(t)) return;
  double m = std::fmod(t, 1.0);
  if (m < 0) m += 1.0;
  if (m >= 1.0) m = 0;  // a tiny negative t rounds up to 1 in the addition above
  time_of_day_ = m;
}

void Clock::advance(double dtime, double day_length) {
  if (!std::isfinite(dtime) || dtime <= 0) return;
  game_time_ += dtime;
  // Game time has already moved on here, so an unusable day length stops only the time of day and
  // the day count.
  if (!std::isfinite(day_length) || day_length <= 0) return;
  double t = time_of_day_ + dtime / day_length;
  // From 0.9, 240 s of a 1200 s day gives t = 1.1: one midnight is counted and 0.1 remains.
  double days = std::floor(t);
  day_count_ += static_cast<int64_t>(days);
  time_of_day_ = t - days;
  if (time_of_day_ >= 1.0) time_of_day_ = 0;
}

void Clock::restore(double game_time, double time_of_day, int64_t day_count) {
  game_time_ = std::isfinite(game_time) && game_time >= 0 ? game_time : 0;
  // A time of day that is not finite is ignored, so the current one stays.
  set_time_of_day(time_of_day);
  day_count_ = day_count < 0 ? 0 : day_count;
}

int64_t Clock::wall_clock_seconds() const {
  if (wall_) return wall_();
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

double Clock::processor_seconds() const {
  if (cpu_) return cpu_();
  return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

uint64_t Clock::monotonic_us() const {
  if (mono_) return mono_();
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

}  // namespace engine
