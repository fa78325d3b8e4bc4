#include "engine/world/physics.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/map/map.h"
#include "engine/server/server.h"
#include "engine/world/node_boxes.h"

namespace engine {

namespace {

// Overlap on a side axis must exceed this, so a body flush against a wall slides along it.
constexpr double kEps = 1e-7;
// A body sunk this far into a box (rounding, a teleport) is pushed back out to its face;
// deeper inside, the box is ignored so the body can leave it.
constexpr double kPen = 0.01;
// A body resting within this gap above a box touches the ground.
constexpr double kGroundGap = 0.001;
// Longest move per axis and step; anything longer is cut (runaway velocities).
constexpr double kMaxMove = 256;
// A body is lifted out of a block that grew under it by at most its step height, and by
// at least this much whatever its step height: half a block, the most a block grows in
// place (a slab made whole; farmland or a path becoming dirt grows by 1/16).
constexpr double kMinLift = 0.5;

constexpr Box kFullCell{{-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5}};

constexpr double get(const v3f& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
void put(v3f& v, int axis, double x) { (axis == 0 ? v.x : axis == 1 ? v.y : v.z) = x; }

Box moved(const Box& b, v3f d) { return Box{b.min + d, b.max + d}; }

bool beyond_cell(const Box& b) {
  constexpr double l = 0.5 + 1e-9;
  return b.min.x < -l || b.min.y < -l || b.min.z < -l || b.max.x > l || b.max.y > l || b.max.z > l;
}

bool any_beyond(const std::vector<Box>& list) {
  return std::any_of(list.begin(), list.end(), beyond_cell);
}

bool description_oversize(const NodeBox& nb) {
  if (any_beyond(nb.fixed) || any_beyond(nb.wall_top) || any_beyond(nb.wall_bottom) ||
      any_beyond(nb.wall_side))
    return true;
  for (const auto& [side, list] : nb.connect)
    if (any_beyond(list)) return true;
  return false;
}

double finite_or_zero(double x) { return std::isfinite(x) ? x : 0.0; }

}  // namespace

Physics::Physics(Server& server)
    : server_(server), cells_(server.map(), CellReader::Ungenerated::AsIgnore) {}

void Physics::ensure_index() {
  Registry& reg = server_.registry();
  const size_t n = reg.block_count();
  if (n == indexed_blocks_) return;
  indexed_blocks_ = n;
  full_ = NodeTraits{};  // a full cell, nothing else
  any_oversize_ = false;
  traits_.assign(n, full_);
  shapes_.assign(n, ShapeCache{});
  for (size_t i = 0; i < n; ++i) {
    const ContentId id = static_cast<ContentId>(i);
    if (id == kIdIgnore || id == kIdUnknown) continue;
    const NodeDef& def = reg.content_def(id);
    NodeTraits& t = traits_[i];
    const NodeBox nb = box_description(def, BoxKind::Collision);
    if (!def.blocks_movement)
      t.shape = NodeTraits::Shape::None;
    else if (nb.type == NodeBox::Type::Regular)
      t.shape = NodeTraits::Shape::Full;
    else if (nb.type == NodeBox::Type::Connected)
      t.shape = NodeTraits::Shape::Connected;
    else
      t.shape = NodeTraits::Shape::Boxes;
    t.oversize = t.shape != NodeTraits::Shape::Full && t.shape != NodeTraits::Shape::None &&
                 description_oversize(nb);
    t.climbable = def.climbable;
    t.liquid = def.is_liquid();
    t.disable_jump = def.group("disable_jump") > 0;
    t.destroys_items =
        def.group("lava") > 0 || def.group("fire") > 0 || def.group("destroys_items") > 0;
    t.bouncy = def.group("bouncy");
    t.fall_damage_add_percent = def.group("fall_damage_add_percent");
    t.move_resistance = std::max(t.liquid ? def.liquid.viscosity : 0, def.slowdown);
    t.damage_per_second = def.damage_per_second;
    t.drowning = def.drowning;
    any_oversize_ = any_oversize_ || t.oversize;
  }
}

const NodeTraits& Physics::traits(ContentId id) {
  ensure_index();
  return id < traits_.size() ? traits_[id] : full_;
}

ContentId Physics::id_at(v3i p) { return cells_.id(p); }

const std::vector<Box>& Physics::relative_boxes(ContentId id, uint8_t state) {
  ShapeCache& c = shapes_[id];
  if (c.by_state.empty()) {
    c.by_state.resize(256);
    c.filled.assign(256, false);
  }
  if (!c.filled[state]) {
    Registry& reg = server_.registry();
    c.by_state[state] = node_boxes(reg, reg.content_def(id), BoxKind::Collision, state);
    c.filled[state] = true;
  }
  return c.by_state[state];
}

void Physics::cell_boxes(v3i p, std::vector<Box>& out) {
  ensure_index();
  const ContentId id = cells_.id(p);
  const NodeTraits& t = traits(id);
  const v3f c(p);
  switch (t.shape) {
    case NodeTraits::Shape::None: return;
    case NodeTraits::Shape::Full: out.push_back(moved(kFullCell, c)); return;
    case NodeTraits::Shape::Boxes: {
      for (const Box& b : relative_boxes(id, cells_.state(p))) out.push_back(moved(b, c));
      return;
    }
    case NodeTraits::Shape::Connected: {
      Registry& reg = server_.registry();
      const Node node{reg.content_name(id), 0, cells_.state(p)};
      for (const Box& b : node_boxes_world(server_, p, node, BoxKind::Collision)) out.push_back(b);
      return;
    }
  }
}

// Collects the boxes of every cell the region touches (one cell further for blocks whose
// boxes reach out of their cell), in (z, y, x) cell order. Each section under the region is
// looked up once: a section without any block that stops movement is passed over, the
// others are read from their arrays.
void Physics::gather(const Box& region) {
  obstacles_.clear();
  ensure_index();
  // The traits table is current for this whole pass: read it directly per cell.
  auto traits_of = [this](ContentId id) -> const NodeTraits& {
    return id < traits_.size() ? traits_[id] : full_;
  };
  const v3i lo = cell_of(region.min), hi = cell_of(region.max);
  // The sections under the region and, where some block's boxes reach out of its cell, the
  // ring of cells around it, looked up once each: whether any block they hold stops
  // movement, and whether any has boxes reaching out of its cell. The cells of the ring
  // matter only where such a block may stand: when no section under the ring holds one,
  // only the region is read.
  const int32_t ring = any_oversize_ ? 1 : 0;
  const v3i ra = section_of(lo - v3i{ring, ring, ring}),
            rb = section_of(hi + v3i{ring, ring, ring});
  const int64_t nx = int64_t{rb.x} - ra.x + 1, ny = int64_t{rb.y} - ra.y + 1,
                nz = int64_t{rb.z} - ra.z + 1;
  // A region over very many sections (a runaway move) is read cell by cell instead.
  constexpr int64_t kMaxSections = 64;
  const bool by_section = nx * ny * nz <= kMaxSections;
  int32_t m = 0;
  if (by_section) {
    gather_sections_.clear();
    for (int32_t z = ra.z; z <= rb.z; ++z)
      for (int32_t y = ra.y; y <= rb.y; ++y)
        for (int32_t x = ra.x; x <= rb.x; ++x) {
          const Section* sec = cells_.section(section_origin({x, y, z}));
          // Cells that read "ignore" are full cells.
          bool stops = sec == nullptr, oversize = false;
          if (sec)
            for (ContentId id : sec->content_ids()) {
              const NodeTraits& t = traits_of(id);
              stops = stops || t.shape != NodeTraits::Shape::None;
              oversize = oversize || t.oversize;
            }
          if (oversize) m = 1;
          gather_sections_.push_back({sec, stops});
        }
  } else if (any_oversize_) {
    for (int32_t z = ra.z; z <= rb.z && m == 0; ++z)
      for (int32_t y = ra.y; y <= rb.y && m == 0; ++y)
        for (int32_t x = ra.x; x <= rb.x && m == 0; ++x)
          if (const Section* sec = cells_.section(section_origin({x, y, z})))
            for (ContentId id : sec->content_ids())
              if (traits_of(id).oversize) {
                m = 1;
                break;
              }
  }
  const v3i a = lo - v3i{m, m, m}, b = hi + v3i{m, m, m};
  auto add_cell = [&](v3i p, ContentId id) {
    const NodeTraits& t = traits_of(id);
    if (t.shape == NodeTraits::Shape::None) return;
    const bool core =
        p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    if (!core && !t.oversize) return;
    if (t.shape == NodeTraits::Shape::Full) {
      obstacles_.push_back({moved(kFullCell, v3f(p)), p, t.bouncy});
      return;
    }
    scratch_.clear();
    cell_boxes(p, scratch_);
    for (const Box& bx : scratch_) obstacles_.push_back({bx, p, t.bouncy});
  };
  for (int32_t z = a.z; z <= b.z; ++z)
    for (int32_t y = a.y; y <= b.y; ++y) {
      if (!by_section) {
        for (int32_t x = a.x; x <= b.x; ++x) add_cell({x, y, z}, cells_.id({x, y, z}));
        continue;
      }
      const int64_t row = ((int64_t{z >> 4} - ra.z) * ny + (int64_t{y >> 4} - ra.y)) * nx;
      for (int32_t x = a.x; x <= b.x;) {
        // The cells of this row that lie in one section.
        const int32_t last = std::min(b.x, x | 15);
        const GatherSection& gs = gather_sections_[static_cast<size_t>(row + (x >> 4) - ra.x)];
        if (!gs.stops) {
          x = last + 1;
          continue;
        }
        for (; x <= last; ++x) {
          const v3i p{x, y, z};
          add_cell(p, gs.section ? gs.section->ids[CellReader::index_in_section(p)] : kIdIgnore);
        }
      }
    }
}

// The axis is a template argument so that each axis's loop reads its coordinates
// directly.
template <int Axis>
Physics::Sweep Physics::sweep_on(const Box& b, double d) const {
  Sweep s;
  s.allowed = d;
  if (d == 0) return s;
  constexpr int o1 = (Axis + 1) % 3, o2 = (Axis + 2) % 3;
  const double b_lo1 = get(b.min, o1) + kEps, b_hi1 = get(b.max, o1) - kEps;
  const double b_lo2 = get(b.min, o2) + kEps, b_hi2 = get(b.max, o2) - kEps;
  const double b_min = get(b.min, Axis), b_max = get(b.max, Axis);
  for (const Obstacle& ob : obstacles_) {
    const Box& c = ob.box;
    if (!(get(c.min, o1) < b_hi1 && get(c.max, o1) > b_lo1)) continue;
    if (!(get(c.min, o2) < b_hi2 && get(c.max, o2) > b_lo2)) continue;
    double face, limit;
    if (d < 0) {
      face = get(c.max, Axis);
      if (face > b_min + kPen) continue;  // inside it, or it lies beyond
      limit = face - b_min;
      if (limit < s.allowed || (limit == s.allowed && s.hit)) continue;
    } else {
      face = get(c.min, Axis);
      if (face < b_max - kPen) continue;
      limit = face - b_max;
      if (limit > s.allowed || (limit == s.allowed && s.hit)) continue;
    }
    s.allowed = limit;
    s.hit = true;
    s.face = face;
    s.cell = ob.cell;
    s.bouncy = ob.bouncy;
  }
  return s;
}

Physics::Sweep Physics::sweep(const Box& b, int axis, double d) const {
  switch (axis) {
    case 0: return sweep_on<0>(b, d);
    case 1: return sweep_on<1>(b, d);
    default: return sweep_on<2>(b, d);
  }
}

std::optional<double> Physics::grown_under(const Box& b) const {
  std::optional<double> top;
  for (const Obstacle& ob : obstacles_) {
    const Box& c = ob.box;
    if (!(c.min.x < b.max.x - kEps && c.max.x > b.min.x + kEps)) continue;
    if (!(c.min.z < b.max.z - kEps && c.max.z > b.min.z + kEps)) continue;
    // The bottom lies inside the box, deeper than a push-out reaches.
    if (c.min.y > b.min.y + kEps || c.max.y <= b.min.y + kPen) continue;
    if (!top || c.max.y > *top) top = c.max.y;
  }
  return top;
}

bool Physics::overlaps_any(const Box& b) const {
  for (const Obstacle& ob : obstacles_) {
    const Box& c = ob.box;
    if (c.min.x < b.max.x - kEps && c.max.x > b.min.x + kEps && c.min.z < b.max.z - kEps &&
        c.max.z > b.min.z + kEps && c.min.y < b.max.y - kPen && c.max.y > b.min.y + kPen)
      return true;
  }
  return false;
}

MoveResult Physics::move(Body& body, v3f d) {
  MoveResult r;
  move(body, d, r);
  return r;
}

void Physics::move(Body& body, v3f d, MoveResult& r) {
  ensure_index();
  r.touching_ground = false;
  r.collides = false;
  r.collisions.clear();
  if (!std::isfinite(body.pos.x) || !std::isfinite(body.pos.y) || !std::isfinite(body.pos.z))
    return;
  body.velocity = {finite_or_zero(body.velocity.x), finite_or_zero(body.velocity.y),
                   finite_or_zero(body.velocity.z)};
  d = {std::clamp(finite_or_zero(d.x), -kMaxMove, kMaxMove),
       std::clamp(finite_or_zero(d.y), -kMaxMove, kMaxMove),
       std::clamp(finite_or_zero(d.z), -kMaxMove, kMaxMove)};
  const Box rel = body.box;
  const double step = std::max(0.0, finite_or_zero(body.step_height));
  v3f p = body.pos;
  auto box_at = [&](v3f at) { return moved(rel, at); };

  // Everything this move may touch: the swept box, the step lift, the lift out of a block
  // that grew under the body and the ground probe.
  const double lift_room = std::max(step, kMinLift);
  Box start = box_at(p), end = box_at(p + d);
  Box region{
      {std::min(start.min.x, end.min.x) - kPen, std::min(start.min.y, end.min.y) - kPen,
       std::min(start.min.z, end.min.z) - kPen},
      {std::max(start.max.x, end.max.x) + kPen, std::max(start.max.y, end.max.y) + lift_room + kPen,
       std::max(start.max.z, end.max.z) + kPen}};
  gather(region);

  // A walkable block that appeared or grew under the body (farmland turned into dirt, a
  // slab made whole) holds the body's bottom deeper than the sweeps push a body out: the
  // body stands on it again when its top is at most the lift room above the bottom and the
  // lifted box is free. One buried deeper, or inside other blocks too, stays where it is.
  if (const std::optional<double> top = grown_under(box_at(p)); top) {
    const double depth = *top - box_at(p).min.y;
    v3f lifted = p;
    lifted.y += depth;
    if (depth <= lift_room + kEps && !overlaps_any(box_at(lifted))) p = lifted;
  }

  // Moves p along an axis by a sweep's outcome: to the obstacle face, or the whole way.
  auto apply = [&](v3f& at, int axis, double want, const Sweep& s) {
    if (!s.hit) {
      put(at, axis, get(at, axis) + want);
      return;
    }
    put(at, axis, s.face - (want < 0 ? get(rel.min, axis) : get(rel.max, axis)));
  };
  auto record = [&](int axis, const Sweep& s, double new_component) {
    Collision c;
    c.axis = static_cast<Collision::Axis>(axis);
    c.node_pos = s.cell;
    c.old_velocity = body.velocity;
    put(body.velocity, axis, new_component);
    c.new_velocity = body.velocity;
    r.collisions.push_back(c);
  };

  bool landed = false;
  if (d.y != 0) {
    const Sweep s = sweep(box_at(p), 1, d.y);
    apply(p, 1, d.y, s);
    if (s.hit) {
      const double vy = body.velocity.y;
      const double bounced = (s.bouncy > 0 && std::abs(vy) > 1) ? -vy * s.bouncy / 100.0 : 0.0;
      record(1, s, bounced);
      landed = d.y < 0;
    }
  }

  const bool on_ground = body.touching_ground || landed;
  for (int axis : {0, 2}) {
    const double want = get(d, axis);
    if (want == 0) continue;
    Sweep s = sweep(box_at(p), axis, want);
    if (s.hit && step > 0 && on_ground) {
      // Try the same move lifted by at most the step height, then settle back down.
      const Sweep up = sweep(box_at(p), 1, step);
      const double lift = up.hit ? up.allowed : step;
      if (lift > kEps) {
        v3f lifted = p;
        lifted.y += lift;
        const Sweep s2 = sweep(box_at(lifted), axis, want);
        if (!s2.hit || std::abs(s2.allowed) > std::abs(s.allowed) + kEps) {
          apply(lifted, axis, want, s2);
          const Sweep down = sweep(box_at(lifted), 1, -lift);
          apply(lifted, 1, -lift, down);
          p = lifted;
          if (s2.hit) record(axis, s2, 0.0);
          continue;
        }
      }
    }
    apply(p, axis, want, s);
    if (s.hit) record(axis, s, 0.0);
  }

  body.pos = p;
  r.collides = !r.collisions.empty();
  bool resting = false;
  if (body.velocity.y <= 0) resting = sweep(box_at(p), 1, -kGroundGap).hit;
  r.touching_ground = landed || resting;
  body.touching_ground = r.touching_ground;
}

}  // namespace engine
