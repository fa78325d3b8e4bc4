// The update of one queued cell in a liquid tick (the rules listed in liquids.h).
#include <algorithm>

#include "engine/map/map.h"
#include "engine/server/server.h"
#include "engine/world/liquids.h"
#include "engine/world/support.h"

namespace engine {

namespace {

constexpr v3i kUp{0, 1, 0}, kDown{0, -1, 0};
// Above first, then the horizontal neighbours: where a cell looks for the liquid it takes.
constexpr v3i kLookup[] = {{0, 1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
constexpr v3i kHorizontal[] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
// What a source queues so that spreading starts.
constexpr v3i kSourceTargets[] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}, {0, -1, 0}};

}  // namespace

const LiquidInfo* Liquids::liquid_for(v3i pos, ContentId id) {
  if (table_[id].is_liquid()) return &table_[id];
  Map& map = server_.map();
  for (const v3i& d : kLookup) {
    const ContentId n = map.get_id(pos + d);
    if (n != kIdIgnore && table_[n].is_liquid()) return &table_[n];
  }
  return nullptr;
}

// Air, a floodable block, or flowing L below `level` (on_flood is not asked here).
bool Liquids::free_for(const LiquidInfo& liquid, ContentId id, uint8_t state, int level) const {
  if (id == kIdIgnore) return false;
  if (id == kIdAir || table_[id].floodable) return !liquid.holds(id);
  return id == liquid.flowing && (state & kLiquidLevelMask) < level;
}

Liquids::Outcome Liquids::update(v3i p) {
  Map& map = server_.map();
  const ContentId id = map.get_id(p);
  if (id == kIdIgnore) return Outcome::Done;  // not loaded
  const LiquidInfo* found = liquid_for(p, id);
  if (!found) return Outcome::Done;
  const LiquidInfo l = *found;
  const uint64_t period = 1 + static_cast<uint64_t>(l.viscosity / 2);
  if (ticks_ % period != 0) return Outcome::Waiting;

  // 1. A source stays; it starts the spreading into the cells it can flow into.
  if (id == l.source) {
    if (l.can_flow())
      for (const v3i& d : kSourceTargets) {
        const v3i n = p + d;
        if (free_for(l, map.get_id(n), map.get_state(n), 7)) queue(n);
      }
    return Outcome::Done;
  }
  const bool flowing_here = id == l.flowing;
  if (!flowing_here && !(id == kIdAir || table_[id].floodable))
    return Outcome::Done;  // L stops here

  int sources = 0;
  int best = -1;
  for (const v3i& d : kHorizontal) {
    const v3i n = p + d;
    const ContentId nid = map.get_id(n);
    if (nid == kIdIgnore) continue;
    if (nid == l.source) {
      ++sources;
      best = std::max(best, 7);
    } else if (nid == l.flowing) {
      const ContentId below = map.get_id(n + kDown);
      const bool below_free = below != kIdIgnore && (below == kIdAir || table_[below].floodable);
      const bool supported = !below_free && !l.holds(below);
      if (supported) best = std::max(best, (map.get_state(n) & kLiquidLevelMask) - 1);
    }
  }

  ContentId new_id = id;
  uint8_t new_state = map.get_state(p);
  const ContentId below = map.get_id(p + kDown);
  if (l.renewable && sources >= 2 && (below == l.source || table_[below].blocks_movement)) {
    new_id = l.source;  // 2. renewal
    new_state = 0;
  } else if (l.can_flow() && l.holds(map.get_id(p + kUp))) {
    new_id = l.flowing;  // 3. falling
    new_state = kLiquidFalling | 7;
  } else if (l.can_flow() && best >= 0 && best >= 8 - l.range) {
    new_id = l.flowing;  // 4. spread
    new_state = static_cast<uint8_t>(best);
  } else if (flowing_here) {
    new_id = kIdAir;  // 5. drained
    new_state = 0;
  } else {
    return Outcome::Done;
  }
  apply(p, id, map.get_state(p), new_id, new_state);
  return Outcome::Done;
}

bool Liquids::apply(v3i p, ContentId old_id, uint8_t old_state, ContentId new_id,
                    uint8_t new_state) {
  if (old_id == new_id && old_state == new_state) return false;
  Map& map = server_.map();
  Registry& reg = server_.registry();
  const Node incoming{reg.content_name(new_id), 0, new_state};
  const NodeDef& old_def = reg.content_def(old_id);
  // A floodable block decides whether the liquid may enter.
  if (old_id != kIdAir && !table_[old_id].is_liquid() && old_def.on_flood) {
    const Node old_node = map.get_block(p);
    if (old_def.on_flood(p, old_node, incoming)) return false;
    // The handler may have changed the cell itself; the liquid enters only a free cell.
    const ContentId now = map.get_id(p);
    if (now != old_id && !(now == kIdAir || table_[now].floodable)) return false;
    old_id = now;
  }
  // A level change keeps the block (no handlers); anything else replaces it.
  const bool ok = old_id == new_id ? map.swap_block(p, incoming) : map.set_block(p, incoming);
  if (ok) server_.support().check_around(p);
  return ok;
}

}  // namespace engine
