/*
 * Gives a hook write access to one chunk inside a larger buffer and keeps track of what changed.
 * Each way to write blocks saves the affected row through note_row() before the buffer can change,
 * and changed_cells() later compares those copies with the buffer. Single-cell writes outside the
 * chunk leave the buffer alone and are counted, from zero again after begin_hook().
 */
#include "engine/mapgen/local_chunk.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

v3i lowest(v3i a, v3i b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
v3i highest(v3i a, v3i b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }

}  // namespace

LocalChunk::LocalChunk(VoxelBuffer& buffer, v3i minp, v3i maxp, uint32_t chunk_seed,
                       uint64_t random_seed, const std::vector<BiomeId>* biome_map,
                       const std::vector<int32_t>* heightmap, LocalChunkRows* rows)
    : buffer_(buffer),
      minp_(minp),
      maxp_(maxp),
      seed_(chunk_seed),
      random_seed_(random_seed),
      biome_map_(biome_map),
      heightmap_(heightmap),
      kept_(rows ? *rows : own_rows_) {
  kept_.rows.assign(
      static_cast<size_t>(maxp.y - minp.y + 1) * static_cast<size_t>(maxp.z - minp.z + 1), 0);
  kept_.kept_rows.clear();
  kept_.kept_ids.clear();
  kept_.kept_states.clear();
}

// first_refused_ keeps its old value, so it has meaning only while refused() is above zero.
void LocalChunk::begin_hook() { refused_ = 0; }

void LocalChunk::refuse(v3i p) {
  if (refused_++ == 0) first_refused_ = p;
}

void LocalChunk::note_row(int32_t y, int32_t z) {
  uint32_t& r =
      kept_.rows[static_cast<size_t>(z - minp_.z) * static_cast<size_t>(maxp_.y - minp_.y + 1) +
                 static_cast<size_t>(y - minp_.y)];
  // Only the first copy may be kept: a later one would save cells already changed, and
  // changed_cells() would miss them.
  if (r != 0) return;
  const size_t width = static_cast<size_t>(maxp_.x - minp_.x + 1);
  const size_t i = index(minp_.x, y, z);
  const size_t at = kept_.kept_rows.size() * width;
  kept_.kept_rows.push_back(i);
  kept_.kept_ids.resize(at + width);
  kept_.kept_states.resize(at + width);
  std::memcpy(kept_.kept_ids.data() + at, buffer_.ids().data() + i, width * sizeof(ContentId));
  std::memcpy(kept_.kept_states.data() + at, buffer_.states().data() + i, width);
  // Taken after the push, so the first kept row stores 1 and 0 still means untouched.
  r = static_cast<uint32_t>(kept_.kept_rows.size());
}

bool LocalChunk::set(v3i p, ContentId id, uint8_t state) {
  if (!in_chunk(p)) {
    refuse(p);
    return false;
  }
  note_row(p.y, p.z);
  const size_t i = index(p);
  buffer_.ids()[i] = id;
  buffer_.states()[i] = state;
  return true;
}

bool LocalChunk::set_id(v3i p, ContentId id) {
  if (!in_chunk(p)) {
    refuse(p);
    return false;
  }
  note_row(p.y, p.z);
  buffer_.ids()[index(p)] = id;
  return true;
}

// The row is copied when it is handed out, since writes through the span can't be seen here; if
// nothing is written, it adds nothing to the count.
std::span<ContentId> LocalChunk::ids_row(int32_t y, int32_t z) {
  if (y < minp_.y || y > maxp_.y || z < minp_.z || z > maxp_.z) return {};
  note_row(y, z);
  return {buffer_.ids().data() + index(minp_.x, y, z), static_cast<size_t>(maxp_.x - minp_.x + 1)};
}

std::span<uint8_t> LocalChunk::states_row(int32_t y, int32_t z) {
  if (y < minp_.y || y > maxp_.y || z < minp_.z || z > maxp_.z) return {};
  note_row(y, z);
  return {buffer_.states().data() + index(minp_.x, y, z),
          static_cast<size_t>(maxp_.x - minp_.x + 1)};
}

// The corners may come in any order: in a chunk with x from 0 to 79, corners at x 90 and 70 give
// 70 to 79. A box wholly outside leaves light_asked_ as it was.
void LocalChunk::set_light(LightLevels levels, v3i p1, v3i p2) {
  const v3i lo = highest(lowest(p1, p2), minp_), hi = lowest(highest(p1, p2), maxp_);
  if (lo.x > hi.x || lo.y > hi.y || lo.z > hi.z) return;
  buffer_.set_light(levels, lo, hi);
  light_asked_ = true;
}

// A cell put back to its earlier id and state is not counted, and one with both changed counts
// once.
size_t LocalChunk::changed_cells() const {
  const size_t width = static_cast<size_t>(maxp_.x - minp_.x + 1);
  size_t n = 0;
  // Through raw pointers, a row at a time: a loop the compiler turns into vector code.
  const ContentId* const ids = buffer_.ids().data();
  const uint8_t* const states = buffer_.states().data();
  for (size_t r = 0; r < kept_.kept_rows.size(); ++r) {
    const ContentId* const id = ids + kept_.kept_rows[r];
    const uint8_t* const st = states + kept_.kept_rows[r];
    const ContentId* const kid = kept_.kept_ids.data() + r * width;
    const uint8_t* const kst = kept_.kept_states.data() + r * width;
    uint32_t row = 0;
    for (size_t x = 0; x < width; ++x)
      row += static_cast<uint32_t>((id[x] != kid[x]) | (st[x] != kst[x]));
    n += row;
  }
  return n;
}

}  // namespace engine
