/*
 * Gives generation hooks their shared voxel buffer, read at the first request, and copies of the
 * decoration notices.
 */
#include "engine/mapgen/generation_context.h"

namespace engine {

VoxelBuffer& GenerationContext::buffer() {
  if (!buffer_) {
    // A spare bound to another map is passed over for a new buffer.
    buffer_ =
        spare_ && &spare_->map() == &map_ ? std::move(spare_) : std::make_unique<VoxelBuffer>(map_);
    buffer_->read_box(emin(), emax());
  }
  return *buffer_;
}

std::vector<v3i> GenerationContext::notices(uint32_t decoration_id) const {
  auto it = notices_.find(decoration_id);
  return it == notices_.end() ? std::vector<v3i>{} : it->second;
}

}  // namespace engine
