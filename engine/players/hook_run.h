// Running a list of callbacks safely while the callbacks themselves may change the list.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

// Calls every callback registered when the run starts, in order. Each one is copied
// before the call, so a callback that registers another (the vector grows and moves)
// cannot pull the running function out from under itself.
template <class Fn, class... Args>
void run_each(const std::vector<Fn>& list, Args&&... args) {
  const size_t n = list.size();
  for (size_t i = 0; i < n && i < list.size(); ++i) {
    Fn fn = list[i];
    if (fn) fn(args...);
  }
}

}  // namespace engine
