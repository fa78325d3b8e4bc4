// The naive reference loop of bench/naive_noise.h alone, built with -O2 and nothing else
// (target naive_noise_alone): the milliseconds one chunk of 80^3 cells takes, the mean of ten
// chunks (as BM_NaiveNoiseChunk gives it, also in processor time) and the best. Run pinned like the
// benchmarks: taskset -c N build-rel/bench/naive_noise_alone
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "bench/naive_noise.h"

// Processor time of this process in milliseconds (a loaded machine disturbs it less).
double cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return 1e3 * static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_nsec);
}

int main() {
  double best = 1e9, total = 0, cpu = 0, sum = 0;
  for (int k = 0; k < 10; ++k) {
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = cpu_ms();
    sum += naive::chunk_sum(80, 80 * k, -32, 1000);
    cpu += cpu_ms() - c0;
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    best = std::min(best, ms);
    total += ms;
  }
  std::printf("naive chunk: %.2f ms mean (%.2f ms processor time), %.2f ms best of 10 (sum %.3f)\n",
              total / 10, cpu / 10, best, sum);
  return 0;
}
