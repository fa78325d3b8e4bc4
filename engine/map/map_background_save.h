// The state of a background save while its writer thread runs (the map's own).
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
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

}  // namespace engine
