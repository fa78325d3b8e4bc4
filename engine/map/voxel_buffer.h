// Voxel buffers: a box of whole sections copied out of the map for bulk reads and writes,
// written back only where it changed, without handlers.
// Part of the engine's surface for games.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/map/map.h"

namespace engine {

// The two banks of a light byte: sunlight in the low four bits, block light in the high four.
struct LightLevels {
  int sun = 0;
  int block = 0;
  uint8_t byte() const;
};

class VoxelBuffer {
 public:
  explicit VoxelBuffer(Map& map) : map_(map) {}

  // Reads the sections covering the box of p1 and p2 (any corner order). Stored sections are
  // loaded; cells of never-generated or unreadable sections and outside the limits read
  // "ignore". Returns the covered box {emin, emax}.
  std::pair<v3i, v3i> read_box(v3i p1, v3i p2);
  // A box of whole sections not read from the map: every cell holds `fill` (light 0, state 0)
  // and counts as read as "ignore", so a write-back writes all of it (the generation buffer).
  std::pair<v3i, v3i> create_box(v3i p1, v3i p2, ContentId fill);
  // The same box as create_box without filling it: the cells keep what the arrays held
  // (from an earlier box of the buffer, or "air" with light 0 and state 0 where the arrays
  // grow), for a caller that writes every cell itself; a write-back writes all of it.
  std::pair<v3i, v3i> create_box_unfilled(v3i p1, v3i p2);
  v3i emin() const { return emin_; }
  v3i emax() const { return emax_; }
  v3i extent() const { return extent_; }
  size_t volume() const { return ids_.size(); }

  // (z - emin.z) * sx * sy + (y - emin.y) * sx + (x - emin.x); only meaningful inside.
  // Inline: the light computation calls these for every cell it visits.
  size_t index(int32_t x, int32_t y, int32_t z) const {
    return (static_cast<size_t>(z - emin_.z) * static_cast<size_t>(extent_.y) +
            static_cast<size_t>(y - emin_.y)) *
               static_cast<size_t>(extent_.x) +
           static_cast<size_t>(x - emin_.x);
  }
  size_t index(v3i p) const { return index(p.x, p.y, p.z); }
  v3i position(size_t index) const;
  bool contains(v3i p) const {
    return p.x >= emin_.x && p.y >= emin_.y && p.z >= emin_.z && p.x <= emax_.x && p.y <= emax_.y &&
           p.z <= emax_.z;
  }

  // Whole-buffer copies in index order; `out` is refilled without reallocating when it is
  // large enough. The writes refuse (false) an array of another length.
  void read_ids(std::vector<uint16_t>& out) const;
  bool write_ids(const std::vector<uint16_t>& ids);
  void read_states(std::vector<uint8_t>& out) const;
  bool write_states(const std::vector<uint8_t>& states);
  void read_light(std::vector<uint8_t>& out) const;
  bool write_light(const std::vector<uint8_t>& light);

  // One cell: {"ignore", 0, 0} outside the buffer; a write outside is refused.
  Node get_block_at(v3i p) const;
  bool set_block_at(v3i p, const Node& node);
  ContentId get_id_at(v3i p) const { return contains(p) ? ids_[index(p)] : kIdIgnore; }

  // Writes every cell whose id, light or state differs from what was read (or last written
  // back), except cells holding "ignore"; no handler runs, metadata, timers and objects stay;
  // cells of never-generated sections become pending writes. With compute_light the light of
  // the written box is then recomputed on the map (the map's relight hook). Returns the
  // number of cells written.
  size_t write_back(bool compute_light = true);
  // How many times write_back was called since the box was read or created (calls that
  // wrote no cell included).
  size_t write_back_calls() const { return write_back_calls_; }

  // Light inside the buffer. compute_light runs the light module's buffer computation (the
  // map's compute_light hook; until the light module installs it, this does nothing). It
  // must not lower a bank below the floor that set_light left in this buffer since the read.
  void compute_light(v3i p1, v3i p2, bool shadow = true);
  void set_light(LightLevels levels, v3i p1, v3i p2);
  // The light byte set_light wrote into the cell since the last read (absent: none). Inline:
  // the light computation asks it of every cell it resets.
  std::optional<uint8_t> light_floor(size_t index) const {
    if (floors_.empty() || index >= floors_.size() || floors_[index] == 0) return std::nullopt;
    return floors_[index];
  }
  // Whether set_light left any floor since the last read.
  bool has_light_floors() const { return !floors_.empty(); }
  // Queues every liquid cell of the buffer for the liquid ticks (the map's liquid hook).
  void start_liquids();
  // Records that the map was sent; nothing else.
  void mark_sent() { sent_ = true; }
  bool sent() const { return sent_; }

  // Direct access for the light and generation code.
  std::vector<ContentId>& ids() { return ids_; }
  std::vector<uint8_t>& light() { return light_; }
  std::vector<uint8_t>& states() { return states_; }
  // The buffer's cells of one covered section as a new section (for installing a generated one).
  std::unique_ptr<Section> make_section(v3i section) const;
  Map& map() { return map_; }

 private:
  void reset_box(v3i p1, v3i p2, ContentId fill);
  // emin, emax and extent of the box; the copies and state of earlier boxes forgotten.
  size_t set_box(v3i p1, v3i p2);
  // The box clipped to the buffer; false when they do not meet.
  bool clip(v3i& p1, v3i& p2) const;

  Map& map_;
  v3i emin_{0, 0, 0}, emax_{-1, -1, -1}, extent_{0, 0, 0};
  std::vector<ContentId> ids_, ids0_;
  std::vector<uint8_t> light_, light0_, states_, states0_;
  std::vector<uint8_t> floors_;  // set_light floors, allocated on first use (0: none)
  bool created_ = false;         // made by create_box: read as "ignore", copies not made yet
  bool sent_ = false;
  size_t write_back_calls_ = 0;
};

}  // namespace engine
