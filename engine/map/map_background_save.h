// The state of a background save while its writer thread runs (the map's own).
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/map/map.h"

namespace engine {

struct Map::BackgroundSave {
  std::vector<std::unique_ptr<Section>> copies;
  std::vector<double> old_stamps;  // of the loaded sections, restored when the save fails
  // Pending writes of never-generated sections: the encoded writes, or none to remove.
  std::vector<std::pair<v3i, std::optional<std::string>>> pending;
  std::set<v3i> positions;  // of the copies
  Registry::NameCopy names;
  int level = 1;
  bool ok = false;
  std::atomic<bool> done{false};
  std::thread thread;
};

// Copy buffers kept between background saves. A copy into memory already in use costs a
// fraction of a copy into fresh memory, whose pages the kernel must first hand out one by
// one: without the pool the first save after much generation spends most of its step there.
// Between saves the pool grows, a few buffers a poll, towards the number of modified
// sections (counted now and then), so that the next save finds its buffers ready.
class Map::SaveCopyPool {
 public:
  // A copy of the section, in a kept buffer when one is free.
  std::unique_ptr<Section> copy_of(const Section& s);
  // The copies of a finished save (its writer is done with them) are kept for the next.
  void give_back(std::vector<std::unique_ptr<Section>>& copies);
  // While no save runs: grows or shrinks the pool a step towards the modified sections.
  void prepare(const std::unordered_map<v3i, std::unique_ptr<Section>>& sections);

 private:
  static constexpr size_t kMadePerPoll = 32;  // about half a megabyte of fresh pages
  static constexpr size_t kFreedPerPoll = 256;
  static constexpr int kPollsBetweenCounts = 20;

  std::vector<std::unique_ptr<Section>> free_;
  size_t target_ = 0;    // modified sections at the last count
  int until_count_ = 0;  // polls until the next count
};

}  // namespace engine
