// A set of 64-bit keys in one open-addressed array: membership tests for hot queues (the
// liquid queue asks about seven cells for every block written), without the node per key
// and the division of a standard hash set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/hash.h"

namespace engine {

class KeySet {
 public:
  // True when the key was not in the set.
  bool insert(uint64_t key) {
    if (key == kEmpty) {
      if (has_empty_key_) return false;
      has_empty_key_ = true;
      ++size_;
      return true;
    }
    if ((size_ + 1) * 2 > slots_.size()) grow();
    size_t i = slot_of(key);
    while (slots_[i] != kEmpty) {
      if (slots_[i] == key) return false;
      i = (i + 1) & mask_;
    }
    slots_[i] = key;
    ++size_;
    return true;
  }

  bool contains(uint64_t key) const {
    if (key == kEmpty) return has_empty_key_;
    if (slots_.empty()) return false;
    for (size_t i = slot_of(key); slots_[i] != kEmpty; i = (i + 1) & mask_)
      if (slots_[i] == key) return true;
    return false;
  }

  // True when the key was in the set. The keys after it in its run move back into the gap,
  // so no search ever stops early at a removed slot.
  bool erase(uint64_t key) {
    if (key == kEmpty) {
      if (!has_empty_key_) return false;
      has_empty_key_ = false;
      --size_;
      return true;
    }
    if (slots_.empty()) return false;
    size_t i = slot_of(key);
    while (slots_[i] != key) {
      if (slots_[i] == kEmpty) return false;
      i = (i + 1) & mask_;
    }
    size_t gap = i;
    for (size_t j = (gap + 1) & mask_; slots_[j] != kEmpty; j = (j + 1) & mask_) {
      const size_t home = slot_of(slots_[j]);
      // The key at j may fill the gap when its home slot does not lie in (gap, j].
      const bool stays = gap < j ? (home > gap && home <= j) : (home > gap || home <= j);
      if (stays) continue;
      slots_[gap] = slots_[j];
      gap = j;
    }
    slots_[gap] = kEmpty;
    --size_;
    return true;
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() {
    slots_.assign(slots_.size(), kEmpty);
    has_empty_key_ = false;
    size_ = 0;
  }

 private:
  static constexpr uint64_t kEmpty = ~uint64_t{0};

  size_t slot_of(uint64_t key) const { return static_cast<size_t>(mix64(key)) & mask_; }

  void grow() {
    std::vector<uint64_t> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, kEmpty);
    mask_ = slots_.size() - 1;
    for (uint64_t key : old) {
      if (key == kEmpty) continue;
      size_t i = slot_of(key);
      while (slots_[i] != kEmpty) i = (i + 1) & mask_;
      slots_[i] = key;
    }
  }

  std::vector<uint64_t> slots_;
  size_t mask_ = 0;
  size_t size_ = 0;
  bool has_empty_key_ = false;
};

}  // namespace engine
