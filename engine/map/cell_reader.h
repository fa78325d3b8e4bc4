// Fast reads of many cells (content id, state and light byte) for code that walks the map
// cell by cell, games included: the reader remembers the sections it looked up last and
// forgets them whenever the map loads, installs or drops a section. A read counts as a use
// of its section exactly as the map's own reads do.
// Part of the engine's surface for games.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/defs.h"
#include "engine/core/geometry.h"
#include "engine/map/map.h"

namespace engine {

class CellReader {
 public:
  // How the cells of a section whose chunk is still being generated read: as they stand
  // (as Map::get_id gives them), or as "ignore" (as movement takes them: solid, unknown).
  enum class Ungenerated : uint8_t { AsTheyStand, AsIgnore };

  explicit CellReader(Map& map, Ungenerated ungenerated = Ungenerated::AsTheyStand)
      : map_(&map), ungenerated_(ungenerated) {}

  // As Map::get_id, get_state and get_light_byte: kIdIgnore (0 for the bytes) where the
  // cell is not loaded or lies outside the world's limits.
  ContentId id(v3i p) {
    const Section* s = section_of_cell(p);
    return s ? s->ids[index_in_section(p)] : kIdIgnore;
  }
  uint8_t state(v3i p) {
    const Section* s = section_of_cell(p);
    return s ? s->state[index_in_section(p)] : 0;
  }
  uint8_t light(v3i p) {
    const Section* s = section_of_cell(p);
    return s ? s->light[index_in_section(p)] : 0;
  }
  // Whether the cell reads from a section in memory (not "ignore" for want of one).
  bool loaded(v3i p) { return section_of_cell(p) != nullptr; }
  // The section the cell reads from (null where the cells read "ignore"), for code that
  // reads a run of cells of one section from its arrays: the read counts as a use of it.
  const Section* section(v3i p) { return section_of_cell(p); }
  // The cell's place in its section's arrays (the shifts and masks are the floor division
  // and remainder by the section edge of 16).
  static size_t index_in_section(v3i p) {
    return static_cast<size_t>(((p.z & 15) * 16 + (p.y & 15)) * 16 + (p.x & 15));
  }
  // The content ids that may be among the cells of the cell's section (each once; null
  // where the cells read "ignore").
  const std::vector<ContentId>* section_ids(v3i p) {
    const Section* s = section_of_cell(p);
    return s ? &s->content_ids() : nullptr;
  }

 private:
  static constexpr size_t kSlots = 8;
  struct Slot {
    v3i section;
    Section* s = nullptr;  // null: the cells read "ignore"
    bool filled = false;
  };

  static size_t slot_of(v3i section) {
    const uint32_t h = static_cast<uint32_t>(section.x) * 73856093u ^
                       static_cast<uint32_t>(section.y) * 19349663u ^
                       static_cast<uint32_t>(section.z) * 83492791u;
    return (h >> 7) % kSlots;
  }
  Section* section_of_cell(v3i p) {
    const v3i sp{p.x >> 4, p.y >> 4, p.z >> 4};
    if (version_ == map_->sections_version()) {
      const Slot& slot = slots_[slot_of(sp)];
      if (slot.filled && slot.section == sp) {
        if (slot.s && map_->reads_count_as_use()) slot.s->last_access = map_->now();
        return slot.s;
      }
    }
    return look_up(sp);
  }
  Section* look_up(v3i section);

  Map* map_;
  Ungenerated ungenerated_;
  uint64_t version_ = ~uint64_t{0};
  std::array<Slot, kSlots> slots_{};
};

}  // namespace engine
