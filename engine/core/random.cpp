/*
 * Steps two linear congruential generators and shapes their raw draws into ranges and fractions.
 * Each instance carries its own state and every draw advances it, so the number of draws a call
 * takes is part of the sequence a seed gives. Range calls measure the span in unsigned arithmetic;
 * a refused range is reported and leaves the state untouched.
 */
#include "engine/core/random.h"

#include <string>

#include "engine/core/log.h"

namespace engine {

namespace {

constexpr uint64_t kPcgMultiplier = 6364136223846793005ULL;
constexpr uint64_t kPcgIncrement = 1442695040888963407ULL;

// The count of whole numbers in a ... b (b >= a) in 64 bits; 0 stands for 2^64.
uint64_t range_size(int64_t a, int64_t b) {
  // Signed subtraction could overflow for wide ranges; unsigned wraps instead, and -5 ... 5 gives
  // 11.
  return static_cast<uint64_t>(b) - static_cast<uint64_t>(a) + 1;
}

// a + offset with two's-complement wrapping (the offset never leaves a ... b).
int64_t add_offset(int64_t a, uint64_t offset) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + offset);
}

}  // namespace

void RandomSource::report_bad_range(const char* generator, int64_t a, int64_t b) const {
  if (logger_ == nullptr) return;
  logger_->error("[engine] " + std::string(generator) + ": next(" + std::to_string(a) + ", " +
                 std::to_string(b) + ") has no valid range; returning " + std::to_string(a));
}

// Pcg32

void Pcg32::seed_with(int64_t seed) {
  state_ = 0;
  next();
  state_ += static_cast<uint64_t>(seed);
  next();
}

uint32_t Pcg32::next() {
  uint64_t old = state_;
  state_ = old * kPcgMultiplier + kPcgIncrement;
  uint32_t xorshifted = static_cast<uint32_t>(((old >> 18) ^ old) >> 27);
  uint32_t rot = static_cast<uint32_t>(old >> 59);
  // For rot = 0 the mask turns a shift by 32, undefined for a 32-bit value, into a shift by 0.
  return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
}

int64_t Pcg32::next(int64_t a, int64_t b) {
  if (b < a) {
    report_bad_range("Pcg32", a, b);
    return a;
  }
  uint64_t n = range_size(a, b);
  uint64_t draw = next();
  return add_offset(a, n == 0 ? draw : draw % n);
}

double Pcg32::next_float() { return static_cast<double>(next()) / 4294967296.0; }

// SeededRandom

int32_t SeededRandom::next() {
  state_ = state_ * 1664525u + 1013904223u;
  return static_cast<int32_t>((state_ >> 16) & 0x7FFF);
}

int64_t SeededRandom::next(int64_t a, int64_t b) {
  uint64_t n = range_size(a, b);
  // b < a needs its own test: from the int64_t maximum to the minimum the size wraps to 2, which
  // the other checks would accept.
  if (b < a || n == 0 || n > (uint64_t{1} << 30)) {
    report_bad_range("SeededRandom", a, b);
    return a;
  }
  if (n <= 32768) return add_offset(a, static_cast<uint64_t>(next()) % n);
  // Drawn in separate statements because the operands of | have no fixed order of evaluation.
  uint64_t high = static_cast<uint64_t>(next());
  uint64_t low = static_cast<uint64_t>(next());
  return add_offset(a, ((high << 15) | low) % n);
}

uint32_t SeededRandom::next_u32() {
  uint32_t top = static_cast<uint32_t>(next());
  uint32_t mid = static_cast<uint32_t>(next());
  uint32_t low = static_cast<uint32_t>(next());
  // Shifting by 30 keeps just the low 2 bits of top, giving 2 + 15 + 15 = 32 bits.
  return (top << 30) | (mid << 15) | low;
}

double SeededRandom::next_float() {
  uint32_t high = static_cast<uint32_t>(next());
  uint32_t low = static_cast<uint32_t>(next());
  return static_cast<double>((high << 15) | low) / 1073741824.0;
}

}  // namespace engine
