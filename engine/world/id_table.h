// A table of derived block properties indexed by content id, built from the registry once
// it is closed (and rebuilt on every use while packages still register or override blocks).
#pragma once

#include <vector>

#include "engine/core/registry.h"

namespace engine {

template <class Row>
class IdTable {
 public:
  // The row of a content id; ids without a definition (unknown names) get the row of
  // "unknown", as the registry gives them its definition.
  const Row& operator[](ContentId id) const {
    return id < rows_.size() ? rows_[id] : rows_[kIdUnknown];
  }

  // Rebuilds the rows with build(def, id) unless they were built after the registry closed
  // and no block was added since. True when it rebuilt.
  template <class Build>
  bool refresh(const Registry& registry, Build&& build) {
    if (closed_ && rows_.size() == registry.block_count()) return false;
    rows_.clear();
    rows_.reserve(registry.block_count());
    for (size_t id = 0; id < registry.block_count(); ++id) {
      const auto cid = static_cast<ContentId>(id);
      rows_.push_back(build(registry.content_def(cid), cid));
    }
    closed_ = !registry.window_open();
    return true;
  }
  size_t size() const { return rows_.size(); }

 private:
  std::vector<Row> rows_;
  bool closed_ = false;
};

}  // namespace engine
