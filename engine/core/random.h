// The engine's random generators: a PCG32 generator, the small seeded LCG generator, and
// the interface through which code takes "the caller's generator" without knowing which.
// Part of the engine's surface for games.
#pragma once

#include <cstdint>

namespace engine {

class Logger;

// A source of random draws. Every generator gives the same sequence on every machine for
// the same seed; none keeps global state.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // A draw uniform over 0 ... 2^32 - 1.
  virtual uint32_t next_u32() = 0;
  // A whole number in a ... b (both ends included). b < a logs an error (when a logger is
  // set) and returns a without drawing.
  virtual int64_t next(int64_t a, int64_t b) = 0;
  // A number in [0, 1).
  virtual double next_float() = 0;

  // Where bad calls are reported; null (the default) reports nothing. Not owned.
  void set_logger(Logger* logger) { logger_ = logger; }
  Logger* logger() const { return logger_; }

 protected:
  RandomSource() = default;
  RandomSource(const RandomSource&) = default;
  RandomSource& operator=(const RandomSource&) = default;
  void report_bad_range(const char* generator, int64_t a, int64_t b) const;

 private:
  Logger* logger_ = nullptr;
};

// PCG32 (XSH-RR output of a 64-bit linear congruential state). Seeding: state 0, one step,
// state += seed, one step.
class Pcg32 final : public RandomSource {
 public:
  explicit Pcg32(int64_t seed = 0) { seed_with(seed); }
  // Restarts the sequence as a new generator with this seed would (the logger stays).
  void seed_with(int64_t seed);
  void seed(int64_t s) { seed_with(s); }

  uint32_t next();
  // a + next() mod (b - a + 1), computed in 64 bits.
  int64_t next(int64_t a, int64_t b) override;
  int64_t next_int(int64_t a, int64_t b) { return next(a, b); }
  // next() / 2^32.
  double next_float() override;
  uint32_t next_u32() override { return next(); }

  // The raw 64-bit state (for saving and comparing generators).
  uint64_t state() const { return state_; }

 private:
  uint64_t state_ = 0;
};

// The small seeded generator: a 32-bit linear congruential state (state = state * 1664525 +
// 1013904223), each draw giving bits 16-30 of the new state.
class SeededRandom final : public RandomSource {
 public:
  // The state starts as the low 32 bits of the seed.
  explicit SeededRandom(int64_t seed = 0) : state_(static_cast<uint32_t>(seed)) {}

  // 0 ... 32767.
  int32_t next();
  // Range n = b - a + 1: n <= 32768 takes a + next() mod n; n <= 2^30 takes
  // a + ((next() << 15) | next()) mod n (the first draw gives the high bits); a larger
  // range or b < a logs an error and returns a without drawing.
  int64_t next(int64_t a, int64_t b) override;
  int64_t next_int(int64_t a, int64_t b) { return next(a, b); }
  // Three draws: the first gives the top 2 bits, the second and third 15 bits each.
  uint32_t next_u32() override;
  // Two draws as a 30-bit number ((next() << 15) | next()) divided by 2^30.
  double next_float() override;

  uint32_t state() const { return state_; }

 private:
  uint32_t state_;
};

}  // namespace engine
