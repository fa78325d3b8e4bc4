// The naive reference loop of bench/naive_noise.h alone, built with -O2 and nothing else
// (target naive_noise_alone): the milliseconds one chunk of 80^3 cells takes, the best of
// ten chunks. Run pinned like the benchmarks: taskset -c N build-rel/bench/naive_noise_alone
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "bench/naive_noise.h"

int main() {
  double best = 1e9, sum = 0;
  for (int k = 0; k < 10; ++k) {
    const auto t0 = std::chrono::steady_clock::now();
    sum += naive::chunk_sum(80, 80 * k, -32, 1000);
    best = std::min(
        best,
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::printf("naive chunk: %.2f ms (best of 10; sum %.3f)\n", best, sum);
  return 0;
}
