// The two grids the light flood works on: the loaded sections of the map, and the cells of
// a voxel buffer (with its set_light floors).
#pragma once

#include <array>
#include <cstdint>

#include "engine/map/map.h"
#include "engine/map/voxel_buffer.h"
#include "engine/world/light_flood.h"

namespace engine {

// The light value of the sky above the highest loaded cell: 15 at or above the water level,
// else 0.
inline int sky_for(int32_t y, int water_level) { return y >= water_level ? 15 : 0; }

// The loaded cells of the map. Sections are looked up through a small cache; nothing loads
// or unloads while a flood runs. The floors may come from a voxel buffer just written back.
class MapLightGrid {
 public:
  MapLightGrid(Map& map, int water_level, const VoxelBuffer* floors = nullptr)
      : map_(map),
        water_level_(water_level),
        floors_(floors),
        limit_min_(map.limit_min()),
        limit_max_(map.limit_max()) {}

  bool at(v3i p, LightCell& c) {
    if (p.x < limit_min_.x || p.y < limit_min_.y || p.z < limit_min_.z || p.x > limit_max_.x ||
        p.y > limit_max_.y || p.z > limit_max_.z)
      return false;
    Section* s = section(section_of(p));
    if (!s) return false;
    const int32_t i = cell_index(p);
    c.light = &s->light[static_cast<size_t>(i)];
    c.id = s->ids[static_cast<size_t>(i)];
    c.owner = s;
    return true;
  }
  void write(LightCell& c, uint8_t byte) {
    *c.light = byte;
    static_cast<Section*>(c.owner)->modified = true;
  }
  uint8_t floor(v3i p, const LightCell&) const {
    if (!floors_ || !floors_->contains(p)) return 0;
    return floors_->light_floor(floors_->index(p)).value_or(0);
  }
  SkyAbove sky(v3i p) const { return SkyAbove{sky_for(p.y, water_level_), true}; }

  template <class Fn>
  void for_each_held(v3i lo, v3i hi, Fn&& fn) {
    lo = {std::max(lo.x, map_.limit_min().x), std::max(lo.y, map_.limit_min().y),
          std::max(lo.z, map_.limit_min().z)};
    hi = {std::min(hi.x, map_.limit_max().x), std::min(hi.y, map_.limit_max().y),
          std::min(hi.z, map_.limit_max().z)};
    if (lo.x > hi.x || lo.y > hi.y || lo.z > hi.z) return;
    const v3i smin = section_of(lo), smax = section_of(hi);
    const int64_t box_sections =
        int64_t{smax.x - smin.x + 1} * (smax.y - smin.y + 1) * (smax.z - smin.z + 1);
    auto visit = [&](v3i sp) {
      Section* s = section(sp);
      if (!s) return;
      const v3i o = section_origin(sp);
      const v3i a{std::max(lo.x, o.x), std::max(lo.y, o.y), std::max(lo.z, o.z)};
      const v3i b{std::min(hi.x, o.x + 15), std::min(hi.y, o.y + 15), std::min(hi.z, o.z + 15)};
      LightCell c;
      c.owner = s;
      for (int32_t z = a.z; z <= b.z; ++z)
        for (int32_t y = a.y; y <= b.y; ++y)
          for (int32_t x = a.x; x <= b.x; ++x) {
            const v3i p{x, y, z};
            const auto i = static_cast<size_t>(cell_index(p));
            c.light = &s->light[i];
            c.id = s->ids[i];
            fn(p, c);
          }
    };
    // Both ways visit the loaded sections of the box in (z, y, x) order. A small box asks
    // for its sections one by one; a large one goes through the list of loaded sections
    // when that is shorter.
    constexpr int64_t kSmallBox = 64;
    if (box_sections > kSmallBox) {
      const std::vector<v3i> loaded = map_.loaded_sections();
      if (box_sections > static_cast<int64_t>(loaded.size())) {
        for (const v3i& sp : loaded)
          if (sp.x >= smin.x && sp.x <= smax.x && sp.y >= smin.y && sp.y <= smax.y &&
              sp.z >= smin.z && sp.z <= smax.z)
            visit(sp);
        return;
      }
    }
    for (int32_t z = smin.z; z <= smax.z; ++z)
      for (int32_t y = smin.y; y <= smax.y; ++y)
        for (int32_t x = smin.x; x <= smax.x; ++x) visit(v3i{x, y, z});
  }

 private:
  struct Slot {
    v3i key;
    Section* section = nullptr;
    bool used = false;
  };
  Section* section(v3i sp) {
    const size_t h =
        (static_cast<uint32_t>(sp.x) * 73856093u ^ static_cast<uint32_t>(sp.y) * 19349663u ^
         static_cast<uint32_t>(sp.z) * 83492791u) &
        (kSlots - 1);
    Slot& slot = cache_[h];
    if (!slot.used || !(slot.key == sp)) {
      slot.key = sp;
      slot.section = map_.loaded_section(sp);
      slot.used = true;
    }
    return slot.section;
  }
  static constexpr size_t kSlots = 64;

  Map& map_;
  int water_level_;
  const VoxelBuffer* floors_;
  const v3i limit_min_, limit_max_;  // the map's limits, fixed while a flood runs
  std::array<Slot, kSlots> cache_{};
};

// The cells of a voxel buffer; cells held as "ignore" count as not held. Above the buffer
// the sky is the map's loaded cell there, else the sky rule.
class BufferLightGrid {
 public:
  BufferLightGrid(VoxelBuffer& buffer, const IdTable<LightProps>& props, int water_level)
      : buf_(buffer), props_(props), water_level_(water_level) {}

  bool at(v3i p, LightCell& c) {
    if (!buf_.contains(p)) return false;
    const size_t i = buf_.index(p);
    const ContentId id = buf_.ids()[i];
    if (id == kIdIgnore) return false;
    c.light = &buf_.light()[i];
    c.id = id;
    c.index = i;
    return true;
  }
  void write(LightCell& c, uint8_t byte) { *c.light = byte; }
  uint8_t floor(v3i, const LightCell& c) const { return buf_.light_floor(c.index).value_or(0); }
  SkyAbove sky(v3i p) const {
    const v3i above = p + v3i{0, 1, 0};
    Map& map = buf_.map();
    if (!buf_.contains(above) && map.in_limits(above) && map.loaded_section(section_of(above))) {
      const ContentId id = map.get_id(above);
      return SkyAbove{map.get_light_byte(above) & 15, props_[id].sun_passes};
    }
    return SkyAbove{sky_for(p.y, water_level_), true};
  }

  template <class Fn>
  void for_each_held(v3i lo, v3i hi, Fn&& fn) {
    const v3i emin = buf_.emin(), emax = buf_.emax();
    lo = {std::max(lo.x, emin.x), std::max(lo.y, emin.y), std::max(lo.z, emin.z)};
    hi = {std::min(hi.x, emax.x), std::min(hi.y, emax.y), std::min(hi.z, emax.z)};
    LightCell c;
    for (int32_t z = lo.z; z <= hi.z; ++z)
      for (int32_t y = lo.y; y <= hi.y; ++y)
        for (int32_t x = lo.x; x <= hi.x; ++x) {
          const v3i p{x, y, z};
          if (at(p, c)) fn(p, c);
        }
  }

 private:
  VoxelBuffer& buf_;
  const IdTable<LightProps>& props_;
  int water_level_;
};

}  // namespace engine
