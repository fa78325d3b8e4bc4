// A bounded record of events (chat lines, sounds, forms, particles) kept for tests and
// the console; the oldest entries go once the record is full.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>

namespace engine {

template <class T>
class EventLog {
 public:
  explicit EventLog(size_t capacity = 100000) : capacity_(capacity) {}

  void push(T event) {
    if (capacity_ == 0) return;
    if (items_.size() >= capacity_) {
      items_.pop_front();
      ++first_;
    }
    items_.push_back(std::move(event));
  }
  const std::deque<T>& items() const { return items_; }
  // Sequence number of items().front(); an event's number never changes, so a reader can
  // remember where it stopped (the console prints only what is new).
  uint64_t first_seq() const { return first_; }
  uint64_t next_seq() const { return first_ + items_.size(); }
  size_t size() const { return items_.size(); }
  void clear() {
    first_ += items_.size();
    items_.clear();
  }

 private:
  size_t capacity_;
  uint64_t first_ = 0;
  std::deque<T> items_;
};

}  // namespace engine
