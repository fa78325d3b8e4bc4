// Liquid flow: the liquid tick over queued cells, renewal, flooding and the flow direction.
// Part of the engine's surface for games.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "engine/core/cell_set.h"
#include "engine/core/defs.h"
#include "engine/core/geometry.h"
#include "engine/core/registry.h"
#include "engine/world/id_table.h"

namespace engine {

class Server;

// A liquid as one block kind sees it: its source and flowing blocks (kIdIgnore where the
// partner is missing, so that it never flows) and the numbers the flow reads.
struct LiquidInfo {
  LiquidKind kind = LiquidKind::None;  // of this block itself
  ContentId source = kIdIgnore, flowing = kIdIgnore;
  int range = 8;
  bool renewable = true;
  int viscosity = 0;
  // Traits of the block itself that the flow reads.
  bool floodable = false;
  bool blocks_movement = true;

  bool is_liquid() const { return kind != LiquidKind::None; }
  bool holds(ContentId id) const { return id != kIdIgnore && (id == source || id == flowing); }
  bool can_flow() const { return flowing != kIdIgnore && flowing != source && range >= 1; }
};

// A flowing block's state byte: the level in bits 0-2 (7 next to a source), 8 while it falls.
constexpr uint8_t kLiquidLevelMask = 7;
constexpr uint8_t kLiquidFalling = 8;

// The liquid ticks: every 1.0 s of game time the cells queued since (every changed cell and
// its six neighbours, and what queue() adds) are updated in queue order, at most
// kMaxUpdatesPerTick of them; a cell queued during a tick waits for the next one. Ticks are
// counted from 1; a liquid of viscosity v moves only on ticks whose count is a multiple of
// 1 + floor(v / 2), and its cells stay queued until then.
//
// Update of a queued cell P for the liquid L it holds, or else the first liquid found above
// it, then at +X, -X, +Z, -Z:
//  1. a source stays and queues those of its four horizontal neighbours and the cell below
//     that are air, floodable or flowing L below level 7 (none for range 0);
//  2. renewal: L renewable, at least two horizontal neighbours are sources of L and the
//     block below P is a source of L or blocks movement: P becomes a source;
//  3. falling (range >= 1): the cell above holds L: P becomes flowing L with state 15;
//  4. spread (range >= 1): each horizontal neighbour holding L offers 7 when it is a source,
//     or its level - 1 when it is flowing and supported (the block below it is neither free
//     nor L); the best offer c >= 8 - range makes P flowing at level c;
//  5. otherwise a flowing P becomes air.
// P must be flowing L or free for L: air, or a floodable block whose on_flood(pos, old, new)
// returned false (true keeps the block and stops L there). Other liquids, "ignore" and
// blocks that are replaceable without being floodable stop L. After a change the support
// check runs around P.
class Liquids {
 public:
  static constexpr size_t kMaxUpdatesPerTick = 10000;
  // A step much longer than a second catches up at most this many ticks.
  static constexpr int kMaxTicksPerStep = 10;

  explicit Liquids(Server& server);
  Liquids(const Liquids&) = delete;
  Liquids& operator=(const Liquids&) = delete;

  // Server loop (step 9): runs the ticks that fell due during dtime.
  void step(double dtime);
  // One liquid tick now (test seam; counts as a tick).
  void tick();

  // Queues a cell for the next tick (once: a cell already waiting keeps its place).
  void queue(v3i pos);
  // The cell and its six neighbours.
  void queue_around(v3i pos);
  size_t queued() const { return queue_.size(); }
  uint64_t tick_count() const { return ticks_; }

  // 8 for a source, state & 7 for a flowing block, 0 otherwise.
  int liquid_level(v3i pos);
  // For a flowing cell: per horizontal direction d, +d when that neighbour is free or L with
  // a lower level, -d when it is L with a higher level or a source; the sign vector
  // normalised to length 1. The zero vector for anything else.
  v3f liquid_flow_dir(v3i pos);

  // The liquid traits of a content id.
  const LiquidInfo& info(ContentId id);

 private:
  enum class Outcome { Done, Waiting };
  void refresh();
  Outcome update(v3i pos);
  // Which liquid P is updated for: its own, else the first one above, +X, -X, +Z, -Z.
  const LiquidInfo* liquid_for(v3i pos, ContentId id);
  bool free_for(const LiquidInfo& liquid, ContentId id, uint8_t state, int level) const;
  bool apply(v3i pos, ContentId old_id, uint8_t old_state, ContentId new_id, uint8_t new_state);

  Server& server_;
  IdTable<LiquidInfo> table_;
  bool any_liquid_ = false;
  std::deque<v3i> queue_;
  CellSet queued_;  // membership only; the order is the deque's
  uint64_t ticks_ = 0;
  double accumulator_ = 0;
};

}  // namespace engine
