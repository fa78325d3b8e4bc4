// The server's clocks: game time, time of day and day count (persisted), and the
// injectable wall, processor and monotonic clocks.
// Part of the engine's surface for games.
#pragma once

#include <cstdint>
#include <functional>

namespace engine {

class Clock {
 public:
  double game_time_precise() const { return game_time_; }
  int64_t game_time() const;                           // whole seconds, floor
  double time_of_day() const { return time_of_day_; }  // 0..1, 0 midnight, 0.5 noon
  void set_time_of_day(double t);                      // t mod 1
  int64_t day_count() const { return day_count_; }
  // Advances game time and the time of day (day_length seconds per day).
  void advance(double dtime, double day_length);
  // Restoring persisted values.
  void restore(double game_time, double time_of_day, int64_t day_count);

  int64_t wall_clock_seconds() const;
  double processor_seconds() const;
  uint64_t monotonic_us() const;
  // Test seams: replace the outside clocks.
  void set_wall_clock(std::function<int64_t()> fn) { wall_ = std::move(fn); }
  void set_processor_clock(std::function<double()> fn) { cpu_ = std::move(fn); }
  void set_monotonic_clock(std::function<uint64_t()> fn) { mono_ = std::move(fn); }

 private:
  double game_time_ = 0;
  double time_of_day_ = 0.25;
  int64_t day_count_ = 0;
  std::function<int64_t()> wall_;
  std::function<double()> cpu_;
  std::function<uint64_t()> mono_;
};

}  // namespace engine
