// Sunlight and block light per cell, kept current on every change, and the light query.
// Part of the engine's surface for games.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/registry.h"
#include "engine/map/voxel_buffer.h"
#include "engine/world/id_table.h"
#include "engine/world/light_box.h"
#include "engine/world/light_flood.h"
#include "engine/world/light_spread.h"

namespace engine {

class Server;

// The light byte of a cell holds two banks: sunlight in the low four bits, block light in
// the high four. The stored light follows the model described in light_flood.h; every
// single-block change of the map updates it around the cell (installed as the map's
// block-changed work by the liquids module, which runs both), and voxel buffers compute
// theirs through the map's voxel hooks, which this class installs.
class Light {
 public:
  explicit Light(Server& server);
  Light(const Light&) = delete;
  Light& operator=(const Light&) = delete;

  static int sun_bank(uint8_t light) { return light & 15; }
  static int block_bank(uint8_t light) { return light >> 4; }

  // The outdoor sunlight D(t) at time of day t (0 midnight, 0.5 noon; taken modulo 1).
  static int daylight(double time_of_day);

  // The light at a cell for a time of day (default: the server's current time):
  // max(B, max(0, S - (15 - D(t)))); absent when the cell is not loaded.
  std::optional<int> light_at(v3i pos);
  std::optional<int> light_at(v3i pos, double time_of_day);

  // Recomputes the loaded cells of the box (any corner order) from the cells around it; the
  // cells outside that depended on the box's old light are brought back to the model too.
  // Without shadow the sky above the box top gives 15 whatever lies there.
  void compute_light(v3i p1, v3i p2, bool shadow = true);
  // Writes both banks of every loaded cell of the box; they stand until a recomputation
  // covers them.
  void set_light(LightLevels levels, v3i p1, v3i p2);
  // The map's block at pos changed from old_id to new_id: the light around it follows.
  void block_changed(v3i pos, ContentId old_id, ContentId new_id);

  // The light of a box inside a voxel buffer (never below the buffer's set_light floors).
  // Boxes that meet the buffer go through the pass over the buffer's arrays (light_box.h),
  // which gives the same bytes as the light flood at a small part of its cost.
  void compute_buffer_light(VoxelBuffer& buffer, v3i p1, v3i p2, bool shadow = true);
  // The same through the light flood on the buffer's grid (the reference of the box pass).
  void compute_buffer_light_flood(VoxelBuffer& buffer, v3i p1, v3i p2, bool shadow = true);
  // compute_light of the map's box that a write-back of the buffer wrote, keeping the
  // buffer's set_light floors.
  void relight_written_box(const VoxelBuffer& buffer, v3i p1, v3i p2);

  // Batches of changes: while a batch is open, single-block changes only note their cell
  // with its old and new content ids. When the outermost batch closes, the light properties
  // of each noted cell's block from before the batch are compared with those of the block
  // it holds now (cells no longer loaded are skipped): a cell emptied and filled again with
  // a block alike in light needs nothing; where a handler rewrote a cell from inside a write,
  // the cell counts as changed unless every block it held is alike in light to its block now. A few
  // cells still changed are updated one by one, more at once over the box around them (a move of a
  // row of blocks changes only its two ends in light). Light read during the batch is that of
  // before it.
  void begin_batch() { ++batch_depth_; }
  void end_batch();
  class Batch {
   public:
    explicit Batch(Light& light) : light_(light) { light_.begin_batch(); }
    ~Batch() { light_.end_batch(); }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    Light& light_;
  };

  // The light properties of a content id.
  const LightProps& props(ContentId id);
  // The generator setting water_level (default 1), below which an unloaded sky is dark.
  int water_level();

 private:
  void refresh();

  Server& server_;
  IdTable<LightProps> props_;
  LightTable table_;  // the same properties in one byte per id, for the box pass
  int water_level_ = 1;
  LightQueues queues_;
  LightBoxQueues box_queues_;
  // A change notice received during the open batch, in the order received: a cell changed
  // again is noted again.
  struct NotedCell {
    v3i pos;
    ContentId old_id, new_id;
    uint32_t order;  // place among the notices, to keep a cell's notices in order when sorted
  };
  int batch_depth_ = 0;
  std::vector<NotedCell> batch_cells_;  // kept between batches: no allocation once grown
};

}  // namespace engine
