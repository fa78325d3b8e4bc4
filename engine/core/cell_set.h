// A set of cell positions held as one bit per cell in blocks of 16 x 16 x 16 cells, one block
// for each section that holds any: the liquid queue asks about a cell and its six neighbours
// for every block written, nearly always inside one section, so that a question costs a look-up
// of the section (the last one is remembered) and a bit, in a few hundred bytes per section
// instead of a slot per cell scattered over a table as large as the queue.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/geometry.h"

namespace engine {

class CellSet {
 public:
  // True when the cell was not in the set.
  bool insert(v3i p) {
    Block& b = blocks_[block_for(p)];
    const int32_t i = cell_index(p);
    uint64_t& word = b.bits[static_cast<size_t>(i >> 6)];
    const uint64_t bit = uint64_t{1} << (i & 63);
    if (word & bit) return false;
    word |= bit;
    ++b.count;
    ++size_;
    return true;
  }

  bool contains(v3i p) const {
    const uint32_t at = find(p);
    if (at == kNone) return false;
    const int32_t i = cell_index(p);
    return (blocks_[at].bits[static_cast<size_t>(i >> 6)] >> (i & 63)) & 1;
  }

  // True when the cell was in the set. A block left empty is given back.
  bool erase(v3i p) {
    const uint32_t at = find(p);
    if (at == kNone) return false;
    Block& b = blocks_[at];
    const int32_t i = cell_index(p);
    uint64_t& word = b.bits[static_cast<size_t>(i >> 6)];
    const uint64_t bit = uint64_t{1} << (i & 63);
    if (!(word & bit)) return false;
    word &= ~bit;
    --b.count;
    --size_;
    if (b.count == 0) {
      index_.erase(pos_key(section_of(p)));
      free_.push_back(at);
      last_key_ = kNoKey;
    }
    return true;
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() {
    index_.clear();
    blocks_.clear();
    free_.clear();
    size_ = 0;
    last_key_ = kNoKey;
  }

 private:
  static constexpr uint32_t kNone = ~uint32_t{0};
  static constexpr uint64_t kNoKey = ~uint64_t{0};

  struct Block {
    std::array<uint64_t, 64> bits{};
    uint32_t count = 0;
  };

  uint32_t find(v3i p) const {
    const uint64_t key = pos_key(section_of(p));
    if (key == last_key_) return last_block_;
    const auto it = index_.find(key);
    if (it == index_.end()) return kNone;
    last_key_ = key;
    last_block_ = it->second;
    return it->second;
  }

  uint32_t block_for(v3i p) {
    const uint64_t key = pos_key(section_of(p));
    if (key == last_key_) return last_block_;
    auto [it, fresh] = index_.try_emplace(key, 0);
    if (fresh) {
      if (!free_.empty()) {
        it->second = free_.back();
        free_.pop_back();
        blocks_[it->second] = Block{};
      } else {
        it->second = static_cast<uint32_t>(blocks_.size());
        blocks_.emplace_back();
      }
    }
    last_key_ = key;
    last_block_ = it->second;
    return it->second;
  }

  std::unordered_map<uint64_t, uint32_t> index_;  // section key -> block
  std::vector<Block> blocks_;
  std::vector<uint32_t> free_;
  size_t size_ = 0;
  // The section asked about last and its block.
  mutable uint64_t last_key_ = kNoKey;
  mutable uint32_t last_block_ = 0;
};

}  // namespace engine
