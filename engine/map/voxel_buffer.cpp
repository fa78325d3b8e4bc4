#include "engine/map/voxel_buffer.h"

#include <algorithm>

namespace engine {

namespace {

v3i corner_min(v3i a, v3i b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}
v3i corner_max(v3i a, v3i b) {
  return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

template <class T>
void copy_out(const std::vector<T>& from, std::vector<T>& out) {
  out.resize(from.size());  // keeps the capacity: no reallocation when large enough
  std::copy(from.begin(), from.end(), out.begin());
}

template <class T>
bool copy_in(const std::vector<T>& from, std::vector<T>& to) {
  if (from.size() != to.size()) return false;
  std::copy(from.begin(), from.end(), to.begin());
  return true;
}

// Calls fn(section) for each covered section, then row(buffer index, section cell index,
// position) for each of its 16-cell rows; fn returns false to skip the section's rows.
template <class Fn, class Row>
void for_each_row(v3i emin, v3i emax, v3i extent, Fn&& fn, Row&& row) {
  const v3i smin = section_of(emin), smax = section_of(emax);
  for (int32_t sz = smin.z; sz <= smax.z; ++sz)
    for (int32_t sy = smin.y; sy <= smax.y; ++sy)
      for (int32_t sx = smin.x; sx <= smax.x; ++sx) {
        const v3i sp{sx, sy, sz};
        if (!fn(sp)) continue;
        const v3i o = section_origin(sp) - emin;
        for (int32_t z = 0; z < 16; ++z)
          for (int32_t y = 0; y < 16; ++y) {
            const size_t b =
                (static_cast<size_t>(o.z + z) * extent.y + static_cast<size_t>(o.y + y)) *
                    extent.x +
                static_cast<size_t>(o.x);
            row(b, (z * 16 + y) * 16, section_origin(sp) + v3i{0, y, z});
          }
      }
}

}  // namespace

uint8_t LightLevels::byte() const {
  return static_cast<uint8_t>((std::clamp(block, 0, 15) << 4) | std::clamp(sun, 0, 15));
}

void VoxelBuffer::reset_box(v3i p1, v3i p2) {
  const v3i lo = corner_min(p1, p2), hi = corner_max(p1, p2);
  emin_ = section_origin(section_of(lo));
  emax_ = section_origin(section_of(hi)) + v3i{15, 15, 15};
  extent_ = emax_ - emin_ + v3i{1, 1, 1};
  const size_t n = static_cast<size_t>(extent_.x) * extent_.y * extent_.z;
  ids_.assign(n, kIdIgnore);
  light_.assign(n, 0);
  states_.assign(n, 0);
  floors_.clear();
  sent_ = false;
  write_back_calls_ = 0;
}

std::pair<v3i, v3i> VoxelBuffer::read_box(v3i p1, v3i p2) {
  reset_box(p1, p2);
  const Section* s = nullptr;
  for_each_row(
      emin_, emax_, extent_,
      [&](v3i sp) {
        // Forced loading; never-generated, unreadable and out-of-limit sections stay "ignore".
        s = map_.load_section(sp);
        return s != nullptr;
      },
      [&](size_t b, int32_t c, v3i) {
        const auto at = static_cast<std::ptrdiff_t>(b);
        std::copy_n(s->ids.begin() + c, 16, ids_.begin() + at);
        std::copy_n(s->light.begin() + c, 16, light_.begin() + at);
        std::copy_n(s->state.begin() + c, 16, states_.begin() + at);
      });
  ids0_ = ids_;
  light0_ = light_;
  states0_ = states_;
  return {emin_, emax_};
}

std::pair<v3i, v3i> VoxelBuffer::create_box(v3i p1, v3i p2, ContentId fill) {
  reset_box(p1, p2);
  ids0_ = ids_;
  light0_ = light_;
  states0_ = states_;
  std::fill(ids_.begin(), ids_.end(), fill);
  return {emin_, emax_};
}

v3i VoxelBuffer::position(size_t i) const {
  const size_t sx = static_cast<size_t>(extent_.x), sy = static_cast<size_t>(extent_.y);
  return emin_ + v3i{static_cast<int32_t>(i % sx), static_cast<int32_t>((i / sx) % sy),
                     static_cast<int32_t>(i / (sx * sy))};
}

void VoxelBuffer::read_ids(std::vector<uint16_t>& out) const { copy_out(ids_, out); }
bool VoxelBuffer::write_ids(const std::vector<uint16_t>& ids) { return copy_in(ids, ids_); }
void VoxelBuffer::read_states(std::vector<uint8_t>& out) const { copy_out(states_, out); }
bool VoxelBuffer::write_states(const std::vector<uint8_t>& states) {
  return copy_in(states, states_);
}
void VoxelBuffer::read_light(std::vector<uint8_t>& out) const { copy_out(light_, out); }
bool VoxelBuffer::write_light(const std::vector<uint8_t>& light) { return copy_in(light, light_); }

Node VoxelBuffer::get_block_at(v3i p) const {
  if (!contains(p)) return Node{"ignore", 0, 0};
  const size_t i = index(p);
  return Node{map_.registry().content_name(ids_[i]), light_[i], states_[i]};
}

bool VoxelBuffer::set_block_at(v3i p, const Node& node) {
  if (!contains(p)) return false;
  const size_t i = index(p);
  ids_[i] = map_.registry().content_id(node.name);
  light_[i] = node.light;
  states_[i] = node.state;
  return true;
}

size_t VoxelBuffer::write_back(bool compute_light) {
  ++write_back_calls_;
  size_t written = 0;
  v3i lo = emax_, hi = emin_;
  v3i sp;
  Section* s = nullptr;
  bool looked_up = false;
  for_each_row(
      emin_, emax_, extent_,
      [&](v3i section) {
        sp = section;
        s = nullptr;
        looked_up = false;
        return true;
      },
      [&](size_t b, int32_t c, v3i row) {
        for (int32_t x = 0; x < 16; ++x) {
          const size_t i = b + static_cast<size_t>(x);
          if (ids_[i] == kIdIgnore) continue;  // "ignore" is never written
          if (ids_[i] == ids0_[i] && light_[i] == light0_[i] && states_[i] == states0_[i]) continue;
          if (!looked_up) {
            s = map_.load_section(sp);
            looked_up = true;
          }
          const v3i p = row + v3i{x, 0, 0};
          bool ok = false;
          if (s) {
            s->ids[c + x] = ids_[i];
            s->id_written(ids_[i]);
            s->light[c + x] = light_[i];
            s->state[c + x] = states_[i];
            s->modified = true;
            s->last_access = map_.now();
            ok = true;
          } else {
            ok = map_.add_pending_write(p, ids_[i], states_[i]);  // refused outside the limits
          }
          if (!ok) continue;
          ids0_[i] = ids_[i];
          light0_[i] = light_[i];
          states0_[i] = states_[i];
          lo = corner_min(lo, p);
          hi = corner_max(hi, p);
          ++written;
        }
      });
  if (compute_light && written > 0 && map_.voxel_hooks().relight_map_box)
    map_.voxel_hooks().relight_map_box(this, lo, hi);
  return written;
}

bool VoxelBuffer::clip(v3i& p1, v3i& p2) const {
  v3i lo = corner_max(corner_min(p1, p2), emin_), hi = corner_min(corner_max(p1, p2), emax_);
  if (lo.x > hi.x || lo.y > hi.y || lo.z > hi.z) return false;
  p1 = lo;
  p2 = hi;
  return true;
}

void VoxelBuffer::compute_light(v3i p1, v3i p2, bool shadow) {
  // TODO(light module): installs VoxelHooks::compute_light; until then the light stays as read.
  if (!clip(p1, p2)) return;
  if (map_.voxel_hooks().compute_light) map_.voxel_hooks().compute_light(*this, p1, p2, shadow);
}

void VoxelBuffer::set_light(LightLevels levels, v3i p1, v3i p2) {
  if (!clip(p1, p2)) return;
  const uint8_t byte = levels.byte();
  if (floors_.empty()) floors_.assign(ids_.size(), 0);
  for (int32_t z = p1.z; z <= p2.z; ++z)
    for (int32_t y = p1.y; y <= p2.y; ++y)
      for (int32_t x = p1.x; x <= p2.x; ++x) {
        const size_t i = index(x, y, z);
        light_[i] = byte;
        floors_[i] = byte;
      }
}

std::optional<uint8_t> VoxelBuffer::light_floor(size_t i) const {
  if (floors_.empty() || i >= floors_.size() || floors_[i] == 0) return std::nullopt;
  return floors_[i];
}

void VoxelBuffer::start_liquids() {
  const auto& queue = map_.voxel_hooks().queue_liquids;
  if (!queue) return;
  std::vector<v3i> cells;
  for (size_t i = 0; i < ids_.size(); ++i)
    if (ids_[i] != kIdIgnore && map_.registry().content_def(ids_[i]).is_liquid())
      cells.push_back(position(i));
  if (!cells.empty()) queue(cells);
}

std::unique_ptr<Section> VoxelBuffer::make_section(v3i section) const {
  if (!contains(section_origin(section)) || !contains(section_origin(section) + v3i{15, 15, 15}))
    return nullptr;
  auto s = std::make_unique<Section>();
  s->pos = section;
  for (int32_t c = 0; c < kSectionVolume; ++c) {
    const size_t i = index(cell_of_index(section, c));
    s->ids[c] = ids_[i];
    s->light[c] = light_[i];
    s->state[c] = states_[i];
  }
  return s;
}

}  // namespace engine
