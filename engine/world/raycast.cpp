/*
 * Works out what a straight segment meets in the block world. traverse_cells walks the grid cell
 * by cell, and segment_box_hit tests the segment against one box. raycast uses the walk only to
 * gather candidate cells, then tests the boxes of blocks and objects and sorts the hits by their
 * parameter t, which runs from 0 at the start to 1 at the end. line_of_sight uses the walk alone
 * and looks at cell ids, never at boxes.
 */
#include "engine/world/raycast.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <set>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/node_boxes.h"

namespace engine {

namespace {

double& axis(v3f& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }
double axis(const v3f& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }
int32_t& axis(v3i& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }
int32_t axis(const v3i& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

bool finite(v3f p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Objects whose boxes reach further than this from their position are not looked for.
constexpr double kObjectSearchMargin = 8.0;

struct Candidate {
  double t;
  PointedThing pointed;
};

}  // namespace

// The number of steps per axis is fixed beforehand from the two end cells, so rounding in t can
// change the order of steps but not the last cell or the length of the walk.
void traverse_cells(v3f a, v3f b, const std::function<bool(v3i)>& visit) {
  if (!finite(a) || !finite(b)) return;
  v3i c = cell_of(a);
  const v3i end = cell_of(b);
  const v3f d = b - a;
  std::array<int64_t, 3> remaining{};
  std::array<int, 3> step{};
  for (int i = 0; i < 3; ++i) {
    // Widened first, because the difference of two int32_t coordinates may not fit in 32 bits.
    int64_t diff = static_cast<int64_t>(axis(end, i)) - axis(c, i);
    remaining[i] = diff < 0 ? -diff : diff;
    step[i] = diff < 0 ? -1 : 1;
  }
  if (!visit(c)) return;
  while (remaining[0] + remaining[1] + remaining[2] > 0) {
    int best = -1;
    double best_t = std::numeric_limits<double>::infinity();
    for (int i = 0; i < 3; ++i) {
      if (remaining[i] == 0) continue;
      // Cells are centred on whole coordinates, so the next face lies half a unit on. From (0,0,0)
      // to (1,2,0) the crossings are y at 0.25, x at 0.5 and y at 0.75. An axis with steps left
      // has a nonzero delta, so the division is defined.
      double boundary = axis(c, i) + 0.5 * step[i];
      double t = (boundary - axis(a, i)) / axis(d, i);
      // The strict comparison leaves a tie with the lower axis, which gives the order x, y, z.
      if (best < 0 || t < best_t) {
        best = i;
        best_t = t;
      }
    }
    axis(c, best) += step[best];
    --remaining[best];
    if (!visit(c)) return;
  }
}

// Clips the segment against the box's three pairs of faces: the latest entry is tmin, the earliest
// exit tmax, and it hits when entry comes no later than exit.
std::optional<BoxHit> segment_box_hit(v3f from, v3f delta, const Box& box) {
  double tmin = -std::numeric_limits<double>::infinity();
  double tmax = std::numeric_limits<double>::infinity();
  int hit_axis = -1;
  for (int i = 0; i < 3; ++i) {
    const double o = axis(from, i), dd = axis(delta, i);
    const double lo = axis(box.min, i), hi = axis(box.max, i);
    // Parallel to this pair of faces: it either misses outright or sets no limit on t.
    if (dd == 0) {
      if (o < lo || o > hi) return std::nullopt;
      continue;
    }
    double t1 = (lo - o) / dd, t2 = (hi - o) / dd;
    double near = std::min(t1, t2), far = std::max(t1, t2);
    if (near > tmin) {
      tmin = near;
      hit_axis = i;
    }
    tmax = std::min(tmax, far);
  }
  // No entering face: a zero segment, or a start inside the box.
  if (hit_axis < 0 || tmin > tmax || tmin < 0 || tmin > 1) return std::nullopt;
  BoxHit hit;
  hit.t = tmin;
  hit.point = from + delta * tmin;
  const bool forward = axis(delta, hit_axis) > 0;
  // Puts the point exactly on the face, free of the rounding in from + delta * tmin.
  axis(hit.point, hit_axis) = forward ? axis(box.min, hit_axis) : axis(box.max, hit_axis);
  axis(hit.normal, hit_axis) = forward ? -1 : 1;
  return hit;
}

std::vector<PointedThing> raycast(Server& server, v3f from, v3f to, bool objects, bool liquids) {
  std::vector<Candidate> found;
  if (!finite(from) || !finite(to)) return {};
  const v3f delta = to - from;
  const double length = delta.length();
  if (length == 0) return {};

  Map& map = server.map();
  Registry& reg = server.registry();
  // A box may reach into the neighbouring cells, so the cells around the path are tried too.
  std::set<v3i> cells;
  traverse_cells(from, to, [&](v3i c) {
    for (int dz = -1; dz <= 1; ++dz)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) cells.insert(c + v3i{dx, dy, dz});
    return true;
  });
  // The set visits each cell once and in cell order, which the stable sort below keeps for equal
  // t.
  for (const v3i& c : cells) {
    const ContentId id = map.get_id(c);
    if (id == kIdAir || id == kIdIgnore) continue;
    const NodeDef& def = reg.content_def(id);
    if (!(def.pointable || (liquids && def.is_liquid()))) continue;
    const Node node = map.get_block(c);
    std::optional<BoxHit> best;
    for (const Box& box : node_boxes_world(server, c, node, BoxKind::Selection)) {
      auto hit = segment_box_hit(from, delta, box);
      if (hit && (!best || hit->t < best->t)) best = hit;
    }
    if (!best) continue;
    // Counted from the block's own cell, even when the box was hit inside a neighbouring one.
    PointedThing p = PointedThing::node(c, c + best->normal);
    p.intersection_point = best->point;
    p.intersection_normal = best->normal;
    found.push_back({best->t, p});
  }

  if (objects) {
    // A sphere round the midpoint with half the length as radius covers the whole segment.
    const v3f mid = from + delta * 0.5;
    for (const ObjectRef& obj :
         server.entities().objects_in_radius(mid, length / 2 + kObjectSearchMargin)) {
      if (!obj || !obj->is_valid() || !obj->get_properties().pointable) continue;
      Box box = obj->get_properties().selection();
      box.min += obj->get_pos();
      box.max += obj->get_pos();
      auto hit = segment_box_hit(from, delta, box);
      if (!hit) continue;
      PointedThing p;
      p.kind = PointedThing::Kind::Object;
      p.object = obj;
      p.intersection_point = hit->point;
      p.intersection_normal = hit->normal;
      found.push_back({hit->t, p});
    }
  }

  std::stable_sort(found.begin(), found.end(),
                   [](const Candidate& a, const Candidate& b) { return a.t < b.t; });
  std::vector<PointedThing> out;
  out.reserve(found.size());
  for (Candidate& c : found) out.push_back(std::move(c.pointed));
  return out;
}

SightResult line_of_sight(Server& server, v3f a, v3f b) {
  SightResult result;
  // Without this check the walk would visit nothing and clear would stay true. Here clear is false
  // with blocking left empty.
  if (!finite(a) || !finite(b)) {
    result.clear = false;
    return result;
  }
  Map& map = server.map();
  traverse_cells(a, b, [&](v3i c) {
    if (map.get_id(c) == kIdAir) return true;
    result.clear = false;
    result.blocking = c;
    return false;
  });
  return result;
}

}  // namespace engine
