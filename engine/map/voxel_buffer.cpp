#include "engine/map/voxel_buffer.h"

#include <algorithm>
#include <cstring>
#include <limits>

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

// Eight bytes from p (any alignment).
template <class T>
uint64_t word(const T* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// One 16-cell row from one array into another (a fixed-size copy the compiler inlines).
template <class T>
void copy_row(const T* from, T* to) {
  std::memcpy(to, from, 16 * sizeof(T));
}

// The index of the first cell of a section's row (y, z) in a buffer of that extent, the
// section's origin at `o` from the buffer's lowest corner.
size_t row_start(v3i extent, v3i o, int32_t y, int32_t z) {
  return (static_cast<size_t>(o.z + z) * extent.y + static_cast<size_t>(o.y + y)) * extent.x +
         static_cast<size_t>(o.x);
}

}  // namespace

uint8_t LightLevels::byte() const {
  return static_cast<uint8_t>((std::clamp(block, 0, 15) << 4) | std::clamp(sun, 0, 15));
}

size_t VoxelBuffer::set_box(v3i p1, v3i p2) {
  const v3i lo = corner_min(p1, p2), hi = corner_max(p1, p2);
  emin_ = section_origin(section_of(lo));
  emax_ = section_origin(section_of(hi)) + v3i{15, 15, 15};
  extent_ = emax_ - emin_ + v3i{1, 1, 1};
  floors_.clear();
  sent_ = false;
  write_back_calls_ = 0;
  return static_cast<size_t>(extent_.x) * extent_.y * extent_.z;
}

void VoxelBuffer::reset_box(v3i p1, v3i p2, ContentId fill) {
  const size_t n = set_box(p1, p2);
  ids_.assign(n, fill);
  light_.assign(n, 0);
  states_.assign(n, 0);
}

std::pair<v3i, v3i> VoxelBuffer::create_box_unfilled(v3i p1, v3i p2) {
  const size_t n = set_box(p1, p2);
  ids_.resize(n, kIdAir);
  light_.resize(n, 0);
  states_.resize(n, 0);
  created_ = true;
  return {emin_, emax_};
}

std::pair<v3i, v3i> VoxelBuffer::read_box(v3i p1, v3i p2) {
  const v3i lo = corner_min(p1, p2), hi = corner_max(p1, p2);
  emin_ = section_origin(section_of(lo));
  emax_ = section_origin(section_of(hi)) + v3i{15, 15, 15};
  extent_ = emax_ - emin_ + v3i{1, 1, 1};
  const size_t n = static_cast<size_t>(extent_.x) * extent_.y * extent_.z;
  // Every cell is filled below, section by section: no fill of the whole box first.
  for (auto* v : {&ids_, &ids0_}) v->resize(n);
  for (auto* v : {&light_, &light0_, &states_, &states0_}) v->resize(n);
  created_ = false;
  floors_.clear();
  sent_ = false;
  write_back_calls_ = 0;

  // Which of the sections not in memory are stored: one query of the map database (it
  // waits for no writer). Never-generated ones are then not asked for again.
  const v3i smin = section_of(emin_), smax = section_of(emax_);
  std::vector<SectionState> section_states;
  map_.section_states(smin, smax, section_states);
  std::vector<uint8_t> stored(section_states.size());
  for (size_t i = 0; i < section_states.size(); ++i)
    stored[i] = section_states[i] == SectionState::NeverGenerated ? 0 : 1;
  // Raw pointers, and each section's arrays looked up once: the byte stores below would
  // otherwise make the compiler reload every array's address after each one.
  ContentId* const ids = ids_.data();
  ContentId* const ids0 = ids0_.data();
  uint8_t* const light = light_.data();
  uint8_t* const light0 = light0_.data();
  uint8_t* const states = states_.data();
  uint8_t* const states0 = states0_.data();
  size_t k = 0;
  for (int32_t sz = smin.z; sz <= smax.z; ++sz)
    for (int32_t sy = smin.y; sy <= smax.y; ++sy)
      for (int32_t sx = smin.x; sx <= smax.x; ++sx) {
        const v3i sp{sx, sy, sz};
        // Forced loading; never-generated, unreadable and out-of-limit sections stay "ignore"
        // (a section loaded since the check above is taken as it is).
        const Section* s = stored[k++] ? map_.load_section(sp) : map_.loaded_section(sp);
        const ContentId* const from_ids = s ? s->ids.data() : nullptr;
        const uint8_t* const from_light = s ? s->light.data() : nullptr;
        const uint8_t* const from_states = s ? s->state.data() : nullptr;
        const v3i o = section_origin(sp) - emin_;
        for (int32_t z = 0; z < 16; ++z)
          for (int32_t y = 0; y < 16; ++y) {
            const size_t b = row_start(extent_, o, y, z);
            if (s) {
              const size_t c = static_cast<size_t>((z * 16 + y) * 16);
              copy_row(from_ids + c, ids + b);
              copy_row(from_light + c, light + b);
              copy_row(from_states + c, states + b);
              copy_row(from_ids + c, ids0 + b);
              copy_row(from_light + c, light0 + b);
              copy_row(from_states + c, states0 + b);
            } else {
              std::fill_n(ids + b, 16, kIdIgnore);
              std::fill_n(light + b, 16, uint8_t{0});
              std::fill_n(states + b, 16, uint8_t{0});
              std::fill_n(ids0 + b, 16, kIdIgnore);
              std::fill_n(light0 + b, 16, uint8_t{0});
              std::fill_n(states0 + b, 16, uint8_t{0});
            }
          }
      }
  return {emin_, emax_};
}

std::pair<v3i, v3i> VoxelBuffer::create_box(v3i p1, v3i p2, ContentId fill) {
  reset_box(p1, p2, fill);
  // Read as "ignore" everywhere: the copies of what was read are made only if it is ever
  // written back (a generation buffer never is).
  created_ = true;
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
  if (created_) {
    ids0_.assign(ids_.size(), kIdIgnore);
    light0_.assign(ids_.size(), 0);
    states0_.assign(ids_.size(), 0);
    created_ = false;
  }
  size_t written = 0;
  v3i lo = emax_, hi = emin_;
  // Local pointers: the byte stores below would otherwise make the compiler reload every
  // array's address after each one.
  const ContentId* const ids = ids_.data();
  ContentId* const ids0 = ids0_.data();
  const uint8_t* const light = light_.data();
  uint8_t* const light0 = light0_.data();
  const uint8_t* const states = states_.data();
  uint8_t* const states0 = states0_.data();
  auto row_differs = [&](size_t b) {
    uint64_t d = 0;
    for (size_t k = 0; k < 16; k += 4) d |= word(ids + b + k) ^ word(ids0 + b + k);
    for (size_t k = 0; k < 16; k += 8) {
      d |= word(light + b + k) ^ word(light0 + b + k);
      d |= word(states + b + k) ^ word(states0 + b + k);
    }
    return d != 0;
  };
  std::vector<ContentId> written_ids;  // the ids written into the current section, each once
  const v3i smin = section_of(emin_), smax = section_of(emax_);
  for (int32_t sz = smin.z; sz <= smax.z; ++sz)
    for (int32_t sy = smin.y; sy <= smax.y; ++sy)
      for (int32_t sx = smin.x; sx <= smax.x; ++sx) {
        const v3i sp{sx, sy, sz};
        const v3i origin = section_origin(sp);
        const v3i o = origin - emin_;
        Section* s = nullptr;
        bool looked_up = false, wrote_section = false;
        written_ids.clear();
        ContentId last_id = kIdIgnore;
        for (int32_t z = 0; z < 16; ++z)
          for (int32_t y = 0; y < 16; ++y) {
            const size_t b = row_start(extent_, o, y, z);
            // Most rows of a buffer are unchanged: compared eight bytes at a time first.
            if (!row_differs(b)) continue;
            // Which cells of the row differ from what was read, "ignore" aside: it is never
            // written.
            uint32_t changed = 0;
            for (uint32_t x = 0; x < 16; ++x) {
              const size_t i = b + x;
              const bool differs =
                  ((ids[i] ^ ids0[i]) | (light[i] ^ light0[i]) | (states[i] ^ states0[i])) != 0;
              changed |= static_cast<uint32_t>(differs && ids[i] != kIdIgnore) << x;
            }
            if (changed == 0) continue;
            if (!looked_up) {
              s = map_.load_section(sp);
              looked_up = true;
            }
            const int32_t c = (z * 16 + y) * 16;
            const v3i row = origin + v3i{0, y, z};
            int32_t first = -1, last = -1;
            if (s && changed == 0xFFFF) {
              // The whole row: copied at once.
              copy_row(ids + b, s->ids.data() + c);
              copy_row(light + b, s->light.data() + c);
              copy_row(states + b, s->state.data() + c);
              copy_row(ids + b, ids0 + b);
              copy_row(light + b, light0 + b);
              copy_row(states + b, states0 + b);
              for (size_t x = 0; x < 16; ++x) {
                const ContentId id = ids[b + x];
                if (id == last_id) continue;
                if (std::find(written_ids.begin(), written_ids.end(), id) == written_ids.end())
                  written_ids.push_back(id);
                last_id = id;
              }
              first = 0;
              last = 15;
              written += 16;
              wrote_section = true;
            } else if (s) {
              ContentId* const to_ids = s->ids.data() + c;
              uint8_t* const to_light = s->light.data() + c;
              uint8_t* const to_states = s->state.data() + c;
              for (int32_t x = 0; x < 16; ++x) {
                if (!(changed >> x & 1)) continue;
                const size_t i = b + static_cast<size_t>(x);
                const ContentId id = ids[i];
                to_ids[x] = id;
                to_light[x] = light[i];
                to_states[x] = states[i];
                if (id != last_id) {
                  if (std::find(written_ids.begin(), written_ids.end(), id) == written_ids.end())
                    written_ids.push_back(id);
                  last_id = id;
                }
                ids0[i] = id;
                light0[i] = light[i];
                states0[i] = states[i];
                if (first < 0) first = x;
                last = x;
                ++written;
              }
              wrote_section = true;
            } else {
              for (int32_t x = 0; x < 16; ++x) {
                if (!(changed >> x & 1)) continue;
                const size_t i = b + static_cast<size_t>(x);
                // Refused outside the limits.
                if (!map_.add_pending_write(row + v3i{x, 0, 0}, ids[i], states[i])) continue;
                ids0[i] = ids[i];
                light0[i] = light[i];
                states0[i] = states[i];
                if (first < 0) first = x;
                last = x;
                ++written;
              }
            }
            if (first >= 0) {
              lo = corner_min(lo, row + v3i{first, 0, 0});
              hi = corner_max(hi, row + v3i{last, 0, 0});
            }
          }
        // The section's bookkeeping once for all its cells written (the clock stands still
        // meanwhile), the ids in the order they were first written.
        if (wrote_section) {
          for (ContentId id : written_ids) s->id_written(id);
          s->modified = true;
          s->last_access = map_.now();
        }
      }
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

void VoxelBuffer::start_liquids() {
  const auto& queue = map_.voxel_hooks().queue_liquids;
  if (!queue) return;
  // Whether each content id is a liquid, looked up once per id instead of once per cell, in
  // a table over every possible id so that each cell costs one load: ids past the registered
  // ones share the definition of unknown blocks, and "ignore" is never queued.
  const Registry& reg = map_.registry();
  constexpr size_t kIds = size_t{std::numeric_limits<ContentId>::max()} + 1;
  std::vector<uint8_t> liquid(kIds, 0);
  const size_t past = std::min(reg.block_count(), kIds);
  for (size_t id = 0; id < past; ++id)
    liquid[id] = reg.content_def(static_cast<ContentId>(id)).is_liquid() ? 1 : 0;
  if (reg.content_def(static_cast<ContentId>(kFirstUnknownNameId)).is_liquid())
    std::fill(liquid.begin() + static_cast<std::ptrdiff_t>(past), liquid.end(), uint8_t{1});
  liquid[kIdIgnore] = 0;
  std::vector<v3i> cells;
  const ContentId* const ids = ids_.data();
  const uint8_t* const is_liquid = liquid.data();
  size_t i = 0;
  for (int32_t z = emin_.z; z <= emax_.z; ++z)
    for (int32_t y = emin_.y; y <= emax_.y; ++y)
      for (int32_t x = emin_.x; x <= emax_.x; ++x, ++i)
        if (is_liquid[ids[i]]) cells.push_back(v3i{x, y, z});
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
