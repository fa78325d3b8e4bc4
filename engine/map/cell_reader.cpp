#include "engine/map/cell_reader.h"

namespace engine {

// The slow path: the map's section table. Every slot is forgotten once the set of loaded
// sections has changed, so that no slot points at a section that is gone. A section being
// generated is not remembered when it reads as "ignore": it may be finished in between.
Section* CellReader::look_up(v3i section) {
  if (version_ != map_->sections_version()) {
    slots_ = {};
    version_ = map_->sections_version();
  }
  Section* s = map_->section_in_limits(section) ? map_->loaded_section(section) : nullptr;
  if (s && !s->generated && ungenerated_ == Ungenerated::AsIgnore) return nullptr;
  slots_[slot_of(section)] = Slot{section, s, true};
  if (s && map_->reads_count_as_use()) s->last_access = map_->now();
  return s;
}

}  // namespace engine
