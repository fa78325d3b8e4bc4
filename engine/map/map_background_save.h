// The state of a background save while its writer thread runs (the map's own).
#pragma once

#include <atomic>
#include <deque>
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

// Whether copies are made ahead of background saves: a map with a file that saves in the
// background.
inline bool copies_ahead(const MapContext& ctx) {
  return !ctx.world_path.empty() && ctx.settings.get_bool("map_save_in_background", true);
}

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

// The copies a background save hands its writer, made ahead. Every step (while a save
// writes too) a few modified sections are copied once they have stayed unchanged from one
// visit to the next, freshly generated ones first; at the save a copy made ahead serves when its
// section has not changed since (its cells, metadata and timers: the times and static objects are
// always taken afresh), so that the save's own step copies only the sections that changed
// meanwhile. Spent copies are kept as buffers for later ones: a copy into memory in use costs a
// fraction of one into fresh memory, whose pages the kernel must first hand out one by one.
class Map::SaveCopyPool {
 public:
  // A copy of the section for the save starting now.
  std::unique_ptr<Section> copy_of(const Section& s);
  // The copies of a finished save (its writer is done with them) are kept for later ones.
  void give_back(std::vector<std::unique_ptr<Section>>& copies);
  // Each step: the generated sections waiting and the next few sections of the round are
  // looked at, and copied ahead when they wait for a save and have not changed since the
  // last look.
  void prepare(const std::unordered_map<v3i, std::unique_ptr<Section>>& sections);
  // The section is dropped or replaced: what was made ahead of it is let go (a later
  // section may take its memory).
  void section_gone(v3i pos) {
    if (auto it = ahead_.find(pos); it != ahead_.end()) forget(it);
  }
  // A section just generated: it waits for a save and is looked at in the next polls, before
  // the round comes to it, so that a world generated in a burst is copied ahead of the save
  // that follows.
  void section_made(v3i pos) {
    if (made_.size() >= kMostMade) made_.pop_front();  // (the round still comes to it)
    made_.push_back({pos, kLooksAtMade});
    ++made_since_poll_;
  }

 private:
  // A round over every loaded section takes about this many polls (two seconds of steps),
  // within bounds per poll.
  static constexpr size_t kPollsPerRound = 40;
  static constexpr size_t kFewestLooks = 32, kMostLooks = 512;
  static constexpr size_t kCopiesPerPoll = 64;  // a fraction of a millisecond a step
  // Each poll may also copy as many sections as were generated since the last one (up to this
  // many), so that copying keeps pace with generation however fast chunks come in.
  static constexpr size_t kMostExtraCopies = 512;
  static constexpr size_t kFreedPerPoll = 256;
  static constexpr size_t kKeptBuffers = 64;
  static constexpr int kPollsBetweenCounts = 20;
  // Looks at a generated section before it is left to the round (its neighbours' chunks may
  // change it a few times while they are made).
  static constexpr int kLooksAtMade = 6;
  static constexpr size_t kMostMade = size_t{1} << 16;

  // What was last seen of a section, and its copy once made (current while `of` and
  // `changes` still describe the section).
  struct Ahead {
    const Section* of = nullptr;
    uint64_t changes = 0;
    std::unique_ptr<Section> copy;
    bool current = false;
  };
  std::unique_ptr<Section> buffer();
  void look_at(const Section& s, size_t& copies_left);
  void forget(std::unordered_map<v3i, Ahead>::iterator it);

  std::unordered_map<v3i, Ahead> ahead_;
  std::vector<std::unique_ptr<Section>> free_;
  std::vector<v3i> round_;  // the sections to look at, in turn
  struct Made {
    v3i pos;
    int looks_left;
  };
  std::deque<Made> made_;  // generated sections not yet copied, oldest first
  size_t made_since_poll_ = 0;
  size_t next_ = 0;
  size_t target_ = 0;    // modified sections at the last count
  int until_count_ = 0;  // polls until the next count
};

}  // namespace engine
