#include "engine/world/liquids.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/map/map.h"
#include "engine/server/server.h"
#include "engine/world/light.h"

namespace engine {

namespace {

constexpr v3i kHorizontal[] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};

// Game time is summed from step lengths; a second made of twenty 0.05 s steps may come out
// a hair short of 1.0.
constexpr double kTickSlack = 1e-9;

}  // namespace

Liquids::Liquids(Server& server) : server_(server) {
  Map& map = server_.map();
  // Every block change of the map: the light around it, then the liquid queue.
  map.set_on_block_changed([this](v3i pos, ContentId old_id, ContentId new_id) {
    server_.light().block_changed(pos, old_id, new_id);
    queue_around(pos);
  });
  map.voxel_hooks().queue_liquids = [this](const std::vector<v3i>& cells) {
    for (const v3i& c : cells) queue(c);
  };
}

void Liquids::refresh() {
  Registry& reg = server_.registry();
  if (!table_.refresh(reg, [&reg](const NodeDef& def, ContentId id) {
        LiquidInfo r;
        r.kind = def.liquid.kind;
        r.floodable = def.floodable;
        r.blocks_movement = def.blocks_movement;
        if (!def.is_liquid()) return r;
        // The partner block, when it is registered as the other half of the pair.
        auto partner = [&reg](const std::string& name, LiquidKind kind) -> const NodeDef* {
          const NodeDef* d = name.empty() ? nullptr : reg.block(name);
          return d && d->liquid.kind == kind ? d : nullptr;
        };
        const NodeDef* flow_def = &def;
        const NodeDef* source_def = &def;
        if (def.liquid.kind == LiquidKind::Source) {
          r.source = id;
          if (const NodeDef* f = partner(def.liquid.flowing, LiquidKind::Flowing)) {
            r.flowing = reg.content_id(f->name);
            flow_def = f;
          }
        } else {
          r.flowing = id;
          if (const NodeDef* s = partner(def.liquid.source, LiquidKind::Source)) {
            r.source = reg.content_id(s->name);
            source_def = s;
          }
        }
        r.range = std::clamp(flow_def->liquid.range, 0, 8);
        r.viscosity = std::max(0, flow_def->liquid.viscosity);
        r.renewable = source_def->liquid.renewable;
        return r;
      }))
    return;
  any_liquid_ = false;
  for (size_t id = 0; id < table_.size(); ++id)
    if (table_[static_cast<ContentId>(id)].is_liquid()) any_liquid_ = true;
}

const LiquidInfo& Liquids::info(ContentId id) {
  refresh();
  return table_[id];
}

void Liquids::step(double dtime) {
  if (!(dtime > 0) || !std::isfinite(dtime)) return;
  accumulator_ += dtime;
  for (int n = 0; accumulator_ >= 1.0 - kTickSlack && n < kMaxTicksPerStep; ++n) {
    accumulator_ = std::max(0.0, accumulator_ - 1.0);
    tick();
  }
  if (accumulator_ >= 1.0) accumulator_ = std::fmod(accumulator_, 1.0);  // lag is dropped
}

void Liquids::tick() {
  refresh();
  ++ticks_;
  // Looking at a queued cell is no use of its section: an area the players left unloads
  // after its time even while cells there wait in the queue; the flow's writes still count.
  Map& map = server_.map();
  struct ReadsAsUse {
    Map& map;
    ~ReadsAsUse() { map.set_reads_count_as_use(true); }
  } restore{map};
  map.set_reads_count_as_use(false);
  const size_t n = queue_.size();
  size_t updated = 0;
  for (size_t i = 0; i < n && updated < kMaxUpdatesPerTick && !queue_.empty(); ++i) {
    const v3i p = queue_.front();
    queue_.pop_front();
    queued_.erase(p);
    if (update(p) == Outcome::Waiting)
      queue(p);
    else
      ++updated;
  }
}

void Liquids::queue(v3i pos) {
  if (!server_.map().in_limits(pos)) return;
  if (queued_.insert(pos)) queue_.push_back(pos);
}

void Liquids::queue_around(v3i pos) {
  refresh();
  if (!any_liquid_) return;  // nothing could ever flow
  queue(pos);
  for (const v3i& d : kFaceDirs) queue(pos + d);
}

int Liquids::liquid_level(v3i pos) {
  Map& map = server_.map();
  const LiquidInfo& l = info(map.get_id(pos));
  if (l.kind == LiquidKind::Source) return 8;
  if (l.kind == LiquidKind::Flowing) return map.get_state(pos) & kLiquidLevelMask;
  return 0;
}

v3f Liquids::liquid_flow_dir(v3i pos) {
  Map& map = server_.map();
  const LiquidInfo l = info(map.get_id(pos));
  if (l.kind != LiquidKind::Flowing) return {};
  const int level = map.get_state(pos) & kLiquidLevelMask;
  int sx = 0, sz = 0;
  for (const v3i& d : kHorizontal) {
    const v3i n = pos + d;
    const ContentId nid = map.get_id(n);
    int s = 0;
    if (nid == kIdIgnore) {
      s = 0;
    } else if (nid == l.source) {
      s = -1;
    } else if (nid == l.flowing) {
      const int nl = map.get_state(n) & kLiquidLevelMask;
      s = nl < level ? 1 : (nl > level ? -1 : 0);
    } else if (nid == kIdAir || table_[nid].floodable) {
      s = 1;
    }
    sx += s * d.x;
    sz += s * d.z;
  }
  const double x = sx > 0 ? 1.0 : (sx < 0 ? -1.0 : 0.0);
  const double z = sz > 0 ? 1.0 : (sz < 0 ? -1.0 : 0.0);
  if (x != 0 && z != 0) return {x / std::numbers::sqrt2, 0, z / std::numbers::sqrt2};
  return {x, 0, z};
}

}  // namespace engine
